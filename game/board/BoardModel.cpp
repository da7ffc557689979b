/*
 * Keeps every tile's bomb count current while kinds change, so reading a count is a lookup and not
 * a scan. Each cell is checked against the board before it becomes an index, and writes outside it
 * are dropped. Decide only reads the tiles, so asking for an outcome changes nothing here.
 */
#include "game/board/BoardModel.h"

#include <algorithm>

namespace Varnok {

void BoardModel::Reset(int rows, int cols) {
  _rows = std::max(rows, 0);
  _cols = std::max(cols, 0);
  _tiles.assign(static_cast<size_t>(_rows) * static_cast<size_t>(_cols), Tile{});
}

void BoardModel::SetKind(Cell cell, EnumBlockType kind) {
  if (!Contains(cell)) return;
  Tile& tile = _tiles[Index(cell)];
  // +1 when a bomb arrives, -1 when one goes, 0 otherwise, so setting the same kind twice does not
  // count it twice.
  int change = (kind == EnumBlockType::bomb) - (tile.kind == EnumBlockType::bomb);
  tile.kind = kind;
  if (change == 0) return;
  auto [r0, c0, r1, c1] = Around(cell, 1);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      Tile& t = _tiles[Index({c, r})];
      t.bombs = static_cast<uint8_t>(t.bombs + change);
    }
}

void BoardModel::PlantFlag(Cell c) {
  if (Contains(c)) _tiles[Index(c)].flagged = true;
}

void BoardModel::MarkWalked(Cell c) {
  if (Contains(c)) _tiles[Index(c)].walked = true;
}

std::array<int, 4> BoardModel::Around(Cell c, int reach) const {
  // In the corner (col 0, row 0) a reach of 1 gives {0, 0, 2, 2}: four tiles, not nine.
  return {std::max(c.row - reach, 0), std::max(c.col - reach, 0), std::min(c.row + reach + 1, _rows),
          std::min(c.col + reach + 1, _cols)};
}

StepOutcome BoardModel::Decide(Cell from, roleDir dir) const {
  StepOutcome step;
  switch (dir) {
    case roleDir::up: step.to = from.Up(); break;
    case roleDir::down: step.to = from.Down(); break;
    case roleDir::left: step.to = from.Left(); break;
    case roleDir::right: step.to = from.Right(); break;
  }
  bool sideways = dir == roleDir::left || dir == roleDir::right;
  // On 30 rows a step up from row 29 reaches row 30, the goal line, and passes; row 31 is off.
  bool off = sideways ? step.to.col < 0 || step.to.col >= _cols : step.to.row < -1 || step.to.row > _rows;
  if (off || !CanEnter(step.to))
    step.result = StepResult::refused;
  else if (step.to.row >= _rows)
    step.result = StepResult::arrived;
  else if (IsBomb(step.to) && !IsFlagged(step.to))
    step.result = StepResult::bombed;
  else
    step.result = StepResult::moved;
  return step;
}

}  // namespace Varnok

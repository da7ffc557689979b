// One board's state as plain data: the kind of every tile, its flag, whether it has been walked
// on, and the bomb count it shows once revealed. No scene, no tweens: the tiles on screen
// (`Block`) render this state, and a step is decided here before it is animated.
//
// Cells outside the board hold no tile: the start line (row -1) and the goal line (row `rows`)
// are always walkable and never bombed.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "game/board/Cell.h"
#include "game/core/Consts.h"

namespace Varnok {

// What one step of the character comes to, decided before it is played.
enum class StepResult {
  refused,  // off the board sideways, below the start line, beyond the goal line, into a rock
  moved,    // onto a safe cell
  bombed,   // onto an unflagged bomb
  arrived,  // onto the goal line
};

struct StepOutcome {
  StepResult result = StepResult::refused;
  Cell to;  // the cell stepped onto (where it would have gone when refused)
};

class BoardModel {
 public:
  struct Tile {
    EnumBlockType kind = EnumBlockType::blank;
    bool flagged = false;
    bool walked = false;
    uint8_t bombs = 0;  // bombs in the 3 x 3 square around the tile, itself included
  };

  // A board of that size with every tile blank, unflagged and not walked on. The storage is kept
  // when a board of the same size or smaller comes next.
  void Reset(int rows, int cols);
  // Sets a tile's kind and keeps the bomb counts around it up to date.
  void SetKind(Cell cell, EnumBlockType kind);

  int rows() const { return _rows; }
  int cols() const { return _cols; }
  bool Contains(Cell c) const { return c.row >= 0 && c.row < _rows && c.col >= 0 && c.col < _cols; }
  // The tile at a cell, or nullptr outside the board.
  const Tile* At(Cell c) const { return Contains(c) ? &_tiles[Index(c)] : nullptr; }

  bool IsBomb(Cell c) const { return Is(c, EnumBlockType::bomb); }
  bool IsObstacle(Cell c) const { return Is(c, EnumBlockType::obstacle); }
  bool IsFlagged(Cell c) const { return Contains(c) && _tiles[Index(c)].flagged; }
  bool IsWalked(Cell c) const { return Contains(c) && _tiles[Index(c)].walked; }
  int Bombs(Cell c) const { return Contains(c) ? _tiles[Index(c)].bombs : 0; }

  // Both do nothing outside the board. A flag stays until the board is reset.
  void PlantFlag(Cell c);
  void MarkWalked(Cell c);

  // [rowFrom, colFrom, rowTo, colTo), the `To` bounds exclusive: the square `reach` cells around
  // `c` in every direction, clipped to the board.
  std::array<int, 4> Around(Cell c, int reach) const;

  // The character may stand on the cell: it holds no tile, or a tile that is not a rock.
  bool CanEnter(Cell c) const { return !IsObstacle(c); }
  // One step from `from` in a direction: refused when it leaves the board sideways, goes below
  // the start line or beyond the goal line, or runs into a rock; otherwise it arrives on the goal
  // line, lands on an unflagged bomb, or simply moves.
  StepOutcome Decide(Cell from, roleDir dir) const;

 private:
  size_t Index(Cell c) const { return static_cast<size_t>(c.row) * static_cast<size_t>(_cols) + static_cast<size_t>(c.col); }
  bool Is(Cell c, EnumBlockType kind) const { return Contains(c) && _tiles[Index(c)].kind == kind; }

  std::vector<Tile> _tiles;
  int _rows = 0, _cols = 0;
};

}  // namespace Varnok

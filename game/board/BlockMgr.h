// The board of the current level: builds it from the level's board template and the level
// table, answers position and neighbourhood queries, reveals bomb counts around the character
// and marks where a dragged flag may go. While the endless challenge runs, the queries answer
// for the endless board.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/scene/Node.h"
#include "game/board/BoardModel.h"
#include "game/board/Cell.h"

namespace Varnok {

class Block;
class BlockData;

// The tiles of a board by row and column, in one flat array that grows only when a larger board
// comes: tearing a board down keeps the storage for the next one. Outside the board there is no
// tile.
class BlockMap {
 public:
  // An empty board of that size (every tile nullptr).
  void Reset(int rows, int cols) {
    _rows = rows < 0 ? 0 : rows;
    _cols = cols < 0 ? 0 : cols;
    _tiles.assign(static_cast<size_t>(_rows) * static_cast<size_t>(_cols), nullptr);
  }
  void clear() { Reset(0, 0); }
  bool empty() const { return _rows == 0 || _cols == 0; }
  int rows() const { return _rows; }
  int cols() const { return _cols; }
  bool Contains(int row, int col) const { return row >= 0 && row < _rows && col >= 0 && col < _cols; }
  Block* Get(int row, int col) const { return Contains(row, col) ? _tiles[Index(row, col)] : nullptr; }
  void Set(int row, int col, Block* tile) {
    if (Contains(row, col)) _tiles[Index(row, col)] = tile;
  }
  // Every tile, row by row (nullptr where none was placed).
  const std::vector<Block*>& tiles() const { return _tiles; }

 private:
  size_t Index(int row, int col) const { return static_cast<size_t>(row) * static_cast<size_t>(_cols) + static_cast<size_t>(col); }
  std::vector<Block*> _tiles;
  int _rows = 0, _cols = 0;
};

class BlockMgr {
 public:
  static BlockMgr& Instance() { return eng::World::Current().Single<BlockMgr>(); }

  void GenBlockMap();
  void ArrangeBlockMap();
  void ClearBlockMap();
  void Restart();
  // The next level stored, then the level change played: the fog and the camera's flight
  // (AnimNextLevelMgr, above the board), which the component registry hands over as the level
  // change action, the same for every world.
  void Next();
  static void SetLevelChangeAction(void (*action)());

  float GetMatrixLen(bool isCol);
  static float GetMatrixLen(int lv, bool isCol);
  BlockMap& GetBlockMap();
  // The state of the board on show: the endless board's while the endless challenge runs.
  BoardModel& Board();
  Block* GetBlock(int row, int col);
  Block* GetBlock(Cell c) { return GetBlock(c.row, c.col); }
  BlockData* GetBlockData(int row, int col);
  int GetNumInRange(int num, bool isCol);
  eng::Vec3 GetOffset(int row, int col);
  eng::Vec3 GetBlockPos(int row, int col);
  eng::Vec3 GetBlockPos(Cell c) { return GetBlockPos(c.row, c.col); }
  float getBlockX(int col);
  float getBlockY(int row);

  std::array<int, 4> GetSurroundIndex(int row, int col, bool extend);
  void UpdateSurroundBlocks(int row, int col);
  void UpdateSurroundBlocks(Cell c) { UpdateSurroundBlocks(c.row, c.col); }
  void updateCertainBlock(int row, int col);
  void IsShowFlag(bool isShow);
  void ShowCanFlag() { IsShowFlag(true); }
  void CancelCanFlag() { IsShowFlag(false); }

  float size = 1.0f;
  float scale = 1.0f;
  std::string curLv;
  // The level of the board that is built: curLv as a number; 0 before any (curLv empty).
  int BoardLevel() const;
  bool isShowBomb = false;
  eng::Node* curMap = nullptr;
  static constexpr const char* curLevel = "curLevel";

 private:
  BlockMap _blockMap;
  BoardModel _board;
  std::array<int, 4> _shown{0, 0, 0, 0};  // rows and columns [r0, c0, r1, c1) the last reveal touched
};

// The authored tile of a board template at "node/row<r>/col<c>", or nullptr.
eng::Node* FindTemplateTile(eng::Node* boardRoot, int r, int c);

// Tears a tile map down: template tiles raised, plain tiles back to the pool, every tile reset.
void ClearTiles(BlockMap& map);
// Every tile of the map back to a fresh one where it stands, its record returned: the start of a
// rebuild of the same board, which then gives each tile a new record (`AttachRecords`). No node changes its
// activity or parent, so nothing is woken, parked or looked up again.
void ResetTilesInPlace(BlockMap& map);
// Gives every tile of the map a record of its cell of `board`.
void AttachRecords(BlockMap& map, BoardModel& board);

}  // namespace Varnok

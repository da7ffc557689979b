// The board of the current level: builds it from the level's board template and the level
// table, answers position and neighbourhood queries, reveals bomb counts around the character
// and marks where a dragged flag may go. While the endless challenge runs, the queries answer
// for the endless board.
#pragma once
#include <array>
#include <map>
#include <string>

#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/scene/Node.h"

namespace Varnok {

class Block;
class BlockData;

using BlockMap = std::map<int, std::map<int, Block*>>;

class BlockMgr {
 public:
  static BlockMgr& Instance() { return eng::World::Current().Single<BlockMgr>(); }

  void GenBlockMap();
  void ArrangeBlockMap();
  void ClearBlockMap();
  void Restart();
  void Next();

  float GetMatrixLen(bool isCol);
  static float GetMatrixLen(int lv, bool isCol);
  BlockMap& GetBlockMap();
  Block* GetBlock(int row, int col);
  BlockData* GetBlockData(int row, int col);
  int GetNumInRange(int num, bool isCol);
  eng::Vec3 GetOffset(int row, int col);
  eng::Vec3 GetBlockPos(int row, int col);
  float getBlockX(int col);
  float getBlockY(int row);

  std::array<int, 4> GetSurroundIndex(int row, int col, bool extend);
  void UpdateSurroundBlocks(int row, int col);
  void updateCertainBlock(int row, int col);
  void IsShowFlag(bool isShow);
  void ShowCanFlag() { IsShowFlag(true); }
  void CancelCanFlag() { IsShowFlag(false); }

  float size = 1.0f;
  float scale = 1.0f;
  std::string curLv;
  bool isShowBomb = false;
  eng::Node* curMap = nullptr;
  static constexpr const char* curLevel = "curLevel";

 private:
  BlockMap _blockMap;
};

// The authored tile of a board template at "node/row<r>/col<c>", or nullptr.
eng::Node* FindTemplateTile(eng::Node* boardRoot, int r, int c);

// Tears a tile map down: template tiles raised, plain tiles back to the pool, every tile reset.
void ClearTiles(BlockMap& map);

}  // namespace Varnok

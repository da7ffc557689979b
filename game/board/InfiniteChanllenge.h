// The daily endless challenge's board: 30 rows of 20 tiles generated row by row, with a walkable
// path from the first row to the last and three bombs off the path in every row.
#pragma once
#include <array>
#include <map>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/board/BlockMgr.h"

namespace Varnok {

class InfiniteChanllenge {
 public:
  static InfiniteChanllenge& Instance() { return eng::World::Current().Single<InfiniteChanllenge>(); }

  void GenBlockMap();
  void ClearBlockMap();
  void Restart();
  void ClearNumbers(bool keepPassed);
  Block* GetBlock(int row, int col);
  BlockMap& GetBlockMap() { return _blockMap; }

  // One row's marks (column -> 0 path, 1 bomb), continuing the path from the row below.
  // Exposed so the layout can be checked without building tiles.
  std::map<int, int> GenRow(int r, eng::Random& random);
  void BeginLayout() { lastNum = {-1, -1}; }

  bool isInInfinite = false;
  int width = 20;
  int height = 30;
  int bombs = 90;
  eng::Node* curMap = nullptr;
  std::array<int, 2> lastNum{-1, -1};  // [row, path column]

 private:
  void InitLastNum(std::map<int, int>& numChosen, eng::Random& random, int r);
  void GenRowPath(std::map<int, int>& numChosen, eng::Random& random);
  // Applies one draw of the path run; false when the run stops.
  bool DealNum(int num, std::map<int, int>& numChosen);
  void GenBomb(std::map<int, int>& numChosen, eng::Random& random);
  int GetRandomNum(std::map<int, int>& numChosen, eng::Random& random, int type);

  BlockMap _blockMap;
};

}  // namespace Varnok

/*
 * Draws an endless board from a seed and puts tiles on it. The path carries over from row to row
 * through lastNum, so BeginLayout has to run before the first row. All draws come from one
 * generator in a fixed order, which is why changing the number or order of draws changes the board
 * a seed gives. Building fills the model first, then collects the tiles, and joins the two last.
 */
#include "game/board/InfiniteChanllenge.h"

#include <string>

#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/core/MapNode.h"
#include "game/core/ObjPool.h"

namespace Varnok {

void InfiniteChanllenge::InitLastNum(RowMarks& numChosen, eng::Random& random, int r) {
  // Only the first row draws its entry column. Each later row starts in the column where the row
  // below ended, so the path can be walked with a step up.
  if (lastNum == Cell{-1, -1})
    lastNum.col = GetRandomNum(numChosen, random, 0);
  else
    numChosen.Set(lastNum.col, 0);
  lastNum.row = r;
}

bool InfiniteChanllenge::DealNum(int num, RowMarks& numChosen) {
  // 2 goes right, 0 goes left; a 1 or a border ends the run. A run may turn back over its own
  // columns, which only marks them 0 again.
  if (num == 2) {
    if (lastNum.col >= width - 1) return false;
    numChosen.Set(++lastNum.col, 0);
    return true;
  }
  if (num == 0) {
    if (lastNum.col <= 0) return false;
    numChosen.Set(--lastNum.col, 0);
    return true;
  }
  return false;
}

void InfiniteChanllenge::GenRowPath(RowMarks& numChosen, eng::Random& random) {
  while (DealNum(random.Range(0, 3), numChosen)) {
  }
}

int InfiniteChanllenge::GetRandomNum(RowMarks& numChosen, eng::Random& random, int type) {
  int c;
  // Draws until a free column comes up, so it would never end on a full row. InitLastNum calls it
  // on a row just emptied, and GenBomb checks for a free column first.
  do {
    c = random.Range(0, width);
  } while (numChosen.count(c));
  numChosen.Set(c, type);
  return c;
}

// 90 bombs over 30 rows ask for 3 in each. The division drops the remainder: 100 bombs would still
// ask for 3.
void InfiniteChanllenge::GenBomb(RowMarks& numChosen, eng::Random& random) {
  // A long path run can leave fewer free columns than bombs: that row gets fewer bombs.
  for (int i = 0; i < bombs / height && numChosen.size() < width; ++i)
    GetRandomNum(numChosen, random, 1);
}

const RowMarks& InfiniteChanllenge::GenRow(int r, eng::Random& random) {
  _row.Reset(width);
  InitLastNum(_row, random, r);
  GenRowPath(_row, random);
  GenBomb(_row, random);
  return _row;
}

void InfiniteChanllenge::LayOut() {
  // One generator for the whole build, drawn from the game's random source (seeded from the
  // clock, or by --seed for reproducible runs).
  LayOut(eng::World::Current().random().NextU32());
}

void InfiniteChanllenge::LayOut(uint32_t seed) {
  BeginLayout();
  _seed = seed;
  eng::Random random(seed);
  _board.Reset(height, width);
  for (int r = 0; r < height; ++r) {
    const RowMarks& marks = GenRow(r, random);
    // Reset left every tile blank, so path columns and unmarked ones need no write.
    for (int c = 0; c < width; ++c)
      if (marks.count(c) && marks.at(c) == 1) _board.SetKind({c, r}, EnumBlockType::bomb);
  }
}

void InfiniteChanllenge::GenBlockMap() { GenBlockMap(eng::World::Current().random().NextU32()); }

void InfiniteChanllenge::GenBlockMap(uint32_t seed) {
  isInInfinite = true;
  curMap = ObjPool::Instance().PopItem(EnumsPrefab::InfiniteChanllenge);
  curMap->SetParent(MapNode::instance()->BlocksNode);
  LayOut(seed);
  _blockMap.Reset(height, width);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      Block* tile = nullptr;
      // A tile the map already holds is used where it is; other cells get a pooled cube.
      if (eng::Node* n = FindTemplateTile(curMap, r, c)) {
        tile = n->GetComponent<Block>();
        tile->isInLevelMap = true;
      } else {
        tile = ObjPool::Instance().PopItem<Block>(EnumsPrefab::Cube);
        tile->isInLevelMap = false;
      }
      _blockMap.Set(r, c, tile);
    }
  }
  AttachRecords(_blockMap, _board);
}

void InfiniteChanllenge::ClearBlockMap() {
  isInInfinite = false;
  ClearTiles(_blockMap);
  if (curMap) ObjPool::Instance().PushItem(EnumsPrefab::InfiniteChanllenge, curMap);
  curMap = nullptr;
}

void InfiniteChanllenge::Restart() {
  if (!curMap || _blockMap.rows() != height || _blockMap.cols() != width) {
    ClearBlockMap();
    GenBlockMap();
    return;
  }
  // A new layout on the board where it stands, drawn as GenBlockMap draws it.
  isInInfinite = true;
  ResetTilesInPlace(_blockMap);
  LayOut();
  AttachRecords(_blockMap, _board);
}

void InfiniteChanllenge::ClearNumbers(bool keepPassed) {
  for (Block* tile : _blockMap.tiles())
    if (tile && (!keepPassed || tile->IsSink())) tile->ClearNumber();
}

Block* InfiniteChanllenge::GetBlock(int row, int col) { return _blockMap.Get(row, col); }

}  // namespace Varnok

// The daily endless challenge's board: 30 rows of 20 tiles generated row by row, with a walkable
// path from the first row to the last and three bombs off the path in every row.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/board/BlockMgr.h"

namespace Varnok {

// One endless row's marks by column: 0 on the path, 1 a bomb, none elsewhere. The storage is kept
// from row to row.
class RowMarks {
 public:
  void Reset(int width) {
    _marks.assign(static_cast<size_t>(width < 0 ? 0 : width), kNone);
    _count = 0;
  }
  bool count(int c) const { return c >= 0 && c < width() && _marks[static_cast<size_t>(c)] != kNone; }
  // The column's mark; std::out_of_range when it has none.
  int at(int c) const {
    if (!count(c)) throw std::out_of_range("endless row: column " + std::to_string(c) + " has no mark");
    return _marks[static_cast<size_t>(c)];
  }
  void Set(int c, int mark) {
    if (c < 0 || c >= width()) throw std::out_of_range("endless row: column " + std::to_string(c) + " is off the board");
    if (_marks[static_cast<size_t>(c)] == kNone) ++_count;
    _marks[static_cast<size_t>(c)] = static_cast<int8_t>(mark);
  }
  int size() const { return _count; }
  int width() const { return static_cast<int>(_marks.size()); }

 private:
  static constexpr int8_t kNone = -1;
  std::vector<int8_t> _marks;
  int _count = 0;
};

class InfiniteChanllenge {
 public:
  static InfiniteChanllenge& Instance() { return eng::World::Current().Single<InfiniteChanllenge>(); }

  void GenBlockMap();
  // The board of a layout seed, as a kept endless run names it: the same seed, the same board.
  void GenBlockMap(uint32_t seed);
  void ClearBlockMap();
  void Restart();
  void ClearNumbers(bool keepPassed);
  Block* GetBlock(int row, int col);
  BlockMap& GetBlockMap() { return _blockMap; }
  BoardModel& GetBoard() { return _board; }
  // The seed the board was laid out from.
  uint32_t seed() const { return _seed; }
  // Lays out the board of `seed` in the model, row by row, as GenRow draws it.
  void LayOut(uint32_t seed);

  // One row's marks (column -> 0 path, 1 bomb), continuing the path from the row below; valid
  // until the next row is made. Exposed so the layout can be checked without building tiles.
  const RowMarks& GenRow(int r, eng::Random& random);
  void BeginLayout() { lastNum = {-1, -1}; }

  bool isInInfinite = false;
  int width = 20;
  int height = 30;
  int bombs = 90;
  eng::Node* curMap = nullptr;
  Cell lastNum{-1, -1};  // the row made last and the column its path ends in

 private:
  void InitLastNum(RowMarks& numChosen, eng::Random& random, int r);
  // Lays out a new board from a seed drawn from the game's random source.
  void LayOut();
  void GenRowPath(RowMarks& numChosen, eng::Random& random);
  // Applies one draw of the path run; false when the run stops.
  bool DealNum(int num, RowMarks& numChosen);
  void GenBomb(RowMarks& numChosen, eng::Random& random);
  int GetRandomNum(RowMarks& numChosen, eng::Random& random, int type);

  BlockMap _blockMap;
  BoardModel _board;
  uint32_t _seed = 0;
  RowMarks _row;  // kept between rows and rebuilds: making a board allocates nothing once warm
};

}  // namespace Varnok

// The board model on its own: bomb counts, neighbourhoods and the decision of a step, on small
// ASCII boards and without a World.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/board/BoardModel.h"

using namespace Varnok;

namespace {

// Row 0 first. '.' blank, '*' bomb, '#' rock, 'F' a bomb under a flag, 'f' a blank under a flag.
BoardModel Board(const std::vector<std::string>& rows) {
  BoardModel b;
  // The first row sets the width, so every row must be at least that long; an empty list gives a
  // board of 0 by 0.
  b.Reset(static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows[0].size()));
  for (int r = 0; r < b.rows(); ++r)
    for (int c = 0; c < b.cols(); ++c) {
      char ch = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
      Cell cell{c, r};
      b.SetKind(cell, ch == '#' ? EnumBlockType::obstacle : (ch == '*' || ch == 'F') ? EnumBlockType::bomb : EnumBlockType::blank);
      // The kind is set before the flag, so 'F' is a bomb that also carries a flag, not a kind of
      // its own.
      if (ch == 'F' || ch == 'f') b.PlantFlag(cell);
    }
  return b;
}

// The counts row by row, one digit per tile.
std::vector<std::string> Counts(const BoardModel& b) {
  std::vector<std::string> out;
  for (int r = 0; r < b.rows(); ++r) {
    std::string row;
    // One digit is enough: a tile and its eight neighbours hold at most 9 bombs.
    for (int c = 0; c < b.cols(); ++c) row += static_cast<char>('0' + b.Bombs({c, r}));
    out.push_back(row);
  }
  return out;
}

// Each count covers the 3 by 3 square around a tile, cut off at the edges. On the full 3 by 3
// board a corner therefore sees 4 bombs, an edge tile 6 and the centre 9.
TEST(BoardModelTest, EveryTileCountsTheBombsOfItsSquareItselfIncluded) {
  struct Case {
    const char* name;
    std::vector<std::string> board, counts;
  } cases[] = {
      {"one bomb tile", {"*"}, {"1"}},
      {"corners count only the board", {"*..", "...", "..*"}, {"110", "121", "011"}},
      {"no bombs", {"...", "#.."}, {"000", "000"}},
      {"rocks are not bombs", {"#*#", "*#*"}, {"232", "232"}},
      {"a full square", {"***", "***", "***"}, {"464", "696", "464"}},
      {"flags change no count", {"F.", "f*"}, {"22", "22"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Counts(Board(c.board)), c.counts);
  }
}

// Kinds set and changed in any order leave the counts a fresh count would give.
TEST(BoardModelTest, CountsFollowEveryChangeOfKind) {
  // A fixed seed makes the boards repeatable, so a failing round can be run again.
  uint32_t seed = 12345;
  // The generator relies on unsigned wrap-around. The shift drops the low bits, which repeat with
  // short periods in a generator of this kind and would show up in the small remainders taken
  // below.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int round = 0; round < 50; ++round) {
    int rows = 1 + static_cast<int>(next() % 7), cols = 1 + static_cast<int>(next() % 7);
    BoardModel b;
    b.Reset(rows, cols);
    // A board has at most 7 * 7 = 49 tiles, so 60 changes hit at least one tile more than once.
    // That exercises taking a bomb away as well as adding one.
    for (int i = 0; i < 60; ++i)
      b.SetKind({static_cast<int>(next() % cols), static_cast<int>(next() % rows)},
                static_cast<EnumBlockType>(next() % 3));
    std::vector<std::string> text;
    // The final kinds are written out as text and built into a second board, where each tile is
    // set once. Both boards must then give the same counts, whatever path the first one took.
    for (int r = 0; r < rows; ++r) {
      std::string row;
      for (int c = 0; c < cols; ++c) row += b.IsBomb({c, r}) ? '*' : b.IsObstacle({c, r}) ? '#' : '.';
      text.push_back(row);
    }
    ASSERT_EQ(Counts(b), Counts(Board(text))) << "round " << round;
  }
}

// A Cell is {column, row}. Row -1 is the start line and the row just past the last is the goal
// line: on a board of two rows, going up from {1, 1} arrives at {1, 2}. Bombs and rocks decide
// only steps that end on the board, and a flagged bomb may be stepped on.
TEST(BoardModelTest, AStepIsDecidedOnTheBoard) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    Cell from;
    roleDir dir;
    StepResult result;
    Cell to;
  } cases[] = {
      {"onto a blank tile", {"...", "..."}, {1, -1}, roleDir::up, StepResult::moved, {1, 0}},
      {"onto a bomb", {".*.", "..."}, {1, -1}, roleDir::up, StepResult::bombed, {1, 0}},
      {"onto a flagged bomb", {".F.", "..."}, {1, -1}, roleDir::up, StepResult::moved, {1, 0}},
      {"into a rock", {".#.", "..."}, {1, -1}, roleDir::up, StepResult::refused, {1, 0}},
      {"along the start line", {"*#*", "..."}, {1, -1}, roleDir::left, StepResult::moved, {0, -1}},
      {"off the left edge", {"...", "..."}, {0, 0}, roleDir::left, StepResult::refused, {-1, 0}},
      {"off the right edge", {"...", "..."}, {2, -1}, roleDir::right, StepResult::refused, {3, -1}},
      {"back onto the start line", {"...", "..."}, {1, 0}, roleDir::down, StepResult::moved, {1, -1}},
      {"below the start line", {"...", "..."}, {1, -1}, roleDir::down, StepResult::refused, {1, -2}},
      {"sideways onto a bomb", {"...", ".*."}, {0, 1}, roleDir::right, StepResult::bombed, {1, 1}},
      {"onto the goal line", {"...", "*#*"}, {1, 1}, roleDir::up, StepResult::arrived, {1, 2}},
      {"a one-tile board crossed", {"."}, {0, 0}, roleDir::up, StepResult::arrived, {0, 1}},
      {"beyond the goal line", {"."}, {0, 1}, roleDir::up, StepResult::refused, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepOutcome step = Board(c.board).Decide(c.from, c.dir);
    EXPECT_EQ(step.result, c.result);
    // The target is checked for refused steps too, so it must be the tile aimed at, even one off
    // the board such as {-1, 0}.
    EXPECT_EQ(step.to, c.to);
  }
}

// The four numbers are first row, first column, end row and end column, with both ends exclusive.
// Around {2, -1} with radius 1 the columns are 1 to 3 and the rows -2 to 0; clipping leaves row 0,
// hence {0, 1, 1, 4}.
TEST(BoardModelTest, NeighbourhoodsAreClippedToTheBoard) {
  BoardModel b = Board({"....", "....", "....", "...."});
  EXPECT_EQ(b.Around({2, -1}, 1), (std::array<int, 4>{0, 1, 1, 4}));  // the start line: row 0 only
  EXPECT_EQ(b.Around({0, 0}, 1), (std::array<int, 4>{0, 0, 2, 2}));
  EXPECT_EQ(b.Around({3, 3}, 1), (std::array<int, 4>{2, 2, 4, 4}));
  EXPECT_EQ(b.Around({1, 1}, 2), (std::array<int, 4>{0, 0, 4, 4}));
}

TEST(BoardModelTest, FlagsAndWalkedTilesLastUntilTheBoardIsReset) {
  BoardModel b = Board({".*", ".."});
  b.PlantFlag({1, 0});
  b.MarkWalked({0, 1});
  b.PlantFlag({5, 5});  // off the board: nothing
  // The start line has no tiles, so this must be harmless as well; At returns null for the same
  // cell further down.
  b.MarkWalked({0, -1});
  EXPECT_TRUE(b.IsFlagged({1, 0}));
  EXPECT_TRUE(b.IsWalked({0, 1}));
  EXPECT_FALSE(b.IsFlagged({0, 1}));
  EXPECT_TRUE(b.IsBomb({1, 0}));  // a flag does not defuse the tile's kind
  EXPECT_EQ(b.At({0, -1}), nullptr);
  // The size stays the same, which shows that a reset clears flags, walked marks and bombs even
  // when the board's dimensions do not change.
  b.Reset(2, 2);
  EXPECT_FALSE(b.IsFlagged({1, 0}));
  EXPECT_FALSE(b.IsWalked({0, 1}));
  EXPECT_FALSE(b.IsBomb({1, 0}));
  EXPECT_EQ(Counts(b), (std::vector<std::string>{"00", "00"}));
}

}  // namespace

// A running game on a small level table of our own, with plain stand-in models for the digits,
// markers and flags, so that board and character tests do not depend on the shipped art.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace testing_support {

struct BoardLevel {
  std::vector<std::string> rows;  // row 0 first; '.' blank, '*' bomb, '#' obstacle
  int tools = 1;
};

// The digit the tile at `row`, `col` of the board on show shows (-1: none).
int Shown(int row, int col);

class BoardFixture {
 public:
  explicit BoardFixture(const std::vector<BoardLevel>& levels, uint64_t seed = 7);
  eng::World& world() { return **w; }
  void Run(float seconds) { RunSeconds(world(), seconds); }
  TempDir content;
  std::unique_ptr<TestWorld> w;
};

}  // namespace testing_support

// The level table's records and its one reader, shared by the game (LevelConfig) and the level
// tools (tools/levelcheck and the tools built on it), so that a file the checker passes is one
// the game plays. Nothing here needs a World: the tools link it without the game.
//
// The rules: the file holds one object whose "levels" lists at least one level; a level's
// `blocks` is a board of at least one tile with rows of one length, `points` has the same size
// and holds only tile kinds 0, 1 or 2, and `tools` (the flags granted) is zero or more. Numbers
// must fit an int. The first fault found is thrown as std::invalid_argument, its message naming
// the level ("level 2: the flag count -5 is negative"); JSON syntax errors pass through as the
// parser words them.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace Varnok {

struct LevelSub {
  std::vector<std::vector<int>> blocks;  // tile-look numbers, [row][column]
  std::vector<std::vector<int>> points;  // tile kinds (EnumBlockType), [row][column]
  int tools = 0;                          // flags granted
};

struct LevelMain {
  std::vector<LevelSub> levels;  // level N at position N - 1
};

// Fills `table` from a parsed "LevelInfo" object.
void ReadLevelTable(eng::Json j, LevelMain& table);

// Parses the text of a "LevelInfo" file.
LevelMain ParseLevelTable(const std::string& text);

}  // namespace Varnok

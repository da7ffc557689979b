// The level checker: proves that a careful player can cross a board without guessing.
//
// The player modelled here starts on the start line (row -1, column cols / 2) and may walk that
// line freely. Wherever it has stood, every tile of the 3 x 3 square around that cell has shown
// its number: the bombs of that tile's own 3 x 3 square, the tile itself included. Obstacles are
// visible and hold no bomb. It steps one tile at a time, 4-way, only onto a tile it has proven
// free of bombs, or onto a tile it flagged first (a flagged bomb is safe to stand on). Flags are
// dropped only on tiles of the 3 x 3 square around the character that are not obstacles, not
// already flagged and not its own tile, and there are only the level's `tools` of them. The board
// is won once the character stands on the last row, from where the goal line is one step away.
//
// Proofs use what the numbers say and nothing else (the player never learns the bomb total).
// They come in three strengths, cheapest first: one number on its own, two numbers compared
// (subset and overlap bounds), and an exact search over every number around the open edge.
#pragma once
#include <string>
#include <vector>

namespace levelcheck {

enum Kind : int { Obstacle = 0, Blank = 1, Bomb = 2 };

struct Level {
  int rows = 0, cols = 0;
  int tools = 0;              // flags granted
  std::vector<int> kind;      // rows * cols, row-major, Kind values
  std::vector<int> look;      // tile-look numbers, same layout
  int at(int r, int c) const { return kind[r * cols + c]; }
};

// Reads a file in the "LevelInfo" form ({"levels": [{"blocks", "points", "tools"}]}) with the
// game's own reader and rules (game/board/LevelTable.h). Returns false with the game's one-line
// reason ("level 2: the flag count -5 is negative") when the game would refuse the text.
bool ParseLevelInfo(const std::string& text, std::vector<Level>& levels, std::string& error);

// Builds a level from rows of characters: '.' blank, '*' bomb, '#' obstacle (handy in tests).
Level LevelFromRows(const std::vector<std::string>& rows, int tools);

struct Verdict {
  bool solvable = false;
  int flags = 0;        // fewest flags with which the board can be crossed
  // Effort of the crossing: every tile proven safe costs 1 when one number proves it, 3 when it
  // takes two numbers together, 8 when it takes the whole edge; every flag costs 5.
  int difficulty = 0;
  int singleProofs = 0, pairProofs = 0, edgeProofs = 0;  // tiles proven safe at each strength
};

Verdict Check(const Level& level);

// One output line: "level N: solvable flags=K difficulty=D" or "level N: unsolvable".
std::string VerdictLine(int levelNumber, const Verdict& v);

}  // namespace levelcheck

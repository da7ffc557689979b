// levelcheck FILE — proves every level of a "LevelInfo" file crossable without guessing.
// Prints one line per level; exits 0 when all are solvable, 1 when one is not, 2 when the file
// cannot be read.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/levelcheck/LevelCheck.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: levelcheck FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << ": no such file or not readable\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    std::cerr << "cannot read " << argv[1] << ": read error\n";
    return 2;
  }
  std::vector<levelcheck::Level> levels;
  std::string error;
  if (!levelcheck::ParseLevelInfo(text.str(), levels, error)) {
    std::cerr << "cannot read " << argv[1] << ": " << error << "\n";
    return 2;
  }
  bool all = true;
  for (size_t i = 0; i < levels.size(); ++i) {
    levelcheck::Verdict v = levelcheck::Check(levels[i]);
    all = all && v.solvable;
    std::cout << levelcheck::VerdictLine(static_cast<int>(i + 1), v) << "\n";
  }
  return all ? 0 : 1;
}

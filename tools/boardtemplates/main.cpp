// boardtemplates LEVELINFO OUTDIR — writes the board templates: "level<N>.json" for every level
// of the level table and "Infinite.json" for the endless board, each tile at
// "node/row<r>/col<c>" as a copy of the tile template of its look, carrying a Block component.
// Board templates of levels no longer in the table are removed.
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/levelcheck/LevelCheck.h"

namespace fs = std::filesystem;

namespace {

// The endless board: 20 columns, 30 rows.
constexpr int kInfiniteCols = 20, kInfiniteRows = 30;

// Tile-look numbers of the level table and the tile template that draws each.
const char* TileTemplate(int look) {
  switch (look) {
    case 1: return "Cube";        // grass
    case 2: return "CubeSand";    // sand
    case 3: return "CubeRock";    // rock (obstacles only)
    case 4: return "CubeFlower";  // grass with flowers
    case 5: return "CubeMoss";    // darker grass (the endless board's checker pattern)
    default: return nullptr;
  }
}

std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Tiles sit where the board places its plain tiles: ((c - cols / 2), 0, (r - rows / 2)), so the
// board is centred and plain tiles and template tiles line up.
std::string Board(const std::string& name, int rows, int cols, const std::function<int(int, int)>& look) {
  std::string s = "{\n  \"name\": \"" + name + "\",\n  \"children\": [\n";
  // The start line and the goal line hold no tiles; a paved strip level with the tile tops marks
  // each, so the character visibly stands on something there.
  double startZ = -1 - rows * 0.5, goalZ = rows - rows * 0.5, midX = (cols - 1) * 0.5 - cols * 0.5;
  auto strip = [&](const char* stripName, double z, const char* material) {
    return std::string("    { \"name\": \"") + stripName + "\", \"pos\": [" + Num(midX) + ", -0.06, " + Num(z) +
           "], \"scale\": [" + Num(cols) + ", 0.12, 0.96], \"components\": [ { \"type\": \"MeshRenderer\", " +
           "\"mesh\": \"box\", \"material\": \"" + material + "\" } ] },\n";
  };
  s += strip("StartLine", startZ, "BoardStart");
  s += strip("GoalLine", goalZ, "BoardGoal");
  // A slab of soil under every tile and both strips, so that no sky shows through the seams.
  s += "    { \"name\": \"Base\", \"pos\": [" + Num(midX) + ", -0.42, " + Num((startZ + goalZ) * 0.5) +
       "], \"scale\": [" + Num(cols + 0.04) + ", 0.5, " + Num(goalZ - startZ + 1) +
       "], \"components\": [ { \"type\": \"MeshRenderer\", \"mesh\": \"box\", \"material\": \"BoardBase\" } ] },\n";
  s += "    { \"name\": \"node\", \"children\": [\n";
  for (int r = 0; r < rows; ++r) {
    s += "      { \"name\": \"row" + std::to_string(r) + "\", \"children\": [\n";
    for (int c = 0; c < cols; ++c) {
      s += "        { \"name\": \"col" + std::to_string(c) + "\", \"template\": \"" + TileTemplate(look(r, c)) +
           "\", \"pos\": [" + Num(c - cols * 0.5) + ", 0, " + Num(r - rows * 0.5) +
           "], \"components\": [ { \"type\": \"Block\" } ] }" + (c + 1 < cols ? ",\n" : "\n");
    }
    s += std::string("      ] }") + (r + 1 < rows ? ",\n" : "\n");
  }
  s += "    ] }\n  ]\n}\n";
  return s;
}

bool WriteIfChanged(const fs::path& p, const std::string& text) {
  std::ifstream in(p, std::ios::binary);
  if (in) {
    std::ostringstream old;
    old << in.rdbuf();
    if (old.str() == text) return true;
  }
  std::ofstream out(p, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: boardtemplates LEVELINFO OUTDIR\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<levelcheck::Level> levels;
  std::string error;
  if (!levelcheck::ParseLevelInfo(text.str(), levels, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  // The look must agree with the kind: a rock is an obstacle and an obstacle is a rock, so the
  // board never shows a wall where one can walk, nor hides one.
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& lv = levels[i];
    for (int r = 0; r < lv.rows; ++r)
      for (int c = 0; c < lv.cols; ++c) {
        int look = lv.look[r * lv.cols + c], kind = lv.at(r, c);
        std::string where = "level " + std::to_string(i + 1) + " row " + std::to_string(r) + " col " + std::to_string(c);
        if (!TileTemplate(look) || look == 5) {
          std::cerr << argv[1] << ": " << where << ": unknown tile look " << look << "\n";
          return 1;
        }
        if ((kind == levelcheck::Obstacle) != (look == 3)) {
          std::cerr << argv[1] << ": " << where << ": look " << look << " does not fit kind " << kind
                    << " (rock 3 is for obstacles and only for them)\n";
          return 1;
        }
      }
  }
  fs::path out = argv[2];
  std::error_code ec;
  fs::create_directories(out, ec);
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& lv = levels[i];
    std::string name = "level" + std::to_string(i + 1);
    if (!WriteIfChanged(out / (name + ".json"),
                        Board(name, lv.rows, lv.cols, [&](int r, int c) { return lv.look[r * lv.cols + c]; }))) {
      std::cerr << "cannot write " << (out / (name + ".json")).string() << "\n";
      return 1;
    }
  }
  if (!WriteIfChanged(out / "Infinite.json", Board("Infinite", kInfiniteRows, kInfiniteCols,
                                                   [](int r, int c) { return (r + c) % 2 ? 5 : 1; }))) {
    std::cerr << "cannot write " << (out / "Infinite.json").string() << "\n";
    return 1;
  }
  // Levels that left the table leave no template behind.
  static const std::regex kLevelFile("level([0-9]+)\\.json");
  for (auto& e : fs::directory_iterator(out, ec)) {
    std::smatch m;
    std::string f = e.path().filename().string();
    if (std::regex_match(f, m, kLevelFile)) {
      long n = std::stol(m[1]);
      if (n < 1 || n > static_cast<long>(levels.size()) || m[1].str()[0] == '0') fs::remove(e.path(), ec);
    }
  }
  return 0;
}

// boardtemplates LEVELINFO OUTDIR — writes the board templates: "level<N>.json" for every level
// of the level table and "Infinite.json" for the endless board, each tile at
// "node/row<r>/col<c>" as a copy of the tile template of its look, carrying a Block component;
// a level's board also holds the arch over its goal line.
// Board templates of levels no longer in the table are removed.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// The arch over a level's goal line: a garland of balloons in the palette's colours on an
// elliptic arc from one end of the strip to the other, two staggered rows deep, standing on two
// weights; under its top a confetti burst that the game fires when the character arrives.
nlohmann::json GoalArch(int cols, double goalZ, double midX) {
  const double halfWidth = cols * 0.5 - 0.15, height = 1.35 + 0.1 * cols;
  static const char* kBalloons[] = {"ArchBalloonGold", "ArchBalloonOrange", "ArchBalloonWhite", "ArchBalloonTeal"};
  nlohmann::json arch = {{"name", "GoalArch"}, {"pos", {midX, 0, goalZ + 0.3}}, {"children", nlohmann::json::array()}};
  auto& children = arch["children"];
  // Points evenly spaced along the arc (by length), measured on a fine polyline first.
  const int fine = 400;
  std::vector<std::pair<double, double>> pts;
  std::vector<double> along{0};
  for (int i = 0; i <= fine; ++i) {
    double t = 3.14159265358979 * i / fine;
    pts.push_back({-halfWidth * std::cos(t), height * std::sin(t)});
    if (i) along.push_back(along.back() + std::hypot(pts[i].first - pts[i - 1].first, pts[i].second - pts[i - 1].second));
  }
  const double step = 0.24;
  const int count = static_cast<int>(along.back() / step);
  auto at = [&](double d) {
    size_t i = std::min(static_cast<size_t>(std::lower_bound(along.begin(), along.end(), d) - along.begin()), pts.size() - 1);
    return pts[i];
  };
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i <= count; ++i) {
      double d = along.back() * (i + 0.5 * row) / (count + 0.5);
      auto [x, y] = at(d);
      double size = 0.25 + 0.03 * ((i * 7 + row * 3) % 3);
      children.push_back({{"name", "Balloon" + std::to_string(row) + "_" + std::to_string(i)},
                          {"pos", {x, y + 0.1, row ? 0.08 : -0.08}},
                          {"scale", {size, size * 1.1, size}},
                          // The back row's shadow falls inside the front row's: it casts none.
                          {"components", {{{"type", "MeshRenderer"}, {"mesh", "sphere"}, {"castShadows", row == 0},
                                           {"material", kBalloons[(i + 2 * row) % 4]}}}}});
    }
  }
  for (int side = -1; side <= 1; side += 2)
    children.push_back({{"name", side < 0 ? "WeightL" : "WeightR"},
                        {"pos", {side * halfWidth, 0.08, 0}},
                        {"scale", {0.34, 0.16, 0.34}},
                        {"components", {{{"type", "MeshRenderer"}, {"mesh", "roundbox"}, {"material", "ArchWeight"}}}}});
  // Confetti: paper bits of every palette colour, thrown up from under the top and fluttering
  // down over the goal line.
  nlohmann::json burst = {
      {"type", "ParticleBurst"}, {"count", 96}, {"mesh", "box"},
      {"materials", {"Confetti1", "Confetti2", "Confetti3", "Confetti4", "Confetti5", "Confetti6"}},
      {"lifetime", 2.4}, {"lifetimeJitter", 0.25}, {"spawnBox", {halfWidth * 0.7, 0.1, 0.2}},
      {"direction", {0, 1, -0.2}}, {"spread", 55}, {"speedMin", 1.8}, {"speedMax", 3.6}, {"gravity", 3.2},
      {"drag", 1.6}, {"sizeMin", 0.07}, {"sizeMax", 0.11}, {"shape", {1, 0.06, 0.62}}, {"spin", 420},
      {"endScale", 0.3}, {"flutter", 0.55}, {"floor", -height + 0.37}, {"bounce", 0}, {"seed", 3}};
  nlohmann::json confetti = {{"name", "Confetti"}, {"pos", {0, height - 0.35, 0}}};
  confetti["components"] = nlohmann::json::array({burst});
  children.push_back(confetti);
  return arch;
}

// Tiles sit where the board places its plain tiles: ((c - cols / 2), 0, (r - rows / 2)), so the
// board is centred and plain tiles and template tiles line up.
std::string Board(const std::string& name, int rows, int cols, const std::function<int(int, int)>& look,
                  bool goalArch) {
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
  if (goalArch) s += "    " + GoalArch(cols, goalZ, midX).dump() + ",\n";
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
                        Board(name, lv.rows, lv.cols, [&](int r, int c) { return lv.look[r * lv.cols + c]; }, true))) {
      std::cerr << "cannot write " << (out / (name + ".json")).string() << "\n";
      return 1;
    }
  }
  if (!WriteIfChanged(out / "Infinite.json", Board("Infinite", kInfiniteRows, kInfiniteCols,
                                                   [](int r, int c) { return (r + c) % 2 ? 5 : 1; }, false))) {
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

// levelgen CURVE.json [--out FILE] — designs the level table from a curve file.
//
// The curve file (tools/levelgen/curve.json) is the source of the shipped table: a seed, a
// number of candidate boards per level, a difficulty curve and a list of stages, each teaching
// one idea over a few levels. For every level the tool draws candidate boards from the stage's
// parameters (size, bomb and rock shares, the flags the crossing should need, the board's shape),
// keeps those the level checker proves crossable without guessing with at most the planned
// flags, and selects the one whose difficulty is nearest the level's target (a board needing
// fewer flags than planned counts as further off). A level grants the fewest flags its crossing
// needs, plus the stage's `spare` (one more on purpose in the first stages, to learn with). Targets follow a
// rising base curve shaped by a sawtooth: within every group of five levels the fourth is the
// hard one and the fifth a breather. `fixed` boards at the start are kept as they are written.
//
// The shipped table is `levelgen tools/levelgen/curve.json --out assets/builtin/Json/LevelInfo.json`.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/levelcheck/LevelCheck.h"

namespace {

using levelcheck::Level;
using levelcheck::Verdict;

// The board's shape: where the rocks go.
enum class Shape {
  open,      // rocks scattered at the stage's share
  detour,    // walls of rock across the board with one gap each, at alternating sides
  corridor,  // rock walls on both sides leave a winding path two or three tiles wide
  flagrow,   // one row of bombs from edge to edge: the only way on is over a flagged bomb
};

Shape ParseShape(const std::string& s) {
  if (s == "detour") return Shape::detour;
  if (s == "corridor") return Shape::corridor;
  if (s == "flagrow") return Shape::flagrow;
  if (s == "open") return Shape::open;
  throw std::runtime_error("unknown shape \"" + s + "\"");
}

// Tile looks: 1 grass, 2 sand, 4 flowers, 3 rock.
enum class Looks { grass, sand, flowers };

Looks ParseLooks(const std::string& s) {
  if (s == "grass") return Looks::grass;
  if (s == "sand") return Looks::sand;
  if (s == "flowers") return Looks::flowers;
  throw std::runtime_error("unknown looks \"" + s + "\"");
}

// One level's plan, interpolated from its stage.
struct Plan {
  int cols = 3, rows = 5;
  double bombs = 0.15, rocks = 0;
  int flags = 0, spare = 0, minHard = 0;
  Shape shape = Shape::open;
  Looks looks = Looks::grass;
  double target = 10;
  std::string idea;
};

double Lerp(const nlohmann::json& range, double t) {
  if (range.is_number()) return range.get<double>();
  return range.at(0).get<double>() + (range.at(1).get<double>() - range.at(0).get<double>()) * t;
}

// Sets the rocks of a board's shape; bombs are placed afterwards on what stays open.
void PlaceRocks(Level& lv, const Plan& p, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  auto rock = [&lv](int r, int c) { lv.kind[r * lv.cols + c] = levelcheck::Obstacle; };
  switch (p.shape) {
    case Shape::open:
      break;
    case Shape::detour: {
      // A wall every four or five rows, its gap at one end, the next wall's at the other.
      bool left = rng() % 2;
      for (int r = 3 + static_cast<int>(rng() % 2); r < lv.rows - 2; r += 4 + static_cast<int>(rng() % 2)) {
        int gapWidth = 1 + static_cast<int>(rng() % 2);
        for (int c = 0; c < lv.cols; ++c) {
          bool gap = left ? c < gapWidth : c >= lv.cols - gapWidth;
          if (!gap) rock(r, c);
        }
        left = !left;
      }
      break;
    }
    case Shape::corridor: {
      // A path three or four tiles wide that drifts sideways as it climbs.
      int width = std::min(lv.cols, 3 + static_cast<int>(rng() % 2));
      int from = (lv.cols - width) / 2;
      for (int r = 1; r < lv.rows; ++r) {
        if (r % 3 == 0) from = std::clamp(from + static_cast<int>(rng() % 3) - 1, 0, lv.cols - width);
        for (int c = 0; c < lv.cols; ++c)
          if (c < from || c >= from + width) rock(r, c);
      }
      break;
    }
    case Shape::flagrow:
      break;  // the bomb row is laid with the bombs
  }
  // Scattered rocks on top of the shape, never on the first row.
  for (int r = 1; r < lv.rows; ++r)
    for (int c = 0; c < lv.cols; ++c)
      if (u(rng) < p.rocks) rock(r, c);
}

Level Draw(const Plan& p, std::mt19937& rng) {
  Level lv;
  lv.rows = p.rows;
  lv.cols = p.cols;
  int n = p.rows * p.cols;
  lv.kind.assign(n, levelcheck::Blank);
  PlaceRocks(lv, p, rng);
  int bombRow = -1;
  if (p.shape == Shape::flagrow) {
    bombRow = lv.rows / 2 + static_cast<int>(rng() % 3) - 1;
    for (int c = 0; c < lv.cols; ++c) lv.kind[bombRow * lv.cols + c] = levelcheck::Bomb;
  }
  std::vector<int> open;
  for (int i = 0; i < n; ++i)
    if (lv.kind[i] == levelcheck::Blank) open.push_back(i);
  std::shuffle(open.begin(), open.end(), rng);
  int bombs = static_cast<int>(std::lround(p.bombs * static_cast<double>(open.size())));
  for (int i = 0; i < bombs && i < static_cast<int>(open.size()); ++i) lv.kind[open[i]] = levelcheck::Bomb;

  // Looks: grass, with patches of sand or flowers where the stage has them, drawn apart from the
  // bombs so that a tile's look never tells what it hides.
  lv.look.assign(n, 1);
  if (p.looks != Looks::grass) {
    for (int patch = 0; patch < (n + 9) / 10; ++patch) {
      int seed = static_cast<int>(rng() % n);
      int look = p.looks == Looks::sand || rng() % 2 ? 2 : 4;
      for (int i = 0; i < n; ++i) {
        int dr = i / p.cols - seed / p.cols, dc = i % p.cols - seed % p.cols;
        if (dr * dr + dc * dc <= 1 + static_cast<int>(rng() % 2)) lv.look[i] = look;
      }
    }
  }
  for (int i = 0; i < n; ++i)
    if (lv.kind[i] == levelcheck::Obstacle) lv.look[i] = 3;
  return lv;
}

Level FromJson(const nlohmann::json& l) {
  Level lv;
  const auto& blocks = l.at("blocks");
  const auto& points = l.at("points");
  lv.rows = static_cast<int>(blocks.size());
  lv.cols = static_cast<int>(blocks.at(0).size());
  lv.tools = l.at("tools").get<int>();
  for (int r = 0; r < lv.rows; ++r)
    for (int c = 0; c < lv.cols; ++c) {
      lv.look.push_back(blocks.at(r).at(c).get<int>());
      lv.kind.push_back(points.at(r).at(c).get<int>());
    }
  return lv;
}

// The targets of the levels after the fixed ones: a base curve from `from` to `to`, multiplied
// by the sawtooth's factor for the level's place in its group.
std::vector<Plan> Plans(const nlohmann::json& curve, int firstLevel) {
  const auto& base = curve.at("base");
  const auto& saw = curve.at("sawtooth");
  int total = curve.at("levels").get<int>();
  std::vector<Plan> plans;
  for (const auto& stage : curve.at("stages")) {
    int count = stage.at("count").get<int>();
    for (int k = 0; k < count; ++k) {
      double t = count > 1 ? static_cast<double>(k) / (count - 1) : 0;
      int level = firstLevel + static_cast<int>(plans.size());
      double x = static_cast<double>(level - 1) / (total - 1);
      double factor = saw.at((level - 1) % saw.size()).get<double>();
      Plan p;
      p.idea = stage.at("idea").get<std::string>();
      p.cols = static_cast<int>(std::lround(Lerp(stage.at("cols"), t)));
      p.rows = static_cast<int>(std::lround(Lerp(stage.at("rows"), t)));
      p.bombs = Lerp(stage.at("bombs"), t);
      p.rocks = stage.contains("rocks") ? Lerp(stage["rocks"], t) : 0;
      p.flags = static_cast<int>(std::lround(Lerp(stage.at("flags"), t)));
      p.spare = stage.value("spare", 0);
      p.minHard = static_cast<int>(std::lround(stage.contains("hard") ? Lerp(stage["hard"], t) : 0));
      p.shape = ParseShape(stage.value("shape", "open"));
      p.looks = ParseLooks(stage.value("looks", "grass"));
      // The hard level of a group is a little larger and denser, the breather smaller and lighter.
      if (factor > 1.15) {
        p.rows += 2;
        p.bombs += 0.02;
      } else if (factor < 0.9) {
        p.rows = std::max(5, p.rows - 3);
        p.bombs -= 0.03;
        p.flags = std::max(0, p.flags - 1);
      }
      if (p.shape == Shape::flagrow) p.flags = std::max(1, p.flags);  // the bomb row takes one
      double from = base.at("from").get<double>(), to = base.at("to").get<double>();
      p.target = (from + (to - from) * std::pow(x, base.at("power").get<double>())) * factor;
      plans.push_back(p);
    }
  }
  if (firstLevel - 1 + static_cast<int>(plans.size()) != total)
    throw std::runtime_error("the stages and fixed boards make " + std::to_string(firstLevel - 1 + plans.size()) +
                             " levels, not " + std::to_string(total));
  return plans;
}

std::string TableText(const std::vector<Level>& levels) {
  // One level per block, rows on their own lines: easy to read and to diff.
  std::string text = "{\n  \"levels\": [\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& l = levels[i];
    text += "    { \"tools\": " + std::to_string(l.tools) + ",\n";
    for (int key = 0; key < 2; ++key) {
      text += std::string("      \"") + (key == 0 ? "blocks" : "points") + "\": [\n";
      for (int r = 0; r < l.rows; ++r) {
        nlohmann::json row = nlohmann::json::array();
        for (int c = 0; c < l.cols; ++c) row.push_back(key == 0 ? l.look[r * l.cols + c] : l.kind[r * l.cols + c]);
        text += "        " + row.dump() + (r + 1 < l.rows ? ",\n" : "\n");
      }
      text += std::string("      ]") + (key == 0 ? ",\n" : "\n");
    }
    text += std::string("    }") + (i + 1 < levels.size() ? ",\n" : "\n");
  }
  return text + "  ]\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string curvePath, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (curvePath.empty() && !a.empty() && a[0] != '-') {
      curvePath = a;
    } else {
      std::cerr << "usage: levelgen CURVE.json [--out FILE]\n";
      return 2;
    }
  }
  if (curvePath.empty()) {
    std::cerr << "usage: levelgen CURVE.json [--out FILE]\n";
    return 2;
  }
  try {
    std::ifstream in(curvePath);
    if (!in) throw std::runtime_error("cannot read " + curvePath);
    nlohmann::json curve = nlohmann::json::parse(in);
    std::mt19937 rng(curve.at("seed").get<unsigned>());
    int tries = curve.at("tries").get<int>();
    std::vector<Level> table;
    std::vector<int> difficulty;
    for (const auto& fixed : curve.value("fixed", nlohmann::json::array())) table.push_back(FromJson(fixed));
    for (size_t i = 0; i < table.size(); ++i) {
      Verdict v = levelcheck::Check(table[i]);
      difficulty.push_back(v.difficulty);
      if (!v.solvable) throw std::runtime_error("fixed level " + std::to_string(i + 1) + " is not solvable");
      std::cerr << "level " << i + 1 << ": fixed, flags=" << v.flags << " difficulty=" << v.difficulty << "\n";
    }
    for (const Plan& p : Plans(curve, static_cast<int>(table.size()) + 1)) {
      int level = static_cast<int>(table.size()) + 1;
      bool have = false;
      Level best;
      Verdict bestVerdict;
      double bestScore = 1e18;
      // When no candidate fits, draw longer, then ask for fewer two-number proofs.
      Plan plan = p;
      for (int round = 0; round < 6 && !have; ++round) {
        if (round >= 3) plan.minHard = plan.minHard / 2;
        int draws = tries << std::min(round, 2);
        for (int t = 0; t < draws; ++t) {
          Level lv = Draw(plan, rng);
          lv.tools = plan.flags;
          Verdict v = levelcheck::Check(lv);
          if (!v.solvable || v.flags > plan.flags) continue;
          if (v.pairProofs + v.edgeProofs < plan.minHard) continue;
          // The curve keeps rising: no level is harder than the one ten places later.
          if (level > 10 && v.difficulty <= difficulty[level - 11]) continue;
          // A board that needs fewer flags than planned is taken only when nothing closer fits.
          double score = std::abs(v.difficulty - plan.target) + 15.0 * (plan.flags - v.flags);
          if (score < bestScore) {
            bestScore = score;
            best = lv;
            bestVerdict = v;
            have = true;
          }
        }
      }
      if (!have) throw std::runtime_error("level " + std::to_string(level) + " (" + p.idea + "): no board fits the plan");
      best.tools = bestVerdict.flags + p.spare;
      std::cerr << "level " << level << " " << p.idea << ": " << p.cols << "x" << p.rows << " flags=" << bestVerdict.flags
                << " difficulty=" << bestVerdict.difficulty << " target=" << std::lround(p.target) << " (pair "
                << bestVerdict.pairProofs << ", edge " << bestVerdict.edgeProofs << ")\n";
      table.push_back(best);
      difficulty.push_back(bestVerdict.difficulty);
    }
    std::string text = TableText(table);
    if (out.empty()) {
      std::cout << text;
      return 0;
    }
    std::ofstream f(out, std::ios::binary);
    f << text;
    if (!f) throw std::runtime_error("cannot write " + out);
  } catch (const std::exception& e) {
    std::cerr << "levelgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// levelgen [--seed N] [--out FILE] — designs the level table: random boards along a difficulty
// curve, each kept only when the level checker proves it crossable with the flags it grants.
//
// For every level it draws candidate boards of the planned size and densities, keeps those whose
// fewest flags equal the plan, and takes the one whose difficulty is nearest the planned figure
// while staying above the previous level's. The result is plain data for "LevelInfo"; the
// shipped table is the output of `levelgen --tries 1500 --out assets/builtin/Json/LevelInfo.json`.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/levelcheck/LevelCheck.h"

namespace {

struct Plan {
  int cols, rows;
  double bombs;      // share of walkable tiles holding a bomb
  double obstacles;  // share of tiles that are rocks
  int flags;         // flags the best crossing must need
  int spare;         // extra flags granted on top
  int minHard;       // tiles that must need two numbers or more to prove
};

// The curve: small boards that teach reading numbers, then flags, then wide boards with rocks
// that force comparisons of neighbouring numbers.
const std::vector<Plan> kPlans = {
    {3, 5, 0.14, 0.00, 0, 1, 0},   {3, 6, 0.16, 0.00, 0, 1, 0},   {4, 6, 0.16, 0.04, 0, 1, 0},
    {4, 7, 0.17, 0.05, 1, 1, 0},   {4, 8, 0.18, 0.05, 0, 1, 1},   {5, 7, 0.18, 0.05, 1, 1, 1},
    {5, 8, 0.18, 0.06, 1, 1, 1},   {5, 9, 0.19, 0.06, 0, 1, 2},   {5, 10, 0.19, 0.07, 1, 1, 2},
    {6, 9, 0.19, 0.07, 1, 1, 2},   {6, 10, 0.20, 0.07, 1, 1, 2},  {6, 11, 0.20, 0.08, 2, 1, 3},
    {6, 12, 0.20, 0.08, 1, 1, 3},  {7, 12, 0.20, 0.08, 1, 1, 3},  {7, 13, 0.21, 0.08, 2, 1, 3},
    {7, 14, 0.21, 0.08, 2, 1, 4},  {7, 14, 0.22, 0.09, 1, 0, 4},  {7, 15, 0.22, 0.09, 2, 1, 4},
    {7, 16, 0.22, 0.09, 2, 0, 4},  {8, 15, 0.22, 0.09, 2, 1, 5},  {8, 16, 0.23, 0.09, 2, 0, 5},
    {8, 17, 0.23, 0.10, 3, 1, 5},  {8, 18, 0.23, 0.10, 2, 0, 5},  {8, 18, 0.24, 0.10, 3, 1, 6},
    {9, 17, 0.24, 0.10, 3, 0, 6},  {9, 18, 0.24, 0.10, 2, 0, 6},  {9, 19, 0.24, 0.10, 3, 1, 6},
    {9, 20, 0.25, 0.10, 3, 0, 7},  {9, 20, 0.25, 0.11, 3, 1, 7},  {9, 21, 0.25, 0.11, 3, 0, 7},
    {9, 22, 0.25, 0.11, 3, 0, 8},  {9, 24, 0.25, 0.11, 3, 0, 8},
};

struct Candidate {
  levelcheck::Level level;
  levelcheck::Verdict verdict;
};

levelcheck::Level Draw(const Plan& p, std::mt19937& rng) {
  levelcheck::Level lv;
  lv.rows = p.rows;
  lv.cols = p.cols;
  int n = p.rows * p.cols;
  lv.kind.assign(n, levelcheck::Blank);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < n; ++i) {
    int r = i / p.cols;
    // Rocks stay off the first row, so the first step never starts against a wall.
    if (r > 0 && u(rng) < p.obstacles) lv.kind[i] = levelcheck::Obstacle;
  }
  std::vector<int> open;
  for (int i = 0; i < n; ++i)
    if (lv.kind[i] != levelcheck::Obstacle) open.push_back(i);
  std::shuffle(open.begin(), open.end(), rng);
  int bombs = static_cast<int>(std::lround(p.bombs * open.size()));
  for (int i = 0; i < bombs; ++i) lv.kind[open[i]] = levelcheck::Bomb;

  // Looks: rock for obstacles; grass with patches of sand and flowers elsewhere, drawn apart from
  // the bombs so that a tile's look never tells what it hides.
  lv.look.assign(n, 1);
  for (int patch = 0; patch < (n + 11) / 12; ++patch) {
    int seed = static_cast<int>(rng() % n);
    int look = (rng() % 2) ? 2 : 4;
    for (int i = 0; i < n; ++i) {
      int dr = i / p.cols - seed / p.cols, dc = i % p.cols - seed % p.cols;
      if (dr * dr + dc * dc <= 1 + static_cast<int>(rng() % 2)) lv.look[i] = look;
    }
  }
  for (int i = 0; i < n; ++i)
    if (lv.kind[i] == levelcheck::Obstacle) lv.look[i] = 3;
  return lv;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned seed = 20261223;
  std::string out;
  int tries = 600;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(std::stoul(argv[++i]));
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--tries" && i + 1 < argc) tries = std::stoi(argv[++i]);
    else {
      std::cerr << "usage: levelgen [--seed N] [--tries N] [--out FILE]\n";
      return 2;
    }
  }
  std::mt19937 rng(seed);
  nlohmann::json levels = nlohmann::json::array();
  int previous = 0;
  for (size_t li = 0; li < kPlans.size(); ++li) {
    const Plan& p = kPlans[li];
    // Planned difficulty: grows with the board and with the flags it needs.
    double target = std::max(previous + 4.0, 0.55 * p.rows * p.cols + 12.0 * p.flags + 6.0 * p.minHard);
    bool have = false;
    Candidate best;
    double bestScore = 1e18;
    for (int t = 0; t < tries; ++t) {
      levelcheck::Level lv = Draw(p, rng);
      lv.tools = p.flags;
      levelcheck::Verdict v = levelcheck::Check(lv);
      if (!v.solvable || v.flags != p.flags) continue;
      if (v.pairProofs + v.edgeProofs < p.minHard) continue;
      if (v.difficulty <= previous) continue;
      double score = std::abs(v.difficulty - target);
      if (score < bestScore) {
        bestScore = score;
        best = {lv, v};
        have = true;
      }
    }
    if (!have) {
      std::cerr << "level " << li + 1 << ": no board fits the plan; try more --tries\n";
      return 1;
    }
    previous = best.verdict.difficulty;
    std::cerr << "level " << li + 1 << ": " << p.cols << "x" << p.rows << " flags=" << best.verdict.flags
              << " difficulty=" << best.verdict.difficulty << " (single " << best.verdict.singleProofs
              << ", pair " << best.verdict.pairProofs << ", edge " << best.verdict.edgeProofs << ")\n";
    nlohmann::json blocks = nlohmann::json::array(), points = nlohmann::json::array();
    for (int r = 0; r < p.rows; ++r) {
      nlohmann::json br = nlohmann::json::array(), pr = nlohmann::json::array();
      for (int c = 0; c < p.cols; ++c) {
        br.push_back(best.level.look[r * p.cols + c]);
        pr.push_back(best.level.kind[r * p.cols + c]);
      }
      blocks.push_back(br);
      points.push_back(pr);
    }
    levels.push_back({{"tools", p.flags + p.spare}, {"blocks", blocks}, {"points", points}});
  }
  // One level per line block, rows on their own lines: easy to read and to diff.
  std::string text = "{\n  \"levels\": [\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    auto& l = levels[i];
    text += "    { \"tools\": " + std::to_string(l["tools"].get<int>()) + ",\n";
    for (const char* key : {"blocks", "points"}) {
      text += std::string("      \"") + key + "\": [\n";
      for (size_t r = 0; r < l[key].size(); ++r)
        text += "        " + l[key][r].dump() + (r + 1 < l[key].size() ? ",\n" : "\n");
      text += std::string("      ]") + (std::string(key) == "blocks" ? ",\n" : "\n");
    }
    text += std::string("    }") + (i + 1 < levels.size() ? ",\n" : "\n");
  }
  text += "  ]\n}\n";
  if (out.empty()) {
    std::cout << text;
  } else {
    std::ofstream f(out, std::ios::binary);
    f << text;
    if (!f) {
      std::cerr << "cannot write " << out << "\n";
      return 2;
    }
  }
  return 0;
}

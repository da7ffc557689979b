// The level checker and the shipped level table: every level must be crossable without guessing,
// and the checker itself must call small boards right.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/assets/AssetCatalogue.h"
#include "game/ConfigMgr.h"
#include "game/board/LevelConfig.h"
#include "game/core/ConfigRead.h"
#include "support/TestWorld.h"
#include "tools/levelcheck/LevelCheck.h"

using levelcheck::Level;
using levelcheck::LevelFromRows;
using testing_support::TempDir;

namespace {

std::string ShippedLevelInfo() { return eng::ReadFileText(std::string(FERNLOCK_ASSET_DIR) + "/builtin/Json/LevelInfo.json"); }

// Rows are written top (far from the start) to bottom (row 0, next to the start line), as the
// board is seen from behind the character.
Level Board(std::vector<std::string> topDown, int tools) {
  return LevelFromRows({topDown.rbegin(), topDown.rend()}, tools);
}

// A perfect reasoner for tiny boards: it lists every bomb layout that agrees with what it has
// seen, and calls a tile safe only when no such layout has a bomb there. Movement, reveals and
// flags follow the same rules as the checker; only the deduction differs.
class Oracle {
 public:
  explicit Oracle(const Level& lv) : lv_(lv) {
    for (int i = 0; i < lv.rows * lv.cols; ++i)
      if (lv.kind[i] != levelcheck::Obstacle) open_.push_back(i);
  }
  // Fewest flags for a crossing with at most `tools`, or -1.
  int Flags() const {
    for (int k = 0; k <= lv_.tools; ++k)
      if (Win(std::vector<bool>(lv_.rows * lv_.cols), std::vector<bool>(lv_.rows * lv_.cols), k)) return k;
    return -1;
  }

 private:
  int Count(uint32_t mask, int r, int c) const {  // bombs of the 3 x 3 around (r, c) in a layout
    int n = 0;
    for (size_t j = 0; j < open_.size(); ++j) {
      int rr = open_[j] / lv_.cols, cc = open_[j] % lv_.cols;
      if ((mask >> j & 1) && std::abs(rr - r) <= 1 && std::abs(cc - c) <= 1) ++n;
    }
    return n;
  }
  uint32_t Truth() const {
    uint32_t m = 0;
    for (size_t j = 0; j < open_.size(); ++j)
      if (lv_.kind[open_[j]] == levelcheck::Bomb) m |= 1u << j;
    return m;
  }
  bool Win(std::vector<bool> visited, std::vector<bool> flagged, int flagsLeft) const {
    const int cols = lv_.cols;
    auto touches = [&](int i) {
      int r = i / cols, c = i % cols;
      return r == 0 || visited[i - cols] || (r + 1 < lv_.rows && visited[i + cols]) || (c > 0 && visited[i - 1]) ||
             (c + 1 < cols && visited[i + 1]);
    };
    for (;;) {
      std::vector<bool> revealed(lv_.rows * cols);
      for (int i = 0; i < lv_.rows * cols; ++i) {
        int r = i / cols, c = i % cols;
        bool near = r == 0;  // the start line sees row 0
        for (int k = 0; k < lv_.rows * cols; ++k)
          if (visited[k] && std::abs(k / cols - r) <= 1 && std::abs(k % cols - c) <= 1) near = true;
        revealed[i] = near && lv_.kind[i] != levelcheck::Obstacle;
      }
      uint32_t truth = Truth(), canBomb = 0;
      for (uint32_t m = 0; m < (1u << open_.size()); ++m) {
        bool ok = true;
        for (size_t j = 0; j < open_.size() && ok; ++j) {
          int i = open_[j];
          if (visited[i] && !flagged[i] && (m >> j & 1)) ok = false;
          if (revealed[i] && Count(m, i / cols, i % cols) != Count(truth, i / cols, i % cols)) ok = false;
        }
        if (ok) canBomb |= m;
      }
      bool grew = false;
      for (size_t j = 0; j < open_.size(); ++j) {
        int i = open_[j];
        if (!visited[i] && !(canBomb >> j & 1) && touches(i)) visited[i] = grew = true;
      }
      for (int c = 0; c < cols; ++c)
        if (visited[(lv_.rows - 1) * cols + c]) return true;
      if (grew) continue;
      if (flagsLeft == 0) return false;
      for (int i : open_)
        if (!visited[i] && touches(i)) {
          auto v = visited, f = flagged;
          v[i] = f[i] = true;
          if (Win(v, f, flagsLeft - 1)) return true;
        }
      return false;
    }
  }
  const Level& lv_;
  std::vector<int> open_;
};

}  // namespace

// The curve is a sawtooth that rises: within every group of five levels the fourth is the hard
// one and the fifth a breather, and no level is harder than the one ten places later.
TEST(LevelContent, EveryShippedLevelIsProvenSolvableOnARisingSawtooth) {
  std::vector<Level> levels;
  std::string error;
  ASSERT_TRUE(levelcheck::ParseLevelInfo(ShippedLevelInfo(), levels, error)) << error;
  ASSERT_GE(levels.size(), 100u);
  EXPECT_LE(levels.front().rows * levels.front().cols, 20) << "the first board should be small";
  EXPECT_GE(levels.back().cols, 7);
  EXPECT_GE(levels.back().rows, 14);
  std::vector<int> difficulty;
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& lv = levels[i];
    levelcheck::Verdict v = levelcheck::Check(lv);
    ASSERT_TRUE(v.solvable) << levelcheck::VerdictLine(static_cast<int>(i + 1), v);
    // The level grants the flags its crossing needs; the first stages one more, to learn with.
    EXPECT_GE(lv.tools, v.flags) << "level " << i + 1;
    EXPECT_LE(lv.tools, v.flags + (i < 15 ? 1 : 0)) << "level " << i + 1 << " grants flags it never needs";
    difficulty.push_back(v.difficulty);
    if (i >= 10) {
      EXPECT_GT(v.difficulty, difficulty[i - 10]) << "level " << i - 9 << " is harder than level " << i + 1;
    }
    // A tile's look never gives its kind away, except that rocks are exactly the obstacles.
    for (int k = 0; k < lv.rows * lv.cols; ++k)
      EXPECT_EQ(lv.kind[k] == levelcheck::Obstacle, lv.look[k] == 3) << "level " << i + 1 << " cell " << k;
  }
  // Breathers: most groups of five end on a level easier than the group's hard one.
  int breathers = 0, groups = 0;
  for (size_t g = 5; g + 5 <= difficulty.size(); g += 5, ++groups)
    breathers += difficulty[g + 4] < difficulty[g + 3];
  EXPECT_GE(breathers * 10, groups * 8) << breathers << " breathers in " << groups << " groups";
}

// docs/levels.svg is the chart tool's picture of the shipped table.
TEST(LevelContent, TheCurvePictureMatchesTheShippedTable) {
  TempDir dir;
  std::string out = dir.path() + "/levels.svg";
  std::string cmd = std::string("'") + FERNLOCK_LEVELCHART + "' '" + FERNLOCK_ASSET_DIR +
                    "/builtin/Json/LevelInfo.json' '" + out + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(eng::ReadFileText(out), eng::ReadFileText(std::string(FERNLOCK_ASSET_DIR) + "/../docs/levels.svg"))
      << "run: build/tools/levelchart assets/builtin/Json/LevelInfo.json docs/levels.svg";
}

TEST(LevelContent, CheckerCallsSmallBoardsRight) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;  // top row first; '.' blank, '*' bomb, '#' obstacle
    int tools;
    bool solvable;
    int flags;
  };
  const Case cases[] = {
      {"an empty board", {"...", "...", "..."}, 0, true, 0},
      {"a lone bomb tile is read as a bomb", {"*"}, 0, false, 0},
      {"a lone bomb tile crossed on a flag", {"*"}, 1, true, 1},
      {"two tiles that see the same bomb: a pure guess", {"*."}, 0, false, 0},
      {"the guess is settled by a flag", {"*."}, 1, true, 1},
      {"a wall of rocks stops everyone", {"...", "###", "..."}, 3, false, 0},
      {"a winding path around rocks", {"...", ".##", "...", "##.", "..."}, 0, true, 0},
      {"a path that must step back down", {"####.", "...#.", ".#...", ".####", ".####"}, 0, true, 0},
      {"two numbers compared prove the middle tile", {"*.*", "...", "..."}, 0, true, 0},
      {"the last row is a coin toss", {"*.", "..", ".."}, 0, false, 0},
      {"a row of bombs crossed on one flag", {"...", "***", "...", "..."}, 1, true, 1},
      {"a row of bombs without flags", {"...", "***", "...", "..."}, 0, false, 0},
  };
  for (const Case& c : cases) {
    levelcheck::Verdict v = levelcheck::Check(Board(c.rows, c.tools));
    EXPECT_EQ(v.solvable, c.solvable) << c.what;
    if (c.solvable) {
      EXPECT_EQ(v.flags, c.flags) << c.what;
    }
  }
}

// Random tiny boards: the checker's cheap proofs and its edge search must reach exactly what a
// reasoner that lists every bomb layout reaches, flag counts included.
TEST(LevelContent, CheckerAgreesWithExhaustiveReasoningOnTinyBoards) {
  std::mt19937 rng(12345);
  int solvable = 0, flagged = 0;
  for (int t = 0; t < 300; ++t) {
    int cols = 2 + static_cast<int>(rng() % 3), rows = 2 + static_cast<int>(rng() % 3);
    if (rows * cols > 12) rows = 12 / cols;
    Level lv;
    lv.rows = rows;
    lv.cols = cols;
    lv.tools = static_cast<int>(rng() % 3);
    for (int i = 0; i < rows * cols; ++i) {
      int roll = static_cast<int>(rng() % 100);
      lv.kind.push_back(roll < 8 ? levelcheck::Obstacle : roll < 33 ? levelcheck::Bomb : levelcheck::Blank);
      lv.look.push_back(1);
    }
    int expected = Oracle(lv).Flags();
    levelcheck::Verdict v = levelcheck::Check(lv);
    std::ostringstream board;
    for (int r = rows - 1; r >= 0; --r) {
      for (int c = 0; c < cols; ++c) board << "#.*"[lv.at(r, c)];
      board << "\n";
    }
    ASSERT_EQ(v.solvable, expected >= 0) << "tools " << lv.tools << "\n" << board.str();
    if (expected >= 0) {
      ASSERT_EQ(v.flags, expected) << board.str();
      ++solvable;
      if (expected > 0) ++flagged;
    }
  }
  // The sample must exercise both outcomes and flags, or it proves little.
  EXPECT_GT(solvable, 30);
  EXPECT_GT(flagged, 10);
  EXPECT_LT(solvable, 290);
}

namespace {

struct ToolRun {
  int code;
  std::string out;
};

ToolRun RunLevelcheck(const std::string& file) {
  std::string cmd = std::string("'") + FERNLOCK_LEVELCHECK + "' '" + file + "' 2>&1";
  ToolRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

TEST(LevelContent, CommandLineReportsEachLevelAndExitsByTheWorst) {
  TempDir dir;
  std::string good = dir.Write("good.json", R"({"levels":[{"tools":0,"blocks":[[1,1],[1,1]],"points":[[1,1],[1,1]]}]})");
  ToolRun r = RunLevelcheck(good);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "level 1: solvable flags=0 difficulty=4\n");

  std::string mixed = dir.Write("mixed.json", R"({"levels":[
      {"tools":1,"blocks":[[1,1]],"points":[[2,1]]},
      {"tools":0,"blocks":[[1,1]],"points":[[2,1]]}]})");
  r = RunLevelcheck(mixed);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_EQ(r.out, "level 1: solvable flags=1 difficulty=5\nlevel 2: unsolvable\n");

  r = RunLevelcheck(dir.path() + "/missing.json");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_NE(r.out.find("missing.json"), std::string::npos);

  r = RunLevelcheck(dir.Write("bad.json", "{\"levels\": 3}"));
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;

  r = RunLevelcheck(std::string(FERNLOCK_ASSET_DIR) + "/builtin/Json/LevelInfo.json");
  EXPECT_EQ(r.code, 0) << r.out;
}

// The checker reads the table with the game's reader: every file the game refuses at start-up,
// the checker refuses too, with the same reason, and the game reads what the checker passes.
TEST(LevelContent, CheckerRefusesWhatTheGameRefusesWithTheSameReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"levels\": [", "parse error"},
      {"[1, 2]", "one JSON object"},
      {R"({"level": []})", "the table has no levels"},
      {R"({"levels": []})", "the table has no levels"},
      {R"({"levels": 3})", "field levels must be an array"},
      {R"({"levels": [7]})", "entries of levels must be objects"},
      {R"({"levels":[{"blocks":[], "points":[]}]})", "level 1: the board has no tiles"},
      {R"({"levels":[{"tools":1}]})", "level 1: the board has no tiles"},
      {R"({"levels":[{"blocks":[[1,1],[1]], "points":[[1,1],[1,1]]}]})", "level 1: rows of blocks must all have"},
      {R"({"levels":[{"blocks":[[1,1]], "points":[[1]]}]})", "level 1: points and blocks differ in size"},
      {R"({"levels":[{"blocks":[[1]], "points":[[1,1],[1,1]]}]})", "level 1: points and blocks differ in size"},
      {R"({"levels":[{"blocks":[[1]], "points":[[1]]}, {"blocks":[[1]], "points":[[3]]}]})",
       "level 2: tile kind 3 is not 0, 1 or 2"},
      {R"({"levels":[{"blocks":[[1]], "points":[[1]], "tools":"x"}]})", "level 1: field tools must be a number"},
      {R"({"levels":[{"blocks":[[1]], "points":[[1]], "tools":-1}]})", "level 1: the flag count -1 is negative"},
      {R"({"levels":[{"blocks":[[1]], "points":[[1]], "tools":1e20}]})", "level 1: field tools: 1e+20 is beyond"},
  };
  for (auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    TempDir content;
    std::string file = content.Write("builtin/Json/LevelInfo.json", text);
    std::string game;
    {
      testing_support::TestWorld w(testing_support::WorldOptions{.extraRoots = {content.path()}});
      try {
        Varnok::LevelConfig::updateConfig(Varnok::ConfigMgr::jsonPath);
        ADD_FAILURE() << "the game read it";
      } catch (const Varnok::ConfigError& e) {
        game = e.what();
      }
    }
    const std::string prefix = "Json/LevelInfo: ";
    ASSERT_EQ(game.rfind(prefix, 0), 0u) << game;
    std::string reason = game.substr(prefix.size());
    EXPECT_NE(reason.find(why), std::string::npos) << reason;

    ToolRun r = RunLevelcheck(file);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_EQ(r.out, "cannot read " + file + ": " + reason + "\n");
  }
  // A level the checker passes is one the game reads, and a real number is cut to its whole part
  // by both.
  TempDir content;
  std::string file =
      content.Write("builtin/Json/LevelInfo.json", R"({"levels":[{"tools":1.9,"blocks":[[1,1]],"points":[[2,1]]}]})");
  testing_support::TestWorld w(testing_support::WorldOptions{.extraRoots = {content.path()}});
  Varnok::LevelConfig::updateConfig(Varnok::ConfigMgr::jsonPath);
  EXPECT_EQ(Varnok::LevelConfig::GetNumTools(1), 1);
  ToolRun r = RunLevelcheck(file);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "level 1: solvable flags=1 difficulty=5\n");
}

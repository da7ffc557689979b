// The game started as a player starts it: the real binary on a data folder, twice; and starts and
// writes cut short by a kill.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "game/persistence/DbMgr.h"
#include "support/DataFolder.h"
#include "support/Headless.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::ExecFile;
using testing_support::Headless;
using testing_support::LogCapture;
using testing_support::QueryFile;
using testing_support::TempDir;
using Rows = std::vector<std::string>;

namespace {

// Runs the game headless for one second and returns its final state snapshot.
nlohmann::json RunGame(const std::string& dataDir, const std::string& seed) {
  auto r = Headless(dataDir).Seed(seed).Clock("2026-03-01 12:00:00").Seconds("1").Dump().Run();
  EXPECT_EQ(r.exitCode, 0) << r.out;
  return r.First();
}

}  // namespace

TEST(Startup, FirstAndSecondStartOfTheGame) {
  TempDir data;
  std::string db = data.path() + "/Fernlock.db";
  auto first = RunGame(data.path(), "11");
  EXPECT_EQ(first["gold"], 0);
  EXPECT_EQ(first["name"], "青石行者");
  EXPECT_EQ(first["country"], "flag (218)");
  EXPECT_EQ(first["level"], 1);
  const nlohmann::json prefs = {{"curLevel", "1"}, {"bgmVolume", 0.0},   {"effectVolume", 0.0}, {"vibrate", 0.0},
                                // the first start is a new day: one rollover, the wheel filled
                                {"loginTime", 1772323200},  {"crossDay", 1}, {"accumulateDay", 1},  {"drawTimes", 3},
                                {"fragment1", 0},  {"country", "'flag (218)'"}, {"verifyID", 1}};  // the loading screen marks the first start
  EXPECT_EQ(first["prefs"], prefs);
  EXPECT_EQ(QueryFile(db, "SELECT count(*), min(ID), max(ID) FROM Robot"), Rows{"101|10000000|10000100"});
  Rows robots = QueryFile(db, "SELECT * FROM Robot ORDER BY ID");

  auto second = RunGame(data.path(), "12");
  EXPECT_EQ(second["prefs"], prefs);
  EXPECT_EQ(QueryFile(db, "SELECT * FROM Robot ORDER BY ID"), robots);
  EXPECT_EQ(QueryFile(db, "SELECT count(*) FROM Role"), Rows{"1"});
}

// The character and the outfit saved in the player's row come back at the next start: the
// frog in its third skin with the carrot in hand, in the snapshot and on the model.
TEST(Startup, TheSavedCharacterAndOutfitComeBackAtTheNextStart) {
  TempDir data;
  std::string db = data.path() + "/Fernlock.db";
  auto first = RunGame(data.path(), "11");
  EXPECT_EQ(first["role"]["template"], "Dog");
  // What wearing them in the shop stores: the character 1 (the frog), skin 2, weapon 3.
  ExecFile(db, "UPDATE Role SET CHARAC = 1, SKIN = 2, WEAPONR = 3");
  auto second = RunGame(data.path(), "12");
  EXPECT_EQ(second["role"]["template"], "Frog");
  EXPECT_EQ(second["role"]["outfit"]["skin"], 2);
  EXPECT_EQ(second["role"]["outfit"]["weaponR"], 3);
  EXPECT_EQ(second["role"]["outfit"]["face"], first["role"]["outfit"]["face"]);
}

// Kills during the first start and during writes of the player's record: every next start finds
// a readable database with all its rows, never a half-made leaderboard.
TEST(Startup, AKillNeverLeavesAnUnreadableOrHalfMadeDatabase) {
  for (int round = 0; round < 10; ++round) {
    TempDir data;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      eng::SetLogSink([](std::string_view) {});
      for (;;) {  // start after start, writing all the time, until killed
        auto world = testing_support::MakeGameWorld(data.path(), true, 100 + round);
        for (int i = 0; i < 20; ++i) {
          DbMgr::Instance().SetMyRoleData(EnumRoleData::GOLD, i);
          DbMgr::Instance().SetMyName("name " + std::to_string(i));
        }
        if (round % 2 == 0) {  // even rounds: the first start over and over
          world.reset();
          std::filesystem::remove(data.path() + "/Fernlock.db");
        }
      }
    }
    usleep(static_cast<useconds_t>(2000 + round * 6000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    LogCapture log;
    auto world = testing_support::MakeGameWorld(data.path(), true);
    EXPECT_FALSE(log.Contains("corrupt")) << "round " << round;
    EXPECT_FALSE(log.Contains("OpenSQLite Error")) << "round " << round;
    world.reset();
    std::string db = data.path() + "/Fernlock.db";
    EXPECT_EQ(QueryFile(db, "PRAGMA quick_check"), Rows{"ok"}) << "round " << round;
    EXPECT_EQ(QueryFile(db, "SELECT count(*) FROM Robot"), Rows{"101"}) << "round " << round;
    EXPECT_EQ(QueryFile(db, "SELECT count(*) FROM Role"), Rows{"1"}) << "round " << round;
  }
}

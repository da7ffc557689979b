// Stored files the game did not write as they stand (a hand-edited store, a database from
// another build, a full or read-only disk): the game starts, loses at most what cannot be read,
// never overwrites what it cannot read, and says when it cannot save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "game/persistence/DbMgr.h"
#include "game/persistence/SqliteHelper.h"
#include "support/DataFolder.h"
#include "support/Headless.h"
#include "support/TestWorld.h"
#include "engine/platform/PrefStore.h"

using namespace Varnok;
using testing_support::ExecFile;
using testing_support::Headless;
using testing_support::LogCapture;
using testing_support::MakeGameWorld;
using testing_support::QueryFile;
using testing_support::TempDir;
using Rows = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

std::string Store(const std::string& values) {
  return R"({"format": "fernlock-prefs", "version": 1, "values": {)" + values + "}}";
}

nlohmann::json Start(const std::string& dataDir, testing_support::GameRun* run = nullptr) {
  auto r = Headless(dataDir).Seconds("0.1").Dump().Clock("2026-03-01 12:00:00").Run();
  if (run) *run = r;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.exitCode == 0 ? r.First() : nlohmann::json();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(StoredContents, AStoredLevelTheTableDoesNotHoldStartsOnTheNearestLevel) {
  int maxLevel = 0;
  {
    TempDir fresh;
    maxLevel = Start(fresh.path())["maxLevel"];
  }
  const std::pair<std::string, int> cases[] = {{"-1", 1},
                                               {"0", 1},
                                               {std::to_string(maxLevel + 1), maxLevel},
                                               {"abc", 1},
                                               {"99999999999999999999", maxLevel},
                                               {"7", 7}};
  for (auto& [stored, level] : cases) {
    SCOPED_TRACE(stored);
    TempDir data;
    data.Write("prefs.json", Store(R"("curLevel": {"text": ")" + stored + "\"}"));
    testing_support::GameRun run;
    auto s = Start(data.path(), &run);
    EXPECT_EQ(s["level"], level);
    EXPECT_EQ(s["board"]["rows"].is_number(), true);
    EXPECT_EQ(Count(run.err, "is not a level of the game"), level == 7 ? 0 : 1) << run.err;
    EXPECT_EQ(Start(data.path())["prefs"]["curLevel"], std::to_string(level));  // mended once, for good
  }
}

// Mid-run (after the start has mended it) a gold made unreadable is not added to.
TEST(StoredContents, GoldSaturatesAndAGoldMadeUnreadableMidRunIsNotAddedTo) {
  TempDir data;
  std::string db = data.path() + "/Fernlock.db";
  {
    auto world = MakeGameWorld(data.path(), true);
    auto& dbm = DbMgr::Instance();
    dbm.SetMyRoleData(EnumRoleData::GOLD, 2147483640);
    EXPECT_EQ(dbm.AddGold(50), 2147483640);
    EXPECT_EQ(dbm.ReadMyRoleData(EnumRoleData::GOLD), 2147483647);
    EXPECT_EQ(dbm.AddGold(1), 2147483647);
    EXPECT_EQ(QueryFile(db, "SELECT GOLD FROM Role"), Rows{"2147483647"});
    for (const char* stored : {"'abc'", "99999999999", "1.5e30", "'12abc'"}) {
      SCOPED_TRACE(stored);
      SqliteHelper::Instance()->ExecuteQuery(std::string("UPDATE Role SET GOLD = ") + stored)->Close();
      std::string before = QueryFile(db, "SELECT quote(GOLD) FROM Role")[0];
      LogCapture log;
      EXPECT_FALSE(dbm.AddGold(50));
      EXPECT_TRUE(log.Contains("not a number the game can add to"));
      EXPECT_EQ(QueryFile(db, "SELECT quote(GOLD) FROM Role")[0], before);
    }
  }
}

// The gold counters roll in whole numbers: a gold past a float's exact range, or at the top of
// int's, shows as it is stored after a won level's reward.
TEST(StoredContents, TheGoldCountersShowLargeGoldExactly) {
  const std::string win =
      "wait 6\ntap PreviewUI/bg\nwait 1\ndrag-flag 0 2\n"
      "swipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 2.5\n"
      "tap SummaryUI/victory/reward\nwait 3\n";
  const std::pair<const char*, const char*> cases[] = {{"16777217", "16777267"}, {"2147483647", "2147483647"},
                                                       {"2147483600", "2147483647"}};
  for (auto& [stored, shown] : cases) {
    SCOPED_TRACE(stored);
    TempDir data;
    Start(data.path());
    ExecFile(data.path() + "/Fernlock.db", std::string("UPDATE Role SET GOLD = ") + stored);
    auto r = Headless(data.path()).Seed(3).Script(win + "expect /hud/gold \"" + shown + "\"\nexpect /gold " + shown + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
}

// A stored gold that is no count of gold (text, a blob, a huge real, below 0, past 32 bits) is
// mended at the next start, said once with what was stored, and rewards are paid on it again.
TEST(StoredContents, AnUnreadableOrOutOfRangeGoldIsMendedOnceAndRewardsPayAgain) {
  struct Case {
    const char *stored, *logged;  // as written, and as the log line quotes it
    int mended;                   // -1: in range, left alone
  } cases[] = {{"'abc'", "'abc'", 0},           {"X'00ff'", "X'00FF'", 0}, {"1e308", "1.0e+308", 0},
               {"-100", "-100", 0},             {"12.5", "12.5", 0},       {"99999999999", "99999999999", 2147483647},
               {"2147483647", "", -1}};
  for (auto& [stored, logged, mended] : cases) {
    SCOPED_TRACE(stored);
    TempDir data;
    std::string db = data.path() + "/Fernlock.db";
    MakeGameWorld(data.path(), true).reset();
    ExecFile(db, std::string("UPDATE Role SET GOLD = ") + stored);
    std::optional<int> paidOn;
    {
      LogCapture log;
      auto world = MakeGameWorld(data.path(), true);
      EXPECT_EQ(log.Contains("stored gold"), mended >= 0);
      if (mended >= 0) {
        EXPECT_TRUE(log.Contains(std::string("stored gold ") + logged));  // the old value, kept
      }
      paidOn = DbMgr::Instance().AddGold(50);
    }
    int start = mended >= 0 ? mended : 2147483647;
    EXPECT_EQ(paidOn, start);
    EXPECT_EQ(QueryFile(db, "SELECT GOLD FROM Role"), Rows{std::to_string(std::min<int64_t>(int64_t{start} + 50, INT32_MAX))});
    LogCapture quiet;
    MakeGameWorld(data.path(), true).reset();
    EXPECT_FALSE(quiet.Contains("stored gold"));
  }
}

// Counts out of their range are taken into it at the start, once: no thousand free spins, no
// negative fragments or mission progress.
TEST(StoredContents, StoredCountsAreClampedToTheirRangesOnce) {
  TempDir data;
  std::string db = data.path() + "/Fernlock.db";
  MakeGameWorld(data.path(), true).reset();
  ExecFile(db, "UPDATE Mission SET PROGRESS = -5 WHERE ID = 3");
  ExecFile(db, "UPDATE Mission SET PROGRESS = 'lots' WHERE ID = 4");
  // Spins and fragments are the database's (the preference store mirrors them).
  ExecFile(db, "INSERT OR REPLACE INTO Ledger (ID, VALUE) VALUES ('drawTimes', 1000), ('fragment1', -100)");
  {
    LogCapture log;
    auto world = MakeGameWorld(data.path(), true);
    EXPECT_TRUE(log.Contains("stored drawTimes 1000 is out of its range 0 to 3; set to 3"));
    EXPECT_TRUE(log.Contains("stored fragment1 -100 is out of its range"));
    EXPECT_EQ(world->prefs().GetInt("drawTimes"), 3);
    EXPECT_EQ(world->prefs().GetInt("fragment1"), 0);
  }
  EXPECT_EQ(QueryFile(db, "SELECT PROGRESS FROM Mission WHERE ID IN (3, 4) ORDER BY ID"), (Rows{"0", "0"}));
  EXPECT_EQ(QueryFile(db, "SELECT VALUE FROM Ledger WHERE ID IN ('drawTimes', 'fragment1') ORDER BY ID"),
            (Rows{"3", "0"}));
  LogCapture quiet;
  MakeGameWorld(data.path(), true).reset();
  EXPECT_FALSE(quiet.Contains("out of its range"));
  EXPECT_FALSE(quiet.Contains("is not a count"));
}

TEST(StoredContents, AMissingPlayerRowIsMadeAgain) {
  TempDir data;
  std::string db = data.path() + "/Fernlock.db";
  MakeGameWorld(data.path(), true).reset();
  ExecFile(db, "DELETE FROM Role");
  {
    auto world = MakeGameWorld(data.path(), true);
    EXPECT_EQ(QueryFile(db, "SELECT * FROM Role"), Rows{"10000100|0|0|0|0|0|0|0|0|青石行者"});
    // The row lost during play: the next reward makes it again rather than failing the write.
    SqliteHelper::Instance()->ExecuteQuery("DELETE FROM Role")->Close();
    DbMgr::Instance().AddGold(50);
    EXPECT_EQ(QueryFile(db, "SELECT ID, GOLD, NAME FROM Role"), Rows{"10000100|50|青石行者"});
  }
}

// A table of another build (a column more, a column less, no key) keeps its rows: the player's
// gold, name and outfit survive and the table ends with the game's columns. Only a file whose
// rows cannot be copied is set aside.
TEST(StoredContents, TablesOfAnotherBuildKeepTheirRows) {
  struct Case {
    const char* name;
    std::string change;
    const char* logged;
  } cases[] = {
      {"an extra column", "ALTER TABLE Role ADD COLUMN SHOES INT", "SHOES left out"},
      {"a missing column", "ALTER TABLE Role DROP COLUMN HEAD", "HEAD added with first values"},
      {"no key column",
       "CREATE TABLE R2 AS SELECT GOLD, CHARAC, SKIN, FACE, WEAPONL, WEAPONR, NECK, HEAD, NAME FROM Role;"
       "DROP TABLE Role; ALTER TABLE R2 RENAME TO Role",
       "ID added with first values"},
      {"the leaderboard without its countries", "ALTER TABLE Robot DROP COLUMN COUNTRY", "COUNTRY added"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    std::string db = data.path() + "/Fernlock.db";
    Start(data.path());
    ExecFile(db, "UPDATE Role SET GOLD = 777, NAME = 'Ann', CHARAC = 1, HEAD = 0");
    ExecFile(db, c.change);
    testing_support::GameRun run;
    auto s = Start(data.path(), &run);
    EXPECT_EQ(s["gold"], 777);
    EXPECT_EQ(s["name"], "Ann");
    EXPECT_EQ(s["storedOutfit"]["Charac"], 1);
    EXPECT_EQ(Count(run.err, c.logged), 1) << run.err;
    EXPECT_EQ(QueryFile(db, "SELECT group_concat(name) FROM pragma_table_info('Role')"),
              Rows{"ID,GOLD,CHARAC,SKIN,FACE,WEAPONL,WEAPONR,NECK,HEAD,NAME"});
    EXPECT_EQ(QueryFile(db, "SELECT count(*) FROM Robot"), Rows{"101"});
    EXPECT_EQ(QueryFile(db, "SELECT count(*) FROM Robot WHERE COUNTRY = ''"), Rows{"0"});
    for (auto& e : fs::directory_iterator(data.path()))
      EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
    // Mended once: the next start has nothing to say.
    testing_support::GameRun again;
    Start(data.path(), &again);
    EXPECT_EQ(Count(again.err, "had the columns"), 0) << again.err;
  }
  // A "Role" that is no table at all: nothing to copy from, so the file is kept aside.
  TempDir data;
  std::string db = data.path() + "/Fernlock.db";
  Start(data.path());
  ExecFile(db, "DROP TABLE Role; CREATE VIEW Role AS SELECT 1 AS X");
  testing_support::GameRun run;
  auto s = Start(data.path(), &run);
  EXPECT_EQ(s["gold"], 0);
  EXPECT_EQ(QueryFile(db, "SELECT count(*) FROM Role"), Rows{"1"});
  int kept = 0;
  for (auto& e : fs::directory_iterator(data.path()))
    kept += e.path().filename().string().rfind("Fernlock.db.corrupt-", 0) == 0;
  EXPECT_EQ(kept, 1) << run.err;
}

// A FIFO or a device in the database's place is set aside unread, as a broken file is, and the
// game starts on a fresh one: reading it would wait, or read zeros, for ever.
TEST(StoredContents, ADatabaseThatIsNoFileIsSetAsideUnread) {
  for (const char* kind : {"a FIFO", "a link to /dev/zero"}) {
    SCOPED_TRACE(kind);
    TempDir data;
    std::string db = data.path() + "/Fernlock.db";
    if (std::string(kind) == "a FIFO")
      ASSERT_EQ(::mkfifo(db.c_str(), 0644), 0);
    else
      fs::create_symlink("/dev/zero", db);
    auto s = Start(data.path());
    EXPECT_EQ(s["mapReady"], true);
    EXPECT_TRUE(fs::is_regular_file(db));
    int kept = 0;
    for (auto& e : fs::directory_iterator(data.path()))
      kept += e.path().filename().string().rfind("Fernlock.db.corrupt-", 0) == 0;
    EXPECT_EQ(kept, 1);
  }
}

// A data folder where nothing can be written (even for root: the files' places are taken by
// folders): the game plays, says so in one line, and the runner's exit code says it too.
TEST(StoredContents, SavingNothingIsReportedOnceAndByTheExitCode) {
  TempDir data;
  fs::create_directories(data.path() + "/Fernlock.db");
  fs::create_directories(data.path() + "/prefs.json.tmp");
  auto r = Headless(data.path()).Seconds("0.5").Dump().Run();
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(Count(r.err, "SAVE FAILED"), 1) << r.err;
  EXPECT_TRUE(r.First()["mapReady"].get<bool>());
}

// A first start on a full disk (every database write refused with ENOSPC): one line says the
// disk is full, the game still reaches the board and plays, and the exit code says nothing was
// kept.
TEST(StoredContents, AFirstStartOnAFullDiskSaysSoOnceAndPlays) {
  TempDir data;
  std::vector<std::string> command = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", "/dev/null", "-e",
                                      "trace=pwrite64", "-e", "inject=pwrite64:error=ENOSPC", FERNLOCK_BINARY};
  const std::vector<std::string> game = Headless(data.path()).Seed(3).Option("--script", "-").Dump().args();
  command.insert(command.end(), game.begin(), game.end());
  auto r = testing_support::RunCommand(command, "wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\nswipe up\nwait 1\n");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
  EXPECT_NE(r.err.find("database or disk is full"), std::string::npos) << r.err;
  ASSERT_FALSE(r.out.empty()) << r.err;
  auto s = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
  EXPECT_EQ(s["role"]["pos"], nlohmann::json::parse("[1, 0]"));
}

TEST(StoredContents, TextGoesIntoTheDatabaseAsValidUtf8AndTheSnapshotNeverFailsOnStoredText) {
  TempDir data;
  std::string db = data.path() + "/Fernlock.db";
  {
    auto world = MakeGameWorld(data.path(), true);
    DbMgr::Instance().SetMyName("a\xff" "b\xc3");
    EXPECT_EQ(QueryFile(db, "SELECT NAME FROM Role"), Rows{"a\xEF\xBF\xBD" "b\xEF\xBF\xBD"});
  }
  // A file written by something else may still hold any bytes.
  ExecFile(db, "UPDATE Role SET NAME = CAST(X'41FF42' AS TEXT)");
  auto s = Start(data.path());
  EXPECT_EQ(s["name"], "A\xEF\xBF\xBD" "B");
}

// The level in progress as the database keeps it: its text form read back exactly or not at all,
// one row replaced at each save, the day's rollover dropping an endless run of an earlier day,
// and a save the file refuses leaving the row as it was.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "game/persistence/SqliteHelper.h"
#include "game/core/UIMgr.h"
#include "game/persistence/StoredRun.h"
#include "support/DataFolder.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::MakeGameWorld;
using testing_support::QueryFile;
using testing_support::TempDir;
using Rows = std::vector<std::string>;

namespace {

// A 3 x 2 level board: a bomb and a rock, the character on row 1 with a flag planted beside it.
StoredRun SmallRun() {
  StoredRun run;
  run.level = 4;
  run.day = 1772323200;
  run.rows = 3;
  run.cols = 2;
  run.layout = ".*" "#." "..";
  run.tiles = {TileState::walked, TileState::flagged, 0, TileState::walked | TileState::shown,
               TileState::shown, TileState::shown};
  run.role = {1, 1};
  run.flagsLeft = 2;
  run.bombRunsLeft = 7;
  run.playSeconds = 95;
  return run;
}

}  // namespace

TEST(StoredRun, ItsTextFormReadsBackExactly) {
  StoredRun level = SmallRun();
  StoredRun endless = SmallRun();
  endless.endless = true;
  endless.seed = 4000000000u;
  endless.outcome = RunOutcome::dead;
  endless.role = {0, 3};  // on the goal line
  for (const StoredRun& run : {level, endless}) {
    auto back = RunStore::Decode(RunStore::Encode(run));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, run);
  }
  EXPECT_EQ(SmallRun().TileAt(1, 1), TileState::walked | TileState::shown);
  EXPECT_EQ(SmallRun().TileAt(3, 0), 0);  // the goal line holds no tile
}

TEST(StoredRun, TextThatIsNoWholeRunIsNothing) {
  const std::string good = RunStore::Encode(SmallRun());
  auto with = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  const std::string cases[] = {
      "",
      "not json",
      "[1, 2]",
      with("\"tiles\":\"1205", "\"tiles\":\"120"),      // one tile short
      with("\"tiles\":\"1205", "\"tiles\":\"12x5"),     // not a state
      with("\"layout\":\".*#.", "\"layout\":\".*?."),  // not a kind
      with("\"role\":[1,1]", "\"role\":[2,1]"),         // beyond the last column
      with("\"role\":[1,1]", "\"role\":[1,4]"),         // beyond the goal line
      with("\"role\":[1,1]", "\"role\":[1,-2]"),        // below the start line
      with("\"outcome\":0", "\"outcome\":3"),
      with("\"bombRunsLeft\":7", "\"bombRunsLeft\":11"),
      with("\"level\":4", "\"level\":0"),
      with("\"level\":4", "\"level\":\"4\""),
      with("\"rows\":3", "\"rows\":300"),
      with("\"seed\":0", "\"seed\":-1"),
      with("\"flagsLeft\":2,", ""),
  };
  for (const std::string& text : cases) EXPECT_FALSE(RunStore::Decode(text).has_value()) << text;
}

TEST(StoredRun, OneRowIsReplacedAtEachSaveAndClearedOnce) {
  TempDir data;
  auto world = MakeGameWorld(data.path(), true);
  const std::string db = data.path() + "/Fernlock.db";
  EXPECT_FALSE(RunStore::Load().has_value());
  StoredRun run = SmallRun();
  ASSERT_TRUE(RunStore::Save(run));
  run.role = {1, 2};
  run.flagsLeft = 1;
  ASSERT_TRUE(RunStore::Save(run));
  EXPECT_EQ(QueryFile(db, "SELECT ID, ENDLESS, DAY FROM Run"), Rows{"1|0|1772323200"});
  auto back = RunStore::Load();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, run);
  RunStore::Clear();
  RunStore::Clear();
  EXPECT_EQ(QueryFile(db, "SELECT count(*) FROM Run"), Rows{"0"});
  EXPECT_FALSE(RunStore::Load().has_value());
}

TEST(StoredRun, TheRolloverDropsOnlyAnEndlessRunOfAnEarlierDay) {
  TempDir data;
  auto world = MakeGameWorld(data.path(), true);
  const int today = 1772323200;
  struct Case {
    bool endless;
    int day;
    bool kept;
  } cases[] = {{true, today - 86400, false}, {true, today, true}, {false, today - 86400, true}};
  for (const Case& c : cases) {
    StoredRun run = SmallRun();
    run.endless = c.endless;
    run.day = c.day;
    ASSERT_TRUE(RunStore::Save(run));
    RunStore::DropEndlessBefore(today);
    EXPECT_EQ(RunStore::Load().has_value(), c.kept) << (c.endless ? "endless" : "level") << " of day " << c.day;
  }
}

TEST(StoredRun, ARowThatCannotBeReadIsSaidSo) {
  TempDir data;
  auto world = MakeGameWorld(data.path(), true);
  SqliteHelper::Instance()->Run("INSERT INTO Run (ID, ENDLESS, DAY, STATE) VALUES (1, 0, 0, '{\"level\": 1}')");
  bool unreadable = false;
  EXPECT_FALSE(RunStore::Load(&unreadable).has_value());
  EXPECT_TRUE(unreadable);
}

TEST(StoredRun, ASaveTheFileRefusesKeepsTheRowAndSaysSoOnceInARow) {
  testing_support::TestWorld w;
  testing_support::StartAtHome(*w);
  auto notices = [] { return UIMgr::Instance().GetUICounts(EnumsUI::Notify); };
  StoredRun before = SmallRun();
  ASSERT_TRUE(RunStore::Save(before));
  sqlite3* c = SqliteHelper::Instance()->connection();
  auto readOnly = [c](bool on) {
    ASSERT_EQ(sqlite3_exec(c, on ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0", nullptr, nullptr, nullptr), SQLITE_OK);
  };
  StoredRun after = before;
  after.role = {0, 2};
  readOnly(true);
  EXPECT_FALSE(RunStore::Save(after));
  EXPECT_FALSE(RunStore::Save(after));
  EXPECT_EQ(notices(), 1);  // "保存失败，请检查存储空间", once for the two
  EXPECT_EQ(*RunStore::Load(), before);
  // Saving again once the file takes writes: kept, and a later failure is told again.
  readOnly(false);
  EXPECT_TRUE(RunStore::Save(after));
  EXPECT_EQ(*RunStore::Load(), after);
  readOnly(true);
  EXPECT_FALSE(RunStore::Save(before));
  EXPECT_EQ(notices(), 2);
}

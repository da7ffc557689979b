/*
 * Runs DbMgr on a real SQLite file in a temporary folder, with a new folder and world for each
 * test. Calls go through the DbMgr, SqliteHelper and SimpleStorage singletons, and what they did
 * is checked both through DbMgr's readers and by querying the file directly. The player's level
 * and country start in the preferences and reach the leaderboard table from there, so a test that
 * changes a level sets the preference first and then has the row updated. The player has a row in
 * Role and another in Robot, and the tests hold the two in step.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/persistence/DbMgr.h"
#include "game/persistence/RobotNames.h"
#include "game/persistence/SimpleStorage.h"
#include "game/persistence/SqliteHelper.h"
#include "game/progression/Mission.h"
#include "game/progression/MissionConfig.h"
#include "support/DataFolder.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::LogCapture;
using testing_support::MakeGameWorld;
using testing_support::QueryFile;
using testing_support::TempDir;

namespace {

using Rows = std::vector<std::string>;

struct Started {
  // The flag asks for a world with a SqliteHelper; the seed fixes the random draws, so the robots
  // can be repeated.
  explicit Started(uint64_t seed = 7) : world(MakeGameWorld(data.path(), true, seed)) {}
  std::string db() const { return data.path() + "/Fernlock.db"; }
  // Reads the file by its path, past DbMgr, and gives each row as text with its columns joined by
  // '|'.
  Rows Query(const std::string& sql) const { return QueryFile(db(), sql); }
  // Declared before the world: the folder must exist when the world opens its database there, and
  // members are destroyed in reverse order, so the world goes first.
  TempDir data;
  std::unique_ptr<eng::World> world;
};

// Sets every robot's level and the player's level (through the preference, as the game does).
void SetLevels(int robots, int player) {
  // With no WHERE clause this also overwrites the player's own row, so UpdateMyInfoIntoRobot has
  // to come after it to put the player's level back.
  SqliteHelper::Instance()->ExecuteQuery("UPDATE Robot SET LEVELS = " + std::to_string(robots))->Close();
  SimpleStorage::Instance().SetString(prefName::curLevel, std::to_string(player));
  DbMgr::Instance().UpdateMyInfoIntoRobot();
}

}  // namespace

TEST(DbMgr, FirstStartMakesTheTablesAndTheirFirstRows) {
  Started s;
  EXPECT_EQ(s.Query("SELECT name FROM sqlite_master ORDER BY name"), (Rows{"Ledger", "Mission", "Progress", "Robot", "Role", "Run"}));
  // In SQLite "ID KEY" declares a column of type KEY, not a primary key. No index is made for it,
  // so the list above holds tables alone, and its numeric affinity is why typeof gives integer
  // below.
  EXPECT_EQ(s.Query("SELECT sql FROM sqlite_master WHERE name = 'Role'"),
            Rows{"CREATE TABLE Role (ID KEY, GOLD INT NOT NULL, CHARAC INT NOT NULL, SKIN INT NOT NULL, FACE INT NOT "
                 "NULL, WEAPONL INT NOT NULL, WEAPONR INT NOT NULL, NECK INT NOT NULL, HEAD INT NOT NULL, NAME TEXT "
                 "NOT NULL)"});
  EXPECT_EQ(s.Query("SELECT sql FROM sqlite_master WHERE name = 'Robot'"),
            Rows{"CREATE TABLE Robot (ID KEY, NAME TEXT NOT NULL, COUNTRY TEXT NOT NULL, LEVELS INT NOT NULL)"});
  EXPECT_EQ(s.Query("SELECT sql FROM sqlite_master WHERE name = 'Mission'"),
            Rows{"CREATE TABLE Mission (ID KEY, INDEXS INT NOT NULL, RANDOMNUM INT NOT NULL, PROGRESS INT NOT NULL, "
                 "ISCLAIMED BOOLEAN NOT NULL)"});
  // Id, gold, the seven outfit slots and the name: a new player wears item 0 everywhere.
  EXPECT_EQ(s.Query("SELECT * FROM Role"), Rows{"10000100|0|0|0|0|0|0|0|0|青石行者"});
  // The hundred robots take ids 10000000 to 10000099 and the player the next one, so "ID <
  // 10000100" selects the robots in the queries here.
  EXPECT_EQ(s.Query("SELECT count(*), min(ID), max(ID), typeof(ID) FROM Robot WHERE ID < 10000100"),
            Rows{"100|10000000|10000099|integer"});
  EXPECT_EQ(s.Query("SELECT ID FROM Robot WHERE ID IN (10000005, 10000042)"), (Rows{"10000005", "10000042"}));
  EXPECT_EQ(s.Query("SELECT * FROM Robot WHERE ID = 10000100"), Rows{"10000100|青石行者|flag (218)|1"});
  EXPECT_EQ(s.Query("SELECT count(*) FROM Robot WHERE LEVELS < 0 OR LEVELS > 99 OR typeof(LEVELS) <> 'integer'"),
            Rows{"0"});
  // The first start's day rollover has drawn the day's missions, one row per configured kind.
  EXPECT_EQ(s.Query("SELECT count(*), min(ID), max(ID) FROM Mission"), Rows{"12|0|11"});
  // Every robot's country is one of the five, without quotes, and its name fits the country.
  std::set<std::string> korean(Korea::names().begin(), Korea::names().end());
  for (const auto& row : s.Query("SELECT COUNTRY, NAME FROM Robot WHERE ID < 10000100")) {
    // The split is at the first '|'. The country is selected first because its text holds no such
    // sign, so the rest of the row is the name.
    std::string country = row.substr(0, row.find('|')), name = row.substr(row.find('|') + 1);
    if (country == "flag (1)")
      EXPECT_TRUE(korean.count(name)) << name;
    else if (country == "flag (218)")
      EXPECT_EQ(SplitUtf8(name).size(), 2u) << name;
    else
      EXPECT_TRUE(country == "flag (151)" || country == "flag (190)" || country == "flag (217)") << country;
  }
  // The preferences the database reads were stored on the way.
  EXPECT_EQ(SimpleStorage::Instance().GetString(prefName::country), "'flag (218)'");
  // The level preference is text, and the country above keeps its SQL quotes there, while the
  // Robot column holds the bare value.
  EXPECT_EQ(SimpleStorage::Instance().GetString(prefName::curLevel), "1");
}

TEST(DbMgr, ASecondStartChangesNoRobotAndRewritesThePlayersRow) {
  TempDir data;
  std::string db = data.path() + "/Fernlock.db";
  const std::string robots = "SELECT * FROM Robot WHERE ID < 10000100 ORDER BY ID";
  Rows first;
  {
    // The block ends this world before the second one opens the same folder.
    auto w = MakeGameWorld(data.path(), true, 1);
    first = QueryFile(db, robots);
    // Changed in the preference alone: the second start has to carry the 7 into the player's board
    // row.
    SimpleStorage::Instance().SetString(prefName::curLevel, "7");
  }
  auto w = MakeGameWorld(data.path(), true, 2);  // another seed: nothing is drawn again
  EXPECT_EQ(QueryFile(db, robots), first);
  // Still 101, so the player's row was replaced and not added a second time.
  EXPECT_EQ(QueryFile(db, "SELECT count(*) FROM Robot"), Rows{"101"});
  EXPECT_EQ(QueryFile(db, "SELECT LEVELS FROM Robot WHERE ID = 10000100"), Rows{"7"});
  EXPECT_EQ(QueryFile(db, "SELECT count(*) FROM Role"), Rows{"1"});
}

TEST(DbMgr, RobotsComeOutTheSameForTheSameSeed) {
  // Both worlds are alive together, but each query reads its own file, so it does not matter which
  // of them the singletons serve.
  Started a(42), b(42);
  EXPECT_EQ(a.Query("SELECT * FROM Robot ORDER BY ID"), b.Query("SELECT * FROM Robot ORDER BY ID"));
}

// The rank comes out as the number of rows at the player's level or above, the player's own
// included: 100 robots at 20 and the player at 20 give 101, the player at 21 gives 1.
TEST(DbMgr, RankCountsEveryTiedRowAheadOfThePlayer) {
  Started s;
  auto& db = DbMgr::Instance();
  RankInfo mine;
  struct Case {
    int robots, player, rank;
  };
  // All hundred robots at the player's level: the player is 101st. Below it: last. Above: first.
  for (Case c : {Case{20, 20, 101}, Case{20, 19, 101}, Case{20, 21, 1}}) {
    SetLevels(c.robots, c.player);
    db.ReadMyRankData(mine);
    EXPECT_EQ(mine.RANK, c.rank) << c.robots << " " << c.player;
    EXPECT_EQ(mine.ID, "10000100");
    EXPECT_EQ(mine.NAME, "青石行者");
    EXPECT_EQ(mine.COUNTRY, "flag (218)");
    EXPECT_EQ(mine.LEVELS, c.player);
  }
  // Ties with the single best robot: place 2.
  SetLevels(10, 30);
  // Must follow SetLevels, which sets every robot to the same level.
  SqliteHelper::Instance()->ExecuteQuery("UPDATE Robot SET LEVELS = 30 WHERE ID = 10000042")->Close();
  db.ReadMyRankData(mine);
  EXPECT_EQ(mine.RANK, 2);

  RankInfo row;
  // Places count from 0 here and RANK returns the place asked for, whereas ReadMyRankData counts
  // from 1.
  db.GetInfoByRank(0, row);
  EXPECT_EQ(row.LEVELS, 30);
  EXPECT_EQ(row.RANK, 0);
  // Two rows share level 30 and their order is left open, so either may come first.
  EXPECT_TRUE(row.ID == "10000042" || row.ID == "10000100") << row.ID;
  db.GetInfoByRank(2, row);
  EXPECT_EQ(row.LEVELS, 10);
  EXPECT_EQ(row.RANK, 2);
  // The 101 rows fill places 0 to 100. The row still holds the robot read before, so leaving it
  // untouched would fail the checks below. An empty result also has RANK 0, like the best place,
  // so the empty ID tells them apart.
  db.GetInfoByRank(101, row);  // past the last row: emptied
  EXPECT_EQ(row.ID, "");
  EXPECT_EQ(row.NAME, "");
  EXPECT_EQ(row.LEVELS, 0);
  EXPECT_EQ(row.RANK, 0);
}

TEST(DbMgr, ThePlayersRecordReadsAndWrites) {
  Started s;
  auto& db = DbMgr::Instance();
  EXPECT_EQ(db.ReadMyRoleData(EnumRoleData::GOLD), 0);
  db.SetMyRoleData(EnumRoleData::GOLD, 150);
  db.SetMyRoleData({{EnumRoleData::WEAPONL, 3}, {EnumRoleData::WEAPONR, 4}, {EnumRoleData::CHARAC, 2}});
  // Writing the three outfit columns together must leave the gold as it was.
  EXPECT_EQ(db.ReadMyRoleData(EnumRoleData::GOLD), 150);
  // WEAPONL comes before WEAPONR in the table but after it in the enumeration: columns go by name.
  EXPECT_EQ(s.Query("SELECT GOLD, CHARAC, WEAPONL, WEAPONR FROM Role"), Rows{"150|2|3|4"});
  auto ids = db.ReadMyRoleDressIds();
  // One entry for each outfit column; gold and name are not among them.
  EXPECT_EQ(ids.size(), 7u);
  EXPECT_EQ(ids[EnumDressPart::Charac], 2);
  EXPECT_EQ(ids[EnumDressPart::weaponL], 3);
  EXPECT_EQ(ids[EnumDressPart::weaponR], 4);
  EXPECT_EQ(ids[EnumDressPart::head], 0);
  EXPECT_EQ(db.GetMyRoleID(), "10000100");
}

// Whatever the player types is stored and read back unchanged, in the record and on the board.
TEST(DbMgr, TypedNamesAreStoredExactly) {
  Started s;
  auto& db = DbMgr::Instance();
  // Each name holds something that would go wrong if pasted into SQL or a pattern: a quote that
  // ends the literal, a semicolon, a comment mark, the wildcards % and _, a backslash.
  for (std::string name : {"O'Neil", "'; DROP TABLE Role; --", "a;b;c", "--", "50% off", "%_%", "\"x\"", "名字 🙂 이름",
                           "\\", "x' OR '1'='1"}) {
    db.SetMyName(name);
    EXPECT_EQ(db.ReadMyName(), name);
    RankInfo mine;
    // SetMyName has to reach the board's row as well as the Role record.
    db.ReadMyRankData(mine);
    EXPECT_EQ(mine.NAME, name);
  }
  EXPECT_EQ(s.Query("SELECT count(*) FROM Role"), Rows{"1"});
  EXPECT_EQ(s.Query("SELECT count(*) FROM Robot"), Rows{"101"});
}

// Broken bytes never reach the record or a reader: they would break every state snapshot.
TEST(DbMgr, NamesAreKeptAsValidUtf8) {
  Started s;
  auto& db = DbMgr::Instance();
  // FF cannot occur in UTF-8 and C3 starts a two-byte character that is cut off here, so each
  // becomes one replacement character.
  db.SetMyName("ab\xFF\xC3");
  EXPECT_EQ(db.ReadMyName(), "ab\uFFFD\uFFFD");
  RankInfo mine;
  db.ReadMyRankData(mine);
  EXPECT_EQ(mine.NAME, "ab\uFFFD\uFFFD");
  // Written straight into the table, past SetMyName, so this tests the repair on reading: the bad
  // byte between a and b is replaced.
  SqliteHelper::Instance()->ExecuteQuery("UPDATE Role SET NAME = CAST(X'61FE62' AS TEXT)")->Close();  // an older build's
  EXPECT_EQ(db.ReadMyName(), "a\uFFFDb");
}

TEST(DbMgr, MissionRowsRoundTripAndRowsThatNoLongerFitAreNoMission) {
  Started s;
  auto& db = DbMgr::Instance();
  const MissionSub& entry = MissionConfig::GetItems(3);
  // Variant 1 is used below, so the kind needs at least two.
  ASSERT_GE(entry.condition.size(), 2u);
  Mission m(3, entry, false);
  m.randomNum = 1;
  m.progress = 2;
  m.isClaimed = true;
  db.SetMission(3, m);
  // Id, kind, variant, progress and claimed flag are all that is stored. Name, condition and
  // amount are looked up in the configuration on reading, with randomNum 1 picking condition[1]
  // and num[1].
  EXPECT_EQ(s.Query("SELECT * FROM Mission WHERE ID = 3"), Rows{"3|3|1|2|1"});
  std::optional<Mission> got;
  db.GetMission(3, got);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->id, 3);
  EXPECT_EQ(got->index, 3);
  EXPECT_EQ(got->condition, entry.condition[1]);
  EXPECT_EQ(got->num, entry.num[1]);
  EXPECT_EQ(got->progress, 2);
  EXPECT_TRUE(got->isClaimed);
  EXPECT_EQ(got->name, entry.name);
  db.SetMission(3, "PROGRESS", "5");
  db.SetMission(3, "ISCLAIMED", "0");
  db.GetMission(3, got);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->progress, 5);
  EXPECT_FALSE(got->isClaimed);

  // The optional still holds mission 3 here, so the read has to empty it.
  db.GetMission(40, got);  // no row
  EXPECT_FALSE(got);
  int kinds = static_cast<int>(MissionConfig::GetList().size());
  // All three rows start out valid and are then spoiled in one column each, so each refusal has a
  // single cause.
  for (int row : {5, 6, 7}) db.SetMission(row, m);
  // Kinds count from 0, so their number is the first index past the end.
  db.SetMission(5, "INDEXS", std::to_string(kinds));  // a kind the configuration does not hold
  db.SetMission(6, "INDEXS", "3");
  db.SetMission(6, "RANDOMNUM", std::to_string(entry.condition.size()));  // a variant past the list
  db.SetMission(7, "INDEXS", "-1");
  LogCapture log;
  for (int row : {5, 6, 7}) {
    // Filled again before each read, so an empty result is GetMission's doing and not left from
    // the row before.
    got = m;
    db.GetMission(row, got);
    EXPECT_FALSE(got) << row;
  }
  int lines = 0;
  // rfind from position 0 matches at the start of a line alone, and the comparison adds 1 or 0.
  // Each refused row must log one such line; row 40 was read before the capture began.
  for (auto& l : log.lines()) lines += l.rfind("mission row ", 0) == 0;
  EXPECT_EQ(lines, 3);
}

TEST(DbMgr, TablesInGeneral) {
  Started s;
  auto& db = DbMgr::Instance();
  EXPECT_FALSE(db.IsTableEmpty("Mission"));  // the first start drew the day's missions
  EXPECT_FALSE(db.IsTableEmpty("Robot"));
  // ClearTable drops the table itself, not just its rows, so CreateMissionTable has to run before
  // missions can be stored again.
  db.ClearTable("Mission");
  db.ClearTable("Mission");  // already gone: nothing happens
  EXPECT_EQ(s.Query("SELECT name FROM sqlite_master ORDER BY name"), (Rows{"Ledger", "Progress", "Robot", "Role", "Run"}));
  db.CreateMissionTable();
  EXPECT_EQ(s.Query("SELECT count(*) FROM sqlite_master WHERE name = 'Mission'"), Rows{"1"});
}

TEST(DbMgr, CountriesAndTheNamesTheyGet) {
  Started s;
  auto& db = DbMgr::Instance();
  std::set<std::string> english(English::names().begin(), English::names().end());
  std::set<std::string> japanese(Japan::names().begin(), Japan::names().end());
  std::set<std::string> male(Chinese::_lastNameMan().begin(), Chinese::_lastNameMan().end());
  std::map<std::string, int> seen;
  for (int i = 0; i < 500; ++i) {
    std::string c = db.GetRandomCountry();
    ++seen[c];
    // Country and name both come as SQL literals with their quotes, which are taken off before the
    // name is looked up.
    std::string quoted = db.GetRandomNameByCountry(c);
    ASSERT_GE(quoted.size(), 2u);
    ASSERT_EQ(quoted.front(), '\'');
    ASSERT_EQ(quoted.back(), '\'');
    std::string name = quoted.substr(1, quoted.size() - 2);
    // These two countries share the English list. The Korean names, flag (1), are checked in the
    // first-start test.
    if (c == "'flag (151)'" || c == "'flag (190)'") {
      EXPECT_TRUE(english.count(name)) << name;
    } else if (c == "'flag (217)'") {
      EXPECT_TRUE(japanese.count(name)) << name;
    } else if (c == "'flag (218)'") {
      // A Chinese name is a family name followed by a given name; the second character must come
      // from the male list.
      EXPECT_TRUE(male.count(SplitUtf8(name).at(1))) << name;
    }
  }
  EXPECT_EQ(seen.size(), 5u);
  for (auto& [c, n] : seen) EXPECT_GT(n, 50) << c;  // uniform: about 100 each
  // An unknown country and no country at all both give the default name that a new player has.
  EXPECT_EQ(db.GetRandomNameByCountry(std::string("'flag (7)'")), "'青石行者'");
  EXPECT_EQ(db.GetRandomNameByCountry(std::nullopt), "'青石行者'");
}

TEST(DbMgr, WithoutADatabaseReadsGiveTheirDefaults) {
  TempDir data;
  auto world = MakeGameWorld(data.path(), false);  // no SqliteHelper
  auto& db = DbMgr::Instance();
  db.CreateRoleTable();
  db.CreateRobotTable();
  db.UpdateMyInfoIntoRobot();
  EXPECT_EQ(db.ReadMyRoleData(EnumRoleData::GOLD), 0);
  EXPECT_EQ(db.ReadMyName(), "青石行者");
  // Filled with other values first, so the checks show that the read empties it.
  RankInfo info{"x", "y", "z", 3, 4};
  db.ReadMyRankData(info);
  EXPECT_EQ(info.ID, "");
  EXPECT_EQ(info.RANK, 0);
  std::optional<Mission> m;
  db.GetMission(0, m);
  EXPECT_FALSE(m);
  EXPECT_EQ(db.ReadMyCountry(), "'flag (218)'");
  EXPECT_EQ(db.GetCurLv(), "1");
}

// The level change writes the level reached and the leaderboard row in one step, or nothing when
// a paid reward wrote both already; a later level is always written, with or without a reward.
TEST(DbMgr, AReachedLevelIsStoredOnceWithOrWithoutAReward) {
  Started s;
  auto& db = DbMgr::Instance();
  // Reads the level from both places it is kept, the progress record and the board row; they must
  // agree after every step.
  auto stored = [&] {
    return Rows{s.Query("SELECT LEVEL FROM Progress")[0], s.Query("SELECT LEVELS FROM Robot WHERE ID = 10000100")[0]};
  };
  struct Step {
    const char* what;
    int reward, level;  // reward < 0: the level change alone (a skipped level)
    Rows want;
  };
  // The steps run on one database and build on each other: the third repeats the level the reward
  // has already written and must change nothing.
  const Step steps[] = {
      {"a skipped level", -1, 2, {"2", "2"}},
      {"a paid reward", 50, 3, {"3", "3"}},
      {"the level change after it", -1, 3, {"3", "3"}},
      {"the next level without a reward", -1, 4, {"4", "4"}},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    if (st.reward >= 0)
      db.PayLevelReward(st.reward, st.level);
    else
      db.ReachLevel(st.level);
    EXPECT_EQ(stored(), st.want);
  }
  // The single reward of 50 was paid once; the level changes around it pay nothing.
  EXPECT_EQ(db.ReadGold(), 50);
}

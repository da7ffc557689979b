// The game database "Fernlock.db": the player's record (Role), the leaderboard's players (Robot:
// one hundred generated players and the player) and the day's missions (Mission). Creates the
// tables and their first rows on the first start and offers the typed reads and writes the rest of
// the game uses. The current level and the country live in the preference store.
//
// One table of the game's own, Progress, holds the highest level the player has reached. Paying a
// level's reward and reaching the next level are one transaction of this database (gold and
// Progress together); the preference store's current level follows, and start-up brings it up to
// Progress when a kill came in between. So a reward is paid once and the level never goes back.
//
// Stored contents the game cannot use are mended at start-up: a missing player row is made
// again with defaults; a table with other columns than the game's (a file of another build) keeps
// its rows, missing columns taking their first values; the whole file is set aside, as an
// unreadable database is, only when its rows cannot be kept. A stored gold that is no whole
// number of the game's range is replaced at start-up (StoredValues, its old value logged); one
// that becomes unreadable during play reads as 0 (or the nearest whole number in range) and is
// not added to until the next start.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/Consts.h"

namespace Varnok {

class Mission;
class SqliteHelper;

// One leaderboard row as the screens show it.
struct RankInfo {
  std::string ID;
  std::string NAME;
  std::string COUNTRY;  // flag picture name, without quotes
  int LEVELS = 0;
  int RANK = 0;
};

class DbMgr {
 public:
  static constexpr const char* roleTable = "Role";
  static constexpr const char* robotTable = "Robot";
  static constexpr const char* missionTable = "Mission";
  static constexpr const char* progressTable = "Progress";
  static constexpr const char* myRoleId = "10000100";
  static constexpr const char* defaultName = "青石行者";
  // Robot countries as SQL literals, in draw order.
  static const std::vector<std::string>& countries();

  static DbMgr& Instance();

  // ---- tables ----
  // Brings every table of the game to the columns the game writes, keeping the rows (called at
  // start-up before the tables are made); sets the database aside and starts a fresh one only
  // when that cannot be done.
  void CheckTables();
  // Each creates its table, with its first rows, when the table does not exist yet. The role
  // table's player row is made again when the table has lost it.
  void CreateRoleTable();
  void CreateRobotTable();
  void CreateMissionTable();
  void CreateProgressTable();

  // ---- the player's record ----
  std::string GetMyRoleID() const { return myRoleId; }
  int ReadMyRoleData(EnumRoleData dataName);
  void SetMyRoleData(EnumRoleData dataName, int value);
  // Several columns at once, in the order given, as one write.
  void SetMyRoleData(const std::vector<std::pair<EnumRoleData, int>>& values);
  std::map<EnumDressPart, int> ReadMyRoleDressIds();
  std::string ReadMyName();
  // Stores a name typed by the player (bound, never spliced) and copies it to the leaderboard.
  void SetMyName(const std::string& name);
  // The country preference as an SQL literal, quotes included; "'flag (218)'" stored first when empty.
  std::string ReadMyCountry();
  // The player's country as its flag's name ("flag (218)"): the preference without its quotes,
  // as the leaderboard stores it and the screens show it.
  std::string MyCountry();
  // Stores the country chosen, given as its flag's name; the preference keeps the quotes, as
  // every build reads it.
  void SetMyCountry(const std::string& flag);
  // The current level as decimal text; "1" stored first when empty.
  // A stored level the level table does not hold is logged once and replaced by the nearest
  // valid level (1 when it is no number); before the level table is read only the lower bound
  // is known.
  std::string GetCurLv();
  // The current level as a number (always a valid level).
  int CurLevel();

  // ---- gold and progress ----
  // The stored gold when it is a whole number of int range; nothing when it is not (text, a
  // real, null, beyond 32 bits) or there is no player row.
  std::optional<int> ReadGold();
  // Adds `gain` to the gold, stopping at the largest int instead of wrapping. Leaves an unreadable
  // stored gold untouched (logged) and returns false then. Returns the gold before the change.
  std::optional<int> AddGold(int gain);
  // A won level's reward: the gold and the next level reached, in one transaction, which also
  // ends the attempt kept for a resume (RunStore). `nextLevel` 0 pays without reaching a level
  // (the last level, the endless challenge).
  std::optional<int> PayLevelReward(int gain, int nextLevel);
  // The highest level reached as Progress holds it (0 when none is stored).
  int LevelReached();
  void SetLevelReached(int level);
  // The level change: `level` reached and shown on the leaderboard, in one transaction; nothing
  // is written that already holds (after a paid reward, which wrote both).
  void ReachLevel(int level);
  // Start-up, after the level table is read: the current level made valid and brought up to the
  // level reached (after a kill between the reward and the preference write).
  void ReconcileLevel();
  // After a transaction around a paid reward was rolled back: what this game believes it last
  // committed of the level reached is no longer so.
  void ForgetCommitted() { _known.valid = false; }
  // The number of levels in the level table, which the table tells when it is read (0 before):
  // the stored level is kept within it.
  void SetLevelCount(int count) { _levelCount = count; }
  // ---- the leaderboard ----
  // Writes the player's name, country and level (the current one unless given) into its Robot
  // row; no write when the row holds them already.
  void UpdateMyInfoIntoRobot();
  void UpdateMyInfoIntoRobot(int level);
  // The row at 0-based position `rank` when the rows are ordered by level, highest first; RANK is
  // `rank`. Emptied when there is no such row.
  void GetInfoByRank(int rank, RankInfo& rankInfo);
  // The player's row; RANK is how many rows have a level at least the player's (a 1-based place
  // that counts every tied row as ahead). Emptied when there is no row.
  void ReadMyRankData(RankInfo& rankInfo);

  // ---- missions ----
  // The stored mission of row `index`; none when there is no row or the row no longer fits the
  // mission configuration. These two turn a row into a Mission and back, so they are written
  // with the missions, in game/progression/MissionRows.cpp: the database knows the table, the
  // missions know what a row means.
  void GetMission(int index, std::optional<Mission>& mission);
  void SetMission(int index, const Mission& mission);
  // One column of row `index` (PROGRESS or ISCLAIMED), `value` as SQL literal text.
  void SetMission(int index, const std::string& col, const std::string& value);

  // ---- tables in general ----
  bool IsTableEmpty(const std::string& tableName);
  // Drops the table when it exists.
  void ClearTable(const std::string& tableName);

  // ---- robot names ----
  std::string GetRandomCountry();
  // A name fitting the country, as a quoted SQL text literal; the default name for any other
  // country or none.
  std::string GetRandomNameByCountry(const std::optional<std::string>& country);

 private:
  SqliteHelper* sql();
  // True when the database answers that the table does not exist (false without a database).
  bool NeedsTable(const std::string& tableName);
  // Makes the player's row with its first values when it is missing.
  void EnsureMyRow();
  // Parses, clamps and stores the level text; logs when it had to change it.
  std::string NormalizedLevel(const std::string& stored);

  // What this game last committed of the level reached and the player's leaderboard row, so
  // that a level change after a paid reward (which wrote both) neither reads nor writes the
  // database. Valid only after a commit of the two; anything else leaves it to the database.
  struct Known {
    bool valid = false;
    int reached = 0, robotLevel = 0;
    std::string country;
  };
  Known _known;
  int _levelCount = 0;
};

}  // namespace Varnok

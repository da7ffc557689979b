// The game database "Fernlock.db": the player's record (Role), the leaderboard's players (Robot:
// one hundred generated players and the player) and the day's missions (Mission). Creates the
// tables and their first rows on the first start and offers the typed reads and writes the rest of
// the game uses. The current level and the country live in the preference store.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/Consts.h"
#include "game/progression/Mission.h"

namespace Varnok {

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
  static constexpr const char* myRoleId = "10000100";
  static constexpr const char* defaultName = "青石行者";
  // Robot countries as SQL literals, in draw order.
  static const std::vector<std::string>& countries();

  static DbMgr& Instance();

  // ---- tables ----
  // Each creates its table, with its first rows, when the table does not exist yet.
  void CreateRoleTable();
  void CreateRobotTable();
  void CreateMissionTable();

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
  // The current level as decimal text; "1" stored first when empty.
  std::string GetCurLv();

  // ---- the leaderboard ----
  // Writes the player's name, country and level into its Robot row.
  void UpdateMyInfoIntoRobot();
  // The row at 0-based position `rank` when the rows are ordered by level, highest first; RANK is
  // `rank`. Emptied when there is no such row.
  void GetInfoByRank(int rank, RankInfo& rankInfo);
  // The player's row; RANK is how many rows have a level at least the player's (a 1-based place
  // that counts every tied row as ahead). Emptied when there is no row.
  void ReadMyRankData(RankInfo& rankInfo);

  // ---- missions ----
  // The stored mission of row `index`; none when there is no row or the row no longer fits the
  // mission configuration.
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
};

}  // namespace Varnok

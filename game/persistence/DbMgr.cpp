#include "game/persistence/DbMgr.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "game/persistence/Ledger.h"
#include "game/persistence/RobotNames.h"
#include "game/persistence/SimpleStorage.h"
#include "game/persistence/SqliteHelper.h"
#include "game/persistence/StoredRun.h"
#include "game/persistence/TableMigration.h"

namespace Varnok {

namespace {

const std::vector<std::string> kNotNull(10, "NOT NULL");

const std::vector<std::string> kProgressColumns = {"ID", "LEVEL"};
constexpr const char* kProgressRow = "1";

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// "'flag (218)'" -> "flag (218)"; a text without the surrounding quotes stays as it is.
std::string Unquote(const std::string& literal) {
  if (literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'')
    return literal.substr(1, literal.size() - 2);
  return literal;
}

void FillRankInfo(SqlReader& r, RankInfo& info) {
  info.ID = r.GetString(0);
  info.NAME = r.GetString(1);
  info.COUNTRY = r.GetString(2);
  info.LEVELS = r.GetInt32(3);
}

}  // namespace

const std::vector<std::string>& DbMgr::countries() {
  static const std::vector<std::string> list = {"'flag (218)'", "'flag (1)'", "'flag (151)'", "'flag (190)'",
                                                "'flag (217)'"};
  return list;
}

DbMgr& DbMgr::Instance() { return eng::World::Current().Single<DbMgr>(); }

SqliteHelper* DbMgr::sql() {
  SqliteHelper* h = SqliteHelper::Instance();
  return h && h->IsOpen() ? h : nullptr;
}

bool DbMgr::NeedsTable(const std::string& tableName) {
  SqliteHelper* h = sql();
  if (!h) return false;
  auto r = h->ExistTable(tableName);
  if (!r) return false;
  bool any = false;
  int64_t count = 0;
  while (r->Read()) {
    any = true;
    count = r->GetInt64(0);
  }
  r->Close();
  return any && count == 0;
}

// ---- tables ----

namespace {
// The tables as the game makes them, with what a row gets for a column its stored table lacks.
std::vector<ColumnSpec> RoleSpec() {
  std::vector<ColumnSpec> spec = {{"ID", "KEY", "NOT NULL", DbMgr::myRoleId}};
  for (const char* c : {"GOLD", "CHARAC", "SKIN", "FACE", "WEAPONL", "WEAPONR", "NECK", "HEAD"})
    spec.push_back({c, "INT", "NOT NULL", "0"});
  spec.push_back({"NAME", "TEXT", "NOT NULL", std::string("'") + DbMgr::defaultName + "'"});
  return spec;
}
}  // namespace

void DbMgr::CheckTables() {
  SqliteHelper* h = sql();
  if (!h) return;
  const std::pair<const char*, std::vector<ColumnSpec>> tables[] = {
      {roleTable, RoleSpec()},
      {robotTable,
       {{"ID", "KEY", "NOT NULL", "NULL"},
        {"NAME", "TEXT", "NOT NULL", std::string("'") + defaultName + "'"},
        {"COUNTRY", "TEXT", "NOT NULL", countries().front()},
        {"LEVELS", "INT", "NOT NULL", "0"}}},
      {missionTable,
       {{"ID", "KEY", "NOT NULL", "NULL"},
        {"INDEXS", "INT", "NOT NULL", "ID"},  // rows are made in configuration order
        {"RANDOMNUM", "INT", "NOT NULL", "0"},
        {"PROGRESS", "INT", "NOT NULL", "0"},
        {"ISCLAIMED", "BOOLEAN", "NOT NULL", "0"}}},
      {progressTable, {{"ID", "KEY", "NOT NULL", kProgressRow}, {"LEVEL", "INT", "NOT NULL", "0"}}},
      // Without its key a ledger row names nothing: such a table is made afresh, and the start
      // carries the preference store's mirrors back into it.
      {Ledger::table, {{"ID", "TEXT PRIMARY KEY NOT NULL", "", "NULL"}, {"VALUE", "INT", "NOT NULL", "0"}}},
  };
  for (auto& [table, want] : tables) {
    std::vector<std::string> have;
    try {
      have = StoredColumns(*h, table);
    } catch (const SqlError& e) {
      h->ReplaceDatabase(std::string("its tables cannot be read (") + e.what() + ")");
      return;
    }
    if (have.empty() || SameColumns(have, want)) continue;  // not made yet, or as the game makes it
    // A table of another build: its rows are kept and the columns brought to the game's. Only a
    // table that lost its key column (other than the player's, which has one row) cannot keep
    // its rows; it is made afresh, as on a first start.
    bool keyless = std::none_of(have.begin(), have.end(), [](const std::string& n) { return SameName(n, "ID"); });
    try {
      if (keyless && std::string(table) != roleTable) {
        h->Delete(table);
        eng::Log("table ", table, " has no ID column (", Joined(have), "); made afresh");
        continue;
      }
      eng::Log(MigrateTable(*h, table, have, want));
    } catch (const SqlError& e) {
      if (IsSaveError(e.code())) {
        // A full or read-only disk: the file is readable and stays as it is.
        eng::Log("table ", table, " could not be brought to the game's columns (", e.what(), ")");
        eng::World::Current().ReportSaveFailure(std::string("the database cannot be written (") + e.what() + ")");
        return;
      }
      h->ReplaceDatabase(std::string("table ") + table + " has the columns (" + Joined(have) +
                         ") and its rows cannot be kept (" + e.what() + ")");
      return;
    }
  }
}

void DbMgr::EnsureMyRow() {
  SqliteHelper* h = sql();
  if (!h || h->ExistItem(roleTable, "ID", myRoleId)) return;
  eng::Log("the player's record is missing from ", roleTable, "; made again with its first values");
  h->InsertInto(roleTable, {myRoleId, "0", "0", "0", "0", "0", "0", "0", "0", std::string("'") + defaultName + "'"});
}

void DbMgr::CreateRoleTable() {
  if (!NeedsTable(roleTable)) {
    EnsureMyRow();
    return;
  }
  SqliteHelper& h = *sql();
  // The table and its row are made together: a kill in between leaves neither.
  SqlTransaction t(h);
  h.CreateTable(roleTable, {"ID", "GOLD", "CHARAC", "SKIN", "FACE", "WEAPONL", "WEAPONR", "NECK", "HEAD", "NAME"},
                {"KEY", "INT", "INT", "INT", "INT", "INT", "INT", "INT", "INT", "TEXT"}, kNotNull);
  h.InsertInto(roleTable, {myRoleId, "0", "0", "0", "0", "0", "0", "0", "0", std::string("'") + defaultName + "'"});
  t.Commit();
}

void DbMgr::CreateRobotTable() {
  if (!NeedsTable(robotTable)) return;
  SqliteHelper& h = *sql();
  // One transaction for the table and its hundred rows: one write to the disk instead of a
  // hundred, and a kill in between leaves no half-filled leaderboard behind.
  SqlTransaction t(h);
  h.CreateTable(robotTable, {"ID", "NAME", "COUNTRY", "LEVELS"}, {"KEY", "TEXT", "TEXT", "INT"},
                {"NOT NULL", "NOT NULL", "NOT NULL", "NOT NULL"});
  // The levels come from a generator of their own, made for this generation.
  eng::Random levels(eng::World::Current().random().NextU32());
  for (int i = 0; i < 100; ++i) {
    std::string id = std::string("100000") + (i <= 9 ? "0" : "") + std::to_string(i);
    std::string country = GetRandomCountry();
    std::string name = GetRandomNameByCountry(country);
    std::string level = std::to_string(levels.Range(0, 100));
    h.InsertInto(robotTable, {id, name, country, level});
  }
  t.Commit();
}

void DbMgr::CreateMissionTable() {
  if (!NeedsTable(missionTable)) return;
  sql()->CreateTable(missionTable, {"ID", "INDEXS", "RANDOMNUM", "PROGRESS", "ISCLAIMED"},
                     {"KEY", "INT", "INT", "INT", "BOOLEAN"}, {"NOT NULL", "NOT NULL", "NOT NULL", "NOT NULL", "NOT NULL"});
}

void DbMgr::CreateProgressTable() {
  if (!NeedsTable(progressTable)) return;
  sql()->CreateTable(progressTable, kProgressColumns, {"KEY", "INT"}, {"NOT NULL", "NOT NULL"});
}

// ---- the player's record ----

int DbMgr::ReadMyRoleData(EnumRoleData dataName) {
  SqliteHelper* h = sql();
  if (!h) return 0;
  auto r = h->ReadData(roleTable, myRoleId, std::string(ToString(dataName)));
  // A whole number beyond int range reads as the nearest one in range rather than wrapping;
  // anything that is not a whole number reads as 0.
  int value = 0;
  while (r && r->Read()) {
    int64_t n = 0;
    value = r->TryGetInt64(0, n) ? static_cast<int>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)) : 0;
  }
  if (r) r->Close();
  return value;
}

void DbMgr::SetMyRoleData(EnumRoleData dataName, int value) {
  SqliteHelper* h = sql();
  if (!h) return;
  EnsureMyRow();  // an update of a missing row would make a row of one column
  h->UpdateInfo(roleTable, myRoleId, {std::string(ToString(dataName))}, {std::to_string(value)});
}

void DbMgr::SetMyRoleData(const std::vector<std::pair<EnumRoleData, int>>& values) {
  SqliteHelper* h = sql();
  if (!h) return;
  SqlTransaction t(*h);
  for (auto& [dataName, value] : values) SetMyRoleData(dataName, value);
  t.Commit();
}

std::map<EnumDressPart, int> DbMgr::ReadMyRoleDressIds() {
  std::map<EnumDressPart, int> ids;
  ids[EnumDressPart::Charac] = ReadMyRoleData(EnumRoleData::CHARAC);
  ids[EnumDressPart::skin] = ReadMyRoleData(EnumRoleData::SKIN);
  ids[EnumDressPart::face] = ReadMyRoleData(EnumRoleData::FACE);
  ids[EnumDressPart::head] = ReadMyRoleData(EnumRoleData::HEAD);
  ids[EnumDressPart::neck] = ReadMyRoleData(EnumRoleData::NECK);
  ids[EnumDressPart::weaponR] = ReadMyRoleData(EnumRoleData::WEAPONR);
  ids[EnumDressPart::weaponL] = ReadMyRoleData(EnumRoleData::WEAPONL);
  return ids;
}

std::string DbMgr::ReadMyName() {
  SqliteHelper* h = sql();
  if (!h) return defaultName;
  auto r = h->ReadData(roleTable, myRoleId, "NAME");
  std::optional<std::string> name;
  while (r && r->Read()) name = eng::ToValidUtf8(r->GetString(0));  // a file written elsewhere may hold any bytes
  if (r) r->Close();
  // A name stored by an older build may hold broken bytes; every reader (the screens, the state
  // snapshot) gets text it can show.
  return name ? eng::ToValidUtf8(*name) : defaultName;
}

void DbMgr::SetMyName(const std::string& name) {
  SqliteHelper* h = sql();
  if (!h) return;
  SqlTransaction t(*h);  // the record and the leaderboard change together
  EnsureMyRow();
  h->UpdateInfo(roleTable, myRoleId, {"NAME"}, {SqlValue::Bound(eng::ToValidUtf8(name))});
  UpdateMyInfoIntoRobot();
  t.Commit();
}

std::string DbMgr::ReadMyCountry() {
  auto& prefs = SimpleStorage::Instance();
  if (prefs.GetString(prefName::country).empty()) prefs.SetString(prefName::country, "'flag (218)'");
  return prefs.GetString(prefName::country);
}

std::string DbMgr::MyCountry() { return Unquote(ReadMyCountry()); }

void DbMgr::SetMyCountry(const std::string& flag) {
  SimpleStorage::Instance().SetString(prefName::country, "'" + flag + "'");
}

std::string DbMgr::NormalizedLevel(const std::string& stored) {
  int maxLv = _levelCount;  // 0 before the level table is read
  long long hi = maxLv > 0 ? maxLv : INT32_MAX;
  size_t digitsFrom = !stored.empty() && stored[0] == '-' ? 1 : 0;
  bool number = stored.size() > digitsFrom && stored.find_first_not_of("0123456789", digitsFrom) == std::string::npos;
  if (!number) return "1";
  if (digitsFrom == 1) return "1";                             // below the first level
  if (stored.size() > 12) return std::to_string(hi);           // beyond every level
  return std::to_string(std::clamp<long long>(std::stoll(stored), 1, hi));
}

std::string DbMgr::GetCurLv() {
  auto& prefs = SimpleStorage::Instance();
  std::string lv = prefs.GetString(prefName::curLevel);
  if (lv.empty()) {
    prefs.SetString(prefName::curLevel, "1");
    return "1";
  }
  std::string valid = NormalizedLevel(lv);
  // Before the level table is read a large number may still be mended to the highest level: that
  // waits for the table, so that the stored value is mended (and logged) once.
  bool waitForTable = _levelCount == 0 && lv.find_first_not_of("0123456789") == std::string::npos;
  if (valid != lv && !waitForTable) {
    eng::Log("stored level \"", eng::ToValidUtf8(lv), "\" is not a level of the game; playing level ", valid);
    prefs.SetString(prefName::curLevel, valid);
  }
  return valid;
}

int DbMgr::CurLevel() { return std::stoi(GetCurLv()); }

// ---- gold and progress ----

std::optional<int> DbMgr::ReadGold() {
  SqliteHelper* h = sql();
  if (!h) return std::nullopt;
  auto r = h->ReadData(roleTable, myRoleId, "GOLD");
  std::optional<int> gold;
  bool any = false;
  while (r && r->Read()) {
    any = true;
    int64_t n = 0;
    if (r->TryGetInt64(0, n) && n >= INT32_MIN && n <= INT32_MAX)
      gold = static_cast<int>(n);
    else
      gold.reset();
  }
  if (r) r->Close();
  if (!any) return 0;  // no player row yet: it is made with gold 0
  return gold;
}

std::optional<int> DbMgr::AddGold(int gain) {
  SqliteHelper* h = sql();
  if (!h) return std::nullopt;
  std::optional<int> gold = ReadGold();
  if (!gold) {
    eng::Log("the stored gold is not a number the game can add to; left as it is, ", gain, " gold not added");
    return std::nullopt;
  }
  int64_t sum = static_cast<int64_t>(*gold) + gain;
  SetMyRoleData(EnumRoleData::GOLD, static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
  return gold;
}

std::optional<int> DbMgr::PayLevelReward(int gain, int nextLevel) {
  SqliteHelper* h = sql();
  if (!h) return std::nullopt;
  // One transaction: a kill leaves both the gold and the level reached, or neither.
  _known.valid = false;
  SqlTransaction t(*h);
  std::optional<int> before = AddGold(gain);
  if (nextLevel > 0) {
    SetLevelReached(nextLevel);
    UpdateMyInfoIntoRobot(nextLevel);  // the level change that follows then writes nothing here
  }
  // The won attempt kept for a resume goes with its reward: a kill after this commit neither
  // shows the summary again nor pays twice.
  RunStore::Clear();
  t.Commit();
  _known.valid = nextLevel > 0;
  return before;
}

int DbMgr::LevelReached() {
  SqliteHelper* h = sql();
  if (!h) return 0;
  auto r = h->ReadData(progressTable, kProgressRow, "LEVEL");
  int level = 0;
  while (r && r->Read()) {
    int64_t n = 0;
    level = r->TryGetInt64(0, n) ? static_cast<int>(std::clamp<int64_t>(n, 0, INT32_MAX)) : 0;
  }
  if (r) r->Close();
  return level;
}

void DbMgr::SetLevelReached(int level) {
  SqliteHelper* h = sql();
  if (!h) return;
  int reached = LevelReached();
  _known.reached = std::max(reached, level);
  if (level <= reached) return;
  h->UpdateInfo(progressTable, kProgressRow, {"LEVEL"}, {std::to_string(level)});
}

void DbMgr::ReachLevel(int level) {
  SqliteHelper* h = sql();
  if (!h) return;
  if (_known.valid && level <= _known.reached && _known.robotLevel == level &&
      _known.country == MyCountry())
    return;  // committed already, with the reward
  _known.valid = false;
  SqlTransaction t(*h);
  SetLevelReached(level);
  UpdateMyInfoIntoRobot(level);
  t.Commit();
  _known.valid = true;
}

void DbMgr::ReconcileLevel() {
  std::string before = SimpleStorage::Instance().GetString(prefName::curLevel);
  int level = CurLevel();
  int reached = LevelReached();
  int maxLv = _levelCount;
  if (maxLv > 0) reached = std::min(reached, maxLv);
  if (reached > level) {
    // The reward of a won level was paid and the game stopped before the level moved on.
    eng::Log("level ", reached, " was reached before the last stop; going on from there");
    SimpleStorage::Instance().SetString(prefName::curLevel, std::to_string(reached));
  }
  if (SimpleStorage::Instance().GetString(prefName::curLevel) != before) UpdateMyInfoIntoRobot();
}

// ---- the leaderboard ----

void DbMgr::UpdateMyInfoIntoRobot() { UpdateMyInfoIntoRobot(CurLevel()); }

void DbMgr::UpdateMyInfoIntoRobot(int level) {
  SqliteHelper* h = sql();
  if (!h) return;
  // Name, country and level all come from outside the database (the name typed by the player,
  // the other two from the preference file), so all three travel as bound values.
  std::string name = ReadMyName(), country = MyCountry(), levels = std::to_string(level);
  bool exists = false;
  if (auto r = h->ReadSpecificData(robotTable, "ID", myRoleId)) {
    if (r->Read()) {
      exists = true;
      // A write costs a flush of the log: none when the row shows all of it already.
      bool same = r->GetString(1) == name && r->GetString(2) == country && r->GetString(3) == levels;
      r->Close();
      if (same) {
        _known.robotLevel = level;
        _known.country = country;
        return;
      }
    }
    r->Close();
  }
  _known.robotLevel = level;
  _known.country = country;
  std::vector<SqlValue> values = {myRoleId, SqlValue::Bound(name), SqlValue::Bound(country), SqlValue::Bound(levels)};
  if (exists)
    h->UpdateInfo(robotTable, myRoleId, {"ID", "NAME", "COUNTRY", "LEVELS"}, values);
  else
    h->InsertInto(robotTable, values);
}

void DbMgr::GetInfoByRank(int rank, RankInfo& rankInfo) {
  rankInfo = RankInfo{};
  SqliteHelper* h = sql();
  if (!h) return;
  auto r = h->ReadRankInfoDesc(std::to_string(rank), robotTable, "LEVELS");
  if (r && r->Read()) {
    FillRankInfo(*r, rankInfo);
    rankInfo.RANK = rank;
  }
  if (r) r->Close();
}

void DbMgr::ReadMyRankData(RankInfo& rankInfo) {
  rankInfo = RankInfo{};
  SqliteHelper* h = sql();
  if (!h) return;
  auto r = h->ReadSpecificDataDesc(robotTable, "LEVELS", "ID", myRoleId);
  if (r && r->Read()) {
    FillRankInfo(*r, rankInfo);
    rankInfo.RANK = r->GetInt32(4);
  }
  if (r) r->Close();
}

// ---- missions ----

void DbMgr::SetMission(int index, const std::string& col, const std::string& value) {
  if (SqliteHelper* h = sql()) h->UpdateInfo(missionTable, std::to_string(index), {col}, {value});
}

// ---- tables in general ----

bool DbMgr::IsTableEmpty(const std::string& tableName) {
  SqliteHelper* h = sql();
  if (!h) return true;
  auto r = h->ReadFullTable(tableName);
  bool any = false;
  while (r && r->Read()) any = true;
  if (r) r->Close();
  return !any;
}

void DbMgr::ClearTable(const std::string& tableName) {
  SqliteHelper* h = sql();
  if (!h) return;
  auto r = h->ExistTable(tableName);
  int64_t count = 0;
  while (r && r->Read()) count = r->GetInt64(0);
  if (r) r->Close();
  if (count > 0) h->Delete(tableName);
}

// ---- robot names ----

std::string DbMgr::GetRandomCountry() {
  const auto& list = countries();
  return list[static_cast<size_t>(eng::World::Current().random().Range(0, static_cast<int>(list.size())))];
}

std::string DbMgr::GetRandomNameByCountry(const std::optional<std::string>& country) {
  std::string name = defaultName;
  if (country) {
    if (*country == "'flag (218)'")
      name = Chinese::GetName(true);
    else if (*country == "'flag (1)'")
      name = Korea::GetName();
    else if (*country == "'flag (151)'" || *country == "'flag (190)'")
      name = English::GetName();
    else if (*country == "'flag (217)'")
      name = Japan::GetName();
  }
  return "'" + name + "'";
}

}  // namespace Varnok

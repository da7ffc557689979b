#include "game/persistence/DbMgr.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/text/Utf8.h"
#include "game/persistence/SimpleStorage.h"
#include "game/persistence/SqliteHelper.h"
#include "game/progression/MissionConfig.h"
#include "game/progression/RobotNames.h"

namespace Varnok {

namespace {

const std::vector<std::string> kNotNull(10, "NOT NULL");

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

void DbMgr::CreateRoleTable() {
  if (!NeedsTable(roleTable)) return;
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

// ---- the player's record ----

int DbMgr::ReadMyRoleData(EnumRoleData dataName) {
  SqliteHelper* h = sql();
  if (!h) return 0;
  auto r = h->ReadData(roleTable, myRoleId, std::string(ToString(dataName)));
  int value = 0;
  while (r && r->Read()) value = r->GetInt32(0);
  if (r) r->Close();
  return value;
}

void DbMgr::SetMyRoleData(EnumRoleData dataName, int value) {
  if (SqliteHelper* h = sql()) h->UpdateInfo(roleTable, myRoleId, {std::string(ToString(dataName))}, {std::to_string(value)});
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
  while (r && r->Read()) name = r->GetString(0);
  if (r) r->Close();
  // A name stored by an older build may hold broken bytes; every reader (the screens, the state
  // snapshot) gets text it can show.
  return name ? eng::ToValidUtf8(*name) : defaultName;
}

void DbMgr::SetMyName(const std::string& name) {
  SqliteHelper* h = sql();
  if (!h) return;
  SqlTransaction t(*h);  // the record and the leaderboard change together
  h->UpdateInfo(roleTable, myRoleId, {"NAME"}, {SqlValue::Bound(eng::ToValidUtf8(name))});
  UpdateMyInfoIntoRobot();
  t.Commit();
}

std::string DbMgr::ReadMyCountry() {
  auto& prefs = SimpleStorage::Instance();
  if (prefs.GetString(prefName::country).empty()) prefs.SetString(prefName::country, "'flag (218)'");
  return prefs.GetString(prefName::country);
}

std::string DbMgr::GetCurLv() {
  auto& prefs = SimpleStorage::Instance();
  std::string lv = prefs.GetString(prefName::curLevel);
  if (lv.empty()) {
    prefs.SetString(prefName::curLevel, "1");
    return "1";
  }
  return lv;
}

// ---- the leaderboard ----

void DbMgr::UpdateMyInfoIntoRobot() {
  SqliteHelper* h = sql();
  if (!h) return;
  // Name, country and level all come from outside the database (the name typed by the player,
  // the other two from the preference file), so all three travel as bound values.
  std::vector<SqlValue> values = {myRoleId, SqlValue::Bound(ReadMyName()), SqlValue::Bound(Unquote(ReadMyCountry())),
                                  SqlValue::Bound(GetCurLv())};
  if (h->ExistItem(robotTable, "ID", myRoleId))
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

void DbMgr::GetMission(int index, std::optional<Mission>& mission) {
  mission.reset();
  SqliteHelper* h = sql();
  if (!h) return;
  auto r = h->ReadSpecificData(missionTable, "ID", std::to_string(index));
  if (!r || !r->Read()) {
    if (r) r->Close();
    return;
  }
  int kind = r->GetInt32(1), variant = r->GetInt32(2), progress = r->GetInt32(3);
  bool claimed = r->GetInt64(4) != 0;
  r->Close();
  // The configuration may have changed since the row was written: a row that no longer fits
  // it is no mission, rather than a read outside the lists.
  const auto& list = MissionConfig::GetList();
  if (kind < 0 || static_cast<size_t>(kind) >= list.size()) {
    eng::Log("mission row ", index, " has kind ", kind, ", which the mission configuration does not hold");
    return;
  }
  const MissionSub& entry = list[static_cast<size_t>(kind)];
  if (variant < 0 || static_cast<size_t>(variant) >= entry.condition.size() ||
      static_cast<size_t>(variant) >= entry.num.size()) {
    eng::Log("mission row ", index, " has variant ", variant, ", which mission kind ", kind, " does not hold");
    return;
  }
  mission.emplace(index, entry, true);
  mission->randomNum = variant;  // kept, so that writing the mission back keeps today's variant
  mission->condition = entry.condition[static_cast<size_t>(variant)];
  mission->num = entry.num[static_cast<size_t>(variant)];
  mission->progress = progress;
  mission->isClaimed = claimed;
}

void DbMgr::SetMission(int index, const Mission& mission) {
  if (SqliteHelper* h = sql())
    h->UpdateInfo(missionTable, std::to_string(index), {"INDEXS", "RANDOMNUM", "PROGRESS", "ISCLAIMED"},
                  {std::to_string(mission.index), std::to_string(mission.randomNum), std::to_string(mission.progress),
                   mission.isClaimed ? "1" : "0"});
}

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

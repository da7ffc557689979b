/*
 * Keeps the day's missions in one in-memory vector and answers for them by list position or by
 * kind. GetMissions fills the vector from the mission table on first use, or has InitMissions draw
 * new ones when the table is empty. Game events arrive through PushMissionProgress, which raises
 * the count and broadcasts UpdateMission so that screens redraw. InitMissions and ReloadMissions
 * empty the vector first, so a Mission pointer or reference taken earlier must not be used after
 * them.
 */
#include "game/progression/MissionMgr.h"

#include <optional>

#include "engine/core/World.h"
#include "game/core/EventMgr.h"
#include "game/persistence/DbMgr.h"

namespace Varnok {

// ---- missionScale ----

std::map<std::string, float, std::less<>>& missionScale::table() {
  // Built once, on the first call, with the keys "mission0" to "mission10".
  static std::map<std::string, float, std::less<>> scales = [] {
    std::map<std::string, float, std::less<>> m;
    for (int i = 0; i <= 10; ++i) m["mission" + std::to_string(i)] = 1.0f;
    // With this divisor 120 minutes count as 2 hours.
    m["mission6"] = 60.0f;  // minutes played against a target in hours
    return m;
  }();
  return scales;
}

// The transparent comparator std::less<> lets find take the string_view without building a string.
float missionScale::GetScale(std::string_view key) {
  auto& t = table();
  auto it = t.find(key);
  return it == t.end() ? 0.0f : it->second;
}

// ---- MissionMgr ----

MissionMgr& MissionMgr::Instance() { return eng::World::Current().Single<MissionMgr>(); }

MissionMgr::MissionMgr() { (void)missionScale::GetScale("mission0"); }

void MissionMgr::CountDeath(const eng::Params&) { PushMissionProgress(missionIndex::mission10, 1); }

// The two flags are independent: {true, false} counts for both kinds, while a list with one value
// can count for mission8 alone.
void MissionMgr::CountFlag(const eng::Params& told) {
  if (told.size() > 0 && told[0].AsBool()) PushMissionProgress(missionIndex::mission8, 1);
  if (told.size() > 1 && !told[1].AsBool()) PushMissionProgress(missionIndex::mission5, 1);
}

void MissionMgr::InitMissions() {
  // Works on the old list, so it has to run before the vector is emptied.
  ClearMissionProgress();
  missions.clear();
  const auto& list = MissionConfig::GetList();
  missions.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) missions.emplace_back(static_cast<int>(i), list[i], false);
  auto& db = DbMgr::Instance();
  for (size_t i = 0; i < missions.size(); ++i) {
    missions[i].id = static_cast<int>(i);
    db.SetMission(static_cast<int>(i), missions[i]);
  }
  // The push searches the vector, so it has to follow the filling.
  PushMissionProgress(missionIndex::mission1, 1);
  EventMgr::Instance().Broadcast(EventDefines::UpdateMission);
}

std::vector<Mission>& MissionMgr::GetMissions() {
  if (!missions.empty()) return missions;
  auto& db = DbMgr::Instance();
  if (db.IsTableEmpty(DbMgr::missionTable)) {
    InitMissions();
    return missions;
  }
  const size_t count = MissionConfig::GetList().size();
  // The loop runs over the configuration's positions, so a stored row beyond them is not read.
  for (size_t i = 0; i < count; ++i) {
    std::optional<Mission> m;
    db.GetMission(static_cast<int>(i), m);
    // A row that is missing or no longer fits the configuration stays out of today's list.
    if (m) missions.push_back(std::move(*m));
  }
  // Screens opened before the list was loaded (the home screen's dot) show it now. (Not for an
  // empty list: a listener reading the missions would load it again, and again.)
  if (!missions.empty()) EventMgr::Instance().Broadcast(EventDefines::UpdateMission);
  return missions;
}

Mission* MissionMgr::GetMission(int id) {
  auto& list = GetMissions();
  if (id < 0 || static_cast<size_t>(id) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(id)];
}

Mission* MissionMgr::GetMission(missionIndex kind) {
  for (auto& m : GetMissions())
    if (m.index == static_cast<int>(kind)) return &m;
  return nullptr;
}

void MissionMgr::SetMissionClaimed(int id) {
  if (Mission* m = GetMission(id)) m->SetClaimed(true);
}

bool MissionMgr::CheckMissionAchieve(missionIndex kind) {
  Mission* m = GetMission(kind);
  return m && m->progress >= m->condition;
}

void MissionMgr::PushMissionProgress(missionIndex kind, int num) {
  Mission* found = nullptr;
  for (auto& m : missions)
    if (m.index == static_cast<int>(kind)) {
      found = &m;
      break;
    }
  // An achieved mission takes no more counts, but the last one may overshoot: at scale 1, 4 of 5
  // plus 3 ends at 7.
  if (!found || found->IsAchieved()) return;
  found->SetProgress(found->progress + num);
  EventMgr::Instance().Broadcast(EventDefines::UpdateMission);
}

void MissionMgr::ReloadMissions() {
  if (missions.empty()) return;  // not loaded: nothing in memory to correct
  // An empty vector is what makes GetMissions read the table again.
  missions.clear();
  GetMissions();
  EventMgr::Instance().Broadcast(EventDefines::UpdateMission);
}

void MissionMgr::ClearMissionProgress() {
  if (DbMgr::Instance().IsTableEmpty(DbMgr::missionTable)) return;
  for (auto& m : missions) {
    m.SetProgress(0);
    m.SetClaimed(false);
  }
}

}  // namespace Varnok

// The mission rows of the game database, read into missions and written back. DbMgr (below, in
// game/persistence) owns the table; what a row's columns mean is the missions' affair.
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SqliteHelper.h"
#include "game/progression/Mission.h"
#include "game/progression/MissionConfig.h"

namespace Varnok {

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

}  // namespace Varnok

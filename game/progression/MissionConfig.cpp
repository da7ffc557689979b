/*
 * Reads the mission entries into a table kept by the current world, from which GetItems and
 * GetList hand out references that a later updateConfig invalidates.
 */
#include "game/progression/MissionConfig.h"

#include "game/core/ConfigRead.h"

namespace Varnok {

namespace {
struct MissionSlot {
  MissionMain table;
};
}  // namespace

MissionMain& MissionConfig::_missionConfig() { return eng::World::Current().Single<MissionSlot>().table; }

void MissionConfig::updateConfig(const std::string& jsonPath) {
  auto root = LoadConfigFile<MissionMain>(jsonPath + "Mission", [](eng::Json j, MissionMain& m) {
    ReadList(j, "mission", m.mission, [](eng::Json e, MissionSub& s) {
      // Rewards and targets pair by position: with 3 conditions and 2 nums, Mission draws only
      // among the first two.
      ReadField(e, "num", s.num);
      ReadField(e, "condition", s.condition);
      ReadField(e, "rewardType", s.rewardType);
      ReadField(e, "name", s.name);
      ReadField(e, "desc", s.desc);
      ReadField(e, "index", s.index);
    });
  });
  _missionConfig() = std::move(*root);
}

// An index of -1 becomes a huge size_t, so at() throws for it too.
const MissionSub& MissionConfig::GetItems(int index) {
  return _missionConfig().mission.at(static_cast<size_t>(index));
}

const std::vector<MissionSub>& MissionConfig::GetList() { return _missionConfig().mission; }

}  // namespace Varnok

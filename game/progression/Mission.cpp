#include "game/progression/Mission.h"

#include <algorithm>

#include "engine/core/World.h"

namespace Varnok {

Mission::Mission(int id_, const MissionSub& entry, bool fromDB)
    : id(id_), index(entry.index), rewardType(entry.rewardType), name(entry.name), desc(entry.desc) {
  if (fromDB) return;
  // Only variants that have both a target and a reward can be drawn; an entry without any keeps
  // a target and reward of 0.
  size_t variants = std::min(entry.condition.size(), entry.num.size());
  if (variants == 0) return;
  randomNum = eng::World::Current().random().Range(0, static_cast<int>(variants));
  condition = entry.condition[static_cast<size_t>(randomNum)];
  num = entry.num[static_cast<size_t>(randomNum)];
}

}  // namespace Varnok

// The daily-mission table ("Mission"): one entry per mission kind, each with target and reward
// variants.
#pragma once
#include <string>
#include <vector>

namespace Varnok {

struct MissionSub {
  std::vector<int> num;        // reward amount of each variant
  std::vector<int> condition;  // target of each variant
  int rewardType = 0;          // 0 gold, otherwise fragments
  std::string name;
  std::string desc;            // "{0}" receives the target
  int index = 0;               // the kind, a missionIndex value; equals the entry's position
};

struct MissionMain {
  std::vector<MissionSub> mission;
};

class MissionConfig {
 public:
  static void updateConfig(const std::string& jsonPath);
  static MissionMain& _missionConfig();
  // The entry at that position; std::out_of_range outside the list.
  static const MissionSub& GetItems(int index);
  static const std::vector<MissionSub>& GetList();
};

}  // namespace Varnok

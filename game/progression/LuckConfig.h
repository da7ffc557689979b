// The lucky-wheel prize table ("Luck"): the sectors in wheel order.
#pragma once
#include <string>
#include <vector>

namespace Varnok {

struct LuckSub {
  int num = 0;      // prize amount
  int type = 0;     // 1 fragments, 0 gold
  float rate = 0;   // chance in percent
};

struct LuckMain {
  std::vector<LuckSub> luck;
};

class LuckConfig {
 public:
  static void updateConfig(const std::string& jsonPath);
  static LuckMain& _LuckConfig();
  // The entry at that position; std::out_of_range outside the list.
  static const LuckSub& GetItems(int index);
};

}  // namespace Varnok

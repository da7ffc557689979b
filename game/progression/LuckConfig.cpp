#include "game/progression/LuckConfig.h"

#include "game/core/ConfigRead.h"

namespace Varnok {

namespace {
struct LuckSlot {
  LuckMain table;
};
}  // namespace

LuckMain& LuckConfig::_LuckConfig() { return eng::World::Current().Single<LuckSlot>().table; }

void LuckConfig::updateConfig(const std::string& jsonPath) {
  auto root = LoadConfigFile<LuckMain>(jsonPath + "Luck", [](const nlohmann::json& j, LuckMain& m) {
    ReadList(j, "luck", m.luck, [](const nlohmann::json& e, LuckSub& s) {
      ReadField(e, "num", s.num);
      ReadField(e, "type", s.type);
      ReadField(e, "rate", s.rate);
    });
  });
  _LuckConfig() = std::move(*root);
}

const LuckSub& LuckConfig::GetItems(int index) { return _LuckConfig().luck.at(static_cast<size_t>(index)); }

}  // namespace Varnok

/*
 * Reads the prize list into a table kept by the current world, so each world must load its own
 * before GetItems finds entries. The list is checked while it is read, against the sector count
 * the wheel's arithmetic uses.
 */
#include "game/progression/LuckConfig.h"

#include <stdexcept>
#include <string>

#include "game/core/ConfigRead.h"
#include "game/progression/LuckyDraw.h"

namespace Varnok {

namespace {
struct LuckSlot {
  LuckMain table;
};
}  // namespace

LuckMain& LuckConfig::_LuckConfig() { return eng::World::Current().Single<LuckSlot>().table; }

void LuckConfig::updateConfig(const std::string& jsonPath) {
  auto root = LoadConfigFile<LuckMain>(jsonPath + "Luck", [](eng::Json j, LuckMain& m) {
    ReadList(j, "luck", m.luck, [](eng::Json e, LuckSub& s) {
      ReadField(e, "num", s.num);
      ReadField(e, "type", s.type);
      ReadField(e, "rate", s.rate);
    });
    // One entry per sector of the wheel, drawn by their rates.
    if (m.luck.size() != static_cast<size_t>(LuckyDraw::sectorCount))
      throw std::invalid_argument("the wheel has " + std::to_string(LuckyDraw::sectorCount) + " sectors, the list \"luck\" holds " +
                                  std::to_string(m.luck.size()));
    for (size_t i = 0; i < m.luck.size(); ++i)
      if (m.luck[i].rate < 0) throw std::invalid_argument("sector " + std::to_string(i + 1) + ": the rate is negative");
  });
  // The table in use is replaced only here, after reading and checking a separate one. References
  // handed out by GetItems before this no longer hold.
  _LuckConfig() = std::move(*root);
}

const LuckSub& LuckConfig::GetItems(int index) { return _LuckConfig().luck.at(static_cast<size_t>(index)); }

}  // namespace Varnok

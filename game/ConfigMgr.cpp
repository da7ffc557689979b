/*
 * Loads the game's configuration by handing one shared folder path to each table's own static
 * loader.
 */
#include "game/ConfigMgr.h"

#include "game/board/LevelConfig.h"
#include "game/characters/SkinConfig.h"
#include "game/progression/LuckConfig.h"
#include "game/progression/MissionConfig.h"

namespace Varnok {

// Must run before ReconcileLevel, which checks the current level against these tables; start-up
// can call it twice when a database write fails.
void ConfigMgr::InitConfigs() {
  MissionConfig::updateConfig(jsonPath);
  LevelConfig::updateConfig(jsonPath);
  BlockNameConfig::updateConfig(jsonPath);
  AccessoryConfig::updateConfig(jsonPath);
  SkinConfig::updateConfig(jsonPath);
  LuckConfig::updateConfig(jsonPath);
}

}  // namespace Varnok

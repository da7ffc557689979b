#include "game/core/GameStart.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "game/ads/SdkMgr.h"
#include "game/board/LevelConfig.h"
#include "game/core/Consts.h"
#include "game/persistence/DbMgr.h"
#include "game/screens/StrUtils.h"

namespace Varnok {

// The whole start-up order lives here: advertising set-up, the database tables (checked first,
// mended where the game cannot use them) and the player's leaderboard row, the configuration
// tables and the current level made valid against them, the forbidden-word list, then the asset
// catalogue and the scene root.
void GameStart::Awake() {
  SdkMgr::Init();
  auto& db = DbMgr::Instance();
  db.CheckTables();
  db.CreateRoleTable();
  db.CreateRobotTable();
  db.CreateMissionTable();
  db.CreateProgressTable();
  db.UpdateMyInfoIntoRobot();
  ConfigMgr::InitConfigs();
  db.ReconcileLevel();
  StrUtils::LoadSentiWords();
  Initialize();
}

void GameStart::Initialize() {
  auto& catalogue = world().catalogue();
  catalogue.InitializeAsync().OnCompleted([&catalogue](eng::AsyncOp&) {
    // Whatever the outcome, the root is made; nothing keeps the returned operation.
    catalogue.InstantiateAsync(EnumsPrefab::Map, nullptr, false, true);
  });
}

}  // namespace Varnok

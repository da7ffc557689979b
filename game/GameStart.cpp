#include "game/GameStart.h"

#include <optional>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/platform/PrefStore.h"
#include "game/ConfigMgr.h"
#include "game/ContentCheck.h"
#include "game/ads/SdkMgr.h"
#include "game/core/Consts.h"
#include "game/core/StrUtils.h"
#include "game/core/UIMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/Ledger.h"
#include "game/persistence/SqliteHelper.h"
#include "game/persistence/StoredRun.h"
#include "game/persistence/StoredValues.h"
#include "game/screens/Notices.h"

namespace Varnok {

// The whole start-up order lives here: advertising set-up, the database tables (checked first,
// mended where the game cannot use them) and the player's leaderboard row, the configuration
// tables and the current level made valid against them, stored counts brought into their
// ranges, the forbidden-word list, then the asset catalogue, the check of the shipped screens
// and tables against it, and the scene root.
//
// The tables and rows a start makes are one transaction and the preferences it sets one save: a
// first start flushes the disk a few times instead of dozens, and a kill leaves all of it or none.
void GameStart::Awake() {
  SdkMgr::Init();
  AdReward::SetRefusedStep([] { UIMgr::Instance().Open(EnumsUI::Notify, {eng::Value(Notify::kVideosOff)}); });
  auto& db = DbMgr::Instance();
  eng::PrefStore::Batch prefs(world().prefs());
  db.CheckTables();  // may set the file aside and open a fresh one: before the transaction
  auto steps = [&db] {
    db.CreateRoleTable();
    db.CreateRobotTable();
    db.CreateMissionTable();
    db.CreateProgressTable();
    Ledger::CreateTable();
    RunStore::CreateTable();
    db.UpdateMyInfoIntoRobot();
    ConfigMgr::InitConfigs();
    db.ReconcileLevel();
    Ledger::Reconcile();
    StoredValues::Repair();  // after the ledger has its rows and their mirrors
  };
  SqliteHelper* h = SqliteHelper::Instance();
  std::optional<SqlTransaction> t;
  if (h && h->IsOpen()) t.emplace(*h);
  try {
    steps();
    if (t) t->Commit();
  } catch (const SqlError&) {
    // A disk that takes no write (full, read-only) leaves a first start without its tables, and
    // the next statement fails on a missing table. The failed write has been reported once; the
    // game plays on without its database, as when the file cannot be opened at all.
    if (!h || !world().saveFailed()) throw;
    t.reset();
    h->CloseSqlConnection();
    steps();
  }
  StrUtils::LoadSentiWords();
  Initialize();
}

void GameStart::Initialize() {
  auto& catalogue = world().catalogue();
  catalogue.InitializeAsync().OnCompleted([this, &catalogue](eng::AsyncOp&) {
    // A broken screen or table stops the start here, named in one line, before any play.
    checked_ = ContentCheck::Run(world());
    // Whatever the outcome, the root is made; nothing keeps the returned operation.
    catalogue.InstantiateAsync(EnumsPrefab::Map, nullptr, false, true);
  });
}

void GameStart::Update(float) {
  // Updates run after the frame's Start calls, so everything the first frame opens has been built;
  // by the second frame nothing of the start needs the parsed files any more.
  if (!checked_.empty() && ++frames_ >= 2) checked_ = {};
}

}  // namespace Varnok

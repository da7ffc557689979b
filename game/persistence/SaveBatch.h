// The writes of one step of the game (a day's rollover and its new missions) saved together: one
// database transaction and one preference save. A kill before the end keeps none of the
// database's part; the preference save follows the commit when the batch goes away.
#pragma once
#include <optional>

#include "engine/core/World.h"
#include "engine/platform/PrefStore.h"
#include "game/persistence/SqliteHelper.h"

namespace Varnok {

class SaveBatch {
 public:
  SaveBatch() : prefs_(eng::World::Current().prefs()) {
    if (SqliteHelper* h = SqliteHelper::Instance(); h && h->IsOpen()) tx_.emplace(*h);
  }
  // Keeps the database's part; without it the transaction rolls back when the batch goes.
  void Commit() {
    if (tx_) tx_->Commit();
  }

 private:
  eng::PrefStore::Batch prefs_;       // made first, so that it saves after the commit
  std::optional<SqlTransaction> tx_;
};

}  // namespace Varnok

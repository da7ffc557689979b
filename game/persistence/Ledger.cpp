#include "game/persistence/Ledger.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/PrefStore.h"
#include "game/core/Consts.h"
#include "game/persistence/DbMgr.h"
#include "game/core/EventMgr.h"

namespace Varnok {

namespace {

SqliteHelper* OpenHelper() {
  SqliteHelper* h = SqliteHelper::Instance();
  return h && h->IsOpen() ? h : nullptr;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::map<std::string, int> AllRows(SqliteHelper& h) {
  std::map<std::string, int> rows;
  auto r = h.ExecuteQuery(std::string("SELECT ID, VALUE FROM ") + Ledger::table);
  while (r && r->Read()) {
    int64_t n = 0;
    // A value that is no whole number of int range is left out: the mirror then stands.
    if (r->TryGetInt64(1, n) && n >= INT32_MIN && n <= INT32_MAX) rows[r->GetString(0)] = static_cast<int>(n);
  }
  if (r) r->Close();
  return rows;
}

}  // namespace

bool Ledger::Holds(const std::string& key) {
  return key == ToString(prefName::fragment1) || key == ToString(prefName::drawTimes) ||
         StartsWith(key, Consts::dressState) || StartsWith(key, Consts::vedioState);
}

void Ledger::CreateTable() {
  SqliteHelper* h = OpenHelper();
  if (!h) return;
  h->Run(std::string("CREATE TABLE IF NOT EXISTS ") + table + " (ID TEXT PRIMARY KEY NOT NULL, VALUE INT NOT NULL) WITHOUT ROWID");
}

std::optional<int> Ledger::Read(const std::string& key) {
  SqliteHelper* h = OpenHelper();
  if (!h) return std::nullopt;
  auto r = h->ExecuteQuery(std::string("SELECT VALUE FROM ") + table + " WHERE ID = ?", {key});
  std::optional<int> value;
  int64_t n = 0;
  if (r && r->Read() && r->TryGetInt64(0, n) && n >= INT32_MIN && n <= INT32_MAX) value = static_cast<int>(n);
  if (r) r->Close();
  return value;
}

void Ledger::Write(const std::string& key, int value) {
  if (SqliteHelper* h = OpenHelper())
    h->Run(std::string("INSERT OR REPLACE INTO ") + table + " (ID, VALUE) VALUES (?, ?)", {key, std::to_string(value)});
}

void Ledger::Reconcile() {
  SqliteHelper* h = OpenHelper();
  if (!h) return;
  eng::PrefStore& prefs = eng::World::Current().prefs();
  std::map<std::string, int> rows = AllRows(*h);

  // The database is what was paid: a mirror that says otherwise (a stop between the commit and
  // the preference save, a preference file set aside) takes the database's value.
  std::vector<std::string> corrected;
  for (auto& [key, value] : rows)
    if (!prefs.HasKey(key) || prefs.GetInt(key) != value) {
      corrected.push_back(key + " " + std::to_string(prefs.GetInt(key)) + " -> " + std::to_string(value));
      prefs.SetInt(key, value);
    }
  if (!corrected.empty()) {
    std::string list;
    for (size_t i = 0; i < corrected.size() && i < 8; ++i) list += (i ? ", " : "") + corrected[i];
    if (corrected.size() > 8) list += ", ...";
    eng::Log("the preference store disagreed with the database on ", corrected.size(),
             " value(s); taken from the database: ", list);
  }

  // A save from before the ledger: what it owns is in the preference store alone.
  int carried = 0;
  for (const std::string& key : prefs.Keys()) {
    if (!Holds(key) || rows.count(key)) continue;
    int value = prefs.GetInt(key);
    if (value == 0) continue;  // the default: nothing to keep
    Write(key, value);
    ++carried;
  }
  if (carried > 0) eng::Log(carried, " value(s) of the preference store carried into the database");
}

// ---- Payment ----

Payment::Payment() : helper_(OpenHelper()) {
  if (!helper_) return;
  errorsBefore_ = helper_->saveErrors();
  tx_.emplace(*helper_);
}

Payment::~Payment() = default;  // an open transaction rolls back as it goes

std::optional<int> Payment::AddGold(int gain) { return DbMgr::Instance().AddGold(gain); }

void Payment::Set(const std::string& key, int value) {
  values_[key] = value;
  Ledger::Write(key, value);
}

int Payment::Get(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() ? it->second : eng::World::Current().prefs().GetInt(key);
}

bool Payment::Commit() {
  // Without a database (it could not be opened) nothing can be paid durably: nothing is paid.
  bool saved = tx_.has_value();
  if (tx_) {
    // A statement that could not be written leaves the rest incomplete: none of it is kept.
    if (helper_->saveErrors() != errorsBefore_) {
      tx_->Rollback();
      saved = false;
    } else {
      saved = tx_->Commit();
    }
    tx_.reset();
  }
  if (!saved) {
    eng::Log("a payment could not be saved; nothing of it was kept");
    EventMgr::Instance().Broadcast(EventDefines::SaveFailed);
    return false;
  }
  eng::PrefStore& prefs = eng::World::Current().prefs();
  eng::PrefStore::Batch mirrors(prefs);
  for (auto& [key, value] : values_) prefs.SetInt(key, value);
  return true;
}

}  // namespace Varnok

#include "game/persistence/StoredValues.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/platform/PrefStore.h"
#include "game/core/Consts.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/Ledger.h"
#include "game/persistence/SqliteHelper.h"

namespace Varnok {

namespace {

// The stored value as SQL would write it, cut short: a blob of megabytes has no place in a line.
std::string Shown(const std::string& quoted) {
  constexpr size_t kKeep = 60;
  std::string text = eng::ToValidUtf8(quoted);
  return text.size() <= kKeep ? text : text.substr(0, kKeep) + "...";
}

// What a stored count becomes: itself when it is a whole number in 0 … 2^31 - 1, the nearest
// end of that range for a whole number outside it, 0 for anything else.
int64_t MendedCount(const SqlReader& r, int column) {
  int64_t n = 0;
  if (!r.TryGetInt64(column, n)) return 0;
  return std::clamp<int64_t>(n, 0, INT32_MAX);
}

bool NeedsMending(const SqlReader& r, int column) {
  int64_t n = 0;
  return !r.TryGetInt64(column, n) || n < 0 || n > INT32_MAX;
}

void RepairGold(SqliteHelper& h) {
  auto r = h.ExecuteQuery(std::string("SELECT GOLD, quote(GOLD) FROM ") + DbMgr::roleTable + " WHERE ID = ?",
                          {DbMgr::myRoleId});
  if (!r || !r->Read()) {
    if (r) r->Close();
    return;
  }
  bool mend = NeedsMending(*r, 0);
  int64_t value = MendedCount(*r, 0);
  std::string was = Shown(r->GetString(1));
  r->Close();
  if (!mend) return;
  eng::Log("stored gold ", was, " is not a count of gold; set to ", value);
  h.UpdateInfo(DbMgr::roleTable, DbMgr::myRoleId, {"GOLD"}, {std::to_string(value)});
}

void RepairMissionProgress(SqliteHelper& h) {
  auto r = h.ExecuteQuery(std::string("SELECT ID, PROGRESS, quote(PROGRESS) FROM ") + DbMgr::missionTable);
  std::vector<std::pair<std::string, int64_t>> mended;
  while (r && r->Read()) {
    if (!NeedsMending(*r, 1)) continue;
    eng::Log("stored progress ", Shown(r->GetString(2)), " of mission row ", Shown(r->GetString(0)),
             " is not a count; set to ", MendedCount(*r, 1));
    mended.emplace_back(r->GetString(0), MendedCount(*r, 1));
  }
  if (r) r->Close();
  for (auto& [id, value] : mended)
    h.ExecuteQuery(std::string("UPDATE ") + DbMgr::missionTable + " SET PROGRESS = ? WHERE ID = ?",
                   {std::to_string(value), id})
        ->Close();
}

void ClampPref(eng::PrefStore& prefs, prefName key, int32_t lo, int32_t hi) {
  std::string name(ToString(key));
  // A value the ledger holds is the database row's; the preference is its mirror.
  const bool inLedger = Ledger::Holds(name);
  std::optional<int> row = inLedger ? Ledger::Read(name) : std::nullopt;
  if (!row && !prefs.HasKey(name)) return;
  int32_t v = row ? *row : prefs.GetInt(name), mended = std::clamp(v, lo, hi);
  if (v == mended) return;
  eng::Log("stored ", name, " ", v, " is out of its range ", lo, " to ", hi, "; set to ", mended);
  if (row) Ledger::Write(name, mended);
  prefs.SetInt(name, mended);
}

}  // namespace

void StoredValues::Repair() {
  if (SqliteHelper* h = SqliteHelper::Instance(); h && h->IsOpen()) {
    RepairGold(*h);
    RepairMissionProgress(*h);
  }
  eng::PrefStore& prefs = eng::World::Current().prefs();
  eng::PrefStore::Batch batch(prefs);
  ClampPref(prefs, prefName::drawTimes, 0, Consts::drawTimes);
  ClampPref(prefs, prefName::fragment1, 0, INT32_MAX);
  ClampPref(prefs, prefName::crossDay, 0, INT32_MAX);
  ClampPref(prefs, prefName::accumulateDay, 0, INT32_MAX);
}

}  // namespace Varnok

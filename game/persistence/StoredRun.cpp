/*
 * Keeps one level in progress as a JSON text in a single database row and turns it back into a
 * checked StoredRun. Save encodes the run and replaces the row inside a transaction; Load fetches
 * the text and hands it to Decode, which returns a complete run or nothing. ENDLESS and DAY repeat
 * two fields of the JSON so that DropEndlessBefore can select by them in SQL without parsing. The
 * database functions leave early when OpenHelper finds no open connection, and those that read or
 * write the row need CreateTable to have run first.
 */
#include "game/persistence/StoredRun.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/Consts.h"
#include "game/core/EventMgr.h"
#include "game/persistence/SqliteHelper.h"
#include "game/persistence/TableMigration.h"

namespace Varnok {

namespace {

// The fixed primary key: with it, INSERT OR REPLACE overwrites the earlier run instead of adding a
// second row.
constexpr const char* kRow = "1";
// The board sizes a run may name: a stored text that claims more is not a run of this game.
constexpr int kMaxSide = 256;

SqliteHelper* OpenHelper() {
  SqliteHelper* h = SqliteHelper::Instance();
  return h && h->IsOpen() ? h : nullptr;
}

// Whether the last save failed: a run of failed saves tells the player once, not at every step.
struct SaveStreak {
  bool failing = false;
};

// CreateTable compares the stored columns with this list but spells them out again in its own SQL,
// so change both together.
const std::vector<ColumnSpec>& Columns() {
  static const std::vector<ColumnSpec> spec = {{"ID", "INTEGER PRIMARY KEY", "", "1"},
                                               {"ENDLESS", "INT", "NOT NULL", "0"},
                                               {"DAY", "INT", "NOT NULL", "0"},
                                               {"STATE", "TEXT", "NOT NULL", "''"}};
  return spec;
}

bool ValidKind(char k) { return k == '.' || k == '*' || k == '#'; }

// Accepts lower case only, the digits Encode writes; 'A' gives -1 and makes Decode refuse the
// text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Cells off the board, the start and goal lines included, read as 0. With 5 columns, row 2 column
// 3 is index 13; the size check covers a run whose tiles are not filled yet.
int StoredRun::TileAt(int row, int col) const {
  if (row < 0 || row >= rows || col < 0 || col >= cols) return 0;
  size_t i = static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(col);
  return i < tiles.size() ? tiles[i] : 0;
}

// ---- text form ----

std::string RunStore::Encode(const StoredRun& run) {
  static const char* kHex = "0123456789abcdef";
  std::string tiles;
  tiles.reserve(run.tiles.size());
  // One hex digit holds the four TileState bits: flagged and shown (2 + 4) become '6'. A fifth bit
  // would be cut off by the mask.
  for (uint8_t t : run.tiles) tiles += kHex[t & 15];
  nlohmann::json j = {{"endless", run.endless},
                      {"level", run.level},
                      {"seed", run.seed},
                      {"day", run.day},
                      {"outcome", static_cast<int>(run.outcome)},
                      {"rows", run.rows},
                      {"cols", run.cols},
                      {"layout", run.layout},
                      {"tiles", tiles},
                      {"role", {run.role.col, run.role.row}},
                      {"flagsLeft", run.flagsLeft},
                      {"bombRunsLeft", run.bombRunsLeft},
                      {"playSeconds", run.playSeconds},
                      {"passCounted", run.passCounted}};
  return j.dump();
}

std::optional<StoredRun> RunStore::Decode(const std::string& text) {
  // With exceptions off, malformed text yields a discarded value, which the object check below
  // turns away.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  StoredRun run;
  // Compares as 64-bit before narrowing, so a huge number is refused rather than wrapped into
  // range. A fraction such as 3.0 is no integer here and fails too.
  auto whole = [&j](const char* key, int lo, int hi, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    int64_t v = it->get<int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
  };
  int outcome = 0;
  auto endless = j.find("endless");
  auto seed = j.find("seed");
  auto layout = j.find("layout");
  auto tiles = j.find("tiles");
  auto role = j.find("role");
  // Types are settled before the values are taken, because get throws on a mismatch; each end()
  // test must stay ahead of its dereference.
  if (endless == j.end() || !endless->is_boolean() || seed == j.end() || !seed->is_number_unsigned() ||
      seed->get<uint64_t>() > UINT32_MAX || layout == j.end() || !layout->is_string() || tiles == j.end() ||
      !tiles->is_string() || role == j.end() || !role->is_array() || role->size() != 2 ||
      !(*role)[0].is_number_integer() || !(*role)[1].is_number_integer())
    return std::nullopt;
  // Lowering showBombTime makes stored runs with a longer countdown undecodable. The outcome
  // passes through a plain int so that its range is known before the cast to the enum.
  if (!whole("level", 1, INT32_MAX, run.level) || !whole("day", 0, INT32_MAX, run.day) ||
      !whole("outcome", 0, 2, outcome) || !whole("rows", 1, kMaxSide, run.rows) ||
      !whole("cols", 1, kMaxSide, run.cols) || !whole("flagsLeft", 0, 1000, run.flagsLeft) ||
      !whole("bombRunsLeft", 0, Consts::showBombTime, run.bombRunsLeft) ||
      !whole("playSeconds", 0, INT32_MAX, run.playSeconds))
    return std::nullopt;
  run.endless = endless->get<bool>();
  // Absent from a run kept before the pass was counted with it.
  if (auto counted = j.find("passCounted"); counted != j.end()) {
    if (!counted->is_boolean()) return std::nullopt;
    run.passCounted = counted->get<bool>();
  }
  run.seed = static_cast<uint32_t>(seed->get<uint64_t>());
  run.outcome = static_cast<RunOutcome>(outcome);
  run.layout = layout->get<std::string>();
  const std::string& t = tiles->get_ref<const std::string&>();
  // A 3 by 4 board needs exactly 12 characters in both strings; the side limit keeps the product
  // at 65536 or less.
  size_t count = static_cast<size_t>(run.rows) * static_cast<size_t>(run.cols);
  if (run.layout.size() != count || t.size() != count) return std::nullopt;
  if (!std::all_of(run.layout.begin(), run.layout.end(), ValidKind)) return std::nullopt;
  run.tiles.reserve(count);
  for (char c : t) {
    int v = HexValue(c);
    if (v < 0) return std::nullopt;
    run.tiles.push_back(static_cast<uint8_t>(v));
  }
  int64_t col = (*role)[0].get<int64_t>(), row = (*role)[1].get<int64_t>();
  // The character stands on the board, the start line (row -1) or the goal line (row `rows`).
  if (col < 0 || col >= run.cols || row < -1 || row > run.rows) return std::nullopt;
  run.role = {static_cast<int>(col), static_cast<int>(row)};
  return run;
}

// ---- the table ----

void RunStore::CreateTable() {
  SqliteHelper* h = OpenHelper();
  if (!h) return;
  std::vector<std::string> have = StoredColumns(*h, table);
  if (!have.empty() && !SameColumns(have, Columns())) {
    // A run kept by another build of the game is not worth carrying over: it is dropped.
    h->Delete(table);
    eng::Log("table ", table, " had other columns; the level in progress it held was dropped");
  }
  h->Run(std::string("CREATE TABLE IF NOT EXISTS ") + table +
         " (ID INTEGER PRIMARY KEY, ENDLESS INT NOT NULL, DAY INT NOT NULL, STATE TEXT NOT NULL)");
}

bool RunStore::Save(const StoredRun& run) {
  SaveStreak& streak = eng::World::Current().Single<SaveStreak>();
  SqliteHelper* h = OpenHelper();
  bool saved = false;
  if (h) {
    // A write the file cannot take is counted by the helper, so comparing the count before and
    // after shows whether the insert went through.
    int errorsBefore = h->saveErrors();
    SqlTransaction tx(*h);
    // The INT columns have integer affinity, so SQLite stores these bound digits as numbers.
    h->Run(std::string("INSERT OR REPLACE INTO ") + table + " (ID, ENDLESS, DAY, STATE) VALUES (" + kRow + ", ?, ?, ?)",
           {run.endless ? "1" : "0", std::to_string(run.day), Encode(run)});
    if (h->saveErrors() != errorsBefore)
      tx.Rollback();
    else
      saved = tx.Commit();
  }
  // The write's failure was logged where it happened; the player is told once for a run of them.
  if (!saved && !streak.failing) EventMgr::Instance().Broadcast(EventDefines::SaveFailed);
  // Updated after the test above: for fail, fail, success, fail the event goes out at the first
  // and the fourth save. Having no connection counts as a failure.
  streak.failing = !saved;
  return saved;
}

std::optional<StoredRun> RunStore::Load(bool* unreadable) {
  if (unreadable) *unreadable = false;
  SqliteHelper* h = OpenHelper();
  if (!h) return std::nullopt;
  auto r = h->ExecuteQuery(std::string("SELECT STATE FROM ") + table + " WHERE ID = " + kRow);
  std::optional<std::string> text;
  // Stays unset when there is no row, which separates "nothing stored" from a row that does not
  // decode; only the latter sets unreadable.
  if (r && r->Read()) text = r->GetString(0);
  if (r) r->Close();
  if (!text) return std::nullopt;
  std::optional<StoredRun> run = Decode(*text);
  if (!run && unreadable) *unreadable = true;
  return run;
}

void RunStore::Clear() {
  SqliteHelper* h = OpenHelper();
  if (!h) return;
  // Most clears find nothing stored (a level left before its first step): they write nothing.
  auto r = h->ExecuteQuery(std::string("SELECT 1 FROM ") + table + " LIMIT 1");
  bool stored = r && r->Read();
  // Releases the SELECT before the DELETE runs on the same connection.
  if (r) r->Close();
  if (stored) h->Run(std::string("DELETE FROM ") + table);
}

void RunStore::DropEndlessBefore(int today) {
  // Level runs stay whatever their day, and so does an endless run of today itself. The column's
  // integer affinity makes the bound text compare as a number: DAY 900 is below "2000", though as
  // text it would sort after it.
  if (SqliteHelper* h = OpenHelper())
    h->Run(std::string("DELETE FROM ") + table + " WHERE ENDLESS = 1 AND DAY < ?", {std::to_string(today)});
}

}  // namespace Varnok

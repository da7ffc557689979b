// What the player owns besides gold and the level, kept in the database table Ledger beside the
// gold so that a payment and its record are one commit: fragments ("fragment1"), the wheel's
// spins left today ("drawTimes"), the outfit items unlocked ("dressState" + slot + id) and the
// videos watched toward one ("vedioState" + slot + id). A row's ID is the preference key of the
// value, and the preference store keeps every one of them as a mirror under that key: it is
// written after the commit, and at start-up a mirror that disagrees with its row is corrected
// from the database. A save made before the ledger existed has these values in the preference
// store alone; the start carries them into the database.
//
// Payment is the one durable step of a reward or a purchase:
//
//   Payment pay;
//   pay.AddGold(-cost);
//   pay.Set(DressStateKey(slot, id), 1);
//   if (!pay.Commit()) return;  // nothing changed, the player was told
//
// Everything written to the database while it lives (gold, ledger values, a mission claimed, the
// day's endless win) is one transaction. When the file cannot take it (disk full, an I/O error,
// a read-only folder) all of it is rolled back, the mirrors stay as they were, and the event
// "SaveFailed" tells whoever shows it to the player.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "game/persistence/SqliteHelper.h"

namespace Varnok {

class Ledger {
 public:
  static constexpr const char* table = "Ledger";

  // The preference keys whose values the ledger holds.
  static bool Holds(const std::string& key);

  // Makes the table when it does not exist (start-up, in its transaction).
  static void CreateTable();
  // Start-up, after the tables are made: every mirror made equal to its row (logged once when one
  // was not), and every value of the preference store the ledger has no row for carried into it.
  static void Reconcile();

  // The stored value; nothing when the ledger has no row for the key (or no database is open).
  static std::optional<int> Read(const std::string& key);
  // Writes the row now, in whatever transaction is open. The mirror is the caller's business.
  static void Write(const std::string& key, int value);
};

class Payment {
 public:
  Payment();
  // Uncommitted: rolled back, the mirrors left alone.
  ~Payment();
  Payment(const Payment&) = delete;
  Payment& operator=(const Payment&) = delete;

  // Adds to the gold (saturating; nothing is added to an unreadable stored gold). Returns the
  // gold before the change.
  std::optional<int> AddGold(int gain);
  // A ledger value (a key that Ledger::Holds), mirrored in the preference store after the commit.
  void Set(const std::string& key, int value);
  // The value this payment will leave: what it set, else the mirror.
  int Get(const std::string& key) const;

  // Keeps the whole change and updates the mirrors. False when the database could not take it
  // (or none is open): nothing is kept, and "SaveFailed" is broadcast.
  bool Commit();

 private:
  SqliteHelper* helper_ = nullptr;
  std::optional<SqlTransaction> tx_;
  int errorsBefore_ = 0;
  std::map<std::string, int> values_;
};

}  // namespace Varnok

/*
 * Compares a table's stored column names with the wanted ones and rebuilds the table on request.
 * The list from StoredColumns serves both SameColumns and MigrateTable, which does not read it
 * again, so it must still match the table when passed in. The rows are copied inside the database
 * by one INSERT … SELECT.
 */
#include "game/persistence/TableMigration.h"

#include <algorithm>
#include <cctype>

#include "game/persistence/SqliteHelper.h"

namespace Varnok {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter since toupper is undefined for a negative char.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

std::vector<std::string> StoredColumns(SqliteHelper& sql, const std::string& table) {
  std::vector<std::string> have;
  auto r = sql.ExecuteQuery("PRAGMA table_info(" + table + ")");
  while (r && r->Read()) have.push_back(r->GetString(1));
  if (r) r->Close();
  return have;
}

bool SameColumns(const std::vector<std::string>& stored, const std::vector<ColumnSpec>& want) {
  if (stored.size() != want.size()) return false;
  for (size_t i = 0; i < want.size(); ++i)
    if (!SameName(stored[i], want[i].name)) return false;
  return true;
}

std::string MigrateTable(SqliteHelper& sql, const std::string& table, const std::vector<std::string>& stored,
                         const std::vector<ColumnSpec>& want) {
  const std::string fresh = table + "_migrated";
  std::vector<std::string> cols, types, constraints, added, dropped;
  // Only the game's own column names reach the statements: a stored name is matched against
  // them, never spliced.
  std::string into, select;
  // `into` and `select` grow in step, because the INSERT pairs them by position. With ID and GOLD
  // stored and a third column LEVEL wanted with fallback 0, `into` ends in "GOLD, LEVEL" and
  // `select` in "COALESCE(GOLD, …), 0".
  for (const ColumnSpec& c : want) {
    cols.push_back(c.name);
    types.push_back(c.type);
    constraints.push_back(c.constraint);
    into += std::string(into.empty() ? "" : ", ") + c.name;
    select += select.empty() ? "" : ", ";
    if (Holds(stored, c.name)) {
      select += std::string("COALESCE(") + c.name + ", " + c.fallback + ")";
    } else {
      select += c.fallback;
      added.push_back(c.name);
    }
  }
  for (const std::string& s : stored)
    if (std::none_of(want.begin(), want.end(), [&](const ColumnSpec& c) { return SameName(s, c.name); }))
      dropped.push_back(s);
  SqlTransaction t(sql);
  // A leftover table of this name would make the creation below fail.
  sql.ExecuteQuery("DROP TABLE IF EXISTS " + fresh)->Close();
  sql.CreateTable(fresh, cols, types, constraints);
  sql.ExecuteQuery("INSERT INTO " + fresh + " (" + into + ") SELECT " + select + " FROM " + table)->Close();
  // The old table goes only after its rows are copied, and before the rename, which needs its name
  // free.
  sql.ExecuteQuery("DROP TABLE " + table)->Close();
  sql.ExecuteQuery("ALTER TABLE " + fresh + " RENAME TO " + table)->Close();
  t.Commit();
  std::string account = "table " + table + " had the columns (" + Joined(stored) + "); rows kept";
  if (!added.empty()) account += ", " + Joined(added) + " added with first values";
  if (!dropped.empty()) account += ", " + Joined(dropped) + " left out";
  return account;
}

}  // namespace Varnok

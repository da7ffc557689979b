// Bringing a stored table to the columns the game writes, keeping its rows: a file from another
// build (a column added since, one dropped since) is mended in place instead of set aside.
#pragma once
#include <string>
#include <vector>

namespace Varnok {

class SqliteHelper;

// One column as the game makes it: its name, type, constraint and the SQL literal a row gets
// when the stored table lacks the column (or holds null in it).
struct ColumnSpec {
  const char* name;
  const char* type;
  const char* constraint;
  std::string fallback;
};

// The table's columns as stored, in order ("" entries never occur); empty when there is no such
// table.
std::vector<std::string> StoredColumns(SqliteHelper& sql, const std::string& table);

// True when `stored` are `want`'s names in order (case aside, as SQL compares them).
bool SameColumns(const std::vector<std::string>& stored, const std::vector<ColumnSpec>& want);

// Remakes `table` with `want`'s columns in one transaction: each column the stored table has
// (by name, case aside) is copied, null becoming the fallback; a missing column takes its
// fallback; a stored column the game does not know is left out. Returns the one-line account
// of what changed. Throws SqlError, with nothing changed, when the rows cannot be copied (two
// rows with one key, say).
std::string MigrateTable(SqliteHelper& sql, const std::string& table, const std::vector<std::string>& stored,
                         const std::vector<ColumnSpec>& want);

}  // namespace Varnok

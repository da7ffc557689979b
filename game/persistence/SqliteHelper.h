// The game's one connection to its SQLite database file, and the builders that turn table
// names, column lists and value lists into SQL statements, run them and hand back a reader.
//
// Values handed to the builders are SQL literal text made by the caller ("10000100", "'flag (1)'",
// "1", "NULL"); text typed by the player is wrapped with SqlValue::Bound instead. No value is ever
// spliced into SQL: the builder writes a "?" for each and binds what the literal stands for (the
// number, or the text without its quotes), so a value that is not a literal is refused with an
// SqlError and never runs. LastSql() shows the statement as the builder writes it, literals in
// place and bound player text as "?".
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Varnok {

struct SqlStatement;

// An error reported by the database, or a builder called with lists that do not fit.
class SqlError : public std::runtime_error {
 public:
  explicit SqlError(const std::string& what, int code = 1) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// One value of a statement: SQL literal text, or a text bound to a placeholder.
class SqlValue {
 public:
  SqlValue(std::string literal) : text_(std::move(literal)) {}  // NOLINT: literals read naturally
  SqlValue(const char* literal) : text_(literal) {}             // NOLINT
  static SqlValue Bound(std::string text) {
    SqlValue v(std::move(text));
    v.bound_ = true;
    return v;
  }
  bool bound() const { return bound_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool bound_ = false;
};

// The rows of a statement that has run. The statement runs when the reader is made; Read()
// moves to the first row, then to each next one.
class SqlReader {
 public:
  SqlReader(sqlite3_stmt* stmt, sqlite3* db);
  ~SqlReader();
  SqlReader(const SqlReader&) = delete;
  SqlReader& operator=(const SqlReader&) = delete;

  // Moves to the next row; false when there is none (or the reader is closed).
  bool Read();
  // Whether the statement gave at least one row.
  bool HasRows() const { return hasRows_; }
  int FieldCount() const;
  std::string GetName(int column) const;
  bool IsDBNull(int column) const;
  // The column's value as text (numbers as their decimal text; "" for null).
  std::string GetString(int column) const;
  int64_t GetInt64(int column) const;
  int GetInt32(int column) const { return static_cast<int>(GetInt64(column)); }
  // The column's value when it is stored as a whole number; false for text, real or null.
  bool TryGetInt64(int column, int64_t& out) const;
  // Ends reading and releases the statement.
  void Close();
  bool IsClosed() const { return stmt_ == nullptr; }

 private:
  void CheckColumn(int column) const;
  sqlite3_stmt* stmt_;
  sqlite3* db_;
  bool hasRows_ = false;
  bool onRow_ = false;
  bool firstPending_ = false;
};

class SqliteHelper : public eng::Component {
 public:
  static constexpr const char* kFileName = "Fernlock.db";

  static SqliteHelper* Instance();
  // The open connection, or null (for tracing the statements in benchmarks).
  sqlite3* connection() const { return dbConnection; }
  // Sets Instance, copies the packaged database when there is no file yet, opens the connection.
  void Awake() override;
  void OnDestroy() override;

  // Opens the connection from "Data Source =<path>;Pooling=False". A file that is not a readable
  // database is set aside as "<file>.corrupt-<stamp>" and a fresh database is made in its place.
  // When opening fails one line is logged and the helper stays without a connection.
  void OpenSQLite(const std::string& conStr);
  void CloseSqlConnection();
  // Sets the database file aside as an unreadable one is (kept as "<file>.corrupt-<stamp>") and
  // opens a fresh, empty database in its place; for a file whose tables the game cannot use.
  void ReplaceDatabase(const std::string& why);
  bool IsOpen() const { return dbConnection != nullptr; }
  const std::string& DbPath() const { return _dbPath; }
  // The statement most recently run, as its builder writes it (see the top of this file).
  const std::string& LastSql() const { return dbCommand; }

  // Runs one statement; `bound` are the texts for its "?" placeholders, in order (each made valid
  // UTF-8 first: malformed bytes become U+FFFD, so the file never holds text the game cannot
  // show). No reader without an open connection. Database errors are thrown as SqlError.
  std::shared_ptr<SqlReader> ExecuteQuery(const std::string& sqlQuery, const std::vector<std::string>& bound = {});

  void CreateTable(const std::string& tabName, const std::vector<std::string>& col,
                   const std::vector<std::string>& colType, const std::vector<std::string>& Constraint);
  std::shared_ptr<SqlReader> ExistTable(const std::string& tableName);
  void InsertInto(const std::string& tableName, const std::vector<SqlValue>& values);
  void InsertIntoSpecific(const std::string& tableName, const std::vector<std::string>& cols,
                          const std::vector<SqlValue>& values);
  std::shared_ptr<SqlReader> ReadFullTable(const std::string& tableName);
  std::shared_ptr<SqlReader> ReadAllTables();
  std::shared_ptr<SqlReader> ReadData(const std::string& tableName, const std::string& ID, const std::string& col);
  std::shared_ptr<SqlReader> ReadSpecificData(const std::string& tableName, const std::string& selectkey,
                                              const std::string& selectvalue);
  // The row at 0-based position rankNum when the table is sorted by column `rank`, highest first.
  std::shared_ptr<SqlReader> ReadRankInfoDesc(const std::string& rankNum, const std::string& tableName,
                                              const std::string& rank);
  // The selected row followed by rowNum: how many rows have a `rank` value at least its own.
  std::shared_ptr<SqlReader> ReadSpecificDataDesc(const std::string& tableName, const std::string& rank,
                                                  const std::string& selectkey, const std::string& selectvalue);
  bool ExistItem(const std::string& tableName, const std::string& itemName, const std::string& itemValue);
  // Writes the row keyed by ID: updates it when it exists, inserts it otherwise.
  void UpdateInfo(const std::string& tableName, const std::string& ID, const std::vector<std::string>& cols,
                  const std::vector<SqlValue>& colsvalues);
  void Delete(const std::string& tableName, const std::vector<std::string>& cols,
              const std::vector<SqlValue>& colsvalues);
  // Drops the whole table.
  void Delete(const std::string& tableName);
  // Runs one writing statement with its bound texts; a file that cannot take it is counted and
  // reported as every write is.
  void Run(const std::string& sql, const std::vector<std::string>& bound = {}) { RunAndClose(sql, bound); }

  // How many writes (statements or commits) this connection could not save: a transaction that
  // sees the count move knows a part of it is missing.
  int saveErrors() const { return saveErrors_; }
  void CountSaveError(const std::string& what);

 private:
  void RunAndClose(const std::string& sql, const std::vector<std::string>& bound = {});
  void RunAndClose(const SqlStatement& s);
  std::shared_ptr<SqlReader> Execute(const SqlStatement& s);
  // Opens and checks the file; null (with the reason, and whether the file is unreadable as a
  // database) when that fails.
  static sqlite3* OpenChecked(const std::string& path, bool readOnly, std::string& error, bool& corrupt);
  void SetCorruptFileAside(const std::string& path, const std::string& why);

  sqlite3* dbConnection = nullptr;
  std::string dbCommand;
  std::shared_ptr<SqlReader> dbReader;
  std::string _dbPath;
  // The journal and log files beside the database before this run opened it; while only looked
  // at (`lookedOnly_`), others appearing were made by SQLite's look at a broken file.
  std::vector<std::string> sidecarsFound_;
  bool lookedOnly_ = false;
  int saveErrors_ = 0;
};

// True for the errors that mean the file cannot be written (read-only, disk full, I/O error):
// the game goes on without saving and reports it once (World::ReportSaveFailure).
bool IsSaveError(int code);

// A transaction on the helper's connection (a savepoint, so transactions may nest): begun when
// made, kept on Commit(), rolled back when it goes away uncommitted (an exception on the way).
// Does nothing without an open connection.
class SqlTransaction {
 public:
  explicit SqlTransaction(SqliteHelper& helper);
  ~SqlTransaction();
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  // Keeps the changes. The outermost transaction writes them to the disk: when that fails the
  // whole transaction is rolled back and false returned. Without a connection, true.
  bool Commit();
  // Undoes the changes now instead of keeping them.
  void Rollback();

 private:
  SqliteHelper& helper_;
  bool open_ = false;
  bool outermost_ = false;
};

}  // namespace Varnok

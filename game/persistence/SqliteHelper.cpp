#include "game/persistence/SqliteHelper.h"

#include <sys/stat.h>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"

namespace Varnok {

namespace {

struct HelperSlot {
  SqliteHelper* instance = nullptr;
};

}  // namespace

// One value bound to a placeholder of a statement.
struct SqlBinding {
  enum Kind { kNull, kInteger, kReal, kText } kind = kText;
  int64_t integer = 0;
  double real = 0;
  std::string text;
};

// A statement being written. Every value becomes a "?" in the text SQLite runs, with the value
// bound to it; `shown` is the statement as its builder writes it, the callers' literals in place
// and bound player text as "?", which is what LastSql() and the error messages show.
struct SqlStatement {
  explicit SqlStatement(const std::string& start) : sql(start), shown(start) {}
  std::string sql, shown;
  std::vector<SqlBinding> bindings;
  SqlStatement& operator+=(const std::string& text) {
    sql += text;
    shown += text;
    return *this;
  }
  void Add(const SqlValue& v) {
    sql += "?";
    shown += v.bound() ? "?" : v.text();
    bindings.push_back(v.bound() ? SqlBinding{.text = v.text()} : FromLiteral(v.text()));
  }
  // A text of the helper's own (a table's name), shown as its literal.
  void AddText(const std::string& text) {
    sql += "?";
    shown += "'";
    for (char c : text) shown += c == '\'' ? "''" : std::string(1, c);
    shown += "'";
    bindings.push_back(SqlBinding{.text = text});
  }

  // What kind of number `lit` writes, as SQL writes one: digits alone, after an optional sign, are
  // whole; a real has digits with an optional point and more digits, or a point and digits, then
  // an optional exponent (E, an optional sign, digits).
  enum class Number { kNone, kWhole, kReal };
  static Number NumberIn(std::string_view lit) {
    size_t i = 0;
    auto digits = [&] {
      const size_t from = i;
      while (i < lit.size() && lit[i] >= '0' && lit[i] <= '9') ++i;
      return i - from;
    };
    if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) ++i;
    const size_t whole = digits();
    if (whole > 0 && i == lit.size()) return Number::kWhole;
    size_t fraction = 0;
    if (i < lit.size() && lit[i] == '.') {
      ++i;
      fraction = digits();
    }
    if (whole == 0 && fraction == 0) return Number::kNone;
    if (i < lit.size() && (lit[i] == 'e' || lit[i] == 'E')) {
      ++i;
      if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) ++i;
      if (digits() == 0) return Number::kNone;
    }
    return i == lit.size() ? Number::kReal : Number::kNone;
  }

  // The value an SQL literal stands for: a whole number ("10000100", "-3"), a real ("2.5",
  // "1e3"), a text in single quotes with a quote inside doubled ("'flag (218)'", "'O''Brien'") or
  // NULL. Anything else (an expression, a second statement) is refused: a value never becomes SQL.
  static SqlBinding FromLiteral(const std::string& lit) {
    auto refused = [&lit]() { return SqlError("not an SQL value: " + lit); };
    if (lit.size() >= 2 && lit.front() == '\'' && lit.back() == '\'') {
      SqlBinding b{.kind = SqlBinding::kText};
      for (size_t i = 1; i + 1 < lit.size(); ++i) {
        if (lit[i] == '\'') {
          if (i + 2 >= lit.size() || lit[i + 1] != '\'') throw refused();
          ++i;
        }
        b.text += lit[i];
      }
      return b;
    }
    if (lit.size() == 4 && std::equal(lit.begin(), lit.end(), "NULL",
                                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
      return SqlBinding{.kind = SqlBinding::kNull};
    const Number number = NumberIn(lit);
    if (number == Number::kWhole) {
      const char* from = lit.data() + (lit[0] == '+' ? 1 : 0);
      int64_t n = 0;
      auto [end, ec] = std::from_chars(from, lit.data() + lit.size(), n);
      if (ec == std::errc() && end == lit.data() + lit.size()) return SqlBinding{.kind = SqlBinding::kInteger, .integer = n};
      // Beyond a 64-bit integer SQLite reads the digits as a real: so does this.
    } else if (number == Number::kNone) {
      throw refused();
    }
    return SqlBinding{.kind = SqlBinding::kReal, .real = std::strtod(lit.c_str(), nullptr)};
  }
};

namespace {

// An SQLite database file is empty or starts with this text (its terminating zero included).
// A FIFO or a device in the file's place (a link to /dev/zero) is none: reading it would wait or
// go on for ever. (A folder there is left to the open, which cannot use it.)
bool HasDatabaseHeader(const std::string& path) {
  static const char kMagic[] = "SQLite format 3";
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 &&
                         (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)))
    return false;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return true;  // nothing to look at: the open reports what is wrong
  char head[sizeof kMagic] = {};
  const size_t got = std::fread(head, 1, sizeof head, in);
  std::fclose(in);
  if (got == 0) return true;
  return got == sizeof head && std::equal(head, head + sizeof head, kMagic);
}

}  // namespace

bool IsSaveError(int code) {
  switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return true;
    default:
      return false;
  }
}

namespace {

bool IsCorruptCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

// ---- SqlReader ----

SqlReader::SqlReader(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    hasRows_ = true;
    firstPending_ = true;
  } else if (rc != SQLITE_DONE) {
    std::string msg = sqlite3_errmsg(db_);
    int code = sqlite3_extended_errcode(db_);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw SqlError(msg, code);
  }
}

SqlReader::~SqlReader() { Close(); }

bool SqlReader::Read() {
  if (!stmt_) return false;
  if (firstPending_) {
    firstPending_ = false;
    onRow_ = true;
    return true;
  }
  if (!onRow_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  onRow_ = false;
  if (rc != SQLITE_DONE) {
    std::string msg = sqlite3_errmsg(db_);
    int code = sqlite3_extended_errcode(db_);
    Close();
    throw SqlError(msg, code);
  }
  sqlite3_reset(stmt_);  // finished: the statement no longer holds the table
  return false;
}

int SqlReader::FieldCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

void SqlReader::CheckColumn(int column) const {
  if (!stmt_ || !onRow_) throw SqlError("the reader is not on a row");
  if (column < 0 || column >= sqlite3_column_count(stmt_))
    throw SqlError("column " + std::to_string(column) + " is not in the result");
}

std::string SqlReader::GetName(int column) const {
  if (!stmt_ || column < 0 || column >= sqlite3_column_count(stmt_))
    throw SqlError("column " + std::to_string(column) + " is not in the result");
  return sqlite3_column_name(stmt_, column);
}

bool SqlReader::IsDBNull(int column) const {
  CheckColumn(column);
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string SqlReader::GetString(int column) const {
  CheckColumn(column);
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (!text) return "";
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool SqlReader::TryGetInt64(int column, int64_t& out) const {
  CheckColumn(column);
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return false;
  out = sqlite3_column_int64(stmt_, column);
  return true;
}

int64_t SqlReader::GetInt64(int column) const {
  CheckColumn(column);
  return sqlite3_column_int64(stmt_, column);
}

void SqlReader::Close() {
  if (!stmt_) return;
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  onRow_ = firstPending_ = false;
}

// ---- SqliteHelper: lifecycle ----

SqliteHelper* SqliteHelper::Instance() { return eng::World::Current().Single<HelperSlot>().instance; }

void SqliteHelper::Awake() {
  world().Single<HelperSlot>().instance = this;
  const std::string& dir = world().dataPath();
  std::string path = dir.empty() ? std::string(kFileName) : dir + "/" + kFileName;
  if (!eng::FileExists(path)) {
    // A fresh install: start from the database packaged with the game. This build ships none,
    // so the file starts empty and the game database makes its tables.
    auto packaged = world().resources().LoadText(kFileName);
    std::string bytes = packaged ? *packaged : std::string();
    std::string error;
    if (eng::WriteFileDurably(path, bytes, &error))
      eng::LogDebug("sql db size ", bytes.size());
    else
      eng::Log("sql db copy failed: ", error);
  }
  OpenSQLite("Data Source =" + path + ";Pooling=False");
}

void SqliteHelper::OnDestroy() {
  if (dbConnection) CloseSqlConnection();
  auto& slot = world().Single<HelperSlot>();
  if (slot.instance == this) slot.instance = nullptr;
}

sqlite3* SqliteHelper::OpenChecked(const std::string& path, bool readOnly, std::string& error, bool& corrupt) {
  corrupt = false;
  error.clear();
  sqlite3* db = nullptr;
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    corrupt = IsCorruptCode(rc);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  // SQLite reads the file lazily: check it now, so that a file that is not a database (or a
  // truncated one) is found before the game writes anything.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  std::string verdict;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      auto* t = sqlite3_column_text(check, 0);
      verdict = t ? reinterpret_cast<const char*>(t) : "";
      rc = SQLITE_OK;
    }
  }
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    corrupt = IsCorruptCode(sqlite3_extended_errcode(db)) || IsCorruptCode(rc);
  } else if (verdict != "ok") {
    error = "integrity check: " + verdict;
    corrupt = true;
  }
  sqlite3_finalize(check);
  if (!error.empty()) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  if (!readOnly) {
    // A write-ahead log: a commit is one append to the log and one flush of it, where a rollback
    // journal flushes the journal twice, the file and the folder. A commit is still atomic under
    // a kill and durable once it returns (synchronous FULL). Where the log cannot be used (no
    // shared memory) SQLite keeps its rollback journal, which is just as safe.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  }
  return db;
}

void SqliteHelper::SetCorruptFileAside(const std::string& path, const std::string& why) {
  std::string stamp = eng::FileStamp(world().clock().Now());
  std::string kept = eng::MoveAside(path, stamp);
  // A rollback journal or write-ahead log of the old file must not be applied to the new one.
  // A log that only this run's look at the broken file made holds nothing and goes.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    if (kept.empty() || !eng::FileExists(path + suffix)) continue;
    bool found = std::find(sidecarsFound_.begin(), sidecarsFound_.end(), suffix) != sidecarsFound_.end();
    if (found || !lookedOnly_)
      eng::MoveAside(path + suffix, stamp);
    else
      std::remove((path + suffix).c_str());
  }
  if (kept.empty())
    eng::Log("OpenSQLite Error ", path, " is not a readable database (", why, ") and could not be set aside");
  else
    eng::Log("OpenSQLite: ", path, " is not a readable database (", why, "); kept as ", kept,
             ", starting a fresh database");
}

void SqliteHelper::OpenSQLite(const std::string& conStr) {
  // "Data Source =<path>;Pooling=False": the path runs to the first ";" (SQLite has no pooling).
  const std::string key = "Data Source =";
  std::string path;
  if (conStr.compare(0, key.size(), key) == 0) path = conStr.substr(key.size(), conStr.find(';') - key.size());
  if (path.empty()) {
    eng::Log("OpenSQLite Error no data source in the connection string");
    return;
  }
  if (dbConnection) CloseSqlConnection();
  _dbPath = path;
  sidecarsFound_.clear();
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    if (eng::FileExists(path + suffix)) sidecarsFound_.push_back(suffix);
  lookedOnly_ = true;
  std::string error;
  bool corrupt = false;
  // First looks that cannot write, so that a file that is not a database is set aside exactly as
  // it was, with any journal beside it: its header, then SQLite's own check in read-only mode.
  // A read-only look that is refused for other reasons (a journal left by a kill, which needs
  // rolling back) leaves the file to the real open, which recovers it.
  if (!HasDatabaseHeader(path))
    SetCorruptFileAside(path, "file is not a database");
  else if (sqlite3* look = OpenChecked(path, true, error, corrupt))
    sqlite3_close_v2(look);
  else if (corrupt)
    SetCorruptFileAside(path, error);
  dbConnection = OpenChecked(path, false, error, corrupt);
  if (!dbConnection && corrupt) {
    SetCorruptFileAside(path, error);
    if (!eng::FileExists(path)) dbConnection = OpenChecked(path, false, error, corrupt);
  }
  if (!dbConnection) {
    eng::Log("OpenSQLite Error ", error);
    world().ReportSaveFailure("the database " + path + " cannot be opened (" + error + ")");
  }
  lookedOnly_ = false;  // from here on the game has written to the file and its log
}

void SqliteHelper::ReplaceDatabase(const std::string& why) {
  if (_dbPath.empty()) return;
  std::string path = _dbPath;
  if (dbConnection) {
    dbReader.reset();
    sqlite3_close_v2(dbConnection);
    dbConnection = nullptr;
  }
  SetCorruptFileAside(path, why);
  if (eng::FileExists(path)) {
    eng::Log("OpenSQLite Error ", path, " could not be set aside; the game goes on without a database");
    world().ReportSaveFailure("the database " + path + " cannot be replaced");
    return;
  }
  std::string error;
  bool corrupt = false;
  dbConnection = OpenChecked(path, false, error, corrupt);
  if (!dbConnection) {
    eng::Log("OpenSQLite Error ", error);
    world().ReportSaveFailure("the database " + path + " cannot be opened (" + error + ")");
  }
}

void SqliteHelper::CloseSqlConnection() {
  dbReader.reset();
  dbCommand.clear();
  // close_v2: a reader still held by a caller keeps its statement until it goes away.
  if (dbConnection) sqlite3_close_v2(dbConnection);
  dbConnection = nullptr;
  eng::LogDebug("Disconnected from db.");
}

// ---- running statements ----

std::shared_ptr<SqlReader> SqliteHelper::ExecuteQuery(const std::string& sqlQuery,
                                                      const std::vector<std::string>& bound) {
  SqlStatement s(sqlQuery);
  for (const std::string& text : bound) s.bindings.push_back(SqlBinding{.text = text});
  return Execute(s);
}

std::shared_ptr<SqlReader> SqliteHelper::Execute(const SqlStatement& s) {
  eng::LogDebug("sql connect status ", dbConnection ? "Open" : "Closed");
  if (!dbConnection) return nullptr;
  dbReader.reset();  // the previous statement's reader, unless a caller still holds it
  dbCommand = s.shown;
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(dbConnection, s.sql.c_str(), static_cast<int>(s.sql.size()), &stmt, &tail) != SQLITE_OK)
    throw SqlError(sqlite3_errmsg(dbConnection), sqlite3_extended_errcode(dbConnection));
  if (!stmt) throw SqlError("the statement is empty");
  // One statement per call: anything after the first would silently not run.
  for (; tail && *tail; ++tail)
    if (*tail != ' ' && *tail != '\n' && *tail != '\t' && *tail != '\r' && *tail != ';') {
      sqlite3_finalize(stmt);
      throw SqlError("more than one statement in: " + s.shown);
    }
  if (static_cast<int>(s.bindings.size()) != sqlite3_bind_parameter_count(stmt)) {
    sqlite3_finalize(stmt);
    throw SqlError("the statement has " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                   " placeholders but " + std::to_string(s.bindings.size()) + " bound values");
  }
  for (size_t i = 0; i < s.bindings.size(); ++i) {
    const SqlBinding& b = s.bindings[i];
    int at = static_cast<int>(i) + 1, rc = SQLITE_OK;
    switch (b.kind) {
      case SqlBinding::kNull: rc = sqlite3_bind_null(stmt, at); break;
      case SqlBinding::kInteger: rc = sqlite3_bind_int64(stmt, at, b.integer); break;
      case SqlBinding::kReal: rc = sqlite3_bind_double(stmt, at, b.real); break;
      case SqlBinding::kText: {
        std::string text = eng::ToValidUtf8(b.text);
        rc = sqlite3_bind_text(stmt, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
    }
    if (rc != SQLITE_OK) {
      std::string msg = sqlite3_errmsg(dbConnection);
      sqlite3_finalize(stmt);
      throw SqlError(msg);
    }
  }
  dbReader = std::make_shared<SqlReader>(stmt, dbConnection);
  return dbReader;
}

void SqliteHelper::RunAndClose(const std::string& sql, const std::vector<std::string>& bound) {
  SqlStatement s(sql);
  for (const std::string& text : bound) s.bindings.push_back(SqlBinding{.text = text});
  RunAndClose(s);
}

void SqliteHelper::RunAndClose(const SqlStatement& s) {
  try {
    if (auto r = Execute(s)) r->Close();
  } catch (const SqlError& e) {
    // A file that cannot take the write: the game plays on unsaved and says so once. Any other
    // error is a fault of the statement and goes to the caller.
    if (!IsSaveError(e.code())) throw;
    // The first failure is the one line that says saves are off; later ones name their statement.
    if (world().saveFailed()) eng::Log("sql write failed: ", e.what(), " in: ", s.shown);
    CountSaveError(e.what());
  }
}

void SqliteHelper::CountSaveError(const std::string& what) {
  ++saveErrors_;
  world().ReportSaveFailure("the database " + _dbPath + " cannot be written (" + what + ")");
}

// ---- statement builders ----

void SqliteHelper::CreateTable(const std::string& tabName, const std::vector<std::string>& col,
                               const std::vector<std::string>& colType, const std::vector<std::string>& Constraint) {
  if (col.size() != colType.size()) throw SqlError("columns.Length != colType.Length");
  if (col.size() != Constraint.size()) throw SqlError("columns.Length != Constraint.Length");
  if (col.empty()) throw SqlError("a table needs at least one column");
  // The first column carries its type only.
  std::string sql = "CREATE TABLE " + tabName + " (" + col[0] + " " + colType[0];
  for (size_t i = 1; i < col.size(); ++i) sql += ", " + col[i] + " " + colType[i] + " " + Constraint[i];
  sql += ")";
  RunAndClose(sql);
}

std::shared_ptr<SqlReader> SqliteHelper::ExistTable(const std::string& tableName) {
  SqlStatement s("SELECT count(*) FROM sqlite_master WHERE type= 'table' AND name= ");
  s.AddText(tableName);
  return Execute(s);
}

void SqliteHelper::InsertInto(const std::string& tableName, const std::vector<SqlValue>& values) {
  if (values.empty()) throw SqlError("no values to insert");
  SqlStatement s("INSERT INTO " + tableName + " VALUES (");
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s += ", ";
    s.Add(values[i]);
  }
  s += ")";
  RunAndClose(s);
}

void SqliteHelper::InsertIntoSpecific(const std::string& tableName, const std::vector<std::string>& cols,
                                      const std::vector<SqlValue>& values) {
  if (cols.size() != values.size()) throw SqlError("columns.Length != values.Length");
  if (cols.empty()) throw SqlError("no values to insert");
  SqlStatement s("INSERT INTO " + tableName + "(" + cols[0]);
  for (size_t i = 1; i < cols.size(); ++i) s += ", " + cols[i];
  s += ") VALUES (";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s += ", ";
    s.Add(values[i]);
  }
  s += ")";
  RunAndClose(s);
}

std::shared_ptr<SqlReader> SqliteHelper::ReadFullTable(const std::string& tableName) {
  return ExecuteQuery("SELECT * FROM " + tableName);
}

std::shared_ptr<SqlReader> SqliteHelper::ReadAllTables() {
  return ExecuteQuery("SELECT name FROM sqlite_master where type='table' order by name");
}

std::shared_ptr<SqlReader> SqliteHelper::ReadData(const std::string& tableName, const std::string& ID,
                                                  const std::string& col) {
  SqlStatement s("SELECT " + col + " FROM " + tableName + " where ID = ");
  s.Add(ID);
  return Execute(s);
}

std::shared_ptr<SqlReader> SqliteHelper::ReadSpecificData(const std::string& tableName, const std::string& selectkey,
                                                          const std::string& selectvalue) {
  SqlStatement s("SELECT * FROM " + tableName + " where " + selectkey + " = ");
  s.Add(selectvalue);
  s += " ";
  return Execute(s);
}

std::shared_ptr<SqlReader> SqliteHelper::ReadRankInfoDesc(const std::string& rankNum, const std::string& tableName,
                                                          const std::string& rank) {
  SqlStatement s("select * from " + tableName + " order by " + rank + " desc LIMIT 1 OFFSET ");
  s.Add(rankNum);
  return Execute(s);
}

std::shared_ptr<SqlReader> SqliteHelper::ReadSpecificDataDesc(const std::string& tableName, const std::string& rank,
                                                              const std::string& selectkey,
                                                              const std::string& selectvalue) {
  SqlStatement s("SELECT *,(SELECT COUNT(*) FROM " + tableName + " where " + rank + " >= t2." + rank +
                 ") AS rowNum FROM " + tableName + " AS t2 where t2." + selectkey + " = ");
  s.Add(selectvalue);
  return Execute(s);
}

bool SqliteHelper::ExistItem(const std::string& tableName, const std::string& itemName, const std::string& itemValue) {
  SqlStatement s("select * from " + tableName + " where " + itemName + " = ");
  s.Add(itemValue);
  auto r = Execute(s);
  if (!r) return false;
  bool found = r->HasRows();
  r->Close();
  return found;
}

void SqliteHelper::UpdateInfo(const std::string& tableName, const std::string& ID, const std::vector<std::string>& cols,
                              const std::vector<SqlValue>& colsvalues) {
  if (cols.size() != colsvalues.size()) throw SqlError("columns.Length != values.Length");
  if (colsvalues.empty()) throw SqlError("no values to write");
  if (ExistItem(tableName, "ID", ID)) {
    SqlStatement s("UPDATE " + tableName + " SET " + cols[0] + " = ");
    s.Add(colsvalues[0]);
    for (size_t i = 1; i < colsvalues.size(); ++i) {
      s += ", " + cols[i] + " =";
      s.Add(colsvalues[i]);
    }
    s += " WHERE ID = ";
    s.Add(ID);
    RunAndClose(s);
  } else {
    std::vector<std::string> allCols{"ID"};
    allCols.insert(allCols.end(), cols.begin(), cols.end());
    std::vector<SqlValue> allValues{ID};
    allValues.insert(allValues.end(), colsvalues.begin(), colsvalues.end());
    InsertIntoSpecific(tableName, allCols, allValues);
  }
}

void SqliteHelper::Delete(const std::string& tableName, const std::vector<std::string>& cols,
                          const std::vector<SqlValue>& colsvalues) {
  if (cols.size() != colsvalues.size()) throw SqlError("columns.Length != values.Length");
  if (cols.empty()) throw SqlError("no condition for the delete");
  SqlStatement s("DELETE FROM " + tableName + " WHERE " + cols[0] + " = ");
  s.Add(colsvalues[0]);
  for (size_t i = 1; i < cols.size(); ++i) {
    s += " or " + cols[i] + " = ";
    s.Add(colsvalues[i]);
  }
  RunAndClose(s);
}

void SqliteHelper::Delete(const std::string& tableName) { RunAndClose("DROP TABLE " + tableName); }

// ---- transactions ----

SqlTransaction::SqlTransaction(SqliteHelper& helper) : helper_(helper) {
  if (!helper_.IsOpen()) return;
  outermost_ = sqlite3_get_autocommit(helper_.connection()) != 0;
  helper_.ExecuteQuery("SAVEPOINT fernlock")->Close();
  open_ = true;
}

bool SqlTransaction::Commit() {
  if (!open_) return true;
  open_ = false;
  try {
    helper_.ExecuteQuery("RELEASE fernlock")->Close();
    return true;
  } catch (const SqlError& e) {
    if (!IsSaveError(e.code())) throw;
    eng::Log("sql commit failed: ", e.what());
    helper_.CountSaveError(e.what());
  }
  // A commit that could not be written may leave the transaction open: none of it is kept.
  if (outermost_ && helper_.IsOpen() && !sqlite3_get_autocommit(helper_.connection()))
    sqlite3_exec(helper_.connection(), "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

void SqlTransaction::Rollback() {
  if (!open_ || !helper_.IsOpen()) return;
  open_ = false;
  try {
    helper_.ExecuteQuery("ROLLBACK TO fernlock")->Close();
    helper_.ExecuteQuery("RELEASE fernlock")->Close();
  } catch (const SqlError& e) {
    // SQLite may have rolled the whole transaction back itself after a failed write.
    eng::Log("rollback failed: ", e.what());
    if (outermost_ && !sqlite3_get_autocommit(helper_.connection()))
      sqlite3_exec(helper_.connection(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

SqlTransaction::~SqlTransaction() { Rollback(); }

}  // namespace Varnok

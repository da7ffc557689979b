/*
 * Makes game worlds on a folder the caller owns, and runs SQL straight on a database file through
 * a connection opened and closed within the call. Both query functions share one helper and differ
 * only in the open flags.
 */
#include "support/DataFolder.h"

#include <sqlite3.h>

#include <stdexcept>

#include "game/Game.h"
#include "support/TestWorld.h"

namespace testing_support {

std::unique_ptr<eng::World> MakeGameWorld(const std::string& dataDir, bool start, uint64_t seed,
                                          const std::string& clock) {
  // A start reads the catalogue's index itself, as the game's start does.
  auto world = NewGameWorld({.seed = seed, .indexed = !start, .clock = clock}, dataDir);
  if (start) {
    Varnok::StartGame(*world);
    world->Frame(1.0f / 60);
  }
  return world;
}

namespace {

std::vector<std::string> RunOnFile(const std::string& dbFile, const std::string& sql, int openFlags) {
  sqlite3* db = nullptr;
  // SQLite can hand back a handle even when opening fails, so it is closed on this path too.
  if (sqlite3_open_v2(dbFile.c_str(), &db, openFlags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + dbFile);
  }
  std::vector<std::string> rows;
  char* err = nullptr;
  auto collect = [](void* out, int n, char** values, char**) {
    std::string row;
    // A NULL column arrives as a null pointer, which std::string cannot take. The row (1, NULL, a)
    // becomes "1|NULL|a".
    for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
    static_cast<std::vector<std::string>*>(out)->push_back(row);
    return 0;
  };
  int rc = sqlite3_exec(db, sql.c_str(), collect, &rows, &err);
  // Copied before the free below, as the exception needs the text afterwards.
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + msg);
  return rows;
}

}  // namespace

// Neither this nor ExecFile passes the create flag, so a missing file throws instead of appearing
// empty.
std::vector<std::string> QueryFile(const std::string& dbFile, const std::string& sql) {
  return RunOnFile(dbFile, sql, SQLITE_OPEN_READONLY);
}

std::vector<std::string> ExecFile(const std::string& dbFile, const std::string& sql) {
  return RunOnFile(dbFile, sql, SQLITE_OPEN_READWRITE);
}

}  // namespace testing_support

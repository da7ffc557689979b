// Worlds on a data folder that outlives them, so that a test can start the game, throw the world
// away and start again on the same files; and direct reads of the database file.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace testing_support {

// A world with the game's content and components on `dataDir`. With `start`, the first scene is
// loaded, so the start-up sequence runs (SqliteHelper opens the database, the tables are made).
// The local clock starts at `clock` ("YYYY-MM-DD HH:MM:SS").
std::unique_ptr<eng::World> MakeGameWorld(const std::string& dataDir, bool start, uint64_t seed = 7,
                                          const std::string& clock = "2026-05-01 10:00:00");

// Every row of a query on a database file, each row's columns joined with "|", read with a
// connection of its own.
std::vector<std::string> QueryFile(const std::string& dbFile, const std::string& sql);
// The same with a connection that may write: for statements that change the file.
std::vector<std::string> ExecFile(const std::string& dbFile, const std::string& sql);

}  // namespace testing_support

// Shared fixtures: a fresh world on a temporary data directory, with the game's components
// registered, and helpers to write small content folders.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace testing_support {

// A directory that is removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Writes `text` to path()/rel, making folders as needed; returns the full path.
  std::string Write(const std::string& rel, const std::string& text) const;

 private:
  std::string path_;
};

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadWhole(const std::string& path);

// Collects the log lines written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(const std::string& text) const;

 private:
  std::vector<std::string> lines_;
  eng::LogSink previous_;
};

struct WorldOptions {
  bool gameContent = true;                 // the game's own assets as content roots
  std::vector<std::string> extraRoots;     // searched before the game's content
  uint64_t seed = 7;
  bool indexed = true;  // the catalogue's index read at once, as the game's start does early on
  std::string clock;    // where the local clock starts ("YYYY-MM-DD HH:MM:SS"); empty: the world's own
};

// A world with the game's content roots (as `o` asks) and components on `dataDir`, the privacy
// dialog answered as by a player who agreed to ads long ago.
std::unique_ptr<eng::World> NewGameWorld(const WorldOptions& o, const std::string& dataDir);

// A world with the game's components registered and a temporary data directory.
class TestWorld {
 public:
  explicit TestWorld(WorldOptions o = {});
  eng::World& operator*() { return *world; }
  eng::World* operator->() { return world.get(); }
  TempDir data;
  std::unique_ptr<eng::World> world;
};

// Starts the whole game and runs it past the loading screen to the home screen, closing the
// help page a first start opens.
void StartAtHome(eng::World& w);

// Runs frames of 1/60 s for `seconds` of real time.
void RunSeconds(eng::World& w, float seconds);

}  // namespace testing_support

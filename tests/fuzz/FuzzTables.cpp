// The configuration tables' readers on any text: the first byte picks the table, the rest is its
// file (the other tables are the shipped ones). Reading ends in the tables or in an error naming
// the file, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ConfigMgr.h"
#include "game/Game.h"
#include "game/board/LevelConfig.h"
#include "game/core/ConfigRead.h"

namespace {
const char* kTables[] = {"LevelInfo", "BlockName", "Mission", "Luck", "Skin", "Accessories"};

struct Setup {
  std::string root;
  std::unique_ptr<eng::World> world;
  Setup() {
    root = (std::filesystem::temp_directory_path() / ("fernlock-fuzz-tables-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(root + "/builtin/Json");
    eng::WorldConfig cfg;
    cfg.assetRoots = {root};  // searched first: the file under test hides the shipped one
    for (auto& r : Varnok::DefaultAssetRoots()) cfg.assetRoots.push_back(r);
    world = std::make_unique<eng::World>(cfg);
    eng::SetLogSink([](std::string_view) {});
  }
  ~Setup() { std::filesystem::remove_all(root); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size == 0) return 0;
  const char* table = kTables[data[0] % (sizeof kTables / sizeof *kTables)];
  for (const char* t : kTables) std::filesystem::remove(setup.root + "/builtin/Json/" + t + ".json");
  {
    std::ofstream out(setup.root + "/builtin/Json/" + table + ".json", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  try {
    Varnok::ConfigMgr::InitConfigs();
  } catch (const Varnok::ConfigError& e) {
    // A refused file is named in the message.
    if (std::string(e.what()).find(table) == std::string::npos) __builtin_trap();
  }
  return 0;
}

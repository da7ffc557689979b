// A world with the game's content and components, an asset loader and a scheduler, on a
// temporary data folder: the common ground of the benchmarks.
#pragma once
#include <filesystem>
#include <memory>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/Game.h"
#include "game/core/AddrMgr.h"
#include "game/core/Scheduler.h"

namespace bench_support {

struct BenchWorld {
  BenchWorld() {
    eng::WorldConfig cfg;
    cfg.assetRoots = Varnok::DefaultAssetRoots();
    cfg.dataDir = std::filesystem::temp_directory_path().string();
    world = std::make_unique<eng::World>(cfg);
    Varnok::RegisterComponents(world->registry());
    world->catalogue().InitializeAsync();
    eng::Node* systems = world->CreateNode("Systems");
    systems->AddComponent<Varnok::AddrMgr>();
    scheduler = systems->AddComponent<Varnok::Scheduler>();
  }
  std::unique_ptr<eng::World> world;
  Varnok::Scheduler* scheduler = nullptr;
};

}  // namespace bench_support

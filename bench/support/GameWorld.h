// The whole game started headless on a fresh data folder of its own (removed afterwards).
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "game/Game.h"
#include "game/core/MapNode.h"

namespace bench_support {

struct GameWorld {
  // With `screens` false the scene root opens no loading screen: the benchmark builds its own
  // board.
  explicit GameWorld(bool screens) {
    dir = std::filesystem::temp_directory_path() / ("fernlock-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    eng::WorldConfig cfg;
    cfg.assetRoots = Varnok::DefaultAssetRoots();
    cfg.dataDir = dir.string();
    world = std::make_unique<eng::World>(cfg);
    Varnok::RegisterComponents(world->registry());
    // As a player who agreed to ads long ago: the privacy dialog is not part of these checks.
    eng::AdService::Of(*world).SetConsentOverride(eng::PrivacyConsent::granted);
    Varnok::MapNode::SetOpensLoadUI(screens);
    Varnok::StartGame(*world);
    world->Frame(1 / 60.f);
  }
  ~GameWorld() {
    world.reset();
    std::filesystem::remove_all(dir);
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world->Frame(1 / 60.f);
  }
  std::filesystem::path dir;
  std::unique_ptr<eng::World> world;
};

}  // namespace bench_support

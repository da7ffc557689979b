// The whole game started headless on a fresh data folder of its own (removed afterwards).
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "game/Game.h"
#include "engine/scene/Node.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/MapNode.h"
#include "game/core/UIMgr.h"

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
  // Past the loading screen to the home screen, with the help pages of a first start closed.
  void RunToHome() {
    Run(5.5f);
    auto& ui = Varnok::UIMgr::Instance();
    while (auto* help = ui.GetUI<Varnok::BaseUI>(Varnok::EnumsUI::HelpUI)) help->CloseSelf();
  }
  // Every node of the scene, for benchmarks that count the nodes an action makes.
  size_t CountNodes() const {
    size_t n = 0;
    std::vector<const eng::Node*> stack;
    for (size_t i = 0; i < world->rootCount(); ++i) stack.push_back(world->GetRoot(i));
    while (!stack.empty()) {
      const eng::Node* x = stack.back();
      stack.pop_back();
      ++n;
      for (size_t i = 0; i < x->childCount(); ++i) stack.push_back(x->GetChild(i));
    }
    return n;
  }
  std::filesystem::path dir;
  std::unique_ptr<eng::World> world;
};

// Steps the character left, then back right, one step every 50 frames: called once before each
// frame. The first step each way visits tiles for the first time, which makes the pooled digits,
// batches and task slots their new neighbours need; after kWarmFrames the frames are warm.
class LeftAndRight {
 public:
  static constexpr int kWarmFrames = 100;
  void operator()() {
    if (frame_++ % 50 != 0) return;
    auto& rm = Varnok::RoleMgr::Instance();
    rm.RoleMoveX(left_, rm.GetMyRole());
    left_ = !left_;
  }

 private:
  int frame_ = 0;
  bool left_ = true;
};

// The endless 30 x 20 board with every digit shown, the dog on it and the camera following it;
// `walking` starts the dog running up the board.
inline void ShowWholeEndlessBoard(bool walking) {
  Varnok::InfiniteChanllenge::Instance().GenBlockMap();
  auto& rm = Varnok::RoleMgr::Instance();
  rm.InitRoles("Dog", true);
  auto& bm = Varnok::BlockMgr::Instance();
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 20; ++c) bm.updateCertainBlock(r, c);
  if (walking) rm.GetMyRole()->PlayWalk(Varnok::roleDir::up);
  if (auto* cam = Varnok::CameraMgr::Instance()) cam->FollowRole();
}

}  // namespace bench_support

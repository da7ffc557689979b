// A frame of play on the largest level with the HUD open, headless: CPU per frame and heap
// allocations per frame in steady play; and the level change end to end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/World.h"
#include "game/Game.h"
#include "engine/render/RenderList.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/characters/CameraMgr.h"
#include "game/board/LevelConfig.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/SimpleStorage.h"
#include "game/screens/UIMgr.h"
#include "support/AllocCounter.h"
#include "support/GameWorld.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// The game from launch to the HUD on the largest level.
struct Playing : bench_support::GameWorld {
  Playing() : GameWorld(true) {
    RunToHome();
    auto& ui = Varnok::UIMgr::Instance();
    Varnok::SimpleStorage::Instance().SetString(Varnok::prefName::curLevel,
                                                std::to_string(Varnok::LevelConfig::GetMaxLv()));
    Varnok::BlockMgr::Instance().Restart();
    Varnok::RoleMgr::Instance().Restart(true, true);
    ui.GetUI<Varnok::PreviewUI>(Varnok::EnumsUI::PreviewUI)->ClickBg();
    Run(1.0f);
  }
};

void BM_SteadyPlayFrame(benchmark::State& state) {
  Playing p;
  p.Run(1.0f);  // every pool and list at its working size
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) p.world->Frame(kStep);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["board_tiles"] = Varnok::BlockMgr::Instance().GetMatrixLen(true) *
                                  Varnok::BlockMgr::Instance().GetMatrixLen(false);
}
BENCHMARK(BM_SteadyPlayFrame);

// The window path's CPU half of a playing frame: the frame, the render lists built and the
// fingerprint that decides whether it is drawn. Warm, it allocates nothing.
void BM_WindowPathFrame(benchmark::State& state) {
  Playing p;
  eng::RenderListBuilder builder;
  eng::RenderFrame frame;
  uint64_t print = 0;
  p.world->AddSystem(eng::Phase::Render, [&](float) {
    builder.Build(*p.world, 9.0f / 16, frame);
    print ^= frame.Fingerprint();
  });
  p.Run(1.0f);
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) p.world->Frame(kStep);
  benchmark::DoNotOptimize(print);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["drawCalls"] = frame.Stats().drawCalls;
}
BENCHMARK(BM_WindowPathFrame);

// A step left and back right, over and over: each step's frames, tweens and reveals.
void BM_SteppingFrame(benchmark::State& state) {
  Playing p;
  auto& rm = Varnok::RoleMgr::Instance();
  bool left = true;
  int frame = 0;
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) {
    if (frame++ % 50 == 0) {
      rm.RoleMoveX(left, rm.GetMyRole());
      left = !left;
    }
    p.world->Frame(kStep);
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteppingFrame);

// The level change after a win, from the stored level's advance to the camera back down.
void BM_LevelChange(benchmark::State& state) {
  Playing p;
  auto& prefs = Varnok::SimpleStorage::Instance();
  auto& bm = Varnok::BlockMgr::Instance();
  prefs.SetString(Varnok::prefName::curLevel, "1");
  bm.Restart();
  Varnok::RoleMgr::Instance().Restart(true, true);
  for (int warm = 0; warm < 2; ++warm) {
    prefs.SetString(Varnok::prefName::curLevel, "1");
    bm.curLv = "1";
    bm.Next();
    p.Run(3.0f);
  }
  long long allocs = 0;
  for (auto _ : state) {
    prefs.SetString(Varnok::prefName::curLevel, "1");
    bm.Restart();
    long long before = bench_support::g_allocations.load();
    bench_support::TraceAllocations(true);
    bm.Next();
    p.Run(3.0f);
    bench_support::TraceAllocations(false);
    allocs += bench_support::g_allocations.load() - before;
  }
  state.counters["allocs_per_change"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelChange)->Iterations(5);

// The endless board with every digit shown and the character running: what a frame costs the
// CPU in game and engine update plus building the render lists, and the draw calls and
// triangles it hands the GPU.
void BM_EndlessBoardFrame(benchmark::State& state) {
  bench_support::GameWorld g(false);
  Varnok::InfiniteChanllenge::Instance().GenBlockMap();
  auto& rm = Varnok::RoleMgr::Instance();
  rm.InitRoles("Dog", true);
  auto& bm = Varnok::BlockMgr::Instance();
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 20; ++c) bm.updateCertainBlock(r, c);
  rm.GetMyRole()->PlayWalk(Varnok::roleDir::up);
  if (auto* cam = Varnok::CameraMgr::Instance()) cam->FollowRole();
  eng::RenderListBuilder builder;
  eng::RenderFrame frame;
  g.world->AddSystem(eng::Phase::Render, [&](float) { builder.Build(*g.world, 9.0f / 16, frame); });
  g.Run(0.5f);
  for (auto _ : state) g.world->Frame(kStep);
  eng::FrameStats s = frame.Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["instances"] = s.instances;
}
BENCHMARK(BM_EndlessBoardFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

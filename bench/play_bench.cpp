// A frame of play on the largest level with the HUD open, headless: CPU per frame and heap
// allocations per frame in steady play; the level change end to end; and the explosion and the
// confetti, with the most draw calls of their frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "engine/anim/ParticleBurst.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/Game.h"
#include "engine/frame/RenderList.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/characters/CameraMgr.h"
#include "game/board/LevelConfig.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/Consts.h"
#include "game/core/ObjPool.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/SimpleStorage.h"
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
  bench_support::LeftAndRight steps;
  auto step = [&] {
    steps();
    p.world->Frame(kStep);
  };
  for (int i = 0; i < bench_support::LeftAndRight::kWarmFrames; ++i) step();
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) step();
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
  bench_support::ShowWholeEndlessBoard(true);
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

// The effects on the endless board: an explosion over the character's tile, shown again every
// 1.5 s as the pool shows it (its animator and its bursts of debris, sparks and dust start over),
// each frame's lists built and compared with the last as in the window. The most draw calls and
// triangles of any frame, and heap allocations per frame once warm.
void BM_ExplosionOnEndlessBoard(benchmark::State& state) {
  bench_support::GameWorld g(false);
  bench_support::ShowWholeEndlessBoard(false);
  auto& bm = Varnok::BlockMgr::Instance();
  eng::Node* boom = Varnok::ObjPool::Instance().PopItem(Varnok::EnumsAnim::Bomb);
  boom->SetParent(bm.GetBlock(0, 10)->GetTransform(), false);
  boom->SetLocalPosition({0, 0.45f, 0});
  eng::RenderListBuilder builder;
  eng::RenderFrame frame;
  eng::DamageTracker damage;  // as the window compares each frame with the last
  eng::FrameStats most;
  g.world->AddSystem(eng::Phase::Render, [&](float) {
    builder.Build(*g.world, 9.0f / 16, frame);
    damage.Compare(frame, 540, 960);
    eng::FrameStats s = frame.Stats();
    most.drawCalls = std::max(most.drawCalls, s.drawCalls);
    most.triangles = std::max(most.triangles, s.triangles);
  });
  int n = 0;
  auto step = [&] {
    if (++n % 90 == 0) {
      boom->SetActive(false);
      boom->SetActive(true);
    }
    g.world->Frame(kStep);
  };
  // Twenty seconds first, some thirteen explosions: every list the frames keep has taken the
  // largest size it needs.
  for (int warm = 0; warm < 1200; ++warm) step();
  long long allocs = 0;
  for (auto _ : state) {
    const long long before = bench_support::g_allocations.load();
    bench_support::TraceAllocations(true);
    step();
    bench_support::TraceAllocations(false);
    allocs += bench_support::g_allocations.load() - before;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.counters["mostDrawCalls"] = most.drawCalls;
  state.counters["mostTriangles"] = static_cast<double>(most.triangles);
}
BENCHMARK(BM_ExplosionOnEndlessBoard)->Unit(benchmark::kMillisecond);

// The arrival on the largest level: confetti under the goal's arch, thrown again every 2.5 s.
void BM_ConfettiAtTheGoal(benchmark::State& state) {
  Playing p;
  eng::Node* board = Varnok::BlockMgr::Instance().curMap;
  auto* confetti = board->Find("GoalArch/Confetti")->GetComponent<eng::ParticleBurst>();
  eng::RenderListBuilder builder;
  eng::RenderFrame frame;
  eng::FrameStats most;
  p.world->AddSystem(eng::Phase::Render, [&](float) {
    builder.Build(*p.world, 9.0f / 16, frame);
    eng::FrameStats s = frame.Stats();
    most.drawCalls = std::max(most.drawCalls, s.drawCalls);
    most.triangles = std::max(most.triangles, s.triangles);
  });
  int n = 0;
  auto step = [&] {
    if (n++ % 150 == 0) confetti->Play();
    p.world->Frame(kStep);
  };
  for (int warm = 0; warm < 300; ++warm) step();
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) step();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["mostDrawCalls"] = most.drawCalls;
  state.counters["mostTriangles"] = static_cast<double>(most.triangles);
}
BENCHMARK(BM_ConfettiAtTheGoal)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

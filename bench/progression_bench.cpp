// The lucky wheel and the missions screen over the home screen, headless: opening them again with
// their pools warm (the nodes and allocations an opening makes), and a frame of a spin (the time,
// and the heap allocations a turning frame makes beyond those of a frame at rest).
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/frame/RenderList.h"
#include "engine/scene/Node.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/SimpleStorage.h"
#include "game/progression/MissionUI.h"
#include "game/progression/Roulette.h"
#include "support/AllocCounter.h"
#include "support/GameWorld.h"

namespace {

struct Home : bench_support::GameWorld {
  Home() : GameWorld(true) {
    RunToHome();
    auto& ui = Varnok::UIMgr::Instance();
    home = ui.GetUI<Varnok::PreviewUI>(Varnok::EnumsUI::PreviewUI);
  }
  Varnok::Roulette* OpenWheel() {
    home->btnRoulette->Press();
    return Varnok::UIMgr::Instance().GetUI<Varnok::Roulette>(Varnok::EnumsUI::Roulette);
  }
  Varnok::PreviewUI* home = nullptr;
};

// The wheel opened from the home screen's button and closed again.
void BM_WheelOpen(benchmark::State& state) {
  Home h;
  if (!h.home || !h.OpenWheel()) {
    state.SkipWithError("the wheel did not open");
    return;
  }
  h.OpenWheel()->CloseSelf();  // the first opening made the screen; later ones reuse it
  size_t nodesBefore = h.CountNodes();
  for (auto _ : state) h.OpenWheel()->CloseSelf();
  state.counters["nodes_created"] = static_cast<double>(h.CountNodes()) - static_cast<double>(nodesBefore);
}
BENCHMARK(BM_WheelOpen)->Unit(benchmark::kMicrosecond);

// The missions screen opened from the home screen's button and closed again: the list of twelve
// missions is rebuilt at each opening.
void BM_MissionsOpen(benchmark::State& state) {
  Home h;
  auto open = [&h] {
    h.home->btnMission->Press();
    return Varnok::UIMgr::Instance().GetUI<Varnok::MissionUI>(Varnok::EnumsUI::MissionUI);
  };
  if (!h.home || !open()) {
    state.SkipWithError("the missions screen did not open");
    return;
  }
  open()->CloseSelf();
  h.world->Frame(1 / 60.f);  // rows given up by the last rebuild go at the frame's end
  size_t nodesBefore = h.CountNodes();
  long long allocsBefore = bench_support::g_allocations.load();
  for (auto _ : state) open()->CloseSelf();
  h.world->Frame(1 / 60.f);
  state.counters["nodes_created"] = static_cast<double>(h.CountNodes()) - static_cast<double>(nodesBefore);
  state.counters["allocs_per_open"] =
      static_cast<double>(bench_support::g_allocations.load() - allocsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MissionsOpen)->Unit(benchmark::kMicrosecond);

// One frame while the wheel turns (its lamps blinking, the home screen behind), render list
// included. A new spin starts
// whenever the last one ended, outside the measured frames.
void BM_WheelSpinFrame(benchmark::State& state) {
  Home h;
  Varnok::Roulette* wheel = h.home ? h.OpenWheel() : nullptr;
  if (!wheel) {
    state.SkipWithError("the wheel did not open");
    return;
  }
  // The render list is built every frame, as a window would draw it.
  eng::RenderListBuilder builder;
  eng::RenderFrame frame;
  h.world->AddSystem(eng::Phase::Render, [&](float) { builder.Build(*h.world, 9.0f / 16, frame); });
  auto& prefs = Varnok::SimpleStorage::Instance();
  auto spin = [&] {
    auto& ui = Varnok::UIMgr::Instance();
    while (auto* pop = ui.GetUI<Varnok::BaseUI>(Varnok::EnumsUI::Rewards)) pop->CloseSelf();
    prefs.SetInt(Varnok::prefName::drawTimes, 1000);  // free spins without end
    wheel->ClickStart();
    h.world->Frame(1 / 60.f);  // the tween's first step
  };
  // One whole spin first: its frames lay out the wheel's texts and size the lists they fill. Later
  // spins still meet a few letter pairs and glyphs for the first time (a new count of spins
  // left), which the font then keeps: about a hundred allocations in all, however long the run.
  spin();
  while (wheel->isRotating()) h.world->Frame(1 / 60.f);
  long long turningAllocs = 0, turningFrames = 0;
  for (auto _ : state) {
    if (!wheel->isRotating()) {
      state.PauseTiming();
      spin();
      state.ResumeTiming();
    }
    long long before = bench_support::g_allocations.load();
    h.world->Frame(1 / 60.f);
    if (wheel->isRotating()) {  // the frame that ends a spin announces the prize: not counted
      turningAllocs += bench_support::g_allocations.load() - before;
      ++turningFrames;
    }
  }
  state.counters["allocs_per_turning_frame"] =
      turningFrames ? static_cast<double>(turningAllocs) / static_cast<double>(turningFrames) : 0;
  state.counters["turning_frames"] = static_cast<double>(turningFrames);
}
BENCHMARK(BM_WheelSpinFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the wheel at rest: what drawing the open wheel costs without the turn.
void BM_WheelRestFrame(benchmark::State& state) {
  Home h;
  if (!h.home || !h.OpenWheel()) {
    state.SkipWithError("the wheel did not open");
    return;
  }
  eng::RenderListBuilder builder;
  eng::RenderFrame frame;
  h.world->AddSystem(eng::Phase::Render, [&](float) { builder.Build(*h.world, 9.0f / 16, frame); });
  h.Run(1.0f);  // the wheel's opening: its texts laid out, its lamps' first blinks
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) h.world->Frame(1 / 60.f);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WheelRestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

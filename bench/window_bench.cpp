// The window path's real frame under a display (Xvfb in the suite): the game's frame, the render
// lists, the damage comparison, the GL submission through the software or hardware driver and
// the swap. Reports per frame: heap allocations (0 once warm), the CPU time of the whole
// process (every driver thread included), the share of frames drawn, and the last drawn frame's
// draw calls and triangles.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/desktop/DesktopFrontEnd.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/board/LevelConfig.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/SimpleStorage.h"
#include "support/AllocCounter.h"
#include "support/GameWorld.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The game in a window of the default size.
struct Windowed : bench_support::GameWorld {
  eng::DesktopFrontEnd desktop;
  bool open = false;
  explicit Windowed(bool screens) : GameWorld(screens) {
    std::string error;
    open = desktop.Open(eng::DesktopOptions{}, error);
    if (open) desktop.Attach(*world);
    else std::fprintf(stderr, "window_bench: %s\n", error.c_str());
  }
};

// Runs the measured frames, `step` called before each, and reports the counters. Allocations
// are counted in the frames themselves, not in what `step` asks of the game. Each frame runs
// `seconds` of game time: a 60th, or at rest the longer step between the frames the window draws
// while only idles move.
template <class Step>
void Measure(benchmark::State& state, Windowed& w, Step step, float seconds = kStep) {
  long long allocs = 0;
  const double cpu = CpuSeconds();
  const int64_t drawn = w.desktop.drawnFrames();
  for (auto _ : state) {
    step();
    const long long before = bench_support::g_allocations.load();
    bench_support::TraceAllocations(true);
    w.world->Frame(seconds);
    bench_support::TraceAllocations(false);
    allocs += bench_support::g_allocations.load() - before;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
  state.counters["cpu_ms_per_frame"] = (CpuSeconds() - cpu) * 1e3 / n;
  state.counters["drawn_share"] = static_cast<double>(w.desktop.drawnFrames() - drawn) / n;
  state.counters["drawCalls"] = w.desktop.lastStats().drawCalls;
  state.counters["triangles"] = static_cast<double>(w.desktop.lastStats().triangles);
}

// The home screen at rest: only the character's idle moves.
void BM_WindowHomeAtRest(benchmark::State& state) {
  Windowed w(true);
  if (!w.open) return state.SkipWithError("no window");
  w.RunToHome();
  w.Run(1.0f);
  Measure(state, w, [] {});
}
BENCHMARK(BM_WindowHomeAtRest)->Unit(benchmark::kMillisecond);

// The board of the largest level, the character at its start (bench/side_by_side.sh's player).
void OnLargestLevel() {
  Varnok::SimpleStorage::Instance().SetString(Varnok::prefName::curLevel,
                                              std::to_string(Varnok::LevelConfig::GetMaxLv()));
  Varnok::BlockMgr::Instance().Restart();
  Varnok::RoleMgr::Instance().Restart(true, true);
}

// The outfit shop at rest on the largest level, as bench/side_by_side.sh measures it: the
// character over the shop's panel, the three characters of its list and the worn outfit's
// picture idle. Each frame runs the game time between two frames the window draws at rest.
void BM_WindowShopAtRest(benchmark::State& state) {
  Windowed w(true);
  if (!w.open) return state.SkipWithError("no window");
  w.RunToHome();
  OnLargestLevel();
  w.Run(1.0f);
  Varnok::UIMgr::Instance().GetUI<Varnok::PreviewUI>(Varnok::EnumsUI::PreviewUI)->btnDress->onClick.Invoke();
  w.Run(2.0f);
  Measure(state, w, [] {}, static_cast<float>(1 / w.world->activity().ambientRate()));
}
BENCHMARK(BM_WindowShopAtRest)->Unit(benchmark::kMillisecond);

// Play on the largest level: a step left or right every 50 frames, the camera following.
void BM_WindowPlayFrame(benchmark::State& state) {
  Windowed w(true);
  if (!w.open) return state.SkipWithError("no window");
  w.RunToHome();
  OnLargestLevel();
  Varnok::UIMgr::Instance().GetUI<Varnok::PreviewUI>(Varnok::EnumsUI::PreviewUI)->ClickBg();
  w.Run(2.0f);
  bench_support::LeftAndRight step;
  for (int i = 0; i < bench_support::LeftAndRight::kWarmFrames; ++i) {
    step();
    w.world->Frame(kStep);
  }
  Measure(state, w, step);
}
BENCHMARK(BM_WindowPlayFrame)->Unit(benchmark::kMillisecond);

// The endless 30 x 20 board with every digit shown and the character running up it: the draw
// calls and triangles a frame hands the GPU once culling has left out what the camera misses.
void BM_WindowEndlessFrame(benchmark::State& state) {
  Windowed w(false);
  if (!w.open) return state.SkipWithError("no window");
  bench_support::ShowWholeEndlessBoard(true);
  w.Run(0.5f);
  Measure(state, w, [] {});
}
BENCHMARK(BM_WindowEndlessFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::puts("window_bench: no display (run it under xvfb-run -a): nothing measured");
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

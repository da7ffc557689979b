// The scheduler and the event bus on warm pools: scheduling, running and broadcasting must
// allocate nothing; and the cost of one frame walk over 1000 scheduled tasks.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/Game.h"
#include "game/core/AddrMgr.h"
#include "game/core/EventMgr.h"
#include "game/core/Scheduler.h"
#include "game/core/UIMgr.h"
#include "support/AllocCounter.h"
#include "support/BenchWorld.h"

namespace {

using bench_support::BenchWorld;

void Report(benchmark::State& state, long long before, const char* name) {
  state.counters[name] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
}

// One cycle: schedule 16 one-shot tasks due at once, run the frame that runs them all.
void BM_ScheduleAndRun(benchmark::State& state) {
  BenchWorld bw;
  auto* s = bw.scheduler;
  long long ran = 0;
  auto cycle = [&] {
    for (int i = 0; i < 16; ++i) s->ScheduleOnce([&ran] { ++ran; }, 0.0f, nullptr);
    bw.world->Frame(1.0f / 60);
  };
  for (int warm = 0; warm < 4; ++warm) cycle();
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) cycle();
  Report(state, before, "allocs_per_cycle");
  benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_ScheduleAndRun);

// One frame walk over 1000 repeating tasks, of which none (arg 0) or all (arg 1) are due.
void BM_FrameWalk1000(benchmark::State& state) {
  BenchWorld bw;
  auto* s = bw.scheduler;
  long long ran = 0;
  float interval = state.range(0) ? 0.0f : 1e9f;
  for (int i = 0; i < 1000; ++i) s->Schedule([&ran] { ++ran; }, interval, -1);
  bw.world->Frame(1.0f / 60);
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) s->Update(1.0f / 60);
  Report(state, before, "allocs_per_walk");
  benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_FrameWalk1000)->Arg(0)->Arg(1);

// One broadcast to an open screen with four listeners, and to a closed one.
void BM_Broadcast(benchmark::State& state) {
  BenchWorld bw;
  auto& bus = Varnok::EventMgr::Instance();
  long long heard = 0;
  for (int i = 0; i < 4; ++i)
    bus.AddListener("UpdateGold", "Template", [&heard](const eng::Params& p) { heard += p[0].AsInt(); });
  bus.AddListener("UpdateGold", "HelpUI", [&heard](const eng::Params&) { ++heard; });
  Varnok::UIMgr::Instance().Open("Template");
  eng::Params gold{eng::Value(120)};
  bus.Broadcast("UpdateGold", gold);
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) bus.Broadcast("UpdateGold", gold);
  Report(state, before, "allocs_per_broadcast");
  benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_Broadcast);

}  // namespace

BENCHMARK_MAIN();

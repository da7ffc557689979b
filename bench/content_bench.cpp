// The content check that runs at every start (game/ContentCheck): every built-in screen
// template built without being woken and the outfit tables matched against the catalogue. The
// caches keep no template that nobody holds, so every iteration costs what a start pays: each
// file read and parsed, its tree built and thrown away. (The start holds the check's templates
// until its second frame: the benchmark steps past it first.)
#include <benchmark/benchmark.h>

#include "support/AllocCounter.h"
#include "support/GameWorld.h"
#include "game/ContentCheck.h"

namespace {

void BM_ContentCheck(benchmark::State& state) {
  bench_support::GameWorld g(false);
  g.Run(0.05f);
  Varnok::ContentCheck::Run(*g.world);
  long long allocsBefore = bench_support::g_allocations.load();
  for (auto _ : state) Varnok::ContentCheck::Run(*g.world);
  state.counters["allocs_per_check"] = static_cast<double>(bench_support::g_allocations.load() - allocsBefore) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(BM_ContentCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

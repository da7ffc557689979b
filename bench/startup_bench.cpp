// The whole start, headless, to the end of the first frame: the database, the tables, the content
// check, the scene root and the loading screen, as the headless runner's `startupMs` measures it.
// A first start opens an empty data folder each time (the database and its tables are made); a
// warm start opens the folder an earlier start left. Each iteration is one start and its world
// torn down (the teardown is not timed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "game/Game.h"
#include "game/core/MapNode.h"
#include "support/AllocCounter.h"

namespace {

std::unique_ptr<eng::World> Start(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);  // as the runner makes its data folder
  eng::WorldConfig cfg;
  cfg.assetRoots = Varnok::DefaultAssetRoots();
  cfg.dataDir = dir.string();
  cfg.headless = true;
  auto world = std::make_unique<eng::World>(cfg);
  Varnok::RegisterComponents(world->registry());
  eng::AdService::Of(*world).SetConsentOverride(eng::PrivacyConsent::granted);
  Varnok::MapNode::SetOpensLoadUI(true);
  Varnok::StartGame(*world);
  world->Frame(1 / 60.f);
  return world;
}

std::filesystem::path BenchDir(const char* kind) {
  return std::filesystem::temp_directory_path() / ("fernlock-start-" + std::string(kind) + "-" + std::to_string(::getpid()));
}

void Measure(benchmark::State& state, bool first) {
  std::filesystem::path dir = BenchDir(first ? "first" : "warm");
  std::filesystem::remove_all(dir);
  if (!first) Start(dir);  // the folder a warm start finds
  long long allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (first) std::filesystem::remove_all(dir);
    state.ResumeTiming();
    long long before = bench_support::g_allocations.load();
    auto world = Start(dir);
    allocs += bench_support::g_allocations.load() - before;
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.counters["allocs_per_start"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

void BM_FirstStart(benchmark::State& state) { Measure(state, true); }
void BM_WarmStart(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

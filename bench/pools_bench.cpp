// Warm pools: taking and returning scene objects and records must allocate nothing.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/Game.h"
#include "game/core/AddrMgr.h"
#include "game/core/BaseObj.h"
#include "game/core/ObjPool.h"
#include "support/AllocCounter.h"
#include "support/BenchWorld.h"
#include "game/core/MapNode.h"

namespace {

// Both benchmarks take a fixed batch of items from a shared pool, hold them all, then hand them
// all back. Warm-up batches run first so that the pools can grow, then the global allocation
// counter is read, and the timed loop repeats the same batch. The growth of the counter gives
// allocations per cycle.
class Tile : public Varnok::BaseObj {};
struct Record : Varnok::BaseData {
  int value = 0;
};

// The benchmark world plus the scene root, for the pool's parking node.
struct PoolWorld : bench_support::BenchWorld {
  PoolWorld() {
    Varnok::MapNode::SetOpensLoadUI(false);  // only the container nodes are needed
    eng::LoadHandle h;
    // The temporary that LoadTemplate returns lives until this statement ends, so the raw pointer
    // stays usable during Instantiate.
    world->Instantiate(world->catalogue().LoadTemplate("Map", h).get());
  }
};

// One cycle: take 64 tiles from the pool and return them all.
void BM_ObjPoolCycle(benchmark::State& state) {
  PoolWorld bw;
  auto& pool = Varnok::ObjPool::Instance();
  std::vector<Tile*> held;
  // Capacity for a full batch, which clear() keeps, so the vector itself adds nothing to the
  // count.
  held.reserve(64);
  for (int warm = 0; warm < 2; ++warm) {
    for (int i = 0; i < 64; ++i) held.push_back(pool.PopItem<Tile>("Cube"));
    for (Tile* t : held) pool.PushItem(t);
    held.clear();
  }
  // Read after the warm-up, so allocations that fill the pool are left out.
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) held.push_back(pool.PopItem<Tile>("Cube"));
    for (Tile* t : held) pool.PushItem(t);
    held.clear();
  }
  // An average: one stray allocation over 1000 cycles shows as 0.001, not zero.
  state.counters["allocs_per_cycle"] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
  // Inverted rate, elapsed time over items: 1000 cycles are 64000 items, so 0.00064 s gives 10 ns
  // each.
  state.counters["ns_per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * 64,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjPoolCycle);

void BM_DataMgrCycle(benchmark::State& state) {
  PoolWorld bw;
  auto& data = Varnok::DataMgr<Record>::Instance();
  std::vector<Record*> held;
  held.reserve(600);
  for (int i = 0; i < 600; ++i) held.push_back(data.PopData("BlockData"));
  // Returned only after all 600 are out, so the pool ends up stocked for a whole batch.
  for (Record* r : held) data.PushData("BlockData", r);
  held.clear();
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < 600; ++i) held.push_back(data.PopData("BlockData"));
    for (Record* r : held) data.PushData("BlockData", r);
    held.clear();
  }
  state.counters["allocs_per_cycle"] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["ns_per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * 600,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DataMgrCycle);

}  // namespace

BENCHMARK_MAIN();

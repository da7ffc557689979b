// Rebuilding boards with warm pools: no scene node is made and no tile record is allocated.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/Game.h"
#include "game/board/BlockMgr.h"
#include "game/core/MapNode.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/board/LevelConfig.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/persistence/SimpleStorage.h"
#include "support/AllocCounter.h"
#include "support/GameWorld.h"

namespace {

struct Game : bench_support::GameWorld {
  Game() : GameWorld(false) {}
};

// The level with the most tiles.
int LargestLevel() {
  int best = 1;
  float most = 0;
  for (int lv = 1; lv <= Varnok::LevelConfig::GetMaxLv(); ++lv) {
    float tiles = Varnok::LevelConfig::GetMatrixLen(lv, true) * Varnok::LevelConfig::GetMatrixLen(lv, false);
    if (tiles > most) most = tiles, best = lv;
  }
  return best;
}

// Restart of the largest level (after a fall: the same board again).
void BM_RestartLargestLevel(benchmark::State& state) {
  Game g;
  Varnok::SimpleStorage::Instance().SetString(Varnok::prefName::curLevel, std::to_string(LargestLevel()));
  auto& bm = Varnok::BlockMgr::Instance();
  bm.GenBlockMap();
  bm.Restart();  // warm
  size_t nodes = g.CountNodes();
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) bm.Restart();
  state.counters["allocs_per_rebuild"] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["nodes_made_per_rebuild"] =
      static_cast<double>(g.CountNodes() - nodes) / static_cast<double>(state.iterations());
  state.counters["tiles"] = bm.GetMatrixLen(true) * bm.GetMatrixLen(false);
}
BENCHMARK(BM_RestartLargestLevel);

void BM_RestartEndless(benchmark::State& state) {
  Game g;
  auto& inf = Varnok::InfiniteChanllenge::Instance();
  inf.GenBlockMap();
  inf.Restart();
  size_t nodes = g.CountNodes();
  long long before = bench_support::g_allocations.load();
  for (auto _ : state) inf.Restart();
  state.counters["allocs_per_rebuild"] =
      static_cast<double>(bench_support::g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["nodes_made_per_rebuild"] =
      static_cast<double>(g.CountNodes() - nodes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RestartEndless);

// A level restart as the summary runs it: the board and the character back at the start.
void BM_LevelRestart(benchmark::State& state) {
  Game g;
  auto& bm = Varnok::BlockMgr::Instance();
  auto& rm = Varnok::RoleMgr::Instance();
  bm.GenBlockMap();
  rm.InitRoles("Dog", true);
  rm.GetMyRole()->UpdateAllDress({{Varnok::EnumDressPart::head, 1}, {Varnok::EnumDressPart::weaponR, 1}}, false);
  bm.Restart();
  rm.Restart(true, true);
  size_t nodes = g.CountNodes();
  for (auto _ : state) {
    bm.Restart();
    rm.Restart(true, true);
  }
  state.counters["nodes_made_per_restart"] =
      static_cast<double>(g.CountNodes() - nodes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelRestart);

// Revealing around the character after one step, on the endless board with digits shown.
void BM_UpdateSurroundBlocks(benchmark::State& state) {
  Game g;
  auto& inf = Varnok::InfiniteChanllenge::Instance();
  inf.GenBlockMap();
  auto& bm = Varnok::BlockMgr::Instance();
  int r = 0;
  for (auto _ : state) {
    bm.UpdateSurroundBlocks(r, 10);
    r = (r + 1) % 30;
  }
}
BENCHMARK(BM_UpdateSurroundBlocks);

}  // namespace

BENCHMARK_MAIN();

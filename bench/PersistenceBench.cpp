// The game database and the preference store on a real disk: the first start (three tables,
// the player's record and the 101 leaderboard rows), the two leaderboard reads the board screen
// runs once per row, and one durable preference write.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/PrefStore.h"
#include "engine/scene/Node.h"
#include "game/Game.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SqliteHelper.h"

namespace fs = std::filesystem;
using namespace Varnok;

namespace {

struct QuietLog {
  QuietLog() { eng::SetLogSink([](std::string_view) {}); }
  ~QuietLog() { eng::SetLogSink(nullptr); }
};

std::string FreshDir() {
  static std::mt19937_64 rng{std::random_device{}()};
  fs::path p = fs::temp_directory_path() / ("fernlock-bench-" + std::to_string(rng()));
  fs::create_directories(p);
  return p.string();
}

std::unique_ptr<eng::World> MakeWorld(const std::string& dir) {
  eng::WorldConfig cfg;
  cfg.assetRoots = DefaultAssetRoots();
  cfg.dataDir = dir;
  cfg.seed = 5;
  auto w = std::make_unique<eng::World>(cfg);
  RegisterComponents(w->registry());
  return w;
}

// Opening the database file, the three tables, the player's record, 100 robots and the player's
// leaderboard row: what start-up does on a fresh install.
void BM_FirstStart(benchmark::State& state) {
  QuietLog quiet;
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = FreshDir();
    auto world = MakeWorld(dir);
    state.ResumeTiming();
    world->CreateNode("Systems")->AddComponent<SqliteHelper>();
    auto& db = DbMgr::Instance();
    db.CreateRoleTable();
    db.CreateRobotTable();
    db.CreateMissionTable();
    db.UpdateMyInfoIntoRobot();
    state.PauseTiming();
    world.reset();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond);

// For comparison: the hundred robot rows each in a transaction of its own.
void BM_HundredInsertsEachCommitted(benchmark::State& state) {
  QuietLog quiet;
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = FreshDir();
    auto world = MakeWorld(dir);
    auto* h = world->CreateNode("Systems")->AddComponent<SqliteHelper>();
    h->CreateTable("Robot", {"ID", "NAME", "COUNTRY", "LEVELS"}, {"KEY", "TEXT", "TEXT", "INT"},
                   {"NOT NULL", "NOT NULL", "NOT NULL", "NOT NULL"});
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) h->InsertInto("Robot", {std::to_string(10000000 + i), "'Name'", "'flag (1)'", "5"});
    state.PauseTiming();
    world.reset();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HundredInsertsEachCommitted)->Unit(benchmark::kMillisecond);

struct StartedDb {
  StartedDb() : dir(FreshDir()), world(MakeWorld(dir)) {
    world->CreateNode("Systems")->AddComponent<SqliteHelper>();
    auto& db = DbMgr::Instance();
    db.CreateRoleTable();
    db.CreateRobotTable();
    db.CreateMissionTable();
    db.UpdateMyInfoIntoRobot();
  }
  ~StartedDb() {
    world.reset();
    fs::remove_all(dir);
  }
  std::string dir;
  std::unique_ptr<eng::World> world;
};

void BM_GetInfoByRank(benchmark::State& state) {
  QuietLog quiet;
  StartedDb s;
  RankInfo info;
  int rank = 0;
  for (auto _ : state) {
    DbMgr::Instance().GetInfoByRank(rank, info);
    benchmark::DoNotOptimize(info.LEVELS);
    rank = (rank + 1) % 101;
  }
}
BENCHMARK(BM_GetInfoByRank)->Unit(benchmark::kMicrosecond);

void BM_ReadMyRankData(benchmark::State& state) {
  QuietLog quiet;
  StartedDb s;
  RankInfo info;
  for (auto _ : state) {
    DbMgr::Instance().ReadMyRankData(info);
    benchmark::DoNotOptimize(info.RANK);
  }
}
BENCHMARK(BM_ReadMyRankData)->Unit(benchmark::kMicrosecond);

// One preference write, flushed to the disk before it returns.
void BM_PreferenceWrite(benchmark::State& state) {
  std::string dir = FreshDir();
  eng::PrefStore store(dir + "/prefs.json");
  for (const char* k : {"curLevel", "country"}) store.SetString(k, "'flag (218)'");
  int i = 0;
  for (auto _ : state) store.SetInt("drawTimes", ++i);
  fs::remove_all(dir);
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

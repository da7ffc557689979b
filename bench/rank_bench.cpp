// The leaderboard and the country dialog over the home screen, headless: the cost of binding one
// leaderboard row (its database query and the fill), a scroll of the list from top to bottom
// (the nodes it creates: none; the queries: one per row newly bound), and the country dialog
// opened a second time (the nodes it creates: none).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "engine/ui/ScrollRect.h"
#include "game/controls/VirtualList.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/SqliteHelper.h"
#include "game/progression/RankUI.h"
#include "game/screens/ModifyCountryUI.h"
#include "game/screens/SettingMain.h"
#include "support/GameWorld.h"

namespace {

// Counts the SQL statements the game's connection runs.
struct QueryCounter {
  QueryCounter() {
    sqlite3_trace_v2(Varnok::SqliteHelper::Instance()->connection(), SQLITE_TRACE_STMT,
                     [](unsigned, void* self, void*, void*) {
                       ++static_cast<QueryCounter*>(self)->count;
                       return 0;
                     },
                     this);
  }
  ~QueryCounter() { sqlite3_trace_v2(Varnok::SqliteHelper::Instance()->connection(), 0, nullptr, nullptr); }
  long long count = 0;
};

struct Home : bench_support::GameWorld {
  Home() : GameWorld(true) {
    RunToHome();
    auto& ui = Varnok::UIMgr::Instance();
    home = ui.GetUI<Varnok::PreviewUI>(Varnok::EnumsUI::PreviewUI);
  }
  Varnok::RankUI* OpenRank() {
    home->btnRank->Press();
    Run(0.1f);
    return Varnok::UIMgr::Instance().GetUI<Varnok::RankUI>(Varnok::EnumsUI::RankUI);
  }
  Varnok::PreviewUI* home = nullptr;
};

// One row filled for a list position: the row's query and its texts and pictures.
void BM_RankRowBind(benchmark::State& state) {
  Home h;
  Varnok::RankUI* rank = h.home ? h.OpenRank() : nullptr;
  if (!rank || rank->list->virtualListItems.empty()) {
    state.SkipWithError("the leaderboard did not open");
    return;
  }
  auto* row = rank->list->virtualListItems.front()->node()->GetComponent<Varnok::ItemRank>();
  QueryCounter queries;
  int position = 0;
  for (auto _ : state) {
    row->Init(position);
    position = (position + 1) % Varnok::RankUI::kRows;
  }
  state.counters["queries_per_bind"] = static_cast<double>(queries.count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RankRowBind)->Unit(benchmark::kMicrosecond);

// The list moved from its top to its end one row height at a time (each move one scroll
// event, as a slow drag gives), then put back at the top outside the measured part.
void BM_RankScrollTopToBottom(benchmark::State& state) {
  Home h;
  Varnok::RankUI* rank = h.home ? h.OpenRank() : nullptr;
  if (!rank || !rank->list->scrollRect) {
    state.SkipWithError("the leaderboard did not open");
    return;
  }
  eng::ScrollRect* scroll = rank->list->scrollRect;
  const int steps = Varnok::RankUI::kRows;
  size_t nodesBefore = h.CountNodes();
  QueryCounter queries;
  long long binds = 0, sweeps = 0, sweepQueries = 0;
  for (auto _ : state) {
    int bindsBefore = rank->binds();
    long long queriesBefore = queries.count;
    for (int i = 1; i <= steps; ++i) scroll->SetNormalizedPosition({0, 1 - static_cast<float>(i) / steps});
    binds += rank->binds() - bindsBefore;
    sweepQueries += queries.count - queriesBefore;
    ++sweeps;
    state.PauseTiming();
    rank->CloseSelf();
    rank = h.OpenRank();
    scroll = rank->list->scrollRect;
    state.ResumeTiming();
  }
  state.counters["nodes_created"] = static_cast<double>(h.CountNodes()) - static_cast<double>(nodesBefore);
  state.counters["binds_per_sweep"] = static_cast<double>(binds) / static_cast<double>(sweeps);
  state.counters["queries_per_bind"] = binds ? static_cast<double>(sweepQueries) / static_cast<double>(binds) : 0;
}
BENCHMARK(BM_RankScrollTopToBottom)->Unit(benchmark::kMicrosecond);

// The country dialog opened from the settings and closed again, after its first opening made
// its 218 entries.
void BM_CountryDialogReopen(benchmark::State& state) {
  Home h;
  h.home->btnSetting->Press();
  h.Run(0.1f);
  auto& ui = Varnok::UIMgr::Instance();
  auto* settings = ui.GetUI<Varnok::SettingMain>(Varnok::EnumsUI::SettingMain);
  if (!settings || !settings->btnModifyCountry) {
    state.SkipWithError("the settings did not open");
    return;
  }
  auto open = [&] {
    settings->btnModifyCountry->Press();
    return ui.GetUI<Varnok::ModifyCountryUI>(Varnok::EnumsUI::ModifyCountryUI);
  };
  Varnok::ModifyCountryUI* dialog = open();
  if (!dialog) {
    state.SkipWithError("the country dialog did not open");
    return;
  }
  dialog->CloseSelf();
  size_t nodesBefore = h.CountNodes();
  for (auto _ : state) open()->CloseSelf();
  state.counters["nodes_created"] = static_cast<double>(h.CountNodes()) - static_cast<double>(nodesBefore);
  state.counters["entries"] = static_cast<double>(dialog->entryCount());
}
BENCHMARK(BM_CountryDialogReopen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

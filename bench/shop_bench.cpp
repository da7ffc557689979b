// The outfit shop open over the home screen, headless: the time of one slot-tab switch (the list
// emptied into the screen manager's pools and refilled from them), the nodes a switch creates
// once the pools are warm (none), and the draw calls of the open shop.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/frame/RenderList.h"
#include "engine/scene/Node.h"
#include "game/core/UIMgr.h"
#include "game/outfits/DressMain.h"
#include "game/outfits/PreviewUI.h"
#include "support/AllocCounter.h"
#include "support/GameWorld.h"

namespace {

struct Shop : bench_support::GameWorld {
  Shop() : GameWorld(true) {
    RunToHome();
    auto& ui = Varnok::UIMgr::Instance();
    ui.GetUI<Varnok::PreviewUI>(Varnok::EnumsUI::PreviewUI)->btnDress->Press();
    Run(1.0f);
    shop = ui.GetUI<Varnok::DressMain>(Varnok::EnumsUI::DressMain);
  }
  Varnok::DressMain* shop = nullptr;
};

void BM_ShopTabSwitch(benchmark::State& state) {
  Shop s;
  if (!s.shop) {
    state.SkipWithError("the shop did not open");
    return;
  }
  // Two switches warm the pools of both lists' entries.
  s.shop->ClickSubTab(Varnok::EnumDressPart::face);
  s.shop->ClickSubTab(Varnok::EnumDressPart::head);
  size_t nodesBefore = s.CountNodes();
  long long allocsBefore = bench_support::g_allocations.load();
  bool face = true;
  for (auto _ : state) {
    s.shop->ClickSubTab(face ? Varnok::EnumDressPart::face : Varnok::EnumDressPart::head);
    face = !face;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["nodes_created"] = static_cast<double>(s.CountNodes()) - static_cast<double>(nodesBefore);
  state.counters["allocs_per_switch"] = static_cast<double>(bench_support::g_allocations.load() - allocsBefore) / n;
  state.counters["entries"] = static_cast<double>(s.shop->list().size());
}
BENCHMARK(BM_ShopTabSwitch)->Unit(benchmark::kMicrosecond);

// A frame with the shop open: the render list of the scene, the home screen behind and the shop
// with its five small dressed characters.
void BM_ShopFrame(benchmark::State& state) {
  Shop s;
  eng::RenderListBuilder builder;
  eng::RenderFrame frame;
  s.world->AddSystem(eng::Phase::Render, [&](float) { builder.Build(*s.world, 9.0f / 16, frame); });
  for (auto _ : state) s.world->Frame(1.0f / 60);
  eng::FrameStats st = frame.Stats();
  state.counters["drawCalls"] = st.drawCalls;
  state.counters["triangles"] = static_cast<double>(st.triangles);
}
BENCHMARK(BM_ShopFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

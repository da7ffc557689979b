// The recycling list on its scroll view: a hundred rows of the list test screen (a panel, two
// texts and a 3D character each) in a seven-row view.
//  - BM_DragFrame: one whole frame (input, ticks, UI events) with a finger dragging the list
//    37 units further, back and forth between the ends; counts the nodes made and the heap
//    allocations per frame once warm (both must be 0).
//  - BM_ScrollEvent: one scroll event of the list by itself (a content move of one row, or a
//    fling of three rows, and the recycling it causes).
//  - BM_RenderListMasked: building the render lists of the list's canvas, with the viewport's
//    mask and without it: the draw calls the mask adds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/frame/RenderList.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/controls/VirtualList.h"
#include "game/core/ResMgr.h"
#include "support/AllocCounter.h"
#include "support/BenchWorld.h"

using namespace eng;
using Varnok::VirtualList;
using Varnok::VirtualListItem;

namespace {

constexpr float kRow = 150;

size_t CountNodes(const Node* n) {
  size_t c = 1;
  for (size_t i = 0; i < n->childCount(); ++i) c += CountNodes(n->GetChild(i));
  return c;
}

struct ListWorld {
  bench_support::BenchWorld b;
  World& w = *b.world;
  Canvas* canvas = nullptr;
  ScrollRect* scroll = nullptr;
  VirtualList* list = nullptr;
  RectMask* mask = nullptr;

  ListWorld() {
    w.input().SetScreenSize({1080, 1920});
    Node* cn = w.CreateNode("C");
    canvas = cn->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    cn->AddComponent<RectTransform>();
    Node* sv = w.CreateNode("list", cn);
    sv->AddComponent<RectTransform>()->SetSizeDelta({900, 7 * kRow});
    sv->AddComponent<Image>()->color = Color{0, 0, 0, 0};
    Node* vp = w.CreateNode("Viewport", sv);
    vp->AddComponent<RectTransform>()->Stretch();
    mask = vp->AddComponent<RectMask>();
    Node* ct = w.CreateNode("Content", vp);
    auto* crt = ct->AddComponent<RectTransform>();
    crt->SetAnchorMin({0, 1});
    crt->SetAnchorMax({1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, 0});
    scroll = sv->AddComponent<ScrollRect>();
    list = sv->AddComponent<VirtualList>();
    list->ListItemPrefab = Varnok::ResMgr::Instance().GetUILoadRes("ListTestItem");
    // Short texts, as a leaderboard's rank or a mission's count: the renderer itself allocates
    // nothing, so what is measured is the list.
    list->itemRenderer = [](int position, VirtualListItem* row) {
      row->node()->Find("number")->GetComponent<Text>()->SetText(std::to_string(position));
    };
    std::vector<int> data(100);
    for (int i = 0; i < 100; ++i) data[static_cast<size_t>(i)] = i;
    list->GenList(data);
    w.Frame(1.0f / 60);
  }
  // Feeds the touch (the front end's part, which makes its vector) and runs the frame; counts
  // the allocations of the frame alone.
  long long frameAllocs = 0;
  void Touch(Vec2 canvasPoint, TouchPhase phase) {
    w.input().SetTouches({eng::Touch{0, canvas->CanvasToScreen(canvasPoint), {}, phase}});
    long long before = bench_support::g_allocations.load();
    w.Frame(1.0f / 60);
    frameAllocs += bench_support::g_allocations.load() - before;
  }
};

void BM_DragFrame(benchmark::State& state) {
  ListWorld l;
  // The finger goes down and keeps dragging: up until the end is near, then down, and so on.
  float y = -400, dir = 1;
  l.Touch({0, y}, TouchPhase::Began);
  auto step = [&] {
    y += 37 * dir;
    if (y > 12000) dir = -1;
    if (y < -400) dir = 1;
    l.Touch({0, y}, TouchPhase::Moved);
  };
  for (int i = 0; i < 2000; ++i) step();  // warm: every row has been every element once
  const size_t nodes = CountNodes(l.canvas->node());
  l.frameAllocs = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    step();
    ++frames;
  }
  state.counters["allocsPerFrame"] = static_cast<double>(l.frameAllocs) / static_cast<double>(frames);
  state.counters["nodesMade"] = static_cast<double>(CountNodes(l.canvas->node())) - static_cast<double>(nodes);
  state.counters["rows"] = static_cast<double>(l.list->virtualListItems.size());
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

void BM_ScrollEvent(benchmark::State& state) {
  ListWorld l;
  const float rows = static_cast<float>(state.range(0));
  const float end = 100 * kRow - 7 * kRow;
  float y = 0, dir = 1;
  const long long allocs = bench_support::g_allocations.load();
  int64_t events = 0;
  for (auto _ : state) {
    y += rows * kRow * dir;
    if (y >= end) y = end, dir = -1;
    if (y <= 0) y = 0, dir = 1;
    l.list->Content->SetAnchoredPosition({0, y});
    l.list->OnScroll({0, 1 - y / end});
    ++events;
  }
  state.counters["allocsPerEvent"] =
      static_cast<double>(bench_support::g_allocations.load() - allocs) / static_cast<double>(events);
  state.counters["rowsMovedPerEvent"] = rows;
}
BENCHMARK(BM_ScrollEvent)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_RenderListMasked(benchmark::State& state) {
  ListWorld l;
  l.list->Content->SetAnchoredPosition({0, 1000});  // rows cut at both edges
  l.list->OnScroll({});
  l.mask->SetEnabled(state.range(0) != 0);
  RenderListBuilder builder;
  RenderFrame frame;
  for (auto _ : state) {
    builder.Build(l.w, 9.0f / 16, frame);
    benchmark::DoNotOptimize(frame.canvases.data());
  }
  FrameStats s = frame.Stats();
  state.SetLabel(state.range(0) ? "masked" : "unmasked");
  state.counters["drawCalls"] = s.drawCalls;
  int ui = 0, meshes = 0;
  for (const auto& c : frame.canvases) {
    ui += static_cast<int>(c.draws.size());
    meshes += static_cast<int>(c.meshes.size() + c.meshesUnder.size());
  }
  state.counters["uiDraws"] = ui;
  state.counters["meshBatches"] = meshes;
  state.counters["triangles"] = static_cast<double>(s.triangles);
}
BENCHMARK(BM_RenderListMasked)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

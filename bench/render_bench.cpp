// Render-list building for a large board: 30 x 20 tiles, every tile showing a digit, plus a
// running character of a dozen parts. Reports the draw calls and triangles the frame costs and
// the CPU time of a frame's update and of building the lists (no GPU time: none on these machines).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/frame/RenderList.h"
#include "engine/scene/Node.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

struct Board {
  std::unique_ptr<World> world;
  std::vector<Node*> characterParts;
  explicit Board(int rows = 20, int cols = 30) {
    WorldConfig cfg;
    cfg.dataDir = std::filesystem::temp_directory_path().string();
    world = std::make_unique<World>(cfg);
    World& w = *world;
    Node* cam = w.CreateNode("Main Camera");
    cam->SetPosition({15, 18, -8});
    cam->SetLocalEulerAngles({55, 0, 0});
    cam->AddComponent<Camera>();
    Node* light = w.CreateNode("Directional Light");
    light->SetLocalEulerAngles({50, -30, 0});
    light->AddComponent<Light>();
    auto grass = std::make_shared<Material>(), walked = std::make_shared<Material>();
    grass->color = {0.42f, 0.74f, 0.33f, 1};
    walked->color = {0.8f, 0.7f, 0.5f, 1};
    Node* blocks = w.CreateNode("Blocks");
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        Node* tile = w.CreateNode("tile", blocks);
        tile->SetLocalPosition({float(c), 0, float(r)});
        Node* slab = w.CreateNode("UIBlock", tile);
        slab->SetLocalScale({0.96f, 0.3f, 0.96f});
        auto* mr = slab->AddComponent<MeshRenderer>();
        mr->SetMesh(w.meshes().Get("box"));
        mr->SetSharedMaterial((r + c) % 3 ? grass : walked);
        // The digit: a textured quad lying on the tile, its glyph chosen by texture offset and
        // coloured by band.
        Node* digit = w.CreateNode("num", tile);
        digit->SetLocalPosition({0, 0.01f, 0});
        digit->SetLocalEulerAngles({90, 0, 0});
        digit->SetLocalScale({0.6f, 0.6f, 1});
        auto* dr = digit->AddComponent<MeshRenderer>();
        dr->SetMesh(w.meshes().Get("quad"));
        dr->castShadows = false;
        Material& dm = dr->material();
        dm.texture = "Digits";
        dm.shader = "unlit";
        dm.textureScale = {0.125f, 1};
        dm.textureOffset = {0.125f * ((r * 7 + c) % 8), 0};
        dm.color = {1, 0.3f + 0.1f * (c % 5), 0.2f, 1};
      }
    Node* player = w.CreateNode("Player");
    const char* parts[] = {"capsule", "sphere", "sphere", "sphere", "cylinder", "cylinder",
                           "cylinder", "cylinder", "cone", "cone", "sphere", "box"};
    auto fur = std::make_shared<Material>();
    fur->color = {0.8f, 0.6f, 0.4f, 1};
    for (const char* p : parts) {
      Node* n = w.CreateNode(p, player);
      auto* r = n->AddComponent<MeshRenderer>();
      r->SetMesh(w.meshes().Get(p));
      r->SetSharedMaterial(fur);
      characterParts.push_back(n);
    }
  }
};

void BM_BuildRenderList(benchmark::State& state) {
  Board b;
  RenderListBuilder builder;
  RenderFrame frame;
  float t = 0;
  for (auto _ : state) {
    // The character runs: its parts move every frame.
    t += 1.0f / 60;
    for (size_t i = 0; i < b.characterParts.size(); ++i)
      b.characterParts[i]->SetLocalPosition({10 + t, 0.5f + 0.1f * std::sin(t * 10 + i), 5});
    builder.Build(*b.world, 9.0f / 16, frame);
    benchmark::DoNotOptimize(frame.batches.data());
  }
  FrameStats s = frame.Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["instances"] = s.instances;
}
BENCHMARK(BM_BuildRenderList)->Unit(benchmark::kMillisecond);

void BM_FrameUpdateAndRenderList(benchmark::State& state) {
  Board b;
  RenderListBuilder builder;
  RenderFrame frame;
  b.world->AddSystem(Phase::Render, [&](float) { builder.Build(*b.world, 9.0f / 16, frame); });
  for (auto _ : state) b.world->Frame(1.0f / 60);
  state.counters["drawCalls"] = frame.Stats().drawCalls;
}
BENCHMARK(BM_FrameUpdateAndRenderList)->Unit(benchmark::kMillisecond);

// Building the lists against the board's size, 25 to 9600 tiles (a square-ish board of that
// many): the cost per tile must stay flat, and warm frames allocate nothing.
void BM_RenderListByBoardSize(benchmark::State& state) {
  int tiles = static_cast<int>(state.range(0));
  int cols = 5;
  while (cols * cols < tiles) ++cols;
  Board b((tiles + cols - 1) / cols, cols);
  RenderListBuilder builder;
  RenderFrame frame;
  builder.Build(*b.world, 9.0f / 16, frame);
  builder.Build(*b.world, 9.0f / 16, frame);
  // Counted around the builds alone: the benchmark library allocates once as its loop starts.
  long long allocs = 0;
  for (auto _ : state) {
    const long long before = bench_support::g_allocations.load();
    builder.Build(*b.world, 9.0f / 16, frame);
    allocs += bench_support::g_allocations.load() - before;
    benchmark::DoNotOptimize(frame.batches.data());
  }
  state.counters["tiles"] = tiles;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.counters["ns_per_tile"] = benchmark::Counter(static_cast<double>(state.iterations()) * tiles,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderListByBoardSize)->Arg(25)->Arg(600)->Arg(2400)->Arg(9600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

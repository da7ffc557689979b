#include <gtest/gtest.h>

#include <cstring>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/image/Image.h"
#include "engine/render/RenderComponents.h"
#include "engine/frame/RenderList.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Graphics.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::TestWorld;
using testing_support::TempDir;

namespace {

MeshRenderer* AddMesh(World& w, Node* parent, const char* mesh, Vec3 pos, Color c, bool transparent = false,
                      std::string texture = "") {
  Node* n = w.CreateNode("part", parent);
  n->SetLocalPosition(pos);
  auto* r = n->AddComponent<MeshRenderer>();
  r->SetMesh(w.meshes().Get(mesh));
  auto m = std::make_shared<Material>();
  m->color = c;
  m->transparent = transparent;
  m->texture = std::move(texture);
  r->SetSharedMaterial(m);
  return r;
}

Camera* AddCamera(World& w, Vec3 pos, float depth = 0) {
  Node* n = w.CreateNode("cam");
  n->SetPosition(pos);
  auto* c = n->AddComponent<Camera>();
  c->depth = depth;
  return c;
}

TEST(RenderList, BoardOfTilesAndDigitsIsAFewInstancedBatches) {
  TestWorld w;
  // Looking straight down on the whole board.
  AddCamera(*w, {14.5f, 60, 9.5f})->node()->SetLocalEulerAngles({90, 0, 0});
  Node* board = w->CreateNode("Board");
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 30; ++c) {
      // Tiles in two colours share a batch; digits share one through the texture offset.
      AddMesh(*w, board, "box", {float(c), 0, float(r)}, (r + c) % 2 ? Color{0.4f, 0.7f, 0.3f} : Color{0.5f, 0.8f, 0.4f});
      auto* d = AddMesh(*w, board, "quad", {float(c), 0.6f, float(r)}, {1, 1, 1}, false, "Digits");
      d->material().textureOffset = {0.1f * ((r * c) % 9), 0};
    }
  RenderListBuilder b;
  RenderFrame f;
  b.Build(*w, 9.0f / 16, f);
  ASSERT_EQ(f.views.size(), 1u);
  ASSERT_EQ(f.batches.size(), 2u);
  EXPECT_EQ(f.batches[0].instances.size() + f.batches[1].instances.size(), 1200u);
  FrameStats s = f.Stats();
  EXPECT_EQ(s.drawCalls, 2);  // no light: no shadow pass
  EXPECT_EQ(s.triangles, 600 * 12 + 600 * 2);
  // Building again reuses the lists and gives the same frame.
  b.Build(*w, 9.0f / 16, f);
  EXPECT_EQ(f.Stats().instances, 1200);
}

// Batches keep their storage from frame to frame by what they draw: an effect that comes and goes
// ahead of the board changes the batches' order and number, and the tiles' batch must not be
// handed a small batch's storage and grow again (an allocation in a frame once warm).
TEST(RenderList, ABatchKeepsItsStorageWhenOtherBatchesComeAndGo) {
  TestWorld w;
  AddCamera(*w, {10, 60, 5})->node()->SetLocalEulerAngles({90, 0, 0});
  Node* effect = w->CreateNode("Effect");
  AddMesh(*w, effect, "sphere", {3, 1, 3}, {1, 0.5f, 0});
  Node* board = w->CreateNode("Board");
  for (int i = 0; i < 200; ++i) AddMesh(*w, board, "box", {float(i % 20), 0, float(i / 20)}, {0.4f, 0.7f, 0.3f});
  AddMesh(*w, board, "cone", {5, 1, 5}, {1, 1, 1});
  RenderListBuilder b;
  RenderFrame f;
  auto tiles = [&]() -> const void* {
    for (const auto& batch : f.batches)
      if (batch.instances.size() == 200) return batch.instances.data();
    ADD_FAILURE() << "no batch of the 200 tiles";
    return nullptr;
  };
  b.Build(*w, 9.0f / 16, f);
  b.Build(*w, 9.0f / 16, f);
  const void* storage = tiles();
  for (bool shown : {false, true, false, true}) {
    effect->SetActive(shown);
    b.Build(*w, 9.0f / 16, f);
    EXPECT_EQ(tiles(), storage) << (shown ? "with the effect" : "without the effect");
  }
}

TEST(RenderList, TransparentMeshesSortBackToFrontAndInactiveOnesAreSkipped) {
  TestWorld w;
  AddCamera(*w, {0, 0, -10});
  AddMesh(*w, nullptr, "quad", {0, 0, 2}, {1, 0, 0, 0.5f}, true);
  AddMesh(*w, nullptr, "quad", {0, 0, 8}, {0, 1, 0, 0.5f}, true);
  AddMesh(*w, nullptr, "quad", {0, 0, 5}, {0, 0, 1, 0.5f}, true);
  AddMesh(*w, nullptr, "box", {0, 0, 0}, {1, 1, 1})->node()->SetActive(false);
  auto* off = AddMesh(*w, nullptr, "box", {0, 0, 0}, {1, 1, 1});
  off->SetEnabled(false);
  RenderListBuilder b;
  RenderFrame f;
  b.Build(*w, 1, f);
  EXPECT_TRUE(f.batches.empty());
  // Neighbouring instances with one key merge into one batch; order is far to near.
  ASSERT_EQ(f.views[0].transparent.size(), 1u);
  const auto& inst = f.views[0].transparent[0].instances;
  ASSERT_EQ(inst.size(), 3u);
  EXPECT_EQ(inst[0].color.g, 1);
  EXPECT_EQ(inst[1].color.b, 1);
  EXPECT_EQ(inst[2].color.r, 1);
}

TEST(RenderList, CamerasLightAndCanvasesInTheirOrder) {
  TestWorld w;
  Camera* late = AddCamera(*w, {0, 0, -5}, 5);
  Camera* early = AddCamera(*w, {0, 0, -5}, -1);
  early->clearColor = {1, 0, 0, 1};
  auto rt = std::make_shared<RenderTexture>();
  rt->width = 256, rt->height = 128;
  Camera* toTexture = AddCamera(*w, {0, 0, -5}, 10);
  toTexture->targetTexture = rt;
  late->clearDepthOnly = true;
  Node* light = w->CreateNode("light");
  light->SetLocalEulerAngles({90, 0, 0});  // shining straight down
  light->AddComponent<Light>()->shadowStrength = 2;  // clamped to 1
  AddMesh(*w, nullptr, "box", {0, 0, 0}, {1, 1, 1});
  for (int order : {3, -2}) {
    Node* cn = w->CreateNode("canvas");
    cn->AddComponent<Canvas>()->sortingOrder = order;
    AddMesh(*w, cn, "sphere", {0, 0, 0}, {1, 1, 1});  // a model inside a UI panel
  }
  RenderListBuilder b;
  RenderFrame f;
  b.Build(*w, 9.0f / 16, f);
  ASSERT_EQ(f.views.size(), 3u);
  EXPECT_EQ(f.views[0].target, rt.get());
  EXPECT_EQ(f.views[1].clearColor.r, 1);
  EXPECT_TRUE(f.views[2].clearColorBuffer == false);
  ASSERT_TRUE(f.light.present);
  EXPECT_NEAR(f.light.toLight.y, 1, 1e-4);
  EXPECT_EQ(f.light.shadowStrength, 1);
  ASSERT_EQ(f.canvases.size(), 2u);
  EXPECT_EQ(f.canvases[0].sortingOrder, -2);
  EXPECT_EQ(f.canvases[0].meshes.size(), 1u);
  // Canvas meshes are not drawn by the scene cameras.
  ASSERT_EQ(f.batches.size(), 1u);
  EXPECT_EQ(f.batches[0].key.mesh, w->meshes().Get("box"));
}

// A model marked as drawn small, in the scene or in a canvas, draws the coarse copies of its
// meshes; a mesh without one, a renderer beside the mark, and a model whose mark is switched off
// draw the full meshes.
TEST(RenderList, AModelMarkedSmallDrawsItsCoarseMeshes) {
  TestWorld w;
  const Mesh* full = w->meshes().Get("DogHead");
  ASSERT_NE(full, nullptr);
  const Mesh* coarse = full->coarse.get();
  ASSERT_NE(coarse, nullptr);
  const Mesh* box = w->meshes().Get("box");
  EXPECT_EQ(box->coarse, nullptr);

  AddCamera(*w, {0, 0, -5});
  Node* small = w->CreateNode("small");
  auto* mark = small->AddComponent<CoarseMeshes>();
  AddMesh(*w, AddMesh(*w, small, "DogHead", {0, 0, 0}, {1, 1, 1})->node(), "box", {0, 0, 0}, {1, 1, 1});
  AddMesh(*w, nullptr, "DogHead", {1, 0, 0}, {1, 1, 1});
  Node* cn = w->CreateNode("canvas");
  cn->AddComponent<Canvas>();
  Node* card = w->CreateNode("card", cn);
  card->AddComponent<CoarseMeshes>();
  AddMesh(*w, card, "DogHead", {0, 0, 0}, {1, 1, 1});
  RenderListBuilder b;
  RenderFrame f;
  // The instances of each mesh in the scene's batches and in the canvas's.
  auto count = [](const std::vector<DrawBatch>& batches, const Mesh* m) {
    size_t n = 0;
    for (const auto& batch : batches) n += batch.key.mesh == m ? batch.instances.size() : 0;
    return n;
  };
  b.Build(*w, 9.0f / 16, f);
  EXPECT_EQ(count(f.batches, coarse), 1u);
  EXPECT_EQ(count(f.batches, full), 1u);
  EXPECT_EQ(count(f.batches, box), 1u);
  ASSERT_EQ(f.canvases.size(), 1u);
  EXPECT_EQ(count(f.canvases[0].meshes, coarse), 1u);
  EXPECT_EQ(count(f.canvases[0].meshes, full), 0u);
  mark->SetEnabled(false);
  b.Build(*w, 9.0f / 16, f);
  EXPECT_EQ(count(f.batches, coarse), 0u);
  EXPECT_EQ(count(f.batches, full), 2u);
}

}  // namespace

namespace {

TEST(RenderList, AMissingMaterialIsAMagentaPlaceholderLoggedOnce) {
  testing_support::TempDir content;
  content.Write("catalogue/templates/Odd.json",
                R"({"name": "Odd", "children": [
                     {"name": "a", "components": [{"type": "MeshRenderer", "mesh": "box", "material": "NoSuchPaint"}]},
                     {"name": "b", "components": [{"type": "MeshRenderer", "mesh": "box", "material": "NoSuchPaint"}]}]})");
  testing_support::WorldOptions o;
  o.extraRoots = {content.path()};
  TestWorld w(o);
  w->catalogue().InitializeAsync();
  testing_support::LogCapture log;
  eng::LoadHandle h;
  auto tpl = w->catalogue().LoadTemplate("Odd", h);
  Node* root = w->Instantiate(tpl.get());
  auto* r = root->Find("a")->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->sharedMaterial()->color, Color(1, 0, 1, 1));
  int mentions = 0;
  for (const auto& l : log.lines()) mentions += l.find("drawn magenta") != std::string::npos;
  EXPECT_EQ(mentions, 1);
}

// A camera whose scene is woken before the catalogue has read its index (the start's scene) cannot
// find its render texture yet: it draws nowhere, not over the screen, says nothing, and takes the
// texture when it is next enabled.
TEST(RenderList, ACameraWaitsForItsRenderTextureUntilTheCatalogueKnowsIt) {
  testing_support::TempDir content;
  content.Write("catalogue/rendertextures/Preview.json", R"({"width": 256, "height": 128})");
  testing_support::WorldOptions o;
  o.extraRoots = {content.path()};
  o.indexed = false;
  TestWorld w(o);
  AddCamera(*w, {0, 0, -5});
  auto tpl = Template::FromJson(
      nlohmann::json::parse(R"({"name": "Eye", "components": [{"type": "Camera", "targetTexture": "Preview"}]})"),
      "Eye", "test", [](const std::string&) { return nullptr; });
  testing_support::LogCapture log;
  auto* eye = w->Instantiate(tpl.get())->GetComponent<Camera>();
  ASSERT_NE(eye, nullptr);
  RenderListBuilder b;
  RenderFrame f;
  b.Build(*w, 9.0f / 16, f);
  ASSERT_EQ(f.views.size(), 1u);
  EXPECT_EQ(f.views[0].target, nullptr);
  EXPECT_TRUE(log.lines().empty());

  w->catalogue().InitializeAsync();
  eye->SetEnabled(false);
  eye->SetEnabled(true);
  ASSERT_NE(eye->targetTexture, nullptr);
  EXPECT_EQ(eye->targetTexture->width, 256);
  b.Build(*w, 9.0f / 16, f);
  ASSERT_EQ(f.views.size(), 2u);
  EXPECT_EQ(f.views[0].target, eye->targetTexture.get());
  EXPECT_TRUE(log.lines().empty());
}

// The desktop loop skips drawing a frame whose fingerprint matches the picture on screen: it must
// stay put while nothing changes and move with any placement, colour or UI change.
TEST(RenderList, FingerprintChangesOnlyWithWhatIsDrawn) {
  TestWorld w;
  AddCamera(*w, {0, 5, -10});
  MeshRenderer* box = AddMesh(*w, nullptr, "box", {0, 0, 0}, {1, 0, 0, 1});
  RenderListBuilder builder;
  RenderFrame frame;
  auto print = [&] {
    builder.Build(*w, 9.0f / 16, frame);
    return frame.Fingerprint();
  };
  uint64_t still = print();
  EXPECT_EQ(print(), still);
  box->node()->SetLocalPosition({0, 0.01f, 0});
  uint64_t moved = print();
  EXPECT_NE(moved, still);
  box->sharedMaterial()->color = {0, 1, 0, 1};
  EXPECT_NE(print(), moved);
  box->node()->SetLocalPosition({0, 0, 0});
  box->sharedMaterial()->color = {1, 0, 0, 1};
  EXPECT_EQ(print(), still);
}

}  // namespace

namespace {

// A camera at the origin looking along +z: what lies behind it or far to the side is not
// submitted, a caster whose shadow falls into view is, and so is what only a render-texture
// camera sees.
TEST(RenderList, RenderersNoCameraSeesAreLeftOut) {
  TestWorld w;
  AddCamera(*w, {0, 0, 0});
  Node* light = w->CreateNode("light");
  light->SetLocalEulerAngles({45, 0, 0});  // shadows fall forwards, along +z
  light->AddComponent<Light>()->shadowStrength = 1;
  AddMesh(*w, nullptr, "plane", {0, -2, 10}, {1, 1, 1})->node()->SetLocalScale({20, 1, 20});  // the ground
  AddMesh(*w, nullptr, "box", {0, 0, 10}, {1, 0, 0});    // in view
  AddMesh(*w, nullptr, "box", {0, 0, -10}, {0, 1, 0});   // behind
  AddMesh(*w, nullptr, "box", {60, 0, 10}, {0, 0, 1});   // far to the side
  // Just below the bottom edge of the view, high above the ground: its shadow lands in view.
  AddMesh(*w, nullptr, "box", {0, 6, 1}, {1, 1, 0});
  auto* glass = AddMesh(*w, nullptr, "quad", {0, 0, -5}, {1, 1, 1, 0.5f}, true);  // transparent, behind
  RenderListBuilder b;
  RenderFrame f;
  b.Build(*w, 9.0f / 16, f);
  std::vector<float> reds;
  for (const auto& batch : f.batches)
    for (const auto& i : batch.instances) reds.push_back(i.color.r + 2 * i.color.g + 4 * i.color.b);
  std::sort(reds.begin(), reds.end());
  EXPECT_EQ(reds, (std::vector<float>{1, 3, 7}));  // the red box, the yellow caster, the ground
  EXPECT_EQ(f.culled, 2);
  EXPECT_TRUE(f.views[0].transparent.empty());

  // A second camera drawing into a texture sees the box behind the first.
  Camera* back = AddCamera(*w, {0, 0, 0});
  back->node()->SetLocalEulerAngles({0, 180, 0});
  back->targetTexture = std::make_shared<RenderTexture>();
  b.Build(*w, 9.0f / 16, f);
  EXPECT_EQ(f.culled, 1);  // only the box far to the side
  ASSERT_EQ(f.views.size(), 2u);
  EXPECT_EQ(f.views[0].transparent.size(), 1u);
  EXPECT_EQ(f.views[0].transparent[0].instances[0].model.m[14], glass->node()->position().z);
  // Each view lists only the batches inside it.
  EXPECT_EQ(f.views[1].opaque.size(), f.batches.size());
}

// The shadow map's camera covers what the view sees, however large the board: the camera sees
// about 28 rows of a board 200 long, and the light box is no longer than that.
TEST(RenderList, ShadowMapFitsTheViewNotTheWholeBoard) {
  auto lightBox = [](int rows) {
    TestWorld w;
    AddCamera(*w, {5, 8, -4})->node()->SetLocalEulerAngles({45, 0, 0});
    Node* light = w->CreateNode("light");
    light->SetLocalEulerAngles({50, -30, 0});
    light->AddComponent<Light>()->shadowStrength = 1;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 10; ++c) AddMesh(*w, nullptr, "box", {float(c), 0, float(r)}, {1, 1, 1});
    RenderListBuilder b;
    RenderFrame f;
    b.Build(*w, 9.0f / 16, f);
    return f.sceneMax - f.sceneMin;
  };
  EXPECT_NEAR(lightBox(20).z, 20, 1e-3);  // a small board, all in view
  EXPECT_LT(lightBox(200).z, 30);
}

// A canvas whose opaque rectangle fills the picture (a loading screen) hides the scene and the
// canvases under it: what moves there damages nothing, and the picture is drawn whole again when
// the canvas goes. A rectangle that leaves an edge free, or lets the scene through, hides nothing.
TEST(RenderList, ACanvasThatFillsThePictureHidesWhatIsUnderIt) {
  TestWorld w;
  AddCamera(*w, {0, 2, -10});
  MeshRenderer* mover = AddMesh(*w, nullptr, "sphere", {0, 1, 0}, {1, 0, 0});
  Node* root = w->CreateNode("Cover");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  canvas->sortingOrder = 5;
  root->AddComponent<RectTransform>();
  Node* bg = w->CreateNode("bg", root);
  auto* rt = bg->AddComponent<RectTransform>();
  rt->Stretch();
  auto* image = bg->AddComponent<Image>();
  Node* under = w->CreateNode("Under");
  under->AddComponent<Canvas>()->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  under->AddComponent<RectTransform>();

  RenderListBuilder b;
  RenderFrame f;
  DamageTracker t;
  b.Build(*w, 9.0f / 16, f);
  ASSERT_EQ(f.canvases.size(), 2u);
  EXPECT_EQ(f.cover, 1);
  t.Compare(f, 540, 960);
  mover->node()->SetLocalPosition({0, 1.5f, 0});
  b.Build(*w, 9.0f / 16, f);
  EXPECT_FALSE(t.Compare(f, 540, 960).any());

  struct Case {
    const char* what;
    Vec2 sizeDelta;
    float alpha;
  };
  float y = 1.5f;
  for (const Case& c : {Case{"an edge left free", {0, -40}, 1}, Case{"the scene shows through", {0, 0}, 0.92f}}) {
    rt->SetSizeDelta({0, 0});
    image->color.a = 1;
    b.Build(*w, 9.0f / 16, f);
    ASSERT_EQ(f.cover, 1);
    t.Compare(f, 540, 960);
    mover->node()->SetLocalPosition({0, y += 0.5f, 0});  // unseen under the cover
    b.Build(*w, 9.0f / 16, f);
    EXPECT_FALSE(t.Compare(f, 540, 960).any()) << c.what;
    rt->SetSizeDelta(c.sizeDelta);
    image->color.a = c.alpha;
    b.Build(*w, 9.0f / 16, f);
    EXPECT_EQ(f.cover, -1) << c.what;
    EXPECT_EQ(t.Compare(f, 540, 960).scene, (PixelRect{0, 0, 540, 960})) << c.what;
  }
}

// A picture stretched over the whole canvas (the loading screen's sky) hides the scene when none
// of its texels lets it through; one see-through texel, or a tinted see-through colour, and the
// scene is drawn under it.
TEST(RenderList, AnOpaquePictureThatFillsThePictureHidesTheScene) {
  TempDir dir;
  auto sprite = [&](const char* name, uint8_t cornerAlpha) {
    Bitmap bmp;
    bmp.width = 4, bmp.height = 8;
    bmp.pixels.assign(static_cast<size_t>(bmp.width) * bmp.height * 4, 200);
    for (size_t i = 3; i < bmp.pixels.size(); i += 4) bmp.pixels[i] = 255;
    bmp.pixels[3] = cornerAlpha;
    auto s = std::make_shared<Sprite>();
    s->name = s->texture = name;
    s->file = dir.path() + "/" + name + ".png";
    std::string error;
    EXPECT_TRUE(WritePng(s->file, bmp, error)) << error;
    s->width = bmp.width, s->height = bmp.height;
    return s;
  };
  TestWorld w;
  AddCamera(*w, {0, 2, -10});
  AddMesh(*w, nullptr, "sphere", {0, 1, 0}, {1, 0, 0});
  Node* root = w->CreateNode("Load");
  root->AddComponent<Canvas>()->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  root->AddComponent<RectTransform>();
  Node* bg = w->CreateNode("bg", root);
  bg->AddComponent<RectTransform>()->Stretch();
  auto* raw = bg->AddComponent<RawImage>();
  raw->uvRect = {0, 0.992f, 1, -0.984f};  // a slice, upside down, as the sky is shown

  struct Case {
    const char* what;
    uint8_t cornerAlpha;
    float alpha;
    int cover;
  };
  for (const Case& c : {Case{"an opaque picture", 255, 1, 0}, Case{"a see-through texel", 254, 1, -1},
                        Case{"a see-through tint", 255, 0.9f, -1}}) {
    raw->texture = sprite(c.what, c.cornerAlpha);
    raw->color.a = c.alpha;
    RenderListBuilder b;
    RenderFrame f;
    b.Build(*w, 9.0f / 16, f);
    EXPECT_EQ(f.cover, c.cover) << c.what;
  }
}

// A camera gliding along the board keeps the light's camera, and with it the shadow map: only
// the part where a caster moved is drawn again, though the whole picture is. A camera that goes
// far takes a new light camera, and the map is drawn whole.
TEST(RenderList, AGlidingViewKeepsTheShadowMap) {
  TestWorld w;
  Camera* cam = AddCamera(*w, {5, 8, -4});
  cam->node()->SetLocalEulerAngles({45, 0, 0});
  Node* light = w->CreateNode("light");
  light->SetLocalEulerAngles({50, -30, 0});
  light->AddComponent<Light>()->shadowStrength = 1;
  for (int r = 0; r < 12; ++r)  // all of it in view
    for (int c = 0; c < 10; ++c) AddMesh(*w, nullptr, "box", {float(c), 0, float(r)}, {1, 1, 1});
  MeshRenderer* walker = AddMesh(*w, nullptr, "sphere", {5, 1, 4}, {1, 0, 0});
  RenderListBuilder b;
  RenderFrame f;
  DamageTracker t;
  b.Build(*w, 9.0f / 16, f);
  t.Compare(f, 540, 960);
  const Mat4 first = f.lightViewProj;
  const PixelRect all{0, 0, kShadowMapSize, kShadowMapSize};

  // A small step of the camera and of the character: the whole picture, a little of the map.
  cam->node()->SetLocalPosition({5, 8, -3.8f});
  walker->node()->SetLocalPosition({5, 1, 4.2f});
  b.Build(*w, 9.0f / 16, f);
  Damage d = t.Compare(f, 540, 960);
  EXPECT_EQ(d.scene, (PixelRect{0, 0, 540, 960}));
  EXPECT_EQ(std::memcmp(f.lightViewProj.m.data(), first.m.data(), sizeof(float) * 16), 0);
  ASSERT_FALSE(d.shadow.empty());
  EXPECT_LT((d.shadow.x1 - d.shadow.x0) * (d.shadow.y1 - d.shadow.y0), kShadowMapSize * kShadowMapSize / 8);
  // The camera alone moves: nothing of the map.
  cam->node()->SetLocalPosition({5, 8, -3.6f});
  b.Build(*w, 9.0f / 16, f);
  EXPECT_TRUE(t.Compare(f, 540, 960).shadow.empty());

  // Far along: another light camera, the whole map.
  cam->node()->SetLocalPosition({5, 8, 6});
  b.Build(*w, 9.0f / 16, f);
  d = t.Compare(f, 540, 960);
  EXPECT_NE(std::memcmp(f.lightViewProj.m.data(), first.m.data(), sizeof(float) * 16), 0);
  EXPECT_EQ(d.shadow, all);
}

// The part of the picture that changed: nothing for an unchanged frame, a small rectangle
// around a box that moved (with its shadow), everything when the camera moves.
TEST(RenderList, DamageIsWhatChanged) {
  TestWorld w;
  Camera* cam = AddCamera(*w, {0, 5, -10});
  cam->node()->SetLocalEulerAngles({25, 0, 0});
  Node* light = w->CreateNode("light");
  light->SetLocalEulerAngles({90, 0, 0});
  light->AddComponent<Light>()->shadowStrength = 1;
  for (int x = -4; x <= 4; ++x) AddMesh(*w, nullptr, "box", {float(x) * 2, 0, 0}, {1, 1, 1});
  MeshRenderer* mover = AddMesh(*w, nullptr, "sphere", {0, 1.5f, 0}, {1, 0, 0});
  RenderListBuilder b;
  RenderFrame f;
  DamageTracker t;
  b.Build(*w, 9.0f / 16, f);
  Damage d = t.Compare(f, 540, 960);
  EXPECT_EQ(d.scene, (PixelRect{0, 0, 540, 960}));  // the first frame: all of it
  b.Build(*w, 9.0f / 16, f);
  EXPECT_FALSE(t.Compare(f, 540, 960).any());
  mover->node()->SetLocalPosition({0, 1.6f, 0});
  b.Build(*w, 9.0f / 16, f);
  d = t.Compare(f, 540, 960);
  ASSERT_FALSE(d.scene.empty());
  EXPECT_TRUE(d.ui.empty());
  EXPECT_GT(d.scene.x0, 150);
  EXPECT_LT(d.scene.x1, 390);
  EXPECT_LT((d.scene.x1 - d.scene.x0) * (d.scene.y1 - d.scene.y0), 540 * 960 / 8);
  cam->node()->SetLocalPosition({0, 5, -9});
  b.Build(*w, 9.0f / 16, f);
  EXPECT_EQ(t.Compare(f, 540, 960).scene, (PixelRect{0, 0, 540, 960}));
  // A new picture size is drawn whole.
  b.Build(*w, 9.0f / 16, f);
  EXPECT_EQ(t.Compare(f, 270, 480).ui, (PixelRect{0, 0, 270, 480}));
}

// A panel of an opaque picture hides the scene under its middle: what moves there is not drawn,
// and is drawn once the panel goes. The same panel half see-through hides nothing.
TEST(RenderList, AnOpaquePanelHidesTheSceneUnderItUntilItGoes) {
  TestWorld w;
  AddCamera(*w, {0, 2, -10});
  MeshRenderer* mover = AddMesh(*w, nullptr, "sphere", {0, 1, 0}, {1, 0, 0});
  Node* root = w->CreateNode("Shop");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  root->AddComponent<RectTransform>();
  Node* panel = w->CreateNode("panel", root);
  auto* rt = panel->AddComponent<RectTransform>();
  rt->SetSizeDelta({900, 1200});  // in the middle, the edges of the picture left free
  auto* image = panel->AddComponent<Image>();

  RenderListBuilder b;
  RenderFrame f;
  DamageTracker t;
  b.Build(*w, 9.0f / 16, f);
  ASSERT_EQ(f.occluders.size(), 1u);
  EXPECT_EQ(f.cover, -1);
  t.Compare(f, 540, 960);
  mover->node()->SetLocalPosition({0, 1.2f, 0});
  b.Build(*w, 9.0f / 16, f);
  EXPECT_FALSE(t.Compare(f, 540, 960).any());

  panel->SetActive(false);
  b.Build(*w, 9.0f / 16, f);
  const Damage shown = t.Compare(f, 540, 960);
  EXPECT_FALSE(shown.scene.empty()) << "the scene that moved under the panel is drawn when it goes";
  // What lay under it, no more (a panel 450 x 600 pixels in the middle of the picture).
  EXPECT_GE(shown.scene.x0, 45);
  EXPECT_LE(shown.scene.x1, 495);
  EXPECT_GE(shown.scene.y0, 180);
  EXPECT_LE(shown.scene.y1, 780);

  panel->SetActive(true);
  image->color.a = 0.5f;
  b.Build(*w, 9.0f / 16, f);
  EXPECT_TRUE(f.occluders.empty());
  t.Compare(f, 540, 960);
  mover->node()->SetLocalPosition({0, 1.4f, 0});
  b.Build(*w, 9.0f / 16, f);
  EXPECT_FALSE(t.Compare(f, 540, 960).scene.empty());
}

// Rectangles less the occluders that cross them whole.
TEST(RenderList, UncoveredCutsOnlyWhatLeavesARectangle) {
  const std::vector<PixelRect> occ{{0, 0, 100, 50}, {60, 0, 100, 100}};
  EXPECT_EQ(Uncovered({10, 10, 40, 40}, occ), PixelRect{});                  // inside one
  EXPECT_EQ(Uncovered({10, 40, 40, 80}, occ), (PixelRect{10, 50, 40, 80}));  // its top left free
  EXPECT_EQ(Uncovered({10, 40, 80, 80}, occ), (PixelRect{10, 50, 60, 80}));  // cut by both in turn
  EXPECT_EQ(Uncovered({-10, 10, 40, 40}, occ), (PixelRect{-10, 10, 0, 40}));  // what sticks out aside
  EXPECT_EQ(Uncovered({-10, 10, 40, 60}, occ), (PixelRect{-10, 10, 40, 60}));  // crossed by none whole
}

// A model on a preview stand far off, which a camera draws into a texture that a canvas shows in
// a picture 200 units square (100 x 100 pixels), `at` from the middle.
MeshRenderer* AddPreview(World& w, Vec2 at) {
  Camera* eye = AddCamera(w, {100, 1, -5});
  eye->targetTexture = std::make_shared<RenderTexture>();
  MeshRenderer* model = AddMesh(w, nullptr, "sphere", {100, 1, 0}, {1, 0, 0});
  Node* root = w.CreateNode("Shop");
  root->AddComponent<Canvas>()->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  root->AddComponent<RectTransform>();
  Node* picture = w.CreateNode("picture", root);
  auto* rt = picture->AddComponent<RectTransform>();
  rt->SetSizeDelta({200, 200});
  rt->SetAnchoredPosition(at);
  picture->AddComponent<RawImage>()->renderTexture = eye->targetTexture;
  return model;
}

// What only a camera drawing into a texture sees changes the picture where the UI shows that
// texture: the texture is drawn again and that rectangle composed, not the whole picture.
TEST(RenderList, AChangeOnlyAPreviewCameraSeesDamagesItsPictureAlone) {
  TestWorld w;
  AddCamera(*w, {0, 2, -10});
  AddMesh(*w, nullptr, "box", {0, 0, 0}, {0, 1, 0});
  MeshRenderer* model = AddPreview(*w, {0, 0});

  RenderListBuilder b;
  RenderFrame f;
  DamageTracker t;
  b.Build(*w, 9.0f / 16, f);
  EXPECT_TRUE(t.Compare(f, 540, 960).targets);
  b.Build(*w, 9.0f / 16, f);
  EXPECT_FALSE(t.Compare(f, 540, 960).targets);
  model->node()->SetLocalPosition({100, 1.2f, 0});
  b.Build(*w, 9.0f / 16, f);
  const Damage d = t.Compare(f, 540, 960);
  EXPECT_TRUE(d.targets);
  EXPECT_TRUE(d.scene.empty());
  EXPECT_GE(d.ui.x0, 210);
  EXPECT_LE(d.ui.x1, 330);
  EXPECT_GE(d.ui.y0, 420);
  EXPECT_LE(d.ui.y1, 540);
}

// Changes far apart are composed as parts of their own; close or overlapping ones as one, and
// the parts always cover every rectangle added, however many come.
TEST(RenderList, DamagePartsKeepFarChangesApart) {
  auto covers = [](const Damage& d, const PixelRect& r) {
    for (int i = 0; i < d.partCount; ++i) {
      const PixelRect& p = d.parts[i];
      if (p.x0 <= r.x0 && p.y0 <= r.y0 && p.x1 >= r.x1 && p.y1 >= r.y1) return true;
    }
    return false;
  };
  Damage d;
  d.AddPart({100, 700, 300, 900});  // a character at the top
  d.AddPart({80, 100, 160, 200});   // a list row's character far below
  EXPECT_EQ(d.partCount, 2);
  d.AddPart({150, 100, 230, 200});  // its neighbour, overlapping it: the same part
  EXPECT_EQ(d.partCount, 2);
  EXPECT_EQ(d.PartsBounds(), (PixelRect{80, 100, 300, 900}));
  d.AddPart({});  // nothing
  EXPECT_EQ(d.partCount, 2);

  Damage many;
  std::vector<PixelRect> added;
  for (int i = 0; i < 20; ++i) {
    const PixelRect r{(i % 5) * 100, (i / 5) * 200, (i % 5) * 100 + 20, (i / 5) * 200 + 20};
    many.AddPart(r);
    added.push_back(r);
  }
  EXPECT_LE(many.partCount, Damage::kMaxParts);
  for (const PixelRect& r : added) EXPECT_TRUE(covers(many, r)) << r.x0 << "," << r.y0;
}

// A model moving in the scene and a preview camera's picture far below it: two parts, which
// together are the scene's and the UI's damage.
TEST(RenderList, TheDamagesOfSceneAndUiFarApartAreTwoParts) {
  TestWorld w;
  AddCamera(*w, {0, 0, -10});
  MeshRenderer* mover = AddMesh(*w, nullptr, "sphere", {0, 3, 0}, {1, 0, 0});  // high in the picture
  MeshRenderer* model = AddPreview(*w, {0, -700});                                 // near the bottom

  RenderListBuilder b;
  RenderFrame f;
  DamageTracker t;
  b.Build(*w, 9.0f / 16, f);
  const Damage first = t.Compare(f, 540, 960);
  EXPECT_EQ(first.partCount, 1);
  EXPECT_EQ(first.parts[0], (PixelRect{0, 0, 540, 960}));
  mover->node()->SetLocalPosition({0, 3.1f, 0});
  model->node()->SetLocalPosition({100, 1.1f, 0});
  b.Build(*w, 9.0f / 16, f);
  const Damage d = t.Compare(f, 540, 960);
  ASSERT_FALSE(d.scene.empty());
  ASSERT_FALSE(d.ui.empty());
  EXPECT_EQ(d.partCount, 2);
  PixelRect both = d.scene;
  both.Grow(d.ui);
  EXPECT_EQ(d.PartsBounds(), both);
}

}  // namespace

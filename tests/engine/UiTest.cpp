#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/frame/RenderList.h"
#include "engine/frame/UiDrawing.h"
#include "engine/scene/Node.h"
#include "engine/text/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"
#include "support/Touches.h"

using namespace eng;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

constexpr float kEps = 1e-3f;

// Records every pointer event it receives, in order.
struct Recorder : Component,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void Note(const char* what) { log->push_back(tag + ":" + what); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() : w(WorldOptions{.gameContent = false, .extraRoots = {}}) { w->input().SetScreenSize({540, 960}); }

  Canvas* MakeCanvas(const std::string& name, int order) {
    Node* n = w->CreateNode(name);
    auto* c = n->AddComponent<Canvas>();
    c->sortingOrder = order;
    c->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    n->AddComponent<RectTransform>();
    return c;
  }
  // An element of `size` at `pos` (centre anchors, centre pivot) with a hit-taking image.
  Node* MakeBox(Node* parent, const std::string& name, Vec2 pos, Vec2 size, bool hits = true) {
    Node* n = w->CreateNode(name, parent);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    n->AddComponent<Image>()->raycastTarget = hits;
    return n;
  }
  Recorder* Record(Node* n, const std::string& tag) {
    auto* r = n->AddComponent<Recorder>();
    r->log = &log;
    r->tag = tag;
    return r;
  }
  void Touch(Vec2 p, TouchPhase phase) { testing_support::Finger(*w, phase, p); }
  void Tap(Vec2 p) {
    testing_support::Tap(*w, p);
    w->Frame(1.0f / 60);
  }

  TestWorld w;
  std::vector<std::string> log;
};

TEST_F(UiTest, CanvasScalesTheReferenceResolutionToTheScreen) {
  Canvas* c = MakeCanvas("C", 0);
  struct Case {
    Vec2 screen;
    float scale;
    Vec2 size;
  } cases[] = {
      {{1080, 1920}, 1, {1080, 1920}},
      {{540, 960}, 0.5f, {1080, 1920}},
      {{1080, 2400}, 1, {1080, 2400}},    // a taller phone: more height, same width
      {{1440, 1920}, 1, {1440, 1920}},    // a wider window: more width
      {{720, 1600}, 2.0f / 3, {1080, 2400}},
  };
  for (auto& k : cases) {
    w->input().SetScreenSize(k.screen);
    EXPECT_NEAR(c->scaleFactor(), k.scale, kEps);
    EXPECT_NEAR(c->size().x, k.size.x, 0.01f);
    EXPECT_NEAR(c->size().y, k.size.y, 0.01f);
    // The screen's corners are the canvas's corners, and the mapping goes both ways.
    Vec2 ll = c->ScreenToCanvas({0, 0});
    EXPECT_NEAR(ll.x, -k.size.x / 2, 0.01f);
    EXPECT_NEAR(ll.y, -k.size.y / 2, 0.01f);
    Vec2 back = c->CanvasToScreen(c->ScreenToCanvas({123, 456}));
    EXPECT_NEAR(back.x, 123, kEps);
    EXPECT_NEAR(back.y, 456, kEps);
  }
}

TEST_F(UiTest, AnchorsPivotAndSizePlaceTheRectangle) {
  Canvas* c = MakeCanvas("C", 0);  // 1080 x 1920 canvas units on a 540 x 960 screen
  Node* n = w->CreateNode("bar", c->node());
  auto* rt = n->AddComponent<RectTransform>();
  // Stretched along the top edge, 200 high, 10 in from each side, pivot at its top.
  rt->SetAnchorMin({0, 1});
  rt->SetAnchorMax({1, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetSizeDelta({-20, 200});
  rt->SetAnchoredPosition({0, -30});
  Vec2 k[4];
  rt->GetCanvasCorners(k);
  EXPECT_NEAR(k[0].x, -530, kEps);  // lower left
  EXPECT_NEAR(k[0].y, 960 - 30 - 200, kEps);
  EXPECT_NEAR(k[2].x, 530, kEps);   // upper right
  EXPECT_NEAR(k[2].y, 930, kEps);
  EXPECT_NEAR(rt->rect().width, 1060, kEps);

  // A child at the lower left corner of the bar, scaled by its parent's node.
  Node* dot = w->CreateNode("dot", n);
  auto* drt = dot->AddComponent<RectTransform>();
  drt->SetAnchorMin({0, 0});
  drt->SetAnchorMax({0, 0});
  drt->SetPivot({0, 0});
  drt->SetSizeDelta({50, 50});
  Vec2 d[4];
  drt->GetCanvasCorners(d);
  EXPECT_NEAR(d[0].x, -530, kEps);
  EXPECT_NEAR(d[0].y, 730, kEps);
  // In screen pixels: half the canvas units, origin at the screen's lower left.
  Vec2 centre = drt->ScreenCenter();
  EXPECT_NEAR(centre.x, (-530 + 25) * 0.5f + 270, kEps);
  EXPECT_NEAR(centre.y, (730 + 25) * 0.5f + 480, kEps);

  // A taller screen moves the stretched bar with the top edge; the anchored position stays.
  w->input().SetScreenSize({540, 1200});
  rt->GetCanvasCorners(k);
  EXPECT_NEAR(k[2].y, 1200 - 30, kEps);
  EXPECT_NEAR(rt->anchoredPosition().y, -30, kEps);
  // Moving the node directly is read back as a new anchored position.
  n->SetLocalPosition(n->localPosition() + Vec3{15, 0, 0});
  EXPECT_NEAR(rt->anchoredPosition().x, 15, kEps);
}

TEST_F(UiTest, CanvasPlaneFillsTheCameraView) {
  w->input().SetScreenSize({1080, 1920});
  Node* camNode = w->CreateNode("UICamera");
  camNode->SetPosition({0, 0, -50});
  auto* cam = camNode->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 9.6f;
  Canvas* c = MakeCanvas("C", 0);
  c->renderMode = CanvasRenderMode::ScreenSpaceCamera;
  c->worldCamera = cam;
  c->planeDistance = 10;
  Vec3 top = c->CanvasToWorld({540, 960, 0});  // the canvas's upper right corner
  EXPECT_NEAR(top.x, 5.4f, kEps);
  EXPECT_NEAR(top.y, 9.6f, kEps);
  EXPECT_NEAR(top.z, -40, kEps);
  Vec3 back = c->WorldToCanvas(top);
  EXPECT_NEAR(back.x, 540, 0.01f);
  EXPECT_NEAR(back.y, 960, 0.01f);
  // Perspective: the plane is as high as the view at that distance.
  cam->orthographic = false;
  cam->fieldOfView = 90;
  EXPECT_NEAR(c->CanvasToWorld({0, 960, 0}).y, 10, kEps);
}

TEST_F(UiTest, EventsGoToTheTopmostGraphicByOrderThenHierarchy) {
  Canvas* low = MakeCanvas("Low", 5);
  Canvas* high = MakeCanvas("High", 7);
  Node* under = MakeBox(low->node(), "under", {0, 0}, {400, 400});
  Node* over = MakeBox(low->node(), "over", {100, 0}, {400, 400});  // later sibling: drawn on top
  Node* top = MakeBox(high->node(), "top", {-200, 0}, {200, 200});
  Node* ghost = MakeBox(high->node(), "ghost", {0, 0}, {2000, 2000}, /*hits=*/false);
  Record(under, "under");
  Record(over, "over");
  Record(top, "top");
  Record(ghost, "ghost");
  auto& es = EventSystem::Of(*w);
  auto toScreen = [&](Vec2 canvas) { return low->CanvasToScreen(canvas); };
  EXPECT_EQ(es.Raycast(*w, toScreen({0, 0})), over);
  EXPECT_EQ(es.Raycast(*w, toScreen({-150, 0})), top);  // a higher sorting order beats the hierarchy
  EXPECT_EQ(es.Raycast(*w, toScreen({1000, 0})), nullptr);
  top->SetActive(false);
  EXPECT_EQ(es.Raycast(*w, toScreen({-150, 0})), under);
  high->sortingOrder = 1;  // now below both boxes of Low
  top->SetActive(true);
  EXPECT_EQ(es.Raycast(*w, toScreen({-150, 0})), under);
  EXPECT_EQ(es.Raycast(*w, toScreen({-250, 0})), top);

  Tap(toScreen({0, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"over:down", "over:up", "over:click"}));
}

TEST_F(UiTest, ButtonTakesClicksThroughItsLabelUnlessNotInteractable) {
  Canvas* c = MakeCanvas("C", 0);
  Node* btnNode = MakeBox(c->node(), "btn", {0, 0}, {300, 120});
  auto* btn = btnNode->AddComponent<Button>();
  int clicks = 0;
  btn->onClick.AddListener([&] { ++clicks; });
  Node* label = w->CreateNode("label", btnNode);
  auto* lrt = label->AddComponent<RectTransform>();
  lrt->Stretch();
  label->AddComponent<Text>()->SetText("开始");
  Vec2 at = c->CanvasToScreen({10, 10});
  EXPECT_EQ(EventSystem::Of(*w).Raycast(*w, at), label);
  Tap(at);
  EXPECT_EQ(clicks, 1);
  // Pressing on the button and releasing outside it is no click.
  Touch(at, TouchPhase::Began);
  Touch(c->CanvasToScreen({400, 400}), TouchPhase::Moved);
  Touch(c->CanvasToScreen({400, 400}), TouchPhase::Ended);
  EXPECT_EQ(clicks, 1);
  btn->SetInteractable(false);
  Tap(at);
  EXPECT_EQ(clicks, 1);
  btn->SetInteractable(true);
  btnNode->SetActive(false);
  Tap(at);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, DragsBeginPastTheThresholdAndEndTheClickOfAnotherNode) {
  Canvas* c = MakeCanvas("C", 0);
  Node* list = MakeBox(c->node(), "list", {0, 0}, {800, 800});
  Node* row = MakeBox(list, "row", {0, 0}, {600, 100});
  // The row only takes presses and clicks; its list takes drags.
  struct Clicky : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    std::vector<std::string>* log;
    void OnPointerDown(PointerEventData&) override { log->push_back("row:down"); }
    void OnPointerUp(PointerEventData&) override { log->push_back("row:up"); }
    void OnPointerClick(PointerEventData&) override { log->push_back("row:click"); }
  };
  row->AddComponent<Clicky>()->log = &log;
  Record(list, "list");
  Vec2 p = c->CanvasToScreen({0, 0});
  Touch(p, TouchPhase::Began);
  Touch(p + Vec2{0, 3}, TouchPhase::Moved);  // 3 px: below the threshold (5 px at this size)
  EXPECT_EQ(log, (std::vector<std::string>{"row:down"}));
  Touch(p + Vec2{0, 40}, TouchPhase::Moved);
  Touch(p + Vec2{0, 60}, TouchPhase::Moved);
  Touch(p + Vec2{0, 60}, TouchPhase::Ended);
  EXPECT_EQ(log, (std::vector<std::string>{"row:down", "list:begin", "row:up", "list:drag", "list:drag", "list:end"}));

  // A node that takes both press and drag still gets its click after a drag.
  log.clear();
  Node* knob = MakeBox(c->node(), "knob", {0, -600}, {100, 100});
  Record(knob, "knob");
  Vec2 k = c->CanvasToScreen({0, -600});
  Touch(k, TouchPhase::Began);
  Touch(k + Vec2{20, 0}, TouchPhase::Moved);
  Touch(k + Vec2{20, 0}, TouchPhase::Ended);
  EXPECT_EQ(log, (std::vector<std::string>{"knob:down", "knob:begin", "knob:drag", "knob:up", "knob:click", "knob:end"}));
}

TEST_F(UiTest, TextMeasuresItsWidestLineWithTheWorldsFont) {
  Canvas* c = MakeCanvas("C", 0);
  Node* n = w->CreateNode("t", c->node());
  n->AddComponent<RectTransform>();
  auto* t = n->AddComponent<Text>();
  t->fontSize = 40;
  t->SetText("ab\n玩家名字");  // the widest line is the Chinese one
  Font& font = w->Single<Fonts>().Default();
  EXPECT_NEAR(t->preferredWidth(), font.MeasureWidth("玩家名字", 40), kEps);
  EXPECT_GT(t->preferredWidth(), font.MeasureWidth("ab", 40));
  struct Fixed : TextMeasurer {
    float MeasureWidth(std::string_view s, float px) const override { return static_cast<float>(s.size()) * px; }
  };
  SetTextMeasurer(*w, std::make_shared<Fixed>());
  EXPECT_NEAR(t->preferredWidth(), 12 * 40, kEps);  // 12 bytes of UTF-8
}

TEST_F(UiTest, CanvasesTurnIntoQuadsInHierarchyOrder) {
  Canvas* c = MakeCanvas("C", 0);
  Node* bar = MakeBox(c->node(), "bar", {0, 0}, {400, 100});
  auto* img = bar->GetComponent<Image>();
  img->type = ImageType::Filled;
  img->SetFillAmount(0.25f);
  Node* label = w->CreateNode("label", bar);
  label->AddComponent<RectTransform>()->Stretch();
  label->AddComponent<Text>()->SetText("AB");
  Node* hidden = MakeBox(c->node(), "hidden", {0, 0}, {50, 50});
  hidden->SetActive(false);
  CanvasView view;
  BuildCanvasUi(*w, *c, view);
  ASSERT_EQ(view.draws.size(), 2u);  // the bar, then its label's glyphs; nothing of the hidden box
  EXPECT_EQ(view.draws[0].kind, UiTexture::White);
  ASSERT_EQ(view.draws[0].vertexCount, 6u);
  float minX = 1e9f, maxX = -1e9f;
  for (int i = 0; i < 6; ++i) {
    minX = std::min(minX, view.vertices[i].x);
    maxX = std::max(maxX, view.vertices[i].x);
  }
  EXPECT_NEAR(minX, -200, kEps);  // a quarter of the bar, filled from the left
  EXPECT_NEAR(maxX, -100, kEps);
  EXPECT_EQ(view.draws[1].kind, UiTexture::Glyphs);
  EXPECT_EQ(view.draws[1].vertexCount, 12u);  // two glyphs
  // Sprite pictures lie in their textures bottom row first: the top edge samples v = 1, so a
  // picture is not drawn upside down.
  for (int i = 0; i < 6; ++i) {
    const auto& v = view.vertices[i];
    EXPECT_NEAR(v.v, v.y > 0 ? 1.0f : 0.0f, kEps) << "vertex " << i;
  }
}

// Glyphs laid out before the atlas grew point into it with the old height: the frame is built
// again, so the first frame's text already samples where the second frame's does.
TEST_F(UiTest, AFrameBuiltWhileTheGlyphAtlasGrowsMatchesTheNext) {
  Font& font = w->Single<Fonts>().Default();
  if (!font.hasFace()) GTEST_SKIP() << "no font file";
  Canvas* c = MakeCanvas("C", 0);
  Node* first = w->CreateNode("first", c->node());
  first->AddComponent<RectTransform>()->SetSizeDelta({1000, 200});
  first->AddComponent<Text>()->SetText("AB");
  // Enough large distinct glyphs after it to make the atlas grow past its first height.
  std::string many;
  for (char32_t cp = 0x4E00; cp < 0x4E00 + 60; ++cp) AppendUtf8(many, cp);
  Node* second = w->CreateNode("second", c->node());
  auto* rt = second->AddComponent<RectTransform>();
  rt->SetSizeDelta({1000, 4000});
  auto* big = second->AddComponent<Text>();
  big->fontSize = 120;
  big->SetText(many);
  const int height = font.atlas().height();
  RenderListBuilder builder;
  RenderFrame once, again;
  builder.Build(*w, 9.0f / 16.0f, once);
  ASSERT_GT(font.atlas().height(), height) << "the atlas grew";
  builder.Build(*w, 9.0f / 16.0f, again);
  ASSERT_EQ(once.canvases.size(), 1u);
  ASSERT_EQ(again.canvases.size(), 1u);
  const auto& a = once.canvases[0].vertices;
  const auto& b = again.canvases[0].vertices;
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].v, b[i].v, 1e-6f) << "vertex " << i;
}

}  // namespace

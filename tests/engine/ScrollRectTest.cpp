// Scroll views and masks: dragging, flinging, elastic ends and the wheel through the event
// system; clipping of UI quads, of meshes inside canvases and of pointer hits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponents.h"
#include "engine/frame/RenderList.h"
#include "engine/frame/UiDrawing.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "support/TestWorld.h"
#include "support/Touches.h"

using namespace eng;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

constexpr float kDt = 1.0f / 60;

class ScrollRectTest : public ::testing::Test {
 protected:
  // A 1080 x 1920 screen, so that canvas units are pixels.
  ScrollRectTest() : w(WorldOptions{.gameContent = false, .extraRoots = {}}) {
    w->input().SetScreenSize({1080, 1920});
    Node* cn = w->CreateNode("C");
    canvas = cn->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    cn->AddComponent<RectTransform>();
  }

  RectTransform* Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
    Node* n = w->CreateNode(name, parent);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
  }
  // A scroll view of `view` units with a masked viewport and a content of `content` units
  // anchored to the viewport's top left.
  ScrollRect* MakeScrollView(Vec2 view, Vec2 content, bool horizontal = false) {
    RectTransform* sv = Box(canvas->node(), "list", {0, 0}, view);
    sv->node()->AddComponent<Image>();  // takes the hits between rows
    RectTransform* vp = Box(sv->node(), "Viewport", {}, {});
    vp->Stretch();
    vp->node()->AddComponent<RectMask>();
    RectTransform* ct = Box(vp->node(), "Content", {}, content);
    ct->SetAnchorMin({0, 1});
    ct->SetAnchorMax({0, 1});
    ct->SetPivot({0, 1});
    ct->SetAnchoredPosition({0, 0});
    auto* s = sv->node()->AddComponent<ScrollRect>();
    s->horizontal = horizontal;
    s->vertical = !horizontal;
    return s;
  }
  void Touch(Vec2 canvasPoint, TouchPhase phase) { testing_support::Finger(*w, phase, canvas->CanvasToScreen(canvasPoint)); }
  void Release() {
    w->input().ClearTouches();
    w->Frame(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w->Frame(kDt);
  }
  // A finger drag from `from` by `by`, in `steps` frames, released without a pause.
  void Drag(Vec2 from, Vec2 by, int steps) {
    Touch(from, TouchPhase::Began);
    for (int i = 1; i <= steps; ++i) Touch(from + by * (static_cast<float>(i) / steps), TouchPhase::Moved);
    Touch(from + by, TouchPhase::Ended);
  }

  TestWorld w;
  Canvas* canvas = nullptr;
};

TEST_F(ScrollRectTest, DragMovesTheContentWithTheFingerAndReportsTheNormalisedPosition) {
  ScrollRect* s = MakeScrollView({600, 1000}, {600, 3000});
  std::vector<Vec2> values;
  s->onValueChanged.AddListener([&](Vec2 v) { values.push_back(v); });
  s->inertia = false;
  Frames(1);
  Touch({0, 0}, TouchPhase::Began);
  Touch({0, 300}, TouchPhase::Moved);
  Touch({0, 500}, TouchPhase::Moved);
  // The drag begins once past the threshold and then follows the finger from where it was.
  EXPECT_NEAR(s->content->anchoredPosition().y, 500, 1e-3);
  Touch({0, 500}, TouchPhase::Ended);
  Release();
  Frames(30);
  EXPECT_NEAR(s->content->anchoredPosition().y, 500, 1e-3);  // no inertia: it stays
  ASSERT_FALSE(values.empty());
  EXPECT_NEAR(values.back().y, 1 - 500.0f / 2000, 1e-4);  // 1 at the top, 0 at the bottom
  EXPECT_NEAR(s->normalizedPosition().y, 0.75f, 1e-4);
  // Across a vertical list the finger's sideways motion moves nothing.
  EXPECT_NEAR(s->content->anchoredPosition().x, 0, 1e-3);

  s->SetNormalizedPosition({0, 0});
  EXPECT_NEAR(s->content->anchoredPosition().y, 2000, 1e-3);
  EXPECT_NEAR(values.back().y, 0, 1e-4);
}

TEST_F(ScrollRectTest, AFlingGlidesOnSlowingDownAndATouchStopsIt) {
  ScrollRect* s = MakeScrollView({600, 1000}, {600, 20000});
  Frames(1);
  Drag({0, -300}, {0, 600}, 6);  // 100 units a frame
  Release();
  float atRelease = s->content->anchoredPosition().y;
  float v0 = s->velocity().y;
  EXPECT_GT(v0, 2000);  // units a second, up
  Frames(10);
  float after10 = s->content->anchoredPosition().y;
  EXPECT_GT(after10, atRelease + 200);
  EXPECT_LT(s->velocity().y, v0);
  Frames(10);
  float after20 = s->content->anchoredPosition().y;
  EXPECT_LT(after20 - after10, after10 - atRelease);  // decelerating
  // A finger coming down stops the glide where it is.
  Touch({0, 0}, TouchPhase::Began);
  Touch({0, 0}, TouchPhase::Ended);
  Release();
  float stopped = s->content->anchoredPosition().y;
  Frames(20);
  EXPECT_NEAR(s->content->anchoredPosition().y, stopped, 1e-3);
}

TEST_F(ScrollRectTest, PastEitherEndTheContentStretchesAndSpringsBack) {
  ScrollRect* s = MakeScrollView({600, 1000}, {600, 3000});
  Frames(1);
  // Pulled down past the top by 400: it follows less than the finger.
  Touch({0, 0}, TouchPhase::Began);
  Touch({0, -200}, TouchPhase::Moved);
  Touch({0, -400}, TouchPhase::Moved);
  float stretched = s->content->anchoredPosition().y;
  EXPECT_LT(stretched, 0);
  EXPECT_GT(stretched, -400);
  EXPECT_NEAR(stretched, -RubberDelta(400, 1000), 1e-2);
  Touch({0, -400}, TouchPhase::Ended);
  Release();
  Frames(60);
  EXPECT_NEAR(s->content->anchoredPosition().y, 0, 0.5);
  EXPECT_NEAR(s->normalizedPosition().y, 1, 1e-3);
  // A fling toward the end stops at the end (content bottom on the viewport's bottom).
  Drag({0, -400}, {0, 800}, 4);
  Release();
  Frames(240);
  EXPECT_NEAR(s->content->anchoredPosition().y, 2000, 0.5);
  EXPECT_EQ(s->velocity().y, 0);

  // Clamped: never past the end.
  s->movementType = MovementType::Clamped;
  Touch({0, 0}, TouchPhase::Began);
  Touch({0, 200}, TouchPhase::Moved);
  Touch({0, 600}, TouchPhase::Moved);
  EXPECT_NEAR(s->content->anchoredPosition().y, 2000, 1e-3);
  Touch({0, 600}, TouchPhase::Ended);
  Release();
}

TEST_F(ScrollRectTest, HorizontalViewsScrollAcross) {
  ScrollRect* s = MakeScrollView({1000, 300}, {2500, 300}, true);
  s->inertia = false;
  Frames(1);
  Touch({0, 0}, TouchPhase::Began);
  Touch({-200, 0}, TouchPhase::Moved);
  Touch({-600, 0}, TouchPhase::Moved);
  Touch({-600, 0}, TouchPhase::Ended);
  Release();
  EXPECT_NEAR(s->content->anchoredPosition().x, -600, 1e-3);
  EXPECT_NEAR(s->content->anchoredPosition().y, 0, 1e-3);
  EXPECT_NEAR(s->normalizedPosition().x, 600.0f / 1500, 1e-4);
}

TEST_F(ScrollRectTest, TheWheelScrollsTheViewUnderTheMousePointer) {
  ScrollRect* s = MakeScrollView({600, 1000}, {600, 3000});
  Frames(1);
  auto wheel = [&](Vec2 at, float notches) {
    w->input().SetPointerPosition(canvas->CanvasToScreen(at));
    w->input().SetScrollDelta({0, notches});
    w->Frame(kDt);
    w->input().SetScrollDelta({});
  };
  wheel({0, 0}, -3);  // towards the player: on down the list
  EXPECT_NEAR(s->content->anchoredPosition().y, 3 * s->scrollSensitivity, 1e-3);
  wheel({0, 0}, 1);
  EXPECT_NEAR(s->content->anchoredPosition().y, 2 * s->scrollSensitivity, 1e-3);
  wheel({800, 0}, -3);  // beside the view: nothing
  EXPECT_NEAR(s->content->anchoredPosition().y, 2 * s->scrollSensitivity, 1e-3);
  wheel({0, 0}, 100);  // far past the top: it stops there
  EXPECT_NEAR(s->content->anchoredPosition().y, 0, 1e-3);
}

TEST_F(ScrollRectTest, RowsDragTheViewAndLoseTheirClickButTapsStillClick) {
  ScrollRect* s = MakeScrollView({600, 1000}, {600, 3000});
  RectTransform* row = Box(s->content->node(), "row", {300, -75}, {600, 150}, {0, 1});
  row->node()->AddComponent<Image>();
  int clicks = 0;
  row->node()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  Frames(1);
  Vec2 at{0, 500 - 75};
  Touch(at, TouchPhase::Began);
  Touch(at, TouchPhase::Ended);
  Release();
  EXPECT_EQ(clicks, 1);
  Touch(at, TouchPhase::Began);
  Touch(at + Vec2{0, 100}, TouchPhase::Moved);
  Touch(at + Vec2{0, 100}, TouchPhase::Ended);
  Release();
  EXPECT_EQ(clicks, 1);
  EXPECT_GT(s->content->anchoredPosition().y, 50);
}

TEST_F(ScrollRectTest, MasksCutQuadsAndHitsToTheirRectangleNestedMasksIntersect) {
  ScrollRect* s = MakeScrollView({600, 1000}, {600, 3000});
  // A row half inside the viewport's bottom edge (the viewport spans y -500..500).
  RectTransform* row = Box(s->content->node(), "row", {300, -1000}, {600, 200}, {0, 1});
  row->node()->AddComponent<Image>();
  int clicks = 0;
  row->node()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  Frames(1);
  CanvasView view;
  BuildCanvasUi(*w, *canvas, view);
  // The list's own background and the row: one run of white quads, no extra draw for the mask.
  ASSERT_EQ(view.draws.size(), 1u);
  float lo = 1e9f, hi = -1e9f;
  for (uint32_t i = 6; i < view.draws[0].vertexCount; ++i) {
    lo = std::min(lo, view.vertices[i].y);
    hi = std::max(hi, view.vertices[i].y);
  }
  EXPECT_NEAR(lo, -500, 1e-3);  // cut at the viewport's edge
  EXPECT_NEAR(hi, -400, 1e-3);

  // Taps on the visible half click; taps on the half cut away reach the list behind, not the row.
  auto tap = [&](Vec2 p) {
    Touch(p, TouchPhase::Began);
    Touch(p, TouchPhase::Ended);
    Release();
  };
  tap({0, -450});
  EXPECT_EQ(clicks, 1);
  tap({0, -550});
  EXPECT_EQ(clicks, 1);

  // A mask inside the mask: only what both leave shows.
  row->node()->AddComponent<RectMask>();
  RectTransform* wide = Box(row->node(), "wide", {0, 0}, {1000, 1000});
  wide->node()->AddComponent<Image>()->color = Color{1, 0, 0, 1};
  BuildCanvasUi(*w, *canvas, view = CanvasView{});
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const UiVertex& v : view.vertices)
    if (v.color.g == 0) {
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
  EXPECT_NEAR(x0, -300, 1e-3);
  EXPECT_NEAR(x1, 300, 1e-3);
  EXPECT_NEAR(y0, -500, 1e-3);
  EXPECT_NEAR(y1, -400, 1e-3);

  // Scrolled wholly out of view, the row draws nothing and takes no tap.
  s->content->SetAnchoredPosition({0, 1200});  // the row now spans y 600..800, above the view
  Frames(1);
  BuildCanvasUi(*w, *canvas, view = CanvasView{});
  EXPECT_EQ(view.vertices.size(), 6u);  // the list's background alone
  tap({0, 700});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollRectTest, MeshesInsideAMaskAreBatchedWithItsClipRectangle) {
  ScrollRect* s = MakeScrollView({600, 1000}, {600, 3000});
  const Mesh* box = w->meshes().Get("box");
  auto material = std::make_shared<Material>();
  auto model = [&](Node* parent, const std::string& name, Vec2 pos) {
    RectTransform* rt = Box(parent, name, pos, {100, 100}, parent == canvas->node() ? Vec2{0.5f, 0.5f} : Vec2{0, 1});
    auto* r = rt->node()->AddComponent<MeshRenderer>();
    r->SetMesh(box);
    r->SetSharedMaterial(material);
    return r;
  };
  for (int i = 0; i < 4; ++i) model(s->content->node(), "m" + std::to_string(i), {300, -100.0f - 200 * i});
  model(canvas->node(), "outside", {0, 800});
  Frames(1);
  RenderListBuilder builder;
  RenderFrame frame;
  builder.Build(*w, 9.0f / 16, frame);
  ASSERT_EQ(frame.canvases.size(), 1u);
  const CanvasView& cv = frame.canvases[0];
  ASSERT_EQ(cv.clips.size(), 1u);
  EXPECT_NEAR(cv.clips[0].y, -500, 1e-3);
  EXPECT_NEAR(cv.clips[0].height, 1000, 1e-3);
  // The four models in the list share one batch; the model outside it is one more.
  ASSERT_EQ(cv.meshes.size(), 2u);
  EXPECT_EQ(cv.meshes[0].key.clip, 0);
  EXPECT_EQ(cv.meshes[0].instances.size(), 4u);
  EXPECT_EQ(cv.meshes[1].key.clip, -1);
}

}  // namespace

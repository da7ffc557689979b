// Any screen shape: the picture fills it from 9:21 to 3:4, a taller one shows the 9:16 width of
// the world with more above and below, the UI grows with it, and controls on a root canvas keep
// clear of the safe-area insets.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gl/GLRenderer.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/frame/RenderList.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

TEST(ScreenShape, ThePictureFillsPortraitShapesAndIsCentredBeyondThem) {
  struct Case {
    int w, h;
    PictureRect want;
  } cases[] = {
      {540, 960, {0, 0, 540, 960}},      // the reference shape
      {1080, 2340, {0, 0, 1080, 2340}},  // 9:19.5
      {900, 2100, {0, 0, 900, 2100}},    // 9:21, the tallest filled
      {768, 1024, {0, 0, 768, 1024}},    // 3:4, the widest filled
      {1688, 780, {551, 0, 585, 780}},   // a phone held sideways: 3:4 in the middle
      {800, 2400, {0, 266, 800, 1867}},  // taller than 9:21: 9:21 in the middle
      {0, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PictureRect r = FitPicture(c.w, c.h);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.height, c.want.height);
  }
}

// The half-width and half-height of what a camera shows at unit distance (perspective) or in
// world units (orthographic).
Vec2 Extent(const Camera& cam, float aspect) {
  Mat4 p = cam.ProjectionMatrix(aspect);
  // Column-major: m[0] scales x, m[5] scales y; their inverses are the view's half extents.
  return {1.0f / p.m[0], 1.0f / p.m[5]};
}

TEST(ScreenShape, ATallerScreenKeepsTheReferenceWidthAndAWiderOneTheHeight) {
  TestWorld w(WorldOptions{.gameContent = false, .extraRoots = {}});
  for (bool ortho : {false, true}) {
    Node* n = w->CreateNode(ortho ? "ortho" : "persp");
    auto* cam = n->AddComponent<Camera>();
    cam->orthographic = ortho;
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    const Vec2 ref = Extent(*cam, 9.0f / 16.0f);
    const Vec2 tall = Extent(*cam, 9.0f / 19.5f), wide = Extent(*cam, 3.0f / 4.0f);
    EXPECT_NEAR(tall.x, ref.x, 1e-4f);  // the board's whole width
    EXPECT_NEAR(tall.y, ref.y * 19.5f / 16.0f, 1e-4f);
    EXPECT_NEAR(wide.y, ref.y, 1e-4f);  // the same height, more at the sides
    EXPECT_NEAR(wide.x, ref.x * (3.0f / 4.0f) / (9.0f / 16.0f), 1e-4f);
    // A ray through the screen's right edge at mid height meets the edge of that view.
    Vec3 origin, dir;
    cam->ViewportRay({1, 0.5f}, 9.0f / 19.5f, origin, dir);
    if (ortho) {
      EXPECT_NEAR((origin - n->position()).Length(), tall.x, 1e-3f);
    } else {
      EXPECT_NEAR(dir.x / dir.z, tall.x, 1e-4f);
    }
    cam->keepWidthBelow = 0;  // the old rule: the same view height at every aspect
    EXPECT_NEAR(Extent(*cam, 9.0f / 19.5f).y, ref.y, 1e-4f);
  }
}

class SafeAreaTest : public ::testing::Test {
 protected:
  SafeAreaTest() : w(WorldOptions{.gameContent = false, .extraRoots = {}}) {
    w->input().SetScreenSize({1080, 2340});
    Node* n = w->CreateNode("Screen");
    canvas = n->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    n->AddComponent<RectTransform>();
  }
  RectTransform* Element(Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 pos, Node* parent = nullptr) {
    Node* n = w->CreateNode("e", parent ? parent : canvas->node());
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
  }
  static Vec2 Lower(RectTransform* rt) {
    Vec2 k[4];
    rt->GetCanvasCorners(k);
    return k[0];
  }
  static Vec2 Upper(RectTransform* rt) {
    Vec2 k[4];
    rt->GetCanvasCorners(k);
    return k[2];
  }
  TestWorld w;
  Canvas* canvas = nullptr;
};

TEST_F(SafeAreaTest, ControlsOnTheCanvasKeepClearOfTheInsetsAndBackgroundsStillFill) {
  // A 9:19.5 phone: the canvas is 1080 x 2340 units, one unit a pixel.
  RectTransform* corner = Element({0, 1}, {0, 1}, {170, 170}, {110, -110});   // top left
  RectTransform* banner = Element({0, 0}, {1, 0}, {0, 150}, {0, 75});        // bottom, full width
  RectTransform* bg = Element({0, 0}, {1, 1}, {0, 0}, {0, 0});               // the whole screen
  RectTransform* inner = Element({0, 1}, {0, 1}, {100, 100}, {50, -50}, bg->node());
  const Vec2 cornerWas = Lower(corner), bannerWas = Lower(banner), innerWas = Lower(inner);

  w->input().SetSafeInsets({30, 120, 0, 80});  // a notch at the top, a home bar at the bottom
  w->Frame(1.0f / 60);
  EXPECT_NEAR(Lower(corner).x, cornerWas.x + 30, 1e-3f);
  EXPECT_NEAR(Lower(corner).y, cornerWas.y - 120, 1e-3f);
  EXPECT_NEAR(Lower(banner).y, bannerWas.y + 80, 1e-3f);
  EXPECT_NEAR(Lower(banner).x, bannerWas.x, 1e-3f);  // stretched across: still the full width
  EXPECT_NEAR(Upper(banner).x - Lower(banner).x, 1080, 1e-3f);
  EXPECT_NEAR(Lower(bg).x, -540, 1e-3f);  // the background fills the screen, notch and all
  EXPECT_NEAR(Upper(bg).y, 1170, 1e-3f);
  EXPECT_NEAR(Lower(inner).y, innerWas.y, 1e-3f);  // inside the background: its own rectangle

  // In a picture of half the size a pixel is two canvas units.
  w->input().SetScreenSize({540, 1170});
  w->Frame(1.0f / 60);
  EXPECT_NEAR(Lower(corner).x, cornerWas.x + 60, 1e-3f);
}

TEST(ScreenShape, TheCanvasProjectionCoversTheGrownCanvas) {
  TestWorld w(WorldOptions{.gameContent = false, .extraRoots = {}});
  w->input().SetScreenSize({1080, 2340});
  Node* n = w->CreateNode("C");
  auto* c = n->AddComponent<Canvas>();
  n->AddComponent<RectTransform>();
  Mat4 p = CanvasProjection(*c);
  Vec3 corner = p.MultiplyPoint({540, 1170, 0});
  EXPECT_NEAR(corner.x, 1, 1e-5f);
  EXPECT_NEAR(corner.y, 1, 1e-5f);  // the canvas's top edge is the picture's: nothing stretched
}

}  // namespace

// The two images that draw a shape of their own: made from a template by name, their geometry
// as the component gives it and as the canvas hands it to the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/frame/RenderList.h"
#include "engine/frame/UiDrawing.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "game/controls/ImgCircle.h"
#include "game/controls/ImgTriangle.h"
#include "support/TestWorld.h"

using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

// A canvas holding a 300 x 200 circle image centred at (100, 50) and a 240 x 160 triangle whose
// pivot sits at its lower-left corner at (-200, -300).
const char* kShapes = R"({"name": "Shapes", "components": [{"type": "Canvas"},
  {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
  "children": [
   {"name": "circle", "components": [
     {"type": "RectTransform", "sizeDelta": [300, 200], "anchoredPosition": [100, 50]},
     {"type": "ImgCircle", "color": [0.2, 0.6, 1, 0.5]}]},
   {"name": "triangle", "components": [
     {"type": "RectTransform", "pivot": [0, 0], "sizeDelta": [240, 160], "anchoredPosition": [-200, -300]},
     {"type": "ImgTriangle", "color": [1, 0, 0, 1]}]}]})";

struct Shapes {
  Shapes() : w(Options(content)) {
    content.Write("catalogue/templates/Shapes.json", kShapes);
    w->catalogue().InitializeAsync();
    eng::LoadHandle h;
    auto tpl = w->catalogue().LoadTemplate("Shapes", h);
    root = w->Instantiate(tpl.get());
    w->catalogue().Release(h);
    circle = root->Find("circle")->GetComponent<ImgCircle>();
    triangle = root->Find("triangle")->GetComponent<ImgTriangle>();
  }
  static WorldOptions Options(const TempDir& d) {
    WorldOptions o;
    o.extraRoots = {d.path()};
    return o;
  }
  eng::CanvasView Draw() {
    eng::CanvasView v;
    eng::BuildCanvasUi(*w, *root->GetComponent<eng::Canvas>(), v);
    return v;
  }
  TempDir content;
  TestWorld w;
  eng::Node* root = nullptr;
  ImgCircle* circle = nullptr;
  ImgTriangle* triangle = nullptr;
};

TEST(ImgCircle, AFanOfFiftySlicesAroundThePivotInTheImagesColour) {
  Shapes s;
  ASSERT_NE(s.circle, nullptr);
  s.circle->segementCount = 7;  // redrawing sets both counts again
  eng::UiMesh m;
  m.AddVert({9, 9}, {}, {1, 1});  // left over from an earlier draw
  ASSERT_TRUE(s.circle->PopulateMesh(m));
  EXPECT_EQ(s.circle->segementCount, 50);
  EXPECT_EQ(s.circle->circleVertexCount, 52);
  ASSERT_EQ(m.vertices.size(), 52u);
  ASSERT_EQ(m.indices.size(), 150u);
  EXPECT_EQ(m.vertices[0].position, eng::Vec2(0, 0));
  const float r = 300 * 0.5f;  // width times pivot x, whatever the height
  for (size_t i = 1; i < m.vertices.size(); ++i) {
    eng::Vec2 p = m.vertices[i].position;
    EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-3) << i;
  }
  EXPECT_NEAR(m.vertices[1].position.x, m.vertices[51].position.x, 1e-3);  // the rim closes
  EXPECT_NEAR(m.vertices[1].position.y, m.vertices[51].position.y, 1e-3);
  EXPECT_NEAR(m.vertices[1].position.x, r, 1e-3);  // the rim starts on the right
  EXPECT_NEAR(m.vertices[26].position.x, -r, 1e-3);  // and is half-way round after 25 slices
  for (const auto& v : m.vertices) {
    EXPECT_EQ(v.color, eng::Color(0.2f, 0.6f, 1, 0.5f));
    EXPECT_EQ(v.uv, eng::Vec2(0, 0));
  }
  for (uint32_t i = 1; i <= 50; ++i) {
    EXPECT_EQ(m.indices[3 * (i - 1)], i);
    EXPECT_EQ(m.indices[3 * (i - 1) + 1], 0u);
    EXPECT_EQ(m.indices[3 * (i - 1) + 2], i + 1);
  }
}

TEST(ImgTriangle, AWhiteTriangleWithItsApexAtTheFullHeight) {
  Shapes s;
  ASSERT_NE(s.triangle, nullptr);
  eng::UiMesh m;
  ASSERT_TRUE(s.triangle->PopulateMesh(m));
  ASSERT_EQ(m.vertices.size(), 3u);
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(m.vertices[0].position, eng::Vec2(120, -80));
  EXPECT_EQ(m.vertices[1].position, eng::Vec2(-120, -80));
  EXPECT_EQ(m.vertices[2].position, eng::Vec2(0, 160));
  for (const auto& v : m.vertices) EXPECT_EQ(v.color, eng::Color(1, 1, 1, 1));  // not the image's red
}

TEST(DrawingImages, TheCanvasDrawsTheirTrianglesWhereTheyStandInsteadOfRectangles) {
  Shapes s;
  eng::CanvasView v = s.Draw();
  // The circle's 50 slices and the triangle, untextured, in one draw; no rectangle quads.
  ASSERT_EQ(v.vertices.size(), 50u * 3 + 3);
  ASSERT_EQ(v.draws.size(), 1u);
  EXPECT_EQ(v.draws[0].kind, eng::UiTexture::White);
  EXPECT_EQ(v.draws[0].vertexCount, v.vertices.size());
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  float area = 0;
  for (size_t i = 0; i < 150; i += 3) {
    const auto &a = v.vertices[i], &b = v.vertices[i + 1], &c = v.vertices[i + 2];
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    for (const auto* p : {&a, &b, &c}) {
      lo[0] = std::min(lo[0], p->x), hi[0] = std::max(hi[0], p->x);
      lo[1] = std::min(lo[1], p->y), hi[1] = std::max(hi[1], p->y);
    }
  }
  // A disc of radius 150 around (100, 50) in canvas units, filled: the fan covers all but the
  // slivers between the rim and its chords.
  EXPECT_NEAR(lo[0], -50, 1e-2);
  EXPECT_NEAR(hi[0], 250, 1e-2);
  EXPECT_NEAR(lo[1], -100, 0.5);
  EXPECT_NEAR(hi[1], 200, 0.5);
  const float disc = eng::kPi * 150 * 150;
  EXPECT_GT(area, disc * 0.99f);
  EXPECT_LE(area, disc);
  // The triangle around its lower-left pivot at (-200, -300).
  EXPECT_NEAR(v.vertices[150].x, -80, 1e-3);
  EXPECT_NEAR(v.vertices[150].y, -380, 1e-3);
  EXPECT_NEAR(v.vertices[152].x, -200, 1e-3);
  EXPECT_NEAR(v.vertices[152].y, -140, 1e-3);
  // A hidden shape draws nothing.
  s.root->Find("circle")->SetActive(false);
  EXPECT_EQ(s.Draw().vertices.size(), 3u);
}

}  // namespace

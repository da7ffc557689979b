// Sprite sheets: named rectangles of one picture are sprites of their own, drawn from the sheet's
// texture in one batch.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/AssetCatalogue.h"
#include "engine/render/RenderComponents.h"
#include "engine/frame/RenderList.h"
#include "engine/frame/UiDrawing.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

// A sheet of two 64 x 128 halves, cut from a painted 128 x 128 picture of the build.
struct SheetFixture {
  SheetFixture() {
    std::string sheet = dir.Write("catalogue/sprites/icons.png", "");
    std::filesystem::copy_file(std::string(FERNLOCK_GENERATED_DIR) + "/catalogue/sprites/tool_flag_red.png", sheet,
                               std::filesystem::copy_options::overwrite_existing);
    dir.Write("catalogue/sprites/icons.sheet.json", R"({"sprites": {"left": [0, 0, 64, 128], "right": [64, 0, 64, 128],
                                                      "outside": [100, 0, 64, 128]}})");
  }
  TempDir dir;
};

}  // namespace

TEST(SpriteSheet, RectanglesBecomeSpritesThatDrawFromTheSheetInOneBatch) {
  SheetFixture f;
  TestWorld w(WorldOptions{.gameContent = false, .extraRoots = {f.dir.path()}});
  auto& cat = w->catalogue();
  ASSERT_TRUE(cat.Has(AssetKind::Sprite, "left"));
  ASSERT_TRUE(cat.Has(AssetKind::Sprite, "icons"));  // the sheet is a picture of its own too
  LoadHandle h1, h2;
  auto left = cat.LoadSprite("left", h1), right = cat.LoadSprite("right", h2);
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->width, 64);
  EXPECT_EQ(left->height, 128);
  EXPECT_EQ(left->texture, "icons");
  EXPECT_FLOAT_EQ(right->uv[0], 0.5f);
  EXPECT_FLOAT_EQ(right->uv[2], 1.0f);
  // A rectangle that leaves the sheet is a content error named at load.
  LoadHandle h3;
  EXPECT_THROW(cat.LoadSprite("outside", h3), std::runtime_error);

  Node* root = w->CreateNode("C");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  root->AddComponent<RectTransform>();
  for (auto [name, x] : {std::pair{"left", -100.0f}, std::pair{"right", 100.0f}}) {
    Node* n = w->CreateNode(name, root);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetSizeDelta({100, 100});
    rt->SetAnchoredPosition({x, 0});
    n->AddComponent<Image>()->SetSprite(std::string(name) == "left" ? left : right);
  }
  CanvasView view;
  BuildCanvasUi(*w, *canvas, view);
  ASSERT_EQ(view.draws.size(), 1u);
  EXPECT_EQ(view.draws[0].sprite, "icons");
  ASSERT_EQ(view.vertices.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    const UiVertex& v = view.vertices[i];
    if (i < 6) EXPECT_LE(v.u, 0.5f + 1e-5f) << i;  // the left picture samples the left half only
    else EXPECT_GE(v.u, 0.5f - 1e-5f) << i;
  }
}

// The ad banner is a strip across the bottom of the screen, 150 units high at the 1080 x 1920
// reference (engine/ads/AdStandInView.cpp). Every shipped screen lays out inside the area it
// leaves: no text and nothing that takes a tap (button, switch, input, dropdown, scroll view,
// drag source) lies in the strip, hidden parts of a screen included. What covers the whole screen
// (a backdrop that closes a dialog, a tap-to-start area) is left out: it is tappable around the
// banner anyway. The templates are laid out by the engine's own rect transforms, never woken, at
// the reference shape and at a taller and a wider one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "support/TestWorld.h"

namespace {

constexpr float kBannerHeight = 150;

struct Finding {
  std::string where;
  float bottom;
};

// What a player reads or touches on this node, or nothing.
const char* WhatItIs(eng::Node* n) {
  if (n->GetComponent<eng::Text>()) return "text";
  if (n->GetComponent<eng::Selectable>()) return "button";
  if (n->GetComponent<eng::ScrollRect>()) return "scroll view";
  for (const auto& c : n->components())
    if (dynamic_cast<eng::IBeginDragHandler*>(c.get())) return "drag source";
  return nullptr;
}

void Walk(eng::Node* n, const std::string& path, float screenBottom, float screenW, float screenH,
          std::vector<Finding>& out, int& checked) {
  std::string here = path.empty() ? n->name() : path + "/" + n->name();
  if (auto* rt = n->GetComponent<eng::RectTransform>(); rt && !n->GetComponent<eng::Canvas>()) {
    eng::Vec2 c[4];
    rt->GetCanvasCorners(c);
    float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    bool wholeScreen = maxX - minX >= screenW - 1 && maxY - minY >= screenH - 1;
    if (const char* what = WhatItIs(n); what && !wholeScreen && maxY > minY) {
      ++checked;
      if (minY < screenBottom + kBannerHeight - 0.5f) out.push_back({here + " (" + what + ")", minY - screenBottom});
    }
  }
  for (size_t i = 0; i < n->childCount(); ++i) Walk(n->GetChild(i), here, screenBottom, screenW, screenH, out, checked);
}

TEST(BannerArea, NoTextOrControlOfAShippedScreenLiesUnderTheBanner) {
  testing_support::TestWorld w;
  eng::World& world = *w;
  // A holder that is never active: the screens are built and laid out, never woken.
  eng::Node* holder = world.CreateNode("holder");
  holder->SetActive(false);
  std::vector<Finding> findings;
  int screens = 0, checked = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(FERNLOCK_ASSET_DIR) + "/builtin/UI")) {
    if (e.path().extension() != ".json") continue;
    auto tpl = world.resources().LoadTemplate("UI/" + e.path().stem().string());
    ASSERT_TRUE(tpl) << e.path();
    bool isScreen = std::any_of(tpl->root.components.begin(), tpl->root.components.end(),
                                [](const eng::ComponentDesc& c) { return c.type == "Canvas"; });
    if (!isScreen) continue;  // a part placed by a screen at run time (a row, a coin)
    ++screens;
    eng::Node* root = world.Instantiate(tpl.get(), holder);
    auto* canvas = root->GetComponent<eng::Canvas>();
    ASSERT_TRUE(canvas) << e.path();
    // Under a plain node the screen's canvas is a root canvas, as when it is opened.
    ASSERT_TRUE(canvas->isRootCanvas());
    // The reference shape, a taller phone and a wider tablet: the canvas grows on one axis.
    for (eng::Vec2 screenSize : {eng::Vec2{1080, 1920}, eng::Vec2{1080, 2340}, eng::Vec2{1440, 1920}}) {
      world.input().SetScreenSize(screenSize);
      eng::RectTransform::LayoutTree(root);
      eng::Vec2 size = canvas->size();
      EXPECT_NEAR(size.x / size.y, screenSize.x / screenSize.y, 1e-3);
      std::string at = root->name() + "@" + std::to_string(static_cast<int>(screenSize.x)) + "x" +
                       std::to_string(static_cast<int>(screenSize.y));
      for (size_t i = 0; i < root->childCount(); ++i)
        Walk(root->GetChild(i), at, -size.y * 0.5f, size.x, size.y, findings, checked);
    }
  }
  EXPECT_GT(screens, 15);
  EXPECT_GT(checked, 3 * 150);
  for (const Finding& f : findings)
    ADD_FAILURE() << f.where << " reaches down to " << f.bottom << ", under the banner's " << kBannerHeight;
}

}  // namespace

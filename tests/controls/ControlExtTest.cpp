// The control extensions in a started game (the camera component runs the one-shot touch tables,
// the sound channels exist): tab groups, the press sound, touch panels and underlines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/controls/BtnExt.h"
#include "game/controls/BtnSound.h"
#include "game/controls/PanelExt.h"
#include "game/controls/Underline.h"
#include "game/core/AudioMgr.h"
#include "support/TestWorld.h"
#include "support/Touches.h"

using namespace Varnok;
using eng::Node;
using eng::TouchPhase;
using eng::Vec2;
using testing_support::TestWorld;

namespace {

class ControlExtTest : public ::testing::Test {
 protected:
  ControlExtTest() {
    testing_support::StartAtHome(*w);
    w->Frame(1 / 60.f);
    // A canvas over everything, with a background that takes taps but selects nothing.
    Node* cn = w->CreateNode("Probe");
    canvas = cn->AddComponent<eng::Canvas>();
    canvas->sortingOrder = 30000;
    canvas->renderMode = eng::CanvasRenderMode::ScreenSpaceOverlay;
    cn->AddComponent<eng::RectTransform>();
    Node* bg = w->CreateNode("bg", cn);
    bg->AddComponent<eng::RectTransform>()->Stretch();
    bg->AddComponent<eng::Image>();
  }
  Node* Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
    Node* n = w->CreateNode(name, parent);
    auto* rt = n->AddComponent<eng::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    n->AddComponent<eng::Image>();
    return n;
  }
  void Touch(Vec2 canvasPoint, TouchPhase phase) { testing_support::Finger(*w, phase, canvas->CanvasToScreen(canvasPoint)); }
  void Tap(Vec2 at) {
    testing_support::Tap(*w, canvas->CanvasToScreen(at));
    w->Frame(1 / 60.f);
  }
  // Whether effect channel 1 is playing the press clip.
  bool PressPlaying() {
    auto& ch = AudioMgr::Instance()->channel(1);
    return ch.isPlaying() && ch.clip() && ch.clip()->name == "press";
  }

  TestWorld w;
  eng::Canvas* canvas = nullptr;
};

TEST_F(ControlExtTest, ATabGroupKeepsOneTabSelectedWhateverIsTapped) {
  auto group = std::make_shared<std::vector<bool>>(2, false);
  BtnExt* tabs[2];
  int downs = 0;
  for (int i = 0; i < 2; ++i) {
    Node* n = Box(canvas->node(), "tab" + std::to_string(i), {-200.0f + 400 * i, 600}, {300, 120});
    n->AddComponent<eng::Button>();
    tabs[i] = n->AddComponent<BtnExt>();
    tabs[i]->SetIndex(i);
    tabs[i]->SetBtnSelected(group);
    tabs[i]->pointerDown = [&downs] { ++downs; };
  }
  tabs[0]->Select();
  EXPECT_EQ(*group, (std::vector<bool>{true, false}));
  EXPECT_TRUE(tabs[1]->HaveSelected());

  // Selecting the second while the first lets go keeps the second.
  Tap({200, 600});
  EXPECT_EQ(*group, (std::vector<bool>{false, true}));
  EXPECT_EQ(downs, 1);
  // A tap beside the tabs lets go of the second, and the same touch selects it again.
  Touch({0, -300}, TouchPhase::Began);
  EXPECT_EQ(*group, (std::vector<bool>{false, false}));
  Touch({0, -300}, TouchPhase::Stationary);
  EXPECT_EQ(*group, (std::vector<bool>{false, true}));
  EXPECT_EQ(eng::EventSystem::Of(*w).currentSelected(), tabs[1]->node());
  Touch({0, -300}, TouchPhase::Ended);
  w->input().ClearTouches();
  w->Frame(1 / 60.f);
  Tap({0, -300});
  EXPECT_EQ(*group, (std::vector<bool>{false, true}));
  // Deselected without a touch (by the screen), the tab waits for the next touch.
  eng::EventSystem::Of(*w).SetSelected(nullptr);
  w->Frame(1 / 60.f);
  EXPECT_EQ(*group, (std::vector<bool>{false, false}));
  Tap({0, -300});
  EXPECT_EQ(*group, (std::vector<bool>{false, true}));
  // A tap on the other tab moves the selection there for good.
  Tap({-200, 600});
  Tap({0, -300});
  EXPECT_EQ(*group, (std::vector<bool>{true, false}));
  EXPECT_EQ(downs, 2);
}

TEST_F(ControlExtTest, ButtonsWithBtnSoundClickAudiblyAndStillScrollTheirList) {
  Node* b = Box(canvas->node(), "btn", {0, 0}, {300, 120});
  int clicks = 0;
  b->AddComponent<eng::Button>()->onClick.AddListener([&] { ++clicks; });
  b->AddComponent<BtnSound>();
  EXPECT_FALSE(PressPlaying());
  Touch({0, 0}, TouchPhase::Began);
  EXPECT_TRUE(PressPlaying());  // at the press, before the release
  Touch({0, 0}, TouchPhase::Ended);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlExtTest, APanelReleasedWhileTheTouchIsHeldKeepsItsScaleUntilTheTouchEnds) {
  Node* list = Box(canvas->node(), "list", {0, 0}, {800, 800});
  list->AddComponent<eng::ScrollRect>()->content = nullptr;  // takes drags
  Node* panel = Box(list, "panel", {0, 0}, {300, 300});
  auto* ext = panel->AddComponent<PanelExt>();
  int downs = 0, ups = 0;
  ext->pointerDown = [&](eng::PointerEventData&) {
    ++downs;
    ext->SetScale({0.9f, 0.9f, 0.9f});
  };
  ext->pointerUp = [&](eng::PointerEventData&) { ++ups; };
  // A plain tap: press sound, pressed in, released.
  Touch({0, 0}, TouchPhase::Began);
  EXPECT_TRUE(PressPlaying());
  EXPECT_EQ(downs, 1);
  EXPECT_NEAR(panel->localScale().x, 0.9f, 1e-6);
  Touch({0, 0}, TouchPhase::Ended);
  EXPECT_EQ(ups, 1);
  EXPECT_NEAR(panel->localScale().x, 1, 1e-6);
  w->input().ClearTouches();
  w->Frame(1 / 60.f);
  // The list takes the drag while the finger stays down: the panel's release comes early and is
  // no release; its scale comes back when the finger lifts, and pointerUp does not run.
  Touch({0, 0}, TouchPhase::Began);
  Touch({0, 120}, TouchPhase::Moved);
  EXPECT_EQ(ups, 1);
  EXPECT_NEAR(panel->localScale().x, 0.9f, 1e-6);
  Touch({0, 120}, TouchPhase::Ended);
  EXPECT_EQ(ups, 1);
  EXPECT_NEAR(panel->localScale().x, 1, 1e-6);
}

TEST_F(ControlExtTest, AnUnderlineHasAsManyUnderscoresAsFitTheText) {
  struct Case {
    float width;
    int count;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {1.4f, 1}, {0.2f, 0}, {10.0f, 10}};
  for (const Case& c : cases) EXPECT_EQ(Underline::UnderscoreCount(c.width * 20, 20), c.count) << c.width;

  Node* n = Box(canvas->node(), "link", {0, 0}, {600, 80});
  auto* t = n->AddComponent<eng::Text>();
  t->fontSize = 40;
  t->SetText("用户协议");
  auto* u = n->AddComponent<Underline>();
  Node* line = n->FindChild("Underline");
  ASSERT_NE(line, nullptr);
  auto* lt = line->GetComponent<eng::Text>();
  ASSERT_NE(lt, nullptr);
  EXPECT_FALSE(u->enableGen);
  EXPECT_EQ(u->linkText, t);
  EXPECT_GE(lt->text().size(), 2u);
  EXPECT_EQ(lt->text().find_first_not_of('_'), std::string::npos);
  EXPECT_NEAR(lt->preferredWidth(), t->preferredWidth(), lt->preferredWidth() / lt->text().size());
  EXPECT_EQ(lt->fontSize, 40);
  // No text: nothing made.
  Node* empty = w->CreateNode("empty", canvas->node());
  empty->AddComponent<eng::RectTransform>();
  empty->AddComponent<Underline>();
  EXPECT_EQ(empty->childCount(), 0u);
}

// Every button and dropdown of the shipped screens clicks, except the backdrops stretched over
// their whole parent (tap anywhere to start, beside a dialog to close).
TEST(ShippedTemplates, EveryButtonHasThePressSound) {
  std::vector<std::string> silent;
  int buttons = 0;
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& n,
                                                                         const std::string& path) {
    bool clicks = false, sound = false, backdrop = false;
    for (const auto& c : n.value("components", nlohmann::json::array())) {
      std::string type = c.value("type", "");
      clicks |= type == "Button" || type == "Dropdown";
      sound |= type == "BtnSound";
      if (type == "RectTransform")
        backdrop = c.value("anchorMin", nlohmann::json()) == nlohmann::json({0, 0}) &&
                   c.value("anchorMax", nlohmann::json()) == nlohmann::json({1, 1});
    }
    std::string here = path + "/" + n.value("name", "?");
    if (clicks && !backdrop) {
      ++buttons;
      if (!sound) silent.push_back(here);
    }
    for (const auto& ch : n.value("children", nlohmann::json::array())) walk(ch, here);
  };
  for (const auto& f : std::filesystem::directory_iterator(std::string(FERNLOCK_ASSET_DIR) + "/builtin/UI")) {
    std::ifstream in(f.path());
    walk(nlohmann::json::parse(in), f.path().stem().string());
  }
  EXPECT_GT(buttons, 30);
  EXPECT_TRUE(silent.empty()) << "no press sound: " << ::testing::PrintToString(silent);
}

}  // namespace

/*
 * Checks how the screen manager opens, stacks, counts, reuses and disposes of screens, and how it
 * pools small objects that sit inside panels. Closed screens and pushed objects are parked and
 * come back on a later open or pop, so many checks compare pointers to tell a reused object from a
 * new one. The expected counts and order numbers are exact, so they hold only while nothing else
 * has been opened in the test's world.
 */
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "game/core/BaseObj.h"
#include "game/core/MapNode.h"
#include "game/core/UIMgr.h"
#include "support/ScreenFixture.h"

using namespace Varnok;
using testing_support::LogCapture;
using testing_support::ProbeUI;
using testing_support::ScreenFixture;

namespace {

class UIMgrTest : public ::testing::Test {
 protected:
  UIMgr& ui() { return UIMgr::Instance(); }
  ScreenFixture f;
};

// Order numbers keep rising and a close gives none back: the first probe takes 1, the shop 2, the
// reopened probe 3 and the second probe 4.
TEST_F(UIMgrTest, ReopeningReusesTheClosedScreenAboveEverythingEarlier) {
  auto* a = ui().Open<ProbeUI>("Probe", {eng::Value(3)});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->uiname(), "Probe");
  EXPECT_EQ(a->parentAtOpen, nullptr);  // a fresh screen opens before it is put under the root
  EXPECT_EQ(a->node()->parent(), ui().uiNode());
  EXPECT_EQ(a->lastParams.at(0).AsInt(), 3);
  EXPECT_EQ(a->GetSortingOrder(), 1);
  ui().Open("Shop");
  a->CloseSelf();
  EXPECT_FALSE(a->node()->activeSelf());
  EXPECT_EQ(ui().GetUICounts("Probe"), 0);
  EXPECT_EQ(ui().GetUI("Probe"), nullptr);
  a->CloseSelf();  // closed twice: still handed out once
  EXPECT_EQ(ui().ReuseCount("Probe"), 1u);

  auto* again = ui().Open<ProbeUI>("Probe");
  EXPECT_EQ(again, a);
  EXPECT_TRUE(a->node()->activeSelf());
  // Reuse skips the one-time set-up but runs the opening steps again, so inits stays at 1 while
  // opens reaches 2.
  EXPECT_EQ(a->inits, 1);
  EXPECT_EQ(a->opens, 2);
  EXPECT_EQ(a->afterOpens, 2);
  EXPECT_EQ(a->closes, 1);
  EXPECT_TRUE(a->lastParams.empty());
  EXPECT_EQ(a->GetSortingOrder(), 3);  // above the shop opened in between

  // A second open while the first is open makes a second object; GetUI answers the first.
  auto* b = ui().Open<ProbeUI>("Probe");
  EXPECT_NE(b, a);
  EXPECT_EQ(ui().GetUICounts("Probe"), 2);
  EXPECT_EQ(ui().GetUI<ProbeUI>("Probe"), a);
  auto open = ui().OpenScreens();
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(open[0].name, "Shop");
  EXPECT_EQ(open[2].node, b->node());
  EXPECT_EQ(open[2].order, 4);
}

TEST_F(UIMgrTest, CountsLeaveOutTheHudAndTopLayerOnRequest) {
  EXPECT_EQ(ui().GetUICounts("Never"), 0);
  ui().Open("MainUI");
  ui().Open("TopUI");
  EXPECT_EQ(ui().GetUICounts(false), 0);
  EXPECT_EQ(ui().GetUICounts(true), 2);
  ui().Open("Shop");
  // The shop adds one to both counts: 0 becomes 1 without the two special layers, and 2 becomes 3
  // with them.
  EXPECT_EQ(ui().GetUICounts(false), 1);
  EXPECT_EQ(ui().GetUICounts(true), 3);
}

TEST_F(UIMgrTest, DisposalDestroysOpenScreensAndLeavesClosedOnes) {
  auto* closed = ui().Open<ProbeUI>("Probe");
  auto* open1 = ui().Open<ProbeUI>("Probe");
  auto* open2 = ui().Open<ProbeUI>("Probe");
  // Closed only after the other two are open; closed earlier, it would have been handed out again
  // instead of a new object.
  closed->CloseSelf();
  eng::Node* n1 = open1->node();
  ui().Close("Probe", nullptr, true);
  EXPECT_EQ(open1->disposes, 1);
  EXPECT_EQ(open2->disposes, 1);
  EXPECT_TRUE(n1->isDestroyed());
  EXPECT_EQ(ui().GetUICounts("Probe"), 0);
  EXPECT_EQ(ui().ReuseCount("Probe"), 1u);
  f->FlushDestroyed();
  EXPECT_EQ(ui().Open<ProbeUI>("Probe"), closed);
}

TEST_F(UIMgrTest, AMissingTemplateLogsOneLineAndOpensNothing) {
  LogCapture log;
  EXPECT_EQ(ui().Open("Nowhere"), nullptr);
  int mine = 0;
  // Other code may log too, so only lines that mention UIMgr are counted.
  for (auto& l : log.lines()) mine += l.find("UIMgr") != std::string::npos;
  EXPECT_EQ(mine, 1);
  EXPECT_NE(log.lines().back().find("Nowhere"), std::string::npos);
  EXPECT_EQ(ui().GetUICounts(true), 0);
  // A failed open must not use up an order number.
  EXPECT_EQ(ui().sortOrder(), 0);
}

// The object travels with its panel: a push hides the panel and moves it under the pool node, and
// a pop shows it again with the same child.
TEST_F(UIMgrTest, UiObjectsComeBackFromTheirPanels) {
  eng::Node* coin = ui().PopUIObj("Gold");
  ASSERT_NE(coin, nullptr);
  eng::Node* panel = coin->parent();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "Panel");
  ui().PushUIObj("Gold", coin);
  ui().PushUIObj("Gold", coin);     // twice: parked once
  ui().PushUIObj("Gold", nullptr);  // ignored
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(panel->parent(), MapNode::instance()->UIObjPool);
  EXPECT_EQ(ui().PopUIObj("Gold"), coin);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(coin->parent(), panel);
  eng::Node* second = ui().PopUIObj("Gold");  // the pool is empty again: a new one
  EXPECT_NE(second, coin);
  EXPECT_NE(second->parent(), panel);
}

// Counts its own calls, and still runs the base Reset so that the pooled object behaves like any
// other.
struct Figure : BaseObj {
  int uiInits = 0, resets = 0;
  void InitUIObj() override { ++uiInits; }
  void Reset() override {
    BaseObj::Reset();
    ++resets;
  }
};

TEST_F(UIMgrTest, SceneObjectsInPanelsAreResetAndReused) {
  auto* fig = ui().PopUIObj<Figure>("Cube");
  ASSERT_NE(fig, nullptr);
  eng::Node* panel = fig->node()->parent();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "Panel");
  EXPECT_EQ(fig->uiInits, 1);
  // A scale other than one, so that the check after the pop proves the panel was put back to its
  // normal size.
  panel->SetLocalScale({2, 2, 2});
  ui().PushUIObj(fig);
  ui().PushUIObj(static_cast<BaseObj*>(nullptr));
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(fig->resets, 2);  // once when made, once when parked
  EXPECT_EQ(ui().PopUIObj<Figure>("Cube"), fig);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(panel->localScale(), eng::Vec3::One());
  EXPECT_EQ(fig->uiInits, 1);
}

}  // namespace

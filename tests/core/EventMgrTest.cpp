#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/core/EventMgr.h"
#include "game/core/UIMgr.h"
#include "support/ScreenFixture.h"

using namespace Varnok;
using testing_support::ScreenFixture;

namespace {

class EventMgrTest : public ::testing::Test {
 protected:
  EventMgr& bus() { return EventMgr::Instance(); }
  UIMgr& ui() { return UIMgr::Instance(); }
  ScreenFixture f;
  std::string got;
};

TEST_F(EventMgrTest, OnlyOpenScreensHear) {
  EXPECT_FALSE(bus().Broadcast("UpdateGold"));  // nobody ever subscribed
  bus().AddListener("UpdateGold", "HUD", [&](const eng::Params& p) { got += std::to_string(p.at(0).AsInt()); });
  // The result says that a subscription exists, not that a listener ran.
  EXPECT_TRUE(bus().Broadcast("UpdateGold", {eng::Value(1)}));  // its only caller is closed
  EXPECT_EQ(got, "");
  auto* hud = ui().Open("HUD");
  bus().Broadcast("UpdateGold", {eng::Value(2)});
  hud->CloseSelf();
  bus().Broadcast("UpdateGold", {eng::Value(3)});
  ui().Open("HUD");
  bus().Broadcast("UpdateGold", {eng::Value(4)});
  // Broadcasts 1 and 3 met a closed HUD. The subscription outlived the close, so 4 arrived without
  // a second AddListener.
  EXPECT_EQ(got, "24");
}

// Listeners that are not screens hear every broadcast; for a screen's, the screen manager's
// filter decides, and without a filter no screen hears.
TEST_F(EventMgrTest, StandingListenersHearWhateverIsOpenScreensOnlyThroughTheFilter) {
  bus().AddStandingListener("Fell", "Missions", [&](const eng::Params&) { got += "m"; });
  bus().AddListener("Fell", "HUD", [&](const eng::Params&) { got += "h"; });
  bus().Broadcast("Fell");
  ui().Open("HUD");
  bus().Broadcast("Fell");
  bus().SetScreenFilter(nullptr);  // as before any screen manager was made
  bus().Broadcast("Fell");
  EXPECT_EQ(std::count(got.begin(), got.end(), 'm'), 3);  // (the order between callers is not kept)
  EXPECT_EQ(std::count(got.begin(), got.end(), 'h'), 1);
  EXPECT_FALSE(bus().AddStandingListener("Fell", "Missions", nullptr));
  EXPECT_TRUE(bus().RemoveListener("Missions"));
  EXPECT_EQ(bus().ListenerCount("Fell", "Missions"), 0u);
  // The game's own listeners came with the bus: the summary's opener and the missions' counts,
  // kept with the run.
  EXPECT_EQ(bus().ListenerCount(EventDefines::RoleDied, "SummaryUI.opener"), 1u);
  EXPECT_EQ(bus().ListenerCount(EventDefines::FlagPlanted, "ResumeMgr"), 1u);
}

TEST_F(EventMgrTest, ListenersRunInOrderAddedAndDisposalDropsThemAll) {
  ui().Open("Shop");
  // A null listener is refused and leaves no entry behind.
  EXPECT_FALSE(bus().AddListener("UpdateTool", "Shop", nullptr));
  EXPECT_EQ(bus().ListenerCount("UpdateTool", "Shop"), 0u);
  auto first = [&](const eng::Params&) { got += "1"; };
  bus().AddListener("UpdateTool", "Shop", first);
  bus().AddListener("UpdateTool", "Shop", [&](const eng::Params&) { got += "2"; });
  bus().AddListener("UpdateTool", "Shop", first);  // the same listener twice runs twice
  bus().AddListener("UpdateGold", "Shop", [&](const eng::Params&) { got += "g"; });
  bus().Broadcast("UpdateTool");
  EXPECT_EQ(got, "121");
  // With true as the last argument, closing also drops the listeners of both events, so
  // RemoveListener below finds nothing left.
  ui().Close("Shop", nullptr, true);
  EXPECT_EQ(bus().ListenerCount("UpdateTool", "Shop"), 0u);
  EXPECT_EQ(bus().ListenerCount("UpdateGold", "Shop"), 0u);
  EXPECT_FALSE(bus().RemoveListener("Shop"));
}

TEST_F(EventMgrTest, SubscriptionsChangedDuringABroadcastTakeEffectAfterIt) {
  ui().Open("HUD");
  ui().Open("Shop");
  // Whichever caller runs first removes the other and adds a listener to itself.
  auto meddle = [&](const char* me, const char* other) {
    // me and other are copied because they are parameters of meddle, gone by the time the listener
    // runs.
    return [&, me, other](const eng::Params&) {
      got += me[0];
      bus().RemoveListener(other);
      bus().AddListener("UpdateMission", me, [&, me](const eng::Params&) { got += std::string("+") + me[0]; });
    };
  };
  bus().AddListener("UpdateMission", "HUD", meddle("HUD", "Shop"));
  bus().AddListener("UpdateMission", "Shop", meddle("Shop", "HUD"));
  EXPECT_TRUE(bus().Broadcast("UpdateMission"));
  ASSERT_EQ(got.size(), 1u);  // one ran; the removed one did not, the added one waits
  std::string first = got;
  got.clear();
  bus().Broadcast("UpdateMission");
  // If HUD ran first, got was "H"; now its first listener adds "H" and the one from the last
  // broadcast "+H", giving "H+H".
  EXPECT_EQ(got, first + "+" + first);  // the one added last time, not the one added now
  EXPECT_EQ(bus().ListenerCount("UpdateMission", first == "H" ? "Shop" : "HUD"), 0u);
}

}  // namespace

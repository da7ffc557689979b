// The play screens in a whole started game: the loading screen's stops, notices, the coin flight
// and the gold roll; the screen-size factor and the scrolling texture.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/Graphics.h"
#include "game/Game.h"
#include "game/controls/UVAnimation.h"
#include "game/controls/Utils.h"
#include "game/core/UIMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/screens/LoadUI.h"
#include "game/screens/Notices.h"
#include "game/screens/TopUI.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::RunSeconds;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

// A started game one frame in, with the loading screen still open. Tests that need it gone must
// first run past its five seconds.
struct Game {
  explicit Game(uint64_t seed = 7) : w(WorldOptions{.seed = seed}) {
    StartGame(*w);
    w->Frame(1 / 60.f);
  }
  TestWorld w;
};

TEST(LoadUI, TheFiveStopsNeverRiseAndTheScreenClosesAfterFiveSeconds) {
  for (uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
    Game g(seed);
    auto* load = UIMgr::Instance().GetUI<LoadUI>(EnumsUI::LoadUI);
    ASSERT_NE(load, nullptr);
    float prev = 1;
    for (int i = 0; i < 4; ++i) {
      float v = load->loadSections[static_cast<size_t>(i)];
      EXPECT_LE(v, prev) << "seed " << seed;
      // The lower bounds for the four stops are 0.75, 0.5, 0.25 and 0, while the upper bound is
      // the stop before, starting from 1.
      EXPECT_GE(v, 0.75f - 0.25f * static_cast<float>(i)) << "seed " << seed;
      prev = v;
    }
    float x0 = load->pos.x;
    // With the frame already run by the constructor this reaches about 4.92 s, and the next run
    // about 5.12 s, so the two counts bracket the close at five seconds.
    RunSeconds(*g.w, 4.9f);
    EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::LoadUI), 1);
    RunSeconds(*g.w, 0.2f);
    EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::LoadUI), 0);
    // The pointer is read after the screen has closed, so this relies on a closed screen's object
    // staying alive.
    EXPECT_EQ(load->_progress->fillAmount(), 0);
    EXPECT_NEAR(load->_nodeEff->anchoredPosition().x, x0 + LoadUI::kMarkerTravel, 0.01f);
  }
}

TEST(Notify, NoticesStackAndEachClosesOneSecondAfterItsOwnOpen) {
  Game g;
  auto& ui = UIMgr::Instance();
  auto* first = ui.Open<Notify>(EnumsUI::Notify, {eng::Value("金币不足")});
  RunSeconds(*g.w, 0.5f);
  auto* second = ui.Open<Notify>(EnumsUI::Notify, {eng::Value("碎片不足")});
  EXPECT_NE(first, second);
  EXPECT_EQ(first->desc->text(), "金币不足");
  EXPECT_EQ(ui.GetUICounts(EnumsUI::Notify), 2);
  // Now 1.05 s after the first notice opened but only 0.55 s after the second, so just the first
  // may be gone. The last run brings the second to 1.05 s.
  RunSeconds(*g.w, 0.55f);
  EXPECT_EQ(ui.GetUICounts(EnumsUI::Notify), 1);
  EXPECT_EQ(ui.GetUI<Notify>(EnumsUI::Notify), second);
  RunSeconds(*g.w, 0.5f);
  EXPECT_EQ(ui.GetUICounts(EnumsUI::Notify), 0);
  // Reused, it shows the new text; without a parameter it is empty.
  EXPECT_EQ(ui.Open<Notify>(EnumsUI::Notify)->desc->text(), "");
}

TEST(Rewards, TextsTheParametersDoNotReachKeepTheirContentButTheDescriptionEmpties) {
  Game g;
  auto& ui = UIMgr::Instance();
  auto* r = ui.Open<Rewards>(EnumsUI::Rewards, {eng::Value("dl_sp"), eng::Value(3), eng::Value("任务完成"),
                                                eng::Value("明天再来")});
  EXPECT_EQ(r->num->text(), "x3");
  EXPECT_EQ(r->desc->text(), "明天再来");
  r->CloseSelf();
  // Only icon and count are passed this time. The checks below still read through the earlier
  // pointer, so they rely on the closed screen being reused by this call.
  ui.Open<Rewards>(EnumsUI::Rewards, {eng::Value("dil_jb 1"), eng::Value(50)});
  EXPECT_EQ(r->num->text(), "x50");
  EXPECT_EQ(r->title->text(), "任务完成");
  EXPECT_EQ(r->desc->text(), "");
}

TEST(Utils, ScreenRateIsAWholeNumberRatio) {
  TestWorld w;
  struct Case {
    float width, height, rate;
  };
  // The expected rates fit height / width divided by 16 / 9 with the fraction dropped: 1080 x 2400
  // gives 1.25 and so 1, 1536 x 2048 gives 0.75 and so 0, 540 x 1920 gives 2.
  for (Case c : {Case{1080, 1920, 1}, Case{1080, 2400, 1}, Case{1080, 2340, 1}, Case{1536, 2048, 0},
                 Case{540, 1920, 2}}) {
    w->input().SetScreenSize({c.width, c.height});
    EXPECT_EQ(Utils::GetScreenRate(), c.rate) << c.width << " x " << c.height;
  }
}

TEST(Utils, SevenCoinsFlyOverTheTopLayerAndComeBackEvenOnWideScreens) {
  Game g;
  RunSeconds(*g.w, 5.5f);  // past the loading screen
  g.w->input().SetScreenSize({1536, 2048});  // wider than 9:16: the rate is 0
  auto* top = UIMgr::Instance().GetUI<TopUI>(EnumsUI::TopUI);
  ASSERT_NE(top, nullptr);
  eng::Node* canvas = top->GetCanvas()->node();
  // Counts the active direct children of the top screen's canvas. Coins waiting in the pool are
  // inactive, and the count holds only while nothing else active sits directly under that canvas.
  auto flying = [&] {
    int n = 0;
    for (size_t i = 0; i < canvas->childCount(); ++i) n += canvas->GetChild(i)->activeSelf();
    return n;
  };
  Utils::PlayCollectEff({0, 0, 0}, {0, 5, 0}, nullptr);
  // The interval is 1.5 / 7, about 0.214 s: at 0.1 s no coin has left, and at 0.25 s exactly one
  // has.
  RunSeconds(*g.w, 0.1f);
  EXPECT_EQ(flying(), 0);  // the first coin leaves one interval after the call
  RunSeconds(*g.w, 0.15f);
  ASSERT_EQ(flying(), 1);
  EXPECT_EQ(canvas->GetChild(0)->GetChild(0)->localScale().x, 0.5f);  // not 0
  // Seven coins leave, one every 1.5 / 7 s, each in the air for a second: five at the most at once.
  std::vector<bool> was(canvas->childCount());
  int launched = 1, most = 1;  // the one above
  was[0] = true;
  // 78 frames are 1.3 s, which takes the clock from 0.25 s to 1.55 s, just past the seventh launch
  // at 1.5 s.
  for (int frame = 0; frame < 78; ++frame) {
    RunSeconds(*g.w, 1 / 60.f);
    // The pool may add children during the flight. New entries start as false, so a coin created
    // already active still counts as a launch.
    was.resize(canvas->childCount());
    for (size_t i = 0; i < canvas->childCount(); ++i) {
      bool now = canvas->GetChild(i)->activeSelf();
      // A launch is a change from inactive to active, so a reused coin counts again. The first
      // lands at about 1.21 s and the sixth leaves at about 1.29 s, a gap of several frames, which
      // is why every frame is sampled.
      launched += now && !was[i];
      was[i] = now;
    }
    most = std::max(most, flying());
  }
  EXPECT_EQ(launched, 7);
  EXPECT_EQ(most, 5);
  RunSeconds(*g.w, 1.2f);
  EXPECT_EQ(flying(), 0);  // each back in the pool a second after it left
}

TEST(Utils, TheGoldRollCountsDownToTheStoredValue) {
  Game g;
  // The stored amount is where the roll ends and the argument of 100 is where it starts, so the
  // store must be set before the call.
  DbMgr::Instance().SetMyRoleData(EnumRoleData::GOLD, 40);
  eng::Node* n = g.w->CreateNode("label");
  auto* text = n->AddComponent<eng::Text>();
  Utils::ScrollNum(text, 100);
  RunSeconds(*g.w, 0.75f);
  int mid = std::stoi(text->text());
  EXPECT_LT(mid, 100);
  EXPECT_GT(mid, 40);
  RunSeconds(*g.w, 0.8f);
  EXPECT_EQ(text->text(), "40");
}

}  // namespace

namespace {

TEST(UVAnimation, TheOffsetScrollsAndWrapsOnRealOrGameTime) {
  for (bool pauseTimer : {false, true}) {
    TestWorld w;
    eng::Node* n = w->CreateNode("water");
    auto* r = n->AddComponent<eng::MeshRenderer>();
    r->SetSharedMaterial(std::make_shared<eng::Material>());
    // Added after the renderer, since the component switches itself off when its node has none.
    auto* uv = n->AddComponent<UVAnimation>();
    uv->pauseTimer = pauseTimer;
    uv->uvDefaultOffset = {0.99f, 0};
    uv->uvOffsetSpeed = {0.5f, -0.25f};
    w->time().SetTimeScale(0.5f);
    RunSeconds(*w, 1);
    // At half time scale one real second is 0.5 s of game time. With pauseTimer set the offset
    // follows game time: 0.99 + 0.25 = 1.24, wrapped to 0.24. Without it real time counts: 0.99 +
    // 0.5 = 1.49, wrapped to 0.49.
    float expectX = pauseTimer ? 0.99f + 0.25f - 1 : 0.49f;
    EXPECT_NEAR(uv->offset().x, expectX, 0.02f) << pauseTimer;
    EXPECT_NEAR(r->material().textureOffset.x, uv->offset().x, 1e-6f);
    EXPECT_GE(uv->offset().y, -1);
  }
}

TEST(UVAnimation, WithoutARendererItSwitchesItselfOff) {
  TestWorld w;
  // No frame is run before the check, so the component has to disable itself while it is being
  // added.
  auto* uv = w->CreateNode("bare")->AddComponent<UVAnimation>();
  EXPECT_FALSE(uv->enabled());
}

}  // namespace

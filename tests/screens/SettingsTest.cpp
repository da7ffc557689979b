// The settings screen in a whole started game: the two switches and what they store, the look
// from the home screen and from a level, game time held while it is open, restart, home and the
// links.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/scene/Node.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "game/Game.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/controls/SliderExt.h"
#include "game/core/AudioMgr.h"
#include "game/core/Scheduler.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/SimpleStorage.h"
#include "game/screens/MainUI.h"
#include "game/screens/SettingMain.h"
#include "support/TestWorld.h"
#include "support/Touches.h"

using namespace Varnok;
using testing_support::RunSeconds;
using testing_support::TestWorld;

namespace {

struct Game {
  Game() {
    testing_support::StartAtHome(*w);
    w->Frame(1 / 60.f);
  }
  void StartLevel() {
    UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI)->ClickBg();
    RunSeconds(*w, 1);
  }
  SettingMain* Open() {
    auto* s = UIMgr::Instance().Open<SettingMain>(EnumsUI::SettingMain);
    w->Frame(1 / 60.f);
    return s;
  }
  // A finger pressed at `from`, moved to `to` if that differs, and lifted, one frame each.
  void Touch(eng::Vec2 from, eng::Vec2 to) {
    testing_support::Finger(*w, eng::TouchPhase::Began, from);
    if (to.x != from.x) testing_support::Finger(*w, eng::TouchPhase::Moved, to, to - from);
    testing_support::Finger(*w, eng::TouchPhase::Ended, to);
    w->input().ClearTouches();
  }
  void Tap(eng::Button* b) {
    eng::Vec2 c = b->node()->GetComponent<eng::RectTransform>()->ScreenCenter();
    Touch(c, c);
  }
  TestWorld w;
};

TEST(SettingMain, EachSwitchFlipsOnATapStoresValuePlusOneAndReturnsAfterTwo) {
  for (bool music : {false, true}) {
    SCOPED_TRACE(music ? "music" : "vibrate");
    Game g;
    g.StartLevel();
    SettingMain* s = g.Open();
    auto& prefs = SimpleStorage::Instance();
    const std::string key = music ? "bgmVolume" : "vibrate";
    const char* shown = music ? "music" : "vibrate";
    eng::Button* sw = music ? s->sliderMusic : s->sliderShake;
    // Never stored reads as on.
    ASSERT_EQ(prefs.GetFloat(key), 0.0f);
    // The switch's caption speaks the screen's language.
    auto caption = [&] { return sw->node()->Find("state")->GetComponent<eng::Text>()->text(); };
    EXPECT_EQ(s->Shown()[shown], "ON");
    EXPECT_EQ(caption(), "开");
    g.Tap(sw);
    EXPECT_EQ(s->Shown()[shown], "OFF");
    EXPECT_EQ(caption(), "关");
    EXPECT_EQ(prefs.GetFloat(key), 1.0f);
    if (music) {
      EXPECT_EQ(AudioMgr::Instance()->channel(0).volume(), 0.0f);
    }
    g.Tap(sw);
    EXPECT_EQ(s->Shown()[shown], "ON");
    EXPECT_EQ(prefs.GetFloat(key), 2.0f);
    if (music) {
      EXPECT_EQ(AudioMgr::Instance()->channel(0).volume(), 1.0f);
    }
    // Reopened, the stored setting is what it shows.
    g.Tap(sw);
    s->CloseSelf();
    EXPECT_EQ(g.Open()->Shown()[shown], "OFF");
  }
}

// A tap slides the knob to the other end in real time (game time stands still under the panel);
// a reopening puts it at the stored value at once.
TEST(SettingMain, TheKnobSlidesToTheOtherEndOnATap) {
  Game g;
  g.StartLevel();
  SettingMain* s = g.Open();
  eng::Node* knob = s->sliderShake->node()->Find("Handle Slide Area/Handle");
  ASSERT_NE(knob, nullptr);
  auto x = [&] { return knob->GetComponent<eng::RectTransform>()->ScreenCenter().x; };
  float on = x();
  g.Tap(s->sliderShake);  // the value flips as the finger lifts, after that frame's ticks
  g.w->Frame(1 / 60.f);
  g.w->Frame(1 / 60.f);
  float midway = x();
  RunSeconds(*g.w, SliderExt::kSlideSeconds);
  float off = x();
  EXPECT_LT(off, on);
  EXPECT_GT(midway, off + 1);
  EXPECT_LT(midway, on - 1);
  s->CloseSelf();
  g.w->Frame(1 / 60.f);
  g.Open();
  EXPECT_FLOAT_EQ(x(), off);  // stored off: at the left end at once
}

TEST(SettingMain, FromTheHomeScreenItShowsTheNameRowsAndHidesTheLevelButtons) {
  Game g;
  SettingMain* s = g.Open();
  auto shown = s->Shown();
  EXPECT_EQ(shown["id"], "10000100");
  EXPECT_FALSE(shown["name"].get<std::string>().empty());
  EXPECT_EQ(shown["country"], "flag (218)");
  EXPECT_FALSE(shown["home"]);
  EXPECT_FALSE(shown["restart"]);
  EXPECT_FALSE(shown["continue"]);
  s->CloseSelf();
  // In a level the same screen object shows the level buttons instead.
  g.StartLevel();
  shown = g.Open()->Shown();
  EXPECT_TRUE(shown["home"]);
  EXPECT_TRUE(shown["restart"]);
  EXPECT_TRUE(shown["continue"]);
  EXPECT_EQ(shown["name"], nullptr);
}

TEST(SettingMain, GameTimeStandsStillWhileOpenAndRunsAgainAfterContinue) {
  Game g;
  g.StartLevel();
  int runs = 0;
  Scheduler::Instance()->Schedule([&runs] { ++runs; }, 0.5f, 1);
  SettingMain* s = g.Open();
  EXPECT_EQ(g.w->time().timeScale(), 0.0f);
  RunSeconds(*g.w, 1);
  EXPECT_EQ(runs, 0);
  s->btnContinue->Press();
  EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::SettingMain), 0);
  EXPECT_EQ(g.w->time().timeScale(), 1.0f);
  RunSeconds(*g.w, 1);
  EXPECT_EQ(runs, 1);
}

TEST(SettingMain, RestartPutsTheCharacterBackWithItsFlagAndHomeLeavesTheLevel) {
  Game g;
  g.StartLevel();
  Role* role = RoleMgr::Instance().GetMyRole();
  auto start = role->pos;
  int flags = role->GetTools();
  RoleMgr::Instance().RoleMoveY(true, role);
  RunSeconds(*g.w, 1);
  ASSERT_NE(role->pos, start);
  role->SetTools(0);
  g.Open()->btnRestart->Press();
  RunSeconds(*g.w, 1);
  EXPECT_EQ(role->pos, start);
  EXPECT_EQ(role->GetTools(), flags);
  EXPECT_TRUE(role->isLive);
  EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::MainUI), 1);
  EXPECT_EQ(g.w->time().timeScale(), 1.0f);

  g.Open()->btnHome->Press();
  RunSeconds(*g.w, 1);
  EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::SettingMain), 0);
  EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::MainUI), 0);
  EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::PreviewUI), 1);
  EXPECT_EQ(g.w->time().timeScale(), 1.0f);
}

TEST(SettingMain, TheLinksOpenTheMakersPages) {
  Game g;
  SettingMain* s = g.Open();
  s->btnUserProto->Press();
  s->btnPrivacyProto->Press();
  s->btnContact->Press();
  auto& urls = g.w->device().openedUrls;
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_EQ(urls[0], "https://www.fernlock.games/agreement_cn.html");
  EXPECT_EQ(urls[1], "https://www.fernlock.games/privacypolicy_cn.html");
  EXPECT_EQ(urls[2], "https://www.fernlock.games");
}

}  // namespace

// The lucky wheel: the sector draw and the stop angle as plain arithmetic, the angle of a spin at
// several moments, and the screen's day of three spins (free, video, video) with its payments,
// announcements and refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "game/core/EventMgr.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SimpleStorage.h"
#include "game/progression/LuckConfig.h"
#include "game/progression/LuckyDraw.h"
#include "game/progression/Roulette.h"
#include "game/screens/Notices.h"
#include "support/DataFolder.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::MakeGameWorld;
using testing_support::RunSeconds;
using testing_support::TempDir;

namespace {

TEST(LuckyDraw, DrawsFallInTheirSectorsByTheRunningSumOfTheRates) {
  LuckyDraw::Rates rates{10, 20, 30, 40, 0, 0, 0, 0, 0, 0};
  struct Case {
    int first, last, sector;
  } cases[] = {{1, 9, 0}, {10, 29, 1}, {30, 59, 2}, {60, 99, 3}, {100, 100, 0}};
  for (const Case& c : cases)
    for (int a = c.first; a <= c.last; ++a) EXPECT_EQ(LuckyDraw::SectorForDraw(rates, a), c.sector) << a;
}

TEST(LuckyDraw, TheShippedRatesAddUpToAHundredAndEachSectorGetsItsShare) {
  TempDir data;
  auto world = MakeGameWorld(data.path(), true);
  LuckyDraw::Rates rates{};
  float sum = 0;
  for (int i = 0; i < LuckyDraw::sectorCount; ++i) sum += rates[static_cast<size_t>(i)] = LuckConfig::GetItems(i).rate;
  EXPECT_FLOAT_EQ(sum, 100);
  // Every draw from 1 to 100 once: each sector is drawn exactly as often as its rate says.
  int hits[LuckyDraw::sectorCount] = {};
  for (int a = 1; a <= 100; ++a) ++hits[LuckyDraw::SectorForDraw(rates, a)];
  for (int i = 0; i < LuckyDraw::sectorCount; ++i) EXPECT_EQ(hits[i], static_cast<int>(rates[static_cast<size_t>(i)])) << i;
}

TEST(LuckyDraw, EveryStopAngleLiesInsideItsSector) {
  for (int index = 0; index < LuckyDraw::sectorCount; ++index)
    for (int r : {36 * index, 36 * index + 17, 36 * index + 35}) {
      int angle = LuckyDraw::StopAngleForDraw(r);
      // A wheel turned by -36 i degrees has sector i centred under the pointer.
      EXPECT_LE(std::abs(angle + 36 * index), 18) << "sector " << index << " r " << r;
    }
}

TEST(LuckyDraw, TheStartButtonFollowsTheSpinsLeft) {
  using A = LuckyDraw::StartAction;
  struct Case {
    int left;
    A action;
    bool grey, marker;
  } cases[] = {{3, A::Free, false, false}, {2, A::Video, false, true}, {1, A::Video, false, true},
               {0, A::None, true, false},  {-1, A::None, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(LuckyDraw::ActionFor(c.left), c.action) << c.left;
    EXPECT_EQ(LuckyDraw::ShowsGrey(c.left), c.grey) << c.left;
    EXPECT_EQ(LuckyDraw::ShowsVideoMarker(c.left), c.marker) << c.left;
  }
}

// The wheel ticks for each peg between the sectors that passes the pointer (reaching one is not
// yet passing it).
TEST(LuckyDraw, PegsPassedCountsTheSectorEdgesBetweenTwoAngles) {
  struct Case {
    float a, b;
    int pegs;
  } cases[] = {
      {0, -17, 0},      {0, -18, 0},    {-18, -19, 1},  {20, 17, 1},  {18, 18, 0},
      {0, -3700, 103},  {0, -360, 10},  {54, 17, 2},    {-17, 0, 0},  {-19, 19, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(LuckyDraw::PegsPassed(c.a, c.b), c.pegs) << c.a << " to " << c.b;
}

TEST(LuckyDraw, ASpinTurnsTenTimesEasedOutOntoItsStopAngle) {
  LuckyDraw::WheelTurn turn = LuckyDraw::WheelTurn::For(0, -100);
  EXPECT_FLOAT_EQ(turn.from, 0);
  EXPECT_FLOAT_EQ(turn.to, -3700);
  EXPECT_FLOAT_EQ(turn.duration, 5);
  struct Moment {
    float t, angle;
  } moments[] = {
      {0, 0},
      {0.5f, -3700 * std::sqrt(1 - 0.81f)},  // out-circ: sqrt(1 - (t - 1)^2)
      {2.5f, -3700 * std::sqrt(0.75f)},
      {4.5f, -3700 * std::sqrt(1 - 0.01f)},
      {5, -3700},
      {6, -3700},
  };
  for (const Moment& m : moments) EXPECT_NEAR(turn.AngleAt(m.t), m.angle, 0.05f) << m.t;
  // The turn never runs backwards.
  for (float t = 0.1f; t <= 5; t += 0.1f) EXPECT_LT(turn.AngleAt(t), turn.AngleAt(t - 0.1f)) << t;

  // Whatever angle the last spin left, the next one makes at least nine and a half full turns.
  for (float start : {-3700.0f, -17.0f, 0.0f, 18.0f, 359.0f, 7200.5f})
    for (int stop : {18, -17, -341}) {
      auto next = LuckyDraw::WheelTurn::For(start, stop);
      EXPECT_GE(next.from - next.to, 9.5f * 360) << start << " to " << stop;
      EXPECT_NEAR(std::fmod(next.from - start, 360.0f), 0, 1e-3f) << start;  // the same orientation
    }
}

struct Wheel {
  explicit Wheel(eng::AdsMode mode = eng::AdsMode::reward) : world(MakeGameWorld(data.path(), true)) {
    eng::AdService::Of(*world).SetMode(mode);
    RunSeconds(*world, 6);  // past the loading screen to the home screen
    if (auto* help = UIMgr::Instance().GetUI(EnumsUI::HelpUI)) help->CloseSelf();
    auto* home = UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI);
    home->btnRoulette->onClick.Invoke();
    screen = UIMgr::Instance().GetUI<Roulette>(EnumsUI::Roulette);
  }
  int Gold() const { return DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD); }
  int Left() const { return SimpleStorage::Instance().GetInt(prefName::drawTimes); }
  int Fragments() const { return SimpleStorage::Instance().GetInt(prefName::fragment1); }
  TempDir data;
  std::unique_ptr<eng::World> world;
  Roulette* screen = nullptr;
};

TEST(Roulette, ADayOfThreeSpinsFreeThenTwoVideosThenNone) {
  Wheel w;
  ASSERT_NE(w.screen, nullptr);
  ASSERT_EQ(w.Left(), 3);
  EXPECT_FALSE(w.screen->Shown()["grey"]);
  EXPECT_FALSE(w.screen->Shown()["videoMarker"]);
  auto& ads = eng::AdService::Of(*w.world);
  int heardGold = -1;
  EventMgr::Instance().AddListener(EventDefines::UpdateGold, EnumsUI::Roulette, [&](const eng::Params& p) { heardGold = p[0].AsInt(); });

  for (int spin = 0; spin < 3; ++spin) {
    SCOPED_TRACE(spin);
    int gold = w.Gold(), fragments = w.Fragments(), videos = ads.rewardedShown();
    w.screen->btnStart->onClick.Invoke();
    if (spin > 0) {
      EXPECT_EQ(w.Left(), 3 - spin);  // nothing happens before the video's reward
      EXPECT_EQ(ads.rewardedShown(), videos + 1);
      for (int frame = 0; frame < 240 && !w.screen->isRotating(); ++frame) w.world->Frame(1 / 60.f);
    }
    ASSERT_TRUE(w.screen->isRotating());
    EXPECT_EQ(w.Left(), 2 - spin);
    int sector = w.screen->Shown()["sector"];
    const LuckSub& prize = LuckConfig::GetItems(sector);
    // Paid as soon as the wheel starts.
    EXPECT_EQ(w.Gold(), gold + (prize.type == 1 ? 0 : prize.num));
    EXPECT_EQ(w.Fragments(), fragments + (prize.type == 1 ? prize.num : 0));
    EXPECT_TRUE(w.screen->Shown()["grey"]);
    float before = w.screen->angle();
    w.screen->Draw();  // refused while the wheel turns
    EXPECT_EQ(w.Left(), 2 - spin);

    // The angle passes through at least nine full turns and rests inside the drawn sector.
    RunSeconds(*w.world, 2.5f);
    EXPECT_LT(w.screen->angle(), before - 7 * 360);
    EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::Rewards), 0);  // announced only at the end
    RunSeconds(*w.world, 2.6f);
    EXPECT_FALSE(w.screen->isRotating());
    EXPECT_LE(w.screen->angle(), before - 9.5f * 360);
    EXPECT_LE(std::abs(w.screen->angle() + 3600 + 36 * sector), 18);
    // The landed sector glows for a moment before the pop-up covers the wheel.
    EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::Rewards), 0);
    EXPECT_TRUE(w.screen->node()->Find("panel/wheel/plane/itemRoulette" + std::to_string(sector + 1) + "/glow")->activeSelf());
    RunSeconds(*w.world, Roulette::kGlowTime + 0.05f);
    auto* rewards = UIMgr::Instance().GetUI<Rewards>(EnumsUI::Rewards);
    ASSERT_NE(rewards, nullptr);
    EXPECT_EQ(rewards->title->text(), "恭喜获得");
    EXPECT_EQ(rewards->num->text(), "x" + std::to_string(prize.num));
    if (prize.type != 1) {
      EXPECT_EQ(heardGold, gold);
    }
    rewards->CloseSelf();
    EXPECT_EQ(w.screen->Shown()["videoMarker"], spin < 2);
    EXPECT_EQ(w.screen->Shown()["grey"], spin == 2);
    RunSeconds(*w.world, 1.1f);  // the next video loads
  }
  // No spin left: the grey button says so, and a start does nothing.
  int videos = ads.rewardedShown();
  w.screen->btnStart->onClick.Invoke();
  EXPECT_EQ(ads.rewardedShown(), videos);
  w.screen->btnStartGray->onClick.Invoke();
  auto* notice = UIMgr::Instance().GetUI<Notify>(EnumsUI::Notify);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->desc->text(), "无转动次数");
  EXPECT_EQ(w.Left(), 0);

  // Opening again puts the wheel back at 0.
  w.screen->CloseSelf();
  UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI)->btnRoulette->onClick.Invoke();
  EXPECT_FLOAT_EQ(w.screen->angle(), 0);
  EXPECT_TRUE(w.screen->Shown()["sector"].is_null());
}

TEST(Roulette, AVideoGivenUpSpendsNothing) {
  Wheel w(eng::AdsMode::cancel);
  SimpleStorage::Instance().SetInt(prefName::drawTimes, 2);
  w.screen->CloseSelf();
  UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI)->btnRoulette->onClick.Invoke();
  int gold = w.Gold();
  w.screen->btnStart->onClick.Invoke();
  RunSeconds(*w.world, 4);
  EXPECT_EQ(w.Left(), 2);
  EXPECT_EQ(w.Gold(), gold);
  EXPECT_FALSE(w.screen->isRotating());
  EXPECT_EQ(eng::AdService::Of(*w.world).rewardedShown(), 1);
}

TEST(Roulette, ClosingDuringASpinKeepsThePrizeButAnnouncesNothing) {
  Wheel w;
  w.screen->btnStart->onClick.Invoke();
  int paidGold = w.Gold(), paidFragments = w.Fragments();
  RunSeconds(*w.world, 1);
  w.screen->CloseSelf();
  RunSeconds(*w.world, 5);
  EXPECT_FALSE(w.screen->isRotating());
  EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::Rewards), 0);
  EXPECT_EQ(w.Gold(), paidGold);
  EXPECT_EQ(w.Fragments(), paidFragments);
  EXPECT_EQ(w.Left(), 2);
}

TEST(Roulette, ManySpinsDrawTheSectorsAtTheirRates) {
  Wheel w;
  constexpr int draws = 100000;
  int hits[LuckyDraw::sectorCount] = {};
  for (int i = 0; i < draws; ++i) ++hits[w.screen->GetRandomIndex()];
  for (int i = 0; i < LuckyDraw::sectorCount; ++i) {
    double expected = LuckConfig::GetItems(i).rate / 100.0;
    double seen = static_cast<double>(hits[i]) / draws;
    // Five standard deviations of a binomial share.
    EXPECT_NEAR(seen, expected, 5 * std::sqrt(expected * (1 - expected) / draws)) << "sector " << i;
  }
  for (int i = 0; i < 1000; ++i) {
    int index = i % LuckyDraw::sectorCount;
    EXPECT_LE(std::abs(w.screen->GetRandomRotation(index) + 36 * index), 18);
  }
}

}  // namespace

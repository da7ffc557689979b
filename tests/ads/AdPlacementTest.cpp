// The game's ad wrappers over the stand-in service.
#include <gtest/gtest.h>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "game/ads/SdkMgr.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::RunSeconds;
using testing_support::TestWorld;

namespace {

// The service belongs to the world `w`, which is built before the constructor body runs. The mode
// is set before SdkMgr::Init so that the first ads are asked for under it, and the 1.1 seconds let
// set-up finish before a test starts.
struct Ads {
  explicit Ads(eng::AdsMode mode) {
    eng::AdService::Of(*w).SetMode(mode);
    SdkMgr::Init();
    RunSeconds(*w, 1.1f);
  }
  eng::AdService& service() { return eng::AdService::Of(*w); }
  TestWorld w;
};

TEST(AdPlacements, SetUpHandsOverThePrivacyPages) {
  Ads a(eng::AdsMode::reward);
  const auto& c = a.service().configuration();
  EXPECT_TRUE(c.userPrivacyDialog);
  EXPECT_EQ(c.userAgreementUrl, "https://www.fernlock.games/agreement_cn.html");
  EXPECT_EQ(c.privacyPolicyUrl, "https://www.fernlock.games/privacypolicy_cn.html");
  EXPECT_TRUE(a.service().initialized());
}

// Each mode gets its own world, and the stored step is looked at twice: right after the request,
// while no time has passed, and after 4 seconds. With `reward` it goes from stored to empty and
// paid is 1; with `cancel` it stays stored and paid is 0.
TEST(AdPlacements, TheRewardStepRunsOnceAndOnlyWhenEarned) {
  struct Case {
    eng::AdsMode mode;
    int paid;
    bool stillWaiting;  // a video closed early leaves its step waiting
  };
  for (Case c : {Case{eng::AdsMode::reward, 1, false}, Case{eng::AdsMode::cancel, 0, true},
                 Case{eng::AdsMode::none, 0, false}}) {
    SCOPED_TRACE(std::string(eng::ToString(c.mode)));
    Ads a(c.mode);
    int paid = 0;
    AdReward::RequestReward([&paid] { ++paid; });
    EXPECT_EQ(static_cast<bool>(AdReward::rewardFunc()), c.mode != eng::AdsMode::none);  // none: nothing stored
    RunSeconds(*a.w, 4);
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(static_cast<bool>(AdReward::rewardFunc()), c.stillWaiting);
    RunSeconds(*a.w, 4);
    EXPECT_EQ(paid, c.paid);  // never twice
  }
}

// Both steps count separately, so a step that was queued instead of replaced would show up as
// first == 1.
TEST(AdPlacements, ANewRequestReplacesAWaitingStep) {
  Ads a(eng::AdsMode::cancel);
  int first = 0, second = 0;
  AdReward::RequestReward([&first] { ++first; });
  RunSeconds(*a.w, 4);  // closed without the reward; its step keeps waiting
  a.service().SetMode(eng::AdsMode::reward);
  RunSeconds(*a.w, 1.1f);
  AdReward::RequestReward([&second] { ++second; });
  RunSeconds(*a.w, 4);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(AdPlacements, RequestingTheBannerTwiceLeavesOneAndDestroyingRemovesIt) {
  Ads a(eng::AdsMode::reward);
  AdBanner::RequestBanner();
  AdBanner::RequestBanner();
  RunSeconds(*a.w, 1.1f);
  EXPECT_EQ(a.service().bannerCount(), 1u);
  EXPECT_TRUE(a.service().bannerVisible());
  // The second call finds no banner and must change nothing; the stored view handle is back at 0
  // by then.
  AdBanner::DestroyBanner();
  AdBanner::DestroyBanner();
  EXPECT_EQ(a.service().bannerCount(), 0u);
  EXPECT_EQ(AdBanner::bannerAdView(), 0u);
}

TEST(AdPlacements, AnInterstitialShowsOnlyWhenLoaded) {
  Ads a(eng::AdsMode::reward);
  AdInterstitial::RequestInterstitial();
  // No time runs between the two requests, so the count also shows that the first one appeared at
  // once.
  EXPECT_EQ(a.service().interstitialsShown(), 1);
  AdInterstitial::RequestInterstitial();  // the next one is not loaded yet
  EXPECT_EQ(a.service().interstitialsShown(), 1);
  Ads none(eng::AdsMode::none);
  AdInterstitial::RequestInterstitial();
  EXPECT_EQ(none.service().interstitialsShown(), 0);
}

}  // namespace

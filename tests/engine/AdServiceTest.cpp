// The stand-in advertising service: loading after set-up, what each mode does with a video, and
// events delivered from the frame loop.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::RunSeconds;
using testing_support::TestWorld;

namespace {

struct AdWorld {
  explicit AdWorld(AdsMode mode) : ads(AdService::Of(*w)) {
    ads.SetMode(mode);
    AdDelegate d;
    for (int e = 0; e < static_cast<int>(AdEvent::Count); ++e)
      d[static_cast<AdEvent>(e)] = [this, e] { events.push_back(static_cast<AdEvent>(e)); };
    ads.SetDelegate(std::move(d));
  }
  TestWorld w;
  AdService& ads;
  std::vector<AdEvent> events;
};

TEST(AdService, AdsBecomeReadyAMomentAfterInitialisation) {
  AdWorld a(AdsMode::reward);
  RunSeconds(*a.w, 2);
  EXPECT_FALSE(a.ads.IsRewardedVideoLoaded());  // nothing loads before set-up
  a.ads.Initialize();
  EXPECT_FALSE(a.ads.IsInterstitialLoaded());
  RunSeconds(*a.w, a.ads.timing().loadSeconds + 0.05f);
  EXPECT_TRUE(a.ads.IsInterstitialLoaded());
  EXPECT_TRUE(a.ads.IsRewardedVideoLoaded());
}

TEST(AdService, EachModeEndsARewardedVideoItsOwnWay) {
  using E = AdEvent;
  struct Case {
    AdsMode mode;
    std::vector<AdEvent> events;
  };
  for (const Case& c : {Case{AdsMode::reward, {E::RewardedOpened, E::RewardReceived, E::RewardedClosed}},
                        Case{AdsMode::cancel, {E::RewardedOpened, E::RewardedClosed}},
                        Case{AdsMode::none, {E::RewardedError}}}) {
    SCOPED_TRACE(std::string(ToString(c.mode)));
    AdWorld a(c.mode);
    a.ads.Initialize();
    RunSeconds(*a.w, 1.1f);
    EXPECT_EQ(a.ads.IsRewardedVideoLoaded(), c.mode != AdsMode::none);
    a.ads.ShowRewardedVideo();
    if (c.mode != AdsMode::none) {
      EXPECT_EQ(a.ads.showing(), AdService::Showing::rewarded);
      EXPECT_FALSE(a.ads.IsRewardedVideoLoaded());  // one video at a time
      RunSeconds(*a.w, a.ads.timing().rewardedSeconds - 0.2f);
      EXPECT_EQ(a.events.size(), 1u);  // still playing
    }
    RunSeconds(*a.w, 0.3f);
    EXPECT_EQ(a.events, c.events);
    EXPECT_EQ(a.ads.showing(), AdService::Showing::nothing);
    EXPECT_EQ(a.ads.rewardsGranted(), c.mode == AdsMode::reward ? 1 : 0);
  }
}

TEST(AdService, ASkippedVideoPaysNothingAndTheNextOneLoadsAgain) {
  AdWorld a(AdsMode::reward);
  a.ads.Initialize();
  RunSeconds(*a.w, 1.1f);
  a.ads.ShowRewardedVideo();
  RunSeconds(*a.w, 1);
  a.ads.Skip();
  EXPECT_EQ(a.events, (std::vector<AdEvent>{AdEvent::RewardedOpened, AdEvent::RewardedClosed}));
  EXPECT_FALSE(a.ads.IsRewardedVideoLoaded());
  RunSeconds(*a.w, 1.1f);
  EXPECT_TRUE(a.ads.IsRewardedVideoLoaded());
}

TEST(AdService, BannersShowOnceLoadedOrReportAnErrorWithoutAds) {
  for (AdsMode mode : {AdsMode::reward, AdsMode::none}) {
    AdWorld a(mode);
    BannerId early = a.ads.CreateBannerView(BannerSize::Smart, BannerPosition::BottomCenter);
    a.ads.LoadBanner(early);  // asked before set-up: loads once the service is initialised
    RunSeconds(*a.w, 2);
    EXPECT_FALSE(a.ads.bannerVisible());
    a.ads.Initialize();
    RunSeconds(*a.w, 1.1f);
    EXPECT_EQ(a.ads.bannerVisible(), mode == AdsMode::reward);
    EXPECT_EQ(a.events.back(), mode == AdsMode::reward ? AdEvent::BannerOpened : AdEvent::BannerError);
    a.ads.DestroyBanner(early);
    EXPECT_EQ(a.ads.bannerCount(), 0u);
    EXPECT_FALSE(a.ads.bannerVisible());
  }
}

TEST(AdService, ModesParseFromTheirNames) {
  for (AdsMode m : {AdsMode::none, AdsMode::reward, AdsMode::cancel}) EXPECT_EQ(ParseAdsMode(ToString(m)), m);
  EXPECT_FALSE(ParseAdsMode("always"));
}

}  // namespace

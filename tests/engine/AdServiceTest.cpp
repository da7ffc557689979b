// The stand-in advertising service: loading after set-up, what each mode does with a video, and
// events delivered from the frame loop.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::RunSeconds;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {

// A world with its advertising service in a given mode, recording the events in the order they
// arrive. Set-up is left to the test, so that it can look at the service beforehand. The callbacks
// hold `this`, so an AdWorld must stay where it was built.
struct AdWorld {
  explicit AdWorld(AdsMode mode) : ads(AdService::Of(*w)) {
    ads.SetMode(mode);
    ads.SetConsentOverride(std::nullopt);  // as on a player's device
    AdDelegate d;
    // Relies on the events being numbered from 0 without gaps, with Count last; an event added
    // before Count is then recorded too. `e` is captured by value because the callbacks outlive
    // the loop.
    for (int e = 0; e < static_cast<int>(AdEvent::Count); ++e)
      d[static_cast<AdEvent>(e)] = [this, e] { events.push_back(static_cast<AdEvent>(e)); };
    ads.SetDelegate(std::move(d));
  }
  // Must stay declared before `ads`: members are initialised in this order, and the reference is
  // obtained from the world.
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
  // Runs slightly past the loading time, so the check does not fall on the very frame where
  // loading ends.
  RunSeconds(*a.w, a.ads.timing().loadSeconds + 0.05f);
  EXPECT_TRUE(a.ads.IsInterstitialLoaded());
  EXPECT_TRUE(a.ads.IsRewardedVideoLoaded());
}

TEST(AdService, EachModeEndsARewardedVideoItsOwnWay) {
  using E = AdEvent;
  // `events` is the complete expected sequence, so an extra, missing or reordered event fails the
  // case.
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
    // The fixed 1.1 s here and in the tests below must stay longer than `timing().loadSeconds`.
    RunSeconds(*a.w, 1.1f);
    EXPECT_EQ(a.ads.IsRewardedVideoLoaded(), c.mode != AdsMode::none);
    a.ads.ShowRewardedVideo();
    if (c.mode != AdsMode::none) {
      EXPECT_EQ(a.ads.showing(), AdService::Showing::rewarded);
      EXPECT_FALSE(a.ads.IsRewardedVideoLoaded());  // one video at a time
      // Stops 0.2 s before the end of the video; the 0.3 s further down then carries it 0.1 s
      // past. In the mode without ads only those 0.3 s run, enough for the error to arrive.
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
  // No frame runs between the skip and this check, so the closing event must have arrived by the
  // time Skip returns. The mode would pay for a full video, yet no reward is among the events.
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
    // Only the latest event is compared, so others may come before it.
    EXPECT_EQ(a.events.back(), mode == AdsMode::reward ? AdEvent::BannerOpened : AdEvent::BannerError);
    a.ads.DestroyBanner(early);
    EXPECT_EQ(a.ads.bannerCount(), 0u);
    EXPECT_FALSE(a.ads.bannerVisible());
  }
}

TEST(AdService, ModesParseFromTheirNames) {
  for (AdsMode m : {AdsMode::none, AdsMode::reward, AdsMode::cancel}) EXPECT_EQ(ParseAdsMode(ToString(m)), m);
  // An unknown name gives an empty result and does not fall back to a mode.
  EXPECT_FALSE(ParseAdsMode("always"));
}

}  // namespace

// The privacy dialog: asked once before set-up, the answer stored and honoured on the next start,
// and a refusal that can be taken back.
TEST(AdServicePrivacy, TheDialogHoldsSetUpUntilTheAnswerAndTheAnswerIsKept) {
  struct Case {
    bool agree;
    bool adsAfter;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.agree ? "agreed" : "refused");
    // Lies outside the loop over starts, so that the second world opens the folder in which the
    // first one stored the answer.
    TempDir dir;
    eng::WorldConfig cfg;
    cfg.dataDir = dir.path();
    for (int start = 0; start < 2; ++start) {
      eng::World w(cfg);
      AdService& ads = AdService::Of(w);
      std::vector<AdEvent> events;
      AdDelegate d;
      // Only the opening of a banner is recorded, and the list is new for each start. The count is
      // therefore 1 on both starts after a yes, and 0 after a no.
      d[AdEvent::BannerOpened] = [&] { events.push_back(AdEvent::BannerOpened); };
      ads.SetDelegate(std::move(d));
      ads.SetConfiguration({.userPrivacyDialog = true, .userAgreementUrl = "https://a", .privacyPolicyUrl = "https://p"});
      ads.Initialize();
      ads.LoadBanner(ads.CreateBannerView(BannerSize::Smart, BannerPosition::BottomCenter));
      // The first start asks and loads nothing meanwhile; the second remembers the answer.
      EXPECT_EQ(ads.privacyDialogShowing(), start == 0);
      RunSeconds(w, 2);
      // On the first start this is false for either answer, since the question is still open. On
      // the second, the 2 s were enough to load, provided the stored answer was yes.
      EXPECT_EQ(ads.IsRewardedVideoLoaded(), start == 1 && c.adsAfter);
      if (start == 0) {
        EXPECT_EQ(ads.storedConsent(), PrivacyConsent::unknown);
        ads.AnswerPrivacyDialog(c.agree);
        EXPECT_FALSE(ads.privacyDialogShowing());
        // Loading begins only with the answer, so the first start needs this extra time before the
        // checks it shares with the second.
        RunSeconds(w, 1.1f);
      }
      EXPECT_EQ(ads.storedConsent(), c.agree ? PrivacyConsent::granted : PrivacyConsent::denied);
      EXPECT_EQ(ads.IsRewardedVideoLoaded(), c.adsAfter);
      EXPECT_EQ(ads.IsInterstitialLoaded(), c.adsAfter);
      EXPECT_EQ(ads.bannerVisible(), c.adsAfter);
      EXPECT_EQ(events.size(), c.adsAfter ? 1u : 0u);
    }
  }
}

TEST(AdServicePrivacy, ChangingTheAnswerLaterTakesAdsAwayAndBringsThemBack) {
  AdWorld a(AdsMode::reward);
  a.ads.SetConfiguration({.userPrivacyDialog = true});
  a.ads.Initialize();
  a.ads.AnswerPrivacyDialog(true);
  a.ads.LoadBanner(a.ads.CreateBannerView(BannerSize::Smart, BannerPosition::BottomCenter));
  RunSeconds(*a.w, 1.1f);
  ASSERT_TRUE(a.ads.bannerVisible());
  a.ads.ShowRewardedVideo();
  ASSERT_TRUE(a.ads.coversScreen());

  // Asked again (the settings screen) and refused: the video closes unpaid, the banner goes.
  a.ads.ShowPrivacyDialog();
  a.ads.AnswerPrivacyDialog(false);
  // Checked before another frame runs: the refusal takes effect within the call that answers the
  // dialog.
  EXPECT_EQ(a.ads.showing(), AdService::Showing::nothing);
  EXPECT_FALSE(a.ads.bannerVisible());
  EXPECT_EQ(a.ads.bannerCount(), 1u);  // still asked for: it comes back with a later yes
  // Far longer than loading takes, to show that nothing comes back on its own.
  RunSeconds(*a.w, 5);
  EXPECT_FALSE(a.ads.IsRewardedVideoLoaded());
  EXPECT_FALSE(a.ads.bannerVisible());
  EXPECT_EQ(a.ads.rewardsGranted(), 0);

  a.ads.ShowPrivacyDialog();
  a.ads.AnswerPrivacyDialog(true);
  // The banner is not requested again; the view created at the start returns by itself once
  // loading is allowed.
  RunSeconds(*a.w, 1.1f);
  EXPECT_TRUE(a.ads.bannerVisible());
  EXPECT_TRUE(a.ads.IsRewardedVideoLoaded());
}

TEST(AdServicePrivacy, ARunMayForceTheAnswerWithoutStoringIt) {
  AdWorld a(AdsMode::reward);
  a.ads.SetConfiguration({.userPrivacyDialog = true});
  // Has to come after the AdWorld constructor, which clears the override, and before Initialize,
  // which would otherwise open the dialog.
  a.ads.SetConsentOverride(PrivacyConsent::denied);
  a.ads.Initialize();
  EXPECT_FALSE(a.ads.privacyDialogShowing());
  RunSeconds(*a.w, 1.1f);
  EXPECT_FALSE(a.ads.IsRewardedVideoLoaded());
  // The forced answer shows in `consent()`, which is the one in force, while the stored one stays
  // unknown, so a later run without the override would still have to ask.
  EXPECT_EQ(a.ads.storedConsent(), PrivacyConsent::unknown);
  EXPECT_EQ(a.ads.consent(), PrivacyConsent::denied);
}

/*
 * Sets up the advertising service and wraps its banner, interstitial and rewarded video. A reward
 * runs in two halves: RequestReward stores the step and shows the video, and the delegate
 * installed by Init runs that step when the reward event arrives. The banner id and both steps sit
 * in one AdSlots record belonging to the current world.
 */
#include "game/ads/SdkMgr.h"

#include "engine/core/World.h"

namespace Varnok {

namespace {
struct AdSlots {
  eng::BannerId bannerAdView = 0;
  AdReward::Action rewardFunc;
  AdReward::Action refusedStep;
};
AdSlots& Slots() { return eng::World::Current().Single<AdSlots>(); }
}  // namespace

eng::AdService& SdkMgr::Service() { return eng::AdService::Of(eng::World::Current()); }

void SdkMgr::Init() {
  auto& service = Service();
  // The stand-in's house advertisements: the game's own endless challenge and outfit shop.
  service.SetConfiguration({.userPrivacyDialog = true,
                            .userAgreementUrl = AgreementUrl(),
                            .privacyPolicyUrl = PrivacyPolicyUrl(),
                            .houseAds = {{"无尽挑战", "每天一局大棋盘，看你能走多远", "icon_trophy"},
                                         {"装扮商店", "帽子、围巾和新皮肤，打扮你的小伙伴", "icon_bag"}}});
  // Every event but the reward is left alone: the game pauses nothing around ads.
  eng::AdDelegate d;
  d[eng::AdEvent::RewardReceived] = [] {
    // Taken out first: the step may itself ask for another video.
    AdReward::Action step = std::move(AdReward::rewardFunc());
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; a further
    // event then finds no step to run.
    AdReward::rewardFunc() = nullptr;
    if (step) step();
  };
  // Installed before Initialize, so the handler is in place from the service's start.
  service.SetDelegate(std::move(d));
  service.Initialize();
}

eng::BannerId& AdBanner::bannerAdView() { return Slots().bannerAdView; }

void AdBanner::RequestBanner() {
  // Only one id is kept, so the old view goes before its id is overwritten.
  DestroyBanner();
  auto& service = SdkMgr::Service();
  bannerAdView() = service.CreateBannerView(eng::BannerSize::Smart, eng::BannerPosition::BottomCenter);
  service.LoadBanner(bannerAdView());
}

void AdBanner::DestroyBanner() {
  if (!bannerAdView()) return;
  SdkMgr::Service().DestroyBanner(bannerAdView());
  bannerAdView() = 0;
}

void AdInterstitial::RequestInterstitial() {
  auto& service = SdkMgr::Service();
  if (service.IsInterstitialLoaded()) service.ShowInterstitial();
}

AdReward::Action& AdReward::rewardFunc() { return Slots().rewardFunc; }

void AdReward::SetRefusedStep(Action step) { Slots().refusedStep = std::move(step); }

void AdReward::RequestReward(Action step) {
  auto& service = SdkMgr::Service();
  if (!service.IsRewardedVideoLoaded()) {
    if (service.consent() == eng::PrivacyConsent::denied && Slots().refusedStep) Slots().refusedStep();
    return;
  }
  // Stored first, so a reward event raised during the show call already finds it.
  rewardFunc() = std::move(step);
  service.ShowRewardedVideo();
}

}  // namespace Varnok

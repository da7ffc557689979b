// Advertising as the game sees it: SdkMgr sets the service up at start-up; AdBanner,
// AdInterstitial and AdReward are the only way the rest of the game reaches it.
#pragma once
#include <functional>
#include <string>

#include "engine/ads/AdService.h"

namespace Varnok {

class SdkMgr {
 public:
  // The maker's web site; the agreement and privacy pages live under it (the settings screen
  // links the same pages).
  static constexpr const char* siteUrl = "https://www.fernlock.games";
  static std::string AgreementUrl() { return std::string(siteUrl) + "/agreement_cn.html"; }
  static std::string PrivacyPolicyUrl() { return std::string(siteUrl) + "/privacypolicy_cn.html"; }

  // Hands the configuration (privacy dialog on, the two pages) to the service, registers the
  // event callbacks and initialises it.
  static void Init();
  static eng::AdService& Service();
};

class AdBanner {
 public:
  // Replaces the current banner view with a new smart banner at the bottom centre and loads it.
  static void RequestBanner();
  static void DestroyBanner();
  // The current banner view; 0 when there is none.
  static eng::BannerId& bannerAdView();
};

class AdInterstitial {
 public:
  // Shows an interstitial when one is loaded; otherwise nothing.
  static void RequestInterstitial();
};

class AdReward {
 public:
  using Action = std::function<void()>;
  // Shows a rewarded video when one is loaded and keeps `rewardFunc` for the reward-received
  // event, replacing any step still waiting; otherwise the request is dropped. After the player
  // refused the privacy dialog no video ever loads: the request then runs the refused step
  // instead (the game shows a notice saying where videos are turned back on).
  static void RequestReward(Action rewardFunc);
  // What a request does while the player's privacy answer keeps videos off (nothing when unset).
  static void SetRefusedStep(Action step);
  // The reward step waiting for the reward-received event; empty when none.
  static Action& rewardFunc();
};

}  // namespace Varnok

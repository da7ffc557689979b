/*
 * Imitates an ad network with countdowns: a load timer above 0 is loading, 0 means ready (for a
 * banner, waiting for set-up) and below 0 idle. The first Of hooks Tick into the world's input
 * phase, where it moves the timers and ends a show whose time is up. Initialize reaches
 * CompleteSetup directly or through the privacy dialog and AnswerPrivacyDialog, and until then the
 * load timers stand still. A show begins in ShowInterstitial or ShowRewardedVideo and ends in
 * EndShow, which starts the next load; Fire passes the outcomes to the delegate.
 */
#include "engine/ads/AdService.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/PrefStore.h"

namespace eng {

std::optional<AdsMode> ParseAdsMode(std::string_view t) {
  if (t == "none") return AdsMode::none;
  if (t == "reward") return AdsMode::reward;
  if (t == "cancel") return AdsMode::cancel;
  return std::nullopt;
}

std::string_view ToString(AdsMode m) {
  switch (m) {
    case AdsMode::none: return "none";
    case AdsMode::reward: return "reward";
    case AdsMode::cancel: return "cancel";
  }
  return "?";
}

namespace {
// Where the player's answer to the privacy dialog is kept.
constexpr const char* kConsentKey = "adPrivacyConsent";
}  // namespace

std::optional<PrivacyConsent> ParseConsent(std::string_view t) {
  if (t == "yes") return PrivacyConsent::granted;
  if (t == "no") return PrivacyConsent::denied;
  if (t == "ask") return PrivacyConsent::unknown;
  return std::nullopt;
}

// These words are for output: ParseConsent takes yes, no and ask, so none of them parses back.
std::string_view ToString(PrivacyConsent c) {
  switch (c) {
    case PrivacyConsent::unknown: return "unknown";
    case PrivacyConsent::granted: return "granted";
    case PrivacyConsent::denied: return "denied";
  }
  return "?";
}

AdService& AdService::Of(World& w) {
  auto& s = w.Single<AdService>();
  // The flag keeps Tick from being added twice, which would run the countdowns at double speed.
  if (!s.hooked_) {
    s.hooked_ = true;
    s.world_ = &w;
    // Ads run on real time: a stopped game clock (the settings screen) does not stop a video.
    w.AddSystem(Phase::Input, [&s, &w](float) { s.Tick(w.time().unscaledDeltaTime()); });
  }
  return s;
}

PrivacyConsent AdService::storedConsent() const {
  // A service without a world, and any stored number but 1 or 2, counts as unanswered.
  switch (world_ ? world_->prefs().GetInt(kConsentKey) : 0) {
    case 1: return PrivacyConsent::granted;
    case 2: return PrivacyConsent::denied;
    default: return PrivacyConsent::unknown;
  }
}

// Repeated calls are harmless: while the dialog is up or after set-up they return at once and
// leave running timers alone. After a refusal the service stays uninitialised, so a later call
// looks at the consent again.
void AdService::Initialize() {
  if (initialized_ || dialog_) return;
  if (config_.userPrivacyDialog) {
    switch (consent()) {
      case PrivacyConsent::unknown:
        dialog_ = true;
        Log("ad: asking for privacy consent");
        return;
      case PrivacyConsent::denied:
        Log("ad: the player declined ads; the service stays off");
        return;
      case PrivacyConsent::granted: break;
    }
  }
  CompleteSetup();
}

void AdService::AnswerPrivacyDialog(bool agree) {
  if (!dialog_) return;
  dialog_ = false;
  if (world_ && !world_->prefs().SetInt(kConsentKey, agree ? 1 : 2))
    Log("ad: the privacy answer could not be saved; it holds for this run");
  // An answer given in the dialog replaces whatever the run was told to assume.
  consentOverride_.reset();
  Log("ad: privacy consent ", agree ? "given" : "refused");
  if (agree)
    CompleteSetup();
  else
    Withdraw();
}

void AdService::Withdraw() {
  // Must come before the timers are cleared, since EndShow starts a new load that the -1 below
  // cancels.
  if (showing_ != Showing::nothing) EndShow(false);
  initialized_ = false;
  interstitialLoadLeft_ = rewardedLoadLeft_ = -1;
  int closed = 0;
  for (Banner& b : banners_) {
    if (b.shown) ++closed;
    // Kept as asked-for: a later agreement shows it.
    if (b.shown || b.loadLeft > 0) b.loadLeft = 0;
    b.shown = false;
  }
  // Fired after the walk, because a callback may create or destroy banners.
  for (; closed > 0; --closed) Fire(AdEvent::BannerClosed);
}

void AdService::CompleteSetup() {
  if (initialized_) return;
  initialized_ = true;
  interstitialLoadLeft_ = rewardedLoadLeft_ = timing_.loadSeconds;
  for (auto& b : banners_)
    if (b.loadLeft == 0) b.loadLeft = timing_.loadSeconds;  // asked before set-up: loads now
}

AdService::Banner* AdService::FindBanner(BannerId id) {
  auto it = std::find_if(banners_.begin(), banners_.end(), [id](const Banner& b) { return b.id == id; });
  return it == banners_.end() ? nullptr : &*it;
}

BannerId AdService::CreateBannerView(BannerSize, BannerPosition) {
  banners_.push_back({nextBanner_, -1, false});
  return nextBanner_++;
}

void AdService::LoadBanner(BannerId id) {
  // Before set-up the request is parked at 0, which Tick skips and CompleteSetup turns into a real
  // countdown.
  if (Banner* b = FindBanner(id)) b->loadLeft = initialized_ ? timing_.loadSeconds : 0;
}

void AdService::DestroyBanner(BannerId id) {
  Banner* b = FindBanner(id);
  if (!b) return;
  // Read before the erase, after which b no longer points at this banner.
  bool wasShown = b->shown;
  banners_.erase(banners_.begin() + (b - banners_.data()));
  if (wasShown) Fire(AdEvent::BannerClosed);
}

bool AdService::bannerVisible() const {
  return std::any_of(banners_.begin(), banners_.end(), [](const Banner& b) { return b.shown; });
}

bool AdService::IsInterstitialLoaded() const {
  return mode_ != AdsMode::none && interstitialLoadLeft_ == 0 && showing_ == Showing::nothing;
}

bool AdService::IsRewardedVideoLoaded() const {
  return mode_ != AdsMode::none && rewardedLoadLeft_ == 0 && showing_ == Showing::nothing;
}

void AdService::ShowInterstitial() {
  if (!IsInterstitialLoaded()) {
    Fire(AdEvent::InterstitialError);
    return;
  }
  showing_ = Showing::interstitial;
  showLeft_ = timing_.interstitialSeconds;
  // Uses up the loaded ad. The next load starts when this one closes, not now.
  interstitialLoadLeft_ = -1;
  ++interstitialsShown_;
  Log("ad: interstitial shown");
  Fire(AdEvent::InterstitialOpened);
}

void AdService::ShowRewardedVideo() {
  if (!IsRewardedVideoLoaded()) {
    Fire(AdEvent::RewardedError);
    return;
  }
  showing_ = Showing::rewarded;
  showLeft_ = timing_.rewardedSeconds;
  rewardedLoadLeft_ = -1;
  ++rewardedShown_;
  Log("ad: rewarded video shown");
  Fire(AdEvent::RewardedOpened);
}

void AdService::Skip() {
  if (showing_ != Showing::nothing) EndShow(false);
}

void AdService::EndShow(bool completed) {
  Showing was = showing_;
  // Cleared before any callback, so that a closing interstitial's callback can already open a
  // loaded video. A video that runs out in reward mode fires RewardReceived, then RewardedClosed;
  // one skipped or run in cancel mode fires RewardedClosed alone.
  showing_ = Showing::nothing;
  showLeft_ = 0;
  if (was == Showing::interstitial) {
    interstitialLoadLeft_ = timing_.loadSeconds;
    Fire(AdEvent::InterstitialClosed);
  } else if (was == Showing::rewarded) {
    rewardedLoadLeft_ = timing_.loadSeconds;
    if (completed && mode_ == AdsMode::reward) {
      ++rewardsGranted_;
      Fire(AdEvent::RewardReceived);
    }
    Fire(AdEvent::RewardedClosed);
  }
}

void AdService::Tick(float dt) {
  auto countDown = [dt](float& left) {
    // Stops at exactly 0, which the loaded checks compare against: 0.01 left less a step of 0.016
    // gives 0. Idle timers at -1 stay untouched.
    if (left > 0) left = std::max(0.0f, left - dt);
  };
  if (initialized_) {
    countDown(interstitialLoadLeft_);
    countDown(rewardedLoadLeft_);
  }
  // Callbacks run after the walk, so that one may create or destroy banners.
  int opened = 0, failed = 0;
  for (Banner& b : banners_) {
    if (!initialized_ || b.loadLeft <= 0 || b.shown) continue;
    countDown(b.loadLeft);
    if (b.loadLeft > 0) continue;
    // Marks the request as done; left at 0 it would look parked, and a later CompleteSetup would
    // load it again.
    b.loadLeft = -1;
    if (mode_ == AdsMode::none) {
      ++failed;
    } else {
      b.shown = true;
      ++opened;
    }
  }
  for (; failed > 0; --failed) Fire(AdEvent::BannerError);
  for (; opened > 0; --opened) Fire(AdEvent::BannerOpened);
  if (showing_ != Showing::nothing) {
    showLeft_ -= dt;
    if (showLeft_ <= 0) EndShow(true);
  }
}

void AdService::Fire(AdEvent e) {
  if (auto& fn = delegate_[e]) fn();
}

}  // namespace eng

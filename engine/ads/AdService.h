// The advertising service: a privacy dialog set-up, banner views, interstitials and rewarded
// videos, with their event callbacks. This is an in-process stand-in with the interface a real ad
// network would sit behind: ads "load" a moment after initialisation and after each show, a shown
// ad lasts a few seconds of real time, and the mode decides what a rewarded video does:
//   reward  the video runs to its end and the reward-received event fires before it closes;
//   cancel  the video runs and closes without the reward (the player gave up);
//   none    no ad ever loads (no network): banners report an error, nothing is ready to show.
// Events are delivered on the main thread from the frame loop, never from inside a request.
// Front ends draw the stand-in from its state (the video's countdown, the banner strip) and may
// close a video early with Skip().
//
// Privacy consent: when the configuration asks for the privacy dialog and the player has not
// answered yet, Initialize() only raises the dialog; set-up completes when the player agrees.
// A refusal leaves the service unset: no banner shows, nothing is ever ready, and the game goes
// on as without a network. The answer is kept in the world's preference store
// ("adPrivacyConsent": 1 agreed, 2 refused) and can be changed later with ShowPrivacyDialog().
// A run may force an answer (SetConsentOverride) without storing it: tests and tools use that.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;

enum class AdsMode { none, reward, cancel };
std::optional<AdsMode> ParseAdsMode(std::string_view text);
std::string_view ToString(AdsMode m);

enum class AdEvent {
  BannerOpened, BannerClosed, BannerError,
  InterstitialOpened, InterstitialClosed, InterstitialError,
  RewardedOpened, RewardedClosed, RewardedError, RewardReceived,
  Count
};

// An advertisement of the game's own that the stand-in shows in its banner and full-screen ads:
// a title, a line under it and a picture (a sprite address; empty: none).
struct HouseAd {
  std::string title, line, picture;
};

struct AdsConfiguration {
  bool userPrivacyDialog = false;
  std::string userAgreementUrl;
  std::string privacyPolicyUrl;
  std::vector<HouseAd> houseAds;  // taken in turn, one a show
};

enum class PrivacyConsent { unknown, granted, denied };
std::optional<PrivacyConsent> ParseConsent(std::string_view text);  // yes | no | ask (= nullopt answer)
std::string_view ToString(PrivacyConsent c);

enum class BannerSize { Smart };  // the full screen width
enum class BannerPosition { BottomCenter };
using BannerId = uint32_t;  // 0 is no banner

// One callback per event; an empty one is skipped.
struct AdDelegate {
  std::array<std::function<void()>, static_cast<size_t>(AdEvent::Count)> on;
  std::function<void()>& operator[](AdEvent e) { return on[static_cast<size_t>(e)]; }
};

class AdService {
 public:
  enum class Showing { nothing, interstitial, rewarded };
  struct Timing {
    float loadSeconds = 1.0f;          // from initialisation or the last show until an ad is ready
    float interstitialSeconds = 2.0f;  // how long an interstitial stays up
    float rewardedSeconds = 3.0f;      // the length of a rewarded video
  };

  // The world's service; the first call hooks its clock into the world's frame loop.
  static AdService& Of(World& world);

  void SetMode(AdsMode m) { mode_ = m; }
  AdsMode mode() const { return mode_; }
  void SetTiming(Timing t) { timing_ = t; }
  const Timing& timing() const { return timing_; }

  // ---- the operations the game calls ----
  void SetConfiguration(AdsConfiguration c) { config_ = std::move(c); }
  const AdsConfiguration& configuration() const { return config_; }
  void SetDelegate(AdDelegate d) { delegate_ = std::move(d); }
  // Completes set-up, or raises the privacy dialog first (see the top of this file).
  void Initialize();
  bool initialized() const { return initialized_; }

  // ---- privacy consent ----
  // Forces the answer for this run (not stored); nullopt uses the stored answer and asks when
  // there is none, as on a player's device.
  void SetConsentOverride(std::optional<PrivacyConsent> c) { consentOverride_ = c; }
  // The stored answer; unknown when the player was never asked.
  PrivacyConsent storedConsent() const;
  // The answer in force: the override, else the stored one.
  PrivacyConsent consent() const { return consentOverride_ ? *consentOverride_ : storedConsent(); }
  bool privacyDialogShowing() const { return dialog_; }
  // The player's answer to the dialog: stored; agreeing completes set-up, refusing takes every
  // ad off the screen and keeps them off.
  void AnswerPrivacyDialog(bool agree);
  // Asks again (the settings screen's "change" line).
  void ShowPrivacyDialog() { dialog_ = true; }
  // True while something of the service covers the whole screen (a video, an interstitial or
  // the privacy dialog): the game takes no input then.
  bool coversScreen() const { return dialog_ || showing_ != Showing::nothing; }

  BannerId CreateBannerView(BannerSize size, BannerPosition position);
  void LoadBanner(BannerId id);
  void DestroyBanner(BannerId id);

  bool IsInterstitialLoaded() const;
  void ShowInterstitial();
  bool IsRewardedVideoLoaded() const;
  void ShowRewardedVideo();

  // ---- what a front end draws, and the player's close button ----
  Showing showing() const { return showing_; }
  float showingSecondsLeft() const { return showing_ == Showing::nothing ? 0 : showLeft_; }
  bool bannerVisible() const;
  size_t bannerCount() const { return banners_.size(); }  // views that exist now
  // Closes the ad on screen now; a video closed this way pays no reward.
  void Skip();

  // Counters for checks and the state snapshot.
  int interstitialsShown() const { return interstitialsShown_; }
  int rewardedShown() const { return rewardedShown_; }
  int rewardsGranted() const { return rewardsGranted_; }

  // Advances the stand-in by `dt` real seconds and delivers what became due.
  void Tick(float dt);

 private:
  void Fire(AdEvent e);
  void EndShow(bool completed);
  void CompleteSetup();
  void Withdraw();

  AdsMode mode_ = AdsMode::reward;
  Timing timing_;
  AdsConfiguration config_;
  AdDelegate delegate_;
  World* world_ = nullptr;
  bool initialized_ = false, hooked_ = false;
  bool dialog_ = false;
  std::optional<PrivacyConsent> consentOverride_;
  float interstitialLoadLeft_ = -1, rewardedLoadLeft_ = -1;  // < 0: not loading; 0: ready
  struct Banner {
    BannerId id = 0;
    float loadLeft = -1;  // < 0: not asked to load
    bool shown = false;
  };
  Banner* FindBanner(BannerId id);
  std::vector<Banner> banners_;
  BannerId nextBanner_ = 1;
  Showing showing_ = Showing::nothing;
  float showLeft_ = 0;
  int interstitialsShown_ = 0, rewardedShown_ = 0, rewardsGranted_ = 0;
};

}  // namespace eng

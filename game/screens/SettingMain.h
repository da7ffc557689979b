// The settings screen, opened from the HUD's pause button and from the home screen. Game time
// stands still while it is open. It holds the sound and vibration switches and the links to the
// agreement, the privacy policy and the maker's site; in a level also home, restart and continue,
// and from the home screen the player's name, id and flag instead.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"

namespace eng {
class Dropdown;
class RectTransform;
}

namespace Varnok {

class SliderExt;

class SettingMain : public BaseUI {
 public:
  SettingMain();
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  void OnClose() override;
  void OnDispose() override { BaseUI::OnDispose(); }

  void UpdateName();
  void UpdateCountry();
  void UpdateSliderShake();
  void UpdateSliderMusic();
  // The level starts over: board rebuilt, character back on the start line with its flags.
  void ClickRestart();
  void ClickHome();

  // What the screen shows, for the state snapshot.
  nlohmann::json Shown() const;

  eng::Button *btnModifyCountry = nullptr, *btnModifyName = nullptr, *bgClick = nullptr, *btnContinue = nullptr,
              *btnRestart = nullptr, *btnHome = nullptr, *btnUserProto = nullptr, *btnPrivacyProto = nullptr,
              *btnContact = nullptr, *btnAdPrivacy = nullptr;
  eng::Button* btnClose = nullptr;  // the round close face at the panel's top right
  eng::Button *sliderMusic = nullptr, *sliderShake = nullptr;
  eng::Dropdown* options = nullptr;  // the language list
  eng::Node* nameGroup = nullptr;
  eng::Node* bg = nullptr;

  std::vector<std::string> _listNames;  // the languages offered
  std::string vibrate, bgmVolume;       // the preference keys of the two switches

  // From the home screen the panel holds the name rows and the controls without the level's three
  // buttons: it is shorter, and the controls move down under the name rows.
  static constexpr float kHomeGroupY = -400;
  static constexpr float kHomePanelHeight = 1220, kHomePanelY = -20;
  static constexpr float kLevelPanelHeight = 1420;

 protected:
  void OnInit() override;

 private:
  void InitEvent();
  // The privacy line follows the ad service's stored answer, which its dialog may change while
  // this screen is open.
  void Update(float dt) override;
  void UpdateAdPrivacy();
  void ChangedShake();
  void ChangedMusic();
  // Opens a dialog this build may not have yet; until then the tap is logged.
  void OpenDialog(const char* screen);
  void InitOptions();
  static void UpdateSwitch(const SliderExt* ext, eng::Text* label, eng::Image* handle);

  SliderExt *_musicExt = nullptr, *_shakeExt = nullptr;
  eng::RectTransform* _btnGroup = nullptr;
  eng::Text *_sliderShakeText = nullptr, *_sliderMusicText = nullptr;
  eng::Text* _nameText = nullptr;
  eng::Text* _adPrivacyText = nullptr;
  int _adPrivacyShown = -1;  // the answer the line shows
  eng::Image* _country = nullptr;
  eng::Text* _id = nullptr;
  eng::Node *_title1 = nullptr, *_title2 = nullptr;
  eng::Image *_shakeSliderHandle = nullptr, *_musicSliderHandle = nullptr;
  std::string _countryName;  // the flag shown, without its quotes
};

}  // namespace Varnok

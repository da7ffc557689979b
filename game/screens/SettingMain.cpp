/*
 * Runs the settings panel, which has one layout for a level and another for the home screen.
 * OnInit finds the parts and ties the buttons once; each OnOpen then stops game time, reads the
 * saved switches, picks the layout and refreshes name, flag and privacy line. A switch let go
 * redraws itself and saves its state at once. The name and country dialogs receive this screen as
 * a parameter and call back into it after storing. OnClose starts time again, so the ways out go
 * through CloseSelf.
 */
#include "game/screens/SettingMain.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/SdkMgr.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/RoleMgr.h"
#include "game/controls/SliderExt.h"
#include "game/core/AudioMgr.h"
#include "game/core/ResMgr.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SimpleStorage.h"

namespace Varnok {

namespace {
// The switch track's colours (and the knob's where its sprite is missing).
constexpr float kCaptionShift = 50;
constexpr eng::Color kOnColor{0.09f, 0.5f, 0.23f, 1}, kOffColor{0.37f, 0.4f, 0.44f, 1};

// A missing parent, node or component all give null, so a template without the part leaves that
// line unfilled instead of failing.
eng::Text* TextAt(eng::Node* parent, const char* path) {
  eng::Node* n = parent ? parent->Find(path) : nullptr;
  return n ? n->GetComponent<eng::Text>() : nullptr;
}
eng::Image* ImageAt(eng::Node* parent, const char* path) {
  eng::Node* n = parent ? parent->Find(path) : nullptr;
  return n ? n->GetComponent<eng::Image>() : nullptr;
}
}  // namespace

SettingMain::SettingMain()
    : BaseUI(EnumsUI::SettingMain),
      _listNames{"中文"},
      vibrate(ToString(prefName::vibrate)),
      bgmVolume(ToString(prefName::bgmVolume)) {
  SetTicking(true);  // the privacy line follows the ad service's answer
}

void SettingMain::Fields(eng::FieldVisitor& v) {
  v.Ref("btnModifyCountry", btnModifyCountry);
  v.Ref("btnModifyName", btnModifyName);
  v.Ref("bgClick", bgClick);
  v.Ref("btnClose", btnClose);
  v.Ref("btnContinue", btnContinue);
  v.Ref("btnRestart", btnRestart);
  v.Ref("btnHome", btnHome);
  v.Ref("btnUserProto", btnUserProto);
  v.Ref("btnPrivacyProto", btnPrivacyProto);
  v.Ref("btnContact", btnContact);
  v.Ref("btnAdPrivacy", btnAdPrivacy);
  v.Ref("sliderMusic", sliderMusic);
  v.Ref("sliderShake", sliderShake);
  v.Ref("nameGroup", nameGroup);
  v.Ref("options", options);
  v.Ref("bg", bg);
}

// Looks up the parts that Fields does not bind, and each may stay null. InitEvent comes last
// because it hooks the switches through _musicExt and _shakeExt, which are found here.
void SettingMain::OnInit() {
  if (sliderMusic) {
    _musicExt = sliderMusic->node()->GetComponent<SliderExt>();
    eng::Node* p = sliderMusic->node()->parent();
    // The group that OnOpen moves is two levels above the music slider, so changing that nesting
    // in the template changes what moves.
    if (p && p->parent()) _btnGroup = p->parent()->GetComponent<eng::RectTransform>();
    _sliderMusicText = sliderMusic->node()->GetComponentInChildren<eng::Text>(true);
    _musicSliderHandle = ImageAt(sliderMusic->node(), "Handle Slide Area/Handle");
  }
  if (sliderShake) {
    _shakeExt = sliderShake->node()->GetComponent<SliderExt>();
    _sliderShakeText = sliderShake->node()->GetComponentInChildren<eng::Text>(true);
    _shakeSliderHandle = ImageAt(sliderShake->node(), "Handle Slide Area/Handle");
  }
  _nameText = TextAt(nameGroup, "name/content");
  if (btnAdPrivacy) _adPrivacyText = btnAdPrivacy->node()->GetComponentInChildren<eng::Text>(true);
  _country = ImageAt(nameGroup, "country/content");
  _id = TextAt(nameGroup, "id/content");
  if (bg) {
    _title1 = bg->Find("title");
    _title2 = bg->Find("title1");
  }
  InitOptions();
  InitEvent();
}

// The template's own entries are cleared first so that only _listNames is offered. The listener is
// added after the first value is set and therefore does not hear it.
void SettingMain::InitOptions() {
  if (!options) return;
  options->ClearOptions();
  options->AddOptions(_listNames);
  // The caption shows the language in use rather than staying blank.
  options->SetValueWithoutNotify(0);
  options->RefreshShownValue();
  options->onValueChanged.AddListener([](int index) { eng::Log("language:", index); });
}

void SettingMain::InitEvent() {
  // Skips a button the template lacks, so one table serves any template.
  auto on = [](eng::Button* b, std::function<void()> f) {
    if (b) b->onClick.AddListener(std::move(f));
  };
  on(btnModifyCountry, [this] { OpenDialog(EnumsUI::ModifyCountryUI); });
  on(btnModifyName, [this] { OpenDialog(EnumsUI::ModifyNameUI); });
  on(bgClick, [this] { CloseSelf(); });
  SetBackButton(bgClick);  // the back key closes the panel as a tap beside it does
  on(btnContinue, [this] { CloseSelf(); });
  on(btnClose, [this] { CloseSelf(); });
  on(btnHome, [this] { ClickHome(); });
  on(btnRestart, [this] { ClickRestart(); });
  on(btnUserProto, [this] { world().device().OpenURL(SdkMgr::AgreementUrl()); });
  on(btnPrivacyProto, [this] { world().device().OpenURL(SdkMgr::PrivacyPolicyUrl()); });
  on(btnContact, [this] { world().device().OpenURL(SdkMgr::siteUrl); });
  on(btnAdPrivacy, [] { SdkMgr::Service().ShowPrivacyDialog(); });
  // Saving hangs on the pointer's release, so the values OnOpen sets from the preferences do not
  // pass through these handlers by that route.
  if (_shakeExt) _shakeExt->pointerUp = [this] { ChangedShake(); };
  if (_musicExt) _musicExt->pointerUp = [this] { ChangedMusic(); };
}

// The template is looked for before opening, under the same "UI/" prefix that ResMgr uses. This
// screen goes along as [0] so that the dialog can refresh it.
void SettingMain::OpenDialog(const char* screen) {
  if (world().resources().HasTemplate(std::string("UI/") + screen))
    UIMgr::Instance().Open(screen, {eng::Value(static_cast<eng::Object*>(this))});
  else
    eng::Log("settings: \"", screen, "\" is not in this build yet");
}

void SettingMain::OnOpen(const eng::Params&) {
  world().time().SetTimeScale(0);
  if (_id) _id->SetText(DbMgr::myRoleId);
  auto& prefs = SimpleStorage::Instance();
  // 1 is stored for off; never stored (0) and 2 read as on.
  if (_shakeExt) {
    // The slider runs 0 for off and 1 for on, while the preference holds that value plus one: a
    // stored 1 gives 0, and a stored 2 or 0 gives 1.
    _shakeExt->SetValue(prefs.GetFloat(vibrate) == 1 ? 0 : 1);
    _shakeExt->InitLastValue();
  }
  UpdateSliderShake();
  if (_musicExt) {
    _musicExt->SetValue(prefs.GetFloat(bgmVolume) == 1 ? 0 : 1);
    _musicExt->InitLastValue();
  }
  UpdateSliderMusic();
  // An open PreviewUI is the sign that the player came from the home screen; no parameter tells
  // it.
  bool fromHome = UIMgr::Instance().GetUICounts(EnumsUI::PreviewUI) > 0;
  // Both cases are written at every opening, so nothing of the previous layout remains: from home
  // the group stands at -400, in a level at 0.
  if (_btnGroup) _btnGroup->SetAnchoredPosition({0, fromHome ? kHomeGroupY : 0});
  if (auto* panel = bg ? bg->GetComponent<eng::RectTransform>() : nullptr) {
    // Only the height changes, to 1220 from home or 1420 in a level; the width is kept from the
    // template.
    panel->SetSizeDelta({panel->sizeDelta().x, fromHome ? kHomePanelHeight : kLevelPanelHeight});
    panel->SetAnchoredPosition({0, fromHome ? kHomePanelY : 0});
  }
  if (nameGroup) nameGroup->SetActive(fromHome);
  if (_title2) _title2->SetActive(fromHome);
  if (_title1) _title1->SetActive(!fromHome);
  // The level's three buttons show exactly when the name rows do not.
  for (eng::Button* b : {btnHome, btnRestart, btnContinue})
    if (b) b->node()->SetActive(!fromHome);
  UpdateName();
  UpdateCountry();
  UpdateAdPrivacy();
}

void SettingMain::Update(float) { UpdateAdPrivacy(); }

// Called at every tick, so the text is set only when the answer differs from the one shown.
// _adPrivacyShown starts at -1 to let the first answer through.
void SettingMain::UpdateAdPrivacy() {
  auto answer = SdkMgr::Service().storedConsent();
  if (!_adPrivacyText || static_cast<int>(answer) == _adPrivacyShown) return;
  _adPrivacyShown = static_cast<int>(answer);
  _adPrivacyText->SetText(answer == eng::PrivacyConsent::denied ? "广告与隐私：未同意 · 更改" : "广告与隐私：已同意 · 更改");
}

// Time goes to 1, not to a scale remembered from the opening, so code that wants another scale
// must set it after this.
void SettingMain::OnClose() {
  BaseUI::OnClose();
  world().time().SetTimeScale(1);
}

void SettingMain::UpdateName() {
  if (_nameText) _nameText->SetText(DbMgr::Instance().ReadMyName());
}

// Reads the country back from DbMgr, so a dialog must store its choice before calling this.
void SettingMain::UpdateCountry() {
  std::string c = DbMgr::Instance().ReadMyCountry();
  // Takes off the first and last character without looking at them, so the stored name has to
  // carry its quotes: "abc" with quotes is five characters and leaves the middle three. Exactly
  // two characters leave an empty name; fewer are kept as they are.
  _countryName = c.size() >= 2 ? c.substr(1, c.size() - 2) : c;
  if (!_country) return;
  // A flag name the catalogue lacks (one log line) leaves the picture shown before.
  if (auto sprite = ResMgr::Instance().GetImgLoadRes(_countryName)) _country->SetSprite(sprite);
}

// Draws track, caption and knob from the slider's value alone, each part only if present. A
// missing slider counts as off.
void SettingMain::UpdateSwitch(const SliderExt* ext, eng::Text* label, eng::Image* handle) {
  bool on = ext && ext->value() == 1;
  // The track is green while on and grey while off, under the knob.
  if (ext)
    if (auto* track = ext->node()->GetComponent<eng::Image>()) track->color = on ? kOnColor : kOffColor;
  if (label) {
    // Captioned in the screen's own language; the snapshot still names the state ON or OFF.
    label->SetText(on ? "开" : "关");
    // The caption stands in the half of the track the handle leaves free.
    if (auto* rt = label->node()->GetComponent<eng::RectTransform>()) rt->SetAnchoredPosition({on ? -kCaptionShift : kCaptionShift, 0});
  }
  if (!handle) return;
  if (auto sprite = ResMgr::Instance().GetImgLoadRes(on ? "dil_kdlsn" : "dil_hdanh")) {
    handle->SetSprite(sprite);
    // White shows the sprite in its own colours and clears the tint that an earlier call without a
    // sprite may have left.
    handle->color = {1, 1, 1, 1};
  } else {
    handle->color = on ? kOnColor : kOffColor;
  }
}

void SettingMain::UpdateSliderShake() { UpdateSwitch(_shakeExt, _sliderShakeText, _shakeSliderHandle); }
void SettingMain::UpdateSliderMusic() { UpdateSwitch(_musicExt, _sliderMusicText, _musicSliderHandle); }

// Reached only through the hook set in InitEvent when _shakeExt exists, hence no null check.
void SettingMain::ChangedShake() {
  UpdateSliderShake();
  // Off is saved as 1 and on as 2, which leaves 0 to mean never stored; OnOpen reads it by the
  // same rule.
  SimpleStorage::Instance().SetFloat(vibrate, _shakeExt->value() + 1);
}

// The one switch governs sound effects as well as music: effects go to full or zero volume, and
// the background music starts or stops. Without an AudioMgr the choice is still saved.
void SettingMain::ChangedMusic() {
  UpdateSliderMusic();
  float v = _musicExt->value();
  if (AudioMgr* audio = AudioMgr::Instance()) {
    audio->AdjustAllEffVolume(v == 1 ? 1.0f : 0.0f);
    if (v == 1)
      audio->PlayBGM();
    else
      audio->StopBGM();
  }
  SimpleStorage::Instance().SetFloat(bgmVolume, v + 1);
}

void SettingMain::ClickHome() {
  RoleMgr::Instance().ClickHome();
  CloseSelf();
}

// The attempt is reset before the camera is told to follow, so it heads for the character's new
// place. An open home screen gets the same call as a tap on its background, and closing last lets
// time run again.
void SettingMain::ClickRestart() {
  RoleMgr::Instance().RestartAttempt(false, true);
  if (CameraMgr* cam = CameraMgr::Instance()) cam->TweenFollowRole();
  if (auto* home = UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI)) home->ClickBg();
  CloseSelf();
}

// Name, id and country are null while the name rows are hidden, even though their texts are filled
// at every opening. Buttons count as shown only if their whole chain of parents is active, and a
// missing part gives false or null.
nlohmann::json SettingMain::Shown() const {
  auto shown = [](const eng::Node* n) { return n && n->activeInHierarchy(); };
  auto textOf = [](const eng::Text* t) { return t ? nlohmann::json(t->text()) : nlohmann::json(nullptr); };
  bool names = shown(nameGroup);
  auto state = [](const SliderExt* ext) {
    return ext ? nlohmann::json(ext->value() == 1 ? "ON" : "OFF") : nlohmann::json(nullptr);
  };
  return {{"music", state(_musicExt)},
          {"vibrate", state(_shakeExt)},
          {"home", btnHome && shown(btnHome->node())},
          {"restart", btnRestart && shown(btnRestart->node())},
          {"continue", btnContinue && shown(btnContinue->node())},
          {"name", names ? textOf(_nameText) : nlohmann::json(nullptr)},
          {"id", names ? textOf(_id) : nlohmann::json(nullptr)},
          {"country", names ? nlohmann::json(_countryName) : nlohmann::json(nullptr)},
          {"adPrivacy", textOf(_adPrivacyText)}};
}

}  // namespace Varnok

// The outfit shop, opened from the home screen. Two top tabs (outfits with five slot tabs, and
// characters) fill a scrolling list with one small dressed character per catalogue item; tapping
// one tries it on at once on the big preview, which is the player's character itself with the
// camera moved close. The button under the list wears the tried-on item, says it is in use, or
// shows and enforces what unlocking it takes.
//
// Two outfits are kept apart: the worn one (the database row), held by a hidden second character
// `_lastRole`, and the tried-on one, on the player's character. Wearing copies the tried-on
// outfit onto the hidden character and writes it; switching tabs or closing copies the hidden
// character's outfit back, so every try-on that was not worn is taken back.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"
#include "game/outfits/DressUnlock.h"

namespace eng {
class RectTransform;
}

namespace Varnok {

class BtnExt;
class PreviewUI;
class Role;

class DressMain : public BaseUI {
 public:
  DressMain() : BaseUI(EnumsUI::DressMain) {}
  void Fields(eng::FieldVisitor& v) override;
  // param = [the home screen, its camera height, its camera pitch].
  void OnOpen(const eng::Params& param) override;
  void OnClose() override;
  void OnDispose() override;

  void RefreshGold();
  void CheckRefreshList(EnumDressPart typeName, bool isForce);
  void OnRefreshList();
  void OnRefreshDressList();
  void OnRefreshRoleList();
  void OnRefreshMaterial();
  void OnRefreshPrefab();
  void UpdateDesc();
  void InitListUIObj(Role* roleCls);
  void InitRoleUIObj(Role* roleCls);
  void GenSelectedEffect(Role* roleCls);
  void RecycleList();
  void UpdateWearingBtn();
  void UpdateWear(EnumDressPart subType, int id);

  // ---- unlocking ----
  void UpdateBtnFuncAndImg(EnumDressPart subType, int id);
  EnumUnlockType GetItemType(EnumDressPart subType, int id, int& cost);
  void UpdateVedio(EnumDressPart subType, int id, int cost);
  void UpdateGold(EnumDressPart subType, int id, int cost);
  void UpdateLevel(EnumDressPart subType, int id, int cost);
  void UpdateLogin(EnumDressPart subType, int id, int cost);
  void UpdateFragment(EnumDressPart subType, int id, int cost);

  // The tabs, as a tap on them runs them.
  void ClickMainTab(EnumDressPart mainType);
  void ClickSubTab(EnumDressPart subType);
  // Selecting list entry `index`, as releasing a finger on it does.
  void SelectEntry(size_t index);

  // What the screen shows, for the state snapshot.
  nlohmann::json Shown() const;

  EnumDressPart mainType() const { return _mainType; }
  EnumDressPart subType() const { return _subType; }
  const std::vector<Role*>& list() const { return _list; }
  Role* lastRole() const { return _lastRole; }

  eng::Text* numGold = nullptr;
  eng::Button *btnDress = nullptr, *btnRole = nullptr;
  eng::Button *btnHead = nullptr, *btnFace = nullptr, *btnNeck = nullptr, *btnSkin = nullptr, *btnWeapon = nullptr;
  eng::Node* btnDresses = nullptr;
  eng::Node* list_ = nullptr;  // the template's "list"
  eng::Image* desc = nullptr;
  eng::Button *btnClose = nullptr, *btnWear = nullptr, *btnWearing = nullptr;

  std::function<void()> btnWearFunc;
  // The selection flags of the two top tabs' group.
  std::shared_ptr<std::vector<bool>> btnSelected = std::make_shared<std::vector<bool>>(2, false);
  PreviewUI* ui = nullptr;

  static constexpr int _cameraHeight = 15;
  static constexpr int _cameraDegree = 0;
  static constexpr eng::Vec3 _hidePos{6000, 6000, 6000};
  static constexpr eng::Vec3 _startAngle{0, -180, 0};
  // List entries: the size of one card and the gap between cards, in canvas units.
  static constexpr float kEntryWidth = 300, kEntryHeight = 400, kEntryGap = 30;

 protected:
  void OnInit() override;

 private:
  void InitEvent();
  // The content node the entries go under: the first child of the list's viewport.
  eng::Node* Content() const;
  // Applies a look to the wear button's picture, texts and icons.
  void ApplyLook(const WearBtnLook& look);
  // The values a locked item is compared with, read now.
  UnlockValues ReadValues(EnumDressPart subType, int id) const;
  void Notice(const std::string& text);
  void UpdateGated(EnumUnlockType kind, EnumDressPart subType, int id, int cost);
  // Places entry `index` in the row and grows the content to hold `count` entries.
  void LayoutEntry(eng::Node* panel, size_t index);
  void ShowTabs();
  // Shows or hides the worn outfit's picture: the hidden character and the preview camera.
  void ShowWorn(bool on);
  // The entry's id for the slot in question (its character on the characters tab).
  int EntryId(Role* entry) const;
  // Puts on every locked card of the outfits list its price or condition (CardTagFor), and
  // takes it off a card that is unlocked now.
  void RefreshTags();
  void RecycleTags();

  EnumDressPart _mainType = EnumDressPart::dress;
  EnumDressPart _subType = EnumDressPart::head;
  EnumDressPart _lastTypeName = EnumDressPart::skin;
  std::vector<Role*> _list;
  Role* _lastRole = nullptr;
  Role* _lastClickRole = nullptr;
  eng::Node* _curSelected = nullptr;
  std::vector<eng::Node*> _tags;
  eng::Node* _roleCaption = nullptr;  // the characters tab's caption  // the tags on the cards (pooled UI objects)
  bool _firstLogin = true;
  int _preCameraHeight = 10, _preCameraDegree = 7;

  eng::Text* _btnDesc = nullptr;
  eng::Text* _btnText = nullptr;
  eng::Image* _btnImg = nullptr;
  eng::Node* _vedio = nullptr;
  WearBtnLook _look;  // the wear button's look now
};

}  // namespace Varnok

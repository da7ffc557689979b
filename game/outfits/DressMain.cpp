/*
 * Turns presses on tabs, cards and the wear button into changes on two characters, and redraws the
 * shop from the difference between them. A tab press sets `_mainType` or `_subType` and goes
 * through CheckRefreshList, which takes back the try-on, rebuilds the cards from pooled roles and
 * then refreshes the button. A card press dresses the player's character and refreshes the button
 * alone. UpdateWearingBtn leads to UpdateBtnFuncAndImg, which leaves in `btnWearFunc` whatever the
 * next press on the button will do. Unlock flags and video counts are read again from storage at
 * each refresh, so the screen keeps no copy of them.
 */
#include "game/outfits/DressMain.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/SdkMgr.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/characters/SkinConfig.h"
#include "game/controls/BtnExt.h"
#include "game/controls/PanelExt.h"
#include "game/controls/Utils.h"
#include "game/core/EventMgr.h"
#include "game/core/ObjPool.h"
#include "game/core/ResMgr.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/Ledger.h"
#include "game/persistence/SimpleStorage.h"
#include "game/progression/MissionMgr.h"

namespace Varnok {

namespace {

// The entry cards: a dark card a little lighter than the shop's panel, the selected one framed.
constexpr eng::Color kCard{0.2f, 0.29f, 0.4f, 1};
constexpr eng::Color kTabOn{1.0f, 0.7f, 0.25f, 1};
constexpr eng::Color kTabOff{0.2f, 0.29f, 0.4f, 1};

// Passes null through, so a caller can hand over the result of a lookup directly and test once, on
// the rectangle it gets back.
eng::RectTransform* RectOf(eng::Node* n) { return n ? n->GetComponent<eng::RectTransform>() : nullptr; }

}  // namespace

// Each string is the key the visitor sees, apart from the member's own name: `list_` goes under
// "list". The members start as null, and the code below tests them before use, so a key left
// unbound switches off its own part of the screen.
void DressMain::Fields(eng::FieldVisitor& v) {
  v.Ref("numGold", numGold);
  v.Ref("btnDress", btnDress);
  v.Ref("btnRole", btnRole);
  v.Ref("btnHead", btnHead);
  v.Ref("btnFace", btnFace);
  v.Ref("btnNeck", btnNeck);
  v.Ref("btnSkin", btnSkin);
  v.Ref("btnWeapon", btnWeapon);
  v.Ref("btnDresses", btnDresses);
  v.Ref("list", list_);
  v.Ref("desc", desc);
  v.Ref("btnClose", btnClose);
  v.Ref("btnWear", btnWear);
  v.Ref("btnWearing", btnWearing);
}

void DressMain::OnInit() {
  // Drawn above everything: the shop covers the home screen's buttons but not the 3D scene.
  if (_canvas) _canvas->renderMode = eng::CanvasRenderMode::ScreenSpaceOverlay;
  if (btnWear) {
    eng::Node* w = btnWear->node();
    if (eng::Node* d = w->Find("desc")) {
      _btnDesc = d->GetComponent<eng::Text>();
      if (eng::Node* t = d->Find("btnDesc")) _btnText = t->GetComponent<eng::Text>();
      // Takes the first picture found under any child of "desc" and stops there. ApplyLook uses it
      // for the price icon, so another picture placed earlier among those children would be taken
      // instead.
      for (size_t i = 0; i < d->childCount() && !_btnImg; ++i)
        _btnImg = d->GetChild(i)->GetComponentInChildren<eng::Image>(true);
    }
    _vedio = w->Find("vedio");
  }
  _roleCaption = node()->Find("panel/roleCaption");
  if (_roleCaption) _roleCaption->SetActive(false);
  InitEvent();
  if (CameraMgr* cam = CameraMgr::Instance()) cam->InitRoleCamera();
}

void DressMain::InitEvent() {
  auto on = [](eng::Button* b, std::function<void()> f) {
    if (b) b->onClick.AddListener(std::move(f));
  };
  // The top tabs answer the press itself, as one group of two that always keeps one selected.
  auto tab = [this](eng::Button* b, int index, EnumDressPart mainType) {
    // A tab without a BtnExt still works through its ordinary click, but then takes no part in the
    // shared selection group.
    BtnExt* ext = b ? b->node()->GetComponent<BtnExt>() : nullptr;
    if (!ext) {
      if (b) b->onClick.AddListener([this, mainType] { ClickMainTab(mainType); });
      return;
    }
    ext->SetIndex(index);
    // Both tabs get the same shared vector of two flags, so the index given above must be 0 or 1.
    ext->SetBtnSelected(btnSelected);
    ext->pointerDown = [this, mainType] { ClickMainTab(mainType); };
  };
  tab(btnDress, 0, EnumDressPart::dress);
  tab(btnRole, 1, EnumDressPart::Charac);
  on(btnHead, [this] { ClickSubTab(EnumDressPart::head); });
  on(btnFace, [this] { ClickSubTab(EnumDressPart::face); });
  on(btnNeck, [this] { ClickSubTab(EnumDressPart::neck); });
  on(btnSkin, [this] { ClickSubTab(EnumDressPart::skin); });
  on(btnWeapon, [this] { ClickSubTab(EnumDressPart::weaponR); });
  on(btnWearing, [this] { Notice("使用中"); });
  BindClose(btnClose, "btnClose");
  on(btnWear, [this] {
    // The action may rebuild the list and replace itself: run a copy.
    if (auto f = btnWearFunc) f();
  });
  // Later changes of gold arrive through this event, while RefreshGold reads the stored amount
  // when the shop opens. An event without a value counts as 0.
  EventMgr::Instance().AddListener(EventDefines::UpdateGold, _uiname, [this](const eng::Params& p) {
    Utils::ScrollNum(numGold, p.empty() ? 0 : p[0].AsInt());
  });
}

void DressMain::OnOpen(const eng::Params& param) {
  Role* me = RoleMgr::Instance().GetMyRole();
  // Taken from the pool on the first opening only and kept after closing, so later openings reuse
  // the same hidden character.
  if (!_lastRole) _lastRole = ObjPool::Instance().PopItem<Role>("Dog");
  if (me) RoleMgr::Instance().ChangeRole(me, _lastRole, false);
  // The position is set after the outfit is copied and before ShowWorn, because ShowWorn places
  // the preview camera relative to where the character stands at that moment.
  _lastRole->GetTransform()->SetLocalPosition(_hidePos);
  ShowWorn(true);
  if (CameraMgr* cam = CameraMgr::Instance(); cam && me)
    cam->TweenCameraPos(me->GetTransform()->position() + eng::Vec3{0, 0, 12}, _cameraHeight, _cameraDegree,
                        Consts::cameraMoveTime);
  // Height and pitch are taken only when both were passed. With a shorter list the earlier values
  // stay, at first 10 and 7, and OnClose moves the camera back to those.
  if (param.size() >= 3) {
    _preCameraHeight = param[1].AsInt();
    _preCameraDegree = param[2].AsInt();
  }
  // Anything other than a PreviewUI gives null here, and then no screen is hidden now or shown
  // again on closing.
  ui = param.empty() ? nullptr : dynamic_cast<PreviewUI*>(param[0].AsObject());
  if (ui) ui->node()->SetActive(false);
  if (BtnExt* ext = btnDress ? btnDress->node()->GetComponent<BtnExt>() : nullptr) ext->Select();
  // This gets past the repeat check in CheckRefreshList because `_lastTypeName` is skin at the
  // start and after every close, which differs from dress. `_subType` is not reset, so a reopened
  // shop shows the slot used last, or head the first time.
  ClickMainTab(EnumDressPart::dress);
  RefreshGold();
  AdBanner::DestroyBanner();
}

void DressMain::OnClose() {
  BaseUI::OnClose();
  // Takes back the try-on before the camera moves, so the character looked up below is already in
  // its worn outfit. The cards are not returned here: they stay in `_list` until the next rebuild
  // or OnDispose.
  if (_lastRole) RoleMgr::Instance().ChangeRole(_lastRole, true);
  ShowWorn(false);
  if (CameraMgr* cam = CameraMgr::Instance())
    if (Role* me = RoleMgr::Instance().GetMyRole())
      cam->TweenCameraPos(me->GetTransform()->position() + eng::Vec3{0, 0, 6}, _preCameraHeight, _preCameraDegree,
                          Consts::cameraMoveTime);
  if (ui) ui->node()->SetActive(true);
  ui = nullptr;
  // Without this reset the next opening could find dress still recorded as the last tab, and
  // CheckRefreshList would return without building a list.
  _lastTypeName = EnumDressPart::skin;
  AdBanner::RequestBanner();
}

void DressMain::OnDispose() {
  BaseUI::OnDispose();
  _lastTypeName = EnumDressPart::skin;
  RecycleList();
}

void DressMain::ShowWorn(bool on) {
  if (!_lastRole) return;
  // While the shop is open the hidden character stands far out of the main camera's sight and
  // the preview camera draws it into "3dui", the picture of the worn outfit. Closed, both are
  // switched off, so the character neither draws nor stretches the light's shadow box.
  _lastRole->GetObject()->SetActive(on);
  _lastRole->SetRotation({0, 180, 0});
  _lastRole->SetDrawnSmall(on);  // the picture is smaller than a list card
  CameraMgr* cam = CameraMgr::Instance();
  if (!cam || !cam->roleCamera) return;
  cam->roleCamera->SetEnabled(on);
  if (on) {
    eng::Node* eye = cam->roleCamera->node();
    // The eye sits 0.48 above the character's origin and 2 units towards negative z. For a
    // character at (6000, 6000, 6000) that is (6000, 6000.48, 5998). It is worked out anew on each
    // call, so it follows a character that was moved.
    eye->SetPosition(_lastRole->GetTransform()->position() + eng::Vec3{0, 0.48f, -2.0f});
    eye->SetEulerAngles({0, 0, 0});
  }
}

void DressMain::RefreshGold() {
  if (numGold) numGold->SetText(std::to_string(DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD)));
}

void DressMain::ClickMainTab(EnumDressPart mainType) {
  // Set before the check because the list builders read this member and not the argument. It
  // changes even when the check then returns early.
  _mainType = mainType;
  CheckRefreshList(mainType, false);
}

void DressMain::ClickSubTab(EnumDressPart subType) {
  // `_mainType` is left alone: the slot tabs are hidden on the characters tab, so a press on one
  // comes while outfits are listed.
  _subType = subType;
  CheckRefreshList(subType, false);
}

void DressMain::CheckRefreshList(EnumDressPart typeName, bool isForce) {
  // Main tabs and slot tabs share this one memory of the last press. After opening it holds dress,
  // so a press on head rebuilds the list even though head is already shown, and a second press on
  // head does nothing. Force is for a rebuild of the same tab after wearing.
  if (typeName == _lastTypeName && !isForce) return;
  // Must come before UpdateWearingBtn, which compares the two characters. Say head 2 is worn and
  // head 5 tried on: a press on the face tab first puts head 2 back, and only then are the face
  // ids compared. The very first refresh skips this, since OnOpen has just made both outfits
  // equal.
  if (!_firstLogin && _lastRole) RoleMgr::Instance().ChangeRole(_lastRole, true);
  ShowWorn(true);
  OnRefreshList();
  UpdateWearingBtn();
  _firstLogin = false;
  _lastTypeName = typeName;
  ShowTabs();
}

void DressMain::OnRefreshList() {
  if (_mainType == EnumDressPart::Charac)
    OnRefreshRoleList();
  else
    OnRefreshDressList();
}

void DressMain::OnRefreshDressList() {
  if (btnDresses) btnDresses->SetActive(true);
  if (_roleCaption) _roleCaption->SetActive(false);
  RecycleList();
  // Skins and faces are applied to the card's character through one pair of calls, heads, necks
  // and weapons through another, and their items come from different catalogues.
  if (_subType == EnumDressPart::skin || _subType == EnumDressPart::face)
    OnRefreshMaterial();
  else
    OnRefreshPrefab();
  UpdateDesc();
}

void DressMain::UpdateDesc() {
  if (!desc) return;
  // Shown again because the characters tab hides it. When no name or picture is found for the
  // slot, the previous picture stays.
  desc->node()->SetActive(true);
  if (auto name = Enums::Instance().GetValue(ToString(_subType)))
    if (auto sprite = ResMgr::Instance().GetImgLoadRes(*name)) desc->SetSprite(sprite);
}

void DressMain::OnRefreshMaterial() {
  if (!_lastRole) return;
  const auto* items = SkinConfig::GetItems(_subType);
  // A slot with no list of its own falls back to a list kept under the character's name, so the
  // items offered can depend on which character is worn.
  if (!items) items = SkinConfig::GetItems(_lastRole->GetName());
  if (!items) return;
  // Read from the hidden character, so the frame starts on the worn item. A value of -1 matches no
  // card, and the list then starts without a frame.
  int worn = _lastRole->GetDressId(_subType);
  // An item's id is its position in the catalogue. Worn ids and unlock flags are stored by that
  // number, so reordering the catalogue would attach them to other items.
  for (int id = 0; id < static_cast<int>(items->size()); ++id) {
    Role* entry = UIMgr::Instance().PopUIObj<Role>(_lastRole->GetPath());
    if (_subType == EnumDressPart::face)
      entry->UpdateFace(id, false);
    else
      entry->UpdateSkin(id, false);
    // Has to come before GenSelectedEffect: it leaves the card at scale 0.8, and the selection
    // then raises the chosen one to 1. In the other order the worn card would end up small.
    InitListUIObj(entry);
    if (id == worn) GenSelectedEffect(entry);
  }
  RefreshTags();
}

void DressMain::OnRefreshPrefab() {
  if (!_lastRole) return;
  // Right-hand weapons are catalogued under `weapon`, while the worn id and the unlock flag use
  // `weaponR`. Only the catalogue lookup takes the changed key.
  EnumDressPart listKey = _subType == EnumDressPart::weaponR ? EnumDressPart::weapon : _subType;
  const auto* items = AccessoryConfig::GetItems(listKey);
  if (!items) return;
  int worn = _lastRole->GetDressId(_subType);
  for (int id = 0; id < static_cast<int>(items->size()); ++id) {
    Role* entry = UIMgr::Instance().PopUIObj<Role>(_lastRole->GetPath());
    switch (_subType) {
      case EnumDressPart::weaponR: entry->UpdateWeaponR(id, false); break;
      case EnumDressPart::neck: entry->UpdateNeck(id, false); break;
      // Head is the remaining slot here, as skin and face go to OnRefreshMaterial.
      default: entry->UpdateHead(id, false); break;
    }
    InitListUIObj(entry);
    if (id == worn) GenSelectedEffect(entry);
  }
  RefreshTags();
}

void DressMain::RefreshTags() {
  if (_mainType == EnumDressPart::Charac) return;
  auto& ui = UIMgr::Instance();
  for (size_t i = 0; i < _list.size(); ++i) {
    // The id comes from the character on the card, and the texts are chosen from values read at
    // this moment, so a tag shows how things stood when the list was built.
    int id = EntryId(_list[i]), cost = 0;
    EnumUnlockType kind = GetItemType(_subType, id, cost);
    bool unlocked = SimpleStorage::Instance().GetInt(DressStateKey(_subType, id)) == static_cast<int>(EnumDressState::Unlock);
    std::optional<CardTag> tag = CardTagFor(kind, cost, ReadValues(_subType, id), unlocked);
    eng::Node* panel = _list[i]->GetPannel();
    eng::Node* holder = panel ? panel->Find("tag") : nullptr;
    if (!tag) {
      if (holder) holder->SetActive(false);
      continue;
    }
    if (!holder) {
      eng::Node* obj = ui.PopUIObj(EnumsUIAnim::DressTag);
      // The pool hands out the inner object, and its parent is the wrapper that gets placed on the
      // card. `_tags` keeps the inner object because that is what RecycleTags has to give back.
      holder = obj ? obj->parent() : nullptr;
      if (!holder || !panel) continue;
      holder->SetName("tag");
      holder->SetParent(panel, false);
      _tags.push_back(obj);
    }
    holder->SetActive(true);
    holder->SetLocalScale({1, 1, 1});
    if (auto* rt = RectOf(holder)) {
      // Along the card's lower edge, inside it, over the character's feet.
      rt->SetAnchorMin({0.5f, 0});
      rt->SetAnchorMax({0.5f, 0});
      rt->SetPivot({0.5f, 0});
      // With a card 300 wide the tag is 260, which leaves 20 on either side. It is 64 high and
      // starts 16 above the card's bottom edge.
      rt->SetSizeDelta({kEntryWidth - 40, 64});
      rt->SetAnchoredPosition({0, 16});
    }
    eng::Node* obj = holder->childCount() ? holder->GetChild(0) : nullptr;
    eng::Node* icon = obj ? obj->Find("icon") : nullptr;
    eng::Node* text = obj ? obj->Find("text") : nullptr;
    if (icon)
      if (auto* img = icon->GetComponent<eng::Image>()) {
        auto sprite = tag->icon.empty() ? nullptr : ResMgr::Instance().GetImgLoadRes(tag->icon);
        // A picture that is not named or not found hides the icon. This must be settled before the
        // text is placed, since the text moves 24 to the right only beside a visible icon.
        icon->SetActive(sprite != nullptr);
        if (sprite) img->SetSprite(sprite);
      }
    if (text)
      if (auto* t = text->GetComponent<eng::Text>()) {
        t->SetText(tag->text);
        // Beside the picture, or in the middle of the tag without one.
        if (auto* rt = RectOf(text)) rt->SetAnchoredPosition({icon && icon->activeSelf() ? 24.0f : 0.0f, 0});
      }
  }
}

void DressMain::RecycleTags() {
  for (eng::Node* obj : _tags) UIMgr::Instance().PushUIObj(EnumsUIAnim::DressTag, obj);
  _tags.clear();
}

void DressMain::OnRefreshRoleList() {
  if (btnDresses) btnDresses->SetActive(false);
  if (_roleCaption) _roleCaption->SetActive(true);  // in the slot tabs' place
  RecycleList();
  int worn = _lastRole ? _lastRole->GetDressId(EnumDressPart::Charac) : 0;
  // Looks up "role0" to "role2" and skips a name without a path, so a card's position need not
  // equal its character's id. If "role1" were absent, the second card would hold character 2.
  // EntryId therefore asks the character and not the position.
  for (int i = 0; i < 3; ++i) {
    auto path = Enums::Instance().GetValue("role" + std::to_string(i));
    if (!path) continue;
    Role* entry = UIMgr::Instance().PopUIObj<Role>(*path);
    // A character is chosen in its default outfit: every slot at 0.
    RoleMgr::Instance().SetAsDefaultDressId(entry->GetDressIds());
    // Comes after the defaults, which put every slot at 0, this one included. Set earlier, each
    // card would claim to be character 0.
    entry->SetDressId(EnumDressPart::Charac, i);
    InitListUIObj(entry);
    if (i == worn) GenSelectedEffect(entry);
  }
  if (desc) desc->node()->SetActive(false);
}

eng::Node* DressMain::Content() const {
  if (!list_) return nullptr;
  eng::Node* viewport = list_->Find("Viewport");
  return viewport && viewport->childCount() ? viewport->GetChild(0) : nullptr;
}

void DressMain::LayoutEntry(eng::Node* panel, size_t index) {
  // One row, left to right; the content grows to hold it and the scroll view moves it.
  if (auto* rt = RectOf(panel)) {
    rt->SetAnchorMin({0, 0.5f});
    rt->SetAnchorMax({0, 0.5f});
    // The pivot lies a fifth of the way up the card, 120 below its middle, and the offset of -0.3
    // times the height is also -120, so an unscaled card is centred on the row.
    rt->SetPivot({0.5f, 0.2f});
    rt->SetSizeDelta({kEntryWidth, kEntryHeight});
    rt->SetAnchoredPosition(
        {kEntryGap + kEntryWidth * 0.5f + static_cast<float>(index) * (kEntryWidth + kEntryGap), -kEntryHeight * 0.3f});
  }
  if (auto* content = RectOf(Content())) {
    // Wide enough for the cards up to this one: index 0 is centred at x 180 and gives 360, index 1
    // is centred at 510 and gives 690. Entries must be placed in rising order, as each call
    // overwrites the width.
    float width = kEntryGap + static_cast<float>(index + 1) * (kEntryWidth + kEntryGap);
    content->SetSizeDelta({width, content->sizeDelta().y});
  }
}

void DressMain::InitListUIObj(Role* roleCls) {
  eng::Node* panel = roleCls->GetPannel();
  if (!panel) return;
  panel->SetParent(Content(), false);
  // Until the card is appended at the end, the list's size is this card's own index. The name, the
  // place in the row and the press handler all rely on that.
  panel->SetName(std::to_string(_list.size()));
  // The card behind the character is what a finger hits.
  auto* card = panel->GetComponent<eng::Image>();
  // A pooled card may already carry its picture component from an earlier use, so one is added
  // only when none is found.
  if (!card) card = panel->AddComponent<eng::Image>();
  card->color = kCard;
  card->raycastTarget = true;
  if (!card->sprite())
    if (auto rounded = ResMgr::Instance().GetImgLoadRes("dil_card")) {
      card->SetSprite(rounded);
      card->type = eng::ImageType::Sliced;
    }
  LayoutEntry(panel, _list.size());
  roleCls->SetDrawnSmall(true);
  InitRoleUIObj(roleCls);
  roleCls->GetTransform()->SetLocalPosition({0, 0, 0});
  roleCls->GetTransform()->SetLocalScale({450, 450, 450});
  // Follows InitRoleUIObj, which sets the scale to 1. An unselected card rests at 0.8.
  roleCls->SetPannelScale({0.8f, 0.8f, 0.8f});
  // Both handlers are replaced, because a pooled character may still hold those of an earlier
  // list.
  roleCls->SetPointerDown(nullptr);
  size_t index = _list.size();
  // Captures the index and not the pointer, so the press selects whatever the list holds at that
  // place, and SelectEntry ignores an index past its end.
  roleCls->SetPointerUp([this, index] { SelectEntry(index); });
  _list.push_back(roleCls);
}

void DressMain::InitRoleUIObj(Role* roleCls) {
  roleCls->SetRotation(_startAngle);
  roleCls->SetPannelScale({1, 1, 1});
}

int DressMain::EntryId(Role* entry) const {
  return entry->GetDressId(_mainType == EnumDressPart::Charac ? EnumDressPart::Charac : _subType);
}

void DressMain::SelectEntry(size_t index) {
  if (index >= _list.size()) return;
  Role* entry = _list[index];
  entry->SetPannelScale({1, 1, 1});
  // A character card replaces the whole outfit on the player's character, while an item card
  // changes one slot and leaves the rest as worn. The hidden character is untouched in both cases,
  // which is what makes the try-on reversible.
  if (_mainType == EnumDressPart::Charac) {
    RoleMgr::Instance().ChangeRole(entry, false);
  } else if (Role* me = RoleMgr::Instance().GetMyRole()) {
    me->ExcuteDressFunc(_subType, EntryId(entry), false);
  }
  GenSelectedEffect(entry);
  UpdateWearingBtn();
}

void DressMain::GenSelectedEffect(Role* roleCls) {
  // One frame serves the whole shop: it is fetched at the first selection and from then on moved
  // from card to card.
  if (!_curSelected) {
    eng::Node* frame = UIMgr::Instance().PopUIObj(EnumsUIAnim::DressSelected);
    _curSelected = frame ? frame->parent() : nullptr;
    if (!_curSelected) return;
    _curSelected->SetName("effect");
  }
  eng::Node* panel = roleCls->GetPannel();
  if (!panel) return;
  _curSelected->SetActive(true);
  _curSelected->SetParent(panel, false);
  _curSelected->SetLocalScale({1, 1, 1});
  if (auto* rt = RectOf(_curSelected)) {
    // Framing the whole card, whatever the card's pivot.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
  }
  // The frame is drawn behind the character, over the card.
  _curSelected->SetSiblingIndex(0);
  // Shrinks the card selected before. The test for the same card matters when it is pressed twice:
  // it must not count as its own predecessor.
  if (_lastClickRole && _lastClickRole != roleCls) _lastClickRole->SetPannelScale({0.8f, 0.8f, 0.8f});
  roleCls->SetPannelScale({1, 1, 1});
  _lastClickRole = roleCls;
}

void DressMain::RecycleList() {
  // The frame leaves the entry it sits on before that entry goes back to its pool.
  if (_curSelected) {
    _curSelected->SetActive(false);
    // Parked under the shop's own node. Left on the card, it would go into the pool with it and
    // could turn up wherever that character is used next.
    _curSelected->SetParent(node(), false);
  }
  RecycleTags();  // before the cards they sit on go back to their pool
  for (auto it = _list.rbegin(); it != _list.rend(); ++it) UIMgr::Instance().PushUIObj(*it);
  _list.clear();
  // The character is now in the pool and may come back on another card. A kept pointer would let
  // GenSelectedEffect shrink that card, or let Shown report it as selected.
  _lastClickRole = nullptr;
  // A new list starts at its left end, still.
  if (auto* scroll = list_ ? list_->GetComponent<eng::ScrollRect>() : nullptr) scroll->StopMovement();
  if (auto* content = RectOf(Content())) {
    // The width is cleared because an empty list has no LayoutEntry call to set it. The height is
    // left as it is.
    content->SetSizeDelta({0, content->sizeDelta().y});
    content->SetAnchoredPosition({0, content->anchoredPosition().y});
  }
}

void DressMain::UpdateWearingBtn() {
  Role* me = RoleMgr::Instance().GetMyRole();
  if (!me || !_lastRole) return;
  EnumDressPart slot = _mainType == EnumDressPart::Charac ? EnumDressPart::Charac : _subType;
  int tried = me->GetDressId(slot), worn = _lastRole->GetDressId(slot);
  // The two conditions are exact opposites, so one button shows at a time. Worn 2 and tried 5
  // offers the wear button, worn 2 and tried 2 says in use, and worn -1 offers the wear button
  // whatever is tried on.
  if (btnWear) btnWear->node()->SetActive(worn == -1 || tried != worn);
  if (btnWearing) btnWearing->node()->SetActive(worn != -1 && tried == worn);
  UpdateBtnFuncAndImg(slot, tried);
}

void DressMain::UpdateWear(EnumDressPart subType, int id) {
  // The look changes now, the outfit only on the press. The press copies the player's outfit to
  // the hidden character first. The forced refresh is needed because the tab is still the same,
  // and its take-back changes nothing once both outfits match.
  ApplyLook(WearLook());
  btnWearFunc = [this, subType] {
    RoleMgr::Instance().ChangeRole(RoleMgr::Instance().GetMyRole(), _lastRole, false);
    _lastRole->GetTransform()->SetLocalPosition(_hidePos);
    ShowWorn(true);
    CheckRefreshList(subType, true);
  };
}

// ---- unlocking ----

void DressMain::UpdateBtnFuncAndImg(EnumDressPart subType, int id) {
  // Characters can be worn whatever their flag says. For other slots a stored unlock comes before
  // the item's kind, so a bought item is not offered for sale again. A Default item is wearable
  // without any flag.
  int state = SimpleStorage::Instance().GetInt(DressStateKey(subType, id));
  if (state == static_cast<int>(EnumDressState::Unlock) || subType == EnumDressPart::Charac) {
    if (subType != EnumDressPart::Charac) MissionMgr::Instance().PushMissionProgress(missionIndex::mission3, 1);
    UpdateWear(subType, id);
    return;
  }
  int cost = 0;
  switch (GetItemType(subType, id, cost)) {
    case EnumUnlockType::Default: UpdateWear(subType, id); break;
    case EnumUnlockType::Vedio: UpdateVedio(subType, id, cost); break;
    case EnumUnlockType::Gold: UpdateGold(subType, id, cost); break;
    case EnumUnlockType::Level: UpdateLevel(subType, id, cost); break;
    case EnumUnlockType::Login: UpdateLogin(subType, id, cost); break;
    case EnumUnlockType::Fragment: UpdateFragment(subType, id, cost); break;
    default:
      // Not an unlock kind the game knows (or no such item): the button offers nothing.
      ApplyLook(WearBtnLook{"dil_kspdann"});
      btnWearFunc = nullptr;
      break;
  }
}

EnumUnlockType DressMain::GetItemType(EnumDressPart subType, int id, int& cost) {
  Role* me = RoleMgr::Instance().GetMyRole();
  // The lookup includes the name of the character being dressed, so the same slot and id can have
  // different terms on another character. Without a player's character "dog" is used.
  auto u = FindItemUnlock(subType, id, me ? me->GetName() : std::string("dog"));
  if (!u) {
    cost = 0;
    // A missing item gives cost 0 and a kind of -1, which the switch in UpdateBtnFuncAndImg sends
    // to its default branch.
    return static_cast<EnumUnlockType>(-1);
  }
  cost = u->cost;
  return u->type;
}

UnlockValues DressMain::ReadValues(EnumDressPart subType, int id) const {
  auto& prefs = SimpleStorage::Instance();
  UnlockValues v;
  v.gold = DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD);
  v.level = DbMgr::Instance().CurLevel();
  v.loginDays = prefs.GetInt(prefName::accumulateDay);
  v.fragments = prefs.GetInt(prefName::fragment1);
  // Videos are counted per item, so those watched for one do not help another. The other four
  // values are shared between items.
  v.videosWatched = prefs.GetInt(VedioStateKey(subType, id));
  return v;
}

void DressMain::UpdateVedio(EnumDressPart subType, int id, int cost) {
  // These values serve the look alone. The reward callback reads the count again, since it may run
  // long after the button was drawn.
  UnlockValues v = ReadValues(subType, id);
  if (auto look = LockedLook(EnumUnlockType::Vedio, cost, v)) ApplyLook(*look);
  btnWearFunc = [this, subType, id, cost] {
    // The press only asks for the video, and nothing is counted until the callback runs. The
    // captured slot and id keep the reward with the item that was pressed, even if another card is
    // selected by then. The refresh at the end draws the item tried on at that time.
    AdReward::RequestReward([this, subType, id, cost] {
      // The video counted and the unlock it earns are one commit.
      Payment pay;
      VideoCount c = AfterVideo(pay.Get(VedioStateKey(subType, id)), cost);
      if (c.unlock) pay.Set(DressStateKey(subType, id), static_cast<int>(EnumDressState::Unlock));
      pay.Set(VedioStateKey(subType, id), c.watched);
      pay.Commit();  // when it fails nothing was counted, and the button shows so
      UpdateWearingBtn();
    });
  };
}

// Gold, level, login days and fragments share one shape: show the look, and on a press unlock
// or name what is missing, judged by the values read when the button was refreshed.
void DressMain::UpdateGated(EnumUnlockType kind, EnumDressPart subType, int id, int cost) {
  UnlockValues v = ReadValues(subType, id);
  if (auto look = LockedLook(kind, cost, v)) ApplyLook(*look);
  btnWearFunc = [this, kind, subType, id, cost, v] {
    UnlockPress p = PressLocked(kind, cost, v);
    if (!p.unlock) {
      Notice(p.notice);
      return;
    }
    // The price and the unlock are one commit: never the gold without the item, nor the reverse.
    Payment pay;
    if (p.goldAfter) DbMgr::Instance().SetMyRoleData(EnumRoleData::GOLD, *p.goldAfter);
    pay.Set(DressStateKey(subType, id), static_cast<int>(EnumDressState::Unlock));
    // Sent only after a successful commit that changed the gold. The amount it carries is the one
    // read before the payment.
    if (pay.Commit() && p.goldAfter) EventMgr::Instance().Broadcast(EventDefines::UpdateGold, {eng::Value(v.gold)});
    // Also runs after a failed commit. The flag is then still unset, so the button comes back in
    // its locked form.
    UpdateWearingBtn();
  };
}

// The four gated kinds differ only in the value handed on, which picks the look and the condition
// for the press.
void DressMain::UpdateGold(EnumDressPart subType, int id, int cost) { UpdateGated(EnumUnlockType::Gold, subType, id, cost); }
void DressMain::UpdateLevel(EnumDressPart subType, int id, int cost) {
  UpdateGated(EnumUnlockType::Level, subType, id, cost);
}
void DressMain::UpdateLogin(EnumDressPart subType, int id, int cost) {
  UpdateGated(EnumUnlockType::Login, subType, id, cost);
}
void DressMain::UpdateFragment(EnumDressPart subType, int id, int cost) {
  UpdateGated(EnumUnlockType::Fragment, subType, id, cost);
}

void DressMain::ApplyLook(const WearBtnLook& look) {
  // Kept as a whole even when parts of the button are absent, because Shown reports the look from
  // here.
  _look = look;
  if (btnWear)
    if (auto* img = btnWear->node()->GetComponent<eng::Image>())
      if (auto sprite = ResMgr::Instance().GetImgLoadRes(look.sprite)) {
        // A picture that cannot be found leaves the old one and its colour. White is set so that
        // the new picture appears in its own colours.
        img->SetSprite(sprite);
        img->color = {1, 1, 1, 1};
      }
  // "Hidden" hides the description's own text only: the main text is its child and stays.
  if (_btnDesc) {
    _btnDesc->SetEnabled(look.descShown);
    _btnDesc->SetText(look.descShown ? look.desc : std::string());
  }
  if (_btnText) {
    _btnText->SetText(look.text);
    if (auto* rt = RectOf(_btnText->node())) rt->SetAnchoredPosition(look.textPos);
  }
  if (_btnImg) {
    _btnImg->node()->SetActive(!look.priceIcon.empty());
    if (!look.priceIcon.empty())
      if (auto sprite = ResMgr::Instance().GetImgLoadRes(look.priceIcon)) _btnImg->SetSprite(sprite);
  }
  if (_vedio) _vedio->SetActive(look.videoIcon);
  // The wear picture's own caption (a drawn picture has no words of its own).
  if (btnWear)
    if (eng::Node* caption = btnWear->node()->Find("wearLabel")) caption->SetActive(look.sprite == WearLook().sprite);
}

void DressMain::Notice(const std::string& text) { UIMgr::Instance().Open<BaseUI>(EnumsUI::Notify, {eng::Value(text)}); }

void DressMain::ShowTabs() {
  auto paint = [](eng::Button* b, bool on) {
    if (!b) return;
    if (auto* img = b->node()->GetComponent<eng::Image>()) img->color = on ? kTabOn : kTabOff;
  };
  // Everything that is not the dress tab counts as the characters tab. The slot tabs light up only
  // under dress, although `_subType` keeps its value while characters are shown.
  bool dress = _mainType == EnumDressPart::dress;
  paint(btnDress, dress);
  paint(btnRole, !dress);
  paint(btnHead, dress && _subType == EnumDressPart::head);
  paint(btnFace, dress && _subType == EnumDressPart::face);
  paint(btnNeck, dress && _subType == EnumDressPart::neck);
  paint(btnSkin, dress && _subType == EnumDressPart::skin);
  paint(btnWeapon, dress && _subType == EnumDressPart::weaponR);
}

// Reads the screen as it stands and changes nothing. A character that does not exist is reported
// as null, and `selected` is a position in the list and not an item id, with -1 for no selection.
nlohmann::json DressMain::Shown() const {
  auto outfit = [](Role* r) -> nlohmann::json {
    if (!r) return nullptr;
    nlohmann::json o = nlohmann::json::object();
    for (auto& [part, id] : r->GetDressIds()) o[std::string(ToString(part))] = id;
    return o;
  };
  nlohmann::json entries = nlohmann::json::array(), unlocked = nlohmann::json::array();
  int selected = -1;
  EnumDressPart slot = _mainType == EnumDressPart::Charac ? EnumDressPart::Charac : _subType;
  for (size_t i = 0; i < _list.size(); ++i) {
    entries.push_back(EntryId(_list[i]));
    unlocked.push_back(SimpleStorage::Instance().GetInt(DressStateKey(slot, EntryId(_list[i]))) == 1);
    if (_list[i] == _lastClickRole) selected = static_cast<int>(i);
  }
  bool wearShown = btnWear && btnWear->node()->activeSelf();
  return {{"tab", std::string(ToString(_mainType))},
          {"slot", std::string(ToString(_subType))},
          {"entries", entries},
          {"unlocked", unlocked},  // by "dressState"; free items are never marked
          {"selected", selected},
          {"triedOn", outfit(RoleMgr::Instance().GetMyRole())},
          {"worn", outfit(_lastRole)},
          {"gold", numGold ? numGold->text() : std::string()},
          {"wear",
           {{"shown", wearShown},
            {"sprite", _look.sprite},
            {"desc", _look.descShown ? nlohmann::json(_look.desc) : nlohmann::json(nullptr)},
            {"text", _look.text},
            {"priceIcon", _look.priceIcon.empty() ? nlohmann::json(nullptr) : nlohmann::json(_look.priceIcon)},
            {"video", _look.videoIcon}}},
          {"wearing", btnWearing && btnWearing->node()->activeSelf()}};
}

}  // namespace Varnok

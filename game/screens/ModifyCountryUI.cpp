/*
 * Lays out a scrolling grid with one entry per flag and lets the player pick one, keeping the pick
 * apart from the stored flag until it is confirmed. OnInit builds the grid once; OnOpen then
 * resets the pick to the stored flag and scrolls to it. Two pointers carry the highlight: lastBg
 * is the one lit now and chosenBg the confirmed one. Pick moves the first, ClickConfirm stores the
 * choice and brings the second level with it, and closing any other way leaves the stored flag
 * alone.
 */
#include "game/screens/ModifyCountryUI.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/Consts.h"
#include "game/core/ResMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/screens/CountryFlags.h"
#include "game/screens/SettingMain.h"

namespace Varnok {

namespace {
constexpr float kCellW = 215, kCellH = 160;  // one grid cell, reference pixels

std::string ConfirmedFlag() { return DbMgr::Instance().MyCountry(); }
}  // namespace

ModifyCountryUI::ModifyCountryUI() : BaseUI(EnumsUI::ModifyCountryUI) {}

void ModifyCountryUI::Fields(eng::FieldVisitor& v) {
  // This field holds the template's address; OnInit loads the template itself from it.
  v.Field("itemPrefab", _itemPrefabAddress);
  v.Ref("bg", bg);
  v.Ref("btnClose", btnClose);
  v.Ref("btnCancel", btnCancel);
  v.Ref("btnConfirm", btnConfirm);
  v.Ref("content", content);
  v.Ref("picked", _picked);
}

void ModifyCountryUI::OnInit() {
  itemPrefab = ResMgr::Instance().GetUILoadRes(_itemPrefabAddress);
  if (!itemPrefab || !content) throw std::runtime_error("screen \"ModifyCountryUI\": no flag entry template or grid");
  BindClose(bg, "bg");
  BindClose(btnCancel, "btnCancel");
  BindClose(btnClose, "btnClose");
  if (btnConfirm) btnConfirm->onClick.AddListener([this] { ClickConfirm(); });
  const std::string current = ConfirmedFlag();
  // Rounds up so that a partly filled last row gets its height: with 4 columns, 218 flags would
  // take 55 rows.
  const int rows = (CountryFlags::kCount + kColumns - 1) / kColumns;
  if (auto* rt = content->GetComponent<eng::RectTransform>()) rt->SetSizeDelta({0, kCellH * static_cast<float>(rows)});
  _entries.reserve(CountryFlags::kCount);
  for (int n = 1; n <= CountryFlags::kCount; ++n) {
    eng::Node* entry = world().Instantiate(itemPrefab.get(), content);
    // The name is the entry's identity: it selects the sprite, is compared with the stored flag
    // and becomes the chosen value in Pick.
    entry->SetName(CountryFlags::SpriteName(n));
    if (auto* rt = entry->GetComponent<eng::RectTransform>()) {
      int i = n - 1;
      rt->SetAnchorMin({0.5f, 1});
      rt->SetAnchorMax({0.5f, 1});
      // Offsets run from the grid's top centre. With 4 columns the first would sit at -1.5 × 215 =
      // -322.5; the first row sits at -80 and the second at -240.
      rt->SetAnchoredPosition({(static_cast<float>(i % kColumns) - (kColumns - 1) / 2.0f) * kCellW,
                               -(static_cast<float>(i / kColumns) + 0.5f) * kCellH});
    }
    eng::Node* image = entry->Find("image");
    eng::Node* highlight = entry->Find("bg");
    if (!image || !highlight) throw std::runtime_error("flag entry template: no \"image\" or \"bg\" child");
    if (auto* img = image->GetComponent<eng::Image>())
      if (auto sprite = ResMgr::Instance().GetImgLoadRes(entry->name())) img->SetSprite(sprite);
    highlight->SetActive(entry->name() == current);
    if (entry->name() == current) chosenBg = lastBg = highlight;
    if (auto* b = image->GetComponent<eng::Button>()) b->onClick.AddListener([this, entry] { Pick(entry); });
    _entries.push_back(entry);
  }
}

void ModifyCountryUI::OnOpen(const eng::Params& param) {
  // Opened without a parameter, the screen works alone and ClickConfirm has no settings screen to
  // refresh.
  settingMain = param.empty() ? nullptr : param[0].As<SettingMain>();
  chosen = ConfirmedFlag();
  // The highlight goes back to the confirmed flag, whatever was picked and cancelled before.
  if (lastBg && lastBg != chosenBg) lastBg->SetActive(false);
  if (chosenBg) chosenBg->SetActive(true);
  // If the stored flag matches no entry, both pointers are null and nothing is lit until the first
  // pick.
  lastBg = chosenBg;
  ShowPicked();
  ScrollToChosen();
}

void ModifyCountryUI::ScrollToChosen() {
  auto n = CountryFlags::NumberOf(chosen);
  eng::Node* viewport = content ? content->parent() : nullptr;
  auto* crt = content ? content->GetComponent<eng::RectTransform>() : nullptr;
  auto* vrt = viewport ? viewport->GetComponent<eng::RectTransform>() : nullptr;
  if (!n || !crt || !vrt) return;
  // Laid out first, because the view's height read below comes from the layout.
  eng::RectTransform::LayoutTree(node());
  if (auto* scroll = viewport->parent() ? viewport->parent()->GetComponent<eng::ScrollRect>() : nullptr)
    scroll->StopMovement();
  const float viewH = vrt->rect().height, contentH = crt->sizeDelta().y;
  // Flag numbers start at 1 and rows at 0. In a view 800 high, row 10 has its middle at 1680, so
  // the content moves up by 1280 to centre it.
  const int row = (*n - 1) / kColumns;
  // The content hangs from the view's top: moving it up by y shows the rows below y.
  float y = (static_cast<float>(row) + 0.5f) * kCellH - viewH * 0.5f;
  // Rows near either end cannot be centred without showing empty space, so the offset stops at the
  // content's edges. The inner max keeps the upper bound from falling below 0 when the content is
  // shorter than the view.
  y = std::clamp(y, 0.0f, std::max(0.0f, contentH - viewH));
  crt->SetAnchoredPosition({crt->anchoredPosition().x, y});
}

bool ModifyCountryUI::HighlightInView() const {
  eng::Node* viewport = content ? content->parent() : nullptr;
  auto* vrt = viewport ? viewport->GetComponent<eng::RectTransform>() : nullptr;
  if (!lastBg || !vrt) return false;
  auto* hrt = lastBg->GetComponent<eng::RectTransform>();
  if (!hrt) return false;
  eng::Vec2 v[4], h[4];
  vrt->GetCanvasCorners(v);
  hrt->GetCanvasCorners(h);
  auto lo = [](const eng::Vec2* c) { return std::min({c[0].y, c[1].y, c[2].y, c[3].y}); };
  auto hi = [](const eng::Vec2* c) { return std::max({c[0].y, c[1].y, c[2].y, c[3].y}); };
  // Compares vertical extents only, with half a unit of tolerance for rounding. Taking the
  // smallest and largest y makes the order of the corners irrelevant.
  return lo(h) >= lo(v) - 0.5f && hi(h) <= hi(v) + 0.5f;
}

void ModifyCountryUI::Pick(eng::Node* entry) {
  chosen = entry->name();
  eng::Node* highlight = entry->Find("bg");
  // Tapping the lit entry again must skip this block: both pointers would name the same node,
  // which would be switched on and then off.
  if (highlight && highlight != lastBg) {
    highlight->SetActive(true);
    if (lastBg) lastBg->SetActive(false);
    lastBg = highlight;
  }
  ShowPicked();
}

void ModifyCountryUI::ClickConfirm() {
  // Stored before the robot entry and the settings screen are updated, so that both can read the
  // new flag.
  DbMgr::Instance().SetMyCountry(chosen);
  DbMgr::Instance().UpdateMyInfoIntoRobot();
  // The next OnOpen returns the highlight to chosenBg; without this it would light the flag
  // confirmed earlier.
  chosenBg = lastBg;
  if (settingMain) settingMain->UpdateCountry();
  CloseSelf();
}

void ModifyCountryUI::ShowPicked() {
  if (!_picked) return;
  auto n = CountryFlags::NumberOf(chosen);
  const CountryFlag* flag = n ? CountryFlags::Find(*n) : nullptr;
  // A choice that is no flag name, or has no table entry, clears the caption so the previous name
  // does not linger.
  _picked->SetText(flag ? flag->zh : std::string());
}

nlohmann::json ModifyCountryUI::Shown() const {
  const eng::Node* highlighted = nullptr;
  int shown = 0;
  for (const eng::Node* e : _entries)
    if (const eng::Node* h = e->Find("bg"); h && h->activeSelf()) {
      // With several entries lit, this keeps the last in grid order, and the count beside it
      // reveals that there was more than one.
      highlighted = e;
      ++shown;
    }
  return {{"chosen", chosen},
          {"highlighted", highlighted ? nlohmann::json(highlighted->name()) : nlohmann::json(nullptr)},
          {"highlights", shown},
          {"picked", _picked ? _picked->text() : std::string()},
          {"highlightInView", HighlightInView()},
          {"entries", _entries.size()}};
}

}  // namespace Varnok

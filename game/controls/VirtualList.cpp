#include "game/controls/VirtualList.h"
#include "game/core/ResMgr.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace Varnok {

// ---- VirtualListItem ----

void VirtualListItem::Awake() { curRectTransform = node()->GetComponent<eng::RectTransform>(); }

void VirtualListItem::Init(VirtualList* list) {
  _curList = list;
  if (!curRectTransform) return;
  eng::Rect r = curRectTransform->rect();
  SizeY = r.height;
  SizeX = r.width;
}

void VirtualListItem::SetIndex(int rowIndex, int colIndex, float contentSizeY, int virtualRow) {
  RowIndex = rowIndex;
  ColIndex = colIndex;
  if (!curRectTransform) return;
  // Rows hang from the middle of the content, whatever the template's own vertical anchoring.
  eng::Vec2 lo = curRectTransform->anchorMin(), hi = curRectTransform->anchorMax(), pv = curRectTransform->pivot();
  curRectTransform->SetAnchorMin({lo.x, 0.5f});
  curRectTransform->SetAnchorMax({hi.x, 0.5f});
  curRectTransform->SetPivot({pv.x, 0.5f});
  curRectTransform->SetSize({SizeX, SizeY});
  // A list of a single row places it by the same rule, at the top.
  (void)virtualRow;
  SetPos({0, contentSizeY / 2 - (static_cast<float>(rowIndex) + 0.5f) * SizeY});
}

void VirtualListItem::AddPos(float scale) {
  eng::Vec2 p = pos();
  SetPos({p.x, p.y + SizeY * scale});
}

void VirtualListItem::SubPos(float scale) {
  eng::Vec2 p = pos();
  SetPos({p.x, p.y - SizeY * scale});
}

float VirtualListItem::GetHeight() const { return curRectTransform ? curRectTransform->rect().height : 0; }

eng::Vec2 VirtualListItem::pos() const { return curRectTransform ? curRectTransform->anchoredPosition() : eng::Vec2{}; }

void VirtualListItem::SetPos(eng::Vec2 p) {
  if (curRectTransform) curRectTransform->SetAnchoredPosition(p);
}

// ---- VirtualList ----

void VirtualList::Fields(eng::FieldVisitor& v) { v.Field("ListItemPrefab", _prefabAddress); }

void VirtualList::Awake() {
  if (eng::Node* n = node()->Find("Viewport/Content")) Content = n->GetComponent<eng::RectTransform>();
  if (!Content) eng::Log("VirtualList on ", node()->name(), ": no content at Viewport/Content");
  scrollRect = node()->GetComponent<eng::ScrollRect>();
  if (scrollRect)
    scrollRect->onValueChanged.AddListener([this](eng::Vec2 value) { OnScroll(value); });
  else
    eng::Log("VirtualList on ", node()->name(), ": no scroll view on its node");
  if (!_prefabAddress.empty()) {
    ListItemPrefab = ResMgr::Instance().GetUILoadRes(_prefabAddress);
    if (!ListItemPrefab) eng::Log("VirtualList on ", node()->name(), ": no row template ", _prefabAddress);
  }
}

void VirtualList::OnDestroy() {
  itemRenderer = nullptr;
  virtualListItems.clear();
  _spareRows.clear();
}

float VirtualList::TemplateHeight() const {
  if (!ListItemPrefab) return 0;
  for (const auto& c : ListItemPrefab->root.components) {
    if (c.type != "RectTransform") continue;
    eng::Json size = c.fields.find("sizeDelta");
    if (size.is_array() && size.size() == 2 && size[1].is_number()) return size[1].get<float>();
  }
  return 100;  // a RectTransform's default height
}

void VirtualList::Build() {
  if (!Content) return;
  if (!ListItemPrefab) {
    eng::Log("VirtualList on ", node()->name(), ": no row template set");
    return;
  }
  const float h = TemplateHeight();
  if (h <= 0) {
    eng::Log("VirtualList on ", node()->name(), ": the row template has no height");
    return;
  }
  const int count = static_cast<int>(DataList.size());
  const float contentY = h * static_cast<float>(count);
  Content->SetSize({Content->rect().width, contentY});
  auto* rt = node()->GetComponent<eng::RectTransform>();
  float viewY = rt ? rt->rect().height : 0;
  CanViewNum = static_cast<int>(viewY / h);
  // A view that is not a whole number of rows high can show parts of one row more than it fits.
  const int partly = static_cast<int>(std::ceil(viewY / h - 1e-4f));
  VirtualRow = std::min(partly + 1, count);
  for (int rowIndex = 0; rowIndex < VirtualRow; ++rowIndex) {
    VirtualListItem* row = TakeRow();
    virtualListItems.push_back(row);
    row->Init(this);
    row->SetIndex(rowIndex, 1, contentY, VirtualRow);
    UpdateItem(row, rowIndex);
  }
}

VirtualListItem* VirtualList::TakeRow() {
  if (!_spareRows.empty()) {
    VirtualListItem* row = _spareRows.back();
    _spareRows.pop_back();
    row->node()->SetName(ListItemPrefab->root.name);
    row->node()->SetActive(true);
    return row;
  }
  eng::Node* n = world().Instantiate(ListItemPrefab.get(), Content->node());
  return n->AddComponent<VirtualListItem>();
}

void VirtualList::UpdateItem(VirtualListItem* row, int position) {
  row->BindData(&DataList.at(static_cast<size_t>(position)));
  if (itemRenderer) itemRenderer(position, row);
}

void VirtualList::OnScroll(eng::Vec2) {
  if (!Content || virtualListItems.empty()) return;
  _curPos = Content->anchoredPosition();
  _recycledLast = 0;
  // Rows move while this runs; the iterator follows its row, and the walk ends at whichever row
  // is last at that moment.
  for (auto it = virtualListItems.begin(); it != virtualListItems.end(); ++it) {
    VirtualListItem* row = *it;
    CalculatePosistion(row);
    if (row == virtualListItems.back()) break;
  }
  _recycledMost = std::max(_recycledMost, _recycledLast);
}

void VirtualList::CalculatePosistion(VirtualListItem* row) {
  eng::Vec2 delta = _curPos - _lastItemPos;
  if (MovePos(delta, row)) AdjustOverflow(row);
}

bool VirtualList::MovePos(eng::Vec2 delta, VirtualListItem* row) {
  const float h = row->GetHeight();
  // On toward the end a row moves once the first row has scrolled wholly out of view; back
  // toward the top, as soon as the content comes above the anchor, where the row before the
  // first one enters the view (waiting for a whole row there would show a blank strip).
  isDown = delta.y > h;
  isUp = delta.y < 0;
  const float span = static_cast<float>(VirtualRow);
  if (isUp) {
    // Back toward the top: the last row becomes the one above the first.
    int p = virtualListItems.front()->Data->index - 1;
    if (p >= 0) {
      VirtualListItem* last = virtualListItems.back();
      UpdateItem(last, p);
      virtualListItems.splice(virtualListItems.begin(), virtualListItems, std::prev(virtualListItems.end()));
      last->AddPos(span);
      ++_recycledLast;
      return true;
    }
  } else if (isDown) {
    // On toward the end: the first row becomes the one below the last.
    int p = virtualListItems.back()->Data->index + 1;
    if (p <= static_cast<int>(DataList.size()) - 1) {
      VirtualListItem* first = virtualListItems.front();
      UpdateItem(first, p);
      virtualListItems.splice(virtualListItems.end(), virtualListItems, virtualListItems.begin());
      first->SubPos(span);
      ++_recycledLast;
      return true;
    }
  }
  return false;
}

void VirtualList::AdjustOverflow(VirtualListItem* row) {
  eng::Vec2 delta = _curPos - _lastItemPos;
  const float h = row->GetHeight();
  if (h <= 0) return;
  // Rows needed: whole rows scrolled past on the way down, rows entering the view on the way up.
  const float rows = std::fabs(delta.y) / h;
  int n = static_cast<int>(delta.y > 0 ? std::floor(rows) : std::ceil(rows));
  // One row has already moved; the anchor follows the rows that really moved, so that a jump
  // past the last element leaves it on the row boundary of the first row shown.
  int moved = 1;
  for (int i = 0; i < n - 1; ++i)
    if (MovePos(delta, row)) ++moved;
  _lastItemPos.y += delta.y > 0 ? static_cast<float>(moved) * h : -static_cast<float>(moved) * h;
}

void VirtualList::ClearList() {
  DataList.clear();
  // Rows are parked, not destroyed: the next build takes them back, so a list rebuilt on every
  // refresh makes no row objects once it has made as many as it shows.
  for (VirtualListItem* row : virtualListItems) {
    row->BindData(nullptr);
    row->node()->SetActive(false);
    row->node()->SetName("");  // a parked row answers to no path
    _spareRows.push_back(row);
  }
  virtualListItems.clear();
  if (Content) Content->SetAnchoredPosition({0, 0});
  if (scrollRect) scrollRect->StopMovement();
  _lastItemPos = {0, 0};
  _recycledLast = _recycledMost = 0;
}

}  // namespace Varnok

/*
 * Keeps a list of options with one chosen index, and builds a temporary node tree to pick from. A
 * tap goes through Show, which measures the room on screen and creates canvas, blocker, panel and
 * rows; a row's click runs Hide and then SetValue, which updates the caption and tells listeners
 * of a change. list_ is non-null exactly while the list is open, and a slot in the world holds the
 * open dropdown, so opening another closes the first.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace eng {

namespace {

// Shared through World::Single, so that Show can find and close a list opened by another dropdown.
struct ExpandedSlot {
  Dropdown* open = nullptr;
};

constexpr float kPadding = 12;     // around the rows, canvas units
constexpr float kTopMargin = 24;   // the room a cut list leaves free at the top of the screen

RectTransform* AddRect(Node* n, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta, Vec2 pos) {
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetAnchorMin(anchorMin);
  rt->SetAnchorMax(anchorMax);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(sizeDelta);
  rt->SetAnchoredPosition(pos);
  return rt;
}

}  // namespace

void Dropdown::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v.Ref("captionText", captionText);
  v.Field("options", options_);
  v.Field("value", value_);
  v.Field("itemHeight", itemHeight);
  v.Field("itemFontSize", itemFontSize);
  v.Field("listColor", listColor);
  v.Field("itemColor", itemColor);
  v.Field("chosenColor", chosenColor);
  v.Field("textColor", textColor);
  v.Field("bottomInset", bottomInset);
  v.Field("listSprite", listSprite);
}

void Dropdown::Awake() {
  Selectable::Awake();
  // A loaded value may lie outside the options. The empty case comes first because std::clamp
  // needs its low bound not above the high one, and here the high one would be -1.
  value_ = options_.empty() ? -1 : std::clamp(value_, 0, static_cast<int>(options_.size()) - 1);
  RefreshShownValue();
}

// An open list lies outside this node's subtree, so it wouldn't be disabled along with it and has
// to be closed here.
void Dropdown::OnDisable() { Hide(); }

void Dropdown::OnDestroy() { Hide(); }

Dropdown* Dropdown::Expanded(World& w) { return w.Single<ExpandedSlot>().open; }

void Dropdown::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  if (expanded())
    Hide();
  else
    Show();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = -1;
  RefreshShownValue();
  if (expanded()) Hide();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  bool wasEmpty = options_.empty();
  options_.insert(options_.end(), more.begin(), more.end());
  if (wasEmpty && !options_.empty()) value_ = 0;
  RefreshShownValue();
}

// Shared by both setters; the result tells SetValue whether to notify. With three options, 7
// becomes 2, so setting 7 again reports no change. The caption is rewritten either way.
bool Dropdown::Assign(int v) {
  int clamped = options_.empty() ? -1 : std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
  bool changed = clamped != value_;
  value_ = clamped;
  RefreshShownValue();
  return changed;
}

void Dropdown::SetValue(int v) {
  if (Assign(v)) onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int v) { Assign(v); }

void Dropdown::RefreshShownValue() {
  if (!captionText) return;
  captionText->SetText(value_ >= 0 && value_ < static_cast<int>(options_.size()) ? options_[static_cast<size_t>(value_)]
                                                                                : std::string());
}

Node* Dropdown::Item(int i) const {
  return i >= 0 && static_cast<size_t>(i) < items_.size() ? items_[static_cast<size_t>(i)] : nullptr;
}

void Dropdown::Show() {
  if (expanded() || !IsInteractable() || options_.empty()) return;
  auto* rt = node()->GetComponent<RectTransform>();
  Canvas* root = rt ? rt->rootCanvas() : nullptr;
  if (!root) return;
  auto& slot = world().Single<ExpandedSlot>();
  // The slot is what leads to the other open dropdown, so its list is closed before the slot is
  // overwritten.
  if (slot.open && slot.open != this) slot.open->Hide();
  slot.open = this;

  // Where the dropdown is, in canvas units from the screen's centre (shared by all root canvases).
  Vec2 corners[4];
  rt->GetCanvasCorners(corners);  // lower left, upper left, upper right, lower right
  float width = corners[2].x - corners[0].x;
  float rowH = itemHeight > 0 ? itemHeight : corners[1].y - corners[0].y;
  int fontSize = itemFontSize > 0 ? itemFontSize : (captionText ? captionText->fontSize : 40);
  float fullH = rowH * static_cast<float>(options_.size()) + 2 * kPadding;
  Vec2 canvasSize = root->size();
  float roomBelow = corners[0].y - (-canvasSize.y * 0.5f + bottomInset);
  float roomAbove = canvasSize.y * 0.5f - kTopMargin - corners[1].y;
  bool below = fullH <= roomBelow || (fullH > roomAbove && roomBelow >= roomAbove);
  // Cut to the room, in whole rows while at least one fits.
  float room = std::max(below ? roomBelow : roomAbove, rowH + 2 * kPadding);
  float listH = fullH;
  // Ten rows of 80 make fullH 824; with 500 free above and 300 below, room is 500 and floor(476 /
  // 80) = 5 rows give a height of 424. Room counts as one row plus padding even where the screen
  // has less.
  if (fullH > room) listH = std::floor((room - 2 * kPadding) / rowH) * rowH + 2 * kPadding;
  rowHeight_ = rowH;

  // The list's own root canvas, beside the dropdown's, drawn and hit above every screen.
  Node* rootNode = root->node();
  // Copying the transform and the canvas settings gives the new canvas the same space as the
  // dropdown's, so the corners measured above can place the panel on it.
  list_ = world().CreateNode("DropdownList", rootNode->parent());
  list_->SetLocalPosition(rootNode->localPosition());
  list_->SetLocalRotation(rootNode->localRotation());
  list_->SetLocalScale(rootNode->localScale());
  auto* canvas = list_->AddComponent<Canvas>();
  canvas->sortingOrder = kListSortingOrder;
  canvas->renderMode = root->renderMode;
  canvas->worldCamera = root->worldCamera;
  canvas->planeDistance = root->planeDistance;
  canvas->referenceResolution = root->referenceResolution;
  AddRect(list_, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

  Node* blocker = world().CreateNode("Blocker", list_);
  AddRect(blocker, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  blocker->AddComponent<Image>()->color = {0, 0, 0, 0};
  blocker->AddComponent<Button>()->onClick.AddListener([this] { Hide(); });

  Node* panel = world().CreateNode("Panel", list_);
  Vec2 at = below ? Vec2{corners[0].x + width * 0.5f, corners[0].y} : Vec2{corners[1].x + width * 0.5f, corners[1].y};
  // The anchor is the canvas centre, where the corner coordinates have their origin; the pivot on
  // the panel's top or bottom edge makes it extend away from the dropdown.
  AddRect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, below ? 1.0f : 0.0f}, {width, listH}, at);
  auto* face = panel->AddComponent<Image>();  // takes taps between rows, so they close nothing
  face->color = listColor;
  if (!listSprite.empty()) {
    LoadHandle h;
    if (auto s = world().catalogue().LoadSprite(listSprite, h)) {
      face->SetSprite(s);
      face->type = ImageType::Sliced;
    }
    world().catalogue().Release(h);
  }
  // The rows lie on a content inside a masked viewport; a list that is cut scrolls it.
  Node* viewport = world().CreateNode("Viewport", panel);
  AddRect(viewport, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  viewport->AddComponent<RectMask>();
  Node* content = world().CreateNode("Content", viewport);
  // Keeps the full height even when the panel is cut, and hangs from the viewport's top, so a
  // positive y scrolls it up.
  AddRect(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, fullH}, {0, 0});

  items_.clear();
  for (size_t i = 0; i < options_.size(); ++i) {
    Node* item = world().CreateNode("Item " + std::to_string(i), content);
    AddRect(item, {0, 1}, {1, 1}, {0.5f, 1}, {-2 * kPadding, rowH}, {0, -kPadding - rowH * static_cast<float>(i)});
    bool chosen = static_cast<int>(i) == value_;
    item->AddComponent<Image>()->color = chosen ? chosenColor : itemColor;
    int index = static_cast<int>(i);
    // Hide runs first, so listeners of onValueChanged find the list closed. The index is captured
    // by value, as the loop variable is gone by the time of the tap.
    item->AddComponent<Button>()->onClick.AddListener([this, index] {
      Hide();
      SetValue(index);
    });
    Node* label = world().CreateNode("Item Label", item);
    AddRect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-2 * 24.0f, 0}, {0, 0});
    auto* text = label->AddComponent<Text>();
    text->SetText(options_[i]);
    text->fontSize = fontSize;
    text->color = textColor;
    text->alignment = TextAnchor::MiddleLeft;
    text->raycastTarget = false;
    items_.push_back(item);
  }
  scroll_ = nullptr;
  if (listH < fullH) {
    scroll_ = panel->AddComponent<ScrollRect>();
    scroll_->horizontal = false;
    scroll_->movementType = MovementType::Clamped;
    scroll_->viewport = viewport->GetComponent<RectTransform>();
    scroll_->content = content->GetComponent<RectTransform>();
    ScrollIntoView(value_);
  }
}

void Dropdown::ScrollIntoView(int i) {
  if (!scroll_ || i < 0 || static_cast<size_t>(i) >= items_.size()) return;
  // The content's top sits `y` above the viewport's top: row i is in view, as near the middle as
  // the ends allow.
  float viewH = scroll_->viewport->rect().height, contentH = scroll_->content->rect().height;
  float rowTop = kPadding + rowHeight_ * static_cast<float>(i);
  // With rows of 80, a view of 424 and a content of 824, row 5 has its top at 412, so y is 412 -
  // 172 = 240, while row 0 would give -160 and is held at 0.
  float y = std::clamp(rowTop - (viewH - rowHeight_) * 0.5f, 0.0f, std::max(0.0f, contentH - viewH));
  scroll_->StopMovement();
  scroll_->content->SetAnchoredPosition({0, y});
}

void Dropdown::Hide() {
  // Does nothing when already closed, so the click callbacks, OnDisable and OnDestroy can call it
  // in any order.
  if (!list_) return;
  auto& slot = world().Single<ExpandedSlot>();
  if (slot.open == this) slot.open = nullptr;
  world().Destroy(list_);
  list_ = nullptr;
  scroll_ = nullptr;
  items_.clear();
}

}  // namespace eng

#include "engine/ui/InputField.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {

// Held as a World single, so inputs of the same world share it. The pointer does not own the
// input; OnDestroy clears it so that it cannot dangle.
struct FocusSlot {
  InputField* focused = nullptr;
};

// `s` without control characters (line breaks included: Enter ends the edit), and at most
// `limit` code points of it (0: all).
std::string Clean(std::string_view s, int limit, size_t already = 0) {
  std::string out;
  size_t i = 0, count = already;
  char32_t cp;
  while (NextCodepoint(s, i, cp)) {
    // Dropped characters are skipped before the limit test and take up no room: "a\nbc" with limit
    // 2 gives "ab".
    if (cp < 0x20 || cp == 0x7F) continue;
    if (limit > 0 && count >= static_cast<size_t>(limit)) break;
    AppendUtf8(out, cp);
    ++count;
  }
  return out;
}

size_t CodepointCount(std::string_view s) {
  size_t i = 0, n = 0;
  char32_t cp;
  while (NextCodepoint(s, i, cp)) ++n;
  return n;
}

// The byte offset of code point `k` of `s`.
size_t OffsetOf(std::string_view s, size_t k) {
  size_t i = 0;
  char32_t cp;
  for (size_t n = 0; n < k && NextCodepoint(s, i, cp); ++n) {
  }
  return i;
}


}  // namespace

void InputField::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v.Ref("textComponent", textComponent);
  v.Ref("placeholder", placeholder);
  v.Field("text", text_);
  v.Field("characterLimit", characterLimit);
  v.Field("lineType", lineTypeName_);
  if (lineTypeName_ == "SingleLine") lineType = LineType::SingleLine;
  else if (lineTypeName_ == "MultiLine") lineType = LineType::MultiLine;
  else throw std::runtime_error("field \"lineType\": \"" + lineTypeName_ + "\" is not one of SingleLine, MultiLine");
  v.Field("caretBlinkRate", caretBlinkRate);
  v.Field("caretWidth", caretWidth);
  v.Field("caretColor", caretColor);
}

void InputField::Awake() {
  Selectable::Awake();
  // Fields writes text_ directly, past Assign, so the limit and the character filter are applied
  // here, without raising onValueChanged.
  text_ = Clean(text_, characterLimit);
  Refresh();
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::OnDestroy() {
  // Gives up the focus without raising onEndEdit or touching the text and caret nodes, unlike
  // DeactivateInputField.
  auto& slot = world().Single<FocusSlot>();
  if (slot.focused == this) {
    slot.focused = nullptr;
    world().device().SetKeyboardVisible(false);
  }
}

InputField* InputField::Focused(World& w) { return w.Single<FocusSlot>().focused; }

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  auto& slot = world().Single<FocusSlot>();
  // The other input's onEndEdit runs here, before this one is marked focused. Its deactivation
  // also hides the keyboard, which is why the keyboard is requested again further down.
  if (slot.focused && slot.focused != this) slot.focused->DeactivateInputField();
  slot.focused = this;
  focused_ = true;
  blink_ = 0;
  world().device().SetKeyboardVisible(true);
  onSelect.Invoke();
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before anything else, so a listener that calls back into this method returns at the
  // guard and onEndEdit is not raised twice.
  focused_ = false;
  auto& slot = world().Single<FocusSlot>();
  if (slot.focused == this) {
    slot.focused = nullptr;
    world().device().SetKeyboardVisible(false);
  }
  Refresh();
  onEndEdit.Invoke(text_);
}

bool InputField::Assign(std::string_view t) {
  // The argument may be a view into text_ itself, as from Backspace, so the cleaned copy must be
  // complete before text_ is replaced. Comparing the cleaned form means that input differing only
  // in dropped characters counts as no change.
  std::string cleaned = Clean(t, characterLimit);
  if (cleaned == text_) return false;
  text_ = std::move(cleaned);
  blink_ = 0;
  Refresh();
  return true;
}

void InputField::SetText(std::string_view t) {
  if (Assign(t)) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string_view t) { Assign(t); }

void InputField::Append(std::string_view utf8) {
  // Only the room left is filled: with limit 5 and "abc" in place, "defg" adds "de". At the limit
  // nothing is left to add and no event follows.
  std::string add = Clean(utf8, characterLimit, CodepointCount(text_));
  if (add.empty()) return;
  SetText(text_ + add);
}

void InputField::Backspace() {
  if (text_.empty()) return;
  // Step back over UTF-8 continuation bytes to the start of the last code point.
  size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  // For "a" followed by a two-byte character the size is 3: the scan starts at byte 2, steps back
  // to the lead byte at 1, and one byte is kept.
  SetText(std::string_view(text_).substr(0, end));
}

void InputField::Update(float) {
  if (!focused_) return;
  const Input& in = world().input();
  // A press anywhere but on this input ends the edit (before the press reaches what it hit).
  if (in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began) {
    Node* hit = EventSystem::Of(world()).Raycast(world(), in.GetTouch(0).position);
    // A hit on a descendant, such as a text node below this one, still counts as a press on the
    // input.
    if (!hit || (hit != node() && !hit->IsChildOf(node()))) {
      DeactivateInputField();
      return;
    }
  }
  // Typed text goes in before the keys are handled, so text arriving in the same frame as Return
  // is part of what onEndEdit reports.
  if (!in.typedText().empty()) Append(in.typedText());
  for (const std::string& key : in.keysDown()) {
    // An earlier key, or a listener it triggered, may have ended the edit; the remaining keys must
    // not change the text then.
    if (!focused_) break;
    if (key == "Backspace") Backspace();
    if (key == "Return") DeactivateInputField();
    if (key == "Escape") {
      DeactivateInputField();
      world().input().SetBackKeyDown(false);  // the back key ended the edit and goes no further
    }
  }
  blink_ += world().time().unscaledDeltaTime();
  if (caret_) caret_->node()->SetActive(caretLit());
}

bool InputField::caretLit() const {
  if (!focused_) return false;
  if (caretBlinkRate <= 0) return true;
  // Lit for the first half of each blink, starting lit whenever the text changes.
  float period = 1.0f / caretBlinkRate;
  // At 2 blinks a second the period is 0.5 s: a blink_ of 0.6 leaves 0.1, below 0.25, so the caret
  // is lit.
  return std::fmod(blink_, period) < period * 0.5f;
}

void InputField::Refresh() {
  if (placeholder) placeholder->node()->SetActive(text_.empty());
  if (!textComponent) {
    shown_ = text_;
    return;
  }
  RectTransform* rt = textComponent->rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  const Font& font = world().Single<Fonts>().Default();
  const float px = static_cast<float>(textComponent->fontSize);
  shown_ = text_;
  if (lineType == LineType::SingleLine) {
    // The longest end of the text that fits beside the caret.
    float room = r.width - caretWidth;
    size_t drop = 0, n = CodepointCount(text_);
    while (drop < n && font.MeasureWidth(std::string_view(text_).substr(OffsetOf(text_, drop)), px) > room) ++drop;
    shown_ = text_.substr(OffsetOf(text_, drop));
  } else {
    // The last lines that fit the rectangle's height.
    TextLayoutResult laid;
    LayoutText(font, text_, textComponent->LayoutSettings(r, true), laid);
    float lineH = font.LineHeight(px) * textComponent->lineSpacing;
    size_t lines = laid.lineStarts.size();
    size_t fit = lineH > 0 ? static_cast<size_t>(std::max(1.0f, std::floor((r.height - font.Ascent(px) - font.Descent(px)) / lineH) + 1)) : lines;
    if (lines > fit) shown_ = text_.substr(OffsetOf(text_, laid.lineStarts[lines - fit]));
  }
  textComponent->SetText(shown_);
  PlaceCaret();
}

void InputField::PlaceCaret() {
  if (!textComponent) return;
  if (!caret_) {
    // The caret: a thin bar in the text's rectangle, placed after the last character.
    Node* n = world().CreateNode("Caret", textComponent->node());
    auto* crt = n->AddComponent<RectTransform>();
    crt->SetAnchorMin({0, 0});
    crt->SetAnchorMax({0, 0});
    caret_ = n->AddComponent<Image>();
    caret_->raycastTarget = false;
  }
  caret_->node()->SetActive(caretLit());
  caret_->color = caretColor;
  RectTransform* rt = textComponent->rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  const Font& font = world().Single<Fonts>().Default();
  const float px = static_cast<float>(textComponent->fontSize);
  TextLayoutSettings s = textComponent->LayoutSettings(r, lineType == LineType::MultiLine);
  TextLayoutResult laid;
  // An empty text still has one line: lay out a stand-in character for its baseline.
  LayoutText(font, shown_.empty() ? std::string_view("x") : std::string_view(shown_), s, laid);
  float x = 0, baseline = laid.glyphs.empty() ? font.Ascent(px) : laid.glyphs.back().y;
  if (shown_.empty()) {
    if (s.align == TextAlign::Center) x = r.width * 0.5f;
    if (s.align == TextAlign::Right) x = r.width;
  } else {
    size_t last = laid.lineStarts.back();
    float lineLeft = last < laid.glyphs.size() ? laid.glyphs[last].x : 0;
    x = lineLeft + laid.lineWidths.back();
  }
  float top = baseline - font.Ascent(px), height = font.Ascent(px) + font.Descent(px);
  auto* crt = caret_->node()->GetComponent<RectTransform>();
  crt->SetSizeDelta({caretWidth, height});
  // The caret's anchor is the text rectangle's lower left corner; layout y runs down from the top.
  crt->SetAnchoredPosition({x + caretWidth * 0.5f, r.height - (top + height * 0.5f)});
}

}  // namespace eng

// A text input: a tap gives it the focus, typed UTF-8 text goes in at the end, backspace takes
// out the last whole code point, Enter (or Escape, or a tap anywhere else) ends the edit.
//
// One input in a world has the focus at a time. While it has it, it reads the frame's typed text
// and keys from Input, shows a blinking caret after the text and holds the device's keyboard
// (Device::SetKeyboardVisible). The text it shows lives in `textComponent`; `placeholder` shows
// instead while the text is empty. A single-line input scrolls: it shows the end of the text
// that fits its rectangle, so the caret stays in view. A multi-line input wraps and, when the
// lines outgrow the rectangle, shows the last lines that fit.
//
// Events: onSelect when it gains the focus; onValueChanged with the new text after every change
// (typing, backspace, SetText); onEndEdit with the text when the edit ends.
#pragma once
#include <string>
#include <string_view>

#include "engine/ui/Button.h"

namespace eng {

class Text;
class Image;

class InputField : public Selectable, public IPointerClickHandler {
 public:
  enum class LineType { SingleLine, MultiLine };

  InputField() { SetTicking(true); }
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Update(float dt) override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerClick(PointerEventData& e) override;

  const std::string& text() const { return text_; }
  // Replaces the text (cut to the character limit and without control characters) and tells
  // onValueChanged when it changed.
  void SetText(std::string_view t);
  void SetTextWithoutNotify(std::string_view t);

  bool isFocused() const { return focused_; }
  // Takes the focus (ending another input's edit first). Nothing when not interactable.
  void ActivateInputField();
  // Ends the edit: onEndEdit, the keyboard goes. Nothing when it has no focus.
  void DeactivateInputField();
  // As the keyboard types: `utf8` goes in at the end, control characters are dropped and the
  // character limit holds. Backspace takes out the last code point.
  void Append(std::string_view utf8);
  void Backspace();

  // The input that has the focus in this world, or nullptr.
  static InputField* Focused(World& w);

  Text* textComponent = nullptr;
  Graphic* placeholder = nullptr;
  // The most code points the text may hold; 0 for no limit.
  int characterLimit = 0;
  LineType lineType = LineType::SingleLine;
  float caretBlinkRate = 0.85f;  // blinks a second; 0 keeps it lit
  float caretWidth = 4;
  Color caretColor{1, 1, 1, 1};

  UIEvent<> onSelect;
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  // The part of the text on show, and whether the caret is lit now (for tests and snapshots).
  const std::string& shownText() const { return shown_; }
  bool caretLit() const;

 private:
  bool Assign(std::string_view t);
  void Refresh();
  void PlaceCaret();

  std::string text_;
  std::string shown_;
  bool focused_ = false;
  float blink_ = 0;  // real seconds since the caret last moved
  Image* caret_ = nullptr;
  std::string lineTypeName_ = "SingleLine";
};

}  // namespace eng

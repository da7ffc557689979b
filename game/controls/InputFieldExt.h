// The name input's rules, checked on every change of its text and when it gains the focus (which
// first empties it): at most `limit` counted units (a Chinese character counts 2), never empty,
// and forbidden words masked with "*". A text that is too long shows the input's "hint" child in
// red at once; an empty one is refused as well, but its hint waits until the player tries to
// confirm (ShowRefusal), so a tap into the field that empties it asks nothing yet. A dialog
// confirms only while nothing is refused.
//
// Masking writes the masked text back into the input, which checks it again. It writes only a
// text that changed, and each change turns more characters into "*", so a word list whose words
// mask into other listed words, or that lists "*" itself, settles after a few passes.
#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace eng {
class InputField;
class Text;
}  // namespace eng

namespace Varnok {

class InputFieldExt : public eng::Component {
 public:
  static constexpr const char* kTooLong = "超出字数";
  static constexpr const char* kEmpty = "不能为空";

  void Awake() override;
  // A hint is present and shown.
  bool isShowHint() const;
  // The text is refused (too long or empty), whether its hint shows yet or not.
  bool Refuses() const;
  // Shows the hint of a refused text (the dialog's confirm does, for an empty name).
  void ShowRefusal();
  // The hint's text, or empty when there is no hint.
  std::string GetHint() const;
  void ShowHint(bool show);

  eng::InputField* inputField = nullptr;
  int limit = 0;

 private:
  void Check(const std::string& text);
  eng::Text* _hint = nullptr;
};

}  // namespace Varnok

#include "game/controls/InputFieldExt.h"
#include "game/core/StrUtils.h"

#include "engine/scene/Node.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/InputField.h"

namespace Varnok {

namespace {
constexpr eng::Color kHintRed{1, 0.45f, 0.42f, 1}, kHintBlack{0, 0, 0, 1};
}  // namespace

void InputFieldExt::Awake() {
  inputField = node()->GetComponent<eng::InputField>();
  if (eng::Node* h = node()->Find("hint")) _hint = h->GetComponent<eng::Text>();
  if (!inputField) return;
  inputField->onValueChanged.AddListener([this](const std::string& text) { Check(text); });
  // A tap into the field starts the name afresh; emptying it runs the check, which asks for a name.
  inputField->onSelect.AddListener([this] {
    // An empty field is checked directly, so the hint does not depend on a change event for a text
    // that stays the same.
    if (inputField->text().empty())
      Check("");
    else
      inputField->SetText("");
  });
}

void InputFieldExt::Check(const std::string& text) {
  if (!_hint) return;
  ShowHint(false);
  _hint->SetText("");
  _hint->color = kHintBlack;
  int n = StrUtils::GetTextLen(text);
  if (n > limit) {
    _hint->SetText(kTooLong);
    _hint->color = kHintRed;
    ShowHint(true);
  } else if (n > 0) {
    std::string masked = StrUtils::CheckSentiWord(text);
    if (masked != text) inputField->SetText(masked);  // checks the masked text in turn
  } else {
    _hint->SetText(kEmpty);  // held until the player tries to confirm
    _hint->color = kHintRed;
  }
}

bool InputFieldExt::isShowHint() const { return _hint && _hint->node()->activeSelf(); }

bool InputFieldExt::Refuses() const { return _hint && !_hint->text().empty(); }

void InputFieldExt::ShowRefusal() {
  if (Refuses()) ShowHint(true);
}

std::string InputFieldExt::GetHint() const { return _hint ? _hint->text() : std::string(); }

void InputFieldExt::ShowHint(bool show) {
  if (_hint) _hint->node()->SetActive(show);
}

}  // namespace Varnok

/*
 * Wires a name input and dropdowns to a small record of what happened to them, which Shown reports
 * together with their present values. The listeners added in OnInit keep the last finished text
 * and count the choice's changes, and both carry over from one opening to the next.
 */
#include "game/screens/ControlsTestUI.h"

#include <stdexcept>

#include "engine/scene/Fields.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/InputField.h"

namespace Varnok {

void ControlsTestUI::Fields(eng::FieldVisitor& v) {
  v.Ref("bg", bg);
  v.Ref("btnClose", btnClose);
  v.Ref("nameInput", nameInput);
  v.Ref("choice", choice);
  v.Ref("country", country);
}

void ControlsTestUI::OnInit() {
  // Shown later uses both controls without a check, so their absence has to stop the screen here.
  if (!nameInput || !choice) throw std::runtime_error("screen \"ControlsTestUI\": its template lacks the input or the dropdown");
  // Bound first, which makes bg the button the back key presses.
  BindClose(bg, "bg");
  BindClose(btnClose, "btnClose");
  nameInput->onEndEdit.AddListener([this](const std::string& t) { _ended = t; });
  choice->onValueChanged.AddListener([this](int) { ++_changes; });
}

nlohmann::json ControlsTestUI::Shown() const {
  return {{"name", nameInput->text()},
          {"ended", _ended},
          {"choice", choice->value()},
          {"caption", choice->captionText ? choice->captionText->text() : std::string()},
          {"choiceChanges", _changes},
          {"country", country ? country->value() : -1},
          {"countryCaption", country && country->captionText ? country->captionText->text() : std::string()}};
}

}  // namespace Varnok

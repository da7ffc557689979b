// A small screen for trying the text input and the dropdown (a test aid, opened with the
// runner's `open ControlsTestUI`): a name input of at most 12 characters, a language choice and a
// country choice whose list is longer than the screen.
// Its close button, or a tap beside the panel, closes it.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/Button.h"
#include "game/core/BaseUI.h"

namespace eng {
class InputField;
class Dropdown;
}  // namespace eng

namespace Varnok {

class ControlsTestUI : public BaseUI {
 public:
  static constexpr const char* kName = "ControlsTestUI";
  ControlsTestUI() : BaseUI(kName) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override {}

  // What the screen holds, for the state snapshot: the input's text, the text its last edit
  // ended with, the chosen option and the caption.
  nlohmann::json Shown() const;

  eng::Button* bg = nullptr;
  eng::Button* btnClose = nullptr;
  eng::InputField* nameInput = nullptr;
  eng::Dropdown* choice = nullptr;
  eng::Dropdown* country = nullptr;

 protected:
  void OnInit() override;

 private:
  std::string _ended;
  int _changes = 0;
};

}  // namespace Varnok

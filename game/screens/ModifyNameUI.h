// The name dialog, opened from the settings screen with [0] = that screen. It shows the current
// name in an input whose rules (InputFieldExt: 12 counted units, not empty, forbidden words
// masked) are checked as the player types; confirm stores the name (also on the leaderboard) and
// refreshes the settings screen, but does nothing while the input shows a refusal.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "game/core/BaseUI.h"

namespace eng {
class Button;
class InputField;
class Text;
}  // namespace eng

namespace Varnok {

class InputFieldExt;
class SettingMain;

class ModifyNameUI : public BaseUI {
 public:
  static constexpr int kLimit = 12;

  ModifyNameUI();
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  void ClickConfirm();

  // What the dialog shows, for the state snapshot.
  nlohmann::json Shown() const;

  eng::Button *bg = nullptr, *btnCancel = nullptr, *btnConfirm = nullptr;
  eng::Button* btnClose = nullptr;  // the round close face at the panel's top right
  eng::InputField* inputField = nullptr;
  InputFieldExt* inputFieldExt = nullptr;
  eng::Text* placeHolder = nullptr;
  std::string lastText;
  SettingMain* settingMain = nullptr;

 protected:
  void OnInit() override;
};

}  // namespace Varnok

// The real-name verification screen, opened by the loading screen with [0] = that screen (only
// when the "showAtStart" setting asks for it, see IDMgr) for a player not yet verified or
// verified as a minor. The player types a full name and an identity number; confirm turns a
// spinner for `times` seconds, then shows one of three panels: success (adult, verifyID 1), wrong
// information (nothing stored; the form again) or minor (verifyID 2). A minor goes on only while
// minors may play (TimeMgr::IsTeenagerTime); otherwise the game ends.
//
// What was typed is read once for the check and then emptied from both inputs; it is never
// logged, stored or shown in the state snapshot, which holds only the panel and the result.
#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/core/BaseUI.h"
#include "game/verification/VerifyCaller.h"

namespace eng {
class Button;
class InputField;
class Node;
}  // namespace eng

namespace Varnok {

class VerifyUI : public BaseUI {
 public:
  VerifyUI();
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;

  void ClickConfirm();
  void ClickWrongInfo();
  void ClickSuccess();
  void ClickAgeLow();

  // The panel on show ("fill", "load", "normal", "wrongInfo" or "ageLow") and the last result.
  nlohmann::json Shown() const;

  eng::Node *fill = nullptr, *load = nullptr, *normal = nullptr, *wrongInfo = nullptr, *ageLow = nullptr;
  eng::InputField *inputFieldName = nullptr, *inputFieldId = nullptr;
  eng::Button* btnConfirm = nullptr;
  int times = 3;
  VerifyCaller* loadUI = nullptr;

 protected:
  void OnInit() override;

 private:
  void Check();
  // Turns the spinner once a second for `seconds`, then runs `done`.
  void Spin(float seconds, std::function<void()> done);
  void Resume();
  static eng::Button* ButtonIn(eng::Node* panel, const char* field);

  std::optional<int> _result;
};

}  // namespace Varnok

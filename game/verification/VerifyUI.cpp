/*
 * Runs the identity form as a small state machine in which panels are switched on and off. Confirm
 * hides the form, a tween turns the spinner, and Check then stores the verdict and shows its
 * panel, whose button leads back to the form, on to the waiting caller or out of the game. The
 * stored verifyID links the runs: a 2 opens the screen directly on the minor panel.
 */
#include "game/verification/VerifyUI.h"

#include <stdexcept>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/core/Consts.h"
#include "game/persistence/SimpleStorage.h"
#include "game/persistence/TimeMgr.h"
#include "game/verification/IDMgr.h"

namespace Varnok {

VerifyUI::VerifyUI() : BaseUI(EnumsUI::VerifyUI) {}

void VerifyUI::Fields(eng::FieldVisitor& v) {
  v.Ref("fill", fill);
  v.Ref("load", load);
  v.Ref("normal", normal);
  v.Ref("wrongInfo", wrongInfo);
  v.Ref("ageLow", ageLow);
  v.Ref("inputFieldName", inputFieldName);
  v.Ref("inputFieldId", inputFieldId);
  v.Ref("btnConfirm", btnConfirm);
  v.Field("times", times);
}

// The search includes inactive children, because a panel may be hidden when its button is bound.
// The field name serves only the error text.
eng::Button* VerifyUI::ButtonIn(eng::Node* panel, const char* field) {
  eng::Button* b = panel ? panel->GetComponentInChildren<eng::Button>(true) : nullptr;
  if (!b) throw std::runtime_error(std::string("screen \"VerifyUI\": the panel ") + field + " has no button");
  return b;
}

void VerifyUI::OnInit() {
  if (!fill || !load || !inputFieldName || !inputFieldId || !btnConfirm)
    throw std::runtime_error("screen \"VerifyUI\": its template lacks the form or the spinner");
  ButtonIn(normal, "normal")->onClick.AddListener([this] { ClickSuccess(); });
  ButtonIn(wrongInfo, "wrongInfo")->onClick.AddListener([this] { ClickWrongInfo(); });
  ButtonIn(ageLow, "ageLow")->onClick.AddListener([this] { ClickAgeLow(); });
  btnConfirm->onClick.AddListener([this] { ClickConfirm(); });
}

void VerifyUI::OnOpen(const eng::Params& param) {
  loadUI = param.empty() ? nullptr : param[0].As<VerifyCaller>();
  _result.reset();
  // No null test is needed: OnInit rejects a template that lacks the spinner or one of the three
  // verdict panels.
  for (eng::Node* n : {load, normal, wrongInfo, ageLow}) n->SetActive(false);
  bool minor = SimpleStorage::Instance().GetInt(prefName::verifyID) == 2;  // verified on an earlier start
  fill->SetActive(!minor);
  ageLow->SetActive(minor);
}

void VerifyUI::Spin(float seconds, std::function<void()> done) {
  load->SetActive(true);
  // The value runs from 0 to `seconds` in `seconds`, so t is the elapsed time. With 3 seconds the
  // angle goes linearly from 0 to -1080 degrees, three full turns.
  eng::TweenMgr::Of(world())
      .Float(load, 0, seconds, seconds, [this](float t) { load->SetLocalEulerAngles({0, 0, -360 * t}); })
      .SetEase(eng::Ease::Linear)
      .OnComplete([this, done = std::move(done)] {
        // Hidden before `done` runs, so the verdict panel does not appear together with the
        // spinner.
        load->SetActive(false);
        done();
      });
}

void VerifyUI::ClickConfirm() {
  // Hiding the form also takes its confirm button away, so a second click cannot start another
  // check during the spin.
  fill->SetActive(false);
  Spin(static_cast<float>(times), [this] { Check(); });
}

void VerifyUI::Check() {
  int result = IDMgr::CheckValid(inputFieldId->text(), inputFieldName->text());
  _result = result;
  auto& prefs = SimpleStorage::Instance();
  if (result == IDMgr::kAdult) {
    prefs.SetInt(prefName::verifyID, 1);
    normal->SetActive(true);
  } else if (result == IDMgr::kMinor) {
    prefs.SetInt(prefName::verifyID, 2);
    ageLow->SetActive(true);
  } else {
    wrongInfo->SetActive(true);
  }
  // Whatever the verdict, nothing typed stays on the screen.
  inputFieldName->SetText("");
  inputFieldId->SetText("");
}

void VerifyUI::ClickWrongInfo() {
  wrongInfo->SetActive(false);
  fill->SetActive(true);
}

void VerifyUI::ClickSuccess() { Resume(); }

void VerifyUI::ClickAgeLow() {
  // Only a stored 2 is held to the play times; with another value the button simply goes on.
  if (SimpleStorage::Instance().GetInt(prefName::verifyID) != 2) return Resume();
  load->SetActive(true);
  bool mayPlay = TimeMgr::IsTeenagerTime();  // blocks while the holiday service answers
  load->SetActive(false);
  if (mayPlay) return Resume();
  // The preference store saves every write and the database commits every statement, so ending
  // the run here loses nothing; the connection closes with the world.
  eng::Log("a minor outside the allowed play time: the game ends");
  world().RequestQuit();
}

void VerifyUI::Resume() {
  // Copied before CloseSelf, so nothing is read from this screen once it has closed. Without a
  // caller the screen just closes.
  VerifyCaller* resume = loadUI;
  CloseSelf();
  if (resume) resume->AfterVerify();
}

nlohmann::json VerifyUI::Shown() const {
  const char* panel = "none";
  // The first active panel in this order is reported. "load" comes first because ClickAgeLow turns
  // the spinner on while the minor panel is still active.
  for (auto [n, name] : {std::pair{load, "load"}, std::pair{normal, "normal"}, std::pair{wrongInfo, "wrongInfo"},
                         std::pair{ageLow, "ageLow"}, std::pair{fill, "fill"}})
    if (n && n->activeSelf()) {
      panel = name;
      break;
    }
  return {{"panel", panel}, {"result", _result ? nlohmann::json(*_result) : nlohmann::json(nullptr)}};
}

}  // namespace Varnok

/*
 * Edits the player's name through an input whose InputFieldExt holds the rules. OnInit finds that
 * component and ties the three closing buttons to it being dismissed, each opening loads the
 * stored name, and confirm writes the text back through DbMgr. A dialog without the input or its
 * rules throws at OnInit, so the later methods use both pointers unchecked.
 */
#include "game/screens/ModifyNameUI.h"

#include <stdexcept>

#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/InputField.h"
#include "game/controls/InputFieldExt.h"
#include "game/core/Consts.h"
#include "game/persistence/DbMgr.h"
#include "game/screens/SettingMain.h"

namespace Varnok {

ModifyNameUI::ModifyNameUI() : BaseUI(EnumsUI::ModifyNameUI) {}

void ModifyNameUI::Fields(eng::FieldVisitor& v) {
  v.Ref("bg", bg);
  v.Ref("btnClose", btnClose);
  v.Ref("btnCancel", btnCancel);
  v.Ref("btnConfirm", btnConfirm);
  v.Ref("inputField", inputField);
}

void ModifyNameUI::OnInit() {
  if (!inputField) throw std::runtime_error("screen \"ModifyNameUI\": its template lacks the input");
  inputFieldExt = inputField->node()->GetComponent<InputFieldExt>();
  if (!inputFieldExt) throw std::runtime_error("screen \"ModifyNameUI\": the input has no InputFieldExt");
  // The limit is set here, before OnOpen puts the first name into the field.
  inputFieldExt->limit = kLimit;
  if (eng::Node* p = inputField->node()->Find("Placeholder")) placeHolder = p->GetComponent<eng::Text>();
  BindClose(bg, "bg");
  BindClose(btnCancel, "btnCancel");
  BindClose(btnClose, "btnClose");
  if (btnConfirm) btnConfirm->onClick.AddListener([this] { ClickConfirm(); });
}

void ModifyNameUI::OnOpen(const eng::Params& param) {
  settingMain = param.empty() ? nullptr : param[0].As<SettingMain>();
  // Reading the stored name at each opening drops text that was typed and then cancelled.
  lastText = DbMgr::Instance().ReadMyName();
  inputField->SetText(lastText);
}

void ModifyNameUI::ClickConfirm() {
  // A refused name is never stored; an empty one says so now.
  if (inputFieldExt->Refuses()) {
    inputFieldExt->ShowRefusal();
    return;
  }
  DbMgr::Instance().SetMyName(inputField->text());
  // Must follow SetMyName, because UpdateName reads the name back from DbMgr.
  if (settingMain) settingMain->UpdateName();
  CloseSelf();
}

nlohmann::json ModifyNameUI::Shown() const {
  return {{"text", inputField->text()},
          {"hint", inputFieldExt->isShowHint() ? nlohmann::json(inputFieldExt->GetHint()) : nlohmann::json(nullptr)}};
}

}  // namespace Varnok

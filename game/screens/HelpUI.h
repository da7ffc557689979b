// The help page: the rules of the game as pictures and short texts, all in its template
// ("HelpUI"). The close face at the top right closes it, and so does a tap anywhere.
#pragma once
#include "engine/ui/Button.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"

namespace Varnok {

class HelpUI : public BaseUI {
 public:
  HelpUI() : BaseUI(EnumsUI::HelpUI) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override {}
  void OnClose() override { BaseUI::OnClose(); }
  void OnDispose() override { BaseUI::OnDispose(); }

  eng::Button* bg = nullptr;
  eng::Button* btnClose = nullptr;  // the round close face at the top right

 protected:
  void OnInit() override { InitEvent(); }

 private:
  void InitEvent();
};

}  // namespace Varnok

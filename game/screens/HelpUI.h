// The help page: the rules of the game as pictures and short texts, all in its template
// ("HelpUI"). A button covering the whole screen closes it.
#pragma once
#include "engine/ui/Button.h"
#include "game/core/Consts.h"
#include "game/screens/BaseUI.h"

namespace Varnok {

class HelpUI : public BaseUI {
 public:
  HelpUI() : BaseUI(EnumsUI::HelpUI) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override {}
  void OnClose() override { BaseUI::OnClose(); }
  void OnDispose() override { BaseUI::OnDispose(); }

  eng::Button* bg = nullptr;

 protected:
  void OnInit() override { InitEvent(); }

 private:
  void InitEvent();
};

}  // namespace Varnok

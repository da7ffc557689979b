// The top layer: an empty full-screen screen above every ordinary screen, open for the whole
// run. Effects that must fly over everything (the collected coins) are parented to its canvas.
#pragma once
#include "engine/ui/RectTransform.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"

namespace Varnok {

class TopUI : public BaseUI {
 public:
  TopUI() : BaseUI(EnumsUI::TopUI) {}
  void OnOpen(const eng::Params&) override {}
  // The rect transform of the child "Canvas".
  eng::RectTransform* GetCanvas() const { return _canvasTrans; }

 protected:
  void OnInit() override;

 private:
  eng::RectTransform* _canvasTrans = nullptr;
};

}  // namespace Varnok

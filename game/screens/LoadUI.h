// The loading screen, the first screen of a run: opens the top layer and the home screen behind
// itself, runs a five-second progress bar through four random stops with a marker travelling
// along it, then closes and starts the banner. On the very first start it marks the player as
// verified and asks the home screen to show the help.
#pragma once
#include <array>

#include "engine/math/Math.h"
#include "engine/ui/Graphics.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"
#include "game/verification/VerifyCaller.h"

namespace Varnok {

class LoadUI : public BaseUI, public VerifyCaller {
 public:
  LoadUI() : BaseUI(EnumsUI::LoadUI) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  void OnClose() override;
  // The rest of the loading sequence after the verification step.
  void AfterVerify() override;

  eng::Image* _progress = nullptr;
  eng::RectTransform* _nodeEff = nullptr;
  eng::Vec2 pos{};
  std::array<float, 4> loadSections{};
  bool _helpNotify = false;

  static constexpr float kMarkerTravel = 750;  // canvas units the marker moves as the bar empties

 protected:
  void OnInit() override {}

 private:
  void Step(int k);
};

}  // namespace Varnok

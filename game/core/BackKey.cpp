/*
 * Turns a press of the back key into one action on whatever lies in front, testing the candidates
 * in order and returning at the first that applies. A flag kept per world stops the polling system
 * from being added twice.
 */
#include "game/core/BackKey.h"

#include <cstring>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "game/core/Consts.h"
#include "game/core/UIMgr.h"

namespace Varnok {

namespace {
struct BackKeySlot {
  bool attached = false;
};

// Screens that lie above the others without being what the player looks at.
bool IsLayer(const std::string& name) { return name == EnumsUI::TopUI || name == EnumsUI::Notify; }
}  // namespace

BackOutcome PressBack(eng::World& w) {
  if (eng::InputField::Focused(w)) return BackOutcome::Nothing;  // the input ends its own edit
  if (eng::Dropdown* open = eng::Dropdown::Expanded(w)) {
    open->Hide();
    return BackOutcome::ListClosed;
  }
  if (eng::AdService::Of(w).coversScreen()) return BackOutcome::Nothing;
  auto screens = UIMgr::Instance().OpenScreens();
  // The list is walked from its end, so the last entry counts as topmost. The first screen that is
  // not a layer settles the press: when it declines, the screens under it are not asked.
  for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
    if (IsLayer(it->name)) continue;
    auto* ui = it->node->GetComponent<BaseUI>();
    return ui && ui->OnBackKey() ? BackOutcome::ScreenTook : BackOutcome::Nothing;
  }
  return BackOutcome::Nothing;
}

void AttachBackKey(eng::World& w) {
  auto& slot = w.Single<BackKeySlot>();
  if (slot.attached) return;
  slot.attached = true;
  eng::World* world = &w;
  w.AddSystem(eng::Phase::UIEvents, [world](float) {
    if (world->input().backKeyDown()) PressBack(*world);
  });
}

}  // namespace Varnok

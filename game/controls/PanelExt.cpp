#include "game/controls/PanelExt.h"

#include "engine/scene/Node.h"
#include "game/controls/BtnSound.h"
#include "game/controls/TouchHooks.h"

namespace Varnok {

void PanelExt::OnPointerDown(eng::PointerEventData& e) {
  PlayPressSound();
  if (pointerDown) pointerDown(e);
}

void PanelExt::OnPointerUp(eng::PointerEventData& e) {
  TouchHooks* cam = TouchHooks::Instance();
  if (cam && cam->IsButtonDown()) {
    // The finger is still down (a list took the drag that began on this panel): no release yet,
    // but the panel must not stay pressed in, so its scale comes back once the touch ends.
    std::weak_ptr<bool> alive = _alive;
    eng::Node* n = node();
    cam->AddAfterTouch("panelExt", [alive, n] {
      if (auto a = alive.lock(); a && *a) n->SetLocalScale({1, 1, 1});
    });
    return;
  }
  node()->SetLocalScale({1, 1, 1});
  if (pointerUp) pointerUp(e);
}

void PanelExt::OnDestroy() {
  *_alive = false;
  pointerDown = nullptr;
  pointerUp = nullptr;
}

void PanelExt::SetScale(eng::Vec3 scale) { node()->SetLocalScale(scale); }

}  // namespace Varnok

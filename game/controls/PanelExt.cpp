#include "game/controls/PanelExt.h"

#include "engine/scene/Node.h"
#include "game/characters/CameraMgr.h"

namespace Varnok {

void PanelExt::OnPointerDown(eng::PointerEventData& e) {
  // The press sound joins here once the sound channels exist.
  if (pointerDown) pointerDown(e);
}

void PanelExt::OnPointerUp(eng::PointerEventData& e) {
  CameraMgr* cam = CameraMgr::Instance();
  if (cam && cam->IsButtonDown()) return;
  node()->SetLocalScale({1, 1, 1});
  if (pointerUp) pointerUp(e);
}

void PanelExt::OnDestroy() {
  pointerDown = nullptr;
  pointerUp = nullptr;
}

void PanelExt::SetScale(eng::Vec3 scale) { node()->SetLocalScale(scale); }

}  // namespace Varnok

// Turns a canvas panel into a touch surface with press and release callbacks (the 3D characters
// shown in lists sit in such panels). A press plays the press sound. A release that arrives while
// the first touch is still held (another control took the drag) is no release: the panel only
// gets its scale back once that touch ends (the camera component's "panelExt" entry).
#pragma once
#include <functional>
#include <memory>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace Varnok {

class PanelExt : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
 public:
  using Action = std::function<void(eng::PointerEventData&)>;
  void OnPointerDown(eng::PointerEventData& e) override;
  // Ignored while the first touch is still held; otherwise the panel's scale goes back to one.
  void OnPointerUp(eng::PointerEventData& e) override;
  void OnDestroy() override;
  eng::Node* GetTrans() const { return node(); }
  void SetScale(eng::Vec3 scale);
  Action pointerDown, pointerUp;

 private:
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);  // for the action left behind
};

}  // namespace Varnok

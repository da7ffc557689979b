// Turns a canvas panel into a touch surface with press and release callbacks (the 3D characters
// shown in lists sit in such panels).
#pragma once
#include <functional>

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
};

}  // namespace Varnok

// The press sound of a button: "press" on effect channel 1 the moment a finger comes down on it.
#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace eng {
class Button;
}

namespace Varnok {

class BtnSound : public eng::Component, public eng::IPointerDownHandler {
 public:
  void Awake() override;
  void OnPointerDown(eng::PointerEventData& e) override;
  eng::Button* button = nullptr;
};

// Plays the press sound (also the touch panels' sound).
void PlayPressSound();

}  // namespace Varnok

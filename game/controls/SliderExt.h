// A two-position switch that behaves like a slider running from 0 to 1 in whole steps: a tap
// flips it, a drag to the other end sets it, and a press alone never moves it. It sits on a node
// with a Button (the control the player presses) and moves the image at "Handle Slide Area/Handle"
// to the end that matches its value.
#pragma once
#include <functional>

#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace eng {
class Button;
class RectTransform;
}  // namespace eng

namespace Varnok {

class SliderExt : public eng::Component,
                  public eng::IPointerDownHandler,
                  public eng::IPointerUpHandler,
                  public eng::IDragHandler {
 public:
  void Awake() override;
  void OnPointerDown(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;
  // The handle follows the finger to the nearer end while it is held.
  void OnDrag(eng::PointerEventData& e) override;

  float value() const { return _value; }
  // Sets the value (rounded to the nearer end) without running pointerUp.
  void SetValue(float v);
  // The current value becomes the one a tap flips from.
  void InitLastValue() { lastValue = _value; }

  eng::Button* slider = nullptr;
  float lastValue = 0;
  std::function<void()> pointerUp;  // run after every release, once the value is settled

 private:
  bool Operable() const;
  eng::RectTransform* _handle = nullptr;
  float _value = 0;
};

}  // namespace Varnok

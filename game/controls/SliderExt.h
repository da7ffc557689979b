// A two-position switch that behaves like a slider running from 0 to 1 in whole steps: a tap
// flips it, a drag to the other end sets it, and a press alone never moves it. It sits on a node
// with a Button (the control the player presses) and moves the image at "Handle Slide Area/Handle"
// to the end that matches its value: a tap or a drag slides it there in a short real-time glide
// (the settings screen stops game time), a value set from code puts it there at once.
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
  SliderExt() { SetTicking(true); }
  void Awake() override;
  void Update(float dt) override;
  void OnPointerDown(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;
  // The handle follows the finger to the nearer end while it is held.
  void OnDrag(eng::PointerEventData& e) override;

  float value() const { return _value; }
  // Sets the value (rounded to the nearer end) without running pointerUp; the handle jumps there.
  void SetValue(float v);
  static constexpr float kSlideSeconds = 0.15f;
  // The current value becomes the one a tap flips from.
  void InitLastValue() { lastValue = _value; }

  eng::Button* slider = nullptr;
  float lastValue = 0;
  std::function<void()> pointerUp;  // run after every release, once the value is settled

 private:
  bool Operable() const;
  // Sets the value and lets the handle glide to it.
  void SlideTo(float v);
  void PlaceHandle(float at);
  eng::RectTransform* _handle = nullptr;
  float _value = 0;
  float _shown = 0;  // where the handle is, 0 at the left end to 1 at the right
};

}  // namespace Varnok

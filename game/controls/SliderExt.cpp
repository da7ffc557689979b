#include "game/controls/SliderExt.h"

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Varnok {

void SliderExt::Awake() {
  slider = node()->GetComponent<eng::Button>();
  if (eng::Node* h = node()->Find("Handle Slide Area/Handle")) _handle = h->GetComponent<eng::RectTransform>();
  SetValue(_value);
  lastValue = _value;
}

bool SliderExt::Operable() const { return !slider || slider->IsInteractable(); }

void SliderExt::SetValue(float v) {
  _value = v >= 0.5f ? 1.0f : 0.0f;
  if (!_handle) return;
  // The handle hangs from the left or right end of its slide area.
  _handle->SetAnchorMin({_value, 0.5f});
  _handle->SetAnchorMax({_value, 0.5f});
  _handle->SetPivot({_value, 0.5f});
}

void SliderExt::OnPointerDown(eng::PointerEventData&) {
  if (!Operable()) return;
  SetValue(lastValue);
}

void SliderExt::OnDrag(eng::PointerEventData& e) {
  if (!Operable()) return;
  auto* rt = node()->GetComponent<eng::RectTransform>();
  if (!rt) return;
  SetValue(e.position.x > rt->ScreenCenter().x ? 1.0f : 0.0f);
}

void SliderExt::OnPointerUp(eng::PointerEventData&) {
  if (!Operable()) return;
  if (_value == lastValue) SetValue(1 - _value);  // a tap, or a drag that ended where it began
  lastValue = _value;
  if (pointerUp) pointerUp();
}

}  // namespace Varnok

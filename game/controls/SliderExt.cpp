#include "game/controls/SliderExt.h"

#include <algorithm>

#include "engine/core/World.h"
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
  SlideTo(v);
  _shown = _value;
  PlaceHandle(_shown);
}

void SliderExt::SlideTo(float v) { _value = v >= 0.5f ? 1.0f : 0.0f; }

void SliderExt::PlaceHandle(float at) {
  if (!_handle) return;
  // The handle hangs from a point of its slide area as far along as it is, by the same point of
  // itself: from the left end at 0 to the right end at 1. Eased in and out on the way.
  float x = at * at * (3 - 2 * at);
  _handle->SetAnchorMin({x, 0.5f});
  _handle->SetAnchorMax({x, 0.5f});
  _handle->SetPivot({x, 0.5f});
}

void SliderExt::Update(float) {
  if (_shown == _value) return;
  float step = world().time().unscaledDeltaTime() / kSlideSeconds;
  _shown = _value > _shown ? std::min(_value, _shown + step) : std::max(_value, _shown - step);
  PlaceHandle(_shown);
  world().activity().Moving();
}

void SliderExt::OnPointerDown(eng::PointerEventData&) {
  if (!Operable()) return;
  SlideTo(lastValue);
}

void SliderExt::OnDrag(eng::PointerEventData& e) {
  if (!Operable()) return;
  auto* rt = node()->GetComponent<eng::RectTransform>();
  if (!rt) return;
  SlideTo(e.position.x > rt->ScreenCenter().x ? 1.0f : 0.0f);
}

void SliderExt::OnPointerUp(eng::PointerEventData&) {
  if (!Operable()) return;
  if (_value == lastValue) SlideTo(1 - _value);  // a tap, or a drag that ended where it began
  lastValue = _value;
  if (pointerUp) pointerUp();
}

}  // namespace Varnok

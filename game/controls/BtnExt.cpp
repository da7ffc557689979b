/*
 * Gives a tab group its selection back a tick after the press that emptied it. OnDeselect clears
 * the button's slot and arranges for Pend, at once or from the touch hook. Pend writes the one
 * record all buttons of the world share, and the Update of the button named there consumes it.
 */
#include "game/controls/BtnExt.h"

#include "game/controls/TouchHooks.h"
#include <algorithm>
#include <cstdint>

#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"

namespace Varnok {

namespace {
// The one button whose check is due, and the frame in which it became due.
struct BtnExtCheck {
  BtnExt* button = nullptr;
  int64_t frame = 0;
};
}  // namespace

void BtnExt::Pend() {
  auto& due = world().Single<BtnExtCheck>();
  due.button = this;
  due.frame = world().time().frameCount();
}

void BtnExt::Awake() { button = node()->GetComponent<eng::Button>(); }

void BtnExt::OnDestroy() {
  *_alive = false;
  // Clears the shared record only when it names this button, so another button's pending check
  // survives.
  if (auto& due = world().Single<BtnExtCheck>(); due.button == this) due.button = nullptr;
  button = nullptr;
  _btnSelected = nullptr;
}

void BtnExt::SetSlot(bool on) {
  if (_btnSelected && _index >= 0 && static_cast<size_t>(_index) < _btnSelected->size())
    (*_btnSelected)[static_cast<size_t>(_index)] = on;
}

bool BtnExt::HaveSelected() const {
  return _btnSelected && std::any_of(_btnSelected->begin(), _btnSelected->end(), [](bool b) { return b; });
}

void BtnExt::OnSelect(eng::PointerEventData&) { SetSlot(true); }

void BtnExt::OnDeselect(eng::PointerEventData&) {
  SetSlot(false);
  // Deselected by a press: this touch is the next one.
  const eng::Input& in = world().input();
  if (in.touchCount() > 0 && in.GetTouch(0).phase == eng::TouchPhase::Began) Pend();
  TouchHooks* cam = TouchHooks::Instance();
  if (!cam) return;
  // The hook may run after this button is destroyed; the flag is then gone or false, and `this` is
  // not touched.
  std::weak_ptr<bool> alive = _alive;
  cam->AddTouchBegin("btnExt", [this, alive] {
    if (auto a = alive.lock(); a && *a) Pend();
  });
}

void BtnExt::Update(float) {
  auto& due = world().Single<BtnExtCheck>();
  // A check pended in frame 10 is skipped for the rest of frame 10 and runs in frame 11 at the
  // earliest.
  if (due.button != this || due.frame >= world().time().frameCount()) return;
  due.button = nullptr;
  if (!HaveSelected()) Select();
}

void BtnExt::OnPointerDown(eng::PointerEventData&) {
  if (pointerDown) pointerDown();
}

void BtnExt::Select() { eng::EventSystem::Of(world()).SetSelected(node()); }

}  // namespace Varnok

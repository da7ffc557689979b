// Keeps one button of a tab group selected. The buttons of a group share one array of flags, one
// slot each: a button's slot is true while the event system has it selected. When a button loses
// the selection it leaves a one-shot action for the next touch (the camera component's "btnExt"
// entry): if no button of the group is selected once that touch's press has been handled, it
// selects itself again. A button that a press deselects runs its check for that very touch.
//
// The camera reads a touch before the UI does, so the check itself waits for the next tick,
// after the press has moved the selection where it goes; only the latest button left behind is
// checked, as one entry of the camera's table would be. So a tap
// beside the tabs never leaves the group without a selected tab, while a tap on another tab of
// the group moves the selection there.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace eng {
class Button;
}

namespace Varnok {

class BtnExt : public eng::Component,
               public eng::ISelectHandler,
               public eng::IDeselectHandler,
               public eng::IPointerDownHandler {
 public:
  using Group = std::shared_ptr<std::vector<bool>>;
  BtnExt() { SetTicking(true); }
  void Awake() override;
  void Update(float dt) override;
  void OnDestroy() override;
  void OnSelect(eng::PointerEventData& e) override;
  void OnDeselect(eng::PointerEventData& e) override;
  void OnPointerDown(eng::PointerEventData& e) override;

  // Joins the button to a group: its slot in the group's array.
  void SetIndex(int index) { _index = index; }
  void SetBtnSelected(Group btnSelected) { _btnSelected = std::move(btnSelected); }
  // True when any slot of the group is true.
  bool HaveSelected() const;
  // Selects this button through the event system, as a press on it would.
  void Select();

  eng::Button* button = nullptr;
  std::function<void()> pointerDown;  // set by the owning screen

 private:
  void SetSlot(bool on);
  void Pend();
  Group _btnSelected;
  int _index = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);  // for the action left behind
};

}  // namespace Varnok

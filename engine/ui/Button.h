// Controls: Selectable is the base of everything the player operates (buttons now; sliders,
// toggles, text inputs, dropdowns and scroll views join it with the same event interfaces).
#pragma once
#include <functional>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace eng {

class Graphic;

// A list of callbacks. Invoking runs the callbacks present when it began, in the order they
// were added; one added meanwhile waits for the next invoke.
template <class... Args>
class UIEvent {
 public:
  void AddListener(std::function<void(Args...)> f) {
    if (f) calls_.push_back(std::move(f));
  }
  void RemoveAllListeners() { calls_.clear(); }
  size_t listenerCount() const { return calls_.size(); }
  void Invoke(Args... args) {
    size_t n = calls_.size();
    for (size_t i = 0; i < n && i < calls_.size(); ++i) {
      auto f = calls_[i];  // the callback may clear the list
      f(args...);
    }
  }

 private:
  std::vector<std::function<void(Args...)>> calls_;
};

class Selectable : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  bool interactable() const { return interactable_; }
  void SetInteractable(bool i) { interactable_ = i; }
  // Interactable, enabled and on an active node.
  bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }
  // The graphic that shows the control's state (its own node's graphic by default).
  Graphic* targetGraphic = nullptr;

 private:
  bool interactable_ = true;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;
  void Fields(FieldVisitor& v) override;
  void OnDisable() override;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks the button as a tap would (does nothing when it is not interactable).
  void Press();
  // While a finger holds it the button presses in to this share of its size; 1 keeps it still.
  float pressScale = 0.94f;
  // The event system's calls as a finger presses the button and lets it go (or drags away):
  // the button shrinks in a few frames and is back at its own size at once when let go, before
  // the release is hit-tested, so the pressed look never narrows where a tap counts.
  void ShowHeld(bool held);
  bool held() const { return held_; }

 private:
  bool held_ = false;
  Vec3 restScale_{1, 1, 1};
  TweenId pressTween_;
};

}  // namespace eng

// Pointer events for the UI: the first touch (the mouse is one touch) is followed from press to
// release and turned into pointer down, up, click, begin drag, drag and end drag.
//
// Each event goes to the topmost graphic under the pointer that takes hits (its raycastTarget),
// topmost meaning the highest canvas sorting order and, within one order, the one drawn last
// (later in the hierarchy). From that graphic the event travels up the hierarchy to the first
// node with a component that handles it, so a button's label passes its click to the button and
// a scroll view behind its rows receives their drags. A click is a release over the same click
// handler that was pressed, unless a drag that some other node took has begun in between.
#pragma once
#include <vector>

#include "engine/math/Math.h"

namespace eng {

class Node;
class World;
class Graphic;

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{};       // screen pixels, origin bottom left
  Vec2 delta{};          // movement since the previous frame, pixels
  Vec2 pressPosition{};  // where the press began
  Vec2 scrollDelta{};    // wheel notches this frame (scroll events only)
  Node* pointerCurrentRaycast = nullptr;  // the graphic's node under the pointer now
  Node* rawPointerPress = nullptr;        // the graphic's node hit by the press
  Node* pointerPress = nullptr;           // the node that took the press (down or click handler)
  Node* pointerDrag = nullptr;            // the node that takes drags, if any
  bool dragging = false;
  bool eligibleForClick = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect(PointerEventData& e) = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect(PointerEventData& e) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

struct RaycastHit {
  Graphic* graphic = nullptr;
  int sortingOrder = 0;
  int depth = 0;  // position in drawing order
};

class EventSystem {
 public:
  // The world's event system, made on first use and run in the UIEvents phase.
  static EventSystem& Of(World& w);

  // The graphics under a screen point, topmost first.
  void RaycastAll(World& w, Vec2 screenPoint, std::vector<RaycastHit>& out);
  // The node of the topmost graphic under the point, or nullptr.
  Node* Raycast(World& w, Vec2 screenPoint);

  // The first node from `start` up the hierarchy that has an enabled, active component
  // implementing I; nullptr when none does.
  template <class I>
  static Node* GetEventHandler(Node* start);
  // Calls `fn` on every enabled, active component of `n` implementing I. Returns whether any did.
  template <class I, class Fn>
  static bool Execute(Node* n, Fn fn);

  // Movement in pixels before a press becomes a drag, at the reference resolution; it scales
  // with the screen.
  float dragThreshold = 10;
  // The node that took the latest press, and the one that got the latest click.
  Node* lastPressed() const { return lastPressed_; }
  Node* lastClicked() const { return lastClicked_; }
  bool pointerHeld() const { return held_; }
  // The selected node, or nullptr. SetSelected deselects the old one and selects `n` (nullptr:
  // nothing), each through its handlers; selecting the selected node again does nothing.
  Node* currentSelected() const { return selected_; }
  void SetSelected(Node* n);
  // Forgets nodes that are about to go away.
  void Forget(Node* n);

  void Process(World& w);

 private:
  void Press(World& w, Vec2 pos);
  void Move(World& w, Vec2 pos);
  void Release(World& w, Vec2 pos, bool canceled);
  void Wheel(World& w, Vec2 pos, Vec2 notches);
  float Threshold(World& w) const;
  // The button a finger holds shows it (presses in) until the finger lets go or drags away.
  void HoldButton(Node* n);
  void LetGoButton();

  PointerEventData data_;
  bool held_ = false;
  Node* lastPressed_ = nullptr;
  Node* lastClicked_ = nullptr;
  Node* selected_ = nullptr;
  Node* heldButton_ = nullptr;
  std::vector<RaycastHit> hits_;
  std::vector<Graphic*> scratch_;
  std::vector<Node*> canvases_;
};

}  // namespace eng

#include "engine/ui/EventSystem.inl"

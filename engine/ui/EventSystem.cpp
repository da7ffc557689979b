/*
 * Turns the first touch and the wheel into calls on handler components. Each frame Process picks
 * Press, Move or Release from the touch's phase; the three share data_, which carries one
 * pointer's state from press to release, and Move and Release run only while held_ says a press is
 * open. Targets come from RaycastAll, which gathers the active graphics, lays out the root
 * canvases and sorts what was hit. Nodes are kept as plain pointers, so Process clears those to
 * destroyed nodes before and after its work.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {

struct EventSystemSlot {
  std::unique_ptr<EventSystem> system;
};

// Collects the root canvases and, in drawing order (depth first, parents before children),
// the graphics below them.
void Collect(Node* n, std::vector<Node*>& canvases, std::vector<Graphic*>& graphics) {
  // An inactive or destroyed node takes its whole subtree out of the collection.
  if (!n->activeInHierarchy() || n->isDestroyed()) return;
  if (auto* c = n->GetComponent<Canvas>(); c && c->enabled() && c->isRootCanvas()) canvases.push_back(n);
  for (auto& comp : n->components())
    if (auto* g = dynamic_cast<Graphic*>(comp.get())) graphics.push_back(g);
  for (size_t i = 0; i < n->childCount(); ++i) Collect(n->GetChild(i), canvases, graphics);
}

}  // namespace

EventSystem& EventSystem::Of(World& w) {
  auto& slot = w.Single<EventSystemSlot>();
  if (!slot.system) {
    slot.system = std::make_unique<EventSystem>();
    // The slot owns the system, while the phase callback keeps plain pointers to it and to the
    // world. Once registered, the system in the slot must therefore not be replaced.
    EventSystem* sys = slot.system.get();
    World* world = &w;
    w.AddSystem(Phase::UIEvents, [sys, world](float) { sys->Process(*world); });
  }
  return *slot.system;
}

void EventSystem::RaycastAll(World& w, Vec2 p, std::vector<RaycastHit>& out) {
  out.clear();
  canvases_.clear();
  scratch_.clear();
  for (size_t i = 0; i < w.rootCount(); ++i) Collect(w.GetRoot(i), canvases_, scratch_);
  // Layout runs before the hit tests, so that they see current rectangles.
  for (Node* c : canvases_) RectTransform::LayoutTree(c);
  int depth = 0;
  for (Graphic* g : scratch_) {
    // Counted before the skip below, so depth stays the position among all collected graphics.
    ++depth;
    Canvas* c = g->canvas();
    if (!c || !c->enabled() || !g->HitTest(p)) continue;
    out.push_back({g, c->effectiveSortingOrder(), depth});
  }
  // Sorting order decides first, depth only within one order: (order 0, depth 7), (2, 3), (0, 9)
  // become (2, 3), (0, 9), (0, 7).
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
}

Node* EventSystem::Raycast(World& w, Vec2 p) {
  RaycastAll(w, p, hits_);
  return hits_.empty() ? nullptr : hits_.front().graphic->node();
}

float EventSystem::Threshold(World& w) const {
  Vec2 s = w.input().screenSize();
  // Scales with the width: with dragThreshold 10, a 1080 pixel wide screen gives 10 and a 2160 one
  // 20. The floor of 0.25 keeps narrow screens at 2.5 or more.
  return dragThreshold * std::max(s.x / 1080.0f, 0.25f);
}

void EventSystem::Forget(Node* n) {
  auto drop = [n](Node*& p) {
    if (p && (p == n || p->IsChildOf(n))) p = nullptr;
  };
  drop(data_.pointerCurrentRaycast);
  drop(data_.rawPointerPress);
  drop(data_.pointerPress);
  drop(data_.pointerDrag);
  drop(lastPressed_);
  drop(lastClicked_);
  drop(selected_);
  // The button is let go while its node still exists, because LetGoButton looks up the component
  // on it.
  if (heldButton_ && (heldButton_ == n || heldButton_->IsChildOf(n))) LetGoButton();
}

void EventSystem::HoldButton(Node* n) {
  LetGoButton();
  Button* b = n ? n->GetComponent<Button>() : nullptr;
  if (!b) return;
  b->ShowHeld(true);
  // Remembered only if the button reports itself held afterwards; otherwise there is nothing to
  // undo.
  if (b->held()) heldButton_ = n;
}

void EventSystem::LetGoButton() {
  if (!heldButton_) return;
  if (Button* b = heldButton_->GetComponent<Button>()) b->ShowHeld(false);
  heldButton_ = nullptr;
}

void EventSystem::SetSelected(Node* n) {
  if (n == selected_) return;
  PointerEventData e = data_;
  if (Node* old = selected_) {
    // Cleared first, so currentSelected() is already nullptr while OnDeselect runs. Handlers get
    // the copy e, and changes they make to it do not reach data_.
    selected_ = nullptr;
    Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(e); });
  }
  selected_ = n;
  if (n) Execute<ISelectHandler>(n, [&](ISelectHandler& h) { h.OnSelect(e); });
}

void EventSystem::Press(World& w, Vec2 pos) {
  data_ = {};
  data_.position = data_.pressPosition = pos;
  Node* hit = Raycast(w, pos);
  data_.pointerCurrentRaycast = data_.rawPointerPress = hit;
  data_.eligibleForClick = true;
  held_ = true;
  // Runs for each press: if nothing at the hit takes selection, the old selection is cleared.
  SetSelected(GetEventHandler<ISelectHandler>(hit));
  Node* press = GetEventHandler<IPointerDownHandler>(hit);
  if (press) Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
  // Without a down handler the click handler takes the press.
  if (!press) press = GetEventHandler<IPointerClickHandler>(hit);
  // Set after OnPointerDown has run, so that handler still sees pointerPress as nullptr.
  data_.pointerPress = press;
  // The held look goes to the node that would get the click, even when a different node took the
  // press.
  HoldButton(GetEventHandler<IPointerClickHandler>(hit));
  data_.pointerDrag = GetEventHandler<IDragHandler>(hit);
  if (!data_.pointerDrag) data_.pointerDrag = GetEventHandler<IBeginDragHandler>(hit);
  if (data_.pointerDrag)
    Execute<IInitializePotentialDragHandler>(
        data_.pointerDrag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data_); });
  lastPressed_ = press;
}

void EventSystem::Move(World& w, Vec2 pos) {
  data_.delta = pos - data_.position;
  data_.position = pos;
  if (!data_.pointerDrag) return;
  if (!data_.dragging) {
    // Measured from the start of the press, so slow movement adds up. With a threshold of 10 and a
    // press at (100, 100), (106, 100) does nothing and (110, 100) begins the drag; its first
    // OnDrag then carries only the last step, (4, 0).
    if ((pos - data_.pressPosition).Length() < Threshold(w)) return;
    data_.dragging = true;
    Execute<IBeginDragHandler>(data_.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
    // A drag taken by another node ends the press: no click will follow.
    if (data_.pointerPress && data_.pointerPress != data_.pointerDrag) {
      LetGoButton();
      Execute<IPointerUpHandler>(data_.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
      // With this cleared, Release sends no second pointer up.
      data_.pointerPress = nullptr;
      data_.eligibleForClick = false;
    }
  }
  // Tested again because a handler called above may have cleared it through Forget. A finger at
  // rest has a zero delta and sends no OnDrag.
  if (data_.pointerDrag && (data_.delta.x != 0 || data_.delta.y != 0))
    Execute<IDragHandler>(data_.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data_); });
}

// Ends the press in a fixed order: pointer up, click, end drag. A canceled release hits nothing,
// so it can't click, but pointer up and end drag still go out.
void EventSystem::Release(World& w, Vec2 pos, bool canceled) {
  data_.delta = pos - data_.position;
  data_.position = pos;
  LetGoButton();  // at its own size again before the release is hit-tested
  Node* hit = canceled ? nullptr : Raycast(w, pos);
  data_.pointerCurrentRaycast = hit;
  if (data_.pointerPress) {
    Node* pressed = data_.pointerPress;
    Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    Node* clickHere = GetEventHandler<IPointerClickHandler>(hit);
    // Looked up from the node first hit, since pointerPress may be a down handler that takes no
    // clicks. Pressing a button's label and releasing over its icon finds the same button twice
    // and clicks. A node that took both press and drag stays eligible, so it can be clicked after
    // a drag.
    Node* clickPressed = GetEventHandler<IPointerClickHandler>(data_.rawPointerPress);
    if (data_.eligibleForClick && clickHere && clickHere == clickPressed) {
      lastClicked_ = clickHere;
      Execute<IPointerClickHandler>(clickHere, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
  }
  if (data_.dragging && data_.pointerDrag)
    Execute<IEndDragHandler>(data_.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
  data_.pointerPress = data_.pointerDrag = data_.rawPointerPress = nullptr;
  data_.dragging = false;
  held_ = false;
}

void EventSystem::Wheel(World& w, Vec2 pos, Vec2 notches) {
  Node* taker = GetEventHandler<IScrollHandler>(Raycast(w, pos));
  if (!taker) return;
  // A separate event, so turning the wheel during a drag leaves data_ alone.
  PointerEventData e;
  e.position = pos;
  e.scrollDelta = notches;
  e.pointerCurrentRaycast = taker;
  Execute<IScrollHandler>(taker, [&](IScrollHandler& h) { h.OnScroll(e); });
}

void EventSystem::Process(World& w) {
  // Nodes destroyed this frame still exist until the end of it: drop them now.
  auto dropDead = [](Node*& p) {
    if (p && p->isDestroyed()) p = nullptr;
  };
  auto sweep = [&] {
    dropDead(data_.pointerCurrentRaycast);
    dropDead(data_.rawPointerPress);
    dropDead(data_.pointerPress);
    dropDead(data_.pointerDrag);
    dropDead(lastPressed_);
    dropDead(lastClicked_);
    dropDead(selected_);
    dropDead(heldButton_);
  };
  sweep();
  const Input& in = w.input();
  if (Vec2 wheel = in.scrollDelta(); wheel.x != 0 || wheel.y != 0) Wheel(w, in.pointerPosition(), wheel);
  if (in.touchCount() == 0) {
    if (held_) Release(w, data_.position, true);  // the touch vanished: no click
    sweep();
    return;
  }
  const Touch& t = in.GetTouch(0);
  switch (t.phase) {
    case TouchPhase::Began:
      // A new touch while one is still held: the old one is canceled first, so its nodes get their
      // pointer up and end drag before Press resets data_.
      if (held_) Release(w, data_.position, true);
      Press(w, t.position);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (held_) Move(w, t.position);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (held_) {
        // The last movement is delivered before the release. A touch that jumps past the threshold
        // in its final frame thus still begins a drag, which may rule out the click.
        if (t.position.x != data_.position.x || t.position.y != data_.position.y) Move(w, t.position);
        Release(w, t.position, t.phase == TouchPhase::Canceled);
      }
      break;
  }
  // Handlers called above may have destroyed nodes, so the pointers are cleared again before the
  // frame ends.
  sweep();
}

}  // namespace eng

// Scroll views: a viewport showing part of a larger content rectangle that the player drags,
// flings or turns with the mouse wheel.
//
// The content is a child of the viewport (by default the child paths "Viewport" and
// "Viewport/Content"); scrolling moves the content's anchored position in the viewport's space.
// A drag moves it with the finger on the enabled axes; released, it glides on with its speed
// decaying by `decelerationRate` each second (inertia). Past either end the content follows the
// finger ever more reluctantly and springs back when let go (elastic bounds), or stops dead
// (clamped). `onValueChanged` fires whenever the content moved, with the normalised position:
// x 0 at the left end, 1 at the right; y 1 at the top, 0 at the bottom (a content no larger than
// the viewport reads 0 across and 1 down: at its start).
//
// Time is real time: lists keep scrolling while the game's time scale is 0 (the settings screen).
// Give the viewport a RectMask to clip the content to it.
#pragma once
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace eng {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  ScrollRect() { SetTicking(true); }
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Update(float dt) override;
  // A finger coming down stops a glide.
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;  // its own rectangle when not set
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;         // seconds the spring back takes, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // the part of the speed left after one second
  float scrollSensitivity = 100;    // canvas units per wheel notch
  UIEvent<Vec2> onValueChanged;

  bool dragging() const { return dragging_; }
  // Canvas units per second.
  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  Vec2 normalizedPosition();
  // Scrolls to a normalised position at once (clamped to 0..1 on the enabled axes).
  void SetNormalizedPosition(Vec2 p);
  // The content's and the viewport's rectangles in the viewport's space; the content's grows to
  // the viewport's size where it is smaller, around its pivot.
  Rect ContentBounds();
  Rect ViewBounds() const;

 private:
  RectTransform* View() const;
  // How far the content must move to sit inside its bounds after moving by `delta`.
  Vec2 CalculateOffset(Vec2 delta);
  void SetContentPosition(Vec2 p);
  // Fires onValueChanged when the content moved since the last time it fired.
  void NotifyIfMoved();
  bool LocalCursor(const PointerEventData& e, Vec2& out) const;

  bool dragging_ = false;
  Vec2 velocity_{};
  Vec2 pointerStart_{}, contentStart_{};
  Vec2 prevPosition_{};  // the content position at the previous tick, for the drag's speed
  Vec2 notified_{};
  bool hasNotified_ = false;
};

// The offset a finger that pulled the content `overStretching` past its end moves it by, for a
// viewport of `viewSize`: it approaches the viewport's size but never reaches it.
float RubberDelta(float overStretching, float viewSize);

}  // namespace eng

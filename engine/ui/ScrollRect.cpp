/*
 * Moves a content rectangle inside a viewport by drag, wheel, glide and spring. The drag and wheel
 * handlers and Update work out a wished position, correct it with CalculateOffset as the movement
 * type demands, and hand it to SetContentPosition, which locks the disabled axes; NotifyIfMoved
 * then tells listeners. While a drag runs, Update measures the content's speed from prevPosition_,
 * and after the release it spends that speed on the glide or the spring back to the edge.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"

namespace eng {

namespace {

const char* const kMovementTypes[] = {"Unrestricted", "Elastic", "Clamped"};

float& Axis(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float AxisOf(Vec2 v, int a) { return a == 0 ? v.x : v.y; }

// A critically damped spring from `current` towards `target` taking about `smoothTime` seconds;
// `speed` carries the motion from one step to the next.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // Keeps the division below finite when the elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  // An approximation of exp(-x) that stays between 0 and 1 for long steps too.
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  if ((target - current > 0) == (out > target)) {  // never overshoot the target
    out = target;
    speed = 0;
  }
  return out;
}

}  // namespace

// Pulled 100 past the end of a view of 1000, k is 1 - 1/1.055, so the content follows by about 52;
// pulled 1000, by about 355.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  float k = 1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1);
  return k * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

void ScrollRect::Fields(FieldVisitor& v) {
  v.Ref("content", content);
  v.Ref("viewport", viewport);
  v.Field("horizontal", horizontal);
  v.Field("vertical", vertical);
  // The enum passes through the visitor as its name; a name not in the table throws before
  // movementType is changed.
  std::string mt = kMovementTypes[static_cast<int>(movementType)];
  v.Field("movementType", mt);
  bool known = false;
  for (int i = 0; i < 3; ++i)
    if (mt == kMovementTypes[i]) movementType = static_cast<MovementType>(i), known = true;
  if (!known) throw std::runtime_error("field \"movementType\": \"" + mt + "\" is not Unrestricted, Elastic or Clamped");
  v.Field("elasticity", elasticity);
  v.Field("inertia", inertia);
  v.Field("decelerationRate", decelerationRate);
  v.Field("scrollSensitivity", scrollSensitivity);
}

void ScrollRect::Awake() {
  if (!viewport)
    if (Node* n = node()->Find("Viewport")) viewport = n->GetComponent<RectTransform>();
  if (!content)
    if (Node* n = node()->Find("Viewport/Content")) content = n->GetComponent<RectTransform>();
  if (content) prevPosition_ = content->anchoredPosition();
}

RectTransform* ScrollRect::View() const { return viewport ? viewport : node()->GetComponent<RectTransform>(); }

Rect ScrollRect::ViewBounds() const {
  RectTransform* v = View();
  return v ? v->rect() : Rect{};
}

Rect ScrollRect::ContentBounds() {
  RectTransform* v = View();
  if (!content || !v) return {};
  // The content's corners carried into the viewport's space.
  Rect box = TransformedBounds(content->rect(), v->LocalToCanvasMatrix().Inverse() * content->LocalToCanvasMatrix());
  Vec2 lo = box.min(), hi = box.max();
  // Smaller than the view: as big as the view, grown around the content's pivot.
  Rect view = ViewBounds();
  Vec2 pivot = content->pivot();
  for (int a = 0; a < 2; ++a) {
    // With a view 500 high, content 300 high and a pivot of 1, the missing 200 all goes below,
    // which leaves short content resting at the top.
    float grow = AxisOf(view.size(), a) - (AxisOf(hi, a) - AxisOf(lo, a));
    if (grow > 0) {
      Axis(lo, a) -= grow * AxisOf(pivot, a);
      Axis(hi, a) += grow * (1 - AxisOf(pivot, a));
    }
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The content bounds are at least as large as the view, so at most one end of an axis can stand
// open. A content top at 450 under a view top at 500 gives 50 upwards.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) {
  Vec2 off{};
  if (movementType == MovementType::Unrestricted || !content) return off;
  Rect c = ContentBounds(), v = ViewBounds();
  Vec2 lo = c.min() + delta, hi = c.max() + delta;
  if (horizontal) {
    if (lo.x > v.x) off.x = v.x - lo.x;
    else if (hi.x < v.x + v.width) off.x = v.x + v.width - hi.x;
  }
  if (vertical) {
    if (hi.y < v.y + v.height) off.y = v.y + v.height - hi.y;
    else if (lo.y > v.y) off.y = v.y - lo.y;
  }
  return off;
}

void ScrollRect::SetContentPosition(Vec2 p) {
  Vec2 now = content->anchoredPosition();
  if (!horizontal) p.x = now.x;
  if (!vertical) p.y = now.y;
  if (p.x != now.x || p.y != now.y) content->SetAnchoredPosition(p);
}

// The first call merely records the starting position. Later ones store the position before the
// event fires, so a listener that scrolls to the same place again does not set it off endlessly.
void ScrollRect::NotifyIfMoved() {
  Vec2 p = content->anchoredPosition();
  if (hasNotified_ && p.x == notified_.x && p.y == notified_.y) return;
  bool first = !hasNotified_;
  notified_ = p;
  hasNotified_ = true;
  if (!first) onValueChanged.Invoke(normalizedPosition());
}

// The cursor goes into the space of the content's parent, where anchored positions are counted, so
// cursor differences can be added to them directly.
bool ScrollRect::LocalCursor(const PointerEventData& e, Vec2& out) const {
  Node* parent = content ? content->node()->parent() : nullptr;
  auto* space = parent ? parent->GetComponent<RectTransform>() : nullptr;
  Canvas* root = space ? space->rootCanvas() : nullptr;
  if (!root) return false;
  Vec2 c = root->ScreenToCanvas(e.position);
  Vec3 local = space->LocalToCanvasMatrix().Inverse().MultiplyPoint({c.x, c.y, 0});
  out = {local.x, local.y};
  return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  // From where the finger came down, so that the distance before the drag began counts too.
  PointerEventData from = e;
  from.position = e.pressPosition;
  if (!content || !LocalCursor(from, pointerStart_)) return;
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  Vec2 cursor;
  if (!dragging_ || !LocalCursor(e, cursor)) return;
  Vec2 now = content->anchoredPosition();
  // Counted from the start of the drag, not from the last event, so that the resistance added
  // below does not pile up.
  Vec2 p = contentStart_ + (cursor - pointerStart_);
  Vec2 off = CalculateOffset(p - now);
  p = p + off;
  if (movementType == MovementType::Elastic) {
    Rect v = ViewBounds();
    // `off` has put the content at its edge; subtracting the damped amount of the same sign lets
    // it stand a little past.
    if (off.x != 0) p.x -= RubberDelta(off.x, v.width);
    if (off.y != 0) p.y -= RubberDelta(off.y, v.height);
  }
  SetContentPosition(p);
  NotifyIfMoved();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  if (!dragging_) return;
  // The movement since the last tick counts towards the speed the content leaves with.
  float dt = world().time().unscaledDeltaTime();
  if (inertia && dt > 0) {
    Vec2 moved = (content->anchoredPosition() - prevPosition_) * (1 / dt);
    // At 60 frames a second a sixth of the difference is taken, which smooths out uneven frames;
    // from 0.1 s on, the measured speed replaces the old one.
    velocity_ = velocity_ + (moved - velocity_) * std::min(1.0f, dt * 10);
  }
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!content) return;
  Vec2 d = e.scrollDelta;
  Vec2 move{-d.x * scrollSensitivity, -d.y * scrollSensitivity};
  if (horizontal && !vertical && d.x == 0) move.x = d.y * scrollSensitivity;  // a plain wheel on a row
  Vec2 now = content->anchoredPosition();
  Vec2 p = now + move;
  // Elastic content is held to its edges here as well, so the wheel does not stretch it.
  if (movementType != MovementType::Unrestricted) p = p + CalculateOffset(p - now);
  velocity_ = {};
  SetContentPosition(p);
  NotifyIfMoved();
}

void ScrollRect::Update(float) {
  if (!content) return;
  float dt = world().time().unscaledDeltaTime();
  if (dt <= 0) return;
  Vec2 p = content->anchoredPosition();
  Vec2 off = CalculateOffset({});
  if (!dragging_ && (off.x != 0 || off.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
    for (int a = 0; a < 2; ++a) {
      float& v = Axis(velocity_, a);
      if (!(a == 0 ? horizontal : vertical)) {
        v = 0;
        continue;
      }
      if (movementType == MovementType::Elastic && AxisOf(off, a) != 0) {
        float& pa = Axis(p, a);
        // The glide's speed feeds the spring, so content that flies past its edge slows and turns
        // back without a jump in speed.
        pa = SmoothDamp(pa, pa + AxisOf(off, a), v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // A power of the elapsed time makes the decay independent of the frame rate: at 0.135, a
        // speed of 1000 is about 367 after half a second.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        Axis(p, a) += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) p = p + CalculateOffset(p - content->anchoredPosition());
    SetContentPosition(p);
  }
  if (dragging_ && inertia) {
    // Must come before prevPosition_ is renewed below. A finger held still drains the speed, so a
    // pause before letting go weakens the fling.
    Vec2 moved = (content->anchoredPosition() - prevPosition_) * (1 / dt);
    velocity_ = velocity_ + (moved - velocity_) * std::min(1.0f, dt * 10);
  }
  prevPosition_ = content->anchoredPosition();
  NotifyIfMoved();
}

Vec2 ScrollRect::normalizedPosition() {
  Rect c = ContentBounds(), v = ViewBounds();
  // These values stand when there is nothing to scroll, which also avoids dividing by about 0.
  // Content 1500 high in a view of 500 with 250 hidden below reads 250/1000 = 0.25.
  Vec2 n{0, 1};
  if (c.width - v.width > 0.001f) n.x = (v.x - c.x) / (c.width - v.width);
  if (c.height - v.height > 0.001f) n.y = (v.y - c.y) / (c.height - v.height);
  return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 target) {
  if (!content) return;
  Rect c = ContentBounds(), v = ViewBounds();
  Vec2 p = content->anchoredPosition();
  if (horizontal && c.width - v.width > 0) p.x += (v.x - std::clamp(target.x, 0.0f, 1.0f) * (c.width - v.width)) - c.x;
  if (vertical && c.height - v.height > 0) p.y += (v.y - std::clamp(target.y, 0.0f, 1.0f) * (c.height - v.height)) - c.y;
  SetContentPosition(p);
  // Keeps the jump out of the speed a running drag measures; velocity_ itself is untouched, so a
  // glide goes on from the new place.
  prevPosition_ = content->anchoredPosition();
  NotifyIfMoved();
}

}  // namespace eng

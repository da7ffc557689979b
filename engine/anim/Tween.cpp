/*
 * Runs values from a start to an end over time. A tween is a pooled record; Alloc hands one out,
 * and the world's Tweens phase calls Tick, which waits out the delay, lets Begin read the start
 * values, then feeds eased progress to Apply until Finish ends it. Node tweens work from fields in
 * the record, other tweens through their stored functions. Finish and Kill only clear the active
 * flag: the index stays in active_ until the sweep at the end of Tick returns the slot to free_,
 * so callbacks may start or kill tweens during a walk.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/scene/Node.h"

namespace eng {

// Maps linear progress to eased progress. t is clamped first, which keeps the square roots of the
// Circ eases real. The Back eases leave 0..1 on purpose: InBack at 0.5 gives 2.70158 * 0.125 -
// 1.70158 * 0.25, about -0.088.
float Evaluate(Ease e, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float c1 = 1.70158f, c3 = c1 + 1;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    // Four parabolas that meet at 1. n is d squared, so the first reaches 7.5625 * (1 / 2.75)^2 =
    // 1 at t = 1/d. The later ones are shifted to their middle and lifted: the second dips to 0.75
    // at t = 1.5/d and is back at 1 at t = 2/d.
    case Ease::OutBounce: {
      const float n = 7.5625f, d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
      if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
      t -= 2.625f / d;
      return n * t * t + 0.984375f;
    }
  }
  // Reached only by a value outside the enumerators, which then runs linearly.
  return t;
}

namespace {
// Kept by the World; an empty mgr means that the Tweens system has not been added yet.
struct TweenSlot {
  std::unique_ptr<TweenMgr> mgr;
};
}  // namespace

TweenMgr& TweenMgr::Of(World& w) {
  auto& slot = w.Single<TweenSlot>();
  if (!slot.mgr) {
    slot.mgr = std::make_unique<TweenMgr>();
    TweenMgr* m = slot.mgr.get();
    World* world = &w;
    // Added only while the slot was empty, so a world ticks its manager once a frame. ActiveCount
    // also counts tweens still waiting for their delay.
    w.AddSystem(Phase::Tweens, [m, world](float dt) {
      m->Tick(dt, world->time().unscaledDeltaTime());
      if (m->ActiveCount() > 0) world->activity().Moving();
    });
  }
  return *slot.mgr;
}

// Takes a recycled slot or makes a new one, resets it and lists it as active. Records are held by
// pointer, so a Tween& stays in place when tweens_ grows. A negative duration becomes 0, which
// ends the tween on its first step.
Tween& TweenMgr::Alloc(const void* target, float duration) {
  uint32_t idx;
  if (!free_.empty()) {
    idx = free_.back();
    free_.pop_back();
  } else {
    idx = static_cast<uint32_t>(tweens_.size());
    tweens_.push_back(std::make_unique<Tween>());
  }
  Tween& t = *tweens_[idx];
  // The generation is read before the reset wipes it. Slot 0 gives id {0, 1} at first and {0, 2}
  // when reused, so the old id no longer matches; generation 0 is left to mean "no tween".
  uint32_t gen = t.id_.generation + 1;
  t = Tween{};
  t.id_ = {idx, gen};
  t.target_ = target;
  t.duration_ = std::max(0.0f, duration);
  t.active_ = true;
  active_.push_back(idx);
  return t;
}

Tween& TweenMgr::Custom(const void* target, float duration, std::function<void(float)> apply,
                        std::function<void()> onStart) {
  Tween& t = Alloc(target, duration);
  t.apply_ = std::move(apply);
  t.onStart_ = std::move(onStart);
  return t;
}

Tween& TweenMgr::Float(const void* target, float from, float to, float duration, std::function<void(float)> set) {
  return Custom(target, duration, [from, to, set = std::move(set)](float k) { set(Lerp(from, to, k)); });
}

Tween& TweenMgr::Vector(const void* target, Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> set) {
  return Custom(target, duration, [from, to, set = std::move(set)](float k) { set(Lerp(from, to, k)); });
}

// Stores only the end; Begin reads the start on the first step, so a delayed tween sets out from
// wherever the node is by then. The node has to outlive the tween.
Tween& TweenMgr::NodeTween(Node* n, Tween::NodeProp prop, Vec3 to, float duration) {
  Tween& t = Alloc(n, duration);
  t.prop_ = prop;
  t.node_ = n;
  t.toV_ = to;
  return t;
}

Tween& TweenMgr::Move(Node* n, Vec3 to, float duration) { return NodeTween(n, Tween::NodeProp::Position, to, duration); }

Tween& TweenMgr::LocalMove(Node* n, Vec3 to, float duration) {
  return NodeTween(n, Tween::NodeProp::LocalPosition, to, duration);
}

// The end value fills the three components, so Apply can read x whichever axis was chosen.
Tween& TweenMgr::LocalMoveAxis(Node* n, int axis, float to, float duration) {
  Tween& t = NodeTween(n, Tween::NodeProp::LocalAxis, {to, to, to}, duration);
  t.axis_ = axis;
  return t;
}

// Keeps the end both as Euler angles and as a quaternion, because the mode picks one in Apply. A
// quaternion cannot hold full turns: 720 degrees about y ends where it began under Fast, while
// FastBeyond360 runs through the angles.
Tween& TweenMgr::RotateIn(Node* n, Vec3 eulerTo, float duration, RotateMode mode, bool local) {
  Tween& t = NodeTween(n, local ? Tween::NodeProp::LocalRotation : Tween::NodeProp::Rotation, eulerTo, duration);
  t.mode_ = mode;
  t.toQ_ = Quat::Euler(eulerTo);
  return t;
}

Tween& TweenMgr::Rotate(Node* n, Vec3 eulerTo, float duration, RotateMode mode) {
  return RotateIn(n, eulerTo, duration, mode, false);
}

Tween& TweenMgr::LocalRotate(Node* n, Vec3 eulerTo, float duration, RotateMode mode) {
  return RotateIn(n, eulerTo, duration, mode, true);
}

Tween& TweenMgr::Scale(Node* n, Vec3 to, float duration) { return NodeTween(n, Tween::NodeProp::Scale, to, duration); }

void TweenMgr::Begin(Tween& t) {
  Node* n = t.node_;
  switch (t.prop_) {
    case Tween::NodeProp::None:
      if (t.onStart_) t.onStart_();
      return;
    case Tween::NodeProp::Position: t.fromV_ = n->position(); return;
    case Tween::NodeProp::LocalPosition: t.fromV_ = n->localPosition(); return;
    case Tween::NodeProp::LocalAxis: {
      Vec3 p = n->localPosition();
      float v = t.axis_ == 0 ? p.x : t.axis_ == 1 ? p.y : p.z;
      t.fromV_ = {v, v, v};
      return;
    }
    case Tween::NodeProp::Rotation:
      t.fromQ_ = n->rotation();
      t.fromV_ = n->eulerAngles();
      return;
    case Tween::NodeProp::LocalRotation:
      t.fromQ_ = n->localRotation();
      t.fromV_ = n->localEulerAngles();
      return;
    case Tween::NodeProp::Scale: t.fromV_ = n->localScale(); return;
  }
}

void TweenMgr::Apply(Tween& t, float k) {
  Node* n = t.node_;
  switch (t.prop_) {
    case Tween::NodeProp::None:
      if (t.apply_) t.apply_(k);
      return;
    case Tween::NodeProp::Position: n->SetPosition(Lerp(t.fromV_, t.toV_, k)); return;
    case Tween::NodeProp::LocalPosition: n->SetLocalPosition(Lerp(t.fromV_, t.toV_, k)); return;
    // Reads the position afresh and changes one component, so tweens on x and z of the same node
    // can run side by side.
    case Tween::NodeProp::LocalAxis: {
      Vec3 p = n->localPosition();
      (t.axis_ == 0 ? p.x : t.axis_ == 1 ? p.y : p.z) = Lerp(t.fromV_.x, t.toV_.x, k);
      n->SetLocalPosition(p);
      return;
    }
    case Tween::NodeProp::Rotation:
    case Tween::NodeProp::LocalRotation: {
      bool local = t.prop_ == Tween::NodeProp::LocalRotation;
      if (t.mode_ == RotateMode::Fast) {
        Quat q = Slerp(t.fromQ_, t.toQ_, k);
        local ? n->SetLocalRotation(q) : n->SetRotation(q);
      } else {
        Vec3 e = Lerp(t.fromV_, t.toV_, k);
        local ? n->SetLocalEulerAngles(e) : n->SetEulerAngles(e);
      }
      return;
    }
    case Tween::NodeProp::Scale: n->SetLocalScale(Lerp(t.fromV_, t.toV_, k)); return;
  }
}

// Ends the tween and drops its functions at once, with whatever they captured. The completion
// callback is moved out first and called last, when the record already counts as inactive; a Kill
// from inside it passes over this tween.
void TweenMgr::Finish(Tween& t, bool callComplete) {
  t.active_ = false;
  auto done = std::move(t.onComplete_);
  t.prop_ = Tween::NodeProp::None;
  t.node_ = nullptr;
  t.apply_ = nullptr;
  t.onStart_ = nullptr;
  t.onUpdate_ = nullptr;
  t.onComplete_ = nullptr;
  if (callComplete && done) done();
}

int TweenMgr::Kill(const void* target, bool complete) {
  int n = 0;
  // By index: a completion callback may start new tweens, which appends to the list.
  size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    Tween& t = *tweens_[active_[i]];
    if (!t.active_ || t.target_ != target) continue;
    if (complete) {
      // A tween killed before its first step has no start values yet, so they are read before the
      // jump to the end.
      if (!t.started_) Begin(t);
      Apply(t, Evaluate(t.ease_, 1));
    }
    Finish(t, complete);
    ++n;
  }
  return n;
}

void TweenMgr::Kill(TweenId id, bool complete) {
  if (!IsActive(id)) return;
  Tween& t = *tweens_[id.index];
  if (complete) {
    if (!t.started_) Begin(t);
    Apply(t, Evaluate(t.ease_, 1));
  }
  Finish(t, complete);
}

bool TweenMgr::IsActive(TweenId id) const {
  return id.valid() && id.index < tweens_.size() && tweens_[id.index]->id_.generation == id.generation &&
         tweens_[id.index]->active_;
}

// Checks the flag because ended tweens stay listed until the next sweep.
int TweenMgr::ActiveCount() const {
  int n = 0;
  for (uint32_t idx : active_) n += tweens_[idx]->active_ ? 1 : 0;
  return n;
}

int TweenMgr::CountOf(const void* target) const {
  int n = 0;
  for (uint32_t idx : active_) n += (tweens_[idx]->active_ && tweens_[idx]->target_ == target) ? 1 : 0;
  return n;
}

void TweenMgr::Tick(float dt, float unscaledDt) {
  // Tweens made by callbacks during this walk start on the next frame.
  size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    Tween& t = *tweens_[active_[i]];
    if (!t.active_) continue;
    float step = t.unscaled_ ? unscaledDt : dt;
    if (t.delay_ > 0) {
      t.delay_ -= step;
      if (t.delay_ > 0) continue;
      // The part of the step beyond the delay is played: with 0.05 s left and a step of 0.08 s,
      // delay_ falls to -0.03 and the tween starts with 0.03 s.
      step = -t.delay_;
      t.delay_ = 0;
    }
    if (!t.started_) {
      t.started_ = true;
      Begin(t);
    }
    t.elapsed_ += step;
    // A zero duration counts as done, which also avoids dividing by it.
    float k = t.duration_ <= 0 ? 1.0f : std::min(1.0f, t.elapsed_ / t.duration_);
    Apply(t, Evaluate(t.ease_, k));
    if (!t.active_) continue;  // killed by its own apply
    if (t.onUpdate_) t.onUpdate_();
    if (t.active_ && k >= 1.0f) Finish(t, true);
  }
  // Drop finished tweens from the active list and recycle their slots.
  size_t keep = 0;
  // The only place where slots go back to free_. Active indices move forward in order: [4, 7, 9]
  // with 7 ended becomes [4, 9], and 7 can be handed out again.
  for (size_t i = 0; i < active_.size(); ++i) {
    uint32_t idx = active_[i];
    if (tweens_[idx]->active_)
      active_[keep++] = idx;
    else
      free_.push_back(idx);
  }
  active_.resize(keep);
}

}  // namespace eng

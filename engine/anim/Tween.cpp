#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/scene/Node.h"

namespace eng {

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
    case Ease::OutBounce: {
      const float n = 7.5625f, d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
      if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
      t -= 2.625f / d;
      return n * t * t + 0.984375f;
    }
  }
  return t;
}

namespace {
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
    w.AddSystem(Phase::Tweens, [m, world](float dt) {
      m->Tick(dt, world->time().unscaledDeltaTime());
      if (m->ActiveCount() > 0) world->activity().Moving();
    });
  }
  return *slot.mgr;
}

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

Tween& TweenMgr::Move(Node* n, Vec3 to, float duration) {
  auto from = std::make_shared<Vec3>();
  return Custom(n, duration, [n, from, to](float k) { n->SetPosition(Lerp(*from, to, k)); },
                [n, from] { *from = n->position(); });
}

Tween& TweenMgr::LocalMove(Node* n, Vec3 to, float duration) {
  auto from = std::make_shared<Vec3>();
  return Custom(n, duration, [n, from, to](float k) { n->SetLocalPosition(Lerp(*from, to, k)); },
                [n, from] { *from = n->localPosition(); });
}

Tween& TweenMgr::LocalMoveAxis(Node* n, int axis, float to, float duration) {
  auto from = std::make_shared<float>();
  auto get = [axis](Vec3 v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  return Custom(
      n, duration,
      [n, from, to, axis](float k) {
        Vec3 p = n->localPosition();
        float v = Lerp(*from, to, k);
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
        n->SetLocalPosition(p);
      },
      [n, from, get] { *from = get(n->localPosition()); });
}

namespace {
// Rotation tween between the node's orientation at start and `eulerTo`.
struct RotState {
  Quat fromQ;
  Vec3 fromE;
};
}  // namespace

Tween& TweenMgr::RotateIn(Node* n, Vec3 eulerTo, float duration, RotateMode mode, bool local) {
  auto st = std::make_shared<RotState>();
  Quat toQ = Quat::Euler(eulerTo);
  return Custom(
      n, duration,
      [n, st, toQ, eulerTo, mode, local](float k) {
        if (mode == RotateMode::Fast) {
          Quat q = Slerp(st->fromQ, toQ, k);
          local ? n->SetLocalRotation(q) : n->SetRotation(q);
        } else {
          Vec3 e = Lerp(st->fromE, eulerTo, k);
          local ? n->SetLocalEulerAngles(e) : n->SetEulerAngles(e);
        }
      },
      [n, st, local] {
        st->fromQ = local ? n->localRotation() : n->rotation();
        st->fromE = local ? n->localEulerAngles() : n->eulerAngles();
      });
}

Tween& TweenMgr::Rotate(Node* n, Vec3 eulerTo, float duration, RotateMode mode) {
  return RotateIn(n, eulerTo, duration, mode, false);
}

Tween& TweenMgr::LocalRotate(Node* n, Vec3 eulerTo, float duration, RotateMode mode) {
  return RotateIn(n, eulerTo, duration, mode, true);
}

Tween& TweenMgr::Scale(Node* n, Vec3 to, float duration) {
  auto from = std::make_shared<Vec3>();
  return Custom(n, duration, [n, from, to](float k) { n->SetLocalScale(Lerp(*from, to, k)); },
                [n, from] { *from = n->localScale(); });
}

void TweenMgr::Finish(Tween& t, bool callComplete) {
  t.active_ = false;
  auto done = std::move(t.onComplete_);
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
      if (!t.started_ && t.onStart_) t.onStart_();
      if (t.apply_) t.apply_(Evaluate(t.ease_, 1));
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
    if (!t.started_ && t.onStart_) t.onStart_();
    if (t.apply_) t.apply_(Evaluate(t.ease_, 1));
  }
  Finish(t, complete);
}

bool TweenMgr::IsActive(TweenId id) const {
  return id.valid() && id.index < tweens_.size() && tweens_[id.index]->id_.generation == id.generation &&
         tweens_[id.index]->active_;
}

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
      step = -t.delay_;
      t.delay_ = 0;
    }
    if (!t.started_) {
      t.started_ = true;
      if (t.onStart_) t.onStart_();
    }
    t.elapsed_ += step;
    float k = t.duration_ <= 0 ? 1.0f : std::min(1.0f, t.elapsed_ / t.duration_);
    if (t.apply_) t.apply_(Evaluate(t.ease_, k));
    if (!t.active_) continue;  // killed by its own apply
    if (t.onUpdate_) t.onUpdate_();
    if (t.active_ && k >= 1.0f) Finish(t, true);
  }
  // Drop finished tweens from the active list and recycle their slots.
  size_t keep = 0;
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

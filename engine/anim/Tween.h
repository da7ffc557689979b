// Value tweening on game time: positions, rotations, scales and any float or vector through a
// setter; durations, standard eases, update and completion callbacks, and "stop every tween of
// a target". Driven by the world's Tweens phase.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

class Node;
class World;

enum class Ease {
  Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine, InCirc, OutCirc, InOutCirc, InBack, OutBack, OutBounce
};
float Evaluate(Ease e, float t);

// How a rotation tween turns: the shortest way to the end orientation, or through every degree
// between the start and end Euler angles as given (several full turns if asked).
enum class RotateMode { Fast, FastBeyond360 };

// Identifies one tween; stays harmless after the tween ended and its slot was reused.
struct TweenId {
  uint32_t index = 0, generation = 0;
  bool valid() const { return generation != 0; }
};

class Tween {
 public:
  Tween& SetEase(Ease e) { ease_ = e; return *this; }
  Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
  // Runs on real time instead of game time (unaffected by the time scale).
  Tween& SetUnscaled(bool u = true) { unscaled_ = u; return *this; }
  Tween& OnUpdate(std::function<void()> f) { onUpdate_ = std::move(f); return *this; }
  Tween& OnComplete(std::function<void()> f) { onComplete_ = std::move(f); return *this; }
  TweenId id() const { return id_; }
  const void* target() const { return target_; }
  float duration() const { return duration_; }
  float elapsed() const { return elapsed_; }

 private:
  friend class TweenMgr;
  TweenId id_;
  const void* target_ = nullptr;
  float duration_ = 0, elapsed_ = 0, delay_ = 0;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false, active_ = false, started_ = false;
  // A node tween keeps its start and end in the record itself, so that starting one allocates
  // nothing; other tweens run their functions.
  enum class NodeProp : uint8_t { None, Position, LocalPosition, LocalAxis, Rotation, LocalRotation, Scale };
  NodeProp prop_ = NodeProp::None;
  RotateMode mode_ = RotateMode::Fast;
  int axis_ = 0;
  Node* node_ = nullptr;
  Vec3 fromV_{}, toV_{};
  Quat fromQ_{}, toQ_{};
  std::function<void()> onStart_;          // captures start values on the first step
  std::function<void(float)> apply_;       // eased progress 0..1
  std::function<void()> onUpdate_, onComplete_;
};

class TweenMgr {
 public:
  // The world's tween manager (made on first use, ticked in the Tweens phase).
  static TweenMgr& Of(World& w);

  // A tween of `duration` seconds on `target` that calls `apply(eased progress)` each frame.
  // `onStart` runs on its first frame (after any delay), to read start values.
  Tween& Custom(const void* target, float duration, std::function<void(float)> apply,
                std::function<void()> onStart = nullptr);
  Tween& Float(const void* target, float from, float to, float duration, std::function<void(float)> set);
  Tween& Vector(const void* target, Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> set);

  // Node tweens; the target is the node. Start values are read when the tween starts.
  Tween& Move(Node* n, Vec3 to, float duration);            // world position
  Tween& LocalMove(Node* n, Vec3 to, float duration);
  Tween& LocalMoveAxis(Node* n, int axis, float to, float duration);  // 0 x, 1 y, 2 z
  Tween& Rotate(Node* n, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);  // world
  Tween& LocalRotate(Node* n, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
  Tween& Scale(Node* n, Vec3 to, float duration);

  // Stops every tween of `target`; with `complete` they jump to their end and call their
  // completion callbacks. Returns how many were stopped.
  int Kill(const void* target, bool complete = false);
  void Kill(TweenId id, bool complete = false);
  bool IsActive(TweenId id) const;
  int ActiveCount() const;
  int CountOf(const void* target) const;

  void Tick(float dt, float unscaledDt);

 private:
  Tween& Alloc(const void* target, float duration);
  Tween& RotateIn(Node* n, Vec3 eulerTo, float duration, RotateMode mode, bool local);
  Tween& NodeTween(Node* n, Tween::NodeProp prop, Vec3 to, float duration);
  // The first step's start values, and the eased progress applied.
  static void Begin(Tween& t);
  static void Apply(Tween& t, float eased);
  void Finish(Tween& t, bool callComplete);
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> active_;
};

}  // namespace eng

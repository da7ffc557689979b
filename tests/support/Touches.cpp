/*
 * Feeds touches of a single finger into the world's input, one frame per phase, so a tap takes two
 * frames, Began and Ended at the same point.
 */
#include "support/Touches.h"

namespace testing_support {

void Finger(eng::World& w, eng::TouchPhase phase, eng::Vec2 at, eng::Vec2 delta) {
  w.input().SetTouches({eng::Touch{0, at, delta, phase}});
  w.Frame(1.0f / 60);
}

void Tap(eng::World& w, eng::Vec2 at) {
  Finger(w, eng::TouchPhase::Began, at);
  Finger(w, eng::TouchPhase::Ended, at);
  w.input().ClearTouches();
}

}  // namespace testing_support

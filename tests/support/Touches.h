// A finger on the touch screen, frame by frame, as the platform hands touches to the world: for
// tests that press, drag and tap through the real event system.
#pragma once
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/platform/Input.h"

namespace testing_support {

// One frame of 1/60 s with one finger at `at` (screen pixels) in `phase`, moved by `delta` since
// the frame before.
void Finger(eng::World& w, eng::TouchPhase phase, eng::Vec2 at, eng::Vec2 delta = {});

// A tap at `at`: the finger down for one frame and lifted the next; then no finger is on the
// screen (no frame is run after it).
void Tap(eng::World& w, eng::Vec2 at);

}  // namespace testing_support

/*
 * Gathers pointer events and swipe keys between frames as flags and queued touches, which Next()
 * turns into at most one touch. Next() uses up what it reports, so it is meant to run once a
 * frame: a new press goes first, then a held or ending pointer, then a queued stroke. PendingInput
 * passes such touches on to the Input together with the device's keys, text and wheel.
 */
#include "engine/platform/PointerTouches.h"

#include <algorithm>

namespace eng {

void PointerTouches::Press(Vec2 pos) {
  if (down_) return;
  pressed_ = true;
  down_ = true;
  pos_ = last_ = pos;
  strokes_.clear();  // a real press wins over a half-played key stroke
  played_ = 0;
}

void PointerTouches::Release(Vec2 pos) {
  if (!down_) return;
  released_ = true;
  down_ = false;
  pos_ = pos;
}

void PointerTouches::MoveTo(Vec2 pos) { pos_ = pos; }

// On a 1080 by 1920 screen the stroke starts at (540, 960) and travels 324 pixels, 0.3 of the
// shorter side, in three moves of 108. With Began and Ended that makes five touches, so it plays
// over five calls of Next().
void PointerTouches::Swipe(Vec2 dir, Vec2 screen) {
  if (down_ || pressed_ || endPending_) return;
  Vec2 c = screen * 0.5f;
  Vec2 d = dir * (std::min(screen.x, screen.y) * 0.3f);
  Touch t;
  t.position = c;
  t.phase = TouchPhase::Began;
  strokes_.push_back(t);
  for (int step = 1; step <= 3; ++step) {
    t.phase = TouchPhase::Moved;
    Vec2 p = c + d * (static_cast<float>(step) / 3.0f);
    t.deltaPosition = p - t.position;
    t.position = p;
    strokes_.push_back(t);
  }
  t.phase = TouchPhase::Ended;
  t.deltaPosition = {};
  strokes_.push_back(t);
}

const std::vector<Touch>& PointerTouches::Next() {
  next_.clear();
  Touch t;
  t.fingerId = 0;
  if (pressed_) {
    pressed_ = false;
    t.phase = TouchPhase::Began;
    t.position = last_;
    endPending_ = released_;  // pressed and released between two frames
    released_ = false;
    last_ = pos_;
    next_.push_back(t);
  } else if (down_ || released_ || endPending_) {
    t.position = pos_;
    t.deltaPosition = pos_ - last_;
    if (released_ || endPending_) {
      t.phase = TouchPhase::Ended;
      released_ = endPending_ = false;
    } else {
      t.phase = (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    last_ = pos_;
    next_.push_back(t);
  } else if (played_ < strokes_.size()) {
    next_.push_back(strokes_[played_++]);
    if (played_ == strokes_.size()) strokes_.clear(), played_ = 0;
  }
  return next_;
}

bool PendingInput::HandOver(Input& in, const std::vector<Touch>& touches, Vec2 cursor, bool pointerHeld) {
  // The frame after the last touch still passes the empty list once; idle frames after that leave
  // the Input's touches alone.
  if (!touches.empty() || touched_) in.SetTouches(touches);
  touched_ = !touches.empty();
  const bool anyKeys = !keys.empty() || !typed.empty() || back;
  if (anyKeys || keysFed_) {
    in.SetKeysDown(keys);
    in.SetTypedText(typed);
    in.SetBackKeyDown(back);
  }
  keysFed_ = anyKeys;
  in.SetScrollDelta(wheel);
  in.SetPointerPosition(cursor);
  // Must be worked out before the clearing below, which empties what it tests.
  const bool moved = !touches.empty() || anyKeys || pointerHeld || wheel.x != 0 || wheel.y != 0;
  keys.clear();
  typed.clear();
  back = false;
  wheel = {};
  return moved;
}

}  // namespace eng

// Turns one pointer (the desktop's mouse button 1) and swipe keys into the single touch the game
// reads: Began on press, Moved or Stationary while held, Ended on release (a click within one
// frame still shows Began, then Ended). A swipe key plays a short touch stroke from the screen's
// centre, so the game's own swipe reading handles keys and fingers alike.
#pragma once
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/Input.h"

namespace eng {

class PointerTouches {
 public:
  // Pointer events since the last frame, positions in the picture's pixels (origin bottom left).
  void Press(Vec2 pos);
  void Release(Vec2 pos);
  void MoveTo(Vec2 pos);
  // Queues a swipe stroke in a unit direction across a screen of the given size. Ignored while
  // the pointer is held.
  void Swipe(Vec2 dir, Vec2 screen);
  // The touches of the coming frame (none or one), valid until the next call: the same storage
  // every frame, so that a frame with a touch allocates nothing.
  const std::vector<Touch>& Next();
  bool held() const { return down_; }

 private:
  bool down_ = false, pressed_ = false, released_ = false, endPending_ = false;
  Vec2 pos_{}, last_{};
  std::vector<Touch> next_;
  // Queued key strokes, played from `played_` on; emptied once played, so the storage is reused.
  std::vector<Touch> strokes_;
  size_t played_ = 0;
};

// What a window's keyboard, text input and wheel gave since the last frame, handed to the
// world's Input once a frame. Touches and keys a script set stay intact unless the device made
// some itself: they are written only in a frame that has some, or the frame after (to clear them).
class PendingInput {
 public:
  std::vector<std::string> keys;
  std::string typed;
  bool back = false;
  Vec2 wheel{};

  // Hands the frame's touches, keys, text, wheel and pointer position to `in` and clears what
  // was handed (keys pressed while the loop slept count in the next frame). True when anything
  // moved, so that the loop does not rest.
  bool HandOver(Input& in, const std::vector<Touch>& touches, Vec2 cursor, bool pointerHeld);

 private:
  bool touched_ = false, keysFed_ = false;
};

}  // namespace eng

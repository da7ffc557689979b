// What the frame loop needs to know to rest: whether anything moved during the last frame, and
// when the next timed job falls due. Tweens, animators, timers and the front end's input report
// here; the desktop loop reads it after each frame to choose how long to sleep. Reset as each
// frame begins.
#pragma once
#include <limits>

namespace eng {

class FrameActivity {
 public:
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  // Something moves at full rate: a tween, a one-shot animation, a finger on the screen.
  void Moving() { moving_ = true; }
  // Only a looping animation moves (a character idling): it may be drawn at a lower rate.
  void Ambient() { ambient_ = true; }
  // A timed job falls due in `seconds` of real time.
  void WakeIn(double seconds) {
    if (seconds < wakeIn_) wakeIn_ = seconds < 0 ? 0 : seconds;
  }

  bool moving() const { return moving_; }
  bool ambient() const { return ambient_; }
  double wakeIn() const { return wakeIn_; }
  // How many frames a second the front end draws while only looping animations move (every
  // frame headless). Kept from frame to frame.
  void SetAmbientRate(double fps) { ambientRate_ = fps > 0 ? fps : 60; }
  double ambientRate() const { return ambientRate_; }
  void Reset() {
    moving_ = ambient_ = false;
    wakeIn_ = kNever;
  }

 private:
  bool moving_ = false, ambient_ = false;
  double wakeIn_ = kNever;
  double ambientRate_ = 60;
};

}  // namespace eng

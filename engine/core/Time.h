// Game time (scaled by the time scale), real time, and the local wall clock.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace eng {

class Time {
 public:
  // Advances one frame of `unscaledDt` real seconds.
  void Advance(float unscaledDt) {
    unscaledDelta_ = unscaledDt;
    delta_ = unscaledDt * timeScale_;
    unscaledTime_ += unscaledDt;
    time_ += delta_;
    ++frameCount_;
  }
  float time() const { return static_cast<float>(time_); }  // scaled seconds since start
  double timeAsDouble() const { return time_; }
  float deltaTime() const { return delta_; }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  float unscaledDeltaTime() const { return unscaledDelta_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  int64_t frameCount() const { return frameCount_; }
  // Wall-clock seconds since the world was made (not affected by the time scale or frame steps).
  double realtimeSinceStartup() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  double time_ = 0, unscaledTime_ = 0;
  float delta_ = 0, unscaledDelta_ = 0, timeScale_ = 1;
  int64_t frameCount_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A broken-down local date and time.
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int dayOfWeek = 4;  // 0 = Sunday
  // "YYYY-MM-DD HH:MM:SS"
  std::string ToString() const;
  static std::optional<DateTime> Parse(const std::string& text);
};

// The local clock. By default it reads the system's local time; when set (the runner's --clock),
// it starts at the given moment and advances with the frames' real (unscaled) time.
class LocalClock {
 public:
  void Set(const DateTime& start);
  bool isFixed() const { return fixed_; }
  // Called once per frame with the frame's unscaled seconds.
  void Advance(double seconds) { if (fixed_) elapsed_ += seconds; }
  // Seconds since 1970-01-01 00:00:00 of the local calendar (local time read as if it were UTC).
  int64_t NowSeconds() const;
  DateTime Now() const;
  static DateTime FromSeconds(int64_t localSeconds);
  static int64_t ToSeconds(const DateTime& t);

 private:
  bool fixed_ = false;
  int64_t startSeconds_ = 0;
  double elapsed_ = 0;
};

}  // namespace eng

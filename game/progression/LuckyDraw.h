// The lucky wheel's arithmetic, apart from its screen: which sector a draw gives, where the wheel
// stops for a sector, what the start button does with the spins left today, and the wheel's
// angle at each moment of a spin. The screen (Roulette) draws the random numbers, pays and
// animates; everything it decides comes from here, so it can be checked without a world.
#pragma once
#include <array>

#include "game/core/Consts.h"

namespace Varnok {

namespace LuckyDraw {

constexpr int sectorCount = 10;
constexpr int perAngle = 36;   // width of a sector in degrees
constexpr int rotations = 10;  // full turns a spin makes on its way to the stop angle
constexpr float spinTime = Consts::LuckyDrawTime;  // seconds from the start to the stop

using Rates = std::array<float, sectorCount>;

// The sector for a draw `a` of 1 to 100: the first one at which the running sum of the rates (in
// percent) is greater than a; sector 0 when no running sum is.
int SectorForDraw(const Rates& rates, int a);

// The stop angle for a draw `r` of 36 × index to 36 × index + 35: 18 − r degrees, inside the
// sector's 36 degrees (a wheel turned by −36 × i degrees has sector i under the pointer).
inline int StopAngleForDraw(int r) { return 18 - r; }

// How many pegs the pointer passes while the wheel turns from angle `a` to angle `b`: the pegs
// stand between the sectors, at 18 degrees plus a whole number of sectors.
int PegsPassed(float a, float b);

// What the start button does with `drawTimes` spins left today: none left does nothing (the grey
// button lies over it); the day's first spin is free; the other two each follow a rewarded video.
enum class StartAction { None, Free, Video };
inline StartAction ActionFor(int drawTimes) {
  if (drawTimes <= 0) return StartAction::None;
  return drawTimes > 2 ? StartAction::Free : StartAction::Video;
}
// The grey start button shows when no spin is left; the video marker when the next spin needs one.
inline bool ShowsGrey(int drawTimes) { return ActionFor(drawTimes) == StartAction::None; }
inline bool ShowsVideoMarker(int drawTimes) { return ActionFor(drawTimes) == StartAction::Video; }

// One spin's turn: from the wheel's angle at the start, brought into [0, 360) so that every spin
// makes its full turns whatever the spins before it left, to the stop angle minus the full turns,
// eased out-circ over spinTime. The wheel turns clockwise (the angle falls) all the way.
struct WheelTurn {
  float from = 0;
  float to = 0;
  float duration = spinTime;

  static WheelTurn For(float currentAngle, int stopAngle);
  // The angle `t` seconds after the start (the end angle from `duration` on).
  float AngleAt(float t) const;
  // The angle at eased progress k (0 at the start, 1 at the stop).
  float AngleAtProgress(float k) const { return from + (to - from) * k; }
};

}  // namespace LuckyDraw

}  // namespace Varnok

/*
 * Computes the drawn sector, the pegs passed and the wheel's turn from the arguments alone,
 * keeping no state between calls.
 */
#include "game/progression/LuckyDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/anim/Tween.h"

namespace Varnok::LuckyDraw {

// With ten rates of 10, draw 10 gives sector 1 because the comparison is strict; sector 0 gets 1
// to 9 and, through the fallback, 100.
int SectorForDraw(const Rates& rates, int a) {
  float sum = 0;
  for (int i = 0; i < sectorCount; ++i) {
    sum += rates[static_cast<size_t>(i)];
    if (sum > static_cast<float>(a)) return i;
  }
  return 0;
}

int PegsPassed(float a, float b) {
  auto pegsBelow = [](float x) { return static_cast<int>(std::floor((x - 18.0f) / perAngle)); };
  return std::abs(pegsBelow(a) - pegsBelow(b));
}

WheelTurn WheelTurn::For(float currentAngle, int stopAngle) {
  WheelTurn turn;
  turn.from = std::fmod(currentAngle, 360.0f);
  // fmod keeps the sign: -3618 leaves -18, which becomes 342.
  if (turn.from < 0) turn.from += 360.0f;
  turn.to = static_cast<float>(stopAngle - rotations * 360);
  return turn;
}

float WheelTurn::AngleAt(float t) const {
  if (duration <= 0) return to;
  float k = std::clamp(t / duration, 0.0f, 1.0f);
  return AngleAtProgress(eng::Evaluate(eng::Ease::OutCirc, k));
}

}  // namespace Varnok::LuckyDraw

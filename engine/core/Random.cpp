/*
 * Maps 32-bit draws onto integer and float ranges.
 */
#include "engine/core/Random.h"

namespace eng {

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened first, since INT_MIN to INT_MAX overflows an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // Rejection sampling keeps every value equally likely.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

// 24 bits fit a float exactly, and the largest, 16777215, divides to 1.
float Random::Value01() { return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value01(); }

}  // namespace eng

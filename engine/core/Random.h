// The one seedable random source. The ranges are computed here rather than with the standard
// distributions so that a seed draws the same numbers on every compiler and platform.
#pragma once
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed) {
    seed_ = seed;
    gen_.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
  }
  uint64_t seed() const { return seed_; }
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  float Value01();
  uint32_t NextU32() { return static_cast<uint32_t>(gen_()); }

 private:
  uint64_t seed_ = 1;
  std::mt19937 gen_;
};

}  // namespace eng

// Contrast as the look of the game measures it: the relative luminance of an sRGB colour and the
// ratio between two of them (1 to 21), for tests that check text and digits stand out.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace testing_support {

// The relative luminance of a colour whose channels run from 0 to 1.
inline double RelativeLuminance(double r, double g, double b) {
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

// The same for a colour packed as 0xRRGGBB.
inline double RelativeLuminance(uint32_t rgb) {
  return RelativeLuminance(((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

// The contrast ratio of two relative luminances.
inline double ContrastRatio(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

}  // namespace testing_support

// Checks that two pictures are the same, pixel for pixel, or that at most the optional third
// argument's count of pixels differ; otherwise prints how many differ and the rectangle they lie in.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/image/Image.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const long allowed = argc == 4 ? std::atol(argv[3]) : 0;
  eng::Bitmap a, b;
  std::string error;
  if (!eng::LoadImage(argv[1], a, error) || !eng::LoadImage(argv[2], b, error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  if (a.width != b.width || a.height != b.height) {
    std::printf("%s is %d x %d, %s %d x %d\n", argv[1], a.width, a.height, argv[2], b.width, b.height);
    return 1;
  }
  long differing = 0;
  int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const size_t at = (static_cast<size_t>(y) * a.width + x) * 4;
      if (std::memcmp(a.pixels.data() + at, b.pixels.data() + at, 3) == 0) continue;
      ++differing;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  if (differing <= allowed) return 0;
  std::printf("%s and %s: %ld pixels differ, from (%d, %d) to (%d, %d)\n", argv[1], argv[2], differing, x0, y0,
              x1, y1);
  return 1;
}

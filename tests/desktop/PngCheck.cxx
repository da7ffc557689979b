// Checks that a screenshot is a real picture: the expected portrait size, and more than a flat
// colour (some pixels clearly differ from the background in the corner). An optional second
// argument is the width the picture must have.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/image/Image.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  eng::Bitmap img;
  std::string error;
  if (!eng::LoadImage(argv[1], img, error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  if (argc == 3 && img.width != std::atoi(argv[2])) {
    std::printf("the picture is %d pixels wide, not %s\n", img.width, argv[2]);
    return 1;
  }
  if (img.width * 16 != img.height * 9) {
    std::printf("the picture is %d x %d, not 9:16\n", img.width, img.height);
    return 1;
  }
  const uint8_t* bg = img.pixels.data();
  long differing = 0, total = static_cast<long>(img.width) * img.height;
  for (long i = 0; i < total; ++i) {
    const uint8_t* p = img.pixels.data() + i * 4;
    if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 60) ++differing;
  }
  std::printf("%s: %d x %d, %ld of %ld pixels differ from the background\n", argv[1], img.width, img.height,
              differing, total);
  return differing > total / 50 ? 0 : 1;
}

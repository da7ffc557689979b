// Checks a screenshot of a clipped list: the rows just outside the viewport's top and bottom
// edges show nothing but the screen's background (nothing leaks past the mask: no panel, text or
// 3D model), while the rows just inside both edges show the list's content.
// Usage: fernlock_clip_check FILE LEFT TOP RIGHT BOTTOM (the viewport, picture pixels from the
// top left).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/image/Image.h"

namespace {

const uint8_t* At(const eng::Bitmap& img, int x, int y) { return img.pixels.data() + (static_cast<size_t>(y) * img.width + x) * 4; }

int Diff(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// How many pixels of row y, between the columns, differ from the background beside the list.
int Differing(const eng::Bitmap& img, int y, int left, int right) {
  const uint8_t* bg = At(img, 4, y);
  int n = 0;
  for (int x = left; x < right; ++x) n += Diff(At(img, x, y), bg) > 24;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  eng::Bitmap img;
  std::string error;
  if (!eng::LoadImage(argv[1], img, error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  int left = std::atoi(argv[2]), top = std::atoi(argv[3]), right = std::atoi(argv[4]), bottom = std::atoi(argv[5]);
  if (left < 8 || right > img.width || top < 3 || bottom + 3 > img.height) {
    std::printf("the viewport does not fit the %d x %d picture\n", img.width, img.height);
    return 2;
  }
  int above = Differing(img, top - 3, left, right), below = Differing(img, bottom + 2, left, right);
  int insideTop = Differing(img, top + 2, left, right), insideBottom = Differing(img, bottom - 3, left, right);
  std::printf("%s: outside the edges %d and %d pixels differ from the background, inside %d and %d\n", argv[1],
              above, below, insideTop, insideBottom);
  if (above || below) return 1;
  return insideTop > 0 && insideBottom > 0 ? 0 : 1;
}

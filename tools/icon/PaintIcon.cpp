// Paints the game's application icon at the sizes desktops ask for: a rounded tile of sky with
// a grass block on which a red flag is planted, the board's "1" beside it. Every shape is a
// signed distance, so edges are anti-aliased at any size without supersampling.
// Usage: fernlock_icon OUTPUT_FOLDER         (writes OUTPUT_FOLDER/<N>x<N>/apps/fernlock.png)
//        fernlock_icon --web OUTPUT_FOLDER   (the web app's icons: icon-<N>.png at 192 and 512, and
//                                             icon-maskable-512.png, whose sky fills the square and
//                                             whose picture keeps inside the middle four fifths,
//                                             which a phone's mask of any shape leaves whole)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/image/Image.h"

namespace {

struct Colour {
  float r, g, b, a = 1;
};

Colour Hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, 1};
}

Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Distances in icon units (the icon spans 0..1, y up); negative inside.
float Box(float x, float y, float cx, float cy, float hw, float hh, float radius) {
  float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Disc(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

// The flag's cloth: a triangle with gently rounded corners.
float Cloth(float x, float y) {
  const float ax = 0.5f, ay = 0.74f, bx = 0.5f, by = 0.52f, cx = 0.76f, cy = 0.64f;
  auto edge = [&](float x0, float y0, float x1, float y1) {
    float nx = y1 - y0, ny = x0 - x1, len = std::hypot(nx, ny);
    return ((x - x0) * nx + (y - y0) * ny) / len;
  };
  float d = std::max({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
  return d - 0.012f;
}

Colour Shade(float x, float y, float pixel, bool maskable) {
  // Coverage of a shape from its distance: one pixel of smooth edge.
  auto cover = [pixel](float d) { return std::clamp(0.5f - d / pixel, 0.0f, 1.0f); };
  Colour out{0, 0, 0, 0};
  auto over = [&out](Colour c, float a) {
    a *= c.a;
    float oa = a + out.a * (1 - a);
    if (oa <= 0) return;
    out.r = (c.r * a + out.r * out.a * (1 - a)) / oa;
    out.g = (c.g * a + out.g * out.a * (1 - a)) / oa;
    out.b = (c.b * a + out.b * out.a * (1 - a)) / oa;
    out.a = oa;
  };
  if (maskable) {
    // Sky to every edge, and the picture drawn four fifths of its size in the middle.
    over(Mix(Hex(0xCDEBFA), Hex(0x7EC8F2), y), 1);
    const float k = 0.8f;
    x = (x - 0.5f) / k + 0.5f;
    y = (y - 0.5f) / k + 0.5f;
    pixel /= k;
  }
  // The tile of sky, lighter towards the horizon.
  over(Mix(Hex(0xCDEBFA), Hex(0x7EC8F2), y), cover(Box(x, y, 0.5f, 0.5f, 0.46f, 0.46f, 0.2f)));
  // The sun.
  over(Hex(0xFFE38A), cover(Disc(x, y, 0.24f, 0.76f, 0.085f)));
  // The grass block: a darker front face under a lighter top.
  over(Hex(0x6FAE4E), cover(Box(x, y, 0.5f, 0.27f, 0.34f, 0.13f, 0.06f)));
  over(Hex(0xA8DE86), cover(Box(x, y, 0.5f, 0.35f, 0.34f, 0.08f, 0.05f)));
  over(Hex(0x9AD677), cover(Box(x, y, 0.5f, 0.35f, 0.17f, 0.08f, 0.0f)) * 0.5f);
  // The flag: pole, cloth and a gold knob.
  over(Hex(0x7A4E2A), cover(Segment(x, y, 0.5f, 0.36f, 0.5f, 0.76f, 0.018f)));
  over(Hex(0xD8343C), cover(Cloth(x, y)));
  over(Hex(0xFFC93C), cover(Disc(x, y, 0.5f, 0.78f, 0.03f)));
  // The board's "1" on the block's top face, in its digit blue.
  Colour one = Hex(0x1748B8);
  float d1 = std::min({Segment(x, y, 0.27f, 0.31f, 0.27f, 0.4f, 0.018f), Segment(x, y, 0.27f, 0.4f, 0.245f, 0.38f, 0.016f),
                       Segment(x, y, 0.245f, 0.31f, 0.295f, 0.31f, 0.014f)});
  over(Hex(0xFFFDF4), cover(d1 - 0.012f));
  over(one, cover(d1));
  return out;
}

bool Paint(int size, const std::filesystem::path& file, bool maskable = false) {
  eng::Bitmap img;
  img.width = img.height = size;
  img.pixels.assign(static_cast<size_t>(size) * size * 4, 0);
  float pixel = 1.0f / static_cast<float>(size);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float x = (static_cast<float>(px) + 0.5f) * pixel, y = 1 - (static_cast<float>(py) + 0.5f) * pixel;
      Colour c = Shade(x, y, pixel, maskable);
      uint8_t* p = &img.pixels[(static_cast<size_t>(py) * size + px) * 4];
      p[0] = static_cast<uint8_t>(std::lround(255 * c.r));
      p[1] = static_cast<uint8_t>(std::lround(255 * c.g));
      p[2] = static_cast<uint8_t>(std::lround(255 * c.b));
      p[3] = static_cast<uint8_t>(std::lround(255 * c.a));
    }
  std::filesystem::create_directories(file.parent_path());
  std::string error;
  if (!eng::WritePng(file.string(), img, error)) {
    std::fprintf(stderr, "%s: %s\n", file.string().c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool web = argc == 3 && std::string(argv[1]) == "--web";
  if (argc != 2 && !web) {
    std::fprintf(stderr, "usage: fernlock_icon [--web] OUTPUT_FOLDER\n");
    return 2;
  }
  bool ok = true;
  if (web) {
    const std::filesystem::path dir = argv[2];
    for (int size : {192, 512}) ok = Paint(size, dir / ("icon-" + std::to_string(size) + ".png")) && ok;
    ok = Paint(512, dir / "icon-maskable-512.png", true) && ok;
    return ok ? 0 : 1;
  }
  for (int size : {16, 32, 48, 64, 128, 256, 512}) {
    std::string dir = std::to_string(size) + "x" + std::to_string(size);
    ok = Paint(size, std::filesystem::path(argv[1]) / dir / "apps" / "fernlock.png") && ok;
  }
  return ok ? 0 : 1;
}

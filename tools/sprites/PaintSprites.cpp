// Paints the game's small pictures into the generated catalogue: the HUD's flag-slot pictures
// of the hand items and the prize pictures of the reward pop-up. Shapes are filled with 4 x 4
// supersampling so that their edges are smooth. Usage: fernlock_sprites OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/image/Image.h"

namespace {

struct RGBA {
  float r, g, b, a;
};

class Canvas {
 public:
  explicit Canvas(int size) : n_(size) {
    img_.width = img_.height = size;
    img_.pixels.assign(static_cast<size_t>(size * size * 4), 0);
  }
  // Fills the points (x, y in 0..1, y up) for which `inside` holds.
  void Fill(const std::function<bool(float, float)>& inside, RGBA c) {
    for (int py = 0; py < n_; ++py)
      for (int px = 0; px < n_; ++px) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) {
            float x = (px + (sx + 0.5f) / 4) / n_, y = 1 - (py + (sy + 0.5f) / 4) / n_;
            hits += inside(x, y) ? 1 : 0;
          }
        if (!hits) continue;
        float cover = hits / 16.0f * c.a;
        uint8_t* p = &img_.pixels[static_cast<size_t>((py * n_ + px) * 4)];
        float da = p[3] / 255.0f, oa = cover + da * (1 - cover);
        auto mix = [&](int i, float v) {
          float d = p[i] / 255.0f;
          p[i] = static_cast<uint8_t>(std::lround(255 * (oa > 0 ? (v * cover + d * da * (1 - cover)) / oa : 0)));
        };
        mix(0, c.r);
        mix(1, c.g);
        mix(2, c.b);
        p[3] = static_cast<uint8_t>(std::lround(255 * oa));
      }
  }
  void Rect(float x0, float y0, float x1, float y1, RGBA c) {
    Fill([=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }, c);
  }
  void Circle(float cx, float cy, float r, RGBA c) {
    Fill([=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c);
  }
  void Triangle(float ax, float ay, float bx, float by, float cx, float cy, RGBA c) {
    Fill(
        [=](float x, float y) {
          auto side = [](float x0, float y0, float x1, float y1, float x, float y) {
            return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
          };
          float d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
          bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
          return !(neg && pos);
        },
        c);
  }
  bool Save(const std::string& path) const {
    std::string error;
    if (!eng::WritePng(path, img_, error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      return false;
    }
    return true;
  }

 private:
  int n_;
  eng::Bitmap img_;
};

constexpr RGBA kPole{0.55f, 0.38f, 0.22f, 1}, kGold{1, 0.8f, 0.2f, 1}, kWhite{1, 1, 1, 1};

void Flag(Canvas& c, RGBA cloth) {
  c.Rect(0.26f, 0.08f, 0.33f, 0.9f, kPole);
  c.Circle(0.295f, 0.9f, 0.055f, kGold);
  c.Triangle(0.33f, 0.86f, 0.33f, 0.46f, 0.86f, 0.66f, cloth);
  c.Rect(0.16f, 0.05f, 0.44f, 0.1f, {0.35f, 0.35f, 0.38f, 1});
}

void Lollipop(Canvas& c) {
  c.Rect(0.47f, 0.06f, 0.53f, 0.55f, kWhite);
  c.Circle(0.5f, 0.68f, 0.26f, {0.95f, 0.35f, 0.55f, 1});
  c.Circle(0.5f, 0.68f, 0.17f, {1, 0.75f, 0.85f, 1});
  c.Circle(0.5f, 0.68f, 0.08f, {0.95f, 0.35f, 0.55f, 1});
}

void Carrot(Canvas& c) {
  c.Triangle(0.5f, 0.06f, 0.3f, 0.7f, 0.7f, 0.7f, {1, 0.55f, 0.15f, 1});
  c.Triangle(0.5f, 0.68f, 0.38f, 0.95f, 0.5f, 0.95f, {0.3f, 0.7f, 0.25f, 1});
  c.Triangle(0.5f, 0.68f, 0.62f, 0.95f, 0.5f, 0.95f, {0.35f, 0.8f, 0.3f, 1});
}

void Sword(Canvas& c) {
  c.Triangle(0.44f, 0.36f, 0.56f, 0.36f, 0.5f, 0.96f, {0.85f, 0.88f, 0.92f, 1});
  c.Rect(0.3f, 0.3f, 0.7f, 0.36f, kGold);
  c.Rect(0.46f, 0.1f, 0.54f, 0.3f, {0.45f, 0.28f, 0.15f, 1});
  c.Circle(0.5f, 0.08f, 0.05f, kGold);
}

void Coin(Canvas& c) {
  c.Circle(0.5f, 0.5f, 0.44f, {0.85f, 0.6f, 0.1f, 1});
  c.Circle(0.5f, 0.5f, 0.36f, kGold);
  c.Rect(0.44f, 0.3f, 0.56f, 0.7f, {0.85f, 0.6f, 0.1f, 1});
}

void Fragment(Canvas& c) {
  c.Triangle(0.5f, 0.95f, 0.2f, 0.55f, 0.8f, 0.55f, {0.7f, 0.5f, 1, 1});
  c.Triangle(0.5f, 0.05f, 0.2f, 0.55f, 0.8f, 0.55f, {0.5f, 0.3f, 0.85f, 1});
  c.Triangle(0.5f, 0.85f, 0.38f, 0.6f, 0.5f, 0.6f, {0.9f, 0.85f, 1, 0.8f});
}

// The knob of an on/off switch: a round button with a soft shadow below it and a light rim; the
// "off" knob is a shade greyer.
void Knob(Canvas& c, RGBA face) {
  c.Circle(0.5f, 0.46f, 0.45f, {0, 0, 0, 0.22f});
  c.Circle(0.5f, 0.52f, 0.42f, {0.82f, 0.84f, 0.87f, 1});
  c.Circle(0.5f, 0.53f, 0.39f, face);
  c.Circle(0.46f, 0.62f, 0.22f, {1, 1, 1, 0.35f});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fernlock_sprites OUTPUT_FOLDER\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  struct Item {
    const char* name;
    std::function<void(Canvas&)> paint;
  } items[] = {
      {"tool_flag_red", [](Canvas& c) { Flag(c, {0.9f, 0.2f, 0.2f, 1}); }},
      {"tool_flag_blue", [](Canvas& c) { Flag(c, {0.2f, 0.45f, 0.95f, 1}); }},
      {"tool_lollipop", Lollipop},
      {"tool_carrot", Carrot},
      {"tool_sword", Sword},
      {"dil_jb 1", Coin},
      {"dl_sp", Fragment},
      {"dil_kdlsn", [](Canvas& c) { Knob(c, {1, 1, 1, 1}); }},
      {"dil_hdanh", [](Canvas& c) { Knob(c, {0.9f, 0.91f, 0.93f, 1}); }},
  };
  bool ok = true;
  for (auto& it : items) {
    Canvas c(128);
    it.paint(c);
    ok = c.Save((std::filesystem::path(argv[1]) / (std::string(it.name) + ".png")).string()) && ok;
  }
  return ok ? 0 : 1;
}

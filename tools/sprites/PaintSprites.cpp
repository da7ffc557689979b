// Paints the game's small pictures into the generated catalogue: the HUD's flag-slot pictures
// of the hand items, the prize pictures of the reward pop-up, the outfit shop's slot pictures and
// wear-button faces (nine-sliced, with their borders in a .json beside the .png), the board's
// digits and the tiles' surface textures. Shapes are filled with 4 x 4 supersampling and strokes
// are drawn by their distance, so that every edge is smooth. Usage: fernlock_sprites OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>
#include <string>

#include "engine/image/Image.h"
#include "game/core/Consts.h"

namespace {

struct RGBA {
  float r, g, b, a;
};

float SegmentDistance(float x, float y, std::pair<float, float> a, std::pair<float, float> b) {
  float dx = b.first - a.first, dy = b.second - a.second;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? std::clamp(((x - a.first) * dx + (y - a.second) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  float ex = a.first + t * dx - x, ey = a.second + t * dy - y;
  return std::sqrt(ex * ex + ey * ey);
}

class Canvas {
 public:
  explicit Canvas(int size) : Canvas(size, size) {}
  Canvas(int width, int height) : w_(width), h_(height) {
    img_.width = width;
    img_.height = height;
    img_.pixels.assign(static_cast<size_t>(width * height * 4), 0);
  }
  // Fills the points (x, y in 0..1, y up) for which `inside` holds.
  void Fill(const std::function<bool(float, float)>& inside, RGBA c) {
    for (int py = 0; py < h_; ++py)
      for (int px = 0; px < w_; ++px) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) {
            float x = (px + (sx + 0.5f) / 4) / w_, y = 1 - (py + (sy + 0.5f) / 4) / h_;
            hits += inside(x, y) ? 1 : 0;
          }
        if (!hits) continue;
        float cover = hits / 16.0f * c.a;
        uint8_t* p = &img_.pixels[static_cast<size_t>((py * w_ + px) * 4)];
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
  // Whether (x, y) in 0..1 lies in the rectangle x0..y1 with corners rounded by `r` pixels
  // (pixels, so that corners stay round on a non-square canvas).
  bool InRoundRect(float x, float y, float x0, float y0, float x1, float y1, float r) const {
    float W = static_cast<float>(w_), H = static_cast<float>(h_);
    float px = x * W, py = y * H;
    if (px < x0 * W || px > x1 * W || py < y0 * H || py > y1 * H) return false;
    float qx = std::max(std::max(x0 * W + r - px, px - (x1 * W - r)), 0.0f);
    float qy = std::max(std::max(y0 * H + r - py, py - (y1 * H - r)), 0.0f);
    return qx * qx + qy * qy <= r * r;
  }
  void RoundRect(float x0, float y0, float x1, float y1, float r, RGBA c) {
    Fill([=, this](float x, float y) { return InRoundRect(x, y, x0, y0, x1, y1, r); }, c);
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
  // Strokes of half-width `w` along polylines (x, y in 0..1, y up) with round ends, inside a
  // light outline `outline` wide; coverage falls off over one pixel.
  void Strokes(const std::vector<std::vector<std::pair<float, float>>>& lines, float w, float outline, RGBA fill,
               RGBA rim) {
    for (int py = 0; py < h_; ++py)
      for (int px = 0; px < w_; ++px) {
        float x = (px + 0.5f) / w_, y = 1 - (py + 0.5f) / h_;
        float d = 1e9f;
        for (const auto& l : lines)
          for (size_t i = 0; i + 1 < l.size(); ++i) d = std::min(d, SegmentDistance(x, y, l[i], l[i + 1]));
        float pxSize = 1.0f / std::max(w_, h_);
        float aRim = std::clamp((w + outline - d) / pxSize + 0.5f, 0.0f, 1.0f);
        float aFill = std::clamp((w - d) / pxSize + 0.5f, 0.0f, 1.0f);
        uint8_t* p = &img_.pixels[static_cast<size_t>((py * w_ + px) * 4)];
        if (aRim <= 0) {
          // Clear pixels take the rim's colour, so that filtering never blends in black.
          if (p[3] == 0) p[0] = static_cast<uint8_t>(255 * rim.r), p[1] = static_cast<uint8_t>(255 * rim.g),
                         p[2] = static_cast<uint8_t>(255 * rim.b);
          continue;
        }
        float k = aFill / aRim;
        // The stroke's colour laid over what is already painted.
        RGBA c{rim.r + (fill.r - rim.r) * k, rim.g + (fill.g - rim.g) * k, rim.b + (fill.b - rim.b) * k,
               aRim * (rim.a + (fill.a - rim.a) * k)};
        float da = p[3] / 255.0f, oa = c.a + da * (1 - c.a);
        auto mix = [&](int i, float v) {
          float under = p[i] / 255.0f;
          p[i] = static_cast<uint8_t>(std::lround(255 * (oa > 0 ? (v * c.a + under * da * (1 - c.a)) / oa : 0)));
        };
        mix(0, c.r);
        mix(1, c.g);
        mix(2, c.b);
        p[3] = static_cast<uint8_t>(std::lround(255 * oa));
      }
  }
  // Multiplies the picture's grey level at a point by `k` (for surface textures).
  void Shade(float x, float y, float radius, float k) {
    Fill([=](float fx, float fy) { return (fx - x) * (fx - x) + (fy - y) * (fy - y) <= radius * radius; },
         {k, k, k, 1});
  }
  void Clear(RGBA c) {
    for (size_t i = 0; i < img_.pixels.size(); i += 4) {
      img_.pixels[i] = static_cast<uint8_t>(255 * c.r);
      img_.pixels[i + 1] = static_cast<uint8_t>(255 * c.g);
      img_.pixels[i + 2] = static_cast<uint8_t>(255 * c.b);
      img_.pixels[i + 3] = static_cast<uint8_t>(255 * c.a);
    }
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
  int w_, h_;
  eng::Bitmap img_;
};

constexpr RGBA kPole{0.55f, 0.38f, 0.22f, 1}, kGold{1, 0.8f, 0.2f, 1}, kWhite{1, 1, 1, 1};

// The flag hand items as their models look (tools/make_character_assets.py): a wooden pole with
// a gold knob and a rectangular cloth with a white stripe across its middle, so that the HUD's
// icon and the dragged picture show the flag that is then planted.
void Flag(Canvas& c, RGBA cloth) {
  constexpr RGBA kFlagPole{0.62f, 0.44f, 0.26f, 1};
  c.RoundRect(0.27f, 0.06f, 0.34f, 0.88f, 4, kFlagPole);
  c.Circle(0.305f, 0.9f, 0.06f, kGold);
  c.RoundRect(0.34f, 0.5f, 0.9f, 0.86f, 4, cloth);
  c.Rect(0.34f, 0.64f, 0.9f, 0.72f, kWhite);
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

// ---- the outfit shop ----

constexpr RGBA kInk{0.1f, 0.14f, 0.2f, 1};

// The slot pictures: a round badge with the slot's item drawn on it.
void Badge(Canvas& c, RGBA ring) {
  c.Circle(0.5f, 0.5f, 0.48f, {ring.r * 0.7f, ring.g * 0.7f, ring.b * 0.7f, 1});
  c.Circle(0.5f, 0.52f, 0.44f, ring);
  c.Circle(0.5f, 0.52f, 0.37f, {1, 0.98f, 0.93f, 1});
}

void SkinBadge(Canvas& c) {  // a paint drop: the animal's coat
  Badge(c, {0.3f, 0.7f, 0.45f, 1});
  c.Circle(0.5f, 0.43f, 0.17f, {0.35f, 0.62f, 0.95f, 1});
  c.Triangle(0.34f, 0.47f, 0.66f, 0.47f, 0.5f, 0.78f, {0.35f, 0.62f, 0.95f, 1});
  c.Circle(0.44f, 0.4f, 0.05f, {0.85f, 0.93f, 1, 1});
}

void FaceBadge(Canvas& c) {  // a smiling face
  Badge(c, {0.98f, 0.62f, 0.2f, 1});
  c.Circle(0.5f, 0.52f, 0.25f, {1, 0.82f, 0.3f, 1});
  c.Circle(0.41f, 0.58f, 0.04f, kInk);
  c.Circle(0.59f, 0.58f, 0.04f, kInk);
  c.Fill([](float x, float y) {
    float dx = x - 0.5f, dy = y - 0.5f;
    float d = std::sqrt(dx * dx + dy * dy);
    return dy < -0.02f && d > 0.1f && d < 0.145f;
  }, kInk);
}

void HandBadge(Canvas& c) {  // the flag the character holds
  Badge(c, {0.86f, 0.3f, 0.28f, 1});
  c.Rect(0.37f, 0.26f, 0.42f, 0.76f, kPole);
  c.Triangle(0.42f, 0.75f, 0.42f, 0.5f, 0.7f, 0.625f, {0.9f, 0.2f, 0.2f, 1});
  c.Circle(0.395f, 0.77f, 0.035f, kGold);
}

void NeckBadge(Canvas& c) {  // a bow tie
  Badge(c, {0.55f, 0.35f, 0.85f, 1});
  RGBA tie{0.6f, 0.25f, 0.8f, 1};
  c.Triangle(0.5f, 0.52f, 0.25f, 0.68f, 0.25f, 0.36f, tie);
  c.Triangle(0.5f, 0.52f, 0.75f, 0.68f, 0.75f, 0.36f, tie);
  c.Circle(0.5f, 0.52f, 0.07f, {0.45f, 0.15f, 0.62f, 1});
}

void HeadBadge(Canvas& c) {  // a party hat with a pompom
  Badge(c, {0.25f, 0.52f, 0.86f, 1});
  c.Triangle(0.3f, 0.3f, 0.7f, 0.3f, 0.5f, 0.74f, {0.95f, 0.35f, 0.65f, 1});
  c.Rect(0.3f, 0.27f, 0.7f, 0.33f, {1, 0.85f, 0.3f, 1});
  c.Circle(0.5f, 0.76f, 0.06f, {1, 0.85f, 0.3f, 1});
  c.Circle(0.45f, 0.46f, 0.035f, {1, 1, 1, 0.9f});
  c.Circle(0.56f, 0.57f, 0.03f, {1, 1, 1, 0.9f});
}

// A wear-button face: a pill with a darker lower lip and a soft top shine; nine-sliced.
void Pill(Canvas& c, RGBA face) {
  RGBA lip{face.r * 0.68f, face.g * 0.68f, face.b * 0.68f, 1};
  c.RoundRect(0.0f, 0.0f, 1.0f, 0.94f, 44, lip);
  c.RoundRect(0.0f, 0.1f, 1.0f, 1.0f, 44, face);
  c.RoundRect(0.06f, 0.62f, 0.94f, 0.9f, 20, {1, 1, 1, 0.18f});
}

// The video icon of a button that asks for a rewarded video: a white camera body and lens.
void Video(Canvas& c) {
  c.RoundRect(0.08f, 0.24f, 0.7f, 0.76f, 16, kWhite);
  c.Triangle(0.66f, 0.5f, 0.94f, 0.72f, 0.94f, 0.28f, kWhite);
  c.Triangle(0.3f, 0.36f, 0.3f, 0.64f, 0.52f, 0.5f, {0.77f, 0.34f, 0.04f, 1});
}

// The card behind a list entry: a white rounded rectangle, tinted by the image's colour.
void Card(Canvas& c) { c.RoundRect(0, 0, 1, 1, 30, kWhite); }

// The selection frame around a list entry: a gold rounded outline with a soft glow inside;
// nine-sliced so that it fits any card.
void SelectedFrame(Canvas& c) {
  auto ring = [&c](float in, float outR, float inR) {
    return [&c, in, outR, inR](float x, float y) {
      return c.InRoundRect(x, y, 0, 0, 1, 1, outR) && !c.InRoundRect(x, y, in, in, 1 - in, 1 - in, inR);
    };
  };
  c.Fill(ring(0.11f, 30, 20), {1, 0.86f, 0.4f, 0.35f});  // the glow just inside
  c.Fill(ring(0.055f, 30, 25), {1, 0.79f, 0.24f, 1});
}


// ---- the UI skin: nine-slice panels and buttons, and the icon set (white, tinted by the image) ----

// A panel: the palette's dark slate at 92 % with a 2 px light rim, 24 px corners at 1080 x 1920.
void Panel(Canvas& c) {
  const float px = 1.0f / 96;
  c.Fill([&c, px](float x, float y) {
    return c.InRoundRect(x, y, 0, 0, 1, 1, 24) && !c.InRoundRect(x, y, 2 * px, 2 * px, 1 - 2 * px, 1 - 2 * px, 22);
  }, {1, 1, 1, 0.15f});
  c.RoundRect(2 * px, 2 * px, 1 - 2 * px, 1 - 2 * px, 22, {0x24 / 255.0f, 0x34 / 255.0f, 0x47 / 255.0f, 0.92f});
}

// A dialog's panel: the same slate, rim and corners, but opaque. A dialog sits over a dimmed
// screen, and at 92 % the texts and buttons beneath showed through it as ghost lines.
void DialogPanel(Canvas& c) {
  const float px = 1.0f / 96;
  c.Fill([&c, px](float x, float y) {
    return c.InRoundRect(x, y, 0, 0, 1, 1, 24) && !c.InRoundRect(x, y, 2 * px, 2 * px, 1 - 2 * px, 1 - 2 * px, 22);
  }, {0x45 / 255.0f, 0x52 / 255.0f, 0x63 / 255.0f, 1});  // the 15 % white rim, laid over the slate
  c.RoundRect(2 * px, 2 * px, 1 - 2 * px, 1 - 2 * px, 22, {0x24 / 255.0f, 0x34 / 255.0f, 0x47 / 255.0f, 1});
}

// A dialog's title band in white (the image's colour tints it): the panel's rounded top corners,
// square below where the panel's body goes on.
void Band(Canvas& c) {
  c.Fill([&c](float x, float y) { return c.InRoundRect(x, y, 0, 0, 1, 1, 24) || y < 0.5f; }, {1, 1, 1, 1});
}

// The track of an on/off switch: a pill in white (the image's colour tints it green or grey) with
// a soft inner shadow along its top edge, so that it reads as a groove the knob slides in. Its
// borders are half its height, so that nine-sliced to the switch's height its ends are round.
void SwitchTrack(Canvas& c) {
  c.RoundRect(0, 0, 1, 1, 48, {0.8f, 0.8f, 0.8f, 1});
  c.RoundRect(0, 0, 1, 0.94f, 48, {1, 1, 1, 1});
  c.RoundRect(0.03f, 0.08f, 0.97f, 0.8f, 38, {1, 1, 1, 0.35f});
}

// A round button face in white (the image's colour tints it) with a darker lip below.
void RoundFace(Canvas& c) {
  c.Circle(0.5f, 0.47f, 0.48f, {0.68f, 0.68f, 0.68f, 1});
  c.Circle(0.5f, 0.52f, 0.46f, {1, 1, 1, 1});
  c.Circle(0.44f, 0.64f, 0.26f, {1, 1, 1, 0.25f});
}

// A button face in white (the image's colour tints it): rounded, with a darker lip below that
// makes it read as something to press.
void ButtonFace(Canvas& c) {
  c.RoundRect(0, 0, 1, 0.9f, 34, {0.68f, 0.68f, 0.68f, 1});
  c.RoundRect(0, 0.09f, 1, 1, 34, {1, 1, 1, 1});
}

using Polyline = std::vector<std::pair<float, float>>;
Polyline Arc(float cx, float cy, float rx, float ry, float a0, float a1);

void Gear(Canvas& c) {
  c.Fill([](float x, float y) {
    float dx = x - 0.5f, dy = y - 0.5f, r = std::sqrt(dx * dx + dy * dy);
    float a = std::atan2(dy, dx) * 8 / (2 * 3.14159265f);
    bool tooth = std::fabs(a - std::round(a)) < 0.22f;
    return r > 0.13f && (r < 0.3f || (tooth && r < 0.42f));
  }, kWhite);
}

void Question(Canvas& c) {
  Polyline hook = Arc(0.5f, 0.64f, 0.18f, 0.17f, 160, -60);
  hook.push_back({0.5f, 0.36f});
  c.Strokes({hook}, 0.065f, 0, kWhite, kWhite);
  c.Circle(0.5f, 0.17f, 0.075f, kWhite);
}

void Trophy(Canvas& c) {
  c.Fill([](float x, float y) {  // the cup: a bowl that narrows downwards
    float t = (0.86f - y) / 0.42f;
    return y <= 0.86f && y >= 0.44f && std::fabs(x - 0.5f) < 0.25f * std::sqrt(std::max(0.0f, 1 - t * t * 0.8f));
  }, kWhite);
  c.Strokes({Arc(0.25f, 0.7f, 0.1f, 0.11f, 90, 270), Arc(0.75f, 0.7f, 0.1f, 0.11f, 90, -90)}, 0.035f, 0, kWhite,
            kWhite);
  c.Rect(0.45f, 0.26f, 0.55f, 0.46f, kWhite);
  c.RoundRect(0.3f, 0.12f, 0.7f, 0.26f, 8, kWhite);
}

void Checklist(Canvas& c) {
  for (int i = 0; i < 3; ++i) {
    float y = 0.74f - i * 0.24f;
    c.Strokes({{{0.16f, y}, {0.23f, y - 0.07f}, {0.36f, y + 0.08f}}}, 0.04f, 0, kWhite, kWhite);
    c.Strokes({{{0.48f, y}, {0.84f, y}}}, 0.045f, 0, kWhite, kWhite);
  }
}

void Wheel(Canvas& c) {
  c.Strokes({Arc(0.5f, 0.5f, 0.36f, 0.36f, 0, 360)}, 0.055f, 0, kWhite, kWhite);
  std::vector<Polyline> spokes;
  for (int i = 0; i < 4; ++i) {
    float a = i * 3.14159265f / 4;
    spokes.push_back({{0.5f - 0.34f * std::cos(a), 0.5f - 0.34f * std::sin(a)},
                      {0.5f + 0.34f * std::cos(a), 0.5f + 0.34f * std::sin(a)}});
  }
  c.Strokes(spokes, 0.025f, 0, kWhite, kWhite);
  c.Circle(0.5f, 0.5f, 0.1f, kWhite);
  c.Triangle(0.42f, 0.98f, 0.58f, 0.98f, 0.5f, 0.82f, kWhite);  // the pointer
}

void Bag(Canvas& c) {
  c.RoundRect(0.17f, 0.1f, 0.83f, 0.66f, 14, kWhite);
  c.Strokes({Arc(0.5f, 0.66f, 0.17f, 0.2f, 180, 0)}, 0.045f, 0, kWhite, kWhite);
}

// Sharing: three round nodes joined by two strokes, the middle one on the left.
void ShareNodes(Canvas& c) {
  c.Strokes({{{0.7f, 0.76f}, {0.3f, 0.5f}, {0.7f, 0.24f}}}, 0.045f, 0, kWhite, kWhite);
  c.Circle(0.7f, 0.76f, 0.14f, kWhite);
  c.Circle(0.3f, 0.5f, 0.14f, kWhite);
  c.Circle(0.7f, 0.24f, 0.14f, kWhite);
}

void Close(Canvas& c) {  // a cross of two rounded bars
  c.Strokes({{{0.24f, 0.24f}, {0.76f, 0.76f}}, {{0.24f, 0.76f}, {0.76f, 0.24f}}}, 0.075f, 0, kWhite, kWhite);
}

void Pause(Canvas& c) {
  c.RoundRect(0.26f, 0.18f, 0.43f, 0.82f, 8, kWhite);
  c.RoundRect(0.57f, 0.18f, 0.74f, 0.82f, 8, kWhite);
}

// An arrow pointing up (turned by its node for the other directions): a round-ended shaft and head.
void Arrow(Canvas& c) {
  c.Strokes({{{0.5f, 0.14f}, {0.5f, 0.84f}}, {{0.22f, 0.56f}, {0.5f, 0.84f}, {0.78f, 0.56f}}}, 0.075f, 0, kWhite, kWhite);
}

// A chevron pointing down: a dropdown's opener.
void Chevron(Canvas& c) {
  c.Strokes({{{0.2f, 0.64f}, {0.5f, 0.34f}, {0.8f, 0.64f}}}, 0.08f, 0, kWhite, kWhite);
}

// A tick: what is done.
void Check(Canvas& c) {
  c.Strokes({{{0.18f, 0.52f}, {0.42f, 0.28f}, {0.84f, 0.74f}}}, 0.08f, 0, kWhite, kWhite);
}

// A rounded play triangle.
void Play(Canvas& c) {
  c.Strokes({{{0.34f, 0.26f}, {0.34f, 0.74f}, {0.74f, 0.5f}, {0.34f, 0.26f}}}, 0.05f, 0, kWhite, kWhite);
  c.Triangle(0.34f, 0.26f, 0.34f, 0.74f, 0.74f, 0.5f, kWhite);
}

// The wheel's pointer: a red drop pointing down, with a darker rim, a shine and a gold pin.
void Pointer(Canvas& c) {
  RGBA rim{0.55f, 0.08f, 0.1f, 1}, face{0.86f, 0.2f, 0.22f, 1};
  c.Circle(0.5f, 0.64f, 0.3f, rim);
  c.Triangle(0.23f, 0.56f, 0.77f, 0.56f, 0.5f, 0.04f, rim);
  c.Circle(0.5f, 0.64f, 0.25f, face);
  c.Triangle(0.28f, 0.58f, 0.72f, 0.58f, 0.5f, 0.12f, face);
  c.Circle(0.42f, 0.74f, 0.07f, {1, 0.6f, 0.6f, 1});
  c.Circle(0.5f, 0.64f, 0.09f, kGold);
}

// A level of the HUD's progress row: a white ball (tinted by the layout) with a darker rim, a
// faint shade on its lower side and a small shine, so it reads as round at any size.
void Ball(Canvas& c) {
  c.Circle(0.5f, 0.5f, 0.47f, {0.72f, 0.74f, 0.78f, 1});
  c.Circle(0.5f, 0.5f, 0.41f, {0.9f, 0.91f, 0.93f, 1});
  c.Circle(0.5f, 0.53f, 0.38f, kWhite);
  c.Circle(0.37f, 0.68f, 0.08f, {1, 1, 1, 1});
}

// ---- the board's digits: rounded bold figures drawn as thick strokes with round ends ----

// An elliptic arc around (cx, cy) from angle a0 to a1 (degrees, counter-clockwise positive).
Polyline Arc(float cx, float cy, float rx, float ry, float a0, float a1) {
  Polyline p;
  const int steps = 40;
  for (int i = 0; i <= steps; ++i) {
    float a = (a0 + (a1 - a0) * i / steps) * 3.14159265f / 180;
    p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return p;
}

Polyline Bezier(std::pair<float, float> a, std::pair<float, float> c, std::pair<float, float> b) {
  Polyline p;
  for (int i = 0; i <= 30; ++i) {
    float t = i / 30.0f, u = 1 - t;
    p.push_back({u * u * a.first + 2 * u * t * c.first + t * t * b.first,
                 u * u * a.second + 2 * u * t * c.second + t * t * b.second});
  }
  return p;
}

// The figure's strokes in its own box (0..1 both ways, y up).
std::vector<Polyline> DigitStrokes(int d) {
  switch (d) {
    case 0: return {Arc(0.5f, 0.5f, 0.5f, 0.5f, 0, 360)};
    case 1: return {{{0.56f, 0}, {0.56f, 1}, {0.18f, 0.74f}}};
    case 2: {
      Polyline top = Arc(0.5f, 0.7f, 0.47f, 0.3f, 165, -25);
      top.push_back({0.02f, 0});
      top.push_back({1, 0});
      return {top};
    }
    case 3: return {Arc(0.5f, 0.745f, 0.44f, 0.255f, 155, -90), Arc(0.5f, 0.265f, 0.5f, 0.265f, 90, -155)};
    case 4: return {{{0.72f, 0}, {0.72f, 1}, {0, 0.3f}, {1, 0.3f}}};
    case 5: {
      Polyline top{{0.92f, 1}, {0.16f, 1}, {0.1f, 0.55f}};
      Polyline bowl = Arc(0.5f, 0.33f, 0.5f, 0.33f, 132, -150);
      top.insert(top.end(), bowl.begin(), bowl.end());
      return {top};
    }
    case 6: return {Arc(0.5f, 0.31f, 0.5f, 0.31f, 0, 360), Bezier({0.0f, 0.31f}, {0.0f, 0.98f}, {0.8f, 1.0f})};
    case 7: return {{{0, 1}, {1, 1}, {0.36f, 0}}};
    case 8: return {Arc(0.5f, 0.765f, 0.41f, 0.235f, 0, 360), Arc(0.5f, 0.27f, 0.5f, 0.27f, 0, 360)};
    default: return {Arc(0.5f, 0.69f, 0.5f, 0.31f, 0, 360), Bezier({1.0f, 0.69f}, {1.0f, 0.02f}, {0.2f, 0.0f})};
  }
}

RGBA Hex(unsigned v) { return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1}; }

// The digit's fill by its danger band (the game's own colours), its light outline, and the thin
// dark rim outside that outline, which keeps the figure's edge on pale sand where a light outline
// hardly shows.
RGBA DigitFill(int d) {
  eng::Color c = d <= 2 ? Varnok::Consts::numGreen : (d <= 5 ? Varnok::Consts::numYellow : Varnok::Consts::numRed);
  return {c.r, c.g, c.b, 1};
}
constexpr RGBA kDigitOutline{1, 1, 1, 1};
constexpr RGBA kDigitRim{0.16f, 0.12f, 0.1f, 0.85f};

// A digit decal lying on a tile: the figure is 60 % of the tile tall, centred, inside a white
// outline (at least 3 : 1 against each band's fill) and a thin dark rim.
void Digit(Canvas& c, int d) {
  const float height = 0.6f, width = 0.36f, stroke = 0.055f, outline = 0.034f, rim = 0.012f;
  std::vector<Polyline> lines = DigitStrokes(d);
  for (auto& l : lines)
    for (auto& [x, y] : l) {
      x = 0.5f + (x - 0.5f) * (width - 2 * stroke);
      y = 0.5f + (y - 0.5f) * (height - 2 * stroke);
    }
  c.Strokes(lines, stroke + outline + rim, 0, kDigitRim, kDigitRim);
  c.Strokes(lines, stroke, outline, DigitFill(d), kDigitOutline);
}

// ---- the help and loading pictures, in the toy-board look of the game ----

bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

void Ellipse(Canvas& c, float cx, float cy, float rx, float ry, RGBA col) {
  c.Fill([=](float x, float y) { return InEllipse(x, y, cx, cy, rx, ry); }, col);
}

// A board tile seen from a little above: a thick rounded block whose front lip is darker than its
// top, with a soft light along the top's far edge. White, so the layout tints it grass or sand.
void PicTile(Canvas& c) {
  c.RoundRect(0.03f, 0.0f, 0.97f, 0.9f, 18, {0.66f, 0.66f, 0.66f, 1});
  c.RoundRect(0.03f, 0.12f, 0.97f, 0.97f, 18, {0.93f, 0.93f, 0.93f, 1});
  c.RoundRect(0.08f, 0.74f, 0.92f, 0.93f, 12, {1, 1, 1, 1});
}

// A rock on its tile: a grey boulder with lighter facets and a soft shadow.
void PicRock(Canvas& c) {
  Ellipse(c, 0.5f, 0.2f, 0.36f, 0.08f, {0, 0, 0, 0.22f});
  Ellipse(c, 0.5f, 0.42f, 0.36f, 0.28f, Hex(0x6E6E76));
  Ellipse(c, 0.47f, 0.47f, 0.31f, 0.24f, Hex(0x8C8C94));
  Ellipse(c, 0.4f, 0.56f, 0.15f, 0.1f, Hex(0xA9A9B1));
  Ellipse(c, 0.36f, 0.6f, 0.06f, 0.04f, Hex(0xC8C8CE));
}

// The dog as the game shows it, from the front: a round tan head with floppy darker ears, a
// cream muzzle, a black nose, eyes with highlights, and its body and feet below, on a soft shadow.
void PicDog(Canvas& c) {
  const RGBA tan = Hex(0xD98C4D), ear = Hex(0x9A5A2C), cream = Hex(0xFBE9CF), ink = Hex(0x1E1A18);
  Ellipse(c, 0.5f, 0.07f, 0.26f, 0.05f, {0, 0, 0, 0.22f});
  Ellipse(c, 0.36f, 0.1f, 0.09f, 0.05f, tan);  // feet
  Ellipse(c, 0.64f, 0.1f, 0.09f, 0.05f, tan);
  Ellipse(c, 0.5f, 0.27f, 0.21f, 0.19f, tan);  // body
  Ellipse(c, 0.5f, 0.25f, 0.12f, 0.13f, cream);
  Ellipse(c, 0.22f, 0.56f, 0.1f, 0.2f, ear);  // ears behind the head
  Ellipse(c, 0.78f, 0.56f, 0.1f, 0.2f, ear);
  Ellipse(c, 0.5f, 0.62f, 0.28f, 0.26f, tan);  // head
  Ellipse(c, 0.5f, 0.5f, 0.16f, 0.11f, cream);  // muzzle
  Ellipse(c, 0.5f, 0.55f, 0.06f, 0.04f, ink);   // nose
  c.Strokes({{{0.44f, 0.46f}, {0.5f, 0.44f}, {0.56f, 0.46f}}}, 0.01f, 0, ink, ink);  // smile
  for (float x : {0.39f, 0.61f}) {
    Ellipse(c, x, 0.67f, 0.045f, 0.055f, ink);
    c.Circle(x + 0.015f, 0.685f, 0.017f, {1, 1, 1, 1});
  }
  Ellipse(c, 0.42f, 0.8f, 0.09f, 0.04f, {1, 1, 1, 0.18f});  // light on the crown
}

// The sky behind the loading picture: the palette's gradient from top to bottom.
void PicSky(Canvas& c) {
  const RGBA top = Hex(0x7EC8F2), bottom = Hex(0xCDEBFA);
  const int bands = 64;
  for (int i = 0; i < bands; ++i) {
    float t = static_cast<float>(i) / (bands - 1);  // 0 at the bottom
    RGBA col{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t, bottom.b + (top.b - bottom.b) * t, 1};
    c.Rect(0, static_cast<float>(i) / bands, 1, static_cast<float>(i + 1) / bands, col);
  }
}

// ---- surface textures of the tiles: near-white, multiplied by the tile's colour ----

void GrassSurface(Canvas& c) {
  c.Clear({1, 1, 1, 1});
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0, 1);
  // Soft blades of a slightly darker green, spread thinly so that a digit stays clear.
  for (int i = 0; i < 36; ++i) {
    float x = 0.06f + 0.88f * u(rng), y = 0.06f + 0.88f * u(rng), len = 0.03f + 0.025f * u(rng);
    float lean = (u(rng) - 0.5f) * 0.03f;
    RGBA blade{0.93f, 0.96f, 0.92f, 1};
    c.Strokes({{{x, y}, {x + lean, y + len}}}, 0.007f, 0, blade, blade);
  }
}

void SandSurface(Canvas& c) {
  c.Clear({1, 1, 1, 1});
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> u(0, 1);
  // Fine grains, a few shades darker.
  for (int i = 0; i < 70; ++i) c.Shade(u(rng), u(rng), 0.004f + 0.004f * u(rng), 0.94f + 0.03f * u(rng));
}

// A leaderboard medal: two ribbon tails behind a disc with a darker rim and a soft shine; the
// place's number is written over it by the screen.
void Medal(Canvas& c, RGBA face, RGBA rim) {
  c.Triangle(0.3f, 0.02f, 0.46f, 0.02f, 0.46f, 0.5f, {0.78f, 0.2f, 0.22f, 1});
  c.Triangle(0.7f, 0.02f, 0.54f, 0.02f, 0.54f, 0.5f, {0.2f, 0.38f, 0.78f, 1});
  c.Circle(0.5f, 0.56f, 0.4f, rim);
  c.Circle(0.5f, 0.56f, 0.33f, face);
  c.Circle(0.43f, 0.65f, 0.14f, {1, 1, 1, 0.3f});
}

// A leaderboard line: a rounded card, nine-sliced to the line's size.
void RowCard(Canvas& c, RGBA face, RGBA rim) {
  c.RoundRect(0, 0, 1, 1, 30, rim);
  c.RoundRect(0.04f, 0.04f, 0.96f, 0.96f, 26, face);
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
    int width = 128, height = 128;
    const char* meta = nullptr;  // nine-slice borders, when the picture stretches
  } items[] = {
      {"tool_flag_red", [](Canvas& c) { Flag(c, {0.9f, 0.16f, 0.14f, 1}); }},
      {"tool_flag_blue", [](Canvas& c) { Flag(c, {0.16f, 0.4f, 0.92f, 1}); }},
      {"tool_lollipop", Lollipop},
      {"tool_carrot", Carrot},
      {"tool_sword", Sword},
      {"dil_jb 1", Coin},
      {"dl_sp", Fragment},
      {"dil_kdlsn", [](Canvas& c) { Knob(c, {1, 1, 1, 1}); }},
      {"dil_hdanh", [](Canvas& c) { Knob(c, {0.9f, 0.91f, 0.93f, 1}); }},
      {"dil_pf", SkinBadge},
      {"dil_bq", FaceBadge},
      {"dil_sc", HandBadge},
      {"dil_jb", NeckBadge},
      {"dil_tb", HeadBadge},
      // Locked: the primary orange; may be worn: the secondary teal.
      {"dil_kspdann", [](Canvas& c) { Pill(c, {0xC0 / 255.0f, 0x53 / 255.0f, 0x0A / 255.0f, 1}); }, 256, 128,
       "{ \"border\": [56, 56, 56, 56] }\n"},
      {"dil_vedio", Video},
      {"dil_card", Card, 128, 128, "{ \"border\": [34, 34, 34, 34] }\n"},
      {"dil_xz", SelectedFrame, 128, 128, "{ \"border\": [34, 34, 34, 34] }\n"},
      {"rank1", [](Canvas& c) { Medal(c, {1, 0.8f, 0.24f, 1}, {0.79f, 0.54f, 0, 1}); }},
      {"rank2", [](Canvas& c) { Medal(c, {0.86f, 0.88f, 0.92f, 1}, {0.56f, 0.6f, 0.66f, 1}); }},
      {"rank3", [](Canvas& c) { Medal(c, {0.9f, 0.6f, 0.36f, 1}, {0.62f, 0.36f, 0.16f, 1}); }},
      // Another player's line, and the player's own in a warm amber that stands out.
      {"sl_hdk1", [](Canvas& c) { RowCard(c, {0.17f, 0.25f, 0.34f, 1}, {0.25f, 0.34f, 0.45f, 1}); }, 128, 128,
       "{ \"border\": [34, 34, 34, 34] }\n"},
      {"sl_hdk2", [](Canvas& c) { RowCard(c, {0.55f, 0.33f, 0.05f, 1}, {1, 0.79f, 0.24f, 1}); }, 128, 128,
       "{ \"border\": [34, 34, 34, 34] }\n"},
      {"dil_zbanls", [](Canvas& c) { Pill(c, {0.07f, 0.52f, 0.48f, 1}); }, 256, 128,
       "{ \"border\": [56, 56, 56, 56] }\n"},
      // The skin every screen uses: see tools/uilayout/screens.py (panel(), button(), icon()).
      {"ui_panel", Panel, 96, 96, "{ \"border\": [30, 30, 30, 30] }\n"},
      {"ui_button", ButtonFace, 128, 128, "{ \"border\": [40, 44, 40, 40] }\n"},
      {"ui_dialog", DialogPanel, 96, 96, "{ \"border\": [30, 30, 30, 30] }\n"},
      {"ui_band", Band, 96, 96, "{ \"border\": [30, 4, 30, 30] }\n"},
      {"ui_track", SwitchTrack, 192, 96, "{ \"border\": [48, 48, 48, 48] }\n"},
      {"ui_round", RoundFace},
      {"icon_gear", Gear},
      {"icon_help", Question},
      {"icon_trophy", Trophy},
      {"icon_missions", Checklist},
      {"icon_wheel", Wheel},
      {"icon_bag", Bag},
      {"icon_pause", Pause},
      {"icon_share", ShareNodes},
      {"ui_ball", Ball},
      {"icon_close", Close},
      {"icon_arrow", Arrow},
      {"icon_chevron", Chevron},
      {"icon_check", Check},
      {"icon_play", Play},
      {"icon_pointer", Pointer},
      {"pic_tile", PicTile},
      {"pic_rock", PicRock},
      {"pic_dog", PicDog, 256, 256},
      {"pic_sky", PicSky, 16, 64},
  };
  bool ok = true;
  for (auto& it : items) {
    Canvas c(it.width, it.height);
    it.paint(c);
    auto base = std::filesystem::path(argv[1]) / it.name;
    ok = c.Save(base.string() + ".png") && ok;
    if (it.meta) {
      if (std::FILE* f = std::fopen((base.string() + ".json").c_str(), "w")) {
        std::fputs(it.meta, f);
        std::fclose(f);
      } else {
        ok = false;
      }
    }
  }
  for (int d = 0; d <= 9; ++d) {
    Canvas c(256);
    Digit(c, d);
    ok = c.Save((std::filesystem::path(argv[1]) / ("digit_" + std::to_string(d) + ".png")).string()) && ok;
  }
  struct Surface {
    const char* name;
    void (*paint)(Canvas&);
  } surfaces[] = {{"surface_grass", GrassSurface}, {"surface_sand", SandSurface}};
  for (const Surface& it : surfaces) {
    Canvas c(128);
    it.paint(c);
    ok = c.Save((std::filesystem::path(argv[1]) / (std::string(it.name) + ".png")).string()) && ok;
  }
  return ok ? 0 : 1;
}

// Paints the 218 country and region flags into one sprite sheet from the flag table
// (assets/builtin/Json/Flags.json). Each flag is a short design: a list of shapes separated by
// ";" in flag units, 3 wide and 2 high, y running down, painted in order with 4 x 4 supersampling.
//
//   h C[:W] ...              horizontal stripes, top first, optional relative weights
//   v C[:W] ...              vertical stripes, hoist first
//   rect X0 Y0 X1 Y1 C       disc CX CY R C          ring CX CY R WIDTH C
//   ellipse CX CY RX RY C [DEG]                      semi CX CY R C 0|1 (upper or lower half)
//   star CX CY R C [POINTS] [DEG]                    poly C X,Y X,Y ...   outline C WIDTH X,Y ...
//   line X0 Y0 X1 Y1 WIDTH C tri C DEPTH (hoist triangle)   cross C CX WIDTH (upright cross)
//   plus CX CY SPAN WIDTH C  saltire C WIDTH         uj X0 Y0 X1 Y1 (the union flag in a box)
//   stars CX CY R N SIZE C [DEG0 DEG1]  (a ring or arc of stars)   starline X0 Y0 X1 Y1 N SIZE C
//   grid X0 Y0 X1 Y1 COLS ROWS SIZE C   sun CX CY R RAYS C [LENGTH]   spokes CX CY R N WIDTH C
//   cres CX CY R DX DY R2 C  (disc minus a shifted disc)   pentagram CX CY R WIDTH C
//   serrate X0 X1 TEETH C    checker X0 Y0 X1 Y1 COLS ROWS C   bars CX CY DEG LEN N GAP WIDTH C
//   eagle | maple | shield CX CY SIZE C                flower CX CY R C PETALS
//
// Colours are #RRGGBB, or w and k for white and black.
//
// Usage: fernlock_flags FLAGS_JSON OUTPUT_FOLDER — writes flags.png and flags.sheet.json, which
// names every flag's rectangle ("flag (N)") in the sheet.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/image/Image.h"

namespace {

// Each flag's design text becomes Shapes in DesignReader, and FlagCanvas blends them in order into
// a cell of its own. Shapes are plain point tests in flag units, and only FlagCanvas turns units
// into pixels. For each flag main runs the reader, then Finish, then Blit; a shape painted after
// Finish would cover its rim and shading. A bad design throws, and main stops before it has
// written any output.
constexpr float kPi = 3.14159265358979f;
// Keep the cell at the 3 to 2 ratio of the flag units: Paint scales x and y separately, so another
// ratio would turn discs into ellipses.
constexpr int kCellW = 120, kCellH = 80;  // one flag, 40 pixels per flag unit
constexpr int kPad = 2;                   // edge pixels repeated around each cell against bleeding
constexpr int kColumns = 15;

struct RGB {
  float r, g, b;
};
struct Pt {
  float x, y;
};

// A region of the flag: a test for a point and the box that holds it.
struct Shape {
  // The box only limits which pixels Paint tests. It may be larger than the region, but one that
  // is too small cuts the shape off.
  float x0, y0, x1, y1;
  std::function<bool(float, float)> inside;
};

// Gives channels in 0..1: "#C8102E" becomes 200/255, 16/255 and 46/255. Any other length or form
// throws, which ends the run through the catch in main.
RGB ParseColor(const std::string& s) {
  if (s == "w") return {1, 1, 1};
  if (s == "k") return {0, 0, 0};
  if (s.size() != 7 || s[0] != '#') throw std::runtime_error("bad colour \"" + s + "\"");
  auto hex = [&](int i) { return static_cast<float>(std::stoi(s.substr(static_cast<size_t>(i), 2), nullptr, 16)) / 255; };
  return {hex(1), hex(3), hex(5)};
}

// Even-odd rule: each edge crossed to the right of the point flips the answer, so an area enclosed
// twice counts as outside. Comparing with > on both ends counts a shared corner once and skips
// level edges, which would otherwise divide by zero. j starts at the last point, so the polygon
// closes itself.
bool InPolygon(const std::vector<Pt>& p, float x, float y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
  return in;
}

Shape Polygon(std::vector<Pt> p) {
  // The box starts inside out so that the first point sets all four sides.
  Shape s{1e9f, 1e9f, -1e9f, -1e9f, nullptr};
  for (const Pt& q : p) {
    s.x0 = std::min(s.x0, q.x), s.y0 = std::min(s.y0, q.y);
    s.x1 = std::max(s.x1, q.x), s.y1 = std::max(s.y1, q.y);
  }
  // The points move into the closure, so the box has to be finished before this.
  s.inside = [p = std::move(p)](float x, float y) { return InPolygon(p, x, y); };
  return s;
}

// Distance from (x, y) to the segment a-b; `t` is where the nearest point lies along it (0..1 on it).
float SegmentDistance(Pt a, Pt b, float x, float y, float& t) {
  float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // t stays unclamped so that Band can tell a point beyond an end from one beside the segment. A
  // segment of zero length gives t = 0 and the distance to a.
  t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
  float c = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(x - (a.x + c * dx), y - (a.y + c * dy));
}

// A thick straight band with square ends.
Shape Band(Pt a, Pt b, float w) {
  // Growing the box by half the width on every side is enough for a band at any angle, square ends
  // included. The test on t is what cuts the ends square; the distance alone would round them.
  float r = w / 2;
  return {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r,
          [=](float x, float y) {
            float t;
            float d = SegmentDistance(a, b, x, y, t);
            return t >= 0 && t <= 1 && d <= r;
          }};
}

// A closed line through the points, with round joins.
Shape Outline(std::vector<Pt> p, float w) {
  // The box is taken from a copy, because the points are moved into the closure below. There the
  // modulo joins the last point back to the first, and the clamped distance rounds the corners.
  Shape box = Polygon(p);
  float r = w / 2;
  return {box.x0 - r, box.y0 - r, box.x1 + r, box.y1 + r, [p = std::move(p), r](float x, float y) {
            float t;
            for (size_t i = 0; i < p.size(); ++i)
              if (SegmentDistance(p[i], p[(i + 1) % p.size()], x, y, t) <= r) return true;
            return false;
          }};
}

Shape Disc(float cx, float cy, float r) {
  return {cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }};
}

Shape Rectangle(float x0, float y0, float x1, float y1) {
  return {x0, y0, x1, y1, [=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }};
}

// Corners alternate between tips (even index) and notches (odd), so five points give ten corners
// 36 degrees apart. With y running down, -90 puts the first tip at the top and a positive deg
// turns the star clockwise.
std::vector<Pt> StarPoints(float cx, float cy, float r, int points, float deg) {
  // 0.382 is the notch radius of a regular five-pointed star, where the edges of opposite arms lie
  // in one line.
  float inner = points == 5 ? 0.382f : (points == 4 ? 0.38f : 0.5f);
  std::vector<Pt> p;
  for (int i = 0; i < points * 2; ++i) {
    float a = (-90 + deg) * kPi / 180 + static_cast<float>(i) * kPi / static_cast<float>(points);
    float rr = i % 2 ? r * inner : r;
    p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  return p;
}

// The unit outlines reach from -1 to 1, so s is half the final size; the caller halves SIZE.
std::vector<Pt> Scaled(const std::vector<Pt>& unit, float cx, float cy, float s) {
  std::vector<Pt> p;
  for (const Pt& q : unit) p.push_back({cx + q.x * s, cy + q.y * s});
  return p;
}

// Outlines in a -1..1 box, y down.
const std::vector<Pt> kEagle = {{0, -0.95f},    {0.12f, -0.7f},  {0.5f, -0.85f}, {0.95f, -0.55f}, {0.7f, -0.3f},
                                {0.95f, -0.15f}, {0.6f, 0.05f},   {0.8f, 0.2f},   {0.35f, 0.3f},   {0.25f, 0.6f},
                                {0.45f, 0.95f},  {0, 0.75f},      {-0.45f, 0.95f}, {-0.25f, 0.6f}, {-0.35f, 0.3f},
                                {-0.8f, 0.2f},   {-0.6f, 0.05f},  {-0.95f, -0.15f}, {-0.7f, -0.3f}, {-0.95f, -0.55f},
                                {-0.5f, -0.85f}, {-0.12f, -0.7f}};
const std::vector<Pt> kMaple = {{0, -1},         {0.15f, -0.7f},  {0.35f, -0.8f},  {0.3f, -0.35f},  {0.55f, -0.55f},
                                {0.6f, -0.4f},   {0.9f, -0.45f},  {0.8f, -0.15f},  {0.95f, -0.05f}, {0.55f, 0.3f},
                                {0.6f, 0.45f},   {0.08f, 0.38f},  {0.08f, 0.9f},   {-0.08f, 0.9f},  {-0.08f, 0.38f},
                                {-0.6f, 0.45f},  {-0.55f, 0.3f},  {-0.95f, -0.05f}, {-0.8f, -0.15f}, {-0.9f, -0.45f},
                                {-0.6f, -0.4f},  {-0.55f, -0.55f}, {-0.3f, -0.35f}, {-0.35f, -0.8f}, {-0.15f, -0.7f}};

class FlagCanvas {
 public:
  FlagCanvas() : px_(static_cast<size_t>(kCellW * kCellH)) {}

  void Paint(const Shape& s, RGB c) {
    // The pixel range is rounded outwards and then held to the cell, so a shape may reach past the
    // flag without an index leaving px_. A box from x = 1 to 2 visits pixels 40 to 80; pixel 80
    // may get no hits and is then left alone.
    int ix0 = std::max(0, static_cast<int>(std::floor(s.x0 * kCellW / 3))) ;
    int iy0 = std::max(0, static_cast<int>(std::floor(s.y0 * kCellH / 2)));
    int ix1 = std::min(kCellW - 1, static_cast<int>(std::ceil(s.x1 * kCellW / 3)));
    int iy1 = std::min(kCellH - 1, static_cast<int>(std::ceil(s.y1 * kCellH / 2)));
    for (int py = iy0; py <= iy1; ++py)
      for (int pxl = ix0; pxl <= ix1; ++pxl) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) {
            // Samples sit at the centres of a 4 x 4 grid within the pixel: the first one of pixel
            // 0 is at 0.125 pixels, or 0.003125 flag units.
            float x = (static_cast<float>(pxl) + (static_cast<float>(sx) + 0.5f) / 4) * 3 / kCellW;
            float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 4) * 2 / kCellH;
            hits += s.inside(x, y) ? 1 : 0;
          }
        if (!hits) continue;
        float cover = static_cast<float>(hits) / 16;
        Px& p = px_[static_cast<size_t>(py * kCellW + pxl)];
        // Ordinary "over" blending with colour kept apart from alpha. Eight hits of 16 on an
        // opaque pixel give an even mix and alpha 1; on an empty pixel they give the full colour
        // at alpha 0.5. Dividing by oa keeps the black of the empty pixel out of that colour.
        float oa = cover + p.a * (1 - cover);
        auto mix = [&](float d, float v) { return oa > 0 ? (v * cover + d * p.a * (1 - cover)) / oa : 0; };
        p = {mix(p.r, c.r), mix(p.g, c.g), mix(p.b, c.b), oa};
      }
  }

  // Rounded corners, a faint dark rim so that white flags show on light panels, and a soft
  // light-from-above shading: the flag reads as a small card rather than a pasted rectangle.
  void Finish() {
    constexpr float kRadius = 6;
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x) {
        Px& p = px_[static_cast<size_t>(y * kCellW + x)];
        // (cx, cy) is the nearest point of the cell inset by the radius, so d measures how far the
        // pixel lies outside that inset. Halfway along the left side d is 5.5 and the pixel stays
        // opaque; in the corner it is about 7.8 and the alpha falls to 0.
        float cx = std::clamp(static_cast<float>(x) + 0.5f, kRadius, kCellW - kRadius);
        float cy = std::clamp(static_cast<float>(y) + 0.5f, kRadius, kCellH - kRadius);
        float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
        float edge = std::min({static_cast<float>(x), static_cast<float>(y), static_cast<float>(kCellW - 1 - x),
                               static_cast<float>(kCellH - 1 - y)});
        // The factor runs from 1.04 in the top row to about 0.96 in the bottom one. The limit of 1
        // below is needed because Blit stores 255 times the value in a byte.
        float shade = 1.04f - 0.08f * static_cast<float>(y) / kCellH;
        float rim = (edge < 1 || d > kRadius - 1.2f) ? 0.75f : 1.0f;
        p.r = std::min(1.0f, p.r * shade * rim), p.g = std::min(1.0f, p.g * shade * rim),
        p.b = std::min(1.0f, p.b * shade * rim);
        p.a *= std::clamp(kRadius - d + 0.5f, 0.0f, 1.0f);
      }
  }

  // Copies the cell into the sheet at (ox, oy), repeating its edge pixels into the padding.
  void Blit(eng::Bitmap& sheet, int ox, int oy) const {
    // Starts at -kPad, so the caller must leave that much room around (ox, oy) on all sides; main
    // adds kPad to both offsets. Clamping the source position is what repeats the edge pixels.
    for (int y = -kPad; y < kCellH + kPad; ++y)
      for (int x = -kPad; x < kCellW + kPad; ++x) {
        const Px& p = px_[static_cast<size_t>(std::clamp(y, 0, kCellH - 1) * kCellW + std::clamp(x, 0, kCellW - 1))];
        uint8_t* q = &sheet.pixels[static_cast<size_t>(((oy + y) * sheet.width + ox + x) * 4)];
        q[0] = static_cast<uint8_t>(std::lround(255 * p.r));
        q[1] = static_cast<uint8_t>(std::lround(255 * p.g));
        q[2] = static_cast<uint8_t>(std::lround(255 * p.b));
        q[3] = static_cast<uint8_t>(std::lround(255 * p.a));
      }
  }

 private:
  struct Px {
    // A new cell is fully transparent, and whatever no shape covers stays so.
    float r = 0, g = 0, b = 0, a = 0;
  };
  std::vector<Px> px_;
};

class DesignReader {
 public:
  // Reading and painting are one pass: each step is painted before the next is split into words,
  // and the object has no further use afterwards. Blank steps, such as after a closing ";", are
  // skipped, so Step can count on args_[0].
  DesignReader(FlagCanvas& canvas, const std::string& design) : canvas_(canvas) {
    std::stringstream all(design);
    std::string step;
    while (std::getline(all, step, ';')) {
      std::stringstream words(step);
      args_.clear();
      for (std::string w; words >> w;) args_.push_back(w);
      if (!args_.empty()) Step();
    }
  }

 private:
  float F(size_t i) const {
    if (i >= args_.size()) throw std::runtime_error("\"" + args_[0] + "\" needs more values");
    return std::stof(args_[i]);
  }
  // Whole numbers are read as floats and cut off, so "5.9" counts as 5.
  int I(size_t i) const { return static_cast<int>(F(i)); }
  float Opt(size_t i, float fallback) const { return i < args_.size() ? std::stof(args_[i]) : fallback; }
  RGB C(size_t i) const {
    if (i >= args_.size()) throw std::runtime_error("\"" + args_[0] + "\" needs a colour");
    return ParseColor(args_[i]);
  }
  std::vector<Pt> Points(size_t from) const {
    std::vector<Pt> p;
    for (size_t i = from; i < args_.size(); ++i) {
      size_t comma = args_[i].find(',');
      if (comma == std::string::npos) throw std::runtime_error("a point is X,Y: \"" + args_[i] + "\"");
      p.push_back({std::stof(args_[i].substr(0, comma)), std::stof(args_[i].substr(comma + 1))});
    }
    // Two points are enough here, since an outline can be a single stroke; a polygon of two
    // encloses nothing.
    if (p.size() < 2) throw std::runtime_error("\"" + args_[0] + "\" needs points");
    return p;
  }
  void Paint(const Shape& s, RGB c) { canvas_.Paint(s, c); }
  void Star(float cx, float cy, float r, RGB c, int points = 5, float deg = 0) {
    Paint(Polygon(StarPoints(cx, cy, r, points, deg)), c);
  }

  // Weights count against their sum: "h k:1 w:2 k:1" gives bands from 0 to 0.5, 0.5 to 1.5 and 1.5
  // to 2. Without a colon the whole word is the colour and the weight is 1.
  void Stripes(bool horizontal) {
    std::vector<std::pair<RGB, float>> parts;
    float total = 0;
    for (size_t i = 1; i < args_.size(); ++i) {
      size_t colon = args_[i].find(':');
      float w = colon == std::string::npos ? 1 : std::stof(args_[i].substr(colon + 1));
      parts.push_back({ParseColor(args_[i].substr(0, colon)), w});
      total += w;
    }
    float at = 0, span = horizontal ? 2 : 3;
    for (auto& [c, w] : parts) {
      // A stripe ends at the same running sum from which the next one starts, so neighbours share
      // their border.
      float a = at / total * span, b = (at + w) / total * span;
      Paint(horizontal ? Rectangle(0, a, 3, b) : Rectangle(a, 0, b, 2), c);
      at += w;
    }
  }

  // Painted from back to front: blue field, white diagonals, red diagonals, then the upright cross
  // in white and red over them. All widths follow the height of the box: at a height of 1 the
  // white cross is 1/3 wide and the red one 1/5.
  void UnionFlag(float x0, float y0, float x1, float y1) {
    float h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Diagonal bands stick out past the corners of the box, so their test and bounds are cut to
    // it; otherwise they would run into the rest of a flag that carries this as a canton.
    auto clip = [=](Shape s) {
      auto in = s.inside;
      return Shape{std::max(s.x0, x0), std::max(s.y0, y0), std::min(s.x1, x1), std::min(s.y1, y1),
                   [=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1 && in(x, y); }};
    };
    Paint(Rectangle(x0, y0, x1, y1), ParseColor("#012169"));
    RGB white{1, 1, 1}, red = ParseColor("#C8102E");
    Paint(clip(Band({x0, y0}, {x1, y1}, h * 0.2f)), white);
    Paint(clip(Band({x0, y1}, {x1, y0}, h * 0.2f)), white);
    Paint(clip(Band({x0, y0}, {x1, y1}, h * 0.067f)), red);
    Paint(clip(Band({x0, y1}, {x1, y0}, h * 0.067f)), red);
    Paint(Rectangle(x0, cy - h / 6, x1, cy + h / 6), white);
    Paint(Rectangle(cx - h / 6, y0, cx + h / 6, y1), white);
    Paint(Rectangle(x0, cy - h / 10, x1, cy + h / 10), red);
    Paint(Rectangle(cx - h / 10, y0, cx + h / 10, y1), red);
  }

  void Step() {
    const std::string& op = args_[0];
    if (op == "h" || op == "v") {
      Stripes(op == "h");
    } else if (op == "rect") {
      Paint(Rectangle(F(1), F(2), F(3), F(4)), C(5));
    } else if (op == "disc") {
      Paint(Disc(F(1), F(2), F(3)), C(4));
    } else if (op == "ring") {
      // The width is taken inwards from R: radius 0.5 and width 0.1 fill 0.4 to 0.5, so the disc's
      // own box still fits.
      float cx = F(1), cy = F(2), r = F(3), inner = r - F(4);
      Shape d = Disc(cx, cy, r);
      Paint({d.x0, d.y0, d.x1, d.y1,
             [=](float x, float y) {
               float q = (x - cx) * (x - cx) + (y - cy) * (y - cy);
               return q <= r * r && q >= inner * inner;
             }},
            C(5));
    } else if (op == "ellipse") {
      // A square of the larger radius holds the ellipse at any angle. The test turns the point
      // into the ellipse's own axes, and a positive DEG tilts it clockwise on screen.
      float cx = F(1), cy = F(2), rx = F(3), ry = F(4), a = Opt(6, 0) * kPi / 180, m = std::max(rx, ry);
      float ca = std::cos(a), sa = std::sin(a);
      Paint({cx - m, cy - m, cx + m, cy + m,
             [=](float x, float y) {
               float u = (x - cx) * ca + (y - cy) * sa, v = -(x - cx) * sa + (y - cy) * ca;
               return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1;
             }},
            C(5));
    } else if (op == "semi") {
      float cx = F(1), cy = F(2), r = F(3);
      bool lower = I(5) == 1;
      Shape d = Disc(cx, cy, r);
      auto in = d.inside;
      Paint({d.x0, d.y0, d.x1, d.y1, [=](float x, float y) { return in(x, y) && (lower ? y >= cy : y <= cy); }}, C(4));
    } else if (op == "star") {
      Star(F(1), F(2), F(3), C(4), static_cast<int>(Opt(5, 5)), Opt(6, 0));
    } else if (op == "poly") {
      // The colour comes before the points because the points take all the remaining words.
      RGB c = C(1);
      Paint(Polygon(Points(2)), c);
    } else if (op == "outline") {
      RGB c = C(1);
      Paint(Outline(Points(3), F(2)), c);
    } else if (op == "line") {
      Paint(Band({F(1), F(2)}, {F(3), F(4)}, F(5)), C(6));
    } else if (op == "tri") {
      Paint(Polygon({{0, 0}, {F(2), 1}, {0, 2}}), C(1));
    } else if (op == "cross") {
      // CX moves only the upright bar; the level one stays at y = 1, the middle of the flag.
      float cx = F(2), w = F(3) / 2;
      Paint({0, 0, 3, 2, [=](float x, float y) { return std::fabs(x - cx) <= w || std::fabs(y - 1) <= w; }}, C(1));
    } else if (op == "plus") {
      float cx = F(1), cy = F(2), l = F(3) / 2, w = F(4) / 2;
      Paint({cx - l, cy - l, cx + l, cy + l,
             [=](float x, float y) {
               float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
               return (dx <= w && dy <= l) || (dy <= w && dx <= l);
             }},
            C(5));
    } else if (op == "saltire") {
      float w = F(2);
      // Both bands start a tenth of the diagonal outside the flag, on the same line as its
      // corners, so their square ends leave no corner bare. One joint shape paints the crossing
      // once.
      Shape a = Band({-0.3f, -0.2f}, {3.3f, 2.2f}, w), b = Band({-0.3f, 2.2f}, {3.3f, -0.2f}, w);
      Paint({0, 0, 3, 2, [=](float x, float y) { return a.inside(x, y) || b.inside(x, y); }}, C(1));
    } else if (op == "uj") {
      UnionFlag(F(1), F(2), F(3), F(4));
    } else if (op == "stars") {
      float cx = F(1), cy = F(2), r = F(3), size = F(5);
      int n = I(4);
      RGB c = C(6);
      // Both angles must be given for an arc. An arc divides by n - 1 to put a star on each end:
      // five from 0 to 180 stand at 0, 45, 90, 135 and 180. A full ring divides by n, as its last
      // star would otherwise land on the first, and begins at the top.
      bool arc = args_.size() > 8;
      for (int i = 0; i < n; ++i) {
        float deg = arc ? F(7) + (F(8) - F(7)) * static_cast<float>(i) / static_cast<float>(std::max(1, n - 1))
                        : -90 + 360.0f * static_cast<float>(i) / static_cast<float>(n);
        float a = deg * kPi / 180;
        Star(cx + r * std::cos(a), cy + r * std::sin(a), size, c);
      }
    } else if (op == "starline") {
      int n = I(5);
      for (int i = 0; i < n; ++i) {
        // A single star goes to the middle of the line, which also avoids dividing by zero.
        float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.5f;
        Star(F(1) + (F(3) - F(1)) * t, F(2) + (F(4) - F(2)) * t, F(6), C(7));
      }
    } else if (op == "grid") {
      // Stars stand on the outer edges of the box. A single column or row sits at X0 or Y0, and
      // the max below keeps its divisor at 1.
      int cols = I(5), rows = I(6);
      for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
          Star(F(1) + (F(3) - F(1)) * static_cast<float>(i) / static_cast<float>(std::max(1, cols - 1)),
               F(2) + (F(4) - F(2)) * static_cast<float>(j) / static_cast<float>(std::max(1, rows - 1)), F(7), C(8));
    } else if (op == "sun") {
      // LENGTH is a multiple of the radius, so by default the tips reach 1.6 R.
      float cx = F(1), cy = F(2), r = F(3), len = Opt(6, 1.6f);
      int n = I(4);
      RGB c = C(5);
      for (int i = 0; i < n; ++i) {
        // Each ray takes 0.55 of its share of the circle: with 12 rays the share is 30 degrees and
        // half a ray 8.25. Their feet lie at 0.9 R, under the disc painted last, which hides the
        // joins.
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n) - kPi / 2, half = kPi / static_cast<float>(n) * 0.55f;
        Paint(Polygon({{cx + 0.9f * r * std::cos(a - half), cy + 0.9f * r * std::sin(a - half)},
                       {cx + len * r * std::cos(a), cy + len * r * std::sin(a)},
                       {cx + 0.9f * r * std::cos(a + half), cy + 0.9f * r * std::sin(a + half)}}),
              c);
      }
      Paint(Disc(cx, cy, r), c);
    } else if (op == "spokes") {
      float cx = F(1), cy = F(2), r = F(3), w = F(5);
      int n = I(4);
      for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        Paint(Band({cx, cy}, {cx + r * std::cos(a), cy + r * std::sin(a)}, w), C(6));
      }
      // The hub covers the square ends of the spokes where they meet.
      Paint(Disc(cx, cy, w * 1.5f), C(6));
    } else if (op == "cres") {
      float cx = F(1), cy = F(2), r = F(3), dx = F(4), dy = F(5), r2 = F(6);
      Shape d = Disc(cx, cy, r);
      auto in = d.inside;
      Paint({d.x0, d.y0, d.x1, d.y1,
             [=](float x, float y) {
               return in(x, y) && (x - cx - dx) * (x - cx - dx) + (y - cy - dy) * (y - cy - dy) > r2 * r2;
             }},
            C(7));
    } else if (op == "pentagram") {
      std::vector<Pt> tips = StarPoints(F(1), F(2), F(3), 5, 0), p;
      // Even corners are the tips, and taking every second tip draws the five crossing strokes.
      // Outline closes the last one, from corner 6 back to 0.
      for (int i : {0, 4, 8, 2, 6}) p.push_back(tips[static_cast<size_t>(i)]);
      Paint(Outline(p, F(4)), C(5));
    } else if (op == "serrate") {
      float x0 = F(1), x1 = F(2);
      int n = I(3);
      // Each tooth is an equal share of the height of 2. Its edge reaches X1 at mid-height and
      // falls back to X0 at both ends; four teeth are 0.5 high with tips at y = 0.25, 0.75, 1.25
      // and 1.75.
      float tooth = 2.0f / static_cast<float>(n);
      Paint({0, 0, x1, 2,
             [=](float x, float y) {
               if (x <= x0) return true;
               float k = std::floor(y / tooth), mid = (k + 0.5f) * tooth;
               return x <= x0 + (x1 - x0) * (1 - std::fabs(y - mid) / (tooth / 2));
             }},
            C(4));
    } else if (op == "checker") {
      float x0 = F(1), y0 = F(2), x1 = F(3), y1 = F(4);
      int cols = I(5), rows = I(6);
      Paint({x0, y0, x1, y1,
             [=](float x, float y) {
               if (x < x0 || x > x1 || y < y0 || y > y1) return false;
               // A point exactly on the far edge would give cols; the min keeps it in the last
               // cell. Only cells with an even sum are painted, starting with the top left one,
               // and the others show what lies beneath.
               int i = std::min(cols - 1, static_cast<int>((x - x0) / (x1 - x0) * static_cast<float>(cols)));
               int j = std::min(rows - 1, static_cast<int>((y - y0) / (y1 - y0) * static_cast<float>(rows)));
               return (i + j) % 2 == 0;
             }},
            C(7));
    } else if (op == "bars") {
      float cx = F(1), cy = F(2), a = F(3) * kPi / 180, len = F(4), gap = F(6), w = F(7);
      int n = I(5);
      Pt along{std::cos(a), std::sin(a)}, across{-along.y, along.x};
      for (int i = 0; i < n; ++i) {
        // GAP runs from centre line to centre line, and the offsets balance around the middle:
        // three bars at 0.2 sit at -0.2, 0 and 0.2, two at -0.1 and 0.1.
        float o = (static_cast<float>(i) - static_cast<float>(n - 1) / 2) * gap;
        Pt m{cx + across.x * o, cy + across.y * o};
        Paint(Band({m.x - along.x * len / 2, m.y - along.y * len / 2}, {m.x + along.x * len / 2, m.y + along.y * len / 2}, w),
              C(8));
      }
    } else if (op == "eagle" || op == "maple") {
      Paint(Polygon(Scaled(op == "eagle" ? kEagle : kMaple, F(1), F(2), F(3) / 2)), C(4));
    } else if (op == "shield") {
      // The sides run straight down to v = 0.1 and then follow a quarter ellipse to the point at v
      // = 1. At v = 0.55, t is 0.5 and the half width has shrunk from 0.75 to about 0.65.
      float cx = F(1), cy = F(2), s = F(3) / 2;
      Paint({cx - 0.75f * s, cy - s, cx + 0.75f * s, cy + s,
             [=](float x, float y) {
               float u = (x - cx) / s, v = (y - cy) / s;
               if (v < -1 || v > 1) return false;
               if (v <= 0.1f) return std::fabs(u) <= 0.75f;
               float t = (v - 0.1f) / 0.9f;
               return std::fabs(u) <= 0.75f * std::sqrt(std::max(0.0f, 1 - t * t));
             }},
            C(4));
    } else if (op == "flower") {
      float cx = F(1), cy = F(2), r = F(3);
      int n = I(5);
      RGB c = C(4);
      for (int i = 0; i < n; ++i) {
        float a = -kPi / 2 + 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        // Petals reach 0.95 R: their centres lie at 0.5 R and their radius is 0.45 R. The disc
        // after the loop fills the centre.
        Paint(Disc(cx + 0.5f * r * std::cos(a), cy + 0.5f * r * std::sin(a), 0.45f * r), c);
      }
      Paint(Disc(cx, cy, 0.3f * r), c);
    } else {
      throw std::runtime_error("unknown shape \"" + op + "\"");
    }
  }

  // Held by reference, so the canvas must outlive the reader; in main the reader is a temporary.
  FlagCanvas& canvas_;
  std::vector<std::string> args_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fernlock_flags FLAGS_JSON OUTPUT_FOLDER\n");
    return 2;
  }
  nlohmann::json table;
  try {
    std::ifstream in(argv[1]);
    if (!in) throw std::runtime_error("cannot read the file");
    table = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  const int count = static_cast<int>(table.size());
  const int strideW = kCellW + 2 * kPad, strideH = kCellH + 2 * kPad;
  eng::Bitmap sheet;
  sheet.width = kColumns * strideW;
  // Rows are rounded up before the multiplication: 218 flags need 15 rows of 84 pixels, 1260 in
  // all. Places left over in the last row keep the transparent zeros set below.
  sheet.height = (count + kColumns - 1) / kColumns * strideH;
  sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height * 4), 0);
  nlohmann::json rects = nlohmann::json::object();
  for (int i = 0; i < count; ++i) {
    const auto& row = table[static_cast<size_t>(i)];
    // The number only names the rectangle; the place in the sheet follows the order of the table.
    // A row without "n" is called 0, and rows that share a number overwrite each other's entry.
    int n = row.value("n", 0);
    std::string design = row.value("design", "");
    FlagCanvas canvas;
    try {
      DesignReader(canvas, design);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: flag %d: %s\n", argv[1], n, e.what());
      return 1;
    }
    canvas.Finish();
    // The offset skips the padding, and so does the rectangle stored below: flag index 16 is in
    // column 1, row 1, at (126, 86).
    int ox = i % kColumns * strideW + kPad, oy = i / kColumns * strideH + kPad;
    canvas.Blit(sheet, ox, oy);
    rects["flag (" + std::to_string(n) + ")"] = {ox, oy, kCellW, kCellH};
  }
  std::filesystem::path out(argv[2]);
  std::filesystem::create_directories(out);
  std::string error;
  if (!eng::WritePng((out / "flags.png").string(), sheet, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ofstream meta(out / "flags.sheet.json");
  meta << nlohmann::json{{"sprites", rects}}.dump(1) << "\n";
  // The stream also reports a failed open here, so an output that could not be written gives exit
  // code 1.
  return meta ? 0 : 1;
}

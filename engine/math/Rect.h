// An axis-aligned rectangle in a plane: UI rectangles, clip rectangles and the covered parts of a
// picture, all in canvas units.
#pragma once
#include "engine/math/Math.h"

namespace eng {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower left corner
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

}  // namespace eng

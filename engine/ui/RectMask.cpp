/*
 * Finds the rectangle a node may draw in by climbing from it to its root canvas and intersecting
 * the boxes of the enabled masks met on the way, each measured in canvas space from the mask's
 * corners.
 */
#include "engine/ui/RectMask.h"

#include <algorithm>

#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

namespace eng {

Rect RectMask::CanvasRect() const {
  auto* rt = node()->GetComponent<RectTransform>();
  return rt ? TransformedBounds(rt->rect(), rt->LocalToCanvasMatrix()) : Rect{};
}

Rect TransformedBounds(const Rect& r, const Mat4& m) {
  const Vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (const Vec2& p : local) {
    Vec3 q = m.MultiplyPoint({p.x, p.y, 0});
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Edges that merely touch count as no overlap: 0..10 against 10..20 gives width 0. Without this
  // the sizes could come out negative.
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool ClipRectOf(const Node* n, Rect& out) {
  bool any = false;
  for (const Node* p = n; p; p = p->parent()) {
    if (auto* c = p->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
    auto* mask = p->GetComponent<RectMask>();
    if (!mask || !mask->isActiveAndEnabled()) continue;
    Rect r = mask->CanvasRect();
    // `out` is first written here, so it keeps the caller's value when the result is false.
    out = any ? Intersect(out, r) : r;
    any = true;
  }
  return any;
}

}  // namespace eng

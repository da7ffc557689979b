/*
 * Maps between screen pixels, canvas units and world space, and finds the canvas that decides the
 * sorting order. Size, scale and matrices are worked out on each call from the root canvas and the
 * current screen size, so a nested canvas gives its root's values and a resized screen shows at
 * the next call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/EventSystem.h"

namespace eng {

void Canvas::Fields(FieldVisitor& v) {
  v.Field("sortingOrder", sortingOrder);
  // The visitor gets an int by reference, so the mode goes through a local and is written back for
  // a visitor that loads.
  int mode = static_cast<int>(renderMode);
  v.Field("renderMode", mode);
  renderMode = static_cast<CanvasRenderMode>(mode);
  v.Field("planeDistance", planeDistance);
  v.Field("referenceResolution", referenceResolution);
  v.Field("overrideSorting", overrideSorting);
}

// Canvases need something to deliver pointer events to them.
void Canvas::Awake() { EventSystem::Of(world()); }

bool Canvas::isRootCanvas() const {
  for (Node* n = node()->parent(); n; n = n->parent())
    if (n->GetComponent<Canvas>()) return false;
  return true;
}

const Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (Node* n = node()->parent(); n; n = n->parent())
    if (auto* c = n->GetComponent<Canvas>()) root = c;
  return root;
}

Canvas* Canvas::rootCanvas() { return const_cast<Canvas*>(static_cast<const Canvas*>(this)->rootCanvas()); }

int Canvas::effectiveSortingOrder() const {
  if (overrideSorting) return sortingOrder;
  // Climbs past nested canvases that don't override, so the nearest overriding one above, or else
  // the root, decides.
  for (Node* n = node()->parent(); n; n = n->parent())
    if (auto* c = n->GetComponent<Canvas>())
      if (c->overrideSorting || c->isRootCanvas()) return c->sortingOrder;
  return sortingOrder;
}

Vec2 Canvas::screen() const {
  Vec2 s = world().input().screenSize();
  // At least one pixel each way, so the divisions by scale and height stay finite.
  return {std::max(s.x, 1.0f), std::max(s.y, 1.0f)};
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  Vec2 s = screen(), ref = root->referenceResolution;
  // The smaller ratio keeps the whole reference area in view: a 1080x2400 screen with reference
  // 1080x1920 gives min(1, 1.25) = 1 and a size of 1080x2400 units.
  return std::min(s.x / std::max(ref.x, 1.0f), s.y / std::max(ref.y, 1.0f));
}

Vec2 Canvas::size() const {
  Vec2 s = screen();
  float k = scaleFactor();
  return {s.x / k, s.y / k};
}

Vec2 Canvas::ScreenToCanvas(Vec2 p) const {
  Vec2 s = screen();
  float k = scaleFactor();
  return {(p.x - s.x * 0.5f) / k, (p.y - s.y * 0.5f) / k};
}

Vec2 Canvas::CanvasToScreen(Vec2 c) const {
  Vec2 s = screen();
  float k = scaleFactor();
  return {c.x * k + s.x * 0.5f, c.y * k + s.y * 0.5f};
}

Mat4 Canvas::CanvasToWorldMatrix() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == CanvasRenderMode::WorldSpace) return root->node()->localToWorldMatrix();
  const Camera* cam = root->worldCamera;
  if (root->renderMode == CanvasRenderMode::ScreenSpaceCamera && cam && cam->node()) {
    // The canvas plane fills the camera's view at planeDistance.
    const Vec2 s = screen();
    const float aspect = s.x / s.y;
    float viewHeight = cam->orthographic ? cam->orthographicSize * cam->HeightScale(aspect) * 2
                                         : 2 * root->planeDistance * cam->TanHalfHeight(aspect);
    // size() has the screen's aspect, so matching the height with one uniform scale fits the width
    // too: a view 96 high over 1920 units gives 0.05.
    float unit = viewHeight / size().y;
    Node* cn = cam->node();
    Vec3 center = cn->position() + cn->forward() * root->planeDistance;
    return Mat4::TRS(center, cn->rotation(), {unit, unit, unit});
  }
  // The same scale and offset as in CanvasToScreen, so here world x and y are pixels.
  Vec2 s = screen();
  float k = scaleFactor();
  return Mat4::TRS({s.x * 0.5f, s.y * 0.5f, 0}, Quat{}, {k, k, k});
}

Vec3 Canvas::CanvasToWorld(Vec3 c) const { return CanvasToWorldMatrix().MultiplyPoint(c); }
Vec3 Canvas::WorldToCanvas(Vec3 w) const { return CanvasToWorldMatrix().Inverse().MultiplyPoint(w); }

}  // namespace eng

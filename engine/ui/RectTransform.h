// Rect transforms: the placement of a UI element inside its parent's rectangle.
//
// Units are canvas units: a root canvas is as many units wide and high as its reference
// resolution (1080 x 1920) grown on one axis to the screen's aspect ratio, so one canvas unit is
// `Canvas::scaleFactor()` screen pixels on either axis. Canvas space has its origin at the
// canvas centre, x right, y up.
//
// The element's rectangle in its parent: the anchors (0..1 of the parent's rectangle, one corner
// each) give a reference area; `sizeDelta` is how much bigger the element is than that area; the
// pivot (0..1 of the element's own rectangle) is the point that `anchoredPosition` places,
// measured from the anchor reference point (the point between the anchors chosen by the pivot).
// The node's local position is kept equal to the pivot's position in the parent's local space
// (whose origin is the parent's pivot), so node matrices, tweens and meshes inside canvases all
// see the same placement. Moving the node directly (a tween of its local position) is adopted
// as a new anchored position at the next layout pass.
#pragma once
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/scene/Component.h"

namespace eng {

class Canvas;

class RectTransform : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition();
  void SetAnchorMin(Vec2 a);
  void SetAnchorMax(Vec2 a);
  void SetPivot(Vec2 p);
  void SetSizeDelta(Vec2 s);
  void SetAnchoredPosition(Vec2 p);
  // Both sizes at once, keeping the anchors: the width and height the element should have.
  void SetSize(Vec2 size);
  // Fills the parent: anchors 0..1, no size difference, no offset.
  void Stretch();

  // The element's rectangle in its own local space (origin at the pivot).
  Rect rect() const;
  // Its corners in canvas space of its root canvas: lower left, upper left, upper right, lower
  // right. Lays the canvas out first.
  void GetCanvasCorners(Vec2 out[4]);
  void GetWorldCorners(Vec3 out[4]);
  // The centre of the rectangle in screen pixels (origin bottom left).
  Vec2 ScreenCenter();
  // Whether a canvas-space point lies inside the rectangle (in the element's own plane).
  bool ContainsCanvasPoint(Vec2 canvasPoint) const;

  // The root canvas this element belongs to, or nullptr when it is outside any canvas.
  Canvas* rootCanvas() const;
  // Local-to-canvas matrix: from this node's local space to its root canvas's space.
  Mat4 LocalToCanvasMatrix() const;

  // Places the nodes of `root`'s subtree from their rect transforms, parents first. The event
  // system and the renderer call it on every root canvas before they read positions.
  static void LayoutTree(Node* root);
  // The rectangle a child of `parent` is laid out in, in `parent`'s local space.
  static Rect ParentRect(const Node* parent);

 private:
  // The rectangle this element is laid out in: its parent's, except that the elements placed
  // directly on a root canvas keep out of the screen's safe insets on each axis they do not
  // stretch across (a button in a corner keeps clear of a notch; a background still fills the
  // screen, a banner its width).
  Rect LayoutArea() const;
  Vec2 AnchorReference() const;
  void Adopt();
  void Sync();
  void SyncChildren();

  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  Vec2 anchoredPosition_{};
  Vec2 synced_{};  // the local position last written, to notice direct moves
  bool hasSynced_ = false;
};

}  // namespace eng

// Rectangular masks: a RectMask clips everything drawn below its node (images, texts, raw images
// and the 3D meshes inside a canvas) to its own rectangle, and pointer hits outside it go through
// to what lies behind, so a row scrolled out of a list's viewport can be neither seen nor tapped.
// Masks inside masks clip to the intersection of their rectangles.
//
// The rectangle is the axis-aligned box around the mask's corners in its root canvas's space (a
// rotated mask clips to that box). UI quads are cut on the CPU, so clipping costs the UI no draw
// call; meshes are cut by the GPU's scissor, one batch per mask they are drawn under.
#pragma once
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class RectMask : public Component {
 public:
  // The clipping rectangle in root canvas space; an empty rectangle when the node has no
  // RectTransform.
  Rect CanvasRect() const;
};

// The axis-aligned box around a rectangle's corners carried through a matrix.
Rect TransformedBounds(const Rect& r, const Mat4& m);

// The intersection of two rectangles (an empty one, width and height 0, when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);

// The rectangle that the enabled masks above `n` (its own node included) leave visible, in root
// canvas space. False when no mask clips `n`.
bool ClipRectOf(const Node* n, Rect& out);

}  // namespace eng

/*
 * Accepts a world, a canvas and its view, and leaves them unchanged.
 */
#include "engine/render/UiDrawing.h"

#include "engine/render/RenderList.h"
#include "engine/render/RenderComponents.h"

namespace eng {

void BuildCanvasUi(World& world, Canvas& canvas, CanvasView& out) {
  (void)world;
  (void)canvas;
  (void)out;
}

}  // namespace eng

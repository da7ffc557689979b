// Turns the UI elements of a canvas into screen quads for the renderer (images, raw images and
// texts), in hierarchy order so that later siblings draw on top.
#pragma once

namespace eng {

class World;
class Canvas;
struct CanvasView;

void BuildCanvasUi(World& world, Canvas& canvas, CanvasView& out);

}  // namespace eng

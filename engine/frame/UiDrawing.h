// Turns the UI elements of a canvas into screen quads for the renderer (images, raw images and
// texts), in hierarchy order so that later siblings draw on top.
#pragma once
#include <vector>

namespace eng {

class World;
class Canvas;
struct CanvasView;

class MeshRenderer;

// A 3D model met on the walk, with the index of its clip rectangle in CanvasView::clips (-1 for
// none), and whether it hangs below a CoarseMeshes.
struct CanvasMeshRef {
  MeshRenderer* renderer = nullptr;
  int clip = -1;
  bool coarse = false;
};

// Fills `out` with the canvas's UI; with `meshes`, also lists the mesh renderers below the canvas
// in hierarchy order with the masks that clip them (their rectangles go into out.clips).
void BuildCanvasUi(World& world, Canvas& canvas, CanvasView& out, std::vector<CanvasMeshRef>* meshes = nullptr);

}  // namespace eng

// An image drawn as a filled disc instead of a rectangle: a fan of 50 slices around the pivot,
// its radius the rectangle's width times the pivot's x (half the width with a centred pivot), in
// the image's colour.
#pragma once
#include "engine/ui/Graphics.h"

class ImgCircle : public eng::Image {
 public:
  bool PopulateMesh(eng::UiMesh& vh) override;

  int segementCount = 50;      // slices of the fan, set on every redraw
  int circleVertexCount = 52;  // the centre and 51 rim points (the last closes the circle)
};

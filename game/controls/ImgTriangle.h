// An image drawn as a white triangle instead of a rectangle: the base along the lower half-height
// line, the apex above the pivot at the full height. The image's own colour is not used.
#pragma once
#include "engine/ui/Graphics.h"

class ImgTriangle : public eng::Image {
 public:
  bool PopulateMesh(eng::UiMesh& vh) override;
};

// An image drawn as one slice of a disc instead of a rectangle: the wedge of `degrees` centred on
// the rectangle's up direction, from the pivot out to half the rectangle's width, in the image's
// colour. The lucky wheel is ten of them turned 36 degrees apart.
#pragma once
#include "engine/ui/Graphics.h"

namespace Varnok {

class ImgSector : public eng::Image {
 public:
  void Fields(eng::FieldVisitor& v) override;
  bool PopulateMesh(eng::UiMesh& vh) override;

  float degrees = 36;
  int segments = 12;  // rim points of the wedge, for a round edge
};

}  // namespace Varnok

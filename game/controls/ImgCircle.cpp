/*
 * Rebuilds the whole fan on each call, with vertex 0 as the centre and vertices 1 to 51 on the
 * rim; without a rectangle the radius is 0.
 */
#include "game/controls/ImgCircle.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

bool ImgCircle::PopulateMesh(eng::UiMesh& vh) {
  vh.Clear();
  segementCount = 50;
  circleVertexCount = 52;
  eng::RectTransform* rt = rectTransform();
  float r = rt ? rt->rect().width * rt->pivot().x : 0;
  vh.AddVert({0, 0}, color, {0, 0});
  float step = 2 * eng::kPi / static_cast<float>(segementCount);
  for (int i = 0; i <= segementCount; ++i) {
    float a = step * static_cast<float>(i);
    vh.AddVert({std::cos(a) * r, std::sin(a) * r}, color, {0, 0});
  }
  // Slice i joins the centre to rim points i and i + 1, so the last slice uses vertices 50 and 51.
  for (uint32_t i = 1; i <= static_cast<uint32_t>(segementCount); ++i) vh.AddTriangle(i, 0, i + 1);
  return true;
}

/*
 * Builds the wedge as a fan around vertex 0 at the pivot, with at least one slice so that the
 * angle step never divides by zero.
 */
#include "game/controls/ImgSector.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Fields.h"
#include "engine/ui/RectTransform.h"

namespace Varnok {

void ImgSector::Fields(eng::FieldVisitor& v) {
  eng::Image::Fields(v);
  v.Field("degrees", degrees);
  v.Field("segments", segments);
}

bool ImgSector::PopulateMesh(eng::UiMesh& vh) {
  vh.Clear();
  eng::RectTransform* rt = rectTransform();
  float r = rt ? rt->rect().width * 0.5f : 0;
  int n = std::max(1, segments);
  vh.AddVert({0, 0}, color, {0, 0});
  float half = degrees * 0.5f * eng::kPi / 180.0f;
  float up = eng::kPi * 0.5f;
  for (int i = 0; i <= n; ++i) {
    // With 36 degrees and 12 segments the angle runs from 72 to 108 degrees in steps of 3, which
    // makes 13 rim points.
    float a = up - half + 2 * half * static_cast<float>(i) / static_cast<float>(n);
    vh.AddVert({std::cos(a) * r, std::sin(a) * r}, color, {0, 0});
  }
  for (uint32_t i = 1; i <= static_cast<uint32_t>(n); ++i) vh.AddTriangle(i, 0, i + 1);  // the winding of the other drawn shapes
  return true;
}

}  // namespace Varnok

/*
 * Draws one triangle sized by the rectangle: 100 by 80 gives corners (50, -40), (-50, -40) and (0,
 * 80), and no rectangle puts all three at the origin.
 */
#include "game/controls/ImgTriangle.h"

#include "engine/ui/RectTransform.h"

bool ImgTriangle::PopulateMesh(eng::UiMesh& vh) {
  vh.Clear();
  eng::RectTransform* rt = rectTransform();
  float w = rt ? rt->rect().width : 0, h = rt ? rt->rect().height : 0;
  const eng::Color white{1, 1, 1, 1};
  vh.AddVert({w / 2, -h / 2}, white, {0, 0});
  vh.AddVert({-w / 2, -h / 2}, white, {0, 0});
  vh.AddVert({0, h}, white, {0, 0});
  vh.AddTriangle(0, 1, 2);
  return true;
}

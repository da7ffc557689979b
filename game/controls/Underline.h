// Underlines a text with a row of "_" characters as wide as the text: a copy of the text's node
// named "Underline", stretched over it, holding as many underscores as fit the text's width
// (rounded to the nearest whole number, halves to the even one; at least one).
#pragma once
#include "engine/scene/Component.h"

namespace eng {
class Text;
}

namespace Varnok {

class Underline : public eng::Component {
 public:
  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void CreateLink(eng::Text* text);
  // The number of underscores for a text `textWidth` wide when one is `underscoreWidth` wide.
  static int UnderscoreCount(float textWidth, float underscoreWidth);

  bool enableGen = true;
  eng::Text* linkText = nullptr;
};

}  // namespace Varnok

/*
 * Builds the line once, when the component wakes: it measures the text and a single underscore,
 * then repeats the underscore by the ratio of the two widths. A text changed later keeps the line
 * it got, because nothing here measures it again.
 */
#include "game/controls/Underline.h"

#include <cfenv>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace Varnok {

void Underline::Fields(eng::FieldVisitor& v) { v.Field("enableGen", enableGen); }

void Underline::Awake() {
  if (!enableGen) return;
  linkText = node()->GetComponent<eng::Text>();
  CreateLink(linkText);
}

int Underline::UnderscoreCount(float textWidth, float underscoreWidth) {
  if (underscoreWidth <= 0) return 1;
  // nearbyint follows the current rounding mode, so it is set first. A text 100 wide with
  // underscores 8 wide gives 12.5, which becomes 12.
  std::fesetround(FE_TONEAREST);
  return static_cast<int>(std::nearbyint(textWidth / underscoreWidth));
}

void Underline::CreateLink(eng::Text* text) {
  if (!text) return;
  enableGen = false;  // the copy below must not underline itself
  eng::Node* copy = world().CreateNode("Underline", text->node());
  copy->AddComponent<eng::RectTransform>()->Stretch();
  auto* line = copy->AddComponent<eng::Text>();
  line->color = text->color;
  // The line is stretched over the text and must not take the touches meant for it.
  line->raycastTarget = false;
  line->fontSize = text->fontSize;
  line->alignment = text->alignment;
  line->lineSpacing = text->lineSpacing;
  line->SetText("_");
  int n = UnderscoreCount(text->preferredWidth(), line->preferredWidth());
  // A count of 0 or 1 keeps the single underscore set for measuring.
  if (n >= 2) line->SetText(std::string(static_cast<size_t>(n), '_'));
}

}  // namespace Varnok

/*
 * Looks up the canvas transform once at init; null without that child.
 */
#include "game/screens/TopUI.h"

#include "engine/scene/Node.h"

namespace Varnok {

void TopUI::OnInit() {
  eng::Node* c = node()->Find("Canvas");
  _canvasTrans = c ? c->GetComponent<eng::RectTransform>() : nullptr;
}

}  // namespace Varnok

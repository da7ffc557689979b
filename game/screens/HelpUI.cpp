/*
 * Wires the background and the close face to the same closing action through BindClose.
 */
#include "game/screens/HelpUI.h"

#include "engine/scene/Fields.h"

namespace Varnok {

void HelpUI::Fields(eng::FieldVisitor& v) {
  v.Ref("bg", bg);
  v.Ref("btnClose", btnClose);
}

void HelpUI::InitEvent() {
  BindClose(bg, "bg");
  BindClose(btnClose, "btnClose");
}

}  // namespace Varnok

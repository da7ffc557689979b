/*
 * Binds the page's one button, so a tap or the back key closes it.
 */
#include "game/screens/HelpUI.h"

#include "engine/scene/Fields.h"

namespace Varnok {

void HelpUI::Fields(eng::FieldVisitor& v) { v.Ref("bg", bg); }

void HelpUI::InitEvent() { BindClose(bg, "bg"); }

}  // namespace Varnok

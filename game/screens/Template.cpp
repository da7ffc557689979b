/*
 * Registers the button reference and binds that button to closing the screen.
 */
#include "game/screens/Template.h"

#include "engine/scene/Fields.h"

namespace Varnok {

void Template::Fields(eng::FieldVisitor& v) { v.Ref("_button", _button); }

void Template::InitEvent() { BindClose(_button, "_button"); }

}  // namespace Varnok

#include "engine/ui/Button.h"

#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Graphics.h"

namespace eng {

void Selectable::Fields(FieldVisitor& v) {
  v.Field("interactable", interactable_);
  v.Ref("targetGraphic", targetGraphic);
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = node()->GetComponent<Graphic>();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace eng

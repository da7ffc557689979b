/*
 * Gives buttons their click and their pressed look. Clicks go through Press, which checks that the
 * button is interactable, while ShowHeld separately shrinks the node and restores the scale saved
 * when the hold began.
 */
#include "engine/ui/Button.h"

#include "engine/core/World.h"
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

void Button::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v.Field("pressScale", pressScale);
}

// A button disabled while held returns to its own size.
void Button::OnDisable() { ShowHeld(false); }

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::ShowHeld(bool held) {
  auto& tweens = TweenMgr::Of(world());
  if (held) {
    // A repeated call must stop here, or the shrunken scale would be saved as the rest scale.
    if (held_ || !IsInteractable() || pressScale >= 1 || pressScale <= 0) return;
    held_ = true;
    restScale_ = node()->localScale();
    // Real time: the pause and settings screens stop game time, not their buttons.
    pressTween_ = tweens.Scale(node(), restScale_ * pressScale, 0.07f).SetEase(Ease::OutQuad).SetUnscaled().id();
    return;
  }
  // Release does not ask IsInteractable, so a button switched off during the hold is still
  // restored.
  if (!held_) return;
  held_ = false;
  // The tween is stopped first so that it cannot overwrite the restored scale.
  tweens.Kill(pressTween_);
  node()->SetLocalScale(restScale_);
}

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace eng

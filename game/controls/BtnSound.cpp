/*
 * Plays the effect on the press itself, not on a completed click, and stays silent while there is
 * no audio manager.
 */
#include "game/controls/BtnSound.h"

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "game/core/AudioMgr.h"
#include "game/core/Consts.h"

namespace Varnok {

void PlayPressSound() {
  if (AudioMgr* audio = AudioMgr::Instance()) audio->Play("press", 1, AudioMode::now);
}

void BtnSound::Awake() { button = node()->GetComponent<eng::Button>(); }

void BtnSound::OnPointerDown(eng::PointerEventData&) { PlayPressSound(); }

}  // namespace Varnok

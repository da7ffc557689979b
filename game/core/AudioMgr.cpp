#include "game/core/AudioMgr.h"

#include <stdexcept>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/PrefStore.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "game/core/ResMgr.h"
#include "game/core/Scheduler.h"

namespace Varnok {

namespace {
struct AudioMgrSlot {
  AudioMgr* instance = nullptr;
};

// A sound switch of the settings, read from the preference store under its key (the same value
// SimpleStorage gives; the game's preference access lies a layer above the sound).
float Switch(eng::World& world, prefName key) { return world.prefs().GetFloat(std::string(ToString(key))); }
}  // namespace

AudioMgr* AudioMgr::Instance() { return eng::World::Current().Single<AudioMgrSlot>().instance; }

void AudioMgr::Fields(eng::FieldVisitor& v) { v.RefList("_audio", _audio); }

void AudioMgr::Awake() {
  world().Single<AudioMgrSlot>().instance = this;
  _bgmAudio = node()->AddComponent<eng::AudioSource>();
  // "bgmVolume" 1 is the settings' "off"; never stored (0) or 2 means on.
  if (Switch(world(), prefName::bgmVolume) != 1.0f) {
    PlayBGM();
    AdjustAllEffVolume(1);
  } else {
    AdjustAllEffVolume(0);
  }
  _bgmAudio->SetVolume(1);
}

void AudioMgr::OnDestroy() {
  auto& slot = world().Single<AudioMgrSlot>();
  // Cleared only while this component still holds the slot; a later one that has replaced it stays
  // registered.
  if (slot.instance == this) slot.instance = nullptr;
}

eng::AudioSource& AudioMgr::channel(int n) const {
  // The sign test comes first because -1 cast to size_t would become a huge index. A null entry
  // inside the range throws as well.
  if (n < 0 || static_cast<size_t>(n) >= _audio.size() || !_audio[static_cast<size_t>(n)])
    throw std::out_of_range("no sound channel " + std::to_string(n) + " (the scene has " +
                            std::to_string(_audio.size()) + ")");
  return *_audio[static_cast<size_t>(n)];
}

void AudioMgr::Start() {
  if (_bgmWanted && !_bgmAudio->isPlaying()) PlayBGM();
}

void AudioMgr::PlayBGM() {
  _bgmWanted = true;
  if (!world().catalogue().initialized()) return;  // Start plays it
  auto clip = ResMgr::Instance().GetLoadAudioRes(_bgmPath);
  if (_bgmAudio->clip() != clip) _bgmAudio->SetClip(clip);
  _bgmAudio->SetLoop(true);
  _bgmAudio->Play();
}

void AudioMgr::StopBGM() {
  _bgmWanted = false;
  _bgmAudio->Pause();
}

void AudioMgr::Play(const std::string& path, int ch, AudioMode mode, float time) {
  Play(ResMgr::Instance().GetLoadAudioRes(path), ch, mode, time);
}

void AudioMgr::Play(const std::shared_ptr<eng::AudioClip>& clip, int ch, AudioMode mode, float time) {
  if (mode == AudioMode::loop)
    PlayLoop(clip, ch);
  else
    PlayNow(clip, ch);
  if (time != 0) WaittimeToStop(ch, time);
}

void AudioMgr::PlayNow(const std::shared_ptr<eng::AudioClip>& clip, int ch) {
  auto& src = channel(ch);
  if (src.clip() != clip) src.SetClip(clip);
  src.SetLoop(false);
  src.Stop();  // a clip already playing starts again from the beginning
  src.Play();
}

void AudioMgr::PlayLoop(const std::shared_ptr<eng::AudioClip>& clip, int ch) {
  auto& src = channel(ch);
  // Repeating the call while the same clip plays leaves it running, so a caller may ask for the
  // loop again without restarting it.
  if (src.isPlaying() && src.clip() == clip) return;
  if (src.clip() != clip) src.SetClip(clip);
  src.SetLoop(true);
  src.Play();
}

void AudioMgr::Feedback(const char* clip) {
  // Unlike channel(), this stays silent when the scene has fewer than three channels: index 2
  // needs a count above 2.
  if (AudioMgr* audio = Instance(); audio && audio->channelCount() > kFeedbackChannel) audio->Play(clip, kFeedbackChannel);
}

void AudioMgr::Stop(int ch) { channel(ch).Stop(); }

void AudioMgr::WaittimeToStop(int ch, float time) {
  channel(ch);  // a wrong channel fails now, not later inside the scheduler
  // Cancelled early (home, restart), the sound stops then rather than never.
  Scheduler::Instance()->ScheduleOnce([this, ch] { Stop(ch); }, time, [this, ch] { Stop(ch); });
}

void AudioMgr::AdjustEffVolume(int ch, float volume) { channel(ch).SetVolume(volume); }

void AudioMgr::AdjustAllEffVolume(float volume) {
  // The size becomes an int before 1 is subtracted, so an empty list starts at -1 and the loop is
  // skipped.
  for (int i = static_cast<int>(_audio.size()) - 1; i >= 0; --i) AdjustEffVolume(i, volume);
}

void AudioMgr::Vibrate() {
  if (Switch(eng::World::Current(), prefName::vibrate) == 1.0f) return;
  eng::World::Current().device().Vibrate();
}

}  // namespace Varnok

/*
 * Plays sounds through the back end held by the world's one Audio, falling back to a silent one
 * that only tracks each voice's clip and playing state. An AudioSource takes a voice on first use:
 * its setters and playback calls go through Backend(), which creates the voice and hands it the
 * stored clip, loop and volume. Those stored values let the source set up a fresh voice when the
 * back end changes.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <unordered_map>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/scene/Fields.h"

namespace eng {

namespace {

class NullAudioBackend : public AudioBackend {
 public:
  const char* name() const override { return "none"; }
  Voice CreateVoice() override {
    voices_[next_] = {};
    return next_++;
  }
  void DestroyVoice(Voice v) override { voices_.erase(v); }
  void SetClip(Voice v, const AudioClip* c) override {
    auto& s = voices_[v];
    s.clip = c;
    // Changing the clip ends playback, so the new one is silent until the next Play.
    s.playing = false;
  }
  void SetLoop(Voice, bool) override {}
  void SetVolume(Voice, float) override {}
  void Play(Voice v) override {
    auto& s = voices_[v];
    s.playing = s.clip != nullptr;
  }
  void Pause(Voice v) override { voices_[v].playing = false; }
  void Stop(Voice v) override { voices_[v].playing = false; }
  bool IsPlaying(Voice v) const override {
    auto it = voices_.find(v);
    return it != voices_.end() && it->second.playing;
  }

 private:
  struct State {
    const AudioClip* clip = nullptr;
    bool playing = false;
  };
  std::unordered_map<Voice, State> voices_;
  Voice next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

AudioBackend& Audio::backend() {
  if (!backend_) backend_ = MakeNullAudioBackend();
  return *backend_;
}

void AudioSource::Fields(FieldVisitor& v) {
  v.Field("clip", clipName_);
  v.Field("loop", loop_);
  v.Field("volume", volume_);
  v.Field("playOnAwake", playOnAwake_);
}

AudioBackend* AudioSource::Backend() {
  AudioBackend* now = &world().Single<Audio>().backend();
  if (now != backend_) {  // first use, or a front end installed another back end since
    backend_ = now;
    // Voice numbers belong to the back end that gave them out. Playback is not carried over to the
    // new voice.
    voice_ = backend_->CreateVoice();
    backend_->SetClip(voice_, clip_.get());
    backend_->SetLoop(voice_, loop_);
    backend_->SetVolume(voice_, volume_);
  }
  return backend_;
}

void AudioSource::Awake() {
  if (!clipName_.empty() && !clip_) {
    LoadHandle h;
    clip_ = world().catalogue().LoadAudioClip(clipName_, h);  // a missing clip logs and stays silent
    // clip_ shares ownership, so the handle can go back at once.
    world().catalogue().Release(h);
  }
  // Fields fills volume_ unchecked; clamp it before Play can pass it to a new voice.
  volume_ = std::clamp(volume_, 0.0f, 1.0f);
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
  if (backend_) backend_->Stop(voice_);
}

void AudioSource::OnDestroy() {
  // A voice from a replaced back end must not be destroyed in the current one, where its number
  // may belong to another source.
  if (backend_ && backend_ == &world().Single<Audio>().backend()) backend_->DestroyVoice(voice_);
  backend_ = nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
  clip_ = std::move(c);
  Backend()->SetClip(voice_, clip_.get());
}

void AudioSource::SetLoop(bool l) {
  loop_ = l;
  Backend()->SetLoop(voice_, l);
}

void AudioSource::SetVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  Backend()->SetVolume(voice_, volume_);
}

// Backend() is evaluated before voice_ is read, so a voice created by this very call is the one
// played.
void AudioSource::Play() { Backend()->Play(voice_); }
void AudioSource::Pause() { Backend()->Pause(voice_); }
void AudioSource::Stop() { Backend()->Stop(voice_); }
bool AudioSource::isPlaying() const { return backend_ && backend_->IsPlaying(voice_); }

}  // namespace eng

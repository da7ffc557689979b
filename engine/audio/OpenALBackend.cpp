// The audio back end on OpenAL Soft: one OpenAL source per voice, one buffer per clip (decoded
// from its WAV file when first set).
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

class OpenALBackend : public AudioBackend {
 public:
  OpenALBackend(ALCdevice* d, ALCcontext* c) : device_(d), context_(c) {}
  ~OpenALBackend() override {
    for (auto& [v, s] : sources_) alDeleteSources(1, &s);
    for (auto& [f, b] : buffers_)
      if (b) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  const char* name() const override { return "OpenAL"; }
  Voice CreateVoice() override {
    ALuint s = 0;
    alGenSources(1, &s);
    Voice v = next_++;
    sources_[v] = s;
    return v;
  }
  void DestroyVoice(Voice v) override {
    auto it = sources_.find(v);
    if (it == sources_.end()) return;
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    sources_.erase(it);
  }
  void SetClip(Voice v, const AudioClip* clip) override {
    ALuint s = Source(v);
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, clip ? static_cast<ALint>(Buffer(*clip)) : 0);
  }
  void SetLoop(Voice v, bool loop) override { alSourcei(Source(v), AL_LOOPING, loop ? AL_TRUE : AL_FALSE); }
  void SetVolume(Voice v, float volume) override { alSourcef(Source(v), AL_GAIN, volume); }
  void Play(Voice v) override {
    ALint buffer = 0;
    alGetSourcei(Source(v), AL_BUFFER, &buffer);
    if (buffer) alSourcePlay(Source(v));
  }
  void Pause(Voice v) override { alSourcePause(Source(v)); }
  void Stop(Voice v) override { alSourceStop(Source(v)); }
  bool IsPlaying(Voice v) const override {
    auto it = sources_.find(v);
    if (it == sources_.end()) return false;
    ALint state = 0;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

 private:
  ALuint Source(Voice v) const {
    auto it = sources_.find(v);
    return it == sources_.end() ? 0 : it->second;
  }
  ALuint Buffer(const AudioClip& clip) {
    auto it = buffers_.find(clip.file);
    if (it != buffers_.end()) return it->second;
    PcmSound pcm;
    std::string error;
    ALuint b = 0;
    if (!ReadWav(clip.file, pcm, error)) {
      Log("sound ", clip.name, " stays silent: ", error);
    } else {
      alGenBuffers(1, &b);
      alBufferData(b, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
                   static_cast<ALsizei>(pcm.samples.size() * 2), pcm.sampleRate);
    }
    buffers_[clip.file] = b;
    return b;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::unordered_map<Voice, ALuint> sources_;
  std::map<std::string, ALuint> buffers_;
  Voice next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeOpenALBackend(std::string& error) {
  setenv("ALSOFT_LOGLEVEL", "0", 0);  // we say "no audio device" ourselves, in one line
  ALCdevice* d = alcOpenDevice(nullptr);
  if (!d) {
    error = "no audio device";
    return nullptr;
  }
  ALCcontext* c = alcCreateContext(d, nullptr);
  if (!c || !alcMakeContextCurrent(c)) {
    if (c) alcDestroyContext(c);
    alcCloseDevice(d);
    error = "the audio device cannot be used";
    return nullptr;
  }
  return std::make_unique<OpenALBackend>(d, c);
}

}  // namespace eng

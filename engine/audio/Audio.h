// Sound: sources that play clips (loop, volume, play, pause, stop) through an audio back end. The
// desktop uses OpenAL Soft; without an audio device (headless, CI) a null back end keeps the
// sources' state so the game behaves the same, silently.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/scene/Component.h"

namespace eng {

class AudioBackend {
 public:
  using Voice = uint32_t;
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  virtual Voice CreateVoice() = 0;
  virtual void DestroyVoice(Voice v) = 0;
  // The clip's samples are decoded on first use; a clip that cannot be decoded logs one line and
  // stays silent.
  virtual void SetClip(Voice v, const AudioClip* clip) = 0;
  virtual void SetLoop(Voice v, bool loop) = 0;
  virtual void SetVolume(Voice v, float volume) = 0;
  virtual void Play(Voice v) = 0;
  virtual void Pause(Voice v) = 0;
  virtual void Stop(Voice v) = 0;
  virtual bool IsPlaying(Voice v) const = 0;
};

// Remembers what every voice would be doing. A clip that does not loop keeps "playing" until it
// is stopped: without a device nothing tells when it would have ended.
std::unique_ptr<AudioBackend> MakeNullAudioBackend();
// OpenAL Soft on the default device; nullptr with `error` set when there is no device. On the
// desktop the library `library` is opened at run time, and closed again when no device opens or
// it cannot be used (the browser's OpenAL is linked: there `library` is not used).
// `displayNamesSoundServer`: the desktop's display names a PulseAudio server (see
// PulseServerMayAnswer).
inline constexpr const char* kOpenALLibrary = "libopenal.so.1";
std::unique_ptr<AudioBackend> MakeOpenALBackend(std::string& error, const char* library = kOpenALLibrary,
                                                bool displayNamesSoundServer = false);

// Where the PulseAudio client library looks for a server besides the player's own folders and
// environment: the system's configuration folder, the system-wide server's sockets, and the
// server it would start itself when none runs.
struct PulsePlaces {
  std::string systemConfig = "/etc/pulse";
  std::vector<std::string> systemSockets{"/run/pulse/native", "/var/run/pulse/native"};
  std::string daemon = "/usr/bin/pulseaudio";
};
// Whether a PulseAudio server (or PipeWire's, which speaks its protocol) could answer the client
// library: one is named (PULSE_SERVER, a default-server line of a client.conf, the display), its
// socket exists (the player's, in the runtime folder, or the system's), or the library could start
// one. Without one OpenAL Soft is not asked to try PulseAudio, whose libraries never unload.
bool PulseServerMayAnswer(bool displayNamesOne, const PulsePlaces& places = {});

// The world's audio back end (a single instance): null until a front end installs a real one.
class Audio {
 public:
  AudioBackend& backend();
  void SetBackend(std::unique_ptr<AudioBackend> b) { backend_ = std::move(b); }

 private:
  std::unique_ptr<AudioBackend> backend_;
};

// A sound source on a node: template fields "clip" (an audio address), "loop", "volume",
// "playOnAwake".
class AudioSource : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> c);
  bool loop() const { return loop_; }
  void SetLoop(bool l);
  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1
  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const;

 private:
  AudioBackend* Backend();
  AudioBackend::Voice voice_ = 0;
  AudioBackend* backend_ = nullptr;
  std::shared_ptr<AudioClip> clip_;
  std::string clipName_;
  bool loop_ = false, playOnAwake_ = false;
  float volume_ = 1;
};

}  // namespace eng

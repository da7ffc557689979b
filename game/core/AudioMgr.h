// All of the game's sound: one looping music source and numbered effect channels, each an audio
// source of the scene that plays one clip at a time. The settings' sound switch turns music and
// effects on and off together; the stored "bgmVolume" decides how the game starts.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/scene/Component.h"
#include "game/core/Consts.h"

namespace eng {
class AudioSource;
}

namespace Varnok {

class AudioMgr : public eng::Component {
 public:
  static AudioMgr* Instance();
  // The channel of short answers to what the player did: flags, coins, the wheel, notices.
  static constexpr int kFeedbackChannel = 2;
  // Plays `clip` once on the feedback channel, if the game has its sound component.
  static void Feedback(const char* clip);

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Before the asset catalogue is set up (the scene's systems wake before start-up reaches it)
  // the music waits and starts on the first frame.
  void PlayBGM();
  void StopBGM();
  // With `time` other than 0 the channel is stopped that many seconds later, whatever it plays then.
  void Play(const std::string& path, int channel, AudioMode mode = AudioMode::now, float time = 0);
  void Play(const std::shared_ptr<eng::AudioClip>& clip, int channel, AudioMode mode = AudioMode::now, float time = 0);
  void PlayNow(const std::shared_ptr<eng::AudioClip>& clip, int channel);
  void PlayLoop(const std::shared_ptr<eng::AudioClip>& clip, int channel);
  void Stop(int channel);
  void WaittimeToStop(int channel, float time);
  void AdjustEffVolume(int channel, float volume);
  void AdjustAllEffVolume(float volume);

  // Vibrates the device once, unless the player switched vibration off ("vibrate" stored as 1).
  static void Vibrate();

  eng::AudioSource* bgmAudio() const { return _bgmAudio; }
  size_t channelCount() const { return _audio.size(); }
  // Channel n; a number outside the list throws std::out_of_range.
  eng::AudioSource& channel(int n) const;

 private:
  std::vector<eng::AudioSource*> _audio;
  eng::AudioSource* _bgmAudio = nullptr;
  std::string _bgmPath = "bgm";
  bool _bgmWanted = false;  // the music should be playing
};

}  // namespace Varnok

// The sound channels over a back end that records what each voice was told, so restarts and
// volumes are visible without a device.
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "game/core/AddrMgr.h"
#include "game/core/AudioMgr.h"
#include "game/core/ResMgr.h"
#include "game/core/Scheduler.h"
#include "game/persistence/SimpleStorage.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::TestWorld;

namespace {

// Records one voice's last known state plus a running count of its starts. The tests need that
// count because a restarted clip and one left running both simply report that they are playing.
struct VoiceLog {
  const eng::AudioClip* clip = nullptr;
  bool loop = false, playing = false;
  float volume = 1;
  int starts = 0;  // plays from the beginning (after a stop, a new clip or from silence)
};

class RecordingBackend : public eng::AudioBackend {
 public:
  explicit RecordingBackend(std::map<Voice, VoiceLog>& log) : log_(log) {}
  const char* name() const override { return "recording"; }
  Voice CreateVoice() override {
    log_[next_] = {};
    return next_++;
  }
  // Entries stay in the log after a voice is gone, so its record can still be read.
  void DestroyVoice(Voice) override {}
  void SetClip(Voice v, const eng::AudioClip* c) override {
    // Setting a clip silences the voice, even if it is the same clip, so the next Play counts as a
    // new start.
    log_[v].clip = c;
    log_[v].playing = false;
  }
  void SetLoop(Voice v, bool l) override { log_[v].loop = l; }
  void SetVolume(Voice v, float vol) override { log_[v].volume = vol; }
  void Play(Voice v) override {
    auto& s = log_[v];
    // Play on a voice that is already playing changes nothing, and without a clip the voice stays
    // silent and no start is counted.
    if (!s.playing && s.clip) ++s.starts;
    s.playing = s.clip != nullptr;
  }
  void Pause(Voice v) override { log_[v].playing = false; }
  void Stop(Voice v) override { log_[v].playing = false; }
  // This method is const, so it uses at(), which throws for an unknown voice, where operator[]
  // would have to insert one.
  bool IsPlaying(Voice v) const override { return log_.at(v).playing; }

 private:
  std::map<Voice, VoiceLog>& log_;
  Voice next_ = 1;
};

// A world holding the asset loader and the sound component with two channels, as the first
// scene sets them up; "bgmVolume" is stored first when given.
struct AudioWorld {
  explicit AudioWorld(std::optional<float> bgmVolume = std::nullopt) {
    // The back end goes in before any AudioSource is created below, so that their voices are
    // entered in the map.
    w->Single<eng::Audio>().SetBackend(std::make_unique<RecordingBackend>(voices));
    // Stored before the AudioMgr exists, because the tests check the volumes and the music
    // straight after construction.
    if (bgmVolume) SimpleStorage::Instance().SetFloat(prefName::bgmVolume, *bgmVolume);
    eng::Node* loader = w->CreateNode("Loader");
    loader->AddComponent<AddrMgr>();
    loader->AddComponent<Scheduler>();
    // The names in _audio match the two child nodes, which gives the valid channel numbers 0 and
    // 1.
    auto tpl = eng::Template::FromJson(nlohmann::json::parse(R"({
      "name": "Systems",
      "components": [ { "type": "AudioMgr", "_audio": ["Effect0", "Effect1"] } ],
      "children": [ { "name": "Effect0", "components": [ { "type": "AudioSource" } ] },
                    { "name": "Effect1", "components": [ { "type": "AudioSource" } ] } ] })"),
                                       "Systems", "test", nullptr);
    w->Instantiate(tpl.get());
    mgr = AudioMgr::Instance();
  }
  VoiceLog& Channel(int n) { return VoiceOf(&mgr->channel(n)); }
  VoiceLog& Music() { return VoiceOf(mgr->bgmAudio()); }
  // A source's voice, found through a probe volume that only this source carries for a moment.
  VoiceLog& VoiceOf(eng::AudioSource* s) {
    float keep = s->volume();
    // The probe works because no test sets 0.123 itself and the value reaches the voice unchanged,
    // so comparing floats exactly finds one entry.
    s->SetVolume(0.123f);
    VoiceLog* found = nullptr;
    for (auto& [id, v] : voices)
      if (v.volume == 0.123f) found = &v;
    // Restored before returning, so looking up a voice does not disturb the volumes under test.
    // The returned reference stays valid when voices are added, since a std::map does not move its
    // elements.
    s->SetVolume(keep);
    return *found;
  }
  // Declared before the world, and so destroyed after it: the back end inside the world keeps a
  // reference to this map.
  std::map<eng::AudioBackend::Voice, VoiceLog> voices;
  TestWorld w;
  AudioMgr* mgr = nullptr;
};

TEST(AudioMgr, StartsWithMusicAndFullEffectsUnlessSoundIsSwitchedOff) {
  struct Case {
    std::optional<float> stored;
    bool music;
    float effects;
  };
  // Nothing stored and a stored 2 both mean sound on; a stored 1 means off. Off mutes the effect
  // channels but leaves the music source at volume 1, merely not playing.
  for (Case c : {Case{std::nullopt, true, 1}, Case{2.0f, true, 1}, Case{1.0f, false, 0}}) {
    AudioWorld a(c.stored);
    // In the trace, -1 stands for no stored value.
    SCOPED_TRACE(c.stored ? *c.stored : -1);
    EXPECT_EQ(a.mgr->bgmAudio()->isPlaying(), c.music);
    EXPECT_EQ(a.mgr->bgmAudio()->volume(), 1);
    for (int ch : {0, 1}) EXPECT_EQ(a.mgr->channel(ch).volume(), c.effects);
    if (c.music) {
      ASSERT_NE(a.mgr->bgmAudio()->clip(), nullptr);
      EXPECT_EQ(a.mgr->bgmAudio()->clip()->name, "bgm");
      EXPECT_TRUE(a.Music().loop);
    }
  }
}

TEST(AudioMgr, PlayNowRestartsAndPlayLoopKeepsARunningLoop) {
  AudioWorld a;
  a.mgr->Play("run", 0, AudioMode::now);
  a.mgr->Play("run", 0, AudioMode::now);
  EXPECT_EQ(a.Channel(0).starts, 2);  // the second "run" starts the clip again
  EXPECT_FALSE(a.Channel(0).loop);

  a.mgr->Play("boom", 1, AudioMode::loop);
  a.mgr->Play("boom", 1, AudioMode::loop);
  EXPECT_EQ(a.Channel(1).starts, 1);  // already looping: left alone
  EXPECT_TRUE(a.Channel(1).loop);
  // The mode is still loop, but the clip differs from the running one, so the count goes from 1 to
  // 2.
  a.mgr->Play("press", 1, AudioMode::loop);  // another clip replaces the loop
  EXPECT_EQ(a.mgr->channel(1).clip()->name, "press");
  EXPECT_EQ(a.Channel(1).starts, 2);

  a.mgr->Stop(1);
  EXPECT_FALSE(a.mgr->channel(1).isPlaying());
  a.mgr->StopBGM();
  EXPECT_FALSE(a.mgr->bgmAudio()->isPlaying());
  a.mgr->PlayBGM();
  EXPECT_TRUE(a.mgr->bgmAudio()->isPlaying());
}

// The stop belongs to the channel, not to the clip that asked for it. The 2 s set by "run" still
// end "audio_success", which was started at 1 s: it plays at 1.9 s and is silent at 2.1 s.
TEST(AudioMgr, ATimedPlayStopsItsChannelLaterWhateverItPlaysThen) {
  AudioWorld a;
  a.mgr->Play("run", 0, AudioMode::loop, 2);
  testing_support::RunSeconds(*a.w, 1);
  a.mgr->Play("audio_success", 0, AudioMode::now);  // another clip meanwhile
  testing_support::RunSeconds(*a.w, 0.9f);
  EXPECT_TRUE(a.mgr->channel(0).isPlaying());
  testing_support::RunSeconds(*a.w, 0.2f);
  EXPECT_FALSE(a.mgr->channel(0).isPlaying());
  // A channel number outside the list throws for a timed play as well.
  EXPECT_THROW(a.mgr->Play("run", 5, AudioMode::now, 1), std::out_of_range);
}

TEST(AudioMgr, VolumesAndChannelNumbersOutsideTheList) {
  AudioWorld a;
  // Adjusting one channel must leave the other at its full volume.
  a.mgr->AdjustEffVolume(1, 0.25f);
  EXPECT_EQ(a.mgr->channel(1).volume(), 0.25f);
  EXPECT_EQ(a.mgr->channel(0).volume(), 1);
  a.mgr->AdjustAllEffVolume(0);
  EXPECT_EQ(a.mgr->channel(0).volume(), 0);
  EXPECT_EQ(a.mgr->channel(1).volume(), 0);
  EXPECT_EQ(a.mgr->bgmAudio()->volume(), 1);  // the music has its own source
  // With two channels, 2 is the first number past the end, and -1 is refused rather than wrapped.
  EXPECT_THROW(a.mgr->Play("run", 2), std::out_of_range);
  EXPECT_THROW(a.mgr->Stop(-1), std::out_of_range);
}

// The setting is read at each call, so a change counts at once: the counter goes to 1, stays at 1
// while switched off, then reaches 2.
TEST(AudioMgr, VibratesUnlessSwitchedOff) {
  AudioWorld a;
  auto& device = a.w->device();
  AudioMgr::Vibrate();
  EXPECT_EQ(device.vibrations, 1);
  SimpleStorage::Instance().SetFloat(prefName::vibrate, 1);  // the settings' "off"
  AudioMgr::Vibrate();
  EXPECT_EQ(device.vibrations, 1);
  SimpleStorage::Instance().SetFloat(prefName::vibrate, 2);
  AudioMgr::Vibrate();
  EXPECT_EQ(device.vibrations, 2);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "engine/sound/Wav.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {

TEST(Wav, WritesAndReadsPcmAndRejectsOtherFiles) {
  TempDir dir;
  PcmSound s;
  s.sampleRate = 22050;
  s.channels = 2;
  // Six interleaved samples in two channels make three frames, hence the 3 / 22050 seconds
  // expected below. The values include both ends of the 16-bit range.
  s.samples = {0, 100, -100, 32767, -32768, 5};
  std::string error;
  std::string path = dir.path() + "/t.wav";
  ASSERT_TRUE(WriteWav(path, s, error)) << error;
  PcmSound back;
  ASSERT_TRUE(ReadWav(path, back, error)) << error;
  EXPECT_EQ(back.sampleRate, 22050);
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.samples, s.samples);
  EXPECT_NEAR(back.seconds(), 3.0 / 22050, 1e-9);
  EXPECT_FALSE(ReadWav(dir.Write("bad.wav", "RIFF....WAVEjunk"), back, error));
  EXPECT_FALSE(ReadWav(dir.path() + "/missing.wav", back, error));
}

// The catalogue reads a clip's format from its header with the same chunk walk the back end
// decodes with: chunks before the format are skipped, an odd-sized one with its pad byte, and a
// file cut short is as long as the sound it holds.
TEST(Wav, TheCatalogueAndTheBackEndReadTheSameHeader) {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string fmt = u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16);
  std::string wav = "RIFF" + u32(0) + "WAVE" + "LIST" + u32(3) + "abc" + '\0' + "fmt " + u32(16) + fmt + "data" +
                    u32(16000) + std::string(8000, '\x01');  // claims a second of sound, holds half
  TempDir dir;
  std::string path = dir.Write("catalogue/audio/cut.wav", wav);
  dir.Write("catalogue/audio/empty.wav", "RIFF" + u32(0) + "WAVE" + "fmt " + u32(16) + fmt);
  WavFormat f;
  std::string error;
  ASSERT_TRUE(ReadWavFormat(path, f, error)) << error;
  EXPECT_EQ(f.format, 1);
  EXPECT_EQ(f.dataBytes, 8000u);
  PcmSound pcm;
  ASSERT_TRUE(ReadWav(path, pcm, error)) << error;
  EXPECT_DOUBLE_EQ(pcm.seconds(), 0.5);

  World w(WorldConfig{.assetRoots = {dir.path()}, .dataDir = dir.path()});
  w.catalogue().InitializeAsync();
  LoadHandle h;
  auto clip = w.catalogue().LoadAudioClip("cut", h);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->sampleRate, 8000);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_DOUBLE_EQ(clip->length, pcm.seconds());
  EXPECT_THROW(w.catalogue().LoadAudioClip("empty", h), std::runtime_error);  // no sound data
}

// Every effect the build synthesises keeps the house rules for sound: shorter than half a second,
// its peak normalised to the common level, and no click where it starts or ends (it begins and
// ends at silence and ramps, rather than jumps, over its first and last half millisecond).
TEST(Wav, EveryEffectIsShortNormalisedAndStartsAndEndsWithoutAClick) {
  const std::string dir = std::string(FERNLOCK_GENERATED_DIR) + "/catalogue/audio/";
  for (const char* name : {"run", "audio_success", "audio_fail", "boom", "press", "flag_plant", "flag_refuse", "coin",
                           "wheel_tick", "wheel_stop", "notice"})
    EXPECT_TRUE(std::filesystem::exists(dir + name + ".wav")) << name;
  int clips = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".wav") continue;
    const std::string name = entry.path().stem().string();
    PcmSound s;
    std::string error;
    ASSERT_TRUE(ReadWav(entry.path().string(), s, error)) << error;
    ++clips;
    EXPECT_GT(s.seconds(), 0.02) << name;
    EXPECT_LT(s.seconds(), 0.5) << name;
    int peak = 0;
    // Widened to int first, so that -32768 counts as 32768, which int16_t cannot hold.
    for (int16_t v : s.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_NEAR(peak, 0.71 * 32767, 0.01 * 32767) << name << "'s peak is not at the common level";
    // Integer division: at 22050 Hz this gives 11 frames, so 11 samples in mono and 22 in stereo.
    const size_t edge = static_cast<size_t>(s.sampleRate / 2000) * s.channels;  // half a millisecond
    // Keeps the indexing from both ends in range and the two edges from overlapping.
    ASSERT_GT(s.samples.size(), 2 * edge);
    EXPECT_LE(std::abs(s.samples.front()), 330) << name << " starts with a click";
    EXPECT_LE(std::abs(s.samples.back()), 330) << name << " ends with a click";
    for (size_t i = 0; i < edge; ++i) {
      EXPECT_LE(std::abs(s.samples[i]), peak / 2) << name << " jumps in at sample " << i;
      EXPECT_LE(std::abs(s.samples[s.samples.size() - 1 - i]), peak / 2) << name << " breaks off";
    }
  }
  EXPECT_GE(clips, 11);
}

TEST(AudioSource, PlaysThroughTheNullBackEndWithoutADevice) {
  TestWorld w;
  ASSERT_STREQ(w->Single<Audio>().backend().name(), "none");
  Node* n = w->CreateNode("music");
  auto* src = n->AddComponent<AudioSource>();
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  EXPECT_FALSE(src->isPlaying());  // no clip: nothing plays
  auto clip = std::make_shared<AudioClip>();
  clip->name = "bgm";
  src->SetClip(clip);
  src->SetLoop(true);
  // Volumes above 1 are capped at 1.
  src->SetVolume(3);
  EXPECT_EQ(src->volume(), 1);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  // Playing again after the pause, so that the silence below can only come from deactivating the
  // node.
  src->Play();
  n->SetActive(false);  // a disabled source falls silent
  EXPECT_FALSE(src->isPlaying());
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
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

TEST(Wav, TheBuildSynthesisesEveryClipOfTheGame) {
  for (const char* name : {"bgm", "run", "audio_success", "audio_fail", "boom", "press"}) {
    std::string path = std::string(FERNLOCK_GENERATED_DIR) + "/catalogue/audio/" + name + ".wav";
    PcmSound s;
    std::string error;
    ASSERT_TRUE(ReadWav(path, s, error)) << error;
    EXPECT_GT(s.seconds(), 0.05) << name;
    int peak = 0;
    for (int16_t v : s.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 3000) << name << " is nearly silent";
  }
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
  src->SetVolume(3);
  EXPECT_EQ(src->volume(), 1);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  n->SetActive(false);  // a disabled source falls silent
  EXPECT_FALSE(src->isPlaying());
}

}  // namespace

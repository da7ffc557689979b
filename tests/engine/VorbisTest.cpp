// The music clips as the game ships them (the desktop's in stereo, the browser's in one channel),
// decoded with the engine's Ogg Vorbis stream: their format and length, an exact end, and a loop
// whose joint is no rougher than the music itself.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/sound/Vorbis.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::TempDir;

namespace {

const std::string kMusic = std::string(FERNLOCK_ASSET_DIR) + "/catalogue/audio/bgm.ogg";

struct MusicClip {
  std::string path;
  int channels;
};
const MusicClip kMusicClips[] = {
    {kMusic, 2},
    {std::string(FERNLOCK_WEB_ASSET_DIR) + "/catalogue/audio/bgm.ogg", 1},
};

// How far apart neighbouring samples lie (first differences) and how sharply the waveform bends
// over three neighbouring second differences, over the whole clip of one channel: the joint of
// the loop is measured against them. A clip cut without its ringing tail folded back in sits
// near the top of both (above 0.8 of all places); a clean joint lies among the usual ones.
struct Roughness {
  std::vector<long> steps, bends;  // histograms of the two measures, one bucket per value
  std::array<int, 3> lastBends{};
  static void Add(std::vector<long>& h, int v) {
    if (static_cast<size_t>(v) >= h.size()) h.resize(v + 1);
    ++h[v];
  }
  // The share of places whose measure is below `v`.
  static double Rank(const std::vector<long>& h, int v) {
    long total = 0, below = 0;
    for (size_t i = 0; i < h.size(); ++i) {
      total += h[i];
      if (static_cast<int>(i) < v) below += h[i];
    }
    return total ? static_cast<double>(below) / total : 0;
  }
};

class MusicClipTest : public testing::TestWithParam<MusicClip> {};

TEST_P(MusicClipTest, DecodesToItsWholeLengthAndLoopsWithoutAJump) {
  const MusicClip& clip = GetParam();
  ASSERT_LT(std::filesystem::file_size(clip.path), 1u << 20) << "the music should stay under 1 MB";
  VorbisStream v;
  std::string error;
  ASSERT_TRUE(v.Open(clip.path, error)) << error;
  EXPECT_EQ(v.sampleRate(), 44100);
  ASSERT_EQ(v.channels(), clip.channels);
  EXPECT_EQ(v.frames(), 96 * 44100);  // 40 bars at 100 beats a minute, to the frame
  const int ch = v.channels();

  std::vector<int16_t> buf(4096 * ch);
  std::array<std::vector<int16_t>, 2> first, last;  // per channel: the first and last three samples
  std::array<Roughness, 2> rough;
  std::array<int, 2> prev{}, prev2{};
  int64_t decoded = 0;
  int peak = 0;
  for (int got; (got = v.Read(buf.data(), 4096)) > 0; decoded += got) {
    for (int i = 0; i < got; ++i)
      for (int c = 0; c < ch; ++c) {
        int s = buf[static_cast<size_t>(i) * ch + c];
        peak = std::max(peak, std::abs(s));
        int64_t at = decoded + i;
        if (at < 3) first[c].push_back(static_cast<int16_t>(s));
        auto& r = rough[c];
        if (at >= 1) Roughness::Add(r.steps, std::abs(s - prev[c]));
        if (at >= 2) {
          r.lastBends = {r.lastBends[1], r.lastBends[2], std::abs(s - 2 * prev[c] + prev2[c])};
          if (at >= 4) Roughness::Add(r.bends, r.lastBends[0] + r.lastBends[1] + r.lastBends[2]);
        }
        prev2[c] = prev[c];
        prev[c] = s;
        last[c].push_back(static_cast<int16_t>(s));
        if (last[c].size() > 3) last[c].erase(last[c].begin());
      }
  }
  EXPECT_EQ(decoded, v.frames()) << "the decoder trims the last page to the clip's true end";
  EXPECT_EQ(v.Read(buf.data(), 4096), 0);
  EXPECT_GT(peak, 13000) << "the music is normalised to about -6 dB, not faint";

  for (int c = 0; c < ch; ++c) {
    // Played in a loop, the first samples follow the last: the step and the bends across that
    // joint must be ordinary for this music.
    const auto &a = last[c], &b = first[c];
    const std::array<int, 6> joint = {a[0], a[1], a[2], b[0], b[1], b[2]};
    int step = std::abs(joint[3] - joint[2]);
    int bends = 0;
    for (int i = 2; i < 5; ++i) bends += std::abs(joint[i + 1] - 2 * joint[i] + joint[i - 1]);
    EXPECT_LT(Roughness::Rank(rough[c].steps, step), 0.75) << "channel " << c << ": the joint jumps by " << step;
    EXPECT_LT(Roughness::Rank(rough[c].bends, bends), 0.75) << "channel " << c << ": the joint bends by " << bends;
  }

  // The next lap starts with exactly the same samples.
  ASSERT_TRUE(v.Rewind());
  std::vector<int16_t> again(3 * ch);
  ASSERT_EQ(v.Read(again.data(), 3), 3);
  for (int c = 0; c < ch; ++c)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again[static_cast<size_t>(i) * ch + c], first[c][i]);
}

INSTANTIATE_TEST_SUITE_P(Vorbis, MusicClipTest, testing::ValuesIn(kMusicClips),
                         [](const testing::TestParamInfo<MusicClip>& info) {
                           return info.param.channels == 2 ? std::string("Desktop") : std::string("Browser");
                         });

TEST(Vorbis, RefusesWhatIsNotAnOggVorbisFile) {
  TempDir dir;
  VorbisStream v;
  std::string error;
  EXPECT_FALSE(v.Open(dir.path() + "/missing.ogg", error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  EXPECT_FALSE(v.Open(dir.Write("junk.ogg", "OggS but nothing after it"), error));
  EXPECT_NE(error.find("not an Ogg Vorbis file"), std::string::npos) << error;
  EXPECT_FALSE(v.isOpen());
  int16_t out[4];
  EXPECT_EQ(v.Read(out, 2), 0);
  EXPECT_FALSE(v.Rewind());
}

// The catalogue finds the music as an Ogg Vorbis clip with its format, ahead of a WAV file of the
// same name in the same folder, and refuses a broken one with the file's name.
TEST(Vorbis, TheCatalogueListsAnOggClipBeforeAWavOfTheSameName) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/catalogue/audio");
  std::filesystem::copy_file(kMusic, dir.path() + "/catalogue/audio/bgm.ogg");
  dir.Write("catalogue/audio/bgm.wav", "RIFF....WAVEjunk");
  dir.Write("catalogue/audio/broken.ogg", "not a sound");
  WorldConfig cfg;
  cfg.assetRoots = {dir.path()};
  cfg.dataDir = dir.path();
  World w(cfg);
  w.catalogue().InitializeAsync();
  LoadHandle h;
  auto clip = w.catalogue().LoadAudioClip("bgm", h);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(std::filesystem::path(clip->file).extension(), ".ogg");
  EXPECT_EQ(clip->sampleRate, 44100);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_DOUBLE_EQ(clip->length, 96.0);
  try {
    w.catalogue().LoadAudioClip("broken", h);
    ADD_FAILURE() << "a broken clip loads";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("broken.ogg"), std::string::npos) << e.what();
  }
}

}  // namespace

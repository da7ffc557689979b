// The OpenAL back end against the real OpenAL Soft, opened at run time: without a usable library
// or device it reports "no audio device" and leaves nothing loaded; with a device (OpenAL Soft's
// own file writer standing in for a sound card) a clip really sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "support/TestWorld.h"

using namespace eng;
using testing_support::TempDir;

namespace {

// Sets an environment variable for the test's length and puts the old value back.
class ScopedEnv {
 public:
  // Without a value the variable is unset for the test's length.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

bool Mapped(const char* library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(library) != std::string::npos) return true;
  return false;
}

// OpenAL Soft reads its drivers once, when it is loaded: a library that an earlier test of this
// process kept loaded has them already.
#define SKIP_IF_OPENAL_LOADED() \
  if (Mapped("libopenal")) GTEST_SKIP() << "OpenAL is already loaded in this process"

// OpenAL Soft's file writer as the only driver, writing to `file` (none: it cannot open).
std::string WaveConfig(const TempDir& dir, const std::string& file) {
  return dir.Write("alsoft.conf", "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=22050\n"
                                  "[wave]\nfile=" + file + "\n");
}

TEST(OpenALBackend, ReportsNoDeviceWhenTheLibraryIsMissingOrIsNotOpenAL) {
  struct Case {
    const char* library;
    const char* why;
  } cases[] = {
      {"libfernlock-no-such-openal.so.1", "cannot be loaded"},
      {"libm.so.6", "lacks alcOpenDevice"},  // loads, but has none of OpenAL's functions
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(MakeOpenALBackend(error, c.library), nullptr) << c.library;
    EXPECT_EQ(error.rfind("no audio device", 0), 0u) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST(OpenALBackend, UnloadsOpenALWhenNoDeviceOpens) {
  SKIP_IF_OPENAL_LOADED();
  TempDir dir;
  ScopedEnv drivers("ALSOFT_DRIVERS", "wave");  // the file writer with no file: no device opens
  ScopedEnv conf("ALSOFT_CONF", WaveConfig(dir, ""));
  std::string error;
  EXPECT_EQ(MakeOpenALBackend(error), nullptr);
  EXPECT_EQ(error, "no audio device");
  EXPECT_FALSE(Mapped("libopenal")) << "the sound library stays loaded without a device";
}

// The JACK library that OpenAL Soft 1.19 loads while it looks for a JACK server stays loaded, and
// Berkeley DB with it: the desktop's sound servers are tried before JACK.
TEST(OpenALBackend, TriesJackAfterTheDesktopsSoundServers) {
  SKIP_IF_OPENAL_LOADED();
  if (Mapped("libjack")) GTEST_SKIP() << "JACK is already loaded in this process";
  ScopedEnv drivers("ALSOFT_DRIVERS", std::nullopt);
  TempDir dir;
  ScopedEnv conf("ALSOFT_CONF", dir.Write("alsoft.conf", "[general]\nchannels=stereo\n"));
  std::string error;
  MakeOpenALBackend(error);  // a device or none, whatever this machine has
  EXPECT_FALSE(Mapped("libjack")) << error;
}

// Whether a PulseAudio server could answer: each way the client library finds one, against a
// machine where nothing names, runs or could start one.
TEST(OpenALBackend, TellsWhetherAPulseAudioServerCouldAnswer) {
  struct Case {
    const char* what;
    bool expected;
    const char* file;  // made under the case's home (a socket stands as a plain file)
    const char* text;
    bool display = false;
    const char* server = nullptr;  // PULSE_SERVER
  } cases[] = {
      {"nothing anywhere", false, nullptr, nullptr},
      {"the display names one", true, nullptr, nullptr, true},
      {"PULSE_SERVER", true, nullptr, nullptr, false, "tcp:sound.local"},
      {"the player's server's socket", true, "run/pulse/native", ""},
      {"an older server's socket", true, ".config/pulse/0123abcd-runtime/native", ""},
      {"the system-wide server's socket", true, "system/run/native", ""},
      {"the daemon that the library starts", true, "system/bin/pulseaudio", ""},
      {"a default server in the player's client.conf", true, ".config/pulse/client.conf", "default-server = tcp:box\n"},
      {"a default server in the system's client.conf.d", true, "system/etc/client.conf.d/50-remote.conf",
       "; a comment\ndefault-server=unix:/srv/pulse\n"},
      {"a default server commented out", false, ".config/pulse/client.conf", "; default-server = tcp:box\n"},
      {"a default server left empty", false, "system/etc/client.conf", "default-server =\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string home = dir.path();
    if (c.file) dir.Write(c.file, c.text);
    ScopedEnv h("HOME", home), xdgConfig("XDG_CONFIG_HOME", std::nullopt),
        runtime("XDG_RUNTIME_DIR", home + "/run"), pulseRuntime("PULSE_RUNTIME_PATH", std::nullopt),
        clientConfig("PULSE_CLIENTCONFIG", std::nullopt),
        server("PULSE_SERVER", c.server ? std::optional<std::string>(c.server) : std::nullopt);
    PulsePlaces places;
    places.systemConfig = home + "/system/etc";
    places.systemSockets = {home + "/system/run/native"};
    places.daemon = home + "/system/bin/pulseaudio";
    EXPECT_EQ(PulseServerMayAnswer(c.display, places), c.expected) << c.what;
  }
}

// OpenAL Soft is asked to try PulseAudio only where a server could answer: otherwise its client
// libraries, which never unload, would stay loaded for nothing. (Told through the drivers the
// back end sets before it loads OpenAL, here a library that is not there, so that neither OpenAL
// nor ALSA is loaded into the test.)
TEST(OpenALBackend, AsksForPulseAudioOnlyWhereAServerCouldAnswer) {
  for (const bool socket : {true, false}) {
    TempDir dir;
    if (socket) dir.Write("pulse/native", "");
    ScopedEnv drivers("ALSOFT_DRIVERS", std::nullopt), h("HOME", dir.path()),
        xdgConfig("XDG_CONFIG_HOME", std::nullopt), runtime("XDG_RUNTIME_DIR", dir.path()),
        pulseRuntime("PULSE_RUNTIME_PATH", std::nullopt), clientConfig("PULSE_CLIENTCONFIG", std::nullopt),
        server("PULSE_SERVER", std::nullopt);
    ScopedEnv conf("ALSOFT_CONF", dir.Write("alsoft.conf", "[general]\nchannels=stereo\n"));
    if (!socket && PulseServerMayAnswer(false)) GTEST_SKIP() << "this machine has a PulseAudio server, or could start one";
    std::string error;
    EXPECT_EQ(MakeOpenALBackend(error, "libfernlock-no-such-openal.so.1"), nullptr);
    const char* set = std::getenv("ALSOFT_DRIVERS");
    ASSERT_NE(set, nullptr);
    std::vector<std::string> tried;  // the drivers named without a "-"
    for (std::string list = set; !list.empty();) {
      const size_t comma = list.find(',');
      const std::string item = list.substr(0, comma);
      if (!item.empty() && item[0] != '-') tried.push_back(item);
      list = comma == std::string::npos ? "" : list.substr(comma + 1);
    }
    ASSERT_FALSE(tried.empty()) << set;
    if (socket)
      EXPECT_EQ(tried.front(), "pulse") << set;
    else
      EXPECT_EQ(std::count(tried.begin(), tried.end(), "pulse"), 0) << set;
  }
}

// Drivers the player named in a configuration file still hold: the file writer named there opens.
TEST(OpenALBackend, KeepsThePlayersDrivers) {
  SKIP_IF_OPENAL_LOADED();
  TempDir dir;
  ScopedEnv drivers("ALSOFT_DRIVERS", std::nullopt);
  ScopedEnv conf("ALSOFT_CONF", WaveConfig(dir, dir.path() + "/out.wav"));
  std::string error;
  EXPECT_NE(MakeOpenALBackend(error), nullptr) << error;
}

// The peak of the 16-bit samples of the first "data" chunk of a WAV file.
int Peak(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 12; at + 8 <= d.size();) {
    const size_t size = d[at + 4] | d[at + 5] << 8 | d[at + 6] << 16 | static_cast<size_t>(d[at + 7]) << 24;
    if (!std::memcmp(d.data() + at, "data", 4)) {
      int peak = 0;
      for (size_t i = at + 8; i + 1 < d.size() && i < at + 8 + size; i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(d[i] | d[i + 1] << 8))));
      return peak;
    }
    at += 8 + size + (size & 1);
  }
  return -1;
}

TEST(OpenALBackend, PlaysAClipOnADevice) {
  TempDir dir;
  const std::string out = dir.path() + "/out.wav";
  ScopedEnv drivers("ALSOFT_DRIVERS", "wave");
  ScopedEnv conf("ALSOFT_CONF", WaveConfig(dir, out));
  std::string error;
  auto backend = MakeOpenALBackend(error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_STREQ(backend->name(), "OpenAL");
  AudioClip clip;
  clip.name = "press";
  clip.file = std::string(FERNLOCK_GENERATED_DIR) + "/catalogue/audio/press.wav";
  const AudioBackend::Voice v = backend->CreateVoice();
  backend->SetClip(v, &clip);
  backend->Play(v);
  EXPECT_TRUE(backend->IsPlaying(v));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (backend->IsPlaying(v) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(backend->IsPlaying(v)) << "a half-second clip still plays after 10 s";
  backend.reset();  // closing the device completes the file
  EXPECT_GT(Peak(out), 0.2 * 32767) << "the device recorded silence";
}

}  // namespace

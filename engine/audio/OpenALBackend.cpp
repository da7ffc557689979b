// The audio back end on OpenAL Soft: one OpenAL source per voice. A WAV clip is decoded into one
// buffer when first set and shared by every voice that plays it. An Ogg Vorbis clip (the music)
// is streamed: each voice that plays it decodes a quarter second at a time into a short queue of
// buffers, so a minute and a half of stereo music takes a few hundred kilobytes, not 17 MB.
// The queue is refilled every 100 ms by a small thread of the back end (in the browser, where
// there may be no threads, by a timer of the page), never by the game's frames: the desktop loop
// rests between frames, and a long frame must not make the music stutter. While no stream plays
// (the music switched off) the thread sleeps until one is played again.
//
// On the desktop OpenAL Soft is opened at run time rather than linked. While it looks for a
// device it loads the libraries of its backends (PulseAudio, ALSA, perhaps JACK), pages
// that a linked OpenAL keeps resident for the whole run even when no device opens. Opened at run
// time, it is closed again when no device opens, and takes its own and ALSA's libraries with it.
// (PulseAudio's libraries stay once loaded: they are built never to unload, so PulseAudio is
// tried only where a server could answer. So would JACK's, which OpenAL Soft 1.19 forgets after
// a JACK server did not answer: JACK is tried after the desktop's sound servers, see
// MakeOpenALBackend.) The browser's OpenAL is linked: there the
// table below simply points at it.
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/efx.h>
#include <dlfcn.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
#endif

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/sound/Vorbis.h"
#include "engine/sound/Wav.h"

namespace eng {

namespace {

// The OpenAL functions the back end calls, looked up once when the library is opened.
#define FERNLOCK_OPENAL_FUNCTIONS(X)                                                             \
  X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext)                   \
  X(alcMakeContextCurrent) X(alGenSources) X(alDeleteSources) X(alGenBuffers) X(alDeleteBuffers) \
  X(alBufferData) X(alSourcei) X(alSourcef) X(alGetSourcei) X(alSourcePlay) X(alSourcePause)     \
  X(alSourceStop) X(alSourceQueueBuffers) X(alSourceUnqueueBuffers)

struct OpenAL {
#define FERNLOCK_OPENAL_MEMBER(f) decltype(&::f) f = nullptr;
  FERNLOCK_OPENAL_FUNCTIONS(FERNLOCK_OPENAL_MEMBER)
#undef FERNLOCK_OPENAL_MEMBER
};

constexpr int kStreamBuffers = 4;          // queued per streaming voice: about a second of sound
constexpr double kStreamBufferSeconds = 0.25;
constexpr int kPumpMilliseconds = 100;     // how often the queues are topped up

// A voice that plays an Ogg Vorbis clip: its decoder and its queue of buffers.
struct Stream {
  VorbisStream decoder;
  std::array<ALuint, kStreamBuffers> buffers{};
  std::vector<int16_t> scratch;  // one buffer's worth of decoded samples
  ALenum format = AL_FORMAT_MONO16;
  bool loop = false;
  bool wanted = false;  // Play was asked, and neither Pause nor Stop since
  bool ended = false;   // a clip that does not loop has been decoded to its end
};

class OpenALBackend : public AudioBackend {
 public:
  OpenALBackend(const OpenAL& al, ALCdevice* d, ALCcontext* c) : al_(al), device_(d), context_(c) {}
  ~OpenALBackend() override {
    StopPump();
    for (auto& [v, voice] : voices_) {
      al_.alSourceStop(voice.source);
      al_.alDeleteSources(1, &voice.source);
      if (voice.stream) al_.alDeleteBuffers(kStreamBuffers, voice.stream->buffers.data());
    }
    for (auto& [f, b] : buffers_)
      if (b) al_.alDeleteBuffers(1, &b);
    al_.alcMakeContextCurrent(nullptr);
    al_.alcDestroyContext(context_);
    al_.alcCloseDevice(device_);
  }
  const char* name() const override { return "OpenAL"; }
  Voice CreateVoice() override {
    std::lock_guard lock(mutex_);
    ALuint s = 0;
    al_.alGenSources(1, &s);
    Voice v = next_++;
    voices_[v].source = s;
    return v;
  }
  void DestroyVoice(Voice v) override {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    DropStream(it->second);
    al_.alSourceStop(it->second.source);
    al_.alDeleteSources(1, &it->second.source);
    voices_.erase(it);
  }
  void SetClip(Voice v, const AudioClip* clip) override {
    std::lock_guard lock(mutex_);
    VoiceState* voice = Find(v);
    if (!voice) return;
    DropStream(*voice);
    al_.alSourceStop(voice->source);
    al_.alSourcei(voice->source, AL_BUFFER, 0);
    if (!clip) return;
    if (IsVorbisFile(clip->file)) {
      voice->stream = OpenStream(*clip, voice->loop);
      al_.alSourcei(voice->source, AL_LOOPING, AL_FALSE);  // the stream loops by rewinding its decoder
      if (voice->stream) StartPump();
    } else {
      al_.alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(Buffer(*clip)));
      al_.alSourcei(voice->source, AL_LOOPING, voice->loop ? AL_TRUE : AL_FALSE);
    }
  }
  void SetLoop(Voice v, bool loop) override {
    std::lock_guard lock(mutex_);
    VoiceState* voice = Find(v);
    if (!voice) return;
    voice->loop = loop;
    if (voice->stream)
      voice->stream->loop = loop;
    else
      al_.alSourcei(voice->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
  void SetVolume(Voice v, float volume) override {
    std::lock_guard lock(mutex_);
    if (VoiceState* voice = Find(v)) al_.alSourcef(voice->source, AL_GAIN, volume);
  }
  void Play(Voice v) override {
    std::lock_guard lock(mutex_);
    VoiceState* voice = Find(v);
    if (!voice) return;
    if (Stream* s = voice->stream.get()) {
      ALint state = 0;
      al_.alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
      s->wanted = true;
      WakePump();
      if (state == AL_PAUSED)  // go on where Pause left it
        al_.alSourcePlay(voice->source);
      else if (state != AL_PLAYING)
        Restart(voice->source, *s);
      return;
    }
    ALint buffer = 0;
    al_.alGetSourcei(voice->source, AL_BUFFER, &buffer);
    if (buffer) al_.alSourcePlay(voice->source);
  }
  void Pause(Voice v) override {
    std::lock_guard lock(mutex_);
    VoiceState* voice = Find(v);
    if (!voice) return;
    if (voice->stream) voice->stream->wanted = false;
    al_.alSourcePause(voice->source);
  }
  void Stop(Voice v) override {
    std::lock_guard lock(mutex_);
    VoiceState* voice = Find(v);
    if (!voice) return;
    al_.alSourceStop(voice->source);
    if (voice->stream) {
      voice->stream->wanted = false;
      Unqueue(voice->source);  // the next Play starts from the beginning
    }
  }
  bool IsPlaying(Voice v) const override {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(v);
    if (it == voices_.end()) return false;
    ALint state = 0;
    al_.alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    if (const Stream* s = it->second.stream.get())  // an empty queue for a moment is no end
      return s->wanted && (state == AL_PLAYING || !s->ended);
    return state == AL_PLAYING;
  }

 private:
  struct VoiceState {
    ALuint source = 0;
    bool loop = false;
    std::unique_ptr<Stream> stream;
  };

  VoiceState* Find(Voice v) {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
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
      al_.alGenBuffers(1, &b);
      al_.alBufferData(b, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
                       static_cast<ALsizei>(pcm.samples.size() * 2), pcm.sampleRate);
    }
    buffers_[clip.file] = b;
    return b;
  }

  std::unique_ptr<Stream> OpenStream(const AudioClip& clip, bool loop) {
    auto s = std::make_unique<Stream>();
    std::string error;
    if (!s->decoder.Open(clip.file, error)) {
      Log("sound ", clip.name, " stays silent: ", error);
      return nullptr;
    }
    s->format = s->decoder.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    s->scratch.resize(static_cast<size_t>(s->decoder.sampleRate() * kStreamBufferSeconds) * s->decoder.channels());
    s->loop = loop;
    al_.alGenBuffers(kStreamBuffers, s->buffers.data());
    return s;
  }

  void DropStream(VoiceState& voice) {
    if (!voice.stream) return;
    al_.alSourceStop(voice.source);
    al_.alSourcei(voice.source, AL_BUFFER, 0);
    al_.alDeleteBuffers(kStreamBuffers, voice.stream->buffers.data());
    voice.stream.reset();
  }

  void Unqueue(ALuint source) {
    ALint queued = 0;
    al_.alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    std::array<ALuint, kStreamBuffers> done{};
    if (queued > 0) al_.alSourceUnqueueBuffers(source, std::min<ALint>(queued, kStreamBuffers), done.data());
  }

  // Decodes the next stretch of the clip into `buffer` and queues it; false at the end of a clip
  // that does not loop. A looping clip rewinds in the middle of a buffer, so the last frame of
  // one lap and the first of the next lie side by side, exactly as in the file.
  bool Fill(ALuint source, Stream& s, ALuint buffer) {
    const int channels = s.decoder.channels();
    const int want = static_cast<int>(s.scratch.size()) / channels;
    int have = 0;
    bool rewound = false;
    while (have < want) {
      int got = s.decoder.Read(s.scratch.data() + static_cast<size_t>(have) * channels, want - have);
      have += got;
      if (got > 0) rewound = false;
      if (have == want) break;
      if (!s.loop || rewound || !s.decoder.Rewind()) break;  // an empty clip never spins
      rewound = true;
    }
    if (have == 0) {
      s.ended = true;
      return false;
    }
    al_.alBufferData(buffer, s.format, s.scratch.data(), static_cast<ALsizei>(have * channels * sizeof(int16_t)),
                     s.decoder.sampleRate());
    al_.alSourceQueueBuffers(source, 1, &buffer);
    return true;
  }

  void Restart(ALuint source, Stream& s) {
    al_.alSourceStop(source);
    Unqueue(source);
    s.decoder.Rewind();
    s.ended = false;
    for (ALuint b : s.buffers)
      if (!Fill(source, s, b)) break;
    al_.alSourcePlay(source);
  }

  // Tops up every playing stream's queue; plays it again if it ran dry before the pump came.
  // False when no stream is meant to play or still has sound to give.
  bool Pump() {
    std::lock_guard lock(mutex_);
    bool busy = false;
    for (auto& [v, voice] : voices_) {
      Stream* s = voice.stream.get();
      if (!s || !s->wanted) continue;
      ALint processed = 0;
      al_.alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
      for (; processed > 0; --processed) {
        ALuint b = 0;
        al_.alSourceUnqueueBuffers(voice.source, 1, &b);
        if (!s->ended) Fill(voice.source, *s, b);
      }
      ALint state = 0, queued = 0;
      al_.alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
      al_.alGetSourcei(voice.source, AL_BUFFERS_QUEUED, &queued);
      if (state != AL_PLAYING && state != AL_PAUSED && queued > 0) al_.alSourcePlay(voice.source);
      busy = busy || !s->ended || queued > 0;  // a clip played to its end needs no more pumping
    }
    return busy;
  }

#ifdef __EMSCRIPTEN__
  static void PumpOnTimer(void* self) { static_cast<OpenALBackend*>(self)->Pump(); }
  void StartPump() {
    if (!interval_) interval_ = emscripten_set_interval(&PumpOnTimer, kPumpMilliseconds, this);
  }
  void WakePump() {}
  void StopPump() {
    if (interval_) emscripten_clear_interval(interval_);
    interval_ = 0;
  }
  long interval_ = 0;
#else
  void StartPump() {  // called with the lock held
    if (pump_.joinable()) return;
    pump_ = std::thread([this] {
      std::unique_lock lock(pumpMutex_);
      while (!quit_) {
        lock.unlock();
        const bool busy = Pump();  // never holds pumpMutex_ while it takes mutex_
        lock.lock();
        if (busy)
          wake_.wait_for(lock, std::chrono::milliseconds(kPumpMilliseconds), [this] { return quit_; });
        else
          wake_.wait(lock, [this] { return quit_ || woken_; });
        woken_ = false;
      }
    });
  }
  void WakePump() {  // called with mutex_ held: the order is always mutex_, then pumpMutex_
    {
      std::lock_guard lock(pumpMutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }
  void StopPump() {
    {
      std::lock_guard lock(pumpMutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (pump_.joinable()) pump_.join();
  }
  std::thread pump_;
  std::mutex pumpMutex_;
  std::condition_variable wake_;
  bool quit_ = false, woken_ = false;
#endif

  const OpenAL al_;
  ALCdevice* device_;
  ALCcontext* context_;
  mutable std::mutex mutex_;  // the voices, between the game's thread and the pump
  std::unordered_map<Voice, VoiceState> voices_;
  std::map<std::string, ALuint> buffers_;
  Voice next_ = 1;
};

#ifndef __EMSCRIPTEN__
// Whether an OpenAL Soft configuration file sets `drivers` (in its [general] section, or before
// any section).
bool NamesDrivers(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  bool general = true;
  while (std::getline(in, line)) {
    const size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] == '#') continue;
    if (line[at] == '[') {
      general = line.compare(at, 9, "[general]") == 0;
    } else if (general && line.compare(at, 7, "drivers") == 0) {
      const size_t eq = line.find_first_not_of(" \t", at + 7);
      if (eq != std::string::npos && line[eq] == '=') return true;
    }
  }
  return false;
}

// Whether the player chose OpenAL Soft's drivers: in the environment, or in one of the
// configuration files it reads (the system's, the user's, the one beside the program, $ALSOFT_CONF).
bool PlayerChoseDrivers() {
  if (std::getenv("ALSOFT_DRIVERS")) return true;
  std::vector<std::string> files{"/etc/openal/alsoft.conf"};
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string list = dirs && *dirs ? dirs : "/etc/xdg";
  for (size_t from = 0; from <= list.size();) {
    size_t to = list.find(':', from);
    if (to == std::string::npos) to = list.size();
    if (to > from) files.push_back(list.substr(from, to - from) + "/alsoft.conf");
    from = to + 1;
  }
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (home) files.push_back(std::string(home) + "/.alsoftrc");
  if (config && *config)
    files.push_back(std::string(config) + "/alsoft.conf");
  else if (home)
    files.push_back(std::string(home) + "/.config/alsoft.conf");
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) files.push_back((exe.parent_path() / "alsoft.conf").string());
  if (const char* own = std::getenv("ALSOFT_CONF")) files.push_back(own);
  return std::any_of(files.begin(), files.end(), NamesDrivers);
}

// Whether a PulseAudio client.conf (or a file of a client.conf.d folder) names a default server.
bool NamesDefaultServer(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] == '#' || line[at] == ';') continue;
    if (line.compare(at, 14, "default-server") != 0) continue;
    const size_t eq = line.find_first_not_of(" \t", at + 14);
    if (eq == std::string::npos || line[eq] != '=') continue;
    if (line.find_first_not_of(" \t\r", eq + 1) != std::string::npos) return true;
  }
  return false;
}

bool ConfigNamesDefaultServer(const std::filesystem::path& folder) {
  std::error_code ec;
  if (NamesDefaultServer(folder / "client.conf")) return true;
  for (const auto& e : std::filesystem::directory_iterator(folder / "client.conf.d", ec))
    if (e.path().extension() == ".conf" && NamesDefaultServer(e.path())) return true;
  return false;
}

// A "...-runtime" folder of an older server's configuration folder holding its socket.
bool RuntimeFolderHasSocket(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "-runtime") == 0 &&
        std::filesystem::exists(e.path() / "native", ec))
      return true;
  }
  return false;
}

struct CloseLibrary {
  void operator()(void* lib) const { dlclose(lib); }
};
using Library = std::unique_ptr<void, CloseLibrary>;

// Opens `file` and looks up every function of the table; null with `error` set when the library
// is missing or lacks one of them (then it is closed again).
Library OpenLibrary(const char* file, OpenAL& al, std::string& error) {
  Library lib(dlopen(file, RTLD_NOW | RTLD_LOCAL));
  if (!lib) {
    const char* why = dlerror();
    error = std::string("no audio device: the sound library cannot be loaded (") + (why ? why : file) + ")";
    return nullptr;
  }
  const char* missing = nullptr;
#define FERNLOCK_OPENAL_BIND(f)                                    \
  al.f = reinterpret_cast<decltype(al.f)>(dlsym(lib.get(), #f)); \
  if (!al.f && !missing) missing = #f;
  FERNLOCK_OPENAL_FUNCTIONS(FERNLOCK_OPENAL_BIND)
#undef FERNLOCK_OPENAL_BIND
  if (missing) {
    error = std::string("no audio device: the sound library ") + file + " lacks " + missing;
    return nullptr;
  }
  return lib;
}
#endif

}  // namespace

#ifndef __EMSCRIPTEN__
bool PulseServerMayAnswer(bool displayNamesOne, const PulsePlaces& places) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v ? v : "";
  };
  if (displayNamesOne || !env("PULSE_SERVER").empty()) return true;
  // The player's configuration folder: $XDG_CONFIG_HOME/pulse, else ~/.config/pulse; and the old
  // ~/.pulse.
  const std::string home = env("HOME"), configHome = env("XDG_CONFIG_HOME");
  std::vector<fs::path> userConfig;
  if (!configHome.empty()) userConfig.push_back(fs::path(configHome) / "pulse");
  if (!home.empty()) {
    if (configHome.empty()) userConfig.push_back(fs::path(home) / ".config" / "pulse");
    userConfig.push_back(fs::path(home) / ".pulse");
  }
  if (!env("PULSE_CLIENTCONFIG").empty() && NamesDefaultServer(env("PULSE_CLIENTCONFIG"))) return true;
  if (ConfigNamesDefaultServer(places.systemConfig)) return true;
  for (const fs::path& c : userConfig)
    if (ConfigNamesDefaultServer(c) || RuntimeFolderHasSocket(c)) return true;
  // The sockets: the player's server's and the system-wide one's.
  std::vector<fs::path> sockets;
  if (!env("PULSE_RUNTIME_PATH").empty()) sockets.push_back(fs::path(env("PULSE_RUNTIME_PATH")) / "native");
  if (!env("XDG_RUNTIME_DIR").empty()) sockets.push_back(fs::path(env("XDG_RUNTIME_DIR")) / "pulse" / "native");
  for (const std::string& s : places.systemSockets) sockets.push_back(s);
  for (const fs::path& s : sockets)
    if (fs::exists(s, ec)) return true;
  // With no server running the library may start one.
  return fs::exists(places.daemon, ec);
}
#endif

std::unique_ptr<AudioBackend> MakeOpenALBackend(std::string& error, const char* library,
                                                bool displayNamesSoundServer) {
  setenv("ALSOFT_LOGLEVEL", "0", 0);  // we say "no audio device" ourselves, in one line
  OpenAL al;
#ifdef __EMSCRIPTEN__
  (void)library, (void)displayNamesSoundServer;
#define FERNLOCK_OPENAL_LINKED(f) al.f = &::f;
  FERNLOCK_OPENAL_FUNCTIONS(FERNLOCK_OPENAL_LINKED)
#undef FERNLOCK_OPENAL_LINKED
#else
  // OpenAL Soft 1.19 tries JACK first, and the JACK library it loads stays loaded, with Berkeley DB
  // (2 MB resident), even when no JACK server answers. A desktop game plays through PulseAudio (or
  // PipeWire in its place) or ALSA: those come first, then JACK and the others in OpenAL Soft's
  // own order. PulseAudio's client libraries stay loaded too (2 MB) after no server answered them,
  // so where none could answer it is not tried at all. Drivers the player chose stay as chosen.
  if (!PlayerChoseDrivers())
    setenv("ALSOFT_DRIVERS", PulseServerMayAnswer(displayNamesSoundServer) ? "pulse,alsa," : "alsa,-pulse,", 0);
  // Whatever fails below closes the library again, and OpenAL Soft's backends' libraries with it.
  Library lib = OpenLibrary(library, al, error);
  if (!lib) return nullptr;
#endif
  ALCdevice* d = al.alcOpenDevice(nullptr);
  if (!d) {
    error = "no audio device";
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  const ALCint* attributes = nullptr;
#else
  // No auxiliary sends: the game plays no effects (reverb and the like) through them. OpenAL Soft
  // 1.19 makes room for 256 voices when the context is created, whether or not they ever play,
  // each with the state of every send: without the two default sends 1 MB fewer of them.
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#endif
  ALCcontext* c = al.alcCreateContext(d, attributes);
  if (!c || !al.alcMakeContextCurrent(c)) {
    if (c) al.alcDestroyContext(c);
    al.alcCloseDevice(d);
    error = "the audio device cannot be used";
    return nullptr;
  }
#ifndef __EMSCRIPTEN__
  // With a device open, OpenAL Soft runs its mixer and its backend's threads: it stays loaded until
  // the program ends, as a linked library would.
  lib.release();
#endif
  return std::make_unique<OpenALBackend>(al, d, c);
}

}  // namespace eng

// The game's sound effects, synthesised (see EffectClips.h).
#include "tools/synth/EffectClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/sound/Wav.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.71;       // every clip's loudest sample, about -3 dB below full scale
constexpr double kFadeIn = 0.001;    // seconds of fade at the clip's start and end: no clicks
constexpr double kFadeOut = 0.004;

struct Track {
  std::vector<double> s;
  explicit Track(double seconds) : s(static_cast<size_t>(seconds * kRate), 0.0) {}
  // `gain` drives the soft clipper (tanh) before the peak is brought to kPeak.
  eng::PcmSound Pcm(double gain) const {
    std::vector<double> v(s.size());
    const size_t in = static_cast<size_t>(kFadeIn * kRate), out = static_cast<size_t>(kFadeOut * kRate);
    double peak = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      double fade = std::min({1.0, static_cast<double>(i) / in, static_cast<double>(s.size() - 1 - i) / out});
      v[i] = std::tanh(s[i] * gain) * fade;
      peak = std::max(peak, std::abs(v[i]));
    }
    eng::PcmSound p;
    p.sampleRate = kRate;
    p.channels = 1;
    const double scale = peak > 0 ? kPeak * 32767 / peak : 0;
    for (double x : v) p.samples.push_back(static_cast<int16_t>(std::lround(x * scale)));
    return p;
  }
};

double Freq(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

enum class Wave { Sine, Triangle, Square };
double Osc(Wave w, double phase) {
  double t = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return std::sin(2 * kPi * t);
    case Wave::Triangle: return 4 * std::abs(t - 0.5) - 1;
    case Wave::Square: return t < 0.5 ? 0.6 : -0.6;
  }
  return 0;
}

// A note with a short attack and an exponential release that reaches silence within its length,
// so a loop's end joins its start without a click.
void Note(Track& tr, double start, double length, double freq, double amp, Wave w, double decay = 4) {
  size_t a = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
  for (size_t i = 0; i < n && a + i < tr.s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / 0.008) * std::exp(-decay * t / length) * (1.0 - static_cast<double>(i) / n);
    tr.s[a + i] += amp * env * Osc(w, freq * t);
  }
}

void Noise(Track& tr, double start, double length, double amp, double decay, double lowpass, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1, 1);
  size_t a = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
  double y = 0;
  for (size_t i = 0; i < n && a + i < tr.s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    y += lowpass * (u(rng) - y);
    tr.s[a + i] += amp * y * std::min(1.0, t / 0.002) * std::exp(-decay * t) * (1.0 - static_cast<double>(i) / n);
  }
}

Track Run(std::mt19937& rng) {
  Track tr(0.36);
  for (int step = 0; step < 2; ++step) {
    Noise(tr, step * 0.18, 0.12, 0.8, 40, 0.25, rng);
    Note(tr, step * 0.18, 0.1, 110 - step * 15, 0.4, Wave::Sine, 6);
  }
  return tr;
}

// C E G C' in quick succession, the top note held and sparkling an octave above.
Track Success() {
  Track tr(0.49);
  const int notes[4] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) Note(tr, i * 0.07, i == 3 ? 0.27 : 0.14, Freq(notes[i]), 0.35, Wave::Triangle, 3);
  Note(tr, 0.21, 0.27, Freq(96), 0.08, Wave::Sine, 4);
  return tr;
}

Track Fail() {
  Track tr(0.49);
  Note(tr, 0.0, 0.2, Freq(55), 0.3, Wave::Square, 2);
  Note(tr, 0.18, 0.31, Freq(50), 0.3, Wave::Square, 3);
  return tr;
}

Track Boom(std::mt19937& rng) {
  Track tr(0.49);
  Noise(tr, 0, 0.49, 1.4, 9, 0.08, rng);
  size_t n = tr.s.size();
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = 30 + 90 * std::exp(-12 * t);  // the thump falls in pitch
    phase += f / kRate;
    tr.s[i] += 0.9 * std::sin(2 * kPi * phase) * std::exp(-7 * t) * (1.0 - static_cast<double>(i) / n);
  }
  return tr;
}

Track Press() {
  Track tr(0.08);
  Note(tr, 0, 0.08, 1200, 0.35, Wave::Sine, 8);
  Note(tr, 0, 0.03, 2400, 0.15, Wave::Square, 10);
  return tr;
}

Track FlagPlant(std::mt19937& rng) {
  Track tr(0.3);
  Noise(tr, 0, 0.05, 0.5, 60, 0.35, rng);
  Note(tr, 0, 0.09, 330, 0.45, Wave::Sine, 7);
  Note(tr, 0.05, 0.22, Freq(84), 0.22, Wave::Triangle, 5);
  Note(tr, 0.05, 0.22, Freq(91), 0.1, Wave::Sine, 5);
  return tr;
}

// Soft rounded bumps rather than a buzz: the refusal comes often and must not scold.
Track FlagRefuse() {
  Track tr(0.3);
  Note(tr, 0, 0.11, Freq(50), 0.35, Wave::Triangle, 6);
  Note(tr, 0, 0.11, Freq(62), 0.12, Wave::Sine, 6);
  Note(tr, 0.14, 0.14, Freq(47), 0.35, Wave::Triangle, 6);
  Note(tr, 0.14, 0.14, Freq(59), 0.12, Wave::Sine, 6);
  return tr;
}

Track Coin() {
  Track tr(0.26);
  Note(tr, 0, 0.06, Freq(83), 0.3, Wave::Triangle, 3);
  Note(tr, 0.05, 0.21, Freq(88), 0.3, Wave::Triangle, 4);
  Note(tr, 0.05, 0.21, Freq(100), 0.08, Wave::Sine, 5);
  return tr;
}

Track WheelTick(std::mt19937& rng) {
  Track tr(0.05);
  Noise(tr, 0, 0.02, 0.4, 150, 0.6, rng);
  Note(tr, 0, 0.05, 1750, 0.3, Wave::Sine, 9);
  return tr;
}

// A bell: a struck fundamental with the inharmonic partials of a small bell, over a wooden tock.
Track WheelStop(std::mt19937& rng) {
  Track tr(0.48);
  Noise(tr, 0, 0.03, 0.3, 90, 0.4, rng);
  const double f = Freq(79);
  Note(tr, 0, 0.48, f, 0.3, Wave::Sine, 4);
  Note(tr, 0, 0.36, f * 2.76, 0.12, Wave::Sine, 5);
  Note(tr, 0, 0.22, f * 5.4, 0.06, Wave::Sine, 5);
  Note(tr, 0.1, 0.38, Freq(86), 0.16, Wave::Sine, 4);
  return tr;
}

Track Notice() {
  Track tr(0.2);
  Note(tr, 0, 0.08, Freq(76), 0.25, Wave::Sine, 4);
  Note(tr, 0.06, 0.14, Freq(81), 0.25, Wave::Sine, 4);
  return tr;
}

}  // namespace

namespace synth {

bool WriteEffectClips(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::mt19937 rng(20240601);  // fixed seed: the same bytes on every build
  struct Clip {
    const char* name;
    Track track;
    double gain;
  } clips[] = {
      {"run", Run(rng), 1.0},   {"audio_success", Success(), 1.0}, {"audio_fail", Fail(), 1.0},
      {"boom", Boom(rng), 1.0}, {"press", Press(), 1.0},           {"flag_plant", FlagPlant(rng), 1.0},
      {"flag_refuse", FlagRefuse(), 1.0},
      {"coin", Coin(), 1.0},    {"wheel_tick", WheelTick(rng), 1.0}, {"wheel_stop", WheelStop(rng), 1.0},
      {"notice", Notice(), 1.0},
  };
  for (const auto& c : clips)
    if (!eng::WriteWav((std::filesystem::path(dir) / (std::string(c.name) + ".wav")).string(), c.track.Pcm(c.gain), error))
      return false;
  return true;
}

}  // namespace synth

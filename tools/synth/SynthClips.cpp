// Synthesises the game's sound clips as WAV files, so that every sound we ship is our own:
//   bgm            a short looping tune (melody over a bass line, 8 bars)
//   run            footsteps
//   audio_success  a rising arpeggio
//   audio_fail     a falling buzz
//   boom           an explosion
//   press          a button click
//   flag_plant     a flag knocked into the ground: a wooden tock and a bright blip
//   flag_refuse    a drop that cannot be made: two short low bumps
// Usage: fernlock_synth OUTPUT_DIR
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <vector>

#include "engine/audio/Wav.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Track {
  std::vector<double> s;
  explicit Track(double seconds) : s(static_cast<size_t>(seconds * kRate), 0.0) {}
  eng::PcmSound Pcm(double gain) const {
    eng::PcmSound p;
    p.sampleRate = kRate;
    p.channels = 1;
    for (double v : s) p.samples.push_back(static_cast<int16_t>(std::lround(std::tanh(v * gain) * 30000)));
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
    tr.s[a + i] += amp * y * std::exp(-decay * t) * (1.0 - static_cast<double>(i) / n);
  }
}

Track Bgm() {
  const double beat = 60.0 / 112;  // 112 beats a minute, 8 bars of 4
  Track tr(beat * 32);
  // Melody in C major, one entry a half beat (-1 rests).
  const int melody[64] = {72, -1, 76, 79, 77, -1, 76, 74, 72, -1, 74, 76, 74, -1, -1, -1,
                          69, -1, 72, 76, 74, -1, 72, 71, 72, -1, 71, 69, 67, -1, -1, -1,
                          72, -1, 76, 79, 81, -1, 79, 77, 76, -1, 77, 79, 76, -1, 74, -1,
                          72, 74, 76, 74, 72, -1, 71, 74, 72, -1, -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < 64; ++i)
    if (melody[i] >= 0) Note(tr, i * beat / 2, beat * 0.9, Freq(melody[i]), 0.22, Wave::Triangle, 3);
  // Bass: root and fifth of C, A minor, F, G, each for one bar.
  const int roots[8] = {48, 45, 41, 43, 48, 45, 41, 43};
  for (int bar = 0; bar < 8; ++bar)
    for (int b = 0; b < 4; ++b) {
      int note = roots[bar] + (b % 2 ? 7 : 0);
      Note(tr, (bar * 4 + b) * beat, beat * 0.95, Freq(note), 0.18, Wave::Square, 5);
    }
  return tr;
}

Track Run(std::mt19937& rng) {
  Track tr(0.36);
  for (int step = 0; step < 2; ++step) {
    Noise(tr, step * 0.18, 0.12, 0.8, 40, 0.25, rng);
    Note(tr, step * 0.18, 0.1, 110 - step * 15, 0.4, Wave::Sine, 6);
  }
  return tr;
}

Track Success() {
  Track tr(0.75);
  const int notes[4] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) Note(tr, i * 0.09, i == 3 ? 0.45 : 0.2, Freq(notes[i]), 0.35, Wave::Triangle, 3);
  return tr;
}

Track Fail() {
  Track tr(0.7);
  Note(tr, 0.0, 0.3, Freq(55), 0.3, Wave::Square, 2);
  Note(tr, 0.28, 0.42, Freq(50), 0.3, Wave::Square, 3);
  return tr;
}

Track Boom(std::mt19937& rng) {
  Track tr(1.2);
  Noise(tr, 0, 1.2, 1.4, 4.5, 0.08, rng);
  size_t n = tr.s.size();
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = 30 + 90 * std::exp(-6 * t);  // the thump falls in pitch
    phase += f / kRate;
    tr.s[i] += 0.9 * std::sin(2 * kPi * phase) * std::exp(-3.5 * t) * (1.0 - static_cast<double>(i) / n);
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

Track FlagRefuse() {
  Track tr(0.3);
  Note(tr, 0, 0.11, Freq(50), 0.35, Wave::Square, 4);
  Note(tr, 0.14, 0.14, Freq(47), 0.35, Wave::Square, 4);
  return tr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fernlock_synth OUTPUT_DIR\n";
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::mt19937 rng(20240601);  // fixed seed: the same bytes on every build
  struct Clip {
    const char* name;
    Track track;
    double gain;
  } clips[] = {
      {"bgm", Bgm(), 1.0},         {"run", Run(rng), 1.0},   {"audio_success", Success(), 1.0},
      {"audio_fail", Fail(), 1.0}, {"boom", Boom(rng), 1.0}, {"press", Press(), 1.0},
      {"flag_plant", FlagPlant(rng), 1.0}, {"flag_refuse", FlagRefuse(), 1.0},
  };
  for (const auto& c : clips) {
    std::string error;
    if (!eng::WriteWav((dir / (std::string(c.name) + ".wav")).string(), c.track.Pcm(c.gain), error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  return 0;
}

// PCM WAV files: reading the samples for the audio back end and writing them for the clip tool.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct PcmSound {
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved, 16-bit
  double seconds() const {
    return sampleRate > 0 && channels > 0 ? static_cast<double>(samples.size()) / channels / sampleRate : 0;
  }
};

// Reads 8- or 16-bit PCM, mono or stereo. False with `error` set for anything else.
bool ReadWav(const std::string& path, PcmSound& out, std::string& error);
bool WriteWav(const std::string& path, const PcmSound& sound, std::string& error);

}  // namespace eng

// WAV files: their format (for the asset catalogue), their PCM samples (for the audio back end)
// and writing them (for the clip tool).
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

// What a WAV file's header says, read without its samples.
struct WavFormat {
  int format = 0;  // 1 for PCM; 0 when no format came before the sound data
  int channels = 0, sampleRate = 0, bitsPerSample = 0;
  uint32_t dataBytes = 0;  // the sound data, cut to what the file holds
  double seconds() const {
    int frameBytes = channels * (bitsPerSample / 8);
    return sampleRate > 0 && frameBytes > 0 ? static_cast<double>(dataBytes) / frameBytes / sampleRate : 0;
  }
};

// Walks the file's chunks up to its sound data. False with `error` set when the file cannot be
// read, is no WAV file or holds no sound data.
bool ReadWavFormat(const std::string& path, WavFormat& out, std::string& error);

// Reads 8- or 16-bit PCM, mono or stereo. False with `error` set for anything else.
bool ReadWav(const std::string& path, PcmSound& out, std::string& error);
bool WriteWav(const std::string& path, const PcmSound& sound, std::string& error);

}  // namespace eng

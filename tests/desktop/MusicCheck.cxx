// Checks what OpenAL Soft's file writer recorded while the game ran in a window: from the moment
// the music starts, every frame is the music clip's, lap after lap (no gap where the stream's
// queue is refilled, none where the clip loops), for at least the laps asked.
// Usage: fernlock_music_check RECORDED.wav CLIP.ogg LAPS
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sound/Vorbis.h"

namespace {

// The recording as floats, one vector per channel: 16-bit or 32-bit float PCM, in a plain or an
// extensible WAV header.
bool ReadRecording(const std::string& path, std::vector<std::vector<float>>& out, int& rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t p) { return static_cast<uint32_t>(d[p] | d[p + 1] << 8 | d[p + 2] << 16 | d[p + 3] << 24); };
  auto u16 = [&](size_t p) { return static_cast<int>(d[p] | d[p + 1] << 8); };
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4)) return false;
  int channels = 0, bits = 0;
  for (size_t p = 12; p + 8 <= d.size();) {
    uint32_t size = u32(p + 4);
    if (!std::memcmp(d.data() + p, "fmt ", 4) && p + 24 <= d.size()) {
      channels = u16(p + 10);
      rate = static_cast<int>(u32(p + 12));
      bits = u16(p + 22);
    } else if (!std::memcmp(d.data() + p, "data", 4) && channels > 0) {
      size = std::min<uint32_t>(size, static_cast<uint32_t>(d.size() - p - 8));  // a writer cut short
      const size_t width = bits / 8, frames = size / (width * channels);
      out.assign(channels, std::vector<float>(frames));
      for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
          const unsigned char* s = d.data() + p + 8 + (f * channels + c) * width;
          if (bits == 32) {
            float v;
            std::memcpy(&v, s, 4);
            out[c][f] = v;
          } else {
            out[c][f] = static_cast<int16_t>(s[0] | s[1] << 8) / 32768.0f;
          }
        }
      return bits == 16 || bits == 32;
    }
    p += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::vector<std::vector<float>> rec;
  int rate = 0;
  if (!ReadRecording(argv[1], rec, rate)) {
    std::printf("%s: not a recording\n", argv[1]);
    return 1;
  }
  eng::VorbisStream v;
  std::string error;
  if (!v.Open(argv[2], error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  if (v.channels() != 1 || v.sampleRate() != rate) {
    std::printf("the check wants a mono clip at the recording's rate (%d Hz)\n", rate);
    return 2;
  }
  std::vector<int16_t> pcm(static_cast<size_t>(v.frames()));
  if (v.Read(pcm.data(), static_cast<int>(pcm.size())) != static_cast<int>(pcm.size())) return 1;
  const size_t n = pcm.size();
  const std::vector<float>& left = rec[0];

  // The music starts at the first sound the window made; it stops when the game quits.
  size_t start = 0, end = left.size();
  while (start < left.size() && left[start] == 0) ++start;
  while (end > start && left[end - 1] == 0) --end;
  size_t first = 0;
  while (first < n && pcm[first] == 0) ++first;
  if (start == left.size() || first == n || start < first) {
    std::printf("the recording holds no music\n");
    return 1;
  }
  const size_t offset = start - first;
  end = end > offset + 2048 ? end - 2048 : offset;  // the last mixing period may be cut by the exit
  const size_t frames = end - offset;
  for (size_t c = 0; c < rec.size(); ++c) {
    // The mono clip is panned to the middle: the same samples at a fixed gain in each channel.
    double cross = 0, self = 0;
    for (size_t i = 0; i < std::min(frames, n); ++i) {
      cross += rec[c][offset + i] * (pcm[i] / 32768.0);
      self += (pcm[i] / 32768.0) * (pcm[i] / 32768.0);
    }
    const double gain = self > 0 ? cross / self : 0;
    if (gain < 0.3) {
      std::printf("channel %zu does not carry the music (gain %.3f)\n", c, gain);
      return 1;
    }
    for (size_t i = 0; i < frames; ++i) {
      double want = gain * pcm[i % n] / 32768.0, got = rec[c][offset + i];
      if (std::abs(got - want) > 2e-3) {
        std::printf("channel %zu differs from the clip %.3f s into the music (lap %zu, frame %zu): %.4f, not %.4f\n",
                    c, static_cast<double>(i) / rate, i / n + 1, i % n, got, want);
        return 1;
      }
    }
  }
  std::printf("%s: %.2f s of music, %.2f laps of the clip, every frame in place\n", argv[1],
              static_cast<double>(frames) / rate, static_cast<double>(frames) / n);
  return frames >= std::stoul(argv[3]) * n ? 0 : 1;
}

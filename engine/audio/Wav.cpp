/*
 * Converts between WAV files and interleaved 16-bit samples, holding the whole file in memory both
 * ways. ReadWav walks the chunks in file order, takes the format from "fmt " and returns at the
 * first "data" chunk, so the format must come first. WriteWav emits a fixed 44-byte header
 * followed by the samples.
 */
#include "engine/audio/Wav.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {

namespace {
// Little-endian whatever the host: bytes 44 AC 00 00 (hex) give 44100. The cast keeps a high top
// byte from shifting into an int's sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
}  // namespace

bool ReadWav(const std::string& path, PcmSound& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4)) {
    error = path + ": not a WAV file";
    return false;
  }
  int format = 0, bits = 0;
  // Earlier failures leave `out` untouched; later ones may leave it with a format but no samples.
  out = PcmSound{};
  bool haveFmt = false;
  for (size_t at = 12; at + 8 <= d.size();) {
    uint32_t size = U32(d.data() + at + 4);
    const unsigned char* body = d.data() + at + 8;
    // The loop condition keeps this subtraction from wrapping; a cut-off recording still yields
    // the samples it has.
    if (size > d.size() - at - 8) size = static_cast<uint32_t>(d.size() - at - 8);  // truncated file
    if (!std::memcmp(d.data() + at, "fmt ", 4) && size >= 16) {
      format = U16(body);
      out.channels = U16(body + 2);
      out.sampleRate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      haveFmt = true;
    } else if (!std::memcmp(d.data() + at, "data", 4)) {
      if (!haveFmt || format != 1 || (bits != 8 && bits != 16) || out.channels < 1 || out.channels > 2 ||
          out.sampleRate <= 0) {
        error = path + ": only 8- or 16-bit PCM, mono or stereo, is played";
        return false;
      }
      if (bits == 16) {
        out.samples.resize(size / 2);
        for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<int16_t>(U16(body + i * 2));
      } else {
        out.samples.resize(size);
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (size_t i = 0; i < size; ++i) out.samples[i] = static_cast<int16_t>((body[i] - 128) << 8);
      }
      return true;
    }
    // Chunks are padded to even length: a 5-byte body advances 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  error = path + ": no sound data";
  return false;
}

bool WriteWav(const std::string& path, const PcmSound& s, std::string& error) {
  std::string b = "RIFF";
  uint32_t dataBytes = static_cast<uint32_t>(s.samples.size() * 2);
  // Counts everything after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // header. 100 stereo frames make 400 data bytes, so 436 here.
  Put32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<uint16_t>(s.channels));
  Put32(b, static_cast<uint32_t>(s.sampleRate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  Put32(b, static_cast<uint32_t>(s.sampleRate * s.channels * 2));
  Put16(b, static_cast<uint16_t>(s.channels * 2));
  Put16(b, 16);
  b += "data";
  Put32(b, dataBytes);
  for (int16_t v : s.samples) Put16(b, static_cast<uint16_t>(v));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(b.data(), static_cast<std::streamsize>(b.size()))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace eng

/*
 * Reads and writes WAV files as little-endian bytes, independent of the machine's own byte order.
 * ReadWavFormat and ReadWav share WalkChunks, which fills in the format and stops with the file
 * positioned at the first sample, so ReadWav can go straight on to read the body. WriteWav builds
 * the whole file in memory and writes it in one go.
 */
#include "engine/sound/Wav.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace eng {

namespace {
// Lowest byte first: 44 AC 00 00 (hex) is 0xAC44, or 44100. The top byte is widened before its
// shift because 0x80 and above would not fit a signed int.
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

namespace {

// An open file, closed when it goes.
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File Open(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode), &std::fclose); }

bool ReadAt(std::FILE* in, uint64_t at, void* to, size_t bytes) {
  return std::fseek(in, static_cast<long>(at), SEEK_SET) == 0 && std::fread(to, 1, bytes, in) == bytes;
}

// Walks the chunks of an open WAV file up to its "data" chunk and leaves `in` at the first sample.
bool WalkChunks(std::FILE* in, const std::string& path, WavFormat& f, std::string& error) {
  // A failed seek or tell gives -1, which becomes a size of 0 and is reported as no WAV file.
  const long end = std::fseek(in, 0, SEEK_END) == 0 ? std::ftell(in) : -1;
  const uint64_t fileBytes = static_cast<uint64_t>(std::max<long>(end, 0));
  unsigned char riff[12];
  if (fileBytes < 12 || !ReadAt(in, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4)) {
    error = path + ": not a WAV file";
    return false;
  }
  f = WavFormat{};
  for (uint64_t at = 12; at + 8 <= fileBytes;) {
    unsigned char head[8];
    if (!ReadAt(in, at, head, 8)) break;
    // With a data chunk at 36 in a 1044-byte file, at most 1044 - 36 - 8 = 1000 bytes count,
    // whatever its header claims. The loop condition keeps the subtraction from wrapping.
    uint64_t size = std::min<uint64_t>(U32(head + 4), fileBytes - at - 8);  // a truncated file holds less
    if (!std::memcmp(head, "fmt ", 4) && size >= 16) {
      unsigned char body[16];
      if (std::fread(body, 1, 16, in) != 16) break;
      f.format = U16(body);
      f.channels = U16(body + 2);
      f.sampleRate = static_cast<int>(U32(body + 4));
      f.bitsPerSample = U16(body + 14);
    } else if (!std::memcmp(head, "data", 4)) {
      f.dataBytes = static_cast<uint32_t>(size);
      return true;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  error = path + ": no sound data";
  return false;
}

}  // namespace

bool ReadWavFormat(const std::string& path, WavFormat& out, std::string& error) {
  File in = Open(path, "rb");
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  return WalkChunks(in.get(), path, out, error);
}

bool ReadWav(const std::string& path, PcmSound& out, std::string& error) {
  File in = Open(path, "rb");
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  WavFormat f;
  if (!WalkChunks(in.get(), path, f, error)) return false;
  out = PcmSound{};
  // A format of 0, left when the sound data came before any format chunk, is refused here too.
  if (f.format != 1 || (f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.channels < 1 || f.channels > 2 ||
      f.sampleRate <= 0) {
    error = path + ": only 8- or 16-bit PCM, mono or stereo, is played";
    return false;
  }
  out.channels = f.channels;
  out.sampleRate = f.sampleRate;
  std::vector<unsigned char> body(f.dataBytes);
  if (std::fread(body.data(), 1, body.size(), in.get()) != body.size()) {
    error = "cannot read " + path;
    return false;
  }
  if (f.bitsPerSample == 16) {
    // An odd last byte is dropped: 2001 bytes make 1000 samples.
    out.samples.resize(body.size() / 2);
    for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<int16_t>(U16(body.data() + i * 2));
  } else {
    out.samples.resize(body.size());
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < body.size(); ++i) out.samples[i] = static_cast<int16_t>((body[i] - 128) << 8);
  }
  return true;
}

bool WriteWav(const std::string& path, const PcmSound& s, std::string& error) {
  std::string b = "RIFF";
  uint32_t dataBytes = static_cast<uint32_t>(s.samples.size() * 2);
  // The size that follows "RIFF" leaves out the first 8 bytes: 4 for "WAVE", 24 for the format
  // chunk and 8 for the data chunk's header make 36.
  Put32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<uint16_t>(s.channels));
  Put32(b, static_cast<uint32_t>(s.sampleRate));
  Put32(b, static_cast<uint32_t>(s.sampleRate * s.channels * 2));
  Put16(b, static_cast<uint16_t>(s.channels * 2));
  Put16(b, 16);
  b += "data";
  Put32(b, dataBytes);
  for (int16_t v : s.samples) Put16(b, static_cast<uint16_t>(v));
  File out = Open(path, "wb");
  const bool written = out && std::fwrite(b.data(), 1, b.size(), out.get()) == b.size();
  // Buffered bytes may only reach the disk on closing, so the result of fclose counts as well.
  // release() keeps the File from closing it a second time.
  if (!written || std::fclose(out.release()) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace eng

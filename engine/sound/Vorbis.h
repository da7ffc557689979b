// Ogg Vorbis files read with stb_vorbis (the same decoder in the desktop and the browser build).
// A stream decodes a little at a time into the caller's buffer, so a long clip such as the music
// never lies in memory as a whole: only the compressed file is read from disk as it plays.
#pragma once
#include <cstdint>
#include <string>

struct stb_vorbis;

namespace eng {

class VorbisStream {
 public:
  VorbisStream() = default;
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;
  ~VorbisStream();

  // False with `error` set when the file is missing, not Ogg Vorbis, or has more than two
  // channels.
  bool Open(const std::string& path, std::string& error);
  bool isOpen() const { return v_ != nullptr; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  int64_t frames() const { return frames_; }  // the clip's length, one frame a sample per channel
  double seconds() const { return sampleRate_ > 0 ? static_cast<double>(frames_) / sampleRate_ : 0; }

  // Decodes up to `frames` frames of interleaved 16-bit samples into `out` (room for
  // frames × channels values) and returns how many it wrote: fewer only at the clip's end, 0 there.
  int Read(int16_t* out, int frames);
  // Back to the first frame, as for the next lap of a loop.
  bool Rewind();

 private:
  stb_vorbis* v_ = nullptr;
  int sampleRate_ = 0, channels_ = 0;
  int64_t frames_ = 0;
};

// True when the file's name ends in ".ogg".
bool IsVorbisFile(const std::string& path);

}  // namespace eng

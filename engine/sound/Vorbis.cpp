#include "engine/sound/Vorbis.h"

// The decoder's own code, compiled here once. Where its header is not a system header (a
// cross-compiler's include path) its warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

namespace eng {

VorbisStream::~VorbisStream() {
  if (v_) stb_vorbis_close(v_);
}

bool VorbisStream::Open(const std::string& path, std::string& error) {
  if (v_) stb_vorbis_close(v_);
  v_ = nullptr;
  int code = 0;
  stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &code, nullptr);
  if (!v) {
    error = path + (code == VORBIS_file_open_failure ? ": cannot be read" : ": not an Ogg Vorbis file");
    return false;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels < 1 || info.channels > 2 || info.sample_rate == 0) {
    error = path + ": " + std::to_string(info.channels) + " channels; the game plays mono and stereo";
    stb_vorbis_close(v);
    return false;
  }
  v_ = v;
  sampleRate_ = static_cast<int>(info.sample_rate);
  channels_ = info.channels;
  frames_ = stb_vorbis_stream_length_in_samples(v);
  stb_vorbis_seek_start(v);  // finding the length may have read the last page
  return true;
}

int VorbisStream::Read(int16_t* out, int frames) {
  if (!v_ || frames <= 0) return 0;
  int done = 0;
  while (done < frames) {  // one call returns at most one decoded packet's worth
    int got = stb_vorbis_get_samples_short_interleaved(v_, channels_, out + static_cast<size_t>(done) * channels_,
                                                        (frames - done) * channels_);
    if (got <= 0) break;
    done += got;
  }
  return done;
}

bool VorbisStream::Rewind() { return v_ && stb_vorbis_seek_start(v_); }

bool IsVorbisFile(const std::string& path) {
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
}

}  // namespace eng

// The renderer's textures by sprite address, and the rule by which it lets one go.
//
// A texture is in use in a frame while the frame's render list names it, whether that frame draws
// it again or only keeps it on screen from an earlier picture (only the changed part of a picture
// is drawn). A texture that no drawing frame has named for `idleFrames` frames and `idleSeconds`
// seconds both is given back: the renderer deletes it, and the next frame that names it loads it
// again, as the first use did. Both bounds hold so that neither a single long frame nor a burst
// of fast ones lets a texture go that the player has just seen. Textures of at most `keepBytes`
// (the UI skin's pieces and icons, which every screen shows and which cost little) stay for the
// run, and so do placeholders (size 0), which own no texture of their own.
//
// The renderer calls BeginFrame before it draws a frame, so a texture is never let go while the
// frame that names it is drawn. No GL here: the cache holds the renderer's texture names and
// hands back those to delete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/frame/RenderList.h"

namespace eng {

class TextureCache {
 public:
  struct Limits {
    uint64_t idleFrames = 120;
    double idleSeconds = 5;
    size_t keepBytes = 128 * 1024;  // a 128 x 128 sprite with its mipmaps is 85 kB
  };
  TextureCache() = default;
  explicit TextureCache(const Limits& limits) : limits_(limits) {}

  // Starts a drawing frame at `seconds` (real time): every texture `frame` names is in use now;
  // the names of the textures let go are appended to `expired`, and they leave the cache.
  void BeginFrame(const RenderFrame& frame, double seconds, std::vector<unsigned>& expired);
  // The texture of `address` when it is resident (a use in this frame), else nullptr.
  const unsigned* Find(const std::string& address);
  // A texture just loaded for `address`, `bytes` large with its mipmaps (0 for a placeholder).
  void Add(const std::string& address, unsigned texture, size_t bytes);
  // Every resident texture, for the renderer to delete when it goes.
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& [address, e] : entries_) f(e.texture);
  }
  size_t size() const { return entries_.size(); }
  size_t residentBytes() const;

 private:
  struct Entry {
    unsigned texture = 0;
    size_t bytes = 0;
    uint64_t frame = 0;   // the last drawing frame that named it
    double seconds = 0;   // and when that was
  };
  Limits limits_;
  std::unordered_map<std::string, Entry> entries_;
  uint64_t frame_ = 0;
  double seconds_ = 0;
};

}  // namespace eng

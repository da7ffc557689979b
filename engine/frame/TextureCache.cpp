/*
 * Marks the textures a frame names as used, then sweeps out large ones left idle too long.
 * BeginFrame advances the frame counter and clock first, because Find stamps entries with them.
 * Add stamps new entries the same way, so their idle time starts at zero.
 */
#include "engine/frame/TextureCache.h"

namespace eng {

void TextureCache::BeginFrame(const RenderFrame& frame, double seconds, std::vector<unsigned>& expired) {
  ++frame_;
  seconds_ = seconds;
  auto batches = [this](const std::vector<DrawBatch>& list) {
    for (const DrawBatch& b : list)
      if (b.key.texture && !b.key.texture->empty()) Find(*b.key.texture);
  };
  batches(frame.batches);
  for (const RenderView& v : frame.views) batches(v.transparent);
  for (const CanvasView& c : frame.canvases) {
    batches(c.meshes);
    batches(c.meshesUnder);
    for (const UiDraw& d : c.draws)
      if (d.kind == UiTexture::Sprite) Find(d.sprite);
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Entry& e = it->second;
    // Strict comparisons: with idleFrames at 120, an entry last stamped in frame 100 can go in
    // frame 221 at the earliest.
    if (e.bytes > limits_.keepBytes && frame_ - e.frame > limits_.idleFrames &&
        seconds_ - e.seconds > limits_.idleSeconds) {
      expired.push_back(e.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

const unsigned* TextureCache::Find(const std::string& address) {
  auto it = entries_.find(address);
  if (it == entries_.end()) return nullptr;
  it->second.frame = frame_;
  it->second.seconds = seconds_;
  // The pointer survives a rehash of the map, but not the erasure of its entry.
  return &it->second.texture;
}

void TextureCache::Add(const std::string& address, unsigned texture, size_t bytes) {
  entries_[address] = Entry{texture, bytes, frame_, seconds_};
}

size_t TextureCache::residentBytes() const {
  size_t n = 0;
  for (const auto& [address, e] : entries_) n += e.bytes;
  return n;
}

}  // namespace eng

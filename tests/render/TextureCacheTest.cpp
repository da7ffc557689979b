// The renderer's texture cache: which textures it lets go, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/frame/TextureCache.h"

using eng::RenderFrame;
using eng::TextureCache;

namespace {

constexpr size_t kSheet = 12u << 20;  // the size of the flag sheet with its mipmaps
const TextureCache::Limits kLimits{.idleFrames = 10, .idleSeconds = 2, .keepBytes = 128 * 1024};

// Runs `frames` drawing frames spread evenly over `seconds`, from `start`; returns the textures
// let go.
std::vector<unsigned> Frames(TextureCache& cache, const RenderFrame& frame, int frames, double start, double seconds) {
  std::vector<unsigned> expired;
  for (int i = 1; i <= frames; ++i) cache.BeginFrame(frame, start + seconds * i / frames, expired);
  return expired;
}

}  // namespace

// A big sheet that no frame names goes only once it has been out of use for both the frames and
// the seconds of the limits: neither a burst of fast frames nor one long frame is enough.
TEST(TextureCacheTest, AnUnnamedSheetGoesAfterBothBoundsAndLoadsAgain) {
  struct Case {
    const char* what;
    int frames;
    double seconds;
    bool gone;
  };
  const Case cases[] = {
      {"many frames in one second", 100, 1.0, false},
      {"one long frame", 1, 60.0, false},
      {"few frames over a long time", 10, 60.0, false},
      {"enough of both", 11, 2.5, true},
  };
  const RenderFrame empty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextureCache cache(kLimits);
    cache.Add("flags", 7, kSheet);
    auto expired = Frames(cache, empty, c.frames, 0, c.seconds);
    EXPECT_EQ(expired == std::vector<unsigned>{7}, c.gone);
    EXPECT_EQ(cache.Find("flags") == nullptr, c.gone);
    EXPECT_EQ(cache.residentBytes(), c.gone ? 0 : kSheet);
  }
  // Loaded again on its next use, it starts a new stay.
  TextureCache cache(kLimits);
  cache.Add("flags", 7, kSheet);
  ASSERT_EQ(Frames(cache, empty, 20, 0, 5), std::vector<unsigned>{7});
  cache.Add("flags", 9, kSheet);
  EXPECT_TRUE(Frames(cache, empty, 5, 5, 1).empty());
  ASSERT_NE(cache.Find("flags"), nullptr);
  EXPECT_EQ(*cache.Find("flags"), 9u);
}

// A texture stays while any part of the render list names it, drawn again or not: scene batches,
// a view's transparent batches, a canvas's models above or under it and its UI quads. Small
// textures and placeholders stay when nothing names them.
TEST(TextureCacheTest, WhatTheFrameNamesAndSmallTexturesStay) {
  const std::string tile = "tile", glass = "glass", model = "model", under = "under";
  RenderFrame frame;
  frame.batches.emplace_back().key.texture = &tile;
  frame.views.emplace_back().transparent.emplace_back().key.texture = &glass;
  auto& canvas = frame.canvases.emplace_back();
  canvas.meshes.emplace_back().key.texture = &model;
  canvas.meshesUnder.emplace_back().key.texture = &under;
  canvas.draws.push_back({eng::UiTexture::Sprite, "flags", nullptr, 0, 6});
  canvas.draws.push_back({eng::UiTexture::White, "", nullptr, 6, 6});

  TextureCache cache(kLimits);
  unsigned id = 1;
  for (const char* a : {"tile", "glass", "model", "under", "flags", "unnamed"}) cache.Add(a, id++, kSheet);
  cache.Add("icon", id++, 85 * 1024);
  cache.Add("missing", id++, 0);
  EXPECT_EQ(Frames(cache, frame, 50, 0, 30), std::vector<unsigned>{6});  // only "unnamed"
  for (const char* a : {"tile", "glass", "model", "under", "flags", "icon", "missing"})
    EXPECT_NE(cache.Find(a), nullptr) << a;

  // The dialog closes: its sheet is no longer named, and goes when its time is up.
  canvas.draws.erase(canvas.draws.begin());
  EXPECT_TRUE(Frames(cache, frame, 5, 30, 1).empty());
  EXPECT_EQ(Frames(cache, frame, 20, 31, 5), std::vector<unsigned>{5});
  EXPECT_EQ(cache.size(), 6u);
}

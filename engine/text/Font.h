// Fonts on the CPU: a TrueType face (or one face of a collection) read with stb_truetype, its
// metrics at any pixel size, text measuring, and a glyph atlas that rasterises glyphs on demand,
// so Chinese, Japanese, Korean and Latin can share one string without baking a character set.
// Nothing here touches the GPU: the renderer uploads the atlas when it changes, and headless
// layout (a text's preferred width) uses the same metrics.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class MappedFile;

// An 8-bit coverage image that glyphs are packed into, shelf by shelf. It grows (doubling the
// height up to maxSize) before it starts over; either way `generation()` changes, and so does
// `width()`/`height()` on growth, which tells the renderer to upload it whole.
class GlyphAtlas {
 public:
  // It starts at a quarter of its width in height: the game's texts at one window size fill
  // a few hundred rows, and every row is kept twice (here and on the GPU).
  explicit GlyphAtlas(int width = 1024, int height = 256, int maxSize = 4096);
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint8_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Reserves a w x h rectangle (plus a 1-pixel gutter); false when it does not fit.
  bool Allocate(int w, int h, int& x, int& y);
  // Doubles the height; false at the largest size.
  bool Grow();
  // Empties the atlas; every rectangle handed out before is invalid.
  void Clear();
  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  uint64_t generation() const { return generation_; }
  // Rows written since the last MarkClean (dirtyTop < dirtyBottom when something changed).
  int dirtyTop() const { return dirtyTop_; }
  int dirtyBottom() const { return dirtyBottom_; }
  void MarkDirty(int top, int bottom);
  void MarkClean() { dirtyTop_ = height_, dirtyBottom_ = 0; }

 private:
  int width_, height_, maxSize_;
  std::vector<uint8_t> pixels_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  uint64_t generation_ = 1;
  int dirtyTop_ = 0, dirtyBottom_ = 0;
};

// A glyph rasterised into the atlas at one pixel size.
struct AtlasGlyph {
  int x = 0, y = 0, w = 0, h = 0;  // rectangle in the atlas, pixels, origin top left
  float offsetX = 0, offsetY = 0;  // bitmap's top-left corner from the pen on the baseline (y down)
  float advance = 0;               // pen advance, pixels
  uint64_t generation = 0;         // atlas generation the rectangle belongs to
};

// Draws the characters a face lacks with another font (the browser's own, where the game ships
// only the characters of its own texts), at the same pixel sizes and into the same atlas.
class GlyphFallback {
 public:
  virtual ~GlyphFallback() = default;
  // The pen advance of `cp` as a fraction of the em; negative when it cannot draw it either.
  virtual float Advance(char32_t cp) = 0;
  // The coverage of `cp` at `pixelSize`: `w` x `h` bytes, and the bitmap's top-left corner from
  // the pen on the baseline (y down). False when there is nothing to draw.
  virtual bool Rasterise(char32_t cp, int pixelSize, std::vector<uint8_t>& coverage, int& w, int& h, float& offsetX,
                         float& offsetY) = 0;
};

class Font {
 public:
  ~Font();
  // Loads a TrueType/OpenType file or a face of a collection (.ttc). nullptr with `error` set
  // when the file cannot be read or is not a font.
  static std::unique_ptr<Font> Load(const std::string& path, int faceIndex, std::string& error);
  // A stand-in used when the font file is missing: it measures with fixed proportions (Latin half
  // an em, everything else one em) and rasterises nothing, so layout still works.
  static std::unique_ptr<Font> Fallback();

  bool hasFace() const { return data_ != nullptr; }
  const std::string& path() const { return path_; }

  // Metrics for a font size in pixels (the em size). Descent is the distance below the baseline,
  // as a positive number.
  float Ascent(float pixelSize) const;
  float Descent(float pixelSize) const;
  float LineHeight(float pixelSize) const;  // baseline to baseline
  float Advance(char32_t cp, float pixelSize) const;
  float Kerning(char32_t left, char32_t right, float pixelSize) const;
  bool HasGlyph(char32_t cp) const;
  // Width of the widest line of the UTF-8 text ("\n" breaks lines), pixels.
  float MeasureWidth(std::string_view text, float pixelSize) const;

  // The glyph rasterised at an integer pixel size, packed into the atlas on first request.
  // nullptr when there is nothing to draw (a space, a glyph larger than the atlas, no face).
  const AtlasGlyph* Glyph(char32_t cp, int pixelSize);
  GlyphAtlas& atlas() { return atlas_; }
  // Where the characters this face lacks come from (not owned; nullptr: nowhere, they show as
  // the face's missing-glyph box). Set before the first measurement of such a character.
  void SetFallback(GlyphFallback* fallback) { fallback_ = fallback; }
  // Glyphs the fallback has drawn into the atlas so far.
  int fallbackGlyphs() const { return fallbackGlyphs_; }
  // Lets go of the font file's resident pages when anything read it since the last call (a new
  // character's metrics, a new pair's kerning, a glyph rasterised). Layout reads only what is
  // kept here (metrics, kerning pairs, atlas rectangles), so text already shown never reads the
  // file again; a glyph rasterised later faults in the outline it needs. Call it once a frame's
  // text is laid out and drawn.
  void ReleaseFilePages();

 private:
  Font();
  struct Info;
  struct CharInfo {
    int index = 0;
    int advance = 0;        // font units
    bool fallback = false;  // drawn by the fallback, not the face
  };
  // Reserves a w x h rectangle of the atlas, growing it or starting it over; false when the
  // glyph is larger than the whole atlas.
  bool Pack(int w, int h, int& x, int& y);
  // A glyph of w x h pixels that no atlas rectangle can hold: drawn blank from now on, and said
  // once (a text at that size shows a gap, not a crash). Returns nullptr.
  const AtlasGlyph* TooLarge(uint64_t key, int w, int h);
  const AtlasGlyph* FallbackGlyph(uint64_t key, const CharInfo& c, int pixelSize, float scale);
  const CharInfo& Char(char32_t cp) const;
  float Scale(float pixelSize) const;

  std::string path_;
  std::unique_ptr<MappedFile> data_;  // the face's file, which the font info points into
  std::unique_ptr<Info> info_;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;
  float unitsPerEm_ = 1000;
  bool hasKerning_ = false;
  mutable bool readFile_ = false;  // the file was read since ReleaseFilePages
  mutable std::unordered_map<char32_t, CharInfo> chars_;
  mutable std::unordered_map<uint64_t, int> kerning_;  // (left glyph << 32) | right glyph: font units
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;  // (pixel size << 32) | code point
  std::unordered_map<uint64_t, bool> blank_;        // glyphs known to have no pixels, or too large
  GlyphAtlas atlas_;
  GlyphFallback* fallback_ = nullptr;
  int fallbackGlyphs_ = 0;
};

// The world's fonts: the game's one face, loaded on first use from a configurable path. Held as
// a single instance of the world (`world.Single<Fonts>()`).
class Fonts {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  // Chooses the font file; takes effect if called before the first Default().
  void SetPath(std::string path, int faceIndex = 0);
  const std::string& path() const { return path_; }
  // Draws what the face lacks (see GlyphFallback); the font takes it when loaded, or at once.
  void SetFallback(std::unique_ptr<GlyphFallback> fallback);
  // The font; when the file cannot be loaded it logs one line and hands out Font::Fallback().
  Font& Default();

 private:
  std::string path_ = kDefaultPath;
  int face_ = 0;
  std::unique_ptr<GlyphFallback> fallback_;
  std::unique_ptr<Font> font_;
};

}  // namespace eng

/*
 * Measures text and rasterises glyphs from a mapped font file, caching what it reads. Char
 * resolves a character to a glyph index and an advance in font units; measuring scales those,
 * while Glyph draws the character at one pixel size into the atlas through Pack. Characters the
 * face lacks go to the fallback, whose advances are converted to font units so that both kinds
 * share the same path. Each read of the file after loading sets readFile_, which ReleaseFilePages
 * uses to skip frames that read nothing. Fonts creates the one Font on first use.
 */
#include "engine/text/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/platform/Files.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace eng {

// ---------------------------------------------------------------------------------------------
// GlyphAtlas

GlyphAtlas::GlyphAtlas(int width, int height, int maxSize)
    : width_(width), height_(height), maxSize_(std::max(maxSize, height)),
      pixels_(static_cast<size_t>(width) * height, 0) {
  // Sets an empty range (top at the height, bottom at 0), which the min and max in MarkDirty need
  // as their starting point.
  MarkClean();
}

// Fills the current shelf left to right and opens a new one below when the width runs out: at
// width 1024 with shelfX_ at 1000, a glyph 30 wide needs 31 and moves down. If the height then
// fails, the new shelf stays open and empty, so a retry after Grow lands there.
bool GlyphAtlas::Allocate(int w, int h, int& x, int& y) {
  const int gw = w + 1, gh = h + 1;  // a gutter so that bilinear sampling never bleeds
  if (gw > width_ || gh > height_) return false;
  if (shelfX_ + gw > width_) {  // next shelf
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + gh > height_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += gw;
  shelfH_ = std::max(shelfH_, gh);
  return true;
}

// Only the height changes, so the row stride stays the same and the pixels already packed keep
// their coordinates. Storage may move, which invalidates pointers from Row.
bool GlyphAtlas::Grow() {
  if (height_ * 2 > maxSize_) return false;
  height_ *= 2;
  pixels_.resize(static_cast<size_t>(width_) * height_, 0);
  ++generation_;
  MarkDirty(0, height_);
  return true;
}

void GlyphAtlas::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  shelfX_ = shelfY_ = shelfH_ = 0;
  ++generation_;
  MarkDirty(0, height_);
}

// Keeps a single span: rows 10 to 20 and then 40 to 50 leave 10 to 50 dirty. The bottom is cut to
// height_, so Grow must raise height_ before calling this.
void GlyphAtlas::MarkDirty(int top, int bottom) {
  dirtyTop_ = std::min(dirtyTop_, std::max(top, 0));
  dirtyBottom_ = std::max(dirtyBottom_, std::min(bottom, height_));
}

// ---------------------------------------------------------------------------------------------
// Font

struct Font::Info {
  stbtt_fontinfo font{};
};

// Defined here, like the destructor, because Info and MappedFile are incomplete types in the
// header.
Font::Font() : info_(std::make_unique<Info>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, int faceIndex, std::string& error) {
  // Mapped, not read: the CJK face is 5 MB, of which a game's texts touch a small part.
  auto file = MappedFile::Open(path);
  if (!file) {
    error = "cannot read font file " + path;
    return nullptr;
  }
  // stb_truetype is given no length, so a file too short for its first header must be turned away
  // before the call below.
  if (file->size() < 12) {
    error = "not a font file: " + path;
    return nullptr;
  }
  int offset = stbtt_GetFontOffsetForIndex(file->data(), faceIndex);
  auto f = std::unique_ptr<Font>(new Font());
  // The font info points into the file's bytes, which the font keeps.
  if (offset < 0 || !stbtt_InitFont(&f->info_->font, file->data(), offset)) {
    error = "not a font file, or no face " + std::to_string(faceIndex) + ": " + path;
    return nullptr;
  }
  f->path_ = path;
  // Moving the pointer leaves the mapping where it is, so the font info's pointers still hold.
  // From here on hasFace() is true.
  f->data_ = std::move(file);
  stbtt_GetFontVMetrics(&f->info_->font, &f->ascent_, &f->descent_, &f->lineGap_);
  // What stbtt_ScaleForMappingEmToPixels divides by, kept so that scaling never reads the file.
  f->unitsPerEm_ = std::max(1.0f, static_cast<float>(ttUSHORT(f->info_->font.data + f->info_->font.head + 18)));
  f->hasKerning_ = stbtt_GetKerningTableLength(&f->info_->font) > 0 || f->info_->font.gpos != 0;
  return f;
}

// Uses the default of 1000 units per em: at 20 px the ascent is 16, the descent 4 and the line
// height 1090 * 0.02 = 21.8.
std::unique_ptr<Font> Font::Fallback() {
  auto f = std::unique_ptr<Font>(new Font());
  f->ascent_ = 800;
  f->descent_ = -200;
  f->lineGap_ = 90;
  return f;
}

float Font::Scale(float pixelSize) const {
  return pixelSize / unitsPerEm_;
}

float Font::Ascent(float px) const { return ascent_ * Scale(px); }
float Font::Descent(float px) const { return -descent_ * Scale(px); }
// descent_ is negative below the baseline, so subtracting it adds its depth.
float Font::LineHeight(float px) const { return (ascent_ - descent_ + lineGap_) * Scale(px); }

// Answers are cached for the font's lifetime, including whether the fallback draws the character.
// References into the map survive later insertions.
const Font::CharInfo& Font::Char(char32_t cp) const {
  auto it = chars_.find(cp);
  if (it != chars_.end()) return it->second;
  CharInfo c;
  if (hasFace()) {
    readFile_ = true;
    c.index = stbtt_FindGlyphIndex(&info_->font, static_cast<int>(cp));
    int lsb = 0;
    stbtt_GetGlyphHMetrics(&info_->font, c.index, &c.advance, &lsb);
    // Index 0 is the face's missing-glyph box. Control characters are not offered to the fallback,
    // and when it declines, the box and its advance stay.
    if (c.index == 0 && fallback_ && cp >= 0x20 && cp != 0x7F) {
      if (float em = fallback_->Advance(cp); em >= 0) {
        c.fallback = true;
        // Scale(1) is one over the units per em, so 0.6 em in a 2048-unit face becomes 1228.8,
        // rounded to 1229.
        c.advance = static_cast<int>(std::lround(em / Scale(1.0f)));
      }
    }
  } else {
    // Fallback proportions: narrow Latin and symbols, square CJK and the rest.
    c.index = 0;
    c.advance = cp < 0x2E80 ? 500 : 1000;
  }
  return chars_.emplace(cp, c).first->second;
}

bool Font::HasGlyph(char32_t cp) const { return hasFace() && (Char(cp).index != 0 || Char(cp).fallback); }

float Font::Advance(char32_t cp, float px) const {
  if (cp == '\n' || cp == '\r') return 0;
  return Char(cp).advance * Scale(px);
}

float Font::Kerning(char32_t a, char32_t b, float px) const {
  if (!hasKerning_) return 0;
  const int left = Char(a).index, right = Char(b).index;
  // Keyed by glyph pair and stored in font units, so one entry serves every pixel size.
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(left)) << 32) | static_cast<uint32_t>(right);
  auto it = kerning_.find(key);
  if (it == kerning_.end()) {
    readFile_ = true;
    it = kerning_.emplace(key, stbtt_GetGlyphKernAdvance(&info_->font, left, right)).first;
  }
  return it->second * Scale(px);
}

float Font::MeasureWidth(std::string_view text, float px) const {
  float widest = 0, line = 0;
  char32_t prev = 0;
  size_t i = 0;
  char32_t cp;
  while (NextCodepoint(text, i, cp)) {
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
      // Zero means no previous character, so the first one on a line is not kerned against the
      // line before.
      prev = 0;
      continue;
    }
    if (prev) line += Kerning(prev, cp, px);
    line += Advance(cp, px);
    prev = cp;
  }
  return std::max(widest, line);
}

// Tries the free space, then doubles the height as often as allowed, and only then starts over.
// Starting over destroys the cached AtlasGlyph entries, so pointers Glyph returned earlier must
// not be used after it.
bool Font::Pack(int w, int h, int& x, int& y) {
  while (!atlas_.Allocate(w, h, x, y)) {
    if (atlas_.Grow()) continue;
    // Full at its largest size: start over. Glyphs in use are rasterised again on request.
    atlas_.Clear();
    glyphs_.clear();
    return atlas_.Allocate(w, h, x, y);
  }
  return true;
}

const AtlasGlyph* Font::TooLarge(uint64_t key, int w, int h) {
  // Recorded per size and character, so Glyph returns early next time and the line is logged once.
  blank_[key] = true;
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(key & 0xFFFFFFFFu));
  Log("font ", path_, ": ", code, " at ", key >> 32, " px is ", w, " x ", h,
      " pixels, larger than the glyph atlas can hold; drawn blank");
  return nullptr;
}

const AtlasGlyph* Font::FallbackGlyph(uint64_t key, const CharInfo& c, int px, float scale) {
  std::vector<uint8_t> coverage;
  int w = 0, h = 0, ax = 0, ay = 0;
  float offsetX = 0, offsetY = 0;
  char32_t cp = static_cast<char32_t>(key & 0xFFFFFFFFu);
  if (!fallback_->Rasterise(cp, px, coverage, w, h, offsetX, offsetY) || w <= 0 || h <= 0 ||
      coverage.size() < static_cast<size_t>(w) * h) {
    blank_[key] = true;
    return nullptr;
  }
  // The width is tested first because growing adds only height: a glyph that is too wide would
  // otherwise push the atlas to its largest size and empty it for nothing.
  if (w + 1 > atlas_.width() || !Pack(w, h, ax, ay)) return TooLarge(key, w, h);
  for (int row = 0; row < h; ++row)
    std::copy_n(coverage.data() + static_cast<size_t>(row) * w, w, atlas_.Row(ay + row) + ax);
  atlas_.MarkDirty(ay, ay + h);
  ++fallbackGlyphs_;
  AtlasGlyph g;
  g.x = ax;
  g.y = ay;
  g.w = w;
  g.h = h;
  g.offsetX = offsetX;
  g.offsetY = offsetY;
  g.advance = c.advance * scale;
  // Read after Pack, which may have raised the generation.
  g.generation = atlas_.generation();
  return &glyphs_.emplace(key, g).first->second;
}

// The returned pointer belongs to the cache and lasts until Pack starts the atlas over. Order
// matters for a new glyph: Pack comes before Row, since growing may move the pixels, and before
// emplace, since starting over clears the cache.
const AtlasGlyph* Font::Glyph(char32_t cp, int px) {
  if (!hasFace() || px <= 0) return nullptr;
  uint64_t key = (static_cast<uint64_t>(px) << 32) | cp;
  // Cached rectangles stay valid: growing keeps them, and starting over empties the cache.
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  if (blank_.count(key)) return nullptr;
  const CharInfo& c = Char(cp);
  float scale = Scale(static_cast<float>(px));
  if (c.fallback) return FallbackGlyph(key, c, px, scale);
  int x0, y0, x1, y1;
  readFile_ = true;
  // The box is relative to the pen on the baseline with y down, so y0 is negative for a glyph
  // rising above it; x0 and y0 become the offsets.
  stbtt_GetGlyphBitmapBox(&info_->font, c.index, scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) {
    blank_[key] = true;
    return nullptr;
  }
  int ax, ay;
  if (w + 1 > atlas_.width() || !Pack(w, h, ax, ay)) return TooLarge(key, w, h);
  // Passing the atlas width as the stride lets the glyph be drawn straight into its place, without
  // a temporary bitmap.
  stbtt_MakeGlyphBitmap(&info_->font, atlas_.Row(ay) + ax, w, h, atlas_.width(), scale, scale, c.index);
  atlas_.MarkDirty(ay, ay + h);
  AtlasGlyph g;
  g.x = ax;
  g.y = ay;
  g.w = w;
  g.h = h;
  g.offsetX = static_cast<float>(x0);
  g.offsetY = static_cast<float>(y0);
  g.advance = c.advance * scale;
  g.generation = atlas_.generation();
  return &glyphs_.emplace(key, g).first->second;
}

void Font::ReleaseFilePages() {
  if (!readFile_ || !data_) return;
  data_->ReleasePages();
  readFile_ = false;
}

// ---------------------------------------------------------------------------------------------
// Fonts

void Fonts::SetPath(std::string path, int faceIndex) {
  path_ = std::move(path);
  face_ = faceIndex;
}

void Fonts::SetFallback(std::unique_ptr<GlyphFallback> fallback) {
  fallback_ = std::move(fallback);
  // The font holds a plain pointer to the fallback just replaced, so it must be given the new one
  // at once.
  if (font_) font_->SetFallback(fallback_.get());
}

Font& Fonts::Default() {
  if (!font_) {
    std::string error;
    font_ = Font::Load(path_, face_, error);
    if (!font_) {
      Log(error, ": text is measured with stand-in metrics and not drawn");
      font_ = Font::Fallback();
    }
    font_->SetFallback(fallback_.get());
  }
  return *font_;
}

}  // namespace eng

// Lays UTF-8 text out in a rectangle: line breaks ("\n"), optional word wrapping (between words
// of Latin text, between any two CJK characters), horizontal and vertical alignment. The result
// is pen positions, which the renderer turns into atlas quads and the UI uses for sizes.
#pragma once
#include <string_view>
#include <vector>

#include "engine/text/Font.h"

namespace eng {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextLayoutSettings {
  float pixelSize = 32;
  float width = 0, height = 0;  // the rectangle, pixels; width 0 never wraps
  bool wrap = false;
  TextAlign align = TextAlign::Left;
  TextVAlign valign = TextVAlign::Top;
  float lineSpacing = 1;  // multiplies the font's line height
};

struct LaidGlyph {
  char32_t cp = 0;
  float x = 0;  // pen position from the rectangle's left edge
  float y = 0;  // baseline from the rectangle's top edge (y down)
};

struct TextLayoutResult {
  std::vector<LaidGlyph> glyphs;  // every visible character (no line breaks)
  std::vector<size_t> lineStarts; // index of each line's first glyph
  std::vector<float> lineWidths;
  float width = 0;                // the widest line
  float textHeight = 0;           // all lines, from the first ascent to the last descent
  void Clear() { glyphs.clear(), lineStarts.clear(), lineWidths.clear(), width = textHeight = 0; }
};

// True where a line may break before `cp` (CJK ideographs, kana, hangul and full-width forms).
bool BreaksAnywhere(char32_t cp);

void LayoutText(const Font& font, std::string_view text, const TextLayoutSettings& s, TextLayoutResult& out);

}  // namespace eng

/*
 * Places glyphs in two passes. The first walks the code points from x 0, closing a line at a
 * newline or where the next glyph would pass the width; the second, knowing each line's width,
 * aligns the lines and sets their baselines. A line's start is pushed when it opens and its width
 * when it closes, so the two lists have equal length only after the loop.
 */
#include "engine/text/TextLayout.h"
#include "engine/core/Utf8.h"

#include <algorithm>


namespace eng {

bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) ||   // CJK radicals, punctuation, kana, ideographs
         (cp >= 0xAC00 && cp <= 0xD7AF) ||   // hangul syllables
         (cp >= 0xF900 && cp <= 0xFAFF) ||   // compatibility ideographs
         (cp >= 0xFF00 && cp <= 0xFFEF) ||   // full-width forms
         (cp >= 0x20000 && cp <= 0x3FFFF);   // supplementary ideographs
}

void LayoutText(const Font& font, std::string_view text, const TextLayoutSettings& s, TextLayoutResult& out) {
  out.Clear();
  const float px = s.pixelSize;
  const bool wrap = s.wrap && s.width > 0;
  constexpr size_t kNone = static_cast<size_t>(-1);
  auto& g = out.glyphs;
  out.lineStarts.push_back(0);
  float x = 0;
  char32_t prev = 0;
  size_t breakAt = kNone;  // where the current line may be cut, and its width before the cut
  float breakWidth = 0;

  size_t i = 0;
  char32_t cp;
  while (NextCodepoint(text, i, cp)) {
    if (cp == '\r') continue;
    if (cp == '\n') {
      out.lineWidths.push_back(x);
      out.lineStarts.push_back(g.size());
      x = 0, prev = 0, breakAt = kNone;
      continue;
    }
    float kern = prev ? font.Kerning(prev, cp, px) : 0;
    float adv = font.Advance(cp, px);
    bool lineHasContent = g.size() > out.lineStarts.back();
    if (lineHasContent && cp != ' ' && (BreaksAnywhere(cp) || BreaksAnywhere(prev))) {
      breakAt = g.size();
      breakWidth = x;
    }
    // A line without glyphs takes one of any width, so a glyph wider than the box leaves no empty
    // line before it.
    if (wrap && lineHasContent && cp != ' ' && x + kern + adv > s.width) {
      size_t cut = breakAt != kNone ? breakAt : g.size();
      float width = breakAt != kNone ? breakWidth : x;
      // The unfinished word moves to the new line. With width 100, no kerning and glyphs 20 wide,
      // "ab cde" is cut at glyph 3 with line width 40; c and d move from 60 and 80 to 0 and 20,
      // and e lands at 40.
      float shift = cut < g.size() ? g[cut].x : x;
      out.lineWidths.push_back(width);
      out.lineStarts.push_back(cut);
      for (size_t k = cut; k < g.size(); ++k) g[k].x -= shift;
      x -= shift;
      // With nothing carried over, the kerning partner stays on the line above.
      if (cut == g.size()) kern = 0;
      breakAt = kNone;
    }
    g.push_back({cp, x + kern, 0});
    if (cp == ' ') {
      breakAt = g.size();  // after the space; the space hangs at the end of the line
      breakWidth = x;
    }
    x += kern + adv;
    prev = cp;
  }
  // Closes the last line even for empty text, so max_element below has a width to find and lines -
  // 1 can't underflow.
  out.lineWidths.push_back(x);

  const size_t lines = out.lineWidths.size();
  const float lineH = font.LineHeight(px) * s.lineSpacing;
  const float ascent = font.Ascent(px);
  out.textHeight = ascent + font.Descent(px) + lineH * static_cast<float>(lines - 1);
  out.width = *std::max_element(out.lineWidths.begin(), out.lineWidths.end());
  float top = 0;
  if (s.valign == TextVAlign::Middle) top = (s.height - out.textHeight) * 0.5f;
  if (s.valign == TextVAlign::Bottom) top = s.height - out.textHeight;
  const float boxW = s.width > 0 ? s.width : out.width;
  for (size_t l = 0; l < lines; ++l) {
    float dx = 0;
    if (s.align == TextAlign::Center) dx = (boxW - out.lineWidths[l]) * 0.5f;
    if (s.align == TextAlign::Right) dx = boxW - out.lineWidths[l];
    float baseline = top + ascent + lineH * static_cast<float>(l);
    size_t end = l + 1 < lines ? out.lineStarts[l + 1] : g.size();
    for (size_t k = out.lineStarts[l]; k < end; ++k) {
      g[k].x += dx;
      g[k].y = baseline;
    }
  }
}

}  // namespace eng

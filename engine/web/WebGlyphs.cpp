// Characters the game's font subset lacks (what a player types into the name dialog), drawn by
// the browser's own fonts on a 2D canvas and handed to the glyph atlas as coverage.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/text/Font.h"
#include "engine/web/WebFrontEnd.h"

namespace eng {

namespace {

// The canvas and its context are made once and kept on the module object.
EM_JS(double, WebGlyphAdvance, (int cp), {
  var g = Module.fernlockGlyphs;
  if (!g) {
    var canvas = document.createElement("canvas");
    g = Module.fernlockGlyphs = {canvas : canvas, ctx : canvas.getContext("2d", {willReadFrequently : true})};
  }
  if (!g.ctx) return -1;
  g.ctx.font = "100px sans-serif";
  return g.ctx.measureText(String.fromCodePoint(cp)).width / 100;
});

// Draws the character white on clear at `px` pixels; its alpha goes to `out` (at most
// `capacity` bytes). `box` receives width, height and the bitmap's top-left corner from the pen
// on the baseline. 0 when there is nothing to draw.
EM_JS(int, WebGlyphDraw, (int cp, int px, uint8_t* out, int capacity, int* box), {
  var g = Module.fernlockGlyphs;
  if (!g || !g.ctx) return 0;
  var s = String.fromCodePoint(cp), font = px + "px sans-serif";
  g.ctx.font = font;
  var m = g.ctx.measureText(s);
  var left = Math.ceil(m.actualBoundingBoxLeft) + 1, right = Math.ceil(m.actualBoundingBoxRight) + 1;
  var up = Math.ceil(m.actualBoundingBoxAscent) + 1, down = Math.ceil(m.actualBoundingBoxDescent) + 1;
  var w = left + right, h = up + down;
  if (w <= 2 || h <= 2 || w * h > capacity) return 0;
  if (g.canvas.width < w || g.canvas.height < h) {
    g.canvas.width = Math.max(g.canvas.width, w);
    g.canvas.height = Math.max(g.canvas.height, h);
  }
  g.ctx.font = font;
  g.ctx.textBaseline = "alphabetic";
  g.ctx.fillStyle = "#fff";
  g.ctx.clearRect(0, 0, w, h);
  g.ctx.fillText(s, left, up);
  var d = g.ctx.getImageData(0, 0, w, h).data;
  for (var i = 0; i < w * h; i++) HEAPU8[out + i] = d[i * 4 + 3];
  HEAP32[box >> 2] = w;
  HEAP32[(box >> 2) + 1] = h;
  HEAP32[(box >> 2) + 2] = -left;
  HEAP32[(box >> 2) + 3] = -up;
  return 1;
});

class BrowserGlyphs : public GlyphFallback {
 public:
  float Advance(char32_t cp) override { return static_cast<float>(WebGlyphAdvance(static_cast<int>(cp))); }
  bool Rasterise(char32_t cp, int px, std::vector<uint8_t>& coverage, int& w, int& h, float& offsetX,
                 float& offsetY) override {
    const int capacity = (px * 3 + 8) * (px * 3 + 8);  // far beyond any glyph's box
    coverage.resize(static_cast<size_t>(capacity));
    int box[4] = {};
    if (!WebGlyphDraw(static_cast<int>(cp), px, coverage.data(), capacity, box)) return false;
    w = box[0];
    h = box[1];
    offsetX = static_cast<float>(box[2]);
    offsetY = static_cast<float>(box[3]);
    coverage.resize(static_cast<size_t>(w) * h);
    return true;
  }
};

}  // namespace

std::unique_ptr<GlyphFallback> MakeBrowserGlyphs() { return std::make_unique<BrowserGlyphs>(); }

}  // namespace eng

/*
 * Checks the path from bytes to placed glyphs: UTF-8 decoding, atlas packing, a font's metrics and
 * rasterising, the fallback for characters the face lacks, and line layout. The FontFile tests
 * need a real font at Fonts::kDefaultPath and are skipped without one; the others run without it.
 * Expected values are mostly relations, such as a sum of advances or a doubled size, so that they
 * do not hang on one particular typeface. ResidentFontKb looks at the process's own memory map to
 * show that a font can let go of its file.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "support/TestWorld.h"

using namespace eng;

namespace {

// Broken input costs one U+FFFD per bad byte, not one per sequence: the two bytes of a cut-off
// character give two. Decoding picks up again right after, so the 'z' behind 0xFF survives.
TEST(Utf8, DecodesWellFormedAndReplacesBrokenBytes) {
  struct Case {
    std::string in;
    std::u32string want;
  } cases[] = {
      {"Ab", U"Ab"},
      {"\xC3\xA9", U"\u00E9"},                     // é
      {"中文", U"\u4E2D\u6587"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},         // four bytes
      {"\x80", U"\uFFFD"},                         // lone continuation byte
      {"\xE4\xB8", U"\uFFFD\uFFFD"},               // truncated at the end
      {"\xC0\xAF", U"\uFFFD\uFFFD"},               // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},     // a UTF-16 surrogate
      {"a\xFFz", U"a\uFFFDz"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.want) << c.in;
  std::string round;
  for (char32_t cp : std::u32string(U"x\u00E9\u4E2D\U0001F600")) AppendUtf8(round, cp);
  EXPECT_EQ(round, "x\xC3\xA9中\xF0\x9F\x98\x80");
  // Code units, not characters: 'a' and 中 take one each, the emoji a surrogate pair, 1 + 1 + 2 =
  // 4.
  EXPECT_EQ(Utf16Length("a中\xF0\x9F\x98\x80"), 4u);
}

TEST(GlyphAtlas, PacksWithoutOverlapThenGrowsAndStartsOver) {
  GlyphAtlas atlas(64, 32, 64);
  std::vector<std::tuple<int, int>> placed;
  int x, y;
  while (atlas.Allocate(15, 10, x, y)) placed.emplace_back(x, y);
  // Four cells fit across (64 / 16) and two shelves down (2 * 11 = 22); a third shelf would need
  // 33 of the 32 rows.
  ASSERT_EQ(placed.size(), 4u * 2);  // 16-pixel cells in 64 x 32, shelves 11 high
  std::set<std::tuple<int, int>> unique(placed.begin(), placed.end());
  EXPECT_EQ(unique.size(), placed.size());
  uint64_t gen = atlas.generation();
  ASSERT_TRUE(atlas.Grow());
  EXPECT_EQ(atlas.height(), 64);
  EXPECT_NE(atlas.generation(), gen);
  // The same request that ended the loop above now fits, as the third shelf ends at 33 of 64 rows.
  EXPECT_TRUE(atlas.Allocate(15, 10, x, y));
  EXPECT_FALSE(atlas.Grow());  // at its largest
  atlas.Clear();
  ASSERT_TRUE(atlas.Allocate(15, 10, x, y));
  EXPECT_EQ(std::make_tuple(x, y), std::make_tuple(0, 0));
  EXPECT_FALSE(atlas.Allocate(80, 4, x, y));  // wider than the atlas
}

// Loads a new font for each test, so cached lookups and atlas contents do not carry over from one
// test to the next.
class FontFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion in SetUp keeps the test body from running, so the tests may use
    // `font` without a null check.
    if (!std::filesystem::exists(Fonts::kDefaultPath)) GTEST_SKIP() << "no font at " << Fonts::kDefaultPath;
    std::string error;
    font = Font::Load(Fonts::kDefaultPath, 0, error);
    ASSERT_TRUE(font) << error;
  }
  std::unique_ptr<Font> font;
};

TEST_F(FontFile, CoversChineseJapaneseKoreanAndLatinWithSaneMetrics) {
  for (char32_t cp : std::u32string(U"A\u4E2D\u3042\uD55C9"))  // A 中 あ 한 9
    EXPECT_TRUE(font->HasGlyph(cp)) << static_cast<uint32_t>(cp);
  EXPECT_FALSE(font->HasGlyph(0x10FFFD));
  EXPECT_GT(font->Ascent(40), 20);
  // Descent is a positive distance below the baseline, which is why it is added to the ascent in
  // the next check.
  EXPECT_GT(font->Descent(40), 0);
  EXPECT_GE(font->LineHeight(40), font->Ascent(40) + font->Descent(40));
  // An ideograph is about one em wide; a Latin letter clearly narrower.
  EXPECT_NEAR(font->Advance(U'\u4E2D', 40), 40, 4);
  EXPECT_LT(font->Advance('i', 40), 30);
}

TEST_F(FontFile, MeasuresTheWidestLineAndScalesWithSize) {
  float ab = font->MeasureWidth("AB", 32);
  EXPECT_NEAR(ab, font->Advance('A', 32) + font->Kerning('A', 'B', 32) + font->Advance('B', 32), 1e-3);
  EXPECT_NEAR(font->MeasureWidth("AB", 64), ab * 2, 0.01);
  float mixed = font->MeasureWidth("Go 前进 すすむ 전진", 32);
  EXPECT_GT(mixed, font->MeasureWidth("Go 前进", 32));
  // A line break starts a new measurement, and the result is the widest line, not the sum.
  EXPECT_FLOAT_EQ(font->MeasureWidth("short\nthe longer line\nmid", 32), font->MeasureWidth("the longer line", 32));
  EXPECT_EQ(font->MeasureWidth("", 32), 0);
}

TEST_F(FontFile, RasterisesGlyphsOnDemandIntoDistinctAtlasRectangles) {
  GlyphAtlas& atlas = font->atlas();
  // Resets the dirty range, so that the check after the loop sees just the rows these glyphs
  // touched.
  atlas.MarkClean();
  std::vector<AtlasGlyph> seen;
  for (char32_t cp : DecodeUtf8("地雷Bomb 爆弾 폭탄")) {
    const AtlasGlyph* g = font->Glyph(cp, 28);
    if (cp == ' ') {
      EXPECT_EQ(g, nullptr);
      continue;
    }
    ASSERT_NE(g, nullptr) << static_cast<uint32_t>(cp);
    EXPECT_GT(g->w, 2);
    EXPECT_GT(g->h, 2);
    int ink = 0;
    for (int y = g->y; y < g->y + g->h; ++y)
      for (int x = g->x; x < g->x + g->w; ++x) ink += atlas.At(x, y) > 128;
    EXPECT_GT(ink, 4) << "glyph " << static_cast<uint32_t>(cp) << " has no ink";
    // Two rectangles are apart when one lies wholly to the left, right, above or below the other;
    // touching edges are allowed.
    for (const auto& o : seen)
      EXPECT_TRUE(g->x >= o.x + o.w || o.x >= g->x + g->w || g->y >= o.y + o.h || o.y >= g->y + g->h);
    // Stored by value, so later Glyph calls cannot affect what is compared. The first entry is 地
    // (U+5730), which the checks after the loop rely on.
    seen.push_back(*g);
  }
  EXPECT_LT(atlas.dirtyTop(), atlas.dirtyBottom());
  // The second request is served from the atlas, not rasterised again.
  const AtlasGlyph* again = font->Glyph(U'\u5730', 28);
  EXPECT_EQ(again->x, seen[0].x);
  EXPECT_EQ(again->y, seen[0].y);
  // Another size is another glyph.
  const AtlasGlyph* big = font->Glyph(U'\u5730', 56);
  EXPECT_GT(big->w, seen[0].w);
}

// Draws a filled square for the private-use characters from U+E000 and nothing else.
class SquareGlyphs : public GlyphFallback {
 public:
  // The advance is in ems: 0.75 at 40 pixels is 30. A negative value says that the fallback does
  // not have the character either.
  float Advance(char32_t cp) override { return cp >= 0xE000 && cp < 0xE100 ? 0.75f : -1; }
  bool Rasterise(char32_t cp, int px, std::vector<uint8_t>& coverage, int& w, int& h, float& offsetX,
                 float& offsetY) override {
    ++drawn;
    w = h = px / 2;
    coverage.assign(static_cast<size_t>(w) * h, 200);
    offsetX = 1;
    offsetY = -static_cast<float>(h);
    return true;
  }
  int drawn = 0;
};

TEST_F(FontFile, CharactersTheFaceLacksComeFromTheFallbackIntoTheSameAtlas) {
  const char32_t missing = 0xE001, neither = 0x10FFFD;
  EXPECT_FALSE(font->HasGlyph(missing));
  SquareGlyphs squares;
  std::string error;
  font = Font::Load(Fonts::kDefaultPath, 0, error);  // a fresh face: the lookup above is cached
  ASSERT_TRUE(font) << error;
  font->SetFallback(&squares);
  EXPECT_TRUE(font->HasGlyph(missing));
  EXPECT_FALSE(font->HasGlyph(neither));
  EXPECT_NEAR(font->Advance(missing, 40), 30, 0.1);
  // The three bytes are U+E001 in UTF-8, so text measuring has to consult the fallback too.
  EXPECT_NEAR(font->MeasureWidth("a\xEE\x80\x81", 40), font->Advance('a', 40) + 30, 0.5);
  const AtlasGlyph* g = font->Glyph(missing, 40);
  ASSERT_NE(g, nullptr);
  // Size 40 gives a square of 40 / 2 = 20 pixels, with the offsets SquareGlyphs reported passed
  // through unchanged.
  EXPECT_EQ(std::make_tuple(g->w, g->h, g->offsetX, g->offsetY), std::make_tuple(20, 20, 1.0f, -20.0f));
  EXPECT_NEAR(g->advance, 30, 0.1);
  EXPECT_EQ(font->atlas().At(g->x, g->y), 200);
  // The far corner of the 20-pixel square; together with the near one it shows the bitmap was
  // copied at full extent.
  EXPECT_EQ(font->atlas().At(g->x + 19, g->y + 19), 200);
  // The face's own glyphs never go to the fallback; a second request is served from the atlas.
  ASSERT_NE(font->Glyph(U'\u4E2D', 40), nullptr);
  // The same pointer, and a draw count still at 1, show that the fallback was not asked to draw
  // again.
  EXPECT_EQ(font->Glyph(missing, 40), g);
  EXPECT_EQ(squares.drawn, 1);
  EXPECT_EQ(font->fallbackGlyphs(), 1);
}

// A glyph no atlas can hold, from the face or from the fallback, draws blank and says so once.
TEST_F(FontFile, AGlyphLargerThanTheAtlasDrawsBlankAndIsSaidOnce) {
  SquareGlyphs squares;
  font->SetFallback(&squares);
  // At this size the fallback's square (half the pixel size) is as wide as the whole atlas, and an
  // ideograph of about one em is twice as wide.
  const int huge = font->atlas().width() * 2;
  for (char32_t cp : {char32_t{0x5730}, char32_t{0xE001}}) {
    SCOPED_TRACE(static_cast<uint32_t>(cp));
    // Made anew for each character, so the single line expected below counts for that character
    // alone. The second Glyph call must stay silent.
    testing_support::LogCapture log;
    EXPECT_EQ(font->Glyph(cp, huge), nullptr);
    EXPECT_EQ(font->Glyph(cp, huge), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("larger than the glyph atlas can hold; drawn blank"), std::string::npos) << log.lines()[0];
    EXPECT_NE(font->Glyph(cp, 28), nullptr);  // the same character at a usual size is drawn
  }
}

TEST_F(FontFile, WrapsLatinAtSpacesAndChineseBetweenCharacters) {
  TextLayoutSettings s;
  s.pixelSize = 20;
  s.wrap = true;
  // Just enough for the first two words: the extra pixel absorbs rounding but leaves no room for
  // "bomb".
  s.width = font->MeasureWidth("flag the", 20) + 1;
  TextLayoutResult r;
  LayoutText(*font, "flag the bomb", s, r);
  ASSERT_EQ(r.lineWidths.size(), 2u);
  // The new line begins with the word itself; the space at the break does not indent it.
  EXPECT_EQ(r.glyphs[r.lineStarts[1]].cp, U'b');
  EXPECT_FLOAT_EQ(r.glyphs[r.lineStarts[1]].x, 0);
  EXPECT_GT(r.glyphs[r.lineStarts[1]].y, r.glyphs[0].y);

  // Room for three ideographs of the six, so the second line starts at glyph 3 although the text
  // has no spaces.
  s.width = font->Advance(U'\u4E2D', 20) * 3 + 1;
  LayoutText(*font, "插旗找到地雷", s, r);
  ASSERT_EQ(r.lineWidths.size(), 2u);
  EXPECT_EQ(r.lineStarts[1], 3u);

  // Centred single line inside a wider box, middle of the box vertically.
  s.wrap = false;
  s.width = 200;
  s.height = 100;
  s.align = TextAlign::Center;
  s.valign = TextVAlign::Middle;
  LayoutText(*font, "OK", s, r);
  EXPECT_NEAR(r.glyphs[0].x, (200 - font->MeasureWidth("OK", 20)) / 2, 1e-3);
  // A glyph's y is its baseline: the top of the centred block plus the ascent.
  EXPECT_NEAR(r.glyphs[0].y, (100 - r.textHeight) / 2 + font->Ascent(20), 1e-3);
}

// Kilobytes of the font file this process holds resident (its mapping in /proc/self/smaps).
long ResidentFontKb(const std::string& path) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inFont = false;
  long kb = 0;
  while (std::getline(smaps, line)) {
    // A mapping's header starts with a hexadecimal address range, so a '-' comes before the first
    // space. The hex digit alone is not enough, since a detail line such as "Anonymous:" starts
    // with one too.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      inFont = line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0;
    } else if (inFont && line.rfind("Rss:", 0) == 0) {
      // Summed, as the file may be mapped in several pieces or by several fonts. std::stol skips
      // the padding and stops at the unit, so "Rss:  124 kB" adds 124; a file that is not mapped
      // gives 0.
      kb += std::stol(line.substr(4));
    }
  }
  return kb;
}

TEST_F(FontFile, LettingGoOfTheFilesPagesChangesNoMetricNorPixel) {
  // The same texts through a font that lets go of its file after every glyph and one that never
  // does: the same widths, kerning and coverage, and the first holds less of the file.
  std::string error;
  auto kept = Font::Load(Fonts::kDefaultPath, 0, error);
  ASSERT_TRUE(kept) << error;
  const std::string texts[] = {"地雷Bomb 爆弾 폭탄", "AVAWAY To 关卡 99", "金币 Ťř ёж"};
  for (const auto& text : texts) {
    for (int px : {24, 57}) {
      EXPECT_EQ(font->MeasureWidth(text, px), kept->MeasureWidth(text, px)) << text;
      for (char32_t cp : DecodeUtf8(text)) {
        const AtlasGlyph* a = font->Glyph(cp, px);
        // Released after each glyph, so that the next one has to be read from the file again.
        font->ReleaseFilePages();
        const AtlasGlyph* b = kept->Glyph(cp, px);
        ASSERT_EQ(a == nullptr, b == nullptr) << static_cast<uint32_t>(cp);
        if (!a) continue;
        ASSERT_EQ(std::make_tuple(a->w, a->h, a->offsetX, a->offsetY, a->advance),
                  std::make_tuple(b->w, b->h, b->offsetX, b->offsetY, b->advance));
        // Pixels are compared relative to each glyph's own corner, so the two atlases need not
        // place it alike.
        for (int y = 0; y < a->h; ++y)
          for (int x = 0; x < a->w; ++x)
            ASSERT_EQ(font->atlas().At(a->x + x, a->y + y), kept->atlas().At(b->x + x, b->y + y))
                << static_cast<uint32_t>(cp) << " at " << x << "," << y;
      }
      EXPECT_EQ(font->Kerning('A', 'V', px), kept->Kerning('A', 'V', px));
      EXPECT_EQ(font->LineHeight(px), kept->LineHeight(px));
    }
  }
  const long before = ResidentFontKb(Fonts::kDefaultPath);
  font->ReleaseFilePages();
  // The second font has to go before measuring, as the pages it holds of the same file would be
  // counted too.
  kept.reset();
  const long after = ResidentFontKb(Fonts::kDefaultPath);
  EXPECT_GT(before, 0);
  EXPECT_EQ(after, 0);
  // Laid out again, the shown texts read nothing of the file.
  for (const auto& text : texts) {
    font->MeasureWidth(text, 24);
    // This size and character were drawn above, so the atlas can answer; a rasterising would bring
    // pages back and the count below would not be 0.
    font->Glyph(DecodeUtf8(text)[0], 24);
  }
  EXPECT_EQ(ResidentFontKb(Fonts::kDefaultPath), 0);
}

TEST(Fonts, AMissingFontFileLogsOnceAndStillMeasures) {
  // Built before the capture, so that lines logged while the world starts are not counted.
  testing_support::TestWorld w;
  testing_support::LogCapture log;
  Fonts& fonts = w->Single<Fonts>();
  // Set before the first Default() call, the one expected to try the file and log the failure.
  fonts.SetPath("/nonexistent/font.ttf");
  Font& f = fonts.Default();
  Font& again = fonts.Default();
  EXPECT_EQ(&f, &again);
  EXPECT_FALSE(f.hasFace());
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("/nonexistent/font.ttf"));
  // Without a face, widths are estimated: half an em for each Latin letter (2 * 10) and a full em
  // for an ideograph (20). Layout still gets usable numbers while Glyph has nothing to draw.
  EXPECT_FLOAT_EQ(f.MeasureWidth("ab", 20), 20);
  EXPECT_FLOAT_EQ(f.MeasureWidth("中", 20), 20);
  EXPECT_EQ(f.Glyph('a', 20), nullptr);
}

}  // namespace

/*
 * Checks the board seen through BlockMgr: which tiles get digits, how the tiles are rebuilt, how
 * the next level is reached and how endless rows are laid out. A test sets up small text boards in
 * a BoardFixture, builds one with GenBlockMap, calls UpdateSurroundBlocks for the cell the
 * character stands on and reads the tiles back through Shown, where -1 means no digit. The
 * managers are singletons, so tests that build a second board clear the first one before they do
 * so. InfiniteChanllenge shares the tile map with BlockMgr, whose queries answer for the endless
 * board while that one is up. One test leaves the board aside and measures the painted digit
 * images pixel by pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/image/Image.h"
#include "engine/render/RenderComponents.h"
#include "game/board/Block.h"
#include "game/board/BlockData.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/board/NumMgr.h"
#include "game/characters/AnimNextLevelMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/ObjPool.h"
#include "game/persistence/SimpleStorage.h"
#include "support/BoardFixture.h"
#include "support/Contrast.h"

using namespace Varnok;
using testing_support::BoardFixture;
using testing_support::BoardLevel;

namespace {

using testing_support::Shown;

// Row -1 is the start line in front of row 0, so standing there reveals the nearest row although
// no tile lies under the character. The only tile is the bomb itself, and its digit is 1 because a
// tile's count includes the tile.
TEST(BoardTest, SingleBombTileCountsItselfFromTheStartLine) {
  BoardFixture f({{{"*"}}});
  auto& bm = BlockMgr::Instance();
  bm.GenBlockMap();
  EXPECT_EQ(Shown(0, 0), -1);  // a fresh board shows no digits
  bm.UpdateSurroundBlocks(-1, 0);
  EXPECT_EQ(Shown(0, 0), 1);
}

TEST(BoardTest, NeighbourhoodIsClippedAndRowsBeyondItAreLeftAlone) {
  BoardFixture f({{{"....", "*..*", "....", "..*."}}});
  auto& bm = BlockMgr::Instance();
  bm.GenBlockMap();
  // The four values are first row, first column, end row and end column, with the ends exclusive.
  // From (-1, 2) the rows would run from -2 up to 1 and are cut to start at 0, while columns 1 to
  // 3 give an end of 4.
  EXPECT_EQ(bm.GetSurroundIndex(-1, 2, true), (std::array<int, 4>{0, 1, 0 + 1, 4}));
  EXPECT_EQ(bm.GetSurroundIndex(0, 0, false), (std::array<int, 4>{0, 0, 2, 2}));
  EXPECT_EQ(bm.GetSurroundIndex(3, 3, false), (std::array<int, 4>{2, 2, 4, 4}));
  // The bombs lie at (1, 0), (1, 3) and (3, 2). Tile (0, 1) sees rows 0 to 1 and columns 0 to 2,
  // which hold only the bomb at (1, 0), so it shows 1. Column 2 and row 2 lie outside the square
  // around (0, 0) and stay blank.
  bm.UpdateSurroundBlocks(0, 0);  // the character on the corner tile
  EXPECT_EQ(Shown(0, 0), -1);     // its own tile is not revealed
  EXPECT_EQ(Shown(0, 1), 1);
  EXPECT_EQ(Shown(1, 0), 1);      // a bomb tile counts itself
  EXPECT_EQ(Shown(1, 1), 1);
  EXPECT_EQ(Shown(0, 2), -1);
  EXPECT_EQ(Shown(2, 0), -1);     // row rowTo is visited but lies outside
  bm.UpdateSurroundBlocks(2, 2);
  EXPECT_EQ(Shown(3, 3), 1);
  EXPECT_EQ(Shown(1, 3), 1);
  EXPECT_EQ(Shown(1, 1), 1);      // earlier digits stay
}

TEST(BoardTest, DigitsAreReplacedOnlyWhenTheCountChanges) {
  BoardFixture f({{{"...", "...", "..."}}});
  auto& bm = BlockMgr::Instance();
  bm.GenBlockMap();
  Block* b = bm.GetBlock(0, 0);
  b->UpdateOutlook(2);
  int shown = b->ShownNumber();
  // The digit model is taken to be the tile's last child. The same pointer after a second
  // UpdateOutlook(2) shows that an unchanged count keeps its model instead of swapping it for
  // another.
  eng::Node* model = b->GetTransform()->GetChild(b->GetTransform()->childCount() - 1);
  b->UpdateOutlook(2);
  EXPECT_EQ(b->GetTransform()->GetChild(b->GetTransform()->childCount() - 1), model);
  EXPECT_EQ(shown, 2);
  b->UpdateOutlook(3);
  EXPECT_EQ(b->ShownNumber(), 3);
  // Going from 2 to 3 hands the old model back to NumMgr, which keeps spares by digit, so exactly
  // one spare 2 is waiting.
  EXPECT_EQ(NumMgr::Instance().SpareCount(2), 1u);
}

namespace contrast {
double Luminance(uint32_t rgb) { return testing_support::RelativeLuminance(rgb); }
double Ratio(uint32_t a, uint32_t b) { return testing_support::ContrastRatio(Luminance(a), Luminance(b)); }
// Lays one RGBA pixel over an opaque 0xRRGGBB colour and returns the mix in the same form. A black
// pixel with alpha 128 over a channel of 255 leaves 255 * (1 - 128 / 255) = 127.
uint32_t Over(const uint8_t* p, uint32_t under) {
  double a = p[3] / 255.0;
  auto mix = [&](int i, int shift) {
    return static_cast<uint32_t>(std::lround(p[i] * a + ((under >> shift) & 255) * (1 - a))) << shift;
  };
  return mix(0, 16) | mix(1, 8) | mix(2, 0);
}
}  // namespace contrast

// The counts wear three danger colours: 0 to 2, 3 to 5, and 6 and above.
TEST(BoardTest, CountsAreColouredByTheirDangerBand) {
  for (int d : {0, 1, 2}) EXPECT_EQ(Number::ColorFor(d), Consts::numGreen) << d;
  for (int d : {3, 4, 5}) EXPECT_EQ(Number::ColorFor(d), Consts::numYellow) << d;
  for (int d : {6, 7, 8}) EXPECT_EQ(Number::ColorFor(d), Consts::numRed) << d;
  EXPECT_EQ(Consts::numGreen, (eng::Color{0, 0.3804f, 1, 1}));
  EXPECT_EQ(Consts::numYellow, (eng::Color{1, 0.3059f, 0, 1}));
  EXPECT_EQ(Consts::numRed, (eng::Color{1, 0.0431f, 0, 1}));
}

// Each digit decal is painted in its band's colour inside a light outline and a thin dark rim;
// the figure stays inside the middle of the tile and is at least 45 % of it tall. Measured on the
// painted pixels: the fill against the outline reaches 3 : 1, and the figure's edge stands out
// from both tile colours of either surface (the light outline or the dark rim reaching 3 : 1).
TEST(BoardTest, DigitDecalsCarryTheirBandsColourAndReadOnEveryTile) {
  const uint32_t tiles[] = {0xA8DE86, 0x9AD677, 0xF5E8B5, 0xEEDD9E};
  for (int d = 1; d <= 8; ++d) {
    SCOPED_TRACE(d);
    eng::Bitmap img;
    std::string error;
    // Loading must stop the test on failure, since the loops below read the pixels directly.
    ASSERT_TRUE(eng::LoadImage(std::string(FERNLOCK_GENERATED_DIR) + "/catalogue/sprites/digit_" +
                                   std::to_string(d) + ".png", img, error)) << error;
    std::map<uint32_t, int> opaque;
    // The bounds start inside out, so the first visible pixel sets all four. An image with nothing
    // visible keeps bottom at -1.
    int top = img.height, bottom = -1, left = img.width, right = -1;
    bool rimDark = true;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t* p = &img.pixels[static_cast<size_t>((y * img.width + x) * 4)];
        // Only fully opaque pixels are tallied, keyed as 0xRRGGBB, so half-transparent edge pixels
        // cannot pass for a colour of their own.
        if (p[3] == 255) ++opaque[(p[0] << 16) | (p[1] << 8) | p[2]];
        if (p[3] > 128) {
          top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
          // A left edge is a visible pixel whose left neighbour is nearly transparent. The x == 0
          // test comes first so that the pixel before the row's start is not read.
          bool edge = x == 0 || img.pixels[static_cast<size_t>((y * img.width + x - 1) * 4 + 3)] < 64;
          // The three channels together may reach 300, an average of 100 each, before the edge
          // pixel counts as too light for a rim.
          if (edge && p[0] + p[1] + p[2] > 300) rimDark = false;
        }
      }
    // The fill is the most common opaque colour, the outline the most common light one.
    auto most = std::max_element(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.second < b.second; });
    // Without an opaque pixel there is no most common colour, and reading most->first below would
    // be invalid.
    ASSERT_NE(most, opaque.end());
    eng::Color c = Number::ColorFor(d);
    // The float colour is rounded to 8 bits per channel to compare with the pixels. The lowest
    // band {0, 0.3804, 1} becomes 0x0061FF, as 0.3804 * 255 rounds to 97, or 0x61.
    uint32_t fill = (static_cast<uint32_t>(std::lround(c.r * 255)) << 16) |
                    (static_cast<uint32_t>(std::lround(c.g * 255)) << 8) | static_cast<uint32_t>(std::lround(c.b * 255));
    EXPECT_EQ(most->first, fill);
    // Of the colours with a luminance above 0.85, the one covering the most pixels is taken as the
    // outline. A count still at 0 afterwards means that no colour was light enough.
    uint32_t outline = 0;
    int outlineCount = 0;
    for (auto& [rgb, n] : opaque)
      if (contrast::Luminance(rgb) > 0.85 && n > outlineCount) outline = rgb, outlineCount = n;
    ASSERT_GT(outlineCount, 0) << "a light outline";
    EXPECT_GE(contrast::Ratio(fill, outline), 3.0) << std::hex << fill << " on " << outline;
    EXPECT_TRUE(rimDark) << "the figure's outer edge is its dark rim";
    // The rim as laid over each tile: the figure's edge against the bare tile.
    for (uint32_t tile : tiles) {
      double best = 0;
      for (int y = 0; y < img.height; ++y)
        for (int x = 1; x < img.width; ++x) {
          const uint8_t* p = &img.pixels[static_cast<size_t>((y * img.width + x) * 4)];
          // Keeps just the left edge pixels: visible here and nearly transparent one step to the
          // left. They may be partly transparent themselves, so each is blended over the tile
          // before its contrast is measured.
          if (p[3] < 128 || img.pixels[static_cast<size_t>((y * img.width + x - 1) * 4 + 3)] >= 64) continue;
          best = std::max(best, contrast::Ratio(contrast::Over(p, tile), tile));
        }
      // One of the two is enough: a dark tile may be close to the rim and still contrast with the
      // outline, and the other way round.
      EXPECT_GE(std::max(best, contrast::Ratio(outline, tile)), 3.0) << std::hex << "on tile " << tile;
    }
    // Whole-number division rounds the limit down: an image 128 pixels high needs a figure of at
    // least 57.
    EXPECT_GE(bottom - top + 1, img.height * 45 / 100);
    EXPECT_GT(left, img.width / 5);
    EXPECT_LT(right, img.width * 4 / 5);
    // The figure's vertical middle may be off the image's middle by 3 % of the height at most.
    EXPECT_NEAR((top + bottom) * 0.5, img.height * 0.5, img.height * 0.03);
  }
}

TEST(BoardTest, ObstaclesWalkedAndFlaggedTilesShowNoDigit) {
  BoardFixture f({{{"#*.", "...", "..."}, 2}});
  auto& bm = BlockMgr::Instance();
  bm.GenBlockMap();
  RoleMgr::Instance().InitRoles("Dog", true);
  // A Cell is given column first, so {2, 1} is the tile GetBlock(1, 2). The flag is set twice,
  // once in the board's rules and once on the tile that shows it.
  bm.Board().PlantFlag({2, 1});
  bm.GetBlock(1, 2)->PutFlag();
  bm.GetBlock(1, 1)->Sink();
  bm.UpdateSurroundBlocks(1, 1);
  EXPECT_EQ(Shown(0, 0), -1);  // obstacle
  EXPECT_EQ(Shown(1, 1), -1);  // walked (and the character's own cell)
  EXPECT_EQ(Shown(1, 2), -1);  // flagged
  EXPECT_NE(bm.GetBlock(1, 2)->FlagNode(), nullptr);
  // The switch takes effect at the next UpdateSurroundBlocks, which adds markers to bomb tiles
  // when it is on and removes them when it is off.
  bm.isShowBomb = true;
  bm.UpdateSurroundBlocks(1, 1);
  EXPECT_TRUE(bm.GetBlock(0, 1)->HasBombMarker());
  EXPECT_EQ(bm.GetBlock(0, 1)->GetTransform()->Find("UIBlock")->childCount() > 0, true);
  EXPECT_FALSE(bm.GetBlock(1, 2)->HasBombMarker());  // flagged tiles get no marker
  EXPECT_FALSE(bm.GetBlock(1, 0)->HasBombMarker());  // not a bomb
  bm.isShowBomb = false;
  bm.UpdateSurroundBlocks(1, 1);
  EXPECT_FALSE(bm.GetBlock(0, 1)->HasBombMarker());
  EXPECT_EQ(Shown(0, 1), 1);  // the digit comes back with the marker gone
}

TEST(BoardTest, PositionsOutsideTheBoardLieOneTileBeyondTheEdge) {
  BoardFixture f({{{"...", "...", "...", "..."}}});
  auto& bm = BlockMgr::Instance();
  // With no current level set, the length query itself falls back to level 1 and stores that in
  // curLv. The argument false asks for the rows and true for the columns.
  bm.curLv.clear();
  EXPECT_FLOAT_EQ(bm.GetMatrixLen(false), 4.0f);
  EXPECT_EQ(bm.curLv, "1");
  bm.GenBlockMap();
  eng::Vec3 first = bm.GetBlock(0, 1)->GetTransform()->position();
  eng::Vec3 last = bm.GetBlock(3, 1)->GetTransform()->position();
  // Rows run along z and columns along x, one unit per tile. A position off the board is reckoned
  // from the nearest edge tile, so row -1 is row 0 moved by -1 in z, and row 4 is row 3 moved by
  // +1.
  EXPECT_EQ(bm.GetBlockPos(-1, 1), first + eng::Vec3(0, 0, -1));
  EXPECT_EQ(bm.GetBlockPos(4, 1), last + eng::Vec3(0, 0, 1));
  EXPECT_EQ(bm.GetBlockPos(2, -1), bm.GetBlock(2, 0)->GetTransform()->position() + eng::Vec3(-1, 0, 0));
  // Despite its name, getBlockY gives the z coordinate of a row.
  EXPECT_FLOAT_EQ(bm.getBlockY(-1), first.z - 1);
  EXPECT_EQ(bm.GetBlockData(-1, 0), nullptr);
  EXPECT_EQ(bm.GetBlockData(4, 0), nullptr);
}

TEST(BoardTest, RebuildingReusesTheRootAndReturnsEveryRecord) {
  BoardFixture f({{{"..*", "...", "*..", "..."}}});
  auto& bm = BlockMgr::Instance();
  bm.GenBlockMap();
  eng::Node* root = bm.curMap;
  bm.UpdateSurroundBlocks(1, 1);
  // A board must be cleared before the next is built; building over one that is still up throws.
  EXPECT_THROW(bm.GenBlockMap(), std::logic_error);
  bm.ClearBlockMap();
  // The 4 x 3 tiles give back 12 records. The rebuild takes all of them again, which leaves the
  // store at 0 and shows that none was lost or made anew.
  EXPECT_EQ(DataMgr<BlockData>::Instance().Count(EnumData::Block), 12u);
  bm.GenBlockMap();
  EXPECT_EQ(bm.curMap, root);
  EXPECT_EQ(DataMgr<BlockData>::Instance().Count(EnumData::Block), 0u);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Shown(r, c), -1);
}

// A restart of the level on show (after a fall) and a new endless board are rebuilt where they
// stand: the same root and tiles, each one as on a fresh board, with a record of its own again.
TEST(BoardTest, ARestartRebuildsTheBoardOnShowInPlace) {
  BoardFixture f({{{"..*", "...", "*..", "..."}}});
  auto& bm = BlockMgr::Instance();
  auto& records = DataMgr<BlockData>::Instance();
  struct Case {
    const char* name;
    bool endless;
  };
  for (const Case& c : {Case{"level", false}, Case{"endless", true}}) {
    SCOPED_TRACE(c.name);
    auto& inf = InfiniteChanllenge::Instance();
    if (c.endless)
      inf.GenBlockMap();
    else
      bm.GenBlockMap();
    // The board is first put out of its fresh state with digits, a sunk tile and a death mark, so
    // the checks after the restart have something to find if anything is left over.
    bm.UpdateSurroundBlocks(1, 1);
    bm.GetBlock(1, 1)->Sink();
    bm.GetBlock(1, 1)->MarkDeath();
    eng::Node* root = c.endless ? inf.curMap : bm.curMap;
    // The tile pointers are copied and the kinds read out before the restart, because the restart
    // gives the same tiles their records anew.
    std::vector<Block*> tiles = bm.GetBlockMap().tiles();
    std::vector<EnumBlockType> kinds;
    for (Block* t : tiles) kinds.push_back(t->GetData()->type());
    size_t spare = records.Count(EnumData::Block);
    if (c.endless)
      inf.Restart();
    else
      bm.Restart();
    EXPECT_EQ(c.endless ? inf.curMap : bm.curMap, root);
    EXPECT_EQ(bm.GetBlockMap().tiles(), tiles);
    // An unchanged number of spare records means the restart took back as many as it handed out.
    EXPECT_EQ(records.Count(EnumData::Block), spare);
    std::vector<EnumBlockType> after;
    for (int r = 0; r < bm.GetBlockMap().rows(); ++r)
      for (int col = 0; col < bm.GetBlockMap().cols(); ++col) {
        Block* t = bm.GetBlock(r, col);
        EXPECT_EQ(t->ShownNumber(), -1);
        EXPECT_FALSE(t->IsSink());
        EXPECT_EQ(t->GetData()->pos, (Cell{col, r}));
        after.push_back(t->GetData()->type());
      }
    if (c.endless) {
      EXPECT_NE(after, kinds) << "a new endless layout";
      inf.ClearBlockMap();
    } else {
      EXPECT_EQ(after, kinds);
      EXPECT_EQ(bm.GetBlockData(0, 2)->type(), EnumBlockType::bomb);
      bm.ClearBlockMap();
    }
  }
}

TEST(BoardTest, NextStopsAtTheHighestLevel) {
  BoardFixture f({{{"..."}}, {{"....", "...."}}});
  auto& bm = BlockMgr::Instance();
  bm.GenBlockMap();
  RoleMgr::Instance().InitRoles("Dog", true);
  // The stored level moves on at once, while curLv and the board follow only after the camera has
  // climbed. The cloud is still up after 1.1 seconds and gone after 2.9.
  bm.Next();
  EXPECT_EQ(SimpleStorage::Instance().GetString(prefName::curLevel), "2");
  EXPECT_EQ(bm.curLv, "1");  // the old board stays until the camera is at the top
  f.Run(1.1f);
  EXPECT_EQ(bm.curLv, "2");
  EXPECT_TRUE(AnimNextLevelMgr::Instance().cloud()->activeSelf());
  f.Run(1.8f);
  EXPECT_FALSE(AnimNextLevelMgr::Instance().cloud()->activeSelf());
  EXPECT_FLOAT_EQ(bm.GetMatrixLen(true), 4.0f);
  eng::Node* root = bm.curMap;
  // Level 2 is the last of the two, so this call must change neither the stored level nor the
  // board.
  bm.Next();
  EXPECT_EQ(SimpleStorage::Instance().GetString(prefName::curLevel), "2");
  EXPECT_EQ(bm.curMap, root);
}

TEST(EndlessTest, PathIsUnbrokenAndEveryRowHasThreeBombsOffIt) {
  BoardFixture f({{{"..."}}});
  auto& inf = InfiniteChanllenge::Instance();
  int shortRows = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    eng::Random random(seed);
    // Rows depend on the one before through lastNum, so each layout begins afresh here and its
    // rows are then made in order from 0.
    inf.BeginLayout();
    int entry = -1;
    for (int r = 0; r < inf.height; ++r) {
      auto row = inf.GenRow(r, random);
      int exitCol = inf.lastNum.col;
      if (r > 0) {
        ASSERT_EQ(row.at(entry), 0) << "seed " << seed << " row " << r;  // enters where the row below left
      }
      ASSERT_EQ(row.at(exitCol), 0);
      int lo = exitCol, hi = exitCol, bombs = 0;
      ASSERT_EQ(row.width(), inf.width);
      int pathCells = 0;
      for (int c = 0; c < row.width(); ++c) {
        // A column without an entry is neither path nor bomb. Mark 0 is path and mark 1 is a bomb.
        if (!row.count(c)) continue;
        int mark = row.at(c);
        if (mark == 0) lo = std::min(lo, c), hi = std::max(hi, c);
        bombs += mark == 1;
        pathCells += mark == 0;
      }
      // With the path cells between columns 4 and 7, an unbroken run has 7 - 4 + 1 = 4 of them; a
      // gap would make the count smaller.
      ASSERT_EQ(pathCells, hi - lo + 1) << "the path run is one unbroken stretch";
      // Three bombs fit only if the path leaves three columns free. Wider runs are counted as
      // short rows instead.
      if (inf.width - pathCells >= 3)
        ASSERT_EQ(bombs, 3);
      else
        ++shortRows;
      entry = exitCol;
    }
  }
  // 300 layouts of 30 rows make 9000 rows, and fewer than 90 of them, 1 %, may be short of room
  // for bombs.
  EXPECT_LT(shortRows, 300 * 30 / 100);
}

TEST(EndlessTest, BoardQueriesAnswerForTheEndlessBoardWhileItRuns) {
  BoardFixture f({{{"...", "..."}}});
  auto& bm = BlockMgr::Instance();
  auto& inf = InfiniteChanllenge::Instance();
  inf.GenBlockMap();
  EXPECT_FLOAT_EQ(bm.GetMatrixLen(true), 20.0f);
  EXPECT_FLOAT_EQ(bm.GetMatrixLen(false), 30.0f);
  int bombs = 0;
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 20; ++c) {
      BlockData* d = bm.GetBlockData(r, c);
      ASSERT_NE(d, nullptr);
      EXPECT_NE(d->type(), EnumBlockType::obstacle);
      bombs += d->type() == EnumBlockType::bomb;
    }
  // Three bombs in each of 30 rows would be 90; the lower limit leaves room for rows where the
  // path takes up too much width.
  EXPECT_GT(bombs, 60);
  bm.isShowBomb = true;
  // The last argument allows the wider square, which applies while bombs are shown: two tiles each
  // way, so 5 - 2 = 3 up to an exclusive 5 + 2 + 1 = 8. With false it stays one tile each way.
  EXPECT_EQ(bm.GetSurroundIndex(5, 5, true), (std::array<int, 4>{3, 3, 8, 8}));  // 5 x 5 with bombs shown
  EXPECT_EQ(bm.GetSurroundIndex(5, 5, false), (std::array<int, 4>{4, 4, 7, 7}));
  bm.UpdateSurroundBlocks(5, 5);
  bm.isShowBomb = false;
  bm.UpdateSurroundBlocks(5, 5);
  bm.GetBlock(4, 5)->Sink();
  // With true only sunk tiles lose their digits; with false all tiles do.
  inf.ClearNumbers(true);
  EXPECT_EQ(Shown(4, 5), -1);
  EXPECT_NE(Shown(4, 4), -1);  // tiles not walked keep their digits
  inf.ClearNumbers(false);
  EXPECT_EQ(Shown(4, 4), -1);
  inf.ClearBlockMap();
  // Once the endless board is cleared, the same queries answer for the level again, here 2 rows by
  // 3 columns.
  EXPECT_FLOAT_EQ(bm.GetMatrixLen(true), 3.0f);
  EXPECT_EQ(bm.GetSurroundIndex(1, 1, true), (std::array<int, 4>{0, 0, 2, 3}));
}

}  // namespace

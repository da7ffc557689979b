#include <gtest/gtest.h>

#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/DragMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "support/BoardFixture.h"

using namespace Varnok;
using testing_support::BoardFixture;
using testing_support::LogCapture;

namespace {

// A level in play with a flag icon on a canvas, as the HUD has it.
struct Drag : BoardFixture {
  explicit Drag(int flags, std::vector<std::string> rows = {"...", "...", "..."}) : BoardFixture({{rows, flags}}) {
    BlockMgr::Instance().GenBlockMap();
    RoleMgr::Instance().InitRoles("Dog", true);
    CameraMgr::Instance()->FollowRole();
    eng::Node* canvas = world().CreateNode("Hud");
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::RectTransform>();
    eng::Node* icon = world().CreateNode("flag", canvas);
    icon->AddComponent<eng::RectTransform>();
    icon->AddComponent<eng::Image>();
    ext = icon->AddComponent<DragExt>();
  }
  // Where a tile's centre shows on the screen.
  eng::Vec2 ScreenOf(int r, int c) {
    auto* cam = CameraMgr::Instance()->camera();
    eng::Vec2 size = world().input().screenSize();
    eng::Mat4 vp = cam->ProjectionMatrix(size.x / size.y) * cam->ViewMatrix();
    eng::Vec3 ndc = vp.MultiplyPoint(BlockMgr::Instance().GetBlock(r, c)->GetTransform()->position());
    return {(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y};
  }
  eng::PointerEventData At(eng::Vec2 p) {
    eng::PointerEventData e;
    e.position = p;
    return e;
  }
  Block* Tile(int r, int c) { return BlockMgr::Instance().GetBlock(r, c); }
  DragExt* ext = nullptr;
};

TEST(DragTest, PickingFindsTheTileUnderThePointer) {
  Drag d(2);
  for (auto [r, c] : {std::pair{0, 0}, {0, 2}, {1, 1}, {2, 2}}) EXPECT_EQ(DragExt::PickBlock(d.ScreenOf(r, c)), d.Tile(r, c));
  EXPECT_EQ(DragExt::PickBlock({5, 5}), nullptr);  // sky
}

TEST(DragTest, SelectionFollowsTheFingerAndADropPlantsAFlag) {
  Drag d(2);
  auto begin = d.At(d.ScreenOf(0, 0));
  d.ext->OnBeginDrag(begin);
  EXPECT_FALSE(CameraMgr::Instance()->canMove);
  EXPECT_TRUE(DragMgr::Instance().picture()->activeSelf());
  EXPECT_TRUE(d.Tile(0, 1)->IsShowingCanFlag());
  EXPECT_FALSE(d.Tile(1, 1)->IsShowingCanFlag());  // outside the square around the start
  auto over0 = d.At(d.ScreenOf(0, 0));
  d.ext->OnDrag(over0);
  ASSERT_NE(d.Tile(0, 0)->SelectEffect(), nullptr);
  auto over2 = d.At(d.ScreenOf(0, 2));
  d.ext->OnDrag(over2);
  EXPECT_EQ(d.ext->list, std::vector<Block*>{d.Tile(0, 2)});
  EXPECT_EQ(d.ext->listEff.size(), 2u);
  auto outside = d.At(d.ScreenOf(2, 2));  // a tile the character cannot flag from here
  d.ext->OnDrag(outside);
  EXPECT_TRUE(d.ext->list.empty());
  auto drop = d.At(d.ScreenOf(0, 2));
  d.ext->OnEndDrag(drop);
  EXPECT_TRUE(d.Tile(0, 2)->IsFlag());
  EXPECT_NE(d.Tile(0, 2)->FlagNode(), nullptr);
  EXPECT_EQ(RoleMgr::Instance().GetMyRole()->GetTools(), 1);
  EXPECT_EQ(d.Tile(0, 0)->SelectEffect(), nullptr);  // every effect is removed at the drop
  EXPECT_FALSE(d.Tile(0, 1)->IsShowingCanFlag());
  EXPECT_FALSE(DragMgr::Instance().picture()->activeSelf());
  // A second drop on the flagged tile places nothing more.
  d.ext->OnBeginDrag(begin);
  d.ext->OnEndDrag(drop);
  EXPECT_EQ(RoleMgr::Instance().GetMyRole()->GetTools(), 1);
}

TEST(DragTest, WithoutFlagsNothingHappens) {
  Drag d(0);
  LogCapture log;
  auto e = d.At(d.ScreenOf(0, 1));
  d.ext->OnBeginDrag(e);
  d.ext->OnDrag(e);
  d.ext->OnEndDrag(e);
  EXPECT_TRUE(log.Contains("Tool not enough"));
  EXPECT_FALSE(d.Tile(0, 1)->IsFlag());
  EXPECT_FALSE(d.Tile(0, 1)->IsShowingCanFlag());
  EXPECT_FALSE(CameraMgr::Instance()->canMove);
  EXPECT_EQ(RoleMgr::Instance().GetMyRolePos(), (Cell{1, -1}));
}

// Every drop the rules refuse plants nothing and leaves the flag count alone. The character
// stands on row 0, column 1 of a board with a rock at row 1, column 1: its reach is rows 0 to 1
// (and the start line), columns 0 to 2.
TEST(DragTest, EachRefusedDropPlantsNothingAndKeepsTheFlags) {
  struct Case {
    const char* what;
    int flags;
    int row, col;
    bool planted;
  } cases[] = {
      {"in reach", 2, 1, 0, true},
      {"diagonal in reach", 2, 1, 2, true},
      {"out of reach", 2, 2, 1, false},
      {"out of reach, two columns off", 2, 2, 2, false},
      {"own tile", 2, 0, 1, false},
      {"obstacle", 2, 1, 1, false},
      {"no flags left", 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drag d(c.flags, {"...", ".#.", "..."});
    RoleMgr::Instance().RoleMove(0, 200, RoleMgr::Instance().GetMyRole());
    d.Run(0.8f);
    ASSERT_EQ(RoleMgr::Instance().GetMyRolePos(), (Cell{1, 0}));
    auto from = d.At(d.ScreenOf(0, 0));
    d.ext->OnBeginDrag(from);
    auto over = d.At(d.ScreenOf(c.row, c.col));
    d.ext->OnDrag(over);
    d.ext->OnEndDrag(over);
    EXPECT_EQ(d.Tile(c.row, c.col)->IsFlag(), c.planted);
    EXPECT_EQ(RoleMgr::Instance().GetMyRole()->GetTools(), c.planted ? c.flags - 1 : c.flags);
  }
}

// A second drop on a flagged tile plants nothing more, even with flags to spare.
TEST(DragTest, AnAlreadyFlaggedTileTakesNoSecondFlag) {
  Drag d(3);
  auto drop = d.At(d.ScreenOf(0, 2));
  for (int i = 0; i < 2; ++i) {
    d.ext->OnBeginDrag(drop);
    d.ext->OnDrag(drop);
    d.ext->OnEndDrag(drop);
  }
  EXPECT_TRUE(d.Tile(0, 2)->IsFlag());
  EXPECT_EQ(RoleMgr::Instance().GetMyRole()->GetTools(), 2);
}

}  // namespace

// What the player sees on the real play screen: the character standing on its tile and the
// dragged flag under the finger.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Input.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/characters/DragMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::RunSeconds;
using testing_support::TestWorld;

namespace {

// A level reached the way a player reaches it: from the home screen, a click on the preview's
// background, then a second and a half for the change to finish. Tests take their roles and icons
// from singletons, so keep this object alive while using them.
struct Level {
  Level() {
    testing_support::StartAtHome(*w);
    UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI)->ClickBg();
    RunSeconds(*w, 1.5f);
  }
  // Null when the main screen is not open or has no drag icon under it, so callers assert on the
  // result first.
  DragExt* FlagIcon() {
    BaseUI* hud = UIMgr::Instance().GetUI(EnumsUI::MainUI);
    return hud ? hud->node()->GetComponentInChildren<DragExt>() : nullptr;
  }
  TestWorld w;
};

TEST(PlayLook, TheCharacterStandsOnTheTopFaceOfItsTile) {
  Level l;
  Role* role = RoleMgr::Instance().GetMyRole();
  ASSERT_NE(role, nullptr);
  // On the start strip, then one step onto the board's first row.
  EXPECT_NEAR(role->FeetY(), RoleMgr::Instance().TileTopY(*role), 0.03f);
  RoleMgr::Instance().RoleMoveY(true, role);
  RunSeconds(*l.w, 1);
  ASSERT_EQ(role->pos.row, 0);
  EXPECT_NEAR(role->FeetY(), RoleMgr::Instance().TileTopY(*role), 0.03f);
}

TEST(PlayLook, TheDraggedFlagFollowsTheFinger) {
  Level l;
  DragExt* icon = l.FlagIcon();
  ASSERT_NE(icon, nullptr);
  eng::Vec2 size = l.w->input().screenSize();
  eng::PointerEventData e;
  e.position = icon->node()->GetComponent<eng::RectTransform>()->ScreenCenter();
  icon->OnBeginDrag(e);
  // Fractions of the screen keep the points valid at any resolution: on 1080 x 1920 they are (540,
  // 960), (216, 1344) and (864, 672).
  for (eng::Vec2 p : {eng::Vec2{size.x * 0.5f, size.y * 0.5f}, eng::Vec2{size.x * 0.2f, size.y * 0.7f},
                      eng::Vec2{size.x * 0.8f, size.y * 0.35f}}) {
    e.position = p;
    icon->OnDrag(e);
    // One frame is all the picture gets to arrive. The points lie hundreds of pixels apart, so a
    // picture that lagged or eased slowly would miss the 20 pixel limit.
    l.w->Frame(1 / 60.f);
    eng::Node* pic = DragMgr::Instance().picture();
    ASSERT_TRUE(pic->activeInHierarchy());
    eng::Vec2 at = pic->GetComponent<eng::RectTransform>()->ScreenCenter();
    EXPECT_LT((at - p).Length(), 20.0f) << "picture at " << at.x << "," << at.y << ", pointer at " << p.x << "," << p.y;
  }
  icon->OnEndDrag(e);
}

TEST(PlayLook, ADragWithNoFlagLeftShakesTheSlot) {
  Level l;
  RoleMgr::Instance().GetMyRole()->SetTools(0);
  DragExt* icon = l.FlagIcon();
  ASSERT_NE(icon, nullptr);
  eng::Node* slot = icon->node();
  eng::Vec3 rest = slot->localPosition();
  eng::PointerEventData e;
  e.position = slot->GetComponent<eng::RectTransform>()->ScreenCenter();
  icon->OnBeginDrag(e);
  // Keeps the largest sideways distance over 12 frames (0.2 s), because a single sample could
  // catch the slot just as it crosses its rest position.
  float moved = 0;
  for (int i = 0; i < 12; ++i) {
    l.w->Frame(1 / 60.f);
    moved = std::max(moved, std::fabs(slot->localPosition().x - rest.x));
  }
  EXPECT_GT(moved, 4.0f);  // it visibly shakes
  RunSeconds(*l.w, 1);
  EXPECT_NEAR(slot->localPosition().x, rest.x, 0.01f);  // and comes back to rest
  // Checks the picture's own flag, so a picture merely hidden by an inactive parent would still
  // fail.
  EXPECT_FALSE(DragMgr::Instance().picture()->activeSelf());
}

}  // namespace

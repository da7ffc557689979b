/*
 * Plays small boards built from text rows through the game's shared managers and checks where the
 * character ends up, what it wears, how the camera follows and which outcomes are announced. Every
 * test makes a Play first, since the character, tiles, camera and pools are then reached through
 * singletons. A move goes in through RoleMgr or the input device, and simulated time has to be run
 * on before its delayed effects show. Cells are written column first, with row -1 as the start
 * line, while GetBlock takes the row first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/ParticleBurst.h"
#include "engine/anim/Tween.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/platform/Input.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/BaseUI.h"
#include "game/core/EventMgr.h"
#include "game/core/ObjPool.h"
#include "game/core/UIMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SimpleStorage.h"
#include "game/Game.h"
#include "game/controls/PanelExt.h"
#include "support/BoardFixture.h"
#include "support/Touches.h"

using namespace Varnok;
using testing_support::BoardFixture;
using testing_support::BoardLevel;
using testing_support::LogCapture;

namespace {

// A level's first string is the row next to the start line. In it '*' is a bomb, '#' an obstacle
// and '.' a plain tile; the number after the rows is the count of flags the character starts with.
struct Play : BoardFixture {
  explicit Play(const std::vector<BoardLevel>& levels) : BoardFixture(levels) {
    // The board is generated before the character, whose start column depends on its width: three
    // columns put it on column 1.
    BlockMgr::Instance().GenBlockMap();
    RoleMgr::Instance().InitRoles("Dog", true);
  }
  Role* role() { return RoleMgr::Instance().GetMyRole(); }
  Cell pos() { return role()->pos; }
  // A swipe, then enough time for the step to finish.
  void Swipe(float dx, float dy) {
    // The cell changes at once, but the step ends only between 0.7 and 0.8 seconds later. After a
    // shorter run the next swipe could fall within the step and be ignored.
    RoleMgr::Instance().RoleMove(dx, dy, role());
    Run(0.8f);
  }
};

// The start column is the column count halved and rounded down: 5 gives 2, 6 gives 3 and 1 gives
// 0.
TEST(RoleMgrTest, StartsInTheMiddleColumnOfTheStartLine) {
  struct Case {
    std::string row;
    int col;
  } cases[] = {{".....", 2}, {"......", 3}, {".", 0}};
  for (auto& c : cases) {
    Play p({{{c.row, c.row}, 2}});
    EXPECT_EQ(p.pos(), (Cell{c.col, -1})) << c.row;
    EXPECT_EQ(p.role()->GetTools(), 2);
    EXPECT_TRUE(p.role()->isLive);
  }
}

// A swipe must exceed 100 to count, so exactly 100 is refused. The larger axis decides the
// direction: 30 by 101 goes up, while 150 by 150 has no larger axis and goes nowhere.
TEST(RoleMgrTest, SwipeThresholdsAreStrict) {
  Play p({{{".....", "....."}}});
  // The cases share one board, so each expected cell follows from where the case before it left
  // the character: 101 moves it from column 2 to 3, and -101 brings it back. Reordering them
  // changes the expected cells.
  struct Case {
    float dx, dy;
    Cell to;
  } cases[] = {
      {100, 0, {2, -1}}, {101, 0, {3, -1}}, {-101, 0, {2, -1}}, {150, 150, {2, -1}},
      {0, 100, {2, -1}}, {30, 101, {2, 0}}, {0, -101, {2, -1}}, {-100, 0, {2, -1}},
  };
  for (auto& c : cases) {
    p.Swipe(c.dx, c.dy);
    EXPECT_EQ(p.pos(), c.to) << c.dx << "," << c.dy;
  }
}

TEST(RoleMgrTest, EdgesObstaclesAndStepsInProgressRefuseSteps) {
  Play p({{{"#..", "...", "..."}}});
  auto& rm = RoleMgr::Instance();
  p.Swipe(-200, 0);  // start column 1 -> 0 along the start line
  EXPECT_EQ(p.pos(), (Cell{0, -1}));
  p.Swipe(-200, 0);  // the side edge
  EXPECT_EQ(p.pos(), (Cell{0, -1}));
  p.Swipe(0, 200);  // obstacle at row 0, column 0
  EXPECT_EQ(p.pos(), (Cell{0, -1}));
  p.Swipe(0, -200);  // below the start line
  EXPECT_EQ(p.pos(), (Cell{0, -1}));
  // Back to column 1, where row 0 is free, so that only the step in progress can refuse a move
  // below.
  p.Swipe(200, 0);
  // RoleMove is called directly because Swipe would let the first step finish. Had the second call
  // counted too, the character would end on row 1 instead of row 0.
  rm.RoleMove(0, 200, p.role());
  rm.RoleMove(0, 200, p.role());  // during the step: ignored
  p.Run(0.8f);
  EXPECT_EQ(p.pos(), (Cell{1, 0}));
}

// The camera follows each step by the distance the character moved, in the same direction.
TEST(CameraMgrTest, TheCameraFollowsEveryStepInItsDirection) {
  Play p({{{"...", "...", "..."}}});
  CameraMgr* cam = CameraMgr::Instance();
  ASSERT_NE(cam, nullptr);
  cam->FollowRole();
  struct Case {
    const char* what;
    float dx, dy;
    Cell to;
  } steps[] = {{"up", 0, 200, {1, 0}}, {"right", 200, 0, {2, 0}}, {"left", -200, 0, {1, 0}},
               {"up again", 0, 200, {1, 1}}, {"down", 0, -200, {1, 0}}};
  for (const Case& c : steps) {
    SCOPED_TRACE(c.what);
    // The camera is read in its parent's space and the character in world space, so their
    // movements are compared, not their positions.
    eng::Vec3 camBefore = cam->node()->localPosition(), roleBefore = p.role()->node()->position();
    p.Swipe(c.dx, c.dy);
    ASSERT_EQ(p.pos(), c.to);
    eng::Vec3 camMoved = cam->node()->localPosition() - camBefore, roleMoved = p.role()->node()->position() - roleBefore;
    // Without this the comparison would also pass if neither of them had moved.
    EXPECT_GT(std::abs(roleMoved.x) + std::abs(roleMoved.z), 0.5f);
    EXPECT_NEAR(camMoved.x, roleMoved.x, 1e-3f);
    EXPECT_NEAR(camMoved.z, roleMoved.z, 1e-3f);
    EXPECT_NEAR(camMoved.y, 0, 1e-3f);
  }
}

// One step is sampled at 0.25, 0.35 and 0.8 seconds. The tile sinks between the first two samples,
// and the step ends between the last two.
TEST(RoleMgrTest, TheEnteredTileSinksEarlyAndTheStepEndsAfterThreeQuarters) {
  Play p({{{"...", "..."}}});
  RoleMgr::Instance().RoleMove(0, 200, p.role());
  EXPECT_EQ(p.pos(), (Cell{1, 0}));  // the position changes at the start
  EXPECT_TRUE(p.role()->isAnim);
  p.Run(0.25f);
  Block* tile = BlockMgr::Instance().GetBlock(0, 1);
  EXPECT_FALSE(tile->IsSink());
  p.Run(0.1f);
  EXPECT_TRUE(tile->IsSink());
  EXPECT_TRUE(p.role()->isAnim);
  p.Run(0.45f);
  EXPECT_FALSE(p.role()->isAnim);
  EXPECT_NEAR(RoleMgr::Instance().wrapperNode()->localPosition().z, tile->GetTransform()->position().z, 1e-4);
  // Arrival reveals the surroundings.
  EXPECT_EQ(BlockMgr::Instance().GetBlock(1, 1)->ShownNumber(), 0);
}

// The board has a single row, so the first swipe reaches row 0 and the second reaches row 1, one
// past the last row, which is the goal line.
TEST(RoleMgrTest, ReachingTheGoalLineWinsAndOpensTheSummaryLater) {
  Play p({{{"..."}}});
  LogCapture log;
  auto* confetti = BlockMgr::Instance().curMap->Find("GoalArch/Confetti")->GetComponent<eng::ParticleBurst>();
  p.Swipe(0, 200);
  EXPECT_FALSE(confetti->isPlaying());
  p.Swipe(0, 200);
  EXPECT_TRUE(confetti->isPlaying());  // bursting under the arch as the character arrives
  EXPECT_EQ(p.pos(), (Cell{1, 1}));
  EXPECT_FALSE(p.role()->isLive);
  // Though refused, this swipe still runs 0.8 seconds. About 1.6 seconds have then passed since
  // the winning step began, and the summary must still be closed; one second later it must be
  // open.
  p.Swipe(200, 0);  // swipes after the win do nothing
  EXPECT_EQ(p.pos(), (Cell{1, 1}));
  EXPECT_NEAR(p.role()->GetTransform()->localEulerAngles().y, 180, 1);
  auto summaryOpen = [] {
    for (auto& e : UIMgr::Instance().OpenScreens())
      if (e.name == EnumsUI::SummaryUI) return true;
    return false;
  };
  EXPECT_FALSE(summaryOpen());
  p.Run(1.0f);
  EXPECT_TRUE(summaryOpen());
}

// The death and the arrival are told when the step ends, with the character; a planted flag
// when it lands, saying whether it is the first on a bomb.
TEST(RoleMgrTest, OutcomesAreToldOnTheEventBus) {
  Play p({{{".*.", "...", "..."}, 3}});
  std::vector<std::string> told;
  auto& bus = EventMgr::Instance();
  // The key is captured by value because the loop variable is gone by the time the listener is
  // called.
  for (const char* key : {EventDefines::RoleDied, EventDefines::RoleArrived})
    bus.AddStandingListener(key, "test", [&told, key, &p](const eng::Params& e) {
      told.push_back(std::string(key) + (e.at(0).As<Role>() == p.role() ? " by the player" : " by someone"));
    });
  bus.AddStandingListener(EventDefines::FlagPlanted, "test", [&told](const eng::Params& e) {
    told.push_back(std::string("flag") + (e.at(0).AsBool() ? " on a bomb" : "") + (e.at(1).AsBool() ? " endless" : ""));
  });
  // Flags put straight on tiles are announced without any time being run, in the order they were
  // planted.
  BlockMgr::Instance().GetBlock(0, 1)->PutFlag();
  BlockMgr::Instance().GetBlock(0, 2)->PutFlag();
  EXPECT_EQ(told, (std::vector<std::string>{"flag on a bomb", "flag"}));
  // Only what the walk itself causes should remain, so a RoleDied from the flagged bomb would show
  // up in the checks below.
  told.clear();
  RoleMgr::Instance().RoleMove(0, 200, p.role());  // onto the flagged bomb: safe
  p.Run(0.8f);
  // These two swipes lead from row 0 to row 2, the last row, so the move after them enters the
  // goal line. That one bypasses Swipe to allow a look at 0.7 seconds, just before the step ends.
  for (float dy : {200.f, 200.f}) p.Swipe(0, dy);
  RoleMgr::Instance().RoleMove(0, 200, p.role());
  p.Run(0.7f);
  EXPECT_TRUE(told.empty());  // still walking
  p.Run(0.1f);
  EXPECT_EQ(told, (std::vector<std::string>{"RoleArrived by the player"}));
}

TEST(RoleMgrTest, TheDeathIsToldWhenTheStepEnds) {
  Play p({{{".*."}}});
  std::vector<Role*> died;
  EventMgr::Instance().AddStandingListener(EventDefines::RoleDied, "test",
                                           [&died](const eng::Params& e) { died.push_back(e.at(0).As<Role>()); });
  RoleMgr::Instance().RoleMove(0, 200, p.role());
  p.Run(0.7f);
  EXPECT_TRUE(died.empty());
  p.Run(0.1f);
  // Comparing the whole list also catches a death that is announced twice.
  EXPECT_EQ(died, (std::vector<Role*>{p.role()}));
}

TEST(RoleMgrTest, FlaggedBombsAreSafeUnflaggedOnesKill) {
  Play p({{{"*.*", "...", "..."}, 2}});
  // Only the left bomb gets a flag; the one in column 2 stays unflagged for the fatal step.
  BlockMgr::Instance().Board().PlantFlag({0, 0});
  // The character starts on column 1, so it goes along the start line first and then enters the
  // flagged bomb from below.
  p.Swipe(-200, 0);
  p.Swipe(0, 200);
  EXPECT_EQ(p.pos(), (Cell{0, 0}));
  EXPECT_TRUE(p.role()->isLive);
  EXPECT_EQ(ObjPool::Instance().Count(EnumsAnim::Bomb), 0u);
  p.Swipe(200, 0);
  eng::Light* sun = CameraMgr::Instance()->sceneLight;
  ASSERT_TRUE(sun);
  // Read before the fatal step, because the explosion changes the intensity of this same light.
  const float daylight = sun->intensity;
  RoleMgr::Instance().RoleMove(200, 0, p.role());  // onto the unflagged bomb at column 2
  float brightest = 0;
  // The flash is short, so the light is sampled after every frame. The 90 frames make 1.5 seconds,
  // enough for the step, the flash and the return to daylight.
  for (int frame = 0; frame < 90; ++frame) {
    p.Run(1.0f / 60);
    brightest = std::max(brightest, sun->intensity);
  }
  EXPECT_FALSE(p.role()->isLive);
  // The flash lights the board up for a moment, and the sun is back to its own strength.
  EXPECT_GT(brightest, daylight * 1.5f);
  EXPECT_FLOAT_EQ(sun->intensity, daylight);
  EXPECT_EQ(p.world().device().vibrations, 1);
  // The surroundings were refreshed all the same.
  EXPECT_NE(BlockMgr::Instance().GetBlock(1, 2)->ShownNumber(), -1);
}

TEST(RoleMgrTest, VibrationFollowsTheSettingAndGoingHomeDropsThePendingSummary) {
  Play p({{{".*."}}});
  // A stored 1.0 turns vibration off: the same kind of death that vibrates once in the test above
  // leaves the counter at 0 here.
  SimpleStorage::Instance().SetFloat(prefName::vibrate, 1.0f);
  LogCapture log;
  p.Swipe(0, 200);
  EXPECT_FALSE(p.role()->isLive);
  EXPECT_EQ(p.world().device().vibrations, 0);
  p.Run(0.5f);
  RoleMgr::Instance().ClickHome();
  EXPECT_EQ(ObjPool::Instance().Count(EnumsAnim::Bomb), 1u);  // the explosion went back to its pool
  // Gives a summary that was still pending the time to open and appear in the log.
  p.Run(2.0f);
  EXPECT_FALSE(log.Contains("SummaryUI"));
  EXPECT_TRUE(RoleMgr::Instance().GetMyRole()->isLive);
  EXPECT_EQ(RoleMgr::Instance().GetMyRolePos(), (Cell{1, -1}));
}

TEST(RoleTest, DressingAttachesPooledAccessoriesAndRestartKeepsTheOutfitWithoutWriting) {
  Play p({{{"..."}, 3}});
  Role* r = p.role();
  // The last argument, false, keeps the outfit out of the saved data; the skin id compared after
  // the restart relies on that.
  r->UpdateAllDress({{EnumDressPart::head, 3}, {EnumDressPart::weaponR, 2}, {EnumDressPart::skin, 1}}, false);
  EXPECT_EQ(r->headPoint()->childCount(), 1u);
  EXPECT_EQ(r->headPoint()->GetChild(0)->name(), "TestHat3");
  r->UpdateHead(3, false);  // same id: nothing happens
  EXPECT_EQ(r->headPoint()->childCount(), 1u);
  r->UpdateHead(0, false);  // id 0 is applied again every time
  r->UpdateHead(0, false);
  // Putting on a hat replaces the one already worn, so the count stays at one.
  EXPECT_EQ(r->headPoint()->childCount(), 1u);
  EXPECT_EQ(r->headPoint()->GetChild(0)->name(), "TestHat0");
  EXPECT_EQ(r->GetDressId(EnumDressPart::weapon), -1);  // absent slots read -1 and are recorded
  EXPECT_EQ(r->GetDressIds().count(EnumDressPart::weapon), 1u);
  r->UpdateAllDress({{EnumDressPart::neck, -1}, {EnumDressPart::weaponL, 1}}, false);
  EXPECT_EQ(r->GetDressId(EnumDressPart::weaponL), 0);
  EXPECT_EQ(r->weaponLPoint()->childCount(), 0u);
  int skinBefore = DbMgr::Instance().ReadMyRoleData(EnumRoleData::SKIN);
  // One of the level's 3 flags is spent, and this kind of restart keeps the remaining 2 instead of
  // refilling them.
  r->MinusTools();
  RoleMgr::Instance().Restart(false, false);
  Role* again = RoleMgr::Instance().GetMyRole();
  EXPECT_EQ(again, r);  // the same object back from the pool
  EXPECT_EQ(again->GetTools(), 2);
  EXPECT_EQ(again->GetDressId(EnumDressPart::weaponR), 2);
  EXPECT_EQ(again->weaponRPoint()->GetChild(0)->name(), "TestFlag2");
  EXPECT_EQ(DbMgr::Instance().ReadMyRoleData(EnumRoleData::SKIN), skinBefore);
  // Flags planted now are copies of the hand item.
  BlockMgr::Instance().GetBlock(0, 0)->PutFlag();
  EXPECT_EQ(BlockMgr::Instance().GetBlock(0, 0)->FlagPath(), "TestFlag2");
  // With true the id is also saved, unlike in the calls above.
  again->UpdateSkin(1, true);
  EXPECT_EQ(DbMgr::Instance().ReadMyRoleData(EnumRoleData::SKIN), 1);
  // The flag count stops at zero rather than going negative.
  again->SetTools(0);
  again->MinusTools();
  EXPECT_EQ(again->GetTools(), 0);
}

TEST(RoleTest, WalkFacesAtOnceAndResetEmptiesTheAttachmentPoints) {
  Play p({{{"..."}}});
  Role* r = p.role();
  // No time is run before the check, so the turn to 270 degrees has to be immediate.
  r->PlayWalk(roleDir::left);
  EXPECT_NEAR(r->GetTransform()->localEulerAngles().y, 270, 1e-3);
  r->UpdateNeck(1, false);
  // Returning the character to its pool undresses it. The scarf goes back to a pool of its own, so
  // the next user of this character does not inherit it.
  ObjPool::Instance().PushItem(r);
  EXPECT_EQ(r->GetDressId(EnumDressPart::neck), 0);
  EXPECT_EQ(r->neckPoint()->childCount(), 0u);
  EXPECT_EQ(ObjPool::Instance().Count("TestScarf1"), 1u);
}

}  // namespace

namespace {

TEST(SnapshotTest, CharacterAndBoardAppearInTheState) {
  Play p({{{"*..", "..."}, 2}});
  p.Swipe(0, 200);
  auto s = Varnok::StateSnapshot(p.world());
  EXPECT_EQ(s["role"]["template"], "Dog");
  // The position is column first, whereas the tiles below are indexed by row and then column.
  EXPECT_EQ(s["role"]["pos"], nlohmann::json::array({1, 0}));
  EXPECT_EQ(s["role"]["alive"], true);
  EXPECT_EQ(s["role"]["flags"], 2);
  EXPECT_EQ(s["role"]["outfit"]["weaponR"], 0);
  EXPECT_EQ(s["role"]["stepping"], false);
  EXPECT_TRUE(s["camera"]["pos"].is_array());
  EXPECT_EQ(s["board"]["rows"], 2);
  EXPECT_EQ(s["board"]["cols"], 3);
  EXPECT_EQ(s["board"]["tiles"][0][0]["kind"], "bomb");
  EXPECT_EQ(s["board"]["tiles"][0][1]["walked"], true);
  // This tile was not walked on. Arriving at column 1 of row 0 revealed it as a neighbour, and it
  // touches the one bomb, hence 1.
  EXPECT_EQ(s["board"]["tiles"][1][0]["digit"], 1);
  EXPECT_TRUE(s["board"]["tiles"][0][2]["digit"].is_number());
}

}  // namespace

namespace {

TEST(RoleTest, ACharacterInAListPanelAnswersPressAndRelease) {
  Play p({{{"..."}}});
  Role* shown = UIMgr::Instance().PopUIObj<Role>("Dog");
  ASSERT_NE(shown->GetPannelCls(), nullptr);
  int downs = 0, ups = 0;
  shown->SetPointerDown([&] { ++downs; });
  shown->SetPointerUp([&] { ++ups; });
  shown->SetPannelScale({1.2f, 1.2f, 1.2f});
  eng::PointerEventData e;
  shown->GetPannelCls()->OnPointerDown(e);
  p.world().input().SetTouches({eng::Touch{}});  // the first touch is still held: no release
  // A release is ignored while the input still reports a touch, so the same event has to be sent
  // again after the touches are cleared.
  shown->GetPannelCls()->OnPointerUp(e);
  EXPECT_EQ(ups, 0);
  p.world().input().ClearTouches();
  shown->GetPannelCls()->OnPointerUp(e);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  // The release also undoes the press scale of 1.2.
  EXPECT_EQ(shown->GetPannel()->localScale(), eng::Vec3(1, 1, 1));
  UIMgr::Instance().PushUIObj(shown);
  EXPECT_FALSE(shown->pointerUp);  // the pool's reset clears the callbacks
}

}  // namespace

namespace {

// A finger on the screen, frame by frame, as the touch screen reports it.
void Finger(Play& p, eng::TouchPhase phase, eng::Vec2 at) { testing_support::Finger(p.world(), phase, at); }

TEST(CameraMgrTest, SwipesReachTheCharacterOnlyWithThePlayScreensOpen) {
  Play p({{{"...", "...", "..."}}});
  auto swipeUp = [&] {
    // The finger rises from 900 to 1120, which is 220 upwards with no sideways part, so the step
    // goes up one row.
    Finger(p, eng::TouchPhase::Began, {540, 900});
    Finger(p, eng::TouchPhase::Moved, {540, 1000});
    Finger(p, eng::TouchPhase::Ended, {540, 1120});
    // Cleared before time runs on, so that the frames of the step see no finger on the screen.
    p.world().input().ClearTouches();
    p.Run(0.8f);
  };
  swipeUp();
  EXPECT_EQ(p.pos(), (Cell{1, 0}));
  // A touch that began while another screen was open never steps, even if it closes meanwhile.
  auto* help = UIMgr::Instance().Open<BaseUI>(EnumsUI::HelpUI);
  ASSERT_NE(help, nullptr);
  Finger(p, eng::TouchPhase::Began, {540, 900});
  help->CloseSelf();
  Finger(p, eng::TouchPhase::Ended, {540, 1120});
  p.world().input().ClearTouches();
  p.Run(0.8f);
  EXPECT_EQ(p.pos(), (Cell{1, 0}));
  // A cancelled touch moves nothing.
  Finger(p, eng::TouchPhase::Began, {540, 900});
  Finger(p, eng::TouchPhase::Canceled, {540, 1120});
  p.world().input().ClearTouches();
  p.Run(0.8f);
  EXPECT_EQ(p.pos(), (Cell{1, 0}));
  // A cancelled touch must also end the pressed state, as a normal release does.
  EXPECT_FALSE(CameraMgr::Instance()->IsButtonDown());
}

TEST(CameraMgrTest, OrbitOffsetsAndShifts) {
  Play p({{{"..."}}});
  auto* cam = CameraMgr::Instance();
  // For distance h and angle d in degrees the offset is h·sin d upwards and h·cos d backwards
  // along z: 10 at 7 degrees gives 1.2187 and -9.9255.
  struct Case {
    float h, d;
    eng::Vec3 offset;
  } cases[] = {{5, 45, {0, 3.5355f, -3.5355f}}, {12, 45, {0, 8.485f, -8.485f}}, {10, 7, {0, 1.2187f, -9.9255f}}};
  for (auto& c : cases) {
    eng::Vec3 o = CameraMgr::OrbitOffset(c.h, c.d);
    EXPECT_NEAR(o.y, c.offset.y, 1e-3);
    EXPECT_NEAR(o.z, c.offset.z, 1e-3);
  }
  cam->SetPos({0, 0, 0}, 10, 7);
  EXPECT_NEAR(cam->node()->localEulerAngles().x, 7, 1e-3);
  cam->node()->SetLocalPosition({2, 1, 0});
  // This shift lowers x: from 2 it has come to about 1.5 when the next call stops it after 0.3
  // seconds.
  cam->MoveX(true);
  p.Run(0.3f);
  cam->MoveZ(true);  // replaces the running shift; x stays where it got to
  p.Run(0.7f);
  EXPECT_NEAR(cam->node()->localPosition().x, 1.5f, 0.05f);
  EXPECT_NEAR(cam->node()->localPosition().z, 1.0f, 1e-3);
  cam->SetLightStr(0.25f);
  EXPECT_FLOAT_EQ(cam->sceneLight->shadowStrength, 0.25f);
  // The character camera must draw into a texture rather than onto the screen, and the texture is
  // checked by name.
  cam->InitRoleCamera();
  ASSERT_NE(cam->roleCamera->targetTexture, nullptr);
  EXPECT_EQ(cam->roleCamera->targetTexture->name, "3dui");
}

}  // namespace

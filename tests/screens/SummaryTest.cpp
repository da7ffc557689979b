// The summary's endless-challenge outcomes and its interstitial draw, in a whole started game:
// a run that reaches the far side and is paid, a death continued after a video, a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "game/Game.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/DbMgr.h"
#include "game/progression/MissionMgr.h"
#include "game/screens/SummaryUI.h"
#include "support/BoardFixture.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::RunSeconds;
using testing_support::TestWorld;

namespace {

// A started game on the home screen with the rewarded video ready.
struct Game {
  Game() {
    eng::AdService::Of(*w).SetMode(eng::AdsMode::reward);
    testing_support::StartAtHome(*w);
  }
  Role* role() { return RoleMgr::Instance().GetMyRole(); }
  SummaryUI* summary() { return UIMgr::Instance().GetUI<SummaryUI>(EnumsUI::SummaryUI); }
  void StartEndless() {
    UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI)->ClickInfinite();
    RunSeconds(*w, 1.5f);
    ASSERT_TRUE(InfiniteChanllenge::Instance().isInInfinite);
  }
  // The summary after the character dies on its second step up from the start line: the first
  // tile (row 0) is walked and the one above it (row 1) is a bomb. Returns the column.
  int DieOnRowOne() {
    auto& bm = BlockMgr::Instance();
    int col = -1;
    for (int c = 0; c < 20 && col < 0; ++c)
      if (bm.GetBlockData(0, c)->type() != EnumBlockType::bomb && bm.GetBlockData(1, c)->type() == EnumBlockType::bomb)
        col = c;
    EXPECT_GE(col, 0) << "no column with a bomb right above a safe first tile";
    while (role()->pos.col != col) {
      RoleMgr::Instance().RoleMoveX(role()->pos.col > col, role());
      RunSeconds(*w, 0.9f);
    }
    for (int i = 0; i < 2; ++i) {
      RoleMgr::Instance().RoleMoveY(true, role());
      RunSeconds(*w, 0.9f);
    }
    EXPECT_FALSE(role()->isLive);
    RunSeconds(*w, 1.6f);
    RunSeconds(*w, 2.5f);  // past an interstitial the summary may have drawn
    return col;
  }
  std::vector<bool> Bombs() {
    std::vector<bool> out;
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 20; ++c) out.push_back(BlockMgr::Instance().GetBlockData(r, c)->type() == EnumBlockType::bomb);
    return out;
  }
  TestWorld w;
};

using testing_support::Shown;

// The day's progress of one mission, by its index.
int Progress(int index) {
  for (const Mission& m : MissionMgr::Instance().missionsNow())
    if (m.index == index) return m.progress;
  ADD_FAILURE() << "no mission " << index << " today";
  return -1;
}
constexpr int kEndlessStarted = 4, kEndlessLost = 9, kBombStepped = 10, kEndlessWon = 11;

eng::Color WalkedColour(int r, int c) {
  eng::Node* walked = BlockMgr::Instance().GetBlock(r, c)->node()->Find("UIBlock/walked");
  return walked->GetComponent<eng::MeshRenderer>()->material().color;
}

TEST(SummaryEndless, AContinueAfterDeathKeepsTheBoardAndTheFlagsAndMarksTheDeathTile) {
  Game g;
  g.StartEndless();
  g.role()->SetTools(1);  // two of the three flags spent
  std::vector<bool> board = g.Bombs();
  EXPECT_EQ(Progress(kEndlessStarted), 1);
  int col = g.DieOnRowOne();
  ASSERT_NE(g.summary(), nullptr);
  EXPECT_FALSE(g.summary()->isPass);
  EXPECT_EQ(Progress(kBombStepped), 1);
  EXPECT_EQ(Progress(kEndlessLost), 0);  // counted when the summary closes
  ASSERT_NE(Shown(2, col), -1);  // revealed around the death tile
  g.summary()->jump->onClick.Invoke();
  RunSeconds(*g.w, 4);  // the video, then the reward
  EXPECT_EQ(g.summary(), nullptr);
  EXPECT_EQ(Progress(kEndlessLost), 1);
  EXPECT_EQ(Progress(kEndlessWon), 0);
  auto& inf = InfiniteChanllenge::Instance();
  EXPECT_TRUE(inf.isInInfinite);
  EXPECT_EQ(g.Bombs(), board);  // the same board
  EXPECT_EQ(g.role()->GetTools(), 1);
  EXPECT_TRUE(g.role()->isLive);
  EXPECT_EQ(g.role()->pos, (Cell{10, -1}));  // back on the start line
  EXPECT_TRUE(BlockMgr::Instance().GetBlock(0, col)->IsSink());  // walked tiles stay lowered
  EXPECT_EQ(Shown(0, col), -1);
  EXPECT_EQ(Shown(1, col), -1);
  EXPECT_NE(Shown(2, col), -1);  // tiles not walked keep their digits
  EXPECT_EQ(WalkedColour(1, col), eng::Color(1, 0, 0, 0.392f));
  EXPECT_NE(WalkedColour(0, col), eng::Color(1, 0, 0, 0.392f));
  EXPECT_EQ(DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD), 0);
}

TEST(SummaryEndless, ARestartBuildsANewBoardWithFreshFlags) {
  Game g;
  g.StartEndless();
  g.role()->SetTools(0);
  std::vector<bool> board = g.Bombs();
  g.DieOnRowOne();
  ASSERT_NE(g.summary(), nullptr);
  g.summary()->restart->onClick.Invoke();
  RunSeconds(*g.w, 0.5f);
  EXPECT_EQ(g.summary(), nullptr);
  EXPECT_TRUE(InfiniteChanllenge::Instance().isInInfinite);
  EXPECT_NE(g.Bombs(), board);
  EXPECT_EQ(g.role()->GetTools(), 3);
  EXPECT_TRUE(g.role()->isLive);
  EXPECT_EQ(g.role()->pos, (Cell{10, -1}));
  for (int c = 0; c < 20; ++c) EXPECT_FALSE(BlockMgr::Instance().GetBlock(0, c)->IsSink());
}

TEST(SummaryEndless, AWonRunPaidGoesHomeEvenAfterAnEarlierRestart) {
  struct Case {
    const char* button;
    int gold;
  };
  for (Case c : {Case{"reward", 50}, Case{"extraReward", 100}}) {
    SCOPED_TRACE(c.button);
    Game g;
    // Gold already held: the reward adds to it, it does not replace it.
    constexpr int kHeld = 37;
    DbMgr::Instance().SetMyRoleData(EnumRoleData::GOLD, kHeld);
    float levelRows = BlockMgr::Instance().GetMatrixLen(false);
    g.StartEndless();
    g.DieOnRowOne();
    g.summary()->restart->onClick.Invoke();  // leaves the restart flag set on the reused screen
    RunSeconds(*g.w, 0.5f);
    EXPECT_EQ(Progress(kEndlessLost), 0);  // a restart is not a loss given up
    RoleMgr::Instance().AfterArrive(g.role());  // the far side reached
    RunSeconds(*g.w, 1.7f);
    RunSeconds(*g.w, 2.5f);
    SummaryUI* s = g.summary();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPass);
    EXPECT_FALSE(s->isRestartInfinite);
    (std::string(c.button) == "reward" ? s->reward : s->extraReward)->onClick.Invoke();
    RunSeconds(*g.w, 4);
    EXPECT_EQ(DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD), kHeld + c.gold);
    EXPECT_EQ(Progress(kEndlessWon), 1);
    EXPECT_EQ(Progress(kEndlessStarted), 1);
    EXPECT_FALSE(InfiniteChanllenge::Instance().isInInfinite);
    EXPECT_NE(UIMgr::Instance().GetUI(EnumsUI::PreviewUI), nullptr);
    EXPECT_EQ(UIMgr::Instance().GetUI(EnumsUI::MainUI), nullptr);
    EXPECT_EQ(DbMgr::Instance().GetCurLv(), "1");  // the level table is untouched
    EXPECT_FLOAT_EQ(BlockMgr::Instance().GetMatrixLen(false), levelRows) << "the level board is back";
  }
}

// The seed whose first draw of 1..100 is `draw`.
uint64_t SeedDrawing(int draw) {
  for (uint64_t s = 1;; ++s) {
    eng::Random r(s);
    if (r.Range(1, 101) == draw) return s;
  }
}

TEST(SummaryUI, ADrawOf29AsksForAnInterstitialAnd30DoesNot) {
  Game g;
  auto& ads = eng::AdService::Of(*g.w);
  for (int draw : {29, 30, 1, 100}) {
    SCOPED_TRACE(draw);
    RunSeconds(*g.w, 3.5f);  // any earlier interstitial gone and the next one loaded
    ASSERT_TRUE(ads.IsInterstitialLoaded());
    int before = ads.interstitialsShown();
    g.w->random().Seed(SeedDrawing(draw));
    auto* s = UIMgr::Instance().Open<SummaryUI>(EnumsUI::SummaryUI, {eng::Value(false)});
    ASSERT_EQ(s->interstitialDraw, draw);
    EXPECT_EQ(ads.interstitialsShown() - before, draw < 30 ? 1 : 0);
    s->CloseSelf();
  }
}

}  // namespace

// The missions screen in a started game: the rows' order, progress, claim button and claimed
// mark, a claim that pays once, live refresh while open, and the home screen's dot.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "engine/ui/ScrollRect.h"
#include "game/controls/VirtualList.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SimpleStorage.h"
#include "game/progression/MissionMgr.h"
#include "game/progression/MissionUI.h"
#include "game/screens/Notices.h"
#include "support/DataFolder.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::MakeGameWorld;
using testing_support::RunSeconds;
using testing_support::TempDir;

namespace {

struct Screen {
  Screen() : world(MakeGameWorld(data.path(), true)) {
    RunSeconds(*world, 6);
    if (auto* help = UIMgr::Instance().GetUI(EnumsUI::HelpUI)) help->CloseSelf();
    home = UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI);
  }
  MissionUI* Open() {
    home->btnMission->onClick.Invoke();
    return UIMgr::Instance().GetUI<MissionUI>(EnumsUI::MissionUI);
  }
  Mission& Kind(missionIndex k) { return *MissionMgr::Instance().GetMission(k); }
  // The row object that shows the mission of kind k, or nullptr when none does.
  ItemMission* RowOf(MissionUI* ui, missionIndex k) {
    for (VirtualListItem* row : ui->list->virtualListItems) {
      auto* item = row->node()->GetComponent<ItemMission>();
      if (item && item->mission && item->mission->index == static_cast<int>(k)) return item;
    }
    return nullptr;
  }
  // The same, scrolling the list to its top or its end to bring the row into view.
  ItemMission* Reveal(MissionUI* ui, missionIndex k) {
    for (float y : {1.0f, 0.0f}) {
      world->Frame(1 / 60.f);
      ui->list->scrollRect->SetNormalizedPosition({0, y});
      world->Frame(1 / 60.f);
      if (ItemMission* item = RowOf(ui, k)) return item;
    }
    return nullptr;
  }
  bool DotShown() { return home->btnMission->node()->Find("dot")->activeSelf(); }
  TempDir data;
  std::unique_ptr<eng::World> world;
  PreviewUI* home = nullptr;
};

TEST(MissionUI, RowsShowProgressClaimButtonOrTheClaimedMark) {
  Screen s;
  Mission& flags = s.Kind(missionIndex::mission5);
  flags.condition = 5;
  flags.SetProgress(3);
  Mission& wins = s.Kind(missionIndex::mission3);
  wins.condition = 5;
  wins.SetProgress(5);
  MissionUI* ui = s.Open();
  ASSERT_NE(ui, nullptr);

  ItemMission* unfinished = s.RowOf(ui, missionIndex::mission5);
  ASSERT_NE(unfinished, nullptr);
  nlohmann::json row = unfinished->Shown();
  EXPECT_EQ(row["progress"], "3/5");
  EXPECT_FALSE(row["claimButton"]);
  EXPECT_FALSE(row["claimed"]);
  EXPECT_EQ(row["name"], flags.name);
  EXPECT_EQ(row["desc"], "插下5面旗帜");
  EXPECT_EQ(row["reward"], "x" + std::to_string(flags.num));
  EXPECT_EQ(row["picture"], "dil_jb 1");

  row = s.RowOf(ui, missionIndex::mission3)->Shown();
  EXPECT_TRUE(row["progress"].is_null());
  EXPECT_TRUE(row["claimButton"]);
  EXPECT_FALSE(row["claimed"]);
  // The finished ones first: the login (achieved at the day's start) and the wins, in the
  // configuration's order; then the rest.
  const auto& order = ui->shownMissions();
  ASSERT_EQ(order.size(), 12u);
  EXPECT_EQ(order[0]->index, 1);
  EXPECT_EQ(order[1]->index, 3);

  // A fragment reward shows the fragment picture.
  ItemMission* share = s.RowOf(ui, missionIndex::mission2);
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->Shown()["picture"], "dl_sp");
}

TEST(MissionUI, AClaimPaysOnceAndSortsTheMissionLast) {
  Screen s;
  auto& db = DbMgr::Instance();
  int gold = db.ReadMyRoleData(EnumRoleData::GOLD);
  EXPECT_TRUE(s.DotShown());  // the login mission waits
  MissionUI* ui = s.Open();
  ItemMission* login = s.RowOf(ui, missionIndex::mission1);
  ASSERT_NE(login, nullptr);
  int reward = login->mission->num;
  login->btnClaim->onClick.Invoke();
  EXPECT_EQ(db.ReadMyRoleData(EnumRoleData::GOLD), gold + reward);
  auto* rewards = UIMgr::Instance().GetUI<Rewards>(EnumsUI::Rewards);
  ASSERT_NE(rewards, nullptr);
  EXPECT_EQ(rewards->title->text(), "任务完成");
  EXPECT_EQ(s.Kind(missionIndex::mission1).isClaimed, true);
  EXPECT_EQ(ui->shownMissions().back()->index, 1);  // below every unclaimed mission
  EXPECT_FALSE(s.DotShown());

  // The rebuild gave the row to another, unfinished mission: claiming from it again pays nothing.
  login->ClickClaim();
  EXPECT_EQ(db.ReadMyRoleData(EnumRoleData::GOLD), gold + reward);

  // The claimed row at the end of the list shows the mark only.
  ItemMission* claimedRow = s.Reveal(ui, missionIndex::mission1);
  ASSERT_NE(claimedRow, nullptr);
  nlohmann::json row = claimedRow->Shown();
  EXPECT_TRUE(row["claimed"]);
  EXPECT_FALSE(row["claimButton"]);
  EXPECT_TRUE(row["progress"].is_null());
}

TEST(MissionUI, APushWhileOpenUpdatesTheRowsAtOnce) {
  Screen s;
  MissionUI* ui = s.Open();
  Mission& deaths = s.Kind(missionIndex::mission10);
  deaths.condition = 3;
  MissionMgr::Instance().PushMissionProgress(missionIndex::mission10, 1);
  ItemMission* row = s.Reveal(ui, missionIndex::mission10);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Shown()["progress"], "1/3");
  MissionMgr::Instance().PushMissionProgress(missionIndex::mission10, 2);
  EXPECT_EQ(ui->shownMissions()[1]->index, 10);  // finished: right after the login
  row = s.RowOf(ui, missionIndex::mission10);     // the rebuilt list starts at its top
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->Shown()["claimButton"]);
}

TEST(MissionUI, PlayTimeCountsInMinutesOnTheRow) {
  Screen s;
  Mission& play = s.Kind(missionIndex::mission6);
  play.condition = 1;  // an hour
  play.SetProgress(59);
  MissionUI* ui = s.Open();
  ItemMission* row = s.Reveal(ui, missionIndex::mission6);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Shown()["desc"], "游戏60分钟");
  EXPECT_EQ(row->Shown()["progress"], "59/60");
  EXPECT_FALSE(row->Shown()["claimButton"]);  // 59 minutes are not the hour
  MissionMgr::Instance().PushMissionProgress(missionIndex::mission6, 1);
  EXPECT_EQ(ui->shownMissions()[1]->index, 6);
}

TEST(MissionUI, TheOrderPutsUnclaimedBeforeClaimedAndFinishedFirst) {
  TempDir data;
  auto world = MakeGameWorld(data.path(), true);
  const MissionSub& entry = MissionConfig::GetItems(3);
  auto make = [&](bool claimed, bool achieved) {
    Mission m(3, entry, true);
    m.condition = 1;
    m.progress = achieved ? 1 : 0;
    m.isClaimed = claimed;
    return m;
  };
  struct Case {
    bool aClaimed, aDone, bClaimed, bDone;
    int sign;
  } cases[] = {
      {false, true, false, false, -1}, {false, false, false, true, 1}, {false, false, true, true, -1},
      {true, true, false, false, 1},   {false, true, false, true, 0},  {true, true, true, false, -1},
  };
  for (const Case& c : cases) {
    int r = MissionUI::Compare(make(c.aClaimed, c.aDone), make(c.bClaimed, c.bDone));
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.aClaimed << c.aDone << c.bClaimed << c.bDone;
  }
}

}  // namespace

// The daily missions and the day rollover in a started game: the first day's draw, pushes and
// achievements, rewards, restarts on the same and a later day, and the midnight rollover.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/characters/RoleMgr.h"
#include "game/core/EventMgr.h"
#include "game/core/Scheduler.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SimpleStorage.h"
#include "game/persistence/TimeMgr.h"
#include "game/progression/MissionMgr.h"
#include "game/screens/MainUI.h"
#include "game/screens/Notices.h"
#include "support/DataFolder.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::MakeGameWorld;
using testing_support::QueryFile;
using testing_support::RunSeconds;
using testing_support::TempDir;
using Rows = std::vector<std::string>;

namespace {

// One started game over a temporary data folder. `data` is declared before `world`, so the folder
// exists when MakeGameWorld needs its path and outlives the world on the way out; swapping the two
// members would break both.
struct Started {
  explicit Started(uint64_t seed = 7) : world(MakeGameWorld(data.path(), true, seed)) {}
  Rows Query(const std::string& sql) const { return QueryFile(data.path() + "/Fernlock.db", sql); }
  void Restart(uint64_t seed = 8, const std::string& clock = "2026-05-01 10:00:00") {
    // The old world goes first: assigning straight away would build the new one while the old one
    // is still alive on the same folder. `data` stays, so the new run finds what the last one
    // stored.
    world.reset();
    world = MakeGameWorld(data.path(), true, seed, clock);
  }
  TempDir data;
  std::unique_ptr<eng::World> world;
};

// A reference to the manager's own mission, so a test sees later pushes through it and can change
// its fields in place.
Mission& Kind(missionIndex k) {
  Mission* m = MissionMgr::Instance().GetMission(k);
  EXPECT_NE(m, nullptr);
  return *m;
}

int Pref(prefName k) { return SimpleStorage::Instance().GetInt(k); }

TEST(Missions, FirstStartDrawsTwelveMissionsAndCountsTheLogin) {
  Started s;
  EXPECT_EQ(Pref(prefName::crossDay), 1);
  EXPECT_EQ(Pref(prefName::accumulateDay), 1);
  EXPECT_EQ(Pref(prefName::drawTimes), 3);
  EXPECT_EQ(Pref(prefName::loginTime), TimeMgr::GetCurStamp(true));
  const auto& list = MissionMgr::Instance().missionsNow();  // drawn by the rollover, not loaded
  ASSERT_EQ(list.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    const Mission& m = list[static_cast<size_t>(i)];
    EXPECT_EQ(m.id, i);
    EXPECT_EQ(m.index, i);
    const MissionSub& e = MissionConfig::GetItems(i);
    // One randomNum picks both the target and the reward, so condition[v] and num[v] of an entry
    // belong together and the two lists must be kept in step.
    EXPECT_EQ(m.condition, e.condition[static_cast<size_t>(m.randomNum)]);
    EXPECT_EQ(m.num, e.num[static_cast<size_t>(m.randomNum)]);
    EXPECT_FALSE(m.isClaimed);
  }
  // The login mission (target 1) is achieved at once, which counts one for "all missions".
  EXPECT_EQ(list[1].progress, 1);
  EXPECT_EQ(list[0].progress, 1);
  for (size_t i = 2; i < 12; ++i) EXPECT_EQ(list[i].progress, 0) << i;
  Rows rows = s.Query("SELECT ID, INDEXS, RANDOMNUM, PROGRESS, ISCLAIMED FROM Mission ORDER BY ID");
  ASSERT_EQ(rows.size(), 12u);
  for (size_t i = 0; i < 12; ++i)
    EXPECT_EQ(rows[i], std::to_string(i) + "|" + std::to_string(i) + "|" + std::to_string(list[i].randomNum) + "|" +
                           std::to_string(list[i].progress) + "|0");
}

// The board's outcomes, as told on the event bus, count for their missions.
TEST(Missions, TheBoardsOutcomesCountAsTheyAreTold) {
  Started s;
  struct Case {
    const char* what;
    const char* key;
    eng::Params params;
    missionIndex kind;
    int counted;
  } cases[] = {
      {"a death", EventDefines::RoleDied, {eng::Value(static_cast<eng::Object*>(nullptr))}, missionIndex::mission10, 1},
      {"a flag", EventDefines::FlagPlanted, {eng::Value(false), eng::Value(false)}, missionIndex::mission5, 1},
      {"a flag on a bomb", EventDefines::FlagPlanted, {eng::Value(true), eng::Value(false)}, missionIndex::mission8, 1},
      {"an endless flag", EventDefines::FlagPlanted, {eng::Value(false), eng::Value(true)}, missionIndex::mission5, 0},
      {"an endless flag on a bomb", EventDefines::FlagPlanted, {eng::Value(true), eng::Value(true)}, missionIndex::mission8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mission& m = Kind(c.kind);
    m.SetProgress(0);
    EventMgr::Instance().Broadcast(c.key, c.params);
    EXPECT_EQ(m.progress, c.counted);
  }
}

TEST(Missions, PushesStopAtTheTargetAndAchievingCountsForAllMissions) {
  Started s;
  auto& mgr = MissionMgr::Instance();
  Mission& flags = Kind(missionIndex::mission5);
  int all = Kind(missionIndex::mission0).progress;
  for (int i = 0; i < flags.condition + 3; ++i) mgr.PushMissionProgress(missionIndex::mission5, 1);
  EXPECT_EQ(flags.progress, flags.condition);  // pushes after the target are ignored
  EXPECT_TRUE(flags.IsAchieved());
  EXPECT_TRUE(mgr.CheckMissionAchieve(missionIndex::mission5));
  EXPECT_EQ(Kind(missionIndex::mission0).progress, all + 1);  // once, on the achieving push
  EXPECT_EQ(s.Query("SELECT PROGRESS FROM Mission WHERE ID = 5"), Rows{std::to_string(flags.condition)});

  struct Case {
    missionIndex kind;
    int condition;
    int below, reach;  // progress just short of the target, and at it
  } cases[] = {
      {missionIndex::mission6, 2, 119, 120},  // minutes against hours
      {missionIndex::mission3, 3, 2, 3},
      {missionIndex::mission11, 5, 0, 1},  // no scale: any progress achieves it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Mission& m = Kind(c.kind);
    // The condition is written over the drawn one, so the targets in the table hold whatever the
    // seed picked. For mission6 a condition of 2 needs 2 * 60 = 120: the loop pushes 119, finds it
    // unfinished, then pushes the missing 1.
    m.condition = c.condition;
    m.SetProgress(0);
    if (c.below > 0) mgr.PushMissionProgress(c.kind, c.below);
    EXPECT_EQ(m.progress, c.below);
    EXPECT_FALSE(m.IsAchieved());
    mgr.PushMissionProgress(c.kind, c.reach - c.below);
    EXPECT_EQ(m.progress, c.reach);
    EXPECT_TRUE(m.IsAchieved());
  }
}

TEST(Missions, RewardsPayOnceInGoldOrFragments) {
  Started s;
  auto& db = DbMgr::Instance();
  auto& mgr = MissionMgr::Instance();
  db.SetMyRoleData(EnumRoleData::GOLD, 100);
  Mission& gold = *mgr.GetMission(1);
  ASSERT_EQ(gold.rewardType, 0);
  gold.num = 50;
  gold.GetRewards();
  // GetRewards pays and SetMissionClaimed records the claim, so the order is pay, mark, try again:
  // 100 + 50 = 150, and the second call adds nothing.
  mgr.SetMissionClaimed(1);
  gold.GetRewards();  // claimed already: nothing more
  EXPECT_EQ(db.ReadMyRoleData(EnumRoleData::GOLD), 150);
  EXPECT_EQ(s.Query("SELECT ISCLAIMED FROM Mission WHERE ID = 1"), Rows{"1"});
  EXPECT_EQ(UIMgr::Instance().GetUICounts(EnumsUI::Rewards), 1);

  Mission& frag = *mgr.GetMission(2);
  ASSERT_NE(frag.rewardType, 0);
  frag.GetRewards();
  EXPECT_EQ(Pref(prefName::fragment1), frag.num);
  EXPECT_EQ(db.ReadMyRoleData(EnumRoleData::GOLD), 150);
}

TEST(Missions, SameDayRestartKeepsTheDrawALaterDayDrawsAfresh) {
  Started s;
  auto& mgr = MissionMgr::Instance();
  mgr.PushMissionProgress(missionIndex::mission10, 1);
  mgr.SetMissionClaimed(1);
  Rows before = s.Query("SELECT * FROM Mission ORDER BY ID");

  // The restart runs with seed 8 instead of 7, so equal rows point to missions read back rather
  // than drawn again with the same luck.
  s.Restart();
  EXPECT_EQ(s.Query("SELECT * FROM Mission ORDER BY ID"), before);
  EXPECT_EQ(Pref(prefName::crossDay), 1);
  // Loaded at start-up, so the first push of the run counts.
  const auto& list = MissionMgr::Instance().missionsNow();
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(list[10].progress, 1);
  EXPECT_TRUE(list[1].isClaimed);
  MissionMgr::Instance().PushMissionProgress(missionIndex::mission10, 1);
  EXPECT_EQ(s.Query("SELECT PROGRESS FROM Mission WHERE ID = 10"), Rows{"2"});

  // Three days later.
  auto& prefs = SimpleStorage::Instance();
  // The days pass by moving the stored login date back, not the clock. CheckCrossDay then finds a
  // gap of three days: crossDay takes in the whole gap and goes from 1 to 4, while accumulateDay
  // goes up by one, from 1 to 2.
  prefs.SetInt(prefName::loginTime, TimeMgr::GetCurStamp(true) - 3 * TimeMgr::dayLength);
  prefs.SetInt(prefName::drawTimes, 0);
  TimeMgr::CheckCrossDay();
  EXPECT_EQ(Pref(prefName::crossDay), 4);
  EXPECT_EQ(Pref(prefName::accumulateDay), 2);
  EXPECT_EQ(Pref(prefName::drawTimes), 3);
  EXPECT_EQ(Pref(prefName::loginTime), TimeMgr::GetCurStamp(true));
  // Missions 0 and 1 are left out of the progress test because the new day's login achieves
  // mission 1 at once and that counts one for mission 0.
  EXPECT_EQ(s.Query("SELECT count(*) FROM Mission WHERE ISCLAIMED = 1 OR (PROGRESS > 0 AND ID > 1)"), Rows{"0"});

  // A clock set back a day: no rollover, the earlier date is kept.
  eng::World::Current().clock().Set(*eng::DateTime::Parse("2026-04-29 09:00:00"));
  TimeMgr::CheckCrossDay();
  EXPECT_EQ(Pref(prefName::crossDay), 4);
  EXPECT_EQ(Pref(prefName::loginTime), TimeMgr::GetCurStamp(true));
}

TEST(TimeMgr, StampsAndTheMidnightRolloverThatOutlivesGoingHome) {
  Started s;
  auto& clock = s.world->clock();
  clock.Set(*eng::DateTime::Parse("2026-03-01 23:59:59"));
  int late = TimeMgr::GetCurStamp(true);
  // With true the stamp is that of the day's midnight, with false that of the current second: at
  // 23:59:59 they are 23 * 3600 + 59 * 60 + 59 = 86399 apart.
  EXPECT_EQ(TimeMgr::GetCurStamp(false), late + 86399);
  clock.Set(*eng::DateTime::Parse("2026-03-02 00:00:00"));
  EXPECT_EQ(TimeMgr::GetCurStamp(true), late + 86400);

  clock.Set(*eng::DateTime::Parse("2026-03-01 23:59:50"));
  TimeMgr::Schedule(TimeMgr::GetCurStamp(true));
  EXPECT_TRUE(TimeMgr::IsScheduled());
  // Midnight is 10 seconds away. After 9.9 the day must still be the old one, and the 0.2 that
  // follow carry the clock across.
  RunSeconds(*s.world, 9.9f);
  EXPECT_EQ(Pref(prefName::crossDay), 1);
  SimpleStorage::Instance().SetInt(prefName::drawTimes, 1);
  RunSeconds(*s.world, 0.2f);
  EXPECT_EQ(Pref(prefName::crossDay), 2);
  EXPECT_EQ(Pref(prefName::accumulateDay), 2);
  EXPECT_EQ(Pref(prefName::drawTimes), 3);
  EXPECT_EQ(Pref(prefName::loginTime), late + 86400);  // the new day is the last start's day
  // Going home sweeps the scheduler; the rollover is armed again.
  RoleMgr::Instance().ClickHome();
  EXPECT_TRUE(TimeMgr::IsScheduled());
  // A day later, in big steps.
  for (int h = 0; h < 24; ++h) s.world->Frame(3600.0f);
  s.world->Frame(1.0f);
  EXPECT_EQ(Pref(prefName::crossDay), 3);
}

// A game left running for days, nothing pressed: every midnight rolls the day over, at the
// midnight itself (the daily repeat, not only the first one-off wait).
TEST(TimeMgr, AGameLeftRunningRollsOverAtEveryMidnight) {
  Started s;
  auto& clock = s.world->clock();
  clock.Set(*eng::DateTime::Parse("2026-03-01 23:59:50"));
  const int firstDay = TimeMgr::GetCurStamp(true);
  TimeMgr::Schedule(firstDay);
  const int before = Pref(prefName::crossDay);
  RunSeconds(*s.world, 11);
  EXPECT_EQ(Pref(prefName::crossDay), before + 1);
  for (int day = 2; day <= 3; ++day) {
    SCOPED_TRACE(day);
    // To a second before the next midnight, then past it.
    for (int h = 0; h < 23; ++h) s.world->Frame(3600.0f);
    s.world->Frame(3598.0f);
    EXPECT_EQ(Pref(prefName::crossDay), before + day - 1);
    SimpleStorage::Instance().SetInt(prefName::drawTimes, 0);
    RunSeconds(*s.world, 2);
    EXPECT_EQ(Pref(prefName::crossDay), before + day);
    EXPECT_EQ(Pref(prefName::drawTimes), 3);
    EXPECT_EQ(Pref(prefName::loginTime), firstDay + 86400 * day);
  }
}

TEST(Missions, AStartTheMorningAfterARunAcrossMidnightRollsOverOnce) {
  Started s;
  s.Restart(8, "2026-05-01 23:59:50");  // the same day as the first start
  // No Schedule call is needed here: the start itself arms the midnight rollover, and 11 seconds
  // from 23:59:50 end at 00:00:01.
  RunSeconds(*s.world, 11);
  EXPECT_EQ(Pref(prefName::crossDay), 2);
  MissionMgr::Instance().PushMissionProgress(missionIndex::mission10, 1);
  // The rollover at midnight has already stored the new date as loginTime, so a start at 08:30
  // finds the same day. Without that it would roll over a second time, and the progress pushed
  // just before would be lost to a new draw.
  s.Restart(9, "2026-05-02 08:30:00");
  EXPECT_EQ(Pref(prefName::crossDay), 2);
  EXPECT_EQ(Pref(prefName::accumulateDay), 2);
  EXPECT_EQ(Kind(missionIndex::mission10).progress, 1);  // this morning's progress is kept
}

TEST(Missions, TheHudCountsTheMinutesSinceItOpenedInEitherMode) {
  struct Case {
    bool endless;
    float seconds[2];  // played before and after the summary refreshes the level strip
    // Whole minutes of the sum, rounded down: 45 + 30 = 75 seconds give 1, 50 + 5 = 55 give 0, 100
    // + 30 = 130 give 2.
    int minutes;
  } cases[] = {{false, {45, 30}, 1}, {false, {50, 5}, 0}, {true, {100, 30}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endless ? "endless" : "normal");
    Started s;
    RunSeconds(*s.world, 6);  // the loading screen gives way to the home screen
    if (auto* help = UIMgr::Instance().GetUI(EnumsUI::HelpUI)) help->CloseSelf();
    auto* preview = UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI);
    ASSERT_NE(preview, nullptr);
    c.endless ? preview->ClickInfinite() : preview->ClickBg();
    auto* hud = UIMgr::Instance().GetUI<MainUI>(EnumsUI::MainUI);
    ASSERT_NE(hud, nullptr);
    int before = Kind(missionIndex::mission6).progress;
    s.world->Frame(c.seconds[0]);
    // The refresh must not restart the count: 45 and 30 seconds taken apart would each give 0
    // minutes, not 1.
    if (!c.endless) hud->RefreshNormal();
    s.world->Frame(c.seconds[1]);
    RoleMgr::Instance().ClickHome();
    EXPECT_EQ(Kind(missionIndex::mission6).progress, before + c.minutes);
  }
}

TEST(Missions, EveryMissionNeedsWhatItsTextSays) {
  Started s;
  for (const MissionSub& entry : MissionConfig::GetList()) {
    for (size_t v = 0; v < entry.condition.size(); ++v) {
      // A Mission of its own, not the manager's, so every variant can be tried and `progress` set
      // directly without touching the day's missions.
      Mission m(entry.index, entry, true);
      m.condition = entry.condition[v];
      SCOPED_TRACE(m.name + " variant " + std::to_string(v));
      // ShownTarget is in the units of `progress`, not of `condition`: one below it must not
      // achieve the mission, the value itself must, and the text must name the same number. For
      // mission6 with a condition of 2 it is 120.
      int shown = m.ShownTarget();
      EXPECT_NE(m.ShownDesc().find(std::to_string(shown)), std::string::npos) << m.ShownDesc();
      m.progress = shown - 1;
      EXPECT_FALSE(m.IsAchieved());
      m.progress = shown;
      EXPECT_TRUE(m.IsAchieved());
    }
  }
  // The play-time mission counts minutes: its text names the minutes it needs.
  Mission& play = Kind(missionIndex::mission6);
  play.condition = 2;
  EXPECT_EQ(play.ShownDesc(), "游戏120分钟");
}

TEST(Missions, TheEndlessChallengeIsRefusedOnceWonToday) {
  Started s;
  RunSeconds(*s.world, 6);  // the loading screen gives way to the home screen
  auto* preview = UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI);
  ASSERT_NE(preview, nullptr);
  Mission& won = Kind(missionIndex::mission11);
  won.SetProgress(1);
  preview->ClickInfinite();
  EXPECT_FALSE(InfiniteChanllenge::Instance().isInInfinite);
  auto* notice = UIMgr::Instance().GetUI<Notify>(EnumsUI::Notify);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->desc->text(), "已完成今日挑战");

  // Taking the win back lets the same click through, which shows that mission11's progress caused
  // the refusal; the start then counts one on mission4.
  won.SetProgress(0);
  int started = Kind(missionIndex::mission4).progress;
  preview->ClickInfinite();
  EXPECT_TRUE(InfiniteChanllenge::Instance().isInInfinite);
  EXPECT_EQ(Kind(missionIndex::mission4).progress, started + 1);
}

}  // namespace

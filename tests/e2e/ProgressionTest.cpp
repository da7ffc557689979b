// The lucky wheel and the missions screen played from launch through the runner: the day's three
// spins, the angle of a spin at several moments, a given-up video that spends nothing, and a
// mission claimed, and the game shared for the day's share mission.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Headless.h"
#include "support/TestWorld.h"

using testing_support::E2eScript;
using testing_support::Headless;
using testing_support::TempDir;

namespace {

std::string ScriptPath(const std::string& name) { return E2eScript("wheel/" + name + ".script"); }

TEST(WheelTest, ThreeSpinsFreeVideoVideoThenNoneLeft) {
  TempDir data;
  auto r = Headless(data.path()).Seed(5).Clock("2026-03-04 18:00:00").Dump().ScriptFile(ScriptPath("three_spins"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto d = r.Snapshots();
  ASSERT_GE(d.size(), 6u);
  // The first spin: 0.0, 0.5, 1.5 and 3 seconds in, then at rest.
  std::vector<double> angle;
  for (size_t i = 0; i < 5; ++i) angle.push_back(d[i]["roulette"]["angle"]);
  for (size_t i = 1; i < angle.size(); ++i) EXPECT_LT(angle[i], angle[i - 1]) << i;  // always clockwise
  // Out-circ over 5 s: the first half second already covers 44 % of the way.
  double way = angle[0] - angle[4];
  EXPECT_GE(way, 9.5 * 360);
  EXPECT_NEAR((angle[0] - angle[1]) / way, std::sqrt(1 - 0.9 * 0.9), 0.01);
  EXPECT_NEAR((angle[0] - angle[3]) / way, std::sqrt(1 - 0.4 * 0.4), 0.01);
  int sector = d[4]["roulette"]["sector"];
  EXPECT_LE(std::abs(angle[4] + 3600 + 36 * sector), 18);  // rests on the drawn sector
  // Every spin paid: the three prizes make up the gold and fragments owned.
  auto& last = d.back();
  EXPECT_EQ(last["roulette"]["spinsLeft"], 0);
  EXPECT_EQ(last["prefs"]["drawTimes"], 0);
  EXPECT_EQ(last["ads"]["rewardedVideos"], 2);
  EXPECT_GT(last["gold"].get<int>() + last["fragments"].get<int>(), 0);
  bool notice = false;
  for (auto& screen : last["screens"]) notice = notice || screen["name"] == "Notify";
  EXPECT_TRUE(notice) << last["screens"];
}

TEST(MissionsScreenTest, AFinishedMissionIsClaimedOnceAndSortsLast) {
  TempDir data;
  auto r = Headless(data.path()).Seed(5).Clock("2026-03-04 09:00:00").ScriptFile(E2eScript("missions/claim.script"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(WheelTest, AVideoGivenUpSpendsNothing) {
  TempDir data;
  auto r = Headless(data.path()).Seed(5).Ads("cancel").Dump().ScriptFile(ScriptPath("cancel_spin"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto d = r.Snapshots();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[1]["gold"], d[0]["gold"]);
  EXPECT_EQ(d[1]["fragments"], d[0]["fragments"]);
  EXPECT_EQ(d[1]["ads"]["rewardedVideos"], 1);
  EXPECT_EQ(d[1]["ads"]["rewards"], 0);
}

}  // namespace

TEST(ShareTest, AShareFromTheSummaryFinishesTheDaysShareMission) {
  TempDir data;
  auto r = Headless(data.path()).Seed(5).Clock("2026-03-04 09:00:00").ScriptFile(E2eScript("missions/share.script"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// What becomes of the share decides what counts: a share or a copy counts once and is kept, a copy
// and a failure say so, a share given up counts nothing and says nothing.
TEST(ShareTest, OnlyASharePassedOnCountsAndTheCopySaysSo) {
  struct Case {
    const char* answer;
    int counted;
    nlohmann::json notice;
  } cases[] = {
      {"share", 1, nullptr},
      {"copy", 1, "已复制，快去分享吧"},
      {"cancel", 0, nullptr},
      {"fail", 0, "暂时无法分享，请稍后再试"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir data;
    auto r = Headless(data.path()).Seed(5).Share(c.answer).Clock("2026-03-04 09:00:00").Script(
                     "wait 6\ntap HelpUI/bg\ntap PreviewUI/btnShare\n"
                     "expect /share [\"我在 Fernlock 闯到了第 1 关！ https://www.fernlock.games\"]\n"
                     "expect /missions/2/progress " + std::to_string(c.counted) + "\n"
                     "expect /notice " + c.notice.dump() + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The count is in the database: the next start of the same day finds it.
    auto again = Headless(data.path()).Seed(5).Clock("2026-03-04 10:00:00").Script(
                         "wait 6\nexpect /missions/2/progress " + std::to_string(c.counted) + "\n");
    EXPECT_EQ(again.exitCode, 0) << again.err;
  }
}

TEST(ShareTest, TheSharedAddressIsASetting) {
  TempDir data, content;
  content.Write("builtin/Json/Share.json", R"({ "address": "https://play.example.org/fernlock" })");
  auto r = Headless(data.path()).Seed(5).Assets(content.path()).Script(
                   "wait 6\ntap HelpUI/bg\ntap PreviewUI/btnShare\n"
                   "expect /share/0 \"我在 Fernlock 闯到了第 1 关！ https://play.example.org/fernlock\"\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

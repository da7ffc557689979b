// Whole levels played from launch through the runner: the loading screen, the home screen, the
// HUD, steps, flags, death, victory, the summary's buttons and the stand-in ads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Headless.h"
#include "support/TestWorld.h"

using testing_support::Headless;
using testing_support::TempDir;

namespace {

std::string ScriptPath(const std::string& name) { return testing_support::E2eScript("play/" + name + ".script"); }

// A swipe while the camera comes back down (after the level change, after leaving the home
// screen) neither keeps the fog on nor leaves the camera low: it ends on the play view (pitch 45)
// above the character's new tile.
TEST(PlayTest, QuickSwipesNeverLeaveTheFogOnOrTheCameraLow) {
  const std::string level1 =
      "wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\ndrag-flag 0 2\n"
      "swipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 2.5\n";
  struct Case {
    std::string name, script;
  } cases[] = {
      {"during the descent of the level change", level1 + "tap SummaryUI/victory/reward\nwait 2.2\nswipe up\nwait 2\n"},
      {"just after leaving the home screen", "wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 0.1\nswipe up\nwait 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    auto r = Headless(data.path()).Seed(3).Dump().Script(c.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto s = r.First();
    EXPECT_EQ(s["fog"], false);
    EXPECT_EQ(s["role"]["pos"], nlohmann::json::parse("[1, 0]"));
    EXPECT_NEAR(s["camera"]["rot"][0].get<double>(), 45.0, 0.01);
  }
}

// Paused at any moment of the level change (the rise, the pause at the top, the descent), home
// and restart each take the fog away and leave a board one can play.
TEST(PlayTest, HomeOrRestartDuringTheLevelChangeTakesTheFogAway) {
  const std::string won =
      "wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\ndrag-flag 0 2\n"
      "swipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 2.5\n"
      "tap SummaryUI/victory/reward\n";
  const std::string home = "tap SettingMain/bg/controls/btnHome\nwait 2\nexpect /fog false\n"
                           "expect /screens/0/name PreviewUI\ntap PreviewUI/bg\nwait 1\n";
  const std::string restart = "tap SettingMain/bg/controls/btnRestart\nwait 2\nexpect /fog false\n";
  const std::string playOn = "expect /level 2\nswipe up\nwait 1\nexpect /role/pos [1, 0]\nexpect /fog false\n";
  for (const char* when : {"0.3", "1.5", "2.2"})
    for (const std::string* leave : {&home, &restart}) {
      SCOPED_TRACE(std::string("paused after ") + when + " s, then " + (leave == &home ? "home" : "restart"));
      TempDir data;
      auto r = Headless(data.path()).Seed(3).Script(
                       won + "wait " + when + "\nexpect /fog true\ntap MainUI/btnPause\n" + *leave + playOn);
      EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

// "屡败屡战" counts an endless run lost: the summary after a death closed by a continue, never by a
// restart, and not while a given-up video leaves the summary open. The count is kept.
TEST(PlayTest, ALostEndlessRunCountsOnceTheSummaryClosesWithoutARestart) {
  struct Case {
    const char* name;
    const char* ads;
    const char* close;
    int counted;
    const char* summaryAfter;  // the second screen once the summary is done with
  } cases[] = {
      {"continue after the video", "reward", "tap SummaryUI/defeat/jump\nwait 8\n", 1, "TopUI"},
      {"restart", "reward", "tap SummaryUI/defeat/restart\nwait 1\n", 0, "TopUI"},
      {"continue, the video given up", "cancel", "tap SummaryUI/defeat/jump\nwait 8\n", 0, "SummaryUI"},
      {"continue, no video ready", "none", "tap SummaryUI/defeat/jump\nwait 1\n", 0, "SummaryUI"},
  };
  const std::string death = testing_support::ReadE2eScript("play/endless_death.script");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    auto r = Headless(data.path()).Seed(3).Ads(c.ads).Clock("2026-03-04 10:00:00").Script(
                     death + c.close + "expect /missions/9/progress " + std::to_string(c.counted) +
                         "\nexpect /screens/1/name " + c.summaryAfter + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto again = Headless(data.path()).Seed(3).Clock("2026-03-04 11:00:00").Script(
                         "wait 1\nexpect /missions/9/progress " + std::to_string(c.counted) + "\n");
    EXPECT_EQ(again.exitCode, 0) << again.err;
  }
}

TEST(PlayTest, ScriptedLevelsPlayFromLaunch) {
  struct Case {
    std::string script, ads;
  } cases[] = {
      {"win", "reward"},        // 50 gold, level 2 behind the fog, the first step on the new board
      {"extra", "reward"},      // 100 gold after the video
      {"death", "reward"},      // a bomb, then a restart with the flag refilled
      {"jump", "reward"},       // a failed level skipped after the video
      {"nojump", "none"},       // no video ready: the skip does nothing
      {"nojump", "cancel"},     // the video given up: no skip either
      {"showbomb", "reward"},   // bombs shown for ten seconds, the button greyed meanwhile
      {"settings", "reward"},   // paused, the sound switched off, continued and won
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script + " with --ads " + c.ads);
    TempDir data;
    auto r = Headless(data.path()).Seed(3).Ads(c.ads).Dump().ScriptFile(ScriptPath(c.script));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto s = r.First();
    EXPECT_TRUE(s["role"].is_object());
  }
}

TEST(PlayTest, AdConsentIsAskedOnceAndARefusalKeepsAdsAwayUntilChanged) {
  TempDir data;
  auto first = Headless(data.path()).Seed(3).Consent("ask").ScriptFile(ScriptPath("consent"));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  auto again = Headless(data.path()).Seed(3).Consent("ask").ScriptFile(ScriptPath("consent-again"));
  EXPECT_EQ(again.exitCode, 0) << again.err;
  // A forced answer is not stored: a run told "no" leaves the stored "yes" alone.
  auto forced = Headless(data.path()).Consent("no").Script(
                        "wait 7\nexpect /ads/banner false\nexpect /ads/consent granted\nexpect /ads/consentInForce denied\n");
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
}

// After "不同意" no video ever loads: a rewarded button then says where videos are turned back
// on, while a video that is merely not ready yet still does nothing.
TEST(PlayTest, AfterARefusalARewardedButtonSaysWhereVideosAreTurnedOn) {
  const std::string script = "wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\ntap MainUI/btnShowBomb\n";
  TempDir refused, none;
  auto r = Headless(refused.path()).Consent("no").Script(
                   script + R"(expect /notice "视频广告已关闭\n可在设置·广告与隐私中开启")" + "\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto n = Headless(none.path()).Ads("none").Script(
                   script + "expect /notice null\n");
  EXPECT_EQ(n.exitCode, 0) << n.err;
}

TEST(PlayTest, TheBannerComesAfterTheLoadingScreen) {
  TempDir data;
  auto r = Headless(data.path()).Seed(3).Script(
                   "wait 4\nexpect /ads/banner false\nexpect /screens/2/name LoadUI\n"
                   "wait 2.5\nexpect /ads/banner true\nexpect /prefs/verifyID 1\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A later start opens no help page by itself.
  auto again = Headless(data.path()).Seed(3).Script(
                       "wait 6\nexpect /screens [{\"name\": \"PreviewUI\", \"order\": 2}, {\"name\": \"TopUI\", \"order\": 9998}]\n");
  EXPECT_EQ(again.exitCode, 0) << again.err;
}

TEST(PlayTest, MissionsCountPlayAndTheDayRollsOverAtMidnight) {
  TempDir data;
  auto r = Headless(data.path()).Seed(3).Clock("2026-03-01 23:59:50").Dump().ScriptFile(ScriptPath("midnight"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto s = r.First();
  EXPECT_EQ(s["missions"].size(), 12u);
  // Started again the next morning: no second rollover for the same day.
  auto morning = Headless(data.path()).Seed(4).Clock("2026-03-02 08:30:00").ScriptFile(ScriptPath("next_morning"));
  EXPECT_EQ(morning.exitCode, 0) << morning.err;
}

TEST(PlayTest, ASameDayRestartKeepsTheMissionProgress) {
  TempDir data;
  auto first = Headless(data.path()).Seed(3).Clock("2026-03-04 10:00:00").ScriptFile(ScriptPath("restart_flag"));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  auto again = Headless(data.path()).Seed(3).Clock("2026-03-04 15:00:00").ScriptFile(ScriptPath("restart_again"));
  EXPECT_EQ(again.exitCode, 0) << again.err;
}

}  // namespace

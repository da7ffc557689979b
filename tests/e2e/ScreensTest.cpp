#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/DataFolder.h"
#include "support/Headless.h"
#include "support/TestWorld.h"

using testing_support::ExecFile;
using testing_support::Headless;
using testing_support::ReadE2eScript;
using testing_support::TempDir;

namespace {

// Runs a script of this folder on seed 1 (from a first start unless `data` is given); its
// expectations must all hold.
testing_support::GameRun ExpectScriptPasses(const std::string& name, std::vector<std::string> extra = {},
                                            const TempDir* data = nullptr) {
  TempDir fresh;
  std::string script = ReadE2eScript(name);
  EXPECT_FALSE(script.empty()) << name;
  auto r = Headless((data ? data : &fresh)->path()).Seed(1).Dump().Args(extra).Script(script);
  EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
  return r;
}

TEST(ScreensTest, ScriptOpensAndTapsScreensClosedAgain) {
  TempDir data;
  std::string script = ReadE2eScript("screens.script");
  ASSERT_FALSE(script.empty());
  auto r = Headless(data.path()).Seed(1).Script(script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto s = nlohmann::json::parse(r.out);
  EXPECT_EQ(s["screens"].size(), 2u);  // the home screen and the top layer stay
}

TEST(ScreensTest, ScrollDragsAListToItsEndAndAFlingRecyclesSeveralRowsAtOnce) {
  TempDir data;
  std::string script = ReadE2eScript("list.script");
  ASSERT_FALSE(script.empty());
  auto r = Headless(data.path()).Seed(1).Dump().Script(script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto s = nlohmann::json::parse(r.out);
  EXPECT_TRUE(s["lists"].empty());  // the list screen is closed again
}

TEST(ScreensTest, ScrollNeedsAnOpenUncoveredScrollView) {
  struct Case {
    std::string script, says;
  } cases[] = {
      {"scroll ListTestUI/list 300\n", "the screen ListTestUI is not open"},
      {"open ListTestUI\nscroll ListTestUI/close 300\n", "not a scroll view"},
      {"open ListTestUI\nopen Template\nscroll ListTestUI/list 300\n", "covered by"},
      {"scroll ListTestUI/list far\n", "scroll needs SCREEN/PATH and a distance"},
      {"open ListTestUI\nscroll ListTestUI/list nan\n", "scroll needs SCREEN/PATH and a distance"},
      {"open ListTestUI\nscroll ListTestUI/list -inf\n", "scroll needs SCREEN/PATH and a distance"},
  };
  for (auto& c : cases) {
    TempDir data;
    auto r = Headless(data.path()).Script("wait 5.5\ntap HelpUI/bg\n" + c.script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(ScreensTest, TapsThatCannotHappenStopTheScriptWithExitTwo) {
  struct Case {
    std::string script, says;
  } cases[] = {
      {"tap HelpUI/bg\n", "the screen HelpUI is not open"},
      {"open HelpUI\ntap HelpUI/bg/nothing\n", "the screen has no bg/nothing"},
      {"open HelpUI\ntap HelpUI/bg\ntap HelpUI/bg\n", "line 5: tap HelpUI/bg: the screen HelpUI is not open"},
      {"open Nowhere\n", "open Nowhere: no template"},
      {"open Template\nopen HelpUI\ntap Template/button\n", "covered by"},  // the help page lies on top
  };
  for (auto& c : cases) {
    TempDir data;  // a first start each time, with its help page
    // Past the loading screen, with the first start's help page closed.
    auto r = Headless(data.path()).Script("wait 5.5\ntap HelpUI/bg\n" + c.script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// An interstitial or a video covers every screen: a tap on a summary button under it reaches
// nothing, and the script says so; once the ad is gone the same tap goes through.
TEST(ScreensTest, AControlUnderAnAdTakesNoTap) {
  // Level 1 lost on the bomb at row 0 column 2; seed 4 draws an interstitial on the summary.
  const std::string death = "wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\nswipe right\nwait 1\nswipe up\nwait 2.5\n";
  struct Case {
    const char *seed, *then;
    int exitCode;
    const char* says;
  } cases[] = {
      {"4", "expect /ads/showing interstitial\ntap SummaryUI/defeat/jump\n", 2, "covered by the interstitial"},
      {"4", "tap SummaryUI/defeat/restart\n", 2, "covered by the interstitial"},
      {"4", "wait 2.5\ntap SummaryUI/defeat/restart\nexpect /role/alive true\n", 0, ""},
      {"3", "tap SummaryUI/defeat/jump\nexpect /ads/showing rewarded\ntap SummaryUI/defeat/restart\n", 2,
       "covered by the rewarded video"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then);
    TempDir data;
    auto r = Headless(data.path()).Seed(c.seed).Script(death + c.then);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace

namespace {

TEST(ControlsTest, ScriptTypesANameAndChoosesAnOption) { ExpectScriptPasses("controls.script"); }

TEST(ControlsTest, TypingAndChoosingThatCannotHappenStopWithExitTwo) {
  struct Case {
    std::string script, says;
  } cases[] = {
      {"type Ann\n", "type: no text input has the focus"},
      {"key tab\n", "key needs escape, enter or backspace"},
      {"select ControlsTestUI/panel/choice x\n", "select needs an option number"},
      {"open ControlsTestUI\nselect ControlsTestUI/panel/choice 4\n", "no option 4 (it has 4)"},
      {"open ControlsTestUI\nselect ControlsTestUI/panel/nameInput 0\n", "not a dropdown"},
      {"select ControlsTestUI/panel/choice 0\n", "the screen ControlsTestUI is not open"},
  };
  for (auto& c : cases) {
    TempDir data;
    auto r = Headless(data.path()).Script("wait 5.5\ntap HelpUI/bg\n" + c.script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(BackKeyTest, EscapeClosesDialogsPausesALevelAndLeavesTheHomeScreenAlone) { ExpectScriptPasses("back.script"); }

TEST(MusicTest, TheMusicPlaysFromLaunchAndTheSwitchStopsAndRestartsIt) {
  TempDir data;
  std::string script = ReadE2eScript("music.script");
  ASSERT_FALSE(script.empty());
  auto r = Headless(data.path()).Seed(1).Script(script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("before the asset catalogue is set up"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST(NameDialog, ScriptRefusesLongAndEmptyNamesMasksForbiddenWordsAndStoresTheRest) {
  ExpectScriptPasses("name.script");
}

}  // namespace

namespace {

// Nothing typed into the real-name form reaches standard output (the snapshots) or the log.
void ExpectNothingTypedShows(const testing_support::GameRun& r) {
  // A value newly typed by a verification script is covered only once it is listed here as well.
  for (const char* typed : {"张伟", "李娜", "1101011980010100", "110108200901010010"}) {
    EXPECT_EQ(r.out.find(typed), std::string::npos) << typed;
    EXPECT_EQ(r.err.find(typed), std::string::npos) << typed;
  }
}

TEST(Verification, AWrongNumberOrNameIsRefusedAndAnAdultGoesOnToTheGame) {
  ExpectNothingTypedShows(ExpectScriptPasses("verify.script", {"--verify"}));
}

TEST(Verification, AMinorOutsideThePlayTimeEndsTheGameAndMeetsTheMinorPanelNextTime) {
  TempDir data;
  auto r = ExpectScriptPasses("verify-minor.script", {"--verify", "--clock", "2026-12-23 10:00:00"}, &data);
  ExpectNothingTypedShows(r);
  ASSERT_FALSE(r.out.empty());
  auto last = nlohmann::json::parse(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1));
  EXPECT_EQ(last["prefs"]["verifyID"], 2);
  EXPECT_EQ(last["verify"]["panel"], "ageLow");
  // The next start shows the minor panel first; on a Saturday evening the minor plays on.
  auto again = Headless(data.path()).Verify().Clock("2026-12-26 20:30:00").Script(
                       "wait 0.2\nexpect /verify/panel \"ageLow\"\ntap VerifyUI/ageLow/btn\nexpect /verify null\n"
                       "wait 5.5\nexpect /screens/0/name \"PreviewUI\"\n");
  EXPECT_EQ(again.exitCode, 0) << again.err;
}

// Without the setting the loading screen verifies the player itself and opens no form.
TEST(Verification, OffByDefault) {
  TempDir data;
  auto r = Headless(data.path()).Script(
                   "wait 0.2\nexpect /verify null\nexpect /prefs/verifyID 1\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace

namespace {

TEST(CountryDialog, ScriptPicksCancelsReopensAndConfirmsAFlag) { ExpectScriptPasses("country.script"); }

}  // namespace

// The leaderboard through the runner: ties counted ahead of the player, the player's own row
// marked and named, the list scrolled to its hundredth row.
namespace {

// `count` robots at `level`, every other robot at 0 (the player, on level 1, is left alone).
void PutRobotsAbove(const std::string& dbFile, int count, int level) {
  ExecFile(dbFile, "UPDATE Robot SET LEVELS = CASE WHEN ID IN (SELECT ID FROM Robot WHERE ID != '10000100' ORDER BY ID "
                   "LIMIT " + std::to_string(count) + ") THEN " + std::to_string(level) +
                   " ELSE 0 END WHERE ID != '10000100';");
}

// Every robot at level 0 but four at level 1, the player's level: a tie group of five on top.
void TieThePlayerWithFourRobots(const std::string& dbFile) { PutRobotsAbove(dbFile, 4, 1); }

// The place and medal as the panel and the rows show them, for known places: ties count ahead
// of the player, the first three places wear their own medals and the fourth none.
TEST(Leaderboard, ThePanelAndTheRowsShowThePlaceAndItsMedal) {
  struct Case {
    const char* name;
    int robots, level;  // robots put at that level, the rest at 0; the player is on level 1
    int place;
    nlohmann::json medal;
  } cases[] = {
      {"alone at the top", 0, 1, 1, "rank1"},
      {"tied with one", 1, 1, 2, "rank2"},
      {"tied with two", 2, 1, 3, "rank3"},
      {"behind three", 3, 5, 4, nullptr},
      {"tied with four", 4, 1, 5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    ASSERT_EQ(Headless(data.path()).Seconds("0.1").Run().exitCode, 0);
    PutRobotsAbove(data.path() + "/Fernlock.db", c.robots, c.level);
    auto r = Headless(data.path()).Dump().Script(
                     "wait 5.5\ntap PreviewUI/btnRank\nwait 0.5\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rank = r.Snapshots().front()["rank"];
    EXPECT_EQ(rank["place"], c.place);
    EXPECT_EQ(rank["medal"], !c.medal.is_null());
    EXPECT_EQ(rank["medalPicture"], c.medal);
    const auto& rows = rank["rows"];
    ASSERT_GE(rows.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(rows[i]["rank"], i + 1) << i;
      EXPECT_EQ(rows[i]["medalPicture"], i < 3 ? nlohmann::json("rank" + std::to_string(i + 1)) : nlohmann::json()) << i;
    }
    // The player's row lies within its tie group, at the bottom of the places ahead of it.
    int mine = -1;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      if (rows[i]["mine"] == true) mine = i;
    EXPECT_GE(mine, 0);
    EXPECT_LT(mine, c.place);
  }
}

TEST(Leaderboard, TiesCountAheadThePlayersRowIsMarkedAndTheListScrollsToItsEnd) {
  TempDir data;
  auto first = Headless(data.path()).Seconds("0.1").Run();
  ASSERT_EQ(first.exitCode, 0) << first.err;
  TieThePlayerWithFourRobots(data.path() + "/Fernlock.db");

  auto r = Headless(data.path()).Seed(1).Dump().Script(ReadE2eScript("rank.script"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto dumps = r.Snapshots();
  ASSERT_GE(dumps.size(), 2u);
  const auto& top = dumps[0]["rank"]["rows"];
  ASSERT_GE(top.size(), 5u);
  int mine = 0;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(top[i]["level"], 1) << i;
    EXPECT_EQ(top[i]["medal"], i < 3) << i;
    if (top[i]["mine"] == true) {
      ++mine;
      EXPECT_EQ(top[i]["name"], "六个汉字名字");
      EXPECT_EQ(top[i]["country"], "flag (218)");
    }
  }
  EXPECT_EQ(mine, 1) << "the player's row lies within its tie group";
  EXPECT_EQ(top[5]["level"], 0);

  const auto& end = dumps.back();
  const auto& rows = end["rank"]["rows"];
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back()["rank"], 100);  // a hundred rows of the 101, the last one never listed
  ASSERT_FALSE(end["lists"].empty());
  EXPECT_EQ(end["lists"][0]["shown"][1], 99);
  EXPECT_EQ(end["lists"][0]["elements"], 100);
}


}  // namespace

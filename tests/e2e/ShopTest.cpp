// The outfit shop played from launch through the runner, each script on a data folder seeded by
// a first start and then given the gold, outfit and preferences it needs: buying, refusing,
// trying on and taking back, choosing a character, videos, and the level, login and fragment
// gates. Also a stored outfit that the catalogue does not hold.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/DataFolder.h"
#include "support/Headless.h"
#include "support/TestWorld.h"
#include "engine/platform/PrefStore.h"

using testing_support::Headless;
using testing_support::TempDir;

namespace {

std::string ScriptPath(const std::string& name) { return testing_support::E2eScript("shop/" + name + ".script"); }

// A first start writes the database and the preferences (and shows the help page once); then
// `sql` runs on the database and `prefs` are stored.
void Seed(const TempDir& data, const std::string& sql, const std::map<std::string, int>& prefs = {}) {
  auto first = Headless(data.path()).Seed(3).Seconds("7").Run();
  ASSERT_EQ(first.exitCode, 0) << first.err;
  testing_support::ExecFile(data.path() + "/Fernlock.db", sql);
  eng::PrefStore store(data.path() + "/prefs.json");
  for (auto& [key, value] : prefs) ASSERT_TRUE(store.SetInt(key, value));
}

TEST(ShopTest, ScriptsFromLaunch) {
  struct Case {
    std::string script, ads, sql;
    std::map<std::string, int> prefs;
  } cases[] = {
      {"gold_refused", "reward", "UPDATE Role SET GOLD = 150", {}},
      {"gold_bought", "reward", "UPDATE Role SET GOLD = 250", {}},
      {"tryon", "reward", "UPDATE Role SET GOLD = 0", {}},
      {"frog", "reward", "UPDATE Role SET SKIN = 2, HEAD = 3, FACE = 1", {}},
      {"video", "reward", "UPDATE Role SET GOLD = 0", {}},
      {"video_none", "none", "UPDATE Role SET GOLD = 0", {}},
      {"gates", "reward", "UPDATE Role SET GOLD = 0", {{"accumulateDay", 2}, {"fragment1", 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script + " with --ads " + c.ads);
    TempDir data;
    Seed(data, c.sql, c.prefs);
    auto r = Headless(data.path()).Seed(3).Ads(c.ads).ScriptFile(ScriptPath(c.script));
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
}

TEST(ShopTest, AnEntryBeyondTheListsEdgeTakesNoTapUntilScrolledIn) {
  TempDir data;
  Seed(data, "UPDATE Role SET GOLD = 0");
  const std::string open = "wait 6\ntap PreviewUI/btnDress\nwait 1\n";
  auto r = Headless(data.path()).Seed(3).Script(open + "tap DressMain/list/Viewport/Content/4\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Content/4: the control is covered by"), std::string::npos) << r.err;
  r = Headless(data.path()).Seed(3).Script(
              open + "scroll DressMain/list -900\nwait 1.5\ntap DressMain/list/Viewport/Content/4\n"
                     "expect /shop/selected 4\n# Back at the left end, the first entry again.\n"
                     "scroll DressMain/list 900\nwait 1.5\ntap DressMain/list/Viewport/Content/0\n"
                     "expect /shop/selected 0\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(ShopTest, AStoredOutfitBeyondTheCatalogueStartsAsTheDefault) {
  TempDir data;
  // Skin 7 of five, head piece 3 of the monkey.
  Seed(data, "UPDATE Role SET CHARAC = 2, SKIN = 7, HEAD = 3");
  auto r = Headless(data.path()).Seed(3).Script(
                   "wait 6\nexpect /role/template \"Monkey\"\nexpect /role/outfit/skin 0\n"
                   "expect /role/outfit/head 3\nexpect /storedOutfit/skin 7\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  size_t first = r.err.find("stored outfit: skin 7");
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("stored outfit", first + 1), std::string::npos) << "logged once";

  // An unknown character is the dog.
  Seed(data, "UPDATE Role SET CHARAC = 9, SKIN = 1");
  r = Headless(data.path()).Seed(3).Script(
              "wait 6\nexpect /role/template \"Dog\"\nexpect /role/outfit/skin 1\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace

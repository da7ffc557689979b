// What the player owns besides gold lives in the database, with the preference store as its
// mirror: a save made before that (fragments and bought outfits in prefs.json alone) is carried
// into the database at its first start, a damaged preference file then loses none of it, and a
// mirror that disagrees with the database is corrected from it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "support/DataFolder.h"
#include "support/Headless.h"
#include "support/TestWorld.h"
#include "engine/platform/PrefStore.h"

using testing_support::ExecFile;
using testing_support::Headless;
using testing_support::QueryFile;
using testing_support::TempDir;

namespace {

constexpr const char* kClock = "2026-03-01 12:00:00";

// The ledger's rows as "key|value".
std::vector<std::string> LedgerRows(const std::string& dir) {
  return QueryFile(dir + "/Fernlock.db", "SELECT ID, VALUE FROM Ledger ORDER BY ID");
}

std::vector<std::string> Rows(const std::map<std::string, int>& values) {
  std::vector<std::string> rows;
  for (auto& [key, value] : values) rows.push_back(key + "|" + std::to_string(value));
  return rows;
}

struct Start {
  nlohmann::json state;
  std::string log;
};

Start StartGame(const std::string& dir) {
  auto run = Headless(dir).Seconds("0.1").Dump().Clock(kClock).Run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return {run.First(), run.err};
}

// A save as the build before the ledger left it: the database without the table, and what was
// bought, unlocked and collected in the preference store only.
const std::map<std::string, int> kOldSave = {
    {"fragment1", 21},         {"drawTimes", 1},         {"dressStatehead1", 1},
    {"dressStateface2", 1},    {"dressStateskin2", 1},   {"dressStateneck3", 1},
    {"vedioStateskin2", 3},    {"vedioStateweaponR4", 1}};

void MakeOldSave(const TempDir& data) {
  auto first = Headless(data.path()).Seconds("7").Clock(kClock).Run();
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ExecFile(data.path() + "/Fernlock.db", "DROP TABLE IF EXISTS Ledger; UPDATE Role SET GOLD = 340");
  eng::PrefStore prefs(data.path() + "/prefs.json");
  for (auto& [key, value] : kOldSave) ASSERT_TRUE(prefs.SetInt(key, value));
}

}  // namespace

TEST(Ledger, AnOldSaveIsCarriedOverAndSurvivesADamagedPreferenceFile) {
  TempDir data;
  MakeOldSave(data);

  Start carried = StartGame(data.path());
  EXPECT_EQ(carried.state["fragments"], 21);
  EXPECT_EQ(LedgerRows(data.path()), Rows(kOldSave));
  EXPECT_NE(carried.log.find("carried into the database"), std::string::npos) << carried.log;
  // Once carried, a second start has nothing to carry or correct.
  Start again = StartGame(data.path());
  EXPECT_EQ(again.log.find("carried into the database"), std::string::npos) << again.log;
  EXPECT_EQ(again.log.find("disagreed"), std::string::npos) << again.log;

  // The preference file is damaged: it is set aside, and what was owned comes back from the
  // database, the gold with it.
  { std::ofstream(data.path() + "/prefs.json", std::ios::trunc) << "{\"format\": \"fernlock-pr"; }
  Start damaged = StartGame(data.path());
  EXPECT_EQ(damaged.state["fragments"], 21);
  EXPECT_EQ(damaged.state["gold"], 340);
  // (The day's bookkeeping went with the file: the start counts a new day and its three spins.)
  eng::PrefStore prefs(data.path() + "/prefs.json");
  for (auto& [key, value] : kOldSave) {
    if (key != "drawTimes") {
      EXPECT_EQ(prefs.GetInt(key), value) << key;
    }
  }
}

TEST(Ledger, AMirrorThatDisagreesIsCorrectedFromTheDatabaseAndLoggedOnce) {
  TempDir data;
  MakeOldSave(data);
  StartGame(data.path());
  {
    // As after a stop between a payment's commit and its preference save, or a file edited by hand.
    eng::PrefStore prefs(data.path() + "/prefs.json");
    prefs.SetInt("fragment1", 900);
    prefs.SetInt("dressStatehead1", 0);
    prefs.DeleteKey("vedioStateskin2");
  }
  Start corrected = StartGame(data.path());
  EXPECT_EQ(corrected.state["fragments"], 21);
  size_t at = corrected.log.find("disagreed with the database on 3 value(s)");
  EXPECT_NE(at, std::string::npos) << corrected.log;
  EXPECT_EQ(corrected.log.find("disagreed", at + 1), std::string::npos) << "logged once";
  eng::PrefStore prefs(data.path() + "/prefs.json");
  EXPECT_EQ(prefs.GetInt("dressStatehead1"), 1);
  EXPECT_EQ(prefs.GetInt("vedioStateskin2"), 3);
}

// Every payment of the game under kills and failed writes. For each flow (a won level's reward, a
// mission claimed, the wheel's free and video spins, the endless challenge's reward, an outfit
// bought with gold, the third video of a video unlock, an item unlocked by fragments) one data
// folder is prepared, and the flow is played from a copy of it again and again:
//
// - killed at each write, flush and rename it makes from the marker snapshot on (strace injects
//   SIGKILL into that system call), then started again — once also killed at the first flush of
//   that recovering start, then started for good. What the player owns must then be exactly what
//   it was before the payment, or exactly what the whole payment leaves: never the prize without
//   the spin it cost, the gold without the claim, the day's win or the item, nor the reverse.
//   When nothing was paid, playing the flow again pays it once.
// - given ENOSPC on the payment's first write and EIO on its first flush: nothing changes, the
//   player is told, and a restart finds it unpaid; and given a failure at any one of its saving
//   calls: the player is told exactly when the payment was not kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "support/DataFolder.h"
#include "support/Headless.h"
#include "support/TestWorld.h"
#include "engine/platform/PrefStore.h"

using testing_support::ExecFile;
using testing_support::Headless;
using testing_support::RunCommand;
using testing_support::SnapshotsIn;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* kClock = "2026-03-01 12:00:00";
// The calls that change the data folder: SQLite's writes, every flush, the preference store's
// rename and the log's truncation and removal. A preference save's write() into its new file
// changes nothing until the flush and rename that follow, and write() is left out: the game's
// threads wake each other through pipes with it, a different number of times in each run.
constexpr const char* kSaves = "pwrite64,fsync,fdatasync,rename,ftruncate,unlink";

// A flow: how its folder is prepared (a first start, then SQL, preferences and a script played on
// it) and the script that pays. The script's first "dump" marks where the payment begins; a
// second one comes just after the payment, while its notice would show.
struct Flow {
  std::string name, ads;
  bool firstStart = true;
  std::string sql;
  std::map<std::string, int> prefs;
  std::string prep, script;
  bool replayable = true;  // the script plays again from a folder the flow has not paid in
  // What plays again instead of the script, when the unpaid flow comes back as it was left (a
  // won endless run kept: its victory summary at the start).
  std::string replay;
};

void PrintTo(const Flow& f, std::ostream* os) { *os << f.name; }

const std::string kToShop = "wait 6\ntap PreviewUI/btnDress\nwait 1\n";
const std::string kToWheel = "wait 6\ntap PreviewUI/btnRoulette\nwait 0.5\n";
const std::string kToSkin = kToShop + "tap DressMain/btnDresses/btnSkin\ntap DressMain/list/Viewport/Content/2\n";

const Flow kFlows[] = {
    {"LevelReward", "reward", false, "", {}, "",
     "wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\ndrag-flag 0 2\n"
     "swipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 2.5\n"
     "dump\ntap SummaryUI/victory/reward\nwait 0.3\ndump\nwait 4\n",
     false},
    {"MissionClaim", "reward", true, "", {}, "",
     "wait 6\ntap PreviewUI/btnMission\nwait 0.5\ndump\ntap MissionUI/panel/list/Viewport/Content/0/btnClaim\n"
     "wait 0.3\ndump\nwait 1\n"},
    // Under "cancel" the video spin after the free one is given up and spends nothing.
    {"WheelFreeSpin", "cancel", true, "", {}, "",
     kToWheel + "dump\ntap Roulette/panel/wheel/btnStart\nwait 0.3\ndump\nwait 5.5\ntap Rewards/bg\n"
                "tap Roulette/panel/wheel/btnStart\nwait 4\n"},
    {"WheelVideoSpin", "reward", true, "", {}, kToWheel + "tap Roulette/panel/wheel/btnStart\nwait 5.1\n",
     kToWheel + "dump\ntap Roulette/panel/wheel/btnStart\nwait 3.3\ndump\nwait 5\n"},
    // The endless board is crossed on a path worked out from its tiles ("{path}").
    {"EndlessReward", "reward", true, "", {}, "",
     "wait 6\ntap PreviewUI/btnInfinite\nwait 3\n{path}wait 2.5\ndump\ntap SummaryUI/victory/reward\nwait 0.3\ndump\n"
     "wait 3\n",
     true, "wait 6\ntap PreviewUI/btnInfinite\nwait 2.5\ntap SummaryUI/victory/reward\nwait 3\n"},
    {"OutfitBoughtWithGold", "reward", true, "UPDATE Role SET GOLD = 250", {}, "",
     kToShop + "tap DressMain/list/Viewport/Content/1\ndump\ntap DressMain/btnWear\nwait 0.3\ndump\nwait 1\n"},
    {"OutfitThirdVideo", "reward", true, "", {},
     kToSkin + "tap DressMain/btnWear\nwait 6\ntap DressMain/btnWear\nwait 6\n",
     kToSkin + "dump\ntap DressMain/btnWear\nwait 3.3\ndump\nwait 3\n"},
    // Fragments are a threshold: the item unlocks, none are spent.
    {"OutfitByFragments", "reward", true, "", {{"fragment1", 20}}, "",
     kToShop + "scroll DressMain/list -900\nwait 1.5\ntap DressMain/list/Viewport/Content/4\ndump\n"
               "tap DressMain/btnWear\nwait 0.3\ndump\nwait 1\n"},
};

std::vector<std::string> Traced(const std::vector<std::string>& strace, const std::vector<std::string>& game) {
  // A traced process cannot be stopped by the leak checker of a sanitizer build: leave it out.
  std::vector<std::string> cmd = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace"};
  cmd.insert(cmd.end(), strace.begin(), strace.end());
  cmd.push_back(FERNLOCK_BINARY);
  cmd.insert(cmd.end(), game.begin(), game.end());
  return cmd;
}

Headless FlowRun(const Flow& f, const std::string& dataDir, const std::string& script) {
  return Headless(dataDir).Seed(5).Clock(kClock).Ads(f.ads).Option("--script", script);
}

struct Call {
  std::string name;
  int index;  // 1-based, counted per system call from the start of the process
};

// The saving calls made after the marker snapshot's write to standard output (the trace holds
// the saving calls and write()).
std::vector<Call> WritesAfterMarker(const std::string& traceFile) {
  std::ifstream in(traceFile);
  std::map<std::string, int> seen;
  std::vector<Call> calls;
  bool marked = false;
  for (std::string line; std::getline(in, line);) {
    size_t paren = line.find('(');
    if (paren == std::string::npos) continue;
    std::string name = line.substr(0, paren);
    int index = ++seen[name];
    if (name == "write") {
      if (line.rfind("write(1,", 0) == 0) marked = true;
      continue;
    }
    if (marked) calls.push_back({name, index});
  }
  return calls;
}

// The swipes that take the character from its start below the middle of the endless board to
// beyond its last row, around every bomb (the board of the snapshot `s`).
std::string EndlessPath(const nlohmann::json& s) {
  const auto& tiles = s["board"]["tiles"];
  const int rows = static_cast<int>(tiles.size()), cols = static_cast<int>(tiles[0].size());
  const int startCol = s["role"]["pos"][0];
  auto free = [&](int r, int c) {
    if (r == -1) return c == startCol;
    return r == rows || (r >= 0 && r < rows && c >= 0 && c < cols && tiles[r][c]["kind"] != "bomb");
  };
  const std::pair<const char*, std::pair<int, int>> moves[] = {
      {"up", {1, 0}}, {"left", {0, -1}}, {"right", {0, 1}}, {"down", {-1, 0}}};
  std::map<std::pair<int, int>, std::pair<std::pair<int, int>, std::string>> came;
  std::vector<std::pair<int, int>> queue = {{-1, startCol}};
  came[queue[0]] = {queue[0], ""};
  for (size_t i = 0; i < queue.size(); ++i) {
    auto [r, c] = queue[i];
    if (r == rows) {
      std::string script;
      for (std::pair<int, int> at = queue[i]; at != queue[0]; at = came[at].first)
        script = "swipe " + came[at].second + "\nwait 1\n" + script;
      return script;
    }
    for (auto& [name, d] : moves) {
      std::pair<int, int> next{r + d.first, c + d.second};
      if (!came.count(next) && free(next.first, next.second)) {
        came[next] = {queue[i], name};
        queue.push_back(next);
      }
    }
  }
  return "";
}

// What the player owns, as a start of the game on the folder shows it: gold, level, fragments,
// spins left, the missions claimed, the endless wins of the day and the outfit items unlocked or
// counted toward.
nlohmann::json Owned(const std::string& dataDir) {
  auto run = Headless(dataDir).Seconds("0.1").Dump().Clock(kClock).Run();
  if (run.exitCode != 0) return {{"start failed", run.err}};
  auto s = run.Snapshots().at(0);
  nlohmann::json claimed = nlohmann::json::array(), wins = 0;
  for (auto& m : s["missions"]) {
    claimed.push_back(m["claimed"]);
    if (m["index"] == 11) wins = m["progress"];
  }
  nlohmann::json outfits = nlohmann::json::object();
  eng::PrefStore prefs(dataDir + "/prefs.json");
  for (const std::string& key : prefs.Keys())
    if ((key.rfind("dressState", 0) == 0 || key.rfind("vedioState", 0) == 0) && prefs.GetInt(key) != 0)
      outfits[key] = prefs.GetInt(key);
  return {{"gold", s["gold"]},         {"level", s["level"]}, {"fragments", s["fragments"]},
          {"spins", s["prefs"]["drawTimes"]}, {"claimed", claimed}, {"wins", wins}, {"outfits", outfits}};
}

void CopyFolder(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  if (fs::exists(from)) fs::copy(from, to, fs::copy_options::recursive);
}

class PaymentFlow : public testing::TestWithParam<Flow> {
 protected:
  void SetUp() override {
    if (RunCommand({"strace", "-o", "/dev/null", "true"}).exitCode != 0) GTEST_SKIP() << "strace cannot trace here";
    const Flow& f = GetParam();
    prepared_ = work_.path() + "/prepared";
    fs::create_directories(prepared_);
    if (f.firstStart) {
      auto first = Headless(prepared_).Seed(3).Seconds("7").Clock(kClock).Run();
      ASSERT_EQ(first.exitCode, 0) << first.err;
    }
    if (!f.sql.empty()) ExecFile(prepared_ + "/Fernlock.db", f.sql);
    if (!f.prefs.empty()) {
      eng::PrefStore prefs(prepared_ + "/prefs.json");
      for (auto& [key, value] : f.prefs) ASSERT_TRUE(prefs.SetInt(key, value));
    }
    if (!f.prep.empty()) {
      auto prep = FlowRun(f, prepared_, work_.Write("prep.script", f.prep)).Run();
      ASSERT_EQ(prep.exitCode, 0) << prep.err;
    }
    std::string script = f.script;
    if (size_t at = script.find("{path}"); at != std::string::npos) {
      std::string probe = work_.path() + "/probe";
      CopyFolder(prepared_, probe);
      auto board = FlowRun(f, probe, work_.Write("probe.script", "wait 6\ntap PreviewUI/btnInfinite\nwait 3\ndump\n")).Run();
      ASSERT_EQ(board.exitCode, 0) << board.err;
      std::string path = EndlessPath(board.Snapshots().at(0));
      ASSERT_FALSE(path.empty()) << "no way across the endless board";
      script.replace(at, 6, path);
    }
    script_ = work_.Write("flow.script", script);
    // What it owns before, and after the flow played through once, traced.
    std::string probe = work_.path() + "/before";
    CopyFolder(prepared_, probe);
    before_ = Owned(probe);
    std::string reference = work_.path() + "/reference";
    CopyFolder(prepared_, reference);
    trace_ = work_.path() + "/trace.txt";
    auto ref = RunCommand(
        Traced({"-o", trace_, "-e", std::string("trace=write,") + kSaves}, FlowRun(f, reference, script_).args()));
    ASSERT_EQ(ref.exitCode, 0) << ref.err;
    after_ = Owned(reference);
    ASSERT_NE(before_, after_) << "the flow paid nothing";
  }

  // A fresh copy of the prepared folder.
  std::string Fresh(const std::string& name) {
    std::string dir = work_.path() + "/" + name;
    CopyFolder(prepared_, dir);
    return dir;
  }

  TempDir work_;
  std::string script_, prepared_, trace_;
  nlohmann::json before_, after_;
};

TEST_P(PaymentFlow, AKillAtAnyWritePaysOnceOrNotAtAll) {
  if (IsSkipped()) return;
  const Flow& f = GetParam();
  std::vector<Call> calls = WritesAfterMarker(trace_);
  ASSERT_GE(calls.size(), 2u) << "the payment made almost no writes";
  int paid = 0, unpaid = 0;
  for (const Call& c : calls) {
    for (bool killRecovery : {false, true}) {
      SCOPED_TRACE(c.name + " #" + std::to_string(c.index) + (killRecovery ? ", the recovering start killed too" : ""));
      std::string data = Fresh("kill");
      auto k = RunCommand(Traced({"-o", "/dev/null", "-e", "trace=" + c.name, "-e",
                                  "inject=" + c.name + ":signal=SIGKILL:when=" + std::to_string(c.index)},
                                 FlowRun(f, data, script_).args()));
      EXPECT_NE(k.exitCode, 0) << "the kill did not land";
      if (killRecovery)
        RunCommand(Traced({"-o", "/dev/null", "-e", "trace=fdatasync", "-e", "inject=fdatasync:signal=SIGKILL:when=1"},
                          Headless(data).Seconds("0.1").Clock(kClock).args()));
      nlohmann::json owned = Owned(data);
      if (owned == after_) {
        ++paid;
      } else if (owned == before_) {
        ++unpaid;
        if (!f.replayable) continue;
        // Not paid: playing the flow again pays it, once.
        auto again = FlowRun(f, data, f.replay.empty() ? script_ : work_.Write("replay.script", f.replay)).Run();
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(Owned(data), after_);
      } else {
        ADD_FAILURE() << "owned " << owned.dump() << "\nbefore " << before_.dump() << "\nafter  " << after_.dump();
      }
    }
  }
  // The kills fell on both sides of the one durable step.
  EXPECT_GT(paid, 0);
  EXPECT_GT(unpaid, 0);
}

TEST_P(PaymentFlow, AFullDiskOrAnIoErrorChangesNothingAndSaysSo) {
  if (IsSkipped()) return;
  const Flow& f = GetParam();
  std::vector<Call> calls = WritesAfterMarker(trace_);
  // The payment's first write into the database's log, and its first flush.
  struct Fault {
    std::string call, error;
  };
  for (const Fault& fault : {Fault{"pwrite64", "ENOSPC"}, Fault{"fdatasync", "EIO"}}) {
    SCOPED_TRACE(fault.error + " on " + fault.call);
    auto it = std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == fault.call; });
    ASSERT_NE(it, calls.end());
    std::string data = Fresh("fault");
    const std::vector<std::string> args = FlowRun(f, data, script_).Dump().args();
    auto run = RunCommand(Traced({"-o", "/dev/null", "-e", "trace=" + fault.call, "-e",
                                  "inject=" + fault.call + ":error=" + fault.error + ":when=" + std::to_string(it->index)},
                                 args));
    // A headless run whose saves failed says so (3), unless the script could not go on as
    // written after the refused payment (2).
    EXPECT_TRUE(run.exitCode == 3 || run.exitCode == 2) << run.exitCode << "\n" << run.err;
    auto shots = SnapshotsIn(run.out);
    ASSERT_GE(shots.size(), 2u) << run.err;
    // Just after the payment: nothing paid, and the notice.
    const nlohmann::json& during = shots[1];
    EXPECT_EQ(during["notice"], "保存失败，请检查存储空间");
    EXPECT_EQ(during["gold"], before_["gold"]);
    EXPECT_EQ(during["fragments"], before_["fragments"]);
    EXPECT_EQ(during["prefs"]["drawTimes"], before_["spins"]);
    // The next start finds it unpaid (or, after a flush that failed late, whole).
    nlohmann::json owned = Owned(data);
    EXPECT_EQ(owned, before_) << owned.dump();
  }
}

TEST_P(PaymentFlow, AFailedWriteAnywhereLeavesItPaidWholeOrNotAtAll) {
  if (IsSkipped()) return;
  const Flow& f = GetParam();
  for (const Call& c : WritesAfterMarker(trace_)) {
    bool flush = c.name == "fsync" || c.name == "fdatasync" || c.name == "unlink";
    std::string error = flush ? "EIO" : "ENOSPC";
    SCOPED_TRACE(error + " on " + c.name + " #" + std::to_string(c.index));
    std::string data = Fresh("fault");
    const std::vector<std::string> args = FlowRun(f, data, script_).Dump().args();
    auto run = RunCommand(Traced({"-o", "/dev/null", "-e", "trace=" + c.name, "-e",
                                  "inject=" + c.name + ":error=" + error + ":when=" + std::to_string(c.index)},
                                 args));
    bool told = false;
    for (const nlohmann::json& shot : SnapshotsIn(run.out)) told = told || shot["notice"] == "保存失败，请检查存储空间";
    // The player was told exactly when the payment was not kept; what was kept, a restart finds.
    EXPECT_EQ(Owned(data), told ? before_ : after_) << (told ? "told" : "not told") << "\n" << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Payments, PaymentFlow, testing::ValuesIn(kFlows),
                         [](const testing::TestParamInfo<Flow>& i) { return i.param.name; });

}  // namespace

// A won level's reward under kills: the game is killed at each write it makes from the moment the
// reward is tapped until the next level has begun (strace injects SIGKILL into that system call),
// and every next start must find either nothing paid on level 1 or the reward paid once on level
// 2: never the gold without the level, never the level without the gold.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/RunGame.h"
#include "support/TestWorld.h"

using testing_support::RunCommand;
using testing_support::RunGame;
using testing_support::TempDir;

namespace {

// Level 1 won up the middle, a marker snapshot, then the reward and the level change.
const char* kScript =
    "wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\ndrag-flag 0 2\n"
    "swipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 2.5\n"
    "dump\ntap SummaryUI/victory/reward\nwait 4\n";

std::vector<std::string> GameArgs(const std::string& dataDir, const std::string& script) {
  return {FERNLOCK_BINARY, "--headless", "--data-dir", dataDir, "--seed", "5", "--clock", "2026-03-01 12:00:00",
          "--script", script};
}

struct Call {
  std::string name;
  int index;  // 1-based, counted per system call from the start of the process
};

// The writing calls made after the marker snapshot's write to standard output.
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
    if (name == "write" && (line.rfind("write(1,", 0) == 0 || line.rfind("write(2,", 0) == 0)) {
      if (line.rfind("write(1,", 0) == 0) marked = true;
      continue;  // the snapshot and log lines are no saves
    }
    if (marked) calls.push_back({name, index});
  }
  return calls;
}

}  // namespace

TEST(RewardKill, AKillAtAnyWriteOfTheRewardPaysOnceOrNotAtAll) {
  if (RunCommand({"strace", "-o", "/dev/null", "true"}).exitCode != 0) GTEST_SKIP() << "strace cannot trace here";
  TempDir work;
  std::string script = work.Write("reward.script", kScript);
  const std::string traced = "pwrite64,write,fsync,fdatasync,rename";

  // One clean run shows which calls the reward makes.
  std::string trace = work.path() + "/trace.txt";
  // A traced process cannot be stopped by the leak checker of a sanitizer build: leave it out.
  std::vector<std::string> reference = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-o", trace, "-e", "trace=" + traced};
  for (auto& a : GameArgs(work.path() + "/reference", script)) reference.push_back(a);
  auto ref = RunCommand(reference);
  ASSERT_EQ(ref.exitCode, 0) << ref.err;
  std::vector<Call> calls = WritesAfterMarker(trace);
  ASSERT_GE(calls.size(), 4u) << "the reward made almost no writes";

  int paid = 0, unpaid = 0;
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name + " #" + std::to_string(c.index));
    std::string data = work.path() + "/kill-" + c.name + "-" + std::to_string(c.index);
    std::vector<std::string> killed = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-o", "/dev/null", "-e", "trace=" + c.name,
                                       "-e", "inject=" + c.name + ":signal=SIGKILL:when=" + std::to_string(c.index)};
    for (auto& a : GameArgs(data, script)) killed.push_back(a);
    auto k = RunCommand(killed);
    EXPECT_NE(k.exitCode, 0) << "the kill did not land";

    auto after = RunGame({"--headless", "--data-dir", data, "--seconds", "0.1", "--dump-state", "-",
                          "--clock", "2026-03-01 12:00:00"});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    auto s = nlohmann::json::parse(after.out.substr(0, after.out.find('\n')));
    int gold = s["gold"], level = s["level"];
    if (gold == 0 && level == 1)
      ++unpaid;
    else if (gold == 50 && level == 2)
      ++paid;
    else
      ADD_FAILURE() << "gold " << gold << " on level " << level;
  }
  // The kills fell on both sides of the one durable step.
  EXPECT_GT(paid, 0);
  EXPECT_GT(unpaid, 0);
}

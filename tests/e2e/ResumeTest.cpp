// A level in progress survives the game being killed (SIGKILL, as a phone's system ends a
// background app): the next start offers to go on, and its start tap puts the character, the
// flags and the walked tiles back exactly; a death comes back as its defeat summary, an arrival as
// its victory summary paid once; an endless run only on its own day; and an attempt ended by
// going home or restarting leaves nothing to go on with.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/DataFolder.h"
#include "support/Headless.h"
#include "support/RunGame.h"
#include "support/TestWorld.h"

using testing_support::ExecFile;
using testing_support::GameRun;
using testing_support::RunCommand;
using testing_support::Headless;
using testing_support::SnapshotsIn;
using testing_support::TempDir;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kClock = "2026-03-01 12:00:00";
// Level 1 is 5 rows of 3 columns with bombs at row 0 column 2 and row 3 column 2; the character
// starts below column 1 with one flag.
const std::string kToLevel1 = "wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\n";
const std::string kStart = "wait 6\n";

Headless Game(const std::string& dataDir, const char* clock) {
  Headless h(dataDir);
  h.Seed(3).Clock(clock).Dump();
  return h;
}

// Runs the game with `script` and kills it (SIGKILL) the moment it has written its first
// snapshot; the script goes on waiting after its "dump", so the game is killed mid-play. A
// headless game runs many frames before the kill lands: a script whose game would still change
// pauses it (the settings screen stops game time) right after its dump.
GameRun RunAndKill(const std::vector<std::string>& args, const std::string& script) {
  TempDir io;
  std::string in = io.Write("stdin.txt", script + "wait 1000\n"), err = io.path() + "/err.txt";
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    FILE* fi = std::fopen(in.c_str(), "r");
    FILE* fe = std::fopen(err.c_str(), "w");
    dup2(fileno(fi), 0);
    dup2(pipeFd[1], 1);
    dup2(fileno(fe), 2);
    close(pipeFd[0]);
    std::vector<std::string> copy = {FERNLOCK_BINARY};
    copy.insert(copy.end(), args.begin(), args.end());
    copy.insert(copy.end(), {"--script", "-"});
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFd[1]);
  GameRun r;
  char buf[4096];
  for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) {
    r.out.append(buf, static_cast<size_t>(n));
    if (r.out.find("}\n") != std::string::npos) {
      kill(pid, SIGKILL);
      break;
    }
  }
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::FILE* fe = std::fopen(err.c_str(), "r");
  for (int c; fe && (c = std::fgetc(fe)) != EOF;) r.err += static_cast<char>(c);
  if (fe) std::fclose(fe);
  return r;
}

// Plays `script` and kills the game after its dump: the snapshot it wrote just before.
json PlayAndKill(const std::string& dataDir, const std::string& script, const char* clock = kClock) {
  GameRun k = RunAndKill(Game(dataDir, clock).args(), script);
  EXPECT_EQ(k.exitCode, 128 + SIGKILL) << k.err;
  auto shots = SnapshotsIn(k.out);
  EXPECT_EQ(shots.size(), 1u) << k.err;
  return shots.empty() ? json() : shots[0];
}

// Starts the game again on the folder and plays `script`; its snapshots.
std::vector<json> Start(const std::string& dataDir, const std::string& script, const char* clock = kClock,
                        std::string* err = nullptr) {
  auto r = Game(dataDir, clock).Script(script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  if (err) *err = r.err;
  return r.Snapshots();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The level in progress as the data folder keeps it; null without one.
json StoredRunIn(const std::string& dataDir) {
  auto rows = testing_support::QueryFile(dataDir + "/Fernlock.db", "SELECT STATE FROM Run");
  return rows.empty() ? json() : json::parse(rows[0]);
}

// Kills a game at each flush it makes (strace injects SIGKILL into the n-th fdatasync), each time
// on a fresh copy of a prepared data folder, while it plays `script`.
class FlushKills {
 public:
  FlushKills(TempDir& work, const std::string& prepared, const std::string& script, const char* clock)
      : work_(work), prepared_(prepared), script_(work.Write("play.script", script)), clock_(clock) {}

  static bool Possible() { return RunCommand({"strace", "-o", "/dev/null", "true"}).exitCode == 0; }

  // The flushes of the whole script played without a kill.
  int Flushes() {
    const std::string trace = work_.path() + "/trace.txt";
    EXPECT_EQ(Traced(Fresh("reference"), {"-o", trace, "-e", "trace=fdatasync"}).exitCode, 0);
    int flushes = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) flushes += line.rfind("fdatasync(", 0) == 0;
    return flushes;
  }
  // Kills the game at each flush of its script (more than `atLeast` of them), and lets it play
  // through once; each time starts it again and plays `rest` of the run kept (null when none)
  // after the start, and `check` reads that start's last snapshot.
  void PlayOnAfterEach(int atLeast, const std::function<std::string(const json&)>& rest,
                       const std::function<void(const json&)>& check) {
    const int flushes = Flushes();
    ASSERT_GT(flushes, atLeast);
    for (int n = 1; n <= flushes + 1; ++n) {
      SCOPED_TRACE("killed at flush #" + std::to_string(n));
      std::string data = KillAt(n, flushes);
      auto shots = Start(data, kStart + rest(StoredRunIn(data)) + "dump\n", clock_);
      ASSERT_FALSE(shots.empty());
      check(shots.back());
    }
  }
  // The data folder of a game killed at its n-th flush (one past the last: played through).
  std::string KillAt(int n, int flushes) {
    std::string data = Fresh("kill" + std::to_string(n));
    auto k = Traced(data, {"-o", "/dev/null", "-e", "trace=fdatasync", "-e",
                           "inject=fdatasync:signal=SIGKILL:when=" + std::to_string(n)});
    EXPECT_EQ(k.exitCode == 0, n > flushes) << k.err;
    return data;
  }

 private:
  std::string Fresh(const std::string& name) {
    std::string dir = work_.path() + "/" + name;
    fs::copy(prepared_, dir, fs::copy_options::recursive);
    return dir;
  }
  GameRun Traced(const std::string& dataDir, const std::vector<std::string>& strace) {
    std::vector<std::string> cmd = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace"};
    cmd.insert(cmd.end(), strace.begin(), strace.end());
    cmd.push_back(FERNLOCK_BINARY);
    Headless game = Game(dataDir, clock_);
    game.Option("--script", script_);
    cmd.insert(cmd.end(), game.args().begin(), game.args().end());
    return RunCommand(cmd);
  }

  TempDir& work_;
  std::string prepared_, script_;
  const char* clock_;
};

// A data folder past the first start and its help page, in `work`, with `sql` run on its
// database (to give the day's missions other targets).
std::string Prepared(TempDir& work, const char* clock, const std::string& sql = "") {
  const std::string prepared = work.path() + "/prepared";
  EXPECT_EQ(Game(prepared, clock).Seconds("7").Run().exitCode, 0);
  if (!sql.empty()) ExecFile(prepared + "/Fernlock.db", sql);
  return prepared;
}

}  // namespace

TEST(Resume, ThreeStepsAndAFlagComeBackAfterAKill) {
  TempDir data;
  json before = PlayAndKill(data.path(), kToLevel1 +
                                             "drag-flag 0 2\nswipe up\nwait 1\nswipe left\nwait 1\nswipe up\nwait 1\n"
                                             "dump\n");
  ASSERT_EQ(before["role"]["pos"], json::parse("[0, 1]"));
  auto shots = Start(data.path(), kStart + "expect /home/prompt \"继续第 1 关\"\ndump\ntap PreviewUI/bg\nwait 1\ndump\n"
                                            // The level plays on from there to its goal, and pays once.
                                            "swipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 2.5\n"
                                            "expect /screens/1/name SummaryUI\ntap SummaryUI/victory/reward\nwait 3\n"
                                            "expect /level 2\nexpect /gold 50\nexpect /storedRun null\n");
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[0]["storedRun"]["role"], json::parse("[0, 1]"));
  const json& after = shots[1];
  auto names = [](const json& s) {
    std::vector<std::string> n;
    for (const json& e : s["screens"]) n.push_back(e["name"]);
    return n;
  };
  EXPECT_EQ(names(after), names(before));
  EXPECT_EQ(after["role"]["pos"], before["role"]["pos"]);
  EXPECT_EQ(after["role"]["flags"], 0);
  EXPECT_EQ(after["role"]["alive"], true);
  // Every tile as it was: walked, flagged, the digits shown.
  EXPECT_EQ(after["board"], before["board"]);
  // The camera on the play view behind the character, at the height play keeps it at (that of
  // the start line), though the character stands on a walked tile.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(after["camera"]["pos"][i].get<double>(), before["camera"]["pos"][i].get<double>(), 0.01) << i;
    EXPECT_NEAR(after["camera"]["rot"][i].get<double>(), before["camera"]["rot"][i].get<double>(), 0.01) << i;
  }
  // Paid and moved on: nothing is left to go on with.
  EXPECT_EQ(Start(data.path(), kStart + "expect /home/prompt 点击屏幕开始\nexpect /level 2\n").size(), 1u);
}

// Killed at any moment between the bomb and its summary: the next start shows that summary,
// never a live character, and the death is counted once.
TEST(Resume, AKillDuringTheExplosionComesBackAsTheDefeat) {
  for (const char* after : {"0.8", "1.5", "2.2"}) {
    SCOPED_TRACE(std::string("killed ") + after + " s after the step onto the bomb began");
    TempDir data;
    json before = PlayAndKill(data.path(), kToLevel1 + "drag-flag 0 0\nswipe right\nwait 1\nswipe up\nwait " + after +
                                               "\ndump\n");
    ASSERT_EQ(before["role"]["alive"], false);
    auto shots = Start(data.path(), kStart +
                                        "expect /home/prompt \"继续第 1 关\"\ntap PreviewUI/bg\nwait 0.5\ndump\n"
                                        "tap SummaryUI/defeat/restart\nwait 0.5\ndump\n");
    ASSERT_GE(shots.size(), 2u);
    const json& summary = shots[0];
    EXPECT_EQ(summary["screens"][1]["name"], "SummaryUI");
    EXPECT_EQ(summary["role"]["alive"], false);
    EXPECT_EQ(summary["role"]["pos"], json::parse("[2, 0]"));
    EXPECT_EQ(summary["board"]["tiles"][0][0]["flagged"], true);
    EXPECT_EQ(summary["missions"][10]["progress"], 1);
    // Restarted from the summary: the level from its start, and nothing kept.
    const json& again = shots[1];
    EXPECT_EQ(again["role"]["alive"], true);
    EXPECT_EQ(again["role"]["pos"], json::parse("[1, -1]"));
    EXPECT_EQ(again["role"]["flags"], 1);
    EXPECT_EQ(again["storedRun"], nullptr);
  }
}

// Killed after the goal line was reached, before the reward: the victory summary, paid once.
// Killed before the victory summary opened, or after it had counted the passed level
// (mission3): either way the level is paid once and counted once.
TEST(Resume, AnArrivalComesBackAsTheVictoryAndIsPaidOnce) {
  for (const char* afterArrival : {"wait 1\n", "wait 2.5\nexpect /screens/1/name SummaryUI\n"}) {
    SCOPED_TRACE(afterArrival);
    TempDir data;
    json before = PlayAndKill(data.path(), kToLevel1 +
                                               "drag-flag 0 2\nswipe up\nwait 1\nswipe up\nwait 1\nswipe up\nwait 1\n"
                                               "swipe up\nwait 1\nswipe up\nwait 1\nswipe up\n" +
                                               afterArrival + "dump\n");
    ASSERT_EQ(before["role"]["pos"], json::parse("[1, 5]"));
    Start(data.path(), kStart + "tap PreviewUI/bg\nwait 0.5\nexpect /screens/1/name SummaryUI\n"
                                "expect /role/alive false\nexpect /missions/3/progress 1\n"
                                "tap SummaryUI/victory/reward\nwait 3\nexpect /gold 50\n"
                                "expect /level 2\nexpect /storedRun null\n");
    Start(data.path(),
          kStart + "expect /home/prompt 点击屏幕开始\nexpect /gold 50\nexpect /level 2\nexpect /missions/3/progress 1\n");
  }
}

// The endless challenge goes on the same day; after midnight its run is gone with the day.
TEST(Resume, AnEndlessRunComesBackOnlyOnItsDay) {
  TempDir played;
  // Played hours before midnight: the game runs on at full speed between its dump and the kill,
  // and on a loaded machine that can be minutes of its clock.
  json before = PlayAndKill(played.path(), "wait 6\ntap HelpUI/bg\ntap PreviewUI/btnInfinite\nwait 1.5\nswipe up\nwait 1\ndump\n",
                            "2026-03-01 20:00:00");
  ASSERT_EQ(before["board"]["endless"], true);
  struct Case {
    const char* clock;
    bool resumes;
  } cases[] = {{"2026-03-01 23:58:40", true}, {"2026-03-02 00:00:20", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    TempDir data;
    fs::copy(played.path(), data.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto shots = Start(data.path(),
                       kStart + std::string("expect /home/prompt ") + (c.resumes ? "继续无尽挑战" : "点击屏幕开始") +
                           "\ntap PreviewUI/bg\nwait 1.5\ndump\n",
                       c.clock);
    ASSERT_GE(shots.size(), 1u);
    EXPECT_EQ(shots[0]["board"]["endless"], c.resumes);
    if (c.resumes) {
      EXPECT_EQ(shots[0]["role"]["pos"], before["role"]["pos"]);
      EXPECT_EQ(shots[0]["role"]["flags"], 3);
      EXPECT_EQ(shots[0]["board"], before["board"]);
    } else {
      EXPECT_EQ(shots[0]["role"]["pos"], json::parse("[1, -1]"));
    }
  }
}

// Going home or restarting ends the attempt: the next start begins the level afresh.
TEST(Resume, HomeAndRestartLeaveNothingToGoOnWith) {
  const std::string played = kToLevel1 + "swipe up\nwait 1\n";
  const char* ends[] = {"tap MainUI/btnPause\ntap SettingMain/bg/controls/btnHome\nwait 1\n",
                        "tap MainUI/btnPause\ntap SettingMain/bg/controls/btnRestart\nwait 1\n"};
  for (const char* end : ends) {
    SCOPED_TRACE(end);
    TempDir data;
    PlayAndKill(data.path(), played + "expect /storedRun/role [1, 0]\n" + end + "expect /storedRun null\ndump\n");
    Start(data.path(), kStart + "expect /home/prompt 点击屏幕开始\ntap PreviewUI/bg\nwait 1\nexpect /role/pos [1, -1]\n");
  }
}

// A kept run that the content no longer fits (the level's tiles changed), or that cannot be read
// at all, is dropped with one line, and the level starts afresh.
TEST(Resume, AKeptRunThatNoLongerFitsIsDroppedWithOneLine) {
  struct Case {
    const char* name;
    const char* sql;
    const char* line;
  } cases[] = {
      {"tiles changed", "UPDATE Run SET STATE = replace(STATE, '\"layout\":\"..*', '\"layout\":\"***')", "no longer fits"},
      {"unreadable", "UPDATE Run SET STATE = 'not a run'", "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    PlayAndKill(data.path(), kToLevel1 + "swipe up\nwait 1\ndump\n");
    ExecFile(data.path() + "/Fernlock.db", c.sql);
    std::string err;
    Start(data.path(), kStart + "expect /home/prompt 点击屏幕开始\nexpect /storedRun null\ntap PreviewUI/bg\nwait 1\n"
                                "expect /role/pos [1, -1]\n",
          kClock, &err);
    EXPECT_EQ(Count(err, c.line), 1) << err;
  }
}


// Killed at every flush the game makes while a level is played to its bomb, then started again
// and the start tapped: what comes back never goes backwards as the kill comes later, and once
// the bomb is kept the character never comes back alive.
TEST(Resume, AKillAtAnyFlushNeverLosesAKeptStepNorRevivesTheDead) {
  if (!FlushKills::Possible()) GTEST_SKIP() << "strace cannot trace here";
  TempDir work;
  FlushKills kills(work, Prepared(work, kClock),
                   "wait 6\ntap PreviewUI/bg\nwait 1\ndrag-flag 0 0\nswipe right\nwait 1\nswipe up\nwait 3\n", kClock);
  const int flushes = kills.Flushes();
  ASSERT_GT(flushes, 3);
  // How far the attempt that comes back had got: 0 nothing kept, 1 the flag, 2 the step along
  // the start line, 3 the bomb.
  int last = 0;
  for (int n = 1; n <= flushes + 1; ++n) {
    SCOPED_TRACE("killed at flush #" + std::to_string(n));
    std::string data = kills.KillAt(n, flushes);
    auto shots = Start(data, kStart + "tap PreviewUI/bg\nwait 0.5\ndump\n");
    ASSERT_FALSE(shots.empty());
    const json& s = shots[0];
    const json& role = s["role"];
    int got = !role["alive"].get<bool>()                      ? 3
              : role["pos"] == json::parse("[2, -1]")         ? 2
              : s["board"]["tiles"][0][0]["flagged"] == true ? 1
                                                              : 0;
    if (got == 3) {
      EXPECT_EQ(s["screens"][1]["name"], "SummaryUI");
      EXPECT_EQ(role["pos"], json::parse("[2, 0]"));
    } else {
      EXPECT_EQ(role["pos"], got == 2 ? json::parse("[2, -1]") : json::parse("[1, -1]"));
    }
    EXPECT_GE(got, last) << "a later kill came back with less";
    last = got;
  }
  EXPECT_EQ(last, 3);  // played through, the bomb is kept
}

// Killed at every flush while a flag is planted on a bomb and the level is played on to the other
// bomb, then played on from what came back to the same death: the flag, the flag on a bomb and
// the death are each counted once for the day's missions, however the kill fell.
TEST(Resume, AKillAtAnyFlushCountsTheFlagAndTheDeathOnce) {
  if (!FlushKills::Possible()) GTEST_SKIP() << "strace cannot trace here";
  TempDir work;
  // Three deaths to reach the bombs mission: a death counted twice shows.
  const std::string prepared = Prepared(work, kClock, "UPDATE Mission SET RANDOMNUM = 1 WHERE ID = 10");
  // The flag on the bomb at row 0 column 2, up the middle to row 2, right, and up onto the bomb at
  // row 3 column 2.
  const std::vector<std::string> path = {"[1,-1]", "[1,0]", "[1,1]", "[1,2]", "[2,2]", "[2,3]"};
  const std::vector<std::string> moves = {"swipe up", "swipe up", "swipe up", "swipe right", "swipe up"};
  auto movesFrom = [&](const std::string& at) {
    std::string script;
    for (auto i = std::find(path.begin(), path.end(), at) - path.begin(); i < std::ssize(moves); ++i)
      script += moves[static_cast<size_t>(i)] + "\nwait 1\n";
    return script + "wait 2\n";
  };
  FlushKills kills(work, prepared, "wait 6\ntap PreviewUI/bg\nwait 1\ndrag-flag 0 2\n" + movesFrom("[1,-1]"), kClock);
  kills.PlayOnAfterEach(
      5,
      [&](const json& kept) {
        if (kept.is_null()) return "tap PreviewUI/bg\nwait 0.5\ndrag-flag 0 2\n" + movesFrom("[1,-1]");
        bool flagged = std::stoi(kept["tiles"].get<std::string>().substr(2, 1), nullptr, 16) & 2;
        return "tap PreviewUI/bg\nwait 0.5\n" + std::string(flagged ? "" : "drag-flag 0 2\n") + movesFrom(kept["role"].dump());
      },
      [](const json& s) {
        EXPECT_EQ(s["role"]["alive"], false);
        EXPECT_EQ(s["role"]["pos"], json::parse("[2, 3]"));
        EXPECT_EQ(s["missions"][5]["progress"], 1) << "flags planted";
        EXPECT_EQ(s["missions"][8]["progress"], 1) << "flags on a bomb";
        EXPECT_EQ(s["missions"][10]["progress"], 1) << "bombs stepped on";
      });
}

// Killed at every flush while an endless run dies and is continued (the video's "继续"), then
// played on from what came back to the same point: the death and the lost challenge are each
// counted once.
TEST(Resume, AKillAtAnyFlushCountsAContinuedEndlessDeathOnce) {
  if (!FlushKills::Possible()) GTEST_SKIP() << "strace cannot trace here";
  const char* clock = "2026-03-01 15:00:00";
  TempDir work;
  // Targets above one: a count made twice shows.
  const std::string prepared = Prepared(work, clock, "UPDATE Mission SET RANDOMNUM = 1 WHERE ID IN (9, 10)");
  // Seed 3 on this folder: the third step up from the start (column 10) lands on the bomb at row 2.
  auto ups = [](int from) {
    std::string moves;
    for (int row = from; row < 2; ++row) moves += "swipe up\nwait 1\n";
    return moves + "wait 2\n";
  };
  const std::string goOn = "tap SummaryUI/defeat/jump\nwait 4\n";
  FlushKills kills(work, prepared, "wait 6\ntap PreviewUI/btnInfinite\nwait 1.5\n" + ups(-1) + goOn, clock);
  kills.PlayOnAfterEach(
      3,
      [&](const json& kept) {
        if (kept.is_null()) return "tap PreviewUI/btnInfinite\nwait 1.5\n" + ups(-1) + goOn;
        if (kept["outcome"] == 1) return "tap PreviewUI/bg\nwait 0.5\n" + goOn;
        if (kept["tiles"].get<std::string>().find_first_of("89abcdef") == std::string::npos)
          return "tap PreviewUI/bg\nwait 1.5\n" + ups(kept["role"][1].get<int>()) + goOn;
        return std::string("tap PreviewUI/bg\nwait 1.5\n");  // continued already: its death tile is kept
      },
      [](const json& s) {
        EXPECT_EQ(s["role"]["alive"], true);
        EXPECT_EQ(s["role"]["pos"], json::parse("[10, -1]"));
        EXPECT_EQ(s["missions"][9]["progress"], 1) << "endless challenges lost";
        EXPECT_EQ(s["missions"][10]["progress"], 1) << "bombs stepped on";
      });
}

// Killed at every flush while the show-bombs power-up is paid for with a video and a step is
// taken under it, then played on from what came back: the power-up is counted once (mission7).
TEST(Resume, AKillAtAnyFlushCountsTheBombsShownOnce) {
  if (!FlushKills::Possible()) GTEST_SKIP() << "strace cannot trace here";
  TempDir work;
  const std::string prepared = Prepared(work, kClock, "UPDATE Mission SET RANDOMNUM = 1 WHERE ID = 7");  // two uses
  const std::string show = "tap MainUI/btnShowBomb\nwait 4\n", step = "swipe up\nwait 1\n";
  FlushKills kills(work, prepared, "wait 6\ntap PreviewUI/bg\nwait 1\n" + show + step, kClock);
  kills.PlayOnAfterEach(
      2,
      // A kept run holds the power-up's countdown, or the step taken after it.
      [&](const json& kept) {
        return "tap PreviewUI/bg\nwait 1\n" +
               (kept.is_null() ? show + step : kept["role"] == json::parse("[1, -1]") ? step : "");
      },
      [](const json& s) {
        EXPECT_EQ(s["role"]["pos"], json::parse("[1, 0]"));
        EXPECT_EQ(s["board"]["showBombs"], true);
        EXPECT_EQ(s["missions"][7]["progress"], 1) << "show-bombs used";
      });
}

// A flag planted while the character is stepping is kept at once, with the character on the
// cell the step left (the step is kept once it is over): a kill then brings back the flag, and
// never a step onto a tile that was not reached.
TEST(Resume, AFlagPlantedMidStepKeepsTheCellTheStepLeft) {
  TempDir data;
  auto r = Game(data.path(), kClock)
               .Script(kToLevel1 + "swipe up\ndrag-flag 0 0\nexpect /role/stepping true\nexpect /storedRun/role [1, -1]\n"
                                   "expect /storedRun/flagsLeft 0\nwait 1\nexpect /storedRun/role [1, 0]\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The show-bombs power-up paid for with a video goes on for the seconds it had left, and is not
// counted again.
TEST(Resume, BombsShownGoOnForTheSecondsTheyHadLeft) {
  TempDir data;
  json before = PlayAndKill(data.path(), kToLevel1 + "tap MainUI/btnShowBomb\nwait 3.1\nswipe up\nwait 1\ndump\n"
                                                     "tap MainUI/btnPause\n");
  ASSERT_EQ(before["board"]["showBombs"], true);
  auto shots = Start(data.path(), kStart + "tap PreviewUI/bg\nwait 0.5\ndump\nwait 10\ndump\n");
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[0]["board"]["showBombs"], true);
  EXPECT_NE(shots[0]["hud"]["showBomb"]["countdown"], nullptr);
  EXPECT_EQ(shots[0]["hud"]["showBomb"]["interactable"], false);
  EXPECT_EQ(shots[0]["missions"][7]["progress"], 1);
  EXPECT_EQ(shots[1]["board"]["showBombs"], false);
  EXPECT_EQ(shots[1]["hud"]["showBomb"]["interactable"], true);
}

// An endless run continued after a death (the video's "继续") is kept with its walked tiles and the
// tile it died on, which stays marked across a resume.
TEST(Resume, AContinuedEndlessRunKeepsItsDeathTile) {
  const char* clock = "2026-03-01 15:00:00";
  TempDir data;
  // Seed 3: the second step up from the start (column 10) lands on the bomb at row 1.
  json before = PlayAndKill(data.path(),
                            "wait 6\ntap HelpUI/bg\ntap PreviewUI/btnInfinite\nwait 1.5\nswipe up\nwait 1\nswipe up\n"
                            "wait 3\ntap SummaryUI/defeat/jump\nwait 4\ndump\n",
                            clock);
  ASSERT_EQ(before["role"]["pos"], json::parse("[10, -1]"));
  ASSERT_EQ(before["role"]["alive"], true);
  auto deathTile = [&data] {
    json kept = StoredRunIn(data.path());
    return kept.is_null() ? std::string("no run") : kept["tiles"].get<std::string>().substr(1 * 20 + 10, 1);
  };
  EXPECT_EQ(deathTile(), "9");  // walked, and died on
  json after = PlayAndKill(data.path(), kStart + "tap PreviewUI/bg\nwait 1.5\ndump\nswipe right\nwait 1\ndump\n", clock);
  EXPECT_EQ(after["board"]["endless"], true);
  EXPECT_EQ(after["board"]["tiles"], before["board"]["tiles"]);
  EXPECT_EQ(deathTile(), "9");
}

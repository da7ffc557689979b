// The headless runner as the end-to-end tests drive it: the argument list built option by option
// on one data folder, the run, and the snapshots it printed.
//
//   auto r = Headless(data.path()).Seed(3).Dump().Script("wait 6\ntap HelpUI/bg\n");
//   ASSERT_EQ(r.exitCode, 0) << r.err;
//   EXPECT_EQ(r.First()["level"], 1);
//
// Every run is `fernlock --headless --data-dir DIR` followed by the options asked for, in the order
// they were asked for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunGame.h"

namespace testing_support {

// What a headless run printed and how it ended, with its snapshots read.
struct HeadlessRun : GameRun {
  // One snapshot for each line of standard output that holds a JSON object (`--dump-state -`
  // prints one a line).
  std::vector<nlohmann::json> Snapshots() const;
  // The first of them; throws when there is none.
  nlohmann::json First() const;
};

// The snapshots in `out`, as HeadlessRun::Snapshots reads them.
std::vector<nlohmann::json> SnapshotsIn(const std::string& out);

class Headless {
 public:
  explicit Headless(const std::string& dataDir);

  Headless& Seed(uint64_t seed) { return Option("--seed", std::to_string(seed)); }
  Headless& Seed(const std::string& seed) { return Option("--seed", seed); }
  Headless& Clock(const std::string& clock) { return Option("--clock", clock); }  // "YYYY-MM-DD HH:MM:SS"
  Headless& Seconds(const std::string& seconds) { return Option("--seconds", seconds); }
  Headless& Ads(const std::string& mode) { return Option("--ads", mode); }
  Headless& Share(const std::string& answer) { return Option("--share", answer); }
  Headless& Consent(const std::string& answer) { return Option("--consent", answer); }
  Headless& Assets(const std::string& dir) { return Option("--assets", dir); }
  Headless& Verify() { return Arg("--verify"); }
  // `--dump-state -`: a snapshot at each `dump` and at the end, one a line on standard output.
  Headless& Dump() { return Option("--dump-state", "-"); }
  Headless& Option(const std::string& name, const std::string& value);
  Headless& Arg(const std::string& arg);
  Headless& Args(const std::vector<std::string>& args);

  // The whole argument list, for a run under another program (strace, env).
  const std::vector<std::string>& args() const { return args_; }

  // Runs with the arguments as they stand; `input` goes to standard input (for a `--script -`
  // among them).
  HeadlessRun Run(const std::string& input = "") const;
  // Runs with `script` on standard input (`--script -`).
  HeadlessRun Script(const std::string& script) const;
  // Runs with the script file at `path` (`--script PATH`).
  HeadlessRun ScriptFile(const std::string& path) const;

 private:
  std::vector<std::string> args_;
};

// The path of a script kept beside the end-to-end tests: `rel` below tests/e2e, as
// "play/win.script".
std::string E2eScript(const std::string& rel);
// The text of that script; empty when there is no such file.
std::string ReadE2eScript(const std::string& rel);

}  // namespace testing_support

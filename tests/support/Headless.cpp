/*
 * Collects command-line arguments, runs the game with them and reads the JSON snapshots back from
 * its standard output. The run methods leave the stored arguments alone, so one builder can be run
 * several times.
 */
#include "support/Headless.h"

#include <sstream>

#include "support/TestWorld.h"

namespace testing_support {

// Only lines whose very first character is '{' count, and other output is skipped. Such a line
// that is not valid JSON throws.
std::vector<nlohmann::json> SnapshotsIn(const std::string& out) {
  std::vector<nlohmann::json> all;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] == '{') all.push_back(nlohmann::json::parse(line));
  return all;
}

std::vector<nlohmann::json> HeadlessRun::Snapshots() const { return SnapshotsIn(out); }

// Parses the first line as it stands, so nothing may be printed before the snapshot.
nlohmann::json HeadlessRun::First() const { return nlohmann::json::parse(out.substr(0, out.find('\n'))); }

Headless::Headless(const std::string& dataDir) : args_{"--headless", "--data-dir", dataDir} {}

Headless& Headless::Option(const std::string& name, const std::string& value) {
  args_.push_back(name);
  args_.push_back(value);
  return *this;
}

Headless& Headless::Arg(const std::string& arg) {
  args_.push_back(arg);
  return *this;
}

Headless& Headless::Args(const std::vector<std::string>& args) {
  args_.insert(args_.end(), args.begin(), args.end());
  return *this;
}

namespace {
HeadlessRun Ran(GameRun r) {
  HeadlessRun h;
  // Fills the base part; HeadlessRun adds no data of its own.
  static_cast<GameRun&>(h) = std::move(r);
  return h;
}
}  // namespace

HeadlessRun Headless::Run(const std::string& input) const { return Ran(RunGame(args_, input)); }

HeadlessRun Headless::Script(const std::string& script) const {
  // Works on a copy, so the script option does not stay behind for the next run.
  std::vector<std::string> args = args_;
  args.insert(args.end(), {"--script", "-"});
  return Ran(RunGame(args, script));
}

HeadlessRun Headless::ScriptFile(const std::string& path) const {
  std::vector<std::string> args = args_;
  args.insert(args.end(), {"--script", path});
  return Ran(RunGame(args));
}

std::string E2eScript(const std::string& rel) { return std::string(FERNLOCK_TEST_SOURCE) + "/e2e/" + rel; }

std::string ReadE2eScript(const std::string& rel) { return ReadWhole(E2eScript(rel)); }

}  // namespace testing_support

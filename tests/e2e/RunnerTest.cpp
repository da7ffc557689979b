#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>

#include <sstream>

#include <set>

#include <regex>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"
#include "support/Headless.h"
#include "support/TestWorld.h"

using testing_support::Headless;
using testing_support::RunGame;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Counts newline characters, not stretches of text: a message without its final newline counts as
// 0, so a check for one line also demands that the line is ended.
int Lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(RunnerTest, HeadlessRunStartsTheGameAndDumpsJson) {
  TempDir data;
  auto r = Headless(data.path()).Seconds("1").Dump().Seed(3).Clock("2026-03-01 23:59:30").Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto s = nlohmann::json::parse(r.out);
  EXPECT_EQ(s["frame"], 60);
  EXPECT_EQ(s["seed"], 3);
  EXPECT_EQ(s["clock"], "2026-03-01 23:59:31");  // the clock moved with the frames
  EXPECT_TRUE(s["mapReady"].get<bool>());
  EXPECT_TRUE(s["startupMs"].is_number());
  EXPECT_TRUE(s["screens"].is_array());
  EXPECT_EQ(s["ads"]["mode"], "reward");  // the default of --ads
}

TEST(RunnerTest, AdsOptionChoosesTheStandInsBehaviour) {
  TempDir data;
  auto r = Headless(data.path()).Seconds("0.1").Dump().Ads("none").Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["ads"]["mode"], "none");
}

TEST(RunnerTest, ScriptWaitsDumpsAndChecksExpectations) {
  TempDir data;
  auto ok = Headless(data.path()).Script(
                    "# comment line\nwait 0.5\ndump\nexpect /frame 31   # trailing comment\nexpect /mapReady true\n");
  ASSERT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(Lines(ok.out), 1);  // the one dump
  auto bad = Headless(data.path()).Script("wait 0.1\nexpect /frame 99\n");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("wanted 99"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("got 7"), std::string::npos) << bad.err;
}

// A script reads other script files in place of its "include" lines, each found beside the file
// that names it; a line of an included file that fails is named by its file.
TEST(RunnerTest, ScriptsIncludeScriptsFromTheirOwnFolder) {
  TempDir data, scripts;
  fs::create_directories(scripts.path() + "/parts");
  scripts.Write("parts/wait.script", "wait 0.5   # half a second\ninclude dump.script\n");
  scripts.Write("parts/dump.script", "dump\n");
  scripts.Write("parts/wrong.script", "\nexpect /frame 99\n");
  scripts.Write("parts/self.script", "include self.script\n");
  auto ok = Headless(data.path()).ScriptFile(scripts.Write("ok.script", "include parts/wait.script\nexpect /frame 31\n"));
  ASSERT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(Lines(ok.out), 1);  // the included dump
  auto failed = Headless(data.path()).ScriptFile(scripts.Write("failed.script", "wait 0.1\ninclude parts/wrong.script\n"));
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("wrong.script line 2: "), std::string::npos) << failed.err;
  auto loop = Headless(data.path()).ScriptFile(scripts.Write("loop.script", "include parts/self.script\n"));
  EXPECT_EQ(loop.exitCode, 2);
  EXPECT_EQ(Lines(loop.err), 1) << loop.err;
  EXPECT_NE(loop.err.find("self.script line 1: include self.script: includes nest deeper than"), std::string::npos)
      << loop.err;
}

// A path of `bytes` bytes whose every component is as long as a name may be.
std::string LongPath(size_t bytes) {
  std::string path;
  while (path.size() < bytes) path += std::string(200, 'p') + "/";
  return path;
}

TEST(RunnerTest, BadInputExitsTwoWithOneLine) {
  TempDir data;
  struct Case {
    std::vector<std::string> args;
    std::string script, says;
  } cases[] = {
      {{"--frobnicate"}, "", "unknown option --frobnicate"},
      {{"--seconds", "soon"}, "", "--seconds"},
      {{"--seed"}, "", "needs a value"},
      {{"--ads", "always"}, "", "--ads needs none, reward or cancel"},
      {{"--holiday-service", "ftp://127.0.0.1/"}, "", "--holiday-service needs an http:// or https:// address"},
      {{"--clock", "2026-02-30 10:00:00"}, "", "--clock"},
      {{"--script", data.path() + "/missing.txt"}, "", "missing.txt"},
      {{"--script", "-"}, "wait 1\njump 3\n", "line 2: unknown command \"jump\""},
      {{"--script", "-"}, "wait later\n", "line 1: wait needs a number"},
      {{"--script", "-"}, "expect frame 3\n", "line 1: expect needs a JSON pointer"},
      // Values that would overflow, wrap or be read as something else.
      {{"--seconds", "1e300"}, "", "--seconds needs a number of seconds from 0 to"},
      {{"--script", "-"}, "wait 1e18\n", "line 1: wait needs a number of seconds from 0 to"},
      {{"--seed", "99999999999999999999"}, "", "--seed needs a whole number"},
      {{"--seed", " -1"}, "", "--seed needs a whole number"},
      {{"--clock", "2026-1-1 1:1:1"}, "", "--clock needs"},
      {{"--data-dir", ""}, "", "--data-dir needs a folder"},
      {{"--window", "1080"}, "", "--window needs WIDTHxHEIGHT"},
      {{"--window", "1080x-1920"}, "", "--window needs WIDTHxHEIGHT"},
      {{"--window", "99999x1920"}, "", "--window needs WIDTHxHEIGHT"},
      {{"--window", "50x1920"}, "", "--window needs WIDTHxHEIGHT"},
      {{"--assets", data.path() + "/no-such-folder"}, "", "--assets needs a content folder"},
      {{"--script", data.path()}, "", "--script needs a file"},
      {{"--dump-state", data.path()}, "", "--dump-state needs a file"},
      {{"--script", "-"}, "drag-flag 99999999999 0\n", "line 1: drag-flag needs a row and a column"},
      {{"--script", "-"}, "drag-hold 1\n", "line 1: drag-hold needs a row and a column"},
      {{"--script", "-"}, "expect /a " + std::string(100000, '[') + "\n", "line 1: expect: the value nests deeper"},
      {{"--seconds", "0x10"}, "", "--seconds needs a number of seconds"},  // decimal only
      {{"--script", "-"}, "wait 0x1\n", "line 1: wait needs a number of seconds"},
      {{"--script", "-"}, "wait 1\nopen NoSuch\n", "line 2: open NoSuch: no template for that screen"},
      // Names longer than the file system takes: one line, never an uncaught error.
      {{"--data-dir", data.path() + "/" + std::string(300, 'd')}, "", "cannot use data directory"},
      {{"--data-dir", "/tmp/" + LongPath(120000)}, "", "File name too long"},
      {{"--script", "/tmp/" + LongPath(120000)}, "", "cannot read script file"},
      {{"--assets", "/tmp/" + LongPath(120000)}, "", "--assets needs a content folder"},
      {{"--script", "-"}, "wait 1\ninclude\n", "line 2: include needs a script file"},
      {{"--script", "-"}, "include " + data.path() + "/none.script\n", "line 1: cannot read script file"},
      {{"--script", "-"}, "include " + data.path() + "\n", "line 1: cannot read script file"},  // a folder
      {{"--script", "-"}, "include /dev/zero\n", "line 1: cannot read script file"},
      // Control bytes from the script come back escaped, never raw.
      {{"--script", "-"}, "\x1b[2Jboom\n", "unknown command \"\\x1b[2Jboom\""},
  };
  for (auto& c : cases) {
    auto r = Headless(data.path()).Args(c.args).Run(c.script);
    EXPECT_EQ(r.exitCode, 2) << c.says;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// Two games on one data folder would write over each other's saves: while one runs (holds the
// folder's lock), a second refuses in one line and touches nothing; a holder killed outright
// leaves no lock behind.
TEST(RunnerTest, ASecondGameOnTheSameDataFolderRefuses) {
  TempDir data;
  const Headless game = Headless(data.path()).Seconds("0.5");
  ASSERT_EQ(game.Run().exitCode, 0);
  const std::string lockFile = data.path() + "/fernlock.lock";
  {
    eng::FolderLock::Outcome outcome{};
    auto held = eng::FolderLock::Take(lockFile, outcome);  // as the first game holds it
    ASSERT_TRUE(held);
    auto prefsBefore = fs::last_write_time(data.path() + "/prefs.json");
    auto second = game.Run();
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_EQ(Lines(second.err), 1) << second.err;
    EXPECT_NE(second.err.find("Fernlock is already running with this data folder"), std::string::npos) << second.err;
    EXPECT_EQ(fs::last_write_time(data.path() + "/prefs.json"), prefsBefore);
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    eng::FolderLock::Outcome outcome{};
    std::unique_ptr<eng::FolderLock> held;
    while (!(held = eng::FolderLock::Take(lockFile, outcome))) ::usleep(1000);  // the parent may peek
    ::pause();  // killed here, lock held
    _exit(0);
  }
  bool childHolds = false;
  for (int i = 0; i < 500 && !childHolds; ++i) {
    eng::FolderLock::Outcome outcome{};
    childHolds = !eng::FolderLock::Take(lockFile, outcome) && outcome == eng::FolderLock::Outcome::busy;
    if (!childHolds) ::usleep(10000);
  }
  EXPECT_TRUE(childHolds);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  auto after = game.Run();
  EXPECT_EQ(after.exitCode, 0) << after.err;
}

// A flag dropped where the game does not take it is refused the way a tap on a covered control is.
TEST(RunnerTest, AFlagDroppedOutOfReachStopsTheScript) {
  TempDir data;
  auto r = Headless(data.path()).Script("wait 6\ntap HelpUI/bg\ntap PreviewUI/bg\nwait 1\ndrag-flag 3 0\n");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("line 5: drag-flag 3 0: the flag was not placed"), std::string::npos) << r.err;
}

TEST(RunnerTest, BrokenConfigurationStopsStartUpNamingTheFile) {
  TempDir data, content;
  content.Write("builtin/Json/Luck.json", "{\"luck\": [ {\"num\": 1,, } ]}");
  auto r = Headless(data.path()).Assets(content.path()).Seconds("1").Run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Json/Luck"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("parse error"), std::string::npos) << r.err;
  // One line names the failure (the log may also hold the lines of the steps around it).
  EXPECT_NE(("\n" + r.err).find("\nstart-up failed: Json/Luck"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("start-up failed"), r.err.rfind("start-up failed")) << r.err;
  EXPECT_TRUE(r.out.empty());
}

// A level the board could not play is refused at start-up, naming the file and the level.
TEST(RunnerTest, ALevelTableWithANegativeFlagCountStopsStartUp) {
  TempDir data, content;
  content.Write("builtin/Json/LevelInfo.json",
                R"({"levels": [{"blocks": [[0, 0]], "points": [[1, 1]], "tools": 1},
                               {"blocks": [[0, 0]], "points": [[1, 1]], "tools": -5}]})");
  auto r = Headless(data.path()).Assets(content.path()).Seconds("1").Run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("start-up failed: Json/LevelInfo: level 2: the flag count -5 is negative"), std::string::npos)
      << r.err;
}

// Numbers of a level table beyond what the game can hold (reachable through --assets) stop the
// start in one line naming the file and the level, never undefined behaviour in the reader.
TEST(RunnerTest, ALevelTableNumberBeyondItsRangeStopsStartUpNamingTheLevel) {
  const std::string good = R"({"blocks": [[0, 0]], "points": [[1, 1]], "tools": 1})";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"blocks": [[0, 0]], "points": [[1, 1]], "tools": 1e20})", "level 2: field tools: 1e+20 is beyond"},
      {R"({"blocks": [[0, 0]], "points": [[1, 1]], "tools": 99999999999})", "level 2: field tools: 99999999999"},
      {R"({"blocks": [[0, 0]], "points": [[1, 1e300]], "tools": 1})", "level 2: field points[0][1]: 1e+300"},
      {R"({"blocks": [[-99999999999, 0]], "points": [[1, 1]], "tools": 1})", "level 2: field blocks[0][0]"},
      {R"({"blocks": [[0, 0]], "points": [[1, 1]], "tools": 18446744073709551615})", "level 2: field tools"},
  };
  for (const auto& [level, says] : cases) {
    SCOPED_TRACE(level);
    TempDir data, content;
    content.Write("builtin/Json/LevelInfo.json", "{\"levels\": [" + good + ", " + level + "]}");
    auto r = Headless(data.path()).Assets(content.path()).Seconds("1").Run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("start-up failed: Json/LevelInfo: " + says), std::string::npos) << r.err;
  }
}

// A broken copy of a shipped screen or table stops the start before any play, in one line naming
// the file and what is wrong (instead of ending the game when a level ends or a shop tab opens).
TEST(RunnerTest, BrokenScreensAndTablesStopStartUpNamingTheFile) {
  auto shipped = [](const std::string& rel) {
    std::ifstream in(std::string(FERNLOCK_ASSET_DIR) + "/builtin/" + rel);
    return nlohmann::json::parse(in);
  };
  auto summary = shipped("UI/SummaryUI.json");
  auto unknownType = summary, missingChild = summary, missingSprite = summary;
  unknownType["children"][1]["components"].push_back({{"type", "Sparkle"}});
  missingChild["components"][2]["reward"] = "victory/nowhere";
  missingSprite["children"][1]["components"][1]["sprite"] = "ui_nothing";
  auto accessories = shipped("Json/Accessories.json");
  auto noWeapons = accessories, absentHat = accessories;
  noWeapons["dic"]["weapon"] = nlohmann::json::array();
  absentHat["dic"]["head"][1]["name"] = "TopHat";
  auto skins = shipped("Json/Skin.json");
  skins["dic"].erase("frog");
  auto luck = shipped("Json/Luck.json");
  luck["luck"].erase(luck["luck"].begin());
  struct Case {
    std::string file, text, says;
  } cases[] = {
      {"builtin/UI/SummaryUI.json", summary.dump().substr(0, 300), "builtin/UI/SummaryUI.json: [json.exception.parse_error"},
      {"builtin/UI/SummaryUI.json", unknownType.dump(), "UI/SummaryUI: unknown component type \"Sparkle\""},
      {"builtin/UI/SummaryUI.json", missingChild.dump(), "no node at child path \"victory/nowhere\""},
      {"builtin/UI/SummaryUI.json", missingSprite.dump(), "UI/SummaryUI: node \"victory\" names the sprite \"ui_nothing\""},
      {"builtin/Json/Accessories.json", noWeapons.dump(), "Json/Accessories: the list \"weapon\" is empty"},
      {"builtin/Json/Accessories.json", absentHat.dump(), "Json/Accessories: item 1 of \"head\" names the template \"TopHat\""},
      {"builtin/Json/Skin.json", skins.dump(), "Json/Skin: the list \"frog\" is missing"},
      {"builtin/Json/Luck.json", luck.dump(), "Json/Luck: the wheel has 10 sectors, the list \"luck\" holds 9"},
      // A hat the shop would put on, and the frog, which only a later choice of character loads.
      {"catalogue/templates/PartyHat.json", "{\"name\": \"PartyHat\", \"components\": [{\"type\": \"Sparkle\"}]}",
       "the catalogue's template PartyHat: unknown component type \"Sparkle\""},
      {"catalogue/templates/Frog.json", "{\"name\": \"Frog\", \"children\": [", "catalogue/templates/Frog.json"},
  };
  for (const Case& c : cases) {
    TempDir data, content;
    content.Write(c.file, c.text);
    auto r = Headless(data.path()).Assets(content.path()).Seconds("5").Dump().Run();
    EXPECT_EQ(r.exitCode, 1) << c.says;
    EXPECT_TRUE(r.out.empty()) << c.says;  // no frame was played
    size_t at = r.err.find("start-up failed: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(r.err.rfind("start-up failed"), at) << r.err;
  }
}

}  // namespace

// --help lists every option the README's table lists, and no other; it names the folders in use.
TEST(RunnerTest, HelpAndTheReadmeListTheSameOptions) {
  auto help = RunGame({"--data-dir", "/tmp/fernlock-help-check", "--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  // A help row is an option after exactly two spaces; a README row is a table line that opens with
  // the option in backticks. Only the name is captured, so a row starting "| `--seed N`" yields
  // "--seed". Only the first option in a row is seen, so each needs a row of its own.
  std::regex helpRow(R"(^  (--[a-z-]+))"), readmeRow(R"(^\| `(--[a-z-]+))");
  auto optionsIn = [](const std::string& text, const std::regex& row) {
    std::set<std::string> names;
    std::istringstream lines(text);
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
      if (std::regex_search(line, m, row)) names.insert(m[1]);
    return names;
  };
  // Three steps up from this source file: tests/e2e, tests, then the root that holds the README.
  std::ifstream readmeFile(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "README.md");
  std::stringstream readme;
  readme << readmeFile.rdbuf();
  auto documented = optionsIn(readme.str(), readmeRow), listed = optionsIn(help.out, helpRow);
  // Guards the comparison below: if neither pattern matched any more, two empty sets would be
  // equal.
  EXPECT_GT(listed.size(), 10u);
  EXPECT_EQ(documented, listed);
  EXPECT_NE(help.out.find("\nsaves: /tmp/fernlock-help-check\n"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\ncontent: "), std::string::npos);

  auto version = RunGame({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // regex_match must cover the whole output, so "fernlock 1.2.3" with its newline passes, while a
  // missing third number or an extra line fails.
  EXPECT_TRUE(std::regex_match(version.out, std::regex("fernlock [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
}

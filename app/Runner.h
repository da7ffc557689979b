// The command line of `fernlock` and the headless runner: options, the script commands, the frame
// loop at a fixed 1/60 s step and the state snapshots.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace eng {
class World;
enum class TouchPhase;
class DesktopFrontEnd;
class FolderLock;
}

namespace Varnok {

// How a run ends: the process's exit code. Each failure also writes one line on standard error.
enum ExitCode : int {
  kExitDone = 0,        // the run did what it was asked
  kExitFailed = 1,      // start-up or the game failed, an `expect` did not hold, no window for
                        // play, a picture not written
  kExitBadInput = 2,    // an option, a script line or a step that cannot happen, a data folder
                        // that cannot be used or is in use, a picture asked for without a window
  kExitSaveFailed = 3,  // the run played, but what it did was not kept
};

struct RunnerOptions {
  bool headless = false;
  std::string dataDir;
  std::optional<uint64_t> seed;
  std::optional<eng::DateTime> clock;
  std::string scriptPath;     // "" none, "-" standard input
  std::string dumpStatePath;  // "" none, "-" standard output
  std::optional<double> seconds;
  std::vector<std::string> extraAssetRoots;
  std::string view;            // --view ADDRESS: one template under an orbit camera
  std::string viewState;       // --state NAME: the animation state its animators play
  std::string screenshotPath;  // --screenshot FILE.png: the picture at the end
  std::string shownPath;       // --shown-screenshot FILE.png: the window's picture at the end
  std::string fontPath;        // --font FILE: the font file instead of the default
  std::string holidayService;  // --holiday-service URL: the holiday lookup's base address
  std::string ads = "reward";  // --ads none|reward|cancel: what the stand-in ad service does
  std::string share = "share";  // --share share|copy|cancel|fail: what becomes of a share headless
  // --consent yes|no|ask: the answer to the ad service's privacy dialog for this run; "" picks
  // the default (yes headless, so scripts need not answer it; ask in a window).
  std::string consent;
  // --verify: the loading screen opens the real-name verification for a player not yet verified
  // or verified as a minor (the "showAtStart" setting of Json/Verify, off by default).
  bool verify = false;
  std::optional<int> fps;      // --fps N: the window's frame-rate cap (else the "maxFps" setting)
  std::optional<std::pair<int, int>> window;  // --window WxH: the window's size (else 540 x 960)
};

// "1080x1920" as a width and a height, each from 100 to 8192; nullopt for anything else.
std::optional<std::pair<int, int>> ParseWindowSize(std::string_view text);

// What the command line asks for besides a run.
enum class Request { run, help, version };
// Parses argv. On a bad option returns nullopt and sets `error` to one line naming it; `--help`
// and `--version` set `request` (the other options are still read, so that help can name the
// data folder a `--data-dir` before it chose).
std::optional<RunnerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error, Request& request);

// One row of `--help`: the option, its argument ("" for none) and what it does. The README's
// options table lists the same rows (a test compares them).
struct OptionHelp {
  const char* name;
  const char* argument;
  const char* what;
};
const std::vector<OptionHelp>& OptionHelpRows();
// The whole `--help` text: usage, every option, and the folders this run would use.
std::string UsageText(const RunnerOptions& o = {});
std::string VersionText();
// The folder that holds the database and the preference store for these options.
std::string DataDirFor(const RunnerOptions& o);
// The text with control bytes shown as \xNN, so that an error line that quotes a script or an
// option never sends raw control bytes to the terminal.
std::string Printable(std::string_view text);

class Runner;
// The screen commands `open` and `tap` (app/ScreenCommands.cpp).
void AddScreenCommands(Runner& r);
// drag-flag (board play).
void AddBoardCommands(Runner& r);
// scroll (app/ScrollCommand.cpp).
void AddScrollCommand(Runner& r);
// What of the advertising service covers every screen now ("the interstitial", "the rewarded
// video"), or "" when nothing does: no finger reaches a screen's control then. (The privacy
// dialog is a control of its own, found by the commands' hit test.)
std::string AdCovering(eng::World& world);

struct ScriptLine {
  int number = 0;
  std::string command;
  std::string rest;  // everything after the command, trimmed
  std::string file;  // the included script file it comes from; "" for the script itself
  // "script line N", or "FILE line N" for a line of an included file.
  std::string Where() const;
};

class Runner {
 public:
  // A failed command: the exit code (a bad command, or kExitFailed for a failed expectation)
  // and one line.
  struct CommandError {
    int exitCode = kExitBadInput;
    std::string message;
  };
  using Command = std::function<std::optional<CommandError>(Runner&, const ScriptLine&)>;
  // Checks a line's arguments when the script is read, before the game starts: "" when fine,
  // otherwise the reason.
  using Check = std::function<std::string(const ScriptLine&)>;
  // Later subsystems add their commands (tap, swipe, ...) here.
  void AddCommand(const std::string& name, Command c, Check check = nullptr) {
    commands_[name] = {std::move(c), std::move(check)};
  }

  explicit Runner(RunnerOptions options);
  ~Runner();
  // Runs the game to the end; returns the process exit code (0 fine, 1 a failed expectation or
  // a start-up failure, 2 a bad script, 3 the game could not save).
  int Run();

  // Reads a script's text: every line must be a known command whose arguments pass its check.
  // An "include FILE" line stands for the lines of the script file FILE, a path relative to
  // `folder` (the including script's own folder; "" the working folder). False with one line
  // naming the script line and what is wrong; nothing runs.
  bool ReadScript(const std::string& text, std::string& error, const std::string& folder = "");

  eng::World& world() { return *world_; }
  // Runs one frame with the first touch in `phase` at `pos` (screen pixels, origin bottom left).
  void Touch(eng::TouchPhase phase, eng::Vec2 pos);
  // Runs `frames` frames of 1/60 s.
  void RunFrames(int64_t frames);
  nlohmann::json Snapshot();
  // Writes the snapshot where --dump-state says; false (with the reason) when it cannot.
  bool WriteDump(std::string& error);

  static constexpr float kFrameStep = 1.0f / 60.0f;

 private:
  bool LoadScript(std::string& error);
  // Appends the lines of `text` (of the included file `file`, "" for the script itself) to the
  // script; `depth` counts the includes it is read through.
  bool ReadLines(const std::string& text, const std::string& file, const std::string& folder, int depth,
                 std::string& error);
  RunnerOptions opt_;
  std::unique_ptr<eng::FolderLock> dataLock_;  // the data folder is this run's until the very end
  std::unique_ptr<eng::DesktopFrontEnd> desktop_;  // outlives the world, whose systems use it
  std::unique_ptr<eng::World> world_;
  struct CommandEntry {
    Command run;
    Check check;
  };
  std::map<std::string, CommandEntry> commands_;
  std::vector<ScriptLine> script_;
  double startupMs_ = 0;
};

}  // namespace Varnok

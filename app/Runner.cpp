/*
 * Turns a command line into one run of the game, in a window or headless. ParseOptions walks the
 * option table and fills a RunnerOptions; the Runner constructor registers the script commands by
 * name, and Run does the rest. Run reads and checks the whole script first, then takes the data
 * folder's lock, opens the window if there is one, builds the world and draws a first frame. After
 * that it plays the script lines in order, spends what is left of the requested time, and writes
 * the pictures and the final snapshot. Script commands drive the same world through Touch and
 * RunFrames, and each failure ends the run with its own message and exit code.
 */
#include "app/Runner.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <tuple>

#include "app/ContentRoots.h"
#include "app/Viewer.h"
#include "engine/ads/AdService.h"
#include "engine/ads/AdStandInView.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/desktop/DesktopFrontEnd.h"
#include "engine/platform/PrefStore.h"
#include "engine/text/Font.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "game/Game.h"
#include "game/persistence/TimeMgr.h"
#include "game/core/ConfigRead.h"
#include "game/verification/IDMgr.h"

namespace fs = std::filesystem;

namespace Varnok {

namespace {

const std::string kMaxFpsPref = "maxFps";

// Cuts blanks, tabs and line ends from both ends and leaves those inside. An all-blank text must
// return early: there is no first character to cut from, and substr at npos would throw.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The platform's usual per-user data folder.
std::string DefaultDataDir() {
  // A variable that is set but empty counts as unset; otherwise the folder would become
  // "/Fernlock" at the root of the file system.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/Fernlock";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/Fernlock";
  // With neither variable set, the folder is relative to wherever the program was started.
  return "Fernlock-data";
}

// A decimal number ("2", "0.5", "1e3"): no hexadecimal ("0x10"), no blanks, nan or inf.
bool ParseDouble(const std::string& s, double& out) {
  // The character test comes first because strtod by itself would accept leading blanks,
  // hexadecimal, "inf" and "nan". Texts such as "e" or "1-2" pass this test and are caught below,
  // where strtod stops before the end.
  if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole text must have been consumed, and a number too large for a double, such as "1e999",
  // comes back infinite and is refused. `out` has been written even when the answer is false, so
  // callers go by the return value.
  return !s.empty() && end && *end == 0 && std::isfinite(out);
}

// Game time a run or one `wait` may ask for: about eleven days. Beyond it the frame count would
// not fit the counter (and such a run never ends in practice).
constexpr double kMaxSeconds = 1e6;

bool ParseSeconds(const std::string& s, double& out) { return ParseDouble(s, out) && out >= 0 && out <= kMaxSeconds; }

// A whole number of 0 … 2^64 - 1 in plain digits: no sign, no blanks, nothing that wraps.
bool ParseSeed(const std::string& s, uint64_t& out) {
  // Twenty digits is the length of 18446744073709551615, the largest seed. The digit test also
  // keeps out "-1", which strtoull would accept and wrap to a huge number.
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull does not reset errno on success, so a stale ERANGE would reject a good seed. The
  // range test is still needed after the length test: twenty nines have the right length but do
  // not fit.
  errno = 0;
  char* end = nullptr;
  unsigned long long n = std::strtoull(s.c_str(), &end, 10);
  if (errno == ERANGE || *end) return false;
  out = n;
  return true;
}

// "YYYY-MM-DD HH:MM:SS" with every field at its full width; the calendar check is the clock's.
std::optional<eng::DateTime> ParseClock(const std::string& s) {
  // Each 'd' stands for one digit and the other characters must match exactly. A one-digit month
  // makes the text shorter than the 19 characters of the shape, so it is refused by length before
  // the loop indexes both strings together.
  static const std::string shape = "dddd-dd-dd dd:dd:dd";
  if (s.size() != shape.size()) return std::nullopt;
  for (size_t i = 0; i < s.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return std::nullopt;
  return eng::DateTime::Parse(s);
}

// How deeply the arrays and objects of a JSON text nest (brackets inside strings not counted).
int NestingDepth(const std::string& text) {
  // Counts brackets without parsing, so it can judge a text before the recursive JSON parser sees
  // it. For [1,{"a":"]"}] the depth goes 1, 2, the bracket inside the string is passed over, and
  // the result is 2.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // A backslash takes the next character with it, so an escaped quote does not end the string
      // early and expose the brackets after it.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// A path as an error line shows it: control bytes escaped, and a very long one cut down to its
// two ends, so that the line stays one readable line.
std::string ShownPath(const std::string& path) {
  // Paths of up to 240 bytes are shown whole; one of 300 bytes becomes its first 120, "...", its
  // last 120 and "(300 bytes)". The cut is made before escaping, so an escape such as \x0a is not
  // split in two.
  constexpr size_t kKeep = 120;
  if (path.size() <= 2 * kKeep) return Printable(path);
  return Printable(path.substr(0, kKeep)) + "..." + Printable(path.substr(path.size() - kKeep)) + " (" +
         std::to_string(path.size()) + " bytes)";
}

// Held open for the whole run; see FolderLock.
constexpr const char* kLockFile = "fernlock.lock";

// Far deeper than any snapshot; comparing or printing a deeper value would recurse too far.
constexpr int kMaxExpectDepth = 64;

// The frame-rate cap chosen in the preference store ("maxFps", 1 to 60), else 0 (the window's
// own choice). Peeked at before the world exists, because the window opens first; an
// unreadable store is left for the world to deal with.
int FrameRateSetting(const std::string& dataDir) {
  std::string text;
  // A missing, oversized or unreadable file gives 0, the same as a file without the setting, so a
  // first run with an empty data folder needs no special case.
  if (!eng::ReadSmallFile(dataDir + "/prefs.json", eng::PrefStore::kMaxFileBytes, text)) return 0;
  try {
    auto values = eng::PrefStore::Parse(text);
    auto it = values.find(kMaxFpsPref);
    // The value counts when it is stored as a 32-bit integer from 1 to 60. Another type or a value
    // out of range falls through to 0 and is not clamped.
    if (it != values.end())
      if (const int32_t* fps = std::get_if<int32_t>(&it->second); fps && *fps >= 1 && *fps <= 60) return *fps;
  } catch (const std::exception&) {
  }
  return 0;
}

}  // namespace

// "1080x1920" gives {1080, 1920}. The text is split at the first 'x', so "100x200x300" fails
// because the second part, "200x300", is not all digits.
std::optional<std::pair<int, int>> ParseWindowSize(std::string_view text) {
  // Plain digits on each side of one 'x': no signs, blanks or other separators.
  auto number = [](std::string_view digits, int& out) {
    // At most four digits reach std::stoi, which would throw on an empty text or one too large for
    // an int. The range test afterwards still matters, since "0099" and "9999" are four digits
    // too.
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return false;
    out = std::stoi(std::string(digits));
    return out >= 100 && out <= 8192;
  };
  size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos || !number(text.substr(0, x), w) || !number(text.substr(x + 1), h))
    return std::nullopt;
  return std::pair{w, h};
}

// Escapes control bytes so that text from a script or a path cannot break an error line or steer
// the terminal: a line feed becomes \x0a. Bytes from 0x80 up pass unchanged, which keeps UTF-8
// text readable.
std::string Printable(std::string_view text) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, a UTF-8 byte is negative; without the cast it would count as below
    // 0x20 and index the digit table with a negative number.
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

namespace {

// What an option does to the options being read: `value` is its argument ("" for a switch).
// Returns "" when fine, else the error line.
using ApplyOption = std::string (*)(RunnerOptions& o, Request& request, const std::string& value);

// One option of the command line: its --help row, another spelling, and what it does.
struct OptionSpec {
  // An empty `argument` in the help row marks a switch; ParseOptions goes by that to decide
  // whether the option takes the next word.
  OptionHelp help;
  ApplyOption apply;
  // Null when the option has one spelling, so it must be tested before it is compared.
  const char* alias = nullptr;
};

// A file to write or read, or "-" for the standard stream; never an empty text or a folder.
std::string FileOrDash(const char* option, const std::string& path) {
  std::error_code ec;  // a name too long to look up is no folder either; opening it says why
  // "-" skips the folder lookup because it names the standard stream, whatever the working
  // directory holds.
  if (path.empty() || (path != "-" && fs::is_directory(path, ec)))
    return std::string("option ") + option + " needs a file or -, not \"" + path + "\"";
  return "";
}

// Every option, in the order --help lists them: the one list the parser and the help are made of.
const std::vector<OptionSpec>& Options() {
  // Built on the first call and unchanged after it, so references into it stay good for the whole
  // run. The lambdas capture nothing, which is what lets them convert to the plain ApplyOption
  // pointer. A new option needs just a row here to be parsed and to appear in the help.
  static const std::vector<OptionSpec> options = {
      {{"--headless", "", "no window, GPU or sound device; fixed 1/60 s frames as fast as the CPU allows"},
       [](RunnerOptions& o, Request&, const std::string&) -> std::string {
         o.headless = true;
         return "";
       }},
      {{"--data-dir", "DIR", "where the database and the preference store live"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.dataDir = v;
         return v.empty() ? "option --data-dir needs a folder, not an empty text" : "";
       }},
      {{"--seed", "N", "every random draw reproducible"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         uint64_t n = 0;
         if (!ParseSeed(v, n)) return "option --seed needs a whole number from 0 to 18446744073709551615, not \"" + v + "\"";
         o.seed = n;
         return "";
       }},
      {{"--clock", "\"YYYY-MM-DD HH:MM:SS\"", "the local clock starts there and advances with the frames"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.clock = ParseClock(v);
         return o.clock ? "" : "option --clock needs \"YYYY-MM-DD HH:MM:SS\", not \"" + v + "\"";
       }},
      {{"--script", "FILE|-", "script commands to run, one a line"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.scriptPath = v;
         return FileOrDash("--script", v);
       }},
      {{"--dump-state", "FILE|-", "a JSON snapshot at the end and at each dump"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.dumpStatePath = v;
         return FileOrDash("--dump-state", v);
       }},
      {{"--seconds", "S", "run S seconds of game time (with a script, at least until it ends)"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         double s;
         if (!ParseSeconds(v, s)) return "option --seconds needs a number of seconds from 0 to 1000000, not \"" + v + "\"";
         o.seconds = s;
         return "";
       }},
      {{"--assets", "DIR", "an extra content folder, searched first"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         std::error_code ec;
         if (!fs::is_directory(v, ec)) return "option --assets needs a content folder; \"" + ShownPath(v) + "\" is not one";
         // Unlike the options that overwrite their field, this one adds up: several --assets
         // folders are searched in the order given, ahead of the game's own content.
         o.extraAssetRoots.push_back(v);
         return "";
       }},
      {{"--ads", "none|reward|cancel", "what the stand-in advertising service does"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         // The word itself is kept, and Run parses it again and uses the result directly, so a
         // word that does not parse has to be refused here. --share and --consent work the same
         // way.
         o.ads = v;
         return eng::ParseAdsMode(v) ? "" : "option --ads needs none, reward or cancel, not \"" + v + "\"";
       }},
      {{"--share", "share|copy|cancel|fail", "headless: what becomes of a text offered for sharing (default share)"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.share = v;
         return eng::ParseShareOutcome(v) ? "" : "option --share needs share, copy, cancel or fail, not \"" + v + "\"";
       }},
      {{"--consent", "yes|no|ask", "the answer to the advertising service's privacy dialog for this run"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.consent = v;
         return eng::ParseConsent(v) ? "" : "option --consent needs yes, no or ask, not \"" + v + "\"";
       }},
      {{"--holiday-service", "URL", "the public-holiday lookup's base address (none: no request is made)"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.holidayService = v;
         if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
           return "option --holiday-service needs an http:// or https:// address, not \"" + v + "\"";
         return "";
       }},
      {{"--verify", "", "the loading screen asks for real-name verification (players not yet verified, minors)"},
       [](RunnerOptions& o, Request&, const std::string&) -> std::string {
         o.verify = true;
         return "";
       }},
      {{"--fps", "N", "the window's frame-rate cap, 1 to 60 (else the maxFps preference, else 60, or 30 on a software rasterizer)"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         char* end = nullptr;
         long n = std::strtol(v.c_str(), &end, 10);
         // `*end` catches trailing text such as "30fps". A number too large for a long comes back
         // as the type's limit, which is outside 1 to 60, so errno need not be looked at.
         if (v.empty() || *end || n < 1 || n > 60) return "option --fps needs a whole number from 1 to 60, not \"" + v + "\"";
         o.fps = static_cast<int>(n);
         return "";
       }},
      {{"--window", "WxH", "the window's size in pixels, e.g. 1080x1920 (default 540x960)"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.window = ParseWindowSize(v);
         return o.window ? "" : "option --window needs WIDTHxHEIGHT, each from 100 to 8192 pixels, not \"" + v + "\"";
       }},
      {{"--view", "ADDRESS", "look at one template or screen under an orbit camera"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.view = v;
         return "";
       }},
      {{"--state", "NAME", "with --view: the animation state its animators play"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.viewState = v;
         return "";
       }},
      {{"--screenshot", "FILE.png", "write the picture after --seconds and exit (needs a window)"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.screenshotPath = v;
         return "";
       }},
      {{"--shown-screenshot", "FILE.png",
        "write the picture as the window shows it after --seconds of frames drawn as in play, then exit; "
        "with --screenshot, that picture drawn whole is written after it"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.shownPath = v;
         return "";
       }},
      {{"--font", "FILE", "another font file"},
       [](RunnerOptions& o, Request&, const std::string& v) -> std::string {
         o.fontPath = v;
         return "";
       }},
      {{"--debug-log", "", "also write the routine log lines (each database statement, screens found in the built-in folder)"},
       [](RunnerOptions&, Request&, const std::string&) -> std::string {
         // Takes effect at once and is not kept in RunnerOptions, so messages logged while later
         // options are still being read are covered too.
         eng::SetDebugLogging(true);
         return "";
       }},
      {{"--version", "", "print the version and exit"},
       [](RunnerOptions&, Request& request, const std::string&) -> std::string {
         // Gives way to a --help read earlier, while --help below overwrites whatever was asked
         // before; given both, help wins in either order.
         if (request == Request::run) request = Request::version;
         return "";
       }},
      {{"--help", "", "print this help and exit"},
       [](RunnerOptions&, Request& request, const std::string&) -> std::string {
         request = Request::help;
         return "";
       },
       "-h"},
  };
  return options;
}

}  // namespace

// Copies the help rows out of the option table once, in table order, so the parser's function
// pointers stay private to this source.
const std::vector<OptionHelp>& OptionHelpRows() {
  static const std::vector<OptionHelp> rows = [] {
    std::vector<OptionHelp> out;
    for (const OptionSpec& spec : Options()) out.push_back(spec.help);
    return out;
  }();
  return rows;
}

std::string VersionText() { return std::string("fernlock ") + FERNLOCK_VERSION + "\n"; }

// Used both for the "saves" line of the help and by Run, so the folder shown is the one a run with
// the same options uses.
std::string DataDirFor(const RunnerOptions& o) { return o.dataDir.empty() ? DefaultDataDir() : o.dataDir; }

std::string UsageText(const RunnerOptions& o) {
  std::string out = "usage: fernlock [OPTION]...\nFernlock, a puzzle game: guide an animal across a board of hidden bombs.\n\n";
  for (const OptionHelp& row : OptionHelpRows()) {
    std::string left = std::string("  ") + row.name + (*row.argument ? std::string(" ") + row.argument : "");
    // Descriptions start at column 34: "  --seed N" is 10 characters and gets 24 blanks. A row
    // already that long or longer gets two blanks, so the texts do not run together.
    if (left.size() < 34) left.resize(34, ' ');
    else left += "  ";
    out += left + row.what + "\n";
  }
  out += "\nsaves: " + DataDirFor(o) + "\n";
  // Looked up afresh, so the help shows which content this program would find. Folders given with
  // --assets are not part of this list.
  ContentRoots content = FindContentRoots(eng::ExecutablePath());
  out += "content: ";
  if (content.roots.empty()) out += "none found";
  for (size_t i = 0; i < content.roots.size(); ++i) out += (i ? ", " : "") + content.roots[i];
  out += "\n";
  return out;
}

// Reads the words from left to right and stops at the first error with an empty result. A repeated
// option replaces its earlier value, except where its row adds to a list. Reading goes on after
// --help or --version, so a bad option behind them is still an error.
std::optional<RunnerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error, Request& request) {
  RunnerOptions o;
  request = Request::run;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::vector<OptionSpec>& options = Options();
    auto spec = std::find_if(options.begin(), options.end(), [&a](const OptionSpec& s) {
      return a == s.help.name || (s.alias && a == s.alias);
    });
    if (spec == options.end()) {
      error = "unknown option " + a;
      return std::nullopt;
    }
    std::string value;
    // The next word is taken as it stands, even when it starts with a dash, which is how "-"
    // reaches --script and --dump-state. The index moves past it so that it is not read as an
    // option itself.
    if (*spec->help.argument) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return std::nullopt;
      }
      value = args[++i];
    }
    error = spec->apply(o, request, value);
    if (!error.empty()) return std::nullopt;
  }
  // Options may come in any order, so rules that join two of them have to wait until all are read.
  // With both picture options given, the message names --shown-screenshot.
  if ((!o.screenshotPath.empty() || !o.shownPath.empty()) && o.headless) {
    error = std::string("option ") + (o.shownPath.empty() ? "--screenshot" : "--shown-screenshot") +
            " needs a window: leave out --headless";
    return std::nullopt;
  }
  if (!o.viewState.empty() && o.view.empty()) {
    error = "option --state goes with --view";
    return std::nullopt;
  }
  return o;
}

// Each command has a function that runs it and one that checks its line. ReadLines calls the check
// while the script loads, before a window or world exists, so a function such as the one for
// `wait` can convert its argument again without handling a bad one.
Runner::Runner(RunnerOptions options) : opt_(std::move(options)) {
  using Result = std::optional<CommandError>;
  AddCommand(
      "wait",
      [](Runner& r, const ScriptLine& l) -> Result {
        double s = 0;
        ParseDouble(l.rest, s);
        // Rounds to the nearest whole frame: at 1/60 s a frame, 0.5 s is 30 frames and 0.005 s is
        // none. Plain truncation could lose a frame when the division lands just under a whole
        // number.
        r.RunFrames(static_cast<int64_t>(std::llround(s / kFrameStep)));
        return std::nullopt;
      },
      [](const ScriptLine& l) -> std::string {
        double s;
        return ParseSeconds(l.rest, s) ? "" : "wait needs a number of seconds from 0 to 1000000";
      });
  AddCommand(
      "dump",
      [](Runner& r, const ScriptLine&) -> Result {
        std::string why;
        // A snapshot that cannot be written ends the script here; the lines after it do not run.
        if (!r.WriteDump(why)) return CommandError{kExitBadInput, why};
        return std::nullopt;
      },
      [](const ScriptLine& l) -> std::string { return l.rest.empty() ? "" : "dump takes no arguments"; });
  AddCommand(
      "swipe",
      [](Runner& r, const ScriptLine& l) -> Result {
        // A finger moves 200 pixels from the middle of the screen over three frames.
        eng::Vec2 from = r.world().input().screenSize() * 0.5f, d{0, 0};
        // Screen y grows upwards, so "up" adds to it. The check has let through just these four
        // words, so one of the lines applies.
        if (l.rest == "up") d = {0, 200};
        if (l.rest == "down") d = {0, -200};
        if (l.rest == "left") d = {-200, 0};
        if (l.rest == "right") d = {200, 0};
        r.Touch(eng::TouchPhase::Began, from);
        r.Touch(eng::TouchPhase::Moved, from + d * 0.5f);
        r.Touch(eng::TouchPhase::Ended, from + d);
        // Empties the touch list after the frame that saw the finger lift, so the next command
        // starts with no finger on the screen.
        r.world().input().ClearTouches();
        return std::nullopt;
      },
      [](const ScriptLine& l) -> std::string {
        return (l.rest == "up" || l.rest == "down" || l.rest == "left" || l.rest == "right")
                   ? ""
                   : "swipe needs up, down, left or right";
      });
  AddCommand("expect", [](Runner& r, const ScriptLine& l) -> Result {
    std::istringstream in(l.rest);
    std::string ptr;
    in >> ptr;
    // The line's text is already trimmed, so the pointer starts at 0 and everything after it is
    // the value, inner blanks included: "/name two words" looks for the text "two words".
    std::string raw = Trim(l.rest.substr(std::min(l.rest.size(), ptr.size())));
    nlohmann::json want;
    try {
      // Decides the type that is compared: 5 is a number, "5" in quotes is a text, and true and
      // null are themselves. A text that looks like JSON therefore needs its quotes in the script.
      want = nlohmann::json::parse(raw);
    } catch (const std::exception&) {
      want = raw;  // a bare word is a text
    }
    nlohmann::json state = r.Snapshot();
    std::string got = "nothing";
    try {
      // at() throws when the path is missing, which leaves `got` as "nothing". On a state that can
      // be changed, operator[] would add a null there instead, and an expected null would match a
      // key that does not exist.
      const auto& value = state.at(nlohmann::json::json_pointer(ptr));
      if (value == want) return std::nullopt;
      got = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
      // no such key, or not a valid pointer: reported as "nothing"
    }
    return CommandError{kExitFailed, "expect " + ptr + ": wanted " + want.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                               ", got " + got};
  },
  [](const ScriptLine& l) -> std::string {
    std::istringstream in(l.rest);
    std::string ptr, value;
    in >> ptr >> value;
    // The pointer must start with a slash, so the empty pointer, which means the whole document in
    // JSON, cannot be used here.
    if (ptr.empty() || ptr[0] != '/' || value.empty()) return "expect needs a JSON pointer and a value";
    if (NestingDepth(l.rest) > kMaxExpectDepth)
      return "expect: the value nests deeper than " + std::to_string(kMaxExpectDepth) + " levels";
    // Built just to see whether it throws: a "~" not followed by 0 or 1, as in "/a~2", is a
    // malformed escape. Finding it now stops the run before it starts.
    try {
      (void)nlohmann::json::json_pointer(ptr);
    } catch (const std::exception&) {
      return "expect: \"" + ptr + "\" is not a JSON pointer";
    }
    return "";
  });
  // These have to be registered before Run loads the script, because ReadLines refuses a command
  // name it does not find in the table.
  AddScreenCommands(*this);
  AddBoardCommands(*this);
  AddScrollCommand(*this);
}

Runner::~Runner() = default;

// Without --script this succeeds and leaves the list of lines empty; Run then plays on its own.
// "-" reads standard input to its end before anything else starts.
bool Runner::LoadScript(std::string& error) {
  if (opt_.scriptPath.empty()) return true;
  std::string text;
  if (opt_.scriptPath == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    text = s.str();
  } else {
    std::ifstream in(opt_.scriptPath);
    if (!in) {
      error = "cannot read script file " + opt_.scriptPath;
      return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
      error = "cannot read script file " + opt_.scriptPath;
      return false;
    }
    text = s.str();
  }
  // Includes are looked up next to the script that names them. A script from standard input has no
  // folder, so its includes are relative to the working directory.
  std::string folder = opt_.scriptPath == "-" ? "" : fs::path(opt_.scriptPath).parent_path().string();
  return ReadScript(text, error, folder);
}

std::string ScriptLine::Where() const {
  return (file.empty() ? std::string("script") : file) + " line " + std::to_string(number);
}

// Replaces whatever was read before. After a failure the list may hold the lines that came before
// the bad one, so it must not be run unless this returns true.
bool Runner::ReadScript(const std::string& text, std::string& error, const std::string& folder) {
  script_.clear();
  return ReadLines(text, "", folder, 0, error);
}

namespace {

// Includes nest at most this deep (a file that includes itself stops here), and an included file
// is a regular file of at most this size.
constexpr int kMaxIncludeDepth = 8;
constexpr size_t kMaxIncludedBytes = 1 << 20;

}  // namespace

// Calls itself for each include and appends to the same list, so included lines land exactly where
// the include stood and Run sees one flat sequence. The first bad line stops the reading at every
// level.
bool Runner::ReadLines(const std::string& text, const std::string& file, const std::string& folder, int depth,
                       std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so the number matches what an editor
    // shows.
    ++n;
    // A '#' starts a comment anywhere, even inside quotes, so an argument cannot contain one.
    // "wait 2 # settle" becomes "wait 2", then the command "wait" with the argument "2".
    if (auto hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    size_t sp = line.find_first_of(" \t");
    ScriptLine sl{n, line.substr(0, sp), sp == std::string::npos ? "" : Trim(line.substr(sp)), file};
    if (sl.command == "include") {
      // Joining with "/" lets an absolute include path replace the folder, so both relative and
      // absolute names work.
      fs::path path = folder.empty() ? fs::path(sl.rest) : fs::path(folder) / sl.rest;
      std::string included, why;
      if (sl.rest.empty()) {
        error = sl.Where() + ": include needs a script file";
        return false;
      }
      // The main script is at depth 0, so a chain of eight included files is accepted and the
      // ninth is refused. This is also what ends a file that includes itself.
      if (depth >= kMaxIncludeDepth) {
        error = sl.Where() + ": include " + sl.rest + ": includes nest deeper than " + std::to_string(kMaxIncludeDepth);
        return false;
      }
      if (!eng::ReadSmallFile(path.string(), kMaxIncludedBytes, included, &why)) {
        error = sl.Where() + ": cannot read script file " + path.string() + (why.empty() ? "" : ": " + why);
        return false;
      }
      // The included file's own folder becomes the base for its includes, so a set of scripts can
      // be moved together.
      if (!ReadLines(included, path.string(), path.parent_path().string(), depth + 1, error)) return false;
      continue;
    }
    auto it = commands_.find(sl.command);
    if (it == commands_.end()) {
      error = sl.Where() + ": unknown command \"" + sl.command + "\"";
      return false;
    }
    if (it->second.check) {
      std::string why = it->second.check(sl);
      if (!why.empty()) {
        error = sl.Where() + ": " + why;
        return false;
      }
    }
    // Moved from last, because the messages above still need the line's text.
    script_.push_back(std::move(sl));
  }
  return true;
}

// Replaces the whole touch list with one finger and runs a single frame, so each call is one step
// of a gesture that the game gets to see. The caller clears the list once the finger has lifted.
void Runner::Touch(eng::TouchPhase phase, eng::Vec2 pos) {
  eng::Touch t;
  t.phase = phase;
  t.position = pos;
  world_->input().SetTouches({t});
  world_->Frame(kFrameStep);
}

// Stops early when the game asks to quit. A count of zero or less runs nothing, which Run relies
// on when a script has already used up the requested time.
void Runner::RunFrames(int64_t frames) {
  for (int64_t i = 0; i < frames && !world_->quitRequested(); ++i) world_->Frame(kFrameStep);
}

nlohmann::json Runner::Snapshot() {
  nlohmann::json s = StateSnapshot(*world_);
  s["startupMs"] = startupMs_;
  s["frames"] = world_->time().frameCount();
  // A headless run has no "window" entry, so an `expect` on a path below /window fails there.
  if (desktop_) {
    // What the window drew: frames drawn and left out as unchanged, and the last drawn frame's cost.
    const eng::FrameStats& f = desktop_->lastStats();
    s["window"] = {{"drawn", desktop_->drawnFrames()},
                   {"skipped", desktop_->skippedFrames()},
                   {"drawCalls", f.drawCalls},
                   {"triangles", f.triangles}};
  }
  return s;
}

bool Runner::WriteDump(std::string& error) {
  nlohmann::json s = Snapshot();
  // The `dump` command works without --dump-state and then prints to standard output, one snapshot
  // a line.
  if (opt_.dumpStatePath.empty() || opt_.dumpStatePath == "-") {
    // Stored texts may come from files written elsewhere: a malformed byte is shown as U+FFFD
    // rather than failing the snapshot.
    std::cout << s.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return true;
  }
  // Each dump empties the file first, so the file ends up holding the last snapshot alone,
  // indented for reading.
  std::ofstream out(opt_.dumpStatePath, std::ios::trunc);
  out << s.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  // Written text may still sit in the stream's buffer; flushing before the test lets an error such
  // as a full disk show up here.
  out.flush();
  if (out) return true;
  error = "cannot write the state snapshot to " + opt_.dumpStatePath;
  return false;
}

int Runner::Run() {
  // Taken before the script is read, so startupMs covers loading, opening the window, building the
  // world and its first frame.
  auto t0 = std::chrono::steady_clock::now();
  std::string error;
  if (!LoadScript(error)) {
    std::cerr << Printable(error) << "\n";
    return kExitBadInput;
  }
  // The data folder first, before a window opens: a second game on the same folder would
  // overwrite the first one's saves (both write prefs.json through the same temporary file).
  const std::string dataDir = DataDirFor(opt_);
  {
    std::error_code made, checked;
    fs::create_directories(dataDir, made);
    // Whether the folder is there decides, not whether it could be created. When it is not, the
    // reason from creating it is preferred to the one from looking it up.
    if (!fs::is_directory(dataDir, checked)) {
      std::error_code why = made ? made : checked;
      std::cerr << "cannot use data directory " << ShownPath(dataDir) << (why ? ": " + why.message() : "") << "\n";
      return kExitBadInput;
    }
  }
  eng::FolderLock::Outcome locked{};
  dataLock_ = eng::FolderLock::Take(dataDir + "/" + kLockFile, locked, &error);
  // Asked before the general test for a missing lock, so that a second game on the folder gets a
  // message of its own instead of a file error.
  if (locked == eng::FolderLock::Outcome::busy) {
    std::cerr << "Fernlock is already running with this data folder (" << ShownPath(dataDir) << ")\n";
    return kExitBadInput;
  }
  if (!dataLock_) {
    std::cerr << "cannot use data directory " << ShownPath(dataDir) << ": " << Printable(error) << "\n";
    return kExitBadInput;
  }
  if (!opt_.headless) {
    desktop_ = std::make_unique<eng::DesktopFrontEnd>();
    eng::DesktopOptions window;
    window.maxFps = opt_.fps ? *opt_.fps : FrameRateSetting(dataDir);
    // A picture as the window shows it is drawn frame by frame as in play, and a screenshot of
    // the same run too, for comparing the two.
    const bool shown = !opt_.shownPath.empty();
    // With --shown-screenshot present, both of these stay off even if --screenshot is given too.
    window.stillPicture = !opt_.screenshotPath.empty() && !shown;
    if (opt_.window) std::tie(window.width, window.height) = *opt_.window;
    window.drawOnlyScreenshots = !opt_.screenshotPath.empty() && !shown;
    if (!desktop_->Open(window, error)) {
      std::cerr << error << " (run with --headless for no window)\n";
      // The exit code depends on what was asked: a window that will not open is a failure for
      // ordinary play, but bad input when a picture was requested.
      return opt_.screenshotPath.empty() && !shown ? kExitFailed : kExitBadInput;
    }
  }
  eng::WorldConfig cfg;
  // The order matters because earlier folders are searched first: --assets folders go in before
  // the ones found from the program. Those folders do not stand in for the game's content, which
  // must still be found below.
  cfg.assetRoots = opt_.extraAssetRoots;
  ContentRoots content = FindContentRoots(eng::ExecutablePath());
  if (content.roots.empty()) {
    std::string where;
    for (auto& l : content.looked) where += (where.empty() ? "" : ", ") + l;
    std::cerr << "cannot find the game's content; looked in " << where << "\n";
    return kExitFailed;
  }
  for (auto& r : content.roots) cfg.assetRoots.push_back(r);
  cfg.dataDir = dataDir;
  // Without --seed the system clock supplies one, so two ordinary runs draw different numbers.
  cfg.seed = opt_.seed ? *opt_.seed
                       : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  cfg.clockStart = opt_.clock;
  cfg.headless = opt_.headless;

  try {
    world_ = std::make_unique<eng::World>(cfg);
    if (!opt_.fontPath.empty()) world_->Single<eng::Fonts>().SetPath(opt_.fontPath);
    TimeMgr::SetHolidayService(*world_, opt_.holidayService);
    if (desktop_) desktop_->Attach(*world_);
    world_->device().headlessShare = *eng::ParseShareOutcome(opt_.share);
    auto& ads = eng::AdService::Of(*world_);
    ads.SetMode(*eng::ParseAdsMode(opt_.ads));
    // "ask" leaves the answer to the player (and to what an earlier run stored).
    auto consent = *eng::ParseConsent(opt_.consent.empty() ? (opt_.headless ? "yes" : "ask") : opt_.consent);
    // An answer of "unknown" sets no override. When --consent is left out, a headless run counts
    // as "yes" and a windowed one as "ask".
    ads.SetConsentOverride(consent == eng::PrivacyConsent::unknown ? std::nullopt : std::optional(consent));
    eng::AttachAdPrivacyDialog(*world_);
    if (desktop_) eng::AttachAdStandInView(*world_);  // the stand-in's video panel and banner strip
    RegisterComponents(world_->registry());
    if (opt_.verify) IDMgr::SetShowAtStart(true);
    if (!opt_.view.empty()) {
      if (!SetUpView(*world_, opt_.view, opt_.viewState, error)) {
        std::cerr << error << "\n";
        return kExitBadInput;
      }
    } else {
      StartGame(*world_);
    }
    // One frame runs before the first script line, so commands meet a world that has already
    // started. It counts towards the frames of --seconds, and an exception in it is reported as a
    // start-up failure.
    world_->Frame(kFrameStep);
  } catch (const std::exception& e) {
    std::cerr << "start-up failed: " << e.what() << "\n";
    return kExitFailed;
  }
  startupMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

  try {
    for (const auto& line : script_) {
      // The name is sure to be in the table, since ReadLines refused unknown ones; operator[]
      // would otherwise add an empty entry.
      if (auto failed = commands_[line.command].run(*this, line)) {
        std::cerr << Printable(line.Where()) << ": " << Printable(failed->message) << "\n";
        return failed->exitCode;
      }
      // A quit asked for by the game skips the remaining lines but is not an error: the pictures
      // and the final snapshot below are still written.
      if (world_->quitRequested()) break;
    }
    // Headless runs and screenshots step 1/60 s per frame; a window otherwise follows the clock.
    bool fixedStep = !desktop_ || !opt_.screenshotPath.empty() || !opt_.shownPath.empty();
    if (opt_.seconds && fixedStep) {
      // --seconds is the total for the run, not an extra at the end: 2 s is 120 frames, and after
      // a script that brought the count to 50 another 70 follow. If the script went past the
      // total, the difference is negative and no frame is added.
      int64_t total = static_cast<int64_t>(std::llround(*opt_.seconds / kFrameStep));
      RunFrames(total - world_->time().frameCount());
    } else if (opt_.seconds) {
      desktop_->Run(*world_, *opt_.seconds);
    } else if (script_.empty() && opt_.scriptPath.empty()) {
      // Reached when neither --seconds nor a script was given: the game plays until it is quit. A
      // script given by name ends the run after its last line, even if it held no commands.
      if (desktop_)
        desktop_->Run(*world_, -1);
      else
        while (!world_->quitRequested()) world_->Frame(kFrameStep);
    }
    // A window exists here, because ParseOptions refuses both picture options together with
    // --headless.
    if (!opt_.shownPath.empty() && !desktop_->ShownScreenshot(*world_, opt_.shownPath, error)) {
      std::cerr << error << "\n";
      return kExitFailed;
    }
    if (!opt_.screenshotPath.empty() && !desktop_->Screenshot(*world_, opt_.screenshotPath, error)) {
      std::cerr << error << "\n";
      return kExitFailed;
    }
  } catch (const std::exception& e) {
    std::cerr << "the game failed: " << e.what() << "\n";
    return kExitFailed;
  }
  // The closing snapshot is written when --dump-state was given, after the pictures, so it also
  // covers frames run for them. The `dump` command has no such condition.
  if (!opt_.dumpStatePath.empty() && !WriteDump(error)) {
    std::cerr << Printable(error) << "\n";
    return kExitBadInput;
  }
  // The run played, but what it did is not kept: a run that looks fine must not say so.
  if (world_->saveFailed()) return kExitSaveFailed;
  // Success is reported last, after the script, the pictures, the snapshot and the saves have each
  // had the chance to return their own code.
  return kExitDone;
}

}  // namespace Varnok

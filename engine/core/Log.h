// The platform log: plain lines on standard error. Tests can capture the lines. Routine lines
// that would bury the abnormal ones (every statement's connection state, a screen found in the
// built-in folder after the catalogue missed it) go through LogDebug and are written only when
// debug logging is on (the runner's --debug-log).
#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace eng {

void LogLine(std::string_view line);

// Formats the arguments with operator<< and writes them as one line.
template <class... Args>
void Log(const Args&... args) {
  std::ostringstream s;
  (s << ... << args);
  LogLine(s.str());
}

void SetDebugLogging(bool on);
bool DebugLogging();

template <class... Args>
void LogDebug(const Args&... args) {
  if (DebugLogging()) Log(args...);
}

// Replaces where log lines go (nullptr restores standard error). Returns the previous sink.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace eng

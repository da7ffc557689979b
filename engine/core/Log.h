// The platform log: plain lines on standard error, no levels. Tests can capture the lines.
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

// Replaces where log lines go (nullptr restores standard error). Returns the previous sink.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace eng

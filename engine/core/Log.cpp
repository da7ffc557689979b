/*
 * Sends each line to the installed sink, or to standard error with a newline added when none is
 * set.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace eng {

namespace {
LogSink& Sink() {
  // Built on first use, so logging during static initialisation finds it ready.
  static LogSink sink;
  return sink;
}
}  // namespace

namespace {
bool g_debugLogging = false;
}

void SetDebugLogging(bool on) { g_debugLogging = on; }
bool DebugLogging() { return g_debugLogging; }

void LogLine(std::string_view line) {
  if (Sink()) {
    Sink()(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

LogSink SetLogSink(LogSink sink) {
  LogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

}  // namespace eng

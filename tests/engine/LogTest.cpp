// Log lines: written by the log's own formatter, they read as a standard output stream would
// write the same values, so that no line changes with the formatter (and tests that read log
// lines keep reading them).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/board/Cell.h"

namespace {

enum Plain { kFirst, kSecond = 7 };
enum class Scoped : uint8_t { kA = 3 };

template <class... Args>
std::string Logged(const Args&... args) {
  std::string line;
  eng::LogSink previous = eng::SetLogSink([&line](std::string_view l) { line = l; });
  eng::Log(args...);
  eng::SetLogSink(previous);
  return line;
}

template <class... Args>
std::string Streamed(const Args&... args) {
  std::ostringstream s;
  (s << ... << args);
  return s.str();
}

TEST(Log, ALineReadsAsAStandardStreamWritesItsValues) {
  const std::string text = "level ";
  const char* cText = "gold";
  // Each case: the log's line and the stream's, of the same arguments.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Logged(text, 12, " of ", 100u), Streamed(text, 12, " of ", 100u)},
      {Logged(cText, '=', -7L, ' ', std::numeric_limits<int64_t>::min()),
       Streamed(cText, '=', -7L, ' ', std::numeric_limits<int64_t>::min())},
      {Logged(std::numeric_limits<uint64_t>::max(), size_t{0}, short{-3}),
       Streamed(std::numeric_limits<uint64_t>::max(), size_t{0}, short{-3})},
      {Logged(0.1, " ", 2.5f, " ", 1e20, " ", 1234567.0, " ", -0.000012345, " ", 0.0),
       Streamed(0.1, " ", 2.5f, " ", 1e20, " ", 1234567.0, " ", -0.000012345, " ", 0.0)},
      {Logged(true, false), Streamed(true, false)},
      {Logged(static_cast<unsigned char>('A'), static_cast<signed char>('b')),
       Streamed(static_cast<unsigned char>('A'), static_cast<signed char>('b'))},
      {Logged(std::string_view("view"), kSecond, kFirst), Streamed(std::string_view("view"), kSecond, kFirst)},
      {Logged("at ", Varnok::Cell{2, -1}), Streamed("at ", Varnok::Cell{2, -1})},
  };
  for (const auto& [logged, streamed] : cases) EXPECT_EQ(logged, streamed);
  // A scoped enumeration, which a stream does not write, is logged as its number.
  EXPECT_EQ(Logged("kind ", Scoped::kA), "kind 3");
}

}  // namespace

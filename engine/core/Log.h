// The platform log: plain lines on standard error. Tests can capture the lines. Routine lines
// that would bury the abnormal ones (every statement's connection state, a screen found in the
// built-in folder after the catalogue missed it) go through LogDebug and are written only when
// debug logging is on (the runner's --debug-log).
#pragma once
#include <charconv>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace eng {

void LogLine(std::string_view line);

// A log line as it is written: operator<< appends texts, characters and numbers as a standard
// output stream writes them by default (a bool as 1 or 0, a real with six significant digits),
// and a type of the game's with an operator<< written for any such stream. No iostreams: in the
// browser one use of them brings the standard library's whole locale machinery into the module.
class LogText {
 public:
  LogText& operator<<(std::string_view s) {
    text_ += s;
    return *this;
  }
  LogText& operator<<(const char* s) { return *this << std::string_view(s); }
  LogText& operator<<(const std::string& s) { return *this << std::string_view(s); }
  LogText& operator<<(char c) {
    text_ += c;
    return *this;
  }
  LogText& operator<<(signed char c) { return *this << static_cast<char>(c); }
  LogText& operator<<(unsigned char c) { return *this << static_cast<char>(c); }
  LogText& operator<<(bool b) { return *this << (b ? '1' : '0'); }
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char>)
  LogText& operator<<(T n) {
    char digits[24];
    return *this << std::string_view(digits, std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  }
  // An enumeration as its number (promoted, so that one of a character type is no character).
  template <class T>
    requires std::is_enum_v<T>
  LogText& operator<<(T e) {
    return *this << +static_cast<std::underlying_type_t<T>>(e);
  }
  LogText& operator<<(double v) {
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "%g", v);
    return *this << std::string_view(digits, n > 0 ? static_cast<size_t>(n) : 0);
  }
  LogText& operator<<(const void* p) {
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%p", p);
    return *this << std::string_view(digits, n > 0 ? static_cast<size_t>(n) : 0);
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// Formats the arguments with operator<< and writes them as one line.
template <class... Args>
void Log(const Args&... args) {
  LogText s;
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

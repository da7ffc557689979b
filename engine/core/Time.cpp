/*
 * Converts between dates and seconds with UTC rules applied to local calendar fields, so each day
 * counts 86400 seconds. The current time, fixed or from the system, and the check in Parse both go
 * through the same pair of conversions.
 */
#include "engine/core/Time.h"

#include <cstdio>
#include <ctime>

namespace eng {

std::string DateTime::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return buf;
}

std::optional<DateTime> DateTime::Parse(const std::string& text) {
  DateTime t;
  char tail = 0;
  // The seventh item catches trailing text: "12:00:00" completes 6 items, "12:00:00x" gives 7.
  int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour,
                      &t.minute, &t.second, &tail);
  if (n != 6) return std::nullopt;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 || t.year < 1970)
    return std::nullopt;
  // The round trip turns February 30 of 2026 into March 2, so the fields differ; it also fills in
  // dayOfWeek.
  DateTime normal = LocalClock::FromSeconds(LocalClock::ToSeconds(t));
  if (normal.day != t.day || normal.month != t.month) return std::nullopt;  // 2026-02-30
  return normal;
}

void LocalClock::Set(const DateTime& start) {
  fixed_ = true;
  startSeconds_ = ToSeconds(start);
  elapsed_ = 0;
}

int64_t LocalClock::NowSeconds() const {
  // Only the result is truncated; elapsed_ keeps its fraction, so short frames add up.
  if (fixed_) return startSeconds_ + static_cast<int64_t>(elapsed_);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
             local.tm_sec};
  return ToSeconds(t);
}

DateTime LocalClock::Now() const { return FromSeconds(NowSeconds()); }

int64_t LocalClock::ToSeconds(const DateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  return static_cast<int64_t>(timegm(&tm));
}

DateTime LocalClock::FromSeconds(int64_t s) {
  std::time_t tt = static_cast<std::time_t>(s);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

}  // namespace eng

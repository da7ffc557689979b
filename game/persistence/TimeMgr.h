// The game's notion of days: whole-second stamps of the local wall clock, the day check at
// start-up, the day rollover (new missions, wheel spins refilled, a login day counted) and the
// rollover armed for each coming local midnight.
#pragma once
#include <cstdint>
#include <string>

namespace Varnok {

class TimeMgr {
 public:
  static constexpr int dayLength = 86400;
  // The preference key of the last start's midnight stamp.
  static const std::string& loginTimePref();

  // Seconds from 1970-01-01 00:00:00 to now on the local wall clock (no time-zone conversion);
  // with thatDay, to 00:00:00 of today.
  static int GetCurStamp(bool thatDay);
  // Rolls over once for the days passed since the last start (the first start counts as one)
  // and arms the midnight rollover.
  static void CheckCrossDay();
  // The rollover for `day` days; nothing for 0 or fewer.
  static void CrossDay(int day);
  // Arms the rollover at the midnight after `dayTime`, then every day.
  static void Schedule(int dayTime);
  // Arms the midnight rollover again when a sweep of the scheduler (going home) cancelled it.
  static void EnsureScheduled();
  // The midnight rollover is armed.
  static bool IsScheduled();
};

}  // namespace Varnok

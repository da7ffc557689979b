// The game's notion of days: whole-second stamps of the local wall clock, the day check at
// start-up, the day rollover (new missions, wheel spins refilled, a login day counted) and the
// rollover armed for each coming local midnight; and whether minors may play now, which asks a
// public-holiday lookup service whether today is a rest day.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Time.h"

namespace eng {
class World;
}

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

  // What the day check does for the missions, which lie above the clock: `newDay` runs in each
  // rollover after the day counters (the day's missions made afresh), `sameDay` when a day check
  // finds the same day (today's missions read back). The game's component registry sets them,
  // the same for every world.
  struct DayActions {
    void (*newDay)() = nullptr;
    void (*sameDay)() = nullptr;
  };
  static void SetDayActions(DayActions actions);

  // Whether `date` is a rest day. Friday, Saturday and Sunday are, without asking anyone; on the
  // other days the holiday service is asked (a form POST of the field "d" = yyyyMMdd, and nothing
  // else, to its path "/jiari/") and "2" means a rest day. No service address configured, any
  // failure or any other answer means not. Blocks for at most holidayTimeout seconds.
  static bool IsHolidayByDate(const eng::DateTime& date);
  // Whether a minor may play now: on a rest day, during the hour teenagerHour (20:00 to 20:59 of
  // the local clock). The holiday check comes first; the hour is looked at only on a rest day.
  static bool IsTeenagerTime();
  // The date as the holiday service reads it: "20240316".
  static std::string HolidayDate(const eng::DateTime& date);

  static constexpr int teenagerHour = 20;
  static constexpr double holidayTimeout = 3.0;
  // The holiday service's base address ("https://host[:port]"), a setting of this run; empty
  // (the default) makes no request at all.
  static void SetHolidayService(eng::World& world, std::string baseUrl);
  static const std::string& HolidayService();
};

}  // namespace Varnok

#include "game/persistence/TimeMgr.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Http.h"
#include "engine/platform/PrefStore.h"
#include "game/core/Consts.h"
#include "game/core/Scheduler.h"
#include "game/persistence/Ledger.h"
#include "game/persistence/SaveBatch.h"
#include "game/persistence/StoredRun.h"
#include "game/persistence/SimpleStorage.h"

namespace Varnok {

namespace {
// The armed midnight job: first the one-off wait for the coming midnight, then the daily repeat.
struct MidnightJob {
  TaskHandle task;
};
MidnightJob& midnight() { return eng::World::Current().Single<MidnightJob>(); }

TimeMgr::DayActions& dayActions() {
  static TimeMgr::DayActions actions;
  return actions;
}
void Run(void (*action)()) {
  if (action) action();
}

// One day's rollover while the game runs. The new day's midnight is stored as the last start's
// day too, so that a start later that day does not count the same day again.
// The holiday service's answer for one date: a form of the date alone, posted to "/jiari/" under
// the base address; "2" in a 2xx reply is a rest day, anything else (another answer, an error
// status, no answer within the time-out, no connection) is not.
bool AskHolidayService(const std::string& base, const std::string& date) {
  std::string url = base;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += "/jiari/";
  eng::HttpResponse reply =
      eng::Http::Of(eng::World::Current()).PostForm(url, {{"d", date}}, TimeMgr::holidayTimeout);
  if (!reply.ok()) {
    eng::Log("holiday lookup for ", date, ": ", reply.outcome == eng::HttpResponse::Outcome::Answered
                                                    ? "status " + std::to_string(reply.status)
                                                    : reply.error);
    return false;
  }
  return reply.body == "2";
}

void MidnightRollover() {
  eng::PrefStore::Batch prefs(eng::World::Current().prefs());
  TimeMgr::CrossDay(1);
  SimpleStorage::Instance().SetInt(TimeMgr::loginTimePref(), TimeMgr::GetCurStamp(true));
}
}  // namespace

const std::string& TimeMgr::loginTimePref() {
  static const std::string key(ToString(prefName::loginTime));
  return key;
}

int TimeMgr::GetCurStamp(bool thatDay) {
  int64_t now = eng::World::Current().clock().NowSeconds();
  if (thatDay) now -= ((now % dayLength) + dayLength) % dayLength;
  return static_cast<int>(now);
}

void TimeMgr::CheckCrossDay() {
  SaveBatch batch;  // the day's counters and missions in one save
  auto& prefs = SimpleStorage::Instance();
  int today = GetCurStamp(true);
  int last = prefs.GetInt(loginTimePref());
  if (last <= 0) {
    prefs.SetInt(loginTimePref(), today);
    last = today;
  }
  int days = (today - last) / dayLength;
  if (prefs.GetInt(prefName::crossDay) == 0) ++days;  // the very first start is a new day
  if (days >= 1)
    CrossDay(days);
  else
    Run(dayActions().sameDay);  // the same day again: today's missions from the table
  prefs.SetInt(loginTimePref(), today);
  batch.Commit();
  Schedule(today);
}

void TimeMgr::CrossDay(int day) {
  if (day <= 0) return;
  SaveBatch batch;
  auto& prefs = SimpleStorage::Instance();
  prefs.SetInt(prefName::crossDay, prefs.GetInt(prefName::crossDay) + day);
  prefs.SetInt(prefName::accumulateDay, prefs.GetInt(prefName::accumulateDay) + 1);
  Run(dayActions().newDay);  // the day's missions
  // The spins are the database's (they buy prizes); the preference keeps the mirror.
  Ledger::Write(std::string(ToString(prefName::drawTimes)), Consts::drawTimes);
  prefs.SetInt(prefName::drawTimes, Consts::drawTimes);
  // An endless run belongs to its day, as the day's missions do.
  RunStore::DropEndlessBefore(GetCurStamp(true));
  batch.Commit();
}

void TimeMgr::Schedule(int dayTime) {
  Scheduler* scheduler = Scheduler::Instance();
  if (!scheduler) return;
  scheduler->UnSchedule(midnight().task, false);  // one armed rollover at a time
  int now = GetCurStamp(false);
  float delay = static_cast<float>(dayTime + dayLength - now);
  // The rollover happens at midnight itself and then once a day; the repeating job's first run
  // comes one interval after it is made, so the midnight job rolls over before arming it.
  midnight().task = scheduler->Schedule(
      [] {
        MidnightRollover();
        if (Scheduler* s = Scheduler::Instance())
          midnight().task = s->Schedule([] { MidnightRollover(); }, static_cast<float>(dayLength), -1, nullptr);
      },
      0.0f, delay > 0 ? delay : 0.001f, 1, nullptr);
}

void TimeMgr::SetDayActions(DayActions actions) { dayActions() = actions; }

void TimeMgr::EnsureScheduled() {
  if (!IsScheduled()) Schedule(GetCurStamp(true));
}

bool TimeMgr::IsScheduled() { return static_cast<bool>(midnight().task); }

// ---- holidays and the minors' play window ----

namespace {
struct HolidaySetting {
  std::string baseUrl;
};
}  // namespace

void TimeMgr::SetHolidayService(eng::World& world, std::string baseUrl) {
  world.Single<HolidaySetting>().baseUrl = std::move(baseUrl);
}

const std::string& TimeMgr::HolidayService() { return eng::World::Current().Single<HolidaySetting>().baseUrl; }

std::string TimeMgr::HolidayDate(const eng::DateTime& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

bool TimeMgr::IsHolidayByDate(const eng::DateTime& date) {
  // The weekday from the date itself, whatever the caller put in dayOfWeek.
  eng::DateTime day = date;
  day.hour = day.minute = day.second = 0;
  int weekday = eng::LocalClock::FromSeconds(eng::LocalClock::ToSeconds(day)).dayOfWeek;  // 0 Sunday
  if (weekday == 5 || weekday == 6 || weekday == 0) return true;
  const std::string& base = HolidayService();
  if (base.empty()) return false;
  return AskHolidayService(base, HolidayDate(date));
}

bool TimeMgr::IsTeenagerTime() {
  eng::DateTime now = eng::World::Current().clock().Now();
  if (!IsHolidayByDate(now)) return false;
  return now.hour == teenagerHour;
}

}  // namespace Varnok

// Rest days and the minors' play window: Friday to Sunday without asking anyone, the other days
// asked of a holiday service on the loopback address that answers "2", "1", garbage, an error,
// too slowly, or not at all.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/persistence/TimeMgr.h"
#include "support/LocalHttpServer.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::LocalHttpServer;
using testing_support::RefusingPort;
using testing_support::TestWorld;

namespace {

eng::DateTime At(const char* text) { return *eng::DateTime::Parse(text); }

TEST(Holiday, FridayToSundayAreRestDaysWithoutAnyRequest) {
  TestWorld w;
  LocalHttpServer server(200, "1");
  TimeMgr::SetHolidayService(*w, server.url(""));
  for (const char* day : {"2024-03-15 09:00:00", "2024-03-16 09:00:00", "2024-03-17 23:59:59"})
    EXPECT_TRUE(TimeMgr::IsHolidayByDate(At(day))) << day;
  EXPECT_TRUE(server.requests().empty());
}

TEST(Holiday, AWeekdayIsARestDayOnlyWhenTheServiceAnswersTwo) {
  struct Case {
    int status;
    const char* body;
    int delayMs;
    bool rest;
  } cases[] = {
      {200, "2", 0, true},
      {200, "1", 0, false},
      {200, "0", 0, false},
      {200, "<html>2</html>", 0, false},  // garbage
      {200, "22", 0, false},
      {500, "2", 0, false},              // an error reply
      {200, "2", 4500, false},           // slower than the time-out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.body) + " status " + std::to_string(c.status));
    TestWorld w;
    LocalHttpServer server(c.status, c.body, c.delayMs);
    TimeMgr::SetHolidayService(*w, server.url("/"));  // a trailing slash is not doubled
    EXPECT_EQ(TimeMgr::IsHolidayByDate(At("2024-03-13 12:00:00")), c.rest);  // a Wednesday
    auto sent = server.requests();
    if (c.delayMs == 0) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].method, "POST");
      EXPECT_EQ(sent[0].path, "/jiari/");
      EXPECT_EQ(sent[0].contentType, "application/x-www-form-urlencoded");
      EXPECT_EQ(sent[0].body, "d=20240313");  // the date and nothing else
    }
  }
}

TEST(Holiday, NoServiceOrNoConnectionMeansAWorkingDay) {
  TestWorld w;
  EXPECT_EQ(TimeMgr::HolidayService(), "");  // the default: no request at all
  EXPECT_FALSE(TimeMgr::IsHolidayByDate(At("2024-03-13 12:00:00")));
  RefusingPort refused;
  TimeMgr::SetHolidayService(*w, "http://127.0.0.1:" + std::to_string(refused.port()));
  EXPECT_FALSE(TimeMgr::IsHolidayByDate(At("2024-03-13 12:00:00")));
  EXPECT_EQ(TimeMgr::HolidayDate(At("2026-01-05 00:00:00")), "20260105");
}

TEST(Holiday, MinorsPlayOnRestDaysFromEightToNineInTheEvening) {
  struct Case {
    const char* now;
    const char* answer;  // the service's answer on a weekday
    bool allowed;
  } cases[] = {
      {"2024-03-16 20:00:00", "1", true},   // Saturday
      {"2024-03-16 20:59:59", "1", true},
      {"2024-03-16 19:59:59", "1", false},
      {"2024-03-16 21:00:00", "1", false},
      {"2024-03-13 20:30:00", "1", false},  // a working Wednesday
      {"2024-03-13 20:30:00", "2", true},   // a Wednesday holiday
      {"2024-03-13 10:30:00", "2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.now) + " answer " + c.answer);
    TestWorld w;
    LocalHttpServer server(200, c.answer);
    TimeMgr::SetHolidayService(*w, server.url(""));
    w->clock().Set(At(c.now));
    EXPECT_EQ(TimeMgr::IsTeenagerTime(), c.allowed);
  }
}

}  // namespace

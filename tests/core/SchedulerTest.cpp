#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/core/Scheduler.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::TestWorld;

namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  // The scheduler arms the game's midnight rollover on its first frame; these tests watch only
  // their own jobs, so that one is cancelled.
  SchedulerTest() {
    sched = w->CreateNode("Systems")->AddComponent<Scheduler>();
    Frames(1);
    sched->UnScheduleAll(false);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w->Frame(1.0f / 60);
  }
  float Now() { return w->time().time(); }
  TestWorld w;
  Scheduler* sched = nullptr;
  TaskPool& pool() { return TaskPool::Instance(); }
};

TEST_F(SchedulerTest, OnceAfterAnIntervalOrADelayThenTheRecordGoesBack) {
  EXPECT_EQ(Scheduler::Instance(), sched);
  std::vector<float> ranAt, delayedAt;
  const float t0 = Now();
  TaskHandle a = sched->ScheduleOnce([&] { ranAt.push_back(Now()); }, 0.3f, nullptr);
  TaskHandle b = sched->ScheduleOnce([&] { delayedAt.push_back(Now()); }, 0.0f, 5.0f);
  Frames(6 * 60);
  ASSERT_EQ(ranAt.size(), 1u);
  EXPECT_GE(ranAt[0], t0 + 0.3f);
  EXPECT_LT(ranAt[0], t0 + 0.3f + 1.0f / 60);  // the first frame at least 0.3 s later
  ASSERT_EQ(delayedAt.size(), 1u);
  EXPECT_GE(delayedAt[0], t0 + 5.0f);
  EXPECT_LT(delayedAt[0], t0 + 5.0f + 1.0f / 60);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(sched->Count(), 0u);
  EXPECT_EQ(pool().spareCount(), 2u);
}

TEST_F(SchedulerTest, RepeatsCountDownAndInterruptsRunOnlyOnCancel) {
  int runs = 0, interrupts = 0, forever = 0;
  sched->Schedule([&] { ++runs; }, 1.0f, 10, [&] { ++interrupts; });
  TaskHandle endless = sched->Schedule([&] { ++forever; }, 2.0f, nullptr);
  Frames(15 * 60);
  EXPECT_EQ(runs, 10);
  EXPECT_EQ(interrupts, 0);  // normal completion does not interrupt
  EXPECT_EQ(forever, 7);     // every 2 s, lateness not made up
  EXPECT_TRUE(endless);

  runs = 0;
  TaskHandle t = sched->Schedule([&] { ++runs; }, 1.0f, 10, [&] { ++interrupts; });
  Frames(3 * 60 + 30);
  EXPECT_EQ(runs, 3);
  sched->UnSchedule(t, true);
  Frames(5 * 60);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(interrupts, 1);
  EXPECT_THROW(sched->Schedule([] {}, 1.0f, 0), std::invalid_argument);  // 0 would never end
}

TEST_F(SchedulerTest, DueTasksRunLastScheduledFirst) {
  std::string order;
  sched->ScheduleOnce([&] { order += "a"; }, 0.5f, nullptr);
  sched->ScheduleOnce([&] { order += "b"; }, 0.5f, nullptr);
  sched->ScheduleOnce([&] { order += "c"; }, 0.5f, nullptr);
  Frames(60);
  EXPECT_EQ(order, "cba");
}

TEST_F(SchedulerTest, StaleHandlesCancelNothingAndRecordsReturnOnce) {
  int first = 0, second = 0;
  TaskHandle old = sched->ScheduleOnce([&] { ++first; }, 0.1f, nullptr);
  sched->UnSchedule(old, false);
  sched->UnSchedule(old, false);  // twice: the record enters the pool once
  EXPECT_EQ(pool().spareCount(), 1u);
  TaskHandle now = sched->ScheduleOnce([&] { ++second; }, 0.1f, nullptr);
  EXPECT_TRUE(now);
  ASSERT_EQ(pool().madeCount(), 1u);  // the same record serves the new job
  sched->UnSchedule(old, true);       // the old holder cancels: nothing happens
  Frames(12);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(SchedulerTest, TasksCancellingOthersDuringTheWalkRunNothingTwice) {
  std::string order;
  TaskHandle a, b, self;
  a = sched->ScheduleOnce([&] { order += "a"; }, 0.1f, nullptr);
  b = sched->Schedule([&] { order += "b"; }, 0.1f, -1, [&] { order += "!"; });
  self = sched->Schedule(
      [&] {
        order += "s";
        sched->UnSchedule(self, false);  // cancels itself while running
      },
      0.1f, nullptr);
  sched->Schedule(
      [&] {
        order += "k";
        sched->UnSchedule(a, false);
        sched->UnSchedule(b, true);
        // Reuses the records just freed; the new job waits for the next frame.
        sched->ScheduleOnce([&] { order += "n"; }, 0.0f, nullptr);
      },
      0.1f, 1);
  while (order.empty()) Frames(1);
  EXPECT_EQ(order, "k!s");
  Frames(1);
  EXPECT_EQ(order, "k!sn");
  Frames(60);
  EXPECT_EQ(order, "k!sn");
  EXPECT_EQ(sched->Count(), 0u);
  EXPECT_EQ(pool().spareCount(), pool().madeCount());  // every record is back, once
}

TEST_F(SchedulerTest, CancelAllInterruptsLastFirstAndPoolStaysWarm) {
  std::string order;
  for (char c : std::string("xyz")) sched->Schedule([] {}, 1.0f, -1, [&order, c] { order += c; });
  sched->UnScheduleAll(true);
  EXPECT_EQ(order, "zyx");
  size_t made = pool().madeCount();
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 3; ++i) sched->ScheduleOnce([] {}, 0.0f, nullptr);
    Frames(1);
  }
  EXPECT_EQ(pool().madeCount(), made);

  // Destroying the scheduler cancels without interruption.
  order.clear();
  sched->Schedule([] {}, 1.0f, -1, [&] { order += "i"; });
  w->Destroy(sched->node());
  w->FlushDestroyed();
  EXPECT_EQ(order, "");
  EXPECT_EQ(Scheduler::Instance(), nullptr);
}

// A loop that sleeps between frames wakes for the next job: the scheduler reports how long until
// it falls due, in real seconds (game time runs at the time scale), and nothing while time stands.
TEST_F(SchedulerTest, ReportsWhenTheNextJobFallsDue) {
  sched->ScheduleOnce([] {}, 5.0f, 0.0f);
  sched->Schedule([] {}, 2.0f, 3.0f, 1, nullptr);  // the delay, not the interval, comes first
  Frames(1);
  EXPECT_NEAR(w->activity().wakeIn(), 3.0, 0.02);
  w->time().SetTimeScale(0.5f);
  Frames(1);
  EXPECT_NEAR(w->activity().wakeIn(), 6.0, 0.1);
  w->time().SetTimeScale(0);
  Frames(1);
  EXPECT_EQ(w->activity().wakeIn(), eng::FrameActivity::kNever);
  w->time().SetTimeScale(1);
  sched->UnScheduleAll(false);
  Frames(1);
  EXPECT_EQ(w->activity().wakeIn(), eng::FrameActivity::kNever);
}

}  // namespace

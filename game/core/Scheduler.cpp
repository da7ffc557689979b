/*
 * Runs delayed and repeated callables from the frame tick, with their pooled records in one list
 * that is walked from the back. Each record knows its index there, so cancelling only nulls the
 * entry, and Compact closes the gaps once no walk is in progress. Cancelling also raises the
 * record's generation, which outdates its handles. A record whose own callable is still executing
 * returns to the pool only after that callable has returned.
 */
#include "game/core/Scheduler.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/core/World.h"

namespace Varnok {

namespace {
struct SchedulerSlot {
  Scheduler* instance = nullptr;
};

// Sets a flag for the duration of a scope, also when a callable throws.
struct FlagScope {
  bool& flag;
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
};
}  // namespace

// ---- Task ----

void Task::Init(std::function<void()> t, float interval_, float delay_, int32_t times_, std::function<void()> interrupt_) {
  task = std::move(t);
  interval = interval_;
  delay = delay_;
  times = times_;
  interrupt = std::move(interrupt_);
  lastTime = eng::World::Current().time().time();
}

// ---- TaskPool ----

TaskPool& TaskPool::Instance() { return eng::World::Current().Single<TaskPool>(); }

Task* TaskPool::Pop() {
  if (!_task.empty()) return _task.pop_front();
  // Records are held by unique_ptr, so growth of _owned never moves one and the raw pointers in
  // handles and lists stay valid.
  _owned.push_back(std::make_unique<Task>());
  return _owned.back().get();
}

void TaskPool::Push(Task* t) {
  // A second push has no effect: a spare record has no task, and one waiting for its callable to
  // return has _releaseAfterRun set.
  if (!t || !t->task || t->_releaseAfterRun) return;
  ++t->_generation;  // outdates every handle of the job
  if (t->_running || t->_interrupting) {
    // Cancelled from inside its own callable: the callable is cleared once it has returned.
    t->_releaseAfterRun = true;
    return;
  }
  Release(t);
}

void TaskPool::Release(Task* t) {
  // The empty task is what marks the record as spare for Push.
  t->task = nullptr;
  t->interrupt = nullptr;
  t->_releaseAfterRun = false;
  _task.push_back(t);
}

// ---- Scheduler ----

Scheduler* Scheduler::Instance() { return eng::World::Current().Single<SchedulerSlot>().instance; }

void Scheduler::Awake() {
  world().Single<SchedulerSlot>().instance = this;
  _loadedJob.reserve(64);
}

namespace {
void (*g_startAction)() = nullptr;
}  // namespace

void Scheduler::SetStartAction(void (*action)()) { g_startAction = action; }

void Scheduler::Start() {
  if (g_startAction) g_startAction();
}

void Scheduler::OnDestroy() {
  UnScheduleAll(false);
  auto& slot = world().Single<SchedulerSlot>();
  if (slot.instance == this) slot.instance = nullptr;
}

TaskHandle Scheduler::Schedule(Fn task, float interval, float delay, int32_t times, Fn interrupt) {
  if (!task) throw std::invalid_argument("Schedule: the task is empty");
  // 0 would run once and then count down to "without end".
  if (times == 0 || times < -1) throw std::invalid_argument("Schedule: times must be -1 or at least 1");
  Task* t = TaskPool::Instance().Pop();
  t->Init(std::move(task), interval, delay, times, std::move(interrupt));
  // The slot is the job's index: with three entries in the list the new job gets slot 3. From here
  // on scheduled() is true.
  t->_slot = static_cast<int>(_loadedJob.size());
  _loadedJob.push_back(t);
  return TaskHandle(t);
}

TaskHandle Scheduler::Schedule(Fn task, float interval, int32_t times, Fn interrupt) {
  return Schedule(std::move(task), interval, 0.0f, times, std::move(interrupt));
}

TaskHandle Scheduler::Schedule(Fn task, float interval, int32_t times) {
  return Schedule(std::move(task), interval, 0.0f, times, nullptr);
}

TaskHandle Scheduler::Schedule(Fn task, float interval, Fn interrupt) {
  return Schedule(std::move(task), interval, 0.0f, -1, std::move(interrupt));
}

TaskHandle Scheduler::ScheduleOnce(Fn task, float interval, Fn interrupt) {
  return Schedule(std::move(task), interval, 0.0f, 1, std::move(interrupt));
}

TaskHandle Scheduler::ScheduleOnce(Fn task, float interval, float delay) {
  return Schedule(std::move(task), interval, delay, 1, nullptr);
}

void Scheduler::UnSchedule(TaskHandle task, bool interrupt) { UnSchedule(task.get(), interrupt); }

void Scheduler::UnSchedule(Task* t, bool interrupt) {
  if (!t || !t->scheduled() || t->_releaseAfterRun) return;
  // The interrupt callable may cancel this same job, so the generation is kept to notice that
  // afterwards.
  const uint32_t gen = t->_generation;
  // A cancel made from inside the interrupt callable does not start it again, which would recurse
  // without end.
  if (interrupt && t->interrupt && !t->_interrupting) {
    {
      FlagScope interrupting(t->_interrupting);
      t->interrupt();
    }
    if (t->_generation != gen || !t->scheduled()) {  // the interrupt cancelled it already
      // Push put off the release while the interrupt was executing, so it happens here. If the
      // task callable is also still executing, Run does it instead.
      if (t->_releaseAfterRun && !t->_running) TaskPool::Instance().Release(t);
      return;
    }
  }
  // The entry is nulled, not erased, so that the indices of a walk in progress stay right.
  _loadedJob[static_cast<size_t>(t->_slot)] = nullptr;
  t->_slot = -1;
  ++_holes;
  TaskPool::Instance().Push(t);
  if (!_walking) Compact();
}

void Scheduler::UnScheduleAll(bool interrupt) {
  ++_walking;  // compact once at the end
  // A job scheduled by an interrupt callable lands behind the starting index and is not cancelled
  // by this loop.
  for (size_t i = _loadedJob.size(); i-- > 0;)
    if (i < _loadedJob.size() && _loadedJob[i]) UnSchedule(_loadedJob[i], interrupt);
  --_walking;
  if (!_walking) Compact();
}

void Scheduler::Update(float) {
  struct Walk {
    int& n;
    explicit Walk(int& w) : n(w) { ++n; }
    ~Walk() { --n; }
  };
  {
    Walk walk(_walking);
    // Jobs scheduled during the walk are appended beyond `count` and wait for the next frame.
    const size_t count = _loadedJob.size();
    for (size_t i = count; i-- > 0;) {
      Task* t = _loadedJob[i];
      // A callable run earlier in this walk may have cancelled this job.
      if (!t) continue;
      float now = world().time().time();
      // A pending delay alone decides the first run, then the interval takes over. Scheduled at
      // time 10 with delay 2 and interval 5, a job runs at 12 and next at 17, given frames at
      // those times.
      if (t->delay > 0) {
        if (now < t->lastTime + t->delay) continue;
        t->delay = 0;
      } else if (now < t->lastTime + t->interval) {
        continue;
      }
      Run(t, now);
    }
  }
  if (!_walking && _holes) Compact();
  ReportNextDue();
}

void Scheduler::ReportNextDue() {
  // The loop may sleep between frames; tell it when the next job falls due, in real seconds.
  eng::Time& time = world().time();
  // While game time stands still no job comes nearer, and the division below needs a positive
  // scale.
  if (time.timeScale() <= 0 || _loadedJob.empty()) return;
  const float now = time.time();
  float soonest = std::numeric_limits<float>::infinity();
  for (const Task* t : _loadedJob)
    if (t) soonest = std::min(soonest, t->lastTime + (t->delay > 0 ? t->delay : t->interval) - now);
  // Dividing by the scale turns game seconds into real ones: 3 game seconds at scale 2 are 1.5
  // real seconds.
  world().activity().WakeIn(static_cast<double>(soonest) / time.timeScale());
}

void Scheduler::Run(Task* t, float now) {
  if (t->task) {
    {
      FlagScope running(t->_running);
      t->task();
    }
    if (t->_releaseAfterRun) {  // it cancelled itself
      TaskPool::Instance().Release(t);
      return;
    }
    if (!t->scheduled()) return;
    // A job without end keeps its -1. With times 3 the count goes 2, 1, 0, and 0 ends the job
    // below without its interrupt callable.
    if (t->times != -1) --t->times;
  }
  // The next interval counts from this frame's time, not from the moment the job fell due, so runs
  // missed in a long frame are not made up.
  if (t->times > 0 || t->times == -1)
    t->lastTime = now;
  else
    UnSchedule(t, false);
}

// Moves the remaining jobs forward in place, in the same order, and rewrites their slots: [A,
// null, B] becomes [A, B], and B's slot goes from 2 to 1.
void Scheduler::Compact() {
  if (!_holes) return;
  size_t keep = 0;
  for (Task* t : _loadedJob) {
    if (!t) continue;
    t->_slot = static_cast<int>(keep);
    _loadedJob[keep++] = t;
  }
  _loadedJob.resize(keep);
  _holes = 0;
}

}  // namespace Varnok

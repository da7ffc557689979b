// The game's timer: delayed and repeated jobs run from the frame tick on game time.
//
// A job lives in a pooled Task record. Scheduling hands back a TaskHandle, which names the
// record together with the generation it had when it was scheduled; once the job finishes or
// is cancelled the record goes back to the pool with a new generation, so an old handle can no
// longer cancel whichever job reuses the record. Once the pool is warm, scheduling and running
// allocate nothing (callables with small captures stay inside std::function).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Fifo.h"
#include "engine/scene/Component.h"

namespace Varnok {

class Task {
 public:
  float interval = 0;   // seconds between runs
  float delay = 0;      // seconds before the first run; 0 once elapsed or when there is none
  int32_t times = 0;    // runs still to do; -1 without end
  std::function<void()> task;       // absent only while the record lies in the pool
  std::function<void()> interrupt;  // run when cancelled with interruption; may be absent
  float lastTime = 0;   // game time when scheduled or last run

  // Stores the five values and sets lastTime to the current game time.
  void Init(std::function<void()> task, float interval, float delay, int32_t times, std::function<void()> interrupt);
  uint32_t generation() const { return _generation; }
  bool scheduled() const { return _slot >= 0; }

 private:
  friend class TaskPool;
  friend class Scheduler;
  uint32_t _generation = 1;
  int _slot = -1;           // index in the scheduler's list while scheduled
  bool _running = false;       // its task callable is executing
  bool _interrupting = false;  // its interrupt callable is executing
  bool _releaseAfterRun = false;
};

// A scheduled job as its holder sees it. It answers nothing once the job has finished or been
// cancelled, even after the record has been handed to another job.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(Task* t) : _task(t), _generation(t ? t->generation() : 0) {}
  // The record while this job still owns it, else nullptr.
  Task* get() const { return _task && _task->generation() == _generation && _task->scheduled() ? _task : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  Task* operator->() const { return get(); }
  void Reset() { *this = TaskHandle(); }
  bool operator==(const TaskHandle&) const = default;

 private:
  Task* _task = nullptr;
  uint32_t _generation = 0;
};

class TaskPool {
 public:
  static TaskPool& Instance();
  // The oldest spare record, or a new one.
  Task* Pop();
  // Takes a record back, once: a record whose task is already cleared is ignored.
  void Push(Task* t);
  size_t spareCount() const { return _task.size(); }
  size_t madeCount() const { return _owned.size(); }

 private:
  friend class Scheduler;
  void Release(Task* t);
  eng::Fifo<Task*> _task;
  std::vector<std::unique_ptr<Task>> _owned;
};

class Scheduler : public eng::Component {
 public:
  using Fn = std::function<void()>;
  static Scheduler* Instance();

  Scheduler() { SetTicking(true); }
  void Awake() override;
  // The day check of the clock, on the first frame: the start-up sequence has opened the
  // database and read the mission configuration by then. It runs the start action.
  void Start() override;
  // What every scheduler runs when it starts: the clock's day check. The clock lies a layer
  // above the scheduler, so the game's component registry hands it over, the same for every
  // world.
  static void SetStartAction(void (*action)());
  void OnDestroy() override;
  // Runs the due jobs, from the last scheduled to the first.
  void Update(float dt) override;

  TaskHandle Schedule(Fn task, float interval, float delay, int32_t times, Fn interrupt);
  TaskHandle Schedule(Fn task, float interval, int32_t times, Fn interrupt);
  TaskHandle Schedule(Fn task, float interval, int32_t times);
  TaskHandle Schedule(Fn task, float interval, Fn interrupt);  // without end
  TaskHandle ScheduleOnce(Fn task, float interval, Fn interrupt);
  TaskHandle ScheduleOnce(Fn task, float interval, float delay);

  // Cancels the job (nothing for an empty or outdated handle); with `interrupt` its interrupt
  // callable runs first.
  void UnSchedule(TaskHandle task, bool interrupt);
  void UnSchedule(Task* task, bool interrupt);
  // Cancels every job, the last scheduled first.
  void UnScheduleAll(bool interrupt);

  // Jobs scheduled now.
  size_t Count() const { return _loadedJob.size() - _holes; }

 private:
  void Run(Task* t, float now);
  void ReportNextDue();
  void Compact();
  std::vector<Task*> _loadedJob;  // in the order scheduled; cancelled entries are null until compacted
  size_t _holes = 0;
  int _walking = 0;
};

}  // namespace Varnok

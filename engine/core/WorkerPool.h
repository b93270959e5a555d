#pragma once
// A fixed set of worker threads for slow work (the save-file write).
//
// add_task() queues `work` for a worker; its result goes to `done`, which runs
// on the main thread only: inside poll() (the scene tree calls it every
// frame) or inside wait_for(). Done callbacks run in the order the work
// finished, each exactly once. A pool built with 0 threads is synchronous: the
// work runs inside add_task(), and done still waits for poll()/wait_for(), so
// callers see the same order of events either way.
//
// Work that throws is logged with its description and hands back a null Value.
// Destroying the pool lets queued and running work finish but drops the done
// callbacks still waiting (their targets may be gone by then).
//
// add_task, is_done and pending_count are thread-safe; poll and wait_for
// belong to the main thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class WorkerPool {
 public:
  /// Task ids start at 1; -1 is "no task" for callers that keep one.
  using TaskId = int64_t;
  using Work = std::function<Value()>;
  using Done = std::function<void(Value)>;

  /// Hardware threads less one for the main thread, between 1 and 4.
  static int default_thread_count();

  explicit WorkerPool(int threads = default_thread_count());
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues a task; returns its id, or -1 (logged) when `work` is empty.
  TaskId add_task(Work work, Done done = {}, std::string description = {});
  /// Runs the done callbacks of the tasks that had finished when poll began.
  /// Returns how many ran.
  size_t poll();
  /// Blocks until the task's work finished, then runs its done callback now
  /// (unless it already ran). False for an id this pool never gave out.
  bool wait_for(TaskId id);
  /// True once the task's work has finished (its done callback may still be
  /// waiting for poll); false for unknown ids.
  bool is_done(TaskId id) const;
  /// Tasks whose done callback has not run yet.
  size_t pending_count() const;
  bool is_synchronous() const { return threads_.empty(); }
  int thread_count() const { return static_cast<int>(threads_.size()); }

 private:
  struct Task {
    TaskId id = 0;
    Work work;
    Done done;
    std::string description;
    Value result;
    bool finished = false;
  };

  void worker_loop();
  static void run_work(Task& task);
  void finish(const std::shared_ptr<Task>& task);  // under mutex_

  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable work_finished_;
  std::deque<std::shared_ptr<Task>> queue_;
  std::unordered_map<TaskId, std::shared_ptr<Task>> tasks_;  // not yet handed back
  std::deque<TaskId> finished_;                              // in the order work finished
  TaskId next_id_ = 1;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tv

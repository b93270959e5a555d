/*
 * Runs work on background threads and hands each result back on the thread that calls poll or
 * wait_for. A task sits in the id map from add_task until hand-back; the queue holds what no
 * worker has taken yet, and the finished list holds ids in completion order. One mutex guards all
 * three, but work and done callbacks run with it released, so they may call back into the pool.
 */
#include "engine/core/WorkerPool.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace tv {

int WorkerPool::default_thread_count() {
  int hw = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when the count is unknown: 0 - 1 = -1 clamps up to 1, while
  // 8 - 1 = 7 clamps down to 4.
  return std::clamp(hw - 1, 1, 4);
}

WorkerPool::WorkerPool(int threads) {
  threads = std::max(threads, 0);
  threads_.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { worker_loop(); });
}

WorkerPool::~WorkerPool() {
  {
    // Set under the mutex, so a worker between testing its wait condition and going to sleep
    // cannot miss the wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  // Workers leave only once the queue is empty, so this blocks until queued work has run; done
  // callbacks not yet handed back are not called.
  for (std::thread& t : threads_) t.join();
}

WorkerPool::TaskId WorkerPool::add_task(Work work, Done done, std::string description) {
  if (!work) {
    log::error("[WorkerPool] add_task '" + description + "' without work was ignored");
    return -1;
  }
  auto task = std::make_shared<Task>();
  task->work = std::move(work);
  task->done = std::move(done);
  task->description = std::move(description);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task->id = next_id_++;
    tasks_[task->id] = task;
    if (!threads_.empty()) queue_.push_back(task);
  }
  // With no threads the work runs here before the call returns, yet its done callback still waits
  // for poll or wait_for.
  if (threads_.empty()) {
    run_work(*task);
    std::lock_guard<std::mutex> lock(mutex_);
    finish(task);
  } else {
    work_ready_.notify_one();
  }
  return task->id;
}

void WorkerPool::run_work(Task& task) {
  try {
    task.result = task.work();
  } catch (const std::exception& e) {
    log::error("[WorkerPool] task '" + task.description + "' failed: " + e.what());
    task.result = nullptr;
  } catch (...) {
    log::error("[WorkerPool] task '" + task.description + "' failed with an unknown exception");
    task.result = nullptr;
  }
  task.work = nullptr;  // release what it captured on the thread that ran it
}

// The caller must hold the mutex.
void WorkerPool::finish(const std::shared_ptr<Task>& task) {
  task->finished = true;
  finished_.push_back(task->id);
  work_finished_.notify_all();
}

void WorkerPool::worker_loop() {
  while (true) {
    std::shared_ptr<Task> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and every queued task has been taken
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    run_work(*task);
    std::lock_guard<std::mutex> lock(mutex_);
    finish(task);
  }
}

size_t WorkerPool::poll() {
  size_t limit;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Fixing the limit up front keeps callbacks that add instantly finishing tasks from extending
    // this poll forever.
    limit = finished_.size();
  }
  size_t ran = 0;
  // One at a time, so a done callback that waits for another task still sees
  // that task as its own to hand back; tasks finishing meanwhile wait for the next poll.
  while (ran < limit) {
    std::shared_ptr<Task> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (finished_.empty()) break;
      TaskId id = finished_.front();
      finished_.pop_front();
      auto it = tasks_.find(id);
      if (it == tasks_.end()) continue;  // handed back by wait_for already
      task = std::move(it->second);
      tasks_.erase(it);
    }
    ++ran;
    if (task->done) task->done(std::move(task->result));
  }
  return ran;
}

bool WorkerPool::wait_for(TaskId id) {
  std::shared_ptr<Task> task;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = tasks_.find(id);
    if (it == tasks_.end()) return id >= 1 && id < next_id_;  // already handed back
    task = it->second;
    work_finished_.wait(lock, [&] { return task->finished; });
    // The wait released the mutex and the map may have changed, so this erases by id, not through
    // the earlier iterator.
    tasks_.erase(id);
    // Dropping the id here keeps a later poll from meeting a task already handed back.
    finished_.erase(std::remove(finished_.begin(), finished_.end(), id), finished_.end());
  }
  if (task->done) task->done(std::move(task->result));
  return true;
}

bool WorkerPool::is_done(TaskId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tasks_.find(id);
  if (it != tasks_.end()) return it->second->finished;
  return id >= 1 && id < next_id_;
}

size_t WorkerPool::pending_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

}  // namespace tv

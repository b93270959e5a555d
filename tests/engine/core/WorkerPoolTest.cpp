/*
 * Runs tasks on a worker pool and checks which thread does the work, when results are handed back
 * and in what order. A task's work runs on a pool thread, or inline in add_task() when the pool
 * has no threads; its result then waits until the calling thread collects it with poll() or
 * wait_for(). Gates and short sleeps force the interleavings that matter. State captured by
 * reference is declared before the pool, so the pool is destroyed first, while its tasks can still
 * touch that state.
 */
#include "engine/core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace tv {
namespace {

// Holds worker tasks until the test opens it.
class Gate {
 public:
  void wait() {
    std::unique_lock<std::mutex> lock(m_);
    // The predicate covers a gate opened before the wait began as well as spurious wakeups.
    // Nothing closes the gate again, so later waiters pass straight through.
    cv_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      // Setting the flag under the mutex keeps a waiter from testing it, missing the notify and
      // then sleeping for good.
      std::lock_guard<std::mutex> lock(m_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Polls until `id` has finished its work (bounded, so a fault fails instead of hanging).
void wait_until_done(const WorkerPool& pool, WorkerPool::TaskId id) {
  // Gives up after 5000 sleeps of at least 1 ms, so about five seconds or more. It only looks at
  // is_done() and never polls, so done callbacks stay pending for the caller to check.
  for (int i = 0; i < 5000 && !pool.is_done(id); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(pool.is_done(id));
}

TEST(WorkerPool, ResultsComeBackOnlyOnPollOnTheCallingThread) {
  const std::thread::id main_id = std::this_thread::get_id();
  std::thread::id work_thread, done_thread;
  Value got;
  WorkerPool pool(2);  // after what its tasks touch, so it finishes them first
  WorkerPool::TaskId id = pool.add_task(
      [&] {
        work_thread = std::this_thread::get_id();
        return Value{{"ok", true}, {"message", "saved"}};
      },
      [&](Value v) {
        done_thread = std::this_thread::get_id();
        got = std::move(v);
      },
      "Quorvel save flush");
  EXPECT_GE(id, 1);
  wait_until_done(pool, id);
  // Leaves time for a callback wrongly run by a worker to show up before the check that nothing
  // was delivered.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(got.is_null()) << "finished work waits for poll";
  EXPECT_EQ(pool.pending_count(), 1u);

  EXPECT_EQ(pool.poll(), 1u);
  EXPECT_EQ(got, (Value{{"ok", true}, {"message", "saved"}}));
  EXPECT_NE(work_thread, main_id);
  EXPECT_EQ(done_thread, main_id);
  EXPECT_EQ(pool.poll(), 0u) << "each done callback runs once";
  EXPECT_EQ(pool.pending_count(), 0u);
  EXPECT_TRUE(pool.is_done(id));
}

TEST(WorkerPool, DoneCallbacksRunInTheOrderWorkFinished) {
  Gate first_gate;
  std::vector<std::string> order;
  // Needs two threads: the slow task occupies one at the gate while the fast one finishes on the
  // other.
  WorkerPool pool(2);
  auto slow = pool.add_task(
      [&] {
        first_gate.wait();
        return Value("slow");
      },
      [&](Value v) { order.push_back(v.get<std::string>()); });
  auto fast =
      pool.add_task([] { return Value("fast"); }, [&](Value v) { order.push_back(v.get<std::string>()); });
  wait_until_done(pool, fast);
  EXPECT_FALSE(pool.is_done(slow));
  pool.poll();
  first_gate.open();
  wait_until_done(pool, slow);
  pool.poll();
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST(WorkerPool, WaitForBlocksThenRunsOnlyThatDoneCallback) {
  Gate gate;
  std::vector<std::string> order;
  WorkerPool pool(1);
  auto blocker = pool.add_task(
      [&] {
        gate.wait();
        return Value(1);
      },
      [&](Value) { order.push_back("blocker"); });
  auto queued =
      pool.add_task([] { return Value(2); }, [&](Value v) { order.push_back("queued " + v.dump()); });
  // wait_for() blocks this thread, so another one has to open the gate.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.open();
  });
  EXPECT_TRUE(pool.wait_for(queued));  // behind the blocker on the one thread
  opener.join();
  // The blocker finished first on the single thread, yet its callback is still held back for
  // poll().
  EXPECT_EQ(order, std::vector<std::string>{"queued 2"});
  pool.poll();
  EXPECT_EQ(order, (std::vector<std::string>{"queued 2", "blocker"}));
  EXPECT_TRUE(pool.wait_for(queued)) << "already handed back";
  EXPECT_TRUE(pool.wait_for(blocker));
  EXPECT_EQ(order.size(), 2u);
  EXPECT_FALSE(pool.wait_for(999));
  EXPECT_FALSE(pool.is_done(999));
  EXPECT_FALSE(pool.is_done(-1));
}

TEST(WorkerPool, SynchronousPoolRunsWorkInlineButStillHandsBackOnPoll) {
  WorkerPool pool(0);
  EXPECT_TRUE(pool.is_synchronous());
  bool worked = false, done = false;
  auto id = pool.add_task(
      [&] {
        worked = true;
        return Value(3);
      },
      [&](Value) { done = true; });
  EXPECT_TRUE(worked);
  EXPECT_TRUE(pool.is_done(id));
  EXPECT_FALSE(done);
  // A done callback that adds another task: that one waits for the next poll.
  int chained = 0;
  pool.add_task([] { return Value(); },
                [&](Value) { pool.add_task([] { return Value(); }, [&](Value) { ++chained; }); });
  // Counts the first task and the outer one. The inner task is added during this poll, so its
  // callback is left for the next.
  EXPECT_EQ(pool.poll(), 2u);
  EXPECT_TRUE(done);
  EXPECT_EQ(chained, 0);
  EXPECT_EQ(pool.poll(), 1u);
  EXPECT_EQ(chained, 1);
}

TEST(WorkerPool, FailingWorkIsLoggedAndHandsBackNull) {
  std::vector<std::string> lines;
  log::Sink old = log::set_sink([&](log::Level, const std::string& l) { lines.push_back(l); });
  for (int threads : {0, 1}) {
    lines.clear();
    WorkerPool pool(threads);
    // Starts non-null, so a null afterwards proves the callback ran.
    Value got = "unset";
    auto id = pool.add_task([]() -> Value { throw std::runtime_error("disk full"); },
                            [&](Value v) { got = v; }, "Quorvel save flush");
    // Work that threw still counts as finished, so this returns true.
    EXPECT_TRUE(pool.wait_for(id));
    EXPECT_TRUE(got.is_null()) << threads;
    ASSERT_EQ(lines.size(), 1u) << threads;
    EXPECT_NE(lines[0].find("Quorvel save flush"), std::string::npos);
    EXPECT_NE(lines[0].find("disk full"), std::string::npos);
    EXPECT_EQ(pool.add_task(WorkerPool::Work{}), -1);
  }
  log::set_sink(old);
}

TEST(WorkerPool, DestroyingThePoolFinishesQueuedWorkWithoutDoneCallbacks) {
  std::atomic<int> worked{0};
  bool done = false;
  {
    // The inner scope ends the pool before the checks. Five 2 ms tasks on one thread mean some are
    // normally still queued when the destructor starts.
    WorkerPool pool(1);
    for (int i = 0; i < 5; ++i) {
      pool.add_task(
          [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++worked;
            return Value();
          },
          [&](Value) { done = true; });
    }
  }
  EXPECT_EQ(worked.load(), 5) << "queued writes are not lost";
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace tv

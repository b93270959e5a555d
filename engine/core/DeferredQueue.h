#pragma once
// One queue of calls run later, at a fixed point of the frame.
//
// The scene tree owns one and flushes it at the end of every frame; signals
// with the deferred flag post to whichever queue is current, so Signal does
// not depend on the tree. Calls run in the order they were posted; a call
// posted while the queue is flushing runs in the same flush, after the ones
// already waiting. post() may be called from any thread; flush() belongs to
// the thread that owns the queue (the main thread).

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tv {

class DeferredQueue {
 public:
  using Call = std::function<void()>;

  /// A flush that keeps finding new calls stops after this many and leaves the
  /// rest for the next flush, so a call that re-posts itself cannot hang a frame.
  static constexpr size_t MAX_CALLS_PER_FLUSH = 100000;

  DeferredQueue() = default;
  /// Drops the calls still waiting and stops being current.
  ~DeferredQueue();
  DeferredQueue(const DeferredQueue&) = delete;
  DeferredQueue& operator=(const DeferredQueue&) = delete;

  /// Queues a call (an empty function is ignored). Thread-safe.
  void post(Call call);
  /// Runs waiting calls in FIFO order, including calls posted meanwhile.
  /// Returns how many ran.
  size_t flush();
  size_t pending() const;
  /// Drops every waiting call without running it.
  void clear();

  /// Makes this the queue that deferred signal connections post to. The most
  /// recently made current queue that is still alive wins.
  void make_current();
  /// The current queue, or nullptr when none is alive.
  static DeferredQueue* current();
  /// Posts to the current queue; false (and nothing queued) when there is none.
  static bool post_current(Call call);

 private:
  mutable std::mutex mutex_;
  std::deque<Call> calls_;
};

}  // namespace tv

#include "engine/core/DeferredQueue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace tv {

namespace {

// Live queues in the order they were made current; the last one is current.
// Guarded, because post_current may run on worker threads.
std::mutex& registry_mutex() {
  static std::mutex m;
  return m;
}

std::vector<DeferredQueue*>& registry() {
  static std::vector<DeferredQueue*> queues;
  return queues;
}

}  // namespace

DeferredQueue::~DeferredQueue() {
  std::lock_guard<std::mutex> lock(registry_mutex());
  auto& queues = registry();
  queues.erase(std::remove(queues.begin(), queues.end(), this), queues.end());
}

void DeferredQueue::post(Call call) {
  if (!call) return;
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

size_t DeferredQueue::flush() {
  size_t ran = 0;
  while (true) {
    Call call;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (calls_.empty()) break;
      if (ran >= MAX_CALLS_PER_FLUSH) {
        log::error("[DeferredQueue] more than " + std::to_string(MAX_CALLS_PER_FLUSH) +
                   " calls in one flush; " + std::to_string(calls_.size()) +
                   " left for the next one (a deferred call keeps re-posting itself?)");
        break;
      }
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    // Run outside the lock: the call may post more calls.
    call();
    ++ran;
  }
  return ran;
}

size_t DeferredQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.size();
}

void DeferredQueue::clear() {
  std::deque<Call> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(calls_);
  }
  // Destroyed outside the lock: captured objects may post from their destructors.
}

void DeferredQueue::make_current() {
  std::lock_guard<std::mutex> lock(registry_mutex());
  auto& queues = registry();
  queues.erase(std::remove(queues.begin(), queues.end(), this), queues.end());
  queues.push_back(this);
}

DeferredQueue* DeferredQueue::current() {
  std::lock_guard<std::mutex> lock(registry_mutex());
  auto& queues = registry();
  return queues.empty() ? nullptr : queues.back();
}

bool DeferredQueue::post_current(Call call) {
  std::lock_guard<std::mutex> lock(registry_mutex());
  auto& queues = registry();
  if (queues.empty()) return false;
  // Posting under the registry lock keeps the queue from being destroyed meanwhile.
  queues.back()->post(std::move(call));
  return true;
}

}  // namespace tv

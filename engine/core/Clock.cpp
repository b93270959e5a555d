/*
 * Answers every time query through one atomic pointer: an installed source is asked first, and
 * null means the system's steady and wall clocks. TestClock swaps itself into that pointer when
 * constructed and keeps the source it replaced for its destructor. Its ticks and wall time are
 * separate atomics, so another thread can briefly see one moved without the other.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>

namespace tv {

namespace {

// Taken when the library is loaded, so ticks count from process start.
const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

std::atomic<Clock::Source*> g_source{nullptr};

}  // namespace

uint64_t Clock::ticks_usec() {
  if (Source* s = g_source.load(std::memory_order_acquire)) return s->ticks_usec();
  auto elapsed = std::chrono::steady_clock::now() - g_start;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

uint64_t Clock::ticks_msec() { return ticks_usec() / 1000; }

double Clock::unix_time() {
  if (Source* s = g_source.load(std::memory_order_acquire)) return s->unix_time();
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since_epoch).count();
}

Clock::Source* Clock::install(Source* source) { return g_source.exchange(source, std::memory_order_acq_rel); }

Clock::Source* Clock::installed() { return g_source.load(std::memory_order_acquire); }

TestClock::TestClock(uint64_t start_usec, double start_unix) : usec_(start_usec), unix_(start_unix) {
  previous_ = Clock::install(this);
}

TestClock::~TestClock() {
  // Put back the previous clock only if nobody installed another one since.
  Clock::Source* expected = this;
  g_source.compare_exchange_strong(expected, previous_, std::memory_order_acq_rel);
}

void TestClock::advance(double seconds) {
  // Written as a negated comparison so that NaN is rejected along with zero and negatives;
  // infinity would have no valid integer conversion below. Ticks round to whole microseconds, so
  // 1/60 s adds 16667.
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  usec_.fetch_add(static_cast<uint64_t>(std::llround(seconds * 1e6)));
  double u = unix_.load();
  // A failed exchange reloads u, so the sum is retried on the current value.
  while (!unix_.compare_exchange_weak(u, u + seconds)) {
  }
}

void TestClock::advance_usec(uint64_t usec) {
  usec_.fetch_add(usec);
  double u = unix_.load();
  while (!unix_.compare_exchange_weak(u, u + static_cast<double>(usec) / 1e6)) {
  }
}

}  // namespace tv

#pragma once
// The game's clock, replaceable for tests.
//
// Clock::ticks_usec()/ticks_msec() count from process start on a steady clock;
// Clock::unix_time() is the wall clock in seconds. Code that measures time
// asks these, never std::chrono directly, so a test can install a TestClock and
// step time by hand. The installed clock is read from any thread.

#include <atomic>
#include <cstdint>

namespace tv {

class Clock {
 public:
  /// Where the time comes from. Implementations must be safe to read from any thread.
  class Source {
   public:
    virtual ~Source() = default;
    virtual uint64_t ticks_usec() const = 0;
    virtual double unix_time() const = 0;
  };

  /// Microseconds since start (monotonic).
  static uint64_t ticks_usec();
  /// Milliseconds since start (monotonic).
  static uint64_t ticks_msec();
  /// Seconds since 1970-01-01 UTC, with a fraction.
  static double unix_time();

  /// Installs a source (nullptr restores the system clock); returns the previous
  /// one (nullptr when it was the system clock). The source must outlive its use.
  static Source* install(Source* source);
  /// The installed source, or nullptr for the system clock.
  static Source* installed();
};

/// A clock that moves only when told to. Installs itself for its lifetime and
/// puts back the clock that was installed before.
///
/// Starts at tick 0 and unix time 1'700'000'000 s unless given others.
class TestClock final : public Clock::Source {
 public:
  explicit TestClock(uint64_t start_usec = 0, double start_unix = 1'700'000'000.0);
  ~TestClock() override;
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  uint64_t ticks_usec() const override { return usec_.load(); }
  double unix_time() const override { return unix_.load(); }

  /// Moves both the ticks and the wall clock forward (negative is ignored).
  void advance(double seconds);
  void advance_usec(uint64_t usec);
  void set_ticks_usec(uint64_t usec) { usec_.store(usec); }
  /// Sets the wall clock alone (it may jump backwards, as a real one can).
  void set_unix_time(double seconds) { unix_.store(seconds); }

 private:
  std::atomic<uint64_t> usec_;
  std::atomic<double> unix_;
  Clock::Source* previous_ = nullptr;
};

}  // namespace tv

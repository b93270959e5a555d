#include "engine/core/Timer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Value.h"

namespace tv {

namespace {
// See SceneTree: stepped frames that add up to the wait fire on time.
constexpr double FIRE_EPSILON = 1e-9;
}  // namespace

Timer::Timer(std::string name) : Node(std::move(name)) {}

bool Timer::set_wait_time(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0) {
    log::error("[Timer] '" + name() + "': wait time must be above 0, got " + number_text(seconds));
    return false;
  }
  wait_time_ = seconds;
  return true;
}

void Timer::start(double seconds) {
  if (seconds > 0.0 && !set_wait_time(seconds)) return;
  time_left_ = wait_time_;
  stopped_ = false;
}

void Timer::stop() {
  stopped_ = true;
  time_left_ = 0.0;
  // Like the engine: a stopped timer does not start again by entering a tree.
  autostart_ = false;
}

double Timer::time_left() const { return stopped_ || time_left_ < 0.0 ? 0.0 : time_left_; }

void Timer::entered_tree() {
  if (autostart_) {
    autostart_ = false;
    start();
  }
}

void Timer::tick(double delta) {
  if (stopped_ || paused_) return;
  time_left_ -= delta;
  if (time_left_ > FIRE_EPSILON) return;
  if (one_shot_) {
    stopped_ = true;
    time_left_ = 0.0;
  } else {
    time_left_ += wait_time_;
    if (time_left_ <= FIRE_EPSILON) time_left_ = wait_time_;
  }
  timeout.emit();
}

}  // namespace tv

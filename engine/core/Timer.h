#pragma once
// A countdown node: emits `timeout` when `wait_time` seconds of frames have
// passed since start(). Repeats (restarting with the remainder carried) unless
// one-shot. Timers count in the tree's timer phase, before node processing,
// and stop counting while the tree is paused if the timer is pausable (its
// process mode) or while the timer itself is paused.
//
// Invariants: wait_time > 0; a stopped timer has time_left() == 0; start()
// outside the tree is kept and counts once the timer is in a tree; autostart
// starts the timer when it first enters a tree. A frame much longer than the
// wait fires a repeating timer once, not once per missed period.

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"

namespace tv {

class Timer : public Node {
 public:
  explicit Timer(std::string name = "Timer");

  double wait_time() const { return wait_time_; }
  /// Refused (logged, unchanged) unless `seconds` is a positive finite number.
  bool set_wait_time(double seconds);
  bool one_shot() const { return one_shot_; }
  void set_one_shot(bool one_shot) { one_shot_ = one_shot; }
  bool autostart() const { return autostart_; }
  void set_autostart(bool autostart) { autostart_ = autostart; }

  /// (Re)starts the countdown from the wait time; a positive `seconds` sets the
  /// wait time first. Restarting a running timer replaces its countdown.
  void start(double seconds = -1.0);
  void stop();
  bool is_stopped() const { return stopped_; }
  /// Seconds until the next timeout; 0 when stopped.
  double time_left() const;
  /// A paused timer keeps its time left and does not count.
  void set_paused(bool paused) { paused_ = paused; }
  bool is_paused() const { return paused_; }

  Signal<> timeout;

 private:
  friend class SceneTree;
  void entered_tree();
  void tick(double delta);

  double wait_time_ = 1.0;
  double time_left_ = 0.0;
  bool one_shot_ = false;
  bool autostart_ = false;
  bool paused_ = false;
  bool stopped_ = true;
};

}  // namespace tv

#pragma once
// Reads the presses over a control and everything in it as gestures, for
// scene canvases, layer switchers and swipeable panels:
//   tap         released within drag_threshold of the press, not held long
//   long press  held within drag_threshold for long_press_time (the release
//               is then no tap)
//   swipe       released at least swipe_distance from the press along one
//               axis, and more than swipe_axis_ratio times further along it
//               than across it; `swiped` carries the whole movement
//   drag        moved past drag_threshold: drag_started, dragged (each move),
//               drag_ended (on release, after `swiped` when it was a swipe)
// It watches and never takes: children (buttons, markers) get their input as
// usual, and a button whose press turned into a swipe presses nothing (see
// Button). One pointer at a time, touch and mouse alike: a second finger, or
// a mouse press during a touch, is ignored until the first is released.
// Positions are local to the area. Its own mouse filter is Pass.

#include <optional>

#include "engine/gfx/Control.h"

namespace tv::gfx {

class GestureArea : public Control {
 public:
  explicit GestureArea(std::string name = "GestureArea");

  void set_drag_threshold(float px) { drag_threshold_ = px > 0 ? px : 0; }
  float drag_threshold() const { return drag_threshold_; }
  /// 0 turns long presses off.
  void set_long_press_time(double seconds) { long_press_time_ = seconds > 0 ? seconds : 0; }
  double long_press_time() const { return long_press_time_; }
  void set_swipe_distance(float px) { swipe_distance_ = px > 0 ? px : 0; }
  float swipe_distance() const { return swipe_distance_; }
  void set_swipe_axis_ratio(float r) { swipe_ratio_ = r > 0 ? r : 0; }
  float swipe_axis_ratio() const { return swipe_ratio_; }

  /// True while a press is tracked / once it has become a drag.
  bool is_pressed() const { return tracking_.has_value(); }
  bool is_dragging() const { return tracking_ && tracking_->dragged; }
  /// Forgets the press in progress without a gesture.
  void cancel();
  /// Counting a held press towards its long press.
  bool is_animating() const override {
    return tracking_ && long_press_time_ > 0 && !tracking_->dragged && !tracking_->long_fired;
  }

  tv::Signal<Vec2> tapped;
  tv::Signal<Vec2> long_pressed;
  tv::Signal<Vec2> swiped;  ///< release minus press
  tv::Signal<Vec2> drag_started;
  tv::Signal<Vec2, Vec2> dragged;  ///< position, movement since the press
  tv::Signal<Vec2> drag_ended;

 protected:
  void _gui_input(const InputEvent& e) override;
  bool _intercept_pointer(const InputEvent& e) override;
  void _process(double delta) override;

 private:
  struct Press {
    int pointer;  // -1 mouse, else the finger
    Vec2 start;   // viewport coordinates
    double held = 0;
    bool dragged = false, long_fired = false;
  };
  void observe(const InputEvent& e);
  bool is_swipe(Vec2 delta) const;

  float drag_threshold_ = kDragThreshold;
  double long_press_time_ = 0.5;
  float swipe_distance_ = 86.f, swipe_ratio_ = 1.3f;
  std::optional<Press> tracking_;
  // An event can reach the area twice (watched over a child, then bubbled up
  // from it); the second sight is dropped.
  struct Seen {
    InputType type;
    bool pressed;
    int finger;
    uint64_t time;
    Vec2 at;
    bool operator==(const Seen&) const = default;
  };
  std::optional<Seen> last_seen_;
};

}  // namespace tv::gfx

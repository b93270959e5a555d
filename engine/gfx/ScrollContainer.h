#pragma once
// Shows part of one content child (its first control child) and scrolls it:
// by dragging (touch or mouse), with a fling that slows down after release,
// by the wheel, by set_scroll and by ensure_control_visible.
//
// A press on a child stays the child's until the pointer has moved more than
// drag_threshold() from the press point; only then does the container take the
// pointer over (the child's press is cancelled). A tap that moves less
// therefore still reaches the child as a tap. Content wider (taller) than the
// container only scrolls on an enabled axis; on a disabled axis the content is
// fitted to the container's size.

#include "engine/gfx/Container.h"

namespace tv::gfx {

class ScrollContainer : public Container {
 public:
  static constexpr float kDragThreshold = tv::gfx::kDragThreshold;

  explicit ScrollContainer(std::string name = "ScrollContainer");

  void set_vertical_enabled(bool on);
  void set_horizontal_enabled(bool on);
  bool vertical_enabled() const { return vertical_; }
  bool horizontal_enabled() const { return horizontal_; }
  void set_drag_threshold(float px) { threshold_ = px; }
  float drag_threshold() const { return threshold_; }
  /// Show thin scroll bars while the content is larger than the view.
  void set_show_bars(bool on) { show_bars_ = on; }

  Vec2 scroll() const { return scroll_; }
  /// Sets the offset (clamped to the scrollable range); stops a fling.
  void set_scroll(Vec2 offset);
  void set_v_scroll(float y) { set_scroll({scroll_.x, y}); }
  void set_h_scroll(float x) { set_scroll({x, scroll_.y}); }
  /// Largest offset on each axis (0 when the content fits).
  Vec2 max_scroll() const;
  /// Scrolls the least amount that shows `c` (a descendant) whole.
  void ensure_control_visible(Control* c);
  /// True while a drag or fling moves the content.
  bool is_dragging() const { return dragging_; }
  bool is_flinging() const { return flinging_; }
  bool is_animating() const override { return flinging_; }
  /// Advances the fling by dt (the frame loop calls it through _process).
  void step_fling(double dt);

  Control* content() const;

  tv::Signal<> scroll_started;
  tv::Signal<> scroll_ended;

  Vec2 get_minimum_size() const override;
  void sort_children() override;
  void draw_over_children(Canvas& canvas) override;
  std::optional<PropertyValue> get_property(ControlProperty p) const override;
  bool set_property(ControlProperty p, const PropertyValue& v) override;

 protected:
  void _gui_input(const InputEvent& e) override;
  bool _intercept_pointer(const InputEvent& e) override;
  void _process(double delta) override;

 private:
  void begin_press(const InputEvent& e);
  void drag_to(const InputEvent& e);
  void end_press(const InputEvent& e);
  void apply_scroll(Vec2 offset);
  Vec2 axis_mask() const { return {horizontal_ ? 1.f : 0.f, vertical_ ? 1.f : 0.f}; }

  bool vertical_ = true, horizontal_ = false, show_bars_ = true;
  float threshold_ = kDragThreshold;
  Vec2 scroll_{};
  // Press tracking.
  bool tracking_ = false, dragging_ = false;
  Vec2 press_pos_{}, last_pos_{};
  uint64_t last_time_ = 0;
  Vec2 velocity_{};
  // Fling.
  bool flinging_ = false;
};

}  // namespace tv::gfx

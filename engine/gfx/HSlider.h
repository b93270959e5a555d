#pragma once
// A horizontal slider: press or drag along the track to pick a value in
// min..max, snapped to `step` (0 = continuous). Emits value_changed on every
// change and drag_ended when the pointer is released.

#include "engine/gfx/Control.h"
#include "engine/gfx/StyleBox.h"

namespace tv::gfx {

class HSlider : public Control {
 public:
  explicit HSlider(std::string name = "HSlider");

  void set_range(double min, double max);
  void set_step(double step) { step_ = step > 0 ? step : 0; }
  void set_value(double v);
  double value() const { return value_; }
  double ratio() const;
  bool is_dragging() const { return dragging_; }

  tv::Signal<double> value_changed;
  tv::Signal<> drag_ended;

  Vec2 get_minimum_size() const override { return {64, 40}; }
  void draw(Canvas& canvas) override;
  std::optional<PropertyValue> get_property(ControlProperty p) const override;
  bool set_property(ControlProperty p, const PropertyValue& v) override;

 protected:
  void _gui_input(const InputEvent& e) override;
  void _pointer_cancelled() override { dragging_ = false; }

 private:
  void set_from_x(float x);
  double min_ = 0, max_ = 100, step_ = 1, value_ = 0;
  bool dragging_ = false;
};

}  // namespace tv::gfx

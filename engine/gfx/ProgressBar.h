#pragma once
// A range shown as a filled bar: a background box and a fill box whose width
// is the value's share of min..max (optionally with the percentage as text).

#include "engine/gfx/Control.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/TextLayout.h"

namespace tv::gfx {

class ProgressBar : public Control {
 public:
  explicit ProgressBar(std::string name = "ProgressBar");

  void set_range(double min, double max);
  void set_value(double v);
  double value() const { return value_; }
  double min_value() const { return min_; }
  double max_value() const { return max_; }
  /// value as a share 0..1 of the range.
  double ratio() const;
  void set_show_percentage(bool on) { show_percentage_ = on; }
  void set_background_style(StyleBox b) { bg_ = std::move(b); }
  void set_fill_style(StyleBox b) { fill_ = std::move(b); }
  /// Its own boxes, else the theme's "background" and "fill".
  const StyleBox& background_style() const;
  const StyleBox& fill_style() const;
  std::span<const std::string_view> theme_types() const override;

  tv::Signal<double> value_changed;

  Vec2 get_minimum_size() const override;
  void draw(Canvas& canvas) override;
  std::optional<PropertyValue> get_property(ControlProperty p) const override;
  bool set_property(ControlProperty p, const PropertyValue& v) override;

 private:
  double min_ = 0, max_ = 100, value_ = 0;
  bool show_percentage_ = false;
  std::optional<StyleBox> bg_, fill_;
};

}  // namespace tv::gfx

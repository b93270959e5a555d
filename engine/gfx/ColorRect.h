#pragma once
// A filled rectangle of one colour.

#include "engine/gfx/Control.h"

namespace tv::gfx {

class ColorRect : public Control {
 public:
  explicit ColorRect(Color color = {1, 1, 1, 1}, std::string name = "ColorRect");
  void set_color(Color c) { color_ = c; }
  Color color() const { return color_; }
  void draw(Canvas& canvas) override;

 private:
  Color color_;
};

}  // namespace tv::gfx

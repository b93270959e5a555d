#pragma once
// A style box filling the control; children are placed by their anchors.

#include "engine/gfx/Control.h"
#include "engine/gfx/StyleBox.h"

namespace tv::gfx {

class Panel : public Control {
 public:
  explicit Panel(std::string name = "Panel");
  void set_style(StyleBox box) { style_ = std::move(box); }
  const StyleBox& style() const { return style_; }
  void draw(Canvas& canvas) override;

 private:
  StyleBox style_;
};

}  // namespace tv::gfx

#pragma once
// A style box (its own, or the theme's "panel") filling the control;
// children are placed by their anchors.

#include "engine/gfx/Control.h"
#include "engine/gfx/StyleBox.h"

namespace tv::gfx {

class Panel : public Control {
 public:
  explicit Panel(std::string name = "Panel");
  void set_style(StyleBox box) { style_ = std::move(box); }
  /// The panel's own box, else the theme's "panel".
  const StyleBox& style() const;
  std::span<const std::string_view> theme_types() const override;
  void draw(Canvas& canvas) override;

 private:
  std::optional<StyleBox> style_;
};

}  // namespace tv::gfx

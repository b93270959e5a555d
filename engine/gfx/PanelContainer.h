#pragma once
// A style box behind its children, which fit inside the box's content rect.

#include "engine/gfx/Container.h"
#include "engine/gfx/StyleBox.h"

namespace tv::gfx {

class PanelContainer : public Container {
 public:
  explicit PanelContainer(std::string name = "PanelContainer");

  void set_style(StyleBox box);
  /// The container's own box, else the theme's "panel".
  const StyleBox& style() const;
  std::span<const std::string_view> theme_types() const override;

  Vec2 get_minimum_size() const override;
  void sort_children() override;
  void draw(Canvas& canvas) override;

 private:
  std::optional<StyleBox> style_;
};

}  // namespace tv::gfx

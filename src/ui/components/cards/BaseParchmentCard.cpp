#include "ui/components/cards/BaseParchmentCard.h"

#include <algorithm>

namespace tv::ui {

BaseParchmentCard::BaseParchmentCard(std::string name) : PanelContainer(std::move(name)) {}

void BaseParchmentCard::_ready() { apply_base_style(); }

void BaseParchmentCard::apply_base_style() { set_style(build_panel_style()); }

gfx::StyleBox BaseParchmentCard::build_panel_style() const {
  const float margin = std::clamp(content_margin, 0.f, 64.f);
  if (surface_kind == "texture" && !texture_path.empty()) {
    gfx::StyleBox box =
        UIStyle::texture_stylebox(texture_path, std::clamp(texture_margin, 0.f, 64.f), margin);
    if (auto* tex = std::get_if<gfx::StyleBoxTexture>(&box)) tex->set_content_margin_all(margin);
    if (auto* flat = std::get_if<gfx::StyleBoxFlat>(&box)) flat->set_content_margin_all(margin);
    return box;
  }
  gfx::StyleBoxFlat box = UIStyle::parchment_style(border_color, fill_color);
  box.set_border_width_all(float(std::clamp(border_width, 0, 12)));
  box.set_corner_radius_all(float(std::clamp(corner_radius, 0, 48)));
  box.shadow_size = float(std::clamp(shadow_size, 0, 24));
  box.shadow_offset = shadow_offset;
  box.set_content_margin_all(margin);
  return box;
}

}  // namespace tv::ui

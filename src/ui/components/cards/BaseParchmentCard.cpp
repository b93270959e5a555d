/*
 * Turns the card's public settings into one StyleBox and installs it at ready; sizes and margins
 * are clamped while building, so the fields themselves may hold values outside their ranges.
 */
#include "ui/components/cards/BaseParchmentCard.h"

#include <algorithm>

#include "ui/components/kit/PaperPanel.h"

namespace tv::ui {

BaseParchmentCard::BaseParchmentCard(std::string name) : PanelContainer(std::move(name)) {}

void BaseParchmentCard::_ready() { apply_base_style(); }

void BaseParchmentCard::apply_base_style() { set_style(build_panel_style()); }

gfx::StyleBox BaseParchmentCard::build_panel_style() const {
  // Both branches use this one clamped margin, so a content_margin of 80 gives 64 on either
  // surface.
  const float margin = std::clamp(content_margin, 0.f, 64.f);
  if (surface_kind == "texture" && !texture_path.empty()) {
    return PaperPanel::margined(
        UIStyle::texture_stylebox(texture_path, std::clamp(texture_margin, 0.f, 64.f), margin), margin,
        margin);
  }
  // A border_width of 20 is drawn as 12; shadow_offset is passed on without a limit.
  return PaperPanel::board({.fill = fill_color,
                            .border = border_color,
                            .border_width = float(std::clamp(border_width, 0, 12)),
                            .radius = float(std::clamp(corner_radius, 0, 48)),
                            .margin = margin,
                            .shadow_size = float(std::clamp(shadow_size, 0, 24)),
                            .shadow = UIStyle::COLOR_SHADOW,
                            .shadow_offset = shadow_offset});
}

}  // namespace tv::ui

#pragma once
// BaseParchmentCard: the base of the kit's parchment panels — a panel whose
// background is a flat parchment box or a sliced picture, set by a handful of
// settings that layouts and subclasses fill in before the look is built.
//
// Invariants: the look is built at ready (apply_base_style); settings changed
// later show at the next apply_base_style. The "texture" kind needs a path;
// without one, or without the picture, the card draws the flat parchment box.

#include <string>

#include "engine/gfx/PanelContainer.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

class BaseParchmentCard : public gfx::PanelContainer {
 public:
  explicit BaseParchmentCard(std::string name = "BaseParchmentCard");

  /// Sets the panel's background to build_panel_style().
  void apply_base_style();
  gfx::StyleBox build_panel_style() const;

  std::string surface_kind = "flat";  ///< "flat" or "texture"
  std::string texture_path;
  gfx::Color border_color = UIStyle::COLOR_MUD_WALL;
  gfx::Color fill_color = UIStyle::COLOR_CARD_PAPER;
  float texture_margin = 32.f;                   ///< 0..64
  float content_margin = UIStyle::CARD_PADDING;  ///< 0..64
  int border_width = 3;                          ///< 0..12
  int corner_radius = UIStyle::CARD_RADIUS;      ///< 0..48
  int shadow_size = 8;                           ///< 0..24
  gfx::Vec2 shadow_offset{0, 3};

 protected:
  void _ready() override;
};

}  // namespace tv::ui

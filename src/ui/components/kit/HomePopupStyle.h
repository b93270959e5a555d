#pragma once
// HomePopupStyle: one look for the popups of the home hub and the village — a
// framed dialog, light parchment inner cards, soft rows, a warning card, a
// round dark close button, stamp buttons, labour buttons, small badges and a
// thin progress bar. Static, no state.
//
// Invariants: each box builder returns a new box; a missing image gives the
// kit's flat parchment box (untinted); the button stylers do nothing without
// a button. Content margins below are listed left, right, top, bottom.

#include <string_view>

#include "engine/gfx/StyleBox.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::gfx {
class Button;
}

namespace tv::ui {

class HomePopupStyle {
 public:
  static constexpr const char* PARCHMENT_TEXTURE = "assets/images/transparent/02_survival/050_blank_card.png";
  static constexpr const char* DIALOG_BACKGROUND_TEXTURE = PaperPanel::DIALOG_TEXTURE;
  static constexpr gfx::Color PARCHMENT_TINT = UIStyle::COLOR_HUB_POPUP_PARCHMENT_TINT;

  HomePopupStyle() = delete;

  static gfx::StyleBox dialog_panel(float content_margin = 10.f);
  /// The parchment image, tinted; the flat parchment box (untinted) without it.
  static gfx::StyleBox parchment_panel(float content_margin = 22.f);
  static gfx::StyleBoxFlat inner_card(bool highlighted = false);
  static gfx::StyleBoxFlat soft_row();
  static gfx::StyleBoxFlat warning_card();
  /// "hover" lighter, "pressed" darker, any other state the normal box.
  static gfx::StyleBoxFlat close_button_style(std::string_view state = "normal");
  /// "warning", "positive"; "danger" and anything else red.
  static gfx::StyleBoxFlat badge_style(std::string_view status);
  static gfx::StyleBoxFlat progress_track();
  static gfx::StyleBoxFlat progress_fill();

  /// 92 x 92, round, "关闭" as tooltip; the caller gives the glyph.
  static void apply_close_button(gfx::Button* button);
  /// The red or the yellow stamp in every state, in the brush title font at `font_size`.
  static void apply_stamp_button(gfx::Button* button, bool red = true, int font_size = UIStyle::FONT_BUTTON);
  /// The green build stamp when available; only the disabled box (the gold one) otherwise.
  static void apply_labor_action_button(gfx::Button* button, bool available);
};

}  // namespace tv::ui

#pragma once
// ButtonLook: the look of a button in its four states — normal, hover,
// pressed, disabled — and its text colours, put on a button in one call
// (apply), which also turns the focus frame off (a tap is never a focus).
//
//   ButtonLook::stamp("primary").text(UIStyle::COLOR_CARD_PAPER).apply(button);
//   ButtonLook::of(box).disabled(off).apply(button);
//
// Invariants:
//  - of(box): hover and pressed show the box too; the disabled look stays
//    the theme's unless given. uniform(box) also shows it when disabled;
//    bare() shows no box in any state (a touch area over drawn content).
//  - text(c) colours normal, hover and pressed; a disabled colour only when
//    given (else the theme's).
//  - apply does nothing without a button.

#include <optional>
#include <string>
#include <string_view>

#include "engine/gfx/StyleBox.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {
class Button;
}

namespace tv::ui {

class ButtonLook {
 public:
  /// `box` in normal, hover and pressed.
  static ButtonLook of(gfx::StyleBox box);
  /// `box` in all four states.
  static ButtonLook uniform(gfx::StyleBox box);
  /// No box at all.
  static ButtonLook bare();
  /// The stamp family of the tokens: `family`, its hover and pressed variants, "disabled" when disabled.
  static ButtonLook stamp(std::string_view family = "normal");
  /// UIStyle::button_style of `kind` ("primary", "secondary", "danger") in normal, hover and pressed.
  static ButtonLook kind(std::string_view kind);

  ButtonLook& normal(gfx::StyleBox box);
  ButtonLook& hover(gfx::StyleBox box);
  ButtonLook& pressed(gfx::StyleBox box);
  ButtonLook& disabled(gfx::StyleBox box);
  /// The text colour of normal, hover and pressed.
  ButtonLook& text(gfx::Color color);
  ButtonLook& hover_text(gfx::Color color);
  ButtonLook& pressed_text(gfx::Color color);
  ButtonLook& disabled_text(gfx::Color color);

  /// Puts the look on `button` (nothing without one).
  void apply(gfx::Button* button) const;

 private:
  std::optional<gfx::StyleBox> normal_, hover_, pressed_, disabled_;
  std::optional<gfx::Color> text_, hover_text_, pressed_text_, disabled_text_;
};

}  // namespace tv::ui

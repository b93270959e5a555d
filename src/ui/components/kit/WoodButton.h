#pragma once
// WoodButton: the shop counter's button — a flat board in the page's wood or
// paper that takes a bright gold frame when touched — and its tab. The tones
// name what a press does: a plain choice, the way forward, a sale, a loss,
// the paper "think again" and the red seal that signs a deal.
//
//   WoodButton::look(WoodTone::Go).apply(button);
//   gfx::Button* b = WoodButton::add(row, "返回", 28, true, "BackButton");
//
// Invariants:
//  - Every look sets all four states; a disabled button is grey-brown with
//    pale paper text, whatever its tone.
//  - `margin_x` is the room beside the words; a narrow phone passes less so a
//    row of buttons keeps to the screen.

#include <string>

#include "engine/gfx/StyleBox.h"
#include "ui/components/kit/ButtonLook.h"

namespace tv::gfx {
class Button;
class Control;
}  // namespace tv::gfx

namespace tv::ui {

enum class WoodTone {
  Plain,   ///< dark wood, paper text
  Go,      ///< green: the way forward (buy, deliver, accept)
  Sell,    ///< brown with a rust line: a sale
  Danger,  ///< deep seal red: a choice that costs the household
  Paper,   ///< light paper, ink text: stepping back from a card
  Seal,    ///< stamp red, gold line: signing the deal on a card
};

class WoodButton {
 public:
  WoodButton() = delete;

  /// A board of `fill` framed in `border` that takes the bright gold frame on hover and press.
  static ButtonLook look(gfx::Color fill, gfx::Color border, gfx::Color hover, gfx::Color pressed,
                         gfx::Color text, float margin_x = 18);
  /// The look of a tone.
  static ButtonLook look(WoodTone tone, float margin_x = 18);
  /// A tab of a tab row: the active one red with a gold frame and gold text.
  static ButtonLook tab(bool active, float margin_x = 18);
  /// A text button in the plain tone under `parent`, never taking focus, the words centred.
  static gfx::Button* add(gfx::Control* parent, const std::string& title, int font_size, bool bold,
                          const char* name = "PlainButton", float margin_x = 18);
};

}  // namespace tv::ui

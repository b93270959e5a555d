/*
 * Collects optional boxes and text colours, then writes them to a button in one pass. Factories
 * fill the starting slots, chained setters replace single ones, and apply resolves the gaps: hover
 * and pressed borrow from normal, while an empty normal or disabled slot leaves the button's
 * present value alone.
 */
#include "ui/components/kit/ButtonLook.h"

#include <string>

#include "engine/gfx/Button.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using gfx::ButtonState;

ButtonLook ButtonLook::of(gfx::StyleBox box) {
  ButtonLook look;
  look.normal_ = std::move(box);
  return look;
}

ButtonLook ButtonLook::uniform(gfx::StyleBox box) {
  // Copies the box first; the move on the next line empties the parameter.
  ButtonLook look = of(box);
  look.disabled_ = std::move(box);
  return look;
}

ButtonLook ButtonLook::bare() { return uniform(gfx::StyleBoxEmpty{}); }

ButtonLook ButtonLook::stamp(std::string_view family) {
  const std::string f(family);
  ButtonLook look = of(UIStyle::stamp_btn_style(f));
  look.hover_ = UIStyle::stamp_btn_style(f + "_hover");
  look.pressed_ = UIStyle::stamp_btn_style(f + "_pressed");
  // The disabled box is the same for every family, with no family prefix in its name.
  look.disabled_ = UIStyle::stamp_btn_style("disabled");
  return look;
}

ButtonLook ButtonLook::kind(std::string_view kind) { return of(UIStyle::button_style(kind)); }

// Returns a reference to this object, as the other setters do. A chain begun on a temporary must
// end in apply or a copy within the same statement, or the reference dangles.
ButtonLook& ButtonLook::normal(gfx::StyleBox box) {
  normal_ = std::move(box);
  return *this;
}

ButtonLook& ButtonLook::hover(gfx::StyleBox box) {
  hover_ = std::move(box);
  return *this;
}

ButtonLook& ButtonLook::pressed(gfx::StyleBox box) {
  pressed_ = std::move(box);
  return *this;
}

ButtonLook& ButtonLook::disabled(gfx::StyleBox box) {
  disabled_ = std::move(box);
  return *this;
}

ButtonLook& ButtonLook::text(gfx::Color color) {
  text_ = color;
  return *this;
}

ButtonLook& ButtonLook::hover_text(gfx::Color color) {
  hover_text_ = color;
  return *this;
}

ButtonLook& ButtonLook::pressed_text(gfx::Color color) {
  pressed_text_ = color;
  return *this;
}

ButtonLook& ButtonLook::disabled_text(gfx::Color color) {
  disabled_text_ = color;
  return *this;
}

void ButtonLook::apply(gfx::Button* button) const {
  if (button == nullptr) return;
  if (normal_) button->set_style(ButtonState::Normal, *normal_);
  // With neither a hover nor a normal box the setter is skipped, so a look holding just a disabled
  // box changes no other state's box.
  if (const auto& h = hover_ ? hover_ : normal_) button->set_style(ButtonState::Hover, *h);
  if (const auto& p = pressed_ ? pressed_ : normal_) button->set_style(ButtonState::Pressed, *p);
  // No fallback to normal here, unlike hover and pressed.
  if (disabled_) button->set_style(ButtonState::Disabled, *disabled_);
  if (text_) button->set_font_color(ButtonState::Normal, *text_);
  if (const auto& h = hover_text_ ? hover_text_ : text_) button->set_font_color(ButtonState::Hover, *h);
  if (const auto& p = pressed_text_ ? pressed_text_ : text_) button->set_font_color(ButtonState::Pressed, *p);
  if (disabled_text_) button->set_font_color(ButtonState::Disabled, *disabled_text_);
  button->set_focus_mode(gfx::FocusMode::None);
  button->set_focus_style(gfx::StyleBox{gfx::StyleBoxEmpty{}});
}

}  // namespace tv::ui

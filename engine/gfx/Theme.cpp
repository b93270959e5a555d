/*
 * Stores theme items in two-level maps, type then item name, one map per kind of value, and builds
 * the engine's default look. Setters create or overwrite an entry; getters go through find and
 * return a pointer into the map, or nullptr when the item is absent. Only the exact type asked for
 * is searched here, so falling back to other types or themes is up to the caller. Font sizes are
 * stored unscaled, and FontScaling::apply works out the shown size separately.
 */
#include "engine/gfx/Theme.h"

#include <algorithm>
#include <cmath>

namespace tv::gfx {
namespace {

constexpr std::string_view kFontItem = "font";
constexpr std::string_view kFontSizeItem = "font_size";

// Shared shape of the default button boxes, so the four states differ only in their fill.
StyleBoxFlat button_box(Color fill) {
  StyleBoxFlat b;
  b.bg_color = fill;
  b.set_corner_radius_all(10);
  b.content_margin = {20, 10, 20, 10};
  return b;
}

std::shared_ptr<Theme> make_default_theme() {
  auto t = std::make_shared<Theme>();
  // Buttons: dark wood with light text.
  t->set_stylebox("Button", "normal", button_box(Color::hex(0x3E2A1F)));
  t->set_stylebox("Button", "hover", button_box(Color::hex(0x553A28)));
  t->set_stylebox("Button", "pressed", button_box(Color::hex(0x2A1C14)));
  t->set_stylebox("Button", "disabled", button_box(Color::hex(0x52473A).with_alpha(0.6f)));
  // The same text colour serves normal, hover and pressed, where only the box changes; disabled
  // text is drawn at half alpha.
  const Color light = Color::hex(0xE6C994);
  t->set_color("Button", "font_color", light);
  t->set_color("Button", "font_hover_color", light);
  t->set_color("Button", "font_pressed_color", light);
  t->set_color("Button", "font_disabled_color", light.with_alpha(0.5f));
  t->set_font("Button", FontRole::SansBold);
  t->set_font_size("Button", 32);
  // Pictures are the whole look of a texture button.
  for (const char* s : {"normal", "hover", "pressed", "disabled"}) t->set_stylebox("TextureButton", s, {});
  // A check button is ink text beside its switch.
  StyleBoxEmpty check;
  // Draws no box but still carries margins, unlike the wholly empty boxes given to TextureButton.
  check.content_margin = {8, 8, 8, 8};
  for (const char* s : {"normal", "hover", "pressed", "disabled"}) t->set_stylebox("CheckButton", s, check);
  const Color ink = Color::hex(0x1A140F);
  t->set_color("CheckButton", "font_color", ink);
  t->set_color("CheckButton", "font_hover_color", ink);
  t->set_color("CheckButton", "font_pressed_color", ink);
  t->set_color("CheckButton", "font_disabled_color", ink.with_alpha(0.5f));
  t->set_font("CheckButton", FontRole::SansRegular);
  t->set_font_size("CheckButton", 28);
  // Labels: ink on parchment.
  t->set_color("Label", "font_color", Color{0.1f, 0.08f, 0.06f, 1.f});
  t->set_font("Label", FontRole::SansRegular);
  t->set_font_size("Label", 28);
  // Progress bars: a dark track and a gold fill.
  StyleBoxFlat track;
  track.bg_color = Color::hex(0x453322);
  track.set_corner_radius_all(6);
  StyleBoxFlat fill;
  fill.bg_color = Color::hex(0xD4AF37);
  fill.set_corner_radius_all(6);
  t->set_stylebox("ProgressBar", "background", track);
  t->set_stylebox("ProgressBar", "fill", fill);
  // Panels draw nothing unless told.
  t->set_stylebox("Panel", "panel", {});
  // An empty box is still a stored item: stylebox returns a pointer to it, not nullptr, so a
  // lookup that reaches it counts as found.
  t->set_stylebox("PanelContainer", "panel", {});
  return t;
}

}  // namespace

int FontScaling::apply(int base) const {
  // The floor is applied before the scale: base 12 with floor 16 and scale 1.5 gives 24, not 18.
  const double size = double(std::max(base, floor)) * scale;
  return std::max(1, int(std::lround(size)));
}

const std::shared_ptr<Theme>& Theme::default_theme() {
  // Built on the first call and then shared by every caller, so a change made through the pointer
  // shows wherever the default is used.
  static const std::shared_ptr<Theme> theme = make_default_theme();
  return theme;
}

// The result points into the map itself. Adding other items leaves it valid, since map nodes do
// not move, but clear_type on its type or destroying the theme leaves it dangling.
template <class T>
const T* Theme::find(const Items<T>& items, std::string_view type, std::string_view item) {
  auto t = items.find(type);
  if (t == items.end()) return nullptr;
  auto i = t->second.find(item);
  return i == t->second.end() ? nullptr : &i->second;
}

void Theme::set_stylebox(std::string_view type, std::string_view item, StyleBox box) {
  // The indexing creates the type's inner map on first use, and setting the same item again
  // replaces its value.
  styles_[std::string(type)][std::string(item)] = std::move(box);
}
void Theme::set_color(std::string_view type, std::string_view item, Color color) {
  colors_[std::string(type)][std::string(item)] = color;
}
void Theme::set_font(std::string_view type, FontRole role) {
  // Fonts and font sizes use one fixed item name each, so a type holds at most one of either.
  fonts_[std::string(type)][std::string(kFontItem)] = role;
}
void Theme::set_font_size(std::string_view type, int pixels) {
  // Zero and negative sizes are stored as 1.
  font_sizes_[std::string(type)][std::string(kFontSizeItem)] = std::max(1, pixels);
}
void Theme::set_constant(std::string_view type, std::string_view item, float value) {
  constants_[std::string(type)][std::string(item)] = value;
}

void Theme::clear_type(std::string_view type) {
  // A generic lambda because the five maps hold different value types. It finds first and erases
  // by iterator, so no string is built from the view; a type missing from a map is simply skipped
  // there.
  auto drop = [type](auto& items) {
    if (auto it = items.find(type); it != items.end()) items.erase(it);
  };
  drop(styles_);
  drop(colors_);
  drop(fonts_);
  drop(font_sizes_);
  drop(constants_);
}

const StyleBox* Theme::stylebox(std::string_view type, std::string_view item) const {
  return find(styles_, type, item);
}
const Color* Theme::color(std::string_view type, std::string_view item) const {
  return find(colors_, type, item);
}
const FontRole* Theme::font(std::string_view type) const { return find(fonts_, type, kFontItem); }
const int* Theme::font_size(std::string_view type) const { return find(font_sizes_, type, kFontSizeItem); }
// nullptr means the constant was never set, which callers can tell apart from a stored 0.
const float* Theme::constant(std::string_view type, std::string_view item) const {
  return find(constants_, type, item);
}

}  // namespace tv::gfx

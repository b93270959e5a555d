/*
 * Turns pointer and accept input into signals and draws the box, icon and text for the state that
 * results. _gui_input keeps pressing_ and inside_, draw_state() derives the state from them, and
 * draw() uses it to pick style and colour. _process counts a held press and, through long_fired_,
 * stops the later release from counting as a tap. Taps and the accept action both end in
 * activate(). The text layout is cached and rebuilt on the next use after a change.
 */
#include "engine/gfx/Button.h"

#include <algorithm>
#include <cmath>

namespace tv::gfx {
namespace {

// Indexed by ButtonState in both tables, so their order must follow the enum.
constexpr std::string_view kStyleItems[4] = {"normal", "hover", "pressed", "disabled"};
constexpr std::string_view kColorItems[4] = {"font_color", "font_hover_color", "font_pressed_color",
                                             "font_disabled_color"};

}  // namespace

Button::Button(std::string text, std::string name) : Control(std::move(name)) {
  text_params_.text = std::move(text);
  text_params_.wrap = false;
  text_params_.align = HAlign::Center;
  set_focus_mode(FocusMode::None);
}

std::span<const std::string_view> Button::theme_types() const {
  static constexpr std::string_view kTypes[] = {"Button"};
  return kTypes;
}

// Returns a reference, so the fallback for a theme without this box is a static empty one that
// outlives the call.
const StyleBox& Button::style(ButtonState state) const {
  static const StyleBox kNone{};
  if (const auto& own = styles_[int(state)]) return *own;
  const StyleBox* themed = get_theme_stylebox(kStyleItems[int(state)]);
  return themed ? *themed : kNone;
}

// Falls back in steps: the button's own colour for the state, the theme's colour for the state,
// the theme's normal colour, then white.
Color Button::font_color(ButtonState state) const {
  if (const auto& own = font_colors_[int(state)]) return *own;
  if (auto c = get_theme_color(kColorItems[int(state)])) return *c;
  return get_theme_color("font_color").value_or(Color{1, 1, 1, 1});
}

int Button::font_size() const {
  return scaled_font_size(size_ ? *size_ : get_theme_font_size().value_or(32));
}

FontRole Button::font_role() const { return role_ ? *role_ : get_theme_font().value_or(FontRole::SansBold); }

void Button::set_text(std::string text) {
  if (text == text_params_.text) return;
  text_params_.text = std::move(text);
  layout_.reset();
  notify_minimum_size_changed();
}

void Button::set_font(FontRole role, int size) {
  role_ = role;
  size_ = std::max(1, size);
  layout_.reset();
  notify_minimum_size_changed();
}

// The cached text layout stays, since the icon is no part of it; only the minimum size changes.
void Button::set_icon(TextureRef icon) {
  icon_ = std::move(icon);
  notify_minimum_size_changed();
}

void Button::set_style(ButtonState state, StyleBox box) {
  styles_[int(state)] = std::move(box);
  notify_minimum_size_changed();
}

void Button::set_text_align(HAlign a) {
  text_params_.align = a;
  layout_.reset();
}

// Drops a press in progress without emitting button_up. If the button is enabled again before the
// release, that release finds pressing_ false and does nothing.
void Button::set_disabled(bool d) {
  disabled_ = d;
  if (d) pressing_ = false;
}

// The order is the priority: disabled hides everything else, and a toggled-on button looks pressed
// even while hovered. A held pointer that slid off no longer shows as pressed.
ButtonState Button::draw_state() const {
  if (disabled_) return ButtonState::Disabled;
  if ((pressing_ && inside_) || (toggle_mode_ && toggled_on_)) return ButtonState::Pressed;
  if (is_hovered()) return ButtonState::Hover;
  return ButtonState::Normal;
}

const TextLayout& Button::layout() const {
  // The theme (or its font scaling) may have changed since the last layout.
  const FontRole role = font_role();
  const int px = font_size();
  if (!layout_ || layout_->params().role != role || layout_->params().font_size != px) {
    TextParams p = text_params_;
    p.role = role;
    p.font_size = px;
    p.align = HAlign::Left;  // placed by the button
    layout_.emplace(p);
  }
  return *layout_;
}

Vec2 Button::get_minimum_size() const {
  Vec2 text = text_params_.text.empty() ? Vec2{} : layout().size();
  if (icon_) {
    text.x += icon_->size().x + (text.x > 0 ? 8.f : 0.f);
    text.y = std::max(text.y, icon_->size().y);
  }
  Vec2 m{};
  // Takes the largest minimum over the four states, so the button keeps its size when its state
  // changes.
  for (int i = 0; i < 4; ++i) {
    Vec2 sm = style_minimum_size(style(ButtonState(i)));
    m = {std::max(m.x, sm.x), std::max(m.y, sm.y)};
  }
  return {std::ceil(text.x + m.x), std::ceil(text.y + m.y)};
}

void Button::draw(Canvas& canvas) {
  ButtonState st = draw_state();
  const StyleBox& box = style(st);
  Rect2 r{{}, size()};
  canvas.draw_style_box(box, r);
  if (has_focus()) {
    const StyleBox* focus = focus_style_ ? &*focus_style_ : get_theme_stylebox("focus");
    if (focus) canvas.draw_style_box(*focus, r);
  }
  const Placement at = placement(box);
  if (icon_) {
    const Rect2 content = style_content_rect(box, r);
    const Vec2 is = icon_->size();
    canvas.draw_texture_rect(
        icon_, {at.icon_x, content.pos.y + std::floor((content.size.y - is.y) / 2), is.x, is.y});
  }
  if (!text_params_.text.empty()) canvas.draw_text(layout(), at.text_pos, font_color(st));
}

// Places icon, gap and text as one group. With content 200 wide from x 10, an icon of 24 and text
// of 60, the group is 92 wide; centred, the icon starts at 64 and the text at 96.
Button::Placement Button::placement(const StyleBox& box) const {
  const Rect2 content = style_content_rect(box, {{}, size()});
  const Vec2 ts = text_params_.text.empty() ? Vec2{} : layout().size();
  const float icon_w = icon_ ? icon_->size().x : 0.f;
  const float gap = icon_ && ts.x > 0 ? 8.f : 0.f;
  const float total = icon_w + gap + ts.x;
  float x = content.pos.x;
  if (text_params_.align == HAlign::Center) x += std::floor((content.size.x - total) / 2);
  if (text_params_.align == HAlign::Right) x += content.size.x - total;
  return {x, {x + icon_w + gap, content.pos.y + std::floor((content.size.y - ts.y) / 2)}};
}

std::optional<Control::DrawnText> Button::drawn_text() const {
  if (text_params_.text.empty() || layout().glyphs().empty()) return std::nullopt;
  return DrawnText{{placement(style(draw_state())).text_pos, layout().size()}, false};
}

void Button::_gui_input(const InputEvent& e) {
  if (disabled_) return;
  if (e.is_pointer_press()) {
    pressing_ = inside_ = true;
    long_fired_ = false;
    held_ = 0;
    // Kept in global coordinates, so movement is still measured rightly when the button itself
    // moves under the finger.
    press_at_ = global_transform().apply(e.position);
    button_down.emit();
    accept_event();
  } else if (e.is_pointer_motion() && pressing_) {
    if (moved_too_far(e.position)) {
      // A drag, not a tap: let go, so the release presses nothing.
      pressing_ = inside_ = false;
      button_up.emit();
      return;
    }
    inside_ = has_point(e.position);
  } else if (e.is_pointer_release() && pressing_) {
    // Cleared before the signals go out, so handlers already see the button as released.
    pressing_ = false;
    // A release far from the press is a drag even without moves between.
    bool tap = has_point(e.position) && !moved_too_far(e.position) && !long_fired_;
    accept_event();
    button_up.emit();
    if (tap) activate();
  } else if (e.is_action_pressed(kActionAccept) && has_focus()) {
    accept_event();
    activate();
  }
}

bool Button::moved_too_far(Vec2 local) const {
  return (global_transform().apply(local) - press_at_).length() > drag_threshold_;
}

// Ends the press silently: no button_up and no pressed, and the later release is ignored.
void Button::_pointer_cancelled() { pressing_ = inside_ = false; }

void Button::_process(double delta) {
  if (!pressing_ || long_press_time_ <= 0 || long_fired_) return;
  // The tiny allowance absorbs rounding in the summed frame times, so a press does not wait one
  // more frame.
  held_ += delta;
  // Held off the button is no long press of it; the time still counts.
  if (held_ + 1e-9 < long_press_time_ || !inside_) return;
  // Set before the signal: it makes long_pressed fire once per press and keeps the release from
  // being a tap.
  long_fired_ = true;
  long_pressed.emit();
}

void Button::activate() {
  // The state flips before either signal, so handlers of toggled and pressed both read the new
  // value.
  if (toggle_mode_) {
    toggled_on_ = !toggled_on_;
    toggled.emit(toggled_on_);
  }
  pressed.emit();
}

}  // namespace tv::gfx

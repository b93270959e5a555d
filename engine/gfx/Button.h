#pragma once
// A pressable control with a text (and optional icon) over a style box per
// state: normal, hover, pressed, disabled (focus drawn on top when focused).
// Styles, font and font colours come from the theme (type "Button", or a kit
// variant) unless set on the button; the text size is scaled by the theme.
//
// `pressed` is emitted on release when the pointer is still inside, once per
// tap. A press is no tap when the pointer went more than drag_threshold() from
// where it went down (it is then a drag: the button lets go and emits
// nothing), when a scroll container took it over, or when it was held for the
// long-press time (when one is set: `long_pressed` fires instead, while the
// finger is still down). In toggle mode each activation flips
// button_pressed() and emits `toggled` first.

#include <optional>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {

enum class ButtonState : uint8_t { Normal, Hover, Pressed, Disabled };

class Button : public Control {
 public:
  explicit Button(std::string text = {}, std::string name = "Button");

  void set_text(std::string text);
  const std::string& text() const { return text_params_.text; }
  void set_font(FontRole role, int size);
  /// The text size shown (the base under the theme's font scaling).
  int font_size() const;
  FontRole font_role() const;
  void set_icon(TextureRef icon);
  void set_style(ButtonState state, StyleBox box);
  /// The box drawn in `state`: the button's own, else the theme's.
  const StyleBox& style(ButtonState state) const;
  void set_focus_style(std::optional<StyleBox> box) { focus_style_ = std::move(box); }
  void set_font_color(ButtonState state, Color c) { font_colors_[int(state)] = c; }
  Color font_color(ButtonState state) const;
  void set_text_align(HAlign a);

  void set_disabled(bool d);
  bool disabled() const { return disabled_; }
  void set_toggle_mode(bool on) { toggle_mode_ = on; }
  bool toggle_mode() const { return toggle_mode_; }
  /// Toggle state (toggle mode only); set_button_pressed emits nothing.
  void set_button_pressed(bool on) { toggled_on_ = on; }
  bool button_pressed() const { return toggled_on_; }

  /// The state the button draws now.
  ButtonState draw_state() const;
  /// True while a pointer holds the button down.
  bool is_pressing() const { return pressing_ && inside_; }

  /// How far (design units) a press may move and still be a tap.
  void set_drag_threshold(float px) { drag_threshold_ = px > 0 ? px : 0; }
  float drag_threshold() const { return drag_threshold_; }
  /// Seconds a still press takes to become a long press; 0 (the default)
  /// turns long presses off.
  void set_long_press_time(double seconds) { long_press_time_ = seconds > 0 ? seconds : 0; }
  double long_press_time() const { return long_press_time_; }
  /// Counting a held press towards its long press.
  bool is_animating() const override { return pressing_ && long_press_time_ > 0 && !long_fired_; }

  tv::Signal<> pressed;
  tv::Signal<> long_pressed;
  tv::Signal<> button_down;
  tv::Signal<> button_up;
  tv::Signal<bool> toggled;

  std::string visible_text() const override { return text(); }
  /// A button never cuts its text; a text wider than the button runs past it.
  std::optional<DrawnText> drawn_text() const override;
  std::span<const std::string_view> theme_types() const override;
  Vec2 get_minimum_size() const override;
  void draw(Canvas& canvas) override;

 protected:
  void _gui_input(const InputEvent& e) override;
  void _pointer_cancelled() override;
  void _process(double delta) override;
  /// Called once per activation (release inside, or ui_accept when focused).
  virtual void activate();
  const TextLayout& layout() const;
  /// Where draw() puts the icon's left edge and the text's top-left, inside `box`.
  struct Placement {
    float icon_x = 0;
    Vec2 text_pos{};
  };
  Placement placement(const StyleBox& box) const;

 private:
  bool moved_too_far(Vec2 local) const;
  TextParams text_params_;
  std::optional<FontRole> role_;
  std::optional<int> size_;
  mutable std::optional<TextLayout> layout_;
  TextureRef icon_;
  std::optional<StyleBox> styles_[4];
  std::optional<StyleBox> focus_style_;
  std::optional<Color> font_colors_[4];
  bool disabled_ = false, toggle_mode_ = false, toggled_on_ = false;
  bool pressing_ = false, inside_ = false;
  float drag_threshold_ = kDragThreshold;
  double long_press_time_ = 0, held_ = 0;
  bool long_fired_ = false;
  Vec2 press_at_{};  // viewport coordinates
};

}  // namespace tv::gfx

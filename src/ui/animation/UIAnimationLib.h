#pragma once
// UIAnimationLib: short interface animations as static operations over the
// engine's tweens: fades, slides, pops, shakes, flashes, button feedback, a
// flying resource icon, a stamp drop, a page slide and counters.
//
// Invariants:
//  - Without a target (the parent for resource_fly, the new page for
//    page_slide_transition) an effect does nothing and returns nullptr.
//  - Each animation lives on the element it animates (or the element it
//    made), so it ends when that element is freed; the caller may wait on,
//    chain after or kill the returned tween.
//  - Steps run one after another except where an effect says together; a
//    closing step (hide, free, callback) runs after all the others.
//  - An effect never stops animations already running on its element.
// Stateless; random offsets come from the app's general random source.

#include <functional>
#include <string>
#include <string_view>

#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Label;
class ProgressBar;
}  // namespace tv::gfx

namespace tv::ui {

class UIAnimationLib {
 public:
  using TweenRef = gfx::Tween::Ref;
  using Vec2 = gfx::Vec2;
  using Color = gfx::Color;

  static constexpr double DURATION_INSTANT = 0.08;
  static constexpr double DURATION_FAST = 0.15;
  static constexpr double DURATION_NORMAL = 0.25;
  static constexpr double DURATION_SLOW = 0.4;
  static constexpr double DURATION_VERY_SLOW = 0.6;
  static constexpr gfx::Ease EASE_SMOOTH = gfx::Ease::InOut;
  static constexpr gfx::Ease EASE_BOUNCE = gfx::Ease::Out;
  static constexpr gfx::Trans TRANS_SMOOTH = gfx::Trans::Sine;
  /// The back curve (overshoots, then settles); only stamp_down uses the bounce curve.
  static constexpr gfx::Trans TRANS_BOUNCE = gfx::Trans::Back;
  static constexpr gfx::Trans TRANS_ELASTIC = gfx::Trans::Elastic;

  UIAnimationLib() = delete;

  static TweenRef fade_in(gfx::Control* element, double duration = DURATION_NORMAL);
  static TweenRef fade_out(gfx::Control* element, double duration = DURATION_NORMAL,
                           bool hide_on_complete = true);
  static TweenRef slide_in_from_bottom(gfx::Control* control, float distance = 100.f,
                                       double duration = DURATION_NORMAL);
  static TweenRef slide_in_from_top(gfx::Control* control, float distance = 100.f,
                                    double duration = DURATION_NORMAL);
  static TweenRef scale_bounce(gfx::Control* control, float from_scale = 0.f, float to_scale = 1.f,
                               double duration = DURATION_NORMAL);
  static TweenRef scale_shrink(gfx::Control* control, double duration = DURATION_FAST,
                               bool hide_on_complete = true);
  static TweenRef shake(gfx::Control* control, float intensity = 8.f, double duration = 0.3);
  /// Repeats without end; the caller stops it.
  static TweenRef pulse(gfx::Control* control, float scale_to = 1.08f, double duration = 0.6);
  /// `format_string` is a printf format with one real placeholder.
  static TweenRef number_count_up(gfx::Label* label, double from_value, double to_value,
                                  double duration = DURATION_SLOW, std::string format_string = "%.0f");
  static TweenRef color_flash(gfx::Control* element, Color flash_color, double duration = 0.15,
                              int flash_count = 3);
  static TweenRef warning_pulse(gfx::Control* control, double duration = 0.4, int pulse_count = 3);
  static TweenRef button_press_feedback(gfx::Control* control, float scale_to = 0.96f,
                                        double duration = DURATION_INSTANT);
  static TweenRef button_hover_feedback(gfx::Control* control, float scale_to = 1.02f,
                                        double duration = DURATION_INSTANT);
  static TweenRef button_unhover_feedback(gfx::Control* control, double duration = DURATION_INSTANT);
  /// Flies an icon from `from_pos` to `to_pos` (parent coordinates) on a curve,
  /// then frees it and calls `on_complete`.
  static TweenRef resource_fly(std::string_view icon_texture_path, Vec2 from_pos, Vec2 to_pos,
                               gfx::Control* parent, double duration = DURATION_SLOW,
                               std::function<void()> on_complete = {});
  static TweenRef success_flash(gfx::Control* control, double duration = 0.5);
  static TweenRef card_flip(gfx::Control* control, double duration = DURATION_NORMAL);
  static TweenRef page_slide_transition(gfx::Control* old_page, gfx::Control* new_page,
                                        Vec2 direction = {-1, 0}, double duration = DURATION_NORMAL);
  static TweenRef progress_bar_fill(gfx::ProgressBar* bar, double from_value, double to_value,
                                    double duration = DURATION_SLOW);
  static TweenRef stamp_down(gfx::Control* control, double duration = DURATION_FAST);

  /// Random steps of a shake for a duration: floor(duration / 0.05).
  static int shake_steps(double duration);
  /// The flight time of resource_fly: the duration clamped to 0.25..0.4 s.
  static double fly_time(double duration);
};

}  // namespace tv::ui

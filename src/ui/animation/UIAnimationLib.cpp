/*
 * Builds each interface effect as a tween on the control it animates, or on a temporary child it
 * adds. Most effects follow one path: reject a null target, set the starting look at once, queue
 * the tracks, then return the tween for the caller to hold. Tracks queue one after another unless
 * parallel() joins them to the one before, and a closing callback hides or frees what is finished.
 * Nothing is stored between calls, so resting positions and colours are read from the control at
 * the moment of the call.
 */
#include "ui/animation/UIAnimationLib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/UiRandom.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::ControlProperty;
using gfx::Ease;
using gfx::Trans;

// Replaces only the opacity, so an effect that starts invisible keeps the control's tint.
Color with_alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace

int UIAnimationLib::shake_steps(double duration) { return int(std::floor(duration / 0.05)); }

double UIAnimationLib::fly_time(double duration) { return std::clamp(duration, 0.25, 0.4); }

UIAnimationLib::TweenRef UIAnimationLib::fade_in(gfx::Control* element, double duration) {
  if (element == nullptr) return nullptr;
  // Set before show(), so the control cannot appear for a moment at its old opacity.
  element->set_modulate(with_alpha(element->modulate(), 0.f));
  element->show();
  TweenRef t = element->create_tween();
  t->tween_property(element, ControlProperty::Alpha, 1.f, duration)
      .set_trans(Trans::Sine)
      .set_ease(Ease::InOut);
  return t;
}

// Starts from the present opacity and leaves it at 0. A later plain show() therefore brings back
// an invisible control; fade_in restores the opacity as well.
UIAnimationLib::TweenRef UIAnimationLib::fade_out(gfx::Control* element, double duration,
                                                  bool hide_on_complete) {
  if (element == nullptr) return nullptr;
  TweenRef t = element->create_tween();
  t->tween_property(element, ControlProperty::Alpha, 0.f, duration)
      .set_trans(Trans::Sine)
      .set_ease(Ease::InOut);
  if (hide_on_complete) t->tween_callback([element] { element->hide(); });
  return t;
}

namespace {
UIAnimationLib::TweenRef slide_in(gfx::Control* control, float dy, double duration) {
  if (control == nullptr) return nullptr;
  // The place where the control stands now is taken as its destination, so call this while it is
  // at rest, not in the middle of another move. Positive dy starts it lower, negative dy higher.
  const gfx::Vec2 p = control->position();
  control->set_position({p.x, p.y + dy});
  control->set_modulate(with_alpha(control->modulate(), 0.f));
  control->show();
  auto t = control->create_tween();
  t->tween_property(control, ControlProperty::Position, p, duration)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  // parallel() runs this track beside the slide; without it the control would slide in unseen and
  // fade in afterwards. The fade ends at 60% of the time (0.15 s of 0.25), so the overshoot at the
  // end of the slide is seen at full opacity.
  t->parallel().tween_property(control, ControlProperty::Alpha, 1.f, duration * 0.6);
  return t;
}
}  // namespace

UIAnimationLib::TweenRef UIAnimationLib::slide_in_from_bottom(gfx::Control* control, float distance,
                                                              double duration) {
  return slide_in(control, distance, duration);
}

UIAnimationLib::TweenRef UIAnimationLib::slide_in_from_top(gfx::Control* control, float distance,
                                                           double duration) {
  return slide_in(control, -distance, duration);
}

UIAnimationLib::TweenRef UIAnimationLib::scale_bounce(gfx::Control* control, float from_scale, float to_scale,
                                                      double duration) {
  if (control == nullptr) return nullptr;
  // Scale and opacity are both reset here, so this effect can bring back a control that
  // scale_shrink left at zero.
  control->set_scale({from_scale, from_scale});
  control->set_modulate(with_alpha(control->modulate(), 0.f));
  control->show();
  TweenRef t = control->create_tween();
  t->tween_property(control, ControlProperty::Scale, Vec2{to_scale, to_scale}, duration)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  t->parallel().tween_property(control, ControlProperty::Alpha, 1.f, duration * 0.5);
  return t;
}

// Leaves both scale and opacity at 0. Showing the control again needs both restored: fade_in alone
// resets only the opacity.
UIAnimationLib::TweenRef UIAnimationLib::scale_shrink(gfx::Control* control, double duration,
                                                      bool hide_on_complete) {
  if (control == nullptr) return nullptr;
  TweenRef t = control->create_tween();
  t->tween_property(control, ControlProperty::Scale, Vec2{0, 0}, duration)
      .set_trans(Trans::Cubic)
      .set_ease(Ease::In);
  t->parallel().tween_property(control, ControlProperty::Alpha, 0.f, duration * 0.8);
  if (hide_on_complete) t->tween_callback([control] { control->hide(); });
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::shake(gfx::Control* control, float intensity, double duration) {
  if (control == nullptr) return nullptr;
  const Vec2 p = control->position();
  TweenRef t = control->create_tween();
  for (int i = 0, n = shake_steps(duration); i < n; ++i) {
    // Offsets are all drawn now, when the tween is built, and each is added to the resting
    // position p rather than to the previous offset, so the control never strays further than
    // `intensity` on either axis.
    Vec2 offset{float(UiRandom::range(-intensity, intensity)), float(UiRandom::range(-intensity, intensity))};
    t->tween_property(control, ControlProperty::Position, p + offset, 0.05);
  }
  // Returns exactly to p. This step comes on top of the random ones: a duration of 0.32 gives 6
  // random steps and one return, 0.35 s in all.
  t->tween_property(control, ControlProperty::Position, p, 0.05);
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::pulse(gfx::Control* control, float scale_to, double duration) {
  if (control == nullptr) return nullptr;
  TweenRef t = control->create_tween();
  // Zero means endless repetition. Each loop ends at scale 1, but a tween killed midway leaves the
  // scale where it was, so the caller should reset it.
  t->set_loops(0);
  t->tween_property(control, ControlProperty::Scale, Vec2{scale_to, scale_to}, duration * 0.5)
      .set_trans(Trans::Sine)
      .set_ease(Ease::InOut);
  t->tween_property(control, ControlProperty::Scale, Vec2{1, 1}, duration * 0.5)
      .set_trans(Trans::Sine)
      .set_ease(Ease::InOut);
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::number_count_up(gfx::Label* label, double from_value,
                                                         double to_value, double duration,
                                                         std::string format_string) {
  if (label == nullptr) return nullptr;
  TweenRef t = label->create_tween();
  // The count runs in float, which holds whole numbers exactly only up to 16,777,216. The format
  // is captured by copy because the lambda outlives this call.
  t->tween_method<float>(
       [label, format_string](float v) {
         char buf[64];
         // The argument is a double, so the placeholder must be of the %f, %e or %g kind. Text
         // beyond 63 characters is cut off.
         std::snprintf(buf, sizeof buf, format_string.c_str(), double(v));
         label->set_text(buf);
       },
       float(from_value), float(to_value), duration)
      .set_trans(Trans::Cubic)
      .set_ease(Ease::Out);
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::color_flash(gfx::Control* element, Color flash_color,
                                                     double duration, int flash_count) {
  if (element == nullptr) return nullptr;
  // Read once, before any flash, so every flash returns to the same colour. Starting again during
  // a flash would take the tinted colour as the resting one.
  const Color m = element->modulate();
  TweenRef t = element->create_tween();
  for (int i = 0; i < flash_count; ++i) {
    t->tween_property(element, ControlProperty::Modulate, flash_color, duration * 0.5);
    t->tween_property(element, ControlProperty::Modulate, m, duration * 0.5);
  }
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::warning_pulse(gfx::Control* control, double duration,
                                                       int pulse_count) {
  return color_flash(control, {1.f, 0.4f, 0.4f, 1.f}, duration, pulse_count);
}

// `duration` applies to each half, so the default 0.08 takes 0.16 s there and back. It ends at
// scale 1, whatever the scale was before.
UIAnimationLib::TweenRef UIAnimationLib::button_press_feedback(gfx::Control* control, float scale_to,
                                                               double duration) {
  if (control == nullptr) return nullptr;
  TweenRef t = control->create_tween();
  t->tween_property(control, ControlProperty::Scale, Vec2{scale_to, scale_to}, duration);
  t->tween_property(control, ControlProperty::Scale, Vec2{1, 1}, duration);
  return t;
}

// Leaves the control at scale_to; button_unhover_feedback is the same move with a target of 1.
// Neither sets a starting scale, so a quick leave turns back from wherever the growth had got to.
UIAnimationLib::TweenRef UIAnimationLib::button_hover_feedback(gfx::Control* control, float scale_to,
                                                               double duration) {
  if (control == nullptr) return nullptr;
  TweenRef t = control->create_tween();
  t->tween_property(control, ControlProperty::Scale, Vec2{scale_to, scale_to}, duration)
      .set_trans(Trans::Sine)
      .set_ease(Ease::InOut);
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::button_unhover_feedback(gfx::Control* control, double duration) {
  return button_hover_feedback(control, 1.f, duration);
}

UIAnimationLib::TweenRef UIAnimationLib::resource_fly(std::string_view icon_texture_path, Vec2 from_pos,
                                                      Vec2 to_pos, gfx::Control* parent, double duration,
                                                      std::function<void()> on_complete) {
  if (parent == nullptr) return nullptr;
  auto* icon = parent->add_child(
      std::make_unique<gfx::TextureRect>(UIStyle::load_texture(icon_texture_path), "ResourceFlyIcon"));
  icon->set_custom_minimum_size({48, 48});
  icon->set_expand(true);
  icon->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  icon->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon->set_position(from_pos);
  icon->set_size({48, 48});
  // Control point of a quadratic Bezier curve, 100 above the higher end because y grows downwards.
  // From (0, 300) to (200, 100) it is (100, 0), and halfway the icon is at (100, 100): a quarter
  // of each end plus half of c.
  const Vec2 c{(from_pos.x + to_pos.x) / 2, std::min(from_pos.y, to_pos.y) - 100};
  const double t_fly = fly_time(duration);
  TweenRef t = icon->create_tween();
  t->tween_method<float>(
      [icon, from_pos, to_pos, c](float s) {
        const float u = 1 - s;
        icon->set_position(from_pos * (u * u) + c * (2 * u * s) + to_pos * (s * s));
      },
      0.f, 1.f, t_fly);
  t->parallel().tween_property(icon, ControlProperty::Scale, Vec2{0.6f, 0.6f}, t_fly, Vec2{1, 1});
  // The fade waits for 65% of the flight and takes the remaining 35%, so it ends on arrival: in a
  // 0.4 s flight it starts at 0.26 s and lasts 0.14 s.
  t->parallel().tween_property(icon, ControlProperty::Alpha, 0.f, t_fly * 0.35, 1.f).set_delay(t_fly * 0.65);
  // Runs after all three tracks. The tween belongs to the icon, so the icon is queued for freeing
  // rather than destroyed inside its own callback. A tween killed earlier never gets here: the
  // icon stays in the parent and on_complete is not called.
  t->tween_callback([icon, on_complete = std::move(on_complete)] {
    icon->queue_free();
    if (on_complete) on_complete();
  });
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::success_flash(gfx::Control* control, double duration) {
  if (control == nullptr) return nullptr;
  // The flash is a separate child laid over the control, so the control's own colour is untouched.
  // It starts fully transparent and ignores the mouse, so clicks still reach the control.
  auto* overlay =
      control->add_child(std::make_unique<gfx::ColorRect>(Color{1.f, 0.95f, 0.7f, 0.f}, "SuccessFlash"));
  overlay->set_full_rect();
  overlay->set_mouse_filter(gfx::MouseFilter::Ignore);
  TweenRef t = overlay->create_tween();
  auto set_alpha = [overlay](float a) { overlay->set_color({1.f, 0.95f, 0.7f, a}); };
  // Rises quickly and falls slowly: with 0.5 s, 0.15 s up to 0.8 and 0.35 s back to 0.
  t->tween_method<float>(set_alpha, 0.f, 0.8f, duration * 0.3);
  t->tween_method<float>(set_alpha, 0.8f, 0.f, duration * 0.7);
  t->tween_callback([overlay] { overlay->queue_free(); });
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::card_flip(gfx::Control* control, double duration) {
  if (control == nullptr) return nullptr;
  TweenRef t = control->create_tween();
  // Only the width is animated; the height keeps the value it has at the call. The width always
  // ends at 1, not at its earlier value. At half the duration the control has no width, which is
  // the moment to change its face unseen.
  const float y = control->scale().y;
  t->tween_property(control, ControlProperty::Scale, Vec2{0, y}, duration * 0.5)
      .set_trans(Trans::Cubic)
      .set_ease(Ease::In);
  t->tween_property(control, ControlProperty::Scale, Vec2{1, y}, duration * 0.5)
      .set_trans(Trans::Cubic)
      .set_ease(Ease::Out);
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::page_slide_transition(gfx::Control* old_page, gfx::Control* new_page,
                                                               Vec2 direction, double duration) {
  if (new_page == nullptr) return nullptr;
  gfx::Viewport* vp = new_page->viewport();
  const Vec2 size = vp != nullptr ? vp->viewport_size() : Vec2{1080, 1920};
  // `direction` is the way both pages travel. With (-1, 0) and a width of 1080 the offset is
  // (-1080, 0): the new page starts at x = 1080 and moves to 0, while the old one moves to -1080.
  const Vec2 offset{size.x * direction.x, size.y * direction.y};
  new_page->set_position(Vec2{} - offset);
  new_page->show();
  TweenRef t = new_page->create_tween();
  t->tween_property(new_page, ControlProperty::Position, Vec2{0, 0}, duration)
      .set_trans(Trans::Cubic)
      .set_ease(Ease::Out);
  if (old_page != nullptr) {
    // Same time and curve as the new page, so the two edges stay together, provided the old page
    // starts at (0, 0).
    t->parallel()
        .tween_property(old_page, ControlProperty::Position, offset, duration)
        .set_trans(Trans::Cubic)
        .set_ease(Ease::Out);
    // The tween lives on the new page yet uses the old one, so the old page must not be freed
    // before it ends. It is hidden at its offset, and must be moved back before it is shown again
    // by other means.
    t->tween_callback([old_page] { old_page->hide(); });
  }
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::progress_bar_fill(gfx::ProgressBar* bar, double from_value,
                                                           double to_value, double duration) {
  if (bar == nullptr) return nullptr;
  // The tween is given no starting value and runs from the present one, so the bar has to be put
  // at from_value first.
  bar->set_value(from_value);
  TweenRef t = bar->create_tween();
  t->tween_property(bar, ControlProperty::Value, float(to_value), duration)
      .set_trans(Trans::Cubic)
      .set_ease(Ease::Out);
  return t;
}

UIAnimationLib::TweenRef UIAnimationLib::stamp_down(gfx::Control* control, double duration) {
  if (control == nullptr) return nullptr;
  // The landing place is read before the control is lifted by 80, so it must be at rest when this
  // is called.
  const Vec2 p = control->position();
  control->set_position({p.x, p.y - 80});
  control->set_scale({1.2f, 1.2f});
  control->set_modulate(with_alpha(control->modulate(), 0.f));
  control->show();
  TweenRef t = control->create_tween();
  t->tween_property(control, ControlProperty::Position, p, duration)
      .set_trans(Trans::Bounce)
      .set_ease(Ease::Out);
  // Drop, shrink and fade start together. The drop bounces on landing, while the back curve takes
  // the scale from 1.2 slightly below 1 before it settles; the fade is done at half time, so the
  // landing is fully visible.
  t->parallel()
      .tween_property(control, ControlProperty::Scale, Vec2{1, 1}, duration)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  t->parallel().tween_property(control, ControlProperty::Alpha, 1.f, duration * 0.5);
  return t;
}

}  // namespace tv::ui

/*
 * Shows a centred text and a drawn headphone sign on black, then leads on to the route
 * "story_cinematic". _process drives it by elapsed time through the phases Waiting, FadingIn,
 * Showing, FadingOut and Left. The hint running out and a pointer press both end in finish(),
 * which starts the fade to black; hand_over() navigates once that fade is done. The return route
 * and its params are only carried through, so setup() has to run before the hand-over for them to
 * reach the next page.
 */
#include "ui/screens/story/HeadphoneHintScreen.h"

#include <algorithm>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/screens/story/RouteRequest.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

// A pair of headphones in white strokes: the band and two ear cups.
class HeadphoneSign : public gfx::Control {
 public:
  HeadphoneSign() : gfx::Control("HeadphoneSign") {
    set_custom_minimum_size({96, 96});
    set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  void draw(gfx::Canvas& canvas) override {
    const gfx::Vec2 s = size();
    const gfx::Vec2 c{s.x / 2.f, s.y * 0.55f};
    const float r = std::min(s.x, s.y) * 0.36f;
    const gfx::Color white = UIStyle::COLOR_WHITE;
    // With y pointing down, the angles from pi to 2 pi trace the upper half of the circle. At 96
    // by 96 the radius is 34.56, so the cups span x 1.44 to 25.44 and 70.56 to 94.56, just inside
    // the control.
    canvas.draw_arc(c, r, 3.14159265f, 6.2831853f, white, 7.f);
    for (float side : {-1.f, 1.f})
      canvas.draw_rect({{c.x + side * r - 12.f, c.y - 4.f}, {24.f, r * 0.9f}}, white);
  }
};

}  // namespace

HeadphoneHintScreen::HeadphoneHintScreen() : gfx::Control("HeadphoneHintScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  auto* bg = make_child<gfx::ColorRect>(UIStyle::COLOR_BLACK, "Background");
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* margin = make_child<gfx::MarginContainer>("SafeMargin");
  margin->set_full_rect();
  margin->set_margin_all(UIStyle::PAGE_MARGIN);
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* column = margin->make_child<gfx::VBoxContainer>("Column");
  column->set_alignment(gfx::BoxAlignment::Center);
  column->set_separation(28);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* hint = column->make_child<gfx::Label>(HINT_TEXT, "HintLabel");
  hint->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_PAGE_TITLE);
  hint->set_color(UIStyle::COLOR_WHITE);
  hint->set_h_align(gfx::HAlign::Center);
  hint->set_v_align(gfx::VAlign::Center);
  hint->set_autowrap(true);
  hint->set_mouse_filter(gfx::MouseFilter::Ignore);
  hint->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* sign = column->add(std::make_unique<HeadphoneSign>());
  sign->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  // Added last so that it draws over the hint and the sign.
  dim_ = make_child<gfx::ColorRect>(UIStyle::COLOR_CLEAR, "DimLayer");
  dim_->set_full_rect();
  dim_->set_mouse_filter(gfx::MouseFilter::Ignore);
  dim_->hide();
  set_modulate(UIStyle::COLOR_FADED);
}

HeadphoneHintScreen::~HeadphoneHintScreen() { end_lifetime(); }

void HeadphoneHintScreen::setup(const Value& params) {
  return_route_ = ViewReads::text(params, "return_route", "village_home");
  return_params_ = ViewReads::copy_dict(params, "return_params");
}

void HeadphoneHintScreen::_enter_tree() {
  // Entering the tree again after the first time must not restart the fade.
  if (phase_ != Phase::Waiting) return;
  phase_ = Phase::FadingIn;
  phase_time_ = 0.0;
  set_modulate(UIStyle::COLOR_FADED);
}

void HeadphoneHintScreen::_process(double delta) {
  phase_time_ += delta;
  switch (phase_) {
    case Phase::FadingIn:
      set_modulate(UIStyle::COLOR_NO_TINT.with_alpha(float(std::min(phase_time_ / FADE_IN_SECONDS, 1.0))));
      if (phase_time_ >= FADE_IN_SECONDS) {
        phase_ = Phase::Showing;
        phase_time_ = 0.0;
        remaining_ = HINT_DURATION_SECONDS;
      }
      break;
    case Phase::Showing:
      remaining_ -= delta;
      // The small tolerance absorbs rounding left by repeated subtraction, which could otherwise
      // hold the hint one frame longer.
      if (remaining_ <= 1e-9) finish();
      break;
    case Phase::FadingOut:
      dim_->set_color(UIStyle::COLOR_BLACK.with_alpha(float(std::min(phase_time_ / FADE_OUT_SECONDS, 1.0))));
      if (phase_time_ >= FADE_OUT_SECONDS) hand_over();
      break;
    case Phase::Waiting:
    case Phase::Left:
      break;
  }
}

void HeadphoneHintScreen::_gui_input(const gfx::InputEvent& e) {
  if (!e.is_pointer_press()) return;
  accept_event();
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("click");
  finish();
}

void HeadphoneHintScreen::finish() {
  // A second press during the fade-out would otherwise reset phase_time_ and start the fade again.
  if (completed_) return;
  completed_ = true;
  remaining_ = -1.0;
  // A press may come halfway through the fade-in; the dim layer is a child and takes on this tint,
  // so it could not reach full black under a partial alpha.
  set_modulate(UIStyle::COLOR_NO_TINT);
  dim_->show();
  dim_->set_color(UIStyle::COLOR_CLEAR);
  phase_ = Phase::FadingOut;
  phase_time_ = 0.0;
}

void HeadphoneHintScreen::hand_over() {
  // Leaving FadingOut first keeps a later _process from handing over twice.
  phase_ = Phase::Left;
  dim_->set_color(UIStyle::COLOR_BLACK);
  finished.emit();
  RouteRequest::navigate(this, "story_cinematic",
                         Value{{"return_route", return_route_}, {"return_params", return_params_}}, true);
}

}  // namespace tv::ui

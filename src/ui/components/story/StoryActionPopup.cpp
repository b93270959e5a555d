/*
 * Shows the outcome of an action on a card and animates it with one clock, t_, which _process
 * advances while the popup is visible. apply_view fills the parts, restarts the clock and takes
 * over presses; _process then fades in the card, reveals the body and brings up the confirm
 * button. hide_popup restarts the same clock in the other direction, and the widget hides only
 * when that run ends. So shown_ means open for use, while hiding_ means still drawn but on its way
 * out. The guide target is registered when the card opens and withdrawn when it closes.
 */
#include "ui/components/story/StoryActionPopup.h"

// Sections: construction · showing · the appear and hide timeline · presses.

#include <algorithm>

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/FlowContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/RichTextLabel.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;

// Runs from 0 to 1 but overshoots on the way: at x = 0.5 it gives 1 - 0.338 + 0.425, about 1.09,
// before settling at exactly 1.
float ease_out_back(float x) {
  const float c1 = 1.70158f, c3 = c1 + 1.f;
  const float p = x - 1.f;
  return 1.f + c3 * p * p * p + c1 * p * p;
}

// The share of a step done at time t, held within 0 and 1. With a delay of 0.2 and a length of
// 0.6, t = 0.5 gives 0.5, and any t up to 0.2 gives 0. The length must not be zero.
float phase(double t, double delay, double length) {
  return float(std::clamp((t - delay) / length, 0.0, 1.0));
}

}  // namespace

// ============================================================================
// Construction
// ============================================================================

StoryActionPopup::StoryActionPopup()
    : KitWidget(NODE_NAME, UIStyle::COLOR_STORY_ACTION_SCRIM, "Backdrop"),
      badge_color_(UIStyle::COLOR_STAMP_RED) {
  set_z_index(80);
  // Hidden, it lets every press through; shown, the popup itself takes them (see apply_view).
  set_mouse_filter(gfx::MouseFilter::Ignore);
  hide();
  backdrop_ = dim();
  backdrop_->set_mouse_filter(gfx::MouseFilter::Ignore);

  card_ = make_child<gfx::PanelContainer>("CardRoot");
  card_->set_style(PaperPanel::parchment(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_CARD_PAPER, 32));
  // Pass here, with Ignore on the texts inside, lets a press on the card's text climb to the
  // popup, where it completes the reveal.
  card_->set_mouse_filter(gfx::MouseFilter::Pass);
  auto* column = card_->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(18);
  column->set_mouse_filter(gfx::MouseFilter::Pass);
  scene_ = column->make_child<gfx::TextureRect>(nullptr, "SceneImg");
  scene_->set_expand(true);
  scene_->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  scene_->set_custom_minimum_size({0, 300});
  scene_->set_mouse_filter(gfx::MouseFilter::Ignore);
  scene_->hide();
  auto* title_row = column->make_child<gfx::HBoxContainer>("TitleRow");
  title_row->set_separation(16);
  title_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  badge_ = title_row->make_child<gfx::PanelContainer>("ActionBadge");
  badge_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  badge_->set_mouse_filter(gfx::MouseFilter::Ignore);
  badge_label_ = badge_->make_child<gfx::Label>("行动", "BadgeLabel");
  badge_label_->set_font(UIStyle::sans_bold_font(), 28);
  badge_label_->set_color(UIStyle::COLOR_WHITE);
  badge_label_->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = title_row->make_child<gfx::Label>("", "TitleLabel");
  title_->set_font(UIStyle::brush_title_font(), 48);
  title_->set_color(UIStyle::COLOR_OLD_WOOD);
  title_->set_ellipsis(true);
  title_->set_max_lines(1);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_->set_mouse_filter(gfx::MouseFilter::Ignore);
  body_ = column->make_child<gfx::RichTextLabel>("", "BodyText");
  body_->set_font(UIStyle::serif_regular_font(), 30);
  body_->set_autowrap(true);
  body_->set_line_spacing(8);
  body_->set_mouse_filter(gfx::MouseFilter::Ignore);
  result_box_ = column->make_child<gfx::VBoxContainer>("ResultVBox");
  result_box_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* divider = result_box_->make_child<gfx::ColorRect>(UIStyle::COLOR_CRACKED_EARTH, "Divider");
  divider->set_custom_minimum_size({0, 2});
  effects_ = result_box_->make_child<gfx::FlowContainer>("EffectRow");
  effects_->set_mouse_filter(gfx::MouseFilter::Ignore);
  result_box_->hide();
  confirm_ = column->make_child<gfx::Button>("知道了", "ConfirmBtn");
  confirm_->set_font(UIStyle::sans_bold_font(), 32);
  confirm_->set_custom_minimum_size({0, UIStyle::BUTTON_HEIGHT});
  ButtonLook::kind("primary").text(UIStyle::COLOR_WHITE).apply(confirm_);
  confirm_->pressed.connect(this, [this] {
    // A copy, because a listener may show another action and so overwrite action_id_. Without an
    // id nothing is emitted, but the card still closes.
    const std::string id = action_id_;
    if (!id.empty()) action_confirmed.emit(id);
    PopupShell::dismiss();
    hide_popup();
  });
  close_ = card_->make_child<gfx::Button>("×", "CloseButton");
  close_->set_font(UIStyle::sans_bold_font(), 44);
  ButtonLook::of(gfx::StyleBoxEmpty{})
      .text(UIStyle::COLOR_OLD_WOOD)
      .pressed_text(UIStyle::COLOR_STAMP_RED)
      .apply(close_);
  close_->set_h_size_flags(gfx::SIZE_SHRINK_END);
  close_->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);
  close_->set_custom_minimum_size({72, 72});
  bind_close(close_);
}

StoryActionPopup::~StoryActionPopup() {
  // The registry was given this button, which goes away with the popup, so it is withdrawn while
  // the pointer is still good, even if the card was never closed.
  GuideTargetRegistry::widgets().unregister_target(guide_ids::RESULT_CARD, confirm_);
  end_lifetime();
}

// At most 820, and at least 32 of free page on either side once centred: a view 1080 wide gives
// 820, one 720 wide gives 656. Without a viewport the design page width stands in.
float StoryActionPopup::card_min_width() const {
  const float vw = viewport() != nullptr ? viewport()->size().x : float(UIStyle::PAGE_WIDTH);
  return std::min(820.f, vw - 64.f);
}

// Judged by the body text alone; the confirm button may still be fading in when this turns false.
bool StoryActionPopup::revealing() const { return shown_ && body_->visible_ratio() < 1.f; }

// ============================================================================
// Showing
// ============================================================================

void StoryActionPopup::show_action(const Value& data) { setup(data); }

// Does nothing once the card is closing, so a second call cannot restart the fade.
void StoryActionPopup::dismiss() {
  if (!shown_) return;
  PopupShell::dismiss();
  hide_popup();
}

void StoryActionPopup::apply_view(const Value& data) {
  action_id_ = ViewReads::text(data, "action_id", "");
  // The colour stays in badge_color_ between cards, so data without one reuses the colour of the
  // card before.
  if (const Value* c = find(data, "badge_color"); c != nullptr && c->is_string()) {
    // A colour is given as "#RRGGBB"; anything else keeps the last one.
    const std::string hex = c->get<std::string>();
    if (hex.size() == 7 && hex[0] == '#')
      badge_color_ = Color::hex(uint32_t(std::stoul(hex.substr(1), nullptr, 16)));
  }
  badge_->set_style(PaperPanel::margined(
      PaperPanel::reshaped(UIStyle::parchment_style(badge_color_, badge_color_), {.radius = 10}), 14, 6));
  badge_label_->set_text(ViewReads::text(data, "badge", "行动"));
  title_->set_text(ViewReads::text(data, "title", ""));
  const std::string image = ViewReads::text(data, "scene_image", "");
  gfx::TextureRef tex = image.empty() ? nullptr : UIStyle::load_texture(image);
  scene_->set_texture(tex);
  scene_->set_visible(tex != nullptr);
  body_->set_text(std::string("[color=") + BODY_COLOR + "]" + ViewReads::text(data, "body", "") + "[/color]");
  for (int64_t i = int64_t(effects_->get_child_count()) - 1; i >= 0; --i)
    effects_->get_child(i)->queue_free();
  // Only real entries count: a list holding no objects leaves the result section, divider
  // included, hidden.
  bool any = false;
  for (const Value& e : ViewReads::list(data, "effects")) {
    if (!e.is_object()) continue;
    any = true;
    auto* chip = effects_->make_child<gfx::Label>(
        ViewReads::text(e, "label", "") + " " + ViewReads::text(e, "value", ""), "Chip");
    chip->set_font(UIStyle::sans_bold_font(), 28);
    chip->set_color(ViewReads::flag(e, "positive", true) ? UIStyle::COLOR_LIFE_GREEN
                                                         : UIStyle::COLOR_FAMINE_RED);
  }
  result_box_->set_visible(any);
  confirm_->set_text(ViewReads::text(data, "confirm_text", "知道了"));

  const float width = card_min_width();
  const gfx::Vec2 vp = viewport() != nullptr ? viewport()->size() : gfx::Vec2{1080, 1920};
  card_->set_custom_minimum_size({width, 0});
  card_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  card_->set_size({width, 0});
  card_->set_position({(vp.x - width) / 2.f, vp.y * 0.28f});
  // The card scales about this point, on its vertical midline and 200 below its top, so growing
  // and shrinking stay centred across the page.
  card_->set_pivot_offset({width / 2.f, 200.f});

  shown_ = true;
  // While the card shows, the guide points at its button: the card is put away first.
  GuideTargetRegistry::widgets().register_target(guide_ids::RESULT_CARD, confirm_);
  // A card opened during a fade-out cancels that fade. The popup's own tint must be reset as well,
  // since the fade lowers it and the appear steps never touch it.
  hiding_ = false;
  t_ = 0.0;
  set_modulate(UIStyle::COLOR_NO_TINT);
  set_mouse_filter(gfx::MouseFilter::Stop);
  // The body and the confirm button start unrevealed; _process brings them up from here as the
  // clock runs.
  body_->set_visible_ratio(0.f);
  confirm_->set_modulate(UIStyle::COLOR_FADED);
  show();
}

// ============================================================================
// The appear and hide timeline
// ============================================================================

void StoryActionPopup::_process(double delta) {
  if (!is_visible()) return;
  t_ += delta;
  if (hiding_) {
    const float k = phase(t_, 0.0, HIDE_SECONDS);
    const float cubic = k * k * k;
    // The cube makes the shrink start slowly: halfway through, the scale is 1 - 0.125 = 0.875. The
    // card's own alpha reaches zero at 80% of the time, ahead of the popup's.
    card_->set_scale({1.f - cubic, 1.f - cubic});
    card_->set_modulate(UIStyle::COLOR_NO_TINT.with_alpha(1.f - phase(t_, 0.0, HIDE_SECONDS * 0.8)));
    set_modulate(UIStyle::COLOR_NO_TINT.with_alpha(1.f - k));
    if (k >= 1.f) {
      // The popup has to stay visible until this point, because _process stops at once on a hidden
      // one.
      hiding_ = false;
      hide();
    }
    return;
  }
  backdrop_->set_color(UIStyle::COLOR_STORY_ACTION_SCRIM.with_alpha(UIStyle::COLOR_STORY_ACTION_SCRIM.a *
                                                                    phase(t_, 0.0, APPEAR_DIM_SECONDS)));
  // The scale runs from 0.96 to 1 and, through the overshoot, passes slightly above 1: an eased
  // value of 1.09 gives about 1.004.
  const float s = 0.96f + 0.04f * ease_out_back(phase(t_, 0.0, APPEAR_CARD_SECONDS));
  card_->set_scale({s, s});
  card_->set_modulate(UIStyle::COLOR_NO_TINT.with_alpha(phase(t_, 0.0, APPEAR_DIM_SECONDS)));
  // Once the text is full it is left alone; otherwise the clock would pull it back after
  // finish_reveal had completed it early.
  if (body_->visible_ratio() < 1.f)
    body_->set_visible_ratio(phase(t_, BODY_REVEAL_DELAY_SECONDS, BODY_REVEAL_SECONDS));
  const float confirm = phase(t_, CONFIRM_REVEAL_DELAY_SECONDS, CONFIRM_REVEAL_SECONDS);
  if (confirm < 1.f) {
    // Taking the larger alpha lets the button only brighten, so one already made solid by
    // finish_reveal does not drop back to the timeline's lower value.
    confirm_->set_modulate(UIStyle::COLOR_NO_TINT.with_alpha(std::max(confirm, confirm_->modulate().a)));
  } else {
    // The confirm button breathes warm and back.
    const double pulse = std::fmod(t_ - CONFIRM_REVEAL_DELAY_SECONDS - CONFIRM_REVEAL_SECONDS, 1.6);
    // A triangle wave: k climbs from 0 to 1 in 0.8 seconds and falls back in the next 0.8. At its
    // peak red is 1.05 and blue 0.95. The offset taken from t_ starts the wave at 0 as the fade-in
    // ends, so the tint does not jump.
    const float k = float(pulse < 0.8 ? pulse / 0.8 : (1.6 - pulse) / 0.8);
    confirm_->set_modulate({1.f + 0.05f * k, 1.f, 1.f - 0.05f * k, 1.f});
  }
}

void StoryActionPopup::hide_popup() {
  // Comes before the visibility test, so the guide loses its target even when the popup is already
  // hidden.
  GuideTargetRegistry::widgets().unregister_target(guide_ids::RESULT_CARD, confirm_);
  if (!is_visible()) return;
  shown_ = false;
  hiding_ = true;
  t_ = 0.0;
  // Presses pass through to the page from the start of the fade, not from its end.
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

// Leaves t_ alone, so the rest of the timeline runs on; the checks in _process keep it from
// undoing these two values.
void StoryActionPopup::finish_reveal() {
  body_->set_visible_ratio(1.f);
  confirm_->set_modulate(UIStyle::COLOR_NO_TINT);
}

// ============================================================================
// Presses
// ============================================================================

void StoryActionPopup::_gui_input(const gfx::InputEvent& e) {
  if (!shown_ || !e.is_pointer_press()) return;
  // While the card is open it consumes each press that reaches it, so the page behind does not
  // react. Such a press completes the reveal but never closes the card; after the reveal it has no
  // further effect.
  accept_event();
  if (!revealing()) return;
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("click");
  finish_reveal();
}

}  // namespace tv::ui

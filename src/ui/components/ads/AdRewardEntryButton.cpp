/*
 * Builds a row of icon, text column and seal from a configuration, then drives it by a named
 * state. setup() creates the parts and ends by entering "available" through set_entry_state(),
 * which sets the title, its colour, whether the button can be pressed, and the pulse. The pulse
 * and the dimmed states both write the button's modulate, so the order in which they are stopped
 * and set matters. Entering and leaving the tree start and stop the pulse, while visibility
 * changes drive the exposure signal.
 */
#include "ui/components/ads/AdRewardEntryButton.h"

#include "engine/gfx/BoxContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

constexpr gfx::Color PLAIN = UIStyle::COLOR_NO_TINT;
constexpr gfx::Color GOLD = UIStyle::COLOR_GRAIN_GOLD;
constexpr gfx::Color GOLD_BRIGHT = UIStyle::COLOR_AD_GOLD_BRIGHT;
constexpr gfx::Color INK_BG = UIStyle::COLOR_AD_PLATE;
constexpr gfx::Color TEXT_MAIN = UIStyle::COLOR_AD_TEXT;
constexpr gfx::Color TEXT_SUB = UIStyle::COLOR_AD_TEXT_MUTED;
constexpr gfx::Color SEAL_RED = UIStyle::COLOR_STAMP_RED;
constexpr gfx::Color PULSE_TINT = UIStyle::COLOR_AD_PULSE;

// Inner parts must not take the press from the button.
template <class T>
T* passive(T* control) {
  // Hands the same pointer back, so it can wrap add_child() while a part is being built.
  control->set_mouse_filter(gfx::MouseFilter::Ignore);
  return control;
}

}  // namespace

std::unique_ptr<AdRewardEntryButton> AdRewardEntryButton::create(const Value& config) {
  auto button = std::make_unique<AdRewardEntryButton>();
  button->setup(config);
  return button;
}

void AdRewardEntryButton::apply_entry_style(gfx::Button* button) {
  if (button == nullptr) return;
  // An ink plate in a gold frame, the same in every state.
  ButtonLook::uniform(
      PaperPanel::board(
          {.fill = INK_BG, .border = GOLD, .border_width = 3, .radius = 16, .margin_x = 18, .margin_y = 8}))
      .text(TEXT_MAIN)
      .hover_text(GOLD_BRIGHT)
      .pressed_text(GOLD_BRIGHT)
      .disabled_text(TEXT_SUB)
      .apply(button);
  button->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
}

AdRewardEntryButton::AdRewardEntryButton() : Button("", "AdRewardEntryButton") { apply_entry_style(this); }

// The tween's callback holds this button's pointer, so the tween is killed before the button goes.
AdRewardEntryButton::~AdRewardEntryButton() { stop_pulse(); }

// Returns the text now shown, which may be the loading or claimed text rather than the configured
// title. The static string gives the reference something lasting to refer to before setup().
const std::string& AdRewardEntryButton::title_text() const {
  static const std::string empty;
  return title_ != nullptr ? title_->text() : empty;
}

void AdRewardEntryButton::setup(const Value& config) {
  placement_id_ = get_string(config, "placement_id");
  title_text_ = get_string(config, "title", DEFAULT_TITLE);
  claimed_text_ = get_string(config, "claimed_text", DEFAULT_CLAIMED);
  compact_ = get_bool(config, "compact", false);
  const bool show_icon = get_bool(config, "show_icon", true);
  const bool show_badge = get_bool(config, "show_ad_badge", true);
  // The compact form drops a configured subtitle, and the empty string then skips its label below.
  const std::string subtitle = compact_ ? std::string() : get_string(config, "subtitle");

  // Content from an earlier setup is hidden as well as queued for freeing, so it does not show
  // together with the new content.
  if (content_ != nullptr) {
    content_->queue_free();
    content_->hide();
  }
  set_custom_minimum_size({0, compact_ ? COMPACT_HEIGHT : REGULAR_HEIGHT});
  auto* margin = passive(add_child(std::make_unique<gfx::MarginContainer>("Content")));
  content_ = margin;
  margin->set_full_rect();
  margin->set_margin(gfx::Side::Left, 18);
  margin->set_margin(gfx::Side::Right, 14);
  margin->set_margin(gfx::Side::Top, 6);
  margin->set_margin(gfx::Side::Bottom, 6);
  auto* row = passive(margin->add_child(std::make_unique<gfx::HBoxContainer>("Row")));
  row->set_separation(compact_ ? 12 : 18);

  if (show_icon) {
    // An icon that does not load is left out and the rest of the row is built as usual.
    if (gfx::TextureRef tex = UIStyle::load_texture(ICON_PATH)) {
      const float side = compact_ ? 40 : 62;
      auto* icon = passive(row->add_child(std::make_unique<gfx::TextureRect>(tex, "Icon")));
      icon->set_custom_minimum_size({side, side});
      icon->set_expand(true);
      icon->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
      icon->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    }
  }

  auto* column = passive(row->add_child(std::make_unique<gfx::VBoxContainer>("TextColumn")));
  // Takes the width that icon and badge leave over, which puts the badge at the far end of the
  // row.
  column->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  column->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  column->set_separation(2);
  title_ = passive(column->add_child(std::make_unique<gfx::Label>(title_text_, "TitleLabel")));
  title_->set_font(UIStyle::sans_bold_font(), compact_ ? UIStyle::FONT_CAPTION : UIStyle::FONT_BUTTON);
  // One line with an ellipsis: a long title is cut instead of making the button taller.
  title_->set_max_lines(1);
  title_->set_ellipsis(true);
  if (!subtitle.empty()) {
    auto* sub = passive(column->add_child(std::make_unique<gfx::Label>(subtitle, "SubtitleLabel")));
    sub->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
    sub->set_color(TEXT_SUB);
    sub->set_max_lines(1);
    sub->set_ellipsis(true);
  }

  if (show_badge) {
    auto* badge = passive(row->add_child(std::make_unique<gfx::VBoxContainer>("BadgeColumn")));
    badge->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    badge->set_separation(2);
    auto* seal = passive(badge->add_child(std::make_unique<gfx::PanelContainer>("AdSeal")));
    seal->set_style(PaperPanel::board(
        {.fill = SEAL_RED, .border = GOLD, .border_width = 1, .radius = 6, .margin_x = 10, .margin_y = 2}));
    auto* seal_text = passive(seal->add_child(std::make_unique<gfx::Label>("广告", "SealLabel")));
    seal_text->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
    // Left-aligned on purpose: a centred label measures itself by its width, which starts at 0.
    seal_text->set_color(TEXT_MAIN);
    if (!compact_) {
      auto* free = passive(badge->add_child(std::make_unique<gfx::Label>("免费", "FreeLabel")));
      free->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
      free->set_color(GOLD);
      free->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    }
  }
  // Has to come after title_ is created, because set_entry_state() changes nothing visible without
  // it.
  set_entry_state("available");
}

// The state is stored even before setup(), but setup() then replaces it with "available". A name
// outside the four is stored too, while look and pressability stay as they were. A label replaces
// the text for this call only: "claimed" with a label shows that label, and a later "available"
// without one shows title_text_ again.
void AdRewardEntryButton::set_entry_state(const std::string& state, const std::string& label) {
  entry_state_ = state;
  if (title_ == nullptr) return;
  const auto apply = [&](bool pressable, const std::string& text, gfx::Color color) {
    set_disabled(!pressable);
    title_->set_text(label.empty() ? text : label);
    title_->set_color(color);
  };
  if (state == "available") {
    apply(true, title_text_, TEXT_MAIN);
    // Stopping first clears the dimming of an earlier state and keeps a repeated "available" from
    // leaving two tweens on the same tint. Outside the tree no pulse starts here; _enter_tree()
    // does it later.
    stop_pulse();
    if (!compact_ && is_inside_tree()) start_pulse();
  } else if (state == "loading") {
    apply(false, LOADING_TEXT, TEXT_SUB);
    stop_pulse();
    // Set after stop_pulse(), which resets modulate to the plain tint and would wipe out this
    // alpha.
    set_modulate(PLAIN.with_alpha(LOADING_ALPHA));
  } else if (state == "claimed" || state == "disabled") {
    apply(false, claimed_text_, TEXT_SUB);
    stop_pulse();
    set_modulate(PLAIN.with_alpha(DIMMED_ALPHA));
  }
}

void AdRewardEntryButton::start_pulse() {
  pulse_ = gfx::Tween::create(this);
  pulse_->set_loops(0).set_trans(gfx::Trans::Sine).set_ease(gfx::Ease::InOut);
  const auto tint = [this](gfx::Color c) { set_modulate(c); };
  // The second step starts at the tint where the first ends and returns to plain, so a round takes
  // 2 * 0.7 = 1.4 seconds and joins the next without a jump.
  pulse_->tween_method<gfx::Color>(tint, PLAIN, PULSE_TINT, PULSE_HALF_SECONDS);
  pulse_->tween_method<gfx::Color>(tint, PULSE_TINT, PLAIN, PULSE_HALF_SECONDS);
}

// Works without a running pulse too, and resets the tint in either case, so callers set their own
// tint afterwards.
void AdRewardEntryButton::stop_pulse() {
  if (pulse_) pulse_->kill();
  pulse_.reset();
  set_modulate(PLAIN);
}

void AdRewardEntryButton::_visibility_changed() {
  if (exposure_reported_ || placement_id_.empty() || entry_state_ != "available") return;
  if (!is_visible_in_tree()) return;
  // Set before the emit, so a handler that changes visibility again cannot cause a second report.
  // The returns above leave the flag alone: a change while hidden or "loading" does not use up the
  // report.
  exposure_reported_ = true;
  exposure_reported.emit(placement_id_);
}

void AdRewardEntryButton::_enter_tree() {
  Button::_enter_tree();
  // Before setup() the state is empty, so a bare button does not pulse. The pulsing() check keeps
  // a running tween from being replaced by a second one.
  if (entry_state_ == "available" && !compact_ && !pulsing()) start_pulse();
}

void AdRewardEntryButton::_exit_tree() {
  // The pulse ends before the base class leaves the tree, the reverse of the order in
  // _enter_tree().
  stop_pulse();
  Button::_exit_tree();
}

}  // namespace tv::ui

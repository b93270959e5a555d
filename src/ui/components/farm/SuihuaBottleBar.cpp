/*
 * Shows the state of the dew bottle and turns its two buttons into requests for a listener to
 * carry out; no dew is spent or refilled here. The constructor builds every part once and leaves
 * the bar hidden, and setup then copies one data value into the widgets and into the members that
 * the press handlers read later. Each button either emits its request or explains why it cannot
 * act. The ad entry also reports when it is seen, with exposed_ keeping that to one report per
 * setup.
 */
#include "ui/components/farm/SuihuaBottleBar.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"

namespace tv::ui {
SuihuaBottleBar::SuihuaBottleBar() : BaseParchmentCard("SuihuaBottleBar") {
  content_margin = 14;
  corner_radius = 16;
  auto* row = add_child(std::make_unique<gfx::HBoxContainer>("Row"));
  row->set_separation(14);
  auto* art = row->add_child(std::make_unique<gfx::Control>("BottleBox"));
  // Kept so that set_compact can resize the box; the picture and the drawn bottle both fill it and
  // follow its size.
  bottle_box_ = art;
  art->set_custom_minimum_size({84, 84});
  art->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  // Shares the box with the drawn bottle below. setup shows one of the two, depending on whether
  // the picture loads.
  bottle_ = art->add_child(std::make_unique<gfx::TextureRect>(nullptr, "Bottle"));
  bottle_->set_full_rect();
  bottle_->set_expand(true);
  bottle_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  // Without its picture the bottle is the kit's drawing of it, glowing with the dew it gathers.
  bottle_glyph_ = art->add_child(
      std::make_unique<StandInIcon>(StandInIcons::key("item", "suihua_bottle"), "BottleGlyph"));
  bottle_glyph_->set_full_rect();
  auto* ticks = row->add_child(std::make_unique<gfx::VBoxContainer>("Ticks"));
  ticks->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  ticks->set_separation(6);
  // The number of ticks is fixed by the size of the array, not by the data. They start dark, as no
  // dew is known yet.
  for (size_t i = 0; i < ticks_.size(); ++i) {
    ticks_[i] = ticks->add_child(std::make_unique<GlyphDisc>("", fmt("Tick%d", static_cast<int>(i) + 1)));
    ticks_[i]->set_custom_minimum_size({24, 24});
    ticks_[i]->set_disc_color(TICK_DARK);
  }
  auto* texts = row->add_child(std::make_unique<gfx::VBoxContainer>("Texts"));
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  texts->set_separation(2);
  auto* head = texts->add_child(std::make_unique<gfx::HBoxContainer>("Head"));
  head->set_separation(16);
  title_ = head->add_child(std::make_unique<gfx::Label>("岁华瓶", "TitleLabel"));
  title_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BODY);
  title_->set_color(UIStyle::COLOR_INK);
  dew_ = head->add_child(std::make_unique<gfx::Label>("", "DewLabel"));
  dew_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
  dew_->set_color(UIStyle::COLOR_LIFE_GREEN);
  status_ = texts->add_child(std::make_unique<gfx::Label>("每日清晨凝聚一滴", "StatusLabel"));
  status_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
  status_->set_color(UIStyle::COLOR_MUD_WALL);
  status_->set_autowrap(true);
  status_->set_max_lines(2);
  auto* buttons = row->add_child(std::make_unique<gfx::VBoxContainer>("Buttons"));
  buttons->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  buttons->set_separation(8);
  accelerate_ = buttons->add_child(std::make_unique<gfx::Button>("滴露催熟", "AccelerateButton"));
  accelerate_->set_custom_minimum_size({320, 64});
  accelerate_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
  ButtonLook::kind("primary").text(UIStyle::COLOR_CARD_PAPER).apply(accelerate_);
  // Connected once, here. The handlers read can_accelerate_, command_ and ad_ at the time of the
  // press, so setup can replace those without reconnecting.
  accelerate_->pressed.connect(this, [this] { on_accelerate(); });
  ad_button_ = buttons->add_child(std::make_unique<gfx::Button>("", "AdButton"));
  ad_button_->set_custom_minimum_size({320, 56});
  ad_button_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
  // The rewarded offer: the secondary button in a gold frame.
  ButtonLook::of(
      PaperPanel::reshaped(UIStyle::button_style("secondary"), {.border = UIStyle::COLOR_GRAIN_GOLD}))
      .text(UIStyle::COLOR_OLD_WOOD)
      .apply(ad_button_);
  ad_button_->pressed.connect(this, [this] { on_ad(); });
  ad_button_->hide();
  hide();
}

// Changes widths and the bottle's size only; the buttons keep their heights of 64 and 56, so they
// stay as easy to hit.
void SuihuaBottleBar::set_compact(bool compact) {
  bottle_box_->set_custom_minimum_size(compact ? gfx::Vec2{64, 64} : gfx::Vec2{84, 84});
  accelerate_->set_custom_minimum_size({compact ? 180.f : 320.f, 64});
  ad_button_->set_custom_minimum_size({compact ? 180.f : 320.f, 56});
  // Beside the narrow button the dew's line wraps once more rather than lose its end.
  status_->set_max_lines(compact ? 3 : 2);
}

// An index outside the ticks reads as dark, so callers need no range check of their own.
gfx::Color SuihuaBottleBar::tick_color(int index) const {
  return index >= 0 && index < static_cast<int>(ticks_.size()) ? ticks_[index]->disc_color() : TICK_DARK;
}

void SuihuaBottleBar::setup(const Value& data) {
  const bool visible = get_bool(data, "visible");
  set_visible(visible);
  // Returns before any other field is touched, so data that only says visible false need not carry
  // the rest.
  if (!visible) return;
  gfx::TextureRef tex = UIStyle::load_texture(get_string(data, "icon"));
  bottle_->set_texture(tex);
  bottle_->set_visible(tex != nullptr);
  // The exact opposite of the line above, so the picture and the drawing never show together and
  // the box is never blank.
  bottle_glyph_->set_visible(tex == nullptr);
  title_->set_text(get_string(data, "title", "岁华瓶"));
  const std::string status = get_string(data, "status", "每日清晨凝聚一滴");
  status_->set_text(status);
  const int64_t max = get_int(data, "dew_max", 3);
  // Limits the count to 0..dew_max: 5 drops with a maximum of 3 become 3, and -1 becomes 0. The
  // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
  // allow, so a negative dew_max gives 0 drops.
  const int64_t drops = std::clamp<int64_t>(get_int(data, "dew_current", 0), 0, std::max<int64_t>(0, max));
  dew_->set_text(get_string(data, "dew_text", fmt("岁华露 %d/3", drops)));
  // Lights the ticks from the first one on: with 2 drops, ticks 0 and 1 are lit and tick 2 is
  // dark.
  for (size_t i = 0; i < ticks_.size(); ++i)
    ticks_[i]->set_disc_color(static_cast<int64_t>(i) < drops ? TICK_LIT : TICK_DARK);
  // Anything but an object is replaced by an empty one, so listeners to accelerate_requested
  // always receive an object.
  command_ = data.contains("command") && data["command"].is_object() ? data["command"] : Value::object();
  can_accelerate_ = get_bool(data, "can_accelerate");
  // The same status field as the line shown in the bar, but with its own default: when it is
  // missing, the bar shows the daily dew text while a refused press says that the selected plot
  // cannot be hastened.
  refusal_ = get_string(data, "status", "当前选中地块暂不能催生");
  // Dimmed by tint only. Disabling the button would swallow the press that on_accelerate answers
  // with a reason.
  accelerate_->set_modulate(can_accelerate_ ? UIStyle::COLOR_NO_TINT : UIStyle::COLOR_FARM_DEW_OFF);
  accelerate_->set_text(get_string(data, "accelerate_label", "滴露催熟"));
  ad_ = data.contains("ad") && data["ad"].is_object() ? data["ad"] : Value::object();
  placement_ = get_string(ad_, "placement_id", DEFAULT_PLACEMENT);
  // Opens a new report for this setup. It must come before the check at the end, which would
  // otherwise return early after the first report.
  exposed_ = false;
  const bool ad_visible = get_bool(ad_, "visible");
  ad_button_->set_visible(ad_visible);
  ad_button_->set_modulate(get_bool(ad_, "available") ? UIStyle::COLOR_NO_TINT : UIStyle::COLOR_FARM_DEW_OFF);
  ad_button_->set_text("▶ " + get_string(ad_, "label", "看广告补满岁华露"));
  // Runs last because check_exposure reads the ad button's visibility and placement_, both set
  // just above.
  if (get_bool(ad_, "available") && ad_visible) check_exposure();
}

void SuihuaBottleBar::_visibility_changed() { check_exposure(); }

// Called from setup and from every visibility change, so it may run many times; the flag and the
// two visibility tests decide whether anything is sent. exposed_ is set before emitting, so a
// listener that changes the visibility cannot trigger a second report.
void SuihuaBottleBar::check_exposure() {
  if (exposed_ || !is_visible() || !ad_button_->is_visible()) return;
  exposed_ = true;
  ad_entry_exposed.emit(placement_);
}

void SuihuaBottleBar::on_accelerate() {
  if (!can_accelerate_) {
    blocked_feedback_requested.emit("暂不能催生", refusal_);
    return;
  }
  // Passes on the command as setup received it. The bar does not lower its own dew count; the
  // display changes with the next setup.
  accelerate_requested.emit(command_);
}

void SuihuaBottleBar::on_ad() {
  // There are two reasons for refusal: if the refill was already claimed today the message points
  // to tomorrow, otherwise it says that the bottle is full.
  if (!get_bool(ad_, "available")) {
    blocked_feedback_requested.emit("暂不能补满", get_bool(ad_, "claimed_today")
                                                      ? "今日已经补满过岁华露，明日可再次使用。"
                                                      : "瓶中岁华露已满，无需观看广告。");
    return;
  }
  rewarded_refill_requested.emit();
}

}  // namespace tv::ui

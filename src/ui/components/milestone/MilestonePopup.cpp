#include "ui/components/milestone/MilestonePopup.h"

#include "engine/core/Text.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/KitText.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

std::string MilestonePopup::category_line(std::string_view category) {
  if (category == "warehouse") return "仓库";
  if (category == "market") return "粮市";
  if (category == "reputation") return "声望";
  if (category == "family") return "家人";
  if (category == "manor") return "庄园";
  if (category == "tech") return "科技";
  if (category == "explore") return "探索";
  if (category == "xinhuo") return "【文明火种 · 初启】";
  return "";
}

std::string MilestonePopup::body_text(const Value& milestone) {
  const std::string body = get_string(milestone, "body");
  const int64_t points = get_int(milestone, "points", 0);
  if (points > 0) return body + "\n\n✦ 薪火点 +" + std::to_string(points) + " ✦";
  return body;
}

MilestonePopup::MilestonePopup(std::string name) : PanelContainer(std::move(name)) {
  gfx::StyleBoxFlat box = UIStyle::parchment_style(UIStyle::COLOR_FAMINE_RED);
  box.set_corner_radius_all(20);
  box.set_border_width_all(3);
  box.border_width[int(gfx::Side::Top)] = 4;
  box.shadow_size = 18;
  box.shadow_offset = {0, 10};
  box.content_margin = {40, 32, 40, 32};
  set_style(box);
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("MilestoneColumn"));
  column->set_separation(14);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  category_ = KitText::add(column, TextRole::Subtitle, "", "CategoryLabel")
                  ->tinted(UIStyle::COLOR_STAMP_RED)
                  ->aligned(gfx::HAlign::Center);
  title_ = KitText::add(column, TextRole::Title, "", "TitleLabel")
               ->sized(38)
               ->aligned(gfx::HAlign::Center)
               ->wrapping();
  body_ = KitText::add(column, TextRole::Body, "", "BodyLabel")
              ->tinted(UIStyle::COLOR_OLD_WOOD)
              ->aligned(gfx::HAlign::Center)
              ->wrapping();
  hide();
  set_modulate({1, 1, 1, 0});
}

void MilestonePopup::show_milestone(const Value& milestone) {
  queue_.push_back(milestone.is_object() ? milestone : Value::object());
  if (!showing_) show_next();
}

void MilestonePopup::show_milestones(const Value& milestones) {
  if (!milestones.is_array()) return;
  for (const Value& m : milestones)
    if (m.is_object()) queue_.push_back(m);
  if (!showing_) show_next();
}

void MilestonePopup::show_next() {
  if (queue_.empty()) {
    showing_ = false;
    return;
  }
  showing_ = true;
  const Value milestone = std::move(queue_.front());
  queue_.pop_front();
  const std::string line = category_line(get_string(milestone, "category"));
  category_->set_text(line);
  category_->set_visible(!line.empty());
  title_->set_text(get_string(milestone, "title"));
  body_->set_text(body_text(milestone));
  if (in_tween_) in_tween_->kill();
  if (out_tween_) out_tween_->kill();
  set_modulate({1, 1, 1, 0});
  show();
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_message();
  in_tween_ = create_tween();
  in_tween_->tween_property(this, gfx::ControlProperty::Alpha, 1.f, SLIDE_DURATION);
  in_tween_->tween_interval(AUTO_DISMISS_DELAY);
  in_tween_->tween_callback([this] {
    in_tween_.reset();
    fade_out();
  });
}

void MilestonePopup::fade_out() {
  if (out_tween_) out_tween_->kill();
  out_tween_ = create_tween();
  out_tween_->tween_property(this, gfx::ControlProperty::Alpha, 0.f, FADE_OUT_DURATION);
  out_tween_->tween_callback([this] {
    // This runs inside the fade-out's own step: it must not be killed by what follows.
    out_tween_.reset();
    hide();
    dismissed.emit();
    show_next();
  });
}

void MilestonePopup::_gui_input(const gfx::InputEvent& e) {
  if (!e.is_pointer_press() || !is_visible()) return;
  if (in_tween_) in_tween_->kill();
  fade_out();
  accept_event();
}

void MilestonePopup::_process(double) {
  // Centred on its anchor line at the height of its content.
  if (!is_visible()) return;
  const float h = get_combined_minimum_size().y;
  if (offset(gfx::Side::Top) != -std::round(h / 2)) {
    set_offset(gfx::Side::Top, -std::round(h / 2));
    set_offset(gfx::Side::Bottom, std::round(h / 2));
  }
}

}  // namespace tv::ui

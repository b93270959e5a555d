/*
 * Shows milestones one at a time from a queue. A milestone fades in, waits and fades out, and the
 * end of the fade-out starts the next one; a press cuts the wait short. `showing_` stays true from
 * the first milestone until the queue is found empty, so additions in between just wait their
 * turn. While visible, the popup keeps moving itself to a place clear of other feedback. Tween
 * callbacks drive the sequence, so a tween that is no longer wanted must be killed before its
 * callback can run.
 */
#include "ui/components/milestone/MilestonePopup.h"

#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/feedback/FeedbackClearance.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

// An unknown category gives an empty line, which `show_next` takes as the sign to hide the label.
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

// The points line is added for positive values only; missing, zero or negative points leave the
// body as it is.
std::string MilestonePopup::body_text(const Value& milestone) {
  const std::string body = get_string(milestone, "body");
  const int64_t points = get_int(milestone, "points", 0);
  if (points > 0) return body + "\n\n✦ 薪火点 +" + std::to_string(points) + " ✦";
  return body;
}

MilestonePopup::MilestonePopup(std::string name) : PanelContainer(std::move(name)) {
  // A toast keeps clear of the drawer on screen.
  set_meta(FeedbackClearance::KEEP_CLEAR_META, true);
  // The top line is drawn a little heavier, like a seal's edge.
  set_style(PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER,
                               .border = UIStyle::COLOR_FAMINE_RED,
                               .border_width = 3,
                               .border_sides = std::array<float, 4>{3, 4, 3, 3},
                               .radius = 20,
                               .margin_x = 40,
                               .margin_y = 32,
                               .shadow_size = 18,
                               .shadow = UIStyle::COLOR_SHADOW,
                               .shadow_offset = {0, 10}}));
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
  // A value that is not an object still queues an empty milestone and so still takes a turn on
  // screen, whereas `show_milestones` skips such entries.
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
  place_frames_ = 0;  // placed on its first frame
  // Taken out of the queue before it is shown, so the call to `show_next` after the fade-out finds
  // the following one.
  const Value milestone = std::move(queue_.front());
  queue_.pop_front();
  const std::string line = category_line(get_string(milestone, "category"));
  category_->set_text(line);
  category_->set_visible(!line.empty());
  title_->set_text(get_string(milestone, "title"));
  body_->set_text(body_text(milestone));
  // Tweens left from the previous milestone are stopped first; their callbacks would otherwise
  // fade out or hide the new one early.
  if (in_tween_) in_tween_->kill();
  if (out_tween_) out_tween_->kill();
  set_modulate({1, 1, 1, 0});
  show();
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_message();
  in_tween_ = create_tween();
  // The steps run one after another: fade in, stay for `AUTO_DISMISS_DELAY`, then fade out.
  in_tween_->tween_property(this, gfx::ControlProperty::Alpha, 1.f, SLIDE_DURATION);
  in_tween_->tween_interval(AUTO_DISMISS_DELAY);
  in_tween_->tween_callback([this] {
    in_tween_.reset();
    fade_out();
  });
}

void MilestonePopup::fade_out() {
  // A press during the fade-out starts it again from the current alpha. The killed tween never
  // reaches its callback, so `dismissed` is emitted once per milestone.
  if (out_tween_) out_tween_->kill();
  out_tween_ = create_tween();
  out_tween_->tween_property(this, gfx::ControlProperty::Alpha, 0.f, FADE_OUT_DURATION);
  out_tween_->tween_callback([this] {
    // This runs inside the fade-out's own step: it must not be killed by what follows.
    out_tween_.reset();
    hide();
    // Emitted while `showing_` is still true: a listener that adds a milestone here only queues
    // it, and the `show_next` below picks it up. Swapping the two calls would announce the
    // dismissal after the next milestone is already up.
    dismissed.emit();
    show_next();
  });
}

void MilestonePopup::_gui_input(const gfx::InputEvent& e) {
  if (!e.is_pointer_press() || !is_visible()) return;
  // Without this the waiting tween would call `fade_out` a second time later on.
  if (in_tween_) in_tween_->kill();
  fade_out();
  accept_event();
}

void MilestonePopup::_process(double) {
  // At the height of its content, centred on its anchor line, unless that
  // lies over a result card, a guide card or the toast on screen: then the
  // nearest place clear of them.
  if (!is_visible()) return;
  // A change of height by half a pixel or more, as when a new text wraps differently, is handled
  // at once and does not wait for the next regular turn.
  const float h = get_combined_minimum_size().y;
  // The tree walk is not free: the place is looked at again every few frames.
  if (++place_frames_ % PLACE_EVERY_FRAMES != 1 && std::abs(size().y - h) < 0.5f) return;
  const auto* parent = dynamic_cast<const gfx::Control*>(get_parent());
  const gfx::Rect2 area = parent != nullptr ? parent->global_rect() : global_rect();
  // Offsets are measured from the anchor line, so the position is worked out in global coordinates
  // and the line is subtracted at the end. With the line at 300 and a height of 200, `wanted` is
  // 200 and the offsets become -100 and 100.
  const float line = area.pos.y + area.size.y * anchor(gfx::Side::Top);
  const float wanted = line - std::round(h / 2);
  const gfx::Rect2 own = global_rect();
  const std::vector<float> tops = FeedbackClearance::clear_tops(
      wanted, h, own.pos.x, own.end().x, area.pos.y + EDGE, area.end().y - EDGE,
      FeedbackClearance::keep_clear_rects(get_tree() != nullptr ? get_tree()->root() : nullptr, this));
  // When no clear place is found, the popup stays centred on its line, even if it covers
  // something.
  const float top = std::round((tops.empty() ? wanted : tops.front()) - line);
  // The offsets are written only when they differ, so a popup that is already in place is left
  // untouched.
  if (offset(gfx::Side::Top) != top || offset(gfx::Side::Bottom) != top + h) {
    set_offset(gfx::Side::Top, top);
    set_offset(gfx::Side::Bottom, top + h);
  }
}

}  // namespace tv::ui

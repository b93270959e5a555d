/*
 * Sets a wrapping text that takes the free width beside a time label; setup() fills both from one
 * record.
 */
#include "ui/components/workshop/WorkshopLogItem.h"

#include "engine/core/Text.h"
#include "engine/gfx/Label.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

WorkshopLogItem::WorkshopLogItem() : gfx::HBoxContainer("WorkshopLogItem") {
  set_separation(16);
  text_ = make_child<gfx::Label>("", "TextLabel");
  text_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  text_->set_color(UIStyle::COLOR_INK);
  text_->set_autowrap(true);
  text_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  time_ = make_child<gfx::Label>("", "TimeLabel");
  time_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  time_->set_color(UIStyle::COLOR_MUD_WALL);
}

// A missing day reads as 0 and counts as no day. Day 3 with "刚刚" gives "第3日 · 刚刚", day 0 gives
// "刚刚", and with neither the result is empty.
std::string WorkshopLogItem::time_text(const Value& data) {
  if (const std::string time = get_string(data, "time"); !time.empty()) return time;
  const int64_t day = get_int(data, "day", 0);
  const std::string ago = get_string(data, "time_ago");
  if (day > 0 && !ago.empty()) return fmt("第%d日 · %s", day, ago);
  if (day > 0) return fmt("第%d日", day);
  return ago;
}

void WorkshopLogItem::setup(const Value& data) {
  text_->set_text(get_string(data, "text"));
  time_->set_text(time_text(data));
}

}  // namespace tv::ui

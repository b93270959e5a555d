/*
 * A button with no text of its own: a wrapping label and a stamp label inside it carry the
 * content. setup writes the text, the route and the look for the status; a press plays a short
 * scale tween, and the tween's last step asks the router to open the route. The minimum size is
 * taken from the inner margin as well, so long text makes the strip taller.
 */
#include "ui/components/cards/UrgentTaskItem.h"

#include <algorithm>

#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "ui/components/common/IAppRouter.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

// setup turns a missing status into "warning" before calling this, so the last look appears for a
// status that is given but not listed, such as "info".
UrgentTaskItem::StatusLook UrgentTaskItem::look_for(std::string_view status) {
  if (status == "danger")
    return {UIStyle::COLOR_FAMINE_RED, UIStyle::COLOR_FAMINE_RED, "急", UIStyle::COLOR_FAMINE_RED};
  if (status == "warning") return {UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_INK, "要", UIStyle::COLOR_INK};
  return {UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_INK, "务", UIStyle::COLOR_LIFE_GREEN};
}

UrgentTaskItem::UrgentTaskItem() : Button("", "UrgentTaskItem") {
  auto* margin = add_child(std::make_unique<gfx::MarginContainer>("Margin"));
  margin_ = margin;
  margin->set_full_rect();
  margin->set_margin(gfx::Side::Left, 16);
  margin->set_margin(gfx::Side::Right, 16);
  // The margin and the row cover the whole button; ignoring the pointer lets presses reach the
  // button beneath them.
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* row = margin->add_child(std::make_unique<gfx::HBoxContainer>("Row"));
  row->set_separation(12);
  row->set_mouse_filter(gfx::MouseFilter::Ignore);
  content_ = row->add_child(std::make_unique<gfx::Label>("", "ContentLabel"));
  content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  content_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BODY);
  content_->set_autowrap(true);
  stamp_ = row->add_child(std::make_unique<gfx::Label>("要", "StampLabel"));
  stamp_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  stamp_->set_font(UIStyle::brush_title_font(), 40);
  // Gives the item its default look before a host supplies data. It writes to both labels, so it
  // has to follow their creation.
  setup(Value::object());
}

void UrgentTaskItem::_ready() {
  set_custom_minimum_size({custom_minimum_size().x, 72});
  pressed.connect(this, [this] { on_pressed(); });
}

void UrgentTaskItem::setup(const Value& data) {
  content_->set_text(get_string(data, "text"));
  target_route = get_string(data, "target_route");
  const StatusLook look = look_for(get_string(data, "status", "warning"));
  content_->set_color(look.text);
  stamp_->set_text(look.stamp);
  stamp_->set_color(look.stamp_color);

  // The status shows in the border of the normal state only; hover and pressed take the stamp red
  // border whatever the status.
  set_style(gfx::ButtonState::Normal,
            PaperPanel::margined(
                PaperPanel::reshaped(UIStyle::parchment_style(look.border, UIStyle::COLOR_CARD_PAPER),
                                     {.radius = 12}),
                16, 8));
  set_style(gfx::ButtonState::Hover,
            UIStyle::parchment_style(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_CARD_PAPER));
  set_style(gfx::ButtonState::Pressed,
            UIStyle::parchment_style(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_CARD_PAPER_DARK));
  set_focus_style(gfx::StyleBox{gfx::StyleBoxEmpty{}});
}

gfx::Vec2 UrgentTaskItem::get_minimum_size() const {
  // The strip is as tall as its wrapped line needs, and never below its own minimum.
  gfx::Vec2 m = Button::get_minimum_size();
  // Adds 16 to what the margin asks for: content needing 70 makes the strip at least 86 tall.
  // margin_ is null until the constructor has stored it.
  if (margin_ != nullptr) m.y = std::max(m.y, margin_->get_combined_minimum_size().y + 16);
  return m;
}

void UrgentTaskItem::on_pressed() {
  // A second press during the animation drops the first tween along with its pending navigation,
  // so a quick double press opens the route once.
  if (press_tween_) press_tween_->kill();
  // Scaling works around the pivot; it is set at each press because the size may have changed
  // since the last one.
  set_pivot_offset(size() * 0.5f);
  press_tween_ = create_tween();
  press_tween_->tween_property(this, gfx::ControlProperty::Scale, gfx::Vec2{0.98f, 0.98f},
                               UIStyle::MOTION_BUTTON_PRESS);
  press_tween_->tween_property(this, gfx::ControlProperty::Scale, gfx::Vec2{1, 1},
                               UIStyle::MOTION_BUTTON_PRESS);
  // Runs after both scale steps and reads target_route at that moment, so a setup during the
  // animation changes where the press leads.
  press_tween_->tween_callback([this] {
    if (target_route.empty()) return;
    if (IAppRouter* router = IAppRouter::find(this)) router->navigate_to(target_route, Value::object(), true);
  });
}

}  // namespace tv::ui

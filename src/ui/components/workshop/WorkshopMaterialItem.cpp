/*
 * Shows the stock of one material against the need and answers presses by whether it is short.
 * setup() keeps the record, and the small getters read it afresh each time, so the labels, the
 * tooltip and the press handler judge by the same data. That gives three cases: enough held, short
 * with sources, short without.
 */
#include "ui/components/workshop/WorkshopMaterialItem.h"

#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/Label.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/workshop/WorkshopIcon.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

namespace {

// Goes down the whole subtree because the icon has children of its own. A node that is not a
// Control is passed over together with everything below it.
void let_pointer_through(gfx::Control* c) {
  for (Node* child : c->get_children())
    if (auto* ctl = dynamic_cast<gfx::Control*>(child)) {
      ctl->set_mouse_filter(gfx::MouseFilter::Ignore);
      let_pointer_through(ctl);
    }
}

}  // namespace

WorkshopMaterialItem::WorkshopMaterialItem() : gfx::VBoxContainer("WorkshopMaterialItem") {
  set_separation(4);
  set_mouse_filter(gfx::MouseFilter::Stop);
  icon_ = add_child(std::make_unique<WorkshopIcon>("Icon"));
  icon_->set_custom_minimum_size({72, 72});
  icon_->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  icon_->set_glyph_size(34);
  amount_ = KitText::add(this, TextRole::Tag, "", "AmountLabel")->aligned(gfx::HAlign::Center);
  name_ = KitText::add(this, TextRole::Tag, "", "NameLabel")->aligned(gfx::HAlign::Center);
  name_->set_color(UIStyle::COLOR_INK);
  hint_ = KitText::add(this, TextRole::Tag, "", "HintLabel")->aligned(gfx::HAlign::Center);
  hint_->hide();
}

// Whole ten-thousands are cut, not rounded: 129999 gives "12万". The decimal form rounds, so 12345
// gives "1.2万" and 99999 gives "10.0万".
std::string WorkshopMaterialItem::short_number(int64_t n) {
  if (n >= 100000) return fmt("%d万", n / 10000);
  if (n >= 10000) return fmt("%.1f万", double(n) / 10000.0);
  return std::to_string(n);
}

int64_t WorkshopMaterialItem::current() const { return get_int(data_, "current", 0); }
int64_t WorkshopMaterialItem::required() const { return get_int(data_, "required", 0); }
bool WorkshopMaterialItem::compact() const { return get_bool(data_, "compact", false); }

// Equal amounts are enough, and missing amounts read as 0, so an empty record is not short.
bool WorkshopMaterialItem::is_short() const { return current() < required(); }

// Also false when enough is held, so callers test is_short() to tell that case from a lack of
// sources.
bool WorkshopMaterialItem::has_source_route() const {
  const Value* sources = find(data_, "sources");
  return is_short() && sources != nullptr && sources->is_array() && !sources->empty();
}

void WorkshopMaterialItem::set_amount_font_size(int size) { amount_->set_font_size(size); }

void WorkshopMaterialItem::setup(const Value& data) {
  // Must come first: current(), required() and compact() below read data_, not the argument.
  data_ = data.is_object() ? data : Value::object();
  const std::string name = get_string(data_, "name");
  const int64_t have = current(), need = required(), gap = need - have;
  icon_->set_icon(get_string(data_, "icon_path"), name,
                  StandInIcons::item_key(get_string(data_, "item_id", get_string(data_, "id")),
                                         get_string(data_, "icon_path")));
  name_->set_text(name);
  name_->set_visible(!compact());
  // With 12 held and 5 needed, compact shows "5" and the full form "12/5"; with 3 held both show
  // "3/5".
  amount_->set_text(compact() && have >= need ? short_number(need)
                                              : short_number(have) + "/" + short_number(need));
  // The danger text's red: the stamp's brighter red reads too faint on the card's paper.
  amount_->set_color(have >= need ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_FAMINE_RED);
  // The flash in _gui_input animates this same property, so it is put back before the hint is used
  // again.
  hint_->set_modulate(UIStyle::COLOR_NO_TINT);
  if (gap <= 0) {
    hint_->hide();
    set_default_cursor_shape(gfx::CursorShape::Arrow);
    set_tooltip_text(fmt("%s：需 %d，仓里有 %d，已备齐。", name, need, have));
  } else if (has_source_route()) {
    hint_->set_text(fmt("缺%d｜去获取", gap));
    hint_->set_color(UIStyle::COLOR_STAMP_RED);
    hint_->set_visible(!compact());
    set_default_cursor_shape(gfx::CursorShape::PointingHand);
    set_tooltip_text(fmt("缺%d份%s，点击查看获取来源", gap, name));
  } else {
    hint_->set_text(fmt("缺%d｜暂无来源", gap));
    hint_->set_color(UIStyle::COLOR_MUD_WALL);
    hint_->set_visible(!compact());
    set_default_cursor_shape(gfx::CursorShape::Arrow);
    set_tooltip_text(fmt("缺%d份%s，这项材料当前没有已配置的获取来源。", gap, name));
  }
}

// Covers the children present on entering the tree; one added later keeps its own filter.
void WorkshopMaterialItem::_enter_tree() { let_pointer_through(this); }

void WorkshopMaterialItem::play(const char* sound) {
  if (auto* audio = AudioManagerClass::find(this)) audio->play_ui_semantic(sound);
}

void WorkshopMaterialItem::_gui_input(const gfx::InputEvent& e) {
  if (!e.is_pointer_press()) return;
  // Accepted before the cases part, so a press is used up even when enough is held.
  accept_event();
  if (!is_short()) {
    play("popup");
    return;
  }
  if (!has_source_route()) {
    play("blocked");
    // In compact form the hint is hidden, so the sound is the whole answer.
    if (hint_->is_visible()) {
      auto tween = hint_->create_tween();
      tween->tween_property(hint_, gfx::ControlProperty::Modulate, UIStyle::COLOR_WORKSHOP_SHORT_FLASH, 0.12);
      tween->tween_property(hint_, gfx::ControlProperty::Modulate, UIStyle::COLOR_NO_TINT, 0.25);
    }
    return;
  }
  play("popup");
  // A listener may call setup() on this item and replace data_ while the signal is still running;
  // the copy keeps the emitted record unchanged.
  const Value copy = data_;
  source_requested.emit(copy);
}

}  // namespace tv::ui

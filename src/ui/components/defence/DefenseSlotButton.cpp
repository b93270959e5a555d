/*
 * Draws one slot as a button with three text lines and a frame, all derived from a stored row.
 * setup() only stores the row while the button is outside the tree; apply() then draws it on
 * entry, and inside the tree at once. A press sends out a copy of that same row, so what the host
 * receives matches the last setup().
 */
#include "ui/components/defence/DefenseSlotButton.h"

#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;

// A slot's frame: gold and thicker once someone stands in it.
gfx::StyleBox frame(Color fill, bool filled) {
  // The border is 3 wide when filled and 2 when empty; the fill colour is the caller's, one for
  // each button state.
  return PaperPanel::reshaped(
      PaperPanel::parchment(filled ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MUD_WALL, fill, 12),
      {.border_width = filled ? 3.f : 2.f, .radius = 12});
}

}  // namespace

DefenseSlotButton::DefenseSlotButton() : Button("", "DefenseSlotButton") {
  set_custom_minimum_size({0, 140});
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  build();
  // Draws the defaults from the empty row, so the button has its texts before any setup().
  apply();
  pressed.connect(this, [this] {
    // A listener may call setup() and replace row_ during the emit; the copy keeps its argument
    // unchanged.
    const Value copy = row_;
    slot_selected.emit(copy);
  });
}

void DefenseSlotButton::build() {
  auto* box = add_child(std::make_unique<gfx::VBoxContainer>("Content"));
  content_ = box;
  box->set_full_rect(12);
  box->set_separation(4);
  box->set_alignment(gfx::BoxAlignment::Center);
  // Lets the pointer through to the button, which the box would otherwise cover.
  box->set_mouse_filter(gfx::MouseFilter::Ignore);
  name_ = KitText::add(box, TextRole::Heading, "", "SlotName")->sized(UIStyle::FONT_MIN_READABLE);
  value_ = KitText::add(box, TextRole::Tag, "", "SlotValue")->sized(30);
  // The hint wraps: three slots across a small phone leave it less than its line, and cut short it
  // would no longer say what a tap does.
  detail_ = KitText::add(box, TextRole::Caption, "", "SlotDetail")->wrapping();
  detail_->set_h_align(gfx::HAlign::Center);
  for (gfx::Label* l : {name_, value_}) {
    l->set_h_align(gfx::HAlign::Center);
    l->set_ellipsis(true);
    l->set_clip_text(true);
  }
}

// Adds back the 12 inset on both sides: content of 200 by 130 needs 224 by 154. Before build()
// there is no content and the result is 24 by 24.
gfx::Vec2 DefenseSlotButton::get_minimum_size() const {
  const gfx::Vec2 inner = content_ != nullptr ? content_->get_combined_minimum_size() : gfx::Vec2{};
  return {inner.x + 24, inner.y + 24};
}

void DefenseSlotButton::setup(const Value& row) {
  row_ = row.is_object() ? row : Value::object();
  if (is_inside_tree()) apply();
}

void DefenseSlotButton::_enter_tree() {
  Button::_enter_tree();
  apply();
}

void DefenseSlotButton::apply() {
  using R = ViewReads;
  // The flag alone decides colour and frame; a row with a value text but no `filled` still shows
  // in red.
  const bool filled = R::flag(row_, "filled");
  name_->set_text(R::text(row_, "name", DEFAULT_NAME));
  value_->set_text(R::text(row_, "value", DEFAULT_VALUE));
  value_->set_color(filled ? UIStyle::COLOR_INK : UIStyle::COLOR_STAMP_RED);
  detail_->set_text(R::text(row_, "detail", DEFAULT_DETAIL));
  ButtonLook::of(frame(UIStyle::COLOR_DEFENCE_SLOT_PAPER, filled))
      .hover(frame(UIStyle::COLOR_DEFENCE_SLOT_HOVER, filled))
      .pressed(frame(UIStyle::COLOR_DEFENCE_SLOT_PRESSED, filled))
      .apply(this);
  set_focus_style(frame(UIStyle::COLOR_DEFENCE_SLOT_HOVER, filled));
  set_meta("slot_id", R::text(row_, "id"));
}

}  // namespace tv::ui

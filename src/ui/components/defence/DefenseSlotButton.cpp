#include "ui/components/defence/DefenseSlotButton.h"

#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;

gfx::StyleBoxFlat frame(Color fill, bool filled) {
  gfx::StyleBoxFlat box =
      UIStyle::parchment_style(filled ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MUD_WALL, fill);
  box.set_border_width_all(filled ? 3.f : 2.f);
  box.set_corner_radius_all(12);
  box.set_content_margin_all(12);
  return box;
}

}  // namespace

DefenseSlotButton::DefenseSlotButton() : Button("", "DefenseSlotButton") {
  set_custom_minimum_size({0, 140});
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  build();
  apply();
  pressed.connect(this, [this] {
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
  box->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto label = [&](const char* name, gfx::FontRole font, int size) {
    auto* l = box->add_child(std::make_unique<gfx::Label>("", name));
    l->set_font(font, size);
    l->set_h_align(gfx::HAlign::Center);
    l->set_ellipsis(true);
    l->set_clip_text(true);
    l->set_mouse_filter(gfx::MouseFilter::Ignore);
    return l;
  };
  name_ = label("SlotName", UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
  name_->set_color(UIStyle::COLOR_OLD_WOOD);
  value_ = label("SlotValue", UIStyle::sans_bold_font(), 30);
  detail_ = label("SlotDetail", UIStyle::serif_regular_font(), UIStyle::FONT_MIN_READABLE);
  detail_->set_color(UIStyle::COLOR_MUD_WALL);
}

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
  const bool filled = R::flag(row_, "filled");
  name_->set_text(R::text(row_, "name", DEFAULT_NAME));
  value_->set_text(R::text(row_, "value", DEFAULT_VALUE));
  value_->set_color(filled ? UIStyle::COLOR_INK : UIStyle::COLOR_STAMP_RED);
  detail_->set_text(R::text(row_, "detail", DEFAULT_DETAIL));
  set_style(gfx::ButtonState::Normal, frame(Color::hex(0xE8D09F), filled));
  set_style(gfx::ButtonState::Hover, frame(Color::hex(0xF1DCAD), filled));
  set_style(gfx::ButtonState::Pressed, frame(Color::hex(0xD7B97E), filled));
  set_focus_style(frame(Color::hex(0xF1DCAD), filled));
  set_meta("slot_id", R::text(row_, "id"));
}

}  // namespace tv::ui

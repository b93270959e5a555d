#include "ui/components/tech/TechDetailHelpPopup.h"

#include <algorithm>

#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

namespace {

const gfx::Color BROWN = gfx::Color::hex(0x6D4C23);

gfx::Label* wrapped(gfx::Control* parent, const char* name, gfx::FontRole font, int size, gfx::Color color) {
  auto* l = parent->make_child<gfx::Label>("", name);
  l->set_font(font, size);
  l->set_color(color);
  l->set_autowrap(true);
  l->set_mouse_filter(gfx::MouseFilter::Ignore);
  return l;
}

gfx::Button* card_button(gfx::Control* parent, const char* text, const char* name) {
  auto* b = parent->make_child<gfx::Button>(text, name);
  b->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  const gfx::StyleBoxFlat look = UIStyle::button_style("secondary");
  for (gfx::ButtonState s : {gfx::ButtonState::Normal, gfx::ButtonState::Hover, gfx::ButtonState::Pressed}) {
    b->set_style(s, look);
    b->set_font_color(s, UIStyle::COLOR_INK);
  }
  b->set_focus_mode(gfx::FocusMode::None);
  return b;
}

}  // namespace

TechDetailHelpPopup::TechDetailHelpPopup() : gfx::Control("TechDetailHelpPopup") {
  set_full_rect();
  auto* scrim = make_child<gfx::ColorRect>(gfx::Color{0.05f, 0.03f, 0.02f, 0.72f}, "Scrim");
  scrim->set_full_rect();
  scrim->set_mouse_filter(gfx::MouseFilter::Stop);
  scrim->gui_input.connect(this, [this](const gfx::InputEvent& e) {
    if (e.is_pointer_press()) closed.emit();
  });
  // The card takes its texts' height, centred; taps beside it fall through to the backdrop.
  auto* center = make_child<gfx::CenterContainer>("Center");
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* card = center->make_child<gfx::PanelContainer>("Card");
  card_ = card;
  gfx::StyleBoxFlat paper = UIStyle::parchment_style();
  paper.set_content_margin_all(36);
  card->set_style(paper);
  auto* column = card->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(16);
  auto* head = column->make_child<gfx::HBoxContainer>("Head");
  title_ = wrapped(head, "TitleLabel", UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE + 12,
                   UIStyle::COLOR_INK);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* close = card_button(head, "×", "CloseButton");
  close->set_custom_minimum_size({72, 72});
  close->pressed.connect(this, [this] { closed.emit(); });
  meta_ = wrapped(column, "MetaLabel", UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE + 2, BROWN);
  body_ = wrapped(column, "BodyLabel", UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE + 2,
                  UIStyle::COLOR_INK);
  effect_title_ =
      wrapped(column, "EffectTitle", UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE + 2, BROWN);
  effect_body_ = wrapped(column, "EffectBody", UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE + 2,
                         UIStyle::COLOR_INK);
  auto* ack = card_button(column, "我知道了", "AckButton");
  ack->set_custom_minimum_size({0, 88});
  ack->pressed.connect(this, [this] { closed.emit(); });
}

void TechDetailHelpPopup::fit_width() {
  const float width = size().x > 0 ? size().x : float(UIStyle::PAGE_WIDTH);
  card_->set_custom_minimum_size({std::min(860.f, width - 2 * float(UIStyle::POPUP_SAFE_MARGIN)), 0});
}

void TechDetailHelpPopup::_ready() {
  ready_ = true;
  fit_width();
  resized.connect(this, [this] { fit_width(); });
  if (has_pending_) {
    has_pending_ = false;
    apply(pending_);
    pending_ = Value::object();
  } else {
    apply(Value::object());
  }
}

void TechDetailHelpPopup::setup(const Value& data) {
  if (!ready_) {
    pending_ = data;
    has_pending_ = true;
    return;
  }
  apply(data);
}

void TechDetailHelpPopup::apply(const Value& data) {
  title_->set_text(get_string(data, "title", "薪火技艺"));
  meta_->set_text(get_string(data, "meta_text"));
  body_->set_text(get_string(data, "body"));
  effect_title_->set_text(get_string(data, "effect_title", "研究效果"));
  effect_body_->set_text(get_string(data, "effect_body"));
}

}  // namespace tv::ui

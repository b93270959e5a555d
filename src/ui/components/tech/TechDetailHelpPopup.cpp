/*
 * Builds a centred card of five wrapping labels and two buttons in the constructor, then only
 * rewrites the label texts when data arrives. The close button, the acknowledge button and the
 * backdrop all lead to the shell's dismissed signal, which is passed on as closed. The card's
 * width follows the popup's size from the moment it is ready, while its height is left to the
 * texts.
 */
#include "ui/components/tech/TechDetailHelpPopup.h"

#include <algorithm>

#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

namespace {

const gfx::Color BROWN = UIStyle::COLOR_TECH_HELP_BROWN;

gfx::Button* card_button(gfx::Control* parent, const char* text, const char* name) {
  auto* b = parent->make_child<gfx::Button>(text, name);
  b->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  ButtonLook::kind("secondary").text(UIStyle::COLOR_INK).apply(b);
  return b;
}

}  // namespace

TechDetailHelpPopup::TechDetailHelpPopup()
    : KitWidget("TechDetailHelpPopup", UIStyle::COLOR_SCRIM_WARM, "Scrim") {
  set_dim_dismisses(true);
  // The one place where closed is emitted, so a new way to dismiss needs only to raise dismissed.
  dismissed.connect(this, [this] { closed.emit(); });
  // The card takes its texts' height, centred; taps beside it fall through to the backdrop.
  auto* center = make_child<gfx::CenterContainer>("Center");
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* card = center->make_child<gfx::PanelContainer>("Card");
  card_ = card;
  card->set_style(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 36));
  auto* column = card->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(16);
  auto* head = column->make_child<gfx::HBoxContainer>("Head");
  title_ = KitText::add(head, TextRole::Heading, "", "TitleLabel")
               ->sized(UIStyle::FONT_MIN_READABLE + 12)
               ->tinted(UIStyle::COLOR_INK)
               ->wrapping();
  // The title takes the spare width, which keeps the close button at the far end of the row.
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* close = card_button(head, "×", "CloseButton");
  close->set_custom_minimum_size({72, 72});
  bind_close(close);
  meta_ = KitText::add(column, TextRole::Tag, "", "MetaLabel")
              ->sized(UIStyle::FONT_MIN_READABLE + 2)
              ->tinted(BROWN)
              ->wrapping();
  body_ =
      KitText::add(column, TextRole::Tag, "", "BodyLabel")->sized(UIStyle::FONT_MIN_READABLE + 2)->wrapping();
  effect_title_ = KitText::add(column, TextRole::Tag, "", "EffectTitle")
                      ->sized(UIStyle::FONT_MIN_READABLE + 2)
                      ->tinted(BROWN)
                      ->wrapping();
  effect_body_ = KitText::add(column, TextRole::Tag, "", "EffectBody")
                     ->sized(UIStyle::FONT_MIN_READABLE + 2)
                     ->wrapping();
  auto* ack = card_button(column, "我知道了", "AckButton");
  ack->set_custom_minimum_size({0, 88});
  bind_close(ack);
}

void TechDetailHelpPopup::fit_width() {
  // Before layout the width can still be 0; the design page width stands in, so the card's width
  // is not worked out from nothing.
  const float width = size().x > 0 ? size().x : float(UIStyle::PAGE_WIDTH);
  // Caps the card at 860 on a wide page and otherwise leaves the safe margin on both sides. The
  // wrapping labels need this width to break against; the zero height lets the texts decide it.
  card_->set_custom_minimum_size({std::min(860.f, width - 2 * float(UIStyle::POPUP_SAFE_MARGIN)), 0});
}

void TechDetailHelpPopup::_on_ready() {
  // Fits once for the present size, then again on each resize.
  fit_width();
  resized.connect(this, [this] { fit_width(); });
}

void TechDetailHelpPopup::apply_view(const Value& data) {
  // Every label is written on each call, so a key missing from the new data shows its default
  // rather than the previous node's text.
  title_->set_text(get_string(data, "title", "薪火技艺"));
  meta_->set_text(get_string(data, "meta_text"));
  body_->set_text(get_string(data, "body"));
  effect_title_->set_text(get_string(data, "effect_title", "研究效果"));
  effect_body_->set_text(get_string(data, "effect_body"));
}

}  // namespace tv::ui

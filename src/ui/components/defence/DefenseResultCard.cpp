/*
 * Shows the outcome of a defence action on a parchment card and reports a tap on it. The
 * constructor lays out a seal beside a column of title, body and prompt; setup picks the seal, its
 * colour and the texts from the result; _gui_input pairs a press with its release to tell a tap
 * from a drag. Title and body stay empty until setup is called.
 */
#include "ui/components/defence/DefenseResultCard.h"

#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

DefenseResultCard::DefenseResultCard() : PanelContainer("ResultPopupCard") {
  // The parchment card with a deeper shadow: it floats over the battle.
  set_style(PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER,
                               .border = UIStyle::COLOR_MUD_WALL,
                               .border_width = 3,
                               .radius = UIStyle::CARD_RADIUS,
                               .margin = 28,
                               .shadow_size = 12,
                               .shadow = UIStyle::COLOR_SHADOW,
                               .shadow_offset = {0, 3}}));
  // The card itself takes the pointer while its inner parts ignore it, so a press on the seal or a
  // text still reaches _gui_input.
  set_mouse_filter(gfx::MouseFilter::Stop);
  auto* row = add_child(std::make_unique<gfx::HBoxContainer>("Row"));
  row->set_separation(20);
  row->set_mouse_filter(gfx::MouseFilter::Ignore);
  seal_ = row->add_child(std::make_unique<GlyphDisc>("报", "Seal"));
  seal_->set_square(true);
  seal_->set_custom_minimum_size({84, 84});
  // Keeps the seal at the top of the row at its own height when the body text makes the column
  // taller.
  seal_->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);
  seal_->set_font(UIStyle::brush_title_font(), 44);
  seal_->set_color(UIStyle::COLOR_CARD_PAPER);
  auto* column = row->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  column->set_separation(10);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = column->add_child(std::make_unique<gfx::Label>("", "Title"));
  title_->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_SECTION_TITLE);
  title_->set_color(UIStyle::COLOR_INK);
  body_ = column->add_child(std::make_unique<gfx::Label>("", "Body"));
  body_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  body_->set_color(UIStyle::COLOR_INK);
  body_->set_autowrap(true);
  // A longer body ends in an ellipsis after five lines, which bounds the height of the card.
  body_->set_max_lines(5);
  body_->set_ellipsis(true);
  auto* prompt = column->add_child(std::make_unique<gfx::Label>(PROMPT, "Prompt"));
  prompt->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  prompt->set_color(UIStyle::COLOR_MUD_WALL);
  prompt->set_h_align(gfx::HAlign::Right);
  prompt->set_autowrap(true);
  for (gfx::Label* l : {title_, body_, prompt}) l->set_mouse_filter(gfx::MouseFilter::Ignore);
  seal_->set_mouse_filter(gfx::MouseFilter::Ignore);
}

void DefenseResultCard::setup(const Value& result) {
  using R = ViewReads;
  // Either sign is enough to refuse: blocked true wins even beside success true. A missing success
  // counts as true, so an empty result reads as recorded, with the green "报" seal.
  const bool refused = R::flag(result, "blocked") || !R::flag(result, "success", true);
  seal_->set_text(refused ? "阻" : "报");
  seal_->set_disc_color(refused ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_LIFE_GREEN);
  title_->set_text(R::text(result, "title", refused ? "暂不能行动" : "防务已记"));
  // The "text" key is read only when the result has no "body".
  body_->set_text(has(result, "body") ? R::text(result, "body") : R::text(result, "text"));
}

// A release counts only after a press that began on this card; a stray one is left unconsumed.
void DefenseResultCard::_gui_input(const gfx::InputEvent& e) {
  if (e.is_pointer_press()) {
    pressing_ = true;
    press_at_ = e.position;
    accept_event();
  } else if (e.is_pointer_release() && pressing_) {
    // Cleared for a drag too, so each press can give at most one click.
    pressing_ = false;
    accept_event();
    // Straight-line distance from press to release, the limit included: a move of (3, 4) counts as
    // 5. The signal goes out last, when the press state is already reset for whatever a listener
    // does.
    if ((e.position - press_at_).length() <= TAP_TRAVEL) clicked.emit();
  }
}

}  // namespace tv::ui

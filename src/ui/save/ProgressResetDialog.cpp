/*
 * Builds the yes-or-no dialog once in the constructor: the shared frame, restyled for a warning,
 * with a cancel and a confirm button in one row. setup then only swaps texts on the nodes made
 * there. A press goes straight out as confirm_selected or cancel_selected, and nothing here closes
 * the dialog.
 */
#include "ui/save/ProgressResetDialog.h"

#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/save/SaveDialogFrame.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

ProgressResetDialog::ProgressResetDialog() : PopupShell(NODE_NAME, PopupShell::DIM_COLOR, "Backdrop") {
  SaveDialogFrame f = SaveDialogFrame::build(*this, DEFAULT_TITLE, 860);
  title_ = f.title;
  title_->set_font(UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE + 4);
  title_->set_color(UIStyle::COLOR_FAMINE_RED);
  body_ = f.desc;
  body_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY + 4);
  body_->set_color(UIStyle::COLOR_INK);
  body_->set_text(DEFAULT_BODY);
  auto* row = f.column->make_child<gfx::HBoxContainer>("ButtonsHBox");
  row->set_separation(40);
  row->set_alignment(gfx::BoxAlignment::Center);
  row->set_mouse_filter(gfx::MouseFilter::Ignore);
  cancel_ = SaveDialogFrame::popup_button(row, "CancelButton", CANCEL_TEXT, "yellow");
  confirm_ = SaveDialogFrame::popup_button(row, "ConfirmButton", DEFAULT_CONFIRM, "red");
  // Both buttons share the row's width equally. This size replaces the minimum size popup_button
  // has just set, so it has to come after that call.
  for (gfx::Button* b : {cancel_, confirm_}) {
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_custom_minimum_size({300, 96});
  }
  confirm_->pressed.connect(this, [this] { confirm_selected.emit(); });
  cancel_->pressed.connect(this, [this] { cancel_selected.emit(); });
}

void ProgressResetDialog::setup(const std::string& body_text, const std::string& title_text,
                                const std::string& confirm_text) {
  // Each text falls back on its own: setup("", "A", "") shows "A" as the title over the default
  // body and confirm text.
  title_->set_text(title_text.empty() ? DEFAULT_TITLE : title_text);
  body_->set_text(body_text.empty() ? DEFAULT_BODY : body_text);
  confirm_->set_text(confirm_text.empty() ? DEFAULT_CONFIRM : confirm_text);
}

}  // namespace tv::ui

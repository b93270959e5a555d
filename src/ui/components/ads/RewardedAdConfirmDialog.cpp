/*
 * Puts a modal yes/no question on screen and reports the choice through one of two signals.
 * create() fills in the texts, entering the tree builds the controls from them once, and both
 * buttons lead into answer(). That method lets a single press through, queues the dialog for
 * freeing and then emits, so a host should connect to the signals before the dialog can be
 * pressed.
 */
#include "ui/components/ads/RewardedAdConfirmDialog.h"

#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

std::unique_ptr<RewardedAdConfirmDialog> RewardedAdConfirmDialog::create(const Value& config) {
  auto dialog = std::make_unique<RewardedAdConfirmDialog>();
  dialog->title_ = get_string(config, "title", "确认");
  dialog->body_ = get_string(config, "body");
  dialog->confirm_text_ = get_string(config, "confirm_text", "确定");
  dialog->cancel_text_ = get_string(config, "cancel_text", "再想想");
  return dialog;
}

// Answered by its two buttons only: nobody listens to the shell's dismissal, so the back key goes on.
RewardedAdConfirmDialog::RewardedAdConfirmDialog() : PopupShell("RewardedAdConfirmDialog", VEIL, "Veil") {}

void RewardedAdConfirmDialog::_enter_tree() {
  PopupShell::_enter_tree();
  // Entering the tree a second time must not add a second panel, so the content is built on the
  // first entry only.
  if (!built_) build();
}

void RewardedAdConfirmDialog::build() {
  built_ = true;
  auto* center = add_child(std::make_unique<gfx::CenterContainer>("Center"));
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = center->add_child(std::make_unique<gfx::PanelContainer>("Panel"));
  panel->set_custom_minimum_size({PANEL_MIN_WIDTH, 0});
  panel->set_style(PaperPanel::tinted(UIStyle::texture_stylebox(PANEL_TEXTURE, 30, 10), PANEL_TINT, false));
  auto* margin = panel->add_child(std::make_unique<gfx::MarginContainer>("Margin"));
  margin->set_margin_all(36);
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(24);
  KitText::add(column, TextRole::Heading, title_, "TitleLabel")
      ->sized(UIStyle::FONT_PAGE_TITLE)
      ->tinted(UIStyle::COLOR_INK)
      ->aligned(gfx::HAlign::Center)
      ->wrapping();
  auto* body = KitText::add(column, TextRole::Caption, body_, "BodyLabel")->wrapping();
  // The minimum comes to 600 units (720 - 120); the height of 0 leaves the vertical size to the
  // wrapped text.
  body->set_custom_minimum_size({PANEL_MIN_WIDTH - 120, 0});
  auto* row_center = column->add_child(std::make_unique<gfx::CenterContainer>("ButtonsCenter"));
  auto* row = row_center->add_child(std::make_unique<gfx::HBoxContainer>("Buttons"));
  row->set_separation(32);
  const auto make = [&](const char* name, const std::string& text, bool red) {
    auto* b = row->add_child(std::make_unique<gfx::Button>(text, name));
    b->set_custom_minimum_size({BUTTON_WIDTH, float(UIStyle::BUTTON_HEIGHT)});
    HomePopupStyle::apply_stamp_button(b, red, UIStyle::FONT_BUTTON);
    return b;
  };
  // The row owns both buttons; the dialog keeps plain pointers for its accessors, valid as long as
  // the row lives.
  cancel_ = make("CancelButton", cancel_text_, false);
  confirm_ = make("ConfirmButton", confirm_text_, true);
  cancel_->pressed.connect(this, [this] { answer(false); });
  confirm_->pressed.connect(this, [this] { answer(true); });
}

void RewardedAdConfirmDialog::answer(bool yes) {
  if (answered_) return;
  // Set before any signal goes out, so a handler that leads back here, or a press of the other
  // button in the same frame, finds the question already answered.
  answered_ = true;
  // Freeing is only queued, which leaves the dialog and its signals alive while the handlers run
  // below.
  queue_free();
  if (yes)
    confirmed.emit();
  else
    cancelled.emit();
}

}  // namespace tv::ui

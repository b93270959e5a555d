/*
 * Builds a confirmation dialog over a dimmed backdrop, complete with default texts, so it can be
 * shown even if setup is not called. The two buttons pass their presses on as confirm_selected and
 * cancel_selected. The dialog neither closes itself nor resets any progress; both are up to the
 * listener. Title, body and confirm button are kept as members because setup rewrites their texts.
 */
#include "ui/routing/ProgressResetDialog.h"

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

// Leaves the text to the caller and fixes only size and look. Two buttons of 300 with the row's
// gap of 40 need 640, which fits the body width of 708.
gfx::Button* dialog_button(gfx::Control* parent, const char* name, std::string_view kind) {
  auto* b = parent->make_child<gfx::Button>("", name);
  b->set_custom_minimum_size({300, float(UIStyle::BUTTON_HEIGHT)});
  b->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  b->set_style(gfx::ButtonState::Normal, UIStyle::button_style(kind));
  b->set_style(gfx::ButtonState::Hover, UIStyle::button_style(kind));
  b->set_style(gfx::ButtonState::Pressed, UIStyle::button_style(kind == "primary" ? "secondary" : "primary"));
  const gfx::Color text = kind == "primary" ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK;
  b->set_font_color(gfx::ButtonState::Normal, text);
  b->set_font_color(gfx::ButtonState::Hover, text);
  // The pressed style is that of the other kind, so the text colour swaps with it; otherwise a
  // held "primary" button would keep its card-paper text on the "secondary" style.
  b->set_font_color(gfx::ButtonState::Pressed,
                    kind == "primary" ? UIStyle::COLOR_INK : UIStyle::COLOR_CARD_PAPER);
  return b;
}

}  // namespace

ProgressResetDialog::ProgressResetDialog() : gfx::Control(NODE_NAME) {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  auto* dim = make_child<gfx::ColorRect>(gfx::Color{1, 1, 1, 1}, "Backdrop");
  dim->set_full_rect();
  dim->set_color({0.05f, 0.035f, 0.02f, 0.62f});
  // The backdrop stops the mouse and has no handler, so a click beside the panel neither reaches
  // the screen below nor dismisses the dialog.
  dim->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* center = make_child<gfx::CenterContainer>("Center");
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = center->make_child<gfx::PanelContainer>("Panel");
  gfx::StyleBoxFlat box = UIStyle::parchment_style(UIStyle::COLOR_GRAIN_GOLD);
  box.set_corner_radius_all(UIStyle::CARD_RADIUS);
  box.set_border_width_all(4);
  box.content_margin = {56, 48, 56, 48};
  panel->set_style(box);
  panel->set_custom_minimum_size({820, 0});
  auto* column = panel->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(36);
  title_ = column->make_child<gfx::Label>(DEFAULT_TITLE, "TitleLabel");
  title_->set_font(UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE);
  title_->set_color(UIStyle::COLOR_FAMINE_RED);
  title_->set_h_align(gfx::HAlign::Center);
  body_ = column->make_child<gfx::Label>(DEFAULT_BODY, "BodyLabel");
  body_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  body_->set_color(UIStyle::COLOR_INK);
  body_->set_autowrap(true);
  // 708 is the panel's 820 less the side margins of 56 each; change these numbers together.
  body_->set_custom_minimum_size({708, 0});
  auto* row = column->make_child<gfx::HBoxContainer>("Buttons");
  row->set_separation(40);
  row->set_alignment(gfx::BoxAlignment::Center);
  cancel_ = dialog_button(row, "CancelButton", "secondary");
  cancel_->set_text(CANCEL_TEXT);
  confirm_ = dialog_button(row, "ConfirmButton", "primary");
  confirm_->set_text(DEFAULT_CONFIRM);
  confirm_->pressed.connect(this, [this] { confirm_selected.emit(); });
  cancel_->pressed.connect(this, [this] { cancel_selected.emit(); });
}

// An empty argument restores the default, not the text of an earlier call: setup("", "A", "") sets
// the title to "A" and puts body and confirm button back to their defaults. The cancel text stays
// as built.
void ProgressResetDialog::setup(const std::string& body_text, const std::string& title_text,
                                const std::string& confirm_text) {
  title_->set_text(title_text.empty() ? DEFAULT_TITLE : title_text);
  body_->set_text(body_text.empty() ? DEFAULT_BODY : body_text);
  confirm_->set_text(confirm_text.empty() ? DEFAULT_CONFIRM : confirm_text);
}

}  // namespace tv::ui

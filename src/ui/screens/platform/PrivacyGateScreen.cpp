/*
 * Builds the consent dialog in code and turns its four buttons into signals. The constructor makes
 * the shield, card and column once; rebuild fills the column from config_ and runs again on each
 * setup, replacing the labels, the buttons and status_. The links are therefore settled when the
 * buttons are made, not when they are tapped. The card's width follows the column's minimum width,
 * which _resized derives from the screen.
 */
#include "ui/screens/platform/PrivacyGateScreen.h"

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
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/platform/PlatformConfig.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// The expand flag lets the buttons of one row share its width. Every kind but "secondary" gets
// paper text and presses into the secondary look, so "danger" and "primary" differ only in their
// resting style.
gfx::Button* gate_button(gfx::Control* parent, const char* name, const char* text, std::string_view kind) {
  auto* b = parent->make_child<gfx::Button>("", name);
  b->set_text(text);
  b->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  b->set_custom_minimum_size({0, float(UIStyle::BUTTON_HEIGHT)});
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // A pressed button takes the other kind's look, and paper text on it.
  ButtonLook::kind(kind)
      .pressed(UIStyle::button_style(kind == "secondary" ? "primary" : "secondary"))
      .text(kind == "secondary" ? UIStyle::COLOR_INK : UIStyle::COLOR_CARD_PAPER)
      .pressed_text(UIStyle::COLOR_CARD_PAPER)
      .apply(b);
  return b;
}

}  // namespace

std::string PrivacyGateScreen::default_privacy_url() {
  return get_string(PlatformConfig::defaults(), "privacy_policy_url");
}

std::string PrivacyGateScreen::default_agreement_url() {
  return get_string(PlatformConfig::defaults(), "user_agreement_url");
}

// A screen 720 wide gives 632; 1080 gives 992, held at 820; 560 gives 472, raised to 520, so on a
// very narrow screen the side space gives way before the card does.
float PrivacyGateScreen::card_width_for(float screen_width) {
  const float width = screen_width > 0.f ? screen_width : 1080.f;
  return std::clamp(width - CARD_SIDE_SPACE, CARD_MIN_WIDTH, CARD_MAX_WIDTH);
}

PrivacyGateScreen::PrivacyGateScreen() : gfx::Control("PrivacyGateScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  // The consent is answered, never dismissed: the shield leaves the back key to the menu.
  make_child<PopupShell>("Shield", UIStyle::COLOR_PRIVACY_SHIELD);
  auto* center = make_child<gfx::CenterContainer>("Center");
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  card_ = center->make_child<gfx::PanelContainer>("Card");
  card_->set_style(
      PaperPanel::margined(PaperPanel::reshaped(UIStyle::parchment_style(UIStyle::COLOR_GRAIN_GOLD),
                                                {.border_width = 4, .radius = UIStyle::CARD_RADIUS}),
                           48, 44));
  column_ = card_->make_child<gfx::VBoxContainer>("Column");
  column_->set_separation(26);
  // This first build runs on an empty config_. It also sets status_, which status_text reads
  // without a null check.
  rebuild();
  _resized();
}

PrivacyGateScreen::~PrivacyGateScreen() { end_lifetime(); }

// 96 is the card's left and right margin, 48 each: a card of 820 leaves 724 for the column. Only
// the minimum width changes, so a resize keeps the controls and the status text.
void PrivacyGateScreen::_resized() { column_->set_custom_minimum_size({card_width_for(size().x) - 96.f, 0}); }

void PrivacyGateScreen::setup(const Value& params) {
  const Value* config = find(params, "platform_config");
  // Anything but an object counts as an empty configuration, and rebuild then falls back to the
  // defaults.
  config_ = config != nullptr && config->is_object() ? *config : Value::object();
  rebuild();
}

void PrivacyGateScreen::setup_consent(const Value& policy) { setup(Value{{"platform_config", policy}}); }

std::string PrivacyGateScreen::status_text() const { return status_->text(); }

void PrivacyGateScreen::rebuild() {
  while (column_->get_child_count() > 0) column_->remove_child(column_->get_child(0));
  // Defaults apply field by field: a configuration that holds only a version still gets both
  // default links.
  const std::string privacy_url = get_string(config_, "privacy_policy_url", default_privacy_url());
  const std::string agreement_url = get_string(config_, "user_agreement_url", default_agreement_url());
  const std::string version = get_string(config_, "privacy_policy_version", DEFAULT_VERSION);

  auto* title = column_->make_child<gfx::Label>(TITLE, "TitleLabel");
  title->set_font(UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE);
  title->set_color(UIStyle::COLOR_INK);
  title->set_h_align(gfx::HAlign::Center);
  // Wrapping keeps a centred title from holding the card at its old width.
  title->set_autowrap(true);
  KitText::add(column_, TextRole::Body, BODY, "BodyLabel")->wrapping();

  auto* note_box = column_->make_child<gfx::PanelContainer>("NoteBox");
  note_box->set_style(PaperPanel::margined(
      UIStyle::parchment_style(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK), 24, 18));
  KitText::add(note_box, TextRole::Body, NOTE, "NoteLabel")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();

  auto* links = column_->make_child<gfx::HBoxContainer>("LinkRow");
  links->set_separation(24);
  // The link is captured by value, because the local ends with rebuild while the button lives on.
  gate_button(links, "PrivacyButton", "隐私政策", "secondary")->pressed.connect(this, [this, privacy_url] {
    legal_requested.emit("privacy", privacy_url);
  });
  gate_button(links, "AgreementButton", "用户协议", "secondary")
      ->pressed.connect(this, [this, agreement_url] { legal_requested.emit("agreement", agreement_url); });

  // Made anew on each rebuild, so a refusal text left from an earlier answer gives way to the
  // version line.
  status_ = KitText::add(column_, TextRole::Body, "版本 " + version, "StatusLabel")
                ->tinted(UIStyle::COLOR_CRACKED_EARTH)
                ->wrapping();
  status_->set_h_align(gfx::HAlign::Center);

  auto* actions = column_->make_child<gfx::HBoxContainer>("ActionRow");
  actions->set_separation(32);
  // The refusal is written before the signal, so the host's handler already finds it in
  // status_text(). Nothing here disables the buttons: while the gate stays open, the player can
  // still accept.
  gate_button(actions, "RejectButton", "退出", "danger")->pressed.connect(this, [this] {
    status_->set_text(REJECTED_STATUS);
    privacy_rejected.emit();
  });
  gate_button(actions, "AcceptButton", "同意", "primary")->pressed.connect(this, [this] {
    privacy_accepted.emit();
  });
}

}  // namespace tv::ui

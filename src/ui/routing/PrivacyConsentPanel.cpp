/*
 * Builds the whole consent screen once in the constructor; setup_consent later supplies what
 * depends on the policy, namely the version line and the stored object from which the link buttons
 * read their addresses. Each button only emits a signal of PrivacyGateOverlay, so closing the
 * screen, recording the answer and opening a link are left to the listener. Links go out under
 * three kinds, "third_party" as well as "privacy" and "agreement".
 */
#include "ui/routing/PrivacyConsentPanel.h"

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

// The minimum width is 0 and the button expands, so its parent decides the width and only a
// minimum height is set here. A kind other than "primary" gets the ink text colour.
gfx::Button* button(gfx::Control* parent, const char* name, const char* text, std::string_view kind) {
  auto* b = parent->make_child<gfx::Button>("", name);
  b->set_text(text);
  b->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  b->set_custom_minimum_size({0, float(UIStyle::BUTTON_HEIGHT)});
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  b->set_style(gfx::ButtonState::Normal, UIStyle::button_style(kind));
  b->set_style(gfx::ButtonState::Hover, UIStyle::button_style(kind));
  // A press borrows the other kind's style, so "primary" looks like "secondary" while held; Hover
  // looks the same as Normal.
  b->set_style(gfx::ButtonState::Pressed, UIStyle::button_style(kind == "primary" ? "secondary" : "primary"));
  const gfx::Color text_color = kind == "primary" ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK;
  b->set_font_color(gfx::ButtonState::Normal, text_color);
  b->set_font_color(gfx::ButtonState::Hover, text_color);
  return b;
}

}  // namespace

PrivacyConsentPanel::PrivacyConsentPanel() : gfx::Control("PrivacyGateScreen") {
  set_full_rect();
  auto* dim = make_child<gfx::ColorRect>(gfx::Color{1, 1, 1, 1}, "Backdrop");
  dim->set_full_rect();
  dim->set_color({0.05f, 0.035f, 0.02f, 0.7f});
  auto* center = make_child<gfx::CenterContainer>("Center");
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = center->make_child<gfx::PanelContainer>("Panel");
  gfx::StyleBoxFlat box = UIStyle::parchment_style(UIStyle::COLOR_GRAIN_GOLD);
  box.set_corner_radius_all(UIStyle::CARD_RADIUS);
  box.set_border_width_all(4);
  box.content_margin = {56, 48, 56, 48};
  panel->set_style(box);
  auto* column = panel->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(28);
  column->set_custom_minimum_size({820, 0});
  auto* title = column->make_child<gfx::Label>(TITLE, "TitleLabel");
  title->set_font(UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE);
  title->set_color(UIStyle::COLOR_INK);
  title->set_h_align(gfx::HAlign::Center);
  auto* body = column->make_child<gfx::Label>(BODY, "BodyLabel");
  body->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  body->set_color(UIStyle::COLOR_INK);
  body->set_autowrap(true);
  version_ = column->make_child<gfx::Label>("", "VersionLabel");
  version_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
  version_->set_color(UIStyle::COLOR_CRACKED_EARTH);
  auto* links = column->make_child<gfx::VBoxContainer>("Links");
  links->set_separation(12);
  struct Link {
    const char* name;
    const char* text;
    const char* kind;
    const char* key;
  };
  for (const Link& l :
       {Link{"PrivacyLink", "《隐私政策》", "privacy", "privacy_policy_url"},
        Link{"AgreementLink", "《用户协议》", "agreement", "user_agreement_url"},
        Link{"ThirdPartyLink", "《第三方 SDK 清单》", "third_party", "third_party_sdk_list_url"}}) {
    gfx::Button* b = button(links, l.name, l.text, "secondary");
    // The handler captures its own copies, because l refers to a temporary list that is gone once
    // the loop ends.
    const std::string kind = l.kind, key = l.key;
    // The address is looked up at the press, so a policy set after construction still counts: the
    // second button emits "agreement" with the policy's user_agreement_url.
    b->pressed.connect(this, [this, kind, key] { legal_requested.emit(kind, get_string(policy_, key)); });
  }
  auto* row = column->make_child<gfx::HBoxContainer>("Answer");
  row->set_separation(32);
  button(row, "RejectButton", "退出", "secondary")->pressed.connect(this, [this] {
    privacy_rejected.emit();
  });
  button(row, "AcceptButton", "同意", "primary")->pressed.connect(this, [this] { privacy_accepted.emit(); });
}

// Runs in the destructor body, while policy_ and the signals that the button handlers use still
// exist.
PrivacyConsentPanel::~PrivacyConsentPanel() { end_lifetime(); }

void PrivacyConsentPanel::setup_consent(const Value& policy) {
  // A policy that is not an object is replaced by an empty one, so a repeated call leaves no
  // fields of the earlier policy behind.
  policy_ = policy.is_object() ? policy : Value::object();
  const std::string version = get_string(policy_, "privacy_policy_version");
  // Version "3" reads "协议版本：3"; an empty version clears the label and hides it.
  version_->set_text(version.empty() ? "" : "协议版本：" + version);
  version_->set_visible(!version.empty());
}

}  // namespace tv::ui

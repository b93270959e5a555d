/*
 * Shows the account, a status line, action buttons and two legal links on one scrolling page, and
 * reports presses through signals. setup stores its parameters and rebuilds the page, while
 * update_state only writes new text into the two existing labels. rebuild works from the stored
 * fields, so it can run again when a resize crosses the NARROW_PAGE width. Each rebuild replaces
 * the labels and points account_label_ and status_label_ at the new ones.
 */
#include "ui/screens/platform/AccountGateScreen.h"

#include "engine/core/Text.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/kit/KitText.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// Copies just the fields this page shows, so whatever else the account value carries is not held
// by the screen.
Value kept_account(const Value& account) {
  return Value{{"logged_in", get_bool(account, "logged_in")},
               {"open_id", get_string(account, "open_id")},
               {"display_name", get_string(account, "display_name")}};
}

Value action_card(const char* icon, const char* title, const char* description, const std::string& cost,
                  const char* type) {
  return Value{
      {"icon_text", icon}, {"title", title}, {"description", description}, {"cost", cost}, {"type", type}};
}

}  // namespace

std::string AccountGateScreen::masked_open_id(const std::string& open_id) {
  const size_t length = text_length(open_id);
  if (length == 0) return "未返回";
  // Up to 8 characters, the first four and the last four would cover the whole id anyway, so it is
  // shown as it is. A longer one keeps its ends: "abcdefghijkl" becomes "abcd...ijkl".
  if (length <= 8) return open_id;
  return text_left(open_id, 4) + "..." + text_substr(open_id, length - 4);
}

std::string AccountGateScreen::account_text(const Value& account) {
  if (!get_bool(account, "logged_in")) return LOGGED_OUT_TEXT;
  // The platform answers "" for an account without a name: the stand-in name then, never a blank.
  std::string name = trim(get_string(account, "display_name"));
  if (name.empty()) name = DEFAULT_NAME;
  return "已登录：" + name + "\nOpenID 摘要：" + masked_open_id(get_string(account, "open_id"));
}

AccountGateScreen::AccountGateScreen() : gfx::Control("AccountGateScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  auto* bg = make_child<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "Background");
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* scroll = make_child<gfx::ScrollContainer>("Scroll");
  scroll->set_full_rect();
  scroll->set_horizontal_enabled(false);
  margin_ = scroll->make_child<gfx::MarginContainer>("Margin");
  margin_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  column_ = margin_->make_child<gfx::VBoxContainer>("Column");
  column_->set_separation(28);
  column_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // Both calls need the nodes made above: rebuild fills column_, and _resized writes to margin_
  // and may rebuild once more for a narrow page.
  rebuild();
  _resized();
}

AccountGateScreen::~AccountGateScreen() { end_lifetime(); }

void AccountGateScreen::_resized() {
  const SafeAreaMargins safe = UIStyle::safe_area_margins_for_viewport(size(), true);
  margin_->set_margin(gfx::Side::Left, safe.left + 48);
  margin_->set_margin(gfx::Side::Right, safe.right + 48);
  // Room above for the router's back button.
  margin_->set_margin(gfx::Side::Top, safe.top + 168);
  margin_->set_margin(gfx::Side::Bottom, safe.bottom + 64);
  // A width of 0 means the screen has no size yet and does not count as narrow.
  const bool narrow = size().x > 0 && size().x < NARROW_PAGE;
  // The buttons read narrow_ when they are made, so crossing the limit needs a rebuild; other
  // resizes only change the margins.
  if (narrow != narrow_) {
    narrow_ = narrow;
    rebuild();
  }
}

void AccountGateScreen::setup(const Value& params) {
  const Value config = get_dict(params, "platform_config");
  config_ = Value{{"privacy_policy_url", get_string(config, "privacy_policy_url")},
                  {"user_agreement_url", get_string(config, "user_agreement_url")}};
  account_ = kept_account(get_dict(params, "account"));
  message_ = get_string(params, "message");
  requires_login_ = get_bool(params, "requires_login");
  // Chooses the set of buttons. update_state leaves it alone, so the buttons follow the last setup
  // even when the account text changes in between.
  buttons_logged_in_ = get_bool(account_, "logged_in");
  rebuild();
}

void AccountGateScreen::update_state(const Value& account, const std::string& message) {
  account_ = kept_account(account.is_object() ? account : Value::object());
  message_ = message;
  account_label_->set_text(account_text(account_));
  status_label_->set_text(message_);
}

void AccountGateScreen::add_action(gfx::VBoxContainer* list, const char* name, const Value& card,
                                   std::function<void()> act) {
  auto made = ActionChoiceButton::instantiate();
  made->set_name(name);
  auto* button = list->add_child(std::move(made));
  button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  Value shown = card;
  // Put into the copy before setup, which receives the whole card at once.
  if (narrow_) shown["narrow_stack_layout"] = true;
  button->setup(shown);
  // The closure owns the action, since act is a parameter that ends with this call. The signal's
  // value is not needed, as each button has an action of its own.
  button->action_selected.connect(this, [act = std::move(act)](const Value&) { act(); });
}

void AccountGateScreen::rebuild() {
  // Hidden now, freed at the end of the frame: the press being handled may be one of these buttons.
  for (size_t i = 0; i < column_->get_child_count(); ++i) {
    auto* old = static_cast<gfx::Control*>(column_->get_child(int64_t(i)));
    // A second rebuild in the same frame still finds the children that the first one retired.
    if (old->is_queued_for_deletion()) continue;
    // Gives up the old name, because the new nodes below are made under the same names while the
    // old ones still exist.
    old->set_name("Retired");
    old->hide();
    // The child stays in the column until the frame ends, so the loop's index and count remain
    // right.
    old->queue_free();
  }

  auto* card = column_->make_child<gfx::PanelContainer>("AccountCard");
  gfx::StyleBox look = UIStyle::parchment_texture_stylebox();
  card->set_style(look);
  auto* inner = card->make_child<gfx::VBoxContainer>("AccountColumn");
  inner->set_separation(18);
  auto* title = KitText::add(inner, TextRole::Title, TITLE, "AccountTitle")->wrapping();
  title->set_h_align(gfx::HAlign::Center);
  // Replaces the pointer to the retired label; update_state would otherwise write to a node about
  // to be freed.
  account_label_ = KitText::add(inner, TextRole::Heading, account_text(account_), "AccountLabel")
                       ->sized(UIStyle::FONT_BODY + 2)
                       ->tinted(UIStyle::COLOR_INK)
                       ->wrapping();
  status_label_ = KitText::add(inner, TextRole::Body,
                               message_.empty() ? std::string(DEFAULT_STATUS) : message_, "StatusLabel")
                      ->tinted(UIStyle::COLOR_MUD_WALL)
                      ->wrapping();

  auto* actions = column_->make_child<gfx::VBoxContainer>("Actions");
  actions->set_separation(16);
  if (buttons_logged_in_) {
    add_action(actions, "ContinueButton",
               action_card("进", "进入游戏", "合规通过后进入沈家旧屋", "继续", "primary"),
               [this] { continue_requested.emit(); });
    add_action(actions, "RepButton",
               action_card("社", "TapTap 社区", "打开已配置的社区入口", "非强制", "secondary"),
               [this] { rep_requested.emit(); });
    add_action(actions, "LogoutButton",
               action_card("退", "退出登录", "清除账号数据绑定", "可重登", "secondary"),
               [this] { logout_requested.emit(); });
  } else {
    // When login is required the card says so and local play is not offered. Otherwise the local
    // play button emits the same signal as the continue button of a logged-in account.
    add_action(actions, "LoginButton",
               action_card("登", "TapTap 登录", "登录后进行实名防沉迷校验",
                           requires_login_ ? "必需" : "可跳过", "primary"),
               [this] { login_requested.emit(); });
    if (!requires_login_)
      add_action(actions, "LocalPlayButton",
                 action_card("试", "本地试玩", "开发环境直接进入", "开发", "secondary"),
                 [this] { continue_requested.emit(); });
  }

  auto* legal = column_->make_child<gfx::VBoxContainer>("LegalLinks");
  legal->set_separation(16);
  // Copied into the closures below, so a button keeps the address it was built with; setup brings
  // in a new one by rebuilding.
  const std::string privacy_url = get_string(config_, "privacy_policy_url");
  const std::string agreement_url = get_string(config_, "user_agreement_url");
  add_action(legal, "PrivacyButton",
             action_card("策", "隐私政策", "查看授权版本与撤回方式", "文本", "secondary"),
             [this, privacy_url] { legal_requested.emit("privacy", privacy_url); });
  add_action(legal, "AgreementButton", action_card("约", "用户协议", "查看用户服务条款", "文本", "secondary"),
             [this, agreement_url] { legal_requested.emit("agreement", agreement_url); });
}

}  // namespace tv::ui

#pragma once
// AccountGateScreen: the TapTap account page. It shows the account it is
// given (name and a masked open id, or that nobody is logged in) and offers
// login, entering the game, the community page, logout and the two legal
// texts. It acts on nothing itself: every choice is a signal to its host.
//
// Invariants:
//  - Only `logged_in`, `open_id` and `display_name` of the account and the
//    two legal links of the configuration are kept; the open id is never
//    shown whole when longer than 8 characters.
//  - setup rebuilds the page; update_state rewrites the account text and the
//    status line only, so the buttons stay those of the last setup.
//  - Old buttons are hidden at once and freed at the end of the frame, so a
//    host may rebuild from inside a button's own signal.
// Parts by name: Scroll, Column, AccountCard, AccountTitle, AccountLabel,
// StatusLabel, Actions, LegalLinks; buttons ContinueButton, RepButton,
// LogoutButton, LoginButton, LocalPlayButton, PrivacyButton, AgreementButton.

#include <functional>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class Label;
class MarginContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class AccountGateScreen : public gfx::Control {
 public:
  static constexpr const char* TITLE = "TapTap 账号";
  static constexpr const char* LOGGED_OUT_TEXT =
      "尚未登录 TapTap。正式 TapTap 测试包需要登录后才能进入游戏。";
  static constexpr const char* DEFAULT_STATUS = "TapTap 登录用于账号恢复、实名防沉迷与 TapDB 事件归属。";
  static constexpr const char* DEFAULT_NAME = "TapTap 玩家";

  /// First 4, "...", last 4 above 8 characters; whole up to 8; "未返回" when empty.
  static std::string masked_open_id(const std::string& open_id);
  /// The account text for an account.
  static std::string account_text(const Value& account);

  AccountGateScreen();
  ~AccountGateScreen() override;

  /// {platform_config, account, message, requires_login}; rebuilds the page.
  void setup(const Value& params);
  void update_state(const Value& account, const std::string& message = "");

  Signal<> login_requested;
  Signal<> continue_requested;
  Signal<> rep_requested;
  Signal<> logout_requested;
  /// (kind, url): "privacy" or "agreement", and the configured link ("" when none).
  Signal<const std::string&, const std::string&> legal_requested;

 protected:
  void _resized() override;

 private:
  void rebuild();
  void add_action(gfx::VBoxContainer* list, const char* name, const Value& card, std::function<void()> act);

  Value config_ = Value::object();
  Value account_ = Value::object();
  std::string message_;
  bool requires_login_ = false;
  /// A phone narrower than this puts each button's tag under its words, so the words keep their length.
  static constexpr float NARROW_PAGE = 900;
  bool narrow_ = false;
  /// The account state the buttons were built for: update_state leaves them as they are.
  bool buttons_logged_in_ = false;

  gfx::MarginContainer* margin_ = nullptr;
  gfx::VBoxContainer* column_ = nullptr;
  gfx::Label* account_label_ = nullptr;
  gfx::Label* status_label_ = nullptr;
};

}  // namespace tv::ui

#pragma once
// AccountPageScreen: the route `account_gate`, which hosts the account page
// and answers its choices through the platform service and the router: log
// in or out (the page is rebuilt with the new account), open the community
// entry, go on, and open a legal text the way the boot gate does.
//
// Invariants:
//  - The page gets the account's shown fields and the two legal links only,
//    never credentials or the rest of the configuration.
//  - A sign-in made here runs the boot gate's sequence again, so the new
//    account passes the compliance check before it may play; going on
//    passes the router's entry check first, and a refusal stays here with
//    the gate's message.
//  - Without a platform service the page shows a logged-out account and a
//    notice, and only going on and the legal texts act.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class PlatformService;
}

namespace tv::ui {

class AccountGateScreen;

class AccountPageScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/platform/AccountPageScreen";
  static constexpr const char* MSG_NO_SERVICE = "平台服务未加载，当前为本地试玩。";
  static constexpr const char* MSG_SIGNING_IN = "正在登录 TapTap……";
  static constexpr const char* MSG_SIGNED_IN = "TapTap 已登录。";
  static constexpr const char* MSG_SIGNED_OUT = "已退出 TapTap 登录，账号数据绑定已清除。";
  static constexpr const char* MSG_LOGIN_FAILED = "TapTap 登录未完成";
  static constexpr const char* MSG_REP_FAILED = "社区入口暂时打不开";

  AccountPageScreen();
  ~AccountPageScreen() override;

  void setup(const Value& params) override;
  AccountGateScreen* page() const { return page_; }

 private:
  PlatformService* platform() const;
  void rebuild(const std::string& message);
  void on_login();
  void on_logout();
  void on_rep();
  void on_continue();
  void on_legal(const std::string& kind, const std::string& url);

  AccountGateScreen* page_ = nullptr;
  bool login_running_ = false;
};

}  // namespace tv::ui

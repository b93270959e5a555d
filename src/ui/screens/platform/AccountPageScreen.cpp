/*
 * Connects the account page to the platform service, the router and the boot gate. Each of the
 * page's five signals ends in one handler, which looks up the service or router when it runs,
 * since either may be absent. Outcomes return to the page in two ways: rebuild sets it up anew
 * when the account may have changed, and update_state changes only the texts. Login alone can
 * finish later, in a callback, so it carries a busy flag and a lifetime check.
 */
#include "ui/screens/platform/AccountPageScreen.h"

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "ui/platform/PlatformService.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/PlatformBootGate.h"
#include "ui/screens/platform/AccountGateScreen.h"

namespace tv::ui {
namespace {

// Joins a lead with the result's trimmed message: lead "x" and message "y" give "x：y", while a
// blank message gives "x。".
std::string with_reason(const std::string& lead, const Value& result) {
  const std::string reason = trim(get_string(result, "message"));
  return reason.empty() ? lead + "。" : lead + "：" + reason;
}

}  // namespace

AccountPageScreen::AccountPageScreen() : gfx::Control("AccountPageScreen") {
  set_full_rect();
  page_ = add_child(std::make_unique<AccountGateScreen>());
  page_->login_requested.connect(this, [this] { on_login(); });
  page_->logout_requested.connect(this, [this] { on_logout(); });
  page_->rep_requested.connect(this, [this] { on_rep(); });
  page_->continue_requested.connect(this, [this] { on_continue(); });
  page_->legal_requested.connect(
      this, [this](const std::string& kind, const std::string& url) { on_legal(kind, url); });
}

AccountPageScreen::~AccountPageScreen() { end_lifetime(); }

// Null while the screen is outside a tree, so a setup made before then takes rebuild's no-service
// branch.
PlatformService* AccountPageScreen::platform() const {
  return get_tree() != nullptr ? PlatformService::find_under(get_tree()->root()) : nullptr;
}

void AccountPageScreen::setup(const Value&) { rebuild(""); }

void AccountPageScreen::rebuild(const std::string& message) {
  PlatformService* service = platform();
  if (service == nullptr) {
    page_->setup(Value{{"message", MSG_NO_SERVICE}});
    return;
  }
  const Value& config = service->config();
  page_->setup(
      Value{{"platform_config", Value{{"privacy_policy_url", get_string(config, "privacy_policy_url")},
                                      {"user_agreement_url", get_string(config, "user_agreement_url")}}},
            {"account", service->account()},
            {"message", message},
            {"requires_login", service->should_require_login()}});
}

void AccountPageScreen::on_login() {
  PlatformService* service = platform();
  if (service == nullptr || login_running_) return;
  // Set before the call, so a second tap is ignored and a callback that runs at once still finds
  // the flag to clear.
  login_running_ = true;
  page_->update_state(service->account(), MSG_SIGNING_IN);
  // The answer may come after this screen is gone, so the callback tests this weak hold before it
  // touches any member.
  std::weak_ptr<void> alive = lifetime();
  service->login(Value::array(), [this, alive](const Value& result) {
    if (alive.expired()) return;
    login_running_ = false;
    if (!get_bool(result, "ok")) {
      rebuild(with_reason(MSG_LOGIN_FAILED, result));
      return;
    }
    // Looked up again, because the service may have gone while the login ran.
    if (platform() != nullptr)
      platform()->set_analytics_user(get_string(get_dict(result, "data"), "open_id"));
    rebuild(MSG_SIGNED_IN);
    // A new sign-in is checked again (real name, time limits) before it may play.
    AppRouter* router = AppRouter::find(this);
    if (router != nullptr && router->boot_gate() != nullptr) router->boot_gate()->retry();
  });
}

void AccountPageScreen::on_logout() {
  PlatformService* service = platform();
  if (service == nullptr) return;
  const Value result = service->logout();
  // The page is rebuilt either way, from the account as it stands after the attempt.
  rebuild(get_bool(result, "ok") ? std::string(MSG_SIGNED_OUT) : get_string(result, "message"));
}

void AccountPageScreen::on_rep() {
  PlatformService* service = platform();
  if (service == nullptr) return;
  const Value result = service->open_rep_url();
  if (!get_bool(result, "ok")) page_->update_state(service->account(), with_reason(MSG_REP_FAILED, result));
}

void AccountPageScreen::on_continue() {
  AppRouter* router = AppRouter::find(this);
  if (router == nullptr) return;
  PlatformBootGate* gate = router->boot_gate();
  // Only a gate that exists can refuse; without one the router is asked to go back straight away.
  if (gate != nullptr && !gate->can_enter_gameplay()) {
    const Value& account = platform() != nullptr ? platform()->account() : Value::object();
    page_->update_state(account, get_string(gate->platform_status(), "message"));
    return;
  }
  router->go_back_or_default("world_hub");
}

void AccountPageScreen::on_legal(const std::string& kind, const std::string& url) {
  AppRouter* router = AppRouter::find(this);
  if (router != nullptr && router->boot_gate() != nullptr) router->boot_gate()->show_legal_overlay(kind, url);
}

}  // namespace tv::ui

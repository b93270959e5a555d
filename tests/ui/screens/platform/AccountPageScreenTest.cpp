// The account page on its route, through the real platform service and its
// desktop mock: logging out and in again, a packaged legal text over the
// page, and going on into play.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "ui/platform/PlatformService.h"
#include "ui/routing/MenuOverlayHost.h"
#include "ui/routing/RouterFixture.h"
#include "ui/screens/platform/AccountGateScreen.h"
#include "ui/screens/platform/AccountPageScreen.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

class AccountPageScreenTest : public RouterFixture {
 protected:
  void before_router() override {
    const std::filesystem::path path = h.user_dir().file("platform_config.json");
    std::ofstream(path) << compact_json(
        Value{{"profile", "editor_dev"},
              {"platform_enabled", true},
              {"privacy_gate_enabled", true},
              {"tap_client_id", "client-id-secret"},
              {"tap_client_token", "client-token-secret"},
              {"tap_login_enabled", true},
              {"tap_compliance_enabled", true},
              {"privacy_policy_url", "https://example.com/privacy"},
              {"user_agreement_url", "res://legal/user-agreement/index.html"}});
    auto service = std::make_unique<PlatformService>(PlatformConfig::Runtime{false, true}, path.string());
    platform = service.get();
    h.tree().root()->add_child(std::move(service));
    platform->accept_privacy();
    RouterFixture::before_router();
  }
  bool seen(const std::string& text) { return h.find_text(text, true) != nullptr; }
  PlatformService* platform = nullptr;
};

TEST_F(AccountPageScreenTest, LogsOutAndInReadsALegalTextAndGoesOn) {
  h.frames(3);
  ASSERT_TRUE(get_bool(platform->account(), "logged_in"));
  router->navigate_to("account_gate", Value::object(), true);
  h.frames(3);
  ASSERT_EQ(route(), "account_gate");
  EXPECT_TRUE(seen("已登录：烬原测试客"));
  EXPECT_TRUE(seen("OpenID 摘要：mock...und7"));
  EXPECT_FALSE(seen("secret"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());

  ASSERT_TRUE(h.tap_text("退出登录"));
  h.frames(2);
  EXPECT_FALSE(get_bool(platform->account(), "logged_in"));
  EXPECT_TRUE(seen(AccountGateScreen::LOGGED_OUT_TEXT));
  EXPECT_TRUE(seen(AccountPageScreen::MSG_SIGNED_OUT));

  ASSERT_TRUE(h.tap_text("TapTap 登录"));
  h.frames(3);
  EXPECT_TRUE(get_bool(platform->account(), "logged_in"));
  EXPECT_TRUE(seen("已登录：烬原测试客"));
  EXPECT_TRUE(seen(AccountPageScreen::MSG_SIGNED_IN));

  // A packaged page opens over the account page; returning leaves the page as it was.
  ASSERT_TRUE(h.tap_text("用户协议"));
  h.frames(2);
  ASSERT_TRUE(router->menu_overlay_host()->is_open());
  EXPECT_TRUE(seen("来源：res://legal/user-agreement/index.html"));
  EXPECT_TRUE(seen("【占位文本】"));
  ASSERT_TRUE(h.tap_text("返回"));
  h.frames(2);
  EXPECT_FALSE(router->menu_overlay_host()->is_open());
  EXPECT_EQ(route(), "account_gate");

  // Going on passes the entry check and returns to where the page was opened from.
  ASSERT_TRUE(h.tap_text("进入游戏"));
  h.frames(3);
  EXPECT_EQ(route(), "main_menu");
}

}  // namespace
}  // namespace tv::ui::test

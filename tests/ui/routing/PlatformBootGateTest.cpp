// The platform boot gate through the real platform service, with a scripted
// platform back-end in place of the TapTap plugin: what the main menu shows at
// each point, what Start and Retry do, consent, legal links and compliance.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ProjectSettings.h"
#include "engine/gfx/Button.h"
#include "ui/platform/PlatformAdapter.h"
#include "ui/platform/PlatformResult.h"
#include "ui/platform/PlatformService.h"
#include "ui/routing/MenuOverlayHost.h"
#include "ui/routing/RouterFixture.h"
#include "ui/screens/platform/PrivacyGateScreen.h"

namespace tv::ui::test {
namespace {

using ::testing::ElementsAre;

// The platform back-end a test scripts: each answer is set before boot.
class ScriptedAdapter final : public PlatformAdapter {
 public:
  // One canned answer for each call the tests vary. Left as they are, the answers describe a
  // player who is signed out, signs in and passes the compliance check. The two pointers are
  // borrowed and may be null, in which case nothing is recorded.
  struct Script {
    Value init = PlatformResult::ok();
    // Signed out at first, so the gate has to call login(), which is what the login counter
    // measures.
    Value account = PlatformResult::ok("完成", Value{{"logged_in", false}});
    Value login = PlatformResult::ok("完成", Value{{"logged_in", true}, {"open_id", "scripted_open_id"}});
    Value compliance = PlatformResult::ok("完成", Value{{"ready", true}, {"restricted", false}});
    // Differs from the answer above on purpose of the flow: starting the check passes at once,
    // while asking for the status says not ready. A test that makes the start answer not ready too
    // therefore gets a wait that no status query ends.
    Value compliance_status = PlatformResult::ok("完成", Value{{"ready", false}, {"restricted", false}});
    int* logins = nullptr;
    std::vector<std::string>* identifiers = nullptr;
  };
  explicit ScriptedAdapter(Script script) : s_(std::move(script)) {}
  void setup(const Value&) override {}
  bool is_available() const override { return true; }
  Value initialize(const Value&) override { return s_.init; }
  // Counts the call before answering, so failed logins count too. The answer is given before
  // login() returns, which lets a test look at the result right after boot() or a tap.
  void login(const Value&, Done done) override {
    if (s_.logins != nullptr) ++*s_.logins;
    done(s_.login);
  }
  Value get_current_account() override { return s_.account; }
  Value logout() override { return PlatformResult::ok(); }
  // Notes the identifier it was called with, so a test can see that the open_id from the login
  // answer is what the check was started for.
  Value start_compliance(const std::string& id) override {
    if (s_.identifiers != nullptr) s_.identifiers->push_back(id);
    return s_.compliance;
  }
  Value get_compliance_status() override { return s_.compliance_status; }
  Value open_rep_url(const std::string&) override { return PlatformResult::ok(); }
  Value set_analytics_user(const std::string&) override { return PlatformResult::ok(); }
  Value clear_analytics_user() override { return PlatformResult::ok(); }
  Value track_event(const std::string&, const Value&) override { return PlatformResult::ok(); }
  // The archive calls answer at once with a plain ok and no data; no script field changes them,
  // and local_config() has cloud saves off.
  void create_archive(const Value&, const Value&, Done done) override { done(PlatformResult::ok()); }
  void list_archives(Done done) override { done(PlatformResult::ok()); }
  void download_archive(const std::string&, const std::string&, Done done) override {
    done(PlatformResult::ok());
  }
  void update_archive(const std::string&, const Value&, const Value&, Done done) override {
    done(PlatformResult::ok());
  }
  void delete_archive(const std::string&, Done done) override { done(PlatformResult::ok()); }
  std::string adapter_name() const override { return "scripted"; }

 private:
  Script s_;
};

// A configuration with the consent step, login and compliance all on, so a test switches off the
// one step it is about. Its profile lets a failed initialisation or login fall back to local play.
Value local_config() {
  return Value{{"profile", "editor_dev"},
               {"gameplay_build_profile", "android_demo"},
               {"platform_enabled", true},
               {"privacy_gate_enabled", true},
               {"tap_client_id", "scripted-id"},
               {"tap_client_token", "scripted-token"},
               {"tap_region", "CN"},
               {"tap_login_enabled", true},
               {"require_login_for_gameplay", true},
               {"tap_compliance_enabled", true},
               {"tap_analytics_enabled", true},
               {"cloud_save_enabled", false},
               {"privacy_policy_version", "2026-09-v1"},
               {"privacy_policy_url", "https://example.com/privacy"},
               {"user_agreement_url", "https://example.com/agreement"},
               {"third_party_sdk_list_url", "res://legal/third-party-sdks/index.html"}};
}

// Works on its own copy of the base and sets top-level keys, adding or replacing. For example,
// with(local_config(), {{"platform_enabled", false}}) changes that one key and keeps the other
// fifteen.
Value with(Value base, const Value& changes) {
  for (const auto& [key, value] : changes.items()) base[key] = value;
  return base;
}

// Differs from local_config() in the profile alone, so where the strict and local rows of the
// table part ways, the profile is the cause: the same failed initialisation leaves Start enabled
// in one and disabled in the other.
Value strict_config() {
  Value c = local_config();
  c["profile"] = "production";
  return c;
}

class PlatformBootGateTest : public RouterFixture {
 protected:
  // Puts in place what the gate meets at boot: config file, service, adapter factory and consent,
  // in that order, before the base fixture goes on.
  void before_router() override {
    const std::filesystem::path path = h.user_dir().file("platform_config.json");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the service is given its path.
    std::ofstream(path) << compact_json(config);
    auto service = std::make_unique<PlatformService>(PlatformConfig::Runtime{true, false}, path.string());
    // Taken before the move below, which leaves the unique_ptr empty. The tree owns the service
    // from then on and this pointer just borrows it.
    platform = service.get();
    h.tree().root()->add_child(std::move(service));
    // A copy that also points at the fixture's counters. The factory captures it by value, so an
    // adapter keeps the answers set at this boot; changing `script` later takes effect at the next
    // boot().
    ScriptedAdapter::Script s = script;
    s.logins = &logins;
    s.identifiers = &identifiers;
    platform->set_android_adapter_factory([s] { return std::make_unique<ScriptedAdapter>(s); });
    // Set explicitly both ways, because a test may boot many times and consent given in an earlier
    // boot must not leak into the next.
    if (consented) {
      platform->accept_privacy();
    } else {
      platform->clear_privacy_for_tests();
    }
    RouterFixture::before_router();
  }
  /// Boots again with the current config, script and consent.
  void boot() {
    // Cleared before the restart, not after, since booting with consent signs in by itself. Logins
    // of an earlier boot would otherwise be added to this one's.
    logins = 0;
    identifiers.clear();
    restart();
  }
  // Asked of the router at each call, so a test holds no gate from before a boot().
  PlatformBootGate& gate() { return *router->boot_gate(); }
  // Looks the button up by its path in the current screen, so call it while the main menu is
  // showing.
  gfx::Button* start_button() {
    gfx::Button* b = router->current_screen()->get_node_as<gfx::Button>("ButtonStack/StartButton");
    EXPECT_NE(b, nullptr);
    return b;
  }
  bool seen(const char* text) { return h.find_text(text, true) != nullptr; }

  // This and the next two fields are inputs read by before_router(); a change to them does nothing
  // until boot() runs.
  Value config = local_config();
  ScriptedAdapter::Script script;
  bool consented = true;
  PlatformService* platform = nullptr;
  int logins = 0;
  std::vector<std::string> identifiers;
};

// Each row boots the game anew with its own config, consent and three scripted answers, then
// compares the gate's status with what the menu shows.
TEST_F(PlatformBootGateTest, WhatTheMenuShowsAtEachPoint) {
  // The second argument of a failure ends up in the player's message. For example, "网络不通" from the
  // check gives "实名防沉迷校验失败：网络不通。正式模式不可降级，请重试。" in the strict profile.
  const Value failed_init = PlatformResult::fail("sdk_unavailable", "插件没有回应");
  const Value failed_login = PlatformResult::fail("network_error", "TapTap 登录超时");
  const Value failed_check = PlatformResult::fail("network_error", "网络不通");
  // The rows are filled by position, so a new field here must be added at the same place in each
  // row. `ready` stands for an enabled Start button, which is not the same as having consent.
  struct Row {
    const char* name;
    Value config;
    bool consented;
    Value init, login, compliance;
    std::string message;
    bool ready, privacy_button, retry_button;
  } rows[] = {
      {"consent needed", local_config(), false, script.init, script.login, script.compliance, "", true, true,
       false},
      {"flow off", with(local_config(), {{"platform_enabled", false}}), false, script.init, script.login,
       script.compliance, PlatformBootGate::MSG_FLOW_OFF, true, false, false},
      {"passed at sign-in", local_config(), true, script.init, script.login, script.compliance,
       PlatformBootGate::MSG_PASSED_AT_SIGN_IN, true, false, false},
      {"init failed, local", local_config(), true, failed_init, script.login, script.compliance,
       "TapTap 初始化失败：插件没有回应。当前内部构建可进入本地试玩，也可重试平台初始化。", true, false,
       true},
      {"init failed, strict", strict_config(), true, failed_init, script.login, script.compliance,
       "TapTap 初始化失败：插件没有回应。正式模式不可降级，请重试。", false, false, true},
      {"login failed, local", local_config(), true, script.init, failed_login, script.compliance,
       "TapTap 登录未完成：TapTap 登录超时。当前内部构建可进入本地试玩，也可重试平台初始化。", true, false,
       true},
      {"login failed, strict", strict_config(), true, script.init, failed_login, script.compliance,
       "TapTap 登录未完成：TapTap 登录超时。正式模式不可降级，请重试。", false, false, true},
      {"check failed, strict", strict_config(), true, script.init, script.login, failed_check,
       "实名防沉迷校验失败：网络不通。正式模式不可降级，请重试。", false, false, true},
      {"restricted, retriable", local_config(), true, script.init, script.login,
       PlatformResult::fail(
           "compliance_restricted", "受限",
           Value{{"restricted", true}, {"retriable", true}, {"last_message", "今日游戏时长已用完"}}),
       "今日游戏时长已用完", false, false, true},
      {"restricted for good", local_config(), true, script.init, script.login,
       PlatformResult::fail("compliance_restricted", "未成年人当前时段不可游戏",
                            Value{{"restricted", true}, {"retriable", false}}),
       "未成年人当前时段不可游戏", false, false, false},
      // No consent step configured counts as consent: a failure offers Retry, not the consent button.
      {"gate off, no consent, failure", with(local_config(), {{"privacy_gate_enabled", false}}), false,
       failed_init, script.login, script.compliance,
       "TapTap 初始化失败：插件没有回应。当前内部构建可进入本地试玩，也可重试平台初始化。", true, false,
       true},
  };
  // The row is copied into the fixture before boot(), which is when those values are used.
  for (const Row& r : rows) {
    config = r.config;
    consented = r.consented;
    script.init = r.init;
    script.login = r.login;
    script.compliance = r.compliance;
    boot();
    ASSERT_EQ(route(), "main_menu") << r.name;
    const Value status = gate().platform_status();
    EXPECT_EQ(get_string(status, "message"), r.message) << r.name;
    // The consent row expects an empty message. The status comparison above covers it, and there
    // is no text to look for on the menu.
    if (!r.message.empty()) {
      EXPECT_TRUE(seen(r.message.c_str())) << r.name;
    }
    EXPECT_EQ(!start_button()->disabled(), r.ready) << r.name;
    EXPECT_EQ(seen("□ 同意，打开查看协议内容"), r.privacy_button) << r.name;
    // Looked up as a whole text, not with seen(): several messages contain the same two
    // characters, as in "请重试", and a partial match would find those with no button there.
    EXPECT_EQ(h.find_text("重试") != nullptr, r.retry_button) << r.name;
    // Start enters play exactly when the menu lets it (local play after a local failure).
    if (r.ready && r.consented && !r.privacy_button) {
      // The three rows without consent reach neither branch although their Start is enabled: in
      // the first of them Start leads to the consent screen, not into play.
      EXPECT_TRUE(gate().can_enter_gameplay()) << r.name;
    } else if (!r.ready) {
      // Covers the three strict failures and both restrictions. The restricted rows use the local
      // profile, which shows that a restriction does not fall back to local play as a failed login
      // does.
      EXPECT_FALSE(gate().can_enter_gameplay()) << r.name;
    }
  }
}

TEST_F(PlatformBootGateTest, ConsentWaitsForThePlayerThenSignsIn) {
  consented = false;
  boot();
  // No overlay opens by itself; Start is enabled and leads to the consent screen.
  EXPECT_FALSE(router->menu_overlay_host()->is_open());
  // Without consent the boot must stop before signing in. The count goes to 1 further down, once
  // the player agrees.
  EXPECT_EQ(logins, 0);
  ASSERT_TRUE(h.tap_text("开始游戏"));
  EXPECT_EQ(route(), "main_menu");
  ASSERT_TRUE(router->menu_overlay_host()->is_open());
  EXPECT_TRUE(seen(PrivacyGateScreen::TITLE));
  EXPECT_TRUE(seen("版本 2026-09-v1"));
  // Only the policy fields reach the consent screen, never the credentials.
  auto* consent = dynamic_cast<PrivacyGateScreen*>(router->menu_overlay_host()->current());
  ASSERT_NE(consent, nullptr);
  // Tests each key that arrived against the allowed list, so a newly added config key fails here
  // unless it is listed.
  for (const auto& [key, value] : consent->platform_config().items())
    EXPECT_THAT(PlatformBootGate::CONSENT_CONFIG_KEYS(), ::testing::Contains(key));
  // An empty config would pass the loop above, so this makes sure that a policy field did arrive.
  EXPECT_EQ(get_string(consent->platform_config(), "privacy_policy_url"), "https://example.com/privacy");
  ASSERT_TRUE(h.tap_text("同意"));
  EXPECT_FALSE(router->menu_overlay_host()->is_open());
  EXPECT_TRUE(platform->is_privacy_accepted());
  // The one tap on "同意" runs consent, login and check through to the end, because the scripted
  // answers come back at once. No frame has to pass in between.
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(get_string(gate().platform_status(), "message"), PlatformBootGate::MSG_PASSED_AT_SIGN_IN);
  // Exactly one check was started, and for the identifier that the login returned.
  EXPECT_THAT(identifiers, ElementsAre("scripted_open_id"));
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(pick_slot(1));
  if (dialog_title() == "抹去旧账？") {  // the sign-in may have saved
    ASSERT_TRUE(h.tap_text("确认重开"));
  }
  EXPECT_EQ(route(), "headphone_hint");
}

TEST_F(PlatformBootGateTest, RefusingConsentQuitsExceptInTestMode) {
  consented = false;
  // Project settings are shared beyond this fixture, so the test erases the setting at its end to
  // keep test mode out of later tests.
  project_settings::set(PlatformBootGate::TEST_MODE_SETTING, true);
  boot();
  int quits = 0;
  // Counts calls in place of leaving the program. In test mode a refusal marks the quit as
  // requested but must not reach this handler, hence 1 request and 0 quits.
  router->set_quit_handler([&] { ++quits; });
  ASSERT_TRUE(h.tap_text("□ 同意，打开查看协议内容"));
  ASSERT_TRUE(h.tap_text("退出"));
  h.frame();
  EXPECT_TRUE(router->menu_quit_requested());
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(seen(PlatformBootGate::MSG_REFUSED));
  EXPECT_FALSE(platform->is_privacy_accepted());
  project_settings::erase(PlatformBootGate::TEST_MODE_SETTING);
}

TEST_F(PlatformBootGateTest, LegalLinksLeaveOnlyAsHttpsAndPackagedPagesOpenInsideOverTheConsent) {
  consented = false;
  project_settings::set(PlatformBootGate::TEST_MODE_SETTING, true);
  boot();
  // Opens the consent screen directly, without the tap on Start, because the links on it are what
  // is tested.
  gate().show_privacy_overlay();
  h.frame();
  gfx::Control* consent = router->menu_overlay_host()->current();
  ASSERT_NE(consent, nullptr);
  ASSERT_TRUE(h.tap_text("隐私政策"));
  // Stops the test if the list is not of length one, since the next check reads its first entry.
  ASSERT_EQ(gate().external_legal_link_requests().size(), 1u);
  EXPECT_EQ(gate().external_legal_link_requests()[0],
            (Value{{"kind", "privacy"}, {"url", "https://example.com/privacy"}}));
  // An outside link is recorded as a request and opens no page here, so the consent screen stays
  // on top.
  EXPECT_EQ(router->menu_overlay_host()->current(), consent);
  // A plain or foreign link is never handed out.
  gate().show_legal_overlay("agreement", "http://example.com/agreement");
  gate().show_legal_overlay("agreement", "file:///etc/passwd");
  // Still the single https request from the tap: neither the http nor the file address was added.
  // The player gets the failure message instead.
  EXPECT_EQ(gate().external_legal_link_requests().size(), 1u);
  EXPECT_EQ(get_string(gate().platform_status(), "message"), PlatformBootGate::MSG_LINK_FAILED);
  // A packaged page opens over the consent screen; closing it brings the consent back.
  gate().show_legal_overlay("third_party", "res://legal/third-party-sdks/index.html");
  h.frame();
  EXPECT_NE(router->menu_overlay_host()->current(), consent);
  EXPECT_TRUE(seen("第三方 SDK 清单"));
  // The covered consent screen is hidden, not destroyed, which is why the same pointer can be
  // compared and shown again after the page closes.
  EXPECT_FALSE(consent->is_visible());
  ASSERT_TRUE(h.tap_text("返回"));
  h.frame();
  EXPECT_EQ(router->menu_overlay_host()->current(), consent);
  EXPECT_TRUE(consent->is_visible());
  EXPECT_TRUE(router->menu_overlay_host()->is_open());
  // Clearing while a page covers the consent removes both.
  gate().show_legal_overlay("third_party", "res://legal/third-party-sdks/index.html");
  // Weak handles are taken while both screens exist. After clear() the raw `consent` pointer must
  // not be followed, but the handles can still tell whether the objects are gone.
  const std::weak_ptr<void> consent_alive = consent->lifetime();
  const std::weak_ptr<void> page_alive = router->menu_overlay_host()->current()->lifetime();
  router->menu_overlay_host()->clear();
  h.frame();
  EXPECT_FALSE(router->menu_overlay_host()->is_open());
  EXPECT_TRUE(consent_alive.expired());
  EXPECT_TRUE(page_alive.expired());
  project_settings::erase(PlatformBootGate::TEST_MODE_SETTING);
}

TEST_F(PlatformBootGateTest, ACheckThatNeverAnswersTimesOutAndRetryStartsAgain) {
  // An ok answer that is neither ready nor restricted is no pass and no failure, so the gate goes
  // on waiting for an event.
  script.compliance = PlatformResult::ok("完成", Value{{"ready", false}, {"restricted", false}});
  boot();
  EXPECT_EQ(get_string(gate().platform_status(), "message"), PlatformBootGate::MSG_CHECKING);
  EXPECT_FALSE(get_bool(gate().platform_status(), "ready"));
  EXPECT_TRUE(gate().listening_to_compliance());
  h.advance(2.1);
  EXPECT_EQ(get_string(gate().platform_status(), "message"), PlatformBootGate::MSG_CHECKING);
  // Together with the 2.1 s above this makes 15.1 s. The wait is still on at 2.1 s and given up by
  // 15.1 s, so its limit lies between the two.
  h.advance(13.0);
  EXPECT_EQ(get_string(gate().platform_status(), "message"), PlatformBootGate::MSG_TIMED_OUT);
  EXPECT_TRUE(h.find_text("重试"));
  // A retry starts a new wait; the old one does nothing afterwards.
  const int64_t old_wait = gate().compliance_wait_id();
  ASSERT_TRUE(h.tap_text("重试"));
  EXPECT_GT(gate().compliance_wait_id(), old_wait);
  // One login at boot and one for the retry. The counter is reset by boot(), not by a retry, so a
  // retry goes through sign-in again and does not just repeat the check.
  EXPECT_EQ(logins, 2);
  // A late event still passes the gate.
  platform->compliance_status_changed.emit(Value{{"ready", true}, {"restricted", false}});
  h.frame();
  EXPECT_EQ(get_string(gate().platform_status(), "message"), PlatformBootGate::MSG_PASSED_LATER);
  EXPECT_TRUE(get_bool(gate().platform_status(), "ready"));
  // Longer than the 15.1 s that ended the first wait, so the retry's wait would have run out as
  // well. A timeout that fires after the pass must not overwrite it.
  h.advance(16.0);
  EXPECT_EQ(get_string(gate().platform_status(), "message"), PlatformBootGate::MSG_PASSED_LATER);
}

TEST_F(PlatformBootGateTest, ARestrictionDuringPlayLeavesTheGameGoingOnAndTheMenuShowsIt) {
  boot();
  ASSERT_TRUE(gate().can_enter_gameplay());
  // Goes straight to the hub, without the slot dialog, after the gate has passed at boot.
  router->enter_gameplay_home();
  ASSERT_EQ(route(), "world_hub");
  GameDataCenter* playing = router->game_data_center();
  playing->dispatch(Value{{"type", "mainline.consume_story"}});  // the rest waits for the waking story
  ASSERT_TRUE(
      get_bool(playing->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}),
               "success"));
  // A precondition for the check on the save count below: with no change waiting to be written, an
  // unchanged count would prove nothing.
  ASSERT_TRUE(session->is_dirty()) << "waits for the debounced save";
  const int64_t writes = session->save_generation();
  // Signed in without a wait: the gate still listens, since time limits come during play.
  platform->compliance_status_changed.emit(Value{
      {"ready", false}, {"restricted", true}, {"retriable", false}, {"last_message", "今日游戏时长已用完"}});
  h.frame();
  EXPECT_EQ(route(), "world_hub") << "the game goes on";
  EXPECT_EQ(router->game_data_center(), playing);
  EXPECT_EQ(session->save_generation(), writes) << "no save forced";
  EXPECT_FALSE(h.find_text("今日游戏时长已用完", true)) << "only the gate knows, until the menu shows it";
  // The gate takes in the restriction at once, while the hub is on show, so returning to the menu
  // needs no new event to know of it.
  EXPECT_TRUE(gate().state().compliance_restricted);
  EXPECT_FALSE(gate().gate_ready());
  router->navigate_to("main_menu", Value::object(), false);
  // Gives the menu time to settle after the navigation before its text and button are read.
  h.frames(30);
  ASSERT_EQ(route(), "main_menu");
  EXPECT_TRUE(h.find_text("今日游戏时长已用完"));
  EXPECT_TRUE(start_button()->disabled());
  EXPECT_FALSE(gate().can_enter_gameplay());
}

TEST_F(PlatformBootGateTest, EventsWhileSignedOutOrWithTheCheckOffChangeNothing) {
  // The cancelled login leaves the player signed out, so a later "ready" event has no signed-in
  // player to apply to.
  script.login = PlatformResult::fail("user_cancelled", "玩家取消");
  boot();
  const Value before = gate().platform_status();
  // Handed to the gate directly, not through the service's signal, so the result rests on the
  // gate's own conditions and not on whether it is listening.
  gate().apply_compliance_payload(Value{{"ready", true}, {"restricted", false}});
  // Compares the whole status, not just the message, so a change to Start or to the retry state
  // would show as well.
  EXPECT_EQ(gate().platform_status(), before);
  config["tap_compliance_enabled"] = false;
  // The first half left a failing login in the script. It is replaced here so that the second half
  // tests the switched-off check and not the signed-out case again.
  script.login = PlatformResult::ok("完成", Value{{"logged_in", true}, {"open_id", "a"}});
  boot();
  EXPECT_EQ(get_string(gate().platform_status(), "message"), PlatformBootGate::MSG_PASSED_AT_SIGN_IN);
  gate().apply_compliance_payload(Value{{"ready", false}, {"restricted", true}});
  // Even a restriction is ignored with the check switched off: signing in was enough to pass, and
  // that message stays.
  EXPECT_EQ(get_string(gate().platform_status(), "message"), PlatformBootGate::MSG_PASSED_AT_SIGN_IN);
}

}  // namespace
}  // namespace tv::ui::test

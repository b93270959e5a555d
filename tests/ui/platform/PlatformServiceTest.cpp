/*
 * Drives the platform service from configuration file to adapter and watches what it answers,
 * emits and remembers. The fixture writes a configuration, builds a service on it and records its
 * two signals, so a test can compare the answer of a call with the events and account changes it
 * caused. Desktop services work through the mock adapter, whose own log shows which events really
 * reached it. The usual order of calls is consent, initialisation, login, compliance, and several
 * tests leave out a step to see which refusal comes first.
 */
#include "ui/platform/PlatformService.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/platform/PlatformTestFolder.h"
#include "ui/platform/adapters/MockPlatformAdapter.h"
#include "ui/platform/adapters/TapAndroidPlatformAdapter.h"
#include "ui/platform/legal/LegalConsentService.h"

namespace tv {
namespace {

constexpr PlatformConfig::Runtime DESKTOP{false, true};
constexpr PlatformConfig::Runtime ANDROID_RELEASE{true, false};

// Just enough for a strict profile to be valid. The other legal links are left out because lacking
// HTTPS there only warns, so tests using this text get past config_missing and reach the later
// checks.
constexpr const char* STRICT = R"({
  "profile": "tap_production", "tap_client_id": "id", "tap_client_token": "token",
  "require_login_for_gameplay": true, "privacy_policy_url": "https://x.test/p"})";

// The signal handlers write into this fixture. Each service is a local of its test body and is
// destroyed before the fixture, so no handler outlives the vectors it fills.
struct PlatformServiceTest : ::testing::Test {
  PlatformTestFolder folder;
  std::vector<std::pair<std::string, Value>> events;
  std::vector<Value> accounts;

  // The signals are connected after construction, so anything the constructor emits is not
  // recorded. Each call writes the same platform.json, so a second service in one test replaces
  // the file of the first.
  std::unique_ptr<PlatformService> make(const std::string& config_text,
                                        PlatformConfig::Runtime runtime = DESKTOP) {
    auto service = std::make_unique<PlatformService>(runtime, folder.write("platform.json", config_text));
    service->platform_event.connect(
        [this](const std::string& name, const Value& payload) { events.emplace_back(name, payload); });
    service->account_changed.connect([this](const Value& account) { accounts.push_back(account); });
    return service;
  }
  // The callback fills a local by reference, so this works only with adapters that answer before
  // login() returns, as the mock does. A later answer would write to a variable that is gone, and
  // a missing one leaves a null value.
  static Value login(PlatformService& service) {
    Value answer;
    service.login(Value::array(), [&](const Value& r) { answer = r; });
    return answer;
  }
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& [name, payload] : events) names.push_back(name);
    return names;
  }
  // Reads the log kept by the mock, not the platform_event signal. The two differ: an event can be
  // emitted by the service without being sent on. Without a mock the result is an empty array, so
  // callers need no null check.
  static Value mock_events(PlatformService& service) {
    auto* mock = dynamic_cast<MockPlatformAdapter*>(service.adapter());
    return mock == nullptr ? Value::array() : mock->debug_state()["events"];
  }
};

// The whole start-up on a desktop dev build, in the order the game needs it. No consent is given
// at any point: with the gate dropped, initialisation goes ahead although is_privacy_accepted()
// stays false.
TEST_F(PlatformServiceTest, BootRoadRunsOnTheMock) {
  auto service = make(R"({"profile": "editor_dev", "cloud_save_enabled": true})");
  ASSERT_NE(dynamic_cast<MockPlatformAdapter*>(service->adapter()), nullptr);
  EXPECT_FALSE(service->should_show_privacy_gate()) << "desktop dev needs no gate";
  EXPECT_FALSE(service->should_require_login());
  EXPECT_FALSE(service->is_privacy_accepted());

  // Before initialisation events stay local.
  EXPECT_EQ(service->track_event("early")["message"], "平台事件已记录到本地");

  const Value init = service->initialize_after_privacy();
  ASSERT_TRUE(get_bool(init, "ok")) << init.dump();
  EXPECT_EQ(init["data"]["adapter"], "mock");
  EXPECT_TRUE(service->initialized());

  const Value before = service->get_current_account();
  EXPECT_TRUE(get_bool(before, "ok"));
  EXPECT_FALSE(get_bool(before["data"], "logged_in"));
  EXPECT_TRUE(accounts.empty()) << "a logged-out read is no change";

  const Value first = login(*service);
  ASSERT_TRUE(get_bool(first, "ok"));
  EXPECT_EQ(first["data"]["open_id"], MockPlatformAdapter::TEST_OPEN_ID);
  // A repeated login still runs through the adapter, as the log below shows, but account_changed
  // compares the open id and stays quiet when it is the same.
  login(*service);
  ASSERT_EQ(accounts.size(), 1u) << "the same open id twice is one change";
  EXPECT_EQ(service->account()["display_name"], "烬原测试客");

  const Value compliance = service->start_compliance(get_string(service->account(), "compliance_user_id"));
  EXPECT_TRUE(get_bool(compliance, "ok"));
  EXPECT_TRUE(get_bool(compliance["data"], "ready"));

  EXPECT_EQ(service->track_event("ad_funnel", Value{{"stage", "preload"}})["message"], "Mock 埋点已记录");
  const Value logged = mock_events(*service);
  std::vector<std::string> sent;
  for (const Value& e : logged) sent.push_back(get_string(e, "name"));
  // The "early" event is missing from this list, which proves that it was never sent on later. The
  // started and success pair appears twice because login ran twice, even though the account
  // changed once.
  EXPECT_EQ(sent, (std::vector<std::string>{"tap_sdk_init_success", "tap_login_started", "tap_login_success",
                                            "tap_login_started", "tap_login_success", "compliance_ready",
                                            "ad_funnel"}));
  // Index 2 is the first tap_login_success. Its properties say whether a union id exists, as a
  // flag.
  EXPECT_EQ(logged[2]["properties"]["has_union_id"], true);

  ASSERT_TRUE(get_bool(service->logout(), "ok"));
  ASSERT_EQ(accounts.size(), 2u);
  // Logging out is reported as a change to an empty account, so listeners need no separate signal
  // for it.
  EXPECT_TRUE(accounts.back().empty());
}

// An invalid strict configuration leaves the service without an adapter, and the calls tried here
// answer config_missing. The privacy gate is still shown, because it depends on the configuration
// and not on the adapter.
TEST_F(PlatformServiceTest, InvalidConfigurationAnswersConfigMissing) {
  auto service = make(R"({"profile": "production"})");
  EXPECT_EQ(service->adapter(), nullptr);
  const Value init = service->initialize_after_privacy();
  EXPECT_EQ(init["code"], "config_missing");
  EXPECT_FALSE(init["data"]["errors"].empty());
  EXPECT_NE(get_string(init, "message").find("RC/Production 缺少 tap_client_id"), std::string::npos);
  EXPECT_EQ(service->track_event("x")["code"], "config_missing");
  EXPECT_TRUE(events.empty()) << "no platform_event under an invalid configuration";
  EXPECT_EQ(login(*service)["code"], "config_missing");
  EXPECT_EQ(service->get_current_account()["code"], "config_missing");
  // The gates still answer from the configuration.
  EXPECT_TRUE(service->should_show_privacy_gate());
}

// A platform that is switched off is a success and not an error, so the start-up can go on.
// Callers must not take that ok for a running SDK: initialized() stays false and the mock behind
// it still refuses a login.
TEST_F(PlatformServiceTest, PlatformSwitchedOff) {
  auto service = make(R"({"platform_enabled": false})");
  const Value init = service->initialize_after_privacy();
  EXPECT_TRUE(get_bool(init, "ok"));
  EXPECT_EQ(init["message"], "平台能力已关闭");
  EXPECT_EQ(init["data"]["adapter"], "disabled");
  EXPECT_FALSE(service->initialized());
  EXPECT_EQ(service->track_event("x")["message"], "平台事件已记录到本地");
  EXPECT_EQ(login(*service)["code"], "not_initialized") << "the mock refuses before initialisation";
}

// The second row has cloud saves off and a simulated network error at once, and the network error
// wins. The last row answers ok without initialisation or login, so neither is a gate for the
// listing on the mock.
TEST_F(PlatformServiceTest, CloudCallsPassTheGatesInOrder) {
  struct Row {
    const char* name;
    const char* config;
    bool network_error;
    const char* code;
    const char* message;
  };
  const std::vector<Row> rows = {
      {"cloud off", "{}", false, "sdk_unavailable", "公开 Demo 首发暂未开放云存档"},
      {"network first", "{}", true, "network_error", "模拟网络连接错误"},
      {"invalid configuration", R"({"profile": "rc", "cloud_save_enabled": true})", false, "config_missing",
       ""},
      {"cloud on", R"({"cloud_save_enabled": true})", false, "ok", "读取云存档列表成功"},
  };
  for (const Row& row : rows) {
    auto service = make(row.config);
    service->simulate_network_error(row.network_error);
    Value answer;
    service->list_archives([&](const Value& r) { answer = r; });
    EXPECT_EQ(answer["code"], row.code) << row.name;
    // An empty message in a row means that only the code is compared.
    if (*row.message != '\0') {
      EXPECT_EQ(answer["message"], row.message) << row.name;
    }
    if (std::string(row.name) == "cloud off") {
      EXPECT_EQ(answer["data"]["cloud_save_enabled"], false);
    }
    // The last result is kept for refusals too, not just for calls that reached the adapter.
    EXPECT_EQ(service->last_result(), answer) << row.name;
  }
}

TEST_F(PlatformServiceTest, AndroidStrictProfileWithoutThePluginHasNoAdapter) {
  auto service = make(STRICT, ANDROID_RELEASE);
  // The factory is set after construction, so the service has to take it into account from then
  // on. It yields an adapter without a plugin, and the service then reports no adapter at all; it
  // does not fall back to the mock on a strict profile.
  service->set_android_adapter_factory([] { return std::make_unique<TapAndroidPlatformAdapter>(nullptr); });
  EXPECT_EQ(service->adapter(), nullptr);
  EXPECT_TRUE(service->should_show_privacy_gate());
  // Consent is asked for before the missing adapter is noticed. Only after accept_privacy() does
  // the same call answer sdk_unavailable.
  EXPECT_EQ(service->initialize_after_privacy()["code"], "privacy_required");
  ASSERT_TRUE(get_bool(service->accept_privacy(), "ok"));
  const Value init = service->initialize_after_privacy();
  EXPECT_EQ(init["code"], "sdk_unavailable");
  EXPECT_EQ(init["message"], "平台适配器不可用");
  EXPECT_EQ(service->start_compliance()["message"], "平台适配器不可用");
}

TEST_F(PlatformServiceTest, ConsentAcceptAndReject) {
  // Desktop dev would drop the privacy gate, so it is forced on here to make consent matter.
  auto service = make(R"({"mock_force_privacy_gate": true})");
  EXPECT_TRUE(service->should_show_privacy_gate());
  EXPECT_EQ(service->initialize_after_privacy()["message"], "同意隐私政策前不会初始化 TapSDK");
  ASSERT_TRUE(get_bool(service->accept_privacy(), "ok"));
  EXPECT_FALSE(service->should_show_privacy_gate());
  EXPECT_TRUE(service->is_privacy_accepted());
  const Value rejected = service->reject_privacy();
  EXPECT_EQ(rejected["code"], "privacy_required");
  EXPECT_EQ(rejected["message"], "不同意隐私政策时不会进入游戏");
  EXPECT_FALSE(service->is_privacy_accepted()) << "rejecting deletes the record";
  // Neither the refused initialisation nor the gate queries emit an event, so exactly these two
  // are left. The first one carries the version of the text that was accepted.
  EXPECT_EQ(event_names(), (std::vector<std::string>{"privacy_accepted", "privacy_rejected"}));
  EXPECT_EQ(events[0].second["version"], "2026-09-v1");
}

TEST_F(PlatformServiceTest, CommunityLinkRules) {
  auto service = make(R"({"rep_jump_url": ""})");
  EXPECT_EQ(service->open_rep_url("https://x.test/rep")["code"], "privacy_required")
      << "consent is checked before the link";
  ASSERT_TRUE(get_bool(service->accept_privacy(), "ok"));
  // Past this point consent and initialisation are settled, so the refusals below come from the
  // link itself.
  ASSERT_TRUE(get_bool(service->initialize_after_privacy(), "ok"));
  EXPECT_EQ(service->open_rep_url("")["code"], "invalid_argument");
  EXPECT_EQ(service->open_rep_url("http://x.test/rep")["code"], "invalid_argument")
      << "only https leaves the game";
  const Value opened = service->open_rep_url("https://x.test/rep");
  EXPECT_TRUE(get_bool(opened, "ok"));
  EXPECT_EQ(opened["data"]["via"], "mock");

  auto off = make(R"({"tap_rep_enabled": false})");
  // The link is one the first service opened without complaint, so the refusal can only come from
  // the switch.
  EXPECT_EQ(off->open_rep_url("https://x.test/rep")["message"], "当前配置未开启 REP");
}

// No initialisation and no login come first. With compliance off the answer is ready and
// unrestricted, so callers that wait for ready do not block the player.
TEST_F(PlatformServiceTest, ComplianceSwitchedOffNeedsNoAdapter) {
  auto service = make(R"({"tap_compliance_enabled": false})");
  const Value answer = service->start_compliance();
  EXPECT_TRUE(get_bool(answer, "ok"));
  EXPECT_EQ(answer["message"], "当前配置未开启实名防沉迷");
  EXPECT_EQ(answer["data"], (Value{{"ready", true}, {"restricted", false}}));
}

TEST_F(PlatformServiceTest, ScreensGetTheConfigurationWithoutCredentials) {
  auto service = make(R"({"tap_client_id": "id", "tap_client_token": "secret"})");
  // config() keeps the token, so whatever is handed to a screen has to come from public_config().
  EXPECT_EQ(service->config()["tap_client_token"], "secret");
  EXPECT_FALSE(has(service->public_config(), "tap_client_token"));
  EXPECT_FALSE(has(service->public_config(), "tap_client_id"));
}

}  // namespace
}  // namespace tv

/*
 * Tests the Android adapter against a scripted plugin, without a device. A call goes out as a
 * method name with JSON text, and the plugin answers either at once or with a pending request id,
 * whose result arrives later through a signal. Waiting requests move on only through
 * process_frame(), so the tests drive frames and a test clock by hand to reach answers and
 * timeouts. The recorded calls show what the adapter really sent, including that it sent nothing
 * when it should refuse by itself.
 */
#include "ui/platform/adapters/TapAndroidPlatformAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "ui/platform/adapters/TapPluginHost.h"

namespace tv {
namespace {

// A plugin whose answers are scripted per method; every call is recorded.
class FakePlugin : public TapPluginHost {
 public:
  // Keyed by method name. A method without an entry succeeds with empty data, so a test scripts
  // only the answers it cares about.
  std::map<std::string, Value> answers;
  std::vector<std::pair<std::string, Value>> calls;
  Value call(const std::string& method, const std::string& payload_json) override {
    // The parse result is used without a check, so the adapter must send valid JSON with each
    // call, even when it has nothing to say.
    calls.emplace_back(method, *parse_json(payload_json));
    const auto it = answers.find(method);
    return it == answers.end()
               ? Value{{"ok", true}, {"code", "ok"}, {"message", "ok"}, {"data", Value::object()}}
               : it->second;
  }
  bool called(const std::string& method) const {
    for (const auto& c : calls)
      if (c.first == method) return true;
    return false;
  }
};

// The spaces around the id are there for the trimming check in the initialisation test.
const Value CONFIG = Value{{"tap_client_id", " id "}, {"tap_client_token", "token"}};

// The order of the members matters. The adapter holds a pointer to the plugin, so the plugin is
// declared before it and destroyed after it; the clock is in place before both.
struct TapAdapterTest : ::testing::Test {
  TestClock clock;
  FakePlugin plugin;
  TapAndroidPlatformAdapter adapter{&plugin};

  // A failed assertion here ends only this helper and not the calling test, which would go on with
  // an adapter that is not initialised.
  void init(const Value& config = CONFIG) {
    adapter.setup(config);
    ASSERT_TRUE(get_bool(adapter.initialize(Value{{"privacy_consent_accepted", true}}), "ok"));
  }
  // Scripts an accepted but unfinished login. The adapter must then keep the callback until a
  // result with this id arrives or the time runs out.
  void pending_login(const std::string& id) {
    plugin.answers["login"] =
        Value{{"ok", true}, {"code", "ok"}, {"data", {{"pending", true}, {"request_id", id}}}};
  }
  // Frames of `ms` each until `done` is answered or `frames` ran out.
  int run_frames(const Value& answer, int frames, double ms) {
    for (int i = 0; i < frames; ++i) {
      // Looked at before each frame, so the return value is the number of frames that ran until
      // the answer was there. The answer is a reference that the login callback fills while the
      // loop runs.
      if (!answer.is_null()) return i;
      clock.advance(ms / 1000.0);
      adapter.process_frame();
    }
    return frames;
  }
};

TEST_F(TapAdapterTest, PendingLoginTimesOutAfterThirtySecondsOfFrames) {
  init();
  pending_login("req-1");
  Value answer;
  adapter.login(Value::array(), [&](const Value& r) { answer = r; });
  // An empty list of scopes is replaced by public_profile before the call goes out.
  EXPECT_EQ(plugin.calls.back().second["scopes"], Value::array({"public_profile"}));
  // A minute in the background between two frames counts as 100 ms.
  clock.advance(60.0);
  // The cap keeps a login from expiring while the player is away in the login window and no frames
  // run.
  adapter.process_frame();
  EXPECT_TRUE(answer.is_null());
  // 100 ms per frame: 299 more frames reach 30 s.
  run_frames(answer, 298, 100.0);
  // One capped frame and 298 more make 29.9 s, just short of the limit; the next frame brings it
  // to 30 s.
  EXPECT_TRUE(answer.is_null());
  run_frames(answer, 2, 100.0);
  ASSERT_FALSE(answer.is_null());
  EXPECT_EQ(answer["code"], "network_error");
  EXPECT_EQ(answer["message"], "TapTap 登录超时");
  EXPECT_EQ(answer["data"]["request_id"], "req-1");
  // The wait is removed together with the timeout answer, so the callback cannot be called again
  // for it.
  EXPECT_EQ(adapter.waiting_logins(), 0u);
}

TEST_F(TapAdapterTest, ShortLoginLimitIsRaisedToOneSecond) {
  Value config = CONFIG;
  // Taken as written, 0.2 s would run out after 4 frames of 50 ms. The 20 frames below show that
  // the floor of one second applies.
  config["tap_login_timeout_seconds"] = 0.2;
  init(config);
  pending_login("req-2");
  Value answer;
  adapter.login(Value::array(), [&](const Value& r) { answer = r; });
  EXPECT_EQ(run_frames(answer, 100, 50.0), 20) << "1000 ms at 50 ms a frame";
  EXPECT_EQ(answer["message"], "TapTap 登录超时");
}

TEST_F(TapAdapterTest, LoginResultArrivesThroughTheSignal) {
  init();
  pending_login("req-3");
  Value answer;
  adapter.login(Value::array({"user_info"}), [&](const Value& r) { answer = r; });
  // Unreadable signals and foreign ids are dropped or kept aside.
  plugin.tap_login_result.emit("not json");
  // A successful result with another id must not complete this login, although it is the only one
  // waiting.
  plugin.tap_login_result.emit(R"({"request_id": "other", "ok": true, "code": "ok"})");
  plugin.tap_login_result.emit(
      R"({"request_id": "req-3", "ok": true, "code": "ok", "message": "m",
          "data": {"openId": "o-1", "loggedIn": true, "unionId": "u-1", "name": "客"}})");
  run_frames(answer, 2, 16.0);
  ASSERT_TRUE(get_bool(answer, "ok")) << answer.dump();
  // The camelCase fields of the plugin become the account form used by the platform. The missing
  // avatar turns into a blank text, and the union id doubles as compliance id.
  EXPECT_EQ(answer["data"], (Value{{"logged_in", true},
                                   {"open_id", "o-1"},
                                   {"union_id", "u-1"},
                                   {"display_name", "客"},
                                   {"avatar_url", ""},
                                   {"compliance_user_id", "u-1"}}));
  // A successful login also names the user to the analytics, which makes this the last call
  // recorded.
  EXPECT_EQ(plugin.calls.back().first, "setAnalyticsUser");
  EXPECT_EQ(plugin.calls.back().second["openId"], "o-1");
  // A second wait on the same id while one runs is refused.
  pending_login("dup");
  Value first, second;
  adapter.login(Value::array(), [&](const Value& r) { first = r; });
  // Waits are keyed by request id. A second one under the same id would take over the callback of
  // the first, so it is refused at once and the first keeps waiting.
  adapter.login(Value::array(), [&](const Value& r) { second = r; });
  EXPECT_EQ(second["message"], "Tap 登录请求重复");
  EXPECT_TRUE(first.is_null());
}

TEST_F(TapAdapterTest, PluginAnswersBecomePlatformResults) {
  struct Row {
    const char* name;
    Value answer;
    const char* code;
    const char* message;
  };
  // A dictionary without "ok" and "code" counts as a success and becomes the data of the result,
  // as the check on x below shows. Text is parsed and taken only if it holds an object: "true" is
  // valid JSON but still unreadable as an answer.
  const std::vector<Row> rows = {
      {"full result", Value{{"ok", false}, {"code", "network_error"}, {"message", "断网"}}, "network_error",
       "断网"},
      {"plain dictionary", Value{{"message", "好了"}, {"x", 1}}, "ok", "好了"},
      {"dictionary without message", Value{{"x", 1}}, "ok", "Tap 调用完成"},
      {"JSON object text", Value(R"({"ok": true, "code": "ok", "message": "文本"})"), "ok", "文本"},
      {"JSON truth text", Value("true"), "unknown_error", "Tap 插件返回值不可解析"},
      {"a number", Value(3), "unknown_error", "Tap 插件返回值不可解析"},
  };
  for (const Row& row : rows) {
    const Value result = TapAndroidPlatformAdapter::to_result(row.answer);
    EXPECT_EQ(result["code"], row.code) << row.name;
    EXPECT_EQ(result["message"], row.message) << row.name;
  }
  // The unreadable answer is kept under raw, so it can still be looked up.
  EXPECT_EQ(TapAndroidPlatformAdapter::to_result(Value("true"))["data"]["raw"], "true");
  EXPECT_EQ(TapAndroidPlatformAdapter::to_result(Value{{"message", "好了"}, {"x", 1}})["data"]["x"], 1);
}

TEST_F(TapAdapterTest, InitialisationRules) {
  adapter.setup(CONFIG);
  EXPECT_EQ(adapter.initialize(Value::object())["code"], "privacy_required");
  EXPECT_EQ(adapter.get_current_account()["code"], "not_initialized");
  // Both refusals above come from the adapter itself. Without consent the plugin must not hear of
  // anything.
  EXPECT_TRUE(plugin.calls.empty()) << "nothing reaches the plugin before initialisation";
  ASSERT_TRUE(get_bool(adapter.initialize(Value{{"privacy_consent_accepted", true}}), "ok"));
  EXPECT_EQ(plugin.calls[0].second["clientId"], "id") << "trimmed";
  EXPECT_EQ(plugin.calls[0].second["region"], "CN");
  EXPECT_EQ(adapter.initialize(Value{{"privacy_consent_accepted", true}})["message"], "TapSDK 已初始化");
  // Repeating the initialisation is harmless: the count stays at one because the adapter answers
  // from its own state.
  EXPECT_EQ(plugin.calls.size(), 1u);

  FakePlugin other;
  TapAndroidPlatformAdapter blank{&other};
  // The token is a single space, which counts as missing after trimming, so this adapter refuses
  // although the id is set.
  blank.setup(Value{{"tap_client_id", "id"}, {"tap_client_token", " "}});
  EXPECT_EQ(blank.initialize(Value{{"privacy_consent_accepted", true}})["message"],
            "未配置 Tap Client ID / Token");
  TapAndroidPlatformAdapter none{nullptr};
  EXPECT_FALSE(none.is_available());
  EXPECT_EQ(none.initialize(Value{{"privacy_consent_accepted", true}})["code"], "sdk_unavailable");
}

TEST_F(TapAdapterTest, ComplianceIdentifierFallsBackAlongTheAccount) {
  init();
  // The plugin answers with a bare account here and not with a full result. Reading it once is
  // enough for the adapter to remember the union id for compliance.
  plugin.answers["getCurrentAccount"] = Value{{"loggedIn", true}, {"openId", "o"}, {"unionId", "u"}};
  ASSERT_TRUE(get_bool(adapter.get_current_account(), "ok"));
  adapter.start_compliance("");
  EXPECT_EQ(plugin.calls.back().second["userIdentifier"], "u");

  FakePlugin bare;
  TapAndroidPlatformAdapter fresh{&bare};
  fresh.setup(CONFIG);
  fresh.initialize(Value{{"privacy_consent_accepted", true}});
  bare.answers["getCurrentAccount"] = Value{{"ok", false}, {"code", "not_logged_in"}, {"message", "no"}};
  // With no identifier passed and no account to be had, the check is refused instead of being
  // started with a blank id.
  EXPECT_EQ(fresh.start_compliance("")["message"], "TapTap 账号缺少实名标识");
}

TEST_F(TapAdapterTest, CloudCallsWaitForTheirResultsByRequestId) {
  init();
  plugin.answers["listArchives"] =
      Value{{"ok", true}, {"code", "ok"}, {"data", {{"pending", true}, {"request_id", "c1"}}}};
  Value listed;
  adapter.list_archives([&](const Value& r) { listed = r; });
  // The result comes before any frame has run, so it has to be held until the listing can be
  // answered.
  plugin.tap_cloud_result.emit(R"({"request_id": "c1", "ok": true, "code": "ok", "data": {"archives": []}})");
  adapter.process_frame();
  ASSERT_TRUE(get_bool(listed, "ok"));
  EXPECT_TRUE(listed["data"]["archives"].is_array());

  plugin.answers["deleteArchive"] =
      Value{{"ok", true}, {"code", "ok"}, {"data", {{"pending", true}, {"request_id", "c2"}}}};
  Value deleted;
  adapter.delete_archive("u", [&](const Value& r) { deleted = r; });
  // The clock stands still here, yet each frame counts as 16 ms. After 1874 frames that makes
  // 29,984 ms, just short of 30 s, and the next one reaches it exactly.
  for (int i = 0; i < 1874 && deleted.is_null(); ++i) adapter.process_frame();
  EXPECT_TRUE(deleted.is_null());
  adapter.process_frame();
  EXPECT_EQ(deleted["message"], "Tap 云存档请求超时") << "1875 frames of 16 ms";
}

}  // namespace
}  // namespace tv

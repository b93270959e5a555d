/*
 * Turns platform calls into named plugin calls with a JSON payload and brings the answers into one
 * result shape. setup() comes first, since it supplies the configuration and connects the plugin's
 * signals; initialize() must then succeed before login, account, compliance, analytics or cloud
 * calls go through. An answer marked pending leaves its callback in a wait under the request id.
 * The signal handlers only store what arrives, and process_frame() matches stored results to
 * waits, applies the time limits and runs the callbacks. Without regular calls to it, a pending
 * request never finishes.
 */
#include "ui/platform/adapters/TapAndroidPlatformAdapter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Text.h"
#include "ui/platform/NativePlugins.h"
#include "ui/platform/PlatformConfig.h"
#include "ui/platform/PlatformResult.h"
#include "ui/platform/adapters/TapPluginHost.h"

namespace tv {

namespace {

constexpr const char* NOT_INITIALIZED_MESSAGE = "平台服务尚未初始化";
constexpr const char* PLUGIN_MISSING = "Android Tap 插件不可用";

Value not_initialized() {
  return PlatformResult::fail(PlatformResult::NOT_INITIALIZED, NOT_INITIALIZED_MESSAGE);
}

// Both flags are needed: a failure that also says pending is handed to the caller at once instead
// of being waited for.
bool is_pending(const Value& result) {
  return get_bool(result, "ok") && get_bool(dict_ref(result, "data"), "pending");
}

std::string pending_id(const Value& result) {
  // The id is turned into text the same way as in parse_signal(), so the key of a wait and the key
  // of its result agree.
  return PlatformConfig::text_of(value_ref(dict_ref(result, "data"), "request_id"));
}

// A signal's JSON object with a non-empty request id, or null.
Value parse_signal(const std::string& text, std::string& request_id) {
  auto parsed = parse_json(text);
  if (!parsed || !parsed->is_object()) return nullptr;
  request_id = PlatformConfig::text_of(value_ref(*parsed, "request_id"));
  return std::move(*parsed);
}

// The order of the keys is their priority. The pointer leads into `raw`, so it may be used only
// while `raw` lives.
const Value* first_of(const Value& raw, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (const Value* v = find(raw, key)) return v;
  return nullptr;
}

TapPluginHost* lookup_plugin() {
  // Away from Android there is no plugin to find, so the adapter has one there only if a host was
  // handed to the constructor.
  if (!PlatformConfig::Runtime::current().android) return nullptr;
  if (TapPluginHost* host = NativePlugins::tap_plugin(TapAndroidPlatformAdapter::PLUGIN_NAME)) return host;
  return NativePlugins::tap_plugin(TapAndroidPlatformAdapter::PLUGIN_FALLBACK_NAME);
}

}  // namespace

TapAndroidPlatformAdapter::TapAndroidPlatformAdapter(TapPluginHost* host)
    : plugin_(host != nullptr ? host : lookup_plugin()) {}

TapAndroidPlatformAdapter::~TapAndroidPlatformAdapter() { end_lifetime(); }

void TapAndroidPlatformAdapter::setup(const Value& config) {
  config_ = config.is_object() ? config : Value::object();
  // The configuration is replaced on every call but the signals are connected once. A second
  // connection would run each handler twice, and one compliance event would be emitted two times.
  if (plugin_ == nullptr || connected_) return;
  connected_ = true;
  // The handlers hold `this`, so the connections must not outlive the adapter.
  plugin_->tap_login_result.connect(this, [this](const std::string& text) { on_login_result(text); });
  plugin_->tap_cloud_result.connect(this, [this](const std::string& text) { on_cloud_result(text); });
  plugin_->tap_compliance_event.connect(this, [this](const std::string& text) { on_compliance_event(text); });
}

// ============================================================================
// Answers of the plugin
// ============================================================================

Value TapAndroidPlatformAdapter::to_result(const Value& answer) {
  if (answer.is_object()) {
    // An object with both "ok" and "code" is already a result and passes unchanged. An object
    // lacking either is taken as plain data: {"open_id": "a"} becomes an ok result with that
    // object as its data.
    if (has(answer, "ok") && has(answer, "code")) return answer;
    const std::string message = get_string(answer, "message", "Tap 调用完成");
    return PlatformResult::ok(message, answer);
  }
  if (answer.is_string()) {
    // Text is accepted only if it parses to a JSON object, which is returned as it stands. Other
    // text, and any other kind of value, ends in the failure below, which carries the raw answer
    // for diagnosis.
    if (auto parsed = parse_json(answer.get<std::string>()); parsed && parsed->is_object()) return *parsed;
  }
  return PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, "Tap 插件返回值不可解析",
                              Value{{"raw", PlatformConfig::text_of(answer)}});
}

Value TapAndroidPlatformAdapter::invoke(const std::string& method, const Value& payload) {
  // A missing plugin becomes an ordinary failure here, so callers of invoke() need no null check
  // of their own.
  if (plugin_ == nullptr) return PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, PLUGIN_MISSING);
  return to_result(plugin_->call(method, compact_json(payload)));
}

Value TapAndroidPlatformAdapter::normalize_account(const Value& raw) {
  // A field under none of its names becomes empty text, so the normalised account has every key
  // whatever the plugin sent.
  auto text = [&](std::initializer_list<const char*> keys) {
    const Value* v = first_of(raw, keys);
    return v == nullptr ? std::string() : PlatformConfig::text_of(*v);
  };
  // The login flag is never inferred from the ids. {"openId": "a", "unionId": "u"} gives logged_in
  // false, open_id "a" and compliance_user_id "u"; without unionId the last would be "a".
  const Value* logged_in = first_of(raw, {"logged_in", "loggedIn"});
  return Value{
      {"logged_in", logged_in != nullptr && as_bool(*logged_in)},
      {"open_id", text({"open_id", "openId"})},
      {"union_id", text({"union_id", "unionId"})},
      {"display_name", text({"display_name", "name"})},
      {"avatar_url", text({"avatar_url", "avatar"})},
      {"compliance_user_id", text({"compliance_user_id", "complianceUserIdentifier", "unionId", "openId"})}};
}

// ============================================================================
// Initialisation and consent
// ============================================================================

bool TapAndroidPlatformAdapter::has_native_privacy_consent() {
  // A plugin that is absent or cannot be asked counts as no consent.
  if (plugin_ == nullptr || !plugin_->offers_privacy_consent_query()) return false;
  return as_bool(plugin_->privacy_consent_accepted());
}

Value TapAndroidPlatformAdapter::initialize(const Value& options) {
  // Consent is tested before anything else, so without it neither the plugin nor the credentials
  // are touched.
  if (!get_bool(options, "privacy_consent_accepted"))
    return PlatformResult::fail(PlatformResult::PRIVACY_REQUIRED, "同意隐私政策前不会初始化 TapSDK");
  if (plugin_ == nullptr) return PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, PLUGIN_MISSING);
  // A repeated call answers ok without calling the plugin again. Credentials changed by a later
  // setup() are therefore not sent once initialisation has succeeded.
  if (initialized_) return PlatformResult::ok("TapSDK 已初始化", Value{{"adapter", "tap_android"}});
  // Both values are trimmed, so one made only of spaces counts as missing and the plugin is not
  // called.
  const std::string client_id = trim(PlatformConfig::text_of(value_ref(config_, "tap_client_id")));
  const std::string client_token = trim(PlatformConfig::text_of(value_ref(config_, "tap_client_token")));
  if (client_id.empty() || client_token.empty())
    return PlatformResult::fail(PlatformResult::CONFIG_MISSING, "未配置 Tap Client ID / Token");
  const Value& region = value_ref(config_, "tap_region");
  const Value result =
      invoke("initialize", Value{{"clientId", client_id},
                                 {"clientToken", client_token},
                                 {"region", region.is_null() ? "CN" : PlatformConfig::text_of(region)},
                                 {"enableLog", get_bool(config_, "sdk_log_enabled")},
                                 {"privacyConsentAccepted", true}});
  // The flag is set only on success, so a failed attempt can be repeated and the other operations
  // stay closed until one succeeds.
  if (get_bool(result, "ok")) initialized_ = true;
  return result;
}

// ============================================================================
// Login and its wait
// ============================================================================

int64_t TapAndroidPlatformAdapter::login_limit_ms() const {
  const Value& seconds = value_ref(config_, "tap_login_timeout_seconds");
  // A missing or non-numeric setting takes the default, and the result is never below one second:
  // 0.25 gives 250 and is raised to 1000, while 30 gives 30000.
  const double limit = is_number(seconds) ? as_float(seconds) : DEFAULT_LOGIN_TIMEOUT_SECONDS;
  return std::max<int64_t>(1000, static_cast<int64_t>(limit * 1000.0));
}

void TapAndroidPlatformAdapter::login(const Value& scopes, Done done) {
  if (!initialized_) {
    if (done) done(not_initialized());
    return;
  }
  // Results nobody waits for are leftovers, such as an answer that came after its timeout. They
  // are dropped only when no login is waiting, or another login's answer could be lost, and before
  // the call, as the plugin may signal the new result during it.
  if (login_waits_.empty()) login_results_.clear();
  // A value that is not an array, or an empty one, asks for the public profile alone.
  const Value list = scopes.is_array() && !scopes.empty() ? scopes : Value::array({"public_profile"});
  const Value answer = invoke("login", Value{{"scopes", list}});
  if (is_pending(answer)) {
    // Immediate and pending logins both end in finish_login(), so the account is recorded the same
    // way on either path.
    wait_login(pending_id(answer), [this, done](const Value& result) { finish_login(result, done); });
    return;
  }
  finish_login(answer, done);
}

void TapAndroidPlatformAdapter::finish_login(const Value& result, const Done& done) {
  // A failed login is passed on unchanged and leaves the remembered account alone.
  if (!get_bool(result, "ok")) {
    if (done) done(result);
    return;
  }
  last_account_ = normalize_account(dict_ref(result, "data"));
  // The analytics user is bound before the caller hears of the login, so events sent from `done`
  // come after it. The answer to this call is ignored: a failure here does not fail the login.
  invoke("setAnalyticsUser", Value{{"openId", get_string(last_account_, "open_id")}});
  Value answer = result;
  // The plugin's own account fields are replaced by the normalised ones, so callers see one set of
  // keys whichever spelling the plugin used.
  answer["data"] = last_account_;
  if (done) done(answer);
}

void TapAndroidPlatformAdapter::wait_login(const std::string& request_id, Done done) {
  // Without an id no signal could ever be matched to this wait, so it fails at once instead of
  // running to the time limit. `done` is called unchecked here and must be set; login() passes its
  // own lambda.
  if (request_id.empty()) {
    done(PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, "Tap 登录请求缺少 request_id"));
    return;
  }
  // A second wait under the same id would replace the first and its callback would never run, so
  // the newcomer is refused instead.
  if (login_waits_.count(request_id) > 0) {
    done(PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, "Tap 登录请求重复"));
    return;
  }
  // The clock reading is the starting point for the first frame's difference; with 0 there, that
  // frame would measure from the clock's origin.
  login_waits_[request_id] = Wait{std::move(done), 0, Clock::ticks_msec()};
}

void TapAndroidPlatformAdapter::on_login_result(const std::string& text) {
  std::string id;
  Value result = parse_signal(text, id);
  // The result is stored without looking for a wait, because the signal may arrive before
  // wait_login() has registered one. A result without an id cannot be matched and is dropped.
  if (!result.is_null() && !id.empty()) login_results_[id] = std::move(result);
}

void TapAndroidPlatformAdapter::on_cloud_result(const std::string& text) {
  std::string id;
  Value result = parse_signal(text, id);
  if (!result.is_null() && !id.empty()) cloud_results_[id] = std::move(result);
}

void TapAndroidPlatformAdapter::on_compliance_event(const std::string& text) {
  auto parsed = parse_json(text);
  // Compliance events carry no request to match, so they are remembered and emitted at once,
  // inside the plugin's signal. Text that is not a JSON object is ignored.
  if (!parsed || !parsed->is_object()) return;
  last_compliance_ = *parsed;
  compliance_status_changed.emit(last_compliance_);
}

void TapAndroidPlatformAdapter::process_frame() {
  // Answers are collected first and handed out after the walk: a `done` may
  // start the next wait.
  std::vector<std::pair<Done, Value>> finished;
  const uint64_t now = Clock::ticks_msec();
  for (auto it = login_waits_.begin(); it != login_waits_.end();) {
    Wait& wait = it->second;
    // The result is looked up before the time is counted, so an answer that arrives just as the
    // limit runs out still wins.
    if (auto result = login_results_.find(it->first); result != login_results_.end()) {
      finished.emplace_back(std::move(wait.done), std::move(result->second));
      login_results_.erase(result);
      it = login_waits_.erase(it);
      continue;
    }
    // Time is added in capped steps: a long gap between two frames, as when the app was in the
    // background, adds no more than the cap. A clock that went backwards adds 0. The login limit
    // thus measures time with frames running, not wall time.
    const int64_t delta = now >= wait.last_tick_ms ? static_cast<int64_t>(now - wait.last_tick_ms) : 0;
    wait.elapsed_ms += std::clamp<int64_t>(delta, 0, LOGIN_WAIT_FRAME_DELTA_CAP_MSEC);
    wait.last_tick_ms = now;
    if (wait.elapsed_ms >= login_limit_ms()) {
      // The callback and the id are taken out of the entry before it is erased, since `wait` and
      // `it` are no longer valid afterwards.
      finished.emplace_back(std::move(wait.done),
                            PlatformResult::fail(PlatformResult::NETWORK_ERROR, "TapTap 登录超时",
                                                 Value{{"request_id", it->first}}));
      login_results_.erase(it->first);
      it = login_waits_.erase(it);
      continue;
    }
    ++it;
  }
  for (auto it = cloud_waits_.begin(); it != cloud_waits_.end();) {
    Wait& wait = it->second;
    if (auto result = cloud_results_.find(it->first); result != cloud_results_.end()) {
      finished.emplace_back(std::move(wait.done), std::move(result->second));
      cloud_results_.erase(result);
      it = cloud_waits_.erase(it);
      continue;
    }
    // Cloud waits count frames, not the clock: each call adds a fixed step, so the real length of
    // the limit follows the frame rate.
    wait.elapsed_ms += CLOUD_WAIT_FRAME_MSEC;
    if (wait.elapsed_ms >= CLOUD_WAIT_LIMIT_MSEC) {
      finished.emplace_back(std::move(wait.done),
                            PlatformResult::fail(PlatformResult::NETWORK_ERROR, "Tap 云存档请求超时"));
      it = cloud_waits_.erase(it);
      continue;
    }
    ++it;
  }
  for (auto& [done, result] : finished)
    if (done) done(result);
}

// ============================================================================
// Account, compliance, community link, analytics
// ============================================================================

Value TapAndroidPlatformAdapter::get_current_account() {
  if (!initialized_) return not_initialized();
  Value result = invoke("getCurrentAccount");
  if (!get_bool(result, "ok")) return result;
  // The remembered account changes only on a successful read; after a failure, compliance still
  // works from the previous one.
  last_account_ = normalize_account(dict_ref(result, "data"));
  result["data"] = last_account_;
  return result;
}

Value TapAndroidPlatformAdapter::logout() {
  if (!initialized_) return not_initialized();
  const Value result = invoke("logout");
  // The account and the analytics user are dropped only once the plugin confirms the logout. If it
  // fails, the player still counts as logged in.
  if (get_bool(result, "ok")) {
    last_account_ = Value::object();
    invoke("clearAnalyticsUser");
  }
  return result;
}

Value TapAndroidPlatformAdapter::account_for_compliance() {
  // The remembered account spares a plugin call. It is empty before the first login and after a
  // logout, and then the plugin is asked; a failed read gives an empty object, which
  // start_compliance() answers as not logged in.
  if (!last_account_.empty()) return last_account_;
  const Value read = get_current_account();
  return get_bool(read, "ok") ? get_dict(read, "data") : Value::object();
}

Value TapAndroidPlatformAdapter::start_compliance(const std::string& user_identifier) {
  if (!initialized_) return not_initialized();
  std::string identifier = trim(user_identifier);
  if (identifier.empty()) {
    const Value account = account_for_compliance();
    // The first non-blank id is used. An account with a blank compliance_user_id and union_id "u"
    // is checked as "u", and open_id is tried only if both are blank.
    for (const char* key : {"compliance_user_id", "union_id", "open_id"}) {
      identifier = trim(get_string(account, key));
      if (!identifier.empty()) break;
    }
  }
  if (identifier.empty())
    return PlatformResult::fail(PlatformResult::NOT_LOGGED_IN, "TapTap 账号缺少实名标识");
  const Value result = invoke("startCompliance", Value{{"userIdentifier", identifier}});
  // Only a successful answer replaces the remembered status, so a failed call does not wipe the
  // last known one.
  if (get_bool(result, "ok")) last_compliance_ = get_dict(result, "data");
  return result;
}

Value TapAndroidPlatformAdapter::get_compliance_status() {
  if (!initialized_) return not_initialized();
  const Value result = invoke("getComplianceStatus");
  if (get_bool(result, "ok")) last_compliance_ = get_dict(result, "data");
  return result;
}

Value TapAndroidPlatformAdapter::open_rep_url(const std::string& url) {
  if (!initialized_) return not_initialized();
  // Trimming only serves the test for a blank link; the plugin receives the link exactly as given.
  if (trim(url).empty()) return PlatformResult::fail(PlatformResult::INVALID_ARGUMENT, "未配置 REP 跳转链接");
  return invoke("openRepUrl", Value{{"url", url}});
}

Value TapAndroidPlatformAdapter::set_analytics_user(const std::string& open_id) {
  if (!initialized_) return not_initialized();
  return invoke("setAnalyticsUser", Value{{"openId", open_id}});
}

Value TapAndroidPlatformAdapter::clear_analytics_user() {
  if (!initialized_) return not_initialized();
  return invoke("clearAnalyticsUser");
}

Value TapAndroidPlatformAdapter::track_event(const std::string& name, const Value& properties) {
  // Initialisation requires consent, so refusing here also means that no event reaches the plugin
  // before consent was given.
  if (!initialized_) return not_initialized();
  return invoke("trackEvent",
                Value{{"name", name}, {"properties", properties.is_object() ? properties : Value::object()}});
}

// ============================================================================
// Cloud archives
// ============================================================================

void TapAndroidPlatformAdapter::cloud_call(const std::string& method, const Value& payload, Done done) {
  if (!initialized_) {
    if (done) done(not_initialized());
    return;
  }
  const Value answer = invoke(method, payload);
  // Immediate answers, failures included, go to the caller within this call, so `done` may run
  // before the cloud method returns.
  if (!is_pending(answer)) {
    if (done) done(answer);
    return;
  }
  const std::string id = pending_id(answer);
  if (id.empty()) {
    if (done) done(PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, "云存档请求缺少 request_id"));
    return;
  }
  // The last tick stays 0 because cloud waits do not read the clock. `done` may be empty;
  // process_frame() checks it before calling.
  cloud_waits_[id] = Wait{std::move(done), 0, 0};
}

void TapAndroidPlatformAdapter::create_archive(const Value& metadata, const Value& data, Done done) {
  cloud_call("createArchive", Value{{"metadata", metadata}, {"data", data}}, std::move(done));
}

void TapAndroidPlatformAdapter::list_archives(Done done) {
  cloud_call("listArchives", Value::object(), std::move(done));
}

void TapAndroidPlatformAdapter::download_archive(const std::string& uuid, const std::string& file_id,
                                                 Done done) {
  // The plugin expects "fileId" here, although this adapter's own parameter is spelled file_id; a
  // changed key would no longer reach it under the expected name.
  cloud_call("downloadArchive", Value{{"uuid", uuid}, {"fileId", file_id}}, std::move(done));
}

void TapAndroidPlatformAdapter::update_archive(const std::string& uuid, const Value& metadata,
                                               const Value& data, Done done) {
  cloud_call("updateArchive", Value{{"uuid", uuid}, {"metadata", metadata}, {"data", data}}, std::move(done));
}

void TapAndroidPlatformAdapter::delete_archive(const std::string& uuid, Done done) {
  // Like the other cloud calls, the plugin's result reaches the caller without any reshaping of
  // its data, unlike a login.
  cloud_call("deleteArchive", Value{{"uuid", uuid}}, std::move(done));
}

}  // namespace tv

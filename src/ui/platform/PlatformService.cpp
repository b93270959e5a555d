/*
 * Stands between the game and one platform adapter, and decides for each request whether it may
 * reach that adapter. A reload reads the configuration and builds the adapter from it;
 * initialize_after_privacy then starts the adapter once consent allows it, and login runs that
 * step itself when needed. Most operations check the configuration and their own feature flag
 * first, answer refusals themselves and keep the final answer in last_result_. Account changes go
 * out through signals, and events go to local listeners even before the adapter has started.
 */
#include "ui/platform/PlatformService.h"

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/platform/PlatformResult.h"
#include "ui/platform/SaveBindingHashHolder.h"
#include "ui/platform/adapters/MockPlatformAdapter.h"
#include "ui/platform/adapters/TapAndroidPlatformAdapter.h"
#include "ui/platform/legal/LegalConsentService.h"

namespace tv {

namespace {

constexpr const char* NETWORK_MESSAGE = "模拟网络连接错误";
constexpr const char* NO_ADAPTER_MESSAGE = "平台适配器不可用";
constexpr const char* CLOUD_OFF_MESSAGE = "公开 Demo 首发暂未开放云存档";
constexpr const char* CLOUD_MISSING_MESSAGE = "云存储服务不可用";

Value network_failure() { return PlatformResult::fail(PlatformResult::NETWORK_ERROR, NETWORK_MESSAGE); }

Value no_adapter() { return PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, NO_ADAPTER_MESSAGE); }

// Only the login state and open_id make an identity. A refreshed account with the same open_id but
// another union_id doesn't count as a change.
bool identity_changed(const Value& before, const Value& after) {
  return get_bool(before, "logged_in") != get_bool(after, "logged_in") ||
         get_string(before, "open_id") != get_string(after, "open_id");
}

}  // namespace

// Reads the service's configuration at each call, so a reload shows up here without a new link.
std::string PlatformService::SessionLink::gameplay_build_profile() const {
  return PlatformConfig::text_of(value_ref(service_.config(), "gameplay_build_profile"));
}

// Loads the configuration and picks the adapter at once, so the gate questions can be asked right
// after construction. The adapter may still be null if the configuration is invalid or a strict
// Android build has no usable back-end.
PlatformService::PlatformService(PlatformConfig::Runtime runtime, std::string config_path)
    : Node(NODE_NAME), runtime_(runtime), config_path_(std::move(config_path)) {
  reload_config();
}

PlatformService::~PlatformService() {
  // The adapter's callbacks point back here; it goes first.
  adapter_.reset();
}

// Gives null for a null root, for no match, and for a node that has the name but another type.
PlatformService* PlatformService::find_under(const Node* root) {
  return root == nullptr ? nullptr : dynamic_cast<PlatformService*>(root->find_child(NODE_NAME, false));
}

// The factory is stored before the reload because make_adapter reads it there. The reload also
// drops the current adapter and clears initialized_, so the platform must be initialised again
// afterwards.
void PlatformService::set_android_adapter_factory(AdapterFactory factory) {
  android_factory_ = std::move(factory);
  reload_config();
}

void PlatformService::_process(double /*delta*/) {
  if (adapter_ != nullptr) adapter_->process_frame();
}

// ============================================================================
// Configuration, adapter and gates
// ============================================================================

std::unique_ptr<PlatformAdapter> PlatformService::make_adapter() {
  // Without a valid configuration there is no adapter at all, not even the mock.
  if (!config_valid()) return nullptr;
  if (runtime_.android) {
    std::unique_ptr<PlatformAdapter> tap =
        android_factory_ ? android_factory_() : std::make_unique<TapAndroidPlatformAdapter>();
    if (tap != nullptr) {
      // The adapter gets its configuration before it is asked whether it can work on this device.
      tap->setup(config_);
      if (tap->is_available()) {
        // Passes the adapter's own compliance reports on, so listeners can stay connected to the
        // service while adapters are replaced by a reload.
        tap->compliance_status_changed.connect(
            this, [this](const Value& payload) { compliance_status_changed.emit(payload); });
        return tap;
      }
    }
    // A strict Android build must not fall back to the mock, which would answer with a simulated
    // platform. It gets null, and callers receive SDK_UNAVAILABLE. Other Android profiles go on to
    // the mock, as does desktop.
    if (PlatformConfig::is_strict_profile(config_)) return nullptr;
  }
  auto mock = std::make_unique<MockPlatformAdapter>();
  mock->setup(config_);
  // Handed over as a function, so the hash is looked up when the mock asks for it; the dialog need
  // not exist yet.
  mock->set_binding_hash_source([this] { return binding_dialog_hash(); });
  return mock;
}

std::string PlatformService::binding_dialog_hash() const {
  // Climbs to the topmost node first, because the dialog may sit in another branch of the tree.
  // With no such node the answer is an empty string.
  const Node* top = this;
  while (top->get_parent() != nullptr) top = top->get_parent();
  const auto* dialog =
      dynamic_cast<const SaveBindingHashHolder*>(top->find_child(SaveBindingHashHolder::NODE_NAME, true));
  return dialog != nullptr ? dialog->openid_hash() : std::string();
}

// The configuration comes first because make_adapter reads it. The old adapter is destroyed before
// its successor is built, so the two never exist together, and initialized_ is cleared because the
// new one hasn't been started.
void PlatformService::reload_config() {
  config_ = PlatformConfig::load_config(config_path_, runtime_);
  initialized_ = false;
  adapter_.reset();
  adapter_ = make_adapter();
  // If the native side already holds consent but the local record lacks it, the record is written
  // here so that the player isn't asked twice. A failed write is only logged: the reload still
  // completes, and the gate goes by the local record.
  if (runtime_.android && adapter_ != nullptr && adapter_->has_native_privacy_consent() &&
      !LegalConsentService::has_accepted(config_)) {
    const Value written = LegalConsentService::accept(config_);
    if (!get_bool(written, "ok")) {
      const std::string message = get_string(written, "message");
      log::error(fmt("原生隐私授权状态同步失败：%s", message.empty() ? "未知错误" : message));
    }
  }
}

// Reads the verdict stored by load_config; nothing is validated again here.
bool PlatformService::config_valid() const { return get_bool(config_, "config_valid"); }

bool PlatformService::consent_required() const {
  return get_bool(config_, "platform_enabled") && get_bool(config_, "privacy_gate_enabled");
}

// Where no consent is required the gate stays hidden, even if none was ever recorded.
bool PlatformService::should_show_privacy_gate() const {
  return consent_required() && !LegalConsentService::has_accepted(config_);
}

bool PlatformService::should_require_login() const {
  return get_bool(config_, "platform_enabled") && get_bool(config_, "tap_login_enabled") &&
         get_bool(config_, "require_login_for_gameplay");
}

bool PlatformService::is_cloud_save_enabled() const { return get_bool(config_, "cloud_save_enabled"); }

bool PlatformService::is_privacy_accepted() const { return LegalConsentService::has_accepted(config_); }

// Joins two forms of the same problem: one message to show, replaced by a fixed text when blank,
// and the separate errors in "data" for callers that list them.
Value PlatformService::config_failure() const {
  const std::string message = trim(PlatformConfig::text_of(value_ref(config_, "config_error")));
  const Value& errors = value_ref(config_, "config_errors");
  return PlatformResult::fail(PlatformResult::CONFIG_MISSING,
                              message.empty() ? CONFIG_FALLBACK_MESSAGE : message,
                              Value{{"errors", errors.is_array() ? errors : Value::array()}});
}

// Returns what it stores, so a method can keep and answer in a single statement.
Value PlatformService::remember(Value result) {
  last_result_ = result;
  return result;
}

// Stores the account before the signals go out, so a listener that asks the service sees the new
// one. The old value is copied first for the comparison. A refresh with the same identity is
// stored silently.
void PlatformService::take_account(const Value& account) {
  const Value before = current_account_;
  current_account_ = account.is_object() ? account : Value::object();
  if (!identity_changed(before, current_account_)) return;
  account_changed.emit(current_account_);
  session_link_.account_changed.emit(current_account_);
}

// Gives a missing adapter one more chance, for instance after the configuration file has changed.
// Initialising, reading the account and logging out use it; the other operations answer at once
// when there is no adapter.
bool PlatformService::has_adapter_after_reload() {
  if (adapter_ == nullptr) reload_config();
  return adapter_ != nullptr;
}

// ============================================================================
// Consent and start-up
// ============================================================================

Value PlatformService::accept_privacy() {
  // The event is sent only once the consent is stored. Before the first initialisation it reaches
  // local listeners but not the adapter.
  const Value result = LegalConsentService::accept(config_);
  if (get_bool(result, "ok"))
    track_event("privacy_accepted", Value{{"version", value_ref(config_, "privacy_policy_version")}});
  return remember(result);
}

Value PlatformService::reject_privacy() {
  LegalConsentService::clear_for_tests();
  // A refusal is answered as a failure by design: ok is false even though the call did its work,
  // so a caller can't take it for permission to go on.
  const Value result = PlatformResult::fail(PlatformResult::PRIVACY_REQUIRED, "不同意隐私政策时不会进入游戏");
  track_event("privacy_rejected", Value{{"version", value_ref(config_, "privacy_policy_version")}});
  return remember(result);
}

// The checks run from the outside in: simulated network error, configuration, platform switch,
// consent, adapter. Consent comes before the adapter is touched, so the SDK isn't initialised
// while a required consent is missing.
Value PlatformService::initialize_after_privacy() {
  if (network_error_simulated_) return remember(network_failure());
  if (!config_valid()) {
    initialized_ = false;
    return remember(config_failure());
  }
  // A platform that is switched off is a success, so start-up can continue, but initialized_ stays
  // false and track_event keeps events local.
  if (!get_bool(config_, "platform_enabled")) {
    initialized_ = false;
    return remember(PlatformResult::ok("平台能力已关闭", Value{{"adapter", "disabled"}}));
  }
  const bool consent = is_privacy_accepted();
  if (consent_required() && !consent)
    return remember(
        PlatformResult::fail(PlatformResult::PRIVACY_REQUIRED, "同意隐私政策前不会初始化 TapSDK"));
  if (!has_adapter_after_reload()) return remember(no_adapter());
  // Also true when no consent is needed: with the privacy gate off and nothing recorded, this is
  // false || !false, so true.
  const Value result =
      adapter_->initialize(Value{{"privacy_consent_accepted", consent || !consent_required()}});
  // Set before the event is sent, because track_event forwards to the adapter only when this is
  // true. The success event therefore reaches the back-end, while the failure event stays local.
  initialized_ = get_bool(result, "ok");
  if (initialized_) {
    track_event("tap_sdk_init_success", Value{{"adapter", adapter_->adapter_name()}});
  } else {
    track_event("tap_sdk_init_failed", Value{{"code", get_string(result, "code")}});
  }
  return remember(result);
}

void PlatformService::login(const Value& scopes, Done done) {
  // Holds done by reference, which is enough because it is used only before login returns. The
  // adapter's callback further down takes a copy, since it may run in a later frame.
  auto answer = [this, &done](const Value& result) {
    remember(result);
    if (done) done(result);
  };
  if (network_error_simulated_) return answer(network_failure());
  if (!config_valid()) return answer(config_failure());
  // A first login starts the platform itself, and a failed start, such as missing consent, becomes
  // the answer to the login.
  if (!initialized_) {
    const Value started = initialize_after_privacy();
    if (!get_bool(started, "ok")) return answer(started);
  }
  if (adapter_ == nullptr) return answer(no_adapter());
  track_event("tap_login_started");
  adapter_->login(scopes.is_array() ? scopes : Value::array(), [this, done](const Value& result) {
    // The account is stored before done runs, so the caller can already read it from the service.
    // The event says only whether a union_id came, not what it is.
    if (get_bool(result, "ok")) {
      take_account(get_dict(result, "data"));
      track_event("tap_login_success",
                  Value{{"has_union_id", !get_string(dict_ref(result, "data"), "union_id").empty()}});
    } else {
      track_event("tap_login_failed", Value{{"code", get_string(result, "code")}});
    }
    remember(result);
    if (done) done(result);
  });
}

// Only a successful answer replaces the stored account; after a failure the last known one
// remains.
Value PlatformService::get_current_account() {
  if (!config_valid()) return remember(config_failure());
  if (!has_adapter_after_reload()) return remember(no_adapter());
  const Value result = adapter_->get_current_account();
  if (get_bool(result, "ok")) take_account(get_dict(result, "data"));
  return remember(result);
}

Value PlatformService::logout() {
  if (!config_valid()) return remember(config_failure());
  if (!has_adapter_after_reload()) return remember(no_adapter());
  const Value result = adapter_->logout();
  // An empty object reads as logged out. After {"logged_in": true, "open_id": "a"} the signals
  // fire once; a second logout changes nothing and stays silent.
  if (get_bool(result, "ok")) take_account(Value::object());
  return remember(result);
}

Value PlatformService::start_compliance(const std::string& user_identifier) {
  if (!config_valid()) return remember(config_failure());
  // With compliance switched off the answer is ready and unrestricted, so a caller that waits for
  // it can go on without an adapter.
  if (!get_bool(config_, "tap_compliance_enabled"))
    return remember(
        PlatformResult::ok("当前配置未开启实名防沉迷", Value{{"ready", true}, {"restricted", false}}));
  if (adapter_ == nullptr) return remember(no_adapter());
  const Value result = adapter_->start_compliance(user_identifier);
  const std::string code = get_string(result, "code");
  if (get_bool(result, "ok")) {
    // A restricted player is a valid outcome of the check, so it gets an event of its own, apart
    // from real failures.
    track_event("compliance_ready");
  } else if (code == PlatformResult::COMPLIANCE_RESTRICTED) {
    track_event("compliance_restricted", Value{{"code", code}});
  } else {
    track_event("compliance_failed", Value{{"code", code}});
  }
  return remember(result);
}

Value PlatformService::get_compliance_status() {
  if (!config_valid()) return remember(config_failure());
  if (adapter_ == nullptr) return remember(no_adapter());
  return remember(adapter_->get_compliance_status());
}

Value PlatformService::open_rep_url(const std::string& url) {
  if (!config_valid()) return remember(config_failure());
  if (!get_bool(config_, "tap_rep_enabled"))
    return remember(PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, "当前配置未开启 REP"));
  if (!is_privacy_accepted())
    return remember(
        PlatformResult::fail(PlatformResult::PRIVACY_REQUIRED, "同意隐私政策后才可打开 TapTap 社区"));
  // A link from the caller wins; "  " is trimmed to nothing and gives way to rep_jump_url. If both
  // are empty, the empty link still goes to the adapter and the event carries "configured": false.
  std::string link = trim(url);
  if (link.empty()) link = trim(PlatformConfig::text_of(value_ref(config_, "rep_jump_url")));
  if (adapter_ == nullptr) return remember(no_adapter());
  // The community entry opens a web page: only an https link leaves the game.
  if (!link.empty() && !PlatformConfig::is_https(link))
    return remember(PlatformResult::fail(PlatformResult::INVALID_ARGUMENT, "REP 跳转链接必须是 HTTPS"));
  track_event("rep_entry_clicked", Value{{"configured", !link.empty()}});
  const Value result = adapter_->open_rep_url(link);
  if (get_bool(result, "ok")) {
    // Names the event after the route the adapter took. An answer without "via" reads as "unknown"
    // and falls into the last case, rep_open_mock.
    const std::string via = get_string(dict_ref(result, "data"), "via", "unknown");
    const char* event = via == "tap_rep_sdk"      ? "rep_open_native"
                        : via == "system_browser" ? "rep_open_browser"
                                                  : "rep_open_mock";
    track_event(event, Value{{"via", via}});
  } else {
    track_event("rep_open_failed", Value{{"code", get_string(result, "code")}});
  }
  return remember(result);
}

Value PlatformService::set_analytics_user(const std::string& open_id) {
  if (!config_valid()) return remember(config_failure());
  if (adapter_ == nullptr) return remember(no_adapter());
  return remember(adapter_->set_analytics_user(open_id));
}

Value PlatformService::clear_analytics_user() {
  if (!config_valid()) return remember(config_failure());
  if (adapter_ == nullptr) return remember(no_adapter());
  return remember(adapter_->clear_analytics_user());
}

// Local listeners get the event whenever the configuration is valid; the adapter gets it only
// after a successful initialisation. The answer isn't passed to remember, so events sent from
// within login or accept_privacy don't overwrite the result of that operation.
Value PlatformService::track_event(const std::string& name, const Value& properties) {
  if (!config_valid()) return config_failure();
  const Value copy = properties.is_object() ? properties : Value::object();
  platform_event.emit(name, copy);
  if (adapter_ != nullptr && initialized_) return adapter_->track_event(name, copy);
  return PlatformResult::ok("平台事件已记录到本地", Value{{"name", name}});
}

// ============================================================================
// Cloud archives
// ============================================================================

Value PlatformService::cloud_refusal() const {
  // Null means that the request may go ahead, anything else is the finished refusal. The adapter
  // is checked last, so after a null answer the archive methods can use adapter_ without testing
  // it again.
  if (network_error_simulated_) return network_failure();
  if (!config_valid()) return config_failure();
  if (!is_cloud_save_enabled())
    return PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, CLOUD_OFF_MESSAGE,
                                Value{{"cloud_save_enabled", false}});
  if (adapter_ == nullptr)
    return PlatformResult::fail(PlatformResult::SDK_UNAVAILABLE, CLOUD_MISSING_MESSAGE);
  return nullptr;
}

namespace {

// Hands the answer on and keeps it as the last result while the service lives.
PlatformAdapter::Done remembering(Value& last, const std::weak_ptr<void>& life, PlatformAdapter::Done done) {
  // The answer may arrive after the service is gone, and last refers to one of its members. The
  // weak pointer shows whether that member still exists; done is called in either case.
  return [&last, life, done = std::move(done)](const Value& result) {
    if (!life.expired()) last = result;
    if (done) done(result);
  };
}

}  // namespace

void PlatformService::create_archive(const Value& metadata, const Value& data, Done done) {
  // A refusal is answered before this method returns, while the adapter may answer in a later
  // frame. Callers must cope with done running inside the call.
  if (Value refused = cloud_refusal(); !refused.is_null()) {
    remember(refused);
    if (done) done(refused);
    return;
  }
  adapter_->create_archive(metadata, data, remembering(last_result_, lifetime(), std::move(done)));
}

void PlatformService::list_archives(Done done) {
  // The simulated listing error touches only this method and is tested first. With cloud saves
  // switched off as well, the answer is therefore NETWORK_ERROR, not SDK_UNAVAILABLE.
  Value refused = listing_error_simulated_ ? network_failure() : cloud_refusal();
  if (!refused.is_null()) {
    remember(refused);
    if (done) done(refused);
    return;
  }
  adapter_->list_archives(remembering(last_result_, lifetime(), std::move(done)));
}

void PlatformService::download_archive(const std::string& uuid, const std::string& file_id, Done done) {
  if (Value refused = cloud_refusal(); !refused.is_null()) {
    remember(refused);
    if (done) done(refused);
    return;
  }
  // Neither id is checked here; judging them is left to the adapter.
  adapter_->download_archive(uuid, file_id, remembering(last_result_, lifetime(), std::move(done)));
}

void PlatformService::update_archive(const std::string& uuid, const Value& metadata, const Value& data,
                                     Done done) {
  if (Value refused = cloud_refusal(); !refused.is_null()) {
    remember(refused);
    if (done) done(refused);
    return;
  }
  // done is moved only on this path, after the refusal branch that would have needed it has been
  // passed.
  adapter_->update_archive(uuid, metadata, data, remembering(last_result_, lifetime(), std::move(done)));
}

void PlatformService::delete_archive(const std::string& uuid, Done done) {
  if (Value refused = cloud_refusal(); !refused.is_null()) {
    remember(refused);
    if (done) done(refused);
    return;
  }
  adapter_->delete_archive(uuid, remembering(last_result_, lifetime(), std::move(done)));
}

// The consent is cleared before the reload, because the reload may write it again: on Android it
// does so when the native side still holds consent. The platform must be initialised anew
// afterwards.
void PlatformService::clear_privacy_for_tests() {
  LegalConsentService::clear_for_tests();
  initialized_ = false;
  if (dynamic_cast<MockPlatformAdapter*>(adapter_.get()) != nullptr) adapter_.reset();
  reload_config();
}

}  // namespace tv

/*
 * Takes the player from consent through platform start, sign-in and compliance, and decides
 * whether play may begin. start() either waits for consent or calls initialize_for_menu(), which
 * goes on in continue_after_login(), directly or from the login callback. Each step writes its
 * result to state_, and update_status() tells the host, which reads the outcome through
 * platform_status(). Compliance may answer later, by signal or by poll, and both go through
 * apply_compliance_payload(). retry() runs the sequence again from the platform start.
 * can_enter_gameplay() makes the same checks as gate_ready(), but also sets messages and opens the
 * consent screen.
 */
#include "ui/routing/PlatformBootGate.h"

// Sections: reading the configuration · boot · consent and legal pages ·
// the initialisation sequence · compliance · status and entry.

#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/Platform.h"
#include "ui/platform/PlatformConfig.h"
#include "ui/platform/PlatformResult.h"
#include "ui/platform/PlatformService.h"
#include "ui/routing/LegalTextOverlay.h"
#include "ui/routing/MenuOverlayHost.h"
#include "ui/routing/PrivacyGateOverlay.h"

namespace tv::ui {
namespace {

// Changes only ASCII letters, so the bytes of UTF-8 text pass unchanged and the result does not
// depend on the locale.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool begins_with(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Any kind other than the two named ones gets the privacy policy title.
std::string legal_title(const std::string& kind) {
  if (kind == "agreement") return "用户协议";
  if (kind == "third_party") return "第三方 SDK 清单";
  return "隐私政策";
}

}  // namespace

const std::vector<std::string>& PlatformBootGate::CONSENT_CONFIG_KEYS() {
  static const std::vector<std::string> keys{"privacy_policy_version", "privacy_policy_url",
                                             "user_agreement_url", "third_party_sdk_list_url"};
  return keys;
}

PlatformBootGate::PlatformBootGate(Host& host, PlatformService* platform, MenuOverlayHost* overlays,
                                   SceneTree* tree)
    : host_(host), platform_(platform), overlays_(overlays), tree_(tree) {}

// Every connection is owned by the gate, so none outlives it; the services
// may be gone already when it goes, and are not touched.
PlatformBootGate::~PlatformBootGate() { end_lifetime(); }

// ============================================================================
// Reading the configuration
// ============================================================================

bool PlatformBootGate::platform_flow_enabled() const {
  return platform_ != nullptr && get_bool(platform_->config(), "platform_enabled", true);
}

// False without a platform, yet that does not block play: gate_ready() and can_enter_gameplay()
// let a missing platform through before they ask this.
bool PlatformBootGate::local_play_allowed() const {
  return platform_ != nullptr && !PlatformConfig::is_strict_profile(platform_->config());
}

bool PlatformBootGate::compliance_required() const {
  return platform_flow_enabled() && get_bool(platform_->config(), "tap_compliance_enabled", true);
}

// Acceptance noted in state_ settles the question by itself; the platform is asked only while it
// is not set.
bool PlatformBootGate::privacy_still_needed() const {
  return !state_.privacy_accepted && platform_ != nullptr && platform_->should_show_privacy_gate();
}

bool PlatformBootGate::test_mode() const { return project_settings::get_bool(TEST_MODE_SETTING, false); }

// Copies just the keys the consent screen needs. A key missing from the configuration stays
// missing instead of becoming an empty value.
Value PlatformBootGate::consent_config() const {
  Value policy = Value::object();
  if (platform_ == nullptr) return policy;
  for (const std::string& key : CONSENT_CONFIG_KEYS())
    if (const Value* v = find(platform_->config(), key)) policy[key] = *v;
  return policy;
}

// Recorded consent counts everywhere. Without it the answer is yes only when no consent step is
// configured and the game does not run on Android. So with privacy_gate_enabled false, a desktop
// run gives true and an Android run gives false.
bool PlatformBootGate::privacy_consent_for_ads() const {
  if (platform_ == nullptr) return false;
  if (platform_->is_privacy_accepted()) return true;
  const bool no_consent_step =
      !platform_flow_enabled() || !get_bool(platform_->config(), "privacy_gate_enabled", true);
  return no_consent_step && !PlatformConfig::Runtime::current().android;
}

// ============================================================================
// Boot
// ============================================================================

void PlatformBootGate::start() {
  if (platform_ == nullptr) {
    update_status(MSG_NO_SERVICE, false);
    host_.gate_show_main_menu();
    return;
  }
  // The configuration is read afresh before the first flag is tested, since every branch below
  // depends on it.
  platform_->reload_config();
  host_.gate_show_main_menu();
  if (!platform_flow_enabled()) {
    // With the flow off, the steps are marked as passed, so retry_visible() and the status show
    // nothing left to do.
    state_.privacy_accepted = state_.initialized = state_.compliance_ready = true;
    state_.logged_in = state_.compliance_restricted = false;
    host_.gate_start_ads(privacy_consent_for_ads());
    update_status(MSG_FLOW_OFF, false);
    return;
  }
  // No consent step configured counts as consent given; otherwise a later
  // failure would offer the consent button instead of Retry.
  state_.privacy_accepted = platform_->is_privacy_accepted() || !platform_->should_show_privacy_gate();
  if (state_.privacy_accepted) {
    update_status(MSG_SIGNING_IN, false);
    initialize_for_menu();
    return;
  }
  // The empty message still asks for attention: together with missing consent, that is what makes
  // platform_status() show the consent button.
  update_status("", true);
}

// ============================================================================
// Consent and legal pages
// ============================================================================

void PlatformBootGate::show_privacy_overlay() {
  if (platform_ == nullptr) {
    update_status(MSG_NO_SERVICE_PRIVACY, false);
    return;
  }
  if (!platform_flow_enabled()) {
    update_status(MSG_LOCAL_MODE, false);
    host_.gate_start_ads(privacy_consent_for_ads());
    return;
  }
  if (!platform_->should_show_privacy_gate()) {
    // Nothing to consent to: the platform runs; what is left is the sign-in.
    state_.privacy_accepted = true;
    host_.gate_status_changed();
    if (!init_in_progress_ && !state_.initialized) retry();
    return;
  }
  std::unique_ptr<gfx::Control> made = gfx::LayoutRegistry::shared().instantiate(PRIVACY_SCREEN_PATH);
  // The registry can hand back a control of another kind; it is destroyed here before it is
  // mounted, and the player gets the load failure message.
  if (dynamic_cast<PrivacyGateOverlay*>(made.get()) == nullptr) made.reset();
  gfx::Control* mounted = overlays_ != nullptr && made ? overlays_->mount(std::move(made), true) : nullptr;
  auto* consent = dynamic_cast<PrivacyGateOverlay*>(mounted);
  if (consent == nullptr) {
    update_status(MSG_PRIVACY_LOAD_FAILED, true);
    return;
  }
  // Set up through the pointer that mount() returns, as ownership went to the overlay host.
  consent->setup_consent(consent_config());
  consent->privacy_accepted.connect(this, [this] { on_privacy_accepted(); });
  consent->privacy_rejected.connect(this, [this] { on_privacy_rejected(); });
  consent->legal_requested.connect(
      this, [this](const std::string& kind, const std::string& url) { show_legal_overlay(kind, url); });
}

// Writes the consent first and goes on only if the platform confirms it. When the write fails, the
// consent screen stays open and state_ stays unaccepted, so the player can press again. Consent
// already noted is not written twice.
void PlatformBootGate::on_privacy_accepted() {
  if (!state_.privacy_accepted) {
    const Value written = platform_ != nullptr ? platform_->accept_privacy() : Value::object();
    if (!get_bool(written, "ok")) {
      update_status(get_string(written, "message", MSG_PRIVACY_FAILED), true);
      return;
    }
    state_.privacy_accepted = true;
  }
  if (overlays_ != nullptr) overlays_->clear();
  update_status(MSG_SIGNING_IN, false);
  initialize_for_menu();
}

// Clearing privacy_accepted makes the status offer the consent button and not Retry, which needs
// consent.
void PlatformBootGate::on_privacy_rejected() {
  if (platform_ != nullptr) platform_->reject_privacy();
  state_.privacy_accepted = false;
  // The menu behind shows the refusal (in test mode the app stays).
  if (overlays_ != nullptr) overlays_->clear();
  update_status(MSG_REFUSED, true);
  host_.gate_quit();
}

void PlatformBootGate::show_legal_overlay(const std::string& kind, const std::string& url) {
  const std::string link = trim(url);
  const std::string lowered = lower(link);
  if (begins_with(lowered, "https://")) {
    // Recorded and signalled before the test-mode return, so a test can see the request although
    // no browser opens.
    link_requests_.push_back(Value{{"kind", kind}, {"url", link}});
    external_legal_link_requested.emit(kind, link);
    if (test_mode()) return;
    if (!gfx::Platform::shared().open_url(link)) update_status(MSG_LINK_FAILED, true);
    return;
  }
  const bool foreign = lowered.find("://") != std::string::npos && !begins_with(lowered, "res://");
  if (foreign) {
    // Only https leaves the game; a plain or foreign link is not opened.
    log::warning("[BOOT] legal link refused: kind=" + kind);
    update_status(MSG_LINK_FAILED, true);
    return;
  }
  std::unique_ptr<gfx::Control> made = gfx::LayoutRegistry::shared().instantiate(LEGAL_SCREEN_PATH);
  if (dynamic_cast<LegalTextOverlay*>(made.get()) == nullptr) made.reset();
  // Mounted with free_existing false, so the consent screen is hidden beneath and restore() brings
  // it back when the page closes.
  gfx::Control* mounted = overlays_ != nullptr && made ? overlays_->mount(std::move(made), false) : nullptr;
  auto* page = dynamic_cast<LegalTextOverlay*>(mounted);
  if (page == nullptr) {
    update_status(MSG_LEGAL_LOAD_FAILED, true);
    return;
  }
  page->setup_legal(legal_title(kind), url);
  page->close_requested.connect(this, [this] {
    if (overlays_ != nullptr) overlays_->restore();
  });
}

// ============================================================================
// The initialisation sequence
// ============================================================================

void PlatformBootGate::initialize_for_menu() {
  if (platform_ == nullptr) return;
  // Placed ahead of the running check, so the ads get the present consent value even when a
  // sequence is already under way.
  host_.gate_start_ads(privacy_consent_for_ads());
  if (init_in_progress_) return;
  init_in_progress_ = true;
  if (!platform_flow_enabled()) {
    state_.initialized = state_.compliance_ready = true;
    state_.logged_in = state_.compliance_restricted = state_.local_fallback = false;
    stop_running();
    update_status(MSG_LOCAL_MODE, false);
    return;
  }
  // Results of an earlier run are cleared first. local_fallback matters most, because gate_ready()
  // tests it before the other results and an old true would open the gate during a new attempt.
  state_.initialized = state_.logged_in = state_.compliance_ready = false;
  state_.compliance_restricted = state_.compliance_retriable = state_.local_fallback = false;

  const Value started = platform_->initialize_after_privacy();
  state_.initialized = get_bool(started, "ok");
  if (!state_.initialized) {
    // Outside a strict profile, a failed start still leaves the game playable locally:
    // gate_ready() turns true while Retry remains on offer.
    state_.local_fallback = local_play_allowed();
    stop_running();
    update_status(failure_message(PREFIX_INIT, started), true);
    return;
  }
  const Value current = platform_->get_current_account();
  const Value account = get_bool(current, "ok") ? get_dict(current, "data") : Value::object();
  // A player who is still signed in skips the login call and goes straight on.
  if (get_bool(account, "logged_in")) {
    continue_after_login(account, Value::object(), false);
    return;
  }
  // The login answer may come after the gate is gone; the weak token is tested before any member
  // is touched.
  std::weak_ptr<void> alive = lifetime();
  platform_->login(Value::array(), [this, alive, account](const Value& result) {
    if (alive.expired()) return;
    continue_after_login(account, result, true);
  });
}

// Carries on from either a login answer or an account that was already signed in; called_login
// tells which. A successful answer replaces the earlier account data, and it must also say
// logged_in, as ok alone is not enough.
void PlatformBootGate::continue_after_login(const Value& account_before, const Value& login_result,
                                            bool called_login) {
  Value account = account_before;
  if (called_login) {
    if (get_bool(login_result, "ok")) {
      account = get_dict(login_result, "data");
      platform_->set_analytics_user(get_string(account, "open_id"));
    }
    state_.logged_in = get_bool(login_result, "ok") && get_bool(account, "logged_in");
    if (!state_.logged_in) {
      state_.local_fallback = local_play_allowed();
      stop_running();
      update_status(failure_message(PREFIX_LOGIN, login_result), true);
      return;
    }
  } else {
    state_.logged_in = true;
  }

  const std::string open_id = get_string(account, "open_id");
  // The host is given a hash and not the id itself, in lower case so the same account always
  // yields the same text. Without an open_id no binding is offered.
  if (!open_id.empty()) host_.gate_offer_save_binding(lower(md5_hex(open_id)));

  if (!get_bool(platform_->config(), "tap_compliance_enabled", true)) {
    state_.compliance_ready = true;
    finish_sequence();
    return;
  }
  // A restriction can come at any time of play (time limits), so the gate
  // listens from the first sign-in on, not only while it waits.
  connect_compliance_updates();
  // Takes the first identifier that is not empty: compliance_user_id, then union_id, then open_id.
  std::string identifier = get_string(account, "compliance_user_id");
  if (identifier.empty()) identifier = get_string(account, "union_id");
  if (identifier.empty()) identifier = open_id;
  const Value checked = platform_->start_compliance(identifier);
  const Value& data = dict_ref(checked, "data");
  // Either the flag or the result code marks a restriction. It is handled before ok is looked at,
  // so a restricted answer is not taken for an ordinary failure that permits local play.
  const bool restricted =
      get_bool(data, "restricted") || get_string(checked, "code") == PlatformResult::COMPLIANCE_RESTRICTED;
  state_.compliance_ready = false;
  state_.compliance_restricted = restricted;
  state_.compliance_retriable = restricted && get_bool(data, "retriable");
  if (restricted) {
    state_.local_fallback = false;
    stop_running();
    // A last_message in the data wins over the result's own message; if the chosen one is blank,
    // the default is shown.
    std::string message = has(data, "last_message") ? get_string(data, "last_message")
                                                    : get_string(checked, "message", MSG_RESTRICTED_DEFAULT);
    if (trim(message).empty()) message = MSG_RESTRICTED_DEFAULT;
    update_status(message, true);
    return;
  }
  if (!get_bool(checked, "ok")) {
    state_.local_fallback = local_play_allowed();
    stop_running();
    update_status(failure_message(PREFIX_COMPLIANCE, checked), true);
    return;
  }
  if (!get_bool(data, "ready")) {
    begin_compliance_wait();
    return;
  }
  state_.compliance_ready = true;
  finish_sequence();
}

void PlatformBootGate::finish_sequence() {
  stop_running();
  update_status(MSG_PASSED_AT_SIGN_IN, false);
}

// ============================================================================
// Compliance
// ============================================================================

void PlatformBootGate::connect_compliance_updates() {
  // A connection value of 0 means not connected yet. Retries come through here again, and without
  // this test each would add a listener and handle every change twice.
  if (platform_ == nullptr || compliance_connection_ != 0) return;
  compliance_connection_ = platform_->compliance_status_changed.connect(
      this, [this](const Value& payload) { apply_compliance_payload(payload); });
}

// Waits for a compliance answer in two stages: one poll after the first delay, then a timeout that
// starts only after the poll. The signal can settle the matter at any point. Without a tree there
// are no timers and only the signal is left.
void PlatformBootGate::begin_compliance_wait() {
  connect_compliance_updates();
  stop_running();
  // Each wait has its own number. Timers are not cancelled; one left from an earlier wait finds a
  // different number and does nothing.
  const int64_t id = ++wait_id_;
  update_status(MSG_CHECKING, false);
  if (tree_ == nullptr) return;
  tree_->create_timer(compliance_poll_delay_seconds)->timeout.connect(this, [this, id] {
    if (id != wait_id_ || platform_ == nullptr) return;
    const Value status = platform_->get_compliance_status();
    // Tested again because the status call may itself have led to a new wait.
    if (id != wait_id_) return;
    if (get_bool(status, "ok") && value_ref(status, "data").is_object())
      apply_compliance_payload(dict_ref(status, "data"));
    tree_->create_timer(compliance_wait_timeout_seconds)->timeout.connect(this, [this, id] {
      if (id != wait_id_) return;
      // An answer that came in during the wait stands; the timeout speaks up only when neither
      // result is known.
      if (state_.compliance_ready || state_.compliance_restricted) return;
      state_.compliance_retriable = true;
      update_status(MSG_TIMED_OUT, true);
    });
  });
}

// Applies a status from the signal or the poll. It is ignored until the player is signed in, which
// also covers a new run that has just reset logged_in. A payload that is neither ready nor
// restricted leaves compliance_ready and the message alone.
void PlatformBootGate::apply_compliance_payload(const Value& payload) {
  if (platform_ == nullptr || !platform_flow_enabled() || !state_.logged_in) return;
  if (!get_bool(platform_->config(), "tap_compliance_enabled", true)) return;
  const bool restricted = get_bool(payload, "restricted");
  // A restriction outweighs readiness: a payload with both flags set counts as restricted.
  const bool ready = get_bool(payload, "ready") && !restricted;
  state_.compliance_restricted = restricted;
  state_.compliance_retriable = restricted && get_bool(payload, "retriable");
  if (ready) {
    state_.compliance_ready = true;
    update_status(MSG_PASSED_LATER, false);
    return;
  }
  if (restricted) {
    state_.compliance_ready = false;
    std::string message = get_string(payload, "last_message");
    if (trim(message).empty()) message = MSG_RESTRICTED_EVENT_DEFAULT;
    update_status(message, true);
  }
}

void PlatformBootGate::retry() {
  if (init_in_progress_) return;
  // Missing consent comes first; accepting it starts the sequence, so nothing more is to be done
  // here.
  if (privacy_still_needed()) {
    show_privacy_overlay();
    return;
  }
  update_status(MSG_RETRYING, false);
  initialize_for_menu();
}

// ============================================================================
// Status and entry
// ============================================================================

void PlatformBootGate::update_status(const std::string& message, bool requires_attention) {
  state_.message = message;
  state_.requires_attention = requires_attention;
  host_.gate_status_changed();
}

// Unlike update_status(), this does not notify the host.
void PlatformBootGate::clear_message() {
  state_.message.clear();
  state_.requires_attention = false;
}

std::string PlatformBootGate::failure_message(const std::string& prefix, const Value& result) const {
  std::string detail = trim(get_string(result, "message"));
  if (detail.empty()) detail = FAILURE_DETAIL_DEFAULT;
  return fmt(local_play_allowed() ? FAILURE_LOCAL : FAILURE_STRICT, prefix, detail);
}

// Answers without side effects. The order matters: local fallback is tested before the platform
// results, since it exists for the case where they failed.
bool PlatformBootGate::gate_ready() const {
  if (platform_ == nullptr || !platform_flow_enabled()) return true;
  // Counts as ready so that the player can press to enter; can_enter_gameplay() then opens the
  // consent screen and holds entry back.
  if (privacy_still_needed()) return true;
  if (state_.local_fallback && local_play_allowed()) return true;
  if (!state_.initialized) return false;
  if (platform_->should_require_login() && !state_.logged_in) return false;
  if (compliance_required() && !state_.compliance_ready) return false;
  return !state_.compliance_restricted;
}

// Under a restriction, Retry shows only if the platform called it retriable. Otherwise any
// unfinished step is enough, such as a compliance check that timed out.
bool PlatformBootGate::retry_visible() const {
  if (!state_.requires_attention || !state_.privacy_accepted) return false;
  if (!platform_flow_enabled()) return false;
  if (state_.compliance_restricted) return state_.compliance_retriable;
  return state_.local_fallback || !state_.initialized || !state_.logged_in ||
         (compliance_required() && !state_.compliance_ready);
}

Value PlatformBootGate::platform_status() const {
  return Value{{"ready", gate_ready()},
               {"message", state_.message},
               {"requires_attention", state_.requires_attention},
               {"privacy_button_visible", state_.requires_attention && !state_.privacy_accepted},
               {"retry_button_visible", retry_visible()}};
}

bool PlatformBootGate::can_enter_gameplay() {
  if (platform_ == nullptr || !platform_flow_enabled()) return true;
  // Keeps a message that is already there, such as the detail of a failed sign-in, and uses the
  // general text only when it is blank.
  auto keep_or_set = [this](const char* fallback) {
    update_status(trim(state_.message).empty() ? std::string(fallback) : state_.message, true);
  };
  if (privacy_still_needed()) {
    // Set before the overlay is opened, so that a load failure reported there replaces this text
    // and is not overwritten by it.
    update_status(ENTRY_PRIVACY, true);
    show_privacy_overlay();
    return false;
  }
  if (state_.local_fallback && local_play_allowed()) return true;
  if (!state_.initialized) {
    keep_or_set(ENTRY_NOT_STARTED);
    return false;
  }
  if (platform_->should_require_login() && !state_.logged_in) {
    keep_or_set(ENTRY_NOT_LOGGED_IN);
    return false;
  }
  // A restriction also clears compliance_ready, so with compliance required it is stopped here and
  // its own message is kept.
  if (compliance_required() && !state_.compliance_ready) {
    keep_or_set(ENTRY_COMPLIANCE);
    return false;
  }
  if (state_.compliance_restricted) {
    update_status(ENTRY_RESTRICTED, true);
    return false;
  }
  return true;
}

}  // namespace tv::ui

/*
 * Drives the native host through a cycle of load, show and reload, and translates its callback
 * texts into adapter signals. Loading is tracked by loaded_ and preload_in_flight_, a running show
 * by a non-empty active_. Timers carry the request number they were armed with, so any later
 * answer makes them harmless. initialize must succeed before a preload reaches the host; after a
 * show ends, finish_show resets the state and starts the next load.
 */
#include "ui/ads/adapters/AdupRewardedAdAdapter.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "ui/ads/AdResult.h"
#include "ui/ads/adapters/RewardedAdHost.h"
#include "ui/platform/NativePlugins.h"

namespace tv {

namespace {

std::string lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which the
  // bytes of UTF-8 text can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Runs `call` after `seconds` on the current tree's clock, unless `owner` is gone.
void after(const Trackable* owner, double seconds, std::function<void()> call) {
  SceneTree* tree = SceneTree::current();
  // Without a tree the call is dropped, not run at once.
  if (tree == nullptr) return;
  tree->create_timer(seconds)->timeout.connect(owner, std::move(call));
}

}  // namespace

AdupRewardedAdAdapter::AdupRewardedAdAdapter(RewardedAdHost* host)
    : host_(host != nullptr ? host : NativePlugins::ad_host(PLUGIN_NAME)) {
  if (host_ != nullptr) host_->callback.connect(this, [this](const std::string& text) { on_callback(text); });
}

bool AdupRewardedAdAdapter::host_complete() const { return host_ != nullptr && host_->is_complete(); }

// The running show wins over the label of the last load, because a preload during a show may
// change the label.
std::string AdupRewardedAdAdapter::current_placement() const {
  if (!active_.empty()) return active_;
  if (!label_.empty()) return label_;
  return DEFAULT_LOGICAL_PLACEMENT;
}

Value AdupRewardedAdAdapter::initialize(const Value& /*config*/) {
  if (!host_complete()) return AdResult::error("provider_missing", MISSING_MESSAGE);
  initialized_ = true;
  host_->init_sdk("", "");
  log::info("[ADUP_INIT] SDK init requested");
  return AdResult::ok(Value{{"code", "initializing"}});
}

// Returns true when the request must stop; the refusal has then already been reported through
// rewarded_failed.
bool AdupRewardedAdAdapter::reject_without_host(const std::string& placement_id) {
  if (initialized_ && host_complete()) return false;
  rewarded_failed.emit(placement_id, "provider_missing");
  return true;
}

void AdupRewardedAdAdapter::start_load(const char* log_line) {
  ++request_id_;
  // Flag and timer are set before the host call, so an answer arriving inside it finds the load in
  // flight. Set afterwards, the flag would overwrite that answer and stay true.
  preload_in_flight_ = true;
  arm_load_timeout();
  host_->load_rewarded("");
  log::info(log_line);
}

void AdupRewardedAdAdapter::arm_load_timeout() {
  const int64_t noted = ++request_id_;
  after(this, load_timeout_sec_, [this, noted] {
    if (request_id_ == noted && preload_in_flight_ && !loaded_) load_failed("timeout");
  });
}

void AdupRewardedAdAdapter::preload_rewarded(const std::string& placement_id) {
  if (reject_without_host(placement_id)) return;
  label_ = trim(placement_id).empty() ? std::string(DEFAULT_LOGICAL_PLACEMENT) : placement_id;
  if (loaded_ || preload_in_flight_) return;
  start_load("[ADUP_LOAD] rewarded load requested");
}

void AdupRewardedAdAdapter::kick_reload(const std::string& placement_id) {
  // A player's request gives back the full set of automatic retries. Unlike preload_rewarded, it
  // also issues a new load while one is in flight, and the new number disarms the older time-out.
  failures_ = 0;
  if (reject_without_host(placement_id)) return;
  label_ = trim(placement_id).empty() ? std::string(DEFAULT_LOGICAL_PLACEMENT) : placement_id;
  if (loaded_) return;
  start_load("[ADUP_LOAD] rewarded kick-reload requested by player");
}

bool AdupRewardedAdAdapter::is_rewarded_ready(const std::string& placement_id) {
  return !trim(placement_id).empty() && loaded_ && active_.empty();
}

Value AdupRewardedAdAdapter::show_rewarded(const std::string& placement_id) {
  if (!host_complete()) return AdResult::error("provider_missing", MISSING_MESSAGE);
  if (!active_.empty()) return AdResult::error("busy", "已有激励广告正在展示");
  if (!loaded_) {
    // Nothing to show yet: the retries are renewed and a load is started unless one is running,
    // but the caller still gets "not_ready" and must ask again.
    failures_ = 0;
    preload_rewarded(placement_id);
    return AdResult::error("not_ready", "激励广告尚未准备好");
  }
  // State changes before the host call, so callbacks arriving inside it find the show active. The
  // loaded video counts as used from here on.
  active_ = placement_id;
  label_ = placement_id;
  loaded_ = false;
  reward_granted_ = false;
  host_->show_rewarded();
  log::info("[ADUP_SHOW] rewarded show requested placement=" + placement_id);
  return AdResult::ok(Value{{"code", "showing"}, {"placement_id", placement_id}});
}

void AdupRewardedAdAdapter::finish_show() {
  // Read before active_ is cleared; afterwards only the load label would be left.
  const std::string placement = current_placement();
  active_.clear();
  reward_granted_ = false;
  loaded_ = false;
  preload_in_flight_ = false;
  // The next video starts loading at once.
  preload_rewarded(placement);
}

void AdupRewardedAdAdapter::load_failed(const std::string& text) {
  // Disarms the time-out of the load that failed.
  ++request_id_;
  preload_in_flight_ = false;
  loaded_ = false;
  ++failures_;
  std::string detail = text;
  // A callback "onRewardedVideoAdFailed:no fill" arrives here as ":no fill" and is reported as
  // "load_failed:no fill".
  if (!detail.empty() && detail.front() == ':') detail.erase(0, 1);
  detail = trim(detail);
  log::info("[ADUP_LOAD] rewarded load failed detail=" + detail);
  const std::string placement = current_placement();
  rewarded_failed.emit(placement, "load_failed:" + detail);
  // No retry is scheduled during a show, since finish_show starts a load anyway. Otherwise
  // failures 1 and 2 wait 5 s and 10 s, and a third in a row stops the automatic retries.
  if (!active_.empty() || failures_ > MAX_AUTO_RETRIES) return;
  // Noted after the emit, because a listener may already have started another load.
  const int64_t noted = request_id_;
  const double delay = std::max(0.1, retry_delay_sec_ * static_cast<double>(failures_));
  after(this, delay, [this, noted, placement] {
    if (request_id_ == noted && !loaded_ && !preload_in_flight_) preload_rewarded(placement);
  });
}

void AdupRewardedAdAdapter::on_callback(const std::string& raw) {
  const std::string text = trim(raw);
  log::info("[ADUP_CALLBACK] rewarded callback=" + text);
  const size_t comma = text.find(',');
  // Without a comma, substr takes the whole text as the code.
  const std::string code = trim(text.substr(0, comma));
  const std::string detail = comma == std::string::npos ? std::string() : trim(text.substr(comma + 1));
  if (code == "200") {
    ++request_id_;
    failures_ = 0;
    preload_in_flight_ = false;
    loaded_ = true;
    rewarded_loaded.emit(label_);
  } else if (code == "201" || code == "203") {
    // Notices only.
  } else if (code == "202") {
    if (active_.empty()) return;
    const std::string placement = current_placement();
    // finish_show resets the grant flag, so it is saved first; it decides whether the close is
    // reported.
    const bool granted = reward_granted_;
    finish_show();
    if (!granted) rewarded_closed.emit(placement);
  } else if (code == "204") {
    if (active_.empty()) return;
    const std::string placement = current_placement();
    finish_show();
    rewarded_failed.emit(placement, detail.empty() ? std::string("play_failed") : "play_failed:" + detail);
  } else if (code == "205") {
    // A repeated "205" or one outside a show grants nothing.
    if (active_.empty() || reward_granted_) return;
    reward_granted_ = true;
    rewarded_completed.emit(active_, "adup-" + std::to_string(Clock::ticks_msec()));
  } else if (code == "500") {
    // "500,bridge init error" is reported as "init_failed:bridge init error"; other details give
    // "sdk_failed".
    const std::string failure =
        detail.find("bridge init") != std::string::npos ? "init_failed" : "sdk_failed";
    const std::string placement = current_placement();
    ++request_id_;
    preload_in_flight_ = false;
    loaded_ = false;
    if (!active_.empty()) finish_show();
    rewarded_failed.emit(placement, detail.empty() ? failure : failure + ":" + detail);
  } else if (starts_with(text, LOAD_FAILED_PREFIX)) {
    load_failed(text.substr(std::string(LOAD_FAILED_PREFIX).size()));
  } else if (lower(text).find("success") != std::string::npos || text.find("成功") != std::string::npos) {
    log::info("[ADUP_INIT] native init callback confirmed");
  }
}

}  // namespace tv

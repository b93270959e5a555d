/*
 * Reduces the ads configuration to a fixed set of keys and uses it to guard the back-end: a
 * preload or show reaches the adapter only once the placement is allowed and initialisation has
 * succeeded. show_rewarded marks the placement in showing_; the adapter's signals come back
 * through the relays, which clear that mark when the show ends, write the funnel step and pass the
 * event on. A completion that finds its mark becomes a record in completions_, which reward checks
 * read and observe_command marks as consumed. An "init_failed" drops initialized_ again, so a
 * later show starts the back-end anew.
 */
#include "ui/ads/AdService.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <string_view>

#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Text.h"
#include "ui/ads/AdResult.h"
#include "ui/ads/adapters/AdAdapter.h"
#include "ui/ads/adapters/AdupRewardedAdAdapter.h"
#include "ui/ads/adapters/MockAdAdapter.h"
#include "ui/platform/PlatformConfig.h"

namespace tv {

namespace {

// One row per kind: its name, the configuration keys of its placement id and its switch, and the
// id used when the configuration gives none.
struct RewardedKind {
  const char* kind;
  const char* placement_key;
  const char* switch_key;
  const char* default_placement;
};

// The order decides which kind a shared placement id belongs to, and the
// order of preloading.
constexpr std::array<RewardedKind, 8> KINDS = {{
    {"rewind", "rewarded_placement_id", "rewarded_rewind_enabled", "run_rewind_once"},
    {"suihua_refill", "suihua_refill_placement_id", "suihua_refill_enabled", "suihua_refill_daily"},
    {"xinhuo_relief", "xinhuo_relief_placement_id", "xinhuo_relief_enabled", "xinhuo_relief_daily"},
    {"hunting_refresh", "hunting_refresh_placement_id", "hunting_refresh_enabled", "hunting_refresh_daily"},
    {"roster_refresh", "roster_refresh_placement_id", "roster_refresh_enabled", "roster_refresh_daily"},
    {"workshop_queue_slot", "workshop_queue_slot_placement_id", "workshop_queue_slot_enabled",
     "workshop_queue_slot"},
    {"workshop_complete", "workshop_complete_placement_id", "workshop_complete_enabled", "workshop_complete"},
    {"farm_labor", "farm_labor_placement_id", "farm_labor_enabled", "farm_labor_daily"},
}};

// Numbers count as true unless zero; text does not count at all, so a quoted "true" gives the
// default.
bool bool_of(const Value& v, bool def) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return as_float(v) != 0.0;
  return def;
}

// A placement id written as a number is accepted as its text. The default stands in for a missing
// or otherwise typed value, not for an empty string, which is kept.
std::string text_of(const Value& v, const std::string& def) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return number_text(v);
  return def;
}

// Every failure but a load failure (of the next video, loading meanwhile)
// ends the show it belongs to.
bool ends_show(const std::string& base) { return base != "load_failed"; }

// Gives two digits per byte, high half first: a byte of 0x3f becomes "3f", and 8 bytes make 16
// characters.
std::string random_hex(size_t bytes) {
  static std::random_device device;
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    const unsigned value = device() & 0xffu;
    out.push_back(DIGITS[value >> 4]);
    out.push_back(DIGITS[value & 0xfu]);
  }
  return out;
}

}  // namespace

// ============================================================================
// Construction and configuration
// ============================================================================

AdService::AdService() : Node(NODE_NAME), config_(read_config(DEFAULT_CONFIG_PATH)) {
  if (PlatformConfig::Runtime::current().android) {
    // With another provider adapter_ stays null, and each show is then refused as "unavailable".
    if (get_string(config_, "provider") == "adup") install(std::make_unique<AdupRewardedAdAdapter>());
    return;
  }
  // Phones play real videos; everywhere else a video is over the moment it starts.
  auto mock = std::make_unique<MockAdAdapter>();
  // Makes a video count as ready without any preload having finished.
  mock->rewarded_ready = true;
  install(std::move(mock));
}

AdService::AdService(const Value& config, std::unique_ptr<AdAdapter> adapter)
    : Node(NODE_NAME), config_(normalize_config(config)) {
  install(std::move(adapter));
}

AdService::~AdService() {
  // Comes before the adapter is destroyed, so reward checks already handed out answer false from
  // here on.
  end_lifetime();
  adapter_.reset();
}

// The cast also gives nullptr when a node of that name has another type.
AdService* AdService::find_under(const Node* root) {
  return root == nullptr ? nullptr : dynamic_cast<AdService*>(root->find_child(NODE_NAME, false));
}

// A missing file, broken JSON or a root that is no object all end in the defaults, which leave ads
// switched off.
Value AdService::read_config(const std::string& path) {
  const auto text = files::read_text(path);
  if (!text) return normalize_config(Value::object());
  const auto parsed = parse_json(*text);
  return normalize_config(parsed && parsed->is_object() ? *parsed : Value::object());
}

Value AdService::normalize_config(const Value& raw) {
  // A root without an "ads" object is read as an empty one, so bad input yields defaults instead
  // of an error.
  const Value& given = raw.is_object() && has(raw, "ads") ? value_ref(raw, "ads") : Value::object();
  const Value& ads = given.is_object() ? given : Value::object();
  Value out = Value::object();
  out["provider"] = text_of(value_ref(ads, "provider"), "adup");
  out["enabled"] = bool_of(value_ref(ads, "enabled"), false);
  out["personalized_ads"] = bool_of(value_ref(ads, "personalized_ads"), false);
  out["debug_logging"] = bool_of(value_ref(ads, "debug_logging"), false);
  out["rewarded_rewind_enabled"] = bool_of(value_ref(ads, "rewarded_rewind_enabled"), false);
  const Value& max_per_run = value_ref(ads, "rewarded_rewind_max_per_run");
  // At least one rewind per run: 0 or -3 becomes 1, 5 stays 5, and a value that is no number gives
  // 1.
  out["rewarded_rewind_max_per_run"] = std::max<int64_t>(1, is_number(max_per_run) ? as_int(max_per_run) : 1);
  out["rewarded_placement_id"] = text_of(value_ref(ads, "rewarded_placement_id"), "run_rewind_once");
  // Starts at 1 because row 0, the rewind, is written above; the other seven rows add two keys
  // each, 14 beside the seven already set. A new row in KINDS is picked up here by itself.
  for (size_t i = 1; i < KINDS.size(); ++i) {
    out[KINDS[i].switch_key] = bool_of(value_ref(ads, KINDS[i].switch_key), false);
    out[KINDS[i].placement_key] = text_of(value_ref(ads, KINDS[i].placement_key), KINDS[i].default_placement);
  }
  return out;
}

// The assignment destroys the former back-end before the new one is connected. A null adapter is
// allowed and simply leaves nothing to connect.
void AdService::install(std::unique_ptr<AdAdapter> adapter) {
  adapter_ = std::move(adapter);
  if (adapter_ == nullptr) return;
  adapter_->rewarded_loaded.connect(this, [this](const std::string& p) { on_loaded(p); });
  adapter_->rewarded_completed.connect(
      this, [this](const std::string& p, const std::string& id) { on_completed(p, id); });
  adapter_->rewarded_closed.connect(this, [this](const std::string& p) { on_closed(p); });
  adapter_->rewarded_failed.connect(
      this, [this](const std::string& p, const std::string& code) { on_failed(p, code); });
}

void AdService::configure_for_tests(const Value& config, std::unique_ptr<AdAdapter> adapter) {
  if (!project_settings::is_debug_build()) return;
  config_ = normalize_config(config);
  // The new back-end has not been initialised, and marks left by the old one must not let it
  // complete a video it never showed. Completed transactions and the issue counter are kept.
  initialized_ = false;
  privacy_accepted_ = false;
  showing_.clear();
  install(std::move(adapter));
}

std::string AdService::rewarded_placement_id(const std::string& kind) const {
  for (const RewardedKind& k : KINDS)
    if (kind == k.kind) return get_string(config_, k.placement_key, k.default_placement);
  return get_string(config_, "rewarded_placement_id", "run_rewind_once");
}

bool AdService::is_placement_allowed(const std::string& placement_id) const {
  if (!get_bool(config_, "enabled")) return false;
  // The first row with this id answers for all kinds sharing it: if the farm labour id were also
  // "run_rewind_once", the rewind switch alone would decide for both.
  for (const RewardedKind& k : KINDS)
    if (get_string(config_, k.placement_key) == placement_id) return get_bool(config_, k.switch_key);
  return false;
}

// ============================================================================
// Operations
// ============================================================================

Value AdService::initialize_after_privacy(bool privacy_accepted) {
  if (!privacy_accepted) return AdResult::error("privacy_required", "同意隐私政策后才能初始化广告");
  // Remembered before the checks below, so that after a failed start show_rewarded can try again
  // with the same consent.
  privacy_accepted_ = true;
  if (!get_bool(config_, "enabled")) return AdResult::error("disabled", "广告功能未开启");
  if (adapter_ == nullptr) return AdResult::error("unavailable", "广告渠道不可用");
  if (initialized_) return AdResult::ok(Value{{"code", "already_initialized"}});
  const Value result = adapter_->initialize(config_);
  // A failed start leaves the flag false, so the next call asks the back-end again instead of
  // answering "already_initialized".
  initialized_ = get_bool(result, "ok");
  return result;
}

void AdService::preload_rewarded(const std::string& placement_id) {
  if (!initialized_ || adapter_ == nullptr || !is_placement_allowed(placement_id)) return;
  // Written before the call, so the funnel keeps its order even if the back-end reports "loaded"
  // from inside it.
  track_funnel(placement_id, "preload");
  adapter_->preload_rewarded(placement_id);
}

void AdService::preload_all_enabled() {
  if (!initialized_) return;
  for (const RewardedKind& k : KINDS) {
    const std::string placement = get_string(config_, k.placement_key);
    // The check here skips switched-off kinds; preload_rewarded repeats it for callers that come
    // to it directly.
    if (is_placement_allowed(placement)) preload_rewarded(placement);
  }
}

bool AdService::is_rewarded_ready(const std::string& placement_id) {
  // The back-end is asked last, so it never sees a query before initialisation or for a placement
  // that is switched off.
  return initialized_ && is_placement_allowed(placement_id) && adapter_ != nullptr &&
         adapter_->is_rewarded_ready(placement_id);
}

Value AdService::show_rewarded(const std::string& placement_id) {
  // Every refusal goes through here: it is logged as "request_failed" and returned. It is not
  // emitted as rewarded_failed by this method, so callers must read the result.
  auto refuse = [&](const Value& result, const std::string& funnel_code) {
    track_funnel(placement_id, "request_failed", funnel_code);
    return result;
  };
  if (adapter_ == nullptr)
    return refuse(AdResult::error("unavailable", "当前环境不支持激励广告，请在安卓真机中使用"),
                  "unavailable");
  if (!is_placement_allowed(placement_id))
    return refuse(AdResult::error("disabled", "当前广告奖励暂未开放"), "disabled");
  // Retries a start that failed or never happened, using the stored consent; without consent the
  // caller gets "privacy_required".
  if (!initialized_) {
    const Value again = initialize_after_privacy(privacy_accepted_);
    if (!get_bool(again, "ok")) return refuse(again, get_string(again, "code", "init_failed"));
    preload_rewarded(placement_id);
    // Checked a second time because the preload above may report "init_failed" at once, and
    // on_failed then clears the flag.
    if (!initialized_)
      return refuse(AdResult::error("not_ready", "广告服务正在重新连接，请稍后再试"), "reconnecting");
  }
  // Starts loading for a later attempt but still refuses this one; nothing here waits for the
  // video.
  if (!adapter_->is_rewarded_ready(placement_id)) {
    if (adapter_->offers_kick_reload()) {
      adapter_->kick_reload(placement_id);
    } else {
      adapter_->preload_rewarded(placement_id);
    }
    return refuse(AdResult::error("not_ready", "激励广告尚未准备好，请稍后再试"), "not_ready");
  }
  track_funnel(placement_id, "request_ok");
  // Marked before the call: the back-end may finish the video inside it.
  showing_.insert(placement_id);
  const Value result = adapter_->show_rewarded(placement_id);
  // A show the back-end refused must not leave its mark behind, or a stray completion would be
  // paid.
  if (!get_bool(result, "ok")) showing_.erase(placement_id);
  return result;
}

void AdService::track_entry_shown(const std::string& placement_id, const Value& extra) {
  track_funnel(placement_id, "entry_shown", "", extra);
}

// ============================================================================
// Relays
// ============================================================================

void AdService::on_loaded(const std::string& placement_id) {
  track_funnel(placement_id, "loaded");
  rewarded_loaded.emit(placement_id);
}

void AdService::on_completed(const std::string& placement_id, const std::string& /*adapter_transaction_id*/) {
  // Erasing doubles as the test: the first completion removes the mark, so a repeated one finds 0
  // and issues nothing. The adapter's own transaction id is not used.
  if (showing_.erase(placement_id) == 0) {
    log::warning("[AD] completion without a shown video ignored: " + placement_id);
    return;
  }
  const std::string id = issue_transaction_id();
  // Recorded before the signal goes out, because a listener may dispatch its reward command inside
  // the emit and the reward check must find the id by then. The 65th record pushes out the oldest,
  // consumed or not, and that id is refused afterwards.
  completions_.push_back(Completion{id, placement_id, false});
  while (completions_.size() > TRANSACTION_RECORD_LIMIT) completions_.erase(completions_.begin());
  track_funnel(placement_id, "completed", "", Value{{"transaction_id", id}});
  rewarded_completed.emit(placement_id, id);
}

void AdService::on_closed(const std::string& placement_id) {
  // After a completion the mark is already gone and this does nothing; without one, a completion
  // arriving after the close is ignored.
  showing_.erase(placement_id);
  track_funnel(placement_id, "closed");
  rewarded_closed.emit(placement_id);
}

void AdService::on_failed(const std::string& placement_id, const std::string& code) {
  // The funnel keeps the full code while listeners get the base: "load_failed:timeout" is logged
  // whole and emitted as "load_failed".
  const std::string base = AdResult::base_code(code);
  // Makes the next show_rewarded initialise the back-end again.
  if (base == "init_failed") initialized_ = false;
  if (ends_show(base)) showing_.erase(placement_id);
  track_funnel(placement_id, "failed", code);
  rewarded_failed.emit(placement_id, base);
}

// ============================================================================
// Transactions
// ============================================================================

std::string AdService::issue_transaction_id() {
  // The counter keeps ids of one run distinct even within the same second; the random part sets
  // runs apart. The first id at unix time 4096 is "ad-1000-1-" followed by 16 hex digits.
  ++issued_;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%llx", static_cast<unsigned long long>(Clock::unix_time()));
  return "ad-" + std::string(stamp) + "-" + std::to_string(issued_) + "-" + random_hex(8);
}

// The pointer is valid only until completions_ next changes, so use it at once and do not store
// it.
const AdService::Completion* AdService::find_completion(const std::string& id) const {
  for (const Completion& c : completions_)
    if (c.id == id) return &c;
  return nullptr;
}

bool AdService::has_unconsumed_transaction(const std::string& transaction_id,
                                           const std::string& placement_id) const {
  const Completion* c = find_completion(trim(transaction_id));
  return c != nullptr && !c->consumed && (placement_id.empty() || c->placement == placement_id);
}

bool AdService::consume_transaction(const std::string& transaction_id) {
  const std::string id = trim(transaction_id);
  for (Completion& c : completions_) {
    if (c.id != id) continue;
    if (c.consumed) return false;
    // The record is marked, not removed, so a second use still finds it and gets false.
    c.consumed = true;
    return true;
  }
  return false;
}

AdService::RewardCheck AdService::reward_check(const std::string& kind) const {
  // The placement is fixed when the check is made; a configuration replaced later does not change
  // it.
  const std::string placement = rewarded_placement_id(kind);
  return [this, life = lifetime(), placement](const std::string& id) {
    // The lifetime is tested first, since `this` may only be touched while the service exists.
    return !life.expired() && has_unconsumed_transaction(id, placement);
  };
}

void AdService::observe_command(const Value& command, const Value& result) {
  // A failed command leaves its id unconsumed, so the same completed video can still pay for
  // another try.
  if (!get_bool(result, "success")) return;
  const Value& id = value_ref(command, "transaction_id");
  if (id.is_string()) consume_transaction(id.get<std::string>());
}

// ============================================================================
// Funnel
// ============================================================================

void AdService::track_funnel(const std::string& placement_id, const std::string& stage,
                             const std::string& code, const Value& extra) {
  // Listeners and the log line are given an object even when the caller passed something else.
  const Value copy = extra.is_object() ? extra : Value::object();
  // The signal comes before the file, so listeners get the step even when the log cannot be
  // written.
  funnel_event.emit(placement_id, stage, code, copy);
  const Value line = Value{{"ts", static_cast<int64_t>(Clock::unix_time())},
                           {"placement_id", placement_id},
                           {"stage", stage},
                           {"code", code},
                           {"extra", copy}};
  append_funnel_line(compact_json(line));
}

void AdService::append_funnel_line(const std::string& line) {
  files::make_dirs("user://logs");
  const std::string path = files::globalize(FUNNEL_LOG_PATH);
  // The coming line is counted before writing: with 262100 bytes in the file and a line of 100,
  // the sum passes 262144, so the file is moved aside and the line opens a new one.
  if (const auto size = files::file_size(path);
      size && *size + static_cast<int64_t>(line.size()) > FUNNEL_LOG_MAX_BYTES)
    files::rename_file(path, files::globalize(FUNNEL_LOG_ROLLED_PATH));
  // Append mode creates the file when it is missing, and binary mode keeps the line end a single
  // byte on every platform. If it cannot be opened, the line is dropped silently.
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (!out) return;
  out << line << '\n';
}

}  // namespace tv

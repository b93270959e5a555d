#pragma once
// AdupRewardedAdAdapter: the rewarded-video SDK on Android, reached through
// its native host (RewardedAdHost). It turns the SDK's coded callback texts
// into the adapter signals and keeps one video loaded for every placement,
// with a load time-out (20 s) and at most two automatic reloads after
// consecutive load failures (5 s, then 10 s).
//
// Invariants:
//  - The load request number rises on every load request, load answer,
//    failure and time-out arming; a timer whose noted number is no longer the
//    current one does nothing.
//  - A shown video grants at most once; a close after a grant reports nothing.
//  - Timers run only inside a scene tree; without one, loads wait for the SDK alone.
// Main thread only.

#include <cstdint>
#include <string>

#include "ui/ads/adapters/AdAdapter.h"

namespace tv {

class RewardedAdHost;

class AdupRewardedAdAdapter final : public AdAdapter {
 public:
  static constexpr const char* DEFAULT_LOGICAL_PLACEMENT = "run_rewind_once";
  static constexpr const char* LOAD_FAILED_PREFIX = "onRewardedVideoAdFailed";
  static constexpr int64_t MAX_AUTO_RETRIES = 2;
  static constexpr double DEFAULT_RETRY_DELAY_SEC = 5.0;
  static constexpr double DEFAULT_LOAD_TIMEOUT_SEC = 20.0;
  static constexpr const char* PLUGIN_NAME = "AdupRewardedAd";
  static constexpr const char* MISSING_MESSAGE = "当前安装包未包含 Adup 广告插件";

  /// `host` is the SDK's host (tests pass a fake); nullptr looks it up by name.
  explicit AdupRewardedAdAdapter(RewardedAdHost* host = nullptr);

  Value initialize(const Value& config) override;
  void preload_rewarded(const std::string& placement_id) override;
  bool offers_kick_reload() const override { return true; }
  void kick_reload(const std::string& placement_id) override;
  bool is_rewarded_ready(const std::string& placement_id) override;
  Value show_rewarded(const std::string& placement_id) override;

  /// Reacts to one callback text of the SDK.
  void on_callback(const std::string& text);

  bool loaded() const { return loaded_; }
  bool preload_in_flight() const { return preload_in_flight_; }
  const std::string& active_placement() const { return active_; }
  const std::string& load_label() const { return label_; }
  int64_t consecutive_load_failures() const { return failures_; }
  int64_t load_request_id() const { return request_id_; }

 private:
  bool host_complete() const;
  std::string current_placement() const;
  void start_load(const char* log_line);
  void arm_load_timeout();
  void load_failed(const std::string& text);
  void finish_show();
  bool reject_without_host(const std::string& placement_id);

  RewardedAdHost* host_ = nullptr;
  std::string active_;
  std::string label_ = DEFAULT_LOGICAL_PLACEMENT;
  bool loaded_ = false;
  bool preload_in_flight_ = false;
  bool reward_granted_ = false;
  bool initialized_ = false;
  int64_t request_id_ = 0;
  int64_t failures_ = 0;
  double retry_delay_sec_ = DEFAULT_RETRY_DELAY_SEC;
  double load_timeout_sec_ = DEFAULT_LOAD_TIMEOUT_SEC;
};

}  // namespace tv

#pragma once
// AdService: the process-wide node "AdService" through which the game reaches
// rewarded videos. It owns the rewarded-ad configuration, initialises its
// back-end only after privacy consent, preloads the allowed placements, shows
// a video for a placement, relays the outcome as signals and records every
// funnel step (signal, then a line in user://logs/ad_funnel.jsonl).
//
// It is also the record behind every reward command: a completed video gets a
// transaction id issued here (with a random part), kept as completed and
// unconsumed until a successful reward command uses it. A reward check asks
// for exactly that, so an id that was never issued, was issued for another
// placement or was used once is refused.
//
// Invariants:
//  - A completion is accepted only for a placement whose show this service
//    handed to the back-end and that has not ended yet; a second or unasked
//    completion issues nothing.
//  - The funnel log never grows past twice FUNNEL_LOG_MAX_BYTES (one rolled file).
//  - Nothing is saved: every start begins uninitialised with no transactions.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "services/session/ISessionRewards.h"

namespace tv {

class AdAdapter;

class AdService : public Node, public ISessionRewards {
 public:
  static constexpr const char* NODE_NAME = "AdService";
  static constexpr const char* DEFAULT_CONFIG_PATH = "res://config/ads/rewarded_ads.json";
  static constexpr const char* FUNNEL_LOG_PATH = "user://logs/ad_funnel.jsonl";
  static constexpr const char* FUNNEL_LOG_ROLLED_PATH = "user://logs/ad_funnel.1.jsonl";
  static constexpr int64_t FUNNEL_LOG_MAX_BYTES = 256 * 1024;
  static constexpr size_t TRANSACTION_RECORD_LIMIT = 64;

  using RewardCheck = std::function<bool(const std::string& transaction_id)>;

  /// Reads the packaged configuration and picks the back-end of this platform:
  /// the SDK on Android (provider "adup"), the completing mock elsewhere.
  AdService();
  /// The given configuration (normalised) and back-end (none: every show is "unavailable").
  AdService(const Value& config, std::unique_ptr<AdAdapter> adapter);
  ~AdService() override;

  /// The service mounted directly under `root`, or nullptr.
  static AdService* find_under(const Node* root);
  /// The 21 keys under "ads", each of its type; other keys dropped.
  static Value normalize_config(const Value& raw);
  static Value read_config(const std::string& path);

  // --- Operations -----------------------------------------------------------------
  Value initialize_after_privacy(bool privacy_accepted = false);
  void preload_rewarded(const std::string& placement_id);
  void preload_all_enabled();
  bool is_rewarded_ready(const std::string& placement_id);
  Value show_rewarded(const std::string& placement_id);
  void track_entry_shown(const std::string& placement_id, const Value& extra = Value::object());
  void track_funnel(const std::string& placement_id, const std::string& stage, const std::string& code = "",
                    const Value& extra = Value::object());
  /// {"ads": {…}}, a copy.
  Value config_snapshot() const override { return Value{{"ads", config_}}; }
  /// The placement id of a kind; an unknown kind gives the rewind placement.
  std::string rewarded_placement_id(const std::string& kind = "rewind") const;
  bool is_placement_allowed(const std::string& placement_id) const;
  /// Replaces configuration and back-end and clears both flags; ignored in a release build.
  void configure_for_tests(const Value& config, std::unique_ptr<AdAdapter> adapter);

  // --- Transactions -----------------------------------------------------------------
  /// True when `transaction_id` (trimmed) was issued for a completed video, of
  /// `placement_id` unless that is "", and not yet consumed.
  bool has_unconsumed_transaction(const std::string& transaction_id,
                                  const std::string& placement_id = "") const;
  /// Marks it used; false when it was not completed and unconsumed.
  bool consume_transaction(const std::string& transaction_id);
  /// The check a reward module is handed: the kind's placement, completed and
  /// unconsumed. Safe to call after this service is gone (then false).
  RewardCheck reward_check(const std::string& kind) const override;
  /// Consumes the id of a successful command that carried one.
  void observe_command(const Value& command, const Value& result) override;

  // --- Reading --------------------------------------------------------------------
  bool initialized() const { return initialized_; }
  bool privacy_accepted() const { return privacy_accepted_; }
  AdAdapter* adapter() const { return adapter_.get(); }

  Signal<const std::string&> rewarded_loaded;
  Signal<const std::string&, const std::string&> rewarded_completed;
  Signal<const std::string&> rewarded_closed;
  Signal<const std::string&, const std::string&> rewarded_failed;
  Signal<const std::string&, const std::string&, const std::string&, const Value&> funnel_event;

 private:
  struct Completion {
    std::string id;
    std::string placement;
    bool consumed = false;
  };

  void install(std::unique_ptr<AdAdapter> adapter);
  void on_loaded(const std::string& placement_id);
  void on_completed(const std::string& placement_id, const std::string& adapter_transaction_id);
  void on_closed(const std::string& placement_id);
  void on_failed(const std::string& placement_id, const std::string& code);
  std::string issue_transaction_id();
  const Completion* find_completion(const std::string& id) const;
  void append_funnel_line(const std::string& line);

  Value config_;
  std::unique_ptr<AdAdapter> adapter_;
  bool initialized_ = false;
  bool privacy_accepted_ = false;
  std::set<std::string> showing_;
  std::vector<Completion> completions_;
  uint64_t issued_ = 0;
};

}  // namespace tv

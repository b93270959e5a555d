#pragma once
// RewardedRewindCoordinator: carries one rewarded rewind from the chapter
// ending to the ad service and, when the video grants its reward, dispatches
// run.rewarded_rewind_checkpoint with the checkpoint and the transaction id,
// saves and reports. It decides nothing about eligibility: the run module
// refuses what is not allowed. The router builds a new one for every showing
// of the chapter ending; it never rebinds to another hub.
//
// Invariants:
//  - At most one request is pending; it is recorded before the video is asked
//    for, because the outcome may arrive during that call.
//  - Only a successful reward command is saved, once.
// Main thread only.

#include <functional>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {

class AdService;
class GameDataCenter;

class RewardedRewindCoordinator : public Trackable {
 public:
  using SaveFn = std::function<void()>;

  RewardedRewindCoordinator(AdService* ad_service = nullptr, GameDataCenter* game_data_center = nullptr,
                            SaveFn save = {});
  ~RewardedRewindCoordinator();
  RewardedRewindCoordinator(const RewardedRewindCoordinator&) = delete;
  RewardedRewindCoordinator& operator=(const RewardedRewindCoordinator&) = delete;

  /// Asks for the video; every refusal is also reported by rewind_request_failed.
  Value request_rewind(const std::string& checkpoint_id);
  /// The player-facing sentence of an ad failure code.
  static std::string failure_message(const std::string& code);

  const std::string& pending_checkpoint_id() const { return pending_checkpoint_id_; }
  const std::string& placement_id() const { return placement_id_; }

  /// The reward command was dispatched; its result, successful or refused.
  Signal<const Value&> rewind_completed;
  Signal<const Value&> rewind_request_failed;
  Signal<> rewind_closed;

 private:
  void on_completed(const std::string& placement_id, const std::string& transaction_id);
  void on_closed(const std::string& placement_id);
  void on_failed(const std::string& placement_id, const std::string& code);

  AdService* ad_service_;
  GameDataCenter* game_data_center_;
  SaveFn save_;
  std::string pending_checkpoint_id_;
  std::string placement_id_ = "run_rewind_once";
};

}  // namespace tv

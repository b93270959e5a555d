#pragma once
// RewardedXinhuoCoordinator: carries the two xinhuo rewards — the dew refill
// ("suihua_refill") and the relief point ("xinhuo_relief") — from a screen's
// request to the ad service and, when the video grants its reward, dispatches
// the xinhuo command with the transaction id, saves and reports. It decides
// nothing about eligibility: the xinhuo module refuses what is not allowed.
// The router holds one and rebinds it to each new hub.
//
// Invariants:
//  - Idle or pending (one kind and its placement); only one ad is in flight.
//    The request is recorded before the video is asked for, because the
//    outcome may arrive during that call.
//  - An outcome for another placement, or while idle, is ignored: no
//    command, no save.
//  - Only a successful reward command is saved, once.
//  - A rebind keeps a pending request: a video watched to the end grants its
//    reward to the hub bound when it ends (a screen switch must not lose it).
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {

class AdService;
class GameDataCenter;

class RewardedXinhuoCoordinator : public Trackable {
 public:
  using SaveFn = std::function<void()>;

  static constexpr const char* KIND_REFILL = "suihua_refill";
  static constexpr const char* KIND_RELIEF = "xinhuo_relief";

  RewardedXinhuoCoordinator(AdService* ad_service = nullptr, GameDataCenter* game_data_center = nullptr,
                            SaveFn save = {});
  ~RewardedXinhuoCoordinator();
  RewardedXinhuoCoordinator(const RewardedXinhuoCoordinator&) = delete;
  RewardedXinhuoCoordinator& operator=(const RewardedXinhuoCoordinator&) = delete;

  /// A new hub and its save (a screen entry, a new game or a load); a pending request keeps waiting.
  void rebind(GameDataCenter* game_data_center, SaveFn save);
  /// Asks for the kind's video: {"ok", "code", "message"}; every refusal is
  /// also reported by reward_request_failed.
  Value request_reward(const std::string& kind);
  /// The command a completed video of that kind grants ("" for an unknown kind).
  static std::string command_type_for(const std::string& kind);

  const std::string& pending_kind() const { return pending_kind_; }
  const std::string& pending_placement() const { return pending_placement_; }

  /// The reward command was dispatched; its result, successful or refused.
  Signal<const std::string&, const Value&> reward_completed;
  Signal<const std::string&, const Value&> reward_request_failed;
  Signal<const std::string&> reward_closed;

 private:
  AdService* service() const;
  void clear_pending();
  void fail(const std::string& kind, const Value& result);
  void on_completed(const std::string& placement_id, const std::string& transaction_id);
  void on_closed(const std::string& placement_id);
  void on_failed(const std::string& placement_id, const std::string& code);

  AdService* ad_service_;
  std::weak_ptr<void> ad_service_life_;
  GameDataCenter* game_data_center_;
  SaveFn save_;
  std::string pending_kind_;
  std::string pending_placement_;
};

}  // namespace tv

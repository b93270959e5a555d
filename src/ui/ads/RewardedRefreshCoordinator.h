#pragma once
// RewardedRefreshCoordinator: carries one rewarded video of a domain from a
// screen's request to the ad service and, when the video is watched to the
// end, dispatches the reward command of the kind asked for with the
// transaction id, saves after a granted reward and reports. A domain names
// its kinds and their commands: the guest-book and hunting-track refreshes,
// the farm labour hire, the workshop's and the xinhuo's two rewards
// (RewardedRosterCoordinator, RewardedHuntingCoordinator,
// RewardedFarmLaborCoordinator, RewardedWorkshopCoordinator,
// RewardedXinhuoCoordinator). It grants and
// charges nothing itself: the module that settles the command decides.
//
// Invariants:
//  - Idle or pending (its kind and the placement asked for); one video at a
//    time. The request is recorded before the video is asked for, because the
//    outcome may arrive during that call.
//  - An outcome for another placement, or while idle, is ignored: no command,
//    no save.
//  - A rebind keeps a pending request: a video watched to the end grants its
//    reward to the hub bound when it ends (a screen switch must not lose it).
//  - Only a successful reward command is saved, once.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {

class AdService;
class GameDataCenter;

class RewardedRefreshCoordinator : public Trackable {
 public:
  using SaveFn = std::function<void()>;
  static constexpr const char* BUSY_MESSAGE = "已有激励广告正在处理，请稍候";
  static constexpr const char* UNAVAILABLE_MESSAGE = "广告奖励服务暂不可用";

  /// (kind, the command a completed video of it grants).
  using KindCommands = std::vector<std::pair<std::string, std::string>>;

  RewardedRefreshCoordinator(std::string kind, std::string command_type, AdService* ad_service = nullptr,
                             GameDataCenter* game_data_center = nullptr, SaveFn save = {});
  RewardedRefreshCoordinator(KindCommands kinds, AdService* ad_service = nullptr,
                             GameDataCenter* game_data_center = nullptr, SaveFn save = {});
  virtual ~RewardedRefreshCoordinator();
  RewardedRefreshCoordinator(const RewardedRefreshCoordinator&) = delete;
  RewardedRefreshCoordinator& operator=(const RewardedRefreshCoordinator&) = delete;

  /// A new hub and its save; a pending request keeps waiting for its video.
  void rebind(GameDataCenter* game_data_center, SaveFn save = {});
  /// Asks for the kind's video: {"ok", "code", "message"}; every refusal is
  /// also reported by reward_request_failed.
  Value request_reward(const std::string& kind);

  /// The first kind and its command.
  const std::string& kind() const { return kinds_.front().first; }
  const std::string& command_type() const { return kinds_.front().second; }
  /// The command of a kind; "" for a kind this coordinator does not take.
  std::string command_type_for(const std::string& kind) const;
  const std::string& pending_kind() const { return pending_kind_; }
  const std::string& pending_placement() const { return pending_placement_; }

  /// The reward command was dispatched; its result, granted or refused.
  Signal<const std::string&, const Value&> reward_completed;
  /// {ok false, code, message}.
  Signal<const std::string&, const Value&> reward_request_failed;
  Signal<const std::string&> reward_closed;

 private:
  AdService* service() const;
  void clear_pending();
  void on_completed(const std::string& placement_id, const std::string& transaction_id);
  void on_closed(const std::string& placement_id);
  void on_failed(const std::string& placement_id, const std::string& code);

  KindCommands kinds_;
  AdService* ad_service_;
  std::weak_ptr<void> ad_service_life_;
  GameDataCenter* game_data_center_;
  SaveFn save_;
  std::string pending_kind_;
  std::string pending_placement_;
};

}  // namespace tv

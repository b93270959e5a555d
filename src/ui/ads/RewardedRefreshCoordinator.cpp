/*
 * Carries one reward request at a time from the player's wish to the dispatched command.
 * request_reward stores the kind and placement as pending and asks the ad service for a video; the
 * service's signals then end the request as completed, closed or failed. Only a completion
 * dispatches the kind's command, with the transaction id, and saves on success. Each handler
 * clears the pending pair before it emits or dispatches, so listeners may start a new request at
 * once.
 */
#include "ui/ads/RewardedRefreshCoordinator.h"

#include <utility>

#include "ui/ads/AdResult.h"
#include "ui/ads/AdService.h"
#include "ui/ads/RewardedRewindCoordinator.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {

RewardedRefreshCoordinator::RewardedRefreshCoordinator(std::string kind, std::string command_type,
                                                       AdService* ad_service,
                                                       GameDataCenter* game_data_center, SaveFn save)
    : RewardedRefreshCoordinator(KindCommands{{std::move(kind), std::move(command_type)}}, ad_service,
                                 game_data_center, std::move(save)) {}

RewardedRefreshCoordinator::RewardedRefreshCoordinator(KindCommands kinds, AdService* ad_service,
                                                       GameDataCenter* game_data_center, SaveFn save)
    : kinds_(std::move(kinds)),
      ad_service_(ad_service),
      game_data_center_(game_data_center),
      save_(std::move(save)) {
  // Without a service nothing is connected, and each request is answered "unavailable".
  if (ad_service_ == nullptr) return;
  ad_service_life_ = ad_service_->lifetime();
  ad_service_->rewarded_completed.connect(
      this, [this](const std::string& p, const std::string& id) { on_completed(p, id); });
  ad_service_->rewarded_closed.connect(this, [this](const std::string& p) { on_closed(p); });
  ad_service_->rewarded_failed.connect(
      this, [this](const std::string& p, const std::string& code) { on_failed(p, code); });
}

RewardedRefreshCoordinator::~RewardedRefreshCoordinator() { end_lifetime(); }

// The raw pointer may outlive the service, so requests fetch it here and get nullptr once the
// service has gone.
AdService* RewardedRefreshCoordinator::service() const {
  return ad_service_life_.expired() ? nullptr : ad_service_;
}

// An unknown kind gives "", which request_reward refuses before any video is shown.
std::string RewardedRefreshCoordinator::command_type_for(const std::string& kind) const {
  for (const auto& [k, command] : kinds_)
    if (k == kind) return command;
  return {};
}

// The request is left waiting: the video may still be playing when the
// player switches screens, and a video watched to the end must pay.
void RewardedRefreshCoordinator::rebind(GameDataCenter* game_data_center, SaveFn save) {
  game_data_center_ = game_data_center;
  save_ = std::move(save);
}

void RewardedRefreshCoordinator::clear_pending() {
  pending_kind_.clear();
  pending_placement_.clear();
}

Value RewardedRefreshCoordinator::request_reward(const std::string& kind) {
  if (!pending_kind_.empty()) {
    const Value busy = AdResult::error("busy", BUSY_MESSAGE);
    // Failures are both emitted and returned, so a caller that handles the result and also listens
    // sees them twice. The pending request is left untouched.
    reward_request_failed.emit(kind, busy);
    return busy;
  }
  AdService* ads = service();
  if (kind.empty() || command_type_for(kind).empty() || ads == nullptr || game_data_center_ == nullptr) {
    const Value unavailable = AdResult::error("unavailable", UNAVAILABLE_MESSAGE);
    reward_request_failed.emit(kind, unavailable);
    return unavailable;
  }
  // Set before the show, because the completion may arrive inside that call and is ignored when
  // nothing is pending.
  pending_kind_ = kind;
  pending_placement_ = ads->rewarded_placement_id(kind);
  const Value result = ads->show_rewarded(pending_placement_);
  // A refused show ends the request; one whose video already finished inside
  // the call has ended it too, and stays ended.
  if (!get_bool(result, "ok")) {
    if (pending_kind_ == kind) clear_pending();
    reward_request_failed.emit(kind, result);
  }
  return result;
}

void RewardedRefreshCoordinator::on_completed(const std::string& placement_id,
                                              const std::string& transaction_id) {
  // The service's signals reach every connected coordinator, so an event for another placement, or
  // with no request waiting, belongs to someone else.
  if (pending_kind_.empty() || placement_id != pending_placement_) return;
  const std::string kind = pending_kind_;
  clear_pending();
  if (game_data_center_ == nullptr) {
    // Rebound to no hub while the video played: nothing can take the reward.
    reward_request_failed.emit(kind, AdResult::error("unavailable", UNAVAILABLE_MESSAGE));
    return;
  }
  const Value result = game_data_center_->dispatch(
      Value{{"type", command_type_for(kind)}, {"transaction_id", transaction_id}});
  // Saves only what a successful command changed, and before listeners hear of it.
  // reward_completed is emitted for a failed command too, so they must look at "success".
  if (get_bool(result, "success") && save_) save_();
  reward_completed.emit(kind, result);
}

void RewardedRefreshCoordinator::on_closed(const std::string& placement_id) {
  // A close that follows a completion finds nothing pending and stays silent; reward_closed
  // therefore means the request ended without a reward.
  if (pending_kind_.empty() || placement_id != pending_placement_) return;
  const std::string kind = pending_kind_;
  clear_pending();
  reward_closed.emit(kind);
}

void RewardedRefreshCoordinator::on_failed(const std::string& placement_id, const std::string& code) {
  if (pending_kind_.empty() || placement_id != pending_placement_) return;
  const std::string kind = pending_kind_;
  clear_pending();
  reward_request_failed.emit(
      kind,
      Value{{"ok", false}, {"code", code}, {"message", RewardedRewindCoordinator::failure_message(code)}});
}

}  // namespace tv

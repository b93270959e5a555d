/*
 * Carries a checkpoint id from a rewind request through a rewarded video to the command that
 * spends the reward. A non-empty pending id is the whole state: request_rewind sets it, and a
 * refusal or an outcome for this placement clears it. The three ad-service signals drive the rest,
 * and outcomes for other placements are dropped.
 */
#include "ui/ads/RewardedRewindCoordinator.h"

#include "ui/ads/AdResult.h"
#include "ui/ads/AdService.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {

RewardedRewindCoordinator::RewardedRewindCoordinator(AdService* ad_service, GameDataCenter* game_data_center,
                                                     SaveFn save)
    : ad_service_(ad_service), game_data_center_(game_data_center), save_(std::move(save)) {
  // Without an ad service nothing is connected, and request_rewind answers "unavailable".
  if (ad_service_ == nullptr) return;
  placement_id_ = ad_service_->rewarded_placement_id();
  ad_service_->rewarded_completed.connect(
      this, [this](const std::string& p, const std::string& id) { on_completed(p, id); });
  ad_service_->rewarded_closed.connect(this, [this](const std::string& p) { on_closed(p); });
  ad_service_->rewarded_failed.connect(
      this, [this](const std::string& p, const std::string& code) { on_failed(p, code); });
}

// The connected lambdas capture this, so the tracked lifetime ends in the body, before the members
// are destroyed.
RewardedRewindCoordinator::~RewardedRewindCoordinator() { end_lifetime(); }

// Codes are matched whole; one with an added detail gets the general last sentence.
std::string RewardedRewindCoordinator::failure_message(const std::string& code) {
  if (code == "provider_missing") return "当前安装包未包含广告组件";
  if (code == "load_failed" || code == "not_ready") return "激励广告尚未准备好，请稍后再试";
  if (code == "play_failed") return "广告播放失败，请检查网络后重试";
  return "广告暂时无法播放，请稍后再试";
}

Value RewardedRewindCoordinator::request_rewind(const std::string& checkpoint_id) {
  if (!pending_checkpoint_id_.empty()) {
    const Value busy = AdResult::error("busy", "已有激励广告正在处理，请稍候");
    rewind_request_failed.emit(busy);
    return busy;
  }
  // These checks also protect on_completed: an id becomes pending only with a hub present, so the
  // dispatch there needs no null check.
  if (checkpoint_id.empty() || ad_service_ == nullptr || game_data_center_ == nullptr) {
    const Value unavailable = AdResult::error("unavailable", "广告奖励服务暂不可用");
    rewind_request_failed.emit(unavailable);
    return unavailable;
  }
  pending_checkpoint_id_ = checkpoint_id;
  const Value result = ad_service_->show_rewarded(placement_id_);
  // A refused show must release the pending id, or later requests would be answered "busy".
  if (!get_bool(result, "ok")) {
    pending_checkpoint_id_.clear();
    rewind_request_failed.emit(result);
  }
  return result;
}

void RewardedRewindCoordinator::on_completed(const std::string& placement_id,
                                             const std::string& transaction_id) {
  if (placement_id != placement_id_ || pending_checkpoint_id_.empty()) return;
  // Copied and cleared before the dispatch, so a second completion of the same video finds nothing
  // pending and dispatches nothing.
  const std::string checkpoint = pending_checkpoint_id_;
  pending_checkpoint_id_.clear();
  const Value result = game_data_center_->dispatch(Value{{"type", "run.rewarded_rewind_checkpoint"},
                                                         {"checkpoint_id", checkpoint},
                                                         {"transaction_id", transaction_id}});
  if (get_bool(result, "success") && save_) save_();
  rewind_completed.emit(result);
}

void RewardedRewindCoordinator::on_closed(const std::string& placement_id) {
  // Only the placement is checked here, so a close is reported even when no checkpoint is pending.
  if (placement_id != placement_id_) return;
  pending_checkpoint_id_.clear();
  rewind_closed.emit();
}

void RewardedRewindCoordinator::on_failed(const std::string& placement_id, const std::string& code) {
  if (placement_id != placement_id_) return;
  pending_checkpoint_id_.clear();
  rewind_request_failed.emit(Value{{"ok", false}, {"code", code}, {"message", failure_message(code)}});
}

}  // namespace tv

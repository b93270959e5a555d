#pragma once
// DomainRewardCoordinator: lets the router hold a domain's rewarded-ad
// coordinator (xinhuo, hunting, roster, workshop, farm labour) as a
// RewardCoordinator. It owns the domain's coordinator, hands requests and
// rebinds to it and repeats its three outcome signals; it adds no rule.

#include <memory>
#include <string>
#include <utility>

#include "ui/routing/RewardCoordinator.h"

namespace tv::ui {

template <class Domain>
class DomainRewardCoordinator final : public RewardCoordinator {
 public:
  DomainRewardCoordinator(AdService* ads, GameDataCenter* hub, SaveFn save)
      : inner_(std::make_unique<Domain>(ads, hub, std::move(save))) {
    inner_->reward_completed.connect(
        this, [this](const std::string& kind, const Value& result) { reward_completed.emit(kind, result); });
    inner_->reward_request_failed.connect(this, [this](const std::string& kind, const Value& result) {
      reward_request_failed.emit(kind, result);
    });
    inner_->reward_closed.connect(this, [this](const std::string& kind) { reward_closed.emit(kind); });
  }
  ~DomainRewardCoordinator() override { end_lifetime(); }

  static Factory factory() {
    return [](AdService* ads, GameDataCenter* hub, SaveFn save) -> std::unique_ptr<RewardCoordinator> {
      return std::make_unique<DomainRewardCoordinator>(ads, hub, std::move(save));
    };
  }

  Value request_reward(const std::string& kind) override { return inner_->request_reward(kind); }
  void rebind(GameDataCenter* hub, SaveFn save) override { inner_->rebind(hub, std::move(save)); }
  Domain& domain() const { return *inner_; }

 private:
  std::unique_ptr<Domain> inner_;
};

}  // namespace tv::ui

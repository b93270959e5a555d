#pragma once
// RewardCoordinatorFactories: registers with RewardedAdWiring the coordinator
// of every reward family (xinhuo, hunting, roster, workshop, farm labour),
// once at start-up before the router is built, so each screen's request
// reaches its domain's coordinator.

namespace tv::ui {

class RewardCoordinatorFactories {
 public:
  RewardCoordinatorFactories() = delete;
  static void register_all();
};

}  // namespace tv::ui

#pragma once
// RewardCoordinator: what the router asks of a domain's rewarded-ad
// coordinator (xinhuo, hunting, roster, workshop, farm labour). A screen's
// request goes to request_reward; the coordinator shows the video through the
// ad service, dispatches the domain's reward command with the transaction id,
// saves after a granted reward and reports on its three signals.
//
// Contract the router relies on: rebind takes the current hub and save
// callback and keeps a request that is still waiting for its video, so a
// video watched to the end always grants its reward (to the hub current when
// it ends).

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {
class AdService;
class GameDataCenter;
}  // namespace tv

namespace tv::ui {

class RewardCoordinator : public Trackable {
 public:
  using SaveFn = std::function<void()>;
  using Factory = std::function<std::unique_ptr<RewardCoordinator>(AdService*, GameDataCenter*, SaveFn)>;

  virtual ~RewardCoordinator() = default;
  /// {ok, code, message}; every failure is also emitted as reward_request_failed.
  virtual Value request_reward(const std::string& kind) = 0;
  virtual void rebind(GameDataCenter* game_data_center, SaveFn save) = 0;

  /// (kind, the reward command's result).
  Signal<const std::string&, const Value&> reward_completed;
  /// (kind, {ok false, code, message}).
  Signal<const std::string&, const Value&> reward_request_failed;
  Signal<const std::string&> reward_closed;
};

}  // namespace tv::ui

#pragma once
// What the game session needs of the ad service for rewarded commands: the
// check each rewarding module is given, and a look at every dispatched
// command so that a granted reward's transaction is used up. Without one (or
// once it has gone: its lifetime tells) the rewarded commands are refused.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class ISessionRewards {
 public:
  virtual ~ISessionRewards() = default;
  /// Expires when this service is destroyed.
  std::weak_ptr<void> rewards_lifetime() const { return alive_; }
  /// Whether a (trimmed) transaction id was completed for `kind`'s placement and not yet used.
  virtual std::function<bool(const std::string&)> reward_check(const std::string& kind) const = 0;
  /// Sees every dispatched command and its result.
  virtual void observe_command(const Value& command, const Value& result) = 0;
  /// The ad rules a game plays under ({"ads": {...}}), for every game the session starts or loads.
  virtual Value config_snapshot() const = 0;

 private:
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace tv

#pragma once
// RewardedAdHost: our side of the rewarded-video SDK's native host object on
// Android. The JNI bridge that implements it lies outside the game core; tests
// use fakes. The host answers the adapter only through `callback`, one text
// per SDK event ("200", "202", "205", "500,detail", …).

#include <string>

#include "engine/core/Signal.h"

namespace tv {

class RewardedAdHost {
 public:
  virtual ~RewardedAdHost() = default;

  /// False when the installed SDK lacks the callback or one of the three calls.
  virtual bool is_complete() const = 0;
  virtual void init_sdk(const std::string& first, const std::string& second) = 0;
  virtual void load_rewarded(const std::string& unused) = 0;
  virtual void show_rewarded() = 0;

  Signal<const std::string&> callback;
};

}  // namespace tv

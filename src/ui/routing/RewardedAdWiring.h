#pragma once
// RewardedAdWiring: the router's half of rewarded ads. Screens only emit a
// request; this connects it to the coordinator of the screen's family, hands
// every outcome to whichever screen is current when it arrives, starts the ad
// service once consent allows it, forwards the ad funnel to analytics and
// builds the chapter ending's ad context.
//
// Invariants:
//  - One coordinator per family, made on the first entry into a screen that
//    asks for it (from the family's registered factory) and kept; every later
//    entry, and every replacement of the hub, rebinds it to the current hub.
//    A rebind keeps a request still waiting for its video.
//  - A new rewind coordinator on each entry into the chapter ending, except
//    while the old one still waits for its video: then the old one serves the
//    new screen, so the reward is not lost. A hub replacement discards an idle
//    rewind coordinator (it cannot follow a new hub).
//  - A screen instance is connected once per family, however often entered.
//  - A family with no registered factory answers every request with
//    "unavailable" to the current screen.
// Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/routing/RewardCoordinator.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class AdService;
class GameDataCenter;
class PlatformService;
class RewardedRewindCoordinator;
}  // namespace tv
namespace tv::gfx {
class Control;
}

namespace tv::ui {

class RewardedAdWiring : public Trackable {
 public:
  static constexpr const char* UNAVAILABLE_MESSAGE = "广告奖励服务暂不可用";
  static constexpr int FAMILY_COUNT = 5;
  using CurrentScreenFn = std::function<RoutedScreen*()>;

  /// The meta key a screen gets once its family request is connected.
  static std::string wired_meta(RewardFamily family);
  static const char* family_name(RewardFamily family);

  /// Makes a family's coordinators from now on (the domains register theirs at start-up).
  static void register_factory(RewardFamily family, RewardCoordinator::Factory factory);
  static void clear_factories_for_tests();

  RewardedAdWiring(AdService* ads, PlatformService* platform, CurrentScreenFn current_screen,
                   RewardCoordinator::SaveFn save);
  ~RewardedAdWiring();
  RewardedAdWiring(const RewardedAdWiring&) = delete;
  RewardedAdWiring& operator=(const RewardedAdWiring&) = delete;

  /// Starts the ad service with the given consent and forwards its funnel once it runs.
  void start_ads(bool privacy_accepted);
  /// Wires the screen just entered on `route`.
  void wire_screen(const std::string& route, gfx::Control* control, RoutedScreen* screen,
                   GameDataCenter* hub);
  /// The hub was replaced: coordinators follow it.
  void hub_replaced(GameDataCenter* hub);
  /// {rewarded_ready}.
  Value ending_ad_context() const;

  RewardCoordinator* coordinator(RewardFamily family) const;
  RewardedRewindCoordinator* rewind_coordinator() const { return rewind_.get(); }
  bool funnel_forwarded() const { return funnel_connection_ != 0; }

  /// A rewind whose command succeeded.
  Signal<const Value&> rewind_succeeded;

 private:
  void request(RewardFamily family, const std::string& kind);
  void hand_back(RewardFamily family, RewardOutcome outcome, const Value& result);
  void on_funnel_event(const std::string& placement_id, const std::string& stage, const std::string& code,
                       const Value& extra);

  AdService* ads_;
  PlatformService* platform_;
  CurrentScreenFn current_screen_;
  RewardCoordinator::SaveFn save_;
  GameDataCenter* hub_ = nullptr;
  std::array<std::unique_ptr<RewardCoordinator>, FAMILY_COUNT> coordinators_;
  std::unique_ptr<RewardedRewindCoordinator> rewind_;
  uint64_t funnel_connection_ = 0;
};

}  // namespace tv::ui

#pragma once
// RoutedScreen: what the router may ask of a screen it shows. A screen is a
// control that also derives from this interface; every operation has a
// default meaning "not offered", so a screen overrides only what it has.
// The router calls nothing else on a screen, and a control that is not a
// RoutedScreen is shown but never set up.
//
// Calling order on a switch: set_game_data_center, on_route_deactivated of the
// old screen, on_route_activated, setup (when the cache rule asks for it),
// then the ad and menu wiring. After a game-state replacement the shown screen
// gets set_game_data_center and setup({}) alone. The hub reaches a screen
// only through set_game_data_center: route params are plain data.

#include <optional>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Control;
}

namespace tv::ui {

/// The rewarded-ad families a screen can ask for, in the order the router wires them.
enum class RewardFamily { Xinhuo, Hunting, Roster, Workshop, FarmLabor };
enum class RewardOutcome { Completed, Failed, Closed };

/// The main menu's buttons.
struct MainMenuSignals {
  Signal<> start_requested;
  Signal<> continue_requested;
  Signal<> settings_requested;
  Signal<> quit_requested;
  Signal<> privacy_requested;
  Signal<> platform_retry_requested;
};

class RoutedScreen {
 public:
  /// Metadata set true on a screen that shows its own back control.
  static constexpr const char* OWNS_PAGE_BACK_META = "owns_page_back";

  virtual ~RoutedScreen() = default;

  // --- life on a route ------------------------------------------------------------
  /// Builds or rebuilds the screen from the params (the hub is already given).
  virtual void setup(const Value& params) { (void)params; }
  /// Keeps the current hub (before every setup and on a replacement).
  virtual void set_game_data_center(GameDataCenter* hub) { (void)hub; }
  virtual void on_route_activated() {}
  virtual void on_route_deactivated() {}
  /// The params that rebuild the present state; nullopt when not offered.
  virtual std::optional<Value> get_route_state_params() const { return std::nullopt; }
  /// Applies params without leaving the route (the world hub); false when not offered.
  virtual bool apply_internal_route_params(const Value& params) {
    (void)params;
    return false;
  }

  // --- what the router asks -------------------------------------------------------------
  /// True when the screen consumed a back request.
  virtual bool handle_system_back() { return false; }
  /// Shows a short notice; false when not offered.
  virtual bool show_notice(const std::string& text) {
    (void)text;
    return false;
  }
  virtual void set_modal_input_blocked(bool blocked) { (void)blocked; }
  /// Opens the screen's own settings; false when not offered.
  virtual bool open_settings_panel() { return false; }
  virtual void update_platform_status(const Value& status) { (void)status; }
  /// The area the weather art is clipped to; nullptr when not offered.
  virtual gfx::Control* get_atmosphere_target() { return nullptr; }
  /// The visual and audio context names; "" means the route name.
  virtual std::string get_atmosphere_visual_context() const { return {}; }
  virtual std::string get_atmosphere_audio_context() const { return {}; }

  // --- signals the router connects ---------------------------------------------------------
  /// The main menu's six buttons; nullptr on every other screen.
  virtual MainMenuSignals* main_menu_signals() { return nullptr; }
  /// The bad-ending video ended.
  virtual Signal<>* playback_completed_signal() { return nullptr; }
  /// A request of a reward family (the kind as argument).
  virtual Signal<const std::string&>* reward_request_signal(RewardFamily family) {
    (void)family;
    return nullptr;
  }
  /// The chapter ending's rewind request (the checkpoint id as argument).
  virtual Signal<const std::string&>* rewind_request_signal() { return nullptr; }
  /// A rewarded entry came into view (the placement id as argument).
  virtual Signal<const std::string&>* ad_entry_exposed_signal() { return nullptr; }

  // --- outcomes handed back --------------------------------------------------------------------
  /// A family's outcome: the reward command's result, the failure, or nothing for closed.
  virtual void on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) {
    (void)family;
    (void)outcome;
    (void)result;
  }
  virtual void on_rewarded_rewind_request_failed(const Value& result) { (void)result; }
  virtual void on_rewarded_rewind_closed() {}
};

}  // namespace tv::ui

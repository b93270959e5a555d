#pragma once
// SystemGuideManager: the per-screen intros. Shortly after the first switch
// to a route that has one, a scan popup in the xinhuo look shows the intro's
// title and text with "开始引导"; then the coach walks its steps, each
// pointing at one element of the screen found by name. Each intro is shown
// once per save: it is marked seen in the game state's system_guide_state the
// moment it begins. While the first-session guide runs, intros wait (at most
// PENDING_TIMEOUT_MS) for it; one begun past the wait has the guide's card
// step aside until it ends.
//
// Invariants:
//  - Only the latest scheduled start can fire (a start token); it lapses when
//    the player has left the route meanwhile, and the intro stays unseen.
//  - One pending route at most: a later one replaces it.
//  - Targets are searched inside the active screen only; a hidden exact match
//    means no target.
//  - Without a UI to draw in nothing is shown.
// Main thread only; a child of the router.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Value.h"

namespace tv {
class GameDataCenter;
class GameSession;
}  // namespace tv
namespace tv::gfx {
class Control;
}

namespace tv::ui {

class SystemGuideCoach;
class SystemScanPopup;

class SystemGuideManager : public Node {
 public:
  static constexpr const char* NODE_NAME = "SystemGuideManager";
  static constexpr const char* CONFIG_PATH = "res://ui/gameplay/data/guides/guide_system_intros.json";
  static constexpr double START_DELAY_SECONDS = 0.55;
  static constexpr int64_t PENDING_TIMEOUT_MS = 60000;
  static constexpr int LAYER = 95;
  static constexpr const char* LAYER_NAME = "SystemGuideLayer";
  static constexpr const char* CONFIRM_TEXT = "开始引导";
  static constexpr const char* DEFAULT_TITLE = "薪火系统";
  /// Off: no intro is offered (screen tests that are not about intros).
  static constexpr const char* ENABLED_SETTING = "application/run/enable_system_intros";

  /// What the manager reads of the router (a test may hand in its own).
  struct Host {
    std::function<std::string()> current_screen_name;
    std::function<gfx::Control*()> current_screen;
    std::function<GameDataCenter*()> game_data_center;
  };

  SystemGuideManager();
  ~SystemGuideManager() override;

  void setup(Host host);
  void on_route_entered(const std::string& route_name, gfx::Control* screen);
  void replay(const std::string& route_name);
  bool is_seen(const std::string& route_name) const;
  void cancel_pending();

  std::string config_path = CONFIG_PATH;
  const Value& intros() const { return intros_; }
  const std::string& active_route() const { return active_route_; }
  const std::string& pending_route() const { return pending_route_; }
  SystemScanPopup* popup() const;
  SystemGuideCoach* coach() const;
  /// Whether the first-session guide is running now.
  bool first_session_guide_running() const;
  /// The screen plays its own arrival piece (IHoldsSystemIntro): the intro waits like for the guide.
  static bool screen_holds_intro(const gfx::Control* screen);
  /// Resolves an intro step's target inside `screen` (exact name pattern, else prefix).
  static Node* resolve_target(const Value& step, Node* screen);

 protected:
  void _enter_tree() override;
  void _process(double delta) override;

 private:
  void load_intros();
  void load_seen();
  void save_seen();
  GameSession* session() const;
  GameDataCenter* hub() const;
  bool busy() const;
  void schedule(const std::string& route, gfx::Control* screen);
  void begin(const std::string& route, gfx::Control* screen);
  void on_popup_dismissed();
  void show_step();
  void next_step();
  void finish();
  gfx::Control* ui_root() const;
  gfx::Control* active_screen() const;

  Host host_;
  bool has_host_ = false;
  bool intros_loaded_ = false;
  Value intros_ = Value::object();
  Value seen_ = Value::object();

  gfx::Control* layer_ = nullptr;
  std::weak_ptr<void> layer_life_;
  SystemScanPopup* popup_ = nullptr;
  std::weak_ptr<void> popup_life_;
  SystemGuideCoach* coach_ = nullptr;
  std::weak_ptr<void> coach_life_;

  std::string active_route_;
  gfx::Control* active_screen_ = nullptr;
  std::weak_ptr<void> active_screen_life_;
  Value active_steps_ = Value::array();
  int step_index_ = 0;

  std::string pending_route_;
  gfx::Control* pending_screen_ = nullptr;
  std::weak_ptr<void> pending_screen_life_;
  uint64_t pending_since_ms_ = 0;
  int64_t start_token_ = 0;
};

}  // namespace tv::ui

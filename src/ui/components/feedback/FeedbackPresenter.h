#pragma once
// FeedbackPresenter: the app-wide reaction to every dispatched command. It
// listens to the hub's `command_dispatched` and turns each result into
// toasts, milestone drawers and sounds. It holds no game state, never
// dispatches and never changes a result.
//
// Invariants:
//  - Milestones, xinhuo milestones and surfaced narrations are presented for
//    every result; the result itself only when its feedback_mode is "global".
//  - Toasts of one result come in this order: tier-B xinhuo toasts, xinhuo
//    cooldown toasts, narration toasts, then the toast of the result.
//  - The xinhuo drawer opens at most once per 60000 ms of the monotonic clock;
//    the first one of a run of the app always opens it.
//  - A hub that is replaced is never touched again (it may be gone already);
//    anything it still sends is ignored. The same hub twice listens once.
//  - Without an audio manager everything runs the same, silently.
// Lives on the drawing layer "FeedbackLayer" (200), filling the screen,
// transparent to the pointer; toasts draw above the drawer.

#include <cstdint>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv {
class GameDataCenter;
}

namespace tv::ui {

class GlobalToastLayer;
class MilestonePopup;

class FeedbackPresenter : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "FeedbackPresenter";
  static constexpr const char* LAYER_NAME = "FeedbackLayer";
  static constexpr int LAYER = 200;
  static constexpr int64_t XINHUO_COOLDOWN_MSEC = 60000;

  /// The toast text of a success: up to four changed values, or the title, or "完成".
  static std::string change_summary(const Value& result);

  FeedbackPresenter();

  /// Follows `game_data_center` (or nothing with null).
  void setup(GameDataCenter* game_data_center);
  /// A warning toast titled "条件提醒" (save failures and the like).
  void show_system_warning(std::string_view message);
  /// Presents one dispatched result (what the hub's signal calls).
  void present_result(const Value& result);

  GlobalToastLayer* toast_layer() const { return toasts_; }
  MilestonePopup* milestone_popup() const { return drawer_; }

 private:
  void ensure_children();
  void present_xinhuo(const Value& milestones);
  void present_decision(const Value& result);

  GameDataCenter* hub_ = nullptr;
  ConnectionId connection_ = 0;
  int64_t last_xinhuo_drawer_ms_ = -999999;
  GlobalToastLayer* toasts_ = nullptr;
  MilestonePopup* drawer_ = nullptr;
};

}  // namespace tv::ui

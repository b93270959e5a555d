#pragma once
// DayCrossPresenter: plays the rest-day transition for every successful
// command that moved the calendar into a new day, app-wide, on the drawing
// layer "DayCrossLayer" (300), above the feedback layer.
//
// Invariants:
//  - Nothing plays for a refused or failed command, one that carries
//    `suppress_day_transition`, story and mainline commands, a day that is
//    missing or not above 0, while inactive, or while a transition plays:
//    such results are dropped, not queued.
//  - One transition at a time, named "DayCrossTransition"; it is freed after
//    it ends and `day_transition_finished` follows.
//  - Switching inactive ends a playing transition at once.
//  - As with the feedback presenter, a replaced hub is never touched again
//    and its late results are ignored.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv {
class GameDataCenter;
}

namespace tv::ui {

class RestDayTransition;

class DayCrossPresenter : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "DayCrossPresenter";
  static constexpr const char* LAYER_NAME = "DayCrossLayer";
  static constexpr int LAYER = 300;

  struct Crossing {
    int64_t day = 0;
    std::string phase_text;
    bool operator==(const Crossing&) const = default;
  };
  /// The crossing a dispatched (command, result) shows, or nothing.
  static std::optional<Crossing> crossing_of(const Value& command, const Value& result);

  DayCrossPresenter();

  void setup(GameDataCenter* game_data_center);
  void set_active(bool active);
  bool is_active() const { return active_; }
  bool is_playing() const { return playing_; }
  /// Plays for a dispatched result when it crossed a day (what the hub's signal calls).
  void present(const Value& command, const Value& result);
  RestDayTransition* transition() const { return transition_; }

  Signal<> day_transition_finished;

 private:
  GameDataCenter* hub_ = nullptr;
  ConnectionId connection_ = 0;
  RestDayTransition* transition_ = nullptr;
  bool playing_ = false;
  bool active_ = true;
};

}  // namespace tv::ui

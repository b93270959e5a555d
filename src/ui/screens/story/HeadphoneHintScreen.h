#pragma once
// HeadphoneHintScreen: the black page of the route `headphone_hint` that opens
// a new game. It fades in, recommends headphones for HINT_DURATION_SECONDS,
// fades to black and hands over to the story reader with the return route it
// was given. A press anywhere finishes at once (each press clicks; only the
// first finishes).
//
// Invariants:
//  - `finished` is emitted once, right before the reader is asked for; the
//    timer that ends after an early press changes nothing.
//  - Without a router the page stays black after `finished`.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv::gfx {
class ColorRect;
}

namespace tv::ui {

class HeadphoneHintScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/story/HeadphoneHintScreen";
  static constexpr double HINT_DURATION_SECONDS = 5.0;
  static constexpr double FADE_IN_SECONDS = 0.35;
  static constexpr double FADE_OUT_SECONDS = 0.45;
  // The headphone sign after the text is drawn (the CJK fonts have no such glyph).
  static constexpr const char* HINT_TEXT = "佩戴耳机开启声音效果更佳哦";

  HeadphoneHintScreen();
  ~HeadphoneHintScreen() override;

  void setup(const Value& params) override;
  /// Seconds left on the hint; 0 while there is no running hint.
  double get_remaining_seconds() const { return remaining_ > 0 ? remaining_ : 0.0; }
  bool completed() const { return completed_; }

  Signal<> finished;

 protected:
  void _enter_tree() override;
  void _process(double delta) override;
  bool is_animating() const override {
    return phase_ == Phase::FadingIn || phase_ == Phase::Showing || phase_ == Phase::FadingOut;
  }
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void finish();
  void hand_over();

  std::string return_route_ = "village_home";
  Value return_params_ = Value::object();
  enum class Phase { Waiting, FadingIn, Showing, FadingOut, Left };
  Phase phase_ = Phase::Waiting;
  bool completed_ = false;
  double phase_time_ = 0.0;
  double remaining_ = -1.0;
  gfx::ColorRect* dim_ = nullptr;
};

}  // namespace tv::ui

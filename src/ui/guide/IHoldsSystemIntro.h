#pragma once
// IHoldsSystemIntro: a screen that plays something of its own on arrival (the
// store's first-unlock cinematic) and asks the screen intros to wait for it,
// so the two never stand over each other.

namespace tv::ui {

class IHoldsSystemIntro {
 public:
  virtual ~IHoldsSystemIntro() = default;
  /// True while the screen's own arrival piece is playing or about to play.
  virtual bool holds_system_intro() const = 0;
};

}  // namespace tv::ui

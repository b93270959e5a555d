#pragma once
// The widget gallery: one screen showing every control and container of the
// kit, the style boxes, the text cases (wrapping, ellipsis, outline, rich
// text, typewriter reveal), shapes, a running tween, particles and a shader
// effect. It is the kit's living documentation and the screenshot scene of
// its tests; the `tolvash` binary shows it until the app shell takes over.

#include "engine/gfx/Control.h"

namespace tv::gfx {

class Label;
class Particles;
class ScrollContainer;
class Button;

class Gallery : public Control {
 public:
  Gallery();

  /// Starts the looping animations (call once the gallery is in a viewport).
  void start_animations();

  // Handles for tests.
  Button* primary_button() const { return primary_; }
  Label* paragraph() const { return paragraph_; }
  ScrollContainer* scroll() const { return scroll_; }
  Particles* particles() const { return particles_; }
  Control* pulse() const { return pulse_; }
  /// Times the primary button was pressed.
  int presses() const { return presses_; }

 private:
  void build();
  Button* primary_ = nullptr;
  Label* paragraph_ = nullptr;
  Label* typewriter_ = nullptr;
  ScrollContainer* scroll_ = nullptr;
  Particles* particles_ = nullptr;
  Control* pulse_ = nullptr;
  int presses_ = 0;
  bool started_ = false;
};

}  // namespace tv::gfx

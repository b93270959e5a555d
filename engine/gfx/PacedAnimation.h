#pragma once
// A node whose animation needs fewer frames a second than the display's
// while it animates (a slow drift shows as smoothly at fewer): while only
// such nodes and tweens that declared a rate animate, the loop runs at the
// fastest of their rates (App).

namespace tv::gfx {

class PacedAnimation {
 public:
  virtual ~PacedAnimation() = default;
  /// Frames a second it needs now; 0: the display's.
  virtual int animation_frame_rate() const = 0;
};

}  // namespace tv::gfx

#pragma once
// Easing curves for tweens and animation clips: a transition (the curve's
// shape) combined with an ease (which end it applies to). Every curve maps
// 0 -> 0 and 1 -> 1; back and elastic overshoot in between.

#include <string_view>

namespace tv::gfx {

enum class Trans : unsigned char { Linear, Sine, Quad, Cubic, Back, Bounce, Elastic };
enum class Ease : unsigned char { In, Out, InOut };

/// The eased progress for `t` in 0..1 (clamped).
float ease(float t, Trans trans, Ease ease);

/// Interpolates a->b by the eased progress of `t`.
inline float ease_lerp(float a, float b, float t, Trans trans, Ease e) {
  return a + (b - a) * ease(t, trans, e);
}

}  // namespace tv::gfx

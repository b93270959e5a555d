/*
 * Shapes animation progress by evaluating one ease-in curve per transition and mirroring it for
 * the other ends. The public function clamps its input, returns 0 and 1 untouched, then feeds
 * curve_in a possibly reversed or doubled time, so a new transition needs just its ease-in form.
 */
#include "engine/gfx/Easing.h"

#include <algorithm>
#include <cmath>

namespace tv::gfx {
namespace {

constexpr float kPi = 3.14159265358979f;

// Each curve is written in its ease-in form; out and in-out are derived.
float curve_in(float t, Trans trans) {
  switch (trans) {
    case Trans::Linear:
      return t;
    case Trans::Sine:
      return 1.f - std::cos(t * kPi / 2.f);
    case Trans::Quad:
      return t * t;
    case Trans::Cubic:
      return t * t * t;
    case Trans::Back: {
      constexpr float s = 1.70158f;
      // Dips below zero first: t = 0.5 gives about -0.088.
      return t * t * ((s + 1.f) * t - s);
    }
    case Trans::Bounce: {
      // Bounce is defined on its ease-out side.
      float u = 1.f - t;
      float out;
      if (u < 1.f / 2.75f) {
        out = 7.5625f * u * u;
      } else if (u < 2.f / 2.75f) {
        // Recentres u on this arc's lowest point; neighbouring arcs meet at 1.
        u -= 1.5f / 2.75f;
        out = 7.5625f * u * u + 0.75f;
      } else if (u < 2.5f / 2.75f) {
        u -= 2.25f / 2.75f;
        out = 7.5625f * u * u + 0.9375f;
      } else {
        u -= 2.625f / 2.75f;
        out = 7.5625f * u * u + 0.984375f;
      }
      return 1.f - out;
    }
    case Trans::Elastic: {
      // Without this, the formula gives about -0.0005 at 0.
      if (t <= 0.f || t >= 1.f) return t;
      constexpr float p = 0.3f;
      float u = t - 1.f;
      return -std::pow(2.f, 10.f * u) * std::sin((u - p / 4.f) * (2.f * kPi) / p);
    }
  }
  return t;
}

}  // namespace

float ease(float t, Trans trans, Ease e) {
  t = std::clamp(t, 0.f, 1.f);
  if (t == 0.f || t == 1.f) return t;
  switch (e) {
    case Ease::In:
      return curve_in(t, trans);
    case Ease::Out:
      return 1.f - curve_in(1.f - t, trans);
    case Ease::InOut:
      // Each half runs the full curve at half height: Quad gives 0.125 at 0.25 and 0.875 at 0.75.
      if (t < 0.5f) return curve_in(t * 2.f, trans) / 2.f;
      return 1.f - curve_in((1.f - t) * 2.f, trans) / 2.f;
  }
  return t;
}

}  // namespace tv::gfx

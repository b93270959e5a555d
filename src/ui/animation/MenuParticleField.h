#pragma once
// MenuParticleField: dust motes and sparks drifting up over the main menu's
// pictures, in its own small simulation drawn with discs. The menu raises the
// transition power while it cross-fades its pictures: the particles then move
// faster, grow, brighten, and a second group that is otherwise invisible
// fades in. It ignores the pointer.
//
// Invariants:
//  - 120 particles made once at ready from a generator seeded with 2219, so
//    every run starts with the same field; respawns draw from it too.
//  - The first 42 always show (at 0.34..0.76 of their opacity by power); the
//    other 78 only in proportion to the power.
//  - A control of 1 x 1 or less neither moves nor draws its particles.
//  - No allocation per frame.

#include <vector>

#include "engine/core/Random.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/PacedAnimation.h"

namespace tv::ui {

class MenuParticleField : public gfx::Control, public gfx::PacedAnimation {
 public:
  static constexpr int BASE_COUNT = 42;
  static constexpr int BURST_COUNT = 120;
  static constexpr uint64_t SEED = 2219;
  /// The motes drift a couple of pixels a frame at this rate, which shows
  /// them as smoothly as the display's. A transition's burst keeps it: each
  /// frame drawn costs a software rasteriser what the whole field costs,
  /// and the cross-fade the burst rides on ticks with it, so the menu wakes
  /// once a tick for both.
  static constexpr int FRAME_RATE = 20;

  struct Particle {
    gfx::Vec2 pos, vel;
    float radius = 0, alpha = 0, phase = 0;
    bool burst = false, ink = false, is_dust = false;
  };

  MenuParticleField();

  /// Clamped to 0..1.
  void set_transition_power(float value);
  float transition_power() const { return power_; }
  const std::vector<Particle>& particles() const { return particles_; }
  /// The opacity particle `i` is drawn at now (0 when it is not drawn).
  float drawn_alpha(size_t i) const;
  /// The radius particle `i` is drawn at now.
  float drawn_radius(size_t i) const;
  /// Moves the field by dt seconds (the frame calls it).
  void step(double dt);

  void draw(gfx::Canvas& canvas) override;
  int animation_frame_rate() const override { return FRAME_RATE; }

 protected:
  void _ready() override;
  /// Hidden under an opaque page, the field stands still.
  void _process(double delta) override {
    if (picture_sight() != gfx::Sight::Hidden) step(delta);
  }
  bool is_animating() const override { return has_area() && is_visible_in_tree() && !picture_unseen(); }
  bool animates_picture_only() const override { return true; }

 private:
  double uniform(double lo, double hi) { return lo + (hi - lo) * rng_.randf(); }
  bool has_area() const { return size().x > 1 && size().y > 1; }

  std::vector<Particle> particles_;
  SeededRng rng_{SEED};
  float power_ = 0;
  uint64_t start_ms_ = 0;
};

}  // namespace tv::ui

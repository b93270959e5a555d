#pragma once
// RectParticleEmitter: a steady CPU stream of textured particles born
// anywhere in a rectangle (centre and half-extents in the control's own
// coordinates), launched along a direction within a spread at a speed in a
// range, pulled by gravity, all of one colour. The weather's rain streaks,
// dust and stars. The control's own opacity fades the whole stream.
//
// Invariants: at most `amount` particles, made once (no allocation per
// frame); a stream that starts from nothing first runs `preprocess` seconds
// so it shows full at once; stopping lets the live particles finish their
// lives; speed_scale speeds the whole stream. Draws come from its own seeded
// generator.

#include <vector>

#include "engine/core/Random.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::ui {

struct RectEmitterParams {
  int amount = 16;
  double lifetime = 1.0;
  double preprocess = 0.0;
  gfx::Vec2 direction{0, 1};
  float spread_degrees = 0;
  gfx::Vec2 gravity{0, 0};
  float velocity_min = 0, velocity_max = 0;
  gfx::Color color{1, 1, 1, 1};
  gfx::TextureRef texture;
};

class RectParticleEmitter : public gfx::Control {
 public:
  explicit RectParticleEmitter(std::string name = "RectParticleEmitter", uint64_t seed = 1);

  void set_params(const RectEmitterParams& p);
  const RectEmitterParams& params() const { return params_; }
  void set_emission_rect(gfx::Vec2 center, gfx::Vec2 half_extents);
  gfx::Vec2 emission_center() const { return center_; }
  gfx::Vec2 emission_half_extents() const { return half_; }
  void set_emitting(bool on);
  bool emitting() const { return emitting_; }
  void set_speed_scale(double s) { speed_ = s > 0 ? s : 0; }
  double speed_scale() const { return speed_; }
  /// Advances the stream by dt seconds (the frame calls it through _process).
  void step(double dt);
  int alive_count() const;
  /// Where the live particles are now, in the control's own coordinates.
  std::vector<gfx::Vec2> particle_positions() const;

  void draw(gfx::Canvas& canvas) override;

 protected:
  /// Hidden under an opaque page, the stream stands still.
  void _process(double delta) override {
    if (picture_sight() != gfx::Sight::Hidden) step(delta);
  }
  bool is_animating() const override;
  /// A stream whose particles move (or are born several times a second)
  /// shows a new picture every moment it runs.
  bool animates_picture_only() const override;

 private:
  struct Particle {
    gfx::Vec2 pos, vel;
    double age = 0;
    bool alive = false;
  };
  void spawn();
  void advance(double dt);

  RectEmitterParams params_;
  gfx::Vec2 center_{}, half_{};
  std::vector<Particle> particles_;
  size_t next_ = 0;
  bool emitting_ = false;
  double speed_ = 1.0, spawn_accum_ = 0;
  SeededRng rng_;
};

}  // namespace tv::ui

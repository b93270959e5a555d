#pragma once
// CPU particles drawn at the control's origin: bursts (one_shot) or a steady
// stream, each particle living `lifetime` seconds, launched along `direction`
// within +-spread degrees at a speed in [velocity_min, velocity_max], pulled
// by gravity, its size and colour running from start to end over its life.
// Additive blending for glows and sparks. The same seed gives the same
// particles. Advanced by step(dt) (the frame loop calls it through _process).

#include <vector>

#include "engine/core/Random.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {

struct ParticleParams {
  int amount = 16;  ///< particles per burst / alive at once in a stream
  double lifetime = 1.0;
  bool one_shot = false;  ///< true: emit `amount` at once, then stop
  Vec2 direction{0, -1};
  float spread_degrees = 45;
  float velocity_min = 100, velocity_max = 200;
  Vec2 gravity{0, 200};
  float size_start = 12, size_end = 2;
  Color color_start{1, 0.85f, 0.4f, 1};
  Color color_end{1, 0.3f, 0.1f, 0};
  float emission_radius = 0;  ///< particles start anywhere within this disc
  bool additive = true;
  TextureRef texture;  ///< nullptr: soft discs
};

class Particles : public Control {
 public:
  struct Particle {
    Vec2 pos, vel;
    double age = 0, life = 1;
  };

  explicit Particles(std::string name = "Particles");

  void set_params(const ParticleParams& p) { params_ = p; }
  const ParticleParams& params() const { return params_; }
  void set_seed(uint64_t seed) { rng_.set_seed(seed); }
  /// Starts (or stops) emitting; a one-shot emitter bursts when started.
  void set_emitting(bool on);
  bool emitting() const { return emitting_; }
  /// Emits `n` particles now.
  void burst(int n);
  void step(double dt);
  const std::vector<Particle>& particles() const { return alive_; }
  bool is_animating() const override { return emitting_ || !alive_.empty(); }

  /// Emitted when a one-shot burst has fully died out.
  tv::Signal<> finished;

  void draw(Canvas& canvas) override;

 protected:
  void _process(double delta) override { step(delta); }

 private:
  void spawn();
  ParticleParams params_;
  tv::SeededRng rng_{1};
  std::vector<Particle> alive_;
  bool emitting_ = false;
  double spawn_accum_ = 0;
};

}  // namespace tv::gfx

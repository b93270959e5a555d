/*
 * Simulates a fixed pool of particles that are born in a rectangle, launched within a spread,
 * pulled by gravity and dropped at the end of their lifetime. A frame goes through step, which
 * scales time, to advance, which ages and moves the live ones and then calls spawn for the births
 * now due. set_params sizes the pool and must come before emission can show anything.
 */
#include "ui/animation/RectParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"

namespace tv::ui {

RectParticleEmitter::RectParticleEmitter(std::string name, uint64_t seed)
    : Control(std::move(name)), rng_(seed) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

// Rebuilds the pool, so all live particles vanish at once. The lower limit on lifetime keeps the
// birth rate in advance finite.
void RectParticleEmitter::set_params(const RectEmitterParams& p) {
  params_ = p;
  params_.amount = std::max(0, p.amount);
  params_.lifetime = std::max(0.01, p.lifetime);
  particles_.assign(size_t(params_.amount), Particle{});
  next_ = 0;
}

void RectParticleEmitter::set_emission_rect(gfx::Vec2 center, gfx::Vec2 half_extents) {
  center_ = center;
  half_ = half_extents;
}

// A stream no player can see (its overlay hidden under a page) asks for no
// frames: the loop would draw nothing new sixty times a second.
bool RectParticleEmitter::is_animating() const {
  return (emitting_ || alive_count() > 0) && is_visible_in_tree() && !picture_unseen();
}

bool RectParticleEmitter::animates_picture_only() const {
  const bool moving = params_.velocity_max > 0 || params_.gravity.x != 0 || params_.gravity.y != 0;
  // Still particles count only if births come less than 0.25 s apart: 16 over 1 s (0.0625 s) do, 4
  // over 2 s (0.5 s) do not.
  return speed_ > 0 && (moving || (params_.amount > 0 && params_.lifetime / params_.amount < 0.25));
}

int RectParticleEmitter::alive_count() const {
  return int(std::count_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.alive; }));
}

std::vector<gfx::Vec2> RectParticleEmitter::particle_positions() const {
  std::vector<gfx::Vec2> out;
  for (const Particle& p : particles_)
    if (p.alive) out.push_back(p.pos);
  return out;
}

void RectParticleEmitter::set_emitting(bool on) {
  if (on == emitting_) return;
  const bool from_nothing = on && alive_count() == 0;
  // Must be set before the warm-up below, because advance makes no births while this is false.
  emitting_ = on;
  spawn_accum_ = 0;
  if (from_nothing && params_.preprocess > 0) {
    // A stream that starts from nothing shows as if it had been running.
    const double dt = 1.0 / 30.0;
    for (double t = 0; t < params_.preprocess; t += dt) advance(dt);
  }
}

void RectParticleEmitter::spawn() {
  if (particles_.empty()) return;
  Particle& p = particles_[next_];
  // The pool is a ring: a birth takes the next slot even if its particle still lives, so the count
  // cannot pass `amount`.
  next_ = (next_ + 1) % particles_.size();
  p.alive = true;
  p.age = 0;
  p.pos = {center_.x + half_.x * float(rng_.randf() * 2 - 1),
           center_.y + half_.y * float(rng_.randf() * 2 - 1)};
  const float base = std::atan2(params_.direction.y, params_.direction.x);
  const float spread = params_.spread_degrees * 3.14159265f / 180.f;
  // The spread reaches to either side: 10 degrees means -10 to +10 around the direction.
  const float angle = base + spread * float(rng_.randf() * 2 - 1);
  const float speed =
      params_.velocity_min + (params_.velocity_max - params_.velocity_min) * float(rng_.randf());
  p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
}

void RectParticleEmitter::advance(double dt) {
  for (Particle& p : particles_) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= params_.lifetime) {
      p.alive = false;
      continue;
    }
    p.vel += params_.gravity * float(dt);
    p.pos += p.vel * float(dt);
  }
  if (!emitting_ || particles_.empty()) return;
  // Fractions of a birth carry over between frames. With 16 particles, a 2 s lifetime and dt 0.25,
  // this adds 2 and two are born.
  spawn_accum_ += dt * double(params_.amount) / params_.lifetime;
  while (spawn_accum_ >= 1.0) {
    spawn_accum_ -= 1.0;
    spawn();
  }
}

void RectParticleEmitter::step(double dt) {
  if (!(dt > 0)) return;
  // Scaling time rather than velocity makes ageing, gravity and births keep pace with the motion.
  advance(dt * speed_);
}

void RectParticleEmitter::draw(gfx::Canvas& canvas) {
  const gfx::TextureRef& tex = params_.texture;
  const gfx::Vec2 s = tex ? tex->size() : gfx::Vec2{2, 2};
  for (const Particle& p : particles_) {
    if (!p.alive) continue;
    const gfx::Rect2 r{p.pos - s * 0.5f, s};
    if (tex) {
      canvas.draw_texture_rect(tex, r, {}, params_.color);
    } else {
      canvas.draw_rect(r, params_.color);
    }
  }
}

}  // namespace tv::ui

/*
 * Simulates particles in a vector that step ages, moves, prunes and refills, and draw only reads.
 * New particles come from spawn, called by burst or by the stream in step. Positions are relative
 * to the control's origin.
 */
#include "engine/gfx/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"

namespace tv::gfx {

Particles::Particles(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::Ignore); }

void Particles::set_emitting(bool on) {
  emitting_ = on;
  // Drops the fraction left by an earlier stream.
  spawn_accum_ = 0;
  if (on && params_.one_shot) {
    burst(params_.amount);
    // A one-shot clears the flag at once; is_animating stays true through the living particles.
    emitting_ = false;
  }
}

void Particles::burst(int n) {
  for (int i = 0; i < n; ++i) spawn();
}

void Particles::spawn() {
  const ParticleParams& p = params_;
  Particle q;
  float base = std::atan2(p.direction.y, p.direction.x);
  float spread = p.spread_degrees * 3.14159265f / 180.f;
  float ang = base + float(rng_.randf() * 2 - 1) * spread;
  float speed = p.velocity_min + float(rng_.randf()) * (p.velocity_max - p.velocity_min);
  q.vel = {std::cos(ang) * speed, std::sin(ang) * speed};
  if (p.emission_radius > 0) {
    // The square root spreads particles evenly over the disc's area; a plain random radius would
    // crowd the centre.
    float a = float(rng_.randf() * 6.2831853), r = p.emission_radius * float(std::sqrt(rng_.randf()));
    q.pos = {std::cos(a) * r, std::sin(a) * r};
  }
  // The floor keeps age / life in draw from dividing by zero.
  q.life = std::max(0.01, p.lifetime);
  alive_.push_back(q);
}

void Particles::step(double dt) {
  if (dt <= 0) return;
  bool had = !alive_.empty();
  for (auto& q : alive_) {
    q.age += dt;
    q.vel += params_.gravity * float(dt);
    q.pos += q.vel * float(dt);
  }
  alive_.erase(
      std::remove_if(alive_.begin(), alive_.end(), [](const Particle& q) { return q.age >= q.life; }),
      alive_.end());
  if (emitting_ && !params_.one_shot && params_.amount > 0) {
    // A steady stream keeps about `amount` alive.
    spawn_accum_ += dt * params_.amount / std::max(0.01, params_.lifetime);
    // Whole particles are spawned and the fraction carried over: amount 16, lifetime 1 and dt 0.1
    // add 1.6, so one spawns and 0.6 remains.
    while (spawn_accum_ >= 1) {
      spawn();
      spawn_accum_ -= 1;
    }
  }
  if (had && alive_.empty() && !emitting_) finished.emit();
}

void Particles::draw(Canvas& canvas) {
  if (alive_.empty()) return;
  const ParticleParams& p = params_;
  canvas.set_blend(p.additive ? BlendMode::Additive : BlendMode::Alpha);
  for (const auto& q : alive_) {
    float t = float(std::clamp(q.age / q.life, 0.0, 1.0));
    float s = p.size_start + (p.size_end - p.size_start) * t;
    Color c = Color::lerp(p.color_start, p.color_end, t);
    if (p.texture)
      canvas.draw_texture_rect(p.texture, {q.pos.x - s / 2, q.pos.y - s / 2, s, s}, {}, c);
    else
      canvas.draw_circle(q.pos, s / 2, c);
  }
  // Restores the default blend for whatever draws next.
  canvas.set_blend(BlendMode::Alpha);
}

}  // namespace tv::gfx

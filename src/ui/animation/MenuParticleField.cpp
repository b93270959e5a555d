/*
 * Simulates and paints a drifting field of soft dust and small sparks behind a menu. _ready
 * creates all particles up front, step moves them and recycles those that leave, and draw paints
 * them. The transition power, held within 0 to 1, is shared by all three drawing and motion rules:
 * it raises speed, size and opacity and fades in the burst particles.
 */
#include "ui/animation/MenuParticleField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/gfx/Canvas.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

MenuParticleField::MenuParticleField() : Control("MenuParticleField") {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

void MenuParticleField::_ready() {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  // A fixed seed and a fixed order of draws give the same starting field for the same area; adding
  // or moving a random call changes every particle after it.
  rng_.set_seed(SEED);
  start_ms_ = Clock::ticks_msec();
  const gfx::Vec2 area =
      has_area() ? size() : gfx::Vec2{float(UIStyle::PAGE_WIDTH), float(UIStyle::PAGE_HEIGHT)};
  particles_.clear();
  particles_.reserve(BURST_COUNT);
  for (int i = 0; i < BURST_COUNT; ++i) {
    Particle p;
    // Particles from BASE_COUNT on are the burst, invisible at power 0.
    p.burst = i >= BASE_COUNT;
    p.is_dust = rng_.randf() < 0.35;
    p.pos.x = float(uniform(0, area.x));
    p.pos.y = float(uniform(0, area.y));
    if (p.is_dust) {
      p.vel.x = float(uniform(-4, 6));
      p.vel.y = float(uniform(-18, -5));
      p.radius = float(uniform(4, 9));
      p.alpha = float(uniform(0.05, 0.22));
    } else {
      p.vel.x = float(uniform(-8, 12));
      p.vel.y = float(uniform(-34, -8));
      p.radius = float(uniform(1.2, 3.8));
      p.alpha = float(uniform(0.1, 0.42));
    }
    p.phase = float(uniform(0, 6.28318531));
    p.ink = rng_.randf() < (p.is_dust ? 0.15 : 0.28);
    particles_.push_back(p);
  }
}

void MenuParticleField::set_transition_power(float value) { power_ = std::clamp(value, 0.f, 1.f); }

float MenuParticleField::drawn_alpha(size_t i) const {
  if (i >= particles_.size()) return 0;
  const Particle& p = particles_[i];
  // Base particles keep 0.34 of their alpha at power 0 and reach 0.76 at power 1. A burst particle
  // of alpha 0.1 at power 0.05 gets 0.005, below the cut-off, and is skipped.
  const float a = p.burst ? p.alpha * power_ : p.alpha * (0.34f + 0.42f * power_);
  return a > 0.01f ? a : 0.f;
}

float MenuParticleField::drawn_radius(size_t i) const {
  return i < particles_.size() ? particles_[i].radius * (1 + 0.45f * power_) : 0.f;
}

void MenuParticleField::step(double dt) {
  // Written as !(dt > 0) so that a NaN step is refused too.
  if (!has_area() || !(dt > 0)) return;
  const gfx::Vec2 s = size();
  const float speed = 1 + 2.2f * power_;
  const double elapsed_ms = double(Clock::ticks_msec() - start_ms_);
  for (Particle& p : particles_) {
    p.pos += p.vel * float(dt) * speed;
    p.pos.x += float(std::sin(elapsed_ms * 0.0012 + p.phase) * dt * 10);
    // There is no check at the bottom: every vertical speed is negative, so particles only rise,
    // and recycled ones start 8 to 100 below the edge.
    if (p.pos.y < -20 || p.pos.x < -30 || p.pos.x > s.x + 30) {
      p.pos.x = float(uniform(0, s.x));
      p.pos.y = s.y + float(uniform(8, 100));
    }
  }
}

void MenuParticleField::draw(gfx::Canvas& cv) {
  if (!has_area()) return;
  for (size_t i = 0; i < particles_.size(); ++i) {
    const float a = drawn_alpha(i);
    if (a <= 0) continue;
    const Particle& p = particles_[i];
    const float r = drawn_radius(i);
    const gfx::Color c =
        p.ink ? UIStyle::COLOR_OLD_WOOD.with_alpha(0.75f * a) : UIStyle::COLOR_GRAIN_GOLD.with_alpha(a);
    // The halos and the core in one pass: a software rasteriser shades and
    // blends each pixel once instead of once for every disc over it.
    if (p.is_dust) {
      gfx::Canvas::Disc discs[5];
      for (int step = 0; step < 4; ++step)
        discs[step] = {r * (1 + 0.6f * step), float(4 - step) / 4.f * 0.35f};
      discs[4] = {0.4f * r, 1.f};
      cv.draw_discs(p.pos, c, discs);
    } else {
      const gfx::Canvas::Disc discs[2] = {{r, 1.f}, {1.5f * r, 0.25f}};
      cv.draw_discs(p.pos, c, discs);
    }
  }
}

}  // namespace tv::ui

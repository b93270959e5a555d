/*
 * Spawns the small pictures behind each interface effect and lets them animate and remove
 * themselves. An effect tests its parent with usable, makes nodes through make_tex, make_box or
 * directly, places them, hangs tweens on the node and closes with free_at_end, which queues the
 * node for deletion. The composite effects add nodes of their own and then call the simpler ones.
 * The only state kept between calls is the set of logged paths and the table of group files, so
 * effects may overlap freely.
 */
#include "ui/animation/UIParticleLib.h"

// Sections: particles · the effects told in full · the other effects ·
// composite effects.

#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/ParticleTextures.h"
#include "ui/animation/UIAnimationLib.h"
#include "ui/animation/UiRandom.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Control;
using gfx::ControlProperty;
using gfx::Ease;
using gfx::Trans;
using gfx::Vec2;
using Ref = gfx::Tween::Ref;

constexpr float PI = 3.14159265f;

double rnd(double lo, double hi) { return UiRandom::range(lo, hi); }

// This reads the node, so the pointer must still point to a live one. A parent waiting for
// deletion is refused because new children would go with it.
bool usable(const Control* parent) { return parent != nullptr && !parent->is_queued_for_deletion(); }

// Logs each particle file once: whether we ship it.
void log_path_once(const std::string& path, bool exists) {
  // Set and lock live as long as the program, so a path is reported only the first time, even if
  // the file turns up later.
  static std::mutex mutex;
  static std::set<std::string> seen;
  std::lock_guard<std::mutex> lock(mutex);
  if (!seen.insert(path).second) return;
  log::info("PARTICLE TEX PATH: " + path + " exists: " + (exists ? "true" : "false"));
}

// ============================================================================
// Particles
// ============================================================================

// A picture stretched over a size x size square, tinted, ignoring the pointer.
gfx::TextureRect* make_tex(Control* parent, std::string_view group, float size, gfx::Color tint) {
  // Gives back null for an unknown group or when no picture can be had; callers then skip that
  // particle. The parent owns the rect and the returned pointer is only borrowed.
  const auto& files = UIParticleLib::group_files(group);
  // Has to come before the draw below, which would otherwise ask for an index between 0 and -1.
  if (files.empty()) return nullptr;
  // Both bounds are included, hence the minus one: five spark files give an index from 0 to 4.
  const std::string& file = files[size_t(UiRandom::index(0, int64_t(files.size()) - 1))];
  gfx::TextureRef tex = UIParticleLib::particle_texture(file);
  if (!tex) return nullptr;
  auto* rect = parent->add_child(std::make_unique<gfx::TextureRect>(tex, "Particle"));
  rect->set_expand(true);
  rect->set_stretch_mode(gfx::StretchMode::Scale);
  rect->set_mouse_filter(gfx::MouseFilter::Ignore);
  rect->set_custom_minimum_size({size, size});
  // Set at once and not left to a layout pass, because callers read size() straight after this to
  // centre the particle.
  rect->set_size({size, size});
  rect->set_modulate(tint);
  return rect;
}

// A picture kept in proportion and centred in a box (coins, icons, the flare, the scorch mark).
gfx::TextureRect* make_box(Control* parent, gfx::TextureRef tex, Vec2 size, gfx::Color tint = {1, 1, 1, 1}) {
  auto* rect = parent->add_child(std::make_unique<gfx::TextureRect>(std::move(tex), "ParticleBox"));
  rect->set_expand(true);
  rect->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  rect->set_mouse_filter(gfx::MouseFilter::Ignore);
  rect->set_custom_minimum_size(size);
  rect->set_size(size);
  rect->set_modulate(tint);
  return rect;
}

// Position is the top-left corner, so the node needs its size first: a 30 pixel square centred on
// (100, 100) is put at (85, 85).
void centre_on(Control* c, Vec2 p) { c->set_position(p - c->size() * 0.5f); }

// Every animation of a node starts at once, each after its own delay; the node goes when the last ends.
Ref together(Control* node) {
  Ref t = node->create_tween();
  t->set_parallel(true);
  return t;
}
// chain() puts the callback after everything added so far, so this must be the last thing added to
// the tween. It serves step-by-step tweens as well as those made by together.
void free_at_end(const Ref& t, Control* node) {
  t->chain().tween_callback([node] { node->queue_free(); });
}

// Radians, with y growing downwards: 0 points right, PI / 2 points down and -PI / 2 points up.
Vec2 direction(float angle) { return {std::cos(angle), std::sin(angle)}; }

// A flare that grows and fades, when the flare picture is there.
void flare(Control* parent, Vec2 position, float box, gfx::Color tint, float scale, double time, bool eased) {
  gfx::TextureRef tex = UIParticleLib::particle_texture("flare_01.png");
  if (!tex) return;
  gfx::TextureRect* f = make_box(parent, tex, {box, box}, tint);
  // No pivot is set, so the flare grows right and down from this corner. A 96 box at scale 2.2
  // ends 211 wide, from 48 left of the point to 163 right of it.
  f->set_position(position - Vec2{box / 2, box / 2});
  Ref t = together(f);
  auto& grow = t->tween_property(f, ControlProperty::Scale, Vec2{scale, scale}, time);
  // The curve goes on the growth alone; the fade keeps the tween's default.
  if (eased) grow.set_trans(Trans::Quad).set_ease(Ease::Out);
  t->tween_property(f, ControlProperty::Alpha, 0.f, time);
  free_at_end(t, f);
}

}  // namespace

const std::vector<std::string>& UIParticleLib::group_files(std::string_view group) {
  // Built on the first call and never changed, so the references handed out stay good. std::less<>
  // lets find take the string_view without building a string.
  static const std::map<std::string, std::vector<std::string>, std::less<>> groups = [] {
    std::map<std::string, std::vector<std::string>, std::less<>> g;
    // Pads numbers below ten to two digits: "star" and 6 give "star_06.png".
    auto numbered = [](const char* stem, std::initializer_list<int> numbers) {
      std::vector<std::string> files;
      for (int n : numbers)
        files.push_back(std::string(stem) + (n < 10 ? "_0" : "_") + std::to_string(n) + ".png");
      return files;
    };
    g["smoke"] = numbered("smoke", {1, 2, 3, 4, 5, 6});
    g["spark"] = numbered("spark", {1, 2, 3, 4, 5});
    g["dirt"] = numbered("dirt", {1, 2});
    // There is no 5 in this group, which is why the numbers are listed one by one instead of
    // counted up to a limit.
    g["star"] = numbered("star", {1, 2, 3, 4, 6});
    g["flame"] = numbered("flame", {1, 2, 3, 4, 5});
    g["slash"] = numbered("slash", {1, 2, 3});
    g["circle"] = numbered("circle", {1, 2, 3});
    g["magic"] = numbered("magic", {1, 2, 3});
    g["twirl"] = numbered("twirl", {1, 2});
    g["flare"] = numbered("flare", {1});
    g["scorch"] = numbered("scorch", {1});
    return g;
  }();
  // The function returns a reference, so the empty answer needs a vector that outlives the call.
  static const std::vector<std::string> none;
  auto it = groups.find(group);
  return it == groups.end() ? none : it->second;
}

gfx::TextureRef UIParticleLib::particle_texture(std::string_view file) {
  const std::string path = ParticleTextures::packaged(file);
  gfx::TextureRef tex = UIStyle::load_texture(path);
  log_path_once(path, tex != nullptr);
  if (tex) return tex;
  return ParticleTextures::stand_in(ParticleTextures::group_of(file));
}

// ============================================================================
// The effect told in full
// ============================================================================

void UIParticleLib::create_success_sparkle(Control* parent, Vec2 position) {
  if (!usable(parent)) return;
  for (int i = 0; i < 8; ++i) {
    gfx::TextureRect* star = make_tex(parent, "star", float(rnd(20, 36)), {1.0f, 0.95f, 0.5f, 1.0f});
    // Each star draws its own file, so one failure skips one star and the rest still fly.
    if (star == nullptr) continue;
    centre_on(star, position);
    // Eight stars leave 45 degrees apart, each off by up to 0.3 radians (about 17 degrees), so
    // neighbours keep at least some 10 degrees between them.
    const float angle = float(i * 2 * PI / 8 + rnd(-0.3, 0.3));
    // The target is a corner too, so half the size comes off here just as in centre_on.
    const Vec2 end = position + direction(angle) * float(rnd(55, 110)) - star->size() * 0.5f;
    Ref t = together(star);
    t->tween_property(star, ControlProperty::Position, end, 0.45).set_trans(Trans::Quad).set_ease(Ease::Out);
    // Delay and fade add up to 0.55 seconds, longer than the 0.45 of the flight, so this is the
    // animation that decides when the star is freed.
    t->tween_property(star, ControlProperty::Alpha, 0.f, 0.45).set_delay(0.1);
    t->tween_property(star, ControlProperty::Rotation, float(rnd(-PI / 2, PI / 2)), 0.45);
    free_at_end(t, star);
  }
  flare(parent, position, 96, {1.0f, 1.0f, 0.7f, 0.9f}, 2.2f, 0.3, true);
}

// ============================================================================
// The other effects
// ============================================================================

void UIParticleLib::create_coin_splash(Control* parent, Vec2 position, int count) {
  // Leaving early for a count of zero or less also spares the image lookups below.
  if (!usable(parent) || count <= 0) return;
  gfx::TextureRef tex = UIStyle::load_texture(COIN_IMAGE);
  if (!tex) tex = UIStyle::load_texture(COIN_FALLBACK_IMAGE);
  // No coin art: the drawn cash coin, gilded by its tint.
  const bool drawn = !tex;
  if (drawn) tex = ParticleTextures::stand_in("coin");
  for (int i = 0; i < count; ++i) {
    gfx::TextureRect* coin =
        make_box(parent, tex, {32, 32}, drawn ? UIStyle::COLOR_GRAIN_GOLD : gfx::Color{1, 1, 1, 1});
    coin->set_position(position);
    // The directions are even, without jitter; only the distance is random. A count of 8 sends a
    // coin every 45 degrees.
    const Vec2 end = position + direction(float(i * 2 * PI / count)) * float(rnd(80, 150));
    Ref t = together(coin);
    t->tween_property(coin, ControlProperty::Position, end, 0.5).set_trans(Trans::Quad).set_ease(Ease::Out);
    // The flight is over at 0.5 seconds but the fade runs from 0.3 to 0.8, so the coin spends its
    // last 0.3 seconds fading where it landed.
    t->tween_property(coin, ControlProperty::Alpha, 0.f, 0.5).set_delay(0.3);
    t->tween_property(coin, ControlProperty::Rotation, float(rnd(-PI, PI)), 0.5);
    free_at_end(t, coin);
  }
}

void UIParticleLib::create_resource_gain(Control* parent, Vec2 position, std::string_view icon_path,
                                         int count) {
  if (!usable(parent)) return;
  gfx::TextureRef tex = UIStyle::load_texture(icon_path);
  if (!tex) return;
  for (int i = 0; i < count; ++i) {
    gfx::TextureRect* icon = make_box(parent, tex, {40, 40});
    icon->set_position(position);
    const Vec2 up = position + Vec2{float(rnd(-60, 60)), float(rnd(-80, -20))};
    // Not a parallel tween: the rise takes 0.6 seconds, then the fall takes 0.3 and ends 50 below
    // the top of the rise.
    Ref t = icon->create_tween();
    t->tween_property(icon, ControlProperty::Position, up, 0.6).set_trans(Trans::Quad).set_ease(Ease::Out);
    t->tween_property(icon, ControlProperty::Position, up + Vec2{0, 50}, 0.3)
        .set_trans(Trans::Quad)
        .set_ease(Ease::In);
    // parallel() ties the fade to the fall, the step just added, so the icon stays opaque while it
    // rises.
    t->parallel().tween_property(icon, ControlProperty::Alpha, 0.f, 0.3);
    // The shrinking spans both steps, so it needs a tween of its own. Its 0.9 seconds equal 0.6 +
    // 0.3; the node is freed at the end of t, so a longer time here would be cut off.
    Ref shrink = icon->create_tween();
    shrink->tween_property(icon, ControlProperty::Scale, Vec2{0.6f, 0.6f}, 0.9);
    free_at_end(t, icon);
  }
}

void UIParticleLib::create_warning_pulse(Control* parent, Vec2 position, Vec2 size) {
  if (!usable(parent)) return;
  for (int i = 0; i < 3; ++i) {
    auto* ring = parent->add_child(std::make_unique<gfx::Panel>("WarningRing"));
    // A plain engine box: the effects sit below the kit.
    gfx::StyleBoxFlat box;
    box.bg_color = {1.0f, 0.3f, 0.3f, 0.0f};
    box.border_color = {1.0f, 0.3f, 0.3f, 0.8f};
    box.set_border_width_all(3);
    // At the default 100 x 100 this radius makes a circle; a larger size gives a rounded
    // rectangle.
    box.set_corner_radius_all(50);
    ring->set_style(box);
    ring->set_mouse_filter(gfx::MouseFilter::Ignore);
    ring->set_size(size);
    centre_on(ring, position);
    Ref t = together(ring);
    // The rings start at 0, 0.15 and 0.3 seconds, and the last one ends at 0.9.
    const double delay = 0.15 * i;
    t->tween_property(ring, ControlProperty::Scale, Vec2{1.5f, 1.5f}, 0.6).set_delay(delay);
    // The fill is clear, so fading the whole ring fades its border from 0.8 to 0.
    t->tween_property(ring, ControlProperty::Alpha, 0.f, 0.6).set_delay(delay);
    free_at_end(t, ring);
  }
}

void UIParticleLib::create_dust_cloud(Control* parent, Vec2 position, Color color) {
  if (!usable(parent)) return;
  for (int i = 0; i < 5; ++i) {
    gfx::TextureRect* dust = make_tex(parent, "dirt", float(rnd(80, 140)), color);
    if (dust == nullptr) continue;
    centre_on(dust, position + Vec2{float(rnd(-24, 24)), float(rnd(-12, 12))});
    dust->set_rotation(float(rnd(0, 2 * PI)));
    // One length for all three animations, so that a patch of dust stops moving, growing and
    // fading at the same moment.
    const double d = rnd(0.45, 0.75);
    Ref t = together(dust);
    // The drift is added to the position already scattered by centre_on; negative y carries the
    // dust upwards.
    t->tween_property(dust, ControlProperty::Position,
                      dust->position() + Vec2{float(rnd(-50, 50)), float(rnd(-70, -25))}, d)
        .set_trans(Trans::Quad)
        .set_ease(Ease::Out);
    t->tween_property(dust, ControlProperty::Alpha, 0.f, d);
    t->tween_property(dust, ControlProperty::Scale, Vec2{1.6f, 1.6f}, d);
    free_at_end(t, dust);
  }
}

void UIParticleLib::create_water_splash(Control* parent, Vec2 position) {
  if (!usable(parent)) return;
  const gfx::Color tint{0.45f, 0.7f, 1.0f, 0.75f};
  for (int i = 0; i < 3; ++i) {
    // Rings are 40, 60 and 80 wide and grow by 2.2, 2.6 and 3.0, ending at 88, 156 and 240. The
    // outer ones also take longer, so the ripple spreads in order.
    gfx::TextureRect* ring = make_tex(parent, "circle", 40.f + 20.f * i, tint);
    if (ring == nullptr) continue;
    centre_on(ring, position);
    const double time = 0.4 + 0.08 * i;
    const float scale = 2.2f + 0.4f * i;
    Ref t = together(ring);
    t->tween_property(ring, ControlProperty::Scale, Vec2{scale, scale}, time)
        .set_trans(Trans::Quad)
        .set_ease(Ease::Out);
    t->tween_property(ring, ControlProperty::Alpha, 0.f, time).set_delay(0.05 * i);
    free_at_end(t, ring);
  }
  for (int i = 0; i < 6; ++i) {
    gfx::TextureRect* drop = make_tex(parent, "spark", float(rnd(10, 18)), tint);
    if (drop == nullptr) continue;
    const Vec2 start = position + Vec2{float(rnd(-18, 18)), 0};
    drop->set_position(start);
    const double d = rnd(0.28, 0.45);
    // From -126 to -54 degrees, so each drop is thrown upwards, within 36 degrees of straight up.
    const Vec2 end = start + direction(float(rnd(-0.7 * PI, -0.3 * PI))) * float(rnd(35, 65));
    // Out along the throw, then from halfway down to 30 below where it would have ended.
    const float mid_y = start.y + (end.y - start.y) * gfx::ease(0.5f, Trans::Quad, Ease::Out);
    gfx::Control* node = drop;
    Ref t = together(drop);
    // x follows one curve throughout while y changes curve halfway, which a single position
    // animation cannot do; so k runs from 0 to 1 and both are worked out from it.
    t->tween_method<float>(
        [node, start, end, mid_y](float k) {
          const float x = start.x + (end.x - start.x) * gfx::ease(k, Trans::Quad, Ease::Out);
          float y;
          // Both branches give mid_y at k = 0.5, so the drop does not jump. In the example above,
          // k = 0.75 gives 70 + 20 * 0.25 = 75.
          if (k < 0.5f) {
            y = start.y + (end.y - start.y) * gfx::ease(k, Trans::Quad, Ease::Out);
          } else {
            y = mid_y + (end.y + 30 - mid_y) * gfx::ease((k - 0.5f) * 2, Trans::Quad, Ease::In);
          }
          node->set_position({x, y});
        },
        0.f, 1.f, d);
    t->tween_property(drop, ControlProperty::Alpha, 0.f, d);
    free_at_end(t, drop);
  }
}

void UIParticleLib::create_spark_burst(Control* parent, Vec2 position, Color color) {
  if (!usable(parent)) return;
  for (int i = 0; i < 10; ++i) {
    gfx::TextureRect* spark = make_tex(parent, "spark", float(rnd(12, 22)), color);
    if (spark == nullptr) continue;
    centre_on(spark, position);
    spark->set_rotation(float(rnd(0, 2 * PI)));
    // Ten sparks leave 36 degrees apart with a jitter of about 14 degrees either way, so they
    // never swap places.
    const float angle = float(i * 2 * PI / 10 + rnd(-0.25, 0.25));
    const double d = rnd(0.3, 0.55);
    const Vec2 end = position + direction(angle) * float(rnd(65, 130)) - spark->size() * 0.5f;
    Ref t = together(spark);
    t->tween_property(spark, ControlProperty::Position, end, d).set_trans(Trans::Quad).set_ease(Ease::Out);
    // The fade ends at 1.4 times d, after the spark has arrived: with d = 0.5 it runs from 0.2 to
    // 0.7 seconds.
    t->tween_property(spark, ControlProperty::Alpha, 0.f, d).set_delay(0.4 * d);
    t->tween_property(spark, ControlProperty::Scale, Vec2{0.3f, 0.3f}, d);
    free_at_end(t, spark);
  }
}

void UIParticleLib::create_smoke_puff(Control* parent, Vec2 position, Color smoke_color) {
  if (!usable(parent)) return;
  for (int i = 0; i < 5; ++i) {
    gfx::TextureRect* puff = make_tex(parent, "smoke", float(rnd(90, 150)), smoke_color);
    if (puff == nullptr) continue;
    centre_on(puff, position + Vec2{float(rnd(-14, 14)), float(rnd(-4, 4))});
    puff->set_rotation(float(rnd(0, 2 * PI)));
    const double d = rnd(1.0, 1.6);
    Ref t = together(puff);
    t->tween_property(puff, ControlProperty::Position,
                      puff->position() + Vec2{float(rnd(-22, 22)), float(rnd(-90, -45))}, d)
        .set_trans(Trans::Quad)
        .set_ease(Ease::Out);
    t->tween_property(puff, ControlProperty::Alpha, 0.f, d);
    t->tween_property(puff, ControlProperty::Scale, Vec2{2.2f, 2.2f}, d);
    // The target is an absolute angle, so the present one is added; without it the puff would
    // swing back towards zero instead of turning slightly.
    t->tween_property(puff, ControlProperty::Rotation, puff->rotation() + float(rnd(-0.6, 0.6)), d);
    free_at_end(t, puff);
  }
}

void UIParticleLib::create_ember_particle(Control* parent, Vec2 start_position) {
  if (!usable(parent)) return;
  gfx::TextureRect* ember =
      make_tex(parent, "flame", float(rnd(14, 24)), {1.0f, 0.55f + float(rnd(0, 0.3)), 0.1f, 0.95f});
  if (ember == nullptr) return;
  centre_on(ember, start_position + Vec2{float(rnd(-30, 30)), 0});
  const double d = rnd(1.6, 2.8);
  const Vec2 end = ember->position() + Vec2{float(rnd(-25, 25)), -float(rnd(120, 220))};
  Ref t = together(ember);
  t->set_frame_rate(DRIFT_FRAME_RATE);
  t->tween_property(ember, ControlProperty::Position, end, d).set_trans(Trans::Sine).set_ease(Ease::InOut);
  // The climb ends at d, but the fade runs from half of d to one and a half times d, so an ember
  // lives between 2.4 and 4.2 seconds.
  t->tween_property(ember, ControlProperty::Alpha, 0.f, d).set_delay(d / 2);
  t->tween_property(ember, ControlProperty::Scale, Vec2{0.3f, 0.3f}, d);
  free_at_end(t, ember);
}

void UIParticleLib::create_holo_particle(Control* parent, Vec2 start_position) {
  if (!usable(parent)) return;
  // An even toss between the two groups; make_tex then picks a file within the one chosen.
  const char* group = UiRandom::randf() > 0.5 ? "magic" : "twirl";
  gfx::TextureRect* mote = make_tex(parent, group, float(rnd(16, 32)), {0.2f, 0.8f, 1.0f, 0.9f});
  if (mote == nullptr) return;
  // Scatters motes over a strip 700 wide around the point.
  centre_on(mote, start_position + Vec2{float(rnd(-350, 350)), float(rnd(-10, 10))});
  const double d = rnd(1.2, 2.5);
  const Vec2 end = mote->position() + Vec2{float(rnd(-10, 10)), -float(rnd(200, 450))};
  Ref t = together(mote);
  t->set_frame_rate(DRIFT_FRAME_RATE);
  t->tween_property(mote, ControlProperty::Position, end, d);
  // Fade and delay make 1.6 times d, so a mote lives between 1.92 and 4 seconds.
  t->tween_property(mote, ControlProperty::Alpha, 0.f, d).set_delay(0.6 * d);
  t->tween_property(mote, ControlProperty::Scale, Vec2{0.2f, 0.2f}, d);
  t->tween_property(mote, ControlProperty::Rotation, float(rnd(-2 * PI, 2 * PI)), d);
  free_at_end(t, mote);
}

void UIParticleLib::create_completion_sparkles(Control* parent, Vec2 center, int count) {
  if (!usable(parent)) return;
  // A count of zero or less adds no sparkles, and the division by count below is never reached,
  // but the twirl still plays.
  for (int i = 0; i < count; ++i) {
    gfx::TextureRect* p = make_tex(parent, "magic", float(rnd(16, 30)), {1.0f, 0.9f, 0.4f, 1.0f});
    if (p == nullptr) continue;
    const Vec2 dir = direction(float(i * 2 * PI / count));
    centre_on(p, center + dir * 20.f);
    Ref t = together(p);
    // Starts 20 from the centre and ends 50 to 100 from it on the same line; the Back curve
    // overshoots that point and returns.
    t->tween_property(p, ControlProperty::Position, center + dir * float(rnd(50, 100)) - p->size() * 0.5f,
                      0.5)
        .set_trans(Trans::Back)
        .set_ease(Ease::Out);
    t->tween_property(p, ControlProperty::Alpha, 0.f, 0.5).set_delay(0.2);
    free_at_end(t, p);
  }
  gfx::TextureRect* twirl = make_tex(parent, "twirl", 80, {1.0f, 0.95f, 0.5f, 0.85f});
  if (twirl == nullptr) return;
  centre_on(twirl, center);
  // Half of the 80 given to make_tex, so the twirl spins and grows in place. Change the two
  // together.
  twirl->set_pivot_offset({40, 40});
  Ref t = together(twirl);
  t->tween_property(twirl, ControlProperty::Rotation, PI, 0.5).set_trans(Trans::Quad).set_ease(Ease::InOut);
  t->tween_property(twirl, ControlProperty::Scale, Vec2{1.5f, 1.5f}, 0.5);
  t->tween_property(twirl, ControlProperty::Alpha, 0.f, 0.5);
  free_at_end(t, twirl);
}

// ============================================================================
// Composite effects
// ============================================================================

void UIParticleLib::create_harvest_effect(Control* parent, Vec2 position) {
  if (!usable(parent)) return;
  for (int i = 0; i < 6; ++i) {
    // Kept in a variable because the pivot needs half of the same random size.
    const float size = float(rnd(22, 38));
    gfx::TextureRect* ray = make_tex(parent, "star", size, {1.0f, 0.88f, 0.35f, 0.9f});
    if (ray == nullptr) continue;
    centre_on(ray, position);
    ray->set_rotation(float(i * 2 * PI / 6));
    ray->set_pivot_offset({size / 2, size / 2});
    Ref t = together(ray);
    t->tween_property(ray, ControlProperty::Scale, Vec2{1.8f, 1.8f}, 0.45);
    t->tween_property(ray, ControlProperty::Alpha, 0.f, 0.45);
    t->tween_property(ray, ControlProperty::Rotation, ray->rotation() + 0.4f * PI, 0.45);
    free_at_end(t, ray);
  }
  flare(parent, position, 72, {1.0f, 0.9f, 0.4f, 0.85f}, 2.0f, 0.35, false);
  create_resource_gain(parent, position, CROP_ICON, 4);
}

void UIParticleLib::create_hit_effect(Control* parent, Vec2 position) {
  if (!usable(parent)) return;
  // The slash, the scorch mark and the sparks do not depend on each other: if a picture is
  // missing, the others still show.
  if (gfx::TextureRect* slash = make_tex(parent, "slash", 80, {1.0f, 0.45f, 0.15f, 0.95f})) {
    slash->set_position(position - Vec2{40, 40});
    slash->set_rotation(float(rnd(-0.4, 0.4)));
    Ref t = together(slash);
    t->tween_property(slash, ControlProperty::Scale, Vec2{1.8f, 1.8f}, 0.2);
    t->tween_property(slash, ControlProperty::Alpha, 0.f, 0.25);
    free_at_end(t, slash);
  }
  if (gfx::TextureRef tex = particle_texture("scorch_01.png")) {
    gfx::TextureRect* mark = make_box(parent, tex, {60, 60}, {0.4f, 0.2f, 0.1f, 0.6f});
    mark->set_position(position - Vec2{30, 30});
    // A step-by-step tween: the mark holds for 0.3 seconds, fades for 0.5 and is gone at 0.8,
    // after the slash.
    Ref t = mark->create_tween();
    t->tween_interval(0.3);
    t->tween_property(mark, ControlProperty::Alpha, 0.f, 0.5);
    free_at_end(t, mark);
  }
  create_spark_burst(parent, position, {1.0f, 0.55f, 0.15f, 1.0f});
}

void UIParticleLib::create_achievement_banner(Control* parent, std::string_view text,
                                              std::string_view icon_path) {
  if (!usable(parent)) return;
  // The width comes from the viewport but is used in the parent's coordinates, so the banner is
  // centred when the parent starts at the left edge of the view.
  const float vw = parent->viewport() ? parent->viewport()->viewport_size().x : float(UIStyle::PAGE_WIDTH);
  auto* banner = parent->add_child(std::make_unique<gfx::PanelContainer>("AchievementBanner"));
  banner->set_style(UIStyle::parchment_style(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER));
  banner->set_custom_minimum_size({400, 80});
  banner->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* row = banner->add_child(std::make_unique<gfx::HBoxContainer>("BannerRow"));
  row->set_separation(12);
  if (!icon_path.empty()) {
    // An icon that cannot be loaded is left out and the banner shows its text alone.
    if (gfx::TextureRef icon = UIStyle::load_texture(icon_path)) {
      gfx::TextureRect* rect = make_box(row, icon, {48, 48});
      rect->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    }
  }
  auto* label = row->add_child(std::make_unique<gfx::Label>(std::string(text), "BannerLabel"));
  label->set_font(UIStyle::brush_subtitle_font(), 28);
  label->set_color(UIStyle::COLOR_INK);
  label->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  // 400 repeats the minimum width above and must follow it. A view 1280 wide gives x = 440.
  const float x = (vw - 400) / 2;
  // With a minimum height of 80, a top at -100 hides the banner above the edge until it slides in.
  banner->set_position({x, -100});
  Ref t = banner->create_tween();
  t->tween_property(banner, ControlProperty::Position, Vec2{x, 60}, 0.4)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  t->tween_interval(2.5);
  t->tween_property(banner, ControlProperty::Position, Vec2{x, -100}, 0.3)
      .set_trans(Trans::Cubic)
      .set_ease(Ease::In);
  free_at_end(t, banner);
  // 100 is the middle of the banner at rest: top 60 plus half of 80. The burst starts at once,
  // while the banner is still coming down.
  create_success_sparkle(parent, {vw / 2, 100});
}

void UIParticleLib::create_insufficient_warning(Control* parent, Vec2 position,
                                                std::string_view resource_name) {
  if (!usable(parent)) return;
  auto* label =
      parent->add_child(std::make_unique<gfx::Label>(std::string(resource_name) + "不足", "Warning"));
  label->set_font(UIStyle::sans_bold_font(), 24);
  label->set_color(UIStyle::COLOR_FAMINE_RED);
  label->set_outline(3, {1, 1, 1, 1});
  // A fixed shift, not measured from the text, so a longer name reaches further to the right.
  label->set_position(position - Vec2{60, 20});
  Ref t = together(label);
  // x stays as it is and y goes from 20 above the point to 60 above it, a rise of 40.
  t->tween_property(label, ControlProperty::Position, Vec2{label->position().x, position.y - 60}, 0.8)
      .set_trans(Trans::Quad)
      .set_ease(Ease::Out);
  t->tween_property(label, ControlProperty::Alpha, 0.f, 0.8).set_delay(0.3);
  free_at_end(t, label);
  UIAnimationLib::shake(label, 5.f, 0.2);
}

}  // namespace tv::ui

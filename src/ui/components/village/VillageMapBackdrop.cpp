#include "ui/components/village/VillageMapBackdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Files.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using gfx::Color;
using gfx::Rect2;
using gfx::Vec2;
using P = StandInPainter;

namespace {

// The ground is a wide wash: half the design density, as the scenes are.
constexpr float DENSITY = 0.5f;

// The painter's palette: the pigments of the drawn ground, not colours of the page's controls.
const Color EARTH_NORTH = UIStyle::COLOR_VILLAGE_GROUND_EARTH_NORTH;
const Color EARTH_SOUTH = UIStyle::COLOR_VILLAGE_GROUND_EARTH_SOUTH;
const Color SAND = UIStyle::COLOR_VILLAGE_GROUND_SAND;
const Color SCRUB = UIStyle::COLOR_VILLAGE_GROUND_SCRUB;
const Color CRACK = UIStyle::COLOR_VILLAGE_GROUND_CRACK;
const Color LANE = UIStyle::COLOR_VILLAGE_GROUND_LANE;
const Color LANE_EDGE = UIStyle::COLOR_VILLAGE_GROUND_LANE_EDGE;
const Color RUT = UIStyle::COLOR_VILLAGE_GROUND_RUT;
const Color FIELD = UIStyle::COLOR_VILLAGE_GROUND_FIELD;
const Color FIELD_GREEN = UIStyle::COLOR_VILLAGE_GROUND_FIELD_GREEN;
const Color SPROUT = UIStyle::COLOR_VILLAGE_GROUND_SPROUT;
const Color RIDGE = UIStyle::COLOR_VILLAGE_GROUND_RIDGE;
const Color RAMMED = UIStyle::COLOR_VILLAGE_GROUND_RAMMED;
const Color COPING = UIStyle::COLOR_VILLAGE_GROUND_COPING;
const Color STAKE = UIStyle::COLOR_VILLAGE_GROUND_STAKE;
const Color LEAVES = UIStyle::COLOR_VILLAGE_GROUND_LEAVES;
const Color STONES = UIStyle::COLOR_VILLAGE_GROUND_STONES;
const Color GRASS = UIStyle::COLOR_VILLAGE_GROUND_GRASS;
const Color BARE_WOOD = UIStyle::COLOR_OLD_WOOD;
const Color INK = UIStyle::COLOR_INK;

float distance(Vec2 a, Vec2 b) { return (a - b).length(); }

// Whether a point (fractions) keeps clear of every building's place.
bool clear_of(const VillageGroundPlan& plan, Vec2 at, float room) {
  for (Vec2 s : plan.spots)
    if (distance({at.x, at.y * 1.5f}, {s.x, s.y * 1.5f}) < room) return false;
  return distance({at.x, at.y * 1.5f}, {plan.hub.x, plan.hub.y * 1.5f}) >= room;
}

// A lane from `a` to `b`, bowed a little to one side so the village does not read as a grid.
void lane(P& p, Vec2 a, Vec2 b, float width, int seed) {
  const Vec2 mid = (a + b) * 0.5f;
  const Vec2 d = b - a;
  const float bow = (P::noise(seed, 1) - 0.5f) * 0.25f;
  const Vec2 bent{mid.x - d.y * bow, mid.y + d.x * bow};
  const std::vector<Vec2> path = {p.at(a.x, a.y), p.at(bent.x, bent.y), p.at(b.x, b.y)};
  p.curve(path, LANE_EDGE.with_alpha(0.45f), width * 1.35f);
  p.curve(path, LANE.with_alpha(0.92f), width);
  // Ruts worn by the barrows.
  p.curve(path, RUT.with_alpha(0.6f), std::max(1.f, width * 0.12f));
}

void paint_fields(P& p, const Rect2& f, int seed) {
  const Rect2 r = p.area(f.pos.x, f.pos.y, f.size.x, f.size.y);
  p.rect({r.pos.x - 3, r.pos.y - 3, r.size.x + 6, r.size.y + 6}, RIDGE.with_alpha(0.6f));
  const int strips = std::max(3, int(r.size.y / (p.unit() * 0.025f)));
  for (int i = 0; i < strips; ++i) {
    const float y = r.pos.y + r.size.y * float(i) / float(strips);
    const float h = r.size.y / float(strips);
    const Color c = i % 2 ? FIELD : Color::lerp(FIELD, FIELD_GREEN, 0.35f + 0.3f * P::noise(seed, i));
    p.rect({r.pos.x, y, r.size.x, h * 0.82f}, c);
    // Rows of the dry year's last sprouts.
    if (i % 2 == 0)
      for (float x = r.pos.x + h * 0.4f; x < r.pos.x + r.size.x; x += h * 0.7f)
        p.circle({x, y + h * 0.4f}, h * 0.14f, SPROUT.with_alpha(0.8f));
  }
}

void paint_wall(P& p, const VillageGroundPlan& plan, float unit) {
  const size_t n = plan.wall.size();
  if (n < 2) return;
  // The wall runs round and opens at the gate: the segment nearest the gate is left out.
  size_t gap = 0;
  float nearest = 1e9f;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 mid = (plan.wall[i] + plan.wall[(i + 1) % n]) * 0.5f;
    if (distance(mid, plan.gate) < nearest) {
      nearest = distance(mid, plan.gate);
      gap = i;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = plan.wall[i], b = plan.wall[(i + 1) % n];
    if (i == gap) {
      // Only the two stubs either side of the gate.
      const Vec2 d = b - a;
      const float len = std::max(1e-4f, d.length());
      const float open = 0.07f / len;
      const float t0 = std::clamp(
          (plan.gate - a).x * d.x / (len * len) + (plan.gate - a).y * d.y / (len * len) - open, 0.f, 1.f);
      const float t1 = std::clamp(t0 + 2 * open, 0.f, 1.f);
      for (auto [from, to] : {std::pair{0.f, t0}, std::pair{t1, 1.f}}) {
        if (to - from < 1e-3f) continue;
        const Vec2 s = a + d * from, e = a + d * to;
        if (plan.fence) {
          p.line(p.at(s.x, s.y), p.at(e.x, e.y), STAKE, unit * 0.006f);
        } else {
          p.line(p.at(s.x, s.y + 0.004f), p.at(e.x, e.y + 0.004f), INK.with_alpha(0.35f), unit * 0.03f);
          p.line(p.at(s.x, s.y), p.at(e.x, e.y), RAMMED, unit * 0.024f);
        }
      }
      continue;
    }
    if (plan.fence) {
      // Stakes along a binding rope.
      p.line(p.at(a.x, a.y), p.at(b.x, b.y), STAKE, unit * 0.006f);
      const int stakes = std::max(2, int(distance(p.at(a.x, a.y), p.at(b.x, b.y)) / (unit * 0.03f)));
      for (int k = 0; k <= stakes; ++k) {
        const Vec2 q =
            p.at(a.x + (b.x - a.x) * float(k) / float(stakes), a.y + (b.y - a.y) * float(k) / float(stakes));
        p.line(q + Vec2{0, unit * 0.012f}, q - Vec2{0, unit * 0.02f}, STAKE, unit * 0.007f);
      }
    } else {
      // Rammed earth: its shadow, its body and the dark coping on top.
      p.line(p.at(a.x, a.y + 0.004f), p.at(b.x, b.y + 0.004f), INK.with_alpha(0.35f), unit * 0.03f);
      p.line(p.at(a.x, a.y), p.at(b.x, b.y), RAMMED, unit * 0.024f);
      p.line(p.at(a.x, a.y - 0.003f), p.at(b.x, b.y - 0.003f), COPING, unit * 0.008f);
    }
  }
}

void paint_ground(P& p, const VillageGroundPlan& plan) {
  const float unit = p.width();
  p.vertical_gradient(p.area(0, 0, 1, 1), EARTH_NORTH, EARTH_SOUTH);
  // Mottled earth: paler sand, darker scrub.
  for (int i = 0; i < 70; ++i) {
    const Vec2 at = p.at(P::noise(11, i), P::noise(12, i));
    const float r = unit * (0.03f + 0.07f * P::noise(13, i));
    const Color c = i % 3 == 0 ? SCRUB : SAND;
    p.ellipse(at, {r, r * 0.6f}, c.with_alpha(0.12f));
  }
  // Cracks in the dry ground where nobody walks.
  for (int i = 0; i < 60; ++i) {
    const Vec2 f{P::noise(21, i), P::noise(22, i)};
    if (!clear_of(plan, f, 0.1f)) continue;
    const Vec2 a = p.at(f.x, f.y);
    const float len = unit * (0.02f + 0.03f * P::noise(23, i));
    p.curve({a, a + Vec2{len * 0.5f, len * 0.2f}, a + Vec2{len, -len * 0.1f}}, CRACK.with_alpha(0.55f),
            std::max(1.f, unit * 0.002f));
  }
  for (size_t i = 0; i < plan.fields.size(); ++i) paint_fields(p, plan.fields[i], 31 + int(i));
  // Lanes: the road out of the gate, the main lane up through it past the main house, a cross lane at the
  // house, and a short way from the nearest of them to each building's door.
  const float width = unit * 0.026f;
  lane(p, plan.gate, {plan.gate.x + 0.02f, 1.02f}, width * 1.2f, 41);
  lane(p, plan.gate, plan.hub, width * 1.15f, 42);
  float west = plan.hub.x, east = plan.hub.x, north = plan.hub.y;
  for (Vec2 s : plan.spots)
    if (s.y <= plan.gate.y) {
      west = std::min(west, s.x);
      east = std::max(east, s.x);
      north = std::min(north, s.y);
    }
  lane(p, plan.hub, {plan.hub.x - 0.01f, north}, width, 44);
  lane(p, {west, plan.hub.y + 0.01f}, {east, plan.hub.y - 0.01f}, width, 45);
  for (size_t i = 0; i < plan.spots.size(); ++i) {
    const Vec2 s = plan.spots[i];
    const Vec2 door{s.x, s.y + 0.03f};
    Vec2 from;
    if (s.y > plan.gate.y + 0.01f)
      from = {plan.gate.x + 0.01f, s.y};  // outside the wall: off the south road
    else if (std::fabs(s.x - plan.hub.x) * 0.66f > std::fabs(s.y - plan.hub.y))
      from = {s.x, plan.hub.y};  // off the cross lane
    else
      from = {plan.hub.x, door.y};  // off the main lane
    lane(p, from, door, width * 0.7f, 46 + int(i));
  }
  paint_wall(p, plan, unit);
  // Trees and stones keep clear of where the buildings stand.
  for (int i = 0; i < 22; ++i) {
    const Vec2 f{0.03f + 0.94f * P::noise(51, i), 0.04f + 0.92f * P::noise(52, i)};
    if (!clear_of(plan, f, 0.13f)) continue;
    const auto kind = i % 4 == 0 ? P::Tree::Leafy : i % 4 == 1 ? P::Tree::Pine : P::Tree::Bare;
    const Vec2 base = p.at(f.x, f.y);
    p.ground_shadow(base, unit * 0.03f);
    p.tree(base, unit * (0.07f + 0.04f * P::noise(53, i)), kind, 54 + i,
           kind == P::Tree::Bare ? BARE_WOOD : LEAVES);
  }
  for (int i = 0; i < 18; ++i) {
    const Vec2 f{P::noise(61, i), P::noise(62, i)};
    if (!clear_of(plan, f, 0.1f)) continue;
    p.stones({p.at(f.x, f.y), {unit * 0.04f, unit * 0.015f}}, 2, 63 + i, STONES);
    p.grass({p.at(f.x + 0.02f, f.y - 0.01f), {unit * 0.06f, unit * 0.03f}}, 2, 93 + i, GRASS);
  }
}

}  // namespace

VillageMapBackdrop::VillageMapBackdrop(std::string name) : Control(std::move(name)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

void VillageMapBackdrop::set_plan(VillageGroundPlan plan) {
  plan_ = std::move(plan);
  painted_ = nullptr;
  queue_redraw();
}

void VillageMapBackdrop::set_image_path(std::string_view path) {
  gfx::TextureRef found;
  const std::string packaged = path.empty() ? std::string() : UIStyle::packaged_path(path);
  // A missing painting is what the drawn ground is for: no warning.
  if (!packaged.empty() && files::exists(packaged)) found = UIStyle::load_texture(packaged);
  if (found == image_) return;
  image_ = std::move(found);
  queue_redraw();
}

void VillageMapBackdrop::draw(gfx::Canvas& cv) {
  const Vec2 s = size();
  if (s.x <= 1 || s.y <= 1) return;
  if (image_ != nullptr) {
    Rect2 dst, src;
    gfx::TextureRect::place(gfx::StretchMode::KeepAspectCovered, s, image_->size(), dst, src);
    cv.draw_texture_rect(image_, dst, src);
    return;
  }
  // Painted once for the plan and the size, then the same texture every frame.
  if (painted_ == nullptr || painted_size_ != s) {
    const int w = int(s.x + 0.5f), h = int(s.y + 0.5f);
    painted_ = StandInPicture::cached(
        "village_ground|" + plan_.id + '|' + std::to_string(w) + 'x' + std::to_string(h), [&] {
          P painter(float(w), float(h), DENSITY);
          paint_ground(painter, plan_);
          return painter.image();
        });
    painted_size_ = s;
  }
  cv.draw_texture_rect(painted_, {{0, 0}, s});
}

}  // namespace tv::ui

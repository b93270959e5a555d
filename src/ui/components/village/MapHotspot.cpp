#include "ui/components/village/MapHotspot.h"

#include <algorithm>

#include "engine/gfx/Canvas.h"
#include "ui/components/kit/ButtonLook.h"

namespace tv::ui {

using gfx::Rect2;
using gfx::Vec2;

namespace {

float overlap(const Rect2& a, const Rect2& b) {
  const Rect2 i = a.intersection(b);
  return i.size.x * i.size.y;
}

Rect2 merged(const Rect2& a, const Rect2& b) {
  const Vec2 lo{std::min(a.pos.x, b.pos.x), std::min(a.pos.y, b.pos.y)};
  const Vec2 hi{std::max(a.end().x, b.end().x), std::max(a.end().y, b.end().y)};
  return {lo, hi - lo};
}

}  // namespace

MapHotspot::MapHotspot(std::string name) : gfx::Button("", std::move(name)) {
  set_focus_mode(gfx::FocusMode::None);
  // The button draws no box of its own: its plate and halo are drawn by hand.
  ButtonLook::bare().apply(this);
}

void MapHotspot::set_parts(const Rect2& picture, const Rect2& plate) {
  const Rect2 all = merged(picture, plate);
  set_position(all.pos);
  set_size(all.size);
  set_pivot_offset(all.size * 0.5f);
  picture_ = {picture.pos - all.pos, picture.size};
  plate_ = {plate.pos - all.pos, plate.size};
  place_children();
  queue_redraw();
}

void MapHotspot::place_children() {
  if (picture_node_ != nullptr) {
    picture_node_->set_position(picture_.pos);
    picture_node_->set_size(picture_.size);
  }
  if (plate_node_ != nullptr) {
    plate_node_->set_position(plate_.pos);
    plate_node_->set_size(plate_.size);
  }
}

void MapHotspot::set_plate_looks(gfx::StyleBox normal, gfx::StyleBox active) {
  plate_normal_ = std::move(normal);
  plate_active_ = std::move(active);
  queue_redraw();
}

void MapHotspot::set_halo(std::optional<gfx::StyleBox> hover, std::optional<gfx::StyleBox> pressed) {
  halo_hover_ = std::move(hover);
  halo_pressed_ = std::move(pressed);
  queue_redraw();
}

bool MapHotspot::has_point(Vec2 local) const { return picture_.has_point(local) || plate_.has_point(local); }

void MapHotspot::draw(gfx::Canvas& canvas) {
  const gfx::ButtonState st = draw_state();
  const bool active = st == gfx::ButtonState::Hover || st == gfx::ButtonState::Pressed;
  if (st == gfx::ButtonState::Hover && halo_hover_) canvas.draw_style_box(*halo_hover_, {{0, 0}, size()});
  if (st == gfx::ButtonState::Pressed && halo_pressed_)
    canvas.draw_style_box(*halo_pressed_, {{0, 0}, size()});
  canvas.draw_style_box(active ? plate_active_ : plate_normal_, plate_);
}

namespace {

// Where a plate of size `s` may stand beside picture `p`, in the order a reader looks for it: below, to
// the right, to the left, above (when allowed), the corners, then below and beside slid along the
// picture's side a step at a time.
std::vector<Rect2> sides_of(const Rect2& p, Vec2 s, float gap, bool above) {
  const float cx = p.pos.x + (p.size.x - s.x) / 2, cy = p.pos.y + (p.size.y - s.y) / 2;
  const float below = p.end().y + gap, right = p.end().x + gap, left = p.pos.x - gap - s.x;
  std::vector<Vec2> at = {{cx, below}, {right, cy}, {left, cy}};
  if (above) at.push_back({cx, p.pos.y - gap - s.y});
  for (Vec2 corner :
       {Vec2{p.end().x - s.x * 0.35f, below}, Vec2{p.pos.x - s.x * 0.65f, below},
        Vec2{right, p.end().y - s.y}, Vec2{left, p.end().y - s.y}, Vec2{right, p.pos.y}, Vec2{left, p.pos.y}})
    at.push_back(corner);
  for (int step = 1; step <= 4; ++step)
    for (int sign : {-1, 1}) {
      const float dx = float(sign * step) * s.x / 8, dy = float(sign * step) * s.y / 8;
      at.push_back({cx + dx, below});
      at.push_back({right, cy + dy});
      at.push_back({left, cy + dy});
    }
  std::vector<Rect2> out;
  out.reserve(at.size());
  for (Vec2 a : at) out.push_back({a, s});
  return out;
}

float gap_between(const Rect2& a, const Rect2& b) {
  const float dx = std::max({0.f, a.pos.x - b.end().x, b.pos.x - a.end().x});
  const float dy = std::max({0.f, a.pos.y - b.end().y, b.pos.y - a.end().y});
  return std::max(dx, dy);
}

}  // namespace

MapHotspot::Side MapHotspot::side_of(const Rect2& plate, const Rect2& picture) {
  if (plate.pos.x >= picture.end().x) return Side::Right;
  if (plate.end().x <= picture.pos.x) return Side::Left;
  return Side::Across;
}

Rect2 MapHotspot::name_box(const Rect2& plate, const Rect2& picture, const Rect2& name) {
  float x = plate.pos.x + (plate.size.x - name.size.x) / 2;
  switch (side_of(plate, picture)) {
    case Side::Right:
      x = plate.pos.x + name.pos.x;
      break;
    case Side::Left:
      x = plate.end().x - name.pos.x - name.size.x;
      break;
    case Side::Across:
      break;
  }
  return {{x, plate.pos.y + name.pos.y}, name.size};
}

std::vector<Rect2> MapHotspot::place_plates(const std::vector<Rect2>& pictures,
                                            const std::vector<Vec2>& sizes, const Rect2& bounds, float gap,
                                            const std::vector<Rect2>& reserved, bool above,
                                            const std::vector<Rect2>& names) {
  const size_t n = pictures.size();
  // Each plate's places, kept inside the bounds sideways, with what each costs before any other plate is
  // placed: a plate that leaves the bounds up or down costs its whole size, one over its own picture most,
  // one whose name would stand away from its picture is no place for it.
  std::vector<std::vector<Rect2>> places(n);
  std::vector<std::vector<float>> costs(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 s = i < sizes.size() ? sizes[i] : Vec2{};
    for (Rect2 r : sides_of(pictures[i], s, gap, above)) {
      r.pos.x = std::clamp(r.pos.x, bounds.pos.x, std::max(bounds.pos.x, bounds.end().x - s.x));
      if (i < names.size() && gap_between(name_box(r, pictures[i], names[i]), pictures[i]) > NAME_REACH)
        continue;
      float cost = 0;
      if (r.pos.y < bounds.pos.y || r.end().y > bounds.end().y) cost += s.x * s.y * 4;
      for (size_t j = 0; j < n; ++j) cost += overlap(r, pictures[j]) * (j == i ? 8.f : 1.f);
      for (const Rect2& q : reserved) cost += overlap(r, q) * 2;
      places[i].push_back(r);
      costs[i].push_back(cost);
    }
    // A plate too wide for any place near its picture still goes below it.
    if (places[i].empty()) {
      places[i].push_back(sides_of(pictures[i], s, gap, false).front());
      costs[i].push_back(s.x * s.y * 8);
    }
  }
  std::vector<Rect2> plates(n);
  // Each plate in order on its first clear place, when that leaves every plate one.
  bool all_clear = true;
  for (size_t i = 0; i < n && all_clear; ++i) {
    all_clear = false;
    for (size_t k = 0; k < places[i].size() && !all_clear; ++k) {
      if (costs[i][k] > 0) continue;
      bool meets = false;
      for (size_t j = 0; j < i && !meets; ++j) meets = overlap(places[i][k], plates[j]) > 0;
      if (meets) continue;
      plates[i] = places[i][k];
      all_clear = true;
    }
  }
  if (all_clear) return plates;
  // Else every plate clear of everything all the same: the plates with the fewest clear places first, each
  // on its first clear place that meets no plate placed before it, going back when one is left with none.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  auto clear_places = [&](size_t i) { return std::count(costs[i].begin(), costs[i].end(), 0.f); };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return clear_places(a) < clear_places(b); });
  std::vector<int> chosen(n, -1);
  int budget = 20000;
  auto meets_placed = [&](const Rect2& r, size_t depth) {
    for (size_t d = 0; d < depth; ++d)
      if (overlap(r, places[order[d]][size_t(chosen[order[d]])]) > 0) return true;
    return false;
  };
  auto search = [&](auto&& self, size_t depth) -> bool {
    if (depth == n) return true;
    const size_t i = order[depth];
    for (size_t k = 0; k < places[i].size(); ++k) {
      if (--budget < 0) return false;
      if (costs[i][k] > 0 || meets_placed(places[i][k], depth)) continue;
      chosen[i] = int(k);
      if (self(self, depth + 1)) return true;
    }
    chosen[i] = -1;
    return false;
  };
  if (search(search, 0)) {
    for (size_t i = 0; i < n; ++i) plates[i] = places[i][size_t(chosen[i])];
    return plates;
  }
  // Failing that, in order, each plate where it covers least.
  for (size_t i = 0; i < n; ++i) {
    float best_cost = -1;
    for (size_t k = 0; k < places[i].size(); ++k) {
      float cost = costs[i][k];
      for (size_t j = 0; j < i; ++j) cost += overlap(places[i][k], plates[j]) * 3;
      if (best_cost < 0 || cost < best_cost) {
        plates[i] = places[i][k];
        best_cost = cost;
      }
      if (cost <= 0) break;
    }
  }
  return plates;
}

}  // namespace tv::ui

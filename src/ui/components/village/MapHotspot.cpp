#include "ui/components/village/MapHotspot.h"

#include <algorithm>

#include "engine/gfx/Canvas.h"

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
  for (auto s : {gfx::ButtonState::Normal, gfx::ButtonState::Hover, gfx::ButtonState::Pressed,
                 gfx::ButtonState::Disabled})
    set_style(s, gfx::StyleBoxEmpty{});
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

std::vector<Rect2> MapHotspot::place_plates(const std::vector<Rect2>& pictures,
                                            const std::vector<Vec2>& sizes, const Rect2& bounds, float gap,
                                            const std::vector<Rect2>& reserved) {
  std::vector<Rect2> plates;
  plates.reserve(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Rect2& p = pictures[i];
    const Vec2 s = i < sizes.size() ? sizes[i] : Vec2{};
    const float cx = p.pos.x + (p.size.x - s.x) / 2, cy = p.pos.y + (p.size.y - s.y) / 2;
    const Vec2 sides[] = {
        {cx, p.end().y + gap},                       // below
        {p.end().x + gap, cy},                       // right
        {p.pos.x - gap - s.x, cy},                   // left
        {cx, p.pos.y - gap - s.y},                   // above
        {p.end().x - s.x * 0.35f, p.end().y + gap},  // below, to the right
        {p.pos.x - s.x * 0.65f, p.end().y + gap},    // below, to the left
        {p.end().x + gap, p.end().y - s.y},          // right, low
        {p.pos.x - gap - s.x, p.end().y - s.y},      // left, low
        {p.end().x + gap, p.pos.y},                  // right, high
        {p.pos.x - gap - s.x, p.pos.y},              // left, high
    };
    Rect2 best{};
    float best_cost = -1;
    for (Vec2 at : sides) {
      // Kept inside the bounds sideways; a plate that leaves them up or down costs its whole size.
      at.x = std::clamp(at.x, bounds.pos.x, std::max(bounds.pos.x, bounds.end().x - s.x));
      const Rect2 r{at, s};
      float cost = 0;
      if (r.pos.y < bounds.pos.y || r.end().y > bounds.end().y) cost += s.x * s.y * 4;
      for (size_t j = 0; j < pictures.size(); ++j) cost += overlap(r, pictures[j]) * (j == i ? 8.f : 1.f);
      for (const Rect2& q : plates) cost += overlap(r, q) * 3;
      for (const Rect2& q : reserved) cost += overlap(r, q) * 2;
      if (best_cost < 0 || cost < best_cost) {
        best = r;
        best_cost = cost;
      }
      if (cost <= 0) break;
    }
    plates.push_back(best);
  }
  return plates;
}

}  // namespace tv::ui

#include "engine/gfx/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tv::gfx {

bool DrawCommand::same_state(const DrawCommand& o) const {
  if (blend != o.blend || material != o.material || clip_enabled != o.clip_enabled) return false;
  if (offscreen != o.offscreen) return false;
  if (texture && o.texture && texture != o.texture) return false;
  if (atlas && o.atlas && atlas != o.atlas) return false;
  return !clip_enabled || clip == o.clip;
}

namespace {

static_assert(std::is_trivially_copyable_v<Vertex> && sizeof(Vertex) % sizeof(float) == 0,
              "vertices are compared as bytes: floats only, no padding");

void collect_revisions(const DrawList& list, std::vector<uint64_t>& out) {
  for (const DrawCommand& c : list.commands) {
    out.push_back(c.texture ? c.texture->revision() : 0);
    out.push_back(c.atlas ? c.atlas->revision() : 0);
    if (!c.material) continue;
    out.push_back(c.material->revision());
    for (const auto& [name, tex] : c.material->textures()) out.push_back(tex ? tex->revision() : 0);
  }
  for (const DrawList::Offscreen& o : list.offscreens)
    if (o.list) collect_revisions(*o.list, out);
}

bool same_command(const DrawCommand& a, const DrawCommand& b) {
  return a.texture == b.texture && a.atlas == b.atlas && a.blend == b.blend && a.material == b.material &&
         a.clip_enabled == b.clip_enabled && (!a.clip_enabled || a.clip == b.clip) && a.layer == b.layer &&
         a.z == b.z && a.offscreen == b.offscreen && a.first_index == b.first_index &&
         a.index_count == b.index_count;
}

template <class T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool touches(const Rect2& a, const Rect2& b) {
  return a.pos.x <= b.end().x && b.pos.x <= a.end().x && a.pos.y <= b.end().y && b.pos.y <= a.end().y;
}

Rect2 bounding(const Rect2& a, const Rect2& b) {
  const float x0 = std::min(a.pos.x, b.pos.x), y0 = std::min(a.pos.y, b.pos.y);
  return {x0, y0, std::max(a.end().x, b.end().x) - x0, std::max(a.end().y, b.end().y) - y0};
}

Rect2 bounding_all(const std::vector<Rect2>& boxes) {
  Rect2 out = boxes.front();
  for (const Rect2& b : boxes) out = bounding(out, b);
  return out;
}

bool same_lists(const DrawList& a, const DrawList& b) {
  if (a.commands.size() != b.commands.size() || a.offscreens.size() != b.offscreens.size()) return false;
  if (!same_bytes(a.indices, b.indices) || !same_bytes(a.vertices, b.vertices)) return false;
  for (size_t i = 0; i < a.commands.size(); ++i)
    if (!same_command(a.commands[i], b.commands[i])) return false;
  for (size_t i = 0; i < a.offscreens.size(); ++i) {
    const DrawList::Offscreen& x = a.offscreens[i];
    const DrawList::Offscreen& y = b.offscreens[i];
    if (!(x.pixels == y.pixels) || x.scale != y.scale || bool(x.list) != bool(y.list)) return false;
    if (x.list && !same_lists(*x.list, *y.list)) return false;
  }
  return true;
}

}  // namespace

std::vector<uint64_t> content_revisions(const DrawList& list) {
  std::vector<uint64_t> out;
  collect_revisions(list, out);
  return out;
}

bool same_picture(const DrawList& a, const std::vector<uint64_t>& ra, const DrawList& b,
                  const std::vector<uint64_t>& rb) {
  return ra == rb && same_lists(a, b);
}

std::optional<std::vector<Rect2>> picture_damage(const DrawList& a, const std::vector<uint64_t>& ra,
                                                 const DrawList& b, const std::vector<uint64_t>& rb) {
  if (ra != rb || a.commands.size() != b.commands.size() || a.offscreens.size() != b.offscreens.size() ||
      a.vertices.size() != b.vertices.size() || !same_bytes(a.indices, b.indices))
    return std::nullopt;
  for (size_t i = 0; i < a.commands.size(); ++i)
    if (!same_command(a.commands[i], b.commands[i])) return std::nullopt;
  for (size_t i = 0; i < a.offscreens.size(); ++i) {
    const DrawList::Offscreen& x = a.offscreens[i];
    const DrawList::Offscreen& y = b.offscreens[i];
    if (!(x.pixels == y.pixels) || x.scale != y.scale || bool(x.list) != bool(y.list)) return std::nullopt;
    if (x.list && !same_lists(*x.list, *y.list)) return std::nullopt;
  }
  std::vector<Rect2> out;
  const size_t nv = a.vertices.size();
  auto same_vertex = [&](uint32_t v) {
    return std::memcmp(&a.vertices[v], &b.vertices[v], sizeof(Vertex)) == 0;
  };
  for (const DrawCommand& c : a.commands) {
    if (c.index_count == 0) continue;
    if (size_t(c.first_index) + c.index_count > a.indices.size()) return std::nullopt;
    // A triangle lies inside the box of its corners, before and after: the
    // boxes of the triangles that moved or changed colour, those that touch
    // merged (a quad's two halves, a line of glyphs).
    std::vector<Rect2> boxes;
    for (uint32_t k = c.first_index; k + 3 <= c.first_index + c.index_count; k += 3) {
      const uint32_t t[3] = {a.indices[k], a.indices[k + 1], a.indices[k + 2]};
      if (t[0] >= nv || t[1] >= nv || t[2] >= nv) return std::nullopt;
      if (same_vertex(t[0]) && same_vertex(t[1]) && same_vertex(t[2])) continue;
      float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      for (const std::vector<Vertex>* vs : {&a.vertices, &b.vertices})
        for (uint32_t v : t) {
          const Vec2 p = (*vs)[v].pos;
          x0 = std::min(x0, p.x);
          y0 = std::min(y0, p.y);
          x1 = std::max(x1, p.x);
          y1 = std::max(y1, p.y);
        }
      if (!(x0 <= x1 && y0 <= y1) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return std::nullopt;  // not a finite box
      Rect2 box{x0, y0, x1 - x0, y1 - y0};
      if (c.clip_enabled) box = box.intersection(c.clip);
      if (box.empty()) continue;
      if (!boxes.empty() && touches(boxes.back(), box)) {
        boxes.back() = bounding(boxes.back(), box);
      } else {
        boxes.push_back(box);
      }
      if (boxes.size() > 64)
        boxes = std::vector<Rect2>{bounding_all(boxes)};  // scattered: one box round them
    }
    out.insert(out.end(), boxes.begin(), boxes.end());
  }
  // Vertices changed but nothing they draw covers a pixel: still the same picture.
  return out;
}

}  // namespace tv::gfx

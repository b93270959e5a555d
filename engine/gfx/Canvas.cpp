// Canvas: records drawing into a DrawList.
//
// Sections: state stacks · primitive emission · rectangles and boxes ·
// textures · lines and shapes · text.

#include "engine/gfx/Canvas.h"

#include <algorithm>
#include <cmath>

namespace tv::gfx {

namespace {
constexpr float kTwoPi = 6.28318530717959f;

Color premod(Color c, Color m) { return c * m; }

// Twice the signed area of triangle o, a, b; the sign tells which way the path turns at a. For
// (0,0), (1,0), (0,1) it is +1, and swapping the last two gives -1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The point is inside unless it lies on different sides of two edges, so either winding works and
// a point on an edge counts as inside.
bool point_in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon; returns index triples.
std::vector<int> triangulate(std::span<const Vec2> pts) {
  std::vector<int> out;
  int n = int(pts.size());
  if (n < 3) return out;
  // Sums the shoelace formula to twice the signed area. Only its sign matters: it tells the
  // winding, and a square (0,0), (1,0), (1,1), (0,1) gives +2.
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2 &p = pts[i], &q = pts[(i + 1) % n];
    area += p.x * q.y - q.x * p.y;
  }
  std::vector<int> idx(n);
  // Walks a negative polygon backwards, so convex corners always have a positive cross product
  // below. The entries stay indices into pts, which lets the caller use the triangles with its own
  // vertex order.
  for (int i = 0; i < n; ++i) idx[i] = area >= 0 ? i : n - 1 - i;
  int guard = 0;
  // Each pass clips one corner or leaves the loop, so n - 3 passes are enough for n points; the
  // guard is only a backstop.
  while (idx.size() > 3 && guard++ < 4 * n * n) {
    bool clipped = false;
    int m = int(idx.size());
    for (int i = 0; i < m; ++i) {
      int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
      if (cross(pts[a], pts[b], pts[c]) <= 0) continue;  // reflex or flat
      bool inside = false;
      // A corner is an ear only when no other remaining point lies in its triangle; otherwise
      // cutting it off would cover area outside the polygon.
      for (int j = 0; j < m && !inside; ++j) {
        int k = idx[j];
        if (k == a || k == b || k == c) continue;
        inside = point_in_triangle(pts[k], pts[a], pts[b], pts[c]);
      }
      if (inside) continue;
      out.insert(out.end(), {a, b, c});
      idx.erase(idx.begin() + i);
      clipped = true;
      // Starts the search again, because m and the neighbours were taken before idx shrank.
      break;
    }
    if (!clipped) break;  // degenerate: give up on the rest
  }
  // The last three points form the final triangle. After giving up early more than three remain,
  // and only the ears cut so far are returned.
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}
}  // namespace

// Each stack starts with a base entry that the pops never remove, so the pushes can always build
// on back().
Canvas::Canvas(DrawList& list) : list_(list) {
  transforms_.push_back({});
  modulates_.push_back({1, 1, 1, 1});
}

// --- state stacks -------------------------------------------------------------

void Canvas::push_transform(const Transform2D& t) { transforms_.push_back(transforms_.back() * t); }

void Canvas::push_transform(Vec2 pos, Vec2 scale, float rotation, Vec2 pivot) {
  push_transform(Transform2D::trs(pos, scale, rotation, pivot));
}

// A pop too many is ignored and leaves the base entry in place.
void Canvas::pop_transform() {
  if (transforms_.size() > 1) transforms_.pop_back();
}

void Canvas::push_modulate(Color c) { modulates_.push_back(modulates_.back() * c); }

void Canvas::pop_modulate() {
  if (modulates_.size() > 1) modulates_.pop_back();
}

// The clip is stored after the transform, so transforms pushed later do not move it. It is cut to
// the enclosing clip, so nesting can only shrink the visible area, and it is pushed even when
// nothing remains, to keep pushes and pops paired.
void Canvas::push_clip_rect(const Rect2& local_rect) {
  Rect2 r = transform().apply_rect(local_rect);
  if (!clips_.empty()) r = clips_.back().intersection(r);
  clips_.push_back(r);
}

void Canvas::pop_clip_rect() {
  if (!clips_.empty()) clips_.pop_back();
}

// --- primitive emission -------------------------------------------------------

DrawCommand& Canvas::command_for(const TextureRef& tex, const TextureRef& atlas) {
  // Describes the command the current state calls for, then extends the last command if it fits,
  // or else appends this one. Callers add their indices and raise index_count by the same number;
  // the reference holds only until another command is appended.
  DrawCommand want;
  want.texture = tex;
  want.atlas = atlas;
  want.blend = blend_;
  want.material = material_;
  want.clip_enabled = !clips_.empty();
  if (want.clip_enabled) want.clip = clips_.back();
  want.layer = layer_;
  want.z = z_;
  if (!list_.commands.empty()) {
    DrawCommand& last = list_.commands.back();
    // A command covers one unbroken run of indices, so it can grow only while its run ends where
    // the index list ends. A caller that appended indices without counting them would break this
    // test for the next draw.
    if (last.layer == layer_ && last.z == z_ && last.same_state(want) &&
        last.first_index + last.index_count == list_.indices.size()) {
      // A matching command with an empty slot takes the new texture or atlas, so it can go on with
      // drawing that needs one.
      if (!last.texture) last.texture = tex;
      if (!last.atlas) last.atlas = atlas;
      return last;
    }
  }
  want.first_index = uint32_t(list_.indices.size());
  list_.commands.push_back(want);
  return list_.commands.back();
}

uint32_t Canvas::push_vertex(const Vertex& v) {
  list_.vertices.push_back(v);
  return uint32_t(list_.vertices.size() - 1);
}

void Canvas::quad(const Vec2 p[4], const Vec2 uv[4], Color c, VertexKind kind, const TextureRef& tex) {
  // Tested before command_for, so invisible drawing leaves no empty command behind.
  if (clipped_out()) return;
  // Glyph pages go in the atlas slot and pictures in the texture slot, so one command can name
  // both.
  DrawCommand& cmd = kind == VertexKind::Alpha ? command_for(nullptr, tex) : command_for(tex);
  const Transform2D& t = transform();
  uint32_t base = uint32_t(list_.vertices.size());
  for (int i = 0; i < 4; ++i) {
    Vertex v;
    v.pos = t.apply(p[i]);
    v.uv = uv[i];
    v.color = c;
    v.kind = float(kind);
    list_.vertices.push_back(v);
  }
  // Two triangles sharing the diagonal from corner 0 to corner 2, so the corners must come in
  // order around the quad. With base 8 the indices are 8, 9, 10 and 8, 10, 11.
  list_.indices.insert(list_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  cmd.index_count += 6;
}

// Emits one signed-distance box. `box` is the shape, `outer` the quad that
// covers it (box plus room for softness).
void Canvas::box_quad(const Rect2& outer, const Rect2& box, const float radius[4], const float border[4],
                      Color fill, Color border_color, float feather) {
  if (clipped_out()) return;
  DrawCommand& cmd = command_for(nullptr);
  const Transform2D& t = transform();
  Vec2 centre = box.pos + box.size * 0.5f;
  Vec2 half = box.size * 0.5f;
  Vec2 corners[4] = {outer.pos, {outer.end().x, outer.pos.y}, outer.end(), {outer.pos.x, outer.end().y}};
  uint32_t base = uint32_t(list_.vertices.size());
  for (auto& c : corners) {
    Vertex v;
    v.pos = t.apply(c);
    v.color = fill;
    v.kind = float(VertexKind::Box);
    // uv spans the box 0..1 so that effects see the box like a picture.
    v.uv = {box.size.x > 0 ? (c.x - box.pos.x) / box.size.x : 0.f,
            box.size.y > 0 ? (c.y - box.pos.y) / box.size.y : 0.f};
    // Position from the box's centre, in untransformed units. For a 100 by 40 box with 2 units of
    // room, the first corner is (-52, -22) against a half size of (50, 20), so it lies outside the
    // shape.
    v.local = c - centre;
    v.half = half;
    // The same values go on all four corners, so interpolation across the quad leaves them
    // unchanged.
    for (int i = 0; i < 4; ++i) {
      v.radius[i] = radius[i];
      v.border[i] = border[i];
    }
    v.border_color = border_color;
    v.feather = feather;
    list_.vertices.push_back(v);
  }
  list_.indices.insert(list_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  cmd.index_count += 6;
}

// --- rectangles and boxes -------------------------------------------------------

void Canvas::draw_rect(const Rect2& rect, Color color, bool filled, float width) {
  if (rect.empty()) return;
  Color c = premod(color, modulate());
  if (filled) {
    Vec2 p[4] = {rect.pos, {rect.end().x, rect.pos.y}, rect.end(), {rect.pos.x, rect.end().y}};
    Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad(p, uv, c, VertexKind::Solid, nullptr);
    return;
  }
  // Limits the outline to half of each side, so opposite edges meet but do not overlap: a 10 by 4
  // rect with width 3 gets 2.
  float w = std::min({width, rect.size.x * 0.5f, rect.size.y * 0.5f});
  float r[4] = {0, 0, 0, 0}, b[4] = {w, w, w, w};
  // The outline lies inside the rect, as the quad is no larger than it. The fill has the outline's
  // colour at zero alpha, so a blend between the two brings in no other colour.
  box_quad(rect, rect, r, b, Color{c.r, c.g, c.b, 0}, c, -1);
}

void Canvas::draw_style_box(const StyleBox& box, const Rect2& rect) {
  std::visit(
      [&](const auto& b) {
        using T = std::decay_t<decltype(b)>;
        // Each kind of box goes to its own overload; an empty one is dropped at compile time and
        // draws nothing.
        if constexpr (!std::is_same_v<T, StyleBoxEmpty>) draw_style_box(b, rect);
      },
      box);
}

void Canvas::draw_style_box(const StyleBoxFlat& sb, const Rect2& rect_in) {
  // Margins run left, top, right, bottom. With 5 on the left and 10 on the right, a box 100 wide
  // starts 5 further left and becomes 115 wide.
  Rect2 rect{rect_in.pos.x - sb.expand_margin[0], rect_in.pos.y - sb.expand_margin[1],
             rect_in.size.x + sb.expand_margin[0] + sb.expand_margin[2],
             rect_in.size.y + sb.expand_margin[1] + sb.expand_margin[3]};
  if (rect.empty()) return;
  Color m = modulate();
  // Radii may not exceed half the shorter side (keeps the shape convex).
  float lim = std::min(rect.size.x, rect.size.y) * 0.5f;
  float radius[4];
  for (int i = 0; i < 4; ++i) radius[i] = std::clamp(sb.corner_radius[i], 0.f, lim);
  // Feather 0 goes with a smoothed edge and -1 with a hard one; the smoothed edge also needs the 2
  // units of pad around the box.
  float aa = sb.anti_aliased ? 0.f : -1.f;
  float pad = sb.anti_aliased ? 2.f : 0.f;
  // Emitted before the box, so the box covers it. At size 8 a 100 by 40 box gets a 108 by 48
  // shadow shape, in a quad of 124 by 64 that leaves room for the soft edge.
  if (sb.shadow_size > 0 && sb.shadow_color.a > 0) {
    float s = sb.shadow_size;
    Rect2 sh{rect.pos + sb.shadow_offset - Vec2{s * 0.5f, s * 0.5f}, rect.size + Vec2{s, s}};
    Rect2 outer{sh.pos - Vec2{s, s}, sh.size + Vec2{2 * s, 2 * s}};
    float r2[4], none[4] = {0, 0, 0, 0};
    // The radii grow by as much as each side moved out, which keeps the shadow's corners
    // concentric with the box's.
    for (int i = 0; i < 4; ++i) r2[i] = radius[i] + s * 0.5f;
    Color sc = premod(sb.shadow_color, m);
    box_quad(outer, sh, r2, none, sc, sc, s);
  }
  float border[4];
  bool any_border = false;
  for (int i = 0; i < 4; ++i) {
    border[i] = std::max(0.f, sb.border_width[i]);
    any_border = any_border || border[i] > 0;
  }
  Color fill = sb.draw_center ? premod(sb.bg_color, m) : Color{0, 0, 0, 0};
  // Comes after the shadow, so a box with neither centre nor border still shows its shadow.
  if (!sb.draw_center && !any_border) return;
  // Without a border the border colour equals the fill, so no other colour can show at the edge.
  Color bc = any_border ? premod(sb.border_color, m) : fill;
  Rect2 outer{rect.pos - Vec2{pad, pad}, rect.size + Vec2{2 * pad, 2 * pad}};
  box_quad(outer, rect, radius, border, fill, bc, aa);
}

void Canvas::draw_style_box(const StyleBoxTexture& sb, const Rect2& rect_in) {
  if (!sb.texture) return;
  Rect2 rect{rect_in.pos.x - sb.expand_margin[0], rect_in.pos.y - sb.expand_margin[1],
             rect_in.size.x + sb.expand_margin[0] + sb.expand_margin[2],
             rect_in.size.y + sb.expand_margin[1] + sb.expand_margin[3]};
  // Passes the box's own modulate only; draw_texture_rect multiplies in the canvas's modulate,
  // which would count twice if it were applied here too.
  draw_nine_patch(sb.texture, rect, sb.region, sb.texture_margin, sb.modulate, sb.draw_center);
}

// --- textures ---------------------------------------------------------------------

void Canvas::draw_texture_rect(const TextureRef& tex, const Rect2& rect, const Rect2& src_in, Color mod,
                               bool tile) {
  // A texture without size is refused here because the uv values below divide by its width and
  // height.
  if (!tex || rect.empty() || tex->width() <= 0 || tex->height() <= 0) return;
  Rect2 src = src_in.empty() ? Rect2{0, 0, float(tex->width()), float(tex->height())} : src_in;
  Vec2 ts = tex->size();
  Color c = premod(mod, modulate());
  auto emit = [&](const Rect2& dst, const Rect2& s) {
    Vec2 p[4] = {dst.pos, {dst.end().x, dst.pos.y}, dst.end(), {dst.pos.x, dst.end().y}};
    // Turns source pixels into fractions of the texture: pixels 32 to 64 of a texture 128 wide
    // become 0.25 to 0.5.
    Vec2 a{s.pos.x / ts.x, s.pos.y / ts.y}, b{s.end().x / ts.x, s.end().y / ts.y};
    Vec2 uv[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    quad(p, uv, c, VertexKind::Color, tex);
  };
  if (!tile) {
    emit(rect, src);
    return;
  }
  // Tiling by quads keeps the texture's own wrap state untouched; bounded so a
  // tiny texture over a huge rect cannot flood the list.
  int nx = int(std::ceil(rect.size.x / src.size.x)), ny = int(std::ceil(rect.size.y / src.size.y));
  // Above 4096 tiles the source is stretched once over the whole rect. The count is multiplied in
  // 64 bits, so the product cannot overflow.
  if (int64_t(nx) * ny > 4096) {
    emit(rect, src);
    return;
  }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      float x = rect.pos.x + i * src.size.x, y = rect.pos.y + j * src.size.y;
      // Cuts the last column and row to what is left, and the source by the same amount, so the
      // picture is cropped and not squeezed. A rect 100 wide with 32 wide tiles takes four, the
      // last 4 wide.
      float w = std::min(src.size.x, rect.end().x - x), h = std::min(src.size.y, rect.end().y - y);
      emit({x, y, w, h}, {src.pos.x, src.pos.y, w, h});
    }
}

void Canvas::draw_nine_patch(const TextureRef& tex, const Rect2& rect, const Rect2& src_in,
                             const std::array<float, 4>& margins, Color mod, bool draw_center) {
  if (!tex || rect.empty()) return;
  Rect2 src = src_in.empty() ? Rect2{0, 0, float(tex->width()), float(tex->height())} : src_in;
  float l = margins[0], t = margins[1], r = margins[2], b = margins[3];
  // Shrink the margins proportionally when the rect is smaller than them.
  float dl = l, dr = r, dt = t, db = b;
  // Margins of 20 and 20 in a rect 30 wide are scaled by 0.75 to 15 each, which leaves no middle
  // column.
  if (dl + dr > rect.size.x && dl + dr > 0) {
    float k = rect.size.x / (dl + dr);
    dl *= k;
    dr *= k;
  }
  if (dt + db > rect.size.y && dt + db > 0) {
    float k = rect.size.y / (dt + db);
    dt *= k;
    db *= k;
  }
  // The source lines keep the full margins while the target lines use the shrunken ones, so in a
  // small rect the corners are scaled down whole and not cropped.
  float sx[4] = {src.pos.x, src.pos.x + l, src.end().x - r, src.end().x};
  float sy[4] = {src.pos.y, src.pos.y + t, src.end().y - b, src.end().y};
  float dx[4] = {rect.pos.x, rect.pos.x + dl, rect.end().x - dr, rect.end().x};
  float dy[4] = {rect.pos.y, rect.pos.y + dt, rect.end().y - db, rect.end().y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !draw_center) continue;
      Rect2 d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      Rect2 s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      // An empty source must not go on to draw_texture_rect, which would take it to mean the whole
      // texture.
      if (d.empty() || s.empty()) continue;
      draw_texture_rect(tex, d, s, mod, false);
    }
}

// --- offscreen pictures ------------------------------------------------------------

int Canvas::add_offscreen(Size2i pixels, float scale) {
  DrawList::Offscreen o;
  o.list = std::make_shared<DrawList>();
  // Both sides are held to 1..4096, so a zero or huge request still gives a usable picture size.
  o.pixels = {std::clamp(pixels.w, 1, 4096), std::clamp(pixels.h, 1, 4096)};
  o.scale = scale > 0 ? scale : 1.f;
  list_.offscreens.push_back(std::move(o));
  // The index is what draw_offscreen takes; it stays right because new pictures are added at the
  // end.
  return int(list_.offscreens.size()) - 1;
}

void Canvas::draw_offscreen(int index, const Rect2& rect) {
  if (index < 0 || size_t(index) >= list_.offscreens.size() || rect.empty() || clipped_out()) return;
  // Builds its command directly and does not try to extend the last one, because a command names a
  // single offscreen picture.
  DrawCommand want;
  want.blend = blend_;
  want.material = material_;
  want.clip_enabled = !clips_.empty();
  if (want.clip_enabled) want.clip = clips_.back();
  want.layer = layer_;
  want.z = z_;
  want.offscreen = index;
  want.first_index = uint32_t(list_.indices.size());
  list_.commands.push_back(want);
  // White modulated: the picture keeps its own colours, tinted and faded.
  Color c = premod({1, 1, 1, 1}, modulate());
  const Transform2D& t = transform();
  Vec2 p[4] = {rect.pos, {rect.end().x, rect.pos.y}, rect.end(), {rect.pos.x, rect.end().y}};
  Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  uint32_t base = uint32_t(list_.vertices.size());
  for (int i = 0; i < 4; ++i) {
    Vertex v;
    v.pos = t.apply(p[i]);
    v.uv = uv[i];
    v.color = c;
    v.kind = float(VertexKind::Color);
    list_.vertices.push_back(v);
  }
  list_.indices.insert(list_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  list_.commands.back().index_count = 6;
}

// --- lines and shapes ---------------------------------------------------------------

void Canvas::draw_line(Vec2 a, Vec2 b, Color color, float width, bool antialiased) {
  Vec2 d = b - a;
  float len = d.length();
  // A line without length has no direction, and the division by len below would fail.
  if (len <= 0 || width <= 0) return;
  Color c = premod(color, modulate());
  // The line is drawn as a box turned along dir, with n pointing across it.
  Vec2 dir = d / len, n{-dir.y, dir.x};
  Vec2 centre = (a + b) * 0.5f;
  float hw = width * 0.5f, hl = len * 0.5f;
  float pad = antialiased ? 1.5f : 0.f;
  if (clipped_out()) return;
  DrawCommand& cmd = command_for(nullptr);
  const Transform2D& t = transform();
  uint32_t base = uint32_t(list_.vertices.size());
  float sl[4] = {-1, 1, 1, -1}, sn[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    Vertex v;
    float along = sl[i] * (hl + pad), across = sn[i] * (hw + pad);
    v.pos = t.apply(centre + dir * along + n * across);
    v.color = c;
    v.kind = float(VertexKind::Box);
    // Stays in the line's own axes while the position is rotated, so the edge is measured as for
    // an upright box.
    v.local = {along, across};
    v.half = {hl, hw};
    v.border_color = c;
    v.feather = antialiased ? 0.f : -1.f;
    list_.vertices.push_back(v);
  }
  list_.indices.insert(list_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  cmd.index_count += 6;
}

void Canvas::draw_dashed_line(Vec2 a, Vec2 b, Color color, float width, float dash, float gap) {
  Vec2 d = b - a;
  float len = d.length();
  if (len <= 0 || dash <= 0) return;
  // Without a gap the dashes get one of their own length, so the line still looks dashed.
  if (gap <= 0) gap = dash;
  Vec2 dir = d / len;
  int guard = 0;
  // The last dash is cut at the end: length 25 with dash 6 and gap 4 draws 0 to 6, 10 to 16 and 20
  // to 25. The guard ends the loop after 10000 dashes.
  for (float s = 0; s < len && guard < 10000; s += dash + gap, ++guard)
    draw_line(a + dir * s, a + dir * std::min(len, s + dash), color, width, true);
}

void Canvas::stroke_polyline(std::span<const Vec2> pts, Color color, float width, bool aa, bool closed) {
  size_t n = pts.size();
  if (n < 2) return;
  // A closed line has one more segment, from the last point back to the first, which the modulo
  // below wraps round to.
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    Vec2 a = pts[i], b = pts[(i + 1) % n];
    Vec2 d = b - a;
    float len = d.length();
    // Repeated points give no direction and are skipped.
    if (len <= 0) continue;
    // Extend each segment by half the width under the joint so corners close.
    Vec2 dir = d / len;
    // The two outer ends of an open line are not extended, so it starts and stops exactly at its
    // first and last points.
    bool first = !closed && i == 0, last = !closed && i + 1 == segs;
    Vec2 a2 = first ? a : a - dir * (width * 0.5f);
    Vec2 b2 = last ? b : b + dir * (width * 0.5f);
    draw_line(a2, b2, color, width, aa);
  }
}

void Canvas::draw_polyline(std::span<const Vec2> points, Color color, float width, bool aa, bool closed) {
  stroke_polyline(points, color, width, aa, closed);
}

void Canvas::draw_circle(Vec2 center, float radius, Color color) {
  if (radius <= 0) return;
  // A full turn with no hole makes the ring a disc.
  draw_ring(center, 0.f, radius, color, 0.f, kTwoPi);
}

void Canvas::draw_discs(Vec2 center, Color color, std::span<const Disc> discs) {
  if (clipped_out()) return;
  const Color c = premod(color, modulate());
  const Transform2D& t = transform();
  // A pixel's size in local units, as the program's fwidth finds it.
  const Transform2D inv = t.inverse();
  // Takes a screen pixel back through the inverse transform and the raster scale. Under a plain
  // translation at raster scale 2, fx, fy and px are all 0.5.
  const float fx = (std::fabs(inv.a) + std::fabs(inv.c)) / raster_scale_;
  const float fy = (std::fabs(inv.b) + std::fabs(inv.d)) / raster_scale_;
  const float px = std::sqrt(0.5f * (fx * fx + fy * fy));
  // A disc changes a pixel of 8 bits a channel only where its premultiplied
  // colour comes to half a level in some channel: fainter, it rounds to
  // nothing and leaves the pixel as it was. So a disc that is that faint
  // inside is left out, and the quad reaches only as far into the others'
  // soft edges as they can still show.
  const float brightest = std::max({c.r, c.g, c.b, 1.f});
  // Visible discs are packed to the front and unused slots stay zero; discs past kMaxDiscs are
  // ignored.
  float radius[kMaxDiscs] = {}, opacity[kMaxDiscs] = {};
  size_t n = 0;
  // The farthest distance at which a disc still shows. An edge shows while its coverage times
  // levels is at least 0.5, so a disc of 2 levels reaches a quarter pixel past its radius, and one
  // of 1 level or less stops at it.
  float reach = 0;
  for (size_t i = 0; i < discs.size() && i < kMaxDiscs; ++i) {
    const Disc& d = discs[i];
    // With alpha 0.5 and brightest 1, opacity 0.01 gives about 1.3 levels and is kept, while 0.003
    // gives about 0.4 and is dropped.
    const float levels = c.a * d.opacity * brightest * 255.f;
    // Written as negated comparisons so that a NaN radius or opacity is rejected too.
    if (!(d.radius > 0) || !(levels >= 0.5f)) continue;
    radius[n] = d.radius;
    opacity[n] = d.opacity;
    // Its edge covers a pixel by 0.5 - (distance - radius) / px.
    reach = std::max(reach, d.radius + px * std::max(0.f, 0.5f - 0.5f / levels));
    ++n;
  }
  if (n == 0) return;
  DrawCommand& cmd = command_for(nullptr);
  const float r = reach + px / 16;  // a little to spare for rounding
  const Vec2 offs[4] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
  const uint32_t base = uint32_t(list_.vertices.size());
  for (const Vec2& o : offs) {
    Vertex v;
    v.pos = t.apply(center + o);
    v.color = c;
    v.kind = float(VertexKind::Discs);
    v.local = o;
    // For discs the box fields carry other data: four radii here, their opacities in border_color,
    // and the fifth radius and opacity in half. Whatever reads the vertices must use the same
    // layout.
    for (int k = 0; k < 4; ++k) v.radius[k] = radius[k];
    v.border_color = Color{opacity[0], opacity[1], opacity[2], opacity[3]};
    v.half = {radius[4], opacity[4]};
    list_.vertices.push_back(v);
  }
  list_.indices.insert(list_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  cmd.index_count += 6;
}

void Canvas::draw_arc(Vec2 center, float radius, float start, float end, Color color, float width, bool aa) {
  (void)aa;  // the distance shader always smooths arcs
  if (radius <= 0 || width <= 0) return;
  // The width is centred on the radius: radius 10 and width 4 make a ring from 8 to 12. A width
  // over twice the radius leaves no hole.
  draw_ring(center, std::max(0.f, radius - width * 0.5f), radius + width * 0.5f, color, start, end);
}

void Canvas::draw_ring(Vec2 center, float inner, float outer, Color color, float start, float end) {
  if (outer <= 0 || outer <= inner || clipped_out()) return;
  // The angles may come in either order; the arc always runs from the smaller to the larger. Equal
  // angles draw nothing, and more than a full turn is cut to one.
  if (end < start) std::swap(start, end);
  float span = std::min(end - start, kTwoPi);
  if (span <= 0) return;
  // Brings the start into one turn. fmod keeps the sign, so a start of minus a quarter turn needs
  // a turn added and becomes three quarters.
  float s = std::fmod(start, kTwoPi);
  if (s < 0) s += kTwoPi;
  Color c = premod(color, modulate());
  DrawCommand& cmd = command_for(nullptr);
  const Transform2D& t = transform();
  float r = outer + 1.5f;
  Vec2 offs[4] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
  uint32_t base = uint32_t(list_.vertices.size());
  for (auto& o : offs) {
    Vertex v;
    v.pos = t.apply(center + o);
    v.color = c;
    v.kind = float(VertexKind::Ring);
    v.local = o;
    // A ring stores its inner and outer radius in half, and its start angle and span in the first
    // two radius slots.
    v.half = {std::max(0.f, inner), outer};
    v.radius[0] = s;
    v.radius[1] = span;
    v.border_color = c;
    list_.vertices.push_back(v);
  }
  list_.indices.insert(list_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  cmd.index_count += 6;
}

void Canvas::draw_polygon(std::span<const Vec2> points, std::span<const Color> colors) {
  if (points.size() < 3 || colors.empty() || clipped_out()) return;
  // Done before command_for, so a polygon that yields no triangles adds neither vertices nor a
  // command.
  std::vector<int> tri = triangulate(points);
  if (tri.empty()) return;
  DrawCommand& cmd = command_for(nullptr);
  const Transform2D& t = transform();
  Color m = modulate();
  uint32_t base = uint32_t(list_.vertices.size());
  for (size_t i = 0; i < points.size(); ++i) {
    Vertex v;
    v.pos = t.apply(points[i]);
    // One colour per point when the counts match; otherwise the first colour serves for the whole
    // polygon.
    v.color = premod(colors.size() == points.size() ? colors[i] : colors[0], m);
    v.kind = float(VertexKind::Solid);
    list_.vertices.push_back(v);
  }
  // The triangles count from the polygon's first point, so base shifts them to where its vertices
  // begin in the shared list.
  for (int i : tri) list_.indices.push_back(base + uint32_t(i));
  cmd.index_count += uint32_t(tri.size());
}

void Canvas::draw_triangles(std::span<const Vec2> points, std::span<const Color> colors,
                            const TextureRef& tex, std::span<const Vec2> uvs) {
  // Drops points left over after the last full triangle: 8 points draw as 6. Colours and uvs are
  // still matched against the full count given.
  size_t n = points.size() / 3 * 3;
  if (n == 0 || colors.empty() || clipped_out()) return;
  DrawCommand& cmd = command_for(tex);
  const Transform2D& t = transform();
  Color m = modulate();
  uint32_t base = uint32_t(list_.vertices.size());
  for (size_t i = 0; i < n; ++i) {
    Vertex v;
    v.pos = t.apply(points[i]);
    v.color = premod(colors.size() == points.size() ? colors[i] : colors[0], m);
    v.uv = uvs.size() == points.size() ? uvs[i] : Vec2{};
    v.kind = float(tex ? VertexKind::Color : VertexKind::Solid);
    list_.vertices.push_back(v);
    list_.indices.push_back(base + uint32_t(i));
  }
  cmd.index_count += uint32_t(n);
}

// --- text -------------------------------------------------------------------------------

void Canvas::draw_text(const TextLayout& layout, Vec2 pos, const TextDrawOptions& opts) {
  const auto& glyphs = layout.glyphs();
  if (glyphs.empty() || clipped_out()) return;
  int visible = layout.visible_characters();
  // A negative count shows the whole text. Otherwise glyphs are hidden by character index while
  // the rest keep their places, so text can be revealed without moving.
  auto shown = [&](const PlacedGlyph& g) { return visible < 0 || g.char_index < visible; };
  Color m = modulate();

  // Glyph bitmaps come from the font at the raster scale; their pixel
  // offsets and sizes are brought back to design units.
  const float rs = raster_scale_;
  const bool scaled = std::fabs(rs - 1.f) > 1e-3f;
  Font* last_font = nullptr;
  Font* last_raster = nullptr;
  FontRef raster_ref;
  // Asks for the scaled font only when the font differs from the previous glyph's, and raster_ref
  // holds on to it while the raw pointer is in use.
  auto raster_font = [&](Font* f) -> Font* {
    if (!scaled) return f;
    if (f != last_font) {
      last_font = f;
      raster_ref = f->for_raster_scale(rs);
      last_raster = raster_ref.get();
    }
    return last_raster;
  };
  // Snapping only under a plain translation: scaled or rotated text would
  // wobble as it animates.
  const Transform2D& tf = transform();
  const bool snap = tf.a == 1.f && tf.d == 1.f && tf.b == 0.f && tf.c == 0.f;
  auto glyph_quad = [&](const Glyph& gl, Vec2 pen, Color c) {
    // Glyphs without a picture draw nothing here; the pen positions come from the layout, so their
    // space is still kept.
    if (!gl.page || gl.src.empty()) return;
    Vec2 ts = gl.page->size();
    Vec2 p0 = pen + gl.offset / rs;
    if (snap) {  // whole pixels keep glyph bitmaps sharp
      // Rounds in raster pixels and shifts by the difference. At raster scale 2 a transformed x of
      // 10.3 is pixel 20.6, which rounds to 21, so the glyph moves right by 0.2 units.
      Vec2 q = transform().apply(p0) * rs;
      p0 += Vec2{std::round(q.x) - q.x, std::round(q.y) - q.y} / rs;
    }
    Vec2 sz = gl.src.size / rs;
    Vec2 p[4] = {p0, {p0.x + sz.x, p0.y}, p0 + sz, {p0.x, p0.y + sz.y}};
    Vec2 a{gl.src.pos.x / ts.x, gl.src.pos.y / ts.y}, b{gl.src.end().x / ts.x, gl.src.end().y / ts.y};
    Vec2 uv[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    quad(p, uv, c, VertexKind::Alpha, gl.page);
  };
  auto fill_color = [&](const PlacedGlyph& g) {
    Color c = opts.color;
    // A glyph's own colour replaces the text colour, but the text's alpha still multiplies it, so
    // fading the text fades coloured words too.
    if (g.has_color) c = Color{g.color.r, g.color.g, g.color.b, g.color.a * opts.color.a};
    return premod(c, m);
  };

  // Emphasis bands sit under everything else.
  for (const auto& line : layout.lines())
    for (int i = line.glyph_begin; i < line.glyph_end; ++i) {
      const PlacedGlyph& g = glyphs[i];
      if (!g.emphasis || !shown(g) || !g.font) continue;
      // The modulate is left out here because draw_rect applies it. Each band is as wide as its
      // glyph's advance, so the bands of neighbouring glyphs join up.
      Color band = layout.params().emphasis_color.with_alpha(0.16f * opts.color.a);
      float top = g.pen.y - g.font->ascent() * 0.85f, h = g.font->line_height() * 0.9f;
      draw_rect({pos.x + g.pen.x, pos.y + top, g.advance, h}, band);
    }
  // Shadow, outline and fill are separate passes over the whole text, so one glyph's shadow or
  // outline never covers the face of its neighbour.
  if (opts.shadow_color.a > 0) {
    Color sc = premod(opts.shadow_color, m);
    for (const auto& g : glyphs)
      if (shown(g) && g.font) {
        // The shadow's alpha is multiplied by the glyph's own and by the text's, so it fades
        // together with what casts it.
        Color c = sc.with_alpha(sc.a * (g.has_color ? g.color.a : 1.f) * opts.color.a);
        glyph_quad(raster_font(g.font)->glyph(g.cp), pos + g.pen + opts.shadow_offset, c);
      }
  }
  if (opts.outline_size > 0 && opts.outline_color.a > 0) {
    // Unlike the shadow, the outline follows only the text's alpha and not a glyph's own. Its size
    // is multiplied by the raster scale below because the glyph bitmap is made in raster pixels.
    Color oc = premod(opts.outline_color, m);
    oc.a *= opts.color.a;
    for (const auto& g : glyphs)
      if (shown(g) && g.font)
        glyph_quad(raster_font(g.font)->glyph(g.cp, opts.outline_size * rs), pos + g.pen, oc);
  }
  for (const auto& g : glyphs)
    if (shown(g) && g.font) glyph_quad(raster_font(g.font)->glyph(g.cp), pos + g.pen, fill_color(g));
}

}  // namespace tv::gfx

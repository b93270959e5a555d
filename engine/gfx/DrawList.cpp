#include "engine/gfx/DrawList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numeric>
#include <type_traits>
#include <unordered_map>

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

// Room for the rounding of a corner's place on its way to the pixels.
constexpr float kPixelSlack = 0.01f;

// Whole pixels (columns x0..x1, rows y0..y1, inclusive; empty when x0 > x1).
struct Pixels {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool empty() const { return x0 > x1 || y0 > y1; }
  Pixels cut(const Pixels& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool inside(const Pixels& o) const {
    return empty() || (x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1);
  }
};

int floor_int(float v) { return int(std::floor(std::clamp(v, -1e9f, 1e9f))); }
int ceil_int(float v) { return int(std::ceil(std::clamp(v, -1e9f, 1e9f))); }

// The pixels whose centres may lie inside `r` (design coordinates through `view`).
Pixels centres_near(const Rect2& r, const Transform2D& view) {
  const Rect2 p = view.apply_rect(r);
  return {ceil_int(p.pos.x - 0.5f - kPixelSlack), ceil_int(p.pos.y - 0.5f - kPixelSlack),
          floor_int(p.end().x - 0.5f + kPixelSlack), floor_int(p.end().y - 0.5f + kPixelSlack)};
}
// The pixels whose centres surely lie inside `r`.
Pixels centres_inside(const Rect2& r, const Transform2D& view) {
  const Rect2 p = view.apply_rect(r);
  return {floor_int(p.pos.x - 0.5f + kPixelSlack) + 1, floor_int(p.pos.y - 0.5f + kPixelSlack) + 1,
          ceil_int(p.end().x - 0.5f - kPixelSlack) - 1, ceil_int(p.end().y - 0.5f - kPixelSlack) - 1};
}
// The pixels a clip lets through: the renderer's scissor, rounded out.
Pixels scissor_of(const Rect2& clip, const Transform2D& view) {
  const Rect2 p = view.apply_rect(clip);
  return {floor_int(p.pos.x), floor_int(p.pos.y), ceil_int(p.end().x) - 1, ceil_int(p.end().y) - 1};
}
// More changed triangles than this are not worth boxing one by one.
constexpr size_t kMaxChangedTriangles = 20000;

uint64_t mix(uint64_t h, uint64_t w) {
  w *= 0xff51afd7ed558ccdull;
  w ^= w >> 33;
  h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 29);
}

uint64_t hash_vertex(const Vertex& v) {
  static_assert(sizeof(Vertex) % sizeof(uint32_t) == 0);
  uint32_t words[sizeof(Vertex) / sizeof(uint32_t)];
  std::memcpy(words, &v, sizeof(Vertex));
  uint64_t h = 0x243f6a8885a308d3ull;
  for (size_t i = 0; i + 1 < std::size(words); i += 2) h = mix(h, uint64_t(words[i]) << 32 | words[i + 1]);
  if (std::size(words) % 2) h = mix(h, words[std::size(words) - 1]);
  return h;
}

uint64_t hash_state(const PictureTriangles::State& s) {
  uint64_t h = mix(0x13198a2e03707344ull, s.texture);
  for (uint64_t w :
       {s.texture_revision, s.atlas, s.atlas_revision, uint64_t(uintptr_t(s.material)), s.material_revision,
        s.material_textures, uint64_t(s.blend), uint64_t(s.clip_enabled), uint64_t(int64_t(s.offscreen))})
    h = mix(h, w);
  if (s.clip_enabled) {
    uint32_t c[4];
    std::memcpy(c, &s.clip, sizeof c);
    h = mix(mix(h, uint64_t(c[0]) << 32 | c[1]), uint64_t(c[2]) << 32 | c[3]);
  }
  return h;
}

bool same_vertex(const Vertex& a, const Vertex& b) { return std::memcmp(&a, &b, sizeof(Vertex)) == 0; }

// What a triangle of `list` paints fully opaque over whatever is under it,
// blended normally with no effect: everything (a plain fill or an opaque
// picture of full alpha), part (a rounded box of full alpha: see box_inside),
// or nothing.
enum class Opacity { None, Whole, BoxInside };

bool same_box(const Vertex& a, const Vertex& b) {
  return a.half == b.half && std::memcmp(a.radius, b.radius, sizeof a.radius) == 0 &&
         std::memcmp(a.border, b.border, sizeof a.border) == 0 && a.feather == b.feather;
}

Opacity opacity_of(const DrawList& list, const DrawCommand& c, const uint32_t* t) {
  if (c.material || c.blend != BlendMode::Alpha || c.offscreen >= 0) return Opacity::None;
  const Vertex& first = list.vertices[t[0]];
  const auto kind = VertexKind(int(first.kind + 0.5f));
  for (int i = 0; i < 3; ++i) {
    const Vertex& v = list.vertices[t[i]];
    if (!(v.color.a >= 1.f) || v.kind != first.kind) return Opacity::None;
  }
  if (kind == VertexKind::Solid) return Opacity::Whole;
  if (kind == VertexKind::Color) return !c.texture || c.texture->is_opaque() ? Opacity::Whole : Opacity::None;
  if (kind != VertexKind::Box) return Opacity::None;
  // One box throughout (its inside is what counts, so its border's colour
  // does not matter).
  for (int i = 1; i < 3; ++i)
    if (!same_box(list.vertices[t[i]], first)) return Opacity::None;
  return first.feather >= 0 ? Opacity::BoxInside : Opacity::None;
}

// The part of a rounded box drawn on the quad `quad` (design coordinates)
// that is sure to be painted with its fill: the box less its corners, its
// border and its soft edge, with a design unit or two to spare.
Rect2 box_inside(const DrawList& list, const uint32_t* t, const Rect2& quad) {
  // The local offsets run with the design positions at one scale per axis.
  const Vertex& v0 = list.vertices[t[0]];
  const Vertex* far = nullptr;
  for (int i = 1; i < 3; ++i) {
    const Vertex& v = list.vertices[t[i]];
    if (v.pos.x != v0.pos.x && v.pos.y != v0.pos.y) far = &v;
  }
  if (far == nullptr || far->local.x == v0.local.x || far->local.y == v0.local.y) return {};
  const float sx = (far->pos.x - v0.pos.x) / (far->local.x - v0.local.x);
  const float sy = (far->pos.y - v0.pos.y) / (far->local.y - v0.local.y);
  if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return {};
  const Vec2 centre{v0.pos.x - v0.local.x * sx, v0.pos.y - v0.local.y * sy};
  float edge = std::max(v0.feather, 0.f);
  for (float r : v0.radius) edge = std::max(edge, r + std::max(v0.feather, 0.f));
  for (float b : v0.border) edge = std::max(edge, b + std::max(v0.feather, 0.f));
  const float ix = v0.half.x - edge, iy = v0.half.y - edge;
  if (!(ix > 0) || !(iy > 0)) return {};
  constexpr float kSpare = 2.f;  // the anti-aliased rim, a pixel wide
  const float x0 = centre.x - ix * sx + kSpare, y0 = centre.y - iy * sy + kSpare;
  const float x1 = centre.x + ix * sx - kSpare, y1 = centre.y + iy * sy - kSpare;
  if (!(x1 > x0) || !(y1 > y0)) return {};
  return Rect2{x0, y0, x1 - x0, y1 - y0}.intersection(quad);
}

// The rectangle two triangles fill together when they are its two halves
// (four corners, two x and two y values, the shared edge a diagonal).
std::optional<Rect2> rectangle_of(const DrawList& list, const uint32_t* t, const uint32_t* u) {
  Vec2 p[6];
  for (int i = 0; i < 3; ++i) {
    p[i] = list.vertices[t[i]].pos;
    p[3 + i] = list.vertices[u[i]].pos;
  }
  float xs[2], ys[2];
  int nx = 0, ny = 0;
  for (const Vec2& q : p) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
    if (std::find(xs, xs + nx, q.x) == xs + nx) {
      if (nx == 2) return std::nullopt;
      xs[nx++] = q.x;
    }
    if (std::find(ys, ys + ny, q.y) == ys + ny) {
      if (ny == 2) return std::nullopt;
      ys[ny++] = q.y;
    }
  }
  if (nx != 2 || ny != 2) return std::nullopt;
  // Each half has three different corners, and together they have all four.
  auto corner = [&](const Vec2& q) { return (q.x == xs[0] ? 0 : 1) + (q.y == ys[0] ? 0 : 2); };
  int seen = 0;
  for (int half = 0; half < 2; ++half) {
    int mine = 0;
    for (int i = 0; i < 3; ++i) mine |= 1 << corner(p[half * 3 + i]);
    if (std::popcount(unsigned(mine)) != 3) return std::nullopt;
    seen |= mine;
  }
  if (seen != 15) return std::nullopt;
  const float x0 = std::min(xs[0], xs[1]), y0 = std::min(ys[0], ys[1]);
  return Rect2{x0, y0, std::max(xs[0], xs[1]) - x0, std::max(ys[0], ys[1]) - y0};
}

void collect_list_revisions(const DrawList& list, std::vector<uint64_t>& out) {
  for (const DrawCommand& c : list.commands) {
    out.push_back(c.texture ? c.texture->revision() : 0);
    out.push_back(c.atlas ? c.atlas->revision() : 0);
    if (!c.material) continue;
    out.push_back(c.material->revision());
    for (const auto& [name, tex] : c.material->textures()) out.push_back(tex ? tex->revision() : 0);
  }
  for (const DrawList::Offscreen& o : list.offscreens)
    if (o.list) collect_list_revisions(*o.list, out);
}

bool same_lists(const DrawList& a, const DrawList& b);

bool same_offscreen(const DrawList& a, const PictureTriangles& ta, int i, const DrawList& b,
                    const PictureTriangles& tb, int j) {
  if (i < 0 || j < 0) return i == j;
  const bool ai = size_t(i) < a.offscreens.size(), bj = size_t(j) < b.offscreens.size();
  if (!ai || !bj) return ai == bj;
  const DrawList::Offscreen& x = a.offscreens[size_t(i)];
  const DrawList::Offscreen& y = b.offscreens[size_t(j)];
  if (!(x.pixels == y.pixels) || x.scale != y.scale || bool(x.list) != bool(y.list)) return false;
  if (ta.offscreen_revisions[size_t(i)] != tb.offscreen_revisions[size_t(j)]) return false;
  return !x.list || same_lists(*x.list, *y.list);
}

// Triangle `i` of `a` and `j` of `b` paint the same pixels.
bool same_triangle(const DrawList& a, const PictureTriangles& ta, size_t i, const DrawList& b,
                   const PictureTriangles& tb, size_t j) {
  const PictureTriangles::Triangle& x = ta.triangles[i];
  const PictureTriangles::Triangle& y = tb.triangles[j];
  if (x.key != y.key) return false;
  const PictureTriangles::State& sx = ta.states[x.state];
  const PictureTriangles::State& sy = tb.states[y.state];
  if (sx.texture != sy.texture || sx.texture_revision != sy.texture_revision || sx.atlas != sy.atlas ||
      sx.atlas_revision != sy.atlas_revision || sx.material != sy.material ||
      sx.material_revision != sy.material_revision || sx.material_textures != sy.material_textures ||
      sx.blend != sy.blend || sx.clip_enabled != sy.clip_enabled || !(sx.clip == sy.clip))
    return false;
  if (!same_offscreen(a, ta, sx.offscreen, b, tb, sy.offscreen)) return false;
  for (uint32_t k = 0; k < 3; ++k)
    if (!same_vertex(a.vertices[a.indices[x.first + k]], b.vertices[b.indices[y.first + k]])) return false;
  return true;
}

// Pairs the triangles of `a` and `b` that both paint, in the same order (a
// common subsequence, not always the longest): matched_a[i] is true when
// triangle i of `a` has its twin in `b`. First the common start and end, then
// in between the triangles that occur once in each, longest in order, grown
// forwards and backwards over their neighbours.
size_t match_triangles(const DrawList& a, const PictureTriangles& ta, const DrawList& b,
                       const PictureTriangles& tb, std::vector<char>& matched_a,
                       std::vector<char>& matched_b) {
  const size_t na = ta.triangles.size(), nb = tb.triangles.size();
  matched_a.assign(na, 0);
  matched_b.assign(nb, 0);
  auto same = [&](size_t i, size_t j) { return same_triangle(a, ta, i, b, tb, j); };
  size_t head = 0;
  while (head < na && head < nb && same(head, head)) matched_a[head] = matched_b[head] = 1, ++head;
  size_t ea = na, eb = nb;
  while (ea > head && eb > head && same(ea - 1, eb - 1)) matched_a[--ea] = matched_b[--eb] = 1;
  if (ea == head || eb == head) return head;
  // Keys that occur once in each middle.
  struct Seen {
    uint32_t count_a = 0, count_b = 0;
    size_t at_a = 0, at_b = 0;
  };
  std::unordered_map<uint64_t, Seen> seen;
  seen.reserve((ea - head) + (eb - head));
  for (size_t i = head; i < ea; ++i) {
    Seen& s = seen[ta.triangles[i].key];
    ++s.count_a;
    s.at_a = i;
  }
  for (size_t j = head; j < eb; ++j) {
    Seen& s = seen[tb.triangles[j].key];
    ++s.count_b;
    s.at_b = j;
  }
  std::vector<std::pair<size_t, size_t>> anchors;  // in the order of `a`
  for (size_t i = head; i < ea; ++i) {
    const Seen& s = seen[ta.triangles[i].key];
    if (s.count_a == 1 && s.count_b == 1) anchors.emplace_back(i, s.at_b);
  }
  // The longest run of anchors whose places in `b` rise too (patience sorting).
  std::vector<size_t> tails, prev(anchors.size(), SIZE_MAX), tail_at;
  for (size_t k = 0; k < anchors.size(); ++k) {
    auto it = std::lower_bound(tails.begin(), tails.end(), anchors[k].second);
    const size_t pos = size_t(it - tails.begin());
    if (it == tails.end()) {
      tails.push_back(anchors[k].second);
      tail_at.push_back(k);
    } else {
      *it = anchors[k].second;
      tail_at[pos] = k;
    }
    prev[k] = pos > 0 ? tail_at[pos - 1] : SIZE_MAX;
  }
  std::vector<std::pair<size_t, size_t>> chain;
  for (size_t k = tail_at.empty() ? SIZE_MAX : tail_at.back(); k != SIZE_MAX; k = prev[k])
    chain.push_back(anchors[k]);
  std::reverse(chain.begin(), chain.end());
  // Each anchor, then its neighbours while they agree, up to the last match
  // on either side.
  size_t low_a = head, low_b = head;  // the first unmatched places after the last match
  for (size_t c = 0; c < chain.size(); ++c) {
    auto [i, j] = chain[c];
    if (i < low_a || j < low_b || !same(i, j)) continue;
    const size_t high_a = c + 1 < chain.size() ? chain[c + 1].first : ea;
    const size_t high_b = c + 1 < chain.size() ? chain[c + 1].second : eb;
    size_t bi = i, bj = j;
    while (bi > low_a && bj > low_b && !matched_a[bi - 1] && !matched_b[bj - 1] && same(bi - 1, bj - 1))
      --bi, --bj;
    for (size_t k = 0; bi + k <= i; ++k) matched_a[bi + k] = matched_b[bj + k] = 1;
    size_t fi = i + 1, fj = j + 1;
    while (fi < high_a && fj < high_b && same(fi, fj)) matched_a[fi++] = matched_b[fj++] = 1;
    low_a = fi;
    low_b = fj;
  }
  return head;
}

// Triangle `i` of `list` adds nothing to the picture: without an effect,
// colours of no alpha (fill and border alike) leave what is under them.
bool paints_nothing(const DrawList& list, const PictureTriangles& t, size_t i) {
  const PictureTriangles::Triangle& tri = t.triangles[i];
  const PictureTriangles::State& st = t.states[tri.state];
  if (st.material || st.offscreen >= 0) return false;
  for (uint32_t k = 0; k < 3; ++k) {
    const Vertex& v = list.vertices[list.indices[tri.first + k]];
    const bool box = VertexKind(int(v.kind + 0.5f)) == VertexKind::Box;
    if (v.color.a != 0 || (box && v.border_color.a != 0)) return false;
  }
  return true;
}

// The opaque fills of a picture, in drawing order: where each triangle that
// is the second half of one sits, and the pixels the fill paints for sure.
// With `matched`, only fills whose two halves are both matched.
using Hiders = std::vector<std::pair<size_t, Pixels>>;
Hiders hiders_of(const PictureTriangles& t, const std::vector<char>* matched, const Transform2D& view) {
  Hiders out;
  for (size_t i = 1; i < t.triangles.size(); ++i) {
    const PictureTriangles::Triangle& tri = t.triangles[i];
    if (tri.hides.empty() || (matched && (!(*matched)[i] || !(*matched)[i - 1]))) continue;
    Pixels px = centres_inside(tri.hides, view);
    const PictureTriangles::State& st = t.states[tri.state];
    if (st.clip_enabled) px = px.cut(centres_inside(st.clip, view));
    if (!px.empty()) out.emplace_back(i, px);
  }
  return out;
}

// The pixels triangle `i` may touch; nothing when it touches none.
std::optional<Pixels> pixels_touched(const PictureTriangles& t, size_t i, const Transform2D& view) {
  const PictureTriangles::Triangle& tri = t.triangles[i];
  if (tri.box.empty()) return std::nullopt;
  Pixels touched = centres_near(tri.corners, view);
  const PictureTriangles::State& st = t.states[tri.state];
  if (st.clip_enabled) touched = touched.cut(scissor_of(st.clip, view));
  if (touched.empty()) return std::nullopt;
  return touched;
}

// Whether a fill drawn after triangle `i` paints over all of `pixels`.
bool painted_over(const Hiders& hiders, size_t i, const Pixels& pixels) {
  auto after = std::upper_bound(hiders.begin(), hiders.end(), i,
                                [](size_t v, const std::pair<size_t, Pixels>& h) { return v < h.first; });
  return std::any_of(after, hiders.end(), [&](const auto& h) { return pixels.inside(h.second); });
}

// Appends the boxes of the triangles of one list that the other does not
// paint, leaving out the ones whose pixels an opaque fill drawn after them in
// both (matched halves) paints over whole, on a framebuffer that `view`
// maps the design to. False when one has no finite box.
bool changed_boxes(const DrawList& list, const PictureTriangles& t, const std::vector<char>& matched,
                   const Transform2D& view, std::vector<Rect2>& out) {
  // A fill hides only while both its halves are in both pictures.
  const Hiders hiders = hiders_of(t, &matched, view);
  for (size_t i = 0; i < t.triangles.size(); ++i) {
    if (matched[i]) continue;
    const PictureTriangles::Triangle& tri = t.triangles[i];
    if (!tri.bounded) return false;
    if (tri.box.empty() || paints_nothing(list, t, i)) continue;
    const std::optional<Pixels> touched = pixels_touched(t, i, view);
    if (!touched || painted_over(hiders, i, *touched)) continue;
    const Rect2& b = tri.box;
    if (!out.empty() && touches(out.back(), b)) {
      out.back() = bounding(out.back(), b);
    } else {
      out.push_back(b);
    }
  }
  return true;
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

PictureTriangles picture_triangles(const DrawList& list) {
  PictureTriangles out;
  for (const DrawList::Offscreen& o : list.offscreens) {
    out.offscreen_revisions.emplace_back();
    if (o.list) collect_list_revisions(*o.list, out.offscreen_revisions.back());
  }
  // The renderer's order: by layer, then z, keeping recording order.
  std::vector<uint32_t> order(list.commands.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    const DrawCommand &cx = list.commands[x], &cy = list.commands[y];
    return cx.layer != cy.layer ? cx.layer < cy.layer : cx.z < cy.z;
  });
  std::vector<uint64_t> vertex_keys(list.vertices.size());
  for (size_t v = 0; v < list.vertices.size(); ++v) vertex_keys[v] = hash_vertex(list.vertices[v]);
  const size_t nv = list.vertices.size();
  for (uint32_t ci : order) {
    const DrawCommand& c = list.commands[ci];
    if (c.index_count == 0 || (c.clip_enabled && c.clip.empty())) continue;  // the renderer draws nothing
    if (size_t(c.first_index) + c.index_count > list.indices.size()) {
      out.readable = false;
      continue;
    }
    PictureTriangles::State st;
    if (c.texture) {
      st.texture = c.texture->id();
      st.texture_revision = c.texture->revision();
    }
    if (c.atlas) {
      st.atlas = c.atlas->id();
      st.atlas_revision = c.atlas->revision();
    }
    if (c.material) {
      st.material = c.material.get();
      st.material_revision = c.material->revision();
      uint64_t h = 0x452821e638d01377ull;
      for (const auto& [name, tex] : c.material->textures())
        h = mix(mix(h, tex ? tex->id() : 0), tex ? tex->revision() : 0);
      st.material_textures = h;
    }
    st.blend = c.blend;
    st.clip_enabled = c.clip_enabled;
    if (c.clip_enabled) st.clip = c.clip;
    st.offscreen = c.offscreen;
    // A triangle depends on the picture it reads and on no other: a fill
    // does not change when a picture batched beside it is repainted. Four
    // states of the command: with and without its texture, its glyph page.
    const uint32_t first_state = uint32_t(out.states.size());
    uint64_t state_keys[4];
    for (int v = 0; v < 4; ++v) {
      PictureTriangles::State sv = st;
      if (!c.material && !(v & 1)) sv.texture = sv.texture_revision = 0;
      if (!c.material && !(v & 2)) sv.atlas = sv.atlas_revision = 0;
      state_keys[v] = hash_state(sv);
      out.states.push_back(sv);
    }
    const size_t first_triangle = out.triangles.size();
    for (uint32_t k = c.first_index; k + 3 <= c.first_index + c.index_count; k += 3) {
      const uint32_t* t = &list.indices[k];
      if (t[0] >= nv || t[1] >= nv || t[2] >= nv) {
        out.readable = false;
        continue;
      }
      int reads = 0;
      for (int i = 0; i < 3; ++i) {
        const auto kind = VertexKind(int(list.vertices[t[i]].kind + 0.5f));
        if (kind == VertexKind::Color || c.offscreen >= 0) reads |= 1;
        if (kind == VertexKind::Alpha) reads |= 2;
      }
      PictureTriangles::Triangle tri;
      tri.state = first_state + uint32_t(reads);
      tri.first = k;
      tri.key = mix(mix(mix(state_keys[reads], vertex_keys[t[0]]), vertex_keys[t[1]]), vertex_keys[t[2]]);
      float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      for (int i = 0; i < 3; ++i) {
        const Vec2 p = list.vertices[t[i]].pos;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
      }
      if (!(x0 <= x1 && y0 <= y1) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) {
        tri.bounded = false;
      } else {
        tri.corners = Rect2{x0, y0, x1 - x0, y1 - y0};
        tri.box = c.clip_enabled ? tri.corners.intersection(c.clip) : tri.corners;
      }
      out.triangles.push_back(tri);
    }
    // A fill's two halves hide the rectangle they make (the second one says so,
    // as only what comes after it lies over that rectangle).
    for (size_t i = first_triangle + 1; i < out.triangles.size(); ++i) {
      const uint32_t* t = &list.indices[out.triangles[i - 1].first];
      const uint32_t* u = &list.indices[out.triangles[i].first];
      const Opacity o = opacity_of(list, c, t);
      if (o == Opacity::None || opacity_of(list, c, u) != o) continue;
      if (o == Opacity::BoxInside && !same_box(list.vertices[t[0]], list.vertices[u[0]])) continue;
      if (std::optional<Rect2> r = rectangle_of(list, t, u)) {
        out.triangles[i].hides = o == Opacity::Whole ? *r : box_inside(list, t, *r);
        ++i;  // a triangle is half of one fill at most
      }
    }
  }
  return out;
}

std::optional<std::vector<Rect2>> picture_damage(const DrawList& a, const PictureTriangles& ta,
                                                 const DrawList& b, const PictureTriangles& tb,
                                                 const Transform2D& view, size_t* same_start) {
  if (same_start) *same_start = 0;
  if (!ta.readable || !tb.readable) return std::nullopt;
  std::vector<char> matched_a, matched_b;
  const size_t head = match_triangles(a, ta, b, tb, matched_a, matched_b);
  if (same_start) *same_start = head;
  const size_t changed = size_t(std::count(matched_a.begin(), matched_a.end(), 0)) +
                         size_t(std::count(matched_b.begin(), matched_b.end(), 0));
  if (changed > kMaxChangedTriangles) return std::nullopt;
  std::vector<Rect2> out;
  if (!changed_boxes(a, ta, matched_a, view, out) || !changed_boxes(b, tb, matched_b, view, out))
    return std::nullopt;
  return out;
}

Sight sight_of(const DrawList& list, const PictureTriangles& t, uint32_t first_index, uint32_t end_index,
               const Transform2D& view) {
  Sight sight = Sight::Blank;
  std::optional<Hiders> hiders;
  for (size_t i = 0; i < t.triangles.size(); ++i) {
    const PictureTriangles::Triangle& tri = t.triangles[i];
    if (tri.first < first_index || tri.first >= end_index) continue;
    if (!tri.bounded) return Sight::Seen;
    if (paints_nothing(list, t, i)) continue;
    const std::optional<Pixels> touched = pixels_touched(t, i, view);
    if (!touched) continue;
    if (!hiders) hiders = hiders_of(t, nullptr, view);
    if (!painted_over(*hiders, i, *touched)) return Sight::Seen;
    sight = Sight::Hidden;
  }
  return sight;
}

}  // namespace tv::gfx

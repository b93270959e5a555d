/*
 * Draws pictures in code with Cairo: plain shapes, gradients and strokes at the base, and scenery
 * such as roofs, trees, water and people built from them. Callers give coordinates, radii and line
 * widths in a logical width by height space, which the constructor scales onto an ARGB pixel
 * surface. One Cairo context is shared by every call, so a shape builds its path, sets a source
 * and then uses the path up, and later calls paint over earlier ones. Irregular detail comes from
 * a hash of seed and index, so the same arguments give the same picture. At the end image() copies
 * the pixels out with straight alpha.
 */
#include "ui/components/kit/StandInPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace tv::ui {
namespace {

constexpr float PI = 3.14159265f;

// Moves each channel the fraction f of the way to black, and lighter() does the same towards
// white; alpha is kept. With f = 0.2 a channel of 0.5 becomes 0.4 here and 0.6 there.
gfx::Color darker(gfx::Color c, float f) { return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a}; }
gfx::Color lighter(gfx::Color c, float f) {
  return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}

void stop(cairo_pattern_t* p, double at, gfx::Color c) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

}  // namespace

// ============================================================================
// Set-up
// ============================================================================

StandInPainter::StandInPainter(float width, float height, float density)
    : w_(std::max(1.f, width)), h_(std::max(1.f, height)) {
  // The clamp bounds the surface: a width of 100 at density 5 gives 200 pixels, not 500. Together
  // with the minimum of one pixel below, tiny sizes still get a surface.
  const float d = std::clamp(density, 0.1f, 2.f);
  const int pw = std::max(1, int(std::lround(w_ * d)));
  const int ph = std::max(1, int(std::lround(h_ * d)));
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cr_ = cairo_create(surface_);
  // The scale comes from the rounded pixel count, not from d, so the logical area fills the
  // surface exactly. A width of 33 at density 0.5 gives 17 pixels and a scale of 17/33, about
  // 0.515.
  cairo_scale(cr_, double(pw) / w_, double(ph) / h_);
  // Caps and joins are set once for the life of the context. Strokes below rely on them for their
  // rounded ends.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

StandInPainter::~StandInPainter() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Stateless hash giving a value from 0 to 1, both ends included. The arithmetic is unsigned so
// that overflow wraps in a defined way. Callers that need several unrelated values for one object
// use different index ranges, such as i + 100 and i + 200; changing an offset changes the picture.
float StandInPainter::noise(int seed, int i) {
  uint32_t n = uint32_t(seed) * 374761393u + uint32_t(i) * 668265263u + 0x9E3779B9u;
  n = (n ^ (n >> 13)) * 1274126177u;
  n ^= n >> 16;
  return float(n & 0xFFFF) / 65535.f;
}

void StandInPainter::set_color(Color c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

// Only adds to the current path; the caller must fill, stroke or clip it. The curve passes through
// every point given.
void StandInPainter::smooth_path(const std::vector<Vec2>& p, bool closed) {
  // Catmull-Rom through the points, as cubic Bezier segments.
  const size_t n = p.size();
  if (n == 0) return;
  cairo_move_to(cr_, p[0].x, p[0].y);
  // Two points make a straight line and a single point only a move, as there are too few
  // neighbours to bend a curve.
  if (n < 3) {
    for (size_t i = 1; i < n; ++i) cairo_line_to(cr_, p[i].x, p[i].y);
    if (closed) cairo_close_path(cr_);
    return;
  }
  auto pt = [&](long i) -> Vec2 {
    // The remainder of a negative number is negative in C++, hence the second step: with n = 4,
    // index -1 gives -1, then 3, the last point.
    if (closed) return p[size_t((i % long(n) + long(n)) % long(n))];
    // An open curve has no neighbour beyond its ends, so the end point stands in for it: index -1
    // reads p[0].
    return p[size_t(std::clamp(i, 0L, long(n) - 1))];
  };
  // A closed curve has one segment more, from the last point back to the first.
  const long segments = closed ? long(n) : long(n) - 1;
  for (long i = 0; i < segments; ++i) {
    const Vec2 p0 = pt(i - 1), p1 = pt(i), p2 = pt(i + 1), p3 = pt(i + 2);
    // Each control point lies a sixth of the distance between the neighbours away from its end,
    // which makes adjoining segments share a tangent. For (0,0), (6,0), (12,6), (18,6) the middle
    // segment gets c1 = (8,1) and c2 = (10,5).
    const Vec2 c1{p1.x + (p2.x - p0.x) / 6.f, p1.y + (p2.y - p0.y) / 6.f};
    const Vec2 c2{p2.x - (p3.x - p1.x) / 6.f, p2.y - (p3.y - p1.y) / 6.f};
    cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, p2.x, p2.y);
  }
  if (closed) cairo_close_path(cr_);
}

// ============================================================================
// Shapes
// ============================================================================

void StandInPainter::fill(Color c) {
  set_color(c);
  // Paints everything inside the current clip, so between a clip call and unclip() it colours only
  // the clipped area.
  cairo_paint(cr_);
}

void StandInPainter::rect(const Rect2& r, Color c) {
  set_color(c);
  cairo_rectangle(cr_, r.pos.x, r.pos.y, r.size.x, r.size.y);
  cairo_fill(cr_);
}

void StandInPainter::rounded_rect(const Rect2& r, float radius, Color fill, Color border,
                                  float border_width) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  // Half the shorter side is the limit, otherwise the corner arcs would overlap. A 40 by 10 box
  // with radius 8 gets 5 and so has fully round ends.
  const float rad = std::clamp(radius, 0.f, std::min(w, h) / 2);
  // cairo_arc draws a line from any current point to its start, so the path has to begin empty.
  // The same joining draws the straight sides between the four corner arcs.
  cairo_new_path(cr_);
  cairo_arc(cr_, x + w - rad, y + rad, rad, -PI / 2, 0);
  cairo_arc(cr_, x + w - rad, y + h - rad, rad, 0, PI / 2);
  cairo_arc(cr_, x + rad, y + h - rad, rad, PI / 2, PI);
  cairo_arc(cr_, x + rad, y + rad, rad, PI, 3 * PI / 2);
  cairo_close_path(cr_);
  set_color(fill);
  if (border_width > 0 && border.a > 0) {
    // Keeps the path for the border stroke. The border is centred on the edge, so half its width
    // lies outside r.
    cairo_fill_preserve(cr_);
    set_color(border);
    cairo_set_line_width(cr_, border_width);
    cairo_stroke(cr_);
  } else {
    cairo_fill(cr_);
  }
}

void StandInPainter::circle(Vec2 c, float radius, Color col) { ellipse(c, {radius, radius}, col); }

void StandInPainter::ellipse(Vec2 c, Vec2 radii, Color col) {
  // A zero scale would put the Cairo context into an error state and stop all later drawing, so
  // empty radii leave early.
  if (radii.x <= 0 || radii.y <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, c.x, c.y);
  cairo_scale(cr_, radii.x, radii.y);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * PI);
  // The path keeps the stretched shape after the restore, because Cairo transforms points as they
  // are added and the path is not part of the saved state.
  cairo_restore(cr_);
  set_color(col);
  cairo_fill(cr_);
}

// The stroke is centred on the radius: radius 10 with width 4 covers 8 to 12.
void StandInPainter::ring(Vec2 c, float radius, float width, Color col) {
  cairo_new_path(cr_);
  cairo_arc(cr_, c.x, c.y, radius, 0, 2 * PI);
  set_color(col);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void StandInPainter::polygon(const std::vector<Vec2>& pts, Color c) {
  if (pts.size() < 3) return;
  cairo_move_to(cr_, pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x, pts[i].y);
  cairo_close_path(cr_);
  set_color(c);
  cairo_fill(cr_);
}

void StandInPainter::blob(const std::vector<Vec2>& pts, Color c) {
  if (pts.size() < 3) return;
  smooth_path(pts, true);
  set_color(c);
  cairo_fill(cr_);
}

// Colours run from lit at light_at to dark at the distance reach, and stay dark beyond it because
// Cairo extends the end colours of a gradient. The light may lie off centre or outside the shape.
void StandInPainter::shaded_blob(const std::vector<Vec2>& pts, Color lit, Color dark, Vec2 light_at,
                                 float reach) {
  if (pts.size() < 3) return;
  smooth_path(pts, true);
  cairo_pattern_t* g =
      cairo_pattern_create_radial(light_at.x, light_at.y, 0, light_at.x, light_at.y, std::max(1.f, reach));
  stop(g, 0, lit);
  stop(g, 1, dark);
  cairo_set_source(cr_, g);
  cairo_fill(cr_);
  // The context holds its own reference to its source, so this only gives up ours.
  cairo_pattern_destroy(g);
}

void StandInPainter::shaded_ellipse(Vec2 c, Vec2 radii, Color lit, Color dark, Vec2 light_at, float reach) {
  if (radii.x <= 0 || radii.y <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, c.x, c.y);
  cairo_scale(cr_, radii.x, radii.y);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr_);
  // Made after the restore so that light_at and reach are in picture units, not in the stretched
  // unit circle.
  cairo_pattern_t* g =
      cairo_pattern_create_radial(light_at.x, light_at.y, 0, light_at.x, light_at.y, std::max(1.f, reach));
  stop(g, 0, lit);
  stop(g, 1, dark);
  cairo_set_source(cr_, g);
  cairo_fill(cr_);
  cairo_pattern_destroy(g);
}

void StandInPainter::outline_blob(const std::vector<Vec2>& pts, Color c, float width) {
  if (pts.size() < 3) return;
  smooth_path(pts, true);
  set_color(c);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void StandInPainter::outline_polygon(const std::vector<Vec2>& pts, Color c, float width) {
  if (pts.size() < 2) return;
  cairo_move_to(cr_, pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x, pts[i].y);
  cairo_close_path(cr_);
  set_color(c);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void StandInPainter::outline_ellipse(Vec2 c, Vec2 radii, Color col, float width) {
  if (radii.x <= 0 || radii.y <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, c.x, c.y);
  cairo_scale(cr_, radii.x, radii.y);
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * PI);
  // Restoring before the stroke keeps the pen round; under the stretched scale the line would be
  // thicker along one axis.
  cairo_restore(cr_);
  set_color(col);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

// Angles are in radians and run from a0 up to a1, clockwise on screen because y points down. If a1
// is smaller, Cairo adds full turns until it is not.
void StandInPainter::arc(Vec2 c, float radius, float a0, float a1, Color col, float width) {
  if (radius <= 0) return;
  cairo_new_path(cr_);
  cairo_arc(cr_, c.x, c.y, radius, a0, a1);
  set_color(col);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

// ============================================================================
// Clips and turns
// ============================================================================

void StandInPainter::clip_blob(const std::vector<Vec2>& pts) {
  // Saved before the point check so that every call can be paired with one unclip(), even when
  // there are too few points and no clip is set.
  cairo_save(cr_);
  if (pts.size() < 3) return;
  smooth_path(pts, true);
  cairo_clip(cr_);
}

void StandInPainter::clip_rect(const Rect2& r) {
  cairo_save(cr_);
  cairo_rectangle(cr_, r.pos.x, r.pos.y, r.size.x, r.size.y);
  cairo_clip(cr_);
}

// Ends the latest clip only; nested clips intersect and are undone in reverse order. A call
// without a matching clip puts the Cairo context into an error state.
void StandInPainter::unclip() { cairo_restore(cr_); }

// Moves the centre to the origin, rotates and moves back, so the centre stays put while draw()
// works in its usual coordinates. Positive angles turn clockwise on screen. Clips opened inside
// draw() must be closed there too, or the restore here would end the clip instead of the turn.
void StandInPainter::turned(Vec2 centre, float radians, const std::function<void()>& draw) {
  cairo_save(cr_);
  cairo_translate(cr_, centre.x, centre.y);
  cairo_rotate(cr_, radians);
  cairo_translate(cr_, -centre.x, -centre.y);
  draw();
  cairo_restore(cr_);
}

// ============================================================================
// Gradients and glows
// ============================================================================

void StandInPainter::vertical_gradient(const Rect2& r, Color top, Color bottom) {
  polygon_gradient({r.pos, {r.pos.x + r.size.x, r.pos.y}, r.pos + r.size, {r.pos.x, r.pos.y + r.size.y}},
                   r.pos.y, top, r.pos.y + r.size.y, bottom);
}

// y0 and y1 place the gradient independently of the shape: points above y0 get the plain top
// colour and points below y1 the plain bottom colour.
void StandInPainter::polygon_gradient(const std::vector<Vec2>& pts, float y0, Color top, float y1,
                                      Color bottom) {
  if (pts.size() < 3) return;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  stop(g, 0, top);
  stop(g, 1, bottom);
  cairo_move_to(cr_, pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x, pts[i].y);
  cairo_close_path(cr_);
  cairo_set_source(cr_, g);
  cairo_fill(cr_);
  cairo_pattern_destroy(g);
}

void StandInPainter::glow(Vec2 c, float radius, Color col) {
  if (radius <= 0) return;
  cairo_pattern_t* g = cairo_pattern_create_radial(c.x, c.y, 0, c.x, c.y, radius);
  stop(g, 0, col);
  // At 45% of the radius 45% of the alpha is left, where a straight fade would leave 55%, so the
  // glow gathers at its centre. The last stop reaches zero and leaves no visible rim.
  stop(g, 0.45, col.with_alpha(col.a * 0.45f));
  stop(g, 1, col.with_alpha(0));
  cairo_arc(cr_, c.x, c.y, radius, 0, 2 * PI);
  cairo_set_source(cr_, g);
  cairo_fill(cr_);
  cairo_pattern_destroy(g);
}

void StandInPainter::ground_shadow(Vec2 c, float half_width) {
  ellipse(c, {half_width, half_width * 0.18f}, Color{0.05f, 0.03f, 0.02f, 0.35f});
}

// ============================================================================
// Strokes
// ============================================================================

void StandInPainter::line(Vec2 a, Vec2 b, Color c, float width) {
  cairo_move_to(cr_, a.x, a.y);
  cairo_line_to(cr_, b.x, b.y);
  set_color(c);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void StandInPainter::dashed_line(Vec2 a, Vec2 b, Color c, float width, float dash) {
  // Round caps lengthen each dash by the line width and shorten the gap as much: dash 10 with
  // width 4 shows marks of 14 and gaps of 4. The dash must be above zero, since Cairo rejects a
  // pattern of zeros.
  const double d[2] = {dash, dash * 0.8};
  cairo_set_dash(cr_, d, 2, 0);
  line(a, b, c, width);
  // The dash pattern belongs to the shared context and would otherwise carry over to later
  // strokes.
  cairo_set_dash(cr_, nullptr, 0, 0);
}

void StandInPainter::curve(const std::vector<Vec2>& pts, Color c, float width) {
  if (pts.size() < 2) return;
  smooth_path(pts, false);
  set_color(c);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

// Fills an outline rather than stroking a line, since a Cairo stroke has one width throughout. The
// points are joined by straight pieces, so bends come from the points themselves.
void StandInPainter::brush_stroke(const std::vector<Vec2>& pts, float width, Color c) {
  if (pts.size() < 2) return;
  // Sample the centre line densely, then offset both sides by a width that swells and tapers.
  std::vector<Vec2> centre;
  const int per = 8;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    for (int k = 0; k < per; ++k) {
      const float t = float(k) / per;
      centre.push_back(pts[i] + (pts[i + 1] - pts[i]) * t);
    }
  // The loop leaves out the end of each segment, so the last point is added here. Three points
  // give 2 * 8 + 1 = 17 samples.
  centre.push_back(pts.back());
  const size_t n = centre.size();
  std::vector<Vec2> left, right;
  for (size_t i = 0; i < n; ++i) {
    // The direction is taken across both neighbours, which evens out corners; the first and last
    // samples use their one neighbour.
    const Vec2 a = centre[i == 0 ? 0 : i - 1], b = centre[i + 1 < n ? i + 1 : n - 1];
    Vec2 dir = b - a;
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // Coinciding neighbours leave the direction at zero, so the outline narrows to the centre line
    // there instead of dividing by zero.
    if (len > 0) dir = dir / len;
    const Vec2 normal{-dir.y, dir.x};
    // At least two points give at least nine samples, so the divisor is never zero.
    const float t = float(i) / float(n - 1);
    // A quick press at the start, a long lift at the end.
    const float shape = std::pow(std::sin(PI * std::clamp(t * 0.92f + 0.04f, 0.f, 1.f)), 0.55f);
    // At the middle the stroke has its full width. The 0.04 margin in the sine keeps the ends from
    // closing to a point: about 0.37 of the width at the start and 0.27 at the end.
    const float half = width * 0.5f * shape * (0.85f + 0.3f * (1 - t));
    left.push_back(centre[i] + normal * half);
    right.push_back(centre[i] - normal * half);
  }
  std::vector<Vec2> outline = left;
  // The right side is added backwards so the outline goes out along one edge and returns along the
  // other; in forward order it would cross itself.
  outline.insert(outline.end(), right.rbegin(), right.rend());
  polygon(outline, c);
}

// ============================================================================
// Scenery
// ============================================================================

void StandInPainter::ink_hill(float x0, float x1, float base, float peak, int seed, Color ink) {
  std::vector<Vec2> ridge;
  const int steps = 9;
  for (int i = 0; i <= steps; ++i) {
    const float t = float(i) / steps;
    const float n = noise(seed, i);
    // Higher in the middle, ragged by the seed.
    const float rise = peak * (0.35f + 0.65f * std::sin(PI * t)) * (0.55f + 0.45f * n);
    ridge.push_back({x0 + (x1 - x0) * t, base - rise});
  }
  // Without this the ends would stand at least 0.19 of the peak above the base, as a cliff.
  ridge.front().y = base;
  ridge.back().y = base;
  smooth_path(ridge, false);
  // The body reaches slightly below the base line, where the ink has faded to 15% of its alpha.
  cairo_line_to(cr_, x1, base + peak * 0.05f);
  cairo_line_to(cr_, x0, base + peak * 0.05f);
  cairo_close_path(cr_);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, base - peak, 0, base);
  stop(g, 0, ink);
  stop(g, 0.55, ink.with_alpha(ink.a * 0.75f));
  stop(g, 1, ink.with_alpha(ink.a * 0.15f));
  cairo_set_source(cr_, g);
  cairo_fill(cr_);
  cairo_pattern_destroy(g);
  // The brush's dark edge along the ridge.
  curve(ridge, darker(ink, 0.25f).with_alpha(std::min(1.f, ink.a * 1.1f)), std::max(1.5f, peak * 0.025f));
}

void StandInPainter::roof(const Rect2& e, Color tiles, Color ridge_c) {
  // The box spans eave to ridge, but the turned-up corners reach 4% of the width past it on either
  // side. The ridge itself covers only the middle 60%.
  const float x = e.pos.x, y = e.pos.y, w = e.size.x, h = e.size.y;
  const float eave = y + h;      // bottom line
  const float top = y;           // the ridge
  const float lift = h * 0.35f;  // corners turn up
  cairo_move_to(cr_, x - w * 0.04f, eave - lift);
  cairo_curve_to(cr_, x + w * 0.12f, eave + h * 0.05f, x + w * 0.88f, eave + h * 0.05f, x + w * 1.04f,
                 eave - lift);
  cairo_curve_to(cr_, x + w * 0.9f, eave - h * 0.4f, x + w * 0.86f, top + h * 0.1f, x + w * 0.8f, top);
  cairo_line_to(cr_, x + w * 0.2f, top);
  cairo_curve_to(cr_, x + w * 0.14f, top + h * 0.1f, x + w * 0.1f, eave - h * 0.4f, x - w * 0.04f,
                 eave - lift);
  cairo_close_path(cr_);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, eave);
  stop(g, 0, darker(tiles, 0.2f));
  stop(g, 1, tiles);
  cairo_set_source(cr_, g);
  cairo_fill(cr_);
  cairo_pattern_destroy(g);
  // Rows of tiles running down the slope.
  const int rows = std::max(6, int(w / std::max(8.f, h * 0.28f)));
  // Starts at 1 because the slopes already bound the first and last row. A roof 200 wide and 50
  // high has 14 rows and so 13 lines, which fan out from the narrow ridge to the wide eave.
  for (int i = 1; i < rows; ++i) {
    const float t = float(i) / rows;
    const float tx = x + w * (0.2f + 0.6f * t);
    const float bx = x + w * (0.02f + 0.96f * t);
    line({tx, top + h * 0.08f}, {bx, eave - h * 0.08f}, darker(tiles, 0.35f).with_alpha(0.7f),
         std::max(1.f, w * 0.006f));
  }
  // The eave's edge and the ridge beam.
  cairo_move_to(cr_, x - w * 0.04f, eave - lift);
  cairo_curve_to(cr_, x + w * 0.12f, eave + h * 0.05f, x + w * 0.88f, eave + h * 0.05f, x + w * 1.04f,
                 eave - lift);
  set_color(darker(tiles, 0.45f));
  cairo_set_line_width(cr_, std::max(2.f, h * 0.08f));
  cairo_stroke(cr_);
  line({x + w * 0.17f, top}, {x + w * 0.83f, top}, ridge_c, std::max(3.f, h * 0.14f));
  circle({x + w * 0.17f, top}, std::max(2.f, h * 0.1f), ridge_c);
  circle({x + w * 0.83f, top}, std::max(2.f, h * 0.1f), ridge_c);
}

void StandInPainter::wall(const Rect2& r, Color c, int seed) {
  vertical_gradient(r, lighter(c, 0.06f), darker(c, 0.12f));
  rect({r.pos.x, r.pos.y + r.size.y * 0.86f, r.size.x, r.size.y * 0.14f}, darker(c, 0.3f));
  // Three short cracks, placed by the seed. A crack starts at most 70% down and is 16% long, so it
  // ends no lower than 86%, where the dark foot of the wall begins.
  for (int i = 0; i < 3; ++i) {
    const float fx = 0.15f + 0.7f * noise(seed, i * 3);
    const float fy = 0.2f + 0.5f * noise(seed, i * 3 + 1);
    const Vec2 a{r.pos.x + r.size.x * fx, r.pos.y + r.size.y * fy};
    curve({a, a + Vec2{r.size.x * 0.03f, r.size.y * 0.08f}, a + Vec2{-r.size.x * 0.01f, r.size.y * 0.16f}},
          darker(c, 0.4f).with_alpha(0.6f), std::max(1.f, r.size.x * 0.004f));
  }
}

void StandInPainter::sign_board(const Rect2& r, Color board, Color frame) {
  // Two cords from above, the board with a raised frame.
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  // The cords start a quarter of the board's height above r, so the caller has to leave room
  // there.
  line({x + w * 0.2f, y - h * 0.25f}, {x + w * 0.2f, y}, darker(frame, 0.3f), std::max(2.f, h * 0.05f));
  line({x + w * 0.8f, y - h * 0.25f}, {x + w * 0.8f, y}, darker(frame, 0.3f), std::max(2.f, h * 0.05f));
  // The order matters: shadow, then the frame over all of r, then the board inside it, so that the
  // frame remains only as a rim.
  rounded_rect({x + h * 0.06f, y + h * 0.1f, w, h}, h * 0.08f, Color{0, 0, 0, 0.3f});
  rounded_rect(r, h * 0.08f, frame);
  const float inset = std::max(3.f, h * 0.1f);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  stop(g, 0, lighter(board, 0.12f));
  stop(g, 1, darker(board, 0.12f));
  cairo_rectangle(cr_, x + inset, y + inset, w - 2 * inset, h - 2 * inset);
  cairo_set_source(cr_, g);
  cairo_fill(cr_);
  cairo_pattern_destroy(g);
}

void StandInPainter::tree(Vec2 base, float height, Tree kind, int seed, Color ink) {
  const float h = height;
  const Color trunk = darker(ink, 0.2f);
  // The tip sways by at most 6% of the height to either side. A pine's trunk runs almost to the
  // full height, as its tiers hang along it; the other kinds stop at 62%.
  const Vec2 top{base.x + h * (noise(seed, 1) - 0.5f) * 0.12f,
                 base.y - h * (kind == Tree::Pine ? 0.95f : 0.62f)};
  brush_stroke({base, Vec2{base.x + h * 0.03f, base.y - h * 0.3f}, top}, h * 0.09f, trunk);
  switch (kind) {
    case Tree::Pine: {
      // Four tiers from the bottom up, each overlapping the one below. Before the seed varies
      // them, the lowest sits at 35% of the height with a half width of 0.3, the highest at 86%
      // with 0.12.
      for (int i = 0; i < 4; ++i) {
        const float t = float(i) / 4.f;
        const float cy = base.y - h * (0.35f + 0.17f * float(i));
        const float half = h * (0.3f - 0.06f * float(i)) * (0.85f + 0.3f * noise(seed, i + 5));
        blob({{base.x - half, cy + h * 0.05f},
              {base.x, cy - h * (0.18f - 0.02f * t)},
              {base.x + half, cy + h * 0.05f},
              {base.x, cy + h * 0.09f}},
             ink.with_alpha(ink.a * (0.8f + 0.2f * t)));
      }
      break;
    }
    case Tree::Leafy: {
      for (int i = 0; i < 6; ++i) {
        // The angle lies between 1.1 and 1.9 pi, where the sine is negative, which is upwards on
        // screen. The clumps thus fan out over the trunk's tip, and the added 0.08 lowers them to
        // cover it.
        const float a = PI * (0.1f + 0.8f * noise(seed, i + 10)) + PI;
        const float d = h * (0.12f + 0.14f * noise(seed, i + 20));
        const Vec2 c{top.x + std::cos(a) * d, top.y + std::sin(a) * d * 0.6f + h * 0.08f};
        circle(c, h * (0.14f + 0.08f * noise(seed, i + 30)),
               (i % 2 == 0 ? ink : lighter(ink, 0.12f)).with_alpha(ink.a * 0.9f));
      }
      break;
    }
    case Tree::Bare: {
      for (int i = 0; i < 5; ++i) {
        // Branches leave the straight line from base to tip between 35% and 85% of the way up, on
        // alternate sides.
        const float t = 0.35f + 0.5f * noise(seed, i + 40);
        const Vec2 from{base.x + (top.x - base.x) * t, base.y + (top.y - base.y) * t};
        const float side = (i % 2 == 0 ? -1.f : 1.f);
        const Vec2 to{from.x + side * h * (0.18f + 0.15f * noise(seed, i + 50)),
                      from.y - h * (0.12f + 0.12f * noise(seed, i + 60))};
        brush_stroke({from, from + (to - from) * 0.6f + Vec2{0, -h * 0.03f}, to}, h * 0.035f, trunk);
      }
      break;
    }
  }
}

void StandInPainter::grass(const Rect2& r, int tufts, int seed, Color c) {
  for (int i = 0; i < tufts; ++i) {
    const Vec2 root{r.pos.x + r.size.x * noise(seed, i * 2), r.pos.y + r.size.y * noise(seed, i * 2 + 1)};
    const float h = r.size.y * 0.08f + unit() * 0.02f * (0.5f + noise(seed, i + 900));
    const Color blade = c.with_alpha(c.a * (0.55f + 0.45f * noise(seed, i + 700)));
    // Three blades from one root: the middle one has full height, the outer two 80%. The tips lie
    // at -0.25, 0.1 and 0.45 of the height sideways, so the tuft leans right.
    for (int k = -1; k <= 1; ++k) {
      const Vec2 tip{root.x + float(k) * h * 0.35f + h * 0.1f,
                     root.y - h * (1.f - 0.2f * std::abs(float(k)))};
      brush_stroke({root, Vec2{(root.x + tip.x) / 2, (root.y + tip.y) / 2 + h * 0.05f}, tip}, h * 0.12f,
                   blade);
    }
  }
}

void StandInPainter::water(const std::vector<Vec2>& shape, Color deep, Color light, int seed) {
  if (shape.size() < 3) return;
  // The bounds come from the given points and set the gradient and the placing of the glints.
  // Where the smoothed edge bulges past them, the end colours continue.
  float y0 = shape[0].y, y1 = shape[0].y, x0 = shape[0].x, x1 = shape[0].x;
  for (const Vec2& p : shape) {
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
  }
  smooth_path(shape, true);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  stop(g, 0, light);
  stop(g, 1, deep);
  cairo_set_source(cr_, g);
  // Keeps the path so that the same outline can serve as the clip. Glints are placed by the
  // bounding box and can run past the shore, so the clip cuts them off.
  cairo_fill_preserve(cr_);
  cairo_pattern_destroy(g);
  cairo_save(cr_);
  cairo_clip(cr_);
  for (int i = 0; i < 7; ++i) {
    const float fy = y0 + (y1 - y0) * (0.15f + 0.75f * noise(seed, i));
    const float fx = x0 + (x1 - x0) * (0.05f + 0.7f * noise(seed, i + 100));
    const float len = (x1 - x0) * (0.12f + 0.15f * noise(seed, i + 200));
    line({fx, fy}, {fx + len, fy}, lighter(light, 0.4f).with_alpha(0.55f), std::max(1.5f, (y1 - y0) * 0.02f));
  }
  cairo_restore(cr_);
  cairo_new_path(cr_);
}

void StandInPainter::river(const std::vector<Vec2>& path, float width, Color deep, Color light) {
  if (path.size() < 2) return;
  // The path is rebuilt for each of the three strokes, as stroking uses it up. A width of 20 gives
  // a dark bank of 25, the water at 20 and a light streak of 6 in dashes of 30.
  smooth_path(path, false);
  set_color(darker(deep, 0.2f).with_alpha(deep.a * 0.6f));
  cairo_set_line_width(cr_, width * 1.25f);
  cairo_stroke(cr_);
  smooth_path(path, false);
  set_color(deep);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
  smooth_path(path, false);
  set_color(light.with_alpha(light.a * 0.7f));
  cairo_set_line_width(cr_, width * 0.3f);
  const double d[2] = {width * 1.5, width * 1.2};
  cairo_set_dash(cr_, d, 2, 0);
  cairo_stroke(cr_);
  cairo_set_dash(cr_, nullptr, 0, 0);
}

void StandInPainter::flame(Vec2 base, float w, float h) {
  glow({base.x, base.y - h * 0.4f}, std::max(w, h) * 1.2f, Color{1.f, 0.55f, 0.15f, 0.45f});
  const struct {
    float scale;
    Color c;
  } layers[] = {{1.f, Color::hex(0xB8321C)}, {0.72f, Color::hex(0xE8741E)}, {0.45f, Color::hex(0xF7C84A)}};
  // The layers share their foot at base and are painted largest first. A flame 60 high has tongues
  // of 60, 43.2 and 27.
  for (const auto& l : layers) {
    const float fw = w * l.scale * 0.5f, fh = h * l.scale;
    cairo_move_to(cr_, base.x, base.y);
    cairo_curve_to(cr_, base.x - fw * 1.6f, base.y - fh * 0.2f, base.x - fw * 0.4f, base.y - fh * 0.7f,
                   base.x, base.y - fh);
    cairo_curve_to(cr_, base.x + fw * 0.5f, base.y - fh * 0.65f, base.x + fw * 1.6f, base.y - fh * 0.25f,
                   base.x, base.y);
    cairo_close_path(cr_);
    set_color(l.c);
    cairo_fill(cr_);
  }
}

void StandInPainter::figure(Vec2 head, float h, Color robe, bool seated) {
  // The head's centre is the anchor, not the feet. A standing figure's hem lies 0.89 of h below
  // it, a seated one's 0.59; with the head radius on top a standing figure is 0.98 of h tall.
  const float r = h * 0.09f;
  const Vec2 neck{head.x, head.y + r};
  const float body = seated ? h * 0.5f : h * 0.8f;
  // The robe: wide at the hem, the sleeves folded in front.
  blob({{neck.x - r * 0.9f, neck.y},
        {neck.x + r * 0.9f, neck.y},
        {neck.x + r * (seated ? 2.6f : 1.9f), neck.y + body},
        {neck.x - r * (seated ? 1.8f : 1.9f), neck.y + body}},
       robe);
  brush_stroke({{neck.x, neck.y + body * 0.3f}, {neck.x + r * 1.6f, neck.y + body * 0.45f}}, r * 0.9f,
               darker(robe, 0.25f));
  circle(head, r, Color::hex(0xC9A27A));
  // Hair tied in a knot, a straw hat brim when standing out of doors.
  circle({head.x - r * 0.2f, head.y - r * 0.75f}, r * 0.45f, Color::hex(0x1A140F));
  ellipse({head.x, head.y - r * 0.35f}, {r * 1.05f, r * 0.55f}, Color::hex(0x1A140F));
}

void StandInPainter::stones(const Rect2& r, int count, int seed, Color c) {
  for (int i = 0; i < count; ++i) {
    const Vec2 at{r.pos.x + r.size.x * noise(seed, i * 2), r.pos.y + r.size.y * noise(seed, i * 2 + 1)};
    // The size follows unit(), not r, and only the anchor point is kept within r, so a stone can
    // stick out past its edge.
    const float s = unit() * (0.015f + 0.025f * noise(seed, i + 300));
    const Color col = (i % 3 == 0 ? darker(c, 0.15f) : i % 3 == 1 ? c : lighter(c, 0.1f));
    blob({{at.x - s, at.y},
          {at.x - s * 0.4f, at.y - s * 0.8f},
          {at.x + s * 0.7f, at.y - s * 0.6f},
          {at.x + s, at.y + s * 0.1f},
          {at.x, at.y + s * 0.4f}},
         col);
  }
}

void StandInPainter::night_sky(int seed) {
  // Stars keep to the upper 45% of the picture. No background is painted here, so the sky has to
  // be drawn first.
  for (int i = 0; i < 40; ++i) {
    const Vec2 p{w_ * noise(seed, i * 2), h_ * 0.45f * noise(seed, i * 2 + 1)};
    circle(p, unit() * (0.002f + 0.003f * noise(seed, i + 500)),
           Color{0.95f, 0.9f, 0.75f, 0.5f + 0.4f * noise(seed, i)});
  }
  const Vec2 m = at(0.78f, 0.12f);
  const float r = unit() * 0.06f;
  glow(m, r * 3.f, Color{0.9f, 0.85f, 0.65f, 0.25f});
  circle(m, r, Color::hex(0xE9DDB5));
  // The crescent is made by covering part of the moon with a disc of a fixed dark colour, so it
  // blends in only where the sky behind is close to that colour.
  circle({m.x + r * 0.45f, m.y - r * 0.2f}, r * 0.9f, Color::hex(0x14182A));
}

// ============================================================================
// Output
// ============================================================================

gfx::Image StandInPainter::image() const {
  // Cairo may hold back drawing, so it has to be flushed before the pixels are read directly.
  cairo_surface_flush(surface_);
  const int w = cairo_image_surface_get_width(surface_);
  const int h = cairo_image_surface_get_height(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  gfx::Image out(w, h);
  for (int y = 0; y < h; ++y) {
    // Rows are found by the stride in bytes, which may be more than four times the width.
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < w; ++x) {
      // Cairo keeps premultiplied ARGB in native words.
      const uint32_t v = row[x];
      const int a = int(v >> 24);
      auto un = [a](uint32_t c) -> uint8_t {
        // Undoes the premultiplication, rounding to nearest: a channel of 64 at alpha 128 gives
        // (16320 + 64) / 128 = 128. Alpha zero has no colour to recover and would divide by zero,
        // and the minimum keeps the result within a byte.
        return a == 0 ? 0 : uint8_t(std::min(255u, (c * 255u + a / 2) / uint32_t(a)));
      };
      out.set_pixel(x, y, {un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF), uint8_t(a)});
    }
  }
  return out;
}

}  // namespace tv::ui

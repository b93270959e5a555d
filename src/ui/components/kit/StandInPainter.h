#pragma once
// StandInPainter: the one drawing helper behind every picture the game paints
// itself where no art is packaged. It paints on the CPU (cairo) into a picture
// of a given design size, at a lower pixel density (the pictures are soft
// washes, scaled up by the renderer), and hands the result over as an image.
//
// The vocabulary is the ink-and-parchment look of the style tokens: shapes,
// paths and smooth curves, gradients and glows, tapered brush strokes, an
// ink-wash hill, a curved roof, a hanging sign board, trees, grass, water,
// fire and a seated figure. Coordinates are design pixels of the picture;
// `at(fx, fy)` turns fractions of its size into them.
//
// Invariants:
//  - Drawing is deterministic: the same calls (and seeds) give the same pixels
//    on every run; nothing reads the game's rolls or the clock.
//  - A painter draws only into its own picture; image() may be taken at any
//    time and leaves the painter usable.
//
// Sections: set-up · shapes · clips and turns · gradients and glows · strokes ·
// scenery · output.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/gfx/Image.h"
#include "engine/gfx/Types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tv::ui {

class StandInPainter {
 public:
  using Vec2 = gfx::Vec2;
  using Color = gfx::Color;
  using Rect2 = gfx::Rect2;

  /// A picture of `width` x `height` design pixels, painted at `density` pixels per design pixel.
  StandInPainter(float width, float height, float density = 0.5f);
  ~StandInPainter();
  StandInPainter(const StandInPainter&) = delete;
  StandInPainter& operator=(const StandInPainter&) = delete;

  // --- set-up ---------------------------------------------------------------
  float width() const { return w_; }
  float height() const { return h_; }
  /// The point at fractions (fx, fy) of the picture.
  Vec2 at(float fx, float fy) const { return {w_ * fx, h_ * fy}; }
  /// The rectangle at fractions of the picture.
  Rect2 area(float fx, float fy, float fw, float fh) const { return {w_ * fx, h_ * fy, w_ * fw, h_ * fh}; }
  /// The smaller side: a unit for sizes that must not stretch with the aspect.
  float unit() const { return w_ < h_ ? w_ : h_; }
  /// A repeatable number in 0..1 for (`seed`, `i`).
  static float noise(int seed, int i);

  // --- shapes ---------------------------------------------------------------
  void fill(Color c);
  void rect(const Rect2& r, Color c);
  void rounded_rect(const Rect2& r, float radius, Color fill, Color border = {0, 0, 0, 0},
                    float border_width = 0);
  void circle(Vec2 centre, float radius, Color c);
  void ellipse(Vec2 centre, Vec2 radii, Color c);
  /// A ring of `width` around `centre`.
  void ring(Vec2 centre, float radius, float width, Color c);
  void polygon(const std::vector<Vec2>& points, Color c);
  /// A closed shape through `points` along a smooth curve.
  void blob(const std::vector<Vec2>& points, Color c);
  /// The same shape lit from `light_at`: `lit` there, `dark` at `reach` from it (roundness of a thing).
  void shaded_blob(const std::vector<Vec2>& points, Color lit, Color dark, Vec2 light_at, float reach);
  void shaded_ellipse(Vec2 centre, Vec2 radii, Color lit, Color dark, Vec2 light_at, float reach);
  /// The ink line round a shape: a smooth closed curve, or straight sides.
  void outline_blob(const std::vector<Vec2>& points, Color c, float width);
  void outline_polygon(const std::vector<Vec2>& points, Color c, float width);
  void outline_ellipse(Vec2 centre, Vec2 radii, Color c, float width);
  /// A part of a circle from angle `a0` to `a1` (radians, clockwise from the right).
  void arc(Vec2 centre, float radius, float a0, float a1, Color c, float width);

  // --- clips and turns -------------------------------------------------------
  /// Later drawing stays inside the smooth shape through `points` until unclip().
  void clip_blob(const std::vector<Vec2>& points);
  void clip_rect(const Rect2& r);
  void unclip();
  /// Draws `draw` turned by `radians` about `centre`.
  void turned(Vec2 centre, float radians, const std::function<void()>& draw);

  // --- gradients and glows --------------------------------------------------
  /// `r` shaded from `top` to `bottom`.
  void vertical_gradient(const Rect2& r, Color top, Color bottom);
  /// A polygon shaded from `top` at y0 to `bottom` at y1.
  void polygon_gradient(const std::vector<Vec2>& points, float y0, Color top, float y1, Color bottom);
  /// A soft light: `c` at the centre fading to nothing at `radius`.
  void glow(Vec2 centre, float radius, Color c);
  /// A flat shadow under a thing standing on the ground.
  void ground_shadow(Vec2 centre, float half_width);

  // --- strokes --------------------------------------------------------------
  void line(Vec2 a, Vec2 b, Color c, float width);
  void dashed_line(Vec2 a, Vec2 b, Color c, float width, float dash);
  /// A smooth curve through `points`.
  void curve(const std::vector<Vec2>& points, Color c, float width);
  /// A brush stroke through `points`: thin at both ends, full `width` in the middle.
  void brush_stroke(const std::vector<Vec2>& points, float width, Color c);

  // --- scenery --------------------------------------------------------------
  /// An ink-wash ridge from x0 to x1: peaks up to `peak` above `base`, the ink fading downward.
  void ink_hill(float x0, float x1, float base, float peak, int seed, Color ink);
  /// A roof over `eave` (its bottom edge is the eave line): tiles, a ridge and upturned corners.
  void roof(const Rect2& eave, Color tiles, Color ridge);
  /// A wall with a darker base and a few cracks.
  void wall(const Rect2& r, Color c, int seed);
  /// A hanging sign board (the text is laid over it by the picture's captions).
  void sign_board(const Rect2& r, Color board, Color frame);
  /// A tree standing at `base`: leafy, a pine, or bare branches of a dry year.
  enum class Tree { Leafy, Pine, Bare };
  void tree(Vec2 base, float height, Tree kind, int seed, Color ink);
  /// Tufts of grass over `r`.
  void grass(const Rect2& r, int tufts, int seed, Color c);
  /// Water filling the shape: a sheen and a few ripples.
  void water(const std::vector<Vec2>& shape, Color deep, Color light, int seed);
  /// A winding river ribbon along `path`.
  void river(const std::vector<Vec2>& path, float width, Color deep, Color light);
  /// A flame standing at `base`.
  void flame(Vec2 base, float width, float height);
  /// A seated or standing figure in a robe, seen from the side, its head at `head`.
  void figure(Vec2 head, float height, Color robe, bool seated);
  /// A stack of rough stones or bricks over `r`.
  void stones(const Rect2& r, int count, int seed, Color c);
  /// A crescent moon and a sprinkle of stars in the upper part of the picture.
  void night_sky(int seed);

  // --- output ---------------------------------------------------------------
  /// The picture so far, straight (not premultiplied) RGBA.
  gfx::Image image() const;

 private:
  void set_color(Color c);
  void smooth_path(const std::vector<Vec2>& points, bool closed);

  float w_, h_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace tv::ui

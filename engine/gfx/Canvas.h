#pragma once
// The drawing API controls use in their draw pass. Records into a DrawList;
// never calls GL. Coordinates are local to the current transform; the state
// stacks (transform, modulate, clip) are pushed and popped in pairs by the
// caller (a control pushes its own before drawing itself and its children).
//
// Sections: state stacks · rectangles and boxes · textures · lines and shapes ·
// text.

#include <span>
#include <vector>

#include "engine/gfx/DrawList.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

/// How draw_text decorates glyphs.
struct TextDrawOptions {
  Color color{1, 1, 1, 1};
  float outline_size = 0;  ///< pixels; 0 = none
  Color outline_color{0, 0, 0, 1};
  Color shadow_color{0, 0, 0, 0};  ///< alpha 0 = no shadow
  Vec2 shadow_offset{2, 2};
};

class Canvas {
 public:
  explicit Canvas(DrawList& list);

  DrawList& list() { return list_; }

  // --- state stacks ---------------------------------------------------------
  /// Composes `t` onto the current transform (t applies first).
  void push_transform(const Transform2D& t);
  void push_translate(Vec2 offset) { push_transform(Transform2D::translation(offset)); }
  /// Translate to `pos`, then scale and rotate about `pivot` (local coords).
  void push_transform(Vec2 pos, Vec2 scale, float rotation_radians, Vec2 pivot);
  void pop_transform();
  const Transform2D& transform() const { return transforms_.back(); }

  /// Multiplies the current modulate by `c` (components may exceed 1).
  void push_modulate(Color c);
  void pop_modulate();
  Color modulate() const { return modulates_.back(); }

  /// Intersects the clip with `local_rect` (its bounding box once
  /// transformed; clipping is axis-aligned).
  void push_clip_rect(const Rect2& local_rect);
  void pop_clip_rect();
  /// Whether a clip is active, and the current clip in design coordinates.
  bool has_clip() const { return !clips_.empty(); }
  Rect2 clip_rect() const { return clips_.empty() ? Rect2{} : clips_.back(); }
  /// True when the clip leaves nothing visible (draws can be skipped).
  bool clipped_out() const { return !clips_.empty() && clips_.back().empty(); }

  void set_blend(BlendMode mode) { blend_ = mode; }
  BlendMode blend() const { return blend_; }
  /// Effect for following draws (nullptr clears).
  void set_material(MaterialRef material) { material_ = std::move(material); }
  const MaterialRef& material() const { return material_; }
  /// Ordering keys for following draws: canvas layer first, then z index.
  void set_canvas_layer(int layer) { layer_ = layer; }
  int canvas_layer() const { return layer_; }
  void set_z_index(int z) { z_ = z; }
  int z_index() const { return z_; }

  /// Design-to-pixel scale of the frame being recorded (Window::scale()).
  /// Glyphs are rasterised at that many pixels per design unit so text stays
  /// crisp when the window is smaller or larger than the design size.
  void set_text_raster_scale(float scale) { raster_scale_ = scale > 0 ? scale : 1.f; }
  float text_raster_scale() const { return raster_scale_; }

  // --- rectangles and boxes -------------------------------------------------
  /// A filled rect, or its outline of `width` drawn inside the rect.
  void draw_rect(const Rect2& rect, Color color, bool filled = true, float width = 1.f);
  /// Draws a style box (flat, texture or empty) over `rect`.
  void draw_style_box(const StyleBox& box, const Rect2& rect);
  void draw_style_box(const StyleBoxFlat& box, const Rect2& rect);
  void draw_style_box(const StyleBoxTexture& box, const Rect2& rect);

  // --- textures -------------------------------------------------------------
  /// The `src` region (texture pixels; empty = whole) stretched over `rect`.
  /// With `tile`, the texture repeats at its own size instead.
  void draw_texture_rect(const TextureRef& tex, const Rect2& rect, const Rect2& src = {},
                         Color modulate = {1, 1, 1, 1}, bool tile = false);
  /// Nine-patch: `margins` (Side order, texture pixels) keep corners and edges
  /// unstretched; `src` empty = whole texture.
  void draw_nine_patch(const TextureRef& tex, const Rect2& rect, const Rect2& src,
                       const std::array<float, 4>& margins, Color modulate = {1, 1, 1, 1},
                       bool draw_center = true);

  // --- offscreen pictures ---------------------------------------------------
  /// Adds a nested list (see DrawList) for a `pixels` texture at `scale`
  /// pixels per unit; returns its index. Record into it with a Canvas on
  /// offscreen_list(index).
  int add_offscreen(Size2i pixels, float scale);
  DrawList& offscreen_list(int index) { return *list_.offscreens[size_t(index)].list; }
  /// Draws offscreen `index`'s picture over `rect` (texture coordinates 0..1
  /// over it) with the current transform, modulate, clip and material.
  void draw_offscreen(int index, const Rect2& rect);

  // --- lines and shapes -----------------------------------------------------
  /// A segment of `width`; anti-aliased edges fade over about one pixel.
  void draw_line(Vec2 a, Vec2 b, Color color, float width = 1.f, bool antialiased = true);
  /// Dashes of `dash` length with gaps of the same length (or `gap` if > 0).
  void draw_dashed_line(Vec2 a, Vec2 b, Color color, float width = 1.f, float dash = 8.f, float gap = 0.f);
  /// Connected segments (closed when `closed`).
  void draw_polyline(std::span<const Vec2> points, Color color, float width = 1.f, bool antialiased = true,
                     bool closed = false);
  /// A filled disc (anti-aliased edge).
  void draw_circle(Vec2 center, float radius, Color color);
  /// One disc of a stack that draw_discs draws: its radius and its opacity
  /// (times the colour's).
  struct Disc {
    float radius = 0, opacity = 0;
  };
  static constexpr size_t kMaxDiscs = 5;
  /// Up to kMaxDiscs concentric discs of one colour (a glow's halos and its
  /// core) in one pass, composed as if each were drawn over the last with
  /// draw_circle: the same picture but for rounding, each pixel within 2
  /// levels of 255 of the separate draws. Pixels are taken to be
  /// 1 / text_raster_scale() design units, as for text: the quad reaches only
  /// as far as a disc can change a pixel of 8 bits a channel, and a disc too
  /// faint to change any is left out (with none left nothing is drawn), which
  /// leaves every pixel as the separate draws leave it. Discs past kMaxDiscs
  /// are ignored.
  void draw_discs(Vec2 center, Color color, std::span<const Disc> discs);
  /// An arc stroke from `start` to `end` radians (clockwise on screen, 0 = +x).
  void draw_arc(Vec2 center, float radius, float start, float end, Color color, float width = 1.f,
                bool antialiased = true);
  /// A filled ring between two radii, optionally only a sector of it.
  void draw_ring(Vec2 center, float inner_radius, float outer_radius, Color color, float start = 0.f,
                 float end = 6.28318531f);
  /// A filled simple polygon (convex or concave, no holes); `colors` is one
  /// colour for all or one per point.
  void draw_polygon(std::span<const Vec2> points, std::span<const Color> colors);
  /// Raw triangles (3 points each) with per-vertex colours and optional
  /// texture coordinates (particles, meshes).
  void draw_triangles(std::span<const Vec2> points, std::span<const Color> colors,
                      const TextureRef& tex = nullptr, std::span<const Vec2> uvs = {});

  // --- text -----------------------------------------------------------------
  /// Draws a laid-out text with its block's top-left at `pos`. Honours the
  /// layout's visible-characters setting; [color] spans replace the colour
  /// (keeping its alpha); [em] spans draw a soft band behind them.
  void draw_text(const TextLayout& layout, Vec2 pos, const TextDrawOptions& opts);
  void draw_text(const TextLayout& layout, Vec2 pos, Color color) {
    TextDrawOptions o;
    o.color = color;
    draw_text(layout, pos, o);
  }

 private:
  DrawCommand& command_for(const TextureRef& tex, const TextureRef& atlas = nullptr);
  uint32_t push_vertex(const Vertex& v);
  void quad(const Vec2 p[4], const Vec2 uv[4], Color c, VertexKind kind, const TextureRef& tex);
  void box_quad(const Rect2& outer, const Rect2& box, const float radius[4], const float border[4],
                Color fill, Color border_color, float feather);
  void stroke_polyline(std::span<const Vec2> pts, Color color, float width, bool aa, bool closed);

  DrawList& list_;
  std::vector<Transform2D> transforms_;
  std::vector<Color> modulates_;
  std::vector<Rect2> clips_;
  BlendMode blend_ = BlendMode::Alpha;
  MaterialRef material_;
  int layer_ = 0, z_ = 0;
  float raster_scale_ = 1.f;
};

}  // namespace tv::gfx

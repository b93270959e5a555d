#pragma once
// A recorded frame of 2D drawing: vertices, indices and commands, in design
// (canvas) coordinates. Built by Canvas, turned into GL calls by Renderer,
// inspectable by tests. Nothing here touches GL.
//
// Every vertex carries the data of all three fill kinds so that textured
// quads, glyphs and signed-distance boxes share one batch:
//   kind 0: texture (or white) x colour
//   kind 1: single-channel glyph atlas page used as alpha x colour (bound
//           beside the texture, so text and pictures share a batch)
//   kind 2: rounded box by signed distance (fill, per-side border, feather)
//   kind 3: plain colour (no texture read)
//   kind 4: ring/disc/arc by signed distance (local = offset from centre,
//           half = (inner, outer) radius, radius[0..1] = start, end angle)
//   kind 5: up to five concentric discs of one colour, composed in one pass
//           (local = offset from centre, radius[0..3] = four radii and
//           border_color's r, g, b, a their opacities, times the colour's;
//           half = (radius, opacity) of a fifth)
// Commands are ordered by (canvas layer, z index, recording order) at render
// time; adjacent commands with equal state are drawn in one call.
//
// Offscreen lists: a subtree drawn as one picture (an effect group) is
// recorded into a nested list that the renderer draws into a texture first;
// a command with `offscreen` set draws that texture.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/gfx/Material.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

enum class BlendMode : uint8_t {
  Alpha,     ///< normal "over" blending
  Additive,  ///< adds colour (glows, sparks)
};

enum class VertexKind : uint8_t { Color = 0, Alpha = 1, Box = 2, Solid = 3, Ring = 4, Discs = 5 };

struct Vertex {
  Vec2 pos;                        ///< design coordinates (already transformed)
  Vec2 uv;                         ///< texture coordinates 0..1
  Color color;                     ///< fill colour, modulate applied (may exceed 1)
  float kind = 0;                  ///< VertexKind as float
  Vec2 local;                      ///< box: position relative to the box centre, unscaled
  Vec2 half;                       ///< box: half size
  float radius[4] = {0, 0, 0, 0};  ///< box: corner radii (Corner order)
  float border[4] = {0, 0, 0, 0};  ///< box: border widths (Side order)
  Color border_color;              ///< box: border colour (modulated)
  /// box/ring: edge softness in local units (shadow blur); 0 = one pixel of
  /// anti-aliasing; negative = hard edge.
  float feather = 0;
};

struct DrawCommand {
  TextureRef texture;  ///< nullptr: no texture read (colour, boxes)
  TextureRef atlas;    ///< glyph page for kind-1 vertices (nullptr: none)
  BlendMode blend = BlendMode::Alpha;
  MaterialRef material;  ///< nullptr: no effect
  bool clip_enabled = false;
  Rect2 clip{};  ///< design coordinates
  int layer = 0;
  int z = 0;
  /// >= 0: the texture is offscreen list `offscreen` of the same DrawList.
  int offscreen = -1;
  uint32_t first_index = 0;
  uint32_t index_count = 0;

  /// True when `o` can be drawn in the same GL call: blend, material, clip
  /// equal; textures equal or one of them none; atlas pages likewise.
  bool same_state(const DrawCommand& o) const;
};

struct DrawList {
  /// A nested list drawn into a `pixels`-sized texture at `scale` pixels per
  /// design unit before this list is drawn.
  struct Offscreen {
    std::shared_ptr<DrawList> list;
    Size2i pixels;
    float scale = 1.f;
  };

  /// The indices one drawer recorded, by whoever asked to be told later
  /// whether a player can see them (a control that animates only its picture).
  struct Drawn {
    const void* by = nullptr;
    uint32_t first_index = 0, end_index = 0;
  };

  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawCommand> commands;
  std::vector<Offscreen> offscreens;
  std::vector<Drawn> watched;

  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    offscreens.clear();
    watched.clear();
  }
  bool empty() const { return commands.empty(); }
};

/// A list's picture as the renderer paints it: its triangles in drawing order
/// (commands by layer, z and recording order, then their indices), each with
/// what it is drawn with (texture, glyph page, material, blend, clip, a nested
/// picture) at the revisions those had when the list was recorded, its
/// corners and the box it can touch. Taken beside a list when it is built, so
/// that a later list can be compared with it after the textures it drew
/// changed. The list it was taken from must live as long as it is compared.
struct PictureTriangles {
  /// How a triangle is drawn, exactly: equal states with equal corners paint
  /// equal pixels.
  struct State {
    uint64_t texture = 0, texture_revision = 0;  ///< Texture::id; 0: none
    uint64_t atlas = 0, atlas_revision = 0;
    const Material* material = nullptr;
    uint64_t material_revision = 0;
    uint64_t material_textures = 0;  ///< the material's textures and their revisions, hashed
    BlendMode blend = BlendMode::Alpha;
    bool clip_enabled = false;
    Rect2 clip{};
    int offscreen = -1;  ///< the nested picture drawn (compared whole)
  };
  struct Triangle {
    uint64_t key = 0;     ///< state and corners, hashed: the diff's first test
    uint32_t state = 0;   ///< index into `states`
    uint32_t first = 0;   ///< its first index in the list's indices
    Rect2 corners;        ///< its corners' box
    Rect2 box;            ///< every point it can touch: its corners' box cut by its clip
    bool bounded = true;  ///< false: its corners are not finite numbers
    /// With the triangle before it (its other half), it paints this rectangle
    /// (within its clip) opaque over whatever was under it: a fill of full
    /// alpha, or the inside of a rounded box. Empty when it hides nothing.
    Rect2 hides{};
  };
  std::vector<State> states;
  std::vector<Triangle> triangles;
  /// The revisions of each nested picture's textures and materials.
  std::vector<std::vector<uint64_t>> offscreen_revisions;
  /// False when a command could not be read (indices out of range).
  bool readable = true;
};

PictureTriangles picture_triangles(const DrawList& list);
/// Where the picture of `b` (with its triangles `tb`) differs from that of `a`
/// (with `ta`), in design coordinates, drawn on a framebuffer that `view`
/// maps the design to: the boxes of the triangles one of them paints and the
/// other does not, leaving out those whose pixels an opaque fill drawn after
/// them, in both, paints over whole. Empty when the two put the same pixels
/// on screen; nullopt when that cannot be told by boxes (a list that cannot
/// be read, a triangle with no finite box, too many changes): then only a
/// whole redraw is sure to be right. A pixel outside every box is painted by
/// the same triangles in the same order in both, after anything that differs.
/// `same_start`, when given, takes how many triangles both begin with alike.
std::optional<std::vector<Rect2>> picture_damage(const DrawList& a, const PictureTriangles& ta,
                                                 const DrawList& b, const PictureTriangles& tb,
                                                 const Transform2D& view, size_t* same_start = nullptr);
/// Whether a player can see what the indices [first_index, end_index) of
/// `list` (with its triangles `t`) paint on a framebuffer that `view` maps
/// the design to (see Sight).
Sight sight_of(const DrawList& list, const PictureTriangles& t, uint32_t first_index, uint32_t end_index,
               const Transform2D& view);

}  // namespace tv::gfx

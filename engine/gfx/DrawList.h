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

enum class VertexKind : uint8_t { Color = 0, Alpha = 1, Box = 2, Solid = 3, Ring = 4 };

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

  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawCommand> commands;
  std::vector<Offscreen> offscreens;

  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    offscreens.clear();
  }
  bool empty() const { return commands.empty(); }
};

/// The revisions (Texture::revision, Material::revision) of everything a list
/// draws with, nested lists included, in recording order: kept beside a list
/// so that a later list can be compared with it after textures changed.
std::vector<uint64_t> content_revisions(const DrawList& list);
/// True when list `a` (recorded while its textures and materials had the
/// revisions `ra`) puts the same picture on screen as `b` (with `rb`): the
/// same vertices, indices, commands and nested lists, drawing the same
/// textures, glyph pages and materials at the same revisions. The loop draws
/// a frame only when this is false.
bool same_picture(const DrawList& a, const std::vector<uint64_t>& ra, const DrawList& b,
                  const std::vector<uint64_t>& rb);
/// Where the picture of `b` differs from that of `a` (arguments as for
/// same_picture), in design coordinates, when the two differ only in the
/// vertices of some commands (a colour, an opacity, a small move): for each
/// such command the box its vertices cover in either list, cut by its clip.
/// Empty when they are the same picture. nullopt when anything else differs
/// (commands, indices, textures, materials, nested lists): then only a whole
/// redraw is sure to be right.
std::optional<std::vector<Rect2>> picture_damage(const DrawList& a, const std::vector<uint64_t>& ra,
                                                 const DrawList& b, const std::vector<uint64_t>& rb);

}  // namespace tv::gfx

#pragma once
// Texture handle shared by draw lists and controls.
//
// A texture keeps its pixels on the CPU and is uploaded to GL lazily by the
// Renderer the first time it is drawn, and again only after `mark_dirty`. This
// lets controls and draw lists be built without a GL context (headless tests,
// loading threads) and lets the renderer count real uploads. Render-target
// textures have no CPU pixels; their GL storage is owned by the renderer.
// GL names of destroyed textures are queued and freed by the renderer on the
// GL thread, so a texture may be dropped on any thread. A GL name belongs to
// the renderer (context) that made it: another renderer uploads its own copy,
// and never deletes a name that is not its own.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/Image.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

class Texture;
using TextureRef = std::shared_ptr<Texture>;

class Texture {
 public:
  /// Wraps CPU pixels (RGBA8 or R8).
  static TextureRef from_image(Image image, std::string source_path = {});
  /// A blank (transparent) texture of the given size.
  static TextureRef create(int w, int h, PixelFormat format = PixelFormat::RGBA8);
  /// A texture with GPU storage only (render targets); made by the Renderer.
  static TextureRef gpu_only(int w, int h);

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// Process-unique id (never reused), usable as a batching/sorting key.
  uint64_t id() const { return id_; }
  int width() const { return w_; }
  int height() const { return h_; }
  Vec2 size() const { return {float(w_), float(h_)}; }
  PixelFormat format() const { return format_; }
  /// Path it was loaded from (empty for generated textures).
  const std::string& source_path() const { return source_path_; }

  /// CPU pixels (empty for render targets). Call mark_dirty after changing them.
  Image& image() { return image_; }
  const Image& image() const { return image_; }
  bool has_cpu_pixels() const { return !image_.empty(); }

  /// Asks for a re-upload of the whole texture / of a region (merged).
  void mark_dirty();
  void mark_dirty(int x, int y, int w, int h);
  /// Counts the changes of the pixels (each mark_dirty): a picture drawing
  /// this texture differs from one drawn before the change.
  uint64_t revision() const { return revision_; }
  /// True when every pixel is fully opaque (RGBA8 with alpha 255 throughout):
  /// a picture of it hides what lies under it. Worked out once per revision.
  bool is_opaque() const;

  /// Linear filtering (default) or nearest.
  void set_filter_linear(bool on) { linear_ = on; }
  bool filter_linear() const { return linear_; }
  /// Repeat wrap (for tiling) instead of clamp.
  void set_repeat(bool on) { repeat_ = on; }
  bool repeat() const { return repeat_; }
  /// True when colours are stored premultiplied by alpha (render targets).
  bool premultiplied() const { return premultiplied_; }
  void set_premultiplied(bool on) { premultiplied_ = on; }

  // --- renderer side -----------------------------------------------------
  /// GL texture name (0 until uploaded) and the renderer it belongs to.
  unsigned gl_name() const { return gl_name_; }
  uint32_t gl_owner() const { return gl_owner_; }
  void set_gl_name(unsigned name, uint32_t owner) {
    gl_name_ = name;
    gl_owner_ = owner;
  }
  /// Pending upload region (x, y, w, h) or nullopt when up to date.
  std::optional<Rect2> dirty_region() const;
  void clear_dirty() { dirty_ = false; }
  /// Bumped by the renderer when wrap/filter state is applied.
  bool gl_params_applied_linear = true, gl_params_applied_repeat = false;

 private:
  Texture() = default;
  uint64_t id_ = 0;
  int w_ = 0, h_ = 0;
  PixelFormat format_ = PixelFormat::RGBA8;
  std::string source_path_;
  Image image_;
  bool linear_ = true, repeat_ = false, premultiplied_ = false;
  unsigned gl_name_ = 0;
  uint32_t gl_owner_ = 0;
  bool dirty_ = true;
  uint64_t revision_ = 0;
  mutable uint64_t opaque_revision_ = ~uint64_t(0);
  mutable bool opaque_ = false;
  int dx0_ = 0, dy0_ = 0, dx1_ = 0, dy1_ = 0;
};

/// GL names of textures that died and are waiting for their renderer to
/// delete them (thread-safe). Each renderer drains its own names each frame
/// and drops them when it goes (its context took them along).
void queue_gl_texture_delete(unsigned name, uint32_t owner);
std::vector<unsigned> take_queued_gl_texture_deletes(uint32_t owner);
void discard_queued_gl_texture_deletes(uint32_t owner);

}  // namespace tv::gfx

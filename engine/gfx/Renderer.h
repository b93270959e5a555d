#pragma once
// Turns DrawLists into OpenGL ES 3.0 calls. Owns the GL objects: one streamed
// vertex and index buffer, the base program and the effect programs, texture
// names, render targets. Needs a current GL context (Window::create) for
// `init` and every call after it; main thread only.
//
// Per frame: textures are uploaded only when new or marked dirty; commands
// are sorted by (layer, z, order) and adjacent ones with equal state are
// merged, so the draw-call count is the number of state changes. A list's
// offscreen lists (effect groups) are drawn first, each into a pooled target
// of its size, whose picture the list's commands then draw. With damage
// (RenderParams::damage) only those rectangles are cleared and drawn, each in
// turn, scissored, with only the triangles that reach it: the frame that was
// there is mended, not replaced.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/DrawList.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

/// An offscreen framebuffer with a colour texture that can be drawn like any
/// texture after rendering into it.
class RenderTarget {
 public:
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  Size2i size() const { return size_; }
  const TextureRef& texture() const { return texture_; }
  unsigned fbo() const { return fbo_; }

 private:
  friend class Renderer;
  RenderTarget() = default;
  Size2i size_;
  TextureRef texture_;
  unsigned fbo_ = 0;
};

using RenderTargetRef = std::shared_ptr<RenderTarget>;

/// A rectangle of framebuffer pixels, counted from the top-left corner.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const PixelRect&) const = default;
  constexpr int64_t area() const { return int64_t(w) * h; }
};

/// Where and how a draw list lands.
struct RenderParams {
  /// nullptr: the window's default framebuffer.
  RenderTarget* target = nullptr;
  /// Pixel size of the framebuffer drawn into (ignored for a target: its size).
  Size2i framebuffer{1080, 1920};
  /// Design coordinates -> framebuffer pixels (scale and offset only).
  Transform2D view{};
  /// Cleared first when set (the whole framebuffer, letterbox included).
  std::optional<Color> clear = Color{0, 0, 0, 1};
  /// Empty: the whole framebuffer is drawn. Otherwise only these pixels are
  /// cleared and drawn (each in turn, scissored, with the triangles whose box
  /// reaches it) and the rest is left as the framebuffer had it: a picture
  /// kept from the last frame is mended where it changed.
  std::vector<PixelRect> damage;
  /// Only the triangles from `first_triangle` up to `end_triangle` in drawing
  /// order (as PictureTriangles counts them) are drawn: a picture of the first
  /// ones kept under the rest, or the rest drawn over it.
  size_t first_triangle = 0;
  size_t end_triangle = SIZE_MAX;
  /// A target drawn the window's way up (its first row at the bottom), so that
  /// its pixels are rasterised as the window's own and copy into it as they are.
  bool rows_up = false;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Builds programs and buffers in the current context. False (see error())
  /// when the base program cannot be made; failed effect programs only log
  /// and fall back.
  bool init();
  bool ready() const;
  const std::string& error() const;

  /// Draws one list. Counters below describe the last call.
  void render(const DrawList& list, const RenderParams& params);

  /// A w x h offscreen target (RGBA8); nullptr when the framebuffer cannot be
  /// made.
  RenderTargetRef create_render_target(int w, int h);

  /// Reads the pixels of a target (or the default framebuffer when null, of
  /// `framebuffer` size) as RGBA8, top row first.
  Image read_pixels(RenderTarget* target, Size2i framebuffer = {0, 0});
  /// read_pixels then PNG. False when reading or writing fails.
  bool save_png(std::string_view path, RenderTarget* target, Size2i framebuffer = {0, 0});

  /// GL draw calls issued by the last render().
  int draw_calls_last_frame() const;
  /// Triangles the last render() sent to be drawn, counted once for each
  /// damaged rectangle they were drawn in.
  int64_t triangles_drawn_last_frame() const;
  /// Texture uploads (whole or partial) done by the last render().
  int texture_uploads_last_frame() const;
  /// Pixels the last render() cleared and drew into its framebuffer: all of
  /// them, or the damaged rectangles' (nested pictures not counted).
  int64_t pixels_drawn_last_frame() const;

  /// Copies a target's picture to the window's framebuffer of `framebuffer`
  /// pixels (the same size), the right way up.
  void present(RenderTarget* target, Size2i framebuffer);
  /// The same for the rectangles only (counted from the top-left, as the
  /// target's), all of them in one draw.
  void present(RenderTarget* target, Size2i framebuffer, const std::vector<PixelRect>& rects);
  /// Copies the rectangles of one target's picture into another of the same size.
  void copy(RenderTarget* from, RenderTarget* to, const std::vector<PixelRect>& rects);
  /// Copies the rectangles (rows counted from the top) of a target drawn
  /// `rows_up` into the window's back buffer of the same size, as they are.
  void copy_to_window(RenderTarget* from, Size2i framebuffer, const std::vector<PixelRect>& rects);
  /// True when the effect's own program built (false: its fallback draws).
  bool effect_available(std::string_view effect) const;
  /// Off: every material draws with its effect's plain fallback (a device
  /// too weak for the effects, and the tests of the fallbacks).
  void set_effects_enabled(bool on);
  bool effects_enabled() const;
  /// Offscreen targets kept for reuse (effect groups of recent frames).
  int pooled_targets() const;

 private:
  // The rectangles of a target the window's size into the window, in one draw.
  void draw_rects(RenderTarget* target, Size2i framebuffer, const std::vector<PixelRect>& rects, bool flip);
  void render_list(const DrawList& list, const RenderParams& params);
  RenderTarget* acquire_target(Size2i size);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::gfx

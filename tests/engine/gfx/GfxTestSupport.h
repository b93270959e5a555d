#pragma once
// Shared by the graphics tests: one offscreen window + renderer per test
// binary (made on first use), rendering a draw list into a target of any size
// and reading back what a player would see.
//
//   TV_REQUIRE_GL();                       // skips the test when no GL works
//   Image img = gfx_env().render(list, {200, 100});
//   EXPECT_TRUE(color_near(img.pixel(5, 5), Color::hex(0xff0000)));

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Window.h"

namespace tv::gfx::test {

class GfxEnv {
 public:
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  Window& window() { return window_; }
  Renderer& renderer() { return renderer_; }

  /// Renders `list` into a fresh size.w x size.h target (design units =
  /// pixels unless `view` says otherwise) and returns its pixels, top row first.
  Image render(const DrawList& list, Size2i size, Color clear = {0, 0, 0, 1}, Transform2D view = {}) {
    if (!ok_) return {};
    RenderTargetRef rt = renderer_.create_render_target(size.w, size.h);
    if (!rt) return {};
    RenderParams p;
    p.target = rt.get();
    p.view = view;
    p.clear = clear;
    renderer_.render(list, p);
    return renderer_.read_pixels(rt.get());
  }

  static GfxEnv& get() {
    static GfxEnv* env = new GfxEnv();  // kept to exit: GL teardown order at exit is not ours
    return *env;
  }

 private:
  GfxEnv() {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowConfig cfg;
    cfg.offscreen = true;
    cfg.size = {64, 64};
    cfg.title = "tolvash-test";
    if (!window_.create(cfg)) {
      why_ = window_.error();
      return;
    }
    if (!renderer_.init()) {
      why_ = renderer_.error();
      return;
    }
    ok_ = true;
  }
  Window window_;
  Renderer renderer_;
  bool ok_ = false;
  std::string why_;
};

inline GfxEnv& gfx_env() { return GfxEnv::get(); }

/// Skips the current test (with the reason) when no GL context can be made.
#define TV_REQUIRE_GL()                                                                \
  do {                                                                                 \
    if (!::tv::gfx::test::gfx_env().ok())                                              \
      GTEST_SKIP() << "no offscreen GL context: " << ::tv::gfx::test::gfx_env().why(); \
  } while (0)

/// True when every channel of `p` is within `tol` (0..255) of `c`.
inline bool color_near(Pixel p, Color c, int tol = 8) {
  auto ch = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return std::abs(p.r - ch(c.r)) <= tol && std::abs(p.g - ch(c.g)) <= tol && std::abs(p.b - ch(c.b)) <= tol &&
         std::abs(p.a - ch(c.a)) <= tol;
}

inline std::string describe(Pixel p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
         std::to_string(p.a) + ")";
}

/// Pixels inside `area` (clipped to the image) that differ from `background`
/// by more than `tol` in some channel.
inline int count_differing(const Image& img, Rect2 area, Color background, int tol = 24) {
  int n = 0;
  int x0 = std::max(0, int(area.pos.x)), y0 = std::max(0, int(area.pos.y));
  int x1 = std::min(img.width(), int(area.end().x)), y1 = std::min(img.height(), int(area.end().y));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!color_near(img.pixel(x, y), background, tol)) ++n;
  return n;
}

/// Bounding box of the pixels that differ from `background` (empty if none).
inline Rect2 ink_bounds(const Image& img, Color background, int tol = 24) {
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!color_near(img.pixel(x, y), background, tol)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
}

/// Saves an image next to the test binary (for looking at failures).
inline void dump(const Image& img, const std::string& name) {
  img.save_png(std::string(TOLVASH_BINARY_DIR) + "/" + name);
}

}  // namespace tv::gfx::test

// Window metrics: design size scaled with aspect kept, viewport growth on
// long screens, letterbox, size-change notification.

#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace tv::gfx {
namespace {

// A second window takes the GL context; give it back to the shared one.
struct RestoreContext {
  ~RestoreContext() { test::gfx_env().window().make_current(); }
};

TEST(WindowTest, ViewportFollowsStretchMode) {
  TV_REQUIRE_GL();
  // Declared ahead of any window, so it is destroyed last: the shared context comes back after the
  // test's own windows are gone, also when a failed ASSERT returns early.
  RestoreContext restore;
  struct Case {
    const char* name;
    Size2i pixels;
    Stretch stretch;
    Vec2 viewport;
    float scale;
    Vec2 offset;
  };
  // The scale is the smaller of the two pixel-to-design ratios. For 270x600 that is min(270/1080,
  // 600/1920) = 0.25. Expand turns the spare height into viewport, 600/0.25 = 2400; Keep holds
  // 1920, which fills 480 pixels and leaves 120, so 60 above and below.
  const Case cases[] = {
      {"design size", {1080, 1920}, Stretch::Expand, {1080, 1920}, 1.f, {0, 0}},
      {"20:9 phone grows the viewport", {270, 600}, Stretch::Expand, {1080, 2400}, 0.25f, {0, 0}},
      {"small 9:16", {720, 1280}, Stretch::Expand, {1080, 1920}, 2.f / 3.f, {0, 0}},
      {"20:9 letterboxed", {270, 600}, Stretch::Keep, {1080, 1920}, 0.25f, {0, 60}},
      {"wide window pillarboxed", {400, 480}, Stretch::Keep, {1080, 1920}, 0.25f, {65, 0}},
  };
  for (const auto& c : cases) {
    Window w;
    WindowConfig cfg;
    cfg.offscreen = true;
    cfg.size = c.pixels;
    cfg.stretch = c.stretch;
    ASSERT_TRUE(w.create(cfg)) << c.name << ": " << w.error();
    EXPECT_EQ(w.pixel_size(), c.pixels) << c.name;
    EXPECT_NEAR(w.viewport_size().x, c.viewport.x, 0.5) << c.name;
    EXPECT_NEAR(w.viewport_size().y, c.viewport.y, 0.5) << c.name;
    EXPECT_FLOAT_EQ(w.scale(), c.scale) << c.name;
    EXPECT_EQ(w.offset(), c.offset) << c.name;
    // The round trip shows that the two mappings undo each other, offset included: in the
    // pillarboxed case x = 540 goes to 540*0.25 + 65 = 200 and must come back.
    Vec2 back = w.pixel_to_design(w.design_to_pixel().apply({540, 960}));
    EXPECT_NEAR(back.x, 540, 1e-3) << c.name;
    EXPECT_NEAR(back.y, 960, 1e-3) << c.name;
  }
}

TEST(WindowTest, APhonesOwnViewportIsKeptWhateverTheWindow) {
  TV_REQUIRE_GL();
  RestoreContext restore;
  struct Case {
    const char* name;
    Size2i design;
    Size2i pixels;
    Vec2 viewport;
    float scale;
    Vec2 offset;
  };
  // In the tall window 540/720 = 0.75 wins over 1200/1280; the 1280 rows fill 960 pixels and the
  // other 240 split into 120 a side.
  const Case cases[] = {
      {"720 phone at its size", {720, 1280}, {720, 1280}, {720, 1280}, 1.f, {0, 0}},
      {"720 phone in a tall window", {720, 1280}, {540, 1200}, {720, 1280}, 0.75f, {0, 120}},
      {"20:9 phone in a 9:16 window", {1080, 2400}, {540, 960}, {1080, 2400}, 0.4f, {54, 0}},
  };
  for (const auto& c : cases) {
    Window w;
    WindowConfig cfg;
    cfg.offscreen = true;
    cfg.size = c.pixels;
    ASSERT_TRUE(w.create(cfg)) << c.name << ": " << w.error();
    std::vector<Vec2> seen;
    // Added after create, so the count below covers set_design alone.
    w.add_size_listener([&](Vec2 v) { seen.push_back(v); });
    w.set_design(c.design, Stretch::Keep);
    EXPECT_EQ(w.viewport_size(), c.viewport) << c.name;
    EXPECT_FLOAT_EQ(w.scale(), c.scale) << c.name;
    EXPECT_EQ(w.offset(), c.offset) << c.name;
    ASSERT_EQ(seen.size(), 1u) << c.name << ": screens hear of their new size";
    // Twice the width changes only the bars or the scale: 1440x1280 keeps the first case at scale
    // 1.
    w.set_pixel_size({c.pixels.w * 2, c.pixels.h});
    EXPECT_EQ(w.viewport_size(), c.viewport) << c.name << ": a resized window keeps the phone's viewport";
  }
}

TEST(WindowTest, ResizeNotifiesListeners) {
  TV_REQUIRE_GL();
  RestoreContext restore;
  Window w;
  WindowConfig cfg;
  cfg.offscreen = true;
  cfg.size = {540, 960};
  ASSERT_TRUE(w.create(cfg)) << w.error();
  std::vector<Vec2> seen;
  int signalled = 0;
  w.add_size_listener([&](Vec2 v) { seen.push_back(v); });
  w.size_changed.connect([&](Vec2) { ++signalled; });
  w.set_pixel_size({540, 1200});
  // ASSERT, since seen[0] is read next. Width fixes the scale at 540/1080 = 0.5, so 1200 pixels
  // give 2400.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0].y, 2400, 0.5);
  EXPECT_EQ(signalled, 1);
  w.set_pixel_size({540, 1200});
  EXPECT_EQ(seen.size(), 1u) << "same size: no notification";
}

}  // namespace
}  // namespace tv::gfx

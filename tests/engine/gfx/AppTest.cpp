// The app's frame loop: one frame order and one frame counter, SDL events
// turned into input, the headless flag of an offscreen run, text that keeps
// its thin strokes in a window smaller than the design, and memory that stays
// flat over many offscreen frames.

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/App.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Gallery.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
namespace {

// An App makes its own window and takes the GL context; give it back.
struct RestoreContext {
  ~RestoreContext() {
    Tween::kill_all();
    test::gfx_env().window().make_current();
  }
};

AppConfig offscreen_config(int frames, Size2i size = {270, 480}) {
  AppConfig cfg;
  cfg.offscreen = true;
  cfg.window_size = size;
  cfg.frames = frames;
  cfg.audio = false;
  return cfg;
}

// Logs the frame phases it sees, each with the tree's frame counter.
struct PhaseProbe : Control {
  std::vector<std::string>* log = nullptr;
  PhaseProbe() : Control("Probe") {}
  std::string at(const char* phase) const { return std::string(phase) + "@" + std::to_string(frame()); }
  uint64_t frame() const { return get_tree() ? get_tree()->frame_count() : 99; }
  void _process(double) override {
    log->push_back(at("process"));
    call_deferred([this] { log->push_back(at("deferred")); });
  }
  void layout_children() override {
    if (log->empty() || log->back().rfind("layout", 0) != 0) log->push_back(at("layout"));
  }
  void draw(Canvas&) override { log->push_back(at("draw")); }
};

TEST(AppFrameTest, TheRealLoopRunsTheTreesFrameOrderAndCountsEachFrameOnce) {
  TV_REQUIRE_GL();
  RestoreContext restore;
  App app;
  ASSERT_TRUE(app.init(offscreen_config(2))) << app.error();
  std::vector<std::string> log;
  auto* probe = app.viewport().add_child(std::make_unique<PhaseProbe>());
  probe->log = &log;
  auto tw = probe->create_tween();
  tw->tween_callback([&] { log.push_back(probe->at("tween")); });
  auto timer = app.tree().create_timer(0.001);
  timer->timeout.connect([&] { log.push_back(probe->at("timer")); });
  app.tree().frame_tick.connect([&](double) { log.push_back(probe->at("tick")); });
  app.tree().frame_post_draw.connect([&] { log.push_back(probe->at("drawn")); });

  ASSERT_EQ(app.run(), 0);
  // Timers, then the frame's tick, then node processing, as the tree
  // promises; the frame is counted once, after the deferred calls and before
  // layout and drawing; frame_post_draw follows the draw.
  const std::vector<std::string> want = {"timer@0",    "tick@0",   "process@0", "tween@0", "deferred@0",
                                         "layout@1",   "draw@1",   "drawn@1",   "tick@1",  "process@1",
                                         "deferred@1", "layout@2", "draw@2",    "drawn@2"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(app.frames_run(), 2u);
  EXPECT_EQ(app.tree().frame_count(), 2u);
  EXPECT_EQ(app.viewport().layout_passes(), 2);  // once per frame
}

TEST(AppFrameTest, PausingTheTreeHoldsPausableTimersAndTweens) {
  App app;  // no window: every phase but rendering still runs
  int fired = 0;
  auto* node = app.viewport().add_child(std::make_unique<Control>("Paused"));
  auto tw = node->create_tween();
  float value = 0;
  tw->tween_method<float>([&](float v) { value = v; }, 0.f, 1.f, 0.1);
  auto timer = app.tree().create_timer(0.05, /*process_always=*/false);
  timer->timeout.connect([&] { ++fired; });
  app.tree().set_paused(true);
  for (int i = 0; i < 12; ++i) app.frame(1.0 / 60);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(value, 0.f);
  app.tree().set_paused(false);
  for (int i = 0; i < 12; ++i) app.frame(1.0 / 60);
  EXPECT_EQ(fired, 1);
  EXPECT_FLOAT_EQ(value, 1.f);
  EXPECT_EQ(app.frames_run(), 24u);
  Tween::kill_all();
}

TEST(AppFrameTest, OffscreenMarksTheRunHeadlessForTheAppsLifetime) {
  TV_REQUIRE_GL();
  RestoreContext restore;
  const bool before = project_settings::is_headless();
  project_settings::set_headless(false);
  {
    App app;
    ASSERT_TRUE(app.init(offscreen_config(1))) << app.error();
    EXPECT_TRUE(project_settings::is_headless());
  }
  EXPECT_FALSE(project_settings::is_headless());
  project_settings::set_headless(before);
}

TEST(AppFrameTest, APhonesViewportIsWhatScreensLayOutOnAndWhatAPictureHolds) {
  TV_REQUIRE_GL();
  RestoreContext restore;
  for (const Size2i phone : {Size2i{720, 1280}, Size2i{1080, 2400}}) {
    App app;
    AppConfig cfg = offscreen_config(1, {0, 0});
    cfg.viewport = phone;
    ASSERT_TRUE(app.init(cfg)) << app.error();
    EXPECT_EQ(app.window().pixel_size(), phone) << "offscreen, the window is the phone";
    EXPECT_EQ(app.viewport().viewport_size(), (Vec2{float(phone.w), float(phone.h)}));
    auto* bar = app.viewport().add_child(std::make_unique<ColorRect>(Color{1, 0, 0, 1}, "Bar"));
    bar->set_rect({0, 0, float(phone.w), 10});
    app.frame(1.0 / 60.0);
    const Image shot = app.read_frame();
    EXPECT_EQ(shot.width(), phone.w);
    EXPECT_EQ(shot.height(), phone.h);
    EXPECT_EQ(shot.pixel(phone.w - 1, 5).r, 255) << "the bar reaches the phone's right edge";
  }
}

TEST(AppFrameTest, EscapeIsUiCancelAndATouchNeverArrivesTwice) {
  App app;
  std::vector<InputEvent> seen;
  app.viewport().add_unhandled_input_handler([&](const InputEvent& e) {
    seen.push_back(e);
    return true;
  });
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  app.handle_sdl_event(e);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].is_action_pressed(kActionCancel));

  // SDL's mouse copy of a touch is dropped; the touch itself arrives.
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.which = SDL_TOUCH_MOUSEID;
  m.button.button = SDL_BUTTON_LEFT;
  app.handle_sdl_event(m);
  EXPECT_EQ(seen.size(), 1u);
  auto finger = [&](Uint32 type, SDL_FingerID id) {
    SDL_Event f{};
    f.type = type;
    f.tfinger.fingerId = id;
    app.handle_sdl_event(f);
    return seen.back();
  };
  EXPECT_EQ(finger(SDL_FINGERDOWN, 100).finger, 0);
  EXPECT_EQ(finger(SDL_FINGERDOWN, 200).finger, 1);
  InputEvent up = finger(SDL_FINGERUP, 100);
  EXPECT_TRUE(up.is_pointer_release());
  EXPECT_EQ(up.finger, 0);
  EXPECT_EQ(finger(SDL_FINGERDOWN, 300).finger, 0);  // the free slot is reused
  EXPECT_EQ(seen.size(), 5u);
  SDL_Event q{};
  q.type = SDL_QUIT;
  app.handle_sdl_event(q);
  EXPECT_TRUE(app.quit_requested());
}

// Resident memory of this process in MB (0 when /proc cannot tell).
double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool sanitized_build() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The ink of a glyph's faintest horizontal stroke, 0 (paper) to 1 (full ink):
// rows are read over a band left of the middle (clear of a centre stem), and
// each run of inked rows is one stroke, as strong as its darkest row.
float faintest_stroke(const Image& img, Rect2 cell, float paper, float ink) {
  const int x0 = int(cell.pos.x + cell.size.x * 0.25f), x1 = int(cell.pos.x + cell.size.x * 0.42f);
  float faintest = 1, stroke = 0;
  int strokes = 0;
  for (int y = int(cell.pos.y); y <= int(cell.end().y); ++y) {
    float sum = 0;
    for (int x = x0; x < x1; ++x) sum += (paper - img.pixel(x, y).g / 255.f) / (paper - ink);
    const float row = sum / float(std::max(1, x1 - x0));
    if (row > 0.12f) {
      stroke = std::max(stroke, row);
    } else if (stroke > 0) {
      faintest = std::min(faintest, stroke);
      stroke = 0;
      ++strokes;
    }
  }
  return strokes > 0 ? faintest : 0.f;
}

TEST(AppFrameTest, ThinStrokesKeepTheirInkInAWindowSmallerThanTheDesign) {
  TV_REQUIRE_GL();
  RestoreContext restore;
  const Color paper = Color::hex(0xE6C994), ink = Color::hex(0x1A140F);
  struct Case {
    Size2i window;
  };
  // A 720p phone, the window the fault was seen in, and the design size.
  for (const Case& c : {Case{{720, 1280}}, Case{{648, 1152}}, Case{{1080, 1920}}}) {
    App app;
    ASSERT_TRUE(app.init(offscreen_config(0, c.window))) << app.error();
    app.viewport().add_child(std::make_unique<ColorRect>(paper))->set_full_rect();
    // Body text: the serif's horizontal strokes are a pixel thin at the design size.
    auto* label = app.viewport().add_child(std::make_unique<Label>("一二工"));
    label->set_font(FontRole::SerifRegular, 28);
    label->set_color(ink);
    label->set_position({100, 100});
    app.frame(1.0 / 60);
    const std::string path =
        std::string(TOLVASH_BINARY_DIR) + "/thin_strokes_" + std::to_string(c.window.w) + ".png";
    ASSERT_TRUE(app.save_screenshot(path, c.window));
    auto img = Image::load(path);
    ASSERT_TRUE(img.has_value());
    const float scale = float(c.window.w) / 1080.f;
    const auto& glyphs = label->text_layout().glyphs();
    ASSERT_EQ(glyphs.size(), 3u);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const float left = 100 + glyphs[i].pen.x;
      const Rect2 cell{left * scale, 100 * scale, glyphs[i].advance * scale, label->size().y * scale};
      EXPECT_GT(faintest_stroke(*img, cell, paper.g, ink.g), 0.7f)
          << "glyph " << i << " in a window " << c.window.w << " wide: its horizontal strokes faded out";
    }
  }
}

TEST(AppFrameTest, SixHundredOffscreenGalleryFramesKeepMemoryFlat) {
  TV_REQUIRE_GL();
  // The sanitizer's quarantine holds freed memory on purpose; RSS then
  // measures it, not us.
  if (sanitized_build()) GTEST_SKIP() << "resident memory is not ours to measure under ASan";
  RestoreContext restore;
  App app;
  ASSERT_TRUE(app.init(offscreen_config(0, {540, 960}))) << app.error();
  auto* gallery = app.viewport().add_child(std::make_unique<Gallery>());
  gallery->start_animations();
  // Warm up: fonts, atlas pages and GL buffers reach their working size.
  for (int i = 0; i < 60; ++i) app.frame(1.0 / 60);
  const double before = resident_mb();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 600; ++i) app.frame(1.0 / 60);
  const double after = resident_mb();
  std::cout << "[GALLERY] resident memory over 600 offscreen frames: " << before << " MB -> " << after
            << " MB" << std::endl;
  // Unflushed frames grew by more than half a megabyte each.
  EXPECT_LT(after - before, 24.0);
}

}  // namespace
}  // namespace tv::gfx

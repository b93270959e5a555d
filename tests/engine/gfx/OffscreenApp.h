#pragma once
// The real frame loop for engine tests: an App on SDL's offscreen driver (a
// small window showing the 1080 x 1920 design), a stepped clock, and input
// sent as SDL events so it goes the way a player's does (polled by the frame,
// turned into InputEvents, routed by the viewport).
//
//   OffscreenApp a;                      // TV_REQUIRE_GL() first
//   auto* b = a.ui().add_child(std::make_unique<Button>("继续"));
//   a.step();                            // one frame of 1/60 s
//   a.tap(TextFinder::tap_point(b));     // press, a frame, release, a frame

#include <SDL.h>

#include <memory>

#include "GfxTestSupport.h"
#include "engine/core/Clock.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx::test {

class OffscreenApp {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit OffscreenApp(Size2i pixels = {270, 480}) {
    // The shared window first: it keeps SDL's video and the GL driver up
    // across apps, as the rest of the test binary expects.
    if (!gfx_env().ok()) return;
    AppConfig cfg;
    cfg.offscreen = true;
    cfg.window_size = pixels;
    cfg.audio = false;
    ok_ = app_->init(cfg);
  }
  ~OffscreenApp() {
    Tween::kill_all();
    app_.reset();
    gfx_env().window().make_current();  // the app's window had taken the context
  }
  OffscreenApp(const OffscreenApp&) = delete;
  OffscreenApp& operator=(const OffscreenApp&) = delete;

  bool ok() const { return ok_; }
  App& app() { return *app_; }
  Viewport& ui() { return app_->viewport(); }
  TestClock& clock() { return clock_; }

  /// Runs `frames` frames of `dt` seconds, the clock moving with them.
  void step(int frames = 1, double dt = kFrame) {
    for (int i = 0; i < frames; ++i) {
      clock_.advance(dt);
      app_->frame(dt);
    }
  }
  /// Steps whole frames until at least `seconds` have passed.
  void wait(double seconds) { step(int(seconds / kFrame + 0.999)); }

  // Touches by default; `mouse` sends the left mouse button instead.
  void press(Vec2 design, bool mouse = false, int finger = 0) { send(design, Kind::Down, mouse, finger); }
  void move(Vec2 design, bool mouse = false, int finger = 0) { send(design, Kind::Move, mouse, finger); }
  void release(Vec2 design, bool mouse = false, int finger = 0) { send(design, Kind::Up, mouse, finger); }
  /// What the last frame showed, rendered again by the app's renderer at the
  /// window's pixel size (design coordinates scaled).
  Image capture() {
    Window& w = app_->window();
    RenderTargetRef rt = app_->renderer().create_render_target(w.pixel_size().w, w.pixel_size().h);
    if (!rt) return {};
    RenderParams p;
    p.target = rt.get();
    p.view = w.design_to_pixel();
    app_->renderer().render(app_->build_draw_list(), p);
    return app_->renderer().read_pixels(rt.get());
  }
  /// The captured pixel under a design point.
  static Pixel at(const Image& img, Vec2 design, float scale) {
    return img.pixel(int(design.x * scale), int(design.y * scale));
  }

  /// Press and release at one point, a frame each.
  void tap(Vec2 design, bool mouse = false) {
    press(design, mouse);
    step();
    release(design, mouse);
    step();
  }
  /// Press at `from`, move to `to` in `steps` frames, release there.
  void drag(Vec2 from, Vec2 to, int steps = 6, bool mouse = false) {
    press(from, mouse);
    step();
    for (int i = 1; i <= steps; ++i) {
      move(from + (to - from) * (float(i) / float(steps)), mouse);
      step();
    }
    release(to, mouse);
    step();
  }

 private:
  enum class Kind { Down, Move, Up };
  void send(Vec2 design, Kind kind, bool mouse, int finger) {
    Window& w = app_->window();
    Vec2 px = w.design_to_pixel().apply(design);
    SDL_Event e{};
    if (mouse) {
      if (kind == Kind::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.x = int(px.x);
        e.motion.y = int(px.y);
        e.motion.state = mouse_down_ ? SDL_BUTTON_LMASK : 0;
      } else {
        e.type = kind == Kind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(px.x);
        e.button.y = int(px.y);
        mouse_down_ = kind == Kind::Down;
      }
    } else {
      Size2i size = w.pixel_size();
      e.type = kind == Kind::Down ? SDL_FINGERDOWN : kind == Kind::Up ? SDL_FINGERUP : SDL_FINGERMOTION;
      e.tfinger.fingerId = 1000 + finger;
      e.tfinger.x = px.x / float(size.w);
      e.tfinger.y = px.y / float(size.h);
    }
    SDL_PushEvent(&e);
  }

  TestClock clock_;
  std::unique_ptr<App> app_ = std::make_unique<App>();
  bool ok_ = false;
  bool mouse_down_ = false;
};

}  // namespace tv::gfx::test

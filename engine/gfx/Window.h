#pragma once
// The SDL window and its OpenGL ES 3.0 context.
//
// The game is laid out on a portrait design size (1080 x 1920). The window's
// pixels show it scaled uniformly (aspect kept). With Stretch::Expand the
// extra room on the long side widens the viewport (screens see e.g. 1080 x
// 2400 on a 20:9 phone); with Stretch::Keep the design size is kept and the
// rest is letterboxed. `--offscreen` runs on SDL's offscreen driver (EGL), the
// path used by tests and screenshots.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/Types.h"

union SDL_Event;

namespace tv::gfx {

struct PixelRect;

enum class Stretch : uint8_t { Expand, Keep };

struct WindowConfig {
  std::string title = "Back to Tolvash";
  Size2i design{1080, 1920};
  /// Use SDL's offscreen video driver (no display needed).
  bool offscreen = false;
  /// Window pixel size; {0,0} = fit the display (keeping the design aspect)
  /// or the design size when offscreen.
  Size2i size{0, 0};
  Stretch stretch = Stretch::Expand;
  bool vsync = true;
  bool resizable = true;
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and makes its GL context current. False (see error())
  /// when SDL, the window or a GLES 3 context cannot be made.
  bool create(const WindowConfig& config);
  /// Closes the window and context (also done by the destructor).
  void destroy();
  bool is_open() const;
  const std::string& error() const;

  /// Drains SDL's queue. Window resizes are handled here (viewport updated,
  /// size-changed callbacks run) and also passed on; every event goes to
  /// `handler`. A quit request sets quit_requested().
  void poll_events(const std::function<void(const SDL_Event&)>& handler);
  bool quit_requested() const;
  void clear_quit_request();
  /// Blocks until an SDL event is waiting (left in the queue for
  /// poll_events) or `seconds` have passed (infinity: no time limit). True
  /// when an event is waiting.
  bool wait_for_event(double seconds);
  /// The display's refresh rate in Hz (60 when it is not known, offscreen too).
  int refresh_rate() const;

  /// Makes this window's GL context current again (after another window).
  void make_current();
  /// Presents the frame; offscreen, waits for the frame's GL work to finish.
  void swap();
  /// True when present_rects() can show a part of the frame alone.
  bool can_present_rects() const;
  /// Shows only these rectangles of the back buffer (top-left origin) on the
  /// window, the rest of it staying as it was; false (nothing done) where the
  /// driver cannot, and then swap() must show the whole frame.
  bool present_rects(const std::vector<PixelRect>& rects);

  /// Framebuffer size in pixels.
  Size2i pixel_size() const;
  /// Size seen by screens, in design units.
  Vec2 viewport_size() const;
  Size2i design_size() const;
  /// Design units -> pixels factor.
  float scale() const;
  /// Pixel offset of the viewport's top-left (letterbox bars).
  Vec2 offset() const;
  /// Design -> pixel transform for RenderParams::view.
  Transform2D design_to_pixel() const;
  /// Pixel (window) coordinates -> design coordinates.
  Vec2 pixel_to_design(Vec2 px) const;

  /// Resizes the window (tests: the offscreen window changes size at once).
  void set_pixel_size(Size2i size);
  /// Lays screens out on another design size, shown by `stretch` (a phone's
  /// own viewport: the design is that size, kept and letterboxed).
  void set_design(Size2i design, Stretch stretch);
  Stretch stretch() const;
  /// Emitted with the new viewport size (design units) whenever it changes.
  Signal<Vec2> size_changed;
  /// Same as size_changed, as a plain callback.
  /// Returns an id for remove_size_listener.
  int add_size_listener(std::function<void(Vec2)> fn);
  void remove_size_listener(int id);

  /// The SDL_Window* (opaque) for platform code.
  void* sdl_window() const;

 private:
  void update_metrics();
  struct Impl;
  void find_partial_present();
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::gfx

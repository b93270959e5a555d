#pragma once
// The frame loop. One frame runs in fixed phases:
//   1 input     SDL events -> InputEvents -> the viewport (Escape and the
//               Android back key arrive as the action "ui_cancel")
//   2 tree      the scene tree's own frame (SceneTree::process_frame): worker
//               results, timers, nodes' _process, then this layer's phase
//               (tweens, sound fades, finished texture loads), deferred
//               calls, queued frees; the tree counts the frame
//   3 layout    one layout pass of the viewport
//   4 draw      the control tree into a draw list, rendered and presented;
//               then the tree's frame_post_draw
// Offscreen (SDL's offscreen driver) it can run a fixed number of frames with
// a fixed step and save a PNG of the last one; it also marks the run as
// headless (project_settings::is_headless) for as long as the app lives.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/SceneTree.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Viewport.h"
#include "engine/gfx/Window.h"

union SDL_Event;
struct SDL_Cursor;

namespace tv::gfx {

struct AppConfig {
  bool offscreen = false;
  /// Window pixel size ({0,0}: fit the display, or the design size offscreen).
  Size2i window_size{0, 0};
  /// Frames to run before stopping; <= 0 runs until quit.
  int frames = 0;
  /// PNG written after the last frame when set.
  std::string screenshot;
  /// Open the audio device (silently skipped when it cannot open).
  bool audio = true;
  bool vsync = true;
};

class App {
 public:
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// Opens the window, the renderer and the audio. False (see error()) when
  /// no window or GL context can be made.
  bool init(const AppConfig& config);
  const std::string& error() const { return error_; }

  tv::SceneTree& tree() { return *tree_; }
  /// The UI root (a child of the tree's root), sized to the viewport.
  Viewport& viewport() { return *viewport_; }
  Window& window() { return window_; }
  Renderer& renderer() { return renderer_; }

  /// Runs frames until quit or the configured count; then writes the
  /// screenshot if asked. Returns the process exit status.
  int run();
  /// One frame of `dt` seconds through every phase.
  void frame(double dt);
  void request_quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }

  /// Off: frames still build their draw list but put nothing on the window
  /// (a long test walk; a screenshot renders all the same). On by default.
  void set_presenting(bool on) { presenting_ = on; }
  bool presenting() const { return presenting_; }

  /// Builds this frame's draw list without rendering (tests), its glyphs
  /// rasterised for `pixels_per_unit` (0: the window's design-to-pixel scale),
  /// so text drawn smaller than the design keeps its thin strokes.
  const DrawList& build_draw_list(float pixels_per_unit = 0);
  /// Renders the UI at `size` pixels (design width scaled to it; the viewport
  /// is laid out for that aspect meanwhile) and writes a PNG. {0,0} = the
  /// viewport's own size. False when rendering or writing fails.
  bool save_screenshot(const std::string& path, Size2i size = {0, 0});

  int draw_calls_last_frame() const { return renderer_.draw_calls_last_frame(); }
  int texture_uploads_last_frame() const { return renderer_.texture_uploads_last_frame(); }
  /// Frames run so far (the scene tree's frame counter).
  uint64_t frames_run() const { return tree_->frame_count(); }

  /// Turns an SDL event into input for the viewport (positions in design
  /// units); mouse events SDL made from touches are dropped.
  void handle_sdl_event(const SDL_Event& e);

 private:
  int finger_index(int64_t finger_id, bool down, bool up);
  void apply_cursor();

  AppConfig config_;
  Window window_;
  Renderer renderer_;
  std::unique_ptr<tv::SceneTree> tree_;
  Viewport* viewport_ = nullptr;
  DrawList list_;
  bool quit_ = false;
  bool ready_ = false;
  bool presenting_ = true;
  int size_listener_ = 0;
  int frame_phase_ = 0;
  std::optional<bool> headless_before_;
  CursorShape cursor_ = CursorShape::Arrow;
  SDL_Cursor* hand_cursor_ = nullptr;
  Vec2 last_mouse_{};
  std::vector<int64_t> fingers_;
  std::string error_;
};

}  // namespace tv::gfx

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
// run() draws a frame only when its picture differs from the one on screen,
// compared triangle by triangle (picture_damage, DrawList.h): what one paints
// and the other does not, anywhere in the drawing order, less what an opaque
// fill drawn after it paints over. When that is a few small boxes (a pulse, a
// spark that came or went), a picture kept in a target the window's size is
// mended: only those rectangles are cleared and drawn again (scissored), and
// the kept picture is copied to the window. Where the window shows part of a
// frame (present_rects), its back buffer is never swapped and stays the
// picture on screen: it is mended itself, with no kept picture to copy.
// Anything more (a layout, a scroll, a popup) draws the whole frame straight
// to the window. It runs frames only
// while something needs them: input, a timer falling due, a running tween, a
// node that animates (clips, films, particles, fades, its own countdowns:
// Node::is_animating), worker results or texture loads still to come, sound
// fades, or a frame that just changed the picture. A control that animates
// only its picture and shows none of it (an opaque page over the weather's
// dust) is marked unseen after the frame and asks for none. Otherwise it waits
// for an event or the next timer, and when frames run they are paced to the
// display's rate with a real wait (vsync does not block everywhere); while the
// only thing running is tweens that declared a slower rate (a long pulse,
// drifting embers), at that rate, and input wakes the loop at once. After a
// wait the time that passed goes through the tree first (timers due meanwhile
// fire), then the frame runs with one display period, so an animation started
// by input or by a timer starts from its beginning. With a frame budget
// (`frames`) every frame is drawn, as `--screenshot` needs; offscreen such a
// run takes fixed steps and saves a PNG of the last frame. Offscreen also
// marks the run as headless
// (project_settings::is_headless) for as long as the app lives.

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  /// A phone's viewport ({0,0}: the 1080-wide design page, grown on long
  /// screens). When set, screens lay out at exactly this size and a window
  /// shows it scaled to fit, letterboxed.
  Size2i viewport{0, 0};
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
  /// The loop as run() runs it, for `seconds` of the clock (or until quit):
  /// a test leaves a screen alone on a fake clock (see set_waiter). A quit it
  /// was not asked for before stays with this run.
  void run_for(double seconds);
  /// One frame of `dt` seconds through every phase, drawn whatever changed
  /// (a --frames run, tests, benchmarks).
  void frame(double dt);
  /// One frame as run() runs it: drawn only when its picture differs from the
  /// one on screen, or the window needs it again (shown, exposed, resized).
  /// True when it was drawn.
  bool update(double dt);
  /// Phases 1 and 2 alone (input and the tree's frame): no layout, no drawing.
  void tick(double dt);
  void request_quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }

  /// True when the next frame has work whatever the clock says (see the top
  /// of this file); run() otherwise waits for input or the next timer.
  bool needs_frames() const;
  /// What needs frames now, for a person reading the frame statistics: the
  /// nodes that animate (class and name), active tweens, fades, loads.
  std::string frames_wanted_by() const;
  /// Frames whose picture went to the window (update and frame); frames that
  /// changed nothing on screen are not drawn and not counted.
  uint64_t frames_drawn() const { return frames_drawn_; }
  /// What the frames that built a draw list did since the last reset, with or
  /// without a window to present to: how many changed the picture, how many
  /// of those had to be drawn whole, and the share of the window the others
  /// mended.
  struct FrameTally {
    uint64_t built = 0;    ///< frames that built a draw list (update, frame)
    uint64_t changed = 0;  ///< of them, those whose picture differed from the last one
    uint64_t whole = 0;    ///< of those, drawn whole
    double shares = 0;     ///< the shares of the window the changed frames drew, summed (whole: 1)
    double largest_share = 0;
  };
  const FrameTally& frame_tally() const { return tally_; }
  void reset_frame_tally() { tally_ = {}; }
  /// How run() waits: `seconds` (may be infinite), ended early by an event
  /// when `until_input`. The default blocks on SDL's queue or sleeps; a test
  /// moves a fake clock instead (Clock / TestClock), so no test waits for real.
  using Waiter = std::function<void(double seconds, bool until_input)>;
  void set_waiter(Waiter waiter) { waiter_ = std::move(waiter); }

  /// Off: frames still build their draw list but put nothing on the window
  /// (a long test walk; a screenshot renders all the same). On by default;
  /// turning it on again draws the next frame whatever changed.
  void set_presenting(bool on) {
    if (on && !presenting_) force_draw_ = true;
    presenting_ = on;
  }
  bool presenting() const { return presenting_; }

  /// Builds this frame's draw list without rendering (tests), its glyphs
  /// rasterised for `pixels_per_unit` (0: the window's design-to-pixel scale),
  /// so text drawn smaller than the design size keeps its thin strokes.
  const DrawList& build_draw_list(float pixels_per_unit = 0);
  /// Renders the UI at `size` pixels (design width scaled to it; the viewport
  /// is laid out for that aspect meanwhile) and writes a PNG. {0,0} = the
  /// viewport's own size. False when rendering or writing fails.
  bool save_screenshot(const std::string& path, Size2i size = {0, 0});

  int draw_calls_last_frame() const { return renderer_.draw_calls_last_frame(); }
  /// Pixels the last drawn frame cleared and drew: the whole window, or only
  /// the rectangles that changed (see the top of this file).
  int64_t pixels_drawn_last_frame() const { return renderer_.pixels_drawn_last_frame(); }
  /// Off: every drawn frame is drawn whole (a comparison, a device whose
  /// scissored draws cost more than they save). On by default.
  void set_partial_redraw(bool on) { partial_redraw_ = on; }
  /// More separate damaged rectangles than this are merged, the pairs that
  /// add the fewest pixels first: scattered sparks are mended each in its
  /// own box rather than in unions that span the page between them (the
  /// menu's 120 motes mend 4 % of the window a frame in their own boxes, 6.5 %
  /// in 64 unions; a rectangle costs a scissored draw, far less than the
  /// pixels copied and shaded again in the unions).
  static constexpr size_t kMaxDamageRects = 128;
  /// The mended rectangles are merged to at most this many to be shown, and
  /// further where a union adds fewer pixels than this: each rectangle shown
  /// is a flush and a round trip to the display server, which cost as much
  /// as copying tens of thousands of pixels more (measured under X with a
  /// software driver, the server's time counted too).
  static constexpr size_t kMaxShownRects = 64;
  static constexpr int64_t kShownRectCost = 60000;
  /// The picture last drawn for the window (RGBA8, top row first): the kept
  /// picture after a mended frame, else the window's. Empty before the first
  /// drawn frame.
  Image read_frame();
  int texture_uploads_last_frame() const { return renderer_.texture_uploads_last_frame(); }
  /// Frames run so far (the scene tree's frame counter).
  uint64_t frames_run() const { return tree_->frame_count(); }

  /// Turns an SDL event into input for the viewport (positions in design
  /// units); mouse events SDL made from touches are dropped.
  void handle_sdl_event(const SDL_Event& e);

 private:
  int finger_index(int64_t finger_id, bool down, bool up);
  void apply_cursor();
  bool draw_frame(bool force);
  /// Turns a mend of the kept picture into a copy of the picture of what lies
  /// under the changes (the first triangles, alike since it was made) and a
  /// draw of the triangles above it, when there is such a picture or it is
  /// worth making now; otherwise leaves `p` to mend in full.
  void mend_over_base(RenderParams& p, size_t same_start, bool into_window);
  void run_counted();
  void run_paced(double seconds = std::numeric_limits<double>::infinity());
  /// The period frames need when only tweens and controls that declared a
  /// slower rate animate (Tween::set_frame_rate, PacedAnimation),
  /// else `period` (the display's).
  double slow_frame_period(double period) const;
  void wait(double seconds, bool until_input);

  AppConfig config_;
  Window window_;
  Renderer renderer_;
  std::unique_ptr<tv::SceneTree> tree_;
  Viewport* viewport_ = nullptr;
  DrawList list_;
  DrawList shown_;                    // the picture on screen
  PictureTriangles shown_triangles_;  // what it paints, as it was when drawn
  RenderTargetRef kept_frame_;        // that picture, kept to be mended
  bool kept_valid_ = false;           // false: the last frame went straight to the window
  bool back_valid_ = false;           // the window's back buffer holds the picture on screen
  RenderTargetRef base_frame_;        // the first base_triangles_ triangles of that picture alone
  size_t base_triangles_ = 0;
  bool base_valid_ = false;
  size_t last_same_start_ = 0;  // where the last mend's changes began
  // Mends running whose changes all began above the kept picture under them,
  // and the lowest place they began.
  int deeper_mends_ = 0;
  size_t deeper_start_ = 0;
  static constexpr int kDeepenBaseAfter = 10;
  FrameTally tally_;
  Size2i shown_pixels_{0, 0};
  Transform2D shown_view_{};
  Waiter waiter_;
  uint64_t frames_drawn_ = 0;
  bool quit_ = false;
  bool ready_ = false;
  bool presenting_ = true;
  bool force_draw_ = true;
  bool partial_redraw_ = true;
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

#pragma once
// ScreenHarness: the one harness every screen test uses. An offscreen window
// whose viewport is a phone's own (1080 x 1920 unless told; PHONE_SMALL and
// PHONE_LONG lay pages out at 720 x 1280 and 1080 x 2400), a stepped clock,
// frames run on demand through the app's real frame loop, taps and drags
// aimed at a node path or at the text a player sees, the visible texts read
// back, layout checks (text inside the screen, texts not overlapping) and a
// PNG of the screen.
//
//   ScreenHarness h;                          // skips the test when no GL works: TV_REQUIRE_SCREEN(h)
//   h.install_services();                     // AudioManager (silent) and FontScaleService, as the app
//                                             // mounts them; install_platform() adds the desktop platform
//   auto* screen = h.mount(std::make_unique<MyScreen>());
//   h.frames(3);
//   EXPECT_TRUE(h.tap_text("继续"));
//   EXPECT_THAT(h.visible_texts(), Contains("第4日 · 拂晓"));
//   h.screenshot("my_screen");                // <build>/screens/my_screen.png
//
// The first-session guide and the screen intros are off unless a test turns
// them on (set_guides), as a new player has them.
//
// Positions are viewport (design) coordinates. The clock only moves with the
// frames the test runs (1/60 s each unless told). A frame steps the tree and
// lays the screen out, as the game's frame does before it draws, and renders
// nothing: taps, hit tests and visible texts read that layout, and only a
// picture (screenshot) is rendered, so waiting a minute of game time costs
// the tree's work alone. The draw list is built on frames where something
// waits for a drawn frame (a film's first frame, frame_post_draw).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Control.h"
#include "ui/harness/TempUserDir.h"

namespace tv {
class PlatformService;
}
namespace tv::ui {
class AudioManagerClass;
class AudioOutput;
class FontScaleServiceNode;
}  // namespace tv::ui

namespace tv::ui::test {

class ScreenHarness {
 public:
  static constexpr gfx::Size2i PORTRAIT{1080, 1920};
  static constexpr gfx::Size2i PHONE_SMALL{720, 1280};
  static constexpr gfx::Size2i PHONE_LONG{1080, 2400};
  static constexpr double FRAME = 1.0 / 60.0;
  /// Both off while a harness lives unless set_guides turns them on.
  static constexpr const char* GUIDE_SETTING = "application/run/enable_newbie_guide_auto_start";
  static constexpr const char* INTROS_SETTING = "application/run/enable_system_intros";
  /// What every harness seeds the screens' random draws with.
  static constexpr uint64_t SEED = 20260101;

  /// The binary's one offscreen window, at `size` pixels, with an empty UI; the viewport is that size,
  /// so pages lay out as on a phone of that size. A `page` size lays them out at that size instead,
  /// shown scaled into the window (a long walk's pictures of the design page at half size).
  explicit ScreenHarness(gfx::Size2i size = PORTRAIT, gfx::Size2i page = {0, 0});
  ~ScreenHarness();
  ScreenHarness(const ScreenHarness&) = delete;
  ScreenHarness& operator=(const ScreenHarness&) = delete;

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  gfx::App& app() { return *app_; }
  gfx::Viewport& viewport() { return app_->viewport(); }
  SceneTree& tree() { return app_->tree(); }
  TestClock& clock() { return clock_; }
  const TempUserDir& user_dir() const { return user_; }

  /// Mounts the process-wide kit services under the scene root, as the app does:
  /// "AudioManager" (on `output`, silent without one) and "FontScaleService".
  void install_services(std::shared_ptr<AudioOutput> output = nullptr);
  AudioManagerClass* audio() const { return audio_; }
  /// Mounts "PlatformService" as a desktop player has it: the packaged configuration and the local
  /// mock, the privacy terms accepted when `consented` (a player who has been through the menu).
  PlatformService* install_platform(bool consented = true);
  /// The first-session guide and the screen intros on (as a new player has them) or off. Set it
  /// before the game session is mounted: the session mounts the guide when it starts.
  void set_guides(bool on);
  FontScaleServiceNode* font_scale() const { return font_scale_; }

  /// Adds a control to the viewport and returns it.
  template <class T>
  T* mount(std::unique_ptr<T> control) {
    return viewport().add_child(std::move(control));
  }

  // --- time -------------------------------------------------------------------
  /// One frame of `dt` seconds (the clock moves with it): the tree's frame and a layout pass.
  void frame(double dt = FRAME);
  void frames(int n, double dt = FRAME);
  /// Frames of 1/60 s until `seconds` have passed.
  void advance(double seconds);
  /// What the game's own loop did while the screen was left alone (see idle).
  struct IdleRun {
    uint64_t frames_run = 0;    ///< frames the loop ran (it sleeps till input or a timer otherwise)
    uint64_t frames_drawn = 0;  ///< of them, frames whose picture differed from the last one
    uint64_t drawn_whole = 0;   ///< of those, the ones that had to be drawn whole
    double largest_share = 0;   ///< the largest share of the window one drawn frame drew (whole: 1)
  };
  /// Leaves the screen alone for `seconds`: the game's own loop runs on the stepped clock, running
  /// frames only while something needs them, building each one's picture and comparing it with the
  /// last one as the game does (nothing goes to a window), and sleeping till the next timer
  /// otherwise. The first picture after other frames counts as drawn whole.
  IdleRun idle(double seconds);

  // --- finding ----------------------------------------------------------------
  /// A node by path from the viewport ("Screen/Panel/Button").
  gfx::Control* find(std::string_view path) const;
  /// The first control a player sees showing exactly `text` (or containing it).
  gfx::Control* find_text(std::string_view text, bool contains = false) const;
  /// Every text a player sees, in tree order.
  std::vector<std::string> visible_texts() const;
  /// Whether a player sees `c` (shown, not faded out, some of it on screen).
  bool is_seen(const gfx::Control* c) const;

  // --- input ------------------------------------------------------------------
  /// A touch down and up at the centre of `c`, then one frame. False when it is not seen.
  bool tap(const gfx::Control* c);
  bool tap_path(std::string_view path) { return tap(find(path)); }
  bool tap_text(std::string_view text, bool contains = false) { return tap(find_text(text, contains)); }
  /// Brings the first shown control with `text` (or containing it) into view as a player would,
  /// when a list or a map it lies on has scrolled it away: drags the box that clips it (the
  /// finger held still before it lifts, so nothing flings) until it is seen whole or nothing
  /// moves it. True when it is seen.
  bool reveal_text(std::string_view text, bool contains = false);
  /// The same for a control.
  bool scroll_into_view(const gfx::Control* c);
  /// A tap at a point, then one frame.
  void tap_at(gfx::Vec2 at);
  /// A touch drag in `steps` moves (one frame each), then release and a frame.
  void drag(gfx::Vec2 from, gfx::Vec2 to, int steps = 8);

  // --- checks and pictures ------------------------------------------------------
  /// Texts whose box leaves the screen, as "text @ x,y wxh" (not past the screen along an axis a scroll
  /// view on the screen scrolls: a drag brings that in).
  std::vector<std::string> texts_outside_screen() const;
  /// Pairs of seen texts whose inked boxes overlap where a player sees them (one inside a control of
  /// the other is fine; what a scroll view or a clip hides overlaps nothing).
  std::vector<std::string> overlapping_texts() const;
  /// Renders the screen at the window's pixel size to <build>/screens/<name>.png; returns the path ("" on
  /// failure).
  std::string screenshot(const std::string& name);

 private:
  TempUserDir user_;
  TestClock clock_{1'000'000};
  gfx::App* app_ = nullptr;  // shared by every harness of the binary
  bool ok_ = false;
  std::string why_;
  AudioManagerClass* audio_ = nullptr;
  FontScaleServiceNode* font_scale_ = nullptr;
};

/// Skips the current test when the harness could not open its window.
#define TV_REQUIRE_SCREEN(harness)                                                   \
  do {                                                                               \
    if (!(harness).ok()) GTEST_SKIP() << "no offscreen window: " << (harness).why(); \
  } while (0)

}  // namespace tv::ui::test

// The run loop draws a frame only when the picture changes, runs frames only
// while something needs them, and otherwise waits for input or the next
// timer. Driven on a fake clock: the loop's waits move the clock instead of
// sleeping, so every case runs at once and counts exactly.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Timer.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PacedAnimation.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/Particles.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::gfx {
namespace {

constexpr double kPeriod = 1.0 / 60.0;  // the offscreen display's rate

struct Wait {
  double seconds;
  bool until_input;
};

// One offscreen app whose loop runs on a TestClock until it quits or asks to
// wait with no time limit (nothing left that could change the screen).
class LoopRun {
 public:
  LoopRun() {
    AppConfig cfg;
    cfg.offscreen = true;
    cfg.window_size = {270, 480};
    cfg.audio = false;
    ok_ = app_->init(cfg);
    if (!ok_) why_ = app_->error();
    app_->set_waiter([this](double seconds, bool until_input) {
      waits.push_back({seconds, until_input});
      if (!(seconds < std::numeric_limits<double>::infinity()) || waits.size() > 100000) {
        idle_forever = until_input;
        app_->request_quit();
        return;
      }
      if (on_wait) on_wait(seconds, until_input);
      // As SDL's wait: input waiting in the queue ends a wait for input at once.
      if (until_input && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
      if (seconds > 0) clock.advance(seconds);
    });
  }
  ~LoopRun() {
    Tween::kill_all();
    app_.reset();                             // frees its GL names in its own context
    test::gfx_env().window().make_current();  // the app's window had taken the context
  }

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  App& app() { return *app_; }
  Viewport& ui() { return app_->viewport(); }
  double now() const { return double(clock.ticks_usec() - start_) / 1e6; }
  /// Quits the loop `seconds` from now (a timer: it wakes the loop itself).
  void quit_at(double seconds) {
    app_->tree().create_timer(seconds)->timeout.connect([this] { app_->request_quit(); });
  }
  int run() { return app_->run(); }
  /// Waits that were for input or a timer (not the pacing between frames).
  int idle_waits() const {
    int n = 0;
    for (const Wait& w : waits) n += w.until_input ? 1 : 0;
    return n;
  }

  TestClock clock{5'000'000};
  std::vector<Wait> waits;
  bool idle_forever = false;
  std::function<void(double, bool)> on_wait;

 private:
  uint64_t start_ = 5'000'000;
  std::unique_ptr<App> app_ = std::make_unique<App>();
  bool ok_ = false;
  std::string why_;
};

#define TV_REQUIRE_LOOP(run)                                              \
  do {                                                                    \
    TV_REQUIRE_GL();                                                      \
    if (!(run).ok()) GTEST_SKIP() << "no offscreen app: " << (run).why(); \
  } while (0)

// A finger going down and up at a design point, queued for the loop's next wait.
void push_tap(Window& w, Vec2 design_point, int finger) {
  const Vec2 px = w.design_to_pixel().apply(design_point);
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = px.x / float(w.pixel_size().w);
    e.tfinger.y = px.y / float(w.pixel_size().h);
    SDL_PushEvent(&e);
  }
}

// A small picture whose pixels turn green a second in, its node untouched.
void repaint_texture_after_a_second(LoopRun& r) {
  auto tex = Texture::create(4, 4);
  auto* rect = r.ui().add_child(std::make_unique<TextureRect>());
  rect->set_texture(tex);
  rect->set_rect({0, 0, 64, 64});
  r.app().tree().create_timer(1.0)->timeout.connect([tex] {
    tex->image().fill(Pixel{0, 255, 0, 255});
    tex->mark_dirty();
  });
}

struct DrawCase {
  const char* name;
  // Builds the scene (the loop starts right after); quit_at() ends the run.
  std::function<void(LoopRun&)> setup;
  uint64_t drawn_min, drawn_max;
};

TEST(AppLoopTest, DrawsOnlyTheFramesWhoseScreenChanged) {
  const std::vector<DrawCase> cases = {
      {"a still screen: the first picture, then nothing",
       [](LoopRun& r) {
         r.ui().add_child(std::make_unique<Label>("静候", "Still"));
         r.quit_at(10.0);
       },
       1, 1},
      {"a timer that changes nothing seen",
       [](LoopRun& r) {
         r.ui().add_child(std::make_unique<Label>("静候", "Still"));
         r.app().tree().create_timer(2.0)->timeout.connect([] {});
         r.quit_at(10.0);
       },
       1, 1},
      {"a timer that changes a text: one more picture",
       [](LoopRun& r) {
         auto* label = r.ui().add_child(std::make_unique<Label>("静候", "Text"));
         r.app().tree().create_timer(2.0)->timeout.connect([label] { label->set_text("天亮了"); });
         r.quit_at(10.0);
       },
       2, 2},
      {"a one-second fade: a picture a frame while it runs, none after",
       [](LoopRun& r) {
         auto* rect = r.ui().add_child(std::make_unique<ColorRect>(Color{0.8f, 0.2f, 0.1f, 1}));
         rect->set_rect({10, 10, 100, 100});
         rect->create_tween()->tween_property(rect, ControlProperty::Alpha, 0.f, 1.0);
         r.quit_at(10.0);
       },
       60, 62},
      {"a paused fade draws nothing more",
       [](LoopRun& r) {
         auto* rect = r.ui().add_child(std::make_unique<ColorRect>(Color{0.8f, 0.2f, 0.1f, 1}));
         rect->set_rect({10, 10, 100, 100});
         auto tw = rect->create_tween();
         tw->tween_property(rect, ControlProperty::Alpha, 0.f, 1.0);
         tw->pause();
         r.quit_at(10.0);
       },
       1, 1},
      {"a burst of particles: pictures until the last one dies",
       [](LoopRun& r) {
         auto* p = r.ui().add_child(std::make_unique<Particles>());
         p->set_position({100, 200});
         ParticleParams params;
         params.one_shot = true;
         params.lifetime = 0.5;
         p->set_params(params);
         p->set_emitting(true);
         r.quit_at(10.0);
       },
       28, 33},
      {"a picture changed in place (a texture's pixels)",
       [](LoopRun& r) {
         repaint_texture_after_a_second(r);
         r.quit_at(10.0);
       },
       2, 2},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun r;
    TV_REQUIRE_LOOP(r);
    c.setup(r);
    ASSERT_EQ(r.run(), 0);
    EXPECT_GE(r.app().frames_drawn(), c.drawn_min);
    EXPECT_LE(r.app().frames_drawn(), c.drawn_max);
    EXPECT_NEAR(r.now(), 10.0, 2 * kPeriod) << "the run ends on its quit timer";
    // Idle, the loop sleeps through to the next timer: a handful of waits,
    // not one a frame.
    EXPECT_LE(r.idle_waits(), 4);
  }
}

TEST(AppLoopTest, WithNothingToWaitForTheLoopSleepsUntilInput) {
  LoopRun r;
  TV_REQUIRE_LOOP(r);
  r.ui().add_child(std::make_unique<Label>("静候", "Still"));
  ASSERT_EQ(r.run(), 0);
  EXPECT_TRUE(r.idle_forever) << "asked for a wait with no time limit, ended only by input";
  EXPECT_EQ(r.app().frames_drawn(), 1u);
  EXPECT_LE(r.app().frames_run(), 3u);
}

TEST(AppLoopTest, FramesThatRunKeepToTheDisplaysRate) {
  LoopRun r;
  TV_REQUIRE_LOOP(r);
  auto* rect = r.ui().add_child(std::make_unique<ColorRect>(Color{0.2f, 0.4f, 0.8f, 1}));
  rect->set_rect({0, 0, 50, 50});
  rect->create_tween()->tween_property(rect, ControlProperty::Position, Vec2{200, 0}, 2.0);
  r.quit_at(3.0);
  ASSERT_EQ(r.run(), 0);
  // Two seconds of movement at 60 frames a second, not as fast as the loop
  // could spin; each paced wait fills the rest of a display period.
  EXPECT_NEAR(double(r.app().frames_run()), 2.0 / kPeriod, 4);
  for (const Wait& w : r.waits) {
    if (!w.until_input) {
      EXPECT_LE(w.seconds, kPeriod + 1e-9);
    }
  }
}

// A box that drifts in its own _process, at the rate it declares (0: the display's).
class Drift : public ColorRect, public PacedAnimation {
 public:
  explicit Drift(int fps) : ColorRect(Color{0.9f, 0.5f, 0.1f, 1}), fps_(fps) { set_process(true); }
  int animation_frame_rate() const override { return fps_; }

 protected:
  bool is_animating() const override { return true; }
  void _process(double delta) override { set_position(position() + Vec2{float(12 * delta), 0}); }

 private:
  int fps_;
};

struct PaceCase {
  const char* name;
  std::function<void(LoopRun&)> setup;
  double frames_a_second;
};

TEST(AppLoopTest, TweensAndNodesThatDeclaredASlowerRateRunAtItWhileNothingElseRuns) {
  auto pulse = [](LoopRun& r, Vec2 at, int fps) {
    auto* rect = r.ui().add_child(std::make_unique<ColorRect>(Color{0.8f, 0.6f, 0.2f, 1}));
    rect->set_rect({at, {100, 60}});
    auto tw = rect->create_tween();
    tw->set_loops(0).set_frame_rate(fps);
    tw->tween_property(rect, ControlProperty::Alpha, 0.45f, 0.9, 1.f);
    tw->tween_property(rect, ControlProperty::Alpha, 1.f, 0.9);
  };
  auto drift = [](LoopRun& r, Vec2 at, int fps) {
    auto* box = r.ui().add_child(std::make_unique<Drift>(fps));
    box->set_rect({at, {30, 30}});
  };
  const std::vector<PaceCase> cases = {
      {"a pulse at 30",
       [&](LoopRun& r) {
         pulse(r, {100, 100}, 30);
       },
       30},
      {"two pulses at 30 and 20: the faster",
       [&](LoopRun& r) {
         pulse(r, {100, 100}, 30);
         pulse(r, {100, 400}, 20);
       },
       30},
      {"a pulse at 30 beside a tween at the display's rate",
       [&](LoopRun& r) {
         pulse(r, {100, 100}, 30);
         auto* box = r.ui().add_child(std::make_unique<ColorRect>(Color{0.2f, 0.4f, 0.8f, 1}));
         box->set_rect({100, 800, 50, 50});
         box->create_tween()->tween_property(box, ControlProperty::Position, Vec2{300, 800}, 10.0);
       },
       60},
      {"a rate above the display's keeps the display's",
       [&](LoopRun& r) {
         pulse(r, {100, 100}, 240);
       },
       60},
      {"a drifting node at 20",
       [&](LoopRun& r) {
         drift(r, {20, 20}, 20);
       },
       20},
      {"a drifting node at 20 and a pulse at 30: the faster",
       [&](LoopRun& r) {
         drift(r, {20, 20}, 20);
         pulse(r, {100, 400}, 30);
       },
       30},
      {"a drifting node at 20 beside one at the display's",
       [&](LoopRun& r) {
         drift(r, {20, 20}, 20);
         drift(r, {20, 600}, 0);
       },
       60},
  };
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun r;
    TV_REQUIRE_LOOP(r);
    c.setup(r);
    r.quit_at(4.0);
    ASSERT_EQ(r.run(), 0);
    EXPECT_NEAR(double(r.app().frames_run()), 4.0 * c.frames_a_second, 4);
  }
}

TEST(AppLoopTest, InputWakesALoopPacedForASlowPulseAtOnce) {
  // Between the frames of a slow pulse the loop waits for input too: a tap
  // is answered in the frame it arrives, not a slow period later.
  LoopRun r;
  TV_REQUIRE_LOOP(r);
  auto* rect = r.ui().add_child(std::make_unique<ColorRect>(Color{0.8f, 0.6f, 0.2f, 1}));
  rect->set_rect({0, 0, 100, 60});
  auto tw = rect->create_tween();
  tw->set_loops(0).set_frame_rate(30);
  tw->tween_property(rect, ControlProperty::Alpha, 0.45f, 0.9, 1.f);
  tw->tween_property(rect, ControlProperty::Alpha, 1.f, 0.9);
  auto* button = r.ui().add_child(std::make_unique<Button>("点火"));
  button->set_rect({20, 400, 400, 200});
  double pressed_at = -1;
  button->pressed.connect([&] { pressed_at = r.now(); });
  double sent_at = -1;
  r.on_wait = [&](double seconds, bool until_input) {
    if (sent_at >= 0 || r.now() < 2.0) return;
    EXPECT_TRUE(until_input) << "a slow pace waits for input too";
    // The finger lands 5 ms into this wait, which then ends at once.
    r.clock.advance(0.005);
    sent_at = r.now();
    push_tap(r.app().window(), {220, 500}, 3);
    (void)seconds;
  };
  r.quit_at(3.0);
  ASSERT_EQ(r.run(), 0);
  ASSERT_GE(sent_at, 0);
  EXPECT_NEAR(pressed_at, sent_at, 1e-6);
}

TEST(AppLoopTest, AFadeStartedAfterASleepStartsFromItsBeginning) {
  // A timer 5 s into an idle screen starts a half-second fade: the frame that
  // runs it is one display period long, the sleep went through the tree
  // before it, so the fade shows its first step instead of its end.
  LoopRun r;
  TV_REQUIRE_LOOP(r);
  auto* rect = r.ui().add_child(std::make_unique<ColorRect>(Color{1, 1, 1, 1}));
  rect->set_rect({0, 0, 50, 50});
  float first_alpha = -1;
  double fired_at = -1;
  r.app().tree().create_timer(5.0)->timeout.connect([&] {
    fired_at = r.now();
    rect->create_tween()->tween_property(rect, ControlProperty::Alpha, 0.f, 0.5);
    r.app().tree().frame_post_draw.connect(rect, [&] {
      if (first_alpha < 0) first_alpha = rect->modulate().a;
    });
  });
  r.quit_at(8.0);
  ASSERT_EQ(r.run(), 0);
  EXPECT_NEAR(fired_at, 5.0, kPeriod + 1e-6);
  EXPECT_NEAR(first_alpha, 1.0 - kPeriod / 0.5, 0.01);
}

TEST(AppLoopTest, ATimeCountedInProcessRunsFramesWhileTheNodeSaysItAnimates) {
  // A countdown kept in _process (no Timer) is only seen by a loop that runs
  // frames while the node says it animates.
  struct Countdown : Control {
    double left = 1.5;
    std::function<void()> rang;
    bool is_animating() const override { return left > 0; }
    void _process(double dt) override {
      if (left <= 0) return;
      left -= dt;
      if (left <= 1e-9) rang();
    }
  };
  LoopRun r;
  TV_REQUIRE_LOOP(r);
  auto* c = r.ui().add_child(std::make_unique<Countdown>());
  double rang_at = -1;
  c->rang = [&] { rang_at = r.now(); };
  r.quit_at(4.0);
  ASSERT_EQ(r.run(), 0);
  EXPECT_NEAR(rang_at, 1.5, 2 * kPeriod);
}

TEST(AppLoopTest, InputWakesTheLoopAndATapIsDrawnOnce) {
  LoopRun r;
  TV_REQUIRE_LOOP(r);
  auto* button = r.ui().add_child(std::make_unique<Button>("点火"));
  button->set_rect({20, 20, 400, 200});
  int presses = 0;
  button->pressed.connect([&] {
    ++presses;
    button->set_text("火已点着");
  });
  bool sent = false;
  // Three seconds into the idle wait a finger goes down and up on the button.
  r.on_wait = [&](double seconds, bool until_input) {
    if (!until_input || sent) return;
    sent = true;
    r.clock.advance(3.0 - r.now());
    push_tap(r.app().window(), {220, 120}, 7);
    (void)seconds;
  };
  r.quit_at(6.0);
  ASSERT_EQ(r.run(), 0);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(r.app().frames_drawn(), 2u) << "the first picture, then the button's new text";
}

// A still scene of a few layers under whatever a case adds.
void add_still_scene(Viewport& ui) {
  auto* bg = ui.add_child(std::make_unique<ColorRect>(Color{0.85f, 0.78f, 0.62f, 1}));
  bg->set_full_rect();
  auto* title = ui.add_child(std::make_unique<Label>("回到托尔瓦什", "Title"));
  title->set_rect({40, 60, 1000, 120});
  auto* band = ui.add_child(std::make_unique<ColorRect>(Color{0.3f, 0.2f, 0.1f, 0.6f}));
  band->set_rect({0, 300, 1080, 400});
}

// A gold frame over a card, its opacity pulsing without end, as an objective
// card shows it.
Panel* add_pulsing_frame(Viewport& ui, Rect2 box) {
  auto* card = ui.add_child(std::make_unique<ColorRect>(Color{0.95f, 0.9f, 0.8f, 1}));
  card->set_rect(box);
  auto* frame = ui.add_child(std::make_unique<Panel>("Frame"));
  StyleBoxFlat style;
  style.draw_center = false;
  style.border_color = Color::hex(0xD4AF37);
  style.set_border_width_all(3);
  style.set_corner_radius_all(14);
  frame->set_style(style);
  frame->set_rect(box);
  frame->set_z_index(1);
  auto tw = frame->create_tween();
  tw->set_loops(0);
  tw->tween_property(frame, ControlProperty::Alpha, 0.45f, 0.9, 1.f);
  tw->tween_property(frame, ControlProperty::Alpha, 1.f, 0.9);
  return frame;
}

struct DamageCase {
  const char* name;
  std::function<void(LoopRun&)> setup;
  // The most pixels a drawn frame after the first may clear and draw; < 0:
  // the change must be drawn whole.
  int64_t most_pixels;
};

TEST(AppLoopTest, AFrameThatChangedInAFewSmallBoxesRedrawsOnlyThem) {
  // The window is 270 x 480 pixels: a design unit is a quarter of a pixel.
  const int64_t whole = 270 * 480;
  const std::vector<DamageCase> cases = {
      {"a pulsing frame of 200 x 80: its box and a few pixels around it",
       [](LoopRun& r) {
         add_pulsing_frame(r.ui(), {100, 900, 200, 80});
       },
       (50 + 6) * (20 + 6)},
      {"two pulsing frames far apart: their two boxes",
       [](LoopRun& r) {
         add_pulsing_frame(r.ui(), {100, 900, 200, 80});
         add_pulsing_frame(r.ui(), {700, 1500, 200, 80});
       },
       2 * (50 + 6) * (20 + 6)},
      {"a small box moving 40 to the right: where it was and where it is",
       [](LoopRun& r) {
         auto* box = r.ui().add_child(std::make_unique<ColorRect>(Color{0.2f, 0.4f, 0.8f, 1}));
         box->set_rect({400, 1200, 80, 80});
         box->create_tween()->tween_property(box, ControlProperty::Position, Vec2{440, 1200}, 1.0);
       },
       (30 + 6) * (20 + 6)},
      {"a box of half the window fading: drawn whole",
       [](LoopRun& r) {
         auto* box = r.ui().add_child(std::make_unique<ColorRect>(Color{0.2f, 0.4f, 0.8f, 1}));
         box->set_rect({0, 0, 1080, 960});
         box->create_tween()->tween_property(box, ControlProperty::Alpha, 0.f, 1.0);
       },
       -1},
      {"a list that grows by a row (a layout change): drawn whole",
       [](LoopRun& r) {
         auto* list = r.ui().add_child(std::make_unique<VBoxContainer>());
         list->set_rect({100, 800, 600, 400});
         list->add_child(std::make_unique<Label>("第一行"));
         r.app().tree().create_timer(1.0)->timeout.connect(
             [list] { list->add_child(std::make_unique<Label>("第二行")); });
       },
       -1},
      {"a picture changed in place (a texture's pixels): drawn whole",
       [](LoopRun& r) { repaint_texture_after_a_second(r); }, -1},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun r;
    TV_REQUIRE_LOOP(r);
    add_still_scene(r.ui());
    c.setup(r);
    std::vector<int64_t> drawn;  // pixels of each drawn frame
    uint64_t seen = 0;
    r.app().tree().frame_post_draw.connect([&] {
      if (r.app().frames_drawn() == seen) return;
      seen = r.app().frames_drawn();
      drawn.push_back(r.app().pixels_drawn_last_frame());
    });
    r.quit_at(3.0);
    ASSERT_EQ(r.run(), 0);
    ASSERT_GE(drawn.size(), 2u) << "the first picture and a change";
    EXPECT_EQ(drawn[0], whole) << "the first picture is drawn whole";
    if (c.most_pixels < 0) {
      for (size_t i = 1; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], whole) << "frame " << i;
      continue;
    }
    // The first change that can be mended draws the kept picture whole
    // (frames drawn whole go straight to the window); then only the boxes.
    ASSERT_GE(drawn.size(), 3u);
    for (size_t i = 2; i < drawn.size(); ++i) {
      EXPECT_GT(drawn[i], 0) << "frame " << i;
      EXPECT_LE(drawn[i], c.most_pixels) << "frame " << i;
    }
  }
}

TEST(AppLoopTest, AMendedFrameIsThePictureAWholeRedrawGives) {
  // Mid-pulse, the kept picture mended frame by frame must equal, pixel for
  // pixel, the same moment drawn whole: the frame over text, a shadowed box
  // under it, a clipped list beside it.
  TV_REQUIRE_GL();
  AppConfig cfg;
  cfg.offscreen = true;
  cfg.window_size = {540, 960};
  cfg.audio = false;
  App app;
  ASSERT_TRUE(app.init(cfg)) << app.error();
  Viewport& ui = app.viewport();
  add_still_scene(ui);
  auto* shadowed = ui.add_child(std::make_unique<Panel>("Shadowed"));
  StyleBoxFlat box;
  box.bg_color = Color{0.9f, 0.85f, 0.7f, 1};
  box.shadow_color = Color{0, 0, 0, 0.5f};
  box.shadow_size = 12;
  box.set_corner_radius_all(20);
  shadowed->set_style(box);
  shadowed->set_rect({60, 860, 500, 200});
  auto* text = ui.add_child(std::make_unique<Label>("先去打水，再烧开井水", "Text"));
  text->set_rect({120, 900, 400, 80});
  auto* list = ui.add_child(std::make_unique<VBoxContainer>());
  list->set_rect({600, 850, 300, 90});
  list->set_clip_contents(true);
  for (const char* row : {"清水三桶", "柴火两捆", "谷子一斗"}) list->add_child(std::make_unique<Label>(row));
  add_pulsing_frame(ui, {80, 880, 860, 160});

  app.update(0);
  const int64_t whole = int64_t(540) * 960;
  ASSERT_EQ(app.pixels_drawn_last_frame(), whole);
  for (int i = 0; i < 40; ++i) {  // two thirds of the way down
    ASSERT_TRUE(app.update(1.0 / 60.0)) << "a pulse changes every frame";
    // The first one fills the kept picture; the rest mend it.
    if (i > 0) {
      ASSERT_LT(app.pixels_drawn_last_frame(), whole / 3) << "frame " << i << " is mended, not drawn whole";
    }
  }
  const Image mended = app.read_frame();
  app.frame(0);  // the same moment, drawn whole to the window
  ASSERT_EQ(app.pixels_drawn_last_frame(), whole);
  const Image redrawn = app.read_frame();
  ASSERT_FALSE(mended.empty());
  ASSERT_EQ(mended.width(), redrawn.width());
  ASSERT_EQ(mended.height(), redrawn.height());
  int differ = 0;
  for (int y = 0; y < mended.height(); ++y)
    for (int x = 0; x < mended.width(); ++x)
      if (!(mended.pixel(x, y) == redrawn.pixel(x, y))) ++differ;
  EXPECT_EQ(differ, 0) << "pixels that differ between the mended and the whole picture";
  test::gfx_env().window().make_current();
}

// A mote drifting without end that does nothing but draw itself, as a
// particle stream does.
struct Drifter : Control {
  Drifter() : Control("Drifter") { set_rect({300, 1200, 24, 24}); }
  bool animates_picture_only() const override { return true; }
  bool is_animating() const override { return !picture_unseen(); }
  void _process(double dt) override {
    if (picture_sight() != Sight::Hidden) set_position(position() + Vec2{float(dt) * 30, 0});
  }
  void draw(Canvas& c) override { c.draw_rect({{}, size()}, Color{1, 0.6f, 0.1f, 0.9f}); }
};

TEST(AppLoopTest, AStreamNobodySeesKeepsNoFramesRunningAndMovesAgainOnceItShows) {
  struct SeenCase {
    const char* name;
    Color cover;
    double uncovered_at;  // < 0: never
    uint64_t run_min, run_max;
  };
  const std::vector<SeenCase> cases = {
      {"under an opaque card: asleep after its first frames", {0.2f, 0.15f, 0.1f, 1}, -1, 1, 4},
      {"under a veil it shows through: every frame runs", {0, 0, 0, 0.5f}, -1, 170, 181},
      {"the card taken away after a second: it moves again", {0.2f, 0.15f, 0.1f, 1}, 1.0, 115, 125},
  };
  for (const SeenCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun r;
    TV_REQUIRE_LOOP(r);
    add_still_scene(r.ui());
    auto* drifter = r.ui().add_child(std::make_unique<Drifter>());
    auto* card = r.ui().add_child(std::make_unique<ColorRect>(c.cover));
    card->set_rect({100, 1000, 880, 600});
    if (c.uncovered_at >= 0)
      r.app().tree().create_timer(c.uncovered_at)->timeout.connect([card] { card->hide(); });
    r.quit_at(3.0);
    ASSERT_EQ(r.run(), 0);
    EXPECT_GE(r.app().frames_run(), c.run_min);
    EXPECT_LE(r.app().frames_run(), c.run_max);
    EXPECT_EQ(drifter->picture_unseen(), c.uncovered_at < 0 && c.cover.a >= 1);
  }
}

TEST(AppLoopTest, AMendedFrameIsThePictureAWholeRedrawGivesAsBoxesComeAndGo) {
  // Sparks born and freed every few frames, over the page, between its
  // layers and under an opaque card: mended frame by frame, the kept
  // picture must equal, pixel for pixel, the same moment drawn whole.
  TV_REQUIRE_GL();
  AppConfig cfg;
  cfg.offscreen = true;
  cfg.window_size = {540, 960};
  cfg.audio = false;
  App app;
  ASSERT_TRUE(app.init(cfg)) << app.error();
  Viewport& ui = app.viewport();
  add_still_scene(ui);
  auto* under = ui.add_child(std::make_unique<Control>("Under"));
  under->set_full_rect();
  auto* card = ui.add_child(std::make_unique<ColorRect>(Color{0.2f, 0.15f, 0.1f, 1}, "Card"));
  card->set_rect({600, 1300, 400, 400});
  auto* over = ui.add_child(std::make_unique<Control>("Over"));
  over->set_full_rect();
  int born = 0;
  auto spawn = [&](Control* parent, Vec2 at) {
    auto* s = parent->add_child(std::make_unique<ColorRect>(Color{1, 0.55f, 0.1f, 0.9f}));
    s->set_rect({at, {18, 18}});
    auto t = s->create_tween();
    t->tween_property(s, ControlProperty::Position, at + Vec2{6, -60}, 0.4);
    t->tween_callback([s] { s->queue_free(); });
    ++born;
  };
  app.update(0);
  const int64_t whole = int64_t(540) * 960;
  for (int i = 0; i < 40; ++i) {
    if (i % 3 == 0) {
      spawn(over, {float(200 + 13 * i), 1500});
      spawn(under, {float(220 + 11 * i), 1400});  // between the still layers and the card
      spawn(under, {float(650 + 5 * i), 1450});   // under the card: hidden
    }
    ASSERT_TRUE(app.update(1.0 / 60.0)) << "frame " << i;
    if (i > 0) {
      EXPECT_LT(app.pixels_drawn_last_frame(), whole / 3) << "frame " << i << " is mended";
    }
  }
  ASSERT_GT(born, 20);
  const Image mended = app.read_frame();
  // The same moment drawn whole into a picture of the window's size (the
  // window itself rounds edges that fall on a pixel's centre the other way up).
  const std::string path = ::testing::TempDir() + "/boxes_come_and_go.png";
  ASSERT_TRUE(app.save_screenshot(path, {540, 960}));
  const std::optional<Image> redrawn = Image::load(path);
  ASSERT_TRUE(redrawn.has_value());
  ASSERT_FALSE(mended.empty());
  ASSERT_EQ(mended.width(), redrawn->width());
  ASSERT_EQ(mended.height(), redrawn->height());
  int differ = 0;
  for (int y = 0; y < mended.height(); ++y)
    for (int x = 0; x < mended.width(); ++x)
      if (!(mended.pixel(x, y) == redrawn->pixel(x, y))) ++differ;
  EXPECT_EQ(differ, 0) << "pixels that differ between the mended and the whole picture";
  test::gfx_env().window().make_current();
}

TEST(AppLoopTest, AMendSendsEachRectangleOnlyTheTrianglesThatReachIt) {
  // Sparks drifting apart over a page, each mended in its own rectangle.
  // Drawing the triangles of a whole layer in every rectangle (lines of text
  // over the page, or a card under the sparks when the picture kept under the
  // changes was made while a badge under the card faded in) costs more than
  // drawing the frame whole; a mend sends only what reaches each rectangle,
  // above the picture kept under the changes.
  struct MendCase {
    const char* name;
    bool badge_first;   // a badge under the card fades in first
    bool text_over;     // the lines of text are drawn above the sparks
    double most_share;  // of the triangles a whole frame sends
  };
  const std::vector<MendCase> cases = {
      {"text drawn over the sparks", false, true, 0.5},
      {"a card of text under the sparks, a badge under it faded in first", true, false, 0.1},
  };
  for (const MendCase& c : cases) {
    SCOPED_TRACE(c.name);
    TV_REQUIRE_GL();
    AppConfig cfg;
    cfg.offscreen = true;
    cfg.window_size = {540, 960};
    cfg.audio = false;
    App app;
    ASSERT_TRUE(app.init(cfg)) << app.error();
    Viewport& ui = app.viewport();
    add_still_scene(ui);
    auto* badge = ui.add_child(std::make_unique<ColorRect>(Color{0.6f, 0.1f, 0.1f, 1}, "Badge"));
    badge->set_rect({900, 120, 60, 60});
    if (c.badge_first) {
      badge->set_modulate({1, 1, 1, 0});
      badge->create_tween()->tween_property(badge, ControlProperty::Alpha, 1.f, 0.3);
    }
    auto add_text = [&ui] {
      for (int row = 0; row < 24; ++row) {
        auto* line = ui.add_child(std::make_unique<Label>("先去打水再烧开井水", "Line"));
        line->set_rect({60, 760 + 44.f * float(row), 960, 40});
      }
    };
    if (!c.text_over) add_text();
    auto* sparks = ui.add_child(std::make_unique<Control>("Sparks"));
    sparks->set_full_rect();
    for (int i = 0; i < 12; ++i) {
      const Vec2 at{80.f + 20.f * float(i), 800.f + 70.f * float(i)};  // over the lines of text
      auto* s = sparks->add_child(std::make_unique<ColorRect>(Color{1, 0.55f, 0.1f, 0.9f}));
      s->set_rect({at, {14, 14}});
      s->create_tween()->tween_property(s, ControlProperty::Position, at + Vec2{8, -120}, 2.0);
    }
    if (c.text_over) add_text();

    app.update(0);
    for (int i = 0; i < 45; ++i) app.update(1.0 / 60.0);  // the badge is in, the sparks keep moving
    int64_t most = 0;
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(app.update(1.0 / 60.0)) << "the sparks move every frame";
      ASSERT_LT(app.pixels_drawn_last_frame(), int64_t(540) * 960 / 3) << "frame " << i << " is mended";
      most = std::max(most, app.renderer().triangles_drawn_last_frame());
    }
    app.frame(0);
    const int64_t whole = app.renderer().triangles_drawn_last_frame();
    EXPECT_LE(double(most), c.most_share * double(whole))
        << most << " triangles sent in a mend, " << whole << " in the frame drawn whole";
    test::gfx_env().window().make_current();
  }
}

TEST(AppLoopTest, AFrameBudgetDrawsEveryFrameAsBefore) {
  TV_REQUIRE_GL();
  AppConfig cfg;
  cfg.offscreen = true;
  cfg.window_size = {270, 480};
  cfg.audio = false;
  cfg.frames = 12;
  App app;
  ASSERT_TRUE(app.init(cfg)) << app.error();
  app.viewport().add_child(std::make_unique<Label>("静候", "Still"));
  ASSERT_EQ(app.run(), 0);
  EXPECT_EQ(app.frames_run(), 12u);
  EXPECT_EQ(app.frames_drawn(), 12u);
  test::gfx_env().window().make_current();
}

}  // namespace
}  // namespace tv::gfx

// Frame costs of the UI kit, each against an empty frame measured in the same
// process: an idle screen of action buttons, the same with a toast showing and
// a tween running, and an action list scrolling. Per frame: GL draw calls,
// texture uploads, and our own CPU work (the tree's frame, layout and the
// draw-list build; GL submission excluded). Targets: at most 60 draw calls,
// no upload on an idle frame, our work at most 3x the empty frame's.
//
//   build/release/bin/tolvash-bench-ui            (SDL_VIDEODRIVER=offscreen)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/gfx/App.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/animation/UIAnimationLib.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/AudioOutput.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/feedback/FeedbackPresenter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/settings/FontScaleServiceNode.h"
#include "ui/tokens/UIStyle.h"

namespace {

using namespace tv;
using namespace tv::ui;

// Each frame advances the tree by this fixed step, however long the frame really took, so
// animation progress does not depend on the machine's speed.
constexpr double kDt = 1.0 / 60.0;
// Warm-up frames run and render like the others but stay out of the figures, so one run is 270
// frames, of which frames 30 to 269 count.
constexpr int kWarmup = 30;
constexpr int kMeasured = 240;

// Audio output that does nothing: every load yields null and no channel ever reports as playing,
// so the kit's audio manager can exist without a sound device.
class Quiet : public AudioOutput {
 public:
  bool has_bus(std::string_view) const override { return false; }
  AudioStreamRef load(const std::string&) override { return nullptr; }
  int open_channel() override { return 0; }
  void start(int, const AudioStreamRef&, float, float, bool, const std::string&) override {}
  void set_volume_db(int, float, const std::string&) override {}
  void stop(int) override {}
  bool is_playing(int) const override { return false; }
};

// Means over the measured frames. tree_us, layout_us and list_us split work_us into its three
// consecutive stages, so they add up to it apart from rounding.
struct FrameFigures {
  double work_us = 0;  // mean per frame
  double draw_calls = 0, uploads = 0;
  double tree_us = 0, layout_us = 0, list_us = 0;
};

// Runs frames the way the app does, timing our part and rendering for the counts.
FrameFigures run_frames(gfx::App& app, const std::function<void(int)>& per_frame = {}) {
  FrameFigures f;
  gfx::RenderParams params;
  // Size and transform are read once for the whole run, so the window must not be resized while
  // frames are being measured.
  params.framebuffer = app.window().pixel_size();
  params.view = app.window().design_to_pixel();
  for (int i = 0; i < kWarmup + kMeasured; ++i) {
    // The hook runs before the first timestamp, so the cost of showing a toast or setting a scroll
    // offset is not counted, only what the frame then does because of it.
    if (per_frame) per_frame(i);
    const auto t0 = std::chrono::steady_clock::now();
    app.tree().process_frame(kDt);
    const auto ta = std::chrono::steady_clock::now();
    app.viewport().layout();
    const auto tb = std::chrono::steady_clock::now();
    const gfx::DrawList& list = app.build_draw_list();
    const auto t1 = std::chrono::steady_clock::now();
    // The stage times are divided by kMeasured as they are added, while work_us and the counts are
    // summed raw and divided after the loop. A new field must follow one way or the other, not
    // both.
    if (i >= kWarmup) {
      f.tree_us += std::chrono::duration<double, std::micro>(ta - t0).count() / kMeasured;
      f.layout_us += std::chrono::duration<double, std::micro>(tb - ta).count() / kMeasured;
      f.list_us += std::chrono::duration<double, std::micro>(t1 - tb).count() / kMeasured;
    }
    // Rendering comes after the last timestamp, which keeps GL submission out of work_us. It also
    // runs during warm-up, so textures uploaded on first use are not charged to the measured
    // frames. The counters read below describe this call, so they must come after it.
    app.renderer().render(list, params);
    if (i < kWarmup) continue;
    f.work_us += std::chrono::duration<double, std::micro>(t1 - t0).count();
    f.draw_calls += app.renderer().draw_calls_last_frame();
    f.uploads += app.renderer().texture_uploads_last_frame();
  }
  f.work_us /= kMeasured;
  f.draw_calls /= kMeasured;
  f.uploads /= kMeasured;
  return f;
}

std::unique_ptr<gfx::App> make_app() {
  // The last argument 0 keeps a driver already set in the environment. Vsync is off below so that
  // whole frames, as timed for the empty baseline, do not wait for a display. Returns null when
  // the app cannot start, which callers must check.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto app = std::make_unique<gfx::App>();
  gfx::AppConfig cfg;
  cfg.offscreen = true;
  cfg.audio = false;
  cfg.vsync = false;
  if (!app->init(cfg)) return nullptr;
  return app;
}

// One whole frame of the app with nothing on screen: the tree's frame, layout,
// the draw list and the GL submission of the cleared screen.
double empty_frame_us() {
  // Measured once, on the first call, and reused by every later benchmark in the process. Unlike
  // work_us it times whole frames, GL submission included. A failed start gives 0, which report()
  // has to handle.
  static double us = [] {
    auto app = make_app();
    if (!app) return 0.0;
    for (int i = 0; i < kWarmup; ++i) app->frame(kDt);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kMeasured; ++i) app->frame(kDt);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / kMeasured;
  }();
  return us;
}

// The kit's services and a page of four action buttons under the feedback layer.
struct KitScreen {
  // Owns the tree that the raw pointers below point into, so they are valid only as long as it
  // lives. When it is null the constructor returns early and they stay null.
  std::unique_ptr<gfx::App> app = make_app();
  FeedbackPresenter* presenter = nullptr;
  std::vector<ActionChoiceButton*> buttons;
  gfx::ScrollContainer* scroll = nullptr;

  explicit KitScreen(bool scrolling = false) {
    if (!app) return;
    auto* root = app->tree().root();
    root->add_child(std::make_unique<FontScaleServiceNode>());
    root->add_child(std::make_unique<AudioManagerClass>(std::make_shared<Quiet>()));
    auto& vp = app->viewport();
    auto* paper = vp.add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "Paper"));
    paper->set_full_rect();
    auto* page = vp.add_child(std::make_unique<gfx::MarginContainer>("Page"));
    page->set_full_rect();
    UIStyle::apply_safe_area_margins(page, vp.viewport_size());
    gfx::Control* holder = page;
    if (scrolling) {
      scroll = page->add_child(std::make_unique<gfx::ScrollContainer>("Scroll"));
      holder = scroll;
    }
    auto* column = holder->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
    column->set_separation(UIStyle::CARD_GAP);
    const int lists = scrolling ? 5 : 1;
    for (int l = 0; l < lists; ++l) {
      // Ids run on across lists: list 2, card 3 gets id a11 and the number 12 in its title. In
      // each list card 1 is recommended, card 3 locked and the other two available.
      auto* list = column->add_child(std::make_unique<ActionChoiceList>());
      Value cards = Value::array();
      for (int i = 0; i < 4; ++i)
        cards.push_back({{"id", "a" + std::to_string(l * 4 + i)},
                         {"icon_text", "粮"},
                         {"title", "分粮第" + std::to_string(l * 4 + i + 1) + "份"},
                         {"description", "按人头分下今日口粮"},
                         {"cost", "余粮 -2"},
                         {"state", i == 1   ? "recommended"
                                   : i == 3 ? "locked"
                                            : "available"}});
      list->setup(cards);
    }
    presenter = vp.add_child(std::make_unique<FeedbackPresenter>());
    presenter->setup(nullptr);
    for (int i = 0; i < 3; ++i) app->frame(kDt);
  }
};

void report(benchmark::State& state, const FrameFigures& f, double draw_target, bool idle) {
  const double empty = empty_frame_us();
  state.counters["draw_calls"] = f.draw_calls;
  state.counters["uploads"] = f.uploads;
  state.counters["work_us"] = f.work_us;
  state.counters["tree_us"] = f.tree_us;
  state.counters["layout_us"] = f.layout_us;
  state.counters["list_us"] = f.list_us;
  state.counters["empty_us"] = empty;
  // Avoids dividing by zero when the empty frame could not be measured.
  state.counters["ratio"] = empty > 0 ? f.work_us / empty : 0;
  state.counters["target"] = 3.0;
  // With an empty frame of 100 us, work up to 300 us passes. An idle screen needs a mean of
  // exactly 0 uploads, so a single one in 240 frames misses. An empty time of 0 makes any positive
  // work miss. The result is only a label and does not fail the run.
  const bool ok = f.draw_calls <= draw_target && (!idle || f.uploads == 0) && f.work_us <= 3.0 * empty;
  state.SetLabel(ok ? "meets" : "MISSES");
}

void BM_IdleFrame(benchmark::State& state) {
  KitScreen s;
  if (!s.app) return state.SkipWithError("no offscreen window");
  FrameFigures f;
  for (auto _ : state) f = run_frames(*s.app);
  report(state, f, 60, true);
}

void BM_ToastAndTweenFrame(benchmark::State& state) {
  KitScreen s;
  if (!s.app) return state.SkipWithError("no offscreen window");
  FrameFigures f;
  for (auto _ : state) {
    // Action_a0 is looked up by node name and matches the first card's id, a0, so changing the ids
    // in KitScreen affects this lookup.
    gfx::Tween::Ref pulse =
        UIAnimationLib::pulse(s.app->viewport().find_child("Action_a0")
                                  ? dynamic_cast<gfx::Control*>(s.app->viewport().find_child("Action_a0"))
                                  : nullptr);
    // Over 270 frames the toast is shown at frame 0, in warm-up, and again at frame 150, inside
    // the measured part. At kDt that is 2.5 seconds apart.
    f = run_frames(*s.app, [&](int i) {
      // A toast on screen the whole time: a new one as each ends.
      if (i % 150 == 0)
        s.presenter->toast_layer()->show_message("余粮 -2 · 饮水 +3 · 第" + std::to_string(i) + "帧",
                                                 "reward");
    });
    if (pulse) pulse->kill();
  }
  report(state, f, 60, false);
}

void BM_ScrollingListFrame(benchmark::State& state) {
  KitScreen s(true);
  if (!s.app) return state.SkipWithError("no offscreen window");
  FrameFigures f;
  for (auto _ : state) {
    f = run_frames(*s.app, [&](int i) {
      const float max = s.scroll->max_scroll().y;
      // Sweeps from the top to 119/120 of the range, then jumps back. With a range of 600, frame
      // 30 sets 150, frame 119 sets 595 and frame 120 sets 0. The 240 measured frames cover
      // exactly two sweeps, so every offset counts twice.
      s.scroll->set_v_scroll(max * float(i % 120) / 120.f);
    });
  }
  report(state, f, 60, false);
}

// One iteration is enough because run_frames averages by itself. The reported time therefore
// covers the whole batch of frames; the per-frame figures are in the counters.
BENCHMARK(BM_IdleFrame)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToastAndTweenFrame)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollingListFrame)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Frame costs of the world hub, each against an empty frame measured in the
// same process, on the real app shell (router, feedback and day-crossing
// layers) and a new game: the hub idle on its home layer, the same with a
// command's result being written into its result popup again and again, and
// with the day seal of a rest playing over it. Per frame: GL draw calls,
// texture uploads, and our own CPU work (the tree's frame, layout and the
// draw-list build; GL submission excluded). Targets as for the kit's frames:
// at most 60 draw calls, no upload on an idle frame, our work at most 3x the
// empty frame's.
//
//   build/release/bin/tolvash-bench-hub            (SDL_VIDEODRIVER=offscreen)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/RouteScreens.h"
#include "engine/gfx/App.h"
#include "services/session/GameSession.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/AudioOutput.h"
#include "ui/components/transitions/RestDayTransition.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/screens/world_hub/HubResultPopup.h"
#include "ui/screens/world_hub/WorldHubScreen.h"
#include "ui/settings/FontScaleServiceNode.h"

namespace {

using namespace tv;
using namespace tv::ui;

constexpr double kDt = 1.0 / 60.0;
constexpr int kWarmup = 30;
constexpr int kMeasured = 240;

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

struct FrameFigures {
  double work_us = 0, draw_calls = 0, uploads = 0, tree_us = 0, layout_us = 0, list_us = 0;
};

FrameFigures run_frames(gfx::App& app, const std::function<void(int)>& per_frame = {}) {
  FrameFigures f;
  gfx::RenderParams params;
  params.framebuffer = app.window().pixel_size();
  params.view = app.window().design_to_pixel();
  for (int i = 0; i < kWarmup + kMeasured; ++i) {
    if (per_frame) per_frame(i);
    const auto t0 = std::chrono::steady_clock::now();
    app.tree().process_frame(kDt);
    const auto ta = std::chrono::steady_clock::now();
    app.viewport().layout();
    const auto tb = std::chrono::steady_clock::now();
    const gfx::DrawList& list = app.build_draw_list();
    const auto t1 = std::chrono::steady_clock::now();
    app.renderer().render(list, params);
    if (i < kWarmup) continue;
    f.tree_us += std::chrono::duration<double, std::micro>(ta - t0).count() / kMeasured;
    f.layout_us += std::chrono::duration<double, std::micro>(tb - ta).count() / kMeasured;
    f.list_us += std::chrono::duration<double, std::micro>(t1 - tb).count() / kMeasured;
    f.work_us += std::chrono::duration<double, std::micro>(t1 - t0).count() / kMeasured;
    f.draw_calls += double(app.renderer().draw_calls_last_frame()) / kMeasured;
    f.uploads += double(app.renderer().texture_uploads_last_frame()) / kMeasured;
  }
  return f;
}

std::unique_ptr<gfx::App> make_app() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto app = std::make_unique<gfx::App>();
  gfx::AppConfig cfg;
  cfg.offscreen = true;
  cfg.audio = false;
  cfg.vsync = false;
  if (!app->init(cfg)) return nullptr;
  return app;
}

double empty_frame_us() {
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

// The app shell as the game mounts it, on a new game, showing the hub.
struct HubApp {
  std::unique_ptr<gfx::App> app = make_app();
  AppRouter* router = nullptr;
  WorldHubScreen* hub = nullptr;

  HubApp() {
    if (!app) return;
    RouteScreens::register_all();
    auto* root = app->tree().root();
    root->add_child(std::make_unique<FontScaleServiceNode>());
    root->add_child(std::make_unique<AudioManagerClass>(std::make_shared<Quiet>()));
    root->add_child(std::make_unique<GameSession>());
    router = app->viewport().add_child(std::make_unique<AppRouter>());
    for (int i = 0; i < 3; ++i) app->frame(kDt);
    router->navigate_to("world_hub", Value{{"layer", "home"}});
    for (int i = 0; i < 5; ++i) app->frame(kDt);
    hub = dynamic_cast<WorldHubScreen*>(router->current_screen());
    // The day is open (the waking story read), as after the first minute of play.
    if (hub != nullptr && router->game_data_center() != nullptr) {
      router->game_data_center()->dispatch(
          Value{{"type", "mainline.consume_story"}, {"feedback_mode", "silent"}});
      hub->setup(Value::object());
      for (int i = 0; i < 5; ++i) app->frame(kDt);
    }
  }
};

void report(benchmark::State& state, const FrameFigures& f, bool idle) {
  const double empty = empty_frame_us();
  state.counters["draw_calls"] = f.draw_calls;
  state.counters["uploads"] = f.uploads;
  state.counters["work_us"] = f.work_us;
  state.counters["tree_us"] = f.tree_us;
  state.counters["layout_us"] = f.layout_us;
  state.counters["list_us"] = f.list_us;
  state.counters["empty_us"] = empty;
  state.counters["ratio"] = empty > 0 ? f.work_us / empty : 0;
  const bool ok = f.draw_calls <= 60 && (!idle || f.uploads == 0) && f.work_us <= 3.0 * empty;
  state.SetLabel(ok ? "meets" : "MISSES");
}

void BM_HubIdleFrame(benchmark::State& state) {
  HubApp s;
  if (s.hub == nullptr) return state.SkipWithError("no offscreen window or no hub");
  FrameFigures f;
  for (auto _ : state) f = run_frames(*s.app);
  report(state, f, true);
}

void BM_HubCommandFeedbackFrame(benchmark::State& state) {
  HubApp s;
  if (s.hub == nullptr) return state.SkipWithError("no offscreen window or no hub");
  FrameFigures f;
  for (auto _ : state) {
    f = run_frames(*s.app, [&](int i) {
      // A command's result written into the popup, a new one each second.
      if (i % 60 == 0) s.hub->execute_action(Value{{"id", "inspect"}});
    });
  }
  report(state, f, false);
}

void BM_HubDayCrossingFrame(benchmark::State& state) {
  HubApp s;
  if (s.hub == nullptr) return state.SkipWithError("no offscreen window or no hub");
  auto* seal = s.hub->add_child(std::make_unique<RestDayTransition>());
  seal->transition_finished.connect(seal, [seal] { seal->play_transition(2); });
  seal->play_transition(2);
  FrameFigures f;
  for (auto _ : state) f = run_frames(*s.app);
  report(state, f, false);
}

BENCHMARK(BM_HubIdleFrame)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HubCommandFeedbackFrame)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HubDayCrossingFrame)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

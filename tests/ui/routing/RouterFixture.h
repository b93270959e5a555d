#pragma once
// The router on the test harness: the real route table, the real main menu,
// and a probe screen registered under the layout path of each gameplay route
// a test visits, so that what the router does to a screen (set-ups, params,
// activations, back requests, ad outcomes) can be read back.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "services/session/GameSession.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RouteTable.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/save/ProgressResetDialog.h"

namespace tv::ui::test {

class ProbeScreen : public gfx::Control, public RoutedScreen {
 public:
  explicit ProbeScreen(std::string route_name)
      : gfx::Control("Probe_" + route_name), route(std::move(route_name)) {
    set_full_rect();
    // Lets unclaimed presses through to the router's swipe.
    set_mouse_filter(gfx::MouseFilter::Ignore);
    // Below the router's back button, as a real page leaves room for it.
    make_child<gfx::Label>("页面：" + route, "RouteLabel")->set_position({120, 240});
  }
  ~ProbeScreen() override { end_lifetime(); }

  void setup(const Value& params) override {
    setups.push_back(params);
    hub = injected;
    // As the world hub does: its layer follows the params it is set up with.
    if (state && has(params, "layer")) (*state)["layer"] = params["layer"];
  }
  void set_game_data_center(GameDataCenter* h) override { injected = h; }
  void on_route_activated() override { ++activations; }
  void on_route_deactivated() override { ++deactivations; }
  std::optional<Value> get_route_state_params() const override { return state; }
  bool apply_internal_route_params(const Value& params) override {
    if (!offers_internal) return false;
    internal.push_back(params);
    if (has(params, "layer")) (*state)["layer"] = params["layer"];
    return true;
  }
  bool handle_system_back() override {
    ++back_calls;
    if (back_answers.empty()) return false;
    const bool answer = back_answers.front();
    back_answers.erase(back_answers.begin());
    return answer;
  }
  bool show_notice(const std::string& text) override {
    notices.push_back(text);
    return true;
  }
  Signal<>* playback_completed_signal() override { return offers_playback ? &playback : nullptr; }
  Signal<const std::string&>* reward_request_signal(RewardFamily family) override {
    if (family == RewardFamily::Xinhuo && offers_xinhuo) return &xinhuo_requested;
    if (family == RewardFamily::FarmLabor && offers_farm) return &farm_requested;
    return nullptr;
  }
  Signal<const std::string&>* rewind_request_signal() override {
    return offers_rewind ? &rewind_requested : nullptr;
  }
  Signal<const std::string&>* ad_entry_exposed_signal() override {
    return offers_exposed ? &exposed : nullptr;
  }
  void on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) override {
    outcomes.emplace_back(family, outcome, result);
  }
  void on_rewarded_rewind_request_failed(const Value& result) override { rewind_failures.push_back(result); }
  void on_rewarded_rewind_closed() override { ++rewind_closed; }

  /// The params of the last setup.
  Value last_params() const { return setups.empty() ? Value() : setups.back(); }

  std::string route;
  std::vector<Value> setups;
  GameDataCenter* hub = nullptr;
  GameDataCenter* injected = nullptr;
  int activations = 0, deactivations = 0, back_calls = 0;
  std::optional<Value> state;
  bool offers_internal = false;
  std::vector<Value> internal;
  std::vector<bool> back_answers;
  std::vector<std::string> notices;
  bool offers_playback = false, offers_xinhuo = false, offers_farm = false, offers_rewind = false,
       offers_exposed = false;
  Signal<> playback;
  Signal<const std::string&> xinhuo_requested, farm_requested, rewind_requested, exposed;
  std::vector<std::tuple<RewardFamily, RewardOutcome, Value>> outcomes;
  std::vector<Value> rewind_failures;
  int rewind_closed = 0;
};

/// Routes that get a probe: every gameplay route the router tests visit.
inline const std::vector<std::string>& probe_routes() {
  static const std::vector<std::string> routes{
      "world_hub",      "village_overview", "farm_field",     "market",           "inventory", "role_book",
      "headphone_hint", "tea_house",        "chapter_ending", "bad_ending_video", "workshop",  "cooking"};
  return routes;
}

class RouterFixture : public ::testing::Test {
 protected:
  RouterFixture() = default;
  /// The app on a phone of that size, laid out by it.
  explicit RouterFixture(gfx::Size2i phone) : h(phone) {}
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    RouteScreens::register_all();
    for (const std::string& route : probe_routes()) {
      const std::string path = RouteTable::scene_path(route);
      gfx::LayoutRegistry::shared().add(path, [route] {
        auto probe = std::make_unique<ProbeScreen>(route);
        if (route == "world_hub") {
          probe->state =
              Value{{"layer", "home"}, {"home_space", "inner"}, {"focus_id", ""}, {"operator_id", ""}};
          probe->offers_internal = true;
        }
        if (route == "bad_ending_video") probe->offers_playback = true;
        // The reward families of the real screens of these routes.
        if (route == "farm_field") probe->offers_xinhuo = probe->offers_farm = true;
        if (route == "inventory") probe->offers_xinhuo = true;
        if (route == "chapter_ending") probe->offers_rewind = true;
        return probe;
      });
    }
    start();
  }
  /// Mounts the services and the router and runs a frame: the boot.
  void start() {
    h.install_services();
    before_router();
    session = GameSession::find_under(h.tree().root());
    auto made = std::make_unique<AppRouter>();
    made->set_initial_route(initial_route);
    router = h.mount(std::move(made));
    h.frame();
  }
  /// Takes the whole app down and boots it again (files in the user folder stay).
  void restart() {
    gfx::Tween::kill_all();
    for (Node* child : h.viewport().get_children()) h.viewport().remove_child(child);
    for (Node* child : h.tree().root()->get_children())
      if (child != &h.viewport()) h.tree().root()->remove_child(child);
    h.tree().deferred_queue().clear();
    router = nullptr;
    session = nullptr;
    start();
  }
  void TearDown() override {
    for (const std::string& route : probe_routes())
      gfx::LayoutRegistry::shared().remove(RouteTable::scene_path(route));
  }
  /// Mounts what the router should find; the default is a game session.
  virtual void before_router() { h.tree().root()->add_child(std::make_unique<GameSession>()); }

  ProbeScreen* shown() const { return dynamic_cast<ProbeScreen*>(router->current_screen()); }
  std::string route() const { return router->current_screen_name(); }
  std::vector<std::string> history_names() const {
    std::vector<std::string> names;
    for (const auto& e : router->history_stack()) names.push_back(e.name);
    return names;
  }
  /// Makes the current run end (as a fatal crisis would) and tells the router.
  void end_the_run() {
    GameDataCenter* hub = router->game_data_center();
    Value state = hub->state();
    state["run_state"]["status"] = "ending";
    hub->replace_state(state);
    hub->state_changed.emit();
  }
  /// Taps slot `i` (from 1) of the open save-slot dialog.
  bool pick_slot(int i) { return h.tap_text("档案 " + std::to_string(i)); }
  std::string dialog_title() const {
    ProgressResetDialog* d = router->progress_reset_dialog();
    return d != nullptr && d->is_visible_in_tree() ? d->title_label()->text() : std::string();
  }

  ScreenHarness h;
  /// What `--route` would open after the menu ("" for none), set before a (re)start.
  std::string initial_route;
  GameSession* session = nullptr;
  AppRouter* router = nullptr;
};

}  // namespace tv::ui::test

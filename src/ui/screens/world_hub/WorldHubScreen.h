#pragma once
// WorldHubScreen: the route `world_hub`, where the player lives — one of
// three full-bleed scene layers (home, manor, world) under a persistent HUD,
// the crisis card, a strip of context actions and the layer switcher, with
// the hub's popups and modal pages over them. It reads the home snapshot,
// builds the hub view through the view models, lays it out, and changes the
// game only by dispatching commands (always with feedback mode "page_custom":
// it shows every result itself, in its result popup).
//
// Invariants:
//  - Layer, home space and operator are kept in normal form ("home" /
//    "inner" / "shen_ling" for anything unknown).
//  - The hub listens to no state signal: it rebuilds after its own commands
//    and when the router sets it up again.
//  - At most one hub popup opens at a time (the two modal pages, once open,
//    accept a new set-up); while any is open the underlay (HUD, crisis card,
//    strip, switcher, shortcuts, hotspots) is hidden and scene input ignored.
//  - While the ink transition runs, scene input, hotspots and the operator
//    toggle do nothing; a layer asked for meanwhile is shown after it.
//  - A rest is one at a time; its running mark is cleared on every way out
//    (refused, settled, or the transition gone without finishing).
//  - A press on the scene that turned into a drag is the hub's own: its
//    release never reaches the router's swipe, so a swipe that began on a
//    hotspot cannot move the hub the wrong way.
//  - The monthly story is opened by an instance at most once.
//
// The scene itself (layers, films, the ink transition, the scene's rules) is
// HubSceneCanvas; the page says which layer, home space and operator show.
//
// Sections of the source: construction · the router's
// contract · refresh and apply · layers, media and the transition · hotspots
// and input · the context strip · actions and results · rest · popups and
// modal pages · modal tracking.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/world_hub/GestureArbiter.h"
#include "ui/components/world_hub/HubHotspotLayer.h"
#include "ui/routing/RoutedScreen.h"

namespace tv::ui {

class HubContextStrip;
class HubPopupHost;
class HubResultPopup;
class HubSceneCanvas;
class PersistentWorldHUD;
class PrimaryCrisisPanel;
class RestDayTransition;
class SceneLayerSwitcher;

class WorldHubScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/world_hub/WorldHubScreen";
  static constexpr float CHRONICLE_SHORTCUT_SIZE = 128.f;
  /// A page narrower than this lays its status panel out for a narrow phone.
  static constexpr float NARROW_WIDTH = 900.f;
  static constexpr float TITLE_GAP = 12.f;
  static constexpr float HOTSPOT_GAP = 8.f;
  /// The room's things on a narrow page, against their size on a wide one.
  static constexpr float NARROW_MARKER_SCALE = 0.7f;
  static constexpr float CHRONICLE_SHORTCUT_CARD_MARGIN = 20.f;
  static constexpr float XINHUO_SHORTCUT_SIZE = HubHotspotLayer::XINHUO_SHORTCUT_SIZE;
  static constexpr const char* MISSING_GATE_TEXT =
      "[WorldHubScreen] GameDataCenter missing; WorldHub cannot build real view data";

  WorldHubScreen();
  ~WorldHubScreen() override;

  // --- RoutedScreen ------------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override;
  std::optional<Value> get_route_state_params() const override;
  bool apply_internal_route_params(const Value& params) override;
  bool handle_system_back() override;
  gfx::Control* get_atmosphere_target() override;
  std::string get_atmosphere_visual_context() const override;
  std::string get_atmosphere_audio_context() const override;

  /// Global rectangles of the scene, backdrop, HUD, crisis card, strip,
  /// switcher and viewport (diagnostics).
  Value debug_layout_rects() const;

  // --- what tests and tools read ---------------------------------------------------------
  const std::string& current_layer() const { return layer_; }
  const std::string& home_space() const { return home_space_; }
  const std::string& operator_id() const { return operator_; }
  const std::string& focus_id() const { return focus_; }
  const Value& hub_view() const { return hub_view_; }
  GameDataCenter* game_data_center() const { return hub_; }
  gfx::Control* modal_host() const;
  bool modal_open() const;
  HubResultPopup* result_popup() const { return result_popup_; }
  PersistentWorldHUD* hud() const { return hud_; }
  PrimaryCrisisPanel* crisis_panel() const { return crisis_; }
  SceneLayerSwitcher* switcher() const { return switcher_; }
  bool transition_active() const;
  bool rest_running() const { return rest_running_; }
  bool monthly_story_prompted() const { return monthly_story_prompted_; }
  /// Runs an action as a tap on a strip card or the crisis button would.
  void execute_action(const Value& action);
  void activate_hotspot(const std::string& hotspot_id);
  /// Asks for a layer as the switcher does.
  void request_layer(const std::string& layer_id);
  void toggle_operator();

 protected:
  void _ready() override;
  void _resized() override;
  void _unhandled_input(const gfx::InputEvent& e) override;

 private:
  void build();
  GameDataCenter* find_game_data_center();
  void refresh_view();
  void apply_hub_view();
  void late_refresh();
  void try_monthly_story();
  Value route_state() const;
  void restore_requested_pages(const Value& params, bool modal_page);

  // layers, media, transition
  void layout_scene_canvas();
  void keep_titles_clear();
  void keep_hotspots_clear();
  void set_layer(const std::string& layer_id);
  void drain_pending_layer();
  void transition_scene(std::function<void()> apply_change, int direction);
  void refresh_view_with_transition();
  void apply_layer_change(const std::string& layer_id);
  void on_layer_changed(const std::string& layer_id);
  void resume_current_media();
  void apply_audio_context();

  // hotspots, input
  void rebuild_hotspots();
  std::string hotspot_at(gfx::Vec2 global) const;
  void place_xinhuo_shortcut();
  void place_chronicle_shortcut();
  void schedule_chronicle_reflow();

  // actions, results
  void navigate_or_apply(const std::string& route, const Value& params);
  Value route_params_of(const Value& source) const;
  void dispatch_and_show(const Value& command, bool from_labour);
  void show_action_result(const Value& result, bool refresh_local_gathering);
  void show_result_view(const Value& view);
  void refresh_after_result(bool with_labour);
  void on_result_dismissed();
  void run_mainline_story_action(const Value& action, const Value& command);
  void go_to_story_reader(const Value& action_params);
  static bool story_reader_available();

  // rest
  void open_rest_popup();
  void on_rest_confirmed(const Value& command);
  void finish_rest_transition(RestDayTransition* transition, const Value& result);
  Value home_bar_action(const std::string& id) const;

  // popups and pages
  bool household_event_pending() const;
  void request_local_gathering(const std::string& focus);

  // modal tracking
  void set_underlay_visible(bool visible);
  void update_layer_chrome();

  GameDataCenter* hub_ = nullptr;
  Value hub_view_ = Value::object();
  std::string layer_ = "home";
  std::string home_space_ = "inner";
  std::string focus_;
  std::string operator_ = "shen_ling";
  GestureArbiter arbiter_;
  bool pointer_active_ = false;
  HubHotspotLayer hotspots_;
  std::string pending_layer_;
  bool chronicle_reflow_scheduled_ = false;
  bool rest_running_ = false;
  bool pending_result_refresh_ = false;
  bool pending_labour_refresh_ = false;
  bool monthly_story_prompted_ = false;
  bool built_ = false;

  HubSceneCanvas* scene_ = nullptr;
  gfx::Control* safe_root_ = nullptr;
  PersistentWorldHUD* hud_ = nullptr;
  PrimaryCrisisPanel* crisis_ = nullptr;
  HubContextStrip* context_strip_ = nullptr;
  SceneLayerSwitcher* switcher_ = nullptr;
  HubPopupHost* modal_host_ = nullptr;
  HubResultPopup* result_popup_ = nullptr;
};

}  // namespace tv::ui

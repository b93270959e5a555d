#pragma once
// AppRouter: the root of the app's UI, the control "AppRouter" that fills the
// window. It holds the page shell in which every screen is shown, owns the
// route table's screens (one current screen, the back stack, the cache of
// reusable screens), answers the system back request, runs the platform boot
// gate in front of play, takes the player into play, wires rewarded ads back
// to the screens, and mounts the presenters that sit above every screen.
//
// Invariants:
//  - navigate_to is the only way the shown screen changes. A navigation asked
//    for while another runs is dropped whole.
//  - While the run is ending, every navigation to a gameplay route lands on
//    the bad-ending video or the chapter ending, with no params and no push.
//  - The back stack holds at most HISTORY_LIMIT entries; the oldest gives way.
//  - A cached screen stays in ScreenContainer for the app's life, hidden while
//    another is shown; it is set up again only when the hub changed since it
//    was last entered or new params ask for it.
//  - Screens, services and the hub are reached through interfaces and by
//    name; a missing one silences its feature and is never an error. A route
//    whose screen cannot be built shows the error card in the screen area and
//    leaves the old screen as it was.
//  - Headless (no display) there are no transitions and no preloads.
// Main thread only.
//
// Sections of the source: start-up · the hub and the session · navigation ·
// the switch and the cache · back, swipes and quitting · shell and
// atmosphere · the boot gate's host · menu flows and entering play.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Control.h"
#include "ui/components/common/IAppRouter.h"
#include "ui/routing/PlatformBootGate.h"
#include "ui/routing/RouteTable.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class AdService;
class GameDataCenter;
class GameSession;
class PlatformService;
}  // namespace tv
namespace tv::gfx {
class ColorRect;
class MarginContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class AppShell;
class AtmosphereOverlay;
class BottomNavBar;
class ConflictDialog;
class DayCrossPresenter;
class FeedbackPresenter;
class MenuOverlayHost;
class ProgressResetDialog;
class RewardedAdWiring;
class SaveBindingDialog;
class SaveSlotDialog;
class SystemGuideManager;

class AppRouter : public gfx::Control, public IAppRouter, public PlatformBootGate::Host {
 public:
  static constexpr const char* NODE_NAME = "AppRouter";
  static constexpr double TRANSITION_IN_SECONDS = 0.12;
  static constexpr double TRANSITION_OUT_SECONDS = 0.14;
  static constexpr float TRANSITION_ANDROID_MAX_ALPHA = 0.62f;
  static constexpr float TRANSITION_INK_MAX_ALPHA = 0.78f;
  static constexpr size_t HISTORY_LIMIT = 32;
  static constexpr float SWIPE_MIN_DISTANCE = 86.f;
  static constexpr float SWIPE_DOMINANCE = 1.3f;
  static constexpr int TRANSITION_Z = 100;
  static constexpr int BACK_BUTTON_Z = 190;

  static constexpr const char* BOOT_ERROR_TITLE = "启动失败";
  static constexpr const char* BOOT_ERROR_DETAIL =
      "请查看 Android logcat 中的 [BOOT_ERROR] / [UI_LOAD] 日志。";
  static constexpr const char* RETURN_TITLE = "要返回主菜单吗？";
  static constexpr const char* RETURN_BODY =
      "当前已进入烬原。返回主菜单将离开当前存档页面，但本地进度不会丢失。";
  static constexpr const char* RETURN_CONFIRM = "返回主菜单";
  static constexpr const char* EXIT_TITLE = "要离开烬原吗？";
  static constexpr const char* EXIT_BODY = "离开后本地账本已经保留，下次可以从这里继续。";
  static constexpr const char* EXIT_CONFIRM = "退出";
  static constexpr const char* SAVE_FAILED_FALLBACK = "账本暂时没有写入，请稍后重试。";
  static constexpr const char* CONTINUE_NO_SAVE = "还没有可继续的存档，请先开始新游戏。";

  /// A history entry: the route left and the params that rebuild it.
  struct HistoryEntry {
    std::string name;
    Value params;
  };

  AppRouter();
  ~AppRouter() override;

  /// The router in the tree of `from` (by name from the root), or nullptr.
  static AppRouter* find(const Node* from);

  // --- set-up before entering the tree ------------------------------------------------
  /// Called for the quit steps (the app's request_quit); without one the app keeps running.
  void set_quit_handler(std::function<void()> quit) { quit_handler_ = std::move(quit); }
  /// A route opened right after the main menu (for `--route`). That road goes
  /// straight to a page, so the sign-in's save-binding question is not asked.
  void set_initial_route(std::string route) {
    initial_route_ = std::move(route);
    if (!initial_route_.empty() && initial_route_ != RouteTable::MAIN_MENU) offer_save_binding_ = false;
  }

  // --- navigation ---------------------------------------------------------------------
  void navigate_to(const std::string& screen_name, const Value& params, bool save_history,
                   bool with_transition);
  void navigate_to(const std::string& screen_name, const Value& params, bool save_history) override {
    navigate_to(screen_name, params, save_history, true);
  }
  void navigate_to(const std::string& screen_name, const Value& params = Value::object()) {
    navigate_to(screen_name, params, false, true);
  }
  void go_back();
  void go_back_or_default(const std::string& default_screen_name = "world_hub");
  bool navigation_in_progress() const { return navigation_in_progress_; }

  // --- what screens and widgets read ----------------------------------------------------
  gfx::Control* current_screen() const override;
  RoutedScreen* current_routed_screen() const;
  std::string current_screen_name() const override { return current_screen_name_; }
  const std::vector<HistoryEntry>& history_stack() const { return history_; }
  GameDataCenter* game_data_center() const override { return hub_; }
  Signal<const std::string&>* route_changed_signal() override { return &route_changed; }
  /// Replaces the hub screens and presenters are given (rebinds presenters and coordinators).
  void set_game_data_center(GameDataCenter* hub);
  gfx::Control* screen_container() const;
  AppShell* shell() const { return shell_; }
  BottomNavBar* bottom_nav_bar() const { return bottom_nav_bar_; }
  gfx::Button* world_hub_back_button() const override { return back_button_; }
  bool should_show_world_hub_back_button(std::string_view screen_name) const override;
  MenuOverlayHost* menu_overlay_host() const { return overlays_; }
  PlatformBootGate* boot_gate() const { return gate_.get(); }
  RewardedAdWiring* ad_wiring() const { return ads_.get(); }
  FeedbackPresenter* feedback_presenter() const { return feedback_; }
  DayCrossPresenter* day_cross_presenter() const { return day_cross_; }
  SystemGuideManager* system_guide_manager() const { return system_guides_; }
  PlatformService* platform_service() const { return platform_; }
  /// The cached screen of a route, when it is alive.
  gfx::Control* cached_screen(const std::string& route) const;
  int64_t game_state_revision() const { return game_state_revision_; }
  bool menu_quit_requested() const { return menu_quit_requested_; }
  bool return_to_menu_confirmation_active() const { return return_confirmation_active_; }
  /// The open progress-reset dialog (also the two questions), or nullptr.
  ProgressResetDialog* progress_reset_dialog() const;
  /// The open save-slot dialog, or nullptr.
  SaveSlotDialog* save_slot_dialog() const;
  /// The save-binding dialog offered after a sign-in, while it is open.
  SaveBindingDialog* save_binding_dialog() const;
  /// The cloud-conflict dialog while it is open.
  ConflictDialog* conflict_dialog() const;
  /// Shows the choice between the local and the cloud save ({"local_summary", "cloud_summary",
  /// "cloud_archive"}).
  void show_conflict_dialog(const Value& conflict);
  AtmosphereOverlay* atmosphere_overlay() const { return atmosphere_; }
  /// The weather key the ambience gets: weather_overview.current, else weather, else "drought_heat".
  static std::string atmosphere_weather_key(const Value& context);
  /// calendar_overview.day_phase when given, else the phase of hours_passed.
  static std::string atmosphere_day_phase(const Value& context);
  /// The weather-art clip last handed to the overlay (overlay coordinates).
  const gfx::Rect2& weather_clip() const { return last_clip_; }
  /// The start options the menu lays over the defaults of a new game.
  Value main_menu_start_options = Value::object();

  // --- system back, swipes, settings -----------------------------------------------------
  void handle_system_back();
  void handle_global_swipe(gfx::Vec2 delta);
  bool dismiss_top_modal();
  /// The current screen's own settings panel, else the settings overlay; false when neither opened.
  bool open_settings() override;
  void quit_from_menu();
  /// Lays the shell out as if the viewport had `size` (both sides above 1), or the real size.
  void apply_safe_area_for_viewport(gfx::Vec2 size);
  void clear_safe_area_viewport_override();

  // --- menu flows and entering play --------------------------------------------------------
  void start_new_game_from_menu();
  void continue_game_from_menu();
  void restart_game(const Value& options = Value::object());
  /// The start options of a new game: the defaults, the menu's, and a weather seed.
  Value new_game_options(const Value& overrides = Value::object()) const;
  std::string resolve_local_save_path() const;
  void enter_gameplay_home();
  void enter_main_menu();
  /// The new-game and continue steps once a slot is chosen (the active slot).
  void start_selected_slot_new_game();
  void continue_selected_slot();

  // --- the boot gate's host --------------------------------------------------------------
  void gate_show_main_menu() override;
  void gate_status_changed() override;
  void gate_start_ads(bool privacy_accepted) override;
  void gate_quit() override;
  void gate_offer_save_binding(const std::string& account_hash) override;

  /// After every completed switch.
  Signal<const std::string&> route_changed;

 protected:
  void _ready() override;
  void _process(double delta) override;
  void _unhandled_input(const gfx::InputEvent& e) override;
  void _resized() override;

 private:
  struct ScreenRef {
    gfx::Control* ptr = nullptr;
    std::weak_ptr<void> life;
    gfx::Control* get() const { return life.expired() ? nullptr : ptr; }
    void set(gfx::Control* c) {
      ptr = c;
      life = c != nullptr ? c->lifetime() : std::weak_ptr<void>{};
    }
  };

  // start-up
  void resolve_shell_nodes();
  void ensure_back_button();
  void mount_presenters();
  void mount_guides();
  void request_scene_preloads();
  void prewarm_next();
  // hub and session
  GameDataCenter* get_or_create_game_data_center();
  void bind_game_session();
  void on_session_center_changed(GameDataCenter* hub);
  void on_session_save_failed(const std::string& message);
  void on_hub_state_changed();
  void persist_game_session();
  GameSession* game_session() const;
  std::string current_run_status() const;
  // navigation
  void show_boot_error(const std::string& message);
  void clear_boot_error();
  void finish_navigation(const std::string& route, int64_t started_usec, bool animated, bool switched);
  void run_transition(const std::string& route, const std::string& path, const Value& params,
                      bool save_history, int64_t started_usec);
  void queue_terminal_route_if_needed();
  void flush_terminal_route();
  void on_bad_ending_video_completed();
  // the switch
  bool switch_to_screen(const std::string& screen_name, const std::string& scene_path, const Value& params,
                        bool save_history);
  bool cached_screen_needs_setup(const std::string& screen_name, gfx::Control* screen, const Value& params,
                                 bool cache_hit) const;
  std::unique_ptr<gfx::Control> load_navigation_scene(const std::string& scene_path);
  Value history_params_for(gfx::Control* screen) const;
  void push_history(HistoryEntry entry);
  void connect_main_menu(RoutedScreen* menu);
  void sync_nav_bar_state(const std::string& route);
  // back, swipes, quitting
  void show_return_to_menu_confirmation();
  void return_to_main_menu_from_gameplay();
  void show_exit_confirmation();
  void quit_application();
  void show_progress_reset_dialog(std::function<void()> action, const std::string& body, bool via_menu_host,
                                  const std::string& title, const std::string& confirm);
  void close_progress_reset_dialog();
  void handle_page_back();
  void on_tab_selected(int index);
  // shell and atmosphere
  void apply_shell_mode(const std::string& route);
  gfx::Vec2 effective_viewport_size() const;
  void update_back_button();
  void refresh_atmosphere();
  /// The cloud choice's outcome, as a toast; a loaded cloud save is played from home.
  void finish_cloud_choice(int choice, const Value& result);
  gfx::Control* resolve_atmosphere_scene_target();
  void update_weather_clip();
  void set_weather_clip(const gfx::Rect2& rect);
  void set_main_menu_modal_blocked(bool blocked);
  // menu flows
  void menu_start_new_game(const Value& options);
  void restart_game_to_home(const Value& options);
  void replace_hub_with_new_game(const Value& options);
  bool mount_settings_overlay();
  bool show_save_slot_dialog(const std::string& mode);
  void on_save_slot_selected(const std::string& slot_id, bool exists);

  // shell nodes
  AppShell* shell_ = nullptr;
  gfx::MarginContainer* safe_area_ = nullptr;
  gfx::VBoxContainer* main_vbox_ = nullptr;
  gfx::Control* screen_container_ = nullptr;
  BottomNavBar* bottom_nav_bar_ = nullptr;
  gfx::Button* back_button_ = nullptr;
  MenuOverlayHost* overlays_ = nullptr;
  FeedbackPresenter* feedback_ = nullptr;
  DayCrossPresenter* day_cross_ = nullptr;
  SystemGuideManager* system_guides_ = nullptr;
  AtmosphereOverlay* atmosphere_ = nullptr;
  ScreenRef scene_target_;
  gfx::Rect2 last_clip_{};
  bool clip_sent_ = false;
  ScreenRef boot_error_;
  ScreenRef transition_mask_;
  ScreenRef reset_dialog_;

  // services
  GameDataCenter* hub_ = nullptr;
  std::unique_ptr<GameSession> private_session_;
  PlatformService* platform_ = nullptr;
  AdService* ad_service_ = nullptr;
  // Owns the connection to the bound hub; a replaced hub may be gone already,
  // so it is never touched to disconnect: the token goes instead.
  struct HubBinding : Trackable {};
  std::unique_ptr<HubBinding> hub_binding_;
  bool session_bound_ = false;
  std::unique_ptr<PlatformBootGate> gate_;
  std::unique_ptr<RewardedAdWiring> ads_;

  // routing state
  ScreenRef current_;
  std::string current_screen_name_;
  std::vector<HistoryEntry> history_;
  std::map<std::string, ScreenRef> cache_;
  std::map<std::string, int64_t> cache_revision_;
  int64_t game_state_revision_ = 0;
  std::map<std::string, std::unique_ptr<gfx::Control>> prewarmed_;
  std::vector<std::string> prewarm_queue_;
  bool navigation_in_progress_ = false;
  bool tab_navigation_active_ = false;
  bool terminal_route_pending_ = false;
  bool bad_ending_video_pending_ = false;
  bool return_confirmation_active_ = false;
  bool menu_quit_requested_ = false;
  bool started_ = false;
  gfx::Vec2 safe_area_override_{};
  gfx::Vec2 drag_start_{};
  bool dragging_ = false;
  std::string initial_route_;
  std::string pending_slot_mode_ = "continue";
  bool offer_save_binding_ = true;
  std::function<void()> quit_handler_;
};

}  // namespace tv::ui

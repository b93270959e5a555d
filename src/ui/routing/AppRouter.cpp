/*
 * Moves the game from screen to screen: navigate_to turns a route name and its parameters into a
 * scene path, switch_to_screen takes a cached, prewarmed or new screen and mounts it, and
 * finish_navigation lets the next request in. Back handling, the menu flows, the boot gate and the
 * end of a run lead into this same path. navigation_in_progress_ keeps one navigation from
 * starting inside another. game_state_revision_ counts hub changes, so a cached screen is set up
 * again once its data is out of date. _ready resolves the shell and the hub first, because the
 * presenters, the ad wiring and the gate are built on them.
 */
#include "ui/routing/AppRouter.h"

// Sections: start-up · the hub and the session · navigation · the switch and
// the cache · back, swipes and quitting · shell and atmosphere · the boot
// gate's host · menu flows and entering play.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Platform.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "services/cloud/CloudSaveCoordinator.h"
#include "services/save/SaveRepository.h"
#include "services/session/GameSession.h"
#include "ui/ads/AdService.h"
#include "ui/animation/UiRandom.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/atmosphere/AtmosphereOverlay.h"
#include "ui/components/feedback/FeedbackPresenter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/settings/SettingsPopup.h"
#include "ui/components/transitions/DayCrossPresenter.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/SystemGuideManager.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/platform/PlatformService.h"
#include "ui/routing/AppShell.h"
#include "ui/routing/BootErrorCard.h"
#include "ui/routing/BottomNavBar.h"
#include "ui/routing/GuideWidgetHooks.h"
#include "ui/routing/MenuOverlayHost.h"
#include "ui/routing/RewardedAdWiring.h"
#include "ui/routing/RouteTable.h"
#include "ui/save/ConflictDialog.h"
#include "ui/save/ProgressResetDialog.h"
#include "ui/save/SaveBindingDialog.h"
#include "ui/save/SaveSlotDialog.h"
#include "ui/settings/FontScaleServiceNode.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

constexpr const char* STORY_PREFERENCES_PATH = "user://story_cinematic_preferences.json";
constexpr const char* RESTART_BODY =
    "放弃当前这一局，进度与天象将全部重置，重新从烬原第一日踏出。此操作不可撤销。";
constexpr const char* CONTINUE_NOTICE_NO_SAVE = "旧账还没有写下，先从第一日开局。";
constexpr const char* CONTINUE_NOTICE_EMPTY_SLOT = "这卷旧账尚未写下，请从开始游戏落笔。";
// Takes the title and then the body of the load result, in that order.
constexpr const char* CONTINUE_NOTICE_REFUSED = "%s：%s 可在开始游戏里另起一卷。";
constexpr const char* RESET_TITLE_DEFAULT = "旧账需重开";
constexpr const char* RESET_BODY_DEFAULT = "旧章节存档需要重开本章。";
// The one %s takes the body of the load result. The backup it speaks of is made by
// continue_selected_slot just before the dialog is shown.
constexpr const char* RESET_BODY_FORMAT =
    "%s\n\n已保留：局外成就与里程碑记录。\n会丢失：本章进度、物资、剧情选择。\n旧档已备份为 "
    ".prereset.bak.json，可联系开发回滚。";
constexpr const char* RESET_CONFIRM = "确认重开本章";

// Steady time with an arbitrary start: only differences between two readings mean anything, and a
// change of the device clock does not disturb them.
int64_t now_usec() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Microseconds as milliseconds with two decimals: 1500 becomes "1.50".
std::string ms_text(int64_t usec) { return fmt("%.2f", double(usec) / 1000.0); }

// Gives nullptr both for a null control and for one that is no RoutedScreen, so callers need a
// single test.
RoutedScreen* routed(gfx::Control* c) { return dynamic_cast<RoutedScreen*>(c); }

// Called when a new game replaces the hub, so the new run starts without the stored preference.
void reset_landscape_preference() {
  if (files::exists(STORY_PREFERENCES_PATH)) files::remove_file(STORY_PREFERENCES_PATH);
}

}  // namespace

// ============================================================================
// Start-up
// ============================================================================

AppRouter::AppRouter() : gfx::Control(NODE_NAME) {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  // The main scene: the shell with the screen area and the (hidden) tab bar.
  shell_ = make_child<AppShell>();
  // resolve_shell_nodes looks this tree up again by path. The name "ScreenContainer" must match
  // there, or a second container is made as a fallback.
  auto* column = shell_->get_content_root();
  auto* container = column->make_child<gfx::Control>("ScreenContainer");
  container->set_clip_contents(true);
  container->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  container->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  container->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* bar = column->make_child<BottomNavBar>();
  bar->hide();
}

AppRouter::~AppRouter() {
  // Comes first, so that callbacks holding a lifetime() token, such as the guide host and the
  // cloud answers, see it expired before the members go.
  end_lifetime();
  // The gate and the wiring listen to services that may outlive the router.
  gate_.reset();
  ads_.reset();
}

// Searches from the tree root, so `from` may sit anywhere in the tree; a null node or one outside
// a tree gives nullptr.
AppRouter* AppRouter::find(const Node* from) {
  if (from == nullptr || from->get_tree() == nullptr) return nullptr;
  return dynamic_cast<AppRouter*>(from->get_tree()->root()->find_child(NODE_NAME, true));
}

// Runs once, since a second pass would connect the signals again. The order counts: shell nodes,
// services, hub, then the presenters that are set up with the hub. The gate comes last because its
// host callbacks lead into navigation and the ad wiring.
void AppRouter::_ready() {
  if (started_) return;
  started_ = true;
  const gfx::Vec2 size = effective_viewport_size();
  log::info("[BOOT] AppRouter ready, viewport=" + std::to_string(int(size.x)) + "x" +
            std::to_string(int(size.y)) +
            " mobile=" + (gfx::Platform::shared().is_mobile() ? "true" : "false"));
  resolve_shell_nodes();
  ensure_back_button();
  Node* root = get_tree() != nullptr ? get_tree()->root() : nullptr;
  platform_ = PlatformService::find_under(root);
  ad_service_ = AdService::find_under(root);
  set_game_data_center(get_or_create_game_data_center());
  bind_game_session();
  mount_presenters();
  mount_guides();
  overlays_ = make_child<MenuOverlayHost>();
  overlays_->modal_changed.connect(this, [this](bool open) { set_main_menu_modal_blocked(open); });
  ads_ = std::make_unique<RewardedAdWiring>(
      ad_service_, platform_, [this] { return current_routed_screen(); }, [this] { persist_game_session(); });
  // set_game_data_center ran above while ads_ was still null, so the wiring hears of the hub here.
  ads_->hub_replaced(hub_);
  ads_->rewind_succeeded.connect(this, [this](const Value&) {
    navigate_to(RouteTable::GAMEPLAY_ROOT_ROUTE, Value{{"layer", "home"}});
  });
  if (bottom_nav_bar_ != nullptr) {
    bottom_nav_bar_->tab_selected.connect(this, [this](int i) { on_tab_selected(i); });
    log::info("[BOOT] BottomNavBar connected");
  } else {
    log::info("[BOOT] BottomNavBar optional component not present");
  }
  if (auto* cloud = CloudSaveCoordinator::find_under(root))
    cloud->conflict_detected.connect(this, [this](const Value& conflict) { show_conflict_dialog(conflict); });
  gate_ = std::make_unique<PlatformBootGate>(*this, platform_, overlays_, get_tree());
  // Started only after gate_ is assigned: gate_status_changed does nothing while gate_ is null, so
  // a status reported from inside the constructor would not reach the menu.
  gate_->start();
  // Deferred, so building screens ahead does not lengthen _ready; without a display nothing is
  // built ahead.
  if (!project_settings::is_headless()) call_deferred([this] { request_scene_preloads(); });
}

// Finds the nodes built by the constructor. enter_main_menu runs it again when there is still no
// container, so its steps must bear repeating.
void AppRouter::resolve_shell_nodes() {
  safe_area_ = get_node_as<gfx::MarginContainer>("AppShell/SafeAreaMargin");
  main_vbox_ = get_node_as<gfx::VBoxContainer>("AppShell/SafeAreaMargin/MainVBox");
  // Without the column there is nowhere to mount pages. The error card then hangs on the router
  // itself, the last choice in show_boot_error.
  if (main_vbox_ == nullptr) {
    show_boot_error("AppShell 主容器未找到");
    return;
  }
  screen_container_ = main_vbox_->get_node_as<gfx::Control>("ScreenContainer");
  if (screen_container_ == nullptr) {
    log::error("AppRouter: ScreenContainer missing at boot, creating runtime fallback");
    screen_container_ = main_vbox_->make_child<gfx::Control>("ScreenContainer");
    screen_container_->set_clip_contents(true);
    screen_container_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    screen_container_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
    screen_container_->set_mouse_filter(gfx::MouseFilter::Ignore);
    // Index 0 puts the container before the tab bar, the same order in which the constructor adds
    // them.
    main_vbox_->move_child(screen_container_, 0);
  }
  bottom_nav_bar_ = main_vbox_->get_node_as<BottomNavBar>("BottomNavBar");
  if (bottom_nav_bar_ == nullptr)
    log::info("[BOOT] optional BottomNavBar not found; continuing without legacy tabs");
  log::info("[BOOT] shell nodes resolved screen_container=" + screen_container_->get_path() +
            " bottom_nav_bar=" + (bottom_nav_bar_ != nullptr ? bottom_nav_bar_->get_path() : "none"));
  // The test keeps thunder from being connected twice when the nodes are resolved again.
  if (atmosphere_ == nullptr) {
    atmosphere_ = get_node_as<AtmosphereOverlay>("AppShell/AtmosphereOverlay");
    if (atmosphere_ != nullptr)
      atmosphere_->lightning_struck.connect(this, [this](float strength) {
        if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_weather_thunder(strength);
      });
  }
  // The clip is worked out from global rectangles, which may not be laid out yet at this point.
  call_deferred([this] { update_weather_clip(); });
}

// The floating button belongs to the router, not to a page, so it outlives screen switches;
// update_back_button decides where and when it shows.
void AppRouter::ensure_back_button() {
  if (back_button_ != nullptr) return;
  back_button_ = make_child<gfx::Button>("", "WorldHubReturnButton");
  back_button_->set_text("‹ 返回");
  back_button_->set_tooltip_text("返回");
  back_button_->set_custom_minimum_size({208, 92});
  back_button_->set_size({208, 92});
  // Dialogs added straight to the router use this value plus 1 or plus 10 to stay above the
  // button.
  back_button_->set_z_index(BACK_BUTTON_Z);
  back_button_->set_focus_mode(gfx::FocusMode::None);
  back_button_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  back_button_->set_font_color(gfx::ButtonState::Normal, UIStyle::COLOR_INK);
  back_button_->set_font_color(gfx::ButtonState::Hover, UIStyle::COLOR_INK);
  back_button_->set_font_color(gfx::ButtonState::Pressed, UIStyle::COLOR_INK);
  back_button_->set_font_color(gfx::ButtonState::Disabled, UIStyle::COLOR_DISABLED);
  back_button_->set_style(gfx::ButtonState::Normal, UIStyle::back_button_style("normal"));
  back_button_->set_style(gfx::ButtonState::Hover, UIStyle::back_button_style("hover"));
  back_button_->set_style(gfx::ButtonState::Pressed, UIStyle::back_button_style("pressed"));
  back_button_->set_style(gfx::ButtonState::Disabled, UIStyle::back_button_style("disabled"));
  // Leads to handle_page_back, which falls back to the hub. The system back key goes through
  // handle_system_back, which may ask to leave the game.
  back_button_->pressed.connect(this, [this] { handle_page_back(); });
  update_back_button();
}

// Feedback and the day change each get a full-size layer of their own, outside the screen
// container, so a page switch does not remove them. set_game_data_center repeats both setup calls
// when the hub is set again.
void AppRouter::mount_presenters() {
  auto* feedback_layer = make_child<gfx::Control>(FeedbackPresenter::LAYER_NAME);
  feedback_layer->set_full_rect();
  feedback_layer->set_canvas_layer(FeedbackPresenter::LAYER);
  feedback_layer->set_mouse_filter(gfx::MouseFilter::Ignore);
  feedback_ = feedback_layer->make_child<FeedbackPresenter>();
  feedback_->set_full_rect();
  feedback_->setup(hub_);
  auto* day_layer = make_child<gfx::Control>(DayCrossPresenter::LAYER_NAME);
  day_layer->set_full_rect();
  day_layer->set_canvas_layer(DayCrossPresenter::LAYER);
  day_layer->set_mouse_filter(gfx::MouseFilter::Ignore);
  day_cross_ = day_layer->make_child<DayCrossPresenter>();
  day_cross_->set_full_rect();
  day_cross_->setup(hub_);
}

// The first-session guide lives under the scene root for the whole run; the
// per-screen intros are the router's own child.
void AppRouter::mount_guides() {
  install_guide_widget_hooks();
  system_guides_ = make_child<SystemGuideManager>();
  // The host functions keep this weak token beside the router pointer. Once the destructor has
  // ended the lifetime they answer an empty name or nullptr and leave the router alone.
  std::weak_ptr<void> life = lifetime();
  SystemGuideManager::Host host;
  host.current_screen_name = [this, life] { return life.expired() ? std::string() : current_screen_name(); };
  host.current_screen = [this, life] { return life.expired() ? nullptr : current_screen(); };
  host.game_data_center = [this, life] { return life.expired() ? nullptr : game_data_center(); };
  system_guides_->setup(std::move(host));
  // The setting defaults to false, so without it the first-session director is not added here.
  if (!project_settings::get_bool(GuideDirector::AUTO_START_SETTING, false) || get_tree() == nullptr) return;
  Node* root = get_tree()->root();
  if (GuideDirector::find(this) != nullptr) return;
  // The root's children are being readied now; it takes the director at the end of the frame.
  call_deferred([root] {
    // Looked up once more when the call runs, because a director may have been added between
    // queueing and now.
    if (root->get_node(GuideDirector::NODE_NAME) == nullptr)
      root->add_child(std::make_unique<GuideDirector>());
  });
}

// Screens are built from code, so a "preload" builds the cached routes'
// screens ahead, one a frame, off the tree; the first entry takes them over.
void AppRouter::request_scene_preloads() {
  // Queues a route's scene path unless the route has no path, the path is already built, or the
  // route's screen is cached. A path without a registered layout is passed over quietly;
  // navigate_to reports that when the route is really asked for.
  for (const std::string& route : RouteTable::PREWARM_ROUTES()) {
    const std::string path = RouteTable::scene_path(route);
    if (path.empty() || prewarmed_.count(path) != 0 || cached_screen(route) != nullptr) continue;
    if (!gfx::LayoutRegistry::shared().has(path)) continue;
    prewarm_queue_.push_back(path);
  }
  prewarm_next();
}

// Takes one path and books itself for the next frame. With three queued paths the first is built
// at once and the others one and two frames later; the call after that finds the queue empty and
// stops.
void AppRouter::prewarm_next() {
  if (prewarm_queue_.empty() || get_tree() == nullptr) return;
  const std::string path = prewarm_queue_.front();
  prewarm_queue_.erase(prewarm_queue_.begin());
  // Two routes may share a scene path and so queue it twice; the second turn then builds nothing.
  // A failed build is not stored, and load_navigation_scene tries again on entry.
  if (prewarmed_.count(path) == 0)
    if (auto built = gfx::LayoutRegistry::shared().instantiate(path)) prewarmed_[path] = std::move(built);
  get_tree()->call_after_frames(
      1, [this] { prewarm_next(); }, this);
}

void AppRouter::_process(double) {
  // The weather art follows its scene area (scrolling, layout, animation).
  if (scene_target_.get() != nullptr) update_weather_clip();
}

// A resize before _ready finds no resolved nodes, so it is ignored.
void AppRouter::_resized() {
  if (!started_) return;
  apply_shell_mode(current_screen_name_);
}

// ============================================================================
// The hub and the session
// ============================================================================

GameSession* AppRouter::game_session() const {
  return get_tree() != nullptr ? GameSession::find_under(get_tree()->root()) : nullptr;
}

// Prefers the hub already in use, then the session node under the root. Without such a node the
// router owns a private session, which replace_hub_with_new_game uses in the same way.
GameDataCenter* AppRouter::get_or_create_game_data_center() {
  if (hub_ != nullptr) return hub_;
  if (GameSession* session = game_session()) return session->ensure_started();
  if (!private_session_) private_session_ = std::make_unique<GameSession>();
  return private_session_->ensure_started();
}

// Makes `hub` the game that navigation, presenters and ads work on. The state_changed connection
// is made on a separate HubBinding rather than on the router, so it can be replaced with the hub
// while the router's other connections stay.
void AppRouter::set_game_data_center(GameDataCenter* hub) {
  if (hub != hub_) {
    hub_binding_ = std::make_unique<HubBinding>();
    hub_ = hub;
    // The higher revision and the emptied map both mark cached screens as out of date, so each is
    // set up again on its next entry.
    ++game_state_revision_;
    cache_revision_.clear();
    if (hub_ != nullptr) hub_->state_changed.connect(hub_binding_.get(), [this] { on_hub_state_changed(); });
    if (ads_) ads_->hub_replaced(hub_);
  }
  // These steps also run when the hub is the same object, since a slot change or reset may have
  // put another game into it.
  refresh_atmosphere();
  if (feedback_ != nullptr) feedback_->setup(hub_);
  if (day_cross_ != nullptr) day_cross_->setup(hub_);
}

// Connects the session node once. A private session is not found by game_session, so its signals
// are not connected here.
void AppRouter::bind_game_session() {
  GameSession* session = game_session();
  if (session == nullptr || session_bound_) return;
  session_bound_ = true;
  session->center_changed.connect(this, [this](GameDataCenter* hub) { on_session_center_changed(hub); });
  session->save_failed.connect(this, [this](const std::string& m) { on_session_save_failed(m); });
}

// Hands a new hub to the router and to the page on show. The page is set up with empty parameters
// to draw itself afresh, while cached pages out of sight wait for their next entry. A null hub is
// ignored and the old one stays in use.
void AppRouter::on_session_center_changed(GameDataCenter* hub) {
  if (hub == nullptr) return;
  set_game_data_center(hub);
  gfx::Control* shown = current_screen();
  if (RoutedScreen* screen = routed(shown)) {
    screen->set_game_data_center(hub);
    screen->setup(Value::object());
  }
}

// Blank text, even if only spaces, is replaced by the standard message. The page's own notice
// serves when the feedback presenter is not mounted yet.
void AppRouter::on_session_save_failed(const std::string& message) {
  std::string text = trim(message);
  if (text.empty()) text = SAVE_FAILED_FALLBACK;
  if (feedback_ != nullptr) {
    feedback_->show_system_warning(text);
    return;
  }
  if (RoutedScreen* screen = current_routed_screen()) screen->show_notice(text);
}

// Counts each hub change. A page cached at revision 7 is out of date once this makes it 8, even if
// the player is looking at it while the change happens.
void AppRouter::on_hub_state_changed() {
  ++game_state_revision_;
  refresh_atmosphere();
  queue_terminal_route_if_needed();
}

// Saves through the session node; when the router runs on its private session, nothing is written
// here.
void AppRouter::persist_game_session() {
  if (GameSession* session = game_session()) session->persist_current();
}

// A missing hub and an empty status both read as "playing", so callers can compare with "ending"
// alone.
std::string AppRouter::current_run_status() const {
  if (hub_ == nullptr) return "playing";
  const std::string status = hub_->run_status();
  return status.empty() ? "playing" : status;
}

// ============================================================================
// Navigation
// ============================================================================

gfx::Control* AppRouter::current_screen() const { return current_.get(); }
RoutedScreen* AppRouter::current_routed_screen() const { return routed(current_.get()); }
gfx::Control* AppRouter::screen_container() const { return screen_container_; }

// Gives nullptr when the route has no entry or its entry no longer holds a screen; both count as a
// cache miss.
gfx::Control* AppRouter::cached_screen(const std::string& route) const {
  auto it = cache_.find(route);
  return it == cache_.end() ? nullptr : it->second.get();
}

// The common entrance for page changes. A request made while another navigation runs is dropped,
// not queued; only the end of a run is remembered, in terminal_route_pending_. Redirects are
// settled first, then the path is checked, and only then does the switch begin.
void AppRouter::navigate_to(const std::string& screen_name_in, const Value& params_in, bool save_history,
                            bool with_transition) {
  if (navigation_in_progress_) return;
  std::string screen_name = screen_name_in;
  Value params = params_in.is_object() ? params_in : Value::object();
  // Keys with a leading underscore handled here are orders to the router and are taken out before
  // the page sees its parameters. This one forgets the history, so back cannot lead behind the new
  // page.
  if (get_bool(params, "_reset_navigation_root")) {
    history_.clear();
    params = copy_without(params, {"_reset_navigation_root"});
  }
  // An older route name with a hub layer becomes the gameplay root with that layer. If the table
  // gives "manor", the parameters end with {"layer": "manor"}, replacing a layer the caller
  // passed. The passthrough key keeps the named page instead, except for village_home, which is
  // always folded.
  const std::string layer = RouteTable::legacy_world_hub_layer(screen_name);
  if (!layer.empty()) {
    if (screen_name != "village_home" && get_bool(params, "_world_hub_passthrough")) {
      params = copy_without(params, {"_world_hub_passthrough"});
    } else {
      screen_name = RouteTable::GAMEPLAY_ROOT_ROUTE;
      params = copy_without(params, {"_world_hub_passthrough"});
      params["layer"] = layer;
    }
  }
  // Once the run is ending, a target that is not exempt is turned into an ending page, or dropped
  // if one is already shown. The video comes first while it is pending, then chapter_ending.
  // chapter_ending has to be exempt in RouteTable, or the step from the video to it would return
  // here.
  if (!RouteTable::is_ending_exempt_target(screen_name) && hub_ != nullptr &&
      current_run_status() == "ending") {
    if ((current_screen_name_ == "bad_ending_video" || current_screen_name_ == "chapter_ending") &&
        current_screen() != nullptr)
      return;
    screen_name = bad_ending_video_pending_ ? "bad_ending_video" : "chapter_ending";
    params = Value::object();
    // The page left behind is not recorded, so back does not find it in the history.
    save_history = false;
  }
  const std::string path = RouteTable::scene_path(screen_name);
  if (path.empty()) {
    show_boot_error("未注册页面: " + screen_name);
    return;
  }
  // From hub to hub the page may change layer in place. If it accepts, there is no switch, no new
  // history entry and no route_changed; if it refuses, the full switch below runs.
  if (screen_name == RouteTable::GAMEPLAY_ROOT_ROUTE &&
      current_screen_name_ == RouteTable::GAMEPLAY_ROOT_ROUTE) {
    if (RoutedScreen* hub_screen = current_routed_screen()) {
      if (hub_screen->apply_internal_route_params(params)) {
        sync_nav_bar_state(screen_name);
        return;
      }
    }
  }
  // Raised only after the early returns above. From here each way out has to lower it again, or
  // later navigation requests would be dropped: the missing layout below, finish_navigation, and
  // the failed switch in run_transition.
  navigation_in_progress_ = true;
  const int64_t started = now_usec();
  bool animated = false;
  // Either end can ask for the animation: a cinematic target, or a page that wants one on leaving.
  // Tab presses go without.
  if (!tab_navigation_active_ && with_transition)
    animated = RouteTable::is_cinematic_transition_route(screen_name) ||
               RouteTable::is_transition_on_leave_route(current_screen_name_);
  log::info("[UI_LOAD] loading: " + path);
  if (!gfx::LayoutRegistry::shared().has(path) && prewarmed_.count(path) == 0) {
    show_boot_error("页面资源不存在: " + path);
    navigation_in_progress_ = false;
    return;
  }
  // This path finishes inside the call, so the new page is on show when navigate_to returns. An
  // animated one returns while the cover is still closing.
  if (!animated || project_settings::is_headless()) {
    const bool switched = switch_to_screen(screen_name, path, params, save_history);
    finish_navigation(screen_name, started, false, switched);
    return;
  }
  run_transition(screen_name, path, params, save_history, started);
}

// Closes a cover over the old page, switches behind it, then opens it again. The switch waits for
// the first tween's end, and navigation stays locked until the cover is gone.
void AppRouter::run_transition(const std::string& route, const std::string& path, const Value& params,
                               bool save_history, int64_t started_usec) {
  auto* cover = make_child<gfx::ColorRect>(UIStyle::COLOR_NO_TINT, "NavigationTransitionMask");
  cover->set_full_rect();
  // The cover takes pointer input, so a tap during the animation does not reach a page that is
  // being replaced.
  cover->set_mouse_filter(gfx::MouseFilter::Stop);
  cover->set_z_index(TRANSITION_Z);
  transition_mask_.set(cover);
  const bool phone = gfx::Platform::shared().is_mobile();
  gfx::MaterialRef ink;
  if (phone) {
    // Phones get a plain colour faded by alpha and no shader material. `ink` stays null there, so
    // both tweens have to choose by `phone`.
    cover->set_color({0.075f, 0.055f, 0.04f, 1.f});
    cover->set_modulate({1, 1, 1, 0});
    log::info("[NAV_TRANSITION] android_safe_fade route=" + route);
  } else {
    cover->set_color({0, 0, 0, 0});
    ink = std::make_shared<gfx::Material>("ink_dissolve");
    // 1 leaves the page visible and 0 covers it: the value runs from 1 to 0 before the switch and
    // back to 1 after it.
    ink->set_param("dissolve_progress", 1.f);
    ink->set_param("screen_size", effective_viewport_size());
    ink->set_param("ink_color", UIStyle::COLOR_TRANSITION_INK.with_alpha(TRANSITION_INK_MAX_ALPHA));
    cover->set_material(ink);
  }
  auto tween = create_tween();
  if (phone) {
    tween
        ->tween_property(cover, gfx::ControlProperty::Alpha, TRANSITION_ANDROID_MAX_ALPHA,
                         TRANSITION_IN_SECONDS)
        .set_trans(gfx::Trans::Cubic)
        .set_ease(gfx::Ease::Out);
  } else {
    tween->tween_shader_param(ink, "dissolve_progress", 0.f, TRANSITION_IN_SECONDS)
        .set_trans(gfx::Trans::Cubic)
        .set_ease(gfx::Ease::Out);
  }
  // Route, path and parameters are captured by value because this runs long after run_transition
  // has returned.
  tween->tween_callback([this, route, path, params, save_history, started_usec, phone, ink] {
    gfx::Control* mask = transition_mask_.get();
    // On failure the cover goes at once, leaving the error card in view. The lock is released here
    // because finish_navigation is not reached.
    if (!switch_to_screen(route, path, params, save_history)) {
      if (mask != nullptr) mask->queue_free();
      transition_mask_.set(nullptr);
      navigation_in_progress_ = false;
      return;
    }
    auto reveal = create_tween();
    if (phone && mask != nullptr) {
      reveal->tween_property(mask, gfx::ControlProperty::Alpha, 0.f, TRANSITION_OUT_SECONDS)
          .set_trans(gfx::Trans::Cubic)
          .set_ease(gfx::Ease::InOut);
    } else {
      reveal->tween_shader_param(ink, "dissolve_progress", 1.f, TRANSITION_OUT_SECONDS)
          .set_trans(gfx::Trans::Cubic)
          .set_ease(gfx::Ease::InOut);
    }
    // The mask is dropped before finish_navigation, which may start the ending route with a mask
    // of its own. In the other order the new mask would be the one removed.
    reveal->tween_callback([this, route, started_usec] {
      if (gfx::Control* m = transition_mask_.get()) m->queue_free();
      transition_mask_.set(nullptr);
      finish_navigation(route, started_usec, true, true);
    });
  });
}

// Lowers the lock first, because flush_terminal_route does nothing while it is up.
void AppRouter::finish_navigation(const std::string& route, int64_t started_usec, bool animated,
                                  bool switched) {
  navigation_in_progress_ = false;
  log::info(fmt("[PERF][NAV] route=%s cinematic=%s total_ms=%s", route, animated ? "true" : "false",
                ms_text(now_usec() - started_usec)));
  flush_terminal_route();
  // A start route waits until the main menu has really opened. It is cleared before use, so coming
  // back to the menu later does not open it again.
  if (switched && route == RouteTable::MAIN_MENU && !initial_route_.empty()) {
    const std::string next = initial_route_;
    initial_route_.clear();
    // A route named on the command line opens its own page, not the hub layer it folds into.
    const Value params = RouteTable::legacy_world_hub_layer(next).empty()
                             ? Value::object()
                             : Value{{"_world_hub_passthrough", true}};
    if (next != RouteTable::MAIN_MENU) call_deferred([this, next, params] { navigate_to(next, params); });
  }
}

// The entry leaves the history before the switch, and the page being left is not pushed. Otherwise
// two pages would send back to each other for ever.
void AppRouter::go_back() {
  if (history_.empty()) return;
  HistoryEntry entry = std::move(history_.back());
  history_.pop_back();
  navigate_to(entry.name, entry.params, false);
}

// The default page is opened without a history entry too, just like a step back.
void AppRouter::go_back_or_default(const std::string& default_screen_name) {
  if (history_.empty()) {
    navigate_to(default_screen_name, Value::object(), false);
    return;
  }
  go_back();
}

// Called after each hub change. The switch is deferred, so the code that changed the hub can
// finish before its page is replaced. Pages on the quiet list are left alone.
void AppRouter::queue_terminal_route_if_needed() {
  if (hub_ == nullptr || RouteTable::is_terminal_quiet_route(current_screen_name_)) return;
  if (current_run_status() != "ending") return;
  bad_ending_video_pending_ = true;
  terminal_route_pending_ = true;
  call_deferred([this] { flush_terminal_route(); });
}

// Goes to the ending if it is still due. The state is tested again because the run or the page may
// have changed since the request. If a navigation is running the request stays pending, and
// finish_navigation calls here again.
void AppRouter::flush_terminal_route() {
  if (!terminal_route_pending_) return;
  if (hub_ == nullptr || current_run_status() != "ending" ||
      RouteTable::is_terminal_quiet_route(current_screen_name_)) {
    terminal_route_pending_ = false;
    return;
  }
  if (navigation_in_progress_) return;
  // Cleared before navigating: a switch without animation reaches finish_navigation inside the
  // next call, which would come back here with the request still set.
  terminal_route_pending_ = false;
  navigate_to("bad_ending_video");
}

// A signal arriving after the video page was left is ignored. With the pending flag down, later
// redirects lead to chapter_ending instead of replaying the video.
void AppRouter::on_bad_ending_video_completed() {
  if (current_screen_name_ != "bad_ending_video") return;
  bad_ending_video_pending_ = false;
  navigate_to("chapter_ending");
}

// Logs the message and shows a single card, replacing an earlier one. It hangs on the innermost
// container that exists, so it can appear before the shell is complete; the next successful switch
// removes it.
void AppRouter::show_boot_error(const std::string& message) {
  log::error("AppRouter: " + message);
  log::info("[BOOT_ERROR] " + message);
  clear_boot_error();
  auto card = std::make_unique<BootErrorCard>();
  card->setup(Value{{"title", BOOT_ERROR_TITLE}, {"message", message}, {"detail", BOOT_ERROR_DETAIL}});
  gfx::Control* host = screen_container_ != nullptr ? screen_container_
                       : main_vbox_ != nullptr      ? static_cast<gfx::Control*>(main_vbox_)
                                                    : static_cast<gfx::Control*>(this);
  boot_error_.set(host->add_child(std::move(card)));
}

void AppRouter::clear_boot_error() {
  if (gfx::Control* old = boot_error_.get()) {
    old->set_name(std::string(BootErrorCard::NODE_NAME) + "_closing");  // the new card keeps the name
    old->hide();
    old->queue_free();
  }
  boot_error_.set(nullptr);
}

// ============================================================================
// The switch and the cache
// ============================================================================

std::unique_ptr<gfx::Control> AppRouter::load_navigation_scene(const std::string& scene_path) {
  // A prewarmed screen is moved out of the store and so serves once. A later entry without a
  // cached screen builds a new one.
  auto it = prewarmed_.find(scene_path);
  if (it != prewarmed_.end()) {
    std::unique_ptr<gfx::Control> taken = std::move(it->second);
    prewarmed_.erase(it);
    if (taken) return taken;
  }
  return gfx::LayoutRegistry::shared().instantiate(scene_path);
}

// Puts a page on show and answers whether it worked. The new page is obtained before the old one
// is touched, so a failed load leaves the old one in place. Hub, activation and setup follow in
// that order, since a page needs its game before it can draw.
bool AppRouter::switch_to_screen(const std::string& screen_name, const std::string& scene_path,
                                 const Value& params, bool save_history) {
  const int64_t t0 = now_usec();
  int64_t load_us = 0, instantiate_us = 0, attach_us = 0, setup_us = 0;
  if (screen_container_ == nullptr) {
    show_boot_error("ScreenContainer 未找到，无法挂载页面");
    return false;
  }
  const bool cacheable = RouteTable::is_cached_route(screen_name);
  gfx::Control* screen = cacheable ? cached_screen(screen_name) : nullptr;
  const bool cache_hit = screen != nullptr;
  std::unique_ptr<gfx::Control> made;
  if (cache_hit) {
    log::info("[UI_LOAD] cache hit: " + scene_path);
  } else {
    const int64_t l0 = now_usec();
    made = load_navigation_scene(scene_path);
    load_us = now_usec() - l0;
    if (!made) {
      show_boot_error("页面加载失败: " + scene_path);
      return false;
    }
    log::info("[UI_LOAD] success: " + scene_path);
  }
  gfx::Control* old = current_.get();
  const std::string old_name = current_screen_name_;
  if (made) {
    made->set_full_rect();
    made->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    made->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  }
  // Null for a plain control without the RoutedScreen contract. Such a page is shown, but gets no
  // hub, setup or signal wiring.
  RoutedScreen* contract = routed(made ? made.get() : screen);
  if (contract != nullptr) contract->set_game_data_center(hub_);

  // History is read from the screen being left before it goes.
  Value left_params = Value::object();
  const bool push = save_history && old != nullptr;
  if (push) left_params = history_params_for(old);
  // When a cached page is entered from itself, `old` and `screen` are the same object and must not
  // be hidden or deactivated.
  if (old != nullptr && old != screen) {
    if (RoutedScreen* leaving = routed(old)) leaving->on_route_deactivated();
    // Only the very object held in the cache is kept, hidden and no longer processing. Another
    // screen of the same route is freed, as nothing would find it again.
    if (RouteTable::is_cached_route(old_name) && cached_screen(old_name) == old) {
      old->hide();
      old->set_process(false);
    } else {
      old->hide();
      old->queue_free();
    }
  }

  const int64_t a0 = now_usec();
  if (made) {
    // Ownership passes to the container here. `current_` and `cache_` merely refer to the screen,
    // and `made` is empty from now on.
    screen = screen_container_->add_child(std::move(made));
    if (screen == nullptr) {
      show_boot_error("页面实例化失败: " + scene_path);
      return false;
    }
    if (cacheable) cache_[screen_name].set(screen);
  }
  // Undoes the hiding and the stopped processing that a cached page got when it was left.
  screen->show();
  screen->set_process(true);
  if (contract != nullptr) contract->on_route_activated();
  screen_container_->move_child(screen, -1);
  attach_us = now_usec() - a0;
  clear_boot_error();

  // Set before setup runs, so code called from setup that asks for the current page or route gets
  // the new one.
  current_.set(screen);
  current_screen_name_ = screen_name;
  if (day_cross_ != nullptr) day_cross_->set_active(!RouteTable::is_day_cross_inactive_route(screen_name));
  if (feedback_ != nullptr) feedback_->set_visible(screen_name != "bad_ending_video");
  // Recorded only now, after the steps that can fail, so a failed load adds no entry. The name is
  // that of the page left, since current_screen_name_ has already moved on.
  if (push) push_history(HistoryEntry{old_name, left_params});

  const int64_t s0 = now_usec();
  if (contract != nullptr && cached_screen_needs_setup(screen_name, screen, params, cache_hit)) {
    Value setup = params.is_object() ? params : Value::object();
    if (screen_name == "chapter_ending" && ads_) setup["ad_context"] = ads_->ending_ad_context();
    contract->setup(setup);
  }
  setup_us = now_usec() - s0;
  // Read after setup: if setup itself changed the hub and raised the revision, that change does
  // not make the page out of date.
  if (cacheable) cache_revision_[screen_name] = game_state_revision_;

  if (contract != nullptr) {
    if (screen_name == "bad_ending_video") {
      if (Signal<>* done = contract->playback_completed_signal())
        done->connect(this, [this] { on_bad_ending_video_completed(); });
    }
    if (ads_) ads_->wire_screen(screen_name, screen, contract, hub_);
    if (screen_name == RouteTable::MAIN_MENU) connect_main_menu(contract);
  }
  if (bottom_nav_bar_ != nullptr) bottom_nav_bar_->hide();
  sync_nav_bar_state(screen_name);
  apply_shell_mode(screen_name);
  // A new screen always hands its first clip on, now and once laid out.
  scene_target_.set(nullptr);
  last_clip_ = {};
  clip_sent_ = false;
  update_weather_clip();
  call_deferred([this] { update_weather_clip(); });
  refresh_atmosphere();
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->set_screen_bgm(screen_name);
  // Page, shell and sound are in place by now, but the navigation lock is still up. A listener
  // that calls navigate_to directly is refused and has to defer its call.
  route_changed.emit(screen_name);
  if (system_guides_ != nullptr) system_guides_->on_route_entered(screen_name, screen);
  log::info(
      fmt("[PERF][ROUTE] route=%s cache_hit=%s total_ms=%s load_ms=%s instantiate_ms=%s attach_ms=%s "
          "setup_ms=%s",
          screen_name, cache_hit ? "true" : "false", ms_text(now_usec() - t0), ms_text(load_us),
          ms_text(instantiate_us), ms_text(attach_us), ms_text(setup_us)));
  return true;
}

// Decides whether entering a page rebuilds its content or leaves it as the player left it. A new
// page is always set up; a cached one when the game has changed or the request asks for something
// else.
bool AppRouter::cached_screen_needs_setup(const std::string& screen_name, gfx::Control* screen,
                                          const Value& params, bool cache_hit) const {
  if (!cache_hit) return true;
  auto rev = cache_revision_.find(screen_name);
  // A route without a recorded revision counts as -1 and so as out of date. Recorded 4 against a
  // present 5 also means a new setup.
  if ((rev == cache_revision_.end() ? -1 : rev->second) != game_state_revision_) return true;
  const bool has_params = params.is_object() && !params.empty();
  // Other pages cannot be compared with a request, so having any parameters at all is reason
  // enough.
  if (screen_name != RouteTable::GAMEPLAY_ROOT_ROUTE) return has_params;
  RoutedScreen* hub_screen = routed(screen);
  // The hub can tell its present state. Asking for {"layer": "home"} while it shows that layer
  // needs no setup, whatever its other fields hold; asking for {"layer": "world"} does.
  std::optional<Value> state = hub_screen != nullptr ? hub_screen->get_route_state_params() : std::nullopt;
  if (!state) return has_params;
  if (!state->is_object()) return true;
  for (const char* key : {"layer", "home_space", "focus_id", "operator_id", "modal_route", "modal_params"}) {
    const Value* asked = tv::find(params, key);
    // A key the request leaves out is no difference; the page keeps its own value.
    if (asked == nullptr) continue;
    const Value* present = tv::find(*state, key);
    if (present == nullptr || !values_equal(*asked, *present)) return true;
  }
  return false;
}

// Records where the page stands now, not the parameters it was opened with, so back returns to the
// layer last seen. A page that reports no state is reopened with empty parameters.
Value AppRouter::history_params_for(gfx::Control* screen) const {
  RoutedScreen* s = routed(screen);
  std::optional<Value> state = s != nullptr ? s->get_route_state_params() : std::nullopt;
  if (!state || !state->is_object()) return Value::object();
  return *state;
}

void AppRouter::push_history(HistoryEntry entry) {
  history_.push_back(std::move(entry));
  // A long walk between screens must not grow without end: the oldest goes.
  if (history_.size() > HISTORY_LIMIT) history_.erase(history_.begin());
}

// Links the menu's requests to the router. The gate is tested when a button is pressed, not when
// the signals are connected.
void AppRouter::connect_main_menu(RoutedScreen* menu) {
  MainMenuSignals* signals = menu->main_menu_signals();
  if (signals != nullptr) {
    signals->start_requested.connect(this, [this] { start_new_game_from_menu(); });
    signals->continue_requested.connect(this, [this] { continue_game_from_menu(); });
    signals->settings_requested.connect(this, [this] { open_settings(); });
    signals->quit_requested.connect(this, [this] { quit_from_menu(); });
    signals->privacy_requested.connect(this, [this] {
      if (gate_) gate_->show_privacy_overlay();
    });
    signals->platform_retry_requested.connect(this, [this] {
      if (gate_) gate_->retry();
    });
  }
  // The gate and the overlay host may have changed before this menu existed, so their present
  // state is handed over at once.
  if (gate_) menu->update_platform_status(gate_->platform_status());
  menu->set_modal_input_blocked(overlays_ != nullptr && overlays_->is_open());
}

// Keeps the selected tab in step with the route although the bar is hidden on each switch. A route
// in none of the groups leaves the last selection as it was.
void AppRouter::sync_nav_bar_state(const std::string& route) {
  if (bottom_nav_bar_ == nullptr) return;
  static const std::vector<std::string> village{
      "village_overview", "village_build", "tech_tree",     "quest_journal",  "household_ledger",
      "tea_house",        "workshop",      "defense_event", "period_council", "venture_detail"};
  static const std::vector<std::string> market{"market", "grain_market", "general_store", "trade_orders",
                                               "pawn_shop"};
  auto in = [&route](const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), route) != list.end();
  };
  if (route == RouteTable::GAMEPLAY_ROOT_ROUTE) {
    std::optional<Value> state;
    if (RoutedScreen* s = current_routed_screen()) state = s->get_route_state_params();
    // The hub shares two tabs: layer "world" selects 4; another layer, or no state at all, selects
    // 0.
    bottom_nav_bar_->select_tab(state && get_string(*state, "layer") == "world" ? 4 : 0);
  } else if (in(village)) {
    bottom_nav_bar_->select_tab(0);
  } else if (route == "role_book" || route == "squad_formation") {
    bottom_nav_bar_->select_tab(1);
  } else if (in(market)) {
    bottom_nav_bar_->select_tab(2);
  } else if (route == "inventory") {
    bottom_nav_bar_->select_tab(3);
  } else if (route == "wasteland_map") {
    bottom_nav_bar_->select_tab(4);
  }
}

// With the flag up navigate_to does not animate, so the whole switch is over before the flag is
// lowered. An index outside 0 to 4 does nothing.
void AppRouter::on_tab_selected(int index) {
  tab_navigation_active_ = true;
  switch (index) {
    case 0:
      navigate_to("world_hub", Value{{"layer", "manor"}});
      break;
    case 1:
      navigate_to("role_book");
      break;
    case 2:
      navigate_to("market");
      break;
    case 3:
      navigate_to("inventory");
      break;
    case 4:
      navigate_to("world_hub", Value{{"layer", "world"}});
      break;
    default:
      break;
  }
  tab_navigation_active_ = false;
}

// ============================================================================
// Back, swipes and quitting
// ============================================================================

void AppRouter::_unhandled_input(const gfx::InputEvent& e) {
  if (e.type == gfx::InputType::Key || e.type == gfx::InputType::Action) {
    if (!e.is_action_pressed(gfx::kActionCancel)) return;
    // Consumed before the video test, so the ending video swallows the back key and nothing
    // further up acts on it.
    accept_event();
    if (current_screen_name_ == "bad_ending_video") return;
    handle_system_back();
    return;
  }
  // Applies to press and release alike: a drag neither begins nor ends while a page is changing or
  // an overlay is open.
  if (navigation_in_progress_ || (overlays_ != nullptr && overlays_->is_open())) return;
  if (e.is_pointer_press()) {
    drag_start_ = e.position;
    dragging_ = true;
  } else if (e.is_pointer_release() && dragging_) {
    dragging_ = false;
    handle_global_swipe(e.position - drag_start_);
  }
}

// Acts on a clearly horizontal drag. It must reach SWIPE_MIN_DISTANCE and exceed SWIPE_DOMINANCE
// times its vertical part; a drag exactly at that ratio is refused. The lock and the overlays are
// tested here too, for callers other than the input handler.
void AppRouter::handle_global_swipe(gfx::Vec2 d) {
  if (navigation_in_progress_ || (overlays_ != nullptr && overlays_->is_open())) return;
  if (std::fabs(d.x) < SWIPE_MIN_DISTANCE || std::fabs(d.x) <= SWIPE_DOMINANCE * std::fabs(d.y)) return;
  if (current_screen_name_ == "village_overview") {
    // A negative x is a drag to the left and opens the world layer; to the right leads home.
    if (d.x < 0) {
      navigate_to("world_hub", Value{{"layer", "world"}}, true);
    } else {
      navigate_to("village_home", Value::object(), true);
    }
  } else if (current_screen_name_ == "world_hub" && d.x > 0) {
    navigate_to("village_overview", Value::object(), true);
  }
}

// Offers back to the nearest thing first: an open dialog, the hub page, the question about leaving
// the game, the page itself, the history, and at last the question about quitting. The first one
// to take it ends the call.
void AppRouter::handle_system_back() {
  if (navigation_in_progress_) return;
  if (current_screen_name_ == "bad_ending_video") return;
  if (return_confirmation_active_) return;
  if (dismiss_top_modal()) return;
  RoutedScreen* screen = current_routed_screen();
  // Only the gameplay root is asked before the menu question. Another gameplay page goes straight
  // to that question without its own handler being called.
  if (current_screen_name_ == RouteTable::GAMEPLAY_ROOT_ROUTE && screen != nullptr &&
      screen->handle_system_back())
    return;
  if (RouteTable::is_gameplay_route(current_screen_name_)) {
    show_return_to_menu_confirmation();
    return;
  }
  if (screen != nullptr && screen->handle_system_back()) return;
  if (!history_.empty()) {
    go_back();
    return;
  }
  // No page has been shown yet, so there is nothing to leave and the game opens at home.
  if (current_screen_name_.empty()) {
    navigate_to(RouteTable::GAMEPLAY_ROOT_ROUTE, Value{{"layer", "home"}});
    return;
  }
  show_exit_confirmation();
}

// Closes at most one dialog per call and answers whether it did, so one press of back does one
// thing. A binding dialog already on its way out is not counted.
bool AppRouter::dismiss_top_modal() {
  if (Node* binding = get_node(SaveBindingDialog::NODE_NAME);
      binding != nullptr && !binding->is_queued_for_deletion()) {
    if (auto* c = dynamic_cast<gfx::Control*>(binding)) c->hide();
    binding->queue_free();
    return true;
  }
  // Tested before the overlay host because this dialog may live in it. Clearing the host alone
  // would leave return_confirmation_active_ set.
  if (progress_reset_dialog() != nullptr) {
    close_progress_reset_dialog();
    return true;
  }
  if (overlays_ != nullptr && overlays_->is_open()) {
    overlays_->clear();
    return true;
  }
  return false;
}

// The visible back button: closes a dialog first, then goes back, or to the hub when the history
// is empty. It never asks about quitting.
void AppRouter::handle_page_back() {
  if (navigation_in_progress_) return;
  if (dismiss_top_modal()) return;
  go_back_or_default("world_hub");
}

ProgressResetDialog* AppRouter::progress_reset_dialog() const {
  return dynamic_cast<ProgressResetDialog*>(reset_dialog_.get());
}

// Asks before running `action`. With via_menu_host the dialog goes to the overlay host and counts
// as an open overlay; otherwise it is a child of the router. Where it cannot be mounted, the
// action runs at once without a question.
void AppRouter::show_progress_reset_dialog(std::function<void()> action, const std::string& body,
                                           bool via_menu_host, const std::string& title,
                                           const std::string& confirm) {
  // A question still open is replaced, and its action is not run.
  if (gfx::Control* open = reset_dialog_.get()) {
    if (overlays_ != nullptr && overlays_->current() == open) {
      overlays_->clear();
    } else {
      open->hide();
      open->queue_free();
    }
  }
  reset_dialog_.set(nullptr);
  auto made = std::make_unique<ProgressResetDialog>();
  made->setup(body, title, confirm);
  ProgressResetDialog* dialog = nullptr;
  if (via_menu_host) {
    if (overlays_ == nullptr) {
      if (action) action();
      return;
    }
    // The cast relies on add_dialog answering the object it was given.
    dialog = static_cast<ProgressResetDialog*>(overlays_->add_dialog(std::move(made)));
  } else {
    dialog = add_child(std::move(made));
    if (dialog != nullptr) dialog->set_z_index(BACK_BUTTON_Z + 10);
  }
  if (dialog == nullptr) {
    if (action) action();
    return;
  }
  dialog->set_name(ProgressResetDialog::NODE_NAME);
  reset_dialog_.set(dialog);
  // Both handlers share the one action. The first answer empties it, so a second signal from the
  // same dialog finds nothing to run.
  auto pending = std::make_shared<std::function<void()>>(std::move(action));
  dialog->confirm_selected.connect(this, [this, pending] {
    // Taken out first, then the dialog is closed, and only then does it run. The action may open
    // the next dialog, which a later close would take down.
    std::function<void()> run = std::move(*pending);
    *pending = nullptr;
    close_progress_reset_dialog();
    if (run) run();
  });
  dialog->cancel_selected.connect(this, [this, pending] {
    *pending = nullptr;
    close_progress_reset_dialog();
  });
}

// Takes the dialog away by the way it came: through the host if it is the host's current one,
// otherwise directly. The flag is lowered even when no dialog is left.
void AppRouter::close_progress_reset_dialog() {
  return_confirmation_active_ = false;
  gfx::Control* dialog = reset_dialog_.get();
  reset_dialog_.set(nullptr);
  if (dialog == nullptr) return;
  if (overlays_ != nullptr && overlays_->current() == dialog) {
    overlays_->clear();
  } else {
    dialog->hide();
    dialog->queue_free();
  }
}

void AppRouter::show_return_to_menu_confirmation() {
  // While this is set, handle_system_back ignores further presses and the question stays until
  // answered. It is raised before the dialog is shown, because the action may run at once and
  // lower it again.
  return_confirmation_active_ = true;
  show_progress_reset_dialog([this] { return_to_main_menu_from_gameplay(); }, RETURN_BODY, true, RETURN_TITLE,
                             RETURN_CONFIRM);
  // The question stays until answered, even when it could not be shown.
  if (progress_reset_dialog() == nullptr) return_confirmation_active_ = false;
}

// Leaves the game for the menu. The history is emptied and the page left is not recorded, so back
// from the menu cannot slip into the game.
void AppRouter::return_to_main_menu_from_gameplay() {
  if (RoutedScreen* screen = current_routed_screen()) screen->set_modal_input_blocked(false);
  return_confirmation_active_ = false;
  history_.clear();
  navigate_to(RouteTable::MAIN_MENU, Value::object(), false);
}

// Shown as a child of the router, so it needs no overlay host.
void AppRouter::show_exit_confirmation() {
  show_progress_reset_dialog([this] { quit_application(); }, EXIT_BODY, false, EXIT_TITLE, EXIT_CONFIRM);
}

// Saves before the quit handler runs, as nothing after it can be relied on. In test mode the game
// is still saved, but the handler is not called.
void AppRouter::quit_application() {
  menu_quit_requested_ = true;
  persist_game_session();
  if (project_settings::get_bool(PlatformBootGate::TEST_MODE_SETTING, false)) return;
  if (quit_handler_) quit_handler_();
}

void AppRouter::quit_from_menu() {
  if (overlays_ != nullptr && overlays_->is_open()) return;
  show_exit_confirmation();
}

// The page may open a panel of its own; the overlay is mounted only if it declines. False means
// that no settings were opened.
bool AppRouter::open_settings() {
  if (overlays_ != nullptr && overlays_->is_open()) return false;
  if (RoutedScreen* screen = current_routed_screen())
    if (screen->open_settings_panel()) return true;
  return mount_settings_overlay();
}

bool AppRouter::mount_settings_overlay() {
  if (overlays_ == nullptr) return false;
  auto* popup = static_cast<SettingsPopup*>(overlays_->add_dialog(std::make_unique<SettingsPopup>()));
  if (popup == nullptr) return false;
  popup->set_name("SettingsMenuOverlay");
  UIStyle::apply_centered_popup_bounds(popup, effective_viewport_size(), 860, 920,
                                       UIStyle::POPUP_SAFE_MARGIN);
  Node* root = get_tree() != nullptr ? get_tree()->root() : nullptr;
  if (auto* fonts = root != nullptr ? root->get_node_as<FontScaleServiceNode>(FontScaleServiceNode::NODE_NAME)
                                    : nullptr)
    popup->call_deferred([fonts, popup] { fonts->apply_subtree(popup); });
  // The popup reports its closing but the host holds it, so the host is cleared here, which also
  // ends its open state.
  popup->closed.connect(this, [this] {
    if (overlays_ != nullptr) overlays_->clear();
    refresh_atmosphere();
  });
  popup->open();
  return true;
}

// ============================================================================
// Shell and atmosphere
// ============================================================================

gfx::Vec2 AppRouter::effective_viewport_size() const {
  // An override counts only when both sides exceed 1, so {0, 0} means none. Without an override or
  // a viewport, 1080 by 1920 stands in and layout sums never see a zero size.
  if (safe_area_override_.x > 1 && safe_area_override_.y > 1) return safe_area_override_;
  const gfx::Viewport* vp = viewport();
  return vp != nullptr ? vp->viewport_size() : gfx::Vec2{1080, 1920};
}

// Lays the shell out for the given size until clear_safe_area_viewport_override is called.
void AppRouter::apply_safe_area_for_viewport(gfx::Vec2 size) {
  safe_area_override_ = size;
  apply_shell_mode(current_screen_name_);
}

void AppRouter::clear_safe_area_viewport_override() {
  safe_area_override_ = {};
  apply_shell_mode(current_screen_name_);
}

// Fits the shell to a route and a size, so it runs on a page change, a resize and an override
// change. The back button comes last because its place and visibility depend on the same two
// things.
void AppRouter::apply_shell_mode(const std::string& route) {
  if (shell_ != nullptr) shell_->set_page_mode(RouteTable::is_fullscreen_route(route), safe_area_override_);
  if (shell_ != nullptr) {
    if (auto* background = shell_->get_node_as<gfx::TextureRect>("PageBackground")) {
      background->set_texture(UIStyle::load_texture(route == "tech_tree" ? RouteTable::TECH_PAGE_BACKGROUND
                                                                         : RouteTable::PAGE_BACKGROUND));
      background->show();
    }
  }
  update_back_button();
}

// Keeps a page from showing two back buttons. The route table may refuse first, then the page's
// own mark, then a back control found on the page.
bool AppRouter::should_show_world_hub_back_button(std::string_view screen_name) const {
  if (RouteTable::hides_page_back_button(screen_name)) return false;
  gfx::Control* screen = current_screen();
  if (screen != nullptr) {
    if (screen->get_meta(RoutedScreen::OWNS_PAGE_BACK_META, false) == Value(true)) return false;
    for (const char* path : {"AppShell/SafeAreaMargin/MainVBox/BackHeader",
                             "AppShell/SafeAreaMargin/MainVBox/CustomHeader/BackButton"}) {
      auto* own = screen->get_node_as<gfx::Control>(path);
      // Only a visible control counts; a page that hides its own back gets the floating one.
      if (own != nullptr && own->is_visible_in_tree()) return false;
    }
  }
  return true;
}

void AppRouter::update_back_button() {
  if (back_button_ == nullptr) return;
  const SafeAreaMargins m = UIStyle::safe_area_margins_for_viewport(effective_viewport_size(), false);
  // The offsets are added to the safe margins: with left 0 and top 40 the button sits at (18, 56).
  back_button_->set_position({float(m.left + 18), float(m.top + 16)});
  back_button_->set_visible(should_show_world_hub_back_button(current_screen_name_));
  // A page's own back may have held the id since; the floating one takes it back where it shows.
  if (back_button_->is_visible())
    GuideTargetRegistry::widgets().register_target(guide_ids::PAGE_BACK, back_button_);
}

// Passes the hub's weather and time of day to picture and sound. The page may name a context for
// each of the two separately; where it names none, the route name is used. The clip needs no hub,
// so it is updated before the test.
void AppRouter::refresh_atmosphere() {
  update_weather_clip();
  if (hub_ == nullptr) return;
  const Value context = hub_->atmosphere_context();
  RoutedScreen* screen = current_routed_screen();
  if (atmosphere_ != nullptr) {
    std::string visual = screen != nullptr ? screen->get_atmosphere_visual_context() : std::string();
    if (visual.empty()) visual = current_screen_name_;
    atmosphere_->apply_context(context, visual);
  }
  AudioManagerClass* audio = AudioManagerClass::find(this);
  if (audio == nullptr) return;
  std::string audio_context = screen != nullptr ? screen->get_atmosphere_audio_context() : std::string();
  if (audio_context.empty()) audio_context = current_screen_name_;
  audio->set_atmosphere_context(audio_context, atmosphere_weather_key(context),
                                atmosphere_day_phase(context));
}

// Looks in weather_overview.current, then in weather, then settles for "drought_heat". With
// {"weather": "rain"} and no overview the answer is "rain".
std::string AppRouter::atmosphere_weather_key(const Value& context) {
  std::string weather = get_string(dict_ref(context, "weather_overview"), "current");
  if (weather.empty()) weather = get_string(context, "weather");
  return weather.empty() ? "drought_heat" : weather;
}

// A day_phase that is present is taken as it stands, even an empty one. Only when the key is
// missing is the phase worked out from the whole context.
std::string AppRouter::atmosphere_day_phase(const Value& context) {
  const Value* calendar = tv::find(context, "calendar_overview");
  if (calendar != nullptr && calendar->is_object() && has(*calendar, "day_phase"))
    return get_string(*calendar, "day_phase");
  return AtmosphereOverlay::resolve_day_phase(context);
}

// The page's own choice comes before the path in the route table, which is looked up from the
// page's root. Null means no scene area, and the clip becomes empty.
gfx::Control* AppRouter::resolve_atmosphere_scene_target() {
  RoutedScreen* screen = current_routed_screen();
  gfx::Control* root = current_screen();
  if (root == nullptr) return nullptr;
  if (screen != nullptr)
    if (gfx::Control* own = screen->get_atmosphere_target()) return own;
  const std::string path = RouteTable::weather_scene_target_path(current_screen_name_);
  return path.empty() ? nullptr : root->get_node_as<gfx::Control>(path);
}

// Finds the part of the scene area inside the screen container, in the overlay's coordinates. A
// target at (0, 100) sized 1080 by 600, wholly inside the container, with the overlay at (0, 50),
// gives a clip at (0, 50) of the same size.
void AppRouter::update_weather_clip() {
  if (atmosphere_ == nullptr || screen_container_ == nullptr) return;
  // Looked up only while none is held; switch_to_screen drops the old target so that the new page
  // is searched.
  if (scene_target_.get() == nullptr) scene_target_.set(resolve_atmosphere_scene_target());
  gfx::Control* target = scene_target_.get();
  gfx::Rect2 clip{};
  if (target != nullptr && target->is_inside_tree()) {
    const gfx::Rect2 area = target->global_rect().intersection(screen_container_->global_rect());
    // An overlap of one pixel or less either way counts as none and leaves the clip empty.
    if (area.size.x > 1 && area.size.y > 1) clip = {area.pos - atmosphere_->global_position(), area.size};
  }
  set_weather_clip(clip);
}

// May be called every frame, so a rectangle within 0.01 of the last on all four values is not sent
// again. clip_sent_ lets the first one through even when it equals the empty default.
void AppRouter::set_weather_clip(const gfx::Rect2& rect) {
  auto near = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
  if (clip_sent_ && near(rect.pos.x, last_clip_.pos.x) && near(rect.pos.y, last_clip_.pos.y) &&
      near(rect.size.x, last_clip_.size.x) && near(rect.size.y, last_clip_.size.y))
    return;
  last_clip_ = rect;
  clip_sent_ = true;
  if (atmosphere_ != nullptr) atmosphere_->set_weather_art_clip_rect(rect);
}

// Other pages are not told about overlays; connect_main_menu hands the state over when the menu is
// entered later.
void AppRouter::set_main_menu_modal_blocked(bool blocked) {
  if (current_screen_name_ != RouteTable::MAIN_MENU) return;
  if (RoutedScreen* menu = current_routed_screen()) menu->set_modal_input_blocked(blocked);
}

// ============================================================================
// The boot gate's host
// ============================================================================

void AppRouter::gate_show_main_menu() { navigate_to(RouteTable::MAIN_MENU); }

// Reaches the menu only while it is on show; a menu entered later gets the status from
// connect_main_menu.
void AppRouter::gate_status_changed() {
  if (current_screen_name_ != RouteTable::MAIN_MENU || !gate_) return;
  if (RoutedScreen* menu = current_routed_screen()) menu->update_platform_status(gate_->platform_status());
}

void AppRouter::gate_start_ads(bool privacy_accepted) {
  if (ads_) ads_->start_ads(privacy_accepted);
}

void AppRouter::gate_quit() { quit_application(); }

// Asks about binding local progress when the offer is enabled and the session says this account
// calls for it. An earlier dialog is replaced, not stacked.
void AppRouter::gate_offer_save_binding(const std::string& account_hash) {
  GameSession* session = game_session();
  if (!offer_save_binding_ || session == nullptr || !session->should_bind_on_login(account_hash)) return;
  if (Node* old = get_node(SaveBindingDialog::NODE_NAME)) {
    // The old dialog stays in the tree until it is really freed. Renaming it lets a search by name
    // find the new one.
    old->set_name(std::string(SaveBindingDialog::NODE_NAME) + "_closing");
    old->queue_free();
  }
  auto* dialog = add_child(std::make_unique<SaveBindingDialog>());
  dialog->set_z_index(BACK_BUTTON_Z + 1);
  dialog->setup(account_hash);
}

// A dialog already queued for deletion is reported as absent, though it may still be in the tree.
SaveBindingDialog* AppRouter::save_binding_dialog() const {
  auto* dialog = dynamic_cast<SaveBindingDialog*>(get_node(SaveBindingDialog::NODE_NAME));
  return dialog != nullptr && !dialog->is_queued_for_deletion() ? dialog : nullptr;
}

// Shows both summaries and waits for one of three answers: 0 keeps the local save, 1 takes the
// cloud save, 2 puts the matter off.
void AppRouter::show_conflict_dialog(const Value& conflict) {
  if (Node* old = get_node(ConflictDialog::NODE_NAME)) {
    old->set_name(std::string(ConflictDialog::NODE_NAME) + "_closing");
    old->queue_free();
  }
  auto dialog = std::make_unique<ConflictDialog>();
  dialog->setup(dict_ref(conflict, "local_summary"), dict_ref(conflict, "cloud_summary"),
                dict_ref(conflict, "cloud_archive"));
  ConflictDialog* shown = add_child(std::move(dialog));
  shown->set_z_index(BACK_BUTTON_Z + 1);
  // Each choice is taken once: the dialog goes at once, before the cloud answers.
  auto answer = [this, shown, life = shown->lifetime()](int choice) {
    // The second press in one frame ends here, so the coordinator is asked once per dialog.
    if (life.expired() || shown->is_queued_for_deletion()) return;
    const Value archive = shown->cloud_archive();
    shown->hide();
    shown->queue_free();
    Node* root = get_tree() != nullptr ? get_tree()->root() : nullptr;
    CloudSaveCoordinator* cloud = CloudSaveCoordinator::find_under(root);
    if (cloud == nullptr) return;
    // The coordinator may answer after the router is gone; the token is tested before `this` is
    // used.
    auto finished = [this, life = lifetime(), choice](const Value& result) {
      if (!life.expired()) finish_cloud_choice(choice, result);
    };
    if (choice == 0) cloud->resolve_conflict_use_local(archive, finished);
    if (choice == 1) cloud->resolve_conflict_use_cloud(archive, finished);
    // Putting it off needs no answer from the cloud, so the outcome is reported at once as a
    // success.
    if (choice == 2) {
      cloud->dismiss_conflict(archive);
      finish_cloud_choice(choice, Value{{"ok", true}});
    }
  };
  shown->keep_local_selected.connect(this, [answer] { answer(0); });
  shown->keep_cloud_selected.connect(this, [answer] { answer(1); });
  shown->dismiss_selected.connect(this, [answer] { answer(2); });
}

// Turns an outcome into a message and, after a cloud save was loaded, brings the pages up to date.
// A failure without a message gets the standard reason.
void AppRouter::finish_cloud_choice(int choice, const Value& result) {
  const bool ok = get_bool(result, "ok");
  std::string reason = trim(get_string(result, "message"));
  if (reason.empty()) reason = ConflictDialog::OUTCOME_REASON_FALLBACK;
  std::string text = ConflictDialog::OUTCOME_DISMISSED;
  if (choice == 0)
    text = ok ? ConflictDialog::OUTCOME_LOCAL_UPLOADED : fmt(ConflictDialog::OUTCOME_UPLOAD_FAILED, reason);
  if (choice == 1)
    text = ok ? ConflictDialog::OUTCOME_CLOUD_LOADED : fmt(ConflictDialog::OUTCOME_DOWNLOAD_FAILED, reason);
  if (ok && choice == 1 && hub_ != nullptr) {
    // The hub stays the same object with another game in it: every page reads
    // it afresh, and play goes on from home.
    ++game_state_revision_;
    cache_revision_.clear();
    on_session_center_changed(hub_);
    // From the menu the player stays in the menu; only a gameplay page is taken home.
    if (RouteTable::is_gameplay_route(current_screen_name_)) enter_gameplay_home();
  }
  // The toast layer is preferred because it does not belong to a page; without it the current page
  // shows the text.
  if (feedback_ != nullptr && feedback_->toast_layer() != nullptr) {
    feedback_->toast_layer()->show_message(text, ok ? "info" : "warning");
    return;
  }
  if (RoutedScreen* screen = current_routed_screen()) screen->show_notice(text);
}

ConflictDialog* AppRouter::conflict_dialog() const {
  auto* dialog = dynamic_cast<ConflictDialog*>(get_node(ConflictDialog::NODE_NAME));
  return dialog != nullptr && !dialog->is_queued_for_deletion() ? dialog : nullptr;
}

// ============================================================================
// Menu flows and entering play
// ============================================================================

std::string AppRouter::resolve_local_save_path() const {
  // The active slot decides the path, so a slot has to be selected before asking whether its save
  // exists.
  if (GameSession* session = game_session()) return session->save_path();
  return "user://saves/unbound/chapter1_save.json";
}

// Starts from the chapter defaults and lets `overrides` replace them key by key. A given
// {"weather_seed": 5} keeps 5; a seed is drawn only when neither source has one.
Value AppRouter::new_game_options(const Value& overrides) const {
  Value options = GameDataCenter::default_chapter1_options();
  if (overrides.is_object())
    for (const auto& [key, value] : overrides.items()) options[key] = value;
  if (!has(options, "weather_seed")) options["weather_seed"] = UiRandom::index(1, 9000);
  // A new run keeps the ad rules the installed ad service carries.
  if (ad_service_ != nullptr && !has(options, "ads_config"))
    options["ads_config"] = ad_service_->config_snapshot();
  return options;
}

// Refused while an overlay is open, so a second tap cannot stack a dialog, and while the gate does
// not yet allow play.
void AppRouter::start_new_game_from_menu() {
  if (overlays_ != nullptr && overlays_->is_open()) return;
  if (gate_ && !gate_->can_enter_gameplay()) return;
  show_save_slot_dialog("new");
}

void AppRouter::continue_game_from_menu() {
  if (overlays_ != nullptr && overlays_->is_open()) return;
  if (gate_ && !gate_->can_enter_gameplay()) return;
  show_save_slot_dialog("continue");
}

// One dialog serves both menu entries. The mode is kept in pending_slot_mode_ until a slot is
// chosen. False means there was no session node or no place to show the dialog.
bool AppRouter::show_save_slot_dialog(const std::string& mode) {
  GameSession* session = game_session();
  if (session == nullptr || overlays_ == nullptr) return false;
  const Value slots = session->slot_summaries();
  auto* dialog = static_cast<SaveSlotDialog*>(overlays_->add_dialog(std::make_unique<SaveSlotDialog>()));
  if (dialog == nullptr) return false;
  pending_slot_mode_ = mode;
  dialog->setup(slots, mode);
  dialog->slot_selected.connect(
      this, [this](const std::string& slot_id, bool exists) { on_save_slot_selected(slot_id, exists); });
  dialog->cancel_selected.connect(this, [this] {
    if (overlays_ != nullptr) overlays_->clear();
  });
  return true;
}

SaveSlotDialog* AppRouter::save_slot_dialog() const {
  return overlays_ != nullptr ? dynamic_cast<SaveSlotDialog*>(overlays_->current()) : nullptr;
}

void AppRouter::on_save_slot_selected(const std::string& slot_id, bool exists) {
  // The dialog may report once more in the frame it closes; only the open one counts.
  if (save_slot_dialog() == nullptr) return;
  const std::string mode = pending_slot_mode_;
  if (overlays_ != nullptr) overlays_->clear();
  // The active slot has not been changed yet, so choosing an empty one leaves the session where it
  // was.
  if (mode == "continue" && !exists) {
    if (RoutedScreen* screen = current_routed_screen()) screen->show_notice(CONTINUE_NOTICE_EMPTY_SLOT);
    return;
  }
  GameSession* session = game_session();
  if (session == nullptr) return;
  // Compared in normalized form, so another spelling of the active slot does not select it again.
  // After a change the hub is taken over before either flow goes on.
  if (SaveRepository::normalize_slot_id(slot_id) != session->active_slot_id()) {
    session->select_slot(slot_id);
    set_game_data_center(session->center());
  }
  if (mode == "new") {
    start_selected_slot_new_game();
  } else {
    continue_selected_slot();
  }
}

// Asks first when the selected slot already has a save. The options are made before the question
// and kept with it, so the weather seed drawn now is the one used after confirming.
void AppRouter::start_selected_slot_new_game() {
  const Value options = new_game_options(main_menu_start_options);
  if (files::exists(resolve_local_save_path())) {
    show_progress_reset_dialog([this, options] { menu_start_new_game(options); }, "", true,
                               ProgressResetDialog::DEFAULT_TITLE, ProgressResetDialog::DEFAULT_CONFIRM);
    return;
  }
  menu_start_new_game(options);
}

// Continues the chosen slot, depending on how its save loads: a missing or blocked save leaves the
// player in the menu with a notice, one that needs a reset asks first, and otherwise play resumes
// at home.
void AppRouter::continue_selected_slot() {
  GameSession* session = game_session();
  // Tested before ensure_started, so the notice for a missing file is shown without starting the
  // session.
  if (session != nullptr && !files::exists(session->save_path())) {
    if (RoutedScreen* screen = current_routed_screen()) screen->show_notice(CONTINUE_NOTICE_NO_SAVE);
    return;
  }
  if (session != nullptr) {
    set_game_data_center(session->ensure_started());
    const Value& load = session->last_load_result();
    // The notice names the reason; hub and page stay as they are and no game is entered.
    if (get_bool(load, "blocked") && !get_bool(load, "success")) {
      std::string title = get_string(load, "title");
      std::string body = get_string(load, "body");
      if (title.empty()) title = "旧档不可用";
      if (body.empty()) body = "这份账本没法续写。";
      if (RoutedScreen* screen = current_routed_screen())
        screen->show_notice(fmt(CONTINUE_NOTICE_REFUSED, title, body));
      return;
    }
    if (get_bool(load, "reset")) {
      // Done before the question, so the copy exists whichever way the player answers.
      session->backup_current_save();
      std::string title = get_string(load, "title");
      std::string body = get_string(load, "body");
      if (title.empty()) title = RESET_TITLE_DEFAULT;
      if (body.empty()) body = RESET_BODY_DEFAULT;
      show_progress_reset_dialog(
          [this] {
            history_.clear();
            enter_gameplay_home();
          },
          fmt(RESET_BODY_FORMAT, body), false, title, RESET_CONFIRM);
      return;
    }
  }
  // Also reached without a session node; play then goes on with the hub already held.
  history_.clear();
  enter_gameplay_home();
}

// Enters play from a known start, with no history and no old gate message. A run that has already
// ended opens on chapter_ending instead of home.
void AppRouter::enter_gameplay_home() {
  if (bottom_nav_bar_ != nullptr) bottom_nav_bar_->hide();
  history_.clear();
  if (gate_) gate_->clear_message();
  const bool ending = current_run_status() == "ending";
  const std::string route = ending ? "chapter_ending" : RouteTable::GAMEPLAY_ROOT_ROUTE;
  log::info("[BOOT] loading gameplay route=" + route);
  navigate_to(route, ending ? Value::object() : Value{{"layer", "home"}});
  log::info(std::string("[BOOT] gameplay screen loaded=") + (current_screen() != nullptr ? "true" : "false"));
}

// Resets the chapter in the session node or, without one, in the private session, the same choice
// as in get_or_create_game_data_center. It must come before navigation, so the next page is set up
// with the new game.
void AppRouter::replace_hub_with_new_game(const Value& options) {
  reset_landscape_preference();
  if (GameSession* session = game_session()) {
    set_game_data_center(session->reset_chapter1(options));
    return;
  }
  if (!private_session_) private_session_ = std::make_unique<GameSession>();
  set_game_data_center(private_session_->reset_chapter1(options));
}

// Starts the new run and shows the headphone hint first if its layout exists. The return
// parameters carry _reset_navigation_root, so going on from the hint to the hub empties the
// history and back does not bring the hint up again.
void AppRouter::menu_start_new_game(const Value& options) {
  replace_hub_with_new_game(options);
  history_.clear();
  if (gate_) gate_->clear_message();
  // Until the headphone hint is built, a new game goes straight home.
  if (!gfx::LayoutRegistry::shared().has(RouteTable::scene_path("headphone_hint")))
    navigate_to(RouteTable::GAMEPLAY_ROOT_ROUTE, Value{{"layer", "home"}});
  else
    navigate_to("headphone_hint",
                Value{{"return_route", "world_hub"},
                      {"return_params", Value{{"layer", "home"}, {"_reset_navigation_root", true}}}},
                true);
  if (bottom_nav_bar_ != nullptr) bottom_nav_bar_->select_tab(0);
}

// Starts over from within the game. The question is asked only if a save would be lost, and the
// options are fixed before it, as in start_selected_slot_new_game.
void AppRouter::restart_game(const Value& overrides) {
  const Value options = new_game_options(overrides);
  if (files::exists(resolve_local_save_path())) {
    show_progress_reset_dialog([this, options] { restart_game_to_home(options); }, RESTART_BODY, false,
                               ProgressResetDialog::DEFAULT_TITLE, ProgressResetDialog::DEFAULT_CONFIRM);
    return;
  }
  restart_game_to_home(options);
}

// Unlike a start from the menu, this goes home without the headphone hint.
void AppRouter::restart_game_to_home(const Value& options) {
  replace_hub_with_new_game(options);
  history_.clear();
  navigate_to(RouteTable::GAMEPLAY_ROOT_ROUTE, Value{{"layer", "home"}});
  if (bottom_nav_bar_ != nullptr) bottom_nav_bar_->select_tab(0);
}

// Overlays are cleared before navigating, since connect_main_menu blocks the menu's input while
// one is open.
void AppRouter::enter_main_menu() {
  if (screen_container_ == nullptr) resolve_shell_nodes();
  if (overlays_ != nullptr) overlays_->clear();
  if (bottom_nav_bar_ != nullptr) bottom_nav_bar_->hide();
  navigate_to(RouteTable::MAIN_MENU);
}

}  // namespace tv::ui

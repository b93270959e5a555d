/*
 * Runs the world hub page: it turns the game's home snapshot into one view, hands that view's
 * sections to the status panel, crisis card, action strip and scene, and routes what the player
 * presses. refresh_view rebuilds the view from fresh data, while a plain layer change reuses the
 * view already held. Presses end in execute_action or activate_hotspot, which open a popup, change
 * the scene in place, dispatch a command or navigate. Results return through one result popup,
 * followed by a refresh. Layer, home space, operator and focus are the state shared by all these
 * paths, and route_state packs them so the page can be restored.
 */
#include "ui/screens/world_hub/WorldHubScreen.h"

// Sections: construction · the router's contract · refresh and apply ·
// layers, media and the transition · hotspots and input · the context strip ·
// actions and results · rest · popups and modal pages · modal tracking.

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/BoxContainer.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/Platform.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "services/session/GameSession.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/transitions/RestDayTransition.h"
#include "ui/components/world_hub/HubContextStrip.h"
#include "ui/components/world_hub/HubHotspotLayer.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/components/world_hub/PersistentWorldHUD.h"
#include "ui/components/world_hub/PrimaryCrisisPanel.h"
#include "ui/components/world_hub/SceneLayerController.h"
#include "ui/components/world_hub/SceneLayerSwitcher.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RouteTable.h"
#include "ui/screens/world_hub/HubPopupHost.h"
#include "ui/screens/world_hub/HubResultPopup.h"
#include "ui/screens/world_hub/HubSceneCanvas.h"
#include "ui/screens/world_hub/LocalGatheringPopup.h"
#include "ui/screens/world_hub/WorldHubPopups.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/home/SurvivalViewModel.h"
#include "ui/view_models/world_hub/HubCrisisCardModel.h"
#include "ui/view_models/world_hub/WorldHubViewModel.h"

namespace tv::ui {
namespace {

using gfx::Rect2;
using gfx::Vec2;
using R = ViewReads;

// Higher values draw over lower ones. The result card has to stay above the rest transition, and
// both above the popups; the two shortcuts lie beneath all three.
constexpr int Z_RESULT_POPUP = 500;
constexpr int Z_REST_TRANSITION = 400;
constexpr int Z_MODAL = 220;
constexpr int Z_CHRONICLE = 130;
constexpr int Z_XINHUO = 100;

// The scene's rules, read here unqualified.
constexpr auto normalize_layer = &HubSceneCanvas::normalize_layer;
constexpr auto normalize_home_space = &HubSceneCanvas::normalize_home_space;
constexpr auto normalize_operator = &HubSceneCanvas::normalize_operator;
constexpr auto atmosphere_context = &HubSceneCanvas::atmosphere_context;
constexpr auto hotspot_sound = &HubSceneCanvas::hotspot_sound;

AudioManagerClass* audio_of(const Node* n) { return AudioManagerClass::find(n); }

void play_semantic(const Node* n, const std::string& key) {
  if (key.empty()) return;
  if (AudioManagerClass* a = audio_of(n)) a->play_ui_semantic(key);
}

// Packs the rectangle as x, y, width, height, in that order.
Value rect_value(const Rect2& r) { return Value::array({r.pos.x, r.pos.y, r.size.x, r.size.y}); }

// Takes a child out of the tree now and frees it at the end of the frame: a
// marker or popup may be the one whose signal is running.
void discard(Node* parent, Node* child) {
  // The removed child becomes a shared_ptr so that a copyable lambda can hold it. The empty body
  // is intended: the capture alone keeps the child alive until the deferred call has run.
  std::shared_ptr<Node> held = parent->remove_child(child);
  if (held) parent->call_deferred([held] {});
}

}  // namespace

// ============================================================================
// Construction
// ============================================================================

WorldHubScreen::WorldHubScreen() : gfx::Control("WorldHubScreen") {
  set_full_rect();
  // Presses nobody takes reach the hub's own scene input, then the router.
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  // Building here and not in _ready means the scene, panel, card, strip, switcher and popup host
  // exist before setup can be called. The result popup is the exception: it is made in _ready, so
  // code that uses it tests it for null.
  build();
}

WorldHubScreen::~WorldHubScreen() { end_lifetime(); }

void WorldHubScreen::build() {
  // The three direct children are added from back to front: the scene, the safe-area root with the
  // panel and dock, then the popup host.
  scene_ = make_child<HubSceneCanvas>();

  safe_root_ = make_child<gfx::Control>("SafeAreaHUDRoot");
  safe_root_->set_full_rect();
  safe_root_->set_mouse_filter(gfx::MouseFilter::Ignore);
  safe_root_->set_unique_name_in_scene(true);
  hud_ = safe_root_->make_child<PersistentWorldHUD>();
  hud_->set_anchors_preset(gfx::LayoutPreset::TopWide);
  hud_->set_unique_name_in_scene(true);
  // The dock fills the safe area but packs its children at the end, so the card, the strip and the
  // switcher stack upwards from the foot of the page. Ignoring the mouse lets presses on its empty
  // part reach the scene.
  auto* dock = safe_root_->make_child<gfx::VBoxContainer>("BottomDock");
  dock->set_full_rect();
  dock->set_alignment(gfx::BoxAlignment::End);
  dock->set_separation(14);
  dock->set_mouse_filter(gfx::MouseFilter::Ignore);
  crisis_ = dock->make_child<PrimaryCrisisPanel>();
  crisis_->set_unique_name_in_scene(true);
  context_strip_ = dock->make_child<HubContextStrip>();
  context_strip_->set_unique_name_in_scene(true);
  switcher_ = dock->make_child<SceneLayerSwitcher>();
  switcher_->set_unique_name_in_scene(true);

  modal_host_ = make_child<HubPopupHost>();
  modal_host_->set_z_index(Z_MODAL);
  modal_host_->set_unique_name_in_scene(true);
  // These callbacks are the popup host's way back into the screen. They read the screen's fields
  // when called, so a data center set after construction is still found.
  HubPopupHost::Host host;
  host.game = [this] { return hub_; };
  // from_labour travels on to show_action_result, where it decides whether the refresh waits for
  // the result card to be dismissed.
  host.dispatch = [this](const Value& command, bool from_labour) { dispatch_and_show(command, from_labour); };
  host.navigate = [this](const std::string& route, const Value& params) { navigate_or_apply(route, params); };
  host.show_result = [this](const Value& result) { show_action_result(result, false); };
  host.route_state = [this] { return route_state(); };
  host.set_underlay = [this](bool visible) { set_underlay_visible(visible); };
  modal_host_->set_host(std::move(host));
  built_ = true;
}

// Lays out first, then creates the result popup and connects the signals, and refreshes last, so
// the first refresh finds its receivers in place.
void WorldHubScreen::_ready() {
  layout_scene_canvas();
  auto popup = std::make_unique<HubResultPopup>();
  result_popup_ = add_child(std::move(popup));
  result_popup_->set_z_index(Z_RESULT_POPUP);
  result_popup_->dismissed.connect(this, [this] { on_result_dismissed(); });
  result_popup_->action_confirmed.connect(this, [](const std::string&) {});

  // Layer control runs both ways. A choice in the switcher asks for a change through set_layer;
  // layer_changed reports one that has happened, and on_layer_changed then brings the rest of the
  // page into line.
  scene_->layers()->layer_changed.connect(this,
                                          [this](const std::string& layer) { on_layer_changed(layer); });
  switcher_->layer_selected.connect(this, [this](const std::string& layer) { set_layer(layer); });
  hud_->operator_switch_requested.connect(this, [this] { toggle_operator(); });
  hud_->chronicle_requested.connect(this, [this] {
    modal_host_->open_modal_page("quest_journal", Value{{"active_tab", "main"}});
  });
  hud_->food_ledger_requested.connect(this, [this] { modal_host_->open_ledger_popup(false); });
  hud_->water_ledger_requested.connect(this, [this] { modal_host_->open_ledger_popup(true); });
  crisis_->action_requested.connect(this, [this](const Value& action) { execute_action(action); });
  context_strip_->action_selected.connect(this, [this](const Value& action) { execute_action(action); });
  // The chronicle shortcut sits on the crisis card's corner, so it has to follow when the card
  // changes size.
  crisis_->resized.connect(this, [this] { schedule_chronicle_reflow(); });
  // Place names, markers and the xinhuo shortcut are all placed from the panel's lower edge, so a
  // taller or shorter panel moves each of them.
  hud_->resized.connect(this, [this] {
    keep_titles_clear();
    keep_hotspots_clear();
    schedule_chronicle_reflow();
    place_xinhuo_shortcut();
  });
  place_chronicle_shortcut();
  place_xinhuo_shortcut();

  if (hub_ == nullptr) hub_ = find_game_data_center();
  if (hub_ != nullptr) refresh_view();
  // The second refresh comes after the current work. It gives a data center that was not found
  // above another chance, and it is where the monthly story is first tried.
  call_deferred([this] { late_refresh(); });
}

void WorldHubScreen::_resized() {
  // A resize before _ready is dropped without loss, because _ready does the layout itself.
  if (!is_node_ready()) return;
  layout_scene_canvas();
  schedule_chronicle_reflow();
  place_xinhuo_shortcut();
}

// When a router is found its answer is final, even if null. The session under the tree's root is
// asked only when there is no router, and it is started if need be. Callers must handle a null
// result.
GameDataCenter* WorldHubScreen::find_game_data_center() {
  if (AppRouter* router = AppRouter::find(this)) return router->game_data_center();
  if (get_tree() != nullptr)
    if (GameSession* session = GameSession::find_under(get_tree()->root())) return session->ensure_started();
  return nullptr;
}

void WorldHubScreen::late_refresh() {
  if (hub_ == nullptr) hub_ = find_game_data_center();
  if (hub_ == nullptr) return;
  refresh_view();
  try_monthly_story();
}

// ============================================================================
// The router's contract
// ============================================================================

void WorldHubScreen::set_game_data_center(GameDataCenter* hub) { hub_ = hub; }

// Each key changes its field only when present, so a partial set of parameters keeps the rest of
// the current state. Anything that is not an object counts as empty.
void WorldHubScreen::setup(const Value& params_in) {
  const Value params = params_in.is_object() ? params_in : Value::object();
  if (has(params, "layer")) layer_ = normalize_layer(R::text(params, "layer"));
  if (has(params, "home_space")) home_space_ = normalize_home_space(R::text(params, "home_space"));
  if (has(params, "operator_id")) operator_ = normalize_operator(R::text(params, "operator_id"));
  if (has(params, "focus_id")) focus_ = R::text(params, "focus_id");
  // Before the screen is ready the fields are just stored; the refreshes of _ready and
  // late_refresh then draw from them.
  if (!is_node_ready()) return;
  refresh_view();
  // In this order, after the frame: the modal page, the labour popup, the
  // village management popup, the monthly story. The first popup that opens wins.
  restore_requested_pages(params, true);
  call_deferred([this] { try_monthly_story(); });
}

std::optional<Value> WorldHubScreen::get_route_state_params() const { return route_state(); }

// Packs the state under the same keys that setup reads, so the result can be handed back later to
// restore the page. With the ledger open over the manor it gives layer "manor", modal_route
// "household_ledger" and the ledger's own state as modal_params.
Value WorldHubScreen::route_state() const {
  Value state{
      {"layer", layer_}, {"home_space", home_space_}, {"focus_id", focus_}, {"operator_id", operator_}};
  for (const auto& [node, route] :
       {std::pair<const char*, const char*>{"HouseholdLedgerPopup", "household_ledger"},
        {"QuestJournalPopup", "quest_journal"}}) {
    // The ledger is looked for first and the loop stops at the first page found, so at most one
    // modal page is recorded.
    gfx::Control* page = modal_host_->modal_child(node);
    if (page == nullptr) continue;
    // A page that reports no state, or one that is not an object, still gets an empty object here,
    // so modal_params goes with every modal_route.
    Value page_state = Value::object();
    if (auto* routed = dynamic_cast<RoutedScreen*>(page))
      if (std::optional<Value> s = routed->get_route_state_params(); s && s->is_object()) page_state = *s;
    state["modal_route"] = route;
    state["modal_params"] = page_state;
    break;
  }
  return state;
}

// Callers store focus_id in focus_ before calling, because the labour popup below is opened at
// focus_. With modal_page false, as for changes applied in place, modal_route is ignored.
void WorldHubScreen::restore_requested_pages(const Value& params, bool modal_page) {
  if (modal_page) {
    const std::string route = R::text(params, "modal_route");
    if (route == "household_ledger" || route == "quest_journal") {
      const Value page_params = R::copy_dict(params, "modal_params");
      call_deferred([this, route, page_params] {
        // The screen may have left the tree between the request and the deferred call.
        if (is_inside_tree()) modal_host_->open_modal_page(route, page_params);
      });
    }
  }
  // request_local_gathering defers its work as well, so modal_open() below is asked before any
  // popup requested here has opened. It rules out just those already showing.
  if (R::flag(params, "open_local_gathering")) request_local_gathering(focus_);
  if (R::text(params, "focus_id") == "recruit_worker" && !modal_host_->modal_open())
    call_deferred(
        [this] { modal_host_->open_village_management_popup("population_labor", "recruit_worker"); });
}

// Applies a route to the hub itself without leaving the page. A layer, operator or home space
// brings a transition; other parameters, such as a lone focus_id, get a plain refresh. The
// operator and home space are stored first, so a layer given with them is drawn with the new
// values.
bool WorldHubScreen::apply_internal_route_params(const Value& params_in) {
  const Value params = params_in.is_object() ? params_in : Value::object();
  if (has(params, "focus_id")) focus_ = R::text(params, "focus_id");
  bool transition = false;
  if (has(params, "operator_id")) {
    operator_ = normalize_operator(R::text(params, "operator_id"));
    transition = true;
  }
  if (has(params, "home_space")) {
    home_space_ = normalize_home_space(R::text(params, "home_space"));
    transition = true;
  }
  if (has(params, "layer")) {
    const std::string layer = normalize_layer(R::text(params, "layer"));
    // A running transition cannot take a second change, so the layer is queued through set_layer
    // and follows when the current one ends.
    if (scene_->transition_active()) {
      set_layer(layer);
      return true;
    }
    // The layer is set before the transition starts, because the refresh inside it reads layer_ to
    // choose what to show.
    layer_ = layer;
    refresh_view_with_transition();
    restore_requested_pages(params, false);
    return true;
  }
  if (transition) {
    refresh_view_with_transition();
  } else {
    refresh_view();
  }
  restore_requested_pages(params, false);
  return true;
}

// Undoes one thing for each back press, outermost first: the result card, then the last popup,
// then a layer other than home. False means nothing was left to undo here. With a popup open over
// the manor, the first press closes the popup, the second goes home and the third returns false.
bool WorldHubScreen::handle_system_back() {
  if (result_popup_ != nullptr && result_popup_->is_shown()) {
    result_popup_->close();
    return true;
  }
  if (modal_host_->modal_open()) {
    // Index -1 is the child added last, which lies over its siblings.
    auto* last = dynamic_cast<gfx::Control*>(modal_host_->get_child(-1));
    if (last != nullptr) {
      last->hide();
      last->queue_free();
    }
    // The press counts as used whenever a popup is open, so it cannot also change the layer
    // underneath.
    return true;
  }
  if (layer_ != "home") {
    set_layer("home");
    return true;
  }
  return false;
}

gfx::Control* WorldHubScreen::get_atmosphere_target() { return scene_->atmosphere_target(); }
std::string WorldHubScreen::get_atmosphere_visual_context() const {
  return atmosphere_context(layer_, home_space_);
}
std::string WorldHubScreen::get_atmosphere_audio_context() const {
  return atmosphere_context(layer_, home_space_);
}

// Rectangles are in global coordinates, so they can be compared with each other directly;
// "viewport" is this screen's own rectangle.
Value WorldHubScreen::debug_layout_rects() const {
  const Rect2 scene = scene_->layers()->global_rect();
  return Value{{"scene", rect_value(scene)},
               {"bottom_backdrop", rect_value(scene_->bottom_backdrop()->global_rect())},
               {"hud", rect_value(hud_->global_rect())},
               {"crisis", rect_value(crisis_->global_rect())},
               {"actions", rect_value(context_strip_->global_rect())},
               {"switcher", rect_value(switcher_->global_rect())},
               {"viewport", rect_value(global_rect())}};
}

// ============================================================================
// Refresh and apply
// ============================================================================

void WorldHubScreen::refresh_view() {
  // The data center is looked up again here because a refresh may come before one was found or
  // set. Without it the page keeps the view it had.
  if (hub_ == nullptr) hub_ = find_game_data_center();
  if (hub_ == nullptr) {
    log::warning(MISSING_GATE_TEXT);
    return;
  }
  const Value& home = *hub_->snapshot_home();
  const Value home_view = SurvivalViewModel::build_home_view(home);
  // The operator and home space shape the view, but the layer is not passed: the view carries the
  // sections of all layers, and layer_ picks from them when it is applied.
  hub_view_ = WorldHubViewModel::build(home, home_view, operator_, home_space_);
  // Where the card leads to the night raid, whether it waits for its night is the manor's to say,
  // which only the full record carries; so is whether a crop it leads to stands dry with no water.
  const Value& crisis_action = R::section(R::section(hub_view_, "crisis"), "action");
  // At most one of these two adjustments runs. Either has to come before apply_hub_view, which
  // hands the crisis section to the card.
  if (R::text(crisis_action, "id") == HubCrisisCardModel::RAID_ACTION_ID)
    HubCrisisCardModel::follow_the_raid(hub_view_["crisis"], *hub_->snapshot(), home_view);
  else if (R::text(crisis_action, "target_route") == "farm_field")
    HubCrisisCardModel::follow_the_field(hub_view_["crisis"], *hub_->snapshot());
  apply_hub_view();
}

// Pushes the held view to the widgets without reading game data. It does nothing before the screen
// is ready or while no view has been built.
void WorldHubScreen::apply_hub_view() {
  if (!is_node_ready() || hub_view_.empty()) return;
  hud_->setup(R::section(hub_view_, "hud"));
  crisis_->setup(R::section(hub_view_, "crisis"));
  // Both guide targets name the same button. They are registered after the card's setup, so the
  // registry gets the button the card has at that point.
  GuideTargetRegistry::widgets().register_target("hub_crisis_action", crisis_->action_button());
  GuideTargetRegistry::widgets().register_target(guide_ids::MAINLINE_ACTION, crisis_->action_button());
  scene_->apply_view(hub_view_, layer_, home_space_, operator_);
  switcher_->select_layer(layer_);
  context_strip_->setup(R::list(R::section(hub_view_, "layer_actions"), layer_));
  // The markers come after apply_view, which prepares the scene they are placed on, and before
  // update_layer_chrome, which sets their visibility to match any open popup.
  rebuild_hotspots();
  update_layer_chrome();
  apply_audio_context();
  schedule_chronicle_reflow();
}

// Reads monthly_active from the held view, so it has to follow a refresh. It sends the player to
// the story when the month is active and the data center names a script.
void WorldHubScreen::try_monthly_story() {
  if (monthly_story_prompted_ || hub_ == nullptr) return;
  if (!R::flag(hub_view_, "monthly_active")) return;
  const std::string script = hub_->monthly_story_to_play();
  if (script.empty()) return;
  AppRouter* router = AppRouter::find(this);
  if (router == nullptr) return;
  // The mark is set just before navigating. An attempt that stops earlier, for want of a script or
  // a router, leaves it unset, so a later refresh can try again; once set, it stops further
  // prompts.
  monthly_story_prompted_ = true;
  // The hub's current state goes along as return_params, so the story can come back to the same
  // layer, operator and popup page.
  router->navigate_to(
      "story_cinematic",
      Value{{"return_route", "world_hub"}, {"return_params", route_state()}, {"script_id", script}}, true);
}

// ============================================================================
// Layers, media and the transition
// ============================================================================

void WorldHubScreen::layout_scene_canvas() {
  const Vec2 s = size();
  // A size of one or less means the page has not been laid out yet; a later resize runs this
  // again.
  if (s.x <= 1 || s.y <= 1) return;
  const SafeAreaMargins m = UIStyle::safe_area_margins_for_viewport(s, false);
  // The panel learns whether the page is narrow before keep_titles_clear asks it. It also gets the
  // shortcut's size, for the corner it keeps free on a narrow page.
  hud_->set_narrow(s.x < NARROW_WIDTH, XINHUO_SHORTCUT_SIZE);
  scene_->layout(s, m);
  keep_titles_clear();
  safe_root_->set_anchors_preset(gfx::LayoutPreset::FullRect);
  // Offsets count from the anchored edges, so the far sides take negative values: margins of 40 at
  // the top and 60 at the bottom become offsets of 40 and -60.
  safe_root_->set_offset(gfx::Side::Left, float(m.left));
  safe_root_->set_offset(gfx::Side::Top, float(m.top));
  safe_root_->set_offset(gfx::Side::Right, -float(m.right));
  safe_root_->set_offset(gfx::Side::Bottom, -float(m.bottom));
}

// The things of the room keep their names above the card at the foot of the page.
void WorldHubScreen::keep_hotspots_clear() {
  // Fits the shown layer's markers into the band between the status panel and the crisis card.
  // With no host, or with the card hidden or without height, there is no band to work out and the
  // markers stay as they are.
  gfx::Control* host = scene_->hotspot_host(layer_);
  const Rect2 card = crisis_->global_rect();
  if (host == nullptr || !crisis_->is_visible_in_tree() || card.size.y <= 0) return;
  // Both limits are made relative to the marker host. With the host at 100, the panel's foot at
  // 300 and the card's top at 1500, the band runs from 200 plus the gap to 1400 minus the gap.
  const float origin = host->global_rect().pos.y;
  const bool narrow = hud_->narrow();
  hotspots_.fit_between(host, hud_->global_rect().end().y - origin + HOTSPOT_GAP,
                        card.pos.y - origin - HOTSPOT_GAP, narrow ? NARROW_MARKER_SCALE : 1.f);
}

// The place name reads under the status panel, however tall the panel grows.
void WorldHubScreen::keep_titles_clear() {
  // A narrow page has no room for the place name between the panel and the room's things: the
  // layer switcher under the card names the place.
  scene_->set_titles_visible(!hud_->narrow());
  // The panel and the scene have different parents, so the panel's foot is turned from a global
  // position into one measured from the scene's top.
  const float foot = hud_->global_rect().end().y - scene_->global_rect().pos.y;
  scene_->keep_titles_below(foot + TITLE_GAP);
}

// Entry point for a change of layer by the switcher, a swipe, a hotspot or the back key. The
// request goes into a single slot, so the latest one wins: choosing the world and then the manor
// during a transition leads to the manor alone.
void WorldHubScreen::set_layer(const std::string& layer_id) {
  const std::string layer = normalize_layer(layer_id);
  // Asking for the current layer is ignored when the page is still. During a transition it has to
  // be recorded, since it may call off a different layer already waiting.
  if (layer == layer_ && !scene_->transition_active()) return;
  pending_layer_ = layer;
  switcher_->select_layer(layer);
  drain_pending_layer();
}

void WorldHubScreen::request_layer(const std::string& layer_id) { set_layer(layer_id); }

// Starts the waiting change if nothing is in its way. It is called right after a request and again
// when a transition ends with a request still waiting.
void WorldHubScreen::drain_pending_layer() {
  if (scene_->transition_active() || pending_layer_.empty()) return;
  const std::string target = pending_layer_;
  // The slot is emptied before the transition starts, so whatever the end callback finds there was
  // asked for meanwhile.
  pending_layer_.clear();
  // The player came back to the layer already shown. No transition is needed, but the one that
  // just ended left the media to this call, so they are resumed here.
  if (target == layer_) {
    switcher_->select_layer(target);
    resume_current_media();
    return;
  }
  // The direction is 1 towards a layer later in the controller's order and -1 towards an earlier
  // one.
  const int direction =
      SceneLayerController::index_of(target) > SceneLayerController::index_of(layer_) ? 1 : -1;
  transition_scene([this, target] { apply_layer_change(target); }, direction);
}

// Hands the change to the scene, to be applied as part of its transition, and settles what follows
// at the end: another change if one is waiting, otherwise video and sound for the layer now shown.
void WorldHubScreen::transition_scene(std::function<void()> apply_change, int direction) {
  scene_->transition(std::move(apply_change), direction, [this] {
    if (!pending_layer_.empty()) {
      // Deferred so that the next transition does not start from inside the end callback of this
      // one.
      call_deferred([this] { drain_pending_layer(); });
    } else {
      resume_current_media();
    }
  });
}

void WorldHubScreen::refresh_view_with_transition() {
  // Direction 0 stands for a change that moves to neither side: the layer order plays no part in a
  // refresh.
  transition_scene([this] { refresh_view(); }, 0);
}

// Changes just the field and the scene. The card, strip, markers and switcher follow in
// on_layer_changed, when the layer controller emits its signal.
void WorldHubScreen::apply_layer_change(const std::string& layer_id) {
  layer_ = normalize_layer(layer_id);
  scene_->change_layer(layer_, home_space_, operator_);
}

// Brings the widgets into line with the new layer from the view already held. No snapshot is read,
// so data that changed since the last refresh shows up at the next one.
void WorldHubScreen::on_layer_changed(const std::string& layer_id) {
  layer_ = normalize_layer(layer_id);
  switcher_->select_layer(layer_);
  crisis_->setup(R::section(hub_view_, "crisis"));
  GuideTargetRegistry::widgets().register_target("hub_crisis_action", crisis_->action_button());
  GuideTargetRegistry::widgets().register_target(guide_ids::MAINLINE_ACTION, crisis_->action_button());
  context_strip_->setup(R::list(R::section(hub_view_, "layer_actions"), layer_));
  rebuild_hotspots();
  update_layer_chrome();
  if (AudioManagerClass* audio = audio_of(this)) audio->play_ui_switch();
}

void WorldHubScreen::resume_current_media() {
  scene_->sync_video_playback(layer_);
  apply_audio_context();
}

// Does nothing outside the tree or before the audio manager is ready. Applying a view and ending a
// transition both call it again, so a skipped call is made up later.
void WorldHubScreen::apply_audio_context() {
  if (!is_inside_tree()) return;
  AudioManagerClass* audio = audio_of(this);
  if (audio == nullptr || !audio->is_node_ready()) return;
  audio->set_atmosphere_context(atmosphere_context(layer_, home_space_), R::text(hub_view_, "weather_key"),
                                R::text(hub_view_, "day_phase", "afternoon"));
}

// Ignored during a transition, so that a quick second press cannot start another. The new operator
// takes effect in the refresh, which passes it to the view model.
void WorldHubScreen::toggle_operator() {
  if (scene_->transition_active()) return;
  play_semantic(this, "switch");
  operator_ = operator_ == WorldHubViewModel::OPERATOR_GU ? WorldHubViewModel::OPERATOR_SHEN
                                                          : WorldHubViewModel::OPERATOR_GU;
  refresh_view_with_transition();
}

// ============================================================================
// Hotspots and input
// ============================================================================

void WorldHubScreen::rebuild_hotspots() {
  // Replaces all markers with those of the shown layer: old ones out, records gathered, new ones
  // built, then placed between the panel and the card.
  gfx::Control* host = scene_->hotspot_host(layer_);
  // Markers of the other layers go too: only the shown layer's can be pressed.
  scene_->clear_hotspots(!modal_host_->modal_open());
  // Shortcuts are children of the safe-area root and not of the scene, so clear_hotspots does not
  // reach them. They are found by name or by their meta mark and removed here, or each rebuild
  // would add another set.
  for (Node* child : safe_root_->get_children()) {
    auto* b = dynamic_cast<gfx::Button*>(child);
    if (b != nullptr &&
        (starts_with(b->name(), "Hotspot_xinhuo") || b->has_meta(HubHotspotLayer::SHORTCUT_META)))
      discard(safe_root_, b);
  }
  const Value& layer = R::section(R::section(hub_view_, "layers"), layer_);
  // The list is held locally because the manor adds a record of its own, which should not end up
  // in the held view.
  Value records = R::list(layer, "hotspots");
  // The manor layer's way to the village overview page (the route alone folds back into this layer).
  if (layer_ == "manor")
    records.push_back(Value{{"id", "village_overview"},
                            {"label", "村庄总览"},
                            {"rect", {{"x", 0.05}, {"y", 0.4}, {"width", 0.22}, {"height", 0.14}}},
                            {"target_route", "village_overview"},
                            {"params", {{"_world_hub_passthrough", true}}}});
  // Before the first layout the scene has no usable width, so 1080 takes its place.
  const float scene_w = scene_->size().x > 1 ? scene_->size().x : 1080.f;
  const int built = hotspots_.rebuild(records, host, safe_root_, scene_w, this,
                                      [this](const std::string& id) { activate_hotspot(id); });
  // The rebuild may just have created the xinhuo shortcut, and it has no place until this call.
  place_xinhuo_shortcut();
  keep_hotspots_clear();
  if (gfx::Platform::shared().is_mobile())
    log::info(fmt("[WorldHub] layer=%s hotspots=%d viewport=%sx%s", layer_, built, size().x, size().y));
}

// Turns a global point into fractions of the scene before asking for the marker. On a scene at the
// origin, 1080 by 1920, the point (540, 480) becomes (0.5, 0.25). A scene without size gives no
// marker.
std::string WorldHubScreen::hotspot_at(Vec2 global) const {
  const Rect2 area = scene_->global_rect();
  if (area.size.x <= 1 || area.size.y <= 1) return "";
  return hotspots_.at({(global.x - area.pos.x) / area.size.x, (global.y - area.pos.y) / area.size.y});
}

// Follows one pointer from press to release and lets the arbiter decide whether it was a tap on a
// marker, a swipe to another layer or some other drag. Just the presses that no control took
// arrive here.
void WorldHubScreen::_unhandled_input(const gfx::InputEvent& e) {
  if (!e.is_pointer()) return;
  // A popup, a transition or the world layer takes the scene's gestures away. A press already
  // begun is cancelled, so its release cannot act once the scene is free again.
  if (modal_host_->modal_open() || scene_->transition_active() || layer_ == "world") {
    if (pointer_active_) {
      pointer_active_ = false;
      arbiter_.cancel_pointer();
    }
    return;
  }
  if (e.is_pointer_press()) {
    // A press outside the scene leaves pointer_active_ false, so its motion and release are
    // ignored too.
    if (!scene_->global_rect().has_point(e.position)) return;
    pointer_active_ = true;
    arbiter_.begin_pointer(e.position, hotspot_at(e.position), layer_, scene_->size().x);
    return;
  }
  if (e.is_drag_motion()) {
    if (pointer_active_) arbiter_.move_pointer(e.position);
    return;
  }
  if (!e.is_pointer_release() || !pointer_active_) return;
  pointer_active_ = false;
  // The arbiter knows the marker under the press and now gets the one under the release, so it can
  // tell a tap from a finger that slid off.
  const GestureArbiter::Result result = arbiter_.finish_pointer(e.position, hotspot_at(e.position));
  if (!result.hotspot_id.empty()) {
    accept_event();
    activate_hotspot(result.hotspot_id);
    return;
  }
  if (result.layer_delta != 0) {
    accept_event();
    // The clamp keeps a swipe past the ends in range: at index 0, a step of -1 gives 0 again, and
    // set_layer then returns because the layer is unchanged.
    const int target = std::clamp(SceneLayerController::index_of(layer_) + result.layer_delta, 0, 2);
    set_layer(SceneLayerController::LAYERS()[size_t(target)]);
    return;
  }
  // A drag on the scene is the hub's own, whichever way it went: left to the
  // router's swipe, a rightward swipe from a home hotspot would open the manor.
  if (result.dragged) accept_event();
}

// Reached both from a marker's own press and from a tap recognised by the arbiter. An unknown id,
// or a press during a transition, does nothing.
void WorldHubScreen::activate_hotspot(const std::string& hotspot_id) {
  if (scene_->transition_active()) return;
  const Value* found = hotspots_.record(hotspot_id);
  if (found == nullptr) return;
  // The record is copied because the branches below can rebuild the markers, and with them the
  // store that `found` points into.
  const Value record = *found;
  play_semantic(this, hotspot_sound(record));
  focus_ = R::text(record, "focus_id", hotspot_id);
  // The default above covers a missing focus_id; this covers one that is present but empty.
  if (focus_.empty()) focus_ = hotspot_id;
  // The first match decides: the water jar by its id, then operator, home space, layer and route.
  // A record with both target_layer and target_route therefore changes the layer and ignores the
  // route.
  if (hotspot_id == "water_jar") {
    modal_host_->open_local_gathering(focus_);
  } else if (has(record, "operator_id")) {
    operator_ = normalize_operator(R::text(record, "operator_id"));
    refresh_view_with_transition();
  } else if (has(record, "target_home_space")) {
    home_space_ = normalize_home_space(R::text(record, "target_home_space"));
    refresh_view_with_transition();
  } else if (has(record, "target_layer")) {
    set_layer(R::text(record, "target_layer"));
  } else if (has(record, "target_route")) {
    navigate_or_apply(R::text(record, "target_route"), route_params_of(record));
  }
}

void WorldHubScreen::place_xinhuo_shortcut() {
  gfx::Button* shortcut = nullptr;
  // The button is looked up by name on each call because rebuild_hotspots replaces it, so a kept
  // pointer could be stale.
  for (Node* child : safe_root_->get_children()) {
    auto* b = dynamic_cast<gfx::Button*>(child);
    if (b != nullptr && b->name() == "Hotspot_xinhuo") shortcut = b;
  }
  if (shortcut == nullptr) return;
  // The shortcut belongs to the home layer and gives way to any open popup. Visibility is worked
  // out here from both conditions, so callers do not set it themselves.
  const bool visible = layer_ == "home" && !modal_host_->modal_open();
  shortcut->set_visible(visible);
  if (!visible) return;
  shortcut->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  const Rect2 hud = hud_->rect();
  // Before the panel is laid out its lower edge may still be too high, so its minimum height
  // serves as the floor: with an edge at 0 and a minimum of 220, the shortcut goes to 228.
  const float top = std::max(hud.end().y, hud_->get_combined_minimum_size().y) + 8;
  // A right edge of 100 or less is taken as not laid out yet, and the root's width is used
  // instead.
  const float right = (hud.end().x > 100 ? hud.end().x : safe_root_->size().x) - 16;
  shortcut->set_position({right - XINHUO_SHORTCUT_SIZE, top});
  // A narrow page has no room under the panel: the shortcut takes the corner kept for it beside the figures.
  if (const Rect2 corner = hud_->shortcut_corner(); corner.size.y > 0) {
    // The corner is in global coordinates and the shortcut in the root's. With the corner at 60
    // and 80 high, and the root at 40, the middle is 60 - 40 + 40 = 60.
    const float middle = corner.pos.y - safe_root_->global_position().y + corner.size.y / 2;
    shortcut->set_position({right - XINHUO_SHORTCUT_SIZE, middle - XINHUO_SHORTCUT_SIZE / 2});
  }
  shortcut->set_size({XINHUO_SHORTCUT_SIZE, XINHUO_SHORTCUT_SIZE});
  shortcut->set_z_index(Z_XINHUO);
}

void WorldHubScreen::place_chronicle_shortcut() {
  gfx::Button* button = nullptr;
  // After the first call the button is a child of the safe-area root and is found here. The two
  // searches in the panel serve the call that moves it out.
  if (auto* own = dynamic_cast<gfx::Button*>(safe_root_->find_child("ChronicleButton", false))) button = own;
  if (button == nullptr) button = hud_->get_node_as<gfx::Button>("Margin/VBox/HeaderRow/ChronicleButton");
  if (button == nullptr) button = dynamic_cast<gfx::Button*>(hud_->find_child("ChronicleButton", true));
  if (button == nullptr) return;
  // The button leaves the panel so that it can lie on the crisis card. remove_child gives up
  // ownership and add_child_node takes it on, so the raw pointer stays valid throughout.
  if (button->get_parent() != safe_root_) {
    std::unique_ptr<Node> moved = button->get_parent()->remove_child(button);
    safe_root_->add_child_node(std::move(moved));
  }
  button->set_visible(!modal_host_->modal_open());
  button->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  button->set_size({CHRONICLE_SHORTCUT_SIZE, CHRONICLE_SHORTCUT_SIZE});
  // The card lives in the dock, so its global position is turned into one relative to the root,
  // where the button is placed.
  Rect2 card = crisis_->global_rect();
  card.pos = card.pos - safe_root_->global_position();
  if (card.size.y <= 0) card = Rect2{0, safe_root_->size().y - 556, 0, 0};
  button->set_position({card.end().x - CHRONICLE_SHORTCUT_CARD_MARGIN - CHRONICLE_SHORTCUT_SIZE,
                        card.pos.y + CHRONICLE_SHORTCUT_CARD_MARGIN});
  button->set_z_index(Z_CHRONICLE);
}

void WorldHubScreen::schedule_chronicle_reflow() {
  // One waiting pass serves any number of requests, since it reads the card's place only when it
  // runs. Without a tree there are no frames to wait for.
  if (chronicle_reflow_scheduled_ || get_tree() == nullptr) return;
  chronicle_reflow_scheduled_ = true;
  // Waits, at most six frames, until the crisis card stops moving.
  auto last = std::make_shared<Rect2>();
  auto frames = std::make_shared<int>(0);
  // The function holds itself by a weak pointer, because a strong one would form a cycle and never
  // be freed. The queued frame call has the strong reference that keeps it alive until the last
  // step.
  auto step = std::make_shared<std::function<void()>>();
  *step = [this, last, frames, weak = std::weak_ptr<std::function<void()>>(step)] {
    const Rect2 now = crisis_->global_rect();
    ++*frames;
    // Two equal readings in a row mean the card has settled. Tops of 900, 860 and 860 end the wait
    // at the third step, while a card that keeps moving is cut off at the sixth.
    if (now == *last || *frames >= 6) {
      // Cleared before the placing, so that a resize set off by it can schedule a new pass.
      chronicle_reflow_scheduled_ = false;
      place_chronicle_shortcut();
      place_xinhuo_shortcut();
      keep_hotspots_clear();
      return;
    }
    *last = now;
    if (auto next = weak.lock())
      get_tree()->call_after_frames(
          1, [next] { (*next)(); }, this);
  };
  call_deferred([this, step] {
    get_tree()->call_after_frames(
        1, [step] { (*step)(); }, this);
  });
}

// ============================================================================
// Actions and results
// ============================================================================

namespace {

// An action counts as closed by any of three states or by the type "disabled". on_rest_confirmed
// uses this to hold back a rest that the home bar has locked.
bool closed_state(const Value& action) {
  const std::string state = R::text(action, "state");
  return state == "locked" || state == "attempted" || state == "disabled" ||
         R::text(action, "type") == "disabled";
}

}  // namespace

// Carries out an action from the crisis card or the strip. The order of the tests decides: ids
// with their own popup come first, then a waiting household event, the story, a call to gather, a
// route, a command and last the bare id. An action with id "rest" therefore opens its popup even
// when it carries a command.
void WorldHubScreen::execute_action(const Value& action) {
  if (!action.is_object() || action.empty()) return;
  if (has(action, "focus_id")) focus_ = R::text(action, "focus_id");
  const std::string id = R::text(action, "id");
  const std::string mode = R::text(action, "execute_mode", "direct");
  const Value& command = R::section(action, "command");
  const std::string route = R::text(action, "target_route");
  if (id == "family") return modal_host_->open_family_status_popup();
  // The labour entry comes as "labor" from the strip and as the crisis card's
  // modal "open_local_gathering": both are the labour popup.
  if (id == "labor" || (id == SurvivalViewModel::LABOUR_ENTRY_ID && (mode == "modal" || command.empty())))
    return modal_host_->open_local_gathering(R::text(action, "focus_id"));
  // The rest is not dispatched from here: the popup asks first, and its confirmation arrives at
  // on_rest_confirmed.
  if (id == "rest") return open_rest_popup();
  if (id == "population_labor" || id == "village_risk")
    return modal_host_->open_village_management_popup(id, focus_);
  // A household event that waits for a decision holds up the month and the
  // rest, and its options live only in the home bar: the hub settles it here.
  if (household_event_pending() && (route == "period_council" || route == "village_home")) {
    modal_host_->open_household_event_popup();
    return;
  }
  if (mode == "cinematic" || R::text(command, "type") == "mainline.consume_story")
    return run_mainline_story_action(action, command);
  // A call home to gather (a crisis's remedy) opens the day's labour at it: on the hub itself the
  // route alone would change nothing a player sees.
  if (mode == "navigate" && (route == "village_home" || route == "world_hub") &&
      !R::text(action, "focus_id").empty() && R::section(action, "params").empty())
    return modal_host_->open_local_gathering(R::text(action, "focus_id"));
  // The navigate mode puts the route before the command. In any other mode the command goes first,
  // and the route is used further down only when there is no command.
  if (mode == "navigate" && !route.empty()) return navigate_or_apply(route, route_params_of(action));
  if (!command.empty()) {
    if (hub_ == nullptr) return;
    // The mark is written to a copy, so the action held by the view stays as it was. "page_custom"
    // goes with commands whose result this page shows in its own popup.
    Value c = command;
    c["feedback_mode"] = "page_custom";
    return dispatch_and_show(c, false);
  }
  if (!route.empty()) return navigate_or_apply(route, route_params_of(action));
  // An action with neither route nor command is sent by its id alone, as a general survival
  // action.
  if (!id.empty() && hub_ != nullptr)
    dispatch_and_show(
        Value{{"type", "survival.execute_action"}, {"action_id", id}, {"feedback_mode", "page_custom"}},
        false);
}

// Builds the parameters for leaving the hub from an action or a hotspot record. A focus_id on the
// source overrides one inside its params, and world_hub_source carries the hub's present state to
// the target page.
Value WorldHubScreen::route_params_of(const Value& source) const {
  Value params = R::copy_dict(source, "params");
  const std::string focus = R::text(source, "focus_id");
  if (!focus.empty()) params["focus_id"] = focus;
  params["world_hub_source"] = route_state();
  return params;
}

// Decides where a route opens: the hub's own route is applied in place, the ledger and the journal
// open over the hub, and the rest go to the router. Without a router those do nothing.
void WorldHubScreen::navigate_or_apply(const std::string& route, const Value& params) {
  if (route.empty()) return;
  if (route == "world_hub") {
    apply_internal_route_params(params);
    return;
  }
  if (route == "household_ledger" || route == "quest_journal") {
    modal_host_->open_modal_page(route, params);
    return;
  }
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, true);
}

void WorldHubScreen::dispatch_and_show(const Value& command, bool from_labour) {
  if (hub_ == nullptr || command.empty()) return;
  const Value result = hub_->dispatch(command);
  show_action_result(result, from_labour);
}

// Shows any result, success or refusal, and arranges the refresh after it. A result from the
// labour popup waits until the card is dismissed; others refresh right after the current work,
// behind the card.
void WorldHubScreen::show_action_result(const Value& result, bool refresh_local_gathering) {
  if (result_popup_ == nullptr) return;
  show_result_view(SurvivalViewModel::format_action_result(result));
  if (refresh_local_gathering) {
    // on_result_dismissed reads these two marks: the first asks for a refresh at all, the second
    // for the labour popup to be filled again.
    pending_result_refresh_ = true;
    pending_labour_refresh_ = true;
  } else {
    call_deferred([this] { refresh_after_result(false); });
  }
  if (AudioManagerClass* audio = audio_of(this)) audio->play_ui_popup();
}

void WorldHubScreen::show_result_view(const Value& view) {
  // The last child lies over its siblings. The move is repeated after the current work because a
  // child added meanwhile would come after the card.
  move_child(result_popup_, -1);
  result_popup_->show_action(view);
  call_deferred([this] {
    if (result_popup_ != nullptr) move_child(result_popup_, -1);
  });
}

// The refresh goes first, because the monthly story is judged from the new view.
void WorldHubScreen::refresh_after_result(bool with_labour) {
  refresh_view();
  try_monthly_story();
  if (!with_labour || hub_ == nullptr) return;
  // The labour popup may have been closed while the result was showing, so it is looked up now and
  // filled again only if still there, at the current focus.
  if (auto* popup =
          dynamic_cast<LocalGatheringPopup*>(modal_host_->modal_child(LocalGatheringPopup::NODE_NAME))) {
    const Value home_view = SurvivalViewModel::build_home_view(*hub_->snapshot_home());
    popup->setup(R::section(home_view, "local_collection_overview"), focus_);
  }
}

void WorldHubScreen::on_result_dismissed() {
  if (AudioManagerClass* audio = audio_of(this)) audio->play_ui_dismiss();
  if (!pending_result_refresh_) return;
  // The marks are cleared before the deferred call, and the labour flag travels in the lambda, so
  // a new result arriving in between can set them afresh.
  const bool labour = pending_labour_refresh_;
  pending_result_refresh_ = false;
  pending_labour_refresh_ = false;
  call_deferred([this, labour] { refresh_after_result(labour); });
}

// Chooses between reading the mainline story as a result card and opening the story page. With a
// reader available, and a result not read directly, a plain consume_story goes to the page with
// nothing dispatched here. Any other command is dispatched first, and its outcome decides.
void WorldHubScreen::run_mainline_story_action(const Value& action, const Value& command) {
  if (hub_ == nullptr) return;
  const bool direct = WorldHubViewModel::mainline_result_read_directly(*hub_->snapshot_home());
  const std::string type = R::text(command, "type");
  const bool reader = story_reader_available();
  if (!direct && (type.empty() || type == "mainline.consume_story") && reader) {
    go_to_story_reader(R::copy_dict(action, "params"));
    return;
  }
  // An action without a command still means the story, so the consuming command is filled in. A
  // feedback mode the command already names is kept.
  Value c = command.empty() ? Value{{"type", "mainline.consume_story"}} : command;
  if (!has(c, "feedback_mode")) c["feedback_mode"] = "page_custom";
  const Value result = hub_->dispatch(c);
  const bool success = R::flag(result, "success");
  // Without a story reader the story is read as a result, so the day goes on.
  if ((direct || !reader) && success) return show_action_result(result, false);
  // Progress, reported as either success or "advanced", leads to the story page; a refusal falls
  // through to the result card.
  if (R::flag(result, "advanced") || success) return go_to_story_reader(R::copy_dict(action, "params"));
  show_action_result(result, false);
}

// Both a path and a registered layout are needed, since a route may be known before its page can
// be built.
bool WorldHubScreen::story_reader_available() {
  const std::string path = RouteTable::scene_path("story_cinematic");
  return !path.empty() && gfx::LayoutRegistry::shared().has(path);
}

// The action's parameters are written over the hub's state, so they win: a layer named there is
// the one the player returns to, whatever layer was left.
void WorldHubScreen::go_to_story_reader(const Value& action_params) {
  Value return_params = route_state();
  if (action_params.is_object())
    for (const auto& [k, v] : action_params.items()) return_params[k] = v;
  if (AppRouter* router = AppRouter::find(this))
    router->navigate_to("story_cinematic",
                        Value{{"return_route", "world_hub"}, {"return_params", return_params}}, true);
}

// ============================================================================
// Rest
// ============================================================================

Value WorldHubScreen::home_bar_action(const std::string& id) const {
  // An empty object stands for "no such entry", so callers can test it with empty().
  if (hub_ == nullptr) return Value::object();
  return WorldHubViewModel::home_bar_action(*hub_->snapshot_home(), id);
}

void WorldHubScreen::open_rest_popup() {
  // A rest popup is not stacked on another popup; the press is simply dropped.
  if (hub_ == nullptr || modal_host_->modal_open()) return;
  std::unique_ptr<HubRestPopupBase> made = WorldHubPopups::make_rest_popup();
  made->set_name("HomeRestPopup");
  made->rest_confirmed.connect(this, [this](const Value& command) { on_rest_confirmed(command); });
  // Ownership passes to the popup host here, and the raw pointer is used just to finish the
  // set-up. The confirmation is connected beforehand, so no signal can be missed.
  HubRestPopupBase* popup = modal_host_->add_child(std::move(made));
  modal_host_->track_modal(popup);
  popup->setup(SurvivalViewModel::build_rest_popup_view(*hub_->snapshot_home()));
}

// Checks the home bar's lock, completes the command, dispatches it and, on success, plays the day
// transition. The result card appears when that ends. A second confirmation is refused while a
// rest is running.
void WorldHubScreen::on_rest_confirmed(const Value& command) {
  if (hub_ == nullptr || !command.is_object() || command.empty() || rest_running_) return;
  // The rest the home bar offers carries its stage fields, and its lock holds:
  // a locked rest is explained, never sent past the bar.
  const Value bar = home_bar_action("rest_conserve");
  if (!bar.empty() && closed_state(bar)) {
    if (household_event_pending()) {
      // This runs inside the rest popup's signal, while that popup is still open, so the event
      // popup waits until it has had time to close.
      call_deferred([this] { modal_host_->open_household_event_popup(); });
      return;
    }
    // The explanation falls back in steps: the bar's reason, its cost text when no reason is
    // given, then the fixed sentence below if the text is empty.
    const std::string reason = R::text(bar, "disabled_reason", R::text(bar, "cost"));
    show_result_view(
        Value{{"title", "此刻还歇不下"},
              {"badge", "暂缓"},
              {"body", reason.empty() ? std::string("眼前的事还没了结，先处理完再歇息。") : reason},
              {"confirm_text", "知道了"},
              {"action_id", ""}});
    return;
  }
  // The popup's own fields win and the bar fills in what is missing. A popup command {a: 1} with a
  // bar command {a: 2, b: 3} is sent as {a: 1, b: 3}.
  Value c = command;
  if (const Value* bar_command = find(bar, "command"); bar_command != nullptr && bar_command->is_object())
    for (const auto& [k, v] : bar_command->items())
      if (!has(c, k)) c[k] = v;
  c["feedback_mode"] = "page_custom";
  // This screen plays the day transition itself, further down, so the command asks for no other.
  c["suppress_day_transition"] = true;
  // Set before dispatching, so that a confirmation arriving during the dispatch is already
  // refused. The failure branch has to clear it, as no transition will follow to do so.
  rest_running_ = true;
  const Value result = hub_->dispatch(c);
  if (!R::flag(result, "success")) {
    rest_running_ = false;
    show_action_result(result, false);
    return;
  }
  // Refreshing before the transition puts the new day on the page behind it, and gives
  // play_transition the day from the new view.
  refresh_view();
  auto made = std::make_unique<RestDayTransition>();
  made->set_name("RestDayTransition");
  RestDayTransition* transition = add_child(std::move(made));
  // Over the hotspots and the popups, under the result card that follows it.
  transition->set_z_index(Z_REST_TRANSITION);
  // Whatever ends the transition (its end, or the screen leaving the tree),
  // the rest is no longer running: a stuck mark would refuse every later rest.
  transition->tree_exiting.connect(
      this, [this] { rest_running_ = false; }, CONNECT_ONE_SHOT);
  // The lambda keeps its own copy of the result, which is shown only when the transition ends,
  // after this function has returned.
  transition->transition_finished.connect(
      this, [this, transition, result] { finish_rest_transition(transition, result); }, CONNECT_ONE_SHOT);
  transition->play_transition(R::whole(hub_view_, "day", 1));
}

// Removes the transition, reopens the way for another rest and shows the result of the one just
// ended. If the screen has left the tree, clearing the mark is all that remains to be done.
void WorldHubScreen::finish_rest_transition(RestDayTransition* transition, const Value& result) {
  if (!is_inside_tree()) {
    rest_running_ = false;
    return;
  }
  transition->hide();
  transition->queue_free();
  rest_running_ = false;
  Value view = SurvivalViewModel::format_action_result(result);
  // These fields are written after the general formatting, so they replace its button text and
  // badge; the empty action_id leaves the card with no action to confirm.
  view["action_id"] = "";
  view["confirm_text"] = "返回";
  view["badge"] = "次日结算";
  // The transition reports its end while the screen's children are processed:
  // the popup is brought forward once that walk is over.
  call_deferred([this, view] {
    show_result_view(view);
    // Queued separately so that the card is up before the refresh, which may itself move on to the
    // monthly story.
    call_deferred([this] { refresh_after_result(false); });
    if (AudioManagerClass* audio = audio_of(this)) audio->play_ui_popup();
  });
}

// ============================================================================
// Popups and modal pages
// ============================================================================

bool WorldHubScreen::household_event_pending() const {
  // Asks a current snapshot and not the held view, so an event that came up since the last refresh
  // is noticed.
  return hub_ != nullptr && WorldHubViewModel::household_event_pending(*hub_->snapshot_home());
}

void WorldHubScreen::request_local_gathering(const std::string& focus) {
  // The focus is copied into the lambda, because the string it refers to may have changed or gone
  // by the time the popup opens.
  call_deferred([this, focus] { modal_host_->open_local_gathering(focus); });
}

gfx::Control* WorldHubScreen::modal_host() const { return modal_host_; }
bool WorldHubScreen::transition_active() const { return scene_->transition_active(); }
bool WorldHubScreen::modal_open() const { return modal_host_ != nullptr && modal_host_->modal_open(); }

// Hides or shows everything beneath a popup. The popup host calls it through its callback, and
// update_layer_chrome calls it after each rebuild.
void WorldHubScreen::set_underlay_visible(bool visible) {
  hud_->set_visible(visible);
  crisis_->set_visible(visible);
  context_strip_->set_visible(visible);
  switcher_->set_visible(visible);
  // Searched for among the root's direct children alone: once moved out of the panel, the button
  // no longer follows the panel's visibility and needs its own call.
  if (auto* chronicle = dynamic_cast<gfx::Control*>(safe_root_->find_child("ChronicleButton", false)))
    chronicle->set_visible(visible);
  scene_->set_hotspots_visible(visible);
  // The xinhuo shortcut is not given the flag, because it also depends on the layer: shown without
  // question, it would appear outside the home layer.
  place_xinhuo_shortcut();
}

void WorldHubScreen::update_layer_chrome() {
  // Freshly built markers do not know that a popup is open, so the visibility is worked out again
  // from the popup host's state.
  set_underlay_visible(!modal_host_->modal_open());
  switcher_->set_map_mode(false);
}

}  // namespace tv::ui

#include "ui/screens/world_hub/WorldHubScreen.h"

// Sections: static rules · construction · the router's contract · refresh and
// apply · layers, media and the transition · hotspots and input · the
// context strip · actions and results · rest · popups and modal pages ·
// modal tracking.

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/BoxContainer.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/Platform.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/VideoControl.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/cards/StandardErrorCard.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/popups/ResourceLedgerPopup.h"
#include "ui/components/transitions/RestDayTransition.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/components/world_hub/PersistentWorldHUD.h"
#include "ui/components/world_hub/PrimaryCrisisPanel.h"
#include "ui/components/world_hub/SceneLayerController.h"
#include "ui/components/world_hub/SceneLayerSwitcher.h"
#include "ui/components/world_hub/SceneStandIn.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSession.h"
#include "ui/guide/GuideTargetIds.h"
#include "ui/guide/GuideTargetRegistry.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RouteTable.h"
#include "ui/screens/world_hub/HouseholdEventPopup.h"
#include "ui/screens/world_hub/HubResultPopup.h"
#include "ui/screens/world_hub/LocalGatheringPopup.h"
#include "ui/screens/world_hub/WorldHubPopups.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/home/SurvivalViewModel.h"
#include "ui/view_models/world_hub/WorldHubViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Rect2;
using gfx::Vec2;
using R = ViewReads;

constexpr const char* LAYER_NODES[3] = {"HomeSceneLayer", "ManorSceneLayer", "WorldSceneLayer"};
constexpr const char* LAYER_TITLES[3] = {"家", "庄园", "世界"};
constexpr int Z_RESULT_POPUP = 500;
constexpr int Z_MODAL = 220;
constexpr int Z_CHRONICLE = 130;
constexpr int Z_XINHUO = 100;
constexpr int Z_MARKER = 90;
constexpr int Z_HOTSPOT_HOST = 80;
constexpr const char* XINHUO_SHORTCUT_META = "world_hub_xinhuo_shortcut";

struct VideoRow {
  const char* layer;
  const char* space;
  const char* shen;
  const char* gu;
};
constexpr VideoRow VIDEOS[] = {
    {"home", "inner", "home_inner_sl.ogv", "home_inner_gqy.ogv"},
    {"home", "outer", "home_outer_sl.ogv", "home_outer_gqy.ogv"},
    {"manor", "", "village_sl.ogv", "village_gqy.ogv"},
    {"world", "", "world_sl.ogv", "world_gqy.ogv"},
};

struct Ring {
  const char* id;
  const char* texture;
};
constexpr Ring RINGS[] = {
    {"water_jar", "world_hub/interact/hotspot_ring_water.png"},
    {"rice_jar", "world_hub/interact/hotspot_ring_grain.png"},
    {"stove", "world_hub/interact/hotspot_ring_flame.png"},
    {"xinhuo", "transparent/27_system/xinhuo_029.png"},
    {"home_door", "world_hub/interact/marker_pin.png"},
    {"gu_qingyi", "world_hub/interact/hotspot_ring_empty.png"},
    {"shen_ling", "world_hub/interact/hotspot_ring_empty.png"},
    {"farm", "world_hub/interact/pack_manor_farm.png"},
    {"workshop", "world_hub/interact/pack_manor_workshop.png"},
    {"tea_house", "world_hub/interact/pack_manor_tea_house.png"},
    {"warehouse", "world_hub/interact/pack_manor_warehouse.png"},
    {"trade", "world_hub/interact/pack_manor_trade.png"},
    {"construction", "transparent/23_assetV2/badge_construction_fence_hammer.png"},
    {"roster", "transparent/23_assetV2/icon_recruit_villagers.png"},
    {"riverbed", "world_hub/interact/pack_hotspot_riverbed.png"},
    {"county", "world_hub/interact/pack_hotspot_county.png"},
    {"back_mountain", "world_hub/interact/pack_hotspot_back_mountain.png"},
    {"wilderness", "world_hub/interact/pack_hotspot_wilderness.png"},
};
constexpr const char* ALERT_TEXTURE = "assets/images/world_hub/interact/pack_manor_alert_small.png";

struct ActionIcon {
  const char* id;
  const char* path;
};
constexpr ActionIcon ACTION_ICONS[] = {
    {"family", "assets/images/world_hub/interact/action_icon_family.png"},
    {"labor", "assets/images/world_hub/interact/action_icon_work.png"},
    {"rest", "assets/images/world_hub/interact/action_icon_rest.png"},
    {"population_labor", "assets/images/transparent/23_assetV2/icon_labor_assignment_duo.png"},
    {"industry_ledger", "assets/images/transparent/23_assetV2/icon_village_affairs_scroll.png"},
    {"farm", "assets/images/transparent/23_assetV2/building_farm_plot.png"},
    {"workshop", "assets/images/transparent/23_assetV2/building_kiln_workshop.png"},
    {"construction", "assets/images/transparent/23_assetV2/icon_construction_scaffold_tools.png"},
    {"village_risk", "assets/images/transparent/23_assetV2/badge_warning_triangle.png"},
    {"nearby", "assets/images/world_hub/interact/pack_compass.png"},
    {"supplies", "assets/images/transparent/23_assetV2/building_granary_storehouse.png"},
    {"market", "assets/images/transparent/36_currency/copper_coin.png"},
};
constexpr const char* DEFAULT_ACTION_ICON = "assets/images/transparent/23_assetV2/seal_knowledge_mark.png";

bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

AudioManagerClass* audio_of(const Node* n) { return AudioManagerClass::find(n); }

void play_semantic(const Node* n, const std::string& key) {
  if (key.empty()) return;
  if (AudioManagerClass* a = audio_of(n)) a->play_ui_semantic(key);
}

Value rect_value(const Rect2& r) { return Value::array({r.pos.x, r.pos.y, r.size.x, r.size.y}); }

// Takes a child out of the tree now and frees it at the end of the frame: a
// marker or popup may be the one whose signal is running.
void discard(Node* parent, Node* child) {
  std::shared_ptr<Node> held = parent->remove_child(child);
  if (held) parent->call_deferred([held] {});
}

}  // namespace

// ============================================================================
// Static rules
// ============================================================================

std::string WorldHubScreen::normalize_layer(std::string_view layer) {
  return SceneLayerController::normalize_layer(layer);
}
std::string WorldHubScreen::normalize_home_space(std::string_view space) {
  return space == "outer" ? "outer" : "inner";
}
std::string WorldHubScreen::normalize_operator(std::string_view op) {
  return op == WorldHubViewModel::OPERATOR_GU ? WorldHubViewModel::OPERATOR_GU
                                              : WorldHubViewModel::OPERATOR_SHEN;
}

std::string WorldHubScreen::video_file(const std::string& layer, const std::string& home_space,
                                       const std::string& op) {
  const std::string l = normalize_layer(layer);
  const std::string space = l == "home" ? normalize_home_space(home_space) : "";
  for (const VideoRow& row : VIDEOS)
    if (l == row.layer && space == row.space)
      return std::string(VIDEO_FOLDER) +
             (normalize_operator(op) == WorldHubViewModel::OPERATOR_GU ? row.gu : row.shen);
  return "";
}

gfx::Color WorldHubScreen::weather_light(const std::string& weather_key) {
  if (weather_key == "storm_coming" || weather_key == "relief_rain") return {0.18f, 0.25f, 0.31f, 0.07f};
  if (weather_key == "drought_heat" || weather_key == "drought_dry") return {0.92f, 0.48f, 0.17f, 0.05f};
  return {0.92f, 0.70f, 0.38f, 0.04f};
}

std::string WorldHubScreen::atmosphere_context(const std::string& layer, const std::string& home_space) {
  const std::string l = normalize_layer(layer);
  if (l == "home")
    return normalize_home_space(home_space) == "outer" ? "world_hub_home_outer" : "world_hub_home_inner";
  return "world_hub_" + l;
}

gfx::Rect2 WorldHubScreen::hotspot_rect(const Value& record) {
  const Value* r = find(record, "rect");
  if (r == nullptr) return {};
  if (r->is_array() && r->size() >= 4)
    return {float(as_float((*r)[0])), float(as_float((*r)[1])), float(as_float((*r)[2])),
            float(as_float((*r)[3]))};
  if (r->is_object())
    return {float(get_float(*r, "x")), float(get_float(*r, "y")),
            float(get_float(*r, "w", get_float(*r, "width"))),
            float(get_float(*r, "h", get_float(*r, "height")))};
  return {};
}

gfx::Vec2 WorldHubScreen::marker_size(const Value& record) {
  const Value* given = find(record, "marker_size");
  if (given != nullptr && given->is_array() && given->size() >= 2)
    return {float(as_float((*given)[0])), float(as_float((*given)[1]))};
  const std::string id = R::text(record, "id");
  if (one_of(id, {"farm", "workshop", "warehouse", "trade", "tea_house"})) return {118, 378};
  if (id == "construction") return {150, 210};
  if (id == "roster") return {160, 160};
  if (one_of(id, {"county", "back_mountain", "riverbed", "wilderness"})) return {108, 248};
  if (id == "home_door") return {122, 178};
  if (id == "xinhuo") return {XINHUO_SHORTCUT_SIZE, XINHUO_SHORTCUT_SIZE};
  return {176, 136};
}

bool WorldHubScreen::picture_named(const std::string& hotspot_id) {
  return one_of(hotspot_id, {"farm", "workshop", "warehouse", "trade", "tea_house", "riverbed", "county",
                             "back_mountain", "wilderness"});
}

std::string WorldHubScreen::marker_label(const Value& record, const Value& home_layer,
                                         const std::string& op) {
  const std::string id = R::text(record, "id");
  if (id == "water_jar") return fmt("水缸 · %s", R::flag(home_layer, "water_full") ? "有水" : "见底");
  if (id == "rice_jar") return fmt("米缸 · %s", R::flag(home_layer, "grain_full") ? "尚有余粮" : "空");
  if (id == "stove") return fmt("灶台 · %s", R::flag(home_layer, "stove_lit") ? "燃着" : "冷灶");
  if (id == "xinhuo")
    return R::flag(home_layer, "xinhuo_activated") ? fmt("%d点", R::whole(home_layer, "xinhuo_points", 0))
                                                   : std::string("未醒");
  if (id == "gu_qingyi") return normalize_operator(op) == WorldHubViewModel::OPERATOR_GU ? "zu" : "vuz";
  if (id == "shen_ling") return "zu";
  return R::text(record, "label", "查看");
}

std::string WorldHubScreen::ring_texture(const std::string& hotspot_id) {
  for (const Ring& r : RINGS)
    if (hotspot_id == r.id) return std::string("assets/images/") + r.texture;
  return "assets/images/world_hub/interact/hotspot_ring_empty.png";
}

std::string WorldHubScreen::hotspot_sound(const Value& record) {
  const std::string id = R::text(record, "id");
  if (id == "water_jar" || id == "xinhuo") return "popup";
  if (has(record, "operator_id")) return "switch";
  if (has(record, "target_home_space"))
    return normalize_home_space(R::text(record, "target_home_space")) == "outer" ? "door" : "door_close";
  if (has(record, "target_layer")) return "";
  if (R::text(record, "target_route") == "quest_journal") return "page";
  return "click";
}

Value WorldHubScreen::context_actions(const std::string& layer, bool monthly) {
  Value actions = WorldHubViewModel::context_actions_for_layer(layer);
  if (!monthly) return actions;
  for (Value& a : actions) {
    const std::string id = R::text(a, "id");
    if (id == "rest") {
      a["title"] = "推进一旬";
      a["description"] = "合上这一旬的账页，岁月往前十日";
    } else if (id == "labor") {
      a["id"] = "monthly_council";
      a["title"] = "月度议事";
      a["description"] = "定本旬侧重，看整月营生";
      a["execute_mode"] = "navigate";
      a["target_route"] = "period_council";
      a.erase("focus_id");
    }
  }
  return actions;
}

std::string WorldHubScreen::action_icon(const Value& action) {
  const std::string own = R::text(action, "icon");
  if (!own.empty()) return own;
  const std::string id = R::text(action, "id");
  for (const ActionIcon& row : ACTION_ICONS)
    if (id == row.id) return row.path;
  return DEFAULT_ACTION_ICON;
}

bool WorldHubScreen::should_read_mainline_result_directly(const Value& mainline) {
  if (R::text(mainline, "phase") != "story_pending") return false;
  const Value& beat = R::section(mainline, "current_beat");
  if (R::text(beat, "choice_script_id").empty()) return false;
  if (R::section(beat, "choice_story_ids").empty()) return false;
  const std::string beat_id = R::text(mainline, "active_beat_id");
  if (beat_id.empty()) return false;
  return !R::text(R::section(mainline, "selected_branches"), beat_id).empty();
}

// ============================================================================
// Construction
// ============================================================================

WorldHubScreen::WorldHubScreen() : gfx::Control("WorldHubScreen") {
  set_full_rect();
  // Presses nobody takes reach the hub's own scene input, then the router.
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  build();
}

WorldHubScreen::~WorldHubScreen() { end_lifetime(); }

WorldHubScreen::LayerNodes WorldHubScreen::build_layer(const std::string& layer, const char* node) {
  LayerNodes n;
  n.root = layers_->make_child<gfx::Control>(node);
  n.root->set_full_rect();
  n.root->set_mouse_filter(gfx::MouseFilter::Ignore);
  n.art = n.root->make_child<SceneStandIn>(layer == "home" ? "home_inner" : layer, "SceneArt");
  n.art->set_full_rect();
  n.video = n.root->make_child<gfx::VideoControl>("BackgroundVideo");
  n.video->set_full_rect();
  n.video->set_fit(gfx::FitMode::Stretch);
  n.video->set_mouse_filter(gfx::MouseFilter::Ignore);
  n.video->hide();
  auto hidden_picture = [](gfx::Control* parent, const char* name) {
    auto* t = parent->make_child<gfx::TextureRect>(nullptr, name);
    t->set_full_rect();
    t->set_mouse_filter(gfx::MouseFilter::Ignore);
    t->hide();
    return t;
  };
  hidden_picture(n.root, "OperatorForeground");
  if (layer == "home") {
    auto* npc = n.root->make_child<gfx::Control>("NPC");
    npc->set_full_rect();
    npc->set_mouse_filter(gfx::MouseFilter::Ignore);
    hidden_picture(npc, "OtherNPC");
    hidden_picture(npc, "Yaya");
    auto* objects = n.root->make_child<gfx::Control>("StateObjects");
    objects->set_full_rect();
    objects->set_mouse_filter(gfx::MouseFilter::Ignore);
    hidden_picture(objects, "WaterJar");
    hidden_picture(objects, "GrainJar");
    hidden_picture(objects, "StoveState");
  }
  n.weather_light = n.root->make_child<gfx::ColorRect>(weather_light(""), "WeatherLight");
  n.weather_light->set_full_rect();
  n.weather_light->set_mouse_filter(gfx::MouseFilter::Ignore);
  if (layer == "home") {
    auto* veil = n.root->make_child<gfx::ColorRect>(Color{0, 0, 0, 0}, "WeatherLightVeil");
    veil->set_full_rect();
    veil->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  n.obstruction = hidden_picture(n.root, "ForegroundObstruction");
  // The place's name, as the scene's own art would carry it.
  n.title = n.root->make_child<gfx::Label>("", "LayerTitle");
  n.title->set_font(UIStyle::brush_title_font(), 44);
  n.title->set_color(UIStyle::COLOR_CARD_PAPER.with_alpha(0.9f));
  n.title->set_outline(5, UIStyle::COLOR_INK.with_alpha(0.8f));
  n.title->set_mouse_filter(gfx::MouseFilter::Ignore);
  n.hotspots = n.root->make_child<gfx::Control>("HotspotUI");
  n.hotspots->set_full_rect();
  n.hotspots->set_mouse_filter(gfx::MouseFilter::Ignore);
  n.hotspots->set_z_index(Z_HOTSPOT_HOST);
  return n;
}

void WorldHubScreen::build() {
  scene_root_ = make_child<gfx::Control>("FullBleedSceneRoot");
  scene_root_->set_full_rect();
  scene_root_->set_mouse_filter(gfx::MouseFilter::Ignore);
  scene_root_->set_unique_name_in_scene(true);
  layers_ = scene_root_->make_child<SceneLayerController>("SceneLayerController");
  layers_->set_unique_name_in_scene(true);
  for (int i = 0; i < 3; ++i)
    layer_nodes_[i] = build_layer(SceneLayerController::LAYERS()[size_t(i)], LAYER_NODES[i]);
  bottom_backdrop_ = scene_root_->make_child<gfx::ColorRect>(Color::hex(0x2A1D14), "BottomSceneBackdrop");
  bottom_backdrop_->set_mouse_filter(gfx::MouseFilter::Ignore);
  bottom_backdrop_->set_unique_name_in_scene(true);
  bottom_backdrop_->hide();
  transition_mask_ = scene_root_->make_child<gfx::ColorRect>(Color{0, 0, 0, 0}, "SceneTransitionMask");
  transition_mask_->set_full_rect();
  transition_mask_->set_mouse_filter(gfx::MouseFilter::Ignore);
  transition_mask_->set_unique_name_in_scene(true);
  transition_mask_->hide();
  atmosphere_target_ = scene_root_->make_child<gfx::Control>("AtmosphereTarget");
  atmosphere_target_->set_full_rect();
  atmosphere_target_->set_mouse_filter(gfx::MouseFilter::Ignore);
  atmosphere_target_->set_unique_name_in_scene(true);

  safe_root_ = make_child<gfx::Control>("SafeAreaHUDRoot");
  safe_root_->set_full_rect();
  safe_root_->set_mouse_filter(gfx::MouseFilter::Ignore);
  safe_root_->set_unique_name_in_scene(true);
  hud_ = safe_root_->make_child<PersistentWorldHUD>();
  hud_->set_anchors_preset(gfx::LayoutPreset::TopWide);
  hud_->set_unique_name_in_scene(true);
  auto* dock = safe_root_->make_child<gfx::VBoxContainer>("BottomDock");
  dock->set_full_rect();
  dock->set_alignment(gfx::BoxAlignment::End);
  dock->set_separation(14);
  dock->set_mouse_filter(gfx::MouseFilter::Ignore);
  crisis_ = dock->make_child<PrimaryCrisisPanel>();
  crisis_->set_unique_name_in_scene(true);
  auto* strip = dock->make_child<gfx::HBoxContainer>("ContextActionStrip");
  strip->set_separation(12);
  strip->set_mouse_filter(gfx::MouseFilter::Ignore);
  strip->set_unique_name_in_scene(true);
  context_strip_ = strip;
  for (int i = 0; i < CONTEXT_BUTTONS; ++i) {
    std::unique_ptr<ActionChoiceButton> made = ActionChoiceButton::instantiate();
    made->set_name("ContextAction" + std::to_string(i + 1));
    ActionChoiceButton* b = strip->add_child(std::move(made));
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->emit_locked_actions = true;
    b->hide();
    context_buttons_.push_back(b);
  }
  switcher_ = dock->make_child<SceneLayerSwitcher>();
  switcher_->set_unique_name_in_scene(true);

  modal_host_ = make_child<gfx::Control>("ModalHost");
  modal_host_->set_full_rect();
  modal_host_->set_mouse_filter(gfx::MouseFilter::Ignore);
  modal_host_->set_z_index(Z_MODAL);
  modal_host_->set_unique_name_in_scene(true);
  built_ = true;
}

void WorldHubScreen::_ready() {
  layout_scene_canvas();
  // The ink mask: the dissolve effect, clear until a transition covers the scene.
  mask_material_ = std::make_shared<gfx::Material>("ink_dissolve");
  mask_material_->set_param("ink_color", Color{0.075f, 0.055f, 0.04f, TRANSITION_INK_MAX_ALPHA});
  mask_material_->set_param("dissolve_progress", 1.f);
  mask_material_->set_param("screen_size", size());
  transition_mask_->set_material(mask_material_);
  transition_mask_->hide();

  auto popup = std::make_unique<HubResultPopup>();
  result_popup_ = add_child(std::move(popup));
  result_popup_->set_z_index(Z_RESULT_POPUP);
  result_popup_->dismissed.connect(this, [this] { on_result_dismissed(); });
  result_popup_->action_confirmed.connect(this, [](const std::string&) {});

  layers_->layer_changed.connect(this, [this](const std::string& layer) { on_layer_changed(layer); });
  switcher_->layer_selected.connect(this, [this](const std::string& layer) { set_layer(layer); });
  hud_->operator_switch_requested.connect(this, [this] { toggle_operator(); });
  hud_->chronicle_requested.connect(this, [this] {
    open_modal_page("quest_journal", Value{{"active_tab", "main"}});
  });
  hud_->food_ledger_requested.connect(this, [this] { open_ledger_popup(false); });
  hud_->water_ledger_requested.connect(this, [this] { open_ledger_popup(true); });
  crisis_->action_requested.connect(this, [this](const Value& action) { execute_action(action); });
  for (ActionChoiceButton* b : context_buttons_)
    b->action_selected.connect(this, [this](const Value& action) { execute_action(action); });
  crisis_->resized.connect(this, [this] { schedule_chronicle_reflow(); });
  hud_->resized.connect(this, [this] {
    schedule_chronicle_reflow();
    place_xinhuo_shortcut();
  });
  place_chronicle_shortcut();
  place_xinhuo_shortcut();

  if (hub_ == nullptr) hub_ = find_game_data_center();
  if (hub_ != nullptr) refresh_view();
  call_deferred([this] { late_refresh(); });
}

void WorldHubScreen::_resized() {
  if (!is_node_ready()) return;
  layout_scene_canvas();
  schedule_chronicle_reflow();
  place_xinhuo_shortcut();
  if (mask_material_) mask_material_->set_param("screen_size", size());
}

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

void WorldHubScreen::setup(const Value& params_in) {
  const Value params = params_in.is_object() ? params_in : Value::object();
  if (has(params, GAME_DATA_CENTER_KEY)) hub_ = hub_of(params);
  if (has(params, "layer")) layer_ = normalize_layer(R::text(params, "layer"));
  if (has(params, "home_space")) home_space_ = normalize_home_space(R::text(params, "home_space"));
  if (has(params, "operator_id")) operator_ = normalize_operator(R::text(params, "operator_id"));
  if (has(params, "focus_id")) focus_ = R::text(params, "focus_id");
  if (!is_node_ready()) return;
  refresh_view();
  // In this order, after the frame: the modal page, the labour popup, the
  // village management popup, the monthly story. The first popup that opens wins.
  restore_requested_pages(params, true);
  call_deferred([this] { try_monthly_story(); });
}

std::optional<Value> WorldHubScreen::get_route_state_params() const { return route_state(); }

Value WorldHubScreen::route_state() const {
  Value state{
      {"layer", layer_}, {"home_space", home_space_}, {"focus_id", focus_}, {"operator_id", operator_}};
  for (const auto& [node, route] :
       {std::pair<const char*, const char*>{"HouseholdLedgerPopup", "household_ledger"},
        {"QuestJournalPopup", "quest_journal"}}) {
    gfx::Control* page = modal_child(node);
    if (page == nullptr) continue;
    Value page_state = Value::object();
    if (auto* routed = dynamic_cast<RoutedScreen*>(page))
      if (std::optional<Value> s = routed->get_route_state_params(); s && s->is_object()) page_state = *s;
    state["modal_route"] = route;
    state["modal_params"] = page_state;
    break;
  }
  return state;
}

void WorldHubScreen::restore_requested_pages(const Value& params, bool modal_page) {
  if (modal_page) {
    const std::string route = R::text(params, "modal_route");
    if (route == "household_ledger" || route == "quest_journal") {
      const Value page_params = R::copy_dict(params, "modal_params");
      call_deferred([this, route, page_params] {
        if (is_inside_tree()) open_modal_page(route, page_params);
      });
    }
  }
  if (R::flag(params, "open_local_gathering")) request_local_gathering(focus_);
  if (R::text(params, "focus_id") == "recruit_worker" && !modal_open())
    call_deferred([this] { open_village_management_popup("population_labor", "recruit_worker"); });
}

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
    if (transition_active_) {
      set_layer(layer);
      return true;
    }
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

bool WorldHubScreen::handle_system_back() {
  if (result_popup_ != nullptr && result_popup_->is_shown()) {
    result_popup_->close();
    return true;
  }
  if (modal_open()) {
    auto* last = dynamic_cast<gfx::Control*>(modal_host_->get_child(-1));
    if (last != nullptr) {
      last->hide();
      last->queue_free();
    }
    return true;
  }
  if (layer_ != "home") {
    set_layer("home");
    return true;
  }
  return false;
}

gfx::Control* WorldHubScreen::get_atmosphere_target() { return atmosphere_target_; }
std::string WorldHubScreen::get_atmosphere_visual_context() const {
  return atmosphere_context(layer_, home_space_);
}
std::string WorldHubScreen::get_atmosphere_audio_context() const {
  return atmosphere_context(layer_, home_space_);
}

Value WorldHubScreen::debug_layout_rects() const {
  const Rect2 scene = layers_ != nullptr ? layers_->global_rect() : Rect2{};
  return Value{{"scene", rect_value(scene)},
               {"bottom_backdrop", rect_value(bottom_backdrop_->global_rect())},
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
  if (hub_ == nullptr) hub_ = find_game_data_center();
  if (hub_ == nullptr) {
    log::warning(MISSING_GATE_TEXT);
    return;
  }
  const Value& home = *hub_->snapshot_home();
  const Value home_view = SurvivalViewModel::build_home_view(home);
  hub_view_ = WorldHubViewModel::build(home, home_view, operator_, home_space_);
  apply_hub_view();
}

void WorldHubScreen::apply_hub_view() {
  if (!is_node_ready() || hub_view_.empty()) return;
  hud_->setup(R::section(hub_view_, "hud"));
  crisis_->setup(R::section(hub_view_, "crisis"));
  GuideTargetRegistry::widgets().register_target("hub_crisis_action", crisis_->action_button());
  GuideTargetRegistry::widgets().register_target(guide_ids::MAINLINE_ACTION, crisis_->action_button());
  apply_scene_art();
  for (const std::string& layer : SceneLayerController::LAYERS()) apply_layer_video(layer);
  layers_->show_layer(layer_, false);
  sync_video_playback();
  switcher_->select_layer(layer_);
  setup_context_actions(layer_);
  rebuild_hotspots();
  update_layer_chrome();
  apply_weather_light();
  apply_audio_context();
  schedule_chronicle_reflow();
}

void WorldHubScreen::try_monthly_story() {
  if (monthly_story_prompted_ || hub_ == nullptr) return;
  if (!R::flag(hub_view_, "monthly_active")) return;
  const std::string script = hub_->monthly_story_to_play();
  if (script.empty()) return;
  AppRouter* router = AppRouter::find(this);
  if (router == nullptr) return;
  monthly_story_prompted_ = true;
  router->navigate_to(
      "story_cinematic",
      Value{{"return_route", "world_hub"}, {"return_params", route_state()}, {"script_id", script}}, true);
}

// ============================================================================
// Layers, media and the transition
// ============================================================================

void WorldHubScreen::layout_scene_canvas() {
  const Vec2 s = size();
  if (s.x <= 1 || s.y <= 1) return;
  const float scene_h = std::min(s.y, s.x * SCENE_VIDEO_ASPECT_HEIGHT);
  layers_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  layers_->set_position({0, 0});
  layers_->set_size({s.x, scene_h});
  const bool backdrop = s.y > scene_h + 0.5f;
  const float top = std::max(scene_h - BOTTOM_SCENE_BLEND_HEIGHT, 0.f);
  bottom_backdrop_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  bottom_backdrop_->set_position({0, top});
  bottom_backdrop_->set_size({s.x, s.y - top});
  bottom_backdrop_->set_visible(backdrop);
  // The obstruction pictures are not packaged; their nodes stay for the
  // layout's sake, shown only when a picture is there.
  for (LayerNodes& n : layer_nodes_) {
    auto* pic = dynamic_cast<gfx::TextureRect*>(n.obstruction);
    n.obstruction->set_visible(!backdrop && pic != nullptr && pic->texture() != nullptr);
  }
  const SafeAreaMargins m = UIStyle::safe_area_margins_for_viewport(s, false);
  safe_root_->set_anchors_preset(gfx::LayoutPreset::FullRect);
  safe_root_->set_offset(gfx::Side::Left, float(m.left));
  safe_root_->set_offset(gfx::Side::Top, float(m.top));
  safe_root_->set_offset(gfx::Side::Right, -float(m.right));
  safe_root_->set_offset(gfx::Side::Bottom, -float(m.bottom));
  for (int i = 0; i < 3; ++i) {
    gfx::Label* t = layer_nodes_[i].title;
    t->set_anchors_preset(gfx::LayoutPreset::TopLeft);
    t->set_position({float(m.left) + 8, scene_h * 0.18f});
  }
}

void WorldHubScreen::apply_scene_art() {
  layer_nodes_[0].art->set_kind(home_space_ == "outer" ? "home_outer" : "home_inner");
  const std::string phase = R::text(hub_view_, "day_phase", "afternoon");
  const float dusk = phase == "night" ? 1.f : phase == "dusk" ? 0.45f : phase == "dawn" ? 0.3f : 0.f;
  for (int i = 0; i < 3; ++i) {
    layer_nodes_[i].art->set_dusk(dusk);
    const Value& layer =
        R::section(R::section(hub_view_, "layers"), SceneLayerController::LAYERS()[size_t(i)]);
    std::string title = R::text(layer, "title", LAYER_TITLES[i]);
    if (i == 0) title += home_space_ == "outer" ? " · 院外" : " · 屋内";
    layer_nodes_[i].title->set_text(title);
    // Characters and state objects come with the scene's own art; none is packaged.
    for (const char* path : {"OperatorForeground", "NPC/OtherNPC", "NPC/Yaya", "WeatherLightVeil",
                             "StateObjects/WaterJar", "StateObjects/GrainJar", "StateObjects/StoveState"})
      if (auto* c = layer_nodes_[i].root->get_node_as<gfx::Control>(path)) c->hide();
  }
}

void WorldHubScreen::set_layer(const std::string& layer_id) {
  const std::string layer = normalize_layer(layer_id);
  if (layer == layer_ && !transition_active_) return;
  pending_layer_ = layer;
  switcher_->select_layer(layer);
  drain_pending_layer();
}

void WorldHubScreen::request_layer(const std::string& layer_id) { set_layer(layer_id); }

void WorldHubScreen::drain_pending_layer() {
  if (transition_active_ || pending_layer_.empty()) return;
  const std::string target = pending_layer_;
  pending_layer_.clear();
  if (target == layer_) {
    switcher_->select_layer(target);
    resume_current_media();
    return;
  }
  const int direction =
      SceneLayerController::index_of(target) > SceneLayerController::index_of(layer_) ? 1 : -1;
  transition_scene([this, target] { apply_layer_change(target); }, direction);
}

void WorldHubScreen::transition_scene(std::function<void()> apply_change, int direction) {
  if (transition_active_) return;
  if (!is_node_ready() || project_settings::is_headless() || !mask_material_) {
    apply_change();
    if (!pending_layer_.empty())
      call_deferred([this] { drain_pending_layer(); });
    else
      resume_current_media();
    return;
  }
  transition_active_ = true;
  mask_material_->set_param("screen_size", size());
  mask_material_->set_param("origin", direction > 0 ? Vec2{0.42f, 0.56f} : Vec2{0.58f, 0.56f});
  mask_material_->set_param("dissolve_progress", 1.f);
  transition_mask_->show();
  auto cover = create_tween();
  cover->tween_shader_param(mask_material_, "dissolve_progress", 0.f, TRANSITION_COVER_SECONDS)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::Out);
  cover->tween_callback([this, apply_change = std::move(apply_change)] {
    if (!is_inside_tree() || layers_ == nullptr) {
      transition_active_ = false;
      return;
    }
    apply_change();
    wait_for_target_video_frame(layer_, [this] {
      auto reveal = create_tween();
      reveal->tween_shader_param(mask_material_, "dissolve_progress", 1.f, TRANSITION_REVEAL_SECONDS)
          .set_trans(gfx::Trans::Quad)
          .set_ease(gfx::Ease::InOut);
      reveal->tween_callback([this] {
        transition_mask_->hide();
        mask_material_->set_param("dissolve_progress", 1.f);
        transition_active_ = false;
        if (!pending_layer_.empty()) {
          call_deferred([this] { drain_pending_layer(); });
        } else {
          resume_current_media();
        }
      });
    });
  });
}

void WorldHubScreen::refresh_view_with_transition() {
  transition_scene([this] { refresh_view(); }, 0);
}

void WorldHubScreen::apply_layer_change(const std::string& layer_id) {
  for (LayerNodes& n : layer_nodes_) {
    if (!n.video->path().empty()) n.video->pause();
    n.video->hide();
  }
  layer_ = normalize_layer(layer_id);
  layers_->show_layer(layer_, true);
  // Priming: the new layer's film starts where it was.
  apply_layer_video(layer_);
  LayerNodes& n = layer_nodes_[SceneLayerController::index_of(layer_)];
  if (!n.video->path().empty()) {
    n.video->show();
    const double at = n.video->position();
    n.video->play();
    n.video->seek(at);
  }
}

void WorldHubScreen::on_layer_changed(const std::string& layer_id) {
  layer_ = normalize_layer(layer_id);
  switcher_->select_layer(layer_);
  crisis_->setup(R::section(hub_view_, "crisis"));
  GuideTargetRegistry::widgets().register_target("hub_crisis_action", crisis_->action_button());
  GuideTargetRegistry::widgets().register_target(guide_ids::MAINLINE_ACTION, crisis_->action_button());
  setup_context_actions(layer_);
  rebuild_hotspots();
  update_layer_chrome();
  if (AudioManagerClass* audio = audio_of(this)) audio->play_ui_switch();
}

void WorldHubScreen::apply_layer_video(const std::string& layer_id) {
  LayerNodes& n = layer_nodes_[SceneLayerController::index_of(layer_id)];
  gfx::VideoControl* player = n.video;
  if (player == nullptr) return;
  const std::string file = video_file(layer_id, home_space_, operator_);
  const std::string packaged = UIStyle::packaged_path(file);
  if (file.empty() || packaged.empty() || !files::exists(packaged)) {
    // No film for this layer: the drawn scene shows.
    player->stop();
    player->hide();
    return;
  }
  const bool current = normalize_layer(layer_id) == layer_;
  if (player->path() != packaged) {
    double progress = 0;
    if (!player->path().empty() && player->length() > 0.1)
      progress = std::clamp(player->position() / player->length(), 0.0, 1.0);
    player->stop();
    if (!player->open(packaged)) {
      player->hide();
      return;
    }
    player->set_loop(true);
    player->set_fit(gfx::FitMode::Stretch);
    if (current) {
      player->play();
      const double length = player->length();
      if (length > 0.1) player->seek(std::clamp(progress * length, 0.0, std::max(length - 0.05, 0.0)));
    } else {
      player->pause();
    }
  } else {
    player->set_loop(true);
  }
  player->set_visible(current);
  if (!current) player->pause();
}

void WorldHubScreen::sync_video_playback() {
  for (int i = 0; i < 3; ++i) {
    gfx::VideoControl* player = layer_nodes_[i].video;
    if (player == nullptr || !player->is_inside_tree() || player->path().empty()) continue;
    if (SceneLayerController::LAYERS()[size_t(i)] != layer_) {
      player->pause();
      player->hide();
      continue;
    }
    const double at = player->position();
    player->show();
    if (player->is_paused() || !player->is_playing()) {
      player->play();
      player->seek(at);
    }
  }
}

void WorldHubScreen::resume_current_media() {
  sync_video_playback();
  apply_audio_context();
}

void WorldHubScreen::wait_for_target_video_frame(const std::string& layer_id, std::function<void()> done) {
  gfx::VideoControl* player = layer_nodes_[SceneLayerController::index_of(layer_id)].video;
  SceneTree* tree = get_tree();
  if (tree == nullptr) {
    done();
    return;
  }
  if (player == nullptr || player->path().empty()) {
    tree->call_after_frames(1, std::move(done), this);
    return;
  }
  // The reveal waits for the film's first drawn frame, at most VIDEO_PRIME_MAX_SECONDS.
  auto fired = std::make_shared<bool>(false);
  auto finish = [fired, done = std::move(done)] {
    if (*fired) return;
    *fired = true;
    done();
  };
  player->first_frame_drawn.connect(this, finish, CONNECT_ONE_SHOT);
  auto timer = tree->create_timer(VIDEO_PRIME_MAX_SECONDS);
  timer->timeout.connect(this, finish, CONNECT_ONE_SHOT);
}

void WorldHubScreen::apply_weather_light() {
  const Color tint = weather_light(R::text(hub_view_, "weather_key"));
  for (LayerNodes& n : layer_nodes_) n.weather_light->set_color(tint);
}

void WorldHubScreen::apply_audio_context() {
  if (!is_inside_tree()) return;
  AudioManagerClass* audio = audio_of(this);
  if (audio == nullptr || !audio->is_node_ready()) return;
  audio->set_atmosphere_context(atmosphere_context(layer_, home_space_), R::text(hub_view_, "weather_key"),
                                R::text(hub_view_, "day_phase", "afternoon"));
}

void WorldHubScreen::toggle_operator() {
  if (transition_active_) return;
  play_semantic(this, "switch");
  operator_ = operator_ == WorldHubViewModel::OPERATOR_GU ? WorldHubViewModel::OPERATOR_SHEN
                                                          : WorldHubViewModel::OPERATOR_GU;
  refresh_view_with_transition();
}

// ============================================================================
// Hotspots and input
// ============================================================================

void WorldHubScreen::rebuild_hotspots() {
  hotspot_lookup_ = Value::object();
  hotspot_order_.clear();
  const int index = SceneLayerController::index_of(layer_);
  gfx::Control* host = layer_nodes_[index].hotspots;
  // Markers of the other layers go too: only the shown layer's can be pressed.
  for (LayerNodes& n : layer_nodes_) {
    n.hotspots->set_visible(!modal_open());
    n.hotspots->set_z_index(Z_HOTSPOT_HOST);
    for (Node* child : n.hotspots->get_children()) discard(n.hotspots, child);
  }
  for (Node* child : safe_root_->get_children()) {
    auto* b = dynamic_cast<gfx::Button*>(child);
    if (b != nullptr && (starts_with(b->name(), "Hotspot_xinhuo") || b->has_meta(XINHUO_SHORTCUT_META)))
      discard(safe_root_, b);
  }
  const Value& layer = R::section(R::section(hub_view_, "layers"), layer_);
  const Value& home_layer = R::section(R::section(hub_view_, "layers"), "home");
  int built = 0;
  Value records = R::list(layer, "hotspots");
  // The manor layer's way to the village overview page (the route alone folds back into this layer).
  if (layer_ == "manor")
    records.push_back(Value{{"id", "village_overview"},
                            {"label", "村庄总览"},
                            {"rect", {{"x", 0.05}, {"y", 0.4}, {"width", 0.22}, {"height", 0.14}}},
                            {"target_route", "village_overview"},
                            {"params", {{"_world_hub_passthrough", true}}}});
  for (const Value& record : records) {
    if (!record.is_object() || R::text(record, "id").empty()) continue;
    const std::string id = R::text(record, "id");
    if (!has(hotspot_lookup_, id)) hotspot_order_.push_back(id);
    hotspot_lookup_[id] = record;
    gfx::Button* marker = build_marker(record, home_layer);
    GuideTargetRegistry::widgets().register_target("hotspot_" + id, marker);
    ++built;
    if (id == "xinhuo") {
      marker->set_meta(XINHUO_SHORTCUT_META, true);
      safe_root_->add_child(std::unique_ptr<gfx::Button>(marker));
      continue;
    }
    const Rect2 r = hotspot_rect(record);
    const Vec2 marker_px = marker_size(record);
    marker->set_anchor(gfx::Side::Left, r.pos.x + r.size.x / 2);
    marker->set_anchor(gfx::Side::Right, r.pos.x + r.size.x / 2);
    marker->set_anchor(gfx::Side::Top, r.pos.y + r.size.y / 2);
    marker->set_anchor(gfx::Side::Bottom, r.pos.y + r.size.y / 2);
    marker->set_offset(gfx::Side::Left, -marker_px.x / 2);
    marker->set_offset(gfx::Side::Right, marker_px.x / 2);
    marker->set_offset(gfx::Side::Top, -marker_px.y / 2);
    marker->set_offset(gfx::Side::Bottom, marker_px.y / 2);
    host->add_child(std::unique_ptr<gfx::Button>(marker));
  }
  place_xinhuo_shortcut();
  if (gfx::Platform::shared().is_mobile())
    log::info(fmt("[WorldHub] layer=%s hotspots=%d viewport=%sx%s", layer_, built, size().x, size().y));
}

gfx::Button* WorldHubScreen::build_marker(const Value& record, const Value& home_layer) {
  const std::string id = R::text(record, "id");
  const std::string label = R::text(record, "label", "查看");
  auto* b = new gfx::Button("", "Hotspot_" + id);
  b->set_mouse_filter(gfx::MouseFilter::Stop);
  b->set_focus_mode(gfx::FocusMode::None);
  b->set_tooltip_text(label);
  b->set_meta("ui_sound", "silent");
  b->set_default_cursor_shape(gfx::CursorShape::PointingHand);
  ButtonLook::bare().apply(b);
  b->set_z_index(Z_MARKER);
  b->pressed.connect(this, [this, id] { activate_hotspot(id); });
  const bool baked = picture_named(id);
  auto* ring = b->make_child<HubIcon>("Ring", text_left(label, 1));
  ring->set_full_rect();
  ring->set_z_index(1);
  if (!ring->set_picture(ring_texture(id), text_left(label, 1))) {
    // The ring picture is missing: a gold-rimmed disc with the place's first
    // character; a picture that carries its name becomes a hanging sign.
    ring->set_disc_color(UIStyle::COLOR_OLD_WOOD.with_alpha(0.82f));
    if (baked) {
      ring->set_square(true);
      // Two characters fit the sign: "后山", "河床", "县城".
      std::string vertical;
      for (char32_t cp : utf8_decode(text_left(label, 2)))
        vertical += (vertical.empty() ? "" : "\n") + utf8_encode(cp);
      ring->set_glyph(vertical);
    }
  }
  if (R::flag(record, "alert")) {
    auto* alert = b->make_child<HubIcon>("Alert", "");
    alert->set_anchor(gfx::Side::Left, 0.66f);
    alert->set_anchor(gfx::Side::Right, 1.07f);
    alert->set_anchor(gfx::Side::Top, -0.02f);
    alert->set_anchor(gfx::Side::Bottom, baked ? 0.30f : 0.38f);
    alert->set_disc_color(UIStyle::COLOR_STAMP_RED);
    alert->set_picture(ALERT_TEXTURE, "");
    alert->set_z_index(4);
  }
  if (!baked) {
    auto* text = b->make_child<gfx::Label>(marker_label(record, home_layer, operator_), "MarkerLabel");
    text->set_mouse_filter(gfx::MouseFilter::Ignore);
    text->set_h_align(gfx::HAlign::Center);
    text->set_z_index(3);
    if (id == "xinhuo") {
      text->set_font(UIStyle::brush_title_font(), 22);
      text->set_color(UIStyle::COLOR_GRAIN_GOLD);
      text->set_anchors_preset(gfx::LayoutPreset::BottomWide);
      text->set_offset(gfx::Side::Top, 0);
      text->set_offset(gfx::Side::Bottom, 40);
    } else {
      text->set_font(UIStyle::brush_title_font(), 24);
      text->set_color(UIStyle::COLOR_CARD_PAPER);
      // Under the ring, shifted inwards so that a marker at an edge keeps it on the screen.
      const Rect2 r = hotspot_rect(record);
      const Vec2 marker_px = marker_size(record);
      const float scene_w = scene_root_->size().x > 1 ? scene_root_->size().x : 1080.f;
      const float half = std::max(marker_px.x + 100, 300.f) / 2;
      const float centre = (r.pos.x + r.size.x / 2) * scene_w;
      const float shift = std::clamp(centre, half, std::max(half, scene_w - half)) - centre;
      text->set_anchors_preset(gfx::LayoutPreset::CenterBottom);
      text->set_offset(gfx::Side::Left, shift - half);
      text->set_offset(gfx::Side::Right, shift + half);
      text->set_offset(gfx::Side::Top, -6);
      text->set_offset(gfx::Side::Bottom, 34);
      text->set_h_align(gfx::HAlign::Center);
    }
    text->set_outline(4, UIStyle::COLOR_INK);
  }
  return b;
}

std::string WorldHubScreen::hotspot_at(Vec2 global) const {
  const Rect2 area = scene_root_->global_rect();
  if (area.size.x <= 1 || area.size.y <= 1) return "";
  const Vec2 p{(global.x - area.pos.x) / area.size.x, (global.y - area.pos.y) / area.size.y};
  for (const std::string& id : hotspot_order_) {
    const Value* record = find(hotspot_lookup_, id);
    if (record == nullptr) continue;
    if (hotspot_rect(*record).has_point(p)) return id;
  }
  return "";
}

void WorldHubScreen::_unhandled_input(const gfx::InputEvent& e) {
  if (!e.is_pointer()) return;
  if (modal_open() || transition_active_ || layer_ == "world") {
    if (pointer_active_) {
      pointer_active_ = false;
      arbiter_.cancel_pointer();
    }
    return;
  }
  if (e.is_pointer_press()) {
    if (!scene_root_->global_rect().has_point(e.position)) return;
    pointer_active_ = true;
    arbiter_.begin_pointer(e.position, hotspot_at(e.position), layer_, scene_root_->size().x);
    return;
  }
  if (e.is_drag_motion()) {
    if (pointer_active_) arbiter_.move_pointer(e.position);
    return;
  }
  if (!e.is_pointer_release() || !pointer_active_) return;
  pointer_active_ = false;
  const GestureArbiter::Result result = arbiter_.finish_pointer(e.position, hotspot_at(e.position));
  if (!result.hotspot_id.empty()) {
    accept_event();
    activate_hotspot(result.hotspot_id);
    return;
  }
  if (result.layer_delta != 0) {
    accept_event();
    const int target = std::clamp(SceneLayerController::index_of(layer_) + result.layer_delta, 0, 2);
    set_layer(SceneLayerController::LAYERS()[size_t(target)]);
    return;
  }
  // A drag on the scene is the hub's own, whichever way it went: left to the
  // router's swipe, a rightward swipe from a home hotspot would open the manor.
  if (result.dragged) accept_event();
}

void WorldHubScreen::activate_hotspot(const std::string& hotspot_id) {
  if (transition_active_) return;
  const Value* found = find(hotspot_lookup_, hotspot_id);
  if (found == nullptr) return;
  const Value record = *found;
  play_semantic(this, hotspot_sound(record));
  focus_ = R::text(record, "focus_id", hotspot_id);
  if (focus_.empty()) focus_ = hotspot_id;
  if (hotspot_id == "water_jar") {
    open_local_gathering(focus_);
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
  for (Node* child : safe_root_->get_children()) {
    auto* b = dynamic_cast<gfx::Button*>(child);
    if (b != nullptr && b->name() == "Hotspot_xinhuo") shortcut = b;
  }
  if (shortcut == nullptr) return;
  const bool visible = layer_ == "home" && !modal_open();
  shortcut->set_visible(visible);
  if (!visible) return;
  shortcut->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  const Rect2 hud = hud_->rect();
  const float top = std::max(hud.end().y, hud_->get_combined_minimum_size().y) + 8;
  const float right = (hud.end().x > 100 ? hud.end().x : safe_root_->size().x) - 16;
  shortcut->set_position({right - XINHUO_SHORTCUT_SIZE, top});
  shortcut->set_size({XINHUO_SHORTCUT_SIZE, XINHUO_SHORTCUT_SIZE});
  shortcut->set_z_index(Z_XINHUO);
}

void WorldHubScreen::place_chronicle_shortcut() {
  gfx::Button* button = nullptr;
  if (auto* own = dynamic_cast<gfx::Button*>(safe_root_->find_child("ChronicleButton", false))) button = own;
  if (button == nullptr) button = hud_->get_node_as<gfx::Button>("Margin/VBox/HeaderRow/ChronicleButton");
  if (button == nullptr) button = dynamic_cast<gfx::Button*>(hud_->find_child("ChronicleButton", true));
  if (button == nullptr) return;
  if (button->get_parent() != safe_root_) {
    std::unique_ptr<Node> moved = button->get_parent()->remove_child(button);
    safe_root_->add_child_node(std::move(moved));
  }
  button->set_visible(!modal_open());
  button->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  button->set_size({CHRONICLE_SHORTCUT_SIZE, CHRONICLE_SHORTCUT_SIZE});
  Rect2 card = crisis_->global_rect();
  card.pos = card.pos - safe_root_->global_position();
  if (card.size.y <= 0) card = Rect2{0, safe_root_->size().y - 556, 0, 0};
  button->set_position({card.end().x - CHRONICLE_SHORTCUT_CARD_MARGIN - CHRONICLE_SHORTCUT_SIZE,
                        card.pos.y + CHRONICLE_SHORTCUT_CARD_MARGIN});
  button->set_z_index(Z_CHRONICLE);
}

void WorldHubScreen::schedule_chronicle_reflow() {
  if (chronicle_reflow_scheduled_ || get_tree() == nullptr) return;
  chronicle_reflow_scheduled_ = true;
  // Waits, at most six frames, until the crisis card stops moving.
  auto last = std::make_shared<Rect2>();
  auto frames = std::make_shared<int>(0);
  auto step = std::make_shared<std::function<void()>>();
  *step = [this, last, frames, weak = std::weak_ptr<std::function<void()>>(step)] {
    const Rect2 now = crisis_->global_rect();
    ++*frames;
    if (now == *last || *frames >= 6) {
      chronicle_reflow_scheduled_ = false;
      place_chronicle_shortcut();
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
// The context strip
// ============================================================================

void WorldHubScreen::setup_context_actions(const std::string& layer_id) {
  const Value actions = context_actions(layer_id, R::flag(hub_view_, "monthly_active"));
  for (size_t i = 0; i < context_buttons_.size(); ++i) {
    ActionChoiceButton* button = context_buttons_[i];
    if (i >= actions.size() || !actions[i].is_object()) {
      button->hide();
      continue;
    }
    GuideTargetRegistry::widgets().register_target("hub_action_" + R::text(actions[i], "id"), button);
    Value data = actions[i];
    data["grid_layout"] = false;
    data["compact_layout"] = false;
    data["suppress_native_content"] = true;
    data["world_hub_card"] = true;
    data["bg_texture"] = CARD_TEXTURE;
    data["dark_text_on_custom_texture"] = true;
    button->show();
    button->setup(data);
    apply_hub_card_look(button, data);
  }
}

void WorldHubScreen::apply_hub_card_look(ActionChoiceButton* button, const Value& action) {
  button->set_text("");
  button->set_icon(nullptr);
  for (Node* child : button->get_children()) {
    auto* c = dynamic_cast<gfx::Control*>(child);
    if (c == nullptr || c->name() == "WorldHubCardOverlay" || c->name() == "WorldHubCrisisOverlay") continue;
    if (c->name() == "Margin" || dynamic_cast<gfx::Label*>(c) != nullptr) c->hide();
  }
  button->set_custom_minimum_size({0, 118});
  button->set_clip_contents(true);
  // The wide card picture; without it a drawn parchment card of the same size.
  gfx::StyleBox normal = UIStyle::texture_stylebox(CARD_TEXTURE, 28.f, 0.f);
  if (UIStyle::load_texture(CARD_TEXTURE) == nullptr) {
    gfx::StyleBoxFlat flat = UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD);
    flat.set_content_margin_all(0);
    normal = flat;
  }
  auto shaded = [](gfx::StyleBox box, Color tint) {
    if (auto* flat = std::get_if<gfx::StyleBoxFlat>(&box)) flat->bg_color = flat->bg_color * tint;
    if (auto* tex = std::get_if<gfx::StyleBoxTexture>(&box)) tex->modulate = tint;
    return box;
  };
  ButtonLook::of(normal)
      .pressed(shaded(normal, {0.86f, 0.8f, 0.72f, 1}))
      .disabled(shaded(normal, {0.62f, 0.6f, 0.58f, 0.85f}))
      .apply(button);

  auto* overlay = dynamic_cast<gfx::Control*>(button->find_child("WorldHubCardOverlay", false));
  if (overlay == nullptr) {
    overlay = button->make_child<gfx::Control>("WorldHubCardOverlay");
    overlay->set_full_rect();
    overlay->set_mouse_filter(gfx::MouseFilter::Ignore);
    overlay->set_z_index(2);
    auto* icon = overlay->make_child<HubIcon>("Icon");
    icon->set_anchors_preset(gfx::LayoutPreset::LeftWide);
    icon->set_offset(gfx::Side::Left, 12);
    icon->set_offset(gfx::Side::Right, 62);
    icon->set_offset(gfx::Side::Top, 34);
    icon->set_offset(gfx::Side::Bottom, -34);
    icon->set_disc_color(UIStyle::COLOR_STAMP_RED.with_alpha(0.9f));
    auto* title = overlay->make_child<gfx::Label>("", "Title");
    title->set_font(UIStyle::brush_title_font(), 28);
    title->set_color(UIStyle::COLOR_INK);
    title->set_h_align(gfx::HAlign::Center);
    title->set_v_align(gfx::VAlign::Center);
    title->set_autowrap(true);
    title->set_max_lines(2);
    title->set_ellipsis(true);
    title->set_full_rect();
    title->set_offset(gfx::Side::Left, 64);
    title->set_offset(gfx::Side::Right, -24);
    title->set_offset(gfx::Side::Top, 6);
    title->set_offset(gfx::Side::Bottom, -6);
    title->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* cost = overlay->make_child<gfx::Label>("", "Cost");
    cost->set_font(UIStyle::sans_bold_font(), 15);
    cost->set_color(UIStyle::COLOR_MUD_WALL);
    cost->set_h_align(gfx::HAlign::Right);
    cost->set_ellipsis(true);
    cost->set_anchors_preset(gfx::LayoutPreset::BottomWide);
    cost->set_offset(gfx::Side::Left, 64);
    cost->set_offset(gfx::Side::Right, -24);
    cost->set_offset(gfx::Side::Top, -30);
    cost->set_offset(gfx::Side::Bottom, -6);
    cost->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* arrow = overlay->make_child<gfx::Label>(">", "Arrow");
    arrow->set_font(UIStyle::sans_bold_font(), 28);
    arrow->set_color(UIStyle::COLOR_STAMP_RED);
    arrow->set_v_align(gfx::VAlign::Center);
    arrow->set_anchors_preset(gfx::LayoutPreset::RightWide);
    arrow->set_offset(gfx::Side::Left, -22);
    arrow->set_offset(gfx::Side::Right, -4);
    arrow->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  const std::string title = R::text(action, "title", "行动");
  if (auto* icon = overlay->get_node_as<HubIcon>("Icon"))
    icon->set_picture(action_icon(action), text_left(title, 1));
  const std::string cost = R::text(action, "cost");
  if (auto* t = overlay->get_node_as<gfx::Label>("Title")) {
    t->set_text(title);
    t->set_offset(gfx::Side::Bottom, cost.empty() ? -6 : -30);  // room for the cost line
  }
  if (auto* c = overlay->get_node_as<gfx::Label>("Cost")) c->set_text(cost);
}

// ============================================================================
// Actions and results
// ============================================================================

namespace {

bool closed_state(const Value& action) {
  const std::string state = R::text(action, "state");
  return state == "locked" || state == "attempted" || state == "disabled" ||
         R::text(action, "type") == "disabled";
}

}  // namespace

void WorldHubScreen::execute_action(const Value& action) {
  if (!action.is_object() || action.empty()) return;
  if (has(action, "focus_id")) focus_ = R::text(action, "focus_id");
  const std::string id = R::text(action, "id");
  const std::string mode = R::text(action, "execute_mode", "direct");
  const Value& command = R::section(action, "command");
  const std::string route = R::text(action, "target_route");
  if (id == "family") return open_family_status_popup();
  // The labour entry comes as "labor" from the strip and as the crisis card's
  // modal "open_local_gathering": both are the labour popup.
  if (id == "labor" || (id == SurvivalViewModel::LABOUR_ENTRY_ID && (mode == "modal" || command.empty())))
    return open_local_gathering(R::text(action, "focus_id"));
  if (id == "rest") return open_rest_popup();
  if (id == "population_labor" || id == "village_risk") return open_village_management_popup(id, focus_);
  // A household event that waits for a decision holds up the month and the
  // rest, and its options live only in the home bar: the hub settles it here.
  if (household_event_pending() && (route == "period_council" || route == "village_home")) {
    open_household_event_popup();
    return;
  }
  if (mode == "cinematic" || R::text(command, "type") == "mainline.consume_story")
    return run_mainline_story_action(action, command);
  if (mode == "navigate" && !route.empty()) return navigate_or_apply(route, route_params_of(action));
  if (!command.empty()) {
    if (hub_ == nullptr) return;
    Value c = command;
    c["feedback_mode"] = "page_custom";
    return dispatch_and_show(c, false);
  }
  if (!route.empty()) return navigate_or_apply(route, route_params_of(action));
  if (!id.empty() && hub_ != nullptr)
    dispatch_and_show(
        Value{{"type", "survival.execute_action"}, {"action_id", id}, {"feedback_mode", "page_custom"}},
        false);
}

Value WorldHubScreen::route_params_of(const Value& source) const {
  Value params = R::copy_dict(source, "params");
  const std::string focus = R::text(source, "focus_id");
  if (!focus.empty()) params["focus_id"] = focus;
  params["world_hub_source"] = route_state();
  return params;
}

void WorldHubScreen::navigate_or_apply(const std::string& route, const Value& params) {
  if (route.empty()) return;
  if (route == "world_hub") {
    apply_internal_route_params(params);
    return;
  }
  if (route == "household_ledger" || route == "quest_journal") {
    open_modal_page(route, params);
    return;
  }
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, true);
}

void WorldHubScreen::dispatch_and_show(const Value& command, bool from_labour) {
  if (hub_ == nullptr || command.empty()) return;
  const Value result = hub_->dispatch(command);
  show_action_result(result, from_labour);
}

void WorldHubScreen::show_action_result(const Value& result, bool refresh_local_gathering) {
  if (result_popup_ == nullptr) return;
  show_result_view(SurvivalViewModel::format_action_result(result));
  if (refresh_local_gathering) {
    pending_result_refresh_ = true;
    pending_labour_refresh_ = true;
  } else {
    call_deferred([this] { refresh_after_result(false); });
  }
  if (AudioManagerClass* audio = audio_of(this)) audio->play_ui_popup();
}

void WorldHubScreen::show_result_view(const Value& view) {
  move_child(result_popup_, -1);
  result_popup_->show_action(view);
  call_deferred([this] {
    if (result_popup_ != nullptr) move_child(result_popup_, -1);
  });
}

void WorldHubScreen::refresh_after_result(bool with_labour) {
  refresh_view();
  try_monthly_story();
  if (!with_labour || hub_ == nullptr) return;
  if (auto* popup = dynamic_cast<LocalGatheringPopup*>(modal_child(LocalGatheringPopup::NODE_NAME))) {
    const Value home_view = SurvivalViewModel::build_home_view(*hub_->snapshot_home());
    popup->setup(R::section(home_view, "local_collection_overview"), focus_);
  }
}

void WorldHubScreen::on_result_dismissed() {
  if (AudioManagerClass* audio = audio_of(this)) audio->play_ui_dismiss();
  if (!pending_result_refresh_) return;
  const bool labour = pending_labour_refresh_;
  pending_result_refresh_ = false;
  pending_labour_refresh_ = false;
  call_deferred([this, labour] { refresh_after_result(labour); });
}

void WorldHubScreen::run_mainline_story_action(const Value& action, const Value& command) {
  if (hub_ == nullptr) return;
  const Value mainline = R::section(*hub_->snapshot_home(), "mainline");
  const bool direct = should_read_mainline_result_directly(mainline);
  const std::string type = R::text(command, "type");
  const bool reader = story_reader_available();
  if (!direct && (type.empty() || type == "mainline.consume_story") && reader) {
    go_to_story_reader(R::copy_dict(action, "params"));
    return;
  }
  Value c = command.empty() ? Value{{"type", "mainline.consume_story"}} : command;
  if (!has(c, "feedback_mode")) c["feedback_mode"] = "page_custom";
  const Value result = hub_->dispatch(c);
  const bool success = R::flag(result, "success");
  // Without a story reader the story is read as a result, so the day goes on.
  if ((direct || !reader) && success) return show_action_result(result, false);
  if (R::flag(result, "advanced") || success) return go_to_story_reader(R::copy_dict(action, "params"));
  show_action_result(result, false);
}

bool WorldHubScreen::story_reader_available() {
  const std::string path = RouteTable::scene_path("story_cinematic");
  return !path.empty() && gfx::LayoutRegistry::shared().has(path);
}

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
  if (hub_ == nullptr) return Value::object();
  for (const Value& card : R::list(*hub_->snapshot_home(), "actions")) {
    if (!card.is_object()) continue;
    if (R::text(card, "id") == id || R::text(R::section(card, "command"), "action_id") == id) return card;
  }
  return Value::object();
}

void WorldHubScreen::open_rest_popup() {
  if (hub_ == nullptr || modal_open()) return;
  std::unique_ptr<HubRestPopupBase> made = WorldHubPopups::make_rest_popup();
  made->set_name("HomeRestPopup");
  made->rest_confirmed.connect(this, [this](const Value& command) { on_rest_confirmed(command); });
  HubRestPopupBase* popup = modal_host_->add_child(std::move(made));
  track_modal(popup);
  popup->setup(SurvivalViewModel::build_rest_popup_view(*hub_->snapshot_home()));
}

void WorldHubScreen::on_rest_confirmed(const Value& command) {
  if (hub_ == nullptr || !command.is_object() || command.empty() || rest_running_) return;
  // The rest the home bar offers carries its stage fields, and its lock holds:
  // a locked rest is explained, never sent past the bar.
  const Value bar = home_bar_action("rest_conserve");
  if (!bar.empty() && closed_state(bar)) {
    if (household_event_pending()) {
      call_deferred([this] { open_household_event_popup(); });
      return;
    }
    const std::string reason = R::text(bar, "disabled_reason", R::text(bar, "cost"));
    show_result_view(
        Value{{"title", "此刻还歇不下"},
              {"badge", "暂缓"},
              {"body", reason.empty() ? std::string("眼前的事还没了结，先处理完再歇息。") : reason},
              {"confirm_text", "知道了"},
              {"action_id", ""}});
    return;
  }
  Value c = command;
  if (const Value* bar_command = find(bar, "command"); bar_command != nullptr && bar_command->is_object())
    for (const auto& [k, v] : bar_command->items())
      if (!has(c, k)) c[k] = v;
  c["feedback_mode"] = "page_custom";
  c["suppress_day_transition"] = true;
  rest_running_ = true;
  const Value result = hub_->dispatch(c);
  if (!R::flag(result, "success")) {
    rest_running_ = false;
    show_action_result(result, false);
    return;
  }
  refresh_view();
  auto made = std::make_unique<RestDayTransition>();
  made->set_name("RestDayTransition");
  RestDayTransition* transition = add_child(std::move(made));
  // Whatever ends the transition (its end, or the screen leaving the tree),
  // the rest is no longer running: a stuck mark would refuse every later rest.
  transition->tree_exiting.connect(
      this, [this] { rest_running_ = false; }, CONNECT_ONE_SHOT);
  transition->transition_finished.connect(
      this, [this, transition, result] { finish_rest_transition(transition, result); }, CONNECT_ONE_SHOT);
  transition->play_transition(R::whole(*hub_->snapshot_home(), "day", 1));
}

void WorldHubScreen::finish_rest_transition(RestDayTransition* transition, const Value& result) {
  if (!is_inside_tree()) {
    rest_running_ = false;
    return;
  }
  transition->hide();
  transition->queue_free();
  rest_running_ = false;
  Value view = SurvivalViewModel::format_action_result(result);
  view["action_id"] = "";
  view["confirm_text"] = "返回";
  view["badge"] = "次日结算";
  // The transition reports its end while the screen's children are processed:
  // the popup is brought forward once that walk is over.
  call_deferred([this, view] {
    show_result_view(view);
    call_deferred([this] { refresh_after_result(false); });
    if (AudioManagerClass* audio = audio_of(this)) audio->play_ui_popup();
  });
}

// ============================================================================
// Popups and modal pages
// ============================================================================

bool WorldHubScreen::household_event_pending() const {
  if (hub_ == nullptr) return false;
  return !R::section(R::section(*hub_->snapshot_home(), "chapter1_phase"), "pending_event").empty();
}

void WorldHubScreen::request_local_gathering(const std::string& focus) {
  call_deferred([this, focus] { open_local_gathering(focus); });
}

void WorldHubScreen::open_local_gathering(const std::string& focus) {
  if (hub_ == nullptr || modal_open()) return;
  auto made = std::make_unique<LocalGatheringPopup>();
  made->set_name(LocalGatheringPopup::NODE_NAME);
  LocalGatheringPopup* popup = modal_host_->add_child(std::move(made));
  popup->closed.connect(this, [this, popup] { discard(modal_host_, popup); });
  popup->action_requested.connect(this, [this](const Value& command) {
    if (!command.is_object() || command.empty() || hub_ == nullptr) return;
    Value c = command;
    c["feedback_mode"] = "page_custom";
    dispatch_and_show(c, true);
  });
  popup->route_requested.connect(this, [this, popup](const std::string& route, const Value& params) {
    if (route.empty()) return;
    const Value p = params;
    discard(modal_host_, popup);
    navigate_or_apply(route, p);
  });
  track_modal(popup);
  const Value home_view = SurvivalViewModel::build_home_view(*hub_->snapshot_home());
  popup->setup(R::section(home_view, "local_collection_overview"), focus);
}

void WorldHubScreen::open_family_status_popup() {
  if (hub_ == nullptr || modal_open()) return;
  std::unique_ptr<HubFamilyStatusPopupBase> made = WorldHubPopups::make_family_popup();
  made->set_name("HomeFamilyStatusPopup");
  HubFamilyStatusPopupBase* popup = modal_host_->add_child(std::move(made));
  track_modal(popup);
  popup->setup(SurvivalViewModel::build_family_status_view(*hub_->snapshot_home()));
}

void WorldHubScreen::open_village_management_popup(const std::string& mode, const std::string& focus) {
  if (hub_ == nullptr || modal_open()) return;
  std::unique_ptr<HubVillageManagementPopupBase> made = WorldHubPopups::make_village_popup();
  if (!made) {
    show_missing_popup("VillageManagementPopup");
    return;
  }
  made->set_name("VillageManagementPopup");
  const std::string shown_mode = mode == "village_risk" ? "village_risk" : "population_labor";
  made->setup(shown_mode, *hub_->snapshot());
  HubVillageManagementPopupBase* popup = modal_host_->add_child(std::move(made));
  popup->action_requested.connect(this, [this, popup](const Value& command) {
    if (!command.is_object() || command.empty() || hub_ == nullptr) return;
    Value c = command;
    c["feedback_mode"] = "page_custom";
    dispatch_and_show(c, false);
    call_deferred([this, popup] {
      if (modal_child("VillageManagementPopup") == popup && hub_ != nullptr)
        popup->setup("population_labor", *hub_->snapshot());
    });
  });
  popup->navigate_requested.connect(
      this, [this](const std::string& route, const Value& params) { navigate_or_apply(route, params); });
  track_modal(popup);
  if (focus == "recruit_worker")
    call_deferred([this, popup] {
      if (modal_child("VillageManagementPopup") == popup) popup->focus_recruit_worker();
    });
}

void WorldHubScreen::open_household_event_popup() {
  if (hub_ == nullptr || modal_open()) return;
  const Value& home = *hub_->snapshot_home();
  const Value event = R::section(R::section(home, "chapter1_phase"), "pending_event");
  if (event.empty()) return;
  const Value options = HouseholdEventPopup::option_cards(home, SurvivalViewModel::build_home_view(home));
  auto made = std::make_unique<HouseholdEventPopup>();
  HouseholdEventPopup* popup = modal_host_->add_child(std::move(made));
  popup->closed.connect(this, [this, popup] { discard(modal_host_, popup); });
  popup->option_chosen.connect(this, [this, popup](const Value& command) {
    if (!command.is_object() || command.empty() || hub_ == nullptr) return;
    Value c = command;
    c["feedback_mode"] = "page_custom";
    const Value result = hub_->dispatch(c);
    // A refused choice leaves the event open to choose again.
    if (R::flag(result, "success")) discard(modal_host_, popup);
    show_action_result(result, false);
  });
  track_modal(popup);
  popup->setup(event, options);
}

void WorldHubScreen::open_ledger_popup(bool water) {
  if (modal_open()) return;
  const Value empty = Value::object();
  const Value& snapshot = hub_ != nullptr ? *hub_->snapshot_home() : empty;
  const Value view = water ? WorldHubViewModel::build_water_ledger_view(snapshot)
                           : WorldHubViewModel::build_food_ledger_view(snapshot);
  if (view.empty()) return;
  auto made = std::make_unique<ResourceLedgerPopup>();
  made->set_name("ResourceLedgerPopup");
  ResourceLedgerPopup* popup = modal_host_->add_child(std::move(made));
  track_modal(popup);
  popup->setup(view);
}

void WorldHubScreen::open_modal_page(const std::string& route, const Value& params_in) {
  if (hub_ == nullptr) return;
  const char* node = route == "household_ledger" ? "HouseholdLedgerPopup" : "QuestJournalPopup";
  Value params = params_in.is_object() ? params_in : Value::object();
  params[GAME_DATA_CENTER_KEY] = hub_value(hub_);
  if (gfx::Control* open = modal_child(node)) {
    if (auto* routed = dynamic_cast<RoutedScreen*>(open)) routed->setup(params);
    return;
  }
  if (modal_open()) return;
  std::unique_ptr<gfx::Control> page = WorldHubPopups::make_modal_page(route);
  if (!page) {
    // The page is not built as a modal yet: it opens as its own route.
    Value route_params = params_in.is_object() ? params_in : Value::object();
    if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, route_params, true);
    return;
  }
  page->set_name(node);
  auto* modal = dynamic_cast<HubModalPage*>(page.get());
  auto* routed = dynamic_cast<RoutedScreen*>(page.get());
  modal->configure_modal();
  gfx::Control* shown = modal_host_->add_child(std::move(page));
  modal->modal_closed().connect(this, [this, shown] { discard(modal_host_, shown); });
  modal->modal_route_requested().connect(
      this, [this](const std::string& r, const Value& p) { on_modal_route_requested(r, p); });
  routed->set_game_data_center(hub_);
  routed->setup(params);
  track_modal(shown);
}

void WorldHubScreen::on_modal_route_requested(const std::string& route, const Value& params_in) {
  if (route.empty()) return;
  Value params = params_in.is_object() ? params_in : Value::object();
  if (route == "story_cinematic") {
    params["return_route"] = "world_hub";
    params["return_params"] = route_state();
  }
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, true);
}

void WorldHubScreen::show_missing_popup(const std::string& name) {
  // A popup whose area is not built yet: the error card, which a tap puts away.
  auto* holder = modal_host_->make_child<PopupShell>("Missing" + name);
  holder->set_dim_dismisses(true);
  auto* card = holder->make_child<StandardErrorCard>();
  card->set_anchors_preset(gfx::LayoutPreset::Center);
  card->set_custom_minimum_size({760, 320});
  card->set_offset(gfx::Side::Left, -380);
  card->set_offset(gfx::Side::Right, 380);
  card->set_offset(gfx::Side::Top, -160);
  card->set_offset(gfx::Side::Bottom, 160);
  card->set_mouse_filter(gfx::MouseFilter::Ignore);
  card->setup(
      Value{{"title", "暂未开放"}, {"message", "这处还在筹建，稍后再来。"}, {"detail", "轻点任意处返回"}});
  holder->dismissed.connect(this, [this, holder] { discard(modal_host_, holder); });
  track_modal(holder);
}

// ============================================================================
// Modal tracking
// ============================================================================

gfx::Control* WorldHubScreen::modal_child(std::string_view name) const {
  if (modal_host_ == nullptr) return nullptr;
  return dynamic_cast<gfx::Control*>(modal_host_->find_child(name, false));
}

bool WorldHubScreen::modal_open() const {
  return modal_host_ != nullptr && modal_host_->get_child_count() > 0;
}

void WorldHubScreen::track_modal(gfx::Control* popup) {
  popup->set_z_index(Z_MODAL);
  set_underlay_visible(false);
  popup->tree_exiting.connect(
      this, [this] { call_deferred([this] { restore_underlay_if_empty(); }); }, CONNECT_ONE_SHOT);
}

void WorldHubScreen::restore_underlay_if_empty() {
  if (!modal_open()) set_underlay_visible(true);
}

void WorldHubScreen::set_underlay_visible(bool visible) {
  hud_->set_visible(visible);
  crisis_->set_visible(visible);
  context_strip_->set_visible(visible);
  switcher_->set_visible(visible);
  if (auto* chronicle = dynamic_cast<gfx::Control*>(safe_root_->find_child("ChronicleButton", false)))
    chronicle->set_visible(visible);
  for (LayerNodes& n : layer_nodes_) n.hotspots->set_visible(visible);
  place_xinhuo_shortcut();
}

void WorldHubScreen::update_layer_chrome() {
  set_underlay_visible(!modal_open());
  switcher_->set_map_mode(false);
}

}  // namespace tv::ui

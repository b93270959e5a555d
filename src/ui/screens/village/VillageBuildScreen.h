#pragma once
// VillageBuildScreen: the construction page of the route `village_build`. The
// player picks a building on the draggable village map, reads its level,
// effects and costs on the workbench below, chooses a build method, and
// starts an upgrade or accepts a finished one; a refusal explains itself in
// the condition popup, a short material opens its sources, an accepted job
// shows the acceptance popup, and the build guide can be read through.
//
// It owns no game state: its view comes from VillageBuildViewModel over a
// shallow copy of the snapshot with its own `manor_ui` block (the building,
// category and method it shows), and every change is one of seven manor
// commands through dispatch.
//
// Invariants:
//  - Rebuilt only on setup, after its own commands, selections and method
//    changes, when a build feedback ends and when the guide closes.
//  - The method lives only here; a hotspot tap resets it to "normal", a
//    category tab does not.
//  - The primary button is disabled only while a build feedback plays, and a
//    feedback releases it after 3 s at most; leaving the tree ends the wait
//    without the acceptance popup.
//  - At most one modal (condition or acceptance) is open; the material popup
//    and the guide layer are separate.
//  - While the mainline objective names a building of this page, the control
//    that does its next step is the guide's "mainline_action" (the hotspot, the
//    quicker method, the primary button), again after every refresh; with
//    nothing to do here only that registration of the page's is removed. An
//    open popup's button is the guide's confirm or result card; the header back
//    button is its way back.
// Parts by name: SafeAreaMargin/MainVBox/{HeaderBand, ResourceBand, ObjectiveBand,
// CategoryTabs, VillageBuildMapCard, Workbench/.../{WorkerSlots, EffectPreview,
// MethodRow, ActionRow/{GuideButton, PrimaryBuildButton, DetailButton}}};
// over them DetailLayer (BuildingDetailCard, ActionChoiceList, ConstructionQueuePanel),
// ConditionPopup / CompletionPopup, ConstructionMaterialPopup and BuildGuideLayer.

#include <functional>
#include <map>
#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class GridContainer;
class HBoxContainer;
class Label;
class MarginContainer;
class PanelContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceList;
class BuildModalShell;
class BuildingDetailCard;
class ConstructionMaterialPopup;
class ConstructionQueuePanel;
class TopStatusBar;
class VillageBuildMapCard;

class VillageBuildScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/village/VillageBuildScreen";
  static constexpr const char* ROUTE = "village_build";
  static constexpr const char* NO_HUB_WARNING =
      "[VillageBuildScreen] GameDataCenter not injected, view may be empty";
  static constexpr double FEEDBACK_WAIT_LIMIT = 3.0;

  /// Whether the screen may send a command of this type.
  static bool is_manor_command(const std::string& type);
  /// The workbench's primary mode by the page's rule.
  static std::string primary_mode(const Value& workbench);
  /// "木材6 · 劳力4": the wood and labour needs.
  static std::string primary_cost_hint(const Value& costs);
  /// "工期%d日", or "已动土" without days.
  static std::string duration_hint(const Value& before);
  /// The weather icon a weather text picks.
  static std::string weather_asset(const std::string& weather_text);
  /// The route and parameters the condition popup's remedy leads to, from the unmet conditions.
  static Value condition_navigation(const Value& unmet_conditions);
  /// What the mainline objective needs pressed next on a view: {kind, id} with kind "hotspot"
  /// (select the building `id`), "method" (choose method `id`), "primary" or "none".
  static Value guide_step(const Value& view, const std::string& selected_method_id);

  VillageBuildScreen();
  ~VillageBuildScreen() override;

  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  gfx::Control* get_atmosphere_target() override;
  void on_route_activated() override;
  void on_route_deactivated() override;

  const Value& view_data() const { return view_; }
  const std::string& selected_building_id() const { return selected_id_; }
  const std::string& selected_method_id() const { return method_id_; }
  bool feedback_busy() const { return feedback_busy_; }
  VillageBuildMapCard* map_card() const { return map_; }
  gfx::Button* primary_button() const { return primary_; }
  ConstructionMaterialPopup* material_popup() const { return material_popup_; }
  gfx::Control* open_modal() const;
  gfx::Button* back_button() const { return back_; }

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _process(double delta) override;
  bool is_animating() const override { return feedback_busy_ || !centre_pending_.empty(); }
  void _resized() override;

 private:
  void build();
  void refresh();
  void apply_view();
  void render_resources(const Value& chips);
  void render_workbench();
  void render_slots(const Value& slots);
  void render_effect_preview(const Value& selected);
  void render_methods(const Value& workbench);
  void update_primary_button(const Value& workbench);
  void render_tabs(const Value& tabs);
  void apply_layout();

  Value dispatch_manor(const Value& command);
  void on_building_selected(const std::string& id);
  void on_worker_slot(const std::string& building_id);
  void on_method(const std::string& id);
  void on_category(const std::string& id);
  void on_action(const Value& action);
  void on_primary();
  void play_feedback(const std::string& building_id, const std::string& kind, const Value& context,
                     std::function<void()> after);
  void end_feedback(bool run_after);
  void navigate(const std::string& route, const Value& params);
  void go_back();

  // popups and guide
  BuildModalShell* show_modal(const std::string& title, const std::string& kind, float max_width,
                              float min_height, float max_height);
  void close_modal();
  void show_condition_popup(const Value& workbench, const Value& result = Value::object());
  void show_completion_popup(const Value& before, const Value& result);
  void show_missing_material_popup(const Value& costs, const Value& focused = Value::object());
  void close_material_popup();
  void show_build_guide();
  void show_guide_page();
  void close_build_guide();
  void show_detail_layer(bool shown);
  void point_guide();
  void register_card(const char* target_id, gfx::Control* button);

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  std::string selected_id_ = "house";
  std::string category_ = "house";
  std::string method_id_ = "normal";
  std::string focus_id_;
  bool built_ = false;
  bool compact_ = false;

  bool feedback_busy_ = false;
  bool feedback_done_ = false;
  double feedback_elapsed_ = 0;
  std::function<void()> feedback_after_;

  Value guide_pages_ = Value::array();
  int guide_index_ = 0;

  gfx::MarginContainer* safe_ = nullptr;
  gfx::VBoxContainer* main_ = nullptr;
  gfx::PanelContainer* header_band_ = nullptr;
  gfx::Button* back_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* subtitle_ = nullptr;
  gfx::Control* weather_block_ = nullptr;
  gfx::Control* weather_icon_holder_ = nullptr;
  gfx::Label* day_ = nullptr;
  gfx::Label* weather_ = nullptr;
  gfx::PanelContainer* resource_band_ = nullptr;
  gfx::GridContainer* resources_ = nullptr;
  gfx::PanelContainer* objective_band_ = nullptr;
  gfx::Label* objective_title_ = nullptr;
  gfx::Label* objective_status_ = nullptr;
  gfx::HBoxContainer* tabs_ = nullptr;
  VillageBuildMapCard* map_ = nullptr;
  gfx::PanelContainer* workbench_ = nullptr;
  gfx::Label* bench_title_ = nullptr;
  gfx::Label* bench_counter_ = nullptr;
  gfx::HBoxContainer* steps_ = nullptr;
  gfx::HBoxContainer* slots_ = nullptr;
  gfx::HBoxContainer* preview_ = nullptr;
  gfx::HBoxContainer* methods_ = nullptr;
  gfx::HBoxContainer* action_row_ = nullptr;
  gfx::Button* second_back_ = nullptr;
  gfx::Button* primary_ = nullptr;
  gfx::Button* guide_button_ = nullptr;
  gfx::Button* detail_button_ = nullptr;

  TopStatusBar* status_bar_ = nullptr;
  BuildModalShell* detail_layer_ = nullptr;
  BuildingDetailCard* detail_card_ = nullptr;
  ActionChoiceList* action_list_ = nullptr;
  ConstructionQueuePanel* queue_panel_ = nullptr;
  gfx::Control* tech_path_ = nullptr;

  BuildModalShell* modal_ = nullptr;
  ConstructionMaterialPopup* material_popup_ = nullptr;
  gfx::Control* guide_layer_ = nullptr;

  // What this page has entered in the guide's registry, to take out only its own.
  gfx::Control* guide_pick_ = nullptr;
  std::map<std::string, gfx::Button*> method_buttons_;  // this refresh's, by method id
  std::string centre_pending_;                          // the objective's hotspot, to bring into view
  gfx::Control* card_button_ = nullptr;
  const char* card_target_ = nullptr;
};

}  // namespace tv::ui

#pragma once
// FarmScreen: the route `farm_field` — the back-hill fields of the active
// holding as a painted scene of plots, the selected plot's detail card, the
// labour entry and the suihua bottle, the tool bar and two folding log rows.
// A touch selects a plot; the tool bar, the seed dialog, the detail card's
// harvest button and the bottle send farm commands through the hub, and the
// screen answers each with a result card of what changed.
//
// Invariants:
//  - It reads only the light farm snapshot and writes nothing itself: every
//    change is a dispatched farm command, previewed first (a refusal is
//    explained and nothing is sent), except selections.
//  - One plot takes one tool command per 250 ms; only a success starts that
//    wait. A plot busy with anything but a close look ignores tools; a close
//    look is cut short for the tool.
//  - After a command the worked plot keeps its old look while its feedback
//    plays and ends on the new state.
//  - Without a hub every handler does nothing.
// Parts by name: MainVBox (TopStatusBar, RowsScroll/Rows: FarmViewport/FarmSceneCanvas,
// FarmPlotDetailCard, LaborEntry, SuihuaBottleBar, FarmToolBar, TaskLogRow,
// HarvestLogRow), FarmResultPopup, SeedSelectionDialog; toasts through the app's GlobalToastLayer.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/feedback/BlockedFeedbackHelper.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/view_models/farm/FarmViewModel.h"

namespace tv::gfx {
class Button;
class Label;
class PanelContainer;
class ScrollContainer;
}  // namespace tv::gfx

namespace tv::ui {

class AdRewardEntryButton;
class GlobalToastLayer;
class FarmCollapsibleLogRow;
class FarmPlotDetailCard;
class FarmResultPopup;
class FarmSceneCanvas;
class FarmToolBar;
class RewardedAdConfirmDialog;
class SeedSelectionDialog;
class SuihuaBottleBar;
class TopStatusBar;

class FarmScreen : public gfx::Control, public RoutedScreen, public BlockedFallbackHost {
 public:
  /// Narrower than this, the page closes its rows up for a small phone.
  static constexpr float NARROW_PAGE = 900;
  static constexpr const char* LAYOUT_PATH = "ui/screens/farm/FarmScreen";
  static constexpr int64_t PLOT_ACTION_DEBOUNCE_MSEC = 250;
  static constexpr const char* LABOR_PLACEMENT = "farm_labor_daily";
  static constexpr const char* HARVEST_ART = FarmViewModel::HARVEST_ART;
  static constexpr const char* DEW_ART = "res://assets/images/transparent/15_farmpack/07_fx/dew_drop.png";

  /// The toast after a labour round: "帮工驻场一旬：…，此后每天清晨替你巡田".
  static std::string labor_toast(const Value& result);

  FarmScreen();
  ~FarmScreen() override;

  // --- RoutedScreen -----------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  gfx::Control* get_atmosphere_target() override;
  Signal<const std::string&>* reward_request_signal(RewardFamily family) override;
  Signal<const std::string&>* ad_entry_exposed_signal() override { return &ad_entry_exposed; }
  void on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) override;

  // --- what the widgets ask for -------------------------------------------------------
  void on_plot_clicked(int plot_id);
  void on_tool_clicked(std::string tool_id);
  void on_seed_selected(std::string crop_id);
  void on_harvest_requested(int plot_id);
  void on_accelerate_requested(const Value& request);
  void on_labor_pressed();

  const Value& view() const { return view_; }
  FarmSceneCanvas* canvas() const { return canvas_; }
  FarmToolBar* tool_bar() const { return tools_; }
  FarmResultPopup* result_popup() const { return popup_; }
  SeedSelectionDialog* seed_dialog() const { return seeds_; }
  AdRewardEntryButton* labor_entry() const { return labor_; }

  Signal<const std::string&> rewarded_xinhuo_requested;
  Signal<const std::string&> rewarded_farm_labor_requested;
  Signal<const std::string&> ad_entry_exposed;

 protected:
  void _exit_tree() override;
  void _show_blocked_fallback(const std::string& text) override;

 private:
  void on_rewarded_xinhuo_completed(const Value& result);
  void on_rewarded_xinhuo_failed(const Value& result);
  void on_rewarded_xinhuo_closed();
  void on_rewarded_labor_completed(const Value& result);
  void on_rewarded_labor_failed(const Value& result);
  void on_rewarded_labor_closed();
  Value snapshot() const;
  void apply_focus();
  void refresh();
  void apply_view(const Value& view, int deferred_plot_id, bool selection_only);
  void point_guide_at_objective(const Value& view, const Value& selected_plot);
  void apply_labor(const Value& labor);
  int selected_plot(const Value& snapshot) const;
  bool ready_for_action(int plot_id);
  void run_command(int plot_id, const Value& request, const std::string& feedback_id,
                   const std::string& default_title);
  bool previewed(const Value& command, const std::string& default_title);
  void show_result(const Value& result, const Value& rows = Value::array());
  void show_failure(const std::string& title, const std::string& body);
  void show_toast(const std::string& text);
  GlobalToastLayer* own_toasts_ = nullptr;  // only where the app has no layer (a bare test tree)
  Value plot_entry(const Value& view, int plot_id) const;

  GameDataCenter* hub_ = nullptr;
  std::string focus_id_, focus_action_id_, holding_id_;
  Node* guided_ = nullptr;  // what this page entered as the objective's action
  Value view_ = Value::object();
  Value cached_actions_ = Value::array();
  std::map<int, uint64_t> ticks_;
  TopStatusBar* header_ = nullptr;
  gfx::PanelContainer* viewport_ = nullptr;
  gfx::ScrollContainer* rows_scroll_ = nullptr;
  FarmSceneCanvas* canvas_ = nullptr;
  FarmPlotDetailCard* detail_ = nullptr;
  AdRewardEntryButton* labor_ = nullptr;
  SuihuaBottleBar* bottle_ = nullptr;
  FarmToolBar* tools_ = nullptr;
  FarmCollapsibleLogRow* task_log_ = nullptr;
  FarmCollapsibleLogRow* harvest_log_ = nullptr;
  FarmResultPopup* popup_ = nullptr;
  RewardedAdConfirmDialog* labor_confirm_ = nullptr;
  SeedSelectionDialog* seeds_ = nullptr;
};

}  // namespace tv::ui

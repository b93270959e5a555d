#pragma once
// StorageScreen: the page of the route `inventory`, the household store: the
// header, a summary card (load, today's use, the main grain, the risk and a
// spoilage line), seven category tabs over the item cards, the drying queue
// and a row of up to four bottom actions. Taps dispatch storage commands, lead
// to other routes, or open the page's own dialogs (the two drying confirms,
// the finished-batch popup, the fireseed library and its first-unlock
// cinematic).
//
// Invariants:
//  - Reads only the view StorageViewModel builds from the hub's storage
//    snapshot; changes the game only through GameDataCenter::dispatch.
//  - Refreshes on entering the tree, on setup, after each command it sends
//    and after a rewarded outcome; never twice in one frame from setup.
//  - Cards, queue items and bottom buttons are reused by position: made when
//    a list grows, set up again, hidden (never destroyed) when it shrinks.
//  - Command types beginning "ui." are the page's own and never dispatched.
//  - Every message of its own is a toast titled "仓储提示".
// Parts by name: PageBg, Column, TopStatusBar, Scroll, Content, HeroPreview,
// TitleLogo, SummaryCard, WarehouseIcon, SummaryCapacity, CapacityProgress,
// LabelConsumption, LabelMainGrain, LabelStatus, LabelSpoilage, Tabs, TabAll,
// TabFood, TabMaterial, TabMilitary, TabHerb, TabContract, TabXinhuo,
// ItemListVBox, QueueSection, QueueHeader, QueueList, BottomActionRow,
// ConfirmPopup, HarvestPopup, XinhuoLibraryPopup, XinhuoCinematicOverlay.

#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/feedback/BlockedFeedbackHelper.h"
#include "ui/guide/IHoldsSystemIntro.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class GridContainer;
class HBoxContainer;
class Label;
class ProgressBar;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceButton;
class GlobalToastLayer;
class ParchmentTabButton;
class StorageDialog;
class StorageItemCard;
class StorageQueueItem;
class TopStatusBar;
class XinhuoCinematicOverlay;
class XinhuoLibraryPopup;

class StorageScreen : public gfx::Control,
                      public RoutedScreen,
                      public BlockedFallbackHost,
                      public IHoldsSystemIntro {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/storage/StorageScreen";
  static constexpr const char* NO_HUB_WARNING =
      "[StorageScreen] GameDataCenter not injected, view may be empty";

  StorageScreen();
  ~StorageScreen() override;

  // --- RoutedScreen ---------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { use_hub(hub); }
  /// The first-unlock cinematic, and the fireseed library it opens, come before the store's intro.
  bool holds_system_intro() const override;
  Signal<const std::string&>* reward_request_signal(RewardFamily family) override;
  Signal<const std::string&>* ad_entry_exposed_signal() override { return &ad_entry_exposed; }
  void on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) override;
  void _show_blocked_fallback(const std::string& text) override;

  void select_category(const std::string& category);
  const std::string& current_category() const { return category_; }
  const Value& view() const { return view_; }
  void refresh();

  void on_rewarded_xinhuo_completed(const Value& result);
  void on_rewarded_xinhuo_failed(const Value& result);
  void on_rewarded_xinhuo_closed();

  Signal<const std::string&> rewarded_xinhuo_requested;
  Signal<const std::string&> ad_entry_exposed;

 protected:
  void _enter_tree() override;
  void _process(double delta) override;

 private:
  // Under this page width the tabs and actions wrap onto a second row.
  static constexpr float NARROW_WIDTH = 900.f;
  static constexpr int BOTTOM_COLUMNS = 4;
  /// The app's milestone drawer when it is showing one (the announcement waits for it).
  bool milestone_drawer_showing() const;
  void build();
  void use_hub(GameDataCenter* hub);
  void apply_view();
  void render_items();
  void render_queue();
  void render_bottom_actions();
  void fit_to_page();
  void render_tabs();
  void handle_action(const Value& action);
  void dispatch_and_toast(const Value& command, const char* fallback);
  void open_rack_confirm(const Value& action);
  void open_processing_confirm(const Value& action);
  void on_confirm_choice(const Value& action);
  void check_finished_batches(const Value& snapshot);
  void check_first_unlock();
  void ensure_overlays();
  void open_library();
  void on_library_command(const Value& command, bool claim);
  void refresh_library();
  void lead_to(const std::string& route, const Value& params);
  void toast(const std::string& body, const std::string& title = "仓储提示",
             const std::string& severity = "info");
  void show_xinhuo_toast();
  void show_xinhuo_toast_of(const Value& entry);
  GlobalToastLayer* toast_layer();

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  std::string focus_id_;
  std::string category_ = "全部";
  uint64_t last_refresh_frame_ = uint64_t(-1);
  Value last_seen_queue_ = Value::array();
  std::string last_toast_id_;
  bool unlock_waits_for_drawer_ = false;
  Value held_toast_ = Value::object();  // the xinhuo news that waits for the announcement to end  // the
                                        // announcement waits for a milestone drawer to go
  bool entered_once_ = false;

  TopStatusBar* top_ = nullptr;
  gfx::Label* capacity_ = nullptr;
  gfx::ProgressBar* capacity_bar_ = nullptr;
  gfx::Label* consumption_ = nullptr;
  gfx::Label* main_grain_ = nullptr;
  gfx::Label* status_ = nullptr;
  gfx::Label* spoilage_ = nullptr;
  std::vector<ParchmentTabButton*> tabs_;
  gfx::VBoxContainer* items_ = nullptr;
  std::vector<StorageItemCard*> cards_;
  gfx::Control* queue_section_ = nullptr;
  gfx::HBoxContainer* queue_list_ = nullptr;
  std::vector<StorageQueueItem*> queue_items_;
  gfx::GridContainer* bottom_row_ = nullptr;
  gfx::GridContainer* tabs_grid_ = nullptr;
  gfx::Control* house_ = nullptr;
  gfx::Control* capacity_column_ = nullptr;
  bool narrow_ = false;
  std::vector<ActionChoiceButton*> bottom_buttons_;
  StorageDialog* confirm_ = nullptr;
  StorageDialog* harvest_ = nullptr;
  XinhuoLibraryPopup* library_ = nullptr;
  XinhuoCinematicOverlay* cinematic_ = nullptr;
  GlobalToastLayer* own_toasts_ = nullptr;
};

}  // namespace tv::ui

#pragma once
// HouseholdLedgerScreen: the household ledger "家业账簿", one book of three
// tabs: land (holdings, their managers and the purchase of a further field),
// industry (the ventures, an unlocked one opens its detail page) and rights
// (the deeds and shares held and their daily returns).
//
// It runs on its route `household_ledger` (over a dimmed backdrop, navigating
// with history and closing by going back) or as the world hub's modal page
// after configure_modal (no backdrop; it asks its host through
// route_requested and closed and never calls the router).
//
// Invariants:
//  - It owns no game state: every refresh builds HouseholdLedgerViewModel's
//    view from a fresh snapshot; a refresh follows each setup, tab switch and
//    successful farm command, never a refused one.
//  - A farm command goes out only after its preview passed; a refusal goes to
//    the blocked feedback and leaves the ledger as it was.
//  - With the manager popup open a close closes only the popup.
//  - No text of the panel or the popup falls below the readable minimum; the
//    scale never falls below MIN_SCALE.
// Parts by name: PageBackdrop (route only), Veil, LedgerPanel/Column/{Header/{
// TitleLabel, CloseButton}, Tabs/Tab_<id>, ContentScroll/ContentList}; rows
// LandRow_<id> (OpenArea, ManagerButton), IndustryRow_<id> (OpenArea),
// RightsRow_<id>; UnlockNewHolding/PurchaseHoldingButton; over them
// HoldingManagerPopup (ManagerCandidates, ClearHoldingManager); toasts through the app's GlobalToastLayer.

#include <optional>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/world_hub/HubPopupContracts.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class Label;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class GlobalToastLayer;

class HouseholdLedgerScreen : public gfx::Control, public RoutedScreen, public HubModalPage {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/ledger/HouseholdLedgerScreen";
  static constexpr const char* ROUTE = "household_ledger";
  static constexpr const char* CLOSE_ROUTE = "village_overview";
  static constexpr float BASE_WIDTH = 930.f;
  static constexpr float MAX_WIDTH = 941.f;
  static constexpr float BASE_HEIGHT = 1550.f;
  static constexpr float MIN_SCALE = 0.52f;

  HouseholdLedgerScreen();
  ~HouseholdLedgerScreen() override;

  // --- HubModalPage ------------------------------------------------------------
  void configure_modal() override;
  Signal<>& modal_closed() override { return closed; }
  Signal<const std::string&, const Value&>& modal_route_requested() override { return route_requested; }

  // --- RoutedScreen --------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  std::optional<Value> get_route_state_params() const override;

  /// The panel's width for a viewport size (a side of 1 or less counts as 1080 x 1920), never
  /// wider than the page it is shown in (`page_width`, when above 1: the router's safe area).
  static float width_for(gfx::Vec2 viewport, float page_width = 0);
  /// The layout scale for that width, never below MIN_SCALE.
  static float scale_for(gfx::Vec2 viewport, float page_width = 0);

  const std::string& active_tab() const { return active_tab_; }
  bool is_modal_presentation() const { return modal_; }
  float ui_scale() const { return ui_scale_; }
  const Value& view_data() const { return view_; }
  gfx::Control* manager_popup() const { return manager_popup_; }
  gfx::Control* ledger_panel() const;

  /// Emitted in modal presentation only.
  Signal<> closed;
  Signal<const std::string&, const Value&> route_requested;

 protected:
  void _enter_tree() override;
  void _resized() override;

 private:
  void build_shell();
  void refresh();
  void restyle_tabs();
  void rebuild_content();
  /// Sizes the panel; with `allow_rescale`, a changed scale builds the parts again.
  void apply_layout(bool allow_rescale);
  int fs(int base) const;
  float px(float base) const;
  /// The width of the page the ledger is shown in, 0 while it has none.
  float page_width() const;

  void add_summary(gfx::VBoxContainer* list, const Value& tab);
  void add_land_row(gfx::VBoxContainer* list, const Value& row);
  void add_purchase_entry(gfx::VBoxContainer* list, const Value& tab);
  void add_industry_row(gfx::VBoxContainer* list, const Value& row);
  void add_rights_row(gfx::VBoxContainer* list, const Value& row);
  void add_benefits(gfx::VBoxContainer* list, const Value& benefits);

  void on_tab_pressed(const std::string& tab);
  void on_entry_pressed(const Value& row);
  void on_purchase_holding_pressed();
  void open_manager_popup(const Value& row);
  void close_manager_popup(bool with_sound);
  void on_manager_selected(const std::string& holding_id, const std::string& member_id);
  void on_close_pressed();
  void show_ledger_toast(const std::string& text);
  GlobalToastLayer* own_toasts_ = nullptr;  // only where the app has no layer (a bare test tree)
  void blocked(const Value& command, const std::string& title, const std::string& reason,
               const Value& result);
  void play(const char* key);

  GameDataCenter* hub_ = nullptr;
  Value params_ = Value::object();
  Value view_ = Value::object();
  std::string active_tab_ = "land";
  float ui_scale_ = 1.f;
  bool modal_ = false;
  bool built_ = false;
  bool layout_queued_ = false;

  gfx::PanelContainer* panel_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Button* close_ = nullptr;
  std::vector<gfx::Button*> tabs_;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* content_ = nullptr;
  gfx::Control* manager_popup_ = nullptr;
};

}  // namespace tv::ui

#pragma once
// MarketV3Screen: the one page class of the five market routes: the square
// ("market", page "overview") with its four shop fronts, the grain market,
// the general store, the broker's orders and the pawn shop. The route's page
// id picks the page.
//
// It reads the game only through snapshots that MarketHubViewModel turns into
// a view, and changes it only through the confirmation road: a button asks
// for confirmation, the preview decides whether the card opens (with a
// quantity slider for the four quantity commands), the confirm button
// dispatches once, and a short token-and-stamp animation reveals the result
// in the page's own toast and refreshes the page. Marking the contract
// history seen is the one command sent without the card.
//
// Invariants:
//  - One transaction at a time: while `action_busy()` every confirmation
//    request, and every press of a shop front, is ignored; a confirmed
//    command is dispatched exactly once and its result revealed once.
//  - The content host is rebuilt whole from the view held; only a refresh
//    takes a new snapshot (setup, a revealed transaction, the history marked
//    seen). The popup, the confirmation card and the animation layer are
//    built once and stay above the content.
//  - A focus id is applied once per page instance; the overview forwards it
//    to the page that holds it and then forgets it, so re-entering the
//    cached overview without a focus does not bounce the player again.
//  - Without a hub the page shows "集市账册正在装订" and every request does
//    nothing. Missing art leaves a drawn stand-in, never an empty box.
//  - After every rebuild the guide's mainline action is the control that
//    does the view's first `mainline_actions` card (or the tab or card that
//    shows it); with none, only this page's own registration is taken back.
//
// Sections of the source: building helpers · construction and the route ·
// refresh, focus and rebuild · frame (top bar, hero) · overview · grain
// market · general store · orders · pawn shop · confirmation and transaction ·
// info popups.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class HSlider;
class Label;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PopupShell;

class ForecastCurveChart;
class MarketSlider;

class MarketV3Screen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* OVERVIEW_PATH = "ui/screens/market/MarketOverviewScreen";
  static constexpr const char* GRAIN_MARKET_PATH = "ui/screens/market/GrainMarketScreen";
  static constexpr const char* GENERAL_STORE_PATH = "ui/screens/market/GeneralStoreScreen";
  static constexpr const char* TRADE_ORDERS_PATH = "ui/screens/market/TradeOrdersScreen";
  static constexpr const char* PAWN_SHOP_PATH = "ui/screens/market/PawnShopScreen";

  static constexpr double STORE_CARD_LONG_PRESS_SECONDS = 0.38;
  static constexpr float STORE_WIDE_BREAKPOINT = 900;
  static constexpr float STORE_THREE_COLUMN_BREAKPOINT = 1080;
  static constexpr double ENTRY_PRESS_SECONDS = 0.28;
  static constexpr double REVEAL_SECONDS = 0.48;
  static constexpr double TRANSACTION_SECONDS = 1.0;

  static constexpr const char* UNAVAILABLE_TEXT = "集市账册正在装订";
  static constexpr const char* CONFIRM_TEXT = "确认落账";
  static constexpr const char* CANCEL_TEXT = "再想想";

  explicit MarketV3Screen(std::string page_id = "overview");
  ~MarketV3Screen() override;

  // --- RoutedScreen ----------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override;
  std::optional<Value> get_route_state_params() const override;
  bool handle_system_back() override;

  // --- what tests and the popups read ------------------------------------------------
  const std::string& page_id() const { return page_id_; }
  const Value& view() const { return view_; }
  const std::string& focus_id() const { return focus_id_; }
  bool action_busy() const { return action_busy_; }
  bool confirmation_open() const;
  bool info_popup_open() const;
  const std::string& active_store_category() const { return active_store_category_; }
  const std::string& active_order_tab() const { return active_order_tab_; }
  const std::string& active_pawn_tab() const { return active_pawn_tab_; }
  const std::string& selected_store_item_id() const { return selected_store_item_id_; }
  const Value& pending_command() const { return pending_command_; }
  MarketSlider* confirmation_slider() const { return modal_slider_; }
  gfx::ScrollContainer* store_grid() const;

  /// Opens a feature of the grain market ("contracts", "market_news", "transaction_history", "xinhuo").
  void activate_feature(const std::string& feature_id);
  /// Asks to confirm `command` (the card opens when the preview allows it).
  void request_confirmation(const Value& command, const std::string& fallback_title);
  /// The title of a page in the compact top bar.
  static std::string short_title(const std::string& page_id);
  /// The hero band height of a page for a viewport width.
  static float hero_height(const std::string& page_id, float viewport_width);

 protected:
  void _ready() override;

 private:
  // refresh and rebuild
  void refresh_view();
  void rebuild_page();
  void build_content();
  void apply_focus_selection();
  void redirect_focus();
  void after_focus_applied();
  gfx::Control* new_content_host();
  void defer(std::function<void()> call);
  float viewport_width() const;
  bool compact() const { return viewport_width() < 900; }

  // the guide: the control that answers the current objective holds the mainline action
  static std::string command_key(const Value& command);
  void note_guide_candidate(const Value& command, gfx::Control* control);
  gfx::Control* way_to_objective(const Value& command) const;
  void point_guide_at_objective();

  // navigation
  void navigate(const std::string& route, const Value& params = Value::object(), bool save_history = true);
  void back_to_market();
  void return_home();

  // frame
  gfx::Control* build_top_bar(gfx::Control* parent, bool overlay);
  gfx::Control* build_hero(gfx::Control* parent, float height);
  gfx::VBoxContainer* build_sub_page_frame(gfx::Control* host);

  // pages
  void build_overview(gfx::Control* host);
  void press_entry(gfx::Button* button, const std::string& route);
  void build_grain_market(gfx::VBoxContainer* body, gfx::Control* hero);
  void build_general_store(gfx::VBoxContainer* column);
  void build_store_panel(gfx::VBoxContainer* panel, const Value& item, bool selling);
  void build_trade_orders(gfx::VBoxContainer* body);
  void build_pawn_shop(gfx::VBoxContainer* body);
  gfx::Control* order_card(gfx::Control* parent, const Value& order);
  Value store_items(const std::string& category) const;
  std::string richest_store_category() const;
  void select_store_item(const std::string& id);
  void schedule_store_scroll_restore();

  // buttons of the confirmation road
  gfx::Button* command_look_button(gfx::Control* parent, const std::string& title, bool enabled,
                                   const std::string& node_name, const std::string& disabled_reason);
  gfx::Button* command_button(gfx::Control* parent, const std::string& title, const Value& command,
                              bool enabled, const std::string& node_name,
                              const std::string& disabled_reason = "");
  gfx::Control* action_button(gfx::Control* parent, const Value& action);
  gfx::Button* grain_action_button(gfx::Control* parent, const Value& action, bool is_buy);

  // confirmation and transaction
  void build_modal_layer();
  void build_animation_layer();
  void configure_modal_quantity(const Value& preview);
  void refresh_modal(const Value& preview);
  void close_confirmation();
  void confirm_pending_command();
  void play_transaction_animation(const Value& command);
  void reveal_transaction();
  void finish_transaction();
  void show_result(const std::string& title, const std::string& body, bool success);
  Value preview_of(const Value& command) const;

  // info popups
  void build_info_popup_layer();
  bool open_info_popup(const std::string& title);
  void close_info_popup();
  void show_contracts_popup();
  void show_news_popup();
  void show_forecast_popup();
  void show_transaction_history_popup();
  void select_forecast_series(const std::string& series);

  std::string page_id_;
  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  std::string focus_id_;
  bool focus_applied_ = false;
  bool refresh_applied_focus_ = false;
  std::string active_store_category_ = "food";
  bool store_category_initialized_ = false;
  std::string active_order_tab_ = "available";
  std::string active_pawn_tab_ = "available";
  std::string selected_grain_id_;
  std::string selected_store_item_id_;
  std::string selected_pawn_item_id_;
  float preserved_scroll_ = -1;
  std::string preserved_category_;
  int rebuild_generation_ = 0;
  bool action_busy_ = false;
  // The enabled command controls of the current build, by command, in build order.
  std::vector<std::pair<std::string, gfx::Control*>> guide_candidates_;
  gfx::Control* guide_pointed_ = nullptr;
  std::weak_ptr<void> guide_pointed_life_;
  // The store panel's command: the quantity slider rewrites the very command its button asks to confirm.
  Value store_command_ = Value::object();

  // confirmation road
  Value pending_command_ = Value::object();
  bool command_dispatched_ = false;
  Value committed_result_ = Value::object();
  bool transaction_revealed_ = false;
  bool info_visible_before_modal_ = false;

  gfx::Control* content_host_ = nullptr;
  PopupShell* modal_layer_ = nullptr;
  gfx::Label* modal_title_ = nullptr;
  gfx::Label* modal_body_ = nullptr;
  gfx::Control* modal_quantity_box_ = nullptr;
  gfx::Label* modal_quantity_label_ = nullptr;
  MarketSlider* modal_slider_ = nullptr;
  gfx::Label* modal_total_label_ = nullptr;
  gfx::Button* modal_confirm_ = nullptr;
  gfx::Control* anim_layer_ = nullptr;
  gfx::PanelContainer* toast_ = nullptr;
  gfx::Label* toast_title_ = nullptr;
  gfx::Label* toast_body_ = nullptr;
  gfx::Tween::Ref toast_tween_;
  gfx::Tween::Ref transaction_tween_;
  gfx::Tween::Ref entry_tween_;
  PopupShell* info_layer_ = nullptr;
  gfx::Label* info_title_ = nullptr;
  gfx::ScrollContainer* info_scroll_ = nullptr;
  gfx::VBoxContainer* info_content_ = nullptr;
  gfx::Tween::Ref info_tween_;
  ForecastCurveChart* forecast_chart_ = nullptr;
  gfx::Label* forecast_price_ = nullptr;
  gfx::Button* forecast_buttons_[2] = {nullptr, nullptr};
  Value forecast_view_ = Value::object();
};

}  // namespace tv::ui

#pragma once
// MarketPageFrame: what the five market pages share (the square, the grain
// market, the general store, the broker's orders, the pawn shop): the top bar
// with its resource row, the hero band, the way back and home, the guide's
// pointer, the buttons of the confirmation road, the confirmation card with
// its quantity slider, the transaction stamp and toast, and the information
// popup's shell. Each page is a class of its own that builds its content into
// the frame's content host and answers the frame's hooks.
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
//  - A focus id is applied once per page instance.
//  - Without a hub the page shows "集市账册正在装订" and every request does
//    nothing. Missing art leaves a drawn stand-in, never an empty box.
//  - After every rebuild the guide's mainline action is the control that
//    does the view's first `mainline_actions` card (or the tab or card that
//    shows it); with none, only this page's own registration is taken back.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
class Label;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PopupShell;
class MarketSlider;

class MarketPageFrame : public gfx::Control, public RoutedScreen {
 public:
  static constexpr double ENTRY_PRESS_SECONDS = 0.28;
  static constexpr double REVEAL_SECONDS = 0.48;
  static constexpr double TRANSACTION_SECONDS = 1.0;

  static constexpr const char* UNAVAILABLE_TEXT = "集市账册正在装订";
  static constexpr const char* CONFIRM_TEXT = "确认落账";
  static constexpr const char* CANCEL_TEXT = "再想想";

  ~MarketPageFrame() override;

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
  const Value& pending_command() const { return pending_command_; }
  MarketSlider* confirmation_slider() const { return modal_slider_; }

  /// Asks to confirm `command` (the card opens when the preview allows it).
  void request_confirmation(const Value& command, const std::string& fallback_title);
  /// The title of a page in the compact top bar.
  static std::string short_title(const std::string& page_id);
  /// The hero band height of a page for a viewport width.
  static float hero_height(const std::string& page_id, float viewport_width);

 protected:
  MarketPageFrame(std::string node_name, std::string page_id);

  void _ready() override;

  // --- the page's hooks ---------------------------------------------------------------
  /// Builds the page into the (new, empty) content host.
  virtual void build_page(gfx::Control* host) = 0;
  /// Takes an `active_tab` of the route when the page has such a tab.
  virtual void accept_tab(const std::string& /*tab*/) {}
  /// Adds the page's own part of its history entry.
  virtual void add_route_state(Value& /*params*/) const {}
  /// Applies a new focus id to the page's selection, once.
  virtual void apply_focus_selection() {}
  /// At the end of the frame that applied a focus.
  virtual void after_focus_applied() {}
  /// After each new view, before the rebuild.
  virtual void after_view_refreshed() {}
  /// After a setup that brought a game.
  virtual void after_setup() {}
  /// The back key with nothing open: true when taken.
  virtual bool handle_page_back();
  /// The control that shows the way to an objective whose own control is not on the page yet.
  virtual gfx::Control* way_to_objective(const Value& /*command*/) const { return nullptr; }

  // --- refresh and rebuild ----------------------------------------------------------
  void refresh_view();
  void rebuild_page();
  void defer(std::function<void()> call);
  float viewport_width() const;
  float viewport_height() const;
  bool compact() const { return viewport_width() < 900; }
  gfx::Control* content_host() const { return content_host_; }
  GameDataCenter* hub() const { return hub_; }
  /// The focus was handed on: the page forgets it.
  void forget_focus();
  int rebuild_generation() const { return rebuild_generation_; }

  // --- the guide ------------------------------------------------------------------------
  void note_guide_candidate(const Value& command, gfx::Control* control);

  // --- navigation -------------------------------------------------------------------------
  void navigate(const std::string& route, const Value& params = Value::object(), bool save_history = true);
  void back_to_market();
  void return_home();

  // --- frame ------------------------------------------------------------------------------
  gfx::Control* build_top_bar(gfx::Control* parent, bool overlay);
  gfx::Control* build_hero(gfx::Control* parent, float height);
  gfx::VBoxContainer* build_sub_page_frame(gfx::Control* host);
  /// A sub-page: the frame, and its scrolling body under a hero `hero_band` high (the page's own height
  /// when negative); returns the sections' column, and the hero in `hero` when asked.
  gfx::VBoxContainer* build_sub_page(gfx::Control* host, float hero_band = -1, gfx::Control** hero = nullptr);
  /// Whether the view's list `key` holds a row of this id.
  bool view_lists(const char* key, const std::string& id) const;

  // --- buttons of the confirmation road ---------------------------------------------
  gfx::Button* command_look_button(gfx::Control* parent, const std::string& title, bool enabled,
                                   const std::string& node_name, const std::string& disabled_reason);
  gfx::Button* command_button(gfx::Control* parent, const std::string& title, const Value& command,
                              bool enabled, const std::string& node_name,
                              const std::string& disabled_reason = "");
  gfx::Control* action_button(gfx::Control* parent, const Value& action);
  /// The room beside a button's words: thinner on a narrow phone, so a row of three keeps to the screen.
  float button_room() const;
  /// The tab row of the orders and the pawn shop: one tab per known id of `tabs`, in their order;
  /// `press` gets the tab id.
  void build_tab_row(gfx::Control* parent, const Value& tabs, const std::string& active_id,
                     std::initializer_list<std::string_view> ids,
                     const std::function<void(const std::string&)>& press);
  gfx::Button* grain_action_button(gfx::Control* parent, const Value& action, bool is_buy);

  // --- confirmation and transaction --------------------------------------------------
  void show_result(const std::string& title, const std::string& body, bool success);
  Value preview_of(const Value& command) const;

  // --- the information popup's shell -------------------------------------------------
  /// Clears the popup and shows it with `title`; false without a popup.
  bool open_info_popup(const std::string& title);
  void close_info_popup();
  gfx::VBoxContainer* info_content() const { return info_content_; }

  bool action_busy_ = false;
  gfx::Tween::Ref entry_tween_;

 private:
  gfx::Control* new_content_host();
  gfx::VBoxContainer* build_scrolling_body(gfx::VBoxContainer* column, float hero_band, gfx::Control** hero);
  static std::string command_key(const Value& command);
  void point_guide_at_objective();
  void build_content();

  void build_modal_layer();
  void build_animation_layer();
  void configure_modal_quantity(const Value& preview);
  void refresh_modal(const Value& preview);
  void refresh_modal_ledger(const Value& preview);
  void close_confirmation();
  void confirm_pending_command();
  void play_transaction_animation(const Value& command);
  void reveal_transaction();
  void finish_transaction();
  void build_info_popup_layer();

  std::string page_id_;
  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  std::string focus_id_;
  bool focus_applied_ = false;
  int rebuild_generation_ = 0;
  // The enabled command controls of the current build, by command, in build order.
  std::vector<std::pair<std::string, gfx::Control*>> guide_candidates_;
  gfx::Control* guide_pointed_ = nullptr;
  std::weak_ptr<void> guide_pointed_life_;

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
  gfx::PanelContainer* modal_ledger_ = nullptr;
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
  PopupShell* info_layer_ = nullptr;
  gfx::Label* info_title_ = nullptr;
  gfx::ScrollContainer* info_scroll_ = nullptr;
  gfx::VBoxContainer* info_content_ = nullptr;
  gfx::Tween::Ref info_tween_;
};

}  // namespace tv::ui

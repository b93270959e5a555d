#pragma once
// TeaHouseScreen: the screen of the route `tea_house`: the money, prestige and
// energy header, the guest book with up to three visitor cards, the free
// refresh, the hire confirmation and the result popup; on its second page the
// hall's talk: village gossip, the reputation actions and the day's commission.
//
// It owns no game state: it reads only the header and guest book of
// TeaHouseViewModel, built from a fresh snapshot, and dispatches the guest
// book's own commands (view, refresh, hire) and the cards of the hall's talk
// (reputation, the tea commission); it never asks for a preview.
//
// Invariants:
//  - The view is rebuilt after each of its dispatches and when the result
//    popup closes; never on its own.
//  - A locked card explains itself in the result popup and dispatches nothing;
//    a hire goes out only from the confirmation, once.
//  - The guest book is opened (roster.view_guest_book) on entry while it was
//    never seen or while the objective asks for it.
//  - The rewarded refresh goes to the router as a request; the page only
//    shows what came of it (the reward is dispatched and saved elsewhere).
// Parts by name: Background; MainScroll/ContentMargin/PageVBox/{Header/{BackButton,
// TitleLabel, HelpButton}, StatusRow/{SilverIcon, SilverValue, PrestigeValue,
// EnergyValue}, HeroSpacer, PageTabs/{TabTea_guest_book, TabTea_gossip}, RecruitPage/GuestBookPanel/{
// GuestBookTitle, GuestBookSummary, RefreshStatus, BedsLabel, GuestBookScroll/
// GuestCandidateList, Footer/{GuestBookAdRefresh, RefreshButton}}, TeaHouseTalkPanel};
// over them HireConfirmPopup and ActionResultPopup. Cards: GuestCandidate_<id>
// with BtnGuestHire_<id>. The talk panel's reputation and commission cards
// settle as the refresh card does.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class HBoxContainer;
class MarginContainer;
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class AdRewardEntryButton;
class GlyphDisc;
class StandInIcon;
class TeaHouseTalkPanel;

class TeaHouseScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/tea/TeaHouseScreen";
  static constexpr const char* ROUTE = "tea_house";
  static constexpr const char* BACK_ROUTE = "world_hub";
  static constexpr const char* NO_HUB_WARNING =
      "[TeaHouseScreen] GameDataCenter not injected, view may be empty";

  /// The supply line of a card: "无随身物资" -> "无物资", "陈粟2份" -> "陈粟2".
  static std::string short_supply_text(const std::string& text);
  /// The trait up to its full-width colon, else its first 8 characters.
  static std::string short_trait(const std::string& trait);

  TeaHouseScreen();
  ~TeaHouseScreen() override;

  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  gfx::Control* get_atmosphere_target() override { return background_; }
  Signal<const std::string&>* reward_request_signal(RewardFamily family) override;
  Signal<const std::string&>* ad_entry_exposed_signal() override { return &ad_entry_exposed; }
  void on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) override;

  const Value& view_data() const { return view_; }
  gfx::Control* result_popup() const { return result_popup_; }
  gfx::Control* confirm_popup() const { return confirm_popup_; }
  const std::string& active_page() const { return active_page_; }
  /// The rewarded guest-book refresh; nullptr until the view first offers it.
  AdRewardEntryButton* ad_refresh_entry() const { return ad_refresh_; }

  /// "roster_refresh", when the rewarded entry is pressed.
  Signal<const std::string&> rewarded_roster_requested;
  Signal<const std::string&> ad_entry_exposed;

 protected:
  void _enter_tree() override;
  void _resized() override { place(); }

 private:
  void build();
  /// Margins, gaps and card widths for the screen's own width (a small phone gets narrower margins).
  void place();
  float card_width() const;
  void on_rewarded_roster_completed(const Value& result);
  void on_rewarded_roster_failed(const Value& result);
  void on_rewarded_roster_closed();
  void check_guest_book();
  void rebuild();
  void apply_guest_book();
  void on_hire_pressed(const Value& candidate);
  void on_confirm_hire();
  void on_refresh_pressed();
  void apply_ad_refresh(const Value& ad);
  /// Settles an action card: a locked one explains itself, else its command goes out.
  void run_card(const Value& card);
  /// "guest_book" or "gossip" (the hall's talk); anything else is the guest book.
  void show_page(const std::string& page);
  void show_result(const Value& result, const char* stamp);
  void close_result();
  void go_back();

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  Value pending_hire_ = Value::object();
  bool dispatching_ = false;
  bool entered_ = false;

  gfx::Control* background_ = nullptr;
  gfx::Label* silver_ = nullptr;
  StandInIcon* silver_icon_ = nullptr;
  gfx::Label* prestige_ = nullptr;
  gfx::Label* energy_ = nullptr;
  gfx::Label* book_title_ = nullptr;
  gfx::Label* book_summary_ = nullptr;
  gfx::Label* refresh_status_ = nullptr;
  gfx::Label* beds_ = nullptr;
  gfx::HBoxContainer* cards_ = nullptr;
  gfx::MarginContainer* content_margin_ = nullptr;
  gfx::Control* guest_panel_ = nullptr;
  gfx::Button* refresh_ = nullptr;
  AdRewardEntryButton* ad_refresh_ = nullptr;
  PopupShell* result_popup_ = nullptr;
  gfx::Label* result_stamp_ = nullptr;
  gfx::Label* result_title_ = nullptr;
  gfx::Label* result_body_ = nullptr;
  PopupShell* confirm_popup_ = nullptr;
  gfx::Label* confirm_title_ = nullptr;
  gfx::Label* confirm_body_ = nullptr;
  gfx::Button* confirm_button_ = nullptr;
  TeaHouseTalkPanel* talk_ = nullptr;
  gfx::Control* recruit_ = nullptr;
  gfx::Button* book_tab_ = nullptr;
  gfx::Button* talk_tab_ = nullptr;
  std::string active_page_ = "guest_book";
};

}  // namespace tv::ui

#pragma once
// DefenseScreen: the screen of the route `defense_event`, where the player
// runs the manor's night raid: the raid's event card, the deployment
// workspace (three defender posts, two defence works and the supplies, filled
// through slot buttons and the selection popup), the phase's actions in the
// dock (prepare, auto-deploy, begin the raid, a tactic per wave, the
// aftermath choices, return home), a result card for each command, the
// foldable battle reports, the reward cards after a raid and the wave,
// victory and defeat banners.
//
// It owns no game state: it reads only the view of DefenseViewModel, built
// from a fresh snapshot, and every change goes out as the command an action
// or an option carries, through dispatch.
//
// Invariants:
//  - The view is rebuilt on setup (in the tree), after a popup option's
//    command, and when the result card is dismissed; never on its own. After a
//    dock action the figures stay until the card is tapped, so the banner a
//    command causes plays after the card closes.
//  - A hub given before the screen enters the tree (set_game_data_center, no
//    setup, no router) is enough: entering the tree builds the whole view.
//  - A banner plays only when the battle phase or the wave number changed
//    since the last view applied; a fresh screen plays the one of its phase.
//  - A disabled action dispatches nothing and explains itself with the
//    blocked toast; return_home leaves the screen and dispatches nothing.
// Parts by name (under AppShell/SafeAreaMargin/MainVBox): LocalBackHeader,
// Scroll/ContentVBox/{TopStatusBar, BattleEventCard, DefenseSceneCard,
// PhaseWorkspace, DefenseSceneFeedback, ActionDock, SceneSummary,
// BattleLogCard, RewardPreviewPanel}; over them BattleAnimationLayer,
// ActionResultPopup/PopupMargin/ResultPopupCard and DefenseSelectionPopup.

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/feedback/BlockedFeedbackHelper.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class HBoxContainer;
class Label;
class PanelContainer;
class TextureRect;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class BattleAnimationLayer;
class DefenseResultCard;
class DefenseSelectionPopup;
class LocalBackHeader;
class TopStatusBar;

class DefenseScreen : public gfx::Control, public RoutedScreen, public BlockedFallbackHost {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/defense/DefenseScreen";
  static constexpr const char* ROUTE = "defense_event";
  static constexpr const char* BACK_ROUTE = "village_overview";
  static constexpr const char* TITLE_LOGO = "assets/images/transparent/01_defense/defense_title_logo.png";
  static constexpr const char* NO_HUB_WARNING =
      "[DefenseScreen] GameDataCenter not injected, view may be empty";
  static constexpr const char* WAVE_HINT = "每一波只下一道军令：看清围墙、守军士气与敌军胆气，再选战法。";

  /// "已定 f/t", "待定 0/t", or "" without rows.
  static std::string slots_progress(const Value& rows);
  /// The icon an action without one shows, by its id.
  static std::string fallback_action_icon(const std::string& action_id);

  DefenseScreen();
  ~DefenseScreen() override;

  // --- RoutedScreen ---------------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  gfx::Control* get_atmosphere_target() override { return scene_card_; }

  // --- BlockedFallbackHost ---------------------------------------------------------------
  void _show_blocked_fallback(const std::string& text) override;

  const Value& view_data() const { return view_; }
  BattleAnimationLayer* battle_layer() const { return battle_layer_; }
  DefenseSelectionPopup* selection_popup() const { return selection_; }
  gfx::Control* result_popup() const { return result_popup_; }

 protected:
  void _enter_tree() override;

 private:
  void build();
  void refresh_view();
  void apply_view();
  void apply_battle_event();
  void apply_workspace();
  void apply_action_dock();
  void render_action_buttons(const std::string& phase);
  void render_logs();
  void apply_rewards();
  void handle_battle_animation();

  void on_action_pressed(int index);
  void on_slot_selected(const Value& slot);
  void on_selection_command(const Value& command);
  void show_action_result(const Value& result);
  void hide_action_result();
  void go_back();

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  Value actions_list_ = Value::array();
  Value last_logs_ = Value::array();
  std::string last_battle_phase_;
  int64_t last_wave_num_ = 0;
  bool logs_expanded_ = false;
  bool entered_ = false;

  LocalBackHeader* header_ = nullptr;
  TopStatusBar* status_bar_ = nullptr;
  gfx::Label* event_title_ = nullptr;
  gfx::Label* event_body_ = nullptr;
  gfx::Label* threat_ = nullptr;
  gfx::Label* event_details_ = nullptr;
  gfx::Label* event_stage_ = nullptr;
  gfx::Control* scene_card_ = nullptr;
  gfx::PanelContainer* event_card_ = nullptr;
  gfx::PanelContainer* workspace_ = nullptr;
  gfx::Label* workspace_title_ = nullptr;
  gfx::Label* defender_heading_ = nullptr;
  gfx::Label* node_heading_ = nullptr;
  gfx::Label* supply_heading_ = nullptr;
  gfx::HBoxContainer* defender_slots_ = nullptr;
  gfx::HBoxContainer* node_slots_ = nullptr;
  gfx::HBoxContainer* supply_slot_ = nullptr;
  gfx::PanelContainer* feedback_ = nullptr;
  gfx::HBoxContainer* preview_row_ = nullptr;
  gfx::Label* defense_preview_ = nullptr;
  gfx::Label* enemy_preview_ = nullptr;
  gfx::Label* outlook_preview_ = nullptr;
  gfx::Label* outlook_hint_ = nullptr;
  gfx::HBoxContainer* wave_row_ = nullptr;
  gfx::Label* wall_status_ = nullptr;
  gfx::Label* guard_status_ = nullptr;
  gfx::Label* enemy_status_ = nullptr;
  gfx::Label* wave_hint_ = nullptr;
  gfx::VBoxContainer* primary_slot_ = nullptr;
  gfx::Control* guided_ = nullptr;  // the dock button the guide points at
  gfx::HBoxContainer* secondary_row_ = nullptr;
  gfx::VBoxContainer* tactic_grid_ = nullptr;
  gfx::Label* scene_summary_ = nullptr;
  gfx::Button* log_toggle_ = nullptr;
  gfx::VBoxContainer* log_box_ = nullptr;
  gfx::PanelContainer* rewards_panel_ = nullptr;
  gfx::TextureRect* reward_bandits_ = nullptr;
  gfx::TextureRect* reward_prestige_ = nullptr;
  BattleAnimationLayer* battle_layer_ = nullptr;
  PopupShell* result_popup_ = nullptr;
  gfx::Control* result_margin_ = nullptr;
  DefenseResultCard* result_card_ = nullptr;
  DefenseSelectionPopup* selection_ = nullptr;
};

}  // namespace tv::ui

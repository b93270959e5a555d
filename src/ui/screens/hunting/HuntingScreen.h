#pragma once
// HuntingScreen: the page of the route `hunting`: the hunting ground behind the
// village. A row of animal buttons, the animal's name and health, the action
// dial where the player starts a hunt, strikes (a timed tap, or a bow held and
// released) and collects the catch, the retreat spot, a notice line, a result
// panel and the rewarded refresh of today's tracks.
//
// It owns no game state: it reads HuntingViewModel's view of the hunting
// snapshot, sends the hunting commands and shows the module's own texts. Two
// endings are its own decision: the countdown running out sends
// "hunting.escape" (reason "time") once per hunt, and an unarmed chase that
// alarmed the animal sends it with reason "alert".
//
// Invariants:
//  - The dial is locked from an accepted strike until its animation ends, and
//    during a resolve; a locked dial takes no press or release.
//  - The per-frame update writes texts only when they change and sends no
//    command but the one timed escape per hunt.
//  - Leaving the route stops every running animation unfinished and sends
//    nothing: an open hunt stays open, and its countdown keeps its origin.
// Parts by name: HuntingBackdrop, HuntingStatusBar/HuntingCountdownStatus,
// HuntingTrackRefreshButton, AnimalSelector/Animal_<id>, AnimalNameLabel,
// AnimalHealthBar, HuntingCountdownLabel, HuntingAlertProgress, HuntingAlertLabel,
// HuntingModeLabel, HuntingChargeProgress, HuntingStableZone, HuntingChargeLabel,
// HuntingActionButton/HuntingActionLabel, HuntingAimReticle, HuntingProjectile, HuntingImpactRing,
// RetreatButton, RetreatLabel, HuntingNotice, HuntingLootPanel/HuntingLootLabel,
// HuntingTrackRefreshPopup.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class ColorRect;
class HBoxContainer;
class Label;
class PanelContainer;
class ProgressBar;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class AdRewardEntryButton;
class GlyphDisc;
class StandInPicture;
class StoryActionPopup;

class HuntingScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/hunting/HuntingScreen";
  static constexpr const char* ROUTE = "hunting";
  static constexpr const char* PLACEMENT_ID = "hunting_refresh_daily";
  static constexpr const char* REWARD_KIND = "hunting_refresh";
  static constexpr double TALL_ASPECT = 0.48;
  /// Pages narrower than this lay their head out in three rows.
  static constexpr float NARROW_PAGE = 900;
  /// Where the art shows the animal, as fractions of the page.
  static constexpr gfx::Vec2 STRIKE_POINT{0.755f, 0.415f};

  /// The art key of an animal and mode ("rabbit:unarmed"); keys outside the art set fall back.
  static std::string background_key(const std::string& animal_id, const std::string& mode);
  /// The tool line of an idle animal card.
  static std::string preview_tool_text(const Value& card);

  HuntingScreen();
  ~HuntingScreen() override;

  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override;
  void on_route_activated() override;
  void on_route_deactivated() override;
  Signal<const std::string&>* reward_request_signal(RewardFamily family) override;
  Signal<const std::string&>* ad_entry_exposed_signal() override { return &ad_exposed_; }
  void on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) override;

  gfx::Vec2 background_point_to_screen(gfx::Vec2 normalized) const;
  const Value& view_data() const { return view_; }
  const std::string& background() const { return background_key_; }
  bool interaction_locked() const { return locked_; }
  double alert() const { return alert_; }

  Signal<const std::string&> hunting_requested;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _process(double delta) override;
  /// The hunt's countdown runs in _process.
  bool is_animating() const override;
  void _resized() override;

 private:
  void build();
  void on_rewarded_hunting_completed(const Value& result);
  void on_rewarded_hunting_failed(const Value& result);
  void on_rewarded_hunting_closed();
  void bind_center(GameDataCenter* hub);
  void connect_hub();
  void disconnect_hub();
  void refresh();
  void show_idle(const Value& card);
  void show_hunt(const Value& session);
  void rebuild_animal_buttons();
  void update_ad_entry();
  void select_animal(const std::string& animal_id);
  void apply_background(const std::string& key);
  void apply_layout();
  void place_on_background(gfx::Control* c, float x, float y, float w, float h);
  void refresh_timing_zone(const std::string& mode);

  void on_action_down();
  void on_action_up();
  void dispatch_strike(double quality);
  void play_attack(const std::string& mode, double quality);
  void on_attack_contact(const std::string& mode, double quality);
  void update_mode_display(double delta);
  void show_hunt_result(const Value& result);
  void show_toast(const Value& result);
  void on_retreat();
  void stop_transient_feedback();
  void on_track_refresh_pressed();
  void track(gfx::Tween::Ref tween);
  void play_sound(const std::string& what, const std::string& arg = "");

  const Value& session() const;
  const Value* selected_card() const;
  double seconds_since_start() const;

  GameDataCenter* hub_ = nullptr;
  ConnectionId hub_connection_ = 0;
  Value view_ = Value::object();
  std::string selected_animal_ = "rabbit";
  bool route_active_ = true, tearing_down_ = false, locked_ = false, built_ = false;
  std::map<std::string, gfx::Button*> animal_buttons_;
  std::string background_key_ = "rabbit:unarmed";
  bool animal_in_sight_ = true;  // the picture shows the animal (an open hunt, or its tracks are about)
  bool tall_ = false;
  std::vector<gfx::Tween::Ref> animations_;

  // Per hunt (see the invariants): never saved.
  uint64_t press_started_msec_ = 0;
  bool charging_ = false;
  std::string timed_session_id_;
  uint64_t session_started_msec_ = 0;
  std::string escape_dispatched_session_id_;
  double alert_ = 0;
  uint64_t last_unarmed_press_msec_ = 0;
  int64_t visual_health_override_ = -1;
  std::string pending_action_notice_;
  bool escape_after_contact_ = false;
  int64_t last_countdown_second_ = -1;
  int64_t last_alert_percent_ = -1;
  bool aim_jitter_active_ = false;

  Signal<const std::string&> ad_exposed_;

  gfx::TextureRect* backdrop_ = nullptr;
  StandInPicture* stand_in_ = nullptr;
  gfx::Label* status_ = nullptr;
  AdRewardEntryButton* track_refresh_ = nullptr;
  gfx::HBoxContainer* selector_ = nullptr;
  GlyphDisc* animal_glyph_ = nullptr;
  gfx::Label* animal_name_ = nullptr;
  gfx::ProgressBar* health_ = nullptr;
  gfx::Label* countdown_ = nullptr;
  gfx::ProgressBar* alert_bar_ = nullptr;
  gfx::Label* alert_label_ = nullptr;
  gfx::Label* mode_label_ = nullptr;
  gfx::ProgressBar* charge_ = nullptr;
  gfx::ColorRect* stable_zone_ = nullptr;
  gfx::Label* charge_label_ = nullptr;
  gfx::Button* dial_ = nullptr;
  gfx::Label* dial_label_ = nullptr;
  gfx::Control* reticle_ = nullptr;
  gfx::Control* projectile_ = nullptr;
  gfx::Control* impact_ring_ = nullptr;
  gfx::Button* retreat_ = nullptr;
  gfx::Label* retreat_label_ = nullptr;
  gfx::Label* notice_ = nullptr;
  gfx::PanelContainer* loot_panel_ = nullptr;
  gfx::Label* loot_label_ = nullptr;
  StoryActionPopup* popup_ = nullptr;
  gfx::Vec2 dial_rect_pos_{}, dial_rect_size_{};
};

}  // namespace tv::ui

#pragma once
// CookingScreen: the page of the route `cooking`, the household stove: the
// resource line, the recipe paper with its arrows, twelve ingredient slots on
// the shelves, the batch buttons and the quick button, the timing bar, the two
// step names, the main button, back and pack. The main button begins a pot;
// the preparation goes by itself after 0.8 s; the player holds the button to
// feed the fire and releases inside the bright window; the pot is served at
// once and the serving card plays. A mastered recipe cooks in one press.
//
// Invariants:
//  - Reads only the view CookingViewModel builds from the hub's snapshot and
//    changes the game only through `cooking.*` commands; refreshes on every
//    `state_changed` of the bound hub (so inside each successful dispatch).
//  - The interaction lock is on while one of its cooking commands is being
//    sent, for the whole of a quick cook, and from serving until the serving
//    card ends; while it is on the main, batch and quick buttons do nothing.
//  - Leaving the page (back, the tech tree, or removal) settles a running
//    pot: before the fire it is given back, after it it is served ordinary.
//    Once torn down nothing refreshes or updates any more.
//  - Every time is read from the engine clock, so a stepped clock drives it.
//  - While the active objective sends the player here, the control that does
//    its next thing is entered for the guide as the mainline action, again on
//    every refresh; when the page has nothing for it, only this page's own
//    entry is taken out. The back button is the guide's way back.
//  - Art we do not ship is drawn: a kitchen wall with a hearth and shelves,
//    the dish and ingredients as their first character on a disc.
// Parts by name: CookingBackdrop, ResourceBar, RecipePaper, DishArt, DishName,
// RecipeDescription, PreviousRecipeButton, NextRecipeButton, RecipePaperButton,
// IngredientLeftRail, IngredientRightRail, IngredientBonusRail, Slot1..Slot12,
// CookingFireGlow, CookingBatchSelector, Batch1..Batch3, QuickButton,
// CookingTimingProgress, CookingTimingTarget, CookingTimingLabel, CookingSteps,
// CookingActionButton, BackButton, PackButton, CookingNotice,
// CookingTransition, UnknownRecipeDialog.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class ColorRect;
class HBoxContainer;
class Label;
class Panel;
class ProgressBar;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class CookingTransition;
class GlyphDisc;
class StandInIcon;
class StandInPicture;

class CookingScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/cooking/CookingScreen";
  static constexpr uint64_t NOTICE_MS = 1800;
  static constexpr uint64_t FEEDBACK_MS = 900;
  static constexpr uint64_t QUICK_COOK_MS = 1500;

  CookingScreen();
  ~CookingScreen() override;

  // --- RoutedScreen ---------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { bind(hub); }

  void refresh();
  const Value& view() const { return view_; }
  int64_t chosen_batch() const { return batch_; }
  bool locked() const { return lock_; }
  bool is_compact() const { return compact_; }
  /// The text under the timing bar now (the feedback when one is current).
  std::string timing_text() const;
  std::string notice_text() const;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _process(double delta) override;
  /// The bars, notices and feedback follow the clock in _process.
  bool is_animating() const override;
  void _input(const gfx::InputEvent& e) override;
  void _resized() override;

 private:
  void bind(GameDataCenter* hub);
  void unbind();
  void build();
  void layout();
  void apply_route_focus();
  void turn_recipe(int delta);
  void open_unknown_dialog();
  void close_unknown_dialog();
  void go_to_tech_tree();
  void go_back();
  void rebuild_slots();
  void refresh_batch_controls();
  void choose_batch(int64_t batch);
  void pack();
  void point_guide();

  // The interaction.
  void follow_session();
  void refresh_steps();
  void on_main_down();
  void on_main_up();
  void heat_release();
  Value begin(bool quick);
  Value guarded_step(const std::string& step, double performance);
  void complete();
  void serve(const Value& result);
  void start_quick_cook();
  void finish_quick_cook(const std::string& session_id);
  void auto_prep();
  void settle_before_leaving();
  void stop_transient_feedback();
  void glow_to(float alpha, gfx::Vec2 scale, double seconds, bool hide_after);
  void sparks(gfx::Color color);
  void pop_dish();

  // Messages.
  void show_notice_text(const std::string& text);
  void show_feedback(const std::string& text);
  void show_result(const Value& result);
  bool session_running() const;
  const Value& session() const;
  double now_seconds() const;

  GameDataCenter* hub_ = nullptr;
  uint64_t state_connection_ = 0;
  Value view_ = Value::object();
  std::string focus_id_;
  int64_t index_ = 0;
  int64_t batch_ = 1;
  bool can_begin_[3] = {false, false, false};  // the begin previews of the last batch refresh
  bool built_ = false, torn_down_ = false, compact_ = false;

  // Interaction state.
  bool lock_ = false;
  std::string followed_id_;
  int64_t followed_step_ = -1;
  double step_started_ = 0;
  bool prep_pending_ = false;
  bool holding_ = false;
  double hold_started_ = 0;
  double quick_end_ = 0;
  std::string feedback_;
  double feedback_end_ = 0;
  double notice_end_ = 0;
  std::vector<gfx::Tween::Ref> tweens_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  gfx::Label* resources_ = nullptr;
  gfx::Panel* paper_ = nullptr;
  GlyphDisc* dish_art_ = nullptr;
  StandInIcon* dish_drawing_ = nullptr;
  StandInPicture* backdrop_ = nullptr;
  gfx::Label* dish_name_ = nullptr;
  gfx::Label* description_ = nullptr;
  gfx::Button* prev_ = nullptr;
  gfx::Button* next_ = nullptr;
  gfx::Button* paper_button_ = nullptr;
  gfx::VBoxContainer* left_rail_ = nullptr;
  gfx::VBoxContainer* right_rail_ = nullptr;
  gfx::HBoxContainer* bonus_rail_ = nullptr;
  std::array<gfx::Button*, 12> slots_{};
  gfx::Panel* glow_ = nullptr;
  gfx::HBoxContainer* batch_row_ = nullptr;
  std::array<gfx::Button*, 3> batch_buttons_{};
  gfx::Button* quick_ = nullptr;
  gfx::ProgressBar* timing_bar_ = nullptr;
  gfx::Panel* timing_target_ = nullptr;
  gfx::Label* timing_label_ = nullptr;
  std::array<gfx::Label*, 2> steps_{};
  gfx::Button* action_ = nullptr;
  gfx::Button* back_ = nullptr;
  gfx::Button* pack_ = nullptr;
  gfx::Label* notice_ = nullptr;
  gfx::Control* effects_ = nullptr;
  CookingTransition* transition_ = nullptr;
  gfx::Control* dialog_ = nullptr;
};

}  // namespace tv::ui

#pragma once
// SquadFormationScreen: the page of the route `squad_formation`. The player
// picks the expedition task (buttons or a swipe on its card), one of three
// formations, fills the six slots by tapping them, equips, benches and
// supplies members, sends the party out and settles its return.
//
// Invariants:
//  - Reads only the formation view (SquadFormationViewModel) built from a
//    fresh snapshot after its set-up and after each command it dispatches
//    itself; changes the game only through `squad.*` commands.
//  - A blocked result opens the page's popup; a success shows the feedback
//    strip (or the popup when the caller asks for it); nothing else reports.
//  - The popup stops all input to the page below until its close button.
//  - At most one member is selected, and only a member of the squad.
//  - One depart press dispatches at most once and navigates at most once.
//  - The page always has a way back: the router's history, else the hub.
// Main thread only.

#include <array>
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
class GestureArea;
class HBoxContainer;
class Label;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PopupShell;

class SquadFormationScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/squad/SquadFormationScreen";
  static constexpr float TASK_SWIPE_THRESHOLD = 80.f;
  /// A page narrower than this (a 720 phone) sets its formations in a row over smaller slots.
  static constexpr float NARROW_WIDTH = 900.f;
  static constexpr const char* DEFAULT_BACK_ROUTE = "world_hub";

  SquadFormationScreen();
  ~SquadFormationScreen() override;

  // --- RoutedScreen ---------------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }

  const Value& view() const { return view_; }
  const std::string& selected_member_id() const { return selected_; }
  bool popup_open() const;
  /// The slots' display rows for a formation id: how many slots 前阵, 中阵, 后阵 take.
  static std::array<int, 3> row_sizes(const std::string& formation_id);
  /// "名望%d开" for slots 3 to 6, "名望再升" otherwise.
  static std::string slot_unlock_text(int64_t slot);
  /// One line per formation: what it counters and what counters it.
  static std::string counter_text(const Value& formations);

 protected:
  void _ready() override;
  void _process(double delta) override;
  bool is_animating() const override { return feedback_left_ > 0; }

 private:
  void build();
  void refresh();
  void apply_view();
  void select_focus_task();
  Value dispatch(const Value& command, bool blocking_success = false);
  void show_popup(const std::string& title, const std::string& message);
  void close_popup();
  void show_feedback(const std::string& message);
  void play(const char* sound_key);
  void go_back();

  void populate_weather();
  void populate_resources();
  void populate_task();
  void populate_formations();
  void populate_positions();
  void update_depart_label();
  void update_selection();
  void place_banner();

  void on_task_cycle(int direction);
  void on_slot_tapped(int64_t slot);
  void on_member_selected(const std::string& member_id);
  void show_recruit_dialog(int64_t slot);
  void show_formation_help();
  void show_task_details();
  void on_equip();
  void on_bench();
  void on_supply();
  void on_position();
  void on_depart();

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  std::string focus_id_;
  std::string selected_;
  bool busy_ = false;
  bool built_ = false;
  bool swipe_used_ = false;
  bool narrow_ = false;
  /// The width of what the popup holds: its card less its margins and a gutter.
  float popup_inner_w_ = 680.f;

  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::Button* weather_ = nullptr;
  gfx::HBoxContainer* resources_ = nullptr;
  gfx::VBoxContainer* task_body_ = nullptr;
  gfx::Button* task_prev_ = nullptr;
  gfx::Button* task_next_ = nullptr;
  gfx::GestureArea* task_gesture_ = nullptr;
  gfx::VBoxContainer* formation_layer_ = nullptr;
  std::array<gfx::HBoxContainer*, 3> rows_{};
  std::array<gfx::Label*, 3> row_titles_{};
  gfx::Label* log_ = nullptr;
  gfx::Button* btn_supply_ = nullptr;
  gfx::Button* btn_position_ = nullptr;
  gfx::Button* btn_depart_ = nullptr;
  gfx::Label* depart_label_ = nullptr;
  gfx::PanelContainer* banner_ = nullptr;
  gfx::Label* banner_label_ = nullptr;
  gfx::Button* btn_bench_ = nullptr;
  gfx::PanelContainer* feedback_ = nullptr;
  gfx::Label* feedback_label_ = nullptr;
  double feedback_left_ = 0;
  PopupShell* popup_ = nullptr;
  gfx::Label* popup_title_ = nullptr;
  gfx::Label* popup_text_ = nullptr;
  gfx::VBoxContainer* popup_extra_ = nullptr;
  gfx::Button* popup_close_ = nullptr;
  std::map<int64_t, gfx::Control*> slot_cards_;
};

}  // namespace tv::ui

#pragma once
// SquadScreen: the role book, the page of the route `role_book`. The
// household's people as a journal with three tabs (家人, 同伴, 人脉): a detail
// card for the selected person (portrait, relation, hearts, tags, next stage,
// conditions and, for hired people, the roster's job actions), the list of the
// tab's people, and two bottom buttons: the character sketch and the
// formation page.
//
// Invariants:
//  - Reads only the role book view (RoleBookViewModel) built from a fresh
//    snapshot on set-up, on a tab press, on a selection and after its own job
//    command; dispatches nothing but a pressed job action's command.
//  - The detail portrait always belongs to the selected person: a missing
//    picture shows that person's stand-in, never the one shown before.
//  - Story-locked people are shown but cannot be selected; the selected name
//    survives refreshes while it is still listed on its tab.
//  - While the popup shows the page below takes no input.
// Main thread only.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class FlowContainer;
class GridContainer;
class HBoxContainer;
class Label;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PopupShell;

class SquadScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/squad/SquadScreen";
  static constexpr const char* BACK_ROUTE = "village_overview";

  SquadScreen();
  ~SquadScreen() override;

  // --- RoutedScreen ---------------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }

  const Value& view() const { return view_; }
  const std::string& active_tab() const { return tab_; }
  const std::string& selected_name() const { return selected_; }
  bool popup_open() const;
  /// The chip colours of a text chip: background and text.
  static std::pair<gfx::Color, gfx::Color> chip_colors(const std::string& text);

 protected:
  void _ready() override;
  void _resized() override;

 private:
  void build();
  void refresh();
  void apply_layout();
  const Value& tab_list() const;
  const Value* choose_entry();
  void build_tabs();
  void build_detail(const Value& entry);
  void build_list();
  void build_job_actions(const Value& entry);
  void select(const std::string& name);
  void on_job(const Value& action);
  void show_popup(const std::string& title, const std::string& text);
  void open_talent();
  void open_formation();
  void go_back();

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  std::string tab_ = "family";
  std::string selected_;
  bool jobs_focus_pending_ = false;
  bool built_ = false;

  gfx::Label* summary_ = nullptr;
  gfx::HBoxContainer* tabs_ = nullptr;
  gfx::PanelContainer* card_ = nullptr;
  gfx::Control* left_ = nullptr;
  gfx::Control* portrait_frame_ = nullptr;
  gfx::Label* name_ = nullptr;
  gfx::Label* identity_ = nullptr;
  gfx::Label* hearts_ = nullptr;
  gfx::Label* value_ = nullptr;
  gfx::Label* bio_ = nullptr;
  gfx::FlowContainer* tags_ = nullptr;
  gfx::Label* next_stage_ = nullptr;
  gfx::Label* stage_effect_ = nullptr;
  gfx::VBoxContainer* conditions_ = nullptr;
  gfx::VBoxContainer* jobs_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
  gfx::Label* list_header_ = nullptr;
  PopupShell* popup_ = nullptr;
  gfx::PanelContainer* popup_card_ = nullptr;
  gfx::Label* popup_title_ = nullptr;
  gfx::Label* popup_text_ = nullptr;
};

}  // namespace tv::ui

#pragma once
// VentureDetailScreen: the screen of the route `venture_detail`: one venture
// line on a scrolling page, its stage rail, the hero card with its poem, the
// stage's objectives, the prototype's materials against stock, the benefits,
// the stage's story and the one or two things to do next.
//
// It owns no game state: it reads only the view of VentureDetailViewModel,
// built from a fresh snapshot, and a press sends the card's command (with page
// feedback) and then opens the card's route.
//
// Invariants:
//  - The page is rebuilt on entering, on every setup, and after every command
//    that went through (a side story included, before its result is shown),
//    so a used action is never offered again; a blocked command only puts its
//    reason in the story panel.
//  - A disabled card dispatches nothing.
// Parts by name (under AppShell/SafeAreaMargin/MainVBox): BackHeader,
// Scroll/SideMargin/ContentVBox/{MainPanel/{StageRail, RightColumn/{HeroCard,
// ObjectivesCard, MaterialsCard, BenefitsCard}}, StoryPanel/StoryText},
// DialogueMargin/SideStoryDialoguePanel, ActionMargin/ActionRow (both under
// the scroll, so a side scene and the actions stay in view on a short phone);
// over them StoryActionPopup.
// Side stories: a "journal_dialogue" scene plays in the dialogue panel (made
// anew at each rebuild), a "cinematic" one with a script in the story reader,
// anything else in the story action popup.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class HBoxContainer;
class Label;
class PanelContainer;
class MarginContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class LocalBackHeader;
class SideStoryDialoguePanel;
class StoryActionPopup;

class VentureDetailScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/venture/VentureDetailScreen";
  static constexpr const char* ROUTE = "venture_detail";
  static constexpr const char* BACK_ROUTE = "tech_tree";
  /// Below this page width the stage rail runs across the page above the cards.
  static constexpr float NARROW_PAGE = 900;

  VentureDetailScreen();
  ~VentureDetailScreen() override;

  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  bool show_notice(const std::string& text) override;

  const Value& view_data() const { return view_; }
  StoryActionPopup* side_story_popup() const { return popup_; }
  SideStoryDialoguePanel* dialogue_panel() const { return dialogue_; }

 protected:
  void _enter_tree() override;

 private:
  void build();
  void rebuild();
  gfx::Vec2 page_size() const;
  bool is_narrow() const;
  void on_action(const Value& card);
  void present_side_story(const Value& result);
  void on_side_choice(const Value& payload);
  void on_side_scene_finished(const Value& payload);
  void go_back();

  GameDataCenter* hub_ = nullptr;
  Value params_ = Value::object();
  Value view_ = Value::object();
  bool entered_ = false;

  LocalBackHeader* header_ = nullptr;
  gfx::VBoxContainer* content_ = nullptr;
  gfx::HBoxContainer* actions_ = nullptr;
  gfx::MarginContainer* dialogue_margin_ = nullptr;
  gfx::Label* story_ = nullptr;
  StoryActionPopup* popup_ = nullptr;
  SideStoryDialoguePanel* dialogue_ = nullptr;
};

}  // namespace tv::ui

#pragma once
// QuestJournalScreen: the quest journal, one parchment book page with the
// mainline, the side quests and the completed quests. The chosen quest shows
// its story, objectives and rewards, and offers the quest module's commands
// (accept, track) and its call to action; a side arc's scene plays in the
// embedded dialogue panel, in the story reader, or as a popup.
//
// It is the routed screen `quest_journal` and, after configure_modal(), a
// modal page of the world hub: then it emits `closed` and `route_requested`
// and its host does the rest.
//
// Invariants:
//  - Shows only QuestJournalViewModel's view of a snapshot; every change is a
//    command dispatched on a tap (or on opening the side quests).
//  - The page is as tall as what it holds, up to the book's full height.

#include <memory>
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
class HBoxContainer;
class Label;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class SideStoryDialoguePanel;
class StoryActionPopup;

class QuestJournalScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/quest/QuestJournalScreen";
  static constexpr const char* EMPTY_TAB_TEXT = "这一页纪事尚未写下";
  static constexpr const char* BLOCKED_FALLBACK = "这桩事眼下还办不成。";
  /// The cards beside the current one: wide enough for a six-character title on one line.
  static constexpr float SIDE_CARD_WIDTH = 218.f;
  /// Below this window width the carousel shows the current card alone, the arrows beside it.
  static constexpr float NARROW_PAGE = 900.f;
  /// The current card's width when it stands alone.
  static constexpr float NARROW_CARD_WIDTH = 320.f;
  /// The page scale for a window width: clamp(min(941, 0.88 w) / 930, 0.48, 1).
  static float page_scale(float window_width);

  QuestJournalScreen();
  ~QuestJournalScreen() override;

  void configure_modal() { modal_ = true; }
  bool is_modal_presentation() const { return modal_; }

  // --- RoutedScreen -----------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  std::optional<Value> get_route_state_params() const override;

  const std::string& active_tab() const { return tab_; }
  const std::string& selected_id() const { return selected_id_; }
  const Value& current_entries() const;
  SideStoryDialoguePanel* dialogue_panel() const { return panel_; }
  StoryActionPopup* popup() const { return popup_; }

  void select_tab(const std::string& tab);
  void step_carousel(int step);
  void close();

  Signal<> closed;
  Signal<const std::string&, const Value&> route_requested;

 protected:
  void _enter_tree() override;
  void _resized() override;

 private:
  gfx::Vec2 window_size() const;
  float scale_for_area() const;
  bool narrow() const;
  void place_page();
  void build();
  void refresh();
  void show_view();
  void restyle_tabs();
  void show_cards();
  void show_detail();
  void build_card(const Value& card);
  void mark_side_seen();
  void on_accept();
  void on_track();
  void on_cta();
  void present_side_story(const Value& result, const std::string& badge);
  void request_route(const std::string& target, const Value& params);
  void play(const char* key) const;
  int fs(int base) const;

  GameDataCenter* hub_ = nullptr;
  bool modal_ = false;
  bool built_ = false;
  bool rebuild_queued_ = false;
  std::shared_ptr<const Value> snapshot_;
  Value view_ = Value::object();
  std::string tab_ = "main";
  std::string selected_id_;
  float scale_ = 1.f;

  gfx::Control* bounds_ = nullptr;
  gfx::PanelContainer* book_ = nullptr;
  gfx::Label* notice_ = nullptr;
  std::vector<gfx::Button*> tabs_;
  gfx::Button* prev_ = nullptr;
  gfx::Button* next_ = nullptr;
  gfx::HBoxContainer* carousel_ = nullptr;
  gfx::HBoxContainer* dots_ = nullptr;
  gfx::ScrollContainer* detail_scroll_ = nullptr;
  gfx::VBoxContainer* detail_ = nullptr;
  gfx::Label* task_title_ = nullptr;
  gfx::Label* task_background_ = nullptr;
  SideStoryDialoguePanel* panel_ = nullptr;
  gfx::VBoxContainer* objective_section_ = nullptr;
  gfx::VBoxContainer* objective_list_ = nullptr;
  gfx::VBoxContainer* reward_section_ = nullptr;
  gfx::HBoxContainer* reward_cards_ = nullptr;
  gfx::HBoxContainer* actions_ = nullptr;
  gfx::Button* accept_ = nullptr;
  gfx::Button* track_ = nullptr;
  gfx::Button* cta_ = nullptr;
  StoryActionPopup* popup_ = nullptr;
};

}  // namespace tv::ui

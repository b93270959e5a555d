#pragma once
// TechTreeScreen: the page of the route `tech_tree`, the household's research
// tree: knowledge held, a hero line, the progress summary, one tab per
// research branch, the active branch's nodes in tier rows joined by dashed
// lines, and a bottom drawer with the selected node's detail, costs and
// actions.
//
// Invariants:
//  - Reads only the view TechTreeViewModel builds from the hub's snapshot;
//    sends only the six tech command types (any other is dropped unsent).
//  - An action press is ignored while the last one is busy (0.46 s).
//  - Cards, tabs and cost entries are rebuilt on every refresh; the research
//    glow plays once per research started.
//  - Results are shown by the global feedback; the page shows none of its own.
// Parts by name: PageBg, Column, Header, BackButton, TitleLabel,
// KnowledgeLabel, Chips, Hero, HeroTitle, HeroBody, Summary, Tabs,
// CategoryTab_<id>, TreeScroll, TreeArea, ConnectorLayer, Rows,
// TechNode_<id>, DetailDrawer, FoldButton, DrawerScroll, DrawerContent,
// DetailTitle, DetailState, HelpButton, RequirementLabel, ProgressBlock,
// CostList, ActionList, TechDetailHelpPopup, MaterialSourcePopup.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/feedback/BlockedFeedbackHelper.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class GridContainer;
class HBoxContainer;
class Label;
class PanelContainer;
class ProgressBar;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceList;
class GlobalToastLayer;
class ResourceSourcePopup;
class TechConnectorLayer;
class TechDetailHelpPopup;
class TechTreeNode;
class WorkshopIcon;

class TechTreeScreen : public gfx::Control, public RoutedScreen, public BlockedFallbackHost {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/tech/TechTreeScreen";
  static constexpr const char* NO_HUB_WARNING =
      "[TechTreeScreen] GameDataCenter not injected, view may be empty";
  static constexpr double COMMAND_BUSY_SECONDS = 0.46;
  /// The only command types the page sends.
  static const std::vector<std::string>& tech_command_types();

  TechTreeScreen();
  ~TechTreeScreen() override;

  // --- RoutedScreen ---------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override;
  void _show_blocked_fallback(const std::string& text) override;

  void refresh();
  /// Sends a tech command; any other type is dropped and gives {}.
  Value dispatch_tech(const Value& command);
  const Value& view() const { return view_; }
  bool detail_open() const { return detail_open_; }
  bool command_busy() const { return command_busy_; }
  TechTreeNode* card(const std::string& node_id) const;
  const TechConnectorLayer* connectors() const { return connectors_; }
  gfx::Control* drawer() const;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;

 private:
  void build();
  void apply_view();
  void render_tabs();
  void render_tiers();
  void render_detail();
  void redraw_connectors();
  void layout();
  void layout_drawer();
  void select_node(const std::string& node_id);
  void on_action(const Value& action);
  void open_drawer(bool animated);
  void close_drawer(bool animated);
  void open_help();
  void open_material(const Value& entry);
  void close_popups();
  bool narrow() const;
  bool one_column() const;
  gfx::Vec2 page_size() const;
  void next_frame(std::function<void()> call);

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  std::string last_research_id_;
  bool detail_open_ = false;
  bool command_busy_ = false;
  bool sliding_ = false;
  bool fonts_connected_ = false;
  float drawer_height_ = 600;
  std::map<std::string, TechTreeNode*> cards_;

  gfx::Label* title_ = nullptr;
  gfx::Label* knowledge_ = nullptr;
  gfx::GridContainer* chips_ = nullptr;
  gfx::Label* hero_title_ = nullptr;
  gfx::Label* hero_body_ = nullptr;
  std::vector<gfx::Label*> summary_;
  gfx::GridContainer* tabs_ = nullptr;
  gfx::ScrollContainer* tree_scroll_ = nullptr;
  gfx::Control* drawer_room_ = nullptr;
  static constexpr float MIN_TREE_SIGHT = 300.f;
  gfx::Control* tree_area_ = nullptr;
  TechConnectorLayer* connectors_ = nullptr;
  gfx::VBoxContainer* rows_ = nullptr;
  gfx::PanelContainer* drawer_ = nullptr;
  gfx::ScrollContainer* drawer_scroll_ = nullptr;
  gfx::VBoxContainer* drawer_content_ = nullptr;
  WorkshopIcon* detail_icon_ = nullptr;
  gfx::Label* detail_title_ = nullptr;
  gfx::Label* detail_state_ = nullptr;
  gfx::Label* requirement_ = nullptr;
  gfx::Control* progress_block_ = nullptr;
  gfx::Label* progress_label_ = nullptr;
  gfx::ProgressBar* progress_bar_ = nullptr;
  gfx::VBoxContainer* cost_list_ = nullptr;
  ActionChoiceList* actions_ = nullptr;
  TechDetailHelpPopup* help_ = nullptr;
  ResourceSourcePopup* material_popup_ = nullptr;
  GlobalToastLayer* own_toasts_ = nullptr;
};

}  // namespace tv::ui

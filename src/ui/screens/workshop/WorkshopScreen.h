#pragma once
// WorkshopScreen: the page of the route `workshop`, the manor workshop: the
// household's raw stocks, the recipes under three tabs, the shown recipe with
// its material slots, the crafting queue, the craftsmen and the workshop's
// efficiency, and two rewarded actions (a temporary queue slot for an hour,
// and the instant completion of the batch at the fire).
//
// Invariants:
//  - Reads only the view WorkshopViewModel builds from the hub's snapshot;
//    changes the game only through GameDataCenter::dispatch, and sends no
//    reward command itself (the coordinator does, with the ad's transaction).
//  - Refreshes on entering the tree, after setup, after each command it sends
//    and after a completed or failed ad; it does not follow state_changed.
//  - The selection follows the module's shown recipe unless a route focus
//    holds; the active tab follows the selection.
//  - Results are shown by the global feedback; its own messages are toasts.
// Parts by name: PageBg, Column, TopBar, BackButton, TitleLabel,
// SubtitleLabel, WeatherChip, ResourceTray, TraySlot1..5, HeroIllustration,
// DetailCard, RecipeName, RecipeIcon, DurationValue, MaterialRow,
// OutputValue, OutputStatus, Tabs, Tab_<id>, RecipeStrip, RecipeCard_<id>,
// StripLeft, StripRight, EmptyStripLabel, QueueHeader, RushEntry, QueueRow,
// QueueCard<n>, CraftsmanStrip, CraftsmanCard_<id>, BlankCraftsmanCard,
// EfficiencyCard, EfficiencyInfo, BottomRow, SwapRecipeButton,
// AssignCraftsmanButton, CraftButton, AdConfirmPopup, EfficiencyPopup,
// MaterialSourcePopup.

#include <string>
#include <vector>

#include "engine/core/Signal.h"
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
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceButton;
class GlyphDisc;
class AdRewardEntryButton;
class WorkshopCraftsmanStrip;
class WorkshopQueueRow;
class GlobalToastLayer;
class ParchmentTabButton;
class ConstructionMaterialPopup;
class StoryActionPopup;
class WorkshopIcon;
class WorkshopMaterialItem;

class WorkshopScreen : public gfx::Control, public RoutedScreen, public BlockedFallbackHost {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/workshop/WorkshopScreen";
  static constexpr const char* NO_HUB_WARNING =
      "[WorkshopScreen] GameDataCenter not injected, view may be empty";
  static constexpr const char* QUEUE_SLOT_KIND = "workshop_queue_slot";
  static constexpr const char* COMPLETE_KIND = "workshop_complete";

  struct Tab {
    const char* id;
    const char* label;
    std::vector<std::string> tags;
  };
  /// The three tabs in order; a tag in none of them belongs to "tools".
  static const std::vector<Tab>& tabs();
  static std::string tab_of_tag(const std::string& tag);
  /// The tray's text of a chip value: as it is with a "/" or when not whole, "%.1f万" from 10000.
  static std::string tray_value_text(const Value& value);
  /// The detail card's output line: "—", "%d个" or "%d个 等%d种".
  static std::string output_text(const Value& recipe);
  /// The design size of the recipe name: 44, 34 for four characters, 28 for five or more.
  static int recipe_name_size(const std::string& name);

  WorkshopScreen();
  ~WorkshopScreen() override;

  // --- RoutedScreen ---------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override;
  std::optional<Value> get_route_state_params() const override;
  bool handle_system_back() override;
  Signal<const std::string&>* reward_request_signal(RewardFamily family) override;
  Signal<const std::string&>* ad_entry_exposed_signal() override { return &ad_entry_exposed; }
  void on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) override;
  void _show_blocked_fallback(const std::string& text) override;

  void bind_view(const Value& view);
  void refresh();
  const Value& view() const { return view_; }
  const std::string& selected_recipe_id() const { return selected_; }
  const std::string& active_tab() const { return tab_; }
  /// The recipes of a tab, in the view's order (the unlisted tags close "tools").
  Value recipes_of_tab(const std::string& tab_id) const;

  void on_rewarded_workshop_completed(const Value& result);
  void on_rewarded_workshop_failed(const Value& result);
  void on_rewarded_workshop_closed();

  Signal<const std::string&> rewarded_workshop_requested;
  /// A rewarded entry came into view (its placement id).
  Signal<const std::string&> ad_entry_exposed;

 protected:
  void _enter_tree() override;

 private:
  void build();
  void build_top(gfx::Control* column);
  void build_detail(gfx::Control* content);
  void build_queue(gfx::Control* content);
  void build_craftsmen(gfx::Control* content);
  void build_bottom(gfx::Control* column);
  void on_bus_event(const Value& event);
  void sync_selection();
  void render();
  void render_tray();
  void render_tabs();
  void render_strip();
  void render_detail();
  void render_queue();
  void render_craftsmen();
  void render_craft_button();
  void update_arrows();
  void scroll_card_into_view(const std::string& recipe_id);
  void tap_recipe(const std::string& recipe_id);
  void tap_tab(const std::string& tab_id);
  void swap_recipe();
  void assign_next_craftsman();
  void handle_action(const Value& action);
  void dispatch(const Value& command);
  void request_reward(const std::string& kind);
  void open_material_sources(const Value& material);
  void open_efficiency_popup();
  void close_material_popup();
  void navigate(const std::string& route, const Value& params);
  void toast(const std::string& body);
  const Value* view_action(const std::string& id) const;
  Value shown_recipe() const;
  GlobalToastLayer* toast_layer();

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  bool has_view_ = false;
  std::string selected_;
  std::string tab_ = "survival";
  std::string focus_;
  std::string pending_kind_;
  bool bus_connected_ = false;
  bool rendered_once_ = false;

  gfx::Label* weather_ = nullptr;
  bool narrow() const;
  /// Narrower than this, the page lays its rows out for a small phone.
  static constexpr float NARROW_PAGE = 900;
  /// The page's design canvas, which a narrow phone's texts scale from.
  static constexpr float CANVAS_WIDTH = 841, CANVAS_HEIGHT = 1870;
  /// A text's size at `design` units on the canvas, for this page's size.
  int text_size(int design) const;
  gfx::GridContainer* tray_row_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* subtitle_ = nullptr;
  std::vector<gfx::Label*> tray_values_;
  std::vector<WorkshopIcon*> tray_icons_;
  gfx::Control* hero_ = nullptr;
  gfx::VBoxContainer* content_ = nullptr;
  gfx::Control* strip_box_ = nullptr;
  gfx::Button* back_ = nullptr;
  static constexpr float TAB_HEIGHT = 76;
  GlyphDisc* hero_seal_ = nullptr;
  gfx::Label* hero_caption_ = nullptr;
  gfx::Control* detail_body_ = nullptr;
  gfx::Label* recipe_name_ = nullptr;
  WorkshopIcon* recipe_icon_ = nullptr;
  gfx::Label* duration_ = nullptr;
  gfx::HBoxContainer* materials_ = nullptr;
  std::vector<WorkshopMaterialItem*> material_items_;
  gfx::Label* output_ = nullptr;
  gfx::Label* output_status_ = nullptr;
  std::vector<ParchmentTabButton*> tab_buttons_;
  gfx::ScrollContainer* strip_scroll_ = nullptr;
  gfx::HBoxContainer* strip_ = nullptr;
  gfx::Label* empty_strip_ = nullptr;
  gfx::Button* strip_left_ = nullptr;
  gfx::Button* strip_right_ = nullptr;
  AdRewardEntryButton* rush_entry_ = nullptr;
  WorkshopQueueRow* queue_row_ = nullptr;
  WorkshopCraftsmanStrip* craftsman_strip_ = nullptr;
  gfx::Label* efficiency_value_ = nullptr;
  gfx::Label* efficiency_line_ = nullptr;
  ActionChoiceButton* craft_ = nullptr;
  gfx::Label* craft_label_ = nullptr;
  StoryActionPopup* ad_confirm_ = nullptr;
  StoryActionPopup* efficiency_popup_ = nullptr;
  ConstructionMaterialPopup* material_popup_ = nullptr;
  GlobalToastLayer* own_toasts_ = nullptr;
};

}  // namespace tv::ui

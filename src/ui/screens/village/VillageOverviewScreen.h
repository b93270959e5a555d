#pragma once
// VillageOverviewScreen: the route `village_overview`, one scrolling page of
// the village as a whole — date, weather and four village chips; the main
// objective and the tracked side quest with the journal button; the village
// map with a button per place; labour and construction; the village risks;
// the household ledger; four governance buttons.
//
// It shows and navigates only: it sends no command. Everything comes from
// VillageViewModel over a fresh snapshot, and every control leads elsewhere
// through the router with history.
//
// Invariants: rebuilt on entering the tree (when it has a hub) and on every
// setup, never on state changes; without a hub it logs a warning and stays
// as laid out. The router normally folds the route into the world hub's
// manor layer; the page opens only with the passthrough flag.
// Parts by name: AppShell/SafeAreaMargin/MainVBox/Scroll/ContentVBox/{TopStatusBar,
// TitleHeader, ObjectiveSlot/{ObjectiveBanner, TrackedSideObjectiveBanner, QuestJournalButton},
// MapArea/VillageOverviewMapCard, LaborConstructionCard, RiskOverviewPanel,
// AssetLedgerPanel, BottomActionsGrid/Governance_<kind>}; VillageFrameBack behind.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class GridContainer;
class HBoxContainer;
class PanelContainer;
class Label;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class AssetLedgerPanel;
class ObjectiveBanner;
class TopStatusBar;
class VillageOverviewMapCard;

class VillageOverviewScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/village/VillageOverviewScreen";
  static constexpr const char* ROUTE = "village_overview";
  static constexpr const char* NO_HUB_WARNING =
      "[VillageOverviewScreen] GameDataCenter not injected, view may be empty";
  /// The page reads its place texts at the kit's readable size, so its map is drawn larger than 0.96.
  static constexpr float MAP_SCALE = 1.3f;
  /// The map's height on the design page.
  static constexpr float MAP_HEIGHT = 1150.f;
  /// A page narrower than this (a 720 phone) stacks its cards' columns and draws its map smaller.
  static constexpr float NARROW_WIDTH = 900.f;
  /// A 720 page's map: its places spread wider than the page's share of the 1080 canvas and its pictures
  /// smaller, so that every plate (its name over one line of status, at the readable size, which a
  /// narrower page does not shrink) finds room beside its place; taller, so the plates under the
  /// lowest places stay on it. Other narrow pages take these in proportion to their width.
  static constexpr float NARROW_MAP_SCALE = 1.f;
  static constexpr float NARROW_PICTURE_WIDTH = 110.f;
  static constexpr float NARROW_MAP_HEIGHT = 860.f;

  /// "查看烬原纪事", with " · 新支线 %d" when there are unseen side quests.
  static std::string journal_text(int64_t new_side_count);

  VillageOverviewScreen();
  ~VillageOverviewScreen() override;

  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  gfx::Control* get_atmosphere_target() override;

  const Value& view_data() const { return view_; }
  VillageOverviewMapCard* map_card() const { return map_; }

 protected:
  void _enter_tree() override;

 private:
  void build();
  void refresh();
  /// The page's own width: its viewport's, the design width before it has one.
  float page_width() const;
  bool narrow() const { return page_width() < NARROW_WIDTH; }
  void render_labor_construction();
  void render_risks();
  void render_governance();
  void on_cta(const std::string& route, const std::string& action_id, const std::string& focus_id,
              const Value& params);
  void navigate(const std::string& route, const Value& params);

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  bool entered_ = false;

  gfx::ScrollContainer* scroll_ = nullptr;
  TopStatusBar* status_bar_ = nullptr;
  gfx::PanelContainer* title_header_ = nullptr;
  gfx::Label* day_line_ = nullptr;
  ObjectiveBanner* main_banner_ = nullptr;
  ObjectiveBanner* side_banner_ = nullptr;
  gfx::Button* journal_ = nullptr;
  VillageOverviewMapCard* map_ = nullptr;
  gfx::PanelContainer* labor_card_ = nullptr;
  gfx::PanelContainer* risk_panel_ = nullptr;
  AssetLedgerPanel* ledger_ = nullptr;
  gfx::Control* map_area_ = nullptr;
  gfx::GridContainer* governance_ = nullptr;
};

}  // namespace tv::ui

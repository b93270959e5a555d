#pragma once
// PeriodCouncilScreen: the route `period_council`, the monthly council — one
// scrolling parchment page on which the player sets the four month policies
// and the current ten-day emphasis, reads the month's risk and income
// forecast, and confirms the month. The page is built whole from the council
// view on every refresh; a tap sends the command the view hands it, exactly as
// handed (the shared feedback layer reports it), and a confirmed month goes on
// to the month's summary page.
//
// Invariants:
//  - It holds no game data: it refreshes at entry and after each of its own
//    policy and ten-day commands, never on a state signal.
//  - A refusal is written into the summary panel and stays until the next
//    rebuild; a refused month changes nothing else on the page.
//  - An option chooses only on a tap: a press that once moved more than
//    the kit's drag threshold scrolls the page and never chooses.
//  - It draws its own back button (meta owns_page_back).
// Nodes by name: CouncilBackground, PaperWash, CouncilScroll, CouncilContent,
// CouncilHeaderLayer, CouncilHeader, BackButton, TitleImage, TitleSeal,
// CalendarText, CouncilHeroCard (CouncilHeroImage, HeroCaption), PolicyGrid,
// PolicyCard_<category>, PolicyButton_<category>, Option_<id>, TenDaySection,
// TenDayGrid, TenDay_<id>, ForecastRow, RiskForecastCard, RiskHBox,
// ProjectedChangeCard, CouncilSummary, CouncilActions, CouncilAction_<id>.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv::gfx {
class Button;
class Label;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PeriodCouncilScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/period/PeriodCouncilScreen";
  static constexpr float HEADER_HEIGHT = 184.f;
  static constexpr const char* POLICY_REFUSED = "这项方针暂不能选择。";
  static constexpr const char* MONTH_REFUSED = "当前还不能进入月结。";
  static constexpr const char* TEN_DAY_HINT = "每旬（十天）可另定一次侧重；整月方略仍在上方四栏。";

  /// The shown title, description and icon glyph of a risk by its title and level.
  struct RiskLook {
    std::string title, description, glyph;
  };
  static RiskLook risk_look(const std::string& risk_title, const std::string& level, const std::string& body);
  /// "red", "ochre" or "green": the tier of a level tag.
  static std::string level_tier(const std::string& level);

  PeriodCouncilScreen();

  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }

  const Value& view() const { return view_; }
  /// The summary panel's text (the month sentence, or the last refusal).
  std::string summary_text() const;

 protected:
  void _ready() override;

 private:
  void build_static_shell();
  void refresh();
  void rebuild();
  gfx::Control* make_hero(gfx::Control* parent);
  gfx::Control* make_policy_grid(gfx::Control* parent);
  gfx::Control* make_policy_card(gfx::Control* grid, const Value& group);
  gfx::Control* make_ten_day_section(gfx::Control* parent);
  gfx::Control* make_forecast_row(gfx::Control* parent);
  gfx::Control* make_risk_card(gfx::Control* row);
  gfx::Control* make_income_card(gfx::Control* row);
  gfx::Control* make_summary(gfx::Control* parent);
  gfx::Control* make_action_row(gfx::Control* parent);
  gfx::Button* make_option_button(gfx::Control* parent, const std::string& name, const std::string& title,
                                  const std::string& body, bool active);
  void set_policy_to(const std::string& category, const Value& option);
  void on_action_pressed(const Value& action);
  void on_back_pressed();
  void write_refusal(const Value& result, const char* fallback);

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* content_ = nullptr;
  gfx::Label* date_label_ = nullptr;
  gfx::Label* summary_ = nullptr;
};

}  // namespace tv::ui

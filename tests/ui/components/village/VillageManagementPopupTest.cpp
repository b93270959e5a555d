// The hub's village dialog over a real village view: what the population mode
// shows and what its two buttons ask for, the risk mode, the help dialog that
// Escape closes before the popup, and what it points the guide at.

#include "ui/components/village/VillageManagementPopup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/InputEvent.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/view_models/village/VillageViewModel.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::IsEmpty;

bool sees(const ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

class VillageManagementPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    auto hub = GameDataCenter::new_chapter1();
    view = VillageViewModel::build_village_view(*hub->snapshot());
  }
  void TearDown() override {
    if (popup != nullptr && !closed) h.viewport().remove_child(popup);
  }
  void open(const std::string& mode, const Value* shown = nullptr, bool for_the_hire = false) {
    auto p = std::make_unique<VillageManagementPopup>();
    p->setup(mode, shown != nullptr ? *shown : view);
    if (for_the_hire) p->focus_recruit_worker();
    p->action_requested.connect([this](const Value& c) { commands.push_back(c); });
    p->navigate_requested.connect([this](const std::string& r, const Value&) { routes.push_back(r); });
    p->closed.connect([this] { closed = true; });
    popup = h.mount(std::move(p));
    h.frames(3);
  }

  ScreenHarness h;
  Value view;
  VillageManagementPopup* popup = nullptr;
  std::vector<Value> commands;
  std::vector<std::string> routes;
  bool closed = false;
};

TEST_F(VillageManagementPopupTest, ThePopulationModeAsksToHireAndToBuild) {
  open("");
  EXPECT_EQ(popup->mode(), "population_labor");
  EXPECT_FLOAT_EQ(popup->ui_scale(), 1.5f);
  const Value& labor = view["labor_allocation"];
  EXPECT_TRUE(sees(h, "人口与劳力"));
  EXPECT_TRUE(sees(
      h, std::to_string(get_int(labor, "total_pop")) + " / " + std::to_string(get_int(labor, "capacity"))));
  EXPECT_TRUE(sees(h, "-200文"));
  EXPECT_TRUE(sees(h, "+1.2口粮/日"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("village_management_population");
  ASSERT_TRUE(h.tap_text("招募劳力 · 200文"));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], (Value{{"type", "chapter1.recruit_worker"}}));
  ASSERT_TRUE(h.tap_text("前往营建  →"));
  EXPECT_EQ(routes, (std::vector<std::string>{"village_build"}));
  EXPECT_FALSE(closed);  // it stays open for the player's return

  // The help dialog goes first on Escape, then the popup.
  ASSERT_TRUE(h.tap_text("?"));
  h.frames(2);
  EXPECT_TRUE(sees(h, "人口与劳力说明"));
  h.screenshot("village_management_help");
  h.viewport().push_input(gfx::InputEvent::action_event(gfx::kActionCancel));
  h.frames(2);
  EXPECT_FALSE(popup->help_open());
  EXPECT_FALSE(closed);
  h.viewport().push_input(gfx::InputEvent::action_event(gfx::kActionCancel));
  h.frames(2);
  EXPECT_TRUE(closed);
}

TEST_F(VillageManagementPopupTest, TheRiskModeShowsTheJudgementAndEachRisk) {
  open("village_risk");
  EXPECT_TRUE(sees(h, "村情风险"));
  EXPECT_TRUE(sees(h, "当前判断：" + get_string(view["risk_summary"], "judgement")));
  for (const Value& r : view["risks"]) EXPECT_TRUE(sees(h, get_string(r, "title")));
  EXPECT_FALSE(sees(h, "前往营建"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("village_management_risk");
  ASSERT_TRUE(h.tap_text("关闭"));
  EXPECT_TRUE(closed);
}

TEST_F(VillageManagementPopupTest, ItPointsTheGuideAtTheHireThenTheBuildPageAndGivesTheCardBack) {
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  auto mainline = [&guide]() -> std::string {
    auto* b = dynamic_cast<gfx::Button*>(guide.get_target(guide_ids::MAINLINE_ACTION));
    return b != nullptr && b->is_visible_in_tree() ? b->text() : std::string("(none)");
  };
  // The hub's objective card held the entry before the popup covered it.
  gfx::Button* card = h.mount(std::make_unique<gfx::Button>("去营建", "HubObjectiveCard"));
  guide.register_target(guide_ids::MAINLINE_ACTION, card);

  // Handed the game's snapshot, as the hub does, it shows that snapshot's village.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  const Value snapshot = *GameDataCenter::new_chapter1()->snapshot();
  open("population_labor", &snapshot, true);
  const Value& labor = view["labor_allocation"];
  EXPECT_TRUE(sees(
      h, std::to_string(get_int(labor, "total_pop")) + " / " + std::to_string(get_int(labor, "capacity"))));
  EXPECT_EQ(mainline(), "招募劳力 · 200文");  // opened for the hire

  // Hired, and the objective now on the build page: the way there.
  ASSERT_TRUE(h.tap_text("招募劳力 · 200文"));
  Value after = view;
  after["mainline_call"]["target_route"] = "village_build";
  popup->setup("population_labor", after);
  h.frames(2);
  EXPECT_EQ(mainline(), "前往营建  →");

  // Left open while the hub showed another page, its old view is put away first on return.
  popup->hide();
  h.frames(1);
  popup->show();
  h.frames(2);
  EXPECT_EQ(mainline(), "关闭");
  ASSERT_TRUE(h.tap_text("关闭"));
  h.frames(2);
  EXPECT_TRUE(closed);
  EXPECT_EQ(guide.get_target(guide_ids::MAINLINE_ACTION), card);
  h.viewport().remove_child(card);
}

}  // namespace
}  // namespace tv::ui

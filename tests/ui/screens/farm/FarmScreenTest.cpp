// The farm field as a player meets it: a real game stocked with slips and
// water, worked through the screen's own taps — a plot touched, tilled, sown
// from the seed dialog, watered, ripened over days and harvested from the
// detail card — checked in the game state and in what the screen shows; the
// guard against double taps, refusals explained without a command, taps that
// miss a plot's shape, the labour entry's confirm and its outcomes, and a
// picture of the field.

#include "ui/screens/farm/FarmScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/LayoutRegistry.h"
#include "services/session/GameSession.h"
#include "ui/components/ads/AdRewardEntryButton.h"
#include "ui/components/farm/FarmPlotVisual.h"
#include "ui/components/farm/FarmResultPopup.h"
#include "ui/components/farm/FarmSceneCanvas.h"
#include "ui/components/farm/SeedSelectionDialog.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/GuideWidgetHooks.h"
#include "ui/routing/RouteTable.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Enough in the store for the household to live through the days a crop takes.
std::unique_ptr<GameDataCenter> stocked_game(Value options = Value{{"weather_seed", 17}}) {
  return test::stocked_game(Value{{"sweet_potato", 80}, {"clean_water", 80}}, options);
}

const Value& plot_state(const GameDataCenter& hub, int64_t id) {
  for (const Value& p : array_ref(dict_ref(hub.state(), "farm"), "plots"))
    if (get_int(p, "id") == id) return p;
  static const Value none = Value::object();
  return none;
}

// The farm screen on a stocked game, recording what it dispatches.
class FarmScreenTest : public test::GameScreenFixture {
 protected:
  explicit FarmScreenTest(gfx::Size2i size = ScreenHarness::PORTRAIT)
      : GameScreenFixture(Value{{"weather_seed", 17}}, size) {}
  void TearDown() override { close_field(); }
  /// Shows the field on a new stocked game of `options`, in place of any shown.
  void open_field(const Value& options = Value{{"weather_seed", 17}}) { open_field(stocked_game(options)); }
  void open_field(std::unique_ptr<GameDataCenter> game, const Value& params = Value::object()) {
    close_field();
    use_game(std::move(game));
    screen = open<FarmScreen>(params);
    h.frames(3);
  }
  void close_field() {
    if (screen == nullptr || !h.ok()) return;
    screen->queue_free();
    screen = nullptr;
    h.frame();
  }
  FarmPlotVisual* plot(int id) const { return screen->canvas()->get_plot(id); }
  std::vector<std::string> texts() const { return h.visible_texts(); }
  // Lets a feedback clip and the tap guard run out, then closes the result card.
  void settle() {
    h.frames(4, 0.4);
    if (screen->result_popup()->is_open()) {
      EXPECT_TRUE(h.tap_text(FarmResultPopup::CONFIRM_TEXT));
    }
  }

  FarmScreen* screen = nullptr;
};

TEST_F(FarmScreenTest, AScriptedSessionTillsSowsWatersAndHarvestsThePlot) {
  open_field();
  EXPECT_THAT(texts(), Contains("1  待开垦"));
  EXPECT_THAT(texts(), Contains("后山一号田"));

  // Touching plot 2 selects it; the card follows.
  ASSERT_TRUE(h.tap(plot(2)->tap_area()));
  EXPECT_EQ(get_int(hub->state()["farm"], "selected_plot_id"), 2);
  EXPECT_THAT(texts(), Contains("2  待开垦"));
  ASSERT_TRUE(h.tap(plot(1)->tap_area()));
  h.advance(0.6);

  // Till.
  recorder.clear();
  ASSERT_TRUE(h.tap_text("开垦荒地"));
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.apply_tool"}));
  EXPECT_EQ(plot_state(*hub, 1)["state"], "normal");
  ASSERT_FALSE(recorder.sent.empty());
  EXPECT_EQ(recorder.sent.back()["feedback_mode"], "page_custom")
      << "the result card answers, not the app's toasts";
  EXPECT_THAT(texts(), Contains("翻开硬土"));
  EXPECT_THAT(texts(), Contains("农事完成"));
  EXPECT_THAT(texts(), Contains("体力"));
  EXPECT_THAT(texts(), Contains("-5"));
  EXPECT_NE(h.screenshot("farm_field_till_result"), "");
  settle();
  EXPECT_THAT(texts(), Contains("1  新垄待苗"));
  EXPECT_EQ(plot(1)->reveal_progress("tilled"), 1.f) << "the hoe's feedback ends on the tilled ground";

  // Sow from the seed dialog.
  ASSERT_TRUE(h.tap_text("下种"));
  EXPECT_TRUE(h.is_seen(screen->seed_dialog()));
  EXPECT_THAT(texts(), Contains("选定后即把种子下进第1垄。每垄只能选一种。"));
  EXPECT_NE(h.screenshot("farm_field_seed_dialog"), "");
  auto* seed =
      h.find("FarmScreen/SeedSelectionDialog/Panel/Column/SeedScroll/SeedList/SeedButton_sweet_potato");
  ASSERT_NE(seed, nullptr);
  recorder.clear();
  ASSERT_TRUE(h.tap(seed));
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.plant_crop"}));
  EXPECT_FALSE(h.is_seen(screen->seed_dialog()));
  EXPECT_EQ(plot_state(*hub, 1)["crop_id"], "sweet_potato");
  EXPECT_THAT(texts(), Contains("红薯苗"));
  EXPECT_THAT(texts(), Contains("-1"));
  settle();
  EXPECT_TRUE(h.is_seen(plot(1)->crop())) << "the seedling shows on the plot";

  // Water.
  recorder.clear();
  ASSERT_TRUE(h.tap_text("手动浇水"));
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.apply_tool"}));
  EXPECT_EQ(plot_state(*hub, 1)["water_state"], "watered");
  settle();
  EXPECT_THAT(texts(), Contains("已浇水"));

  // The days pass (the field keeps being watered) until the crop is ripe.
  for (int day = 0; day < 12 && !get_bool(plot_state(*hub, 1), "harvest_ready"); ++day) {
    hub->dispatch(Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
    ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));
  }
  ASSERT_TRUE(get_bool(plot_state(*hub, 1), "harvest_ready"));
  screen->setup(Value::object());
  h.frames(2);
  EXPECT_THAT(texts(), Contains("收获作物\n今日起薯"));

  // Harvest from the detail card.
  const int64_t before = get_int(hub->state()["inventory"], "sweet_potato");
  recorder.clear();
  ASSERT_TRUE(h.tap_text("收获作物\n今日起薯"));
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.harvest_plot"}));
  EXPECT_EQ(get_int(hub->state()["inventory"], "sweet_potato"), before + 200);
  EXPECT_THAT(texts(), Contains("二百斤红薯起垄"));
  EXPECT_THAT(texts(), Contains("+200"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  settle();
  EXPECT_FALSE(h.is_seen(plot(1)->crop())) << "the lifted crop leaves the plot";
  EXPECT_THAT(texts(), Not(Contains("收获作物\n今日起薯")));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("farm_field_after_harvest"), "");
}

TEST_F(FarmScreenTest, ADewDropRipensTheSelectedCropByAThird) {
  open_field();
  EXPECT_FALSE(h.is_seen(h.find("FarmScreen/MainVBox/RowsScroll/Rows/SuihuaBottleBar")))
      << "no bottle before xinhuo";
  Value state = hub->state();
  state["xinhuo"]["activated"] = true;
  state["xinhuo"]["dew_current"] = 3;
  state["inventory"]["suihua_bottle"] = 1;
  hub->replace_state(std::move(state));
  for (const char* json : {R"({"type": "farm.apply_tool", "tool_id": "till"})",
                           R"({"type": "farm.plant_crop", "crop_id": "sweet_potato"})",
                           R"({"type": "farm.apply_tool", "tool_id": "water"})"})
    ASSERT_TRUE(get_bool(hub->dispatch(*parse_json(json)), "success")) << json;
  screen->setup(Value::object());
  h.frames(2);
  EXPECT_THAT(texts(), Contains("岁华露 3/3"));
  const int64_t grown = get_int(plot_state(*hub, 1), "growth_stage");
  recorder.clear();
  ASSERT_TRUE(h.tap_text("滴露催熟"));
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.use_suihua_dew"}));
  EXPECT_EQ(get_int(hub->state()["xinhuo"], "dew_current"), 2);
  EXPECT_GT(get_int(plot_state(*hub, 1), "growth_stage"), grown);
  EXPECT_THAT(texts(), Contains("农事完成"));
  settle();
  EXPECT_THAT(texts(), Contains("岁华露 2/3"));
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("farm_field_bottle"), "");
}

TEST_F(FarmScreenTest, OneToolPerPlotPerQuarterSecondAndNoneDuringAnotherFeedback) {
  open_field();
  recorder.clear();
  ASSERT_TRUE(h.tap_text("开垦荒地"));
  ASSERT_TRUE(h.tap_text(FarmResultPopup::CONFIRM_TEXT));
  ASSERT_TRUE(h.tap_text("查看详情"));  // 100 ms later: the hoe is still swinging
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.apply_tool"}));
  EXPECT_EQ(plot(1)->active_action_id(), "till");
  settle();
  // A close look is cut short for the next tool.
  ASSERT_TRUE(h.tap(plot(1)->tap_area()));
  EXPECT_EQ(plot(1)->active_action_id(), "inspect");
  recorder.clear();
  ASSERT_TRUE(h.tap_text("查看详情"));
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.apply_tool"}));
}

TEST_F(FarmScreenTest, ARefusedToolIsExplainedAndNothingIsSent) {
  open_field();
  recorder.clear();
  ASSERT_TRUE(h.tap_text("施草木灰"));  // one scoop of ash where two are needed
  EXPECT_THAT(recorder.types(), IsEmpty());
  EXPECT_THAT(texts(), Contains("暂不能下手"));
  const auto body = h.find("FarmScreen/FarmResultPopup/Center/Panel/Column/BodyLabel");
  ASSERT_NE(body, nullptr);
  EXPECT_THAT(body->visible_text(), HasSubstr("暂时办不成"));
  ASSERT_TRUE(h.tap_text(FarmResultPopup::CONFIRM_TEXT));
  // No tick was recorded: the next tool goes through at once.
  ASSERT_TRUE(h.tap_text("开垦荒地"));
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.apply_tool"}));
}

TEST_F(FarmScreenTest, ARouteFocusSelectsItsPlotOnce) {
  open_field();
  const Value params{{"focus_id", "plot_4"}};
  recorder.clear();
  screen->setup(params);
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.select_plot"}));
  EXPECT_EQ(get_int(hub->state()["farm"], "selected_plot_id"), 4);
  h.frames(1);
  EXPECT_THAT(texts(), Contains("4  待开垦"));
  screen->setup(params);
  EXPECT_EQ(recorder.types().size(), 1u) << "plot 4 is already the selected one";
}

TEST_F(FarmScreenTest, TheFirstWaterGateAnswersATouchAndATool) {
  open_field();
  Value state = hub->state();
  state["story_flags"]["first_meal_done"] = true;
  hub->replace_state(std::move(state));
  ASSERT_TRUE(h.tap(plot(2)->tap_area()));
  EXPECT_THAT(texts(), Contains("先补一口救命水")) << "a touch is sent and its refusal shown";
  ASSERT_TRUE(h.tap_text(FarmResultPopup::CONFIRM_TEXT));
  recorder.clear();
  ASSERT_TRUE(h.tap_text("开垦荒地"));
  EXPECT_THAT(recorder.types(), IsEmpty()) << "a tool is previewed and refused before it is sent";
  EXPECT_THAT(texts(), Contains("暂不能下手"));
}

TEST_F(FarmScreenTest, ATapCountsOnlyOnThePlotsShape) {
  open_field();
  FarmPlotVisual* two = plot(2);
  const gfx::Transform2D to_screen = two->global_transform();
  recorder.clear();
  h.tap_at(to_screen.apply({4, 4}));  // the slot's corner, outside the strip
  EXPECT_THAT(recorder.types(), IsEmpty());
  h.tap_at(to_screen.apply(two->size() * 0.5f));
  EXPECT_EQ(recorder.types(), (std::vector<std::string>{"farm.select_plot"}));
  EXPECT_EQ(get_int(hub->state()["farm"], "selected_plot_id"), 2);
}

TEST_F(FarmScreenTest, TheLabourEntryAsksFirstAndReportsItsOutcome) {
  open_field();
  EXPECT_FALSE(h.is_seen(screen->labor_entry())) << "ads are off in the packaged demo";
  // Ads on, month mode and a sown plot that wants water: the offer stands.
  open_field(Value{{"weather_seed", 17},
                   {"ads_config", {{"ads", {{"enabled", true}, {"farm_labor_enabled", true}}}}}});
  Value state = hub->state();
  state["story_flags"]["chapter1_day30_summary_completed"] = true;
  hub->replace_state(std::move(state));
  for (const char* json : {R"({"type": "farm.apply_tool", "tool_id": "till"})",
                           R"({"type": "farm.plant_crop", "crop_id": "sweet_potato"})"})
    ASSERT_TRUE(get_bool(hub->dispatch(*parse_json(json)), "success")) << json;
  std::vector<std::string> exposed;
  screen->ad_entry_exposed.connect([&](const std::string& id) { exposed.push_back(id); });
  screen->setup(Value::object());
  h.frames(2);
  const std::string offer = "乡邻帮工·驻场一旬";
  EXPECT_THAT(texts(), Contains(offer));
  EXPECT_THAT(texts(), Not(Contains("乡邻帮工·巡田一轮"))) << "the offer is the ten-day stay";
  EXPECT_THAT(texts(), Not(Contains("广告"))) << "the labour entry goes without the seal";
  EXPECT_EQ(std::count(exposed.begin(), exposed.end(), "farm_labor_daily"), 1);
  screen->setup(Value::object());
  EXPECT_EQ(std::count(exposed.begin(), exposed.end(), "farm_labor_daily"), 1)
      << "a refresh of an entry already in view reports nothing";
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("farm_field_labour_offer"), "");
  int asked = 0;
  screen->rewarded_farm_labor_requested.connect([&](const std::string& kind) {
    EXPECT_EQ(kind, "farm_labor");
    ++asked;
  });
  ASSERT_TRUE(h.tap_text(offer));
  screen->on_labor_pressed();  // a second press while it is open does nothing
  h.frames(1);
  EXPECT_THAT(texts(), Contains("请帮工驻场"));
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("farm_field_labour_confirm"), "");
  ASSERT_TRUE(h.tap_text("再想想"));
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(h.tap_text(offer));
  ASSERT_TRUE(h.tap_text("请他驻场"));
  EXPECT_EQ(asked, 1);
  EXPECT_THAT(texts(), Not(Contains("请帮工驻场")));

  struct Case {
    RewardFamily family;
    RewardOutcome outcome;
    Value result;
    const char* seen;
  };
  const RewardFamily L = RewardFamily::FarmLabor, X = RewardFamily::Xinhuo;
  const Case cases[] = {
      {L, RewardOutcome::Completed, Value{{"success", true}, {"watered", 2}, {"manured", 1}},
       "帮工驻场一旬：今日浇水 2 垄、堆肥 1 垄，此后每天清晨替你巡田"},
      {L, RewardOutcome::Completed, Value{{"success", true}},
       "帮工驻场一旬：今日巡田完成，此后每天清晨替你巡田"},
      {L, RewardOutcome::Failed, Value::object(), "帮工没有下地"},
      {L, RewardOutcome::Closed, Value::object(), "完整观看后帮工才会下地，本次没有扣除或发放资源。"},
      {X, RewardOutcome::Completed, Value{{"success", true}}, "岁华露已补满 3/3 滴"},
      {X, RewardOutcome::Failed, Value{{"message", "广告超时"}}, "广告超时"},
      {X, RewardOutcome::Closed, Value::object(), "完整观看后才会补满岁华露，本次没有扣除或发放资源。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    screen->on_reward_outcome(c.family, c.outcome, c.result);
    h.frames(2);
    EXPECT_THAT(texts(), Contains(c.seen));
    settle();
    h.frames(8, 0.4);  // a toast runs its course before the next outcome
  }
  EXPECT_NE(GlobalToastLayer::find_in_tree(screen), nullptr) << "the toasts are the app's kind";
}

TEST(FarmScreenRouteTest, TheRouterOpensTheFieldFromTheHubAndItsBackButtonLeavesIt) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  RouteScreens::register_all();
  // The hub's own screen when it is registered, else a plain page in its place.
  const std::string hub_path = RouteTable::scene_path("world_hub");
  const bool stand_in = !gfx::LayoutRegistry::shared().has(hub_path);
  if (stand_in)
    gfx::LayoutRegistry::shared().add(hub_path, [] { return std::make_unique<gfx::Control>("Hub"); });
  h.install_services();
  h.tree().root()->add_child(std::make_unique<GameSession>());
  auto* router = h.mount(std::make_unique<AppRouter>());
  h.frames(5);
  router->navigate_to("world_hub");
  h.frames(5);
  ASSERT_EQ(router->current_screen_name(), "world_hub");
  router->navigate_to("farm_field", Value::object(), true);
  h.frames(3);
  auto* farm = dynamic_cast<FarmScreen*>(router->current_screen());
  ASSERT_NE(farm, nullptr) << "the route shows the farm field";
  EXPECT_THAT(h.visible_texts(), Contains("1  待开垦"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("farm_field_routed"), "");
  ASSERT_TRUE(h.tap_text("开垦荒地"));
  EXPECT_EQ(plot_state(*router->game_data_center(), 1)["state"], "normal");
  ASSERT_TRUE(h.tap_text(FarmResultPopup::CONFIRM_TEXT));
  ASSERT_TRUE(h.tap_text("‹ 返回"));
  h.frames(3);
  EXPECT_EQ(router->current_screen_name(), "world_hub");
  if (stand_in) gfx::LayoutRegistry::shared().remove(hub_path);
}

struct FieldSize {
  gfx::Size2i size;
  // On a 720 phone's own page the tool bar and cards keep their type size, so the field's window
  // is shorter for its width: the field narrows to keep every plot in view, to no less than this.
  float least_width;
};

class FarmFieldSizeTest : public FarmScreenTest, public ::testing::WithParamInterface<FieldSize> {
 protected:
  FarmFieldSizeTest() : FarmScreenTest(GetParam().size) {}
};

TEST_P(FarmFieldSizeTest, TheFieldAtTheDesignSizeAndOnASmallPhone) {
  open_field();
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("farm_field_" + std::to_string(GetParam().size.w)), "");
}

// The field keeps its width however many rows the page holds below it: at
// most the sky is cut, never the plots, and no wide bars stand beside a shrunk
// picture.
TEST_P(FarmFieldSizeTest, TheFieldKeepsItsWidthAndEveryPlotInView) {
  open_field();
  // The dew bottle's row shows once the xinhuo system is awake.
  ASSERT_TRUE(hub->apply_effects(Value{{"xinhuo_change", {{"activated", true}, {"dew_current", 1}}}}));
  screen->setup(Value::object());
  h.frames(3);
  ASSERT_TRUE(h.find_text("岁华瓶", true) != nullptr);
  auto* window = dynamic_cast<gfx::Control*>(screen->find_child("FarmViewport", true));
  ASSERT_NE(window, nullptr);
  const gfx::Rect2 shown = window->global_rect();
  const float drawn_width = screen->canvas()->design_scale() * FarmSceneCanvas::DESIGN_WIDTH;
  EXPECT_GT(drawn_width, GetParam().least_width * shown.size.x)
      << "the field is as wide as its window, give or take";
  for (int id = 1; id <= 6; ++id) {
    const gfx::Rect2 plot = this->plot(id)->global_transform().apply_rect({{0, 0}, this->plot(id)->size()});
    EXPECT_GE(plot.pos.y, shown.pos.y) << id;
    EXPECT_LE(plot.end().y, shown.end().y + 1) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, FarmFieldSizeTest,
                         ::testing::Values(FieldSize{ScreenHarness::PORTRAIT, 0.85f},
                                           FieldSize{ScreenHarness::PHONE_SMALL, 0.65f}),
                         [](const ::testing::TestParamInfo<FieldSize>& info) {
                           return std::to_string(info.param.size.w);
                         });

// With the tomato objective open, the page points the guide at one control at
// a time (bed, seed, dew, harvest) and lets go once the tomato is in.
TEST_F(FarmScreenTest, TheGuideFollowsTheTomatoObjectiveAcrossTheFieldAndThenLetsGo) {
  install_guide_widget_hooks();
  auto game = stocked_game();
  Value state = game->state();
  state["mainline_flow"]["active_beat_id"] = "beat_tomato_table";
  state["inventory"]["tomato_seed"] = 2;
  state["inventory"]["suihua_bottle"] = 1;
  state["xinhuo"]["activated"] = true;
  state["xinhuo"]["dew_current"] = 3;
  game->replace_state(std::move(state));
  open_field(std::move(game), Value{{"focus_id", "plant_crop"}, {"crop_id", "tomato"}});
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  const auto seen = [&](const char* id) {
    auto* c = dynamic_cast<gfx::Control*>(guide.get_registered_target(id));
    return c != nullptr && c->is_visible_in_tree() ? c : nullptr;
  };
  const auto harvested = [&] {
    return get_int(dict_ref(dict_ref(hub->state(), "farm"), "harvested_crop_counts"), "tomato");
  };
  for (int tap = 0; tap < 30 && harvested() < 1; ++tap) {
    gfx::Control* next = seen(guide_ids::CONFIRM_CARD);
    if (next == nullptr) next = seen(guide_ids::RESULT_CARD);
    if (next == nullptr) next = seen(guide_ids::MAINLINE_ACTION);
    ASSERT_NE(next, nullptr) << "nothing to tap after " << recorder.sent.size() << " commands";
    ASSERT_TRUE(h.tap(next));
    h.frames(8, 0.2);
  }
  EXPECT_EQ(harvested(), 1);
  EXPECT_THAT(recorder.refused, IsEmpty()) << "the guide never points at a refused command";
  std::vector<std::string> commands;
  for (const Value& command : recorder.sent)
    commands.push_back(get_string(command, "type") + " " + get_string(command, "crop_id"));
  EXPECT_THAT(commands, Contains("farm.plant_crop tomato"));
  EXPECT_THAT(commands, Contains(HasSubstr("farm.use_suihua_dew")));
  EXPECT_THAT(commands, Not(Contains("farm.plant_crop sweet_potato")));
  // The dish is the kitchen's: nothing here is the objective's any more.
  h.frames(8, 0.2);
  EXPECT_EQ(seen(guide_ids::MAINLINE_ACTION), nullptr);
}

}  // namespace
}  // namespace tv::ui

// The stove as a player plays it on a real game under a stepped clock: a pot
// begun with the main button, prepared by itself after 0.8 s, the fire held
// and released (a table of holds and the performance each sends), served at
// once behind the serving card; a mastered dish quick-cooked; a pot left
// during preparation given back; and an unknown recipe leading to the tech
// tree's dialog. And the first tomato dish as the guide leads it, by what the
// page holds as the mainline action alone.

#include "ui/screens/cooking/CookingScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/feedback/FeedbackPresenter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/gameplay/cooking/CookingHeatTiming.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/view_models/cooking/TomatoWalk.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class CookingScreenTest : public test::GameScreenFixture {
 protected:
  CookingScreenTest() : GameScreenFixture(Value{{"weather_seed", 17}}) {}
  void SetUp() override {
    GameScreenFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(hub->apply_effects(
        Value{{"inventory_change", {{"tomato", 2}, {"dirty_water", 4}, {"wood_bundle", 2}}}}));
  }
  void TearDown() override {
    if (screen != nullptr) screen->queue_free();
    if (h.ok()) h.frames(2);
  }

  void open(const std::string& focus = "tomato_stew") {
    screen = GameScreenFixture::open<CookingScreen>(Value{{"focus_id", focus}});
    h.frames(2);
    sent.clear();
  }
  gfx::Vec2 main_button() const {
    const gfx::Control* b = h.find("CookingScreen/CookingActionButton");
    return b->global_rect().pos + b->size() * 0.5f;
  }
  std::vector<std::string> types() const { return sent_types(); }
  const Value* step(const std::string& name) const {
    for (const Value& c : sent)
      if (get_string(c, "type") == "cooking.advance_step" && get_string(c, "step") == name) return &c;
    return nullptr;
  }

  CookingScreen* screen = nullptr;
};

// The recipe paper pictures its dish as the kit draws it, each dish its own, never its first character.
TEST_F(CookingScreenTest, TheRecipePaperPicturesItsDish) {
  std::vector<std::string> shots;
  gfx::Rect2 slot;
  for (const char* dish : {"tomato_stew", "sweet_potato_porridge"}) {
    SCOPED_TRACE(dish);
    open(dish);
    const std::string name = PlayerFacingNames::name_of(dish);
    EXPECT_EQ(h.find_text(text_left(name, 1)), nullptr) << "the dish's initial on a disc";
    const std::vector<gfx::Control*> drawn = test::controls_named(screen, "DishDrawing");
    ASSERT_EQ(drawn.size(), 1u);
    slot = drawn[0]->global_rect();
    shots.push_back(h.screenshot(std::string("cooking_dish_") + dish));
    EXPECT_TRUE(test::picture_drawn_at(shots.back(), slot));
    screen->queue_free();
    screen = nullptr;
    h.frames(2);
  }
  EXPECT_GE(
      (test::colour_hash(test::cut(shots[0], slot)) ^ test::colour_hash(test::cut(shots[1], slot))).count(),
      8u);
}

TEST_F(CookingScreenTest, APotIsBegunPreparedHeldAndServed) {
  open();
  EXPECT_THAT(h.visible_texts(), Contains("番茄炖菜"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("cooking_screen");
  ASSERT_TRUE(h.tap_text("开始烹饪"));
  EXPECT_EQ(types(), std::vector<std::string>{"cooking.begin"});
  EXPECT_THAT(h.visible_texts(), Contains("备料中…"));
  h.advance(0.9);
  ASSERT_NE(step("prep"), nullptr) << "the preparation goes by itself";
  EXPECT_DOUBLE_EQ(get_float(*step("prep"), "performance"), 1.0);
  EXPECT_THAT(h.visible_texts(), Contains("按住添柴　松手定火"));
  h.advance(1.0);  // the step's feedback line has gone

  h.drag(main_button(), main_button(), 65);  // about 1.08 s of holding: the centre of the window
  ASSERT_NE(step("heat"), nullptr);
  EXPECT_GT(get_float(*step("heat"), "performance"), 0.99);
  EXPECT_EQ(types().back(), "cooking.complete") << "a good heat step serves at once";
  h.frames(20);
  EXPECT_THAT(h.visible_texts(), Contains("番茄炖菜 · 出锅"));
  EXPECT_THAT(h.visible_texts(), Contains("火候正好"));
  EXPECT_TRUE(screen->locked()) << "the serving card holds the stove";
  h.screenshot("cooking_serving");
  h.advance(1.2);
  EXPECT_FALSE(screen->locked());
  EXPECT_EQ(get_int(hub->state()["inventory"], "tomato_stew"), 1);
  EXPECT_THAT(h.visible_texts(), Contains("开始烹饪"));
}

// How long the fire is held decides the heat step's performance.
TEST_F(CookingScreenTest, TheHoldDecidesTheHeatPerformance) {
  struct Row {
    int frames;
    double low, high;
  };
  const Row table[] = {
      {2, 0.25, 0.25},        // a tap at step 1
      {65, 0.99, 1.0},        // the centre of the window
      {120, 0.5175, 0.7065},  // two seconds: overheated
  };
  open();
  for (const Row& row : table) {
    sent.clear();
    ASSERT_TRUE(h.tap_text("开始烹饪")) << row.frames;
    h.advance(1.9);
    h.drag(main_button(), main_button(), row.frames);
    const Value* heat = step("heat");
    ASSERT_NE(heat, nullptr) << row.frames;
    const double p = get_float(*heat, "performance");
    EXPECT_GE(p, row.low - 1e-9) << row.frames;
    EXPECT_LE(p, row.high + 1e-9) << row.frames;
    h.advance(1.4);  // serving card
    ASSERT_TRUE(hub->apply_effects(
        Value{{"inventory_change", {{"tomato", 1}, {"dirty_water", 2}, {"wood_bundle", 1}}}}));
    h.frame();
  }
}

TEST_F(CookingScreenTest, AMasteredDishIsQuickCookedAtOrdinaryQuality) {
  ASSERT_TRUE(hub->apply_effects(Value{{"cooking_change", {{"recipe_mastery", {{"tomato_stew", 30}}}}}}));
  open();
  ASSERT_TRUE(h.tap_text("熟练"));
  EXPECT_THAT(h.visible_texts(), Contains("熟练烹制 1.5秒"));
  h.advance(1.0);
  EXPECT_EQ(types(), std::vector<std::string>{"cooking.begin"}) << "the preparation waits for the quick cook";
  h.advance(0.6);
  const std::vector<std::string> want{"cooking.begin", "cooking.advance_step", "cooking.advance_step",
                                      "cooking.complete"};
  EXPECT_EQ(types(), want);
  EXPECT_DOUBLE_EQ(get_float(*step("prep"), "performance"), CookingHeatTiming::QUICK_PERFORMANCE);
  EXPECT_DOUBLE_EQ(get_float(*step("heat"), "performance"), CookingHeatTiming::QUICK_PERFORMANCE);
  h.frames(20);
  EXPECT_THAT(h.visible_texts(), Contains("普通"));
}

TEST_F(CookingScreenTest, LeavingDuringThePreparationGivesEverythingBack) {
  open();
  ASSERT_TRUE(h.tap_text("开始烹饪"));
  EXPECT_EQ(get_int(hub->state()["inventory"], "tomato"), 1);
  screen->queue_free();
  screen = nullptr;
  h.frames(60);  // the preparation timer would have fired by now
  EXPECT_EQ(types(), (std::vector<std::string>{"cooking.begin", "cooking.cancel"}));
  EXPECT_EQ(get_int(hub->state()["inventory"], "tomato"), 2);
  EXPECT_TRUE(dict_ref(hub->state()["cooking"], "active_session").empty());
}

TEST_F(CookingScreenTest, BatchChoiceShowsItsNoticeThenReturns) {
  open();
  ASSERT_TRUE(h.tap_text("2批"));
  EXPECT_EQ(screen->chosen_batch(), 2);
  EXPECT_EQ(screen->notice_text(), "本次准备2批，完整操作只需进行一遍。");
  h.advance(1.9);
  EXPECT_EQ(screen->notice_text(), "");
  EXPECT_THAT(h.visible_texts(), Contains("1批"));
  EXPECT_TRUE(sent.empty());
}

TEST_F(CookingScreenTest, AnUnknownRecipeOpensTheTechDialog) {
  open("");
  // Turn through the papers until one is still unknown.
  for (int i = 0; i < 20 && screen->view()["selected"]["status"] != "unknown"; ++i) {
    ASSERT_TRUE(h.tap_text("›"));
  }
  ASSERT_EQ(screen->view()["selected"]["status"], "unknown");
  EXPECT_THAT(h.visible_texts(), Contains("未知菜肴"));
  ASSERT_TRUE(h.tap_path("CookingScreen/RecipePaperButton"));
  h.frame();
  EXPECT_THAT(h.visible_texts(), Contains("未解锁菜肴"));
  EXPECT_THAT(h.visible_texts(), Contains("前往薪火天工录"));
  h.screenshot("cooking_unknown_recipe");
  ASSERT_TRUE(h.tap_text("取消"));
  h.frame();
  EXPECT_THAT(h.visible_texts(), ::testing::Not(Contains("未解锁菜肴")));
}

// The first tomato dish on a game played to it: the page opened as the hub's
// card opens it, every tap on what it holds as the mainline action, at the
// guided walk's pace (a tap, then 0.7 s of frames).
class CookingObjectiveTest : public test::GameScreenFixture {
 protected:
  CookingObjectiveTest() : GameScreenFixture(Value{{"weather_seed", 7}}) {}
  void SetUp() override {
    GameScreenFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(tv::test::TomatoWalk(*hub).run_to_harvested_tomato());
    recorder.clear();
  }
  void TearDown() override {
    if (screen != nullptr) screen->queue_free();
    if (h.ok()) h.frames(2);
  }
  // Where the hub's card for the objective leads; `route` is where it must lead.
  void open_from_the_card(const char* route = "cooking") {
    const Value& card = dict_ref(*hub->snapshot(), "active_objective");
    ASSERT_EQ(get_string(card, "target_route"), route);
    screen = open<CookingScreen>(Value{{"focus_id", "tomato_stew"}});
    h.frames(2);
    sent.clear();
  }
  static gfx::Control* registered(const char* id) {
    return dynamic_cast<gfx::Control*>(GuideTargetRegistry::widgets().get_target(id));
  }
  bool cooked() const {
    for (const Value& id : array_ref(dict_ref(hub->state(), "quest_state"), "completed_ids"))
      if (id == "tomato_on_table") return true;
    return false;
  }

  CookingScreen* screen = nullptr;
};

TEST_F(CookingObjectiveTest, TheHighlightsAloneCookAndServeTheDish) {
  // The guided beds can drink every drop of water before the tomato ripens:
  // the first dish asks for the harvest and the fire only.
  const Value& inventory = hub->state()["inventory"];
  // A bundle of fuel bought at the store, where the card sends a player without any.
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change",
                                        {{"dirty_water", -get_int(inventory, "dirty_water")},
                                         {"clean_water", -get_int(inventory, "clean_water")},
                                         {"fuel", 1 - get_int(inventory, "fuel")}}}}));
  open_from_the_card();
  EXPECT_THAT(h.visible_texts(), Contains("番茄炖菜"));
  gfx::Control* action = h.find("CookingScreen/CookingActionButton");
  EXPECT_EQ(registered(guide_ids::MAINLINE_ACTION), action);
  EXPECT_EQ(registered(guide_ids::PAGE_BACK), h.find("CookingScreen/BackButton"));
  h.screenshot("cooking_tomato_objective");
  for (int tap = 0; tap < 8 && !cooked(); ++tap) {
    gfx::Control* pick = registered(guide_ids::MAINLINE_ACTION);
    ASSERT_NE(pick, nullptr) << "nothing highlighted after " << tap << " taps";
    ASSERT_TRUE(h.tap(pick)) << tap;
    h.frames(7, 0.1);
  }
  EXPECT_TRUE(cooked());
  EXPECT_THAT(refused, IsEmpty());
  const std::vector<std::string> want{"cooking.begin", "cooking.advance_step", "cooking.advance_step",
                                      "cooking.complete"};
  EXPECT_EQ(sent_types(), want);
  EXPECT_EQ(get_int(hub->state()["inventory"], "tomato_stew"), 1);
  EXPECT_EQ(registered(guide_ids::MAINLINE_ACTION), nullptr) << "the objective is met: home again";
  EXPECT_EQ(registered(guide_ids::PAGE_BACK), h.find("CookingScreen/BackButton"));
  h.advance(1.0);  // the serving card ends and the page refreshes
  EXPECT_THAT(h.visible_texts(), Contains("开始烹饪"));
  EXPECT_EQ(registered(guide_ids::MAINLINE_ACTION), nullptr);
}

TEST_F(CookingObjectiveTest, WithoutFuelTheCardLeadsElsewhereAndThePageHoldsNoAction) {
  const Value& inventory = hub->state()["inventory"];
  ASSERT_TRUE(hub->apply_effects(
      Value{{"inventory_change",
             {{"wood_bundle", -get_int(inventory, "wood_bundle")}, {"fuel", -get_int(inventory, "fuel")}}}}));
  open_from_the_card("general_store");  // the card leads to the fuel first; the stove, opened anyway:
  EXPECT_EQ(registered(guide_ids::MAINLINE_ACTION), nullptr);
  EXPECT_EQ(registered(guide_ids::PAGE_BACK), h.find("CookingScreen/BackButton"));
  ASSERT_TRUE(h.tap_text("开始烹饪"));
  EXPECT_THAT(screen->notice_text(), HasSubstr("柴"));
  EXPECT_EQ(refused, std::vector<std::string>{"灶边缺料"});
}

struct ToastCase {
  gfx::Size2i window, page;
  bool page_clear;
};

class CookingToastTest : public test::GameScreenFixture, public ::testing::WithParamInterface<ToastCase> {
 protected:
  CookingToastTest() : GameScreenFixture(Value{{"weather_seed", 17}}, GetParam().window, GetParam().page) {}
};

TEST_P(CookingToastTest, AToastOverTheStoveCoversNoWordOfThePage) {
  // A served pot's long summary comes up over the stove: between its columns, not over them, on
  // the design page and on it drawn into a small phone's window. On a small phone's own page
  // there is no free column wide enough: the toast may lie over the page, but its words show whole.
  const ToastCase& c = GetParam();
  const gfx::Size2i size = c.window;
  {
    ASSERT_TRUE(hub->apply_effects(
        Value{{"inventory_change", {{"tomato", 2}, {"dirty_water", 4}, {"wood_bundle", 2}}}}));
    auto* screen = open<CookingScreen>(Value{{"focus_id", "tomato_stew"}});
    auto* presenter = h.mount(std::make_unique<FeedbackPresenter>());
    presenter->setup(hub.get());
    h.frames(3);
    presenter->toast_layer()->show_titled_message(
        "收获入账", "番茄炖菜出锅：番茄 -2，干净井水 -1，柴 -1；一家人吃上热饭，体力 +2，初入茅庐 +10。",
        "reward");
    h.frames(6);
    ASSERT_TRUE(presenter->toast_layer()->is_showing());
    const auto* frame =
        dynamic_cast<const gfx::Control*>(presenter->toast_layer()->find_child("GlobalToastFrame", true));
    ASSERT_NE(frame, nullptr);
    const gfx::Rect2 toast = frame->global_rect();
    // No word of the page under it: the ingredient columns, the recipe paper, the action.
    size_t seen = 0;
    for (const gfx::SeenText& t : gfx::TextFinder::seen_texts(screen)) {
      SCOPED_TRACE(t.text);
      if (c.page_clear) {
        EXPECT_TRUE(toast.intersection(t.shown).empty());
      }
      ++seen;
    }
    ASSERT_GT(seen, 12u) << "the page's slots and paper are on screen";
    h.screenshot("cooking_toast_" + std::to_string(size.w) + (c.page.w > 0 ? "_drawn" : ""));
    // Its own words show whole, inside the screen.
    for (const gfx::SeenText& t : gfx::TextFinder::seen_texts(frame)) {
      SCOPED_TRACE(t.text);
      EXPECT_FALSE(t.clipped());
    }
    presenter->queue_free();
    screen->queue_free();
    h.frames(2);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, CookingToastTest,
                         ::testing::Values(ToastCase{ScreenHarness::PORTRAIT, {0, 0}, true},
                                           ToastCase{ScreenHarness::PHONE_SMALL, ScreenHarness::PORTRAIT,
                                                     true},
                                           ToastCase{ScreenHarness::PHONE_SMALL, {0, 0}, false}),
                         [](const ::testing::TestParamInfo<ToastCase>& info) {
                           return std::to_string(info.param.window.w) +
                                  (info.param.page.w > 0 ? "_drawn" : "");
                         });

}  // namespace
}  // namespace tv::ui

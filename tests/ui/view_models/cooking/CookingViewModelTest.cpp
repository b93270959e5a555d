// The cooking page's view and texts: defaults without an overview, a real
// new game's recipes, the twelve slots for the unlocked counts, the recipe
// paper by status and the lines of the timing bar; the stove's part in the
// active objective and the control the guide is pointed at for it.

#include "ui/view_models/cooking/CookingViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/cooking/TomatoWalk.h"

namespace tv {
namespace {

using VM = CookingViewModel;

// An overview of the wrong type counts as no overview: the string "broken" gives no recipes, six
// slots and day 1 instead of an error.
TEST(CookingViewModelTest, DefaultsAndARealSnapshot) {
  const Value empty = VM::build_view(Value{{"cooking_overview", "broken"}});
  EXPECT_TRUE(empty["recipes"].empty());
  EXPECT_EQ(empty["ingredient_slots"], 6);
  EXPECT_EQ(empty["selected_recipe_id"], "");
  EXPECT_EQ(empty["day"], 1);
  EXPECT_FALSE(get_bool(empty, "packaging_unlocked"));
  // The stove's water is the clean water it cooks with, named so: it never reads against the
  // home's "饮水", which counts the muddy water too.
  EXPECT_EQ(VM::placeholder_resource_text(), "粮 0　肉 0　净水 0　柴 0　盐 0");

  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  const Value view = VM::build_view(*hub->snapshot());
  ASSERT_FALSE(view["recipes"].empty());
  // With nothing chosen yet the first recipe is the selected one; the empty view above has no
  // first recipe and answers "".
  EXPECT_EQ(view["selected_recipe_id"], view["recipes"][0]["id"]);
  EXPECT_EQ(view["steps"].size(), 2u);
  EXPECT_THAT(VM::resource_text(view["resources"], false), ::testing::StartsWith("余粮 "));
}

// The stove's 余粮 is the household's one food figure (grain in the jar included), the one the
// field, the store and the watch read; without that figure it keeps the stove's own count.
TEST(CookingViewModelTest, TheFoodFigureIsTheHouseholdsOne) {
  struct Case {
    const char* name;
    Value snapshot;
    const char* starts;
  };
  // The stove's own count is 0.0, so the household's 0.5 in the first case can only come from
  // food_overview. The text "x" is no number, so the last case falls back to 0.0 just as a missing
  // figure does.
  const Value stove{{"resources", Value{{"food_value", 0.0}, {"meat", 2}}}};
  const Case cases[] = {
      {"grain only", Value{{"cooking_overview", stove}, {"food_overview", Value{{"total_food_value", 0.5}}}},
       "余粮 0.5　肉 2"},
      {"no household figure", Value{{"cooking_overview", stove}}, "余粮 0.0　肉 2"},
      {"a broken figure",
       Value{{"cooking_overview", stove}, {"food_overview", Value{{"total_food_value", "x"}}}},
       "余粮 0.0　肉 2"},
  };
  for (const Case& c : cases)
    EXPECT_THAT(VM::resource_text(VM::build_view(c.snapshot)["resources"], false),
                ::testing::StartsWith(c.starts))
        << c.name;

  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  const Value& snapshot = *hub->snapshot();
  const double household = get_float(dict_ref(snapshot, "food_overview"), "total_food_value");
  // A household figure of zero could not be told from a missing one in the text, so the comparison
  // below needs some food in stock.
  ASSERT_GT(household, 0.0);
  EXPECT_THAT(VM::resource_text(VM::build_view(snapshot)["resources"], false),
              ::testing::StartsWith(fmt("余粮 %.1f", household)));
}

TEST(CookingViewModelTest, SlotsFollowTheUnlockedCount) {
  Value rows = Value::array();
  // Nine rows, indexes 0 to 8, with the amount equal to the index and only the first one required.
  // Twelve slots therefore leave three without a row.
  for (int i = 0; i < 9; ++i)
    rows.push_back(
        Value{{"item_id", fmt("i%d", i)}, {"name", fmt("料%d", i)}, {"amount", i}, {"required", i == 0}});
  struct Row {
    int64_t unlocked;
    int64_t open;  // slots unlocked after clamping
    bool bonus_shown;
  };
  // The unlocked count is held between 6 and 12: 4 opens six slots and 20 opens twelve. The list
  // keeps its twelve entries either way, and only the `unlocked` flags differ.
  const Row table[] = {{8, 8, false}, {12, 12, true}, {4, 6, false}, {20, 12, true}};
  for (const Row& row : table) {
    const Value slots = VM::slots(Value{{"ingredients", rows}, {"ingredient_slots", row.unlocked}}, false);
    ASSERT_EQ(slots.size(), 12u);
    int64_t open = 0;
    for (const Value& s : slots) open += get_bool(s, "unlocked") ? 1 : 0;
    EXPECT_EQ(open, row.open) << row.unlocked;
    // Index 10 is the eleventh box, past the ten ordinary ones; it is shown at twelve open boxes
    // and hidden at six or eight.
    EXPECT_EQ(get_bool(slots[10], "shown"), row.bonus_shown) << row.unlocked;
  }
  const Value eight = VM::slots(Value{{"ingredients", rows}, {"ingredient_slots", 8}}, false);
  EXPECT_EQ(eight[0]["shelf"], "left");
  EXPECT_EQ(eight[1]["shelf"], "right");
  EXPECT_TRUE(get_bool(eight[0], "required"));
  EXPECT_EQ(eight[0]["amount_text"], "可用 0");
  // A row past the unlocked boxes sits locked: its name, no amount.
  EXPECT_EQ(eight[8]["name"], "料8");
  EXPECT_FALSE(get_bool(eight[8], "enabled"));
  // The rows end at index 8, so this locked box has no ingredient to name and takes the general
  // text with an amount of 0.
  EXPECT_EQ(eight[9]["name"], "材料盒未解锁");
  EXPECT_EQ(eight[9]["tooltip"], "材料盒未解锁，现有 0");
  // An open box without a row reads as yet to be discovered, which keeps it apart from a locked
  // one.
  EXPECT_EQ(VM::slots(Value{{"ingredient_slots", 8}}, true)[0]["name"], "待发现");
}

TEST(CookingViewModelTest, RecipePaperByStatus) {
  EXPECT_EQ(VM::recipe_description(Value::object(), false), "研究灶火知识后，菜谱会在纸页上显现。");
  EXPECT_EQ(VM::dish_name(Value::object()), "未知菜肴");
  EXPECT_EQ(VM::recipe_description(Value{{"status", "hinted"}}, false),
            "做法已经明白，还需亲手见过关键原料。");
  // The card covers the full layout. Supplies go in brackets under short names, so 干净井水 becomes 净水
  // and 柴炭燃料 becomes 柴, and mastery 130 is shown as 100/100. With the flag set to true the bracket
  // is dropped while the ingredients and the effect line stay.
  const Value card{{"status", "mastered"},
                   {"ingredients", Value::array({Value{{"name", "红薯"}, {"have", 2}, {"need", 1}}})},
                   {"supplies", Value::array({Value{{"name", "干净井水"}, {"have", 0}, {"need", 1}},
                                              Value{{"name", "柴炭燃料"}, {"have", 5}, {"need", 1}}})},
                   {"mastery", 130},
                   {"mastery_label", "熟能生巧"},
                   {"can_quick_cook", true},
                   {"effect_text", "体力 +5"}};
  EXPECT_EQ(VM::recipe_description(card, false),
            "红薯 可用2/1 （净水0/1 柴5/1）\n效果：体力 +5 熟能生巧 100/100（可快捷）");
  EXPECT_EQ(VM::recipe_description(card, true), "红薯 可用2/1\n效果：体力 +5 熟能生巧 100/100（可快捷）");
  // With no ingredients, effect or mastery label given, each part has its own default text, and a
  // mastery of 10 is labelled 略通门道.
  const Value bare{{"status", "unlocked"}, {"mastery", 10}};
  EXPECT_EQ(VM::recipe_description(bare, false),
            "这一页菜谱已经可以开火。\n效果：基础家常饭食 略通门道 10/100");
}

TEST(CookingViewModelTest, TimingLinesAndButtons) {
  EXPECT_EQ(VM::main_button_text(Value::object()), "开始烹饪");
  EXPECT_EQ(VM::main_button_text(Value{{"id", "c"}, {"step_index", 0}}), "备料中…");
  // An empty session means no pot is begun; once there is one, step_index picks the text, 0 for
  // preparing and 1 for the fire.
  EXPECT_EQ(VM::main_button_text(Value{{"id", "c"}, {"step_index", 1}}), "按住添柴　松手定火");
  EXPECT_EQ(VM::heat_label(0.704), "火候 70%　亮区松手");
  EXPECT_EQ(VM::quick_label(1.5), "熟练烹制 1.5秒");
  EXPECT_EQ(VM::batch_notice(2), "本次准备2批，完整操作只需进行一遍。");
  EXPECT_EQ(VM::result_text(Value{{"title", "灶边缺料"}}), "灶边缺料");
  // 3.25 is an exact half in binary and must show as 3.3, so halves round up here; a plain "%.1f"
  // that rounds ties to even would print 3.2. Water and salt are left out of the input and read as
  // 0.
  EXPECT_EQ(VM::resource_text(Value{{"food_value", 3.25}, {"meat", 1}, {"fuel", 4}}, true),
            "粮 3.3　肉1　净水0　柴4　盐0");
}

// The objective sends the player to the stove only while its next step is a dish.
TEST(CookingViewModelTest, TheObjectiveOnTheStove) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  EXPECT_TRUE(VM::objective(*hub->snapshot()).empty()) << "a new game's first step is not at the stove";
  // The walk dispatches to this same hub, so the snapshots taken below already hold the harvested
  // tomato.
  ASSERT_TRUE(test::TomatoWalk(*hub).run_to_harvested_tomato());
  const Value view = VM::build_view(*hub->snapshot());
  EXPECT_EQ(view["objective"], (Value{{"recipe_id", "tomato_stew"}}));

  const Value begun = hub->dispatch(Value{{"type", "cooking.begin"}, {"recipe_id", "tomato_stew"}});
  ASSERT_TRUE(get_bool(begun, "success")) << begun;
  // The order counts: the pot goes through prep and then heat before cooking.complete may serve
  // it. The objective has to outlast both steps and end only with the serving.
  for (const char* step : {"prep", "heat"})
    ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "cooking.advance_step"}, {"step", step}}), "success"));
  EXPECT_FALSE(VM::objective(*hub->snapshot()).empty()) << "not met until the pot is served";
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "cooking.complete"}}), "success"));
  EXPECT_TRUE(VM::objective(*hub->snapshot()).empty());

  // A met item, or a card for another page, gives the stove nothing to do.
  const Value met{
      {"active_objective",
       {{"target_route", "cooking"},
        {"current_objective_id", "cooked"},
        {"objective", {{"items", Value::array({Value{{"id", "cooked"}, {"completed", true}}})}}}}}};
  EXPECT_TRUE(VM::objective(met).empty());
  const Value elsewhere{
      {"active_objective", {{"current_objective_id", "sold"}, {"cta", {{"target_route", "market_v3"}}}}}};
  EXPECT_TRUE(VM::objective(elsewhere).empty());
  // The card sends for fuel first, yet a pot begun is still the stove's to finish.
  const Value for_fuel{{"active_objective",
                        {{"current_objective_id", "cooked"},
                         {"cta", {{"target_route", "general_store"}, {"focus_id", "fuel"}}},
                         {"objective",
                          {{"items", Value::array({Value{{"id", "cooked"},
                                                         {"type", "cooking_recipe_completed"},
                                                         {"recipe_id", "tomato_stew"}}})}}}}}};
  // The item whose id equals current_objective_id is the one that speaks here: its type makes it a
  // stove task and its recipe_id names the dish, although the card's route is the general store.
  EXPECT_EQ(VM::objective(for_fuel), (Value{{"recipe_id", "tomato_stew"}}));
  // Without a list of items the card itself decides: its route is cooking, so its focus_id is
  // taken as the recipe.
  const Value by_cta{{"active_objective",
                      {{"current_objective_id", "cooked"},
                       {"cta", {{"target_route", "cooking"}, {"focus_id", "millet_porridge"}}}}}};
  EXPECT_EQ(VM::objective(by_cta)["recipe_id"], "millet_porridge");
}

TEST(CookingViewModelTest, TheGuidedControlFollowsThePot) {
  const Value recipes = Value::array(
      {Value{{"id", "a"}}, Value{{"id", "b"}}, Value{{"id", "c"}}, Value{{"id", "d"}}, Value{{"id", "e"}}});
  // A null `want` gives an empty objective, so the stove has nothing to guide. An empty string
  // gives an objective that names no dish, which any recipe satisfies.
  auto view = [&](const char* want, const char* selected, Value session) {
    Value v{{"recipes", recipes}, {"selected_recipe_id", selected}, {"active_session", std::move(session)}};
    v["objective"] = want == nullptr ? Value::object() : Value{{"recipe_id", want}};
    return v;
  };
  const Value none = Value::object();
  const Value pot{{"id", "cook_1_1"}, {"step_index", 1}};
  struct Row {
    const char* name;
    Value view;
    int64_t batch;
    // Whether one, two or three batches can be begun, so index 0 stands for a single batch. That
    // is why batch 2 with {true, false, false} points at "batch1".
    bool can_begin[3];
    const char* want;
  };
  // A begun pot wins over everything else, even with another dish selected. Without one the
  // recipes form a ring of five and the shorter way round is chosen: from c to b is one step back,
  // from b to d two forward against three back, from e to a one forward against four back. Only on
  // the right dish does the stock decide, and with no batch possible the answer is empty.
  const Row table[] = {
      {"no objective here", view(nullptr, "b", none), 1, {true, true, true}, ""},
      {"begin the objective's dish", view("b", "b", none), 1, {true, false, false}, "action"},
      {"a pot on the stove", view("b", "b", pot), 1, {false, false, false}, "action"},
      {"another dish's pot is finished first", view("b", "d", pot), 1, {false, false, false}, "action"},
      {"the chosen batch is short, one is not", view("b", "b", none), 2, {true, false, false}, "batch1"},
      {"stock short: nothing here gets it", view("b", "b", none), 1, {false, false, false}, ""},
      {"turned one past it", view("b", "c", none), 1, {true, true, true}, "previous"},
      {"turned before it", view("d", "b", none), 1, {true, true, true}, "next"},
      {"nearer round the end", view("a", "e", none), 1, {true, true, true}, "next"},
      {"a focus that names no recipe", view("zz", "c", none), 1, {true, false, false}, "action"},
      {"any dish will do", view("", "c", none), 1, {true, false, false}, "action"},
  };
  for (const Row& row : table)
    EXPECT_EQ(VM::mainline_control(row.view, row.batch, row.can_begin), row.want) << row.name;
}

}  // namespace
}  // namespace tv

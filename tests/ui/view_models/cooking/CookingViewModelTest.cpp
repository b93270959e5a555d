// The cooking page's view and texts: defaults without an overview, a real
// new game's recipes, the twelve slots for the unlocked counts, the recipe
// paper by status and the lines of the timing bar.

#include "ui/view_models/cooking/CookingViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using VM = CookingViewModel;

TEST(CookingViewModelTest, DefaultsAndARealSnapshot) {
  const Value empty = VM::build_view(Value{{"cooking_overview", "broken"}});
  EXPECT_TRUE(empty["recipes"].empty());
  EXPECT_EQ(empty["ingredient_slots"], 6);
  EXPECT_EQ(empty["selected_recipe_id"], "");
  EXPECT_EQ(empty["day"], 1);
  EXPECT_FALSE(get_bool(empty, "packaging_unlocked"));
  EXPECT_EQ(VM::placeholder_resource_text(), "粮 0　肉 0　水 0　柴 0　盐 0");

  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  const Value view = VM::build_view(*hub->snapshot());
  ASSERT_FALSE(view["recipes"].empty());
  EXPECT_EQ(view["selected_recipe_id"], view["recipes"][0]["id"]);
  EXPECT_EQ(view["steps"].size(), 2u);
  EXPECT_THAT(VM::resource_text(view["resources"], false), ::testing::StartsWith("余粮 "));
}

TEST(CookingViewModelTest, SlotsFollowTheUnlockedCount) {
  Value rows = Value::array();
  for (int i = 0; i < 9; ++i)
    rows.push_back(
        Value{{"item_id", fmt("i%d", i)}, {"name", fmt("料%d", i)}, {"amount", i}, {"required", i == 0}});
  struct Row {
    int64_t unlocked;
    int64_t open;  // slots unlocked after clamping
    bool bonus_shown;
  };
  const Row table[] = {{8, 8, false}, {12, 12, true}, {4, 6, false}, {20, 12, true}};
  for (const Row& row : table) {
    const Value slots = VM::slots(Value{{"ingredients", rows}, {"ingredient_slots", row.unlocked}}, false);
    ASSERT_EQ(slots.size(), 12u);
    int64_t open = 0;
    for (const Value& s : slots) open += get_bool(s, "unlocked") ? 1 : 0;
    EXPECT_EQ(open, row.open) << row.unlocked;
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
  EXPECT_EQ(eight[9]["name"], "材料盒未解锁");
  EXPECT_EQ(eight[9]["tooltip"], "材料盒未解锁，现有 0");
  EXPECT_EQ(VM::slots(Value{{"ingredient_slots", 8}}, true)[0]["name"], "待发现");
}

TEST(CookingViewModelTest, RecipePaperByStatus) {
  EXPECT_EQ(VM::recipe_description(Value::object(), false), "研究灶火知识后，菜谱会在纸页上显现。");
  EXPECT_EQ(VM::dish_name(Value::object()), "未知菜肴");
  EXPECT_EQ(VM::recipe_description(Value{{"status", "hinted"}}, false),
            "做法已经明白，还需亲手见过关键原料。");
  const Value card{{"status", "mastered"},
                   {"ingredients", Value::array({Value{{"name", "红薯"}, {"have", 2}, {"need", 1}}})},
                   {"supplies", Value::array({Value{{"name", "干净井水"}, {"have", 0}, {"need", 1}},
                                              Value{{"name", "柴炭燃料"}, {"have", 5}, {"need", 1}}})},
                   {"mastery", 130},
                   {"mastery_label", "熟能生巧"},
                   {"can_quick_cook", true},
                   {"effect_text", "体力 +5"}};
  EXPECT_EQ(VM::recipe_description(card, false),
            "红薯 可用2/1 （水0/1 柴5/1）\n效果：体力 +5 熟能生巧 100/100（可快捷）");
  EXPECT_EQ(VM::recipe_description(card, true), "红薯 可用2/1\n效果：体力 +5 熟能生巧 100/100（可快捷）");
  const Value bare{{"status", "unlocked"}, {"mastery", 10}};
  EXPECT_EQ(VM::recipe_description(bare, false),
            "这一页菜谱已经可以开火。\n效果：基础家常饭食 略通门道 10/100");
}

TEST(CookingViewModelTest, TimingLinesAndButtons) {
  EXPECT_EQ(VM::main_button_text(Value::object()), "开始烹饪");
  EXPECT_EQ(VM::main_button_text(Value{{"id", "c"}, {"step_index", 0}}), "备料中…");
  EXPECT_EQ(VM::main_button_text(Value{{"id", "c"}, {"step_index", 1}}), "按住添柴　松手定火");
  EXPECT_EQ(VM::heat_label(0.704), "火候 70%　亮区松手");
  EXPECT_EQ(VM::quick_label(1.5), "熟练烹制 1.5秒");
  EXPECT_EQ(VM::batch_notice(2), "本次准备2批，完整操作只需进行一遍。");
  EXPECT_EQ(VM::result_text(Value{{"title", "灶边缺料"}}), "灶边缺料");
  EXPECT_EQ(VM::resource_text(Value{{"food_value", 3.25}, {"meat", 1}, {"fuel", 4}}, true),
            "粮 3.3　肉1　水0　柴4　盐0");
}

}  // namespace
}  // namespace tv

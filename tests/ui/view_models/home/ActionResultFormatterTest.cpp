// Results of real commands as the hub's result popup shows them, and the badge
// and chip rules over a table of results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/home/SurvivalViewModel.h"

namespace tv {
namespace {

using VM = SurvivalViewModel;

// Flattens each chip to "label value sign". The last sign is the chip's positive flag, not the
// sign of the number, so "肠胃风险 -57 +" is a fall that counts as good. Order is kept, so comparing
// two lists also checks the order of the chips.
std::vector<std::string> chip_texts(const Value& view) {
  std::vector<std::string> out;
  for (const Value& chip : view["effects"]) {
    out.push_back(get_string(chip, "label") + " " + get_string(chip, "value") +
                  (get_bool(chip, "positive") ? " +" : " -"));
  }
  return out;
}

// Starts from 0, so after and delta hold the same number. The argument is stored as a double even
// when a caller passes 1, yet the expected chips print whole numbers without a decimal point.
Value change(double delta) { return Value{{"before", 0}, {"after", delta}, {"delta", delta}}; }

// The commands share one hub and run in order, each on the state the one before it left. The story
// comes first because on day 1 the rest is refused until the waking story has been read.
TEST(ActionResultFormatterTest, RealResults) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();

  const Value story = VM::format_action_result(hub->dispatch(Value{{"type", "mainline.consume_story"}}));
  EXPECT_EQ(story["title"], "残宅醒来");
  // Reading the first story reaches no milestone: the purse milestones count
  // only money earned beyond the starting purse.
  EXPECT_EQ(story["badge"], "行动完成");
  // No changes must give an empty array, not null or a missing key; the loops over effects in this
  // test rely on that shape.
  EXPECT_EQ(story["effects"], Value::array());
  EXPECT_EQ(story["action_id"], "");
  EXPECT_EQ(story["scene_image"], "assets/images/transparent/28_particlepack/particle_017.png");

  // Digging finds only bitter roots: a neutral outcome that is not a success.
  const Value roots = VM::format_action_result(
      hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "daily_food_plan"}}));
  // The same pair, success false with a neutral outcome, stands in the badge table below: a failed
  // result keeps the trouble badge whatever milder outcome it names.
  EXPECT_EQ(roots["badge"], "遇到困难");
  EXPECT_EQ(roots["action_id"], "daily_food_plan");
  // Chips come from the changes and not from the badge, so an action that met trouble still lists
  // the time and strength it cost and the two roots it found.
  EXPECT_EQ(chip_texts(roots),
            (std::vector<std::string>{"时辰推进 +3时辰 +", "体力 -12 -", "苦黑草根 +2 +"}));

  const Value water = VM::format_action_result(
      hub->dispatch(Value{{"type", "resource.collect"}, {"source_id", "muddy_hollow_water"}}));
  EXPECT_EQ(water["badge"], "行动完成");
  // Asserted rather than expected because the lines below index the first chip and call back(),
  // which need a list that isn't empty. What lies between the first and last chip is left open.
  ASSERT_GE(water["effects"].size(), 3u);
  EXPECT_EQ(water["effects"][0]["label"], "时辰推进");
  EXPECT_EQ(water["effects"].back()["label"], "黄土浑水");
  EXPECT_EQ(water["effects"].back()["icon"], "assets/images/transparent/23_assetV2/seal_knowledge_mark.png");

  // The night's rest crosses the day; the clock keys give no chip.
  const Value rest = VM::format_action_result(
      hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}));
  EXPECT_EQ(rest["title"], "歇息保力");
  ASSERT_FALSE(rest["effects"].empty());
  EXPECT_EQ(rest["effects"][0]["label"], "时辰推进");
  // A raw key that slipped through unnamed would show up as its own label, so the loop looks for
  // the key "day" itself.
  for (const Value& chip : rest["effects"]) EXPECT_NE(chip["label"], "day");

  const Value refused = VM::format_action_result(
      hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "no_such_action"}}));
  // An unknown action id still comes back as a result that can be formatted, with the trouble
  // badge and no chips.
  EXPECT_EQ(refused["badge"], "遇到困难");
  EXPECT_EQ(refused["effects"], Value::array());
}

TEST(ActionResultFormatterTest, Badges) {
  struct Row {
    Value result;
    const char* badge;
  };
  // The rows fix the precedence. A false success decides first; then the outcome picks the badge,
  // with critical severity lifting a plain success to 收获颇丰 while reward severity does not. An
  // outcome the table of badges doesn't know, such as "odd", falls back to the plain success
  // badge.
  const Row rows[] = {
      {Value{{"success", true}}, "行动完成"},
      {Value{{"success", false}}, "遇到困难"},
      {Value{{"success", false}, {"outcome", "neutral"}}, "遇到困难"},
      {Value{{"success", true}, {"outcome", "neutral"}}, "已处置"},
      {Value{{"success", true}, {"outcome", "success"}, {"severity", "critical"}}, "收获颇丰"},
      {Value{{"success", true}, {"outcome", "success"}, {"severity", "reward"}}, "行动完成"},
      {Value{{"success", true}, {"outcome", "failure"}}, "行动失利"},
      {Value{{"success", true}, {"outcome", "partial"}}, "险中得手"},
      {Value{{"success", true}, {"outcome", "odd"}}, "行动完成"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.result.dump());
    EXPECT_EQ(VM::format_action_result(row.result)["badge"], row.badge);
  }

  // The whole object is compared, so an extra key would fail too: the view of an empty result
  // carries no action_id, while the story's view above has it as an empty string.
  const Value empty = VM::format_action_result(Value::object());
  EXPECT_EQ(empty, (Value{{"title", "行动结果"},
                          {"badge", "无发现"},
                          {"body", "你暂时没有得到新的发现，仍停留在家，重新斟酌下一步。"},
                          {"effects", Value::array()},
                          {"scene_image", "assets/images/transparent/10_storylines/vertical/CG_000.png"}}));
  // One key is enough to leave the "nothing found" view. The title still falls back, but the body
  // is empty instead of the consolation text.
  const Value bare = VM::format_action_result(Value{{"success", true}});
  EXPECT_EQ(bare["title"], "行动结果");
  EXPECT_EQ(bare["body"], "");
  // A result without a body is read from its "text" key instead.
  EXPECT_EQ(VM::format_action_result(Value{{"success", true}, {"text", "旧式正文"}})["body"], "旧式正文");
  EXPECT_EQ(
      VM::format_action_result(Value{{"success", true}, {"action_id", "process_toxic_roots"}})["scene_image"],
      "assets/images/transparent/28_particlepack/particle_021.png");
}

TEST(ActionResultFormatterTest, Chips) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  // The names are reset before the table is built and again at the end, so that this test neither
  // inherits name state nor leaves its own behind.
  PlayerFacingNames::reset_for_testing();
  struct Row {
    const char* name;
    Value changes;
    std::vector<std::string> chips;
  };
  // Fractions are cut toward zero before a chip is made: -0.5 becomes 0 and gives no chip, -1.5
  // becomes -1. The last row lists its groups out of order to show that the view orders them
  // itself: time, resources, regard, items, money. The cloth row calls name_of while the table is
  // being built, so the resource root has to be set above it.
  const Row rows[] = {
      {"less than a whole sheng of grain", Value{{"resources", {{"grain_sheng", change(-0.5)}}}}, {}},
      {"a loss cut toward zero", Value{{"resources", {{"grain_sheng", change(-1.5)}}}}, {"余粮 -1 -"}},
      {"a whole real gain", Value{{"resources", {{"grain_sheng", change(2.0)}}}}, {"余粮 +2 +"}},
      {"time first, then items, named as the catalogue names them",
       Value{{"inventory", {{"clean_water", change(1)}}}, {"clock", {{"elapsed_shichen", 3}}}},
       {"时辰推进 +3时辰 +", "干净井水 +1 +"}},
      {"clock keys give no chip",
       Value{{"resources", {{"day", change(1)}, {"hours_passed", change(4)}}}},
       {}},
      {"a person's regard", Value{{"npc", {{"vuz", change(2)}, {"doz", change(0)}}}}, {"青漪关系 +2 +"}},
      // A sickness rising is a loss and one easing a gain, whatever the sign.
      {"a sickness worse, the gut risk eased",
       Value{{"resources", {{"gut_risk", change(-57)}, {"illness_stage", change(1)}}}},
       {"肠胃风险 -57 +", "病症程度 +1 -"}},
      {"money", Value{{"silver_wen", change(-1500)}}, {"银钱 -1500 -"}},
      {"no money changed", Value{{"silver_wen", change(0)}}, {}},
      {"two members hurt",
       Value{{"squad", {{"members", {{"m1", {{"health", change(-5)}}}, {"m2", {{"health", change(-3)}}}}}}}},
       {"队员生命 -5 -", "队员生命 -3 -"}},
      {"morale and knowledge",
       Value{{"squad", {{"morale", change(4)}}}, {"tech", {{"knowledge_points", change(-2)}}}},
       {"士气 +4 +", "知识点 -2 -"}},
      {"a catalog item by its name",
       Value{{"inventory", {{"cloth", change(-2)}}}},
       {PlayerFacingNames::name_of("cloth") + " -2 -"}},
      {"an item nobody names", Value{{"inventory", {{"zz_unknown_thing", change(1)}}}}, {"未命名物品 +1 +"}},
      {"the full order",
       Value{{"silver_wen", change(30)},
             {"inventory", {{"fuel", change(1)}}},
             {"npc", {{"vuz", change(-1)}}},
             {"resources", {{"energy", change(-4)}, {"water", change(2)}}},
             {"clock", {{"elapsed_shichen", 1}}}},
       {"时辰推进 +1时辰 +", "体力 -4 -", "饮水 +2 +", "青漪关系 -1 -", "柴炭燃料 +1 +", "银钱 +30 +"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The success flag is put in beside the changes, so the chips are the part under test and the
    // badge rules stay out of it.
    const Value view = VM::format_action_result(Value{{"success", true}, {"changes", row.changes}});
    EXPECT_EQ(chip_texts(view), row.chips);
  }

  // Indexes the first chip, so the amount must not be 0: a zero change of money gives no chip to
  // read an icon from.
  const auto icon_of = [](int64_t wen) {
    return VM::format_action_result(
        Value{{"success", true}, {"changes", {{"silver_wen", change(wen)}}}})["effects"][0]["icon"];
  };
  // The icon follows the size of the amount and not its direction: a loss of 1500 shows silver
  // just as the amount alone would, while 999 is still copper and 12000 is gold.
  EXPECT_EQ(icon_of(-1500), PlayerFacingNames::CURRENCY_ICON_SILVER);
  EXPECT_EQ(icon_of(999), PlayerFacingNames::CURRENCY_ICON_COPPER);
  EXPECT_EQ(icon_of(12000), PlayerFacingNames::CURRENCY_ICON_GOLD);
  PlayerFacingNames::reset_for_testing();
}

}  // namespace
}  // namespace tv

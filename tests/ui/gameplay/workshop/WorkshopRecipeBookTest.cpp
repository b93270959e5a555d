// What changes a batch: a craftsman in the squad and the fireseed tools on
// materials, time, output and success; the workshop's own craftsmen, how their
// list reads at each workshop level, and putting one at the furnace.

#include "ui/gameplay/workshop/WorkshopRecipeBook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorkshopFixtures.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/workshop/WorkshopSystem.h"

namespace tv {
namespace {

using namespace workshop_test;

// Drives the workshop through a plain state Value. Settling a command only returns a result and
// effects, and play applies those effects when the result is a success, so a refused command
// leaves the state as it was. One test puts tools into the state and compares the figures the book
// computes; the others send commands, pass time and take snapshots, then read the stored
// craftsmen, slots and logs. The book is a reference into ws, so ws has to stay declared before
// it.
class WorkshopRecipeBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }

  WorkshopSystem ws = fixture_workshop();
  const WorkshopRecipeBook& book = ws.book();

  // The one roll offered is 0.0, the lowest, so a batch with a success rate, such as brew at 60
  // percent, is decided as a success.
  Value play(Value& state, const Value& command) const {
    Value rolls = Value::array({0.0});
    Value out = ws.settle(state, command, rolls);
    if (get_bool(out["result"], "success")) apply_effects(state, out["effects"]);
    return out;
  }
  Value assign(Value& state, const char* id) const {
    return play(state, Value{{"type", "workshop.assign_craftsman"}, {"craftsman_id", id}});
  }
};

TEST_F(WorkshopRecipeBookTest, ModifiersChangeWhatABatchTakesAndGives) {
  struct Row {
    const char* name;
    Value held;  // inventory and buffs of the household
    bool squad_craftsman;
    Value recipe;
    Value materials;
    int64_t minutes;
    Value output;
    int64_t rate;
    const char* text;
  };
  const Value scaled = *book.recipe("scaled");
  // The brew rows show how tools add up. Without a fitting tool it takes 90 minutes, gives 1 wine
  // and succeeds at 60 percent. The thermometer takes off 30 minutes, the dish and the vessel add
  // 15 and 10 percent, and each of the three adds 1 to the output: 60 minutes, 85 percent, 4 wine.
  // Owning two vessels counts once.
  const std::vector<Row> rows = {
      {"squad craftsman and small balance", J(R"({"inventory": {"small_balance": 1}})"), true, scaled,
       J(R"({"fuel": 1, "cloth": 3})"), 75, J(R"({"herbal_pack": 1})"), 100, "小型天平：主料节省 1 份"},
      {"small balance on single units saves nothing, yet says so",
       J(R"({"inventory": {"small_balance": 1}})"), false, *book.recipe("pinch"), J(R"({"cloth": 1})"), 90,
       J(R"({"herbal_pack": 1})"), 100, "小型天平：主料节省 1 份"},
      {"drill and craftsman stop at fifteen minutes", J(R"({"xinhuo_buffs": {"drill_bit_set": 1}})"), true,
       *book.recipe("fittings"), J(R"({"wrought_iron_billet": 2, "standard_iron_fittings": 2})"), 15,
       J(R"({"scrap_iron": 1})"), 100, "标准钻头组：精密铁工缩短 30 分钟"},
      {"the file saves one iron piece only", J(R"({"inventory": {"high_carbon_file": 1}})"), false,
       *book.recipe("fittings"), J(R"({"wrought_iron_billet": 1, "standard_iron_fittings": 2})"), 20,
       J(R"({"scrap_iron": 1})"), 100, "高碳钢锉：精密铁工主料节省 1 份"},
      {"three fermentation tools",
       J(R"({"inventory": {"culture_dish": 1, "glass_vessel": 2}, "xinhuo_buffs": {"glass_thermometer": 1}})"),
       false, *book.recipe("brew"), J(R"({"millet_grain": 4, "fuel": 2})"), 60, J(R"({"rough_wine": 4})"), 85,
       "玻璃温度计：缩短 30 分钟，首项产出 +1｜菌种培养皿：成功率 +15%，首项产出 +1｜玻璃器皿：成功率 "
       "+10%，首项产出 +1"},
      {"a tool whose tags do not fit", J(R"({"inventory": {"small_balance": 1, "bearing_set": 1}})"), false,
       *book.recipe("brew"), J(R"({"millet_grain": 4, "fuel": 2})"), 90, J(R"({"rough_wine": 1})"), 60, ""},
      {"no output gains nothing", J(R"({"inventory": {"culture_dish": 1}})"), false,
       J(R"({"xinhuo_effect_tags": ["fermentation"], "time_minutes": 10})"), Value::object(), 10,
       Value::object(), 100, "菌种培养皿：成功率 +15%，首项产出 +1"},
      {"tags that are not a list count as none", J(R"({"inventory": {"culture_dish": 1}})"), false,
       J(R"({"xinhuo_effect_tags": "fermentation", "output": {"rough_wine": 1}})"), Value::object(), 90,
       J(R"({"rough_wine": 1})"), 100, ""},
  };
  for (const Row& row : rows) {
    Value state = household();
    // Both dictionaries are replaced, not merged, so no tool or buff from the household can leak
    // into a row.
    state["inventory"] = get_dict(row.held, "inventory");
    state["xinhuo_buffs"] = get_dict(row.held, "xinhuo_buffs");
    if (row.squad_craftsman) state["squad"]["active_member_ids"] = Value::array({"zu", "gong"});
    EXPECT_EQ(book.effective_materials(state, row.recipe), row.materials) << row.name;
    // Fifteen minutes is a floor for shortening, not for recipes: the 20-minute fittings stop at
    // 15, while the row with a 10-minute recipe keeps its 10. A recipe without a time counts as
    // 90.
    EXPECT_EQ(book.effective_time(state, row.recipe), row.minutes) << row.name;
    EXPECT_EQ(WorkshopRecipeBook::effective_output(state, row.recipe), row.output) << row.name;
    // A recipe without a rate reads as 100, and a tool's bonus does not lift it above that.
    EXPECT_EQ(WorkshopRecipeBook::effective_success_rate(state, row.recipe), row.rate) << row.name;
    EXPECT_EQ(WorkshopRecipeBook::fireseed_effect_text(state, row.recipe), row.text) << row.name;
  }
}

// Time, output and text are copied into the slot at the start. Were they worked out again at the
// finish, the missing thermometer would cut the output back to 1.
TEST_F(WorkshopRecipeBookTest, ModifiersAreFixedWhenTheBatchStarts) {
  Value state = household();
  state["xinhuo_buffs"]["glass_thermometer"] = 1;
  const Value started = play(state, Value{{"type", "workshop.craft"}, {"recipe_id", "brew"}});
  EXPECT_NE(get_string(started["result"], "body").find("\n火种强化：玻璃温度计"), std::string::npos);
  const Value& slot = state["workshop"]["queue"][0];
  EXPECT_EQ(get_int(slot, "time_total"), 60);
  EXPECT_EQ(slot["precision_text"], "温度计控住火候");
  EXPECT_EQ(slot["output"], J(R"({"rough_wine": 2})"));
  state["xinhuo_buffs"] = Value::object();  // the tool is gone; the batch is not
  // Six shichen at 10 minutes each are exactly the 60 minutes fixed at the start; the unshortened
  // 90 would still be running.
  apply_effects(state, ws.advance_time_effects(state, 6));
  EXPECT_EQ(get_int(state["inventory"], "rough_wine"), 2);
}

TEST_F(WorkshopRecipeBookTest, TheFourthCraftsmanComesWithTheThirdLevel) {
  Value state = household(2);
  state["workshop"] = ws.initial_state();
  Value o = ws.build_snapshot(state);
  ASSERT_EQ(o["craftsmen"].size(), 1u) << "people not yet met are not shown";
  // The snapshot leaves out unknown craftsmen, so its index 0 is index 3 of the stored list.
  EXPECT_EQ(o["craftsmen"][0]["name"], "鲁石匠");
  EXPECT_EQ(o["craftsmen"][0]["state"], "locked");
  EXPECT_EQ(o["craftsmen"][0]["unlock_level"], 3);
  const Value refused = assign(state, "lu");
  EXPECT_EQ(refused["result"]["title"], "工匠未就位");
  EXPECT_EQ(ws.preview(state, Value{{"type", "workshop.assign_craftsman"}, {"craftsman_id", "lu"}})["body"],
            "这位工匠还未解锁，不能硬派到炉前。");

  state["manor"]["building_levels"]["workshop"] = 3;
  o = ws.build_snapshot(state);
  EXPECT_EQ(o["craftsmen"][0]["state"], "hired") << "read as hired before any command";
  // The snapshot works out the hired state from the building level and writes nothing back; the
  // stored state changes only once a command's effects are applied.
  EXPECT_EQ(state["workshop"]["craftsmen"][3]["state"], "locked");
  const Value first = assign(state, "lu");
  EXPECT_EQ(first["result"]["body"], "鲁石匠站到炉前，后续工单火候更稳。");
  EXPECT_EQ(state["workshop"]["craftsmen"][3]["state"], "active");
  EXPECT_EQ(state["workshop"]["assigned_craftsman_id"], "lu");
  // New lines go to the front, and on a first assignment the arrival stands above the furnace
  // line.
  EXPECT_EQ(state["workshop"]["logs"][0]["text"], "鲁石匠听说你窑火兴旺，带着凿子来投");
  EXPECT_EQ(state["workshop"]["logs"][1]["text"], "鲁石匠掌炉，炉火更稳");
  // The same craftsman again: still active, one more furnace line, no second arrival.
  assign(state, "lu");
  EXPECT_EQ(state["workshop"]["craftsmen"][3]["state"], "active");
  EXPECT_EQ(state["workshop"]["logs"][0]["text"], "鲁石匠掌炉，炉火更稳");
  // Two lines from the first assignment and one from the repeat.
  EXPECT_EQ(state["workshop"]["logs"].size(), 3u);
}

TEST_F(WorkshopRecipeBookTest, AnAssignedCraftsmanTakesTheFirstWorkingSlot) {
  Value state = household();
  state["workshop"] = ws.initial_state();
  state["workshop"]["craftsmen"][0]["state"] = "hired";  // trained by the household
  state["workshop"]["craftsmen"][1]["state"] = "active";
  play(state, Value{{"type", "workshop.craft"}, {"recipe_id", "rope_bag"}});
  play(state, Value{{"type", "workshop.craft"}, {"recipe_id", "rope_bag"}});
  const Value out = assign(state, "feng");
  EXPECT_EQ(out["result"]["body"], "冯铁匠接过当前工单，炉火一稳，落成日子也跟着近了。");
  EXPECT_EQ(state["workshop"]["craftsmen"][0]["state"], "active");
  // The craftsman who was active falls back to hired, so he stays available, while unknown ones
  // are left untouched.
  EXPECT_EQ(state["workshop"]["craftsmen"][1]["state"], "hired") << "one at the furnace";
  EXPECT_EQ(state["workshop"]["craftsmen"][2]["state"], "unknown");
  const Value& queue = state["workshop"]["queue"];
  EXPECT_EQ(queue[0]["craftsman_id"], "feng");
  EXPECT_EQ(get_int(queue[0], "efficiency_bonus"), 12);
  // Only the batch at work is handed over; the queued one was started with nobody assigned and
  // stays so.
  EXPECT_FALSE(has(queue[1], "craftsman_id"));
  // 鲁石匠's 15 on a 90-minute batch is 14 a day: 134 / 12 gives 11 minutes in a shichen.
  Value lu = household(3);
  lu["workshop"] = ws.initial_state();
  assign(lu, "lu");
  // Here the assignment comes before the batch, so the slot takes its craftsman at the start. 15
  // percent of 90 minutes is 13.5, counted as 14 on top of the daily 120.
  play(lu, Value{{"type", "workshop.craft"}, {"recipe_id", "rope_bag"}});
  apply_effects(lu, ws.advance_time_effects(lu, 1));
  EXPECT_EQ(get_int(lu["workshop"]["queue"][0], "time_left"), 79);
  // An older save's placeholder reads as 鲁石匠.
  const Value read = WorkshopRecipeBook::normalized_craftsmen(J(R"([{"id": "locked"}, "junk"])"), 3);
  // The entry that is not an object is dropped rather than turned into a craftsman.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]["id"], "lu");
  EXPECT_EQ(read[0]["state"], "hired");
}

}  // namespace
}  // namespace tv

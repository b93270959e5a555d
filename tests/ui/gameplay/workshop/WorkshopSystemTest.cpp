// The workshop queue: starting a batch and its refusals, the roll that decides
// it, slots side by side, work minutes and their carried fractions, finishing
// by time (output, failure, wood ash, the lost surplus of a long jump), the
// rush, promotion, paused industry recipes, the log, and the packaged recipes.

#include "ui/gameplay/workshop/WorkshopSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WorkshopFixtures.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using namespace workshop_test;

// Plays the queue forward on a state Value: a command is settled into effects, applied on success,
// and time is passed as a number of shichen whose effects are applied too. A batch's outcome is
// decided and stored when it starts, so tests choose the roll at craft and see its result only at
// the finish. The tests share no state, since each builds its own household. Most figures follow
// from 120 work minutes a day over 12 shichen, or 10 minutes per shichen for every working slot.
class WorkshopSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }

  WorkshopSystem ws = fixture_workshop();

  // The rolls are taken by reference because settling removes the ones it uses; the caller can
  // then see how many were drawn.
  Value play(Value& state, const Value& command, Value& rolls) const {
    Value out = ws.settle(state, command, rolls);
    if (get_bool(out["result"], "success")) apply_effects(state, out["effects"]);
    return out;
  }
  // An empty list of rolls suits commands that draw none, such as the rush.
  Value play(Value& state, const Value& command) const {
    Value rolls = Value::array();
    return play(state, command, rolls);
  }
  Value craft(Value& state, const char* recipe, double roll = 0.0) const {
    Value rolls = Value::array({roll});
    return play(state, Value{{"type", "workshop.craft"}, {"recipe_id", recipe}}, rolls);
  }
  // Returns the effects as they were before being applied, so a test can read both what was
  // reported and what the state became.
  Value pass(Value& state, int64_t shichen) const {
    Value effects = ws.advance_time_effects(state, shichen);
    apply_effects(state, effects);
    return effects;
  }
  static const Value& queue(const Value& state) { return state["workshop"]["queue"]; }
};

TEST_F(WorkshopSystemTest, CraftRefusalsPayNothingAndTakeNoRoll) {
  Value full = household();
  full["workshop"] = ws.initial_state();
  // Two active slots are enough to fill this queue, because the third is still locked.
  for (int i = 0; i < 2; ++i) full["workshop"]["queue"][i]["state"] = "active";
  Value reserved = household();
  // Reserved goods do not count as available: with 19 cloth set aside, too little is left for a
  // rope bag although the stock itself is untouched.
  reserved["inventory_reservations"] = J(R"({"cloth": 19})");
  struct Row {
    const char* name;
    Value state;
    const char* recipe;
    const char* title;
    const char* body;
  };
  const std::vector<Row> rows = {
      {"unknown recipe", household(), "nothing", "配方未知", "工坊中未见这一页配方。"},
      {"no workshop yet", household(0), "rope_bag", "条件未齐", "土灶和木案还没搭起，先去村庄营建一级工坊。"},
      {"queue full, the locked slot not yet open", full, "rope_bag", "队列已满",
       "炉火和木案都占着，先等一件物事落成。"},
      {"cloth promised elsewhere", reserved, "rope_bag", "材料不足", "凑不齐制作绳袋所需的工料。"},
  };
  for (const Row& row : rows) {
    const Value command{{"type", "workshop.craft"}, {"recipe_id", row.recipe}};
    // The greyed-out button gives the settle's own reason.
    const Value preview = ws.preview(row.state, command);
    EXPECT_FALSE(get_bool(preview, "available")) << row.name;
    EXPECT_EQ(preview["title"], row.title) << row.name;
    EXPECT_EQ(preview["body"], row.body) << row.name;
    Value rolls = Value::array({0.1});
    const Value out = ws.settle(row.state, command, rolls);
    EXPECT_TRUE(out["effects"].empty()) << row.name;
    EXPECT_EQ(out["result"]["title"], row.title) << row.name;
    EXPECT_EQ(out["result"]["body"], row.body) << row.name;
    // The roll is still in the list, so a refusal cannot shift the outcome of the next batch.
    EXPECT_EQ(rolls.size(), 1u) << row.name;
  }
}

TEST_F(WorkshopSystemTest, TheFirstFailingRequirementNamesTheReason) {
  // Each row satisfies one more key, in the order the keys are tested.
  const std::vector<std::pair<std::function<void(Value&)>, const char*>> steps = {
      {[](Value&) {}, "先把关联现代知识落地。"},
      {[](Value& s) { s["unlocks"]["tech_kiln"] = true; }, "对应科技还没有研究完成。"},
      {[](Value& s) { s["tech_tree"]["completed_nodes"] = Value::array({"kiln"}); }, "还缺一段剧情线索。"},
      {[](Value& s) { s["story_flags"]["met_smith"] = true; }, "庄园工坊等级还不够，先完成对应营建。"},
      {[](Value& s) { s["manor"]["building_levels"]["forge"] = 1; }, "先在家园劳作账里备好家庭肥堆。"},
      {[](Value& s) { s["resource_economy"]["household_compost_prepared"] = true; },
       "先完成对应的正式远征，把工艺原料带回来。"},
      {[](Value& s) { s["squad"]["task_usage"]["salvage"]["last_completed_at"] = 0; },
       "产业线还没走到试制阶段。"},
      {[](Value& s) { s["ventures"]["ventures"]["soap"]["stage"] = "proof"; },
       "先保住三日口粮，余粮才能拿来封标准酒坛。"},
      {[](Value& s) { s["economy"]["food_days"] = 3.0; }, nullptr},
  };
  // One state runs through the whole table, so the steps must stay in order. A finished expedition
  // is recognised by its time being present, since 0 is accepted, and exactly 3.0 days of food are
  // enough for the last requirement.
  Value state = household();
  for (const auto& [step, text] : steps) {
    step(state);
    const auto failure = ws.book().requirement_failure(state, *ws.book().recipe("gated"));
    if (text == nullptr) {
      // The message reads the optional only when the expectation fails, and then it holds a text.
      EXPECT_FALSE(failure.has_value()) << *failure;
    } else {
      EXPECT_EQ(failure.value_or("(met)"), text);
    }
  }
}

TEST_F(WorkshopSystemTest, TheOutcomeIsRolledOnceAtTheStart) {
  Value state = household();
  // Brick succeeds on 0.3 and fails on 0.7 and 0.9: a roll below the rate is a success.
  Value rolls = Value::array({0.3, 0.9});
  const Value lucky = play(state, Value{{"type", "workshop.craft"}, {"recipe_id", "brick"}}, rolls);
  ASSERT_TRUE(get_bool(lucky["result"], "success")) << lucky;
  EXPECT_EQ(rolls, Value::array({0.9})) << "one roll, from the front";
  EXPECT_TRUE(get_bool(queue(state)[0], "craft_success"));
  // Materials are paid at the start, whatever the roll decided.
  EXPECT_EQ(lucky["effects"]["inventory_change"], J(R"({"clay_lump": -2, "fuel": -1})"));
  EXPECT_EQ(lucky["result"]["title"], "开始开炉");
  craft(state, "brick", 0.7);
  // The command itself succeeded; only the stored outcome is a failure, and it shows at the
  // finish.
  EXPECT_FALSE(get_bool(queue(state)[1], "craft_success"));

  // A recipe without a rate always succeeds and rolls nothing; its shown base is 80.
  Value plain = household();
  // A roll of 0.99 would fail nearly any rate, so success here shows that it was not consulted.
  Value untouched = Value::array({0.99});
  play(plain, Value{{"type", "workshop.craft"}, {"recipe_id", "rope_bag"}}, untouched);
  EXPECT_EQ(untouched.size(), 1u);
  const Value& slot = queue(plain)[0];
  EXPECT_TRUE(get_bool(slot, "craft_success"));
  EXPECT_EQ(get_int(slot, "base_success_rate"), 80);
  EXPECT_EQ(get_int(slot, "efficiency"), 100);
  EXPECT_EQ(get_int(slot, "time_total"), 90);
  // 90 minutes at 10 per shichen read as 9 shichen.
  EXPECT_EQ(slot["time"], "余9时辰｜还要守炉");
  EXPECT_EQ(state["workshop"]["logs"][0]["text"], "阿祖安排制作了砖坯");
}

TEST_F(WorkshopSystemTest, SlotsWorkSideBySideAndCarryTheirFractions) {
  Value state = household();
  craft(state, "rope_bag");
  craft(state, "rope_bag");
  EXPECT_EQ(queue(state)[0]["state"], "active");
  EXPECT_EQ(queue(state)[1]["state"], "queued");
  // With the daily 120 minutes, 7 shichen give each working slot 70.
  pass(state, 7);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(get_int(queue(state)[i], "time_left"), 20) << i;
    EXPECT_EQ(queue(state)[i]["state"], "active") << "a queued slot that worked is active";
  }
  // A craftsman of efficiency 12 on a 90-minute batch adds 11 a day: one
  // shichen gives 131 / 12 = 10 whole minutes and carries the rest.
  Value helped = household();
  helped["workshop"] = ws.initial_state();
  // The craftsman needs both the hired state and the assignment before the batch starts, as the
  // slot takes over its helper at that moment.
  helped["workshop"]["craftsmen"][0]["state"] = "hired";
  helped["workshop"]["assigned_craftsman_id"] = "feng";
  craft(helped, "rope_bag");
  EXPECT_EQ(queue(helped)[0]["craftsman_name"], "冯铁匠");
  pass(helped, 1);
  EXPECT_EQ(get_int(queue(helped)[0], "time_left"), 80);
  EXPECT_NEAR(get_float(queue(helped)[0], "time_fraction"), 131.0 / 12.0 - 10.0, 1e-9);
  pass(helped, 1);
  // The second shichen brings 10.92 minutes again; with the carried 0.92 that makes 11.83, so 11
  // whole minutes come off the 80.
  EXPECT_EQ(get_int(queue(helped)[0], "time_left"), 69) << "the carried part makes a whole minute";
  // The roster's workshop hands add to every working slot.
  Value crewed = household();
  crewed["roster"]["job_effects"]["workshop_minutes_bonus"] = 24;
  craft(crewed, "rope_bag");
  pass(crewed, 6);
  // The 24 extra minutes raise the day to 144, or 12 per shichen, and six of those give 72.
  EXPECT_EQ(get_int(queue(crewed)[0], "time_left"), 90 - 72);
}

TEST_F(WorkshopSystemTest, FinishingByTimeStoresTheOutputOrNothing) {
  Value state = household();
  craft(state, "rope_bag");
  // Nine shichen are exactly the 90 minutes of a rope bag, so reaching zero finishes the batch
  // without a further step.
  const Value done = pass(state, 9);
  EXPECT_EQ(done["inventory_change"], J(R"({"water_bag": 1})"));
  // The ledger records the gain under its source, beside the plain change to the inventory.
  EXPECT_EQ(done["acquisition_ledger_change"], J(R"({"water_bag": {"workshop": 1}})"));
  EXPECT_EQ(done["narration"]["title"], "工坊落成");
  EXPECT_TRUE(get_bool(done["narration"], "surface"));
  EXPECT_EQ(state["workshop"]["completed_recipe_counts"], J(R"({"rope_bag": 1})"));
  EXPECT_EQ(queue(state)[0]["state"], "idle");
  EXPECT_EQ(state["workshop"]["logs"][0],
            (Value{{"text", "绳袋落成入仓"}, {"day", 3}, {"time_ago", "今日"}}));

  // A batch that failed its roll still burns its fuel into one ash, and stores nothing else.
  Value failed = household();
  craft(failed, "brick", 0.9);
  const Value ash = pass(failed, 6);
  EXPECT_EQ(ash["inventory_change"], J(R"({"wood_ash": 1})"));
  EXPECT_EQ(ash["narration"]["title"], "本批未成");
  EXPECT_FALSE(get_bool(ash["narration"], "success"));
  // Failed batches are not counted as completed.
  EXPECT_FALSE(has(failed["workshop"]["completed_recipe_counts"], "brick"));

  // A sure failure is paid for and runs its whole time.
  Value doomed = household();
  EXPECT_TRUE(get_bool(craft(doomed, "doomed")["result"], "success"));
  EXPECT_EQ(get_int(doomed["inventory"], "cloth"), 19);
  pass(doomed, 2);
  EXPECT_EQ(queue(doomed)[0]["state"], "active");
  // The key is missing altogether, so this failure does not leave even ash.
  EXPECT_FALSE(has(pass(doomed, 1), "inventory_change"));
}

TEST_F(WorkshopSystemTest, AMonthInOneCallFinishesEachBatchOnce) {
  Value state = household();
  craft(state, "rope_bag");
  craft(state, "brick", 0.1);
  // 360 shichen are thirty days, or 3600 minutes for each slot, far more than the 90 and 60
  // needed. What is left over starts nothing new.
  const Value month = pass(state, 360);
  // Both slots' gains are merged into one change. The ash comes from the brick, which leaves it on
  // success as well as on failure.
  EXPECT_EQ(month["inventory_change"], J(R"({"water_bag": 1, "fired_brick": 2, "wood_ash": 1})"));
  EXPECT_EQ(queue(state)[0]["state"], "idle");
  EXPECT_EQ(queue(state)[1]["state"], "idle");
  // The narration belongs to slot 0, though the brick in slot 1 needs fewer minutes: slots are
  // gone through in order, and a later finish does not replace the first text.
  EXPECT_EQ(month["narration"]["body"], "绳袋从木案上收起，已经记入仓册。") << "the first to finish speaks";
}

TEST_F(WorkshopSystemTest, TheRushHurriesTheFirstActiveBatch) {
  Value state = household();
  craft(state, "hollow");
  pass(state, 1);  // 10 minutes in, a fraction carried
  state["workshop"]["queue"][0]["time_fraction"] = 0.5;
  const Value rushed = play(state, Value{{"type", "workshop.rush"}});
  EXPECT_EQ(rushed["result"]["title"], "炉火加旺");
  // A rush costs 4 of the household's 20 strength.
  EXPECT_EQ(get_int(state, "energy"), 16);
  // A rush takes off 120 minutes, a whole day's work, so 70 of the 200 remain.
  EXPECT_EQ(get_int(queue(state)[0], "time_left"), 200 - 10 - 120);
  EXPECT_EQ(get_float(queue(state)[0], "time_fraction"), 0.5) << "the carried part stays";
  // Finishing an empty work order is refused before any strength is spent.
  const Value empty = play(state, Value{{"type", "workshop.rush"}});
  EXPECT_EQ(empty["result"]["title"], "配方缺产物");
  EXPECT_EQ(get_int(state, "energy"), 16);

  // A rush that finishes a failed batch costs strength and yields nothing.
  Value failed = household();
  craft(failed, "brick", 0.9);
  const Value lost = play(failed, Value{{"type", "workshop.rush"}});
  EXPECT_TRUE(get_bool(lost["result"], "success"));
  // Two flags are kept apart: success says the rush was carried out, craft_success how the batch
  // turned out.
  EXPECT_FALSE(get_bool(lost["result"], "craft_success"));
  EXPECT_EQ(lost["result"]["title"], "本批未成");
  EXPECT_FALSE(has(lost["effects"], "inventory_change")) << "no ash on this road";
  EXPECT_EQ(lost["effects"]["narration"]["title"], "本批未成");
  // The log words a rushed finish the same way for a failed batch; the title and the narration
  // carry the failure.
  EXPECT_EQ(failed["workshop"]["logs"][0]["text"], "砖坯加急落成");

  // A slot saved without its time left has the whole batch to do, as time reads it.
  Value old = household();
  craft(old, "hollow");
  old["workshop"]["queue"][0].erase("time_left");
  play(old, Value{{"type", "workshop.rush"}});
  // The total of 200 stands in for the missing value, and the rush takes 120 from it.
  EXPECT_EQ(get_int(queue(old)[0], "time_left"), 80);

  Value tired = household();
  craft(tired, "rope_bag");
  // One less than the 4 a rush costs.
  tired["energy"] = 3;
  EXPECT_EQ(play(tired, Value{{"type", "workshop.rush"}})["result"]["title"], "气力不足");
  Value idle = household();
  EXPECT_EQ(play(idle, Value{{"type", "workshop.rush"}})["result"]["title"], "队列已空");
}

TEST_F(WorkshopSystemTest, AFinishedHeadPromotesTheQueuedBatch) {
  Value state = household();
  craft(state, "brick", 0.1);
  craft(state, "rope_bag");
  play(state, Value{{"type", "workshop.rush"}});  // the 60-minute brick is done at once
  // The waiting batch moves into slot 0 and leaves its old slot idle; it is not just marked active
  // where it stood.
  EXPECT_EQ(queue(state)[0]["id"], "rope_bag");
  EXPECT_EQ(queue(state)[0]["state"], "active");
  EXPECT_EQ(queue(state)[1]["state"], "idle");
  // Moving batches up does not open a slot that the workshop level keeps locked.
  EXPECT_EQ(queue(state)[2]["state"], "locked");
}

TEST_F(WorkshopSystemTest, APausedIndustryBatchStaysFrozen) {
  // This workshop has the same recipes, squad and catalog, but its other two settings are empty,
  // so the soap line is open. It starts the batch that ws, which has the line paused, then has to
  // leave alone.
  const WorkshopSystem open =
      WorkshopSystem(fixture_recipes(), Value::object(), Value::array(), fixture_squad(), fixture_catalog());
  Value state = household();
  Value rolls = Value::array();
  apply_effects(state, open.settle(state, Value{{"type", "workshop.craft"}, {"recipe_id", "rope_bag"}},
                                   rolls)["effects"]);
  apply_effects(state,
                open.settle(state, Value{{"type", "workshop.craft"}, {"recipe_id", "week2_industry_soap"}},
                            rolls)["effects"]);
  ASSERT_EQ(queue(state)[1]["state"], "queued");
  play(state, Value{{"type", "workshop.rush"}});  // frees the head slot
  // Twelve shichen would be 120 minutes of work, twice what the soap needs, so an unchanged 60
  // shows that none was done.
  pass(state, 12);
  EXPECT_EQ(queue(state)[1]["state"], "queued") << "never promoted while its line is paused";
  EXPECT_EQ(get_int(queue(state)[1], "time_left"), 60);
  EXPECT_EQ(queue(state)[0]["state"], "idle");
}

TEST_F(WorkshopSystemTest, TheLogKeepsItsEightNewest) {
  Value state = household();
  for (int i = 0; i < 5; ++i) {
    craft(state, "rope_bag");
    pass(state, 9);
  }
  const Value& logs = state["workshop"]["logs"];
  // Five rounds write a start and a finish each, ten lines in all, and the two oldest drop out.
  // The completed count is kept apart from the log and still reaches 5.
  ASSERT_EQ(logs.size(), 8u);
  EXPECT_EQ(logs[0]["text"], "绳袋落成入仓");
  EXPECT_EQ(logs[1]["text"], "阿祖安排制作了绳袋");
  EXPECT_EQ(state["workshop"]["completed_recipe_counts"]["rope_bag"], 5);
  EXPECT_EQ(ws.preview(state, Value{{"type", "workshop.select_recipe"}, {"recipe_id", "nothing"}})["title"],
            "配方未知");
}

// The packaged recipes use catalog items only and name tech nodes that exist.
TEST_F(WorkshopSystemTest, ThePackagedRecipesNameKnownItemsAndNodes) {
  auto load = [](const std::string& name) {
    // A file that is missing or does not parse becomes an empty object, so the failure shows in
    // the checks below: too few recipes, or items and nodes that are not known.
    const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
    return text ? parse_json(*text).value_or(Value::object()) : Value::object();
  };
  Value recipes = load("workshop_recipes_chapter1.json");
  const Value pack = load("liveops/week2_industry_orders_v1.json");
  // The weekly orders are merged into the chapter's list so that both go through the same checks.
  for (const Value& r : array_ref(pack, "recipes")) recipes["recipes"].push_back(r);
  const Value catalog = load("item_catalog_chapter1.json");
  const Value food = load("food_chain_items_chapter1.json");
  const Value tree = load("tech_tree_chapter1.json");
  auto known_item = [&](const std::string& id) {
    // An item may come from either the general catalog or the food chain list.
    for (const Value* list : {&array_ref(catalog, "items"), &array_ref(food, "items")}) {
      for (const Value& item : *list) {
        if (get_string(item, "id") == id) return true;
      }
    }
    return false;
  };
  auto known_node = [&](const std::string& id) {
    for (const Value& n : array_ref(tree, "nodes")) {
      if (get_string(n, "id") == id) return true;
    }
    return false;
  };
  ASSERT_GE(array_ref(recipes, "recipes").size(), 9u);
  for (const Value& r : array_ref(recipes, "recipes")) {
    const std::string id = get_string(r, "id");
    for (const char* key : {"materials", "output"}) {
      for (const auto& [item, count] : dict_ref(r, key).items()) {
        EXPECT_TRUE(known_item(item)) << id << " " << key << " " << item;
        EXPECT_GT(as_int(count), 0) << id << " " << item;
      }
    }
    EXPECT_FALSE(dict_ref(r, "output").empty()) << id;
    const Value& tech = value_ref(dict_ref(r, "requirements"), "tech");
    // A recipe without a technology requirement has no string here and is passed over.
    if (tech.is_string()) {
      EXPECT_TRUE(known_node(tech.get<std::string>())) << id;
    }
  }
  // Farming waits on these two.
  const WorkshopSystem packaged{recipes, Value::object(), Value::array(), Value::object(), catalog};
  // This has to stop the test on a null pointer, because the next check dereferences it.
  ASSERT_NE(packaged.book().recipe("compound_fertilizer"), nullptr);
  EXPECT_EQ(
      get_int(dict_ref(*packaged.book().recipe("compound_fertilizer"), "output"), "compound_fertilizer"), 2);
  ASSERT_NE(packaged.book().recipe("compost_manure"), nullptr);
}

}  // namespace
}  // namespace tv

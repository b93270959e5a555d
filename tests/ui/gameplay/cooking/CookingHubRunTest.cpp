// The stove in a hub fed the packaged content: the first hour's tomato dish is
// cooked through the real command road and meets its quest objective, a
// mastered recipe is quick-cooked, and a night turns eaten meals into the next
// morning's energy.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/cooking/CookingHeatTiming.h"
#include "ui/gameplay/cooking/CookingSystem.h"
#include "ui/gameplay/core/Chapter1ContentLoader.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/quest/QuestObjectiveEvaluator.h"

namespace tv {
namespace {

// Sleeps one night: the only way the test moves the clock.
class Bed : public GameModule {
 public:
  // The list is static because the caller receives a reference that has to outlive the call.
  const std::vector<std::string>& handled() const override {
    static const std::vector<std::string> types = {"test.sleep"};
    return types;
  }
  Value preview(const Value&, const Value&) const override { return Value{{"available", true}}; }
  // Changes nothing itself. It returns a one-day advance as an effect, and the hub moves the clock
  // when it applies that.
  Value settle(const Value&, const Value&, Value&) const override {
    return Value{{"effects", Value{{"day_advance", 1}}},
                 {"result", Value{{"success", true}, {"title", "睡下"}}}};
  }
};

// Builds a hub with just the stove and the bed on top of a fresh chapter start, so what the tests
// see comes from cooking and from nights passing.
struct Kitchen {
  explicit Kitchen(const std::function<void(Value&)>& prepare = {}) {
    const Chapter1Content content = Chapter1ContentLoader("android_demo", Value::object()).load_all();
    // Copied into a member because content is gone when the constructor ends, while the objective
    // check needs the quests later.
    quests = content.quests;
    // This first hub is never played; it lends its state, balance and item catalog to the one
    // under test.
    auto start = GameDataCenter::new_chapter1();
    Value state = start->state();
    auto cooking = std::make_unique<CookingSystem>(content.cooking_recipes_for_cooking, content.item_catalog,
                                                   content.buyable_item_ids);
    // Read while cooking still owns the system; the pointer is empty after the move below.
    state["cooking"] = cooking->initial_state();
    // Enough for one batch of the tomato dish.
    state["inventory"]["tomato"] = 1;
    state["inventory"]["dirty_water"] = 2;
    state["inventory"]["wood_bundle"] = 1;
    // Runs after the defaults and before the hub takes the state, so a test can overwrite or erase
    // anything set above.
    if (prepare) prepare(state);
    GameModules modules;
    modules.cooking = std::move(cooking);
    // The bed takes the story module's place, which is how test.sleep reaches the hub.
    modules.story = std::make_unique<Bed>();
    HubConfig config;
    config.balance = start->balance();
    config.item_catalog = start->item_catalog();
    hub = std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
  }
  Value run(const Value& command) { return hub->dispatch(command); }
  const Value& cooking() const { return hub->state()["cooking"]; }

  // Asks the real evaluator about the quest's cooking objective. If the packaged quests have no
  // such objective, the test fails outright; a plain false would pass as "not met yet" in the
  // first check.
  bool tomato_objective_met() const {
    for (const Value& quest : array_ref(quests, "quests")) {
      if (get_string(quest, "id") != "tomato_on_table") continue;
      for (const Value& objective : array_ref(quest, "objectives")) {
        if (get_string(objective, "type") == "cooking_recipe_completed") {
          return QuestObjectiveEvaluator().is_met(hub->state(), quest, objective, nullptr);
        }
      }
    }
    ADD_FAILURE() << "tomato_on_table has no cooking objective";
    return false;
  }

  Value quests;
  std::unique_ptr<GameDataCenter> hub;
};

TEST(CookingHubRunTest, TheFirstTomatoDishIsCookedFromTheHarvestAndMeetsItsObjective) {
  Kitchen kitchen;
  // Shows that the objective is open beforehand, so that meeting it at the end is the dish's
  // doing.
  EXPECT_FALSE(kitchen.tomato_objective_met());
  const auto overview = kitchen.hub->snapshot();
  const Value& cards = (*overview)["cooking_overview"]["recipes"];
  // Without this flag the loop would pass even if the dish were missing from the list.
  bool listed = false;
  for (const Value& card : cards) {
    if (get_string(card, "id") != "tomato_stew") continue;
    listed = true;
    EXPECT_EQ(card["status"], "unlocked");
    EXPECT_TRUE(get_bool(card, "can_begin")) << card;
    EXPECT_EQ(card["name"], "番茄炖菜");
  }
  EXPECT_TRUE(listed);

  // Beginning already takes the ingredients: the single tomato and the single bundle of wood are
  // gone before the first step.
  const Value begun = kitchen.run(CookingHeatTiming::begin_command("tomato_stew", 1));
  ASSERT_TRUE(get_bool(begun, "success")) << begun;
  EXPECT_EQ(begun["body"], "番茄炖菜的用料已经摆上砧板。");
  // The steps and the final command must all carry the id handed out here.
  const std::string id = get_string(begun, "session_id");
  EXPECT_EQ(get_int(kitchen.hub->state()["inventory"], "tomato"), 0);
  EXPECT_EQ(get_int(kitchen.hub->state()["inventory"], "wood_bundle"), 0);

  ASSERT_TRUE(
      get_bool(kitchen.run(CookingHeatTiming::step_command(id, "prep", CookingHeatTiming::PREP_PERFORMANCE)),
               "success"));
  // Released at the centre of the window.
  const double score = CookingHeatTiming::window_score(CookingHeatTiming::heat_value(1.085));
  // 1.085 / 1.55 is a heat of 0.7, which scores 1.0 and earns the best wording below.
  ASSERT_TRUE(get_bool(kitchen.run(CookingHeatTiming::step_command(id, "heat", score)), "success"));
  const Value served = kitchen.run(Value{{"type", "cooking.complete"}, {"session_id", id}});
  ASSERT_TRUE(get_bool(served, "success")) << served;
  EXPECT_EQ(served["title"], "番茄炖菜出锅");
  EXPECT_EQ(served["body"], "1批番茄炖菜已经盛好，火候评为火候正好。");
  EXPECT_EQ(served["quality"], "火候正好");
  EXPECT_EQ(get_int(kitchen.hub->state()["inventory"], "tomato_stew"), 1);
  // The meal's quality is queued next to the stock: one dish in the inventory, one 1.25 in its
  // queue.
  EXPECT_EQ(kitchen.cooking()["meal_quality_queues"]["tomato_stew"], Value::array({1.25}));
  EXPECT_EQ(get_int(kitchen.cooking()["recipe_mastery"], "tomato_stew"), 1);
  EXPECT_GE(get_int(kitchen.hub->state()["npc_affections"], "vuz"), 1);
  EXPECT_TRUE(kitchen.tomato_objective_met());
}

// Thirty cooked batches are written straight into the state to reach mastery without playing them.
TEST(CookingHubRunTest, AMasteredRecipeIsQuickCookedAtOrdinaryQuality) {
  Kitchen kitchen([](Value& s) { s["cooking"]["recipe_mastery"]["tomato_stew"] = 30; });
  const Value& card = (*kitchen.hub->snapshot())["cooking_overview"]["recipes"];
  for (const Value& c : card) {
    if (get_string(c, "id") == "tomato_stew") {
      EXPECT_EQ(c["status"], "mastered");
    }
  }
  const Value begun = kitchen.run(CookingHeatTiming::begin_command("tomato_stew", 1));
  ASSERT_TRUE(get_bool(begun, "success")) << begun;
  // Keeps the answer to the latest command. After the loop that is cooking.complete, the one whose
  // quality is checked.
  Value last;
  for (const Value& command : CookingHeatTiming::quick_cook_commands(get_string(begun, "session_id"))) {
    last = kitchen.run(command);
    ASSERT_TRUE(get_bool(last, "success")) << command << last;
  }
  // Two steps at 0.75 give the ordinary grade, so the shortcut does not match a well-timed fire.
  EXPECT_EQ(last["quality"], "普通");
  // A quick cook still counts towards mastery, 30 + 1.
  EXPECT_EQ(get_int(kitchen.cooking()["recipe_mastery"], "tomato_stew"), 31);
  EXPECT_EQ(kitchen.cooking()["active_session"], Value::object());
}

// A refused begin names what is missing, and leaving a pot before the fire
// costs nothing.
TEST(CookingHubRunTest, AShortStoveIsRefusedAndLeavingBeforeTheFireCostsNothing) {
  // Without a tomato held or remembered the dish is not yet known at all.
  Kitchen unseen([](Value& s) { s["inventory"].erase("tomato"); });
  EXPECT_EQ(unseen.run(CookingHeatTiming::begin_command("tomato_stew", 1))["title"], "做法未通");
  // The tomato is gone from the stock but remembered as seen, so the dish is known and the refusal
  // is about the missing ingredient.
  Kitchen bare([](Value& s) {
    s["inventory"].erase("tomato");
    s["cooking"]["seen_ingredient_ids"] = Value::array({"tomato"});
  });
  const Value refused = bare.run(CookingHeatTiming::begin_command("tomato_stew", 1));
  EXPECT_FALSE(get_bool(refused, "success"));
  EXPECT_EQ(refused["title"], "灶边缺料");
  // rfind with position 0 tests for a prefix, which leaves the rest of the sentence free to
  // change.
  EXPECT_EQ(get_string(refused, "body").rfind("番茄还缺1，粮市", 0), 0u) << refused;

  Kitchen kitchen;
  // A copy, taken before the begin command removes anything, so it can be compared once the pot
  // has been left.
  const Value inventory = kitchen.hub->state()["inventory"];
  const Value begun = kitchen.run(CookingHeatTiming::begin_command("tomato_stew", 1));
  // No step has been played, so leaving comes down to a cancel, and that has to give the
  // ingredients back.
  for (const Value& command : CookingHeatTiming::leave_commands(kitchen.cooking()["active_session"])) {
    EXPECT_TRUE(get_bool(kitchen.run(command), "success")) << command;
  }
  // Goes through what was held before the pot was started; an item that was not returned shows up
  // under its own id.
  for (const auto& [id, count] : inventory.items()) {
    EXPECT_EQ(get_int(kitchen.hub->state()["inventory"], id), as_int(count)) << id;
  }
  EXPECT_EQ(kitchen.cooking()["active_session"], Value::object());
}

// The cap bonus is in force before the morning energy is set, so a meal's
// next-day energy can lift the household above the plain cap for that day.
TEST(CookingHubRunTest, ANightTurnsEatenMealsIntoMorningEnergy) {
  // Energy 99 with 4 to come makes 103, which just fits under the plain cap of 100 raised by 3. If
  // the cap were raised after the energy was added, the result would stop at 100.
  Kitchen kitchen([](Value& s) {
    s["energy"] = 99;
    s["cooking"]["pending_next_day_energy"] = 4;
    s["cooking"]["pending_next_day_energy_cap"] = 3;
  });
  const int64_t day = get_int(kitchen.hub->state()["calendar_clock"], "absolute_day");
  const Value slept = kitchen.run(Value{{"type", "test.sleep"}});
  ASSERT_TRUE(get_bool(slept, "success")) << slept;
  EXPECT_EQ(get_int(kitchen.hub->state()["calendar_clock"], "absolute_day"), day + 1);
  EXPECT_EQ(get_int(kitchen.hub->state(), "energy"), 103);
  // The bonus is tied to the new day's number, so it holds for that day alone.
  EXPECT_EQ(get_int(kitchen.cooking(), "active_energy_cap_bonus_day"), day + 1);
  // The pending amount is used up by the night; left in place, it would be paid out again the next
  // morning.
  EXPECT_EQ(get_int(kitchen.cooking(), "pending_next_day_energy"), 0);
  EXPECT_EQ(get_int(kitchen.cooking(), "last_daily_effect_day"), day + 1);

  // The next night, with nothing pending, cuts energy back to the plain cap.
  kitchen.run(Value{{"type", "test.sleep"}});
  // Down from 103, since the bonus has lapsed and the surplus is not carried over.
  EXPECT_EQ(get_int(kitchen.hub->state(), "energy"), 100);
  EXPECT_EQ(get_int(kitchen.cooking(), "active_energy_cap_bonus"), 0);
}

}  // namespace
}  // namespace tv

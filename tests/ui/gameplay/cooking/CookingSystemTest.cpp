// The stove's rules on small fixture states: what starting a pot takes and
// refuses, how two step performances rate the served pot, mastery, packing, the
// morning energy, the section's normal form and the read model. Flows run
// through a hub holding only the cooking module, so effects are applied the
// way the game applies them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/cooking/CookingSystem.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// Builds the item catalog that both the modules and the hub read. Two items carry a
// `ration_value_per_jin` and one carries an icon, so tests can tell filled fields from absent
// ones. The dishes `feast_pot`, `rabbit_stew` and `tomato_egg` have recipes but no catalog entry
// here, and adding one could change the names or icons that other tests compare.
Value fixture_catalog() {
  // The common fields are written first and `extra` is copied over them, so an extra field with
  // the same key would win. With no extra the default is an empty object and the loop adds
  // nothing.
  auto item = [](const char* id, const char* name, const char* unit, Value tags,
                 Value extra = Value::object()) {
    Value record{{"id", id}, {"name", name}, {"inventory_unit", unit}, {"tags", std::move(tags)}};
    for (const auto& [k, v] : extra.items()) record[k] = v;
    return record;
  };
  return Value{
      {"items", Value::array({item("tomato", "番茄", "jin", Value::array({"edible"}),
                                   Value{{"ration_value_per_jin", 0.2}}),
                              item("egg", "鸡蛋", "unit", Value::array({"edible"})),
                              item("rabbit_meat", "野兔肉", "jin", Value::array({"edible"}),
                                   Value{{"ration_value_per_jin", 1.5}}),
                              item("clean_water", "干净井水", "unit", Value::array({"water"})),
                              item("fuel", "柴炭燃料", "unit", Value::array({"fuel"})),
                              item("wood_bundle", "柴草木料", "unit", Value::array({"fuel"})),
                              item("cloth", "布料", "unit", Value::array({"material"})),
                              item("crude_salt", "粗盐", "unit", Value::array({"seasoning"})),
                              item("tomato_stew", "番茄炖菜", "meal", Value::array({"cooked_food"}),
                                   Value{{"food_value_per_meal", 1.5}, {"icon", "res://stew.png"}}),
                              item("meat_cake", "肉末粟饼", "meal", Value::array({"packable"}),
                                   Value{{"food_value_per_meal", 2.0}}),
                              item("travel_ration", "耐储行粮", "meal", Value::array({"packable"}),
                                   Value{{"food_value_per_meal", 1.0}}),
                              item("water_bag", "粗布水囊", "unit", Value::array({"tool", "packable"}))})},
      {"legacy_aliases", Value::object()}};
}

// The order of the list matters: `tomato_stew` stands first, so it is the default selection, and
// the read model tests address cards by index (1 is `feast_pot`, 2 is `rabbit_stew`). The last two
// entries, one with an empty id and one that is a plain string, are malformed and must not appear
// among the cards.
Value fixture_recipes() {
  return Value{{"recipes", Value::array({Value{{"id", "tomato_stew"},
                                               {"name", "番茄炖菜"},
                                               {"ingredients", Value{{"tomato", 1}, {"clean_water", 1}}},
                                               {"supplies", Value{{"fuel", 3}}},
                                               {"output", Value{{"tomato_stew", 1}}},
                                               {"effect", Value{{"energy", 5}, {"next_day_energy", 2}}}},
                                         Value{{"id", "feast_pot"},
                                               {"name", "烬原丰收锅"},
                                               {"ingredients", Value{{"tomato", 1}}},
                                               {"output", Value{{"feast_pot", 2}}},
                                               {"cooldown_days", 7}},
                                         Value{{"id", "rabbit_stew"},
                                               {"name", "野兔炖汤"},
                                               {"tech", "hunting_cookery"},
                                               {"ingredients", Value{{"rabbit_meat", 1}}},
                                               {"supplies", Value{{"crude_salt", 1}}},
                                               {"output", Value{{"rabbit_stew", 1}}},
                                               {"effect", Value{{"quality_window_bonus", 0.15}}}},
                                         Value{{"id", "tomato_egg"},
                                               {"name", "番茄炒蛋"},
                                               {"ingredients", Value{{"egg", 2}, {"tomato", 1}}},
                                               {"output", Value{{"tomato_egg", 1}}}},
                                         Value{{"id", "meat_cake"},
                                               {"name", "肉末粟饼"},
                                               {"ingredients", Value{{"rabbit_meat", 1}}},
                                               {"output", Value{{"meat_cake", 2}}},
                                               {"packable", true}},
                                         Value{{"id", ""}, {"name", "无名"}}, Value("not a recipe")})}};
}

// The third argument decides which shortfalls get the "market sometimes has it" wording. In the
// refusal table missing tomato and fuel carry that hint, while missing clean water, which is not
// in this list, is named with its amount alone.
CookingSystem fixture_module() {
  return CookingSystem(fixture_recipes(), fixture_catalog(), Value::array({"tomato", "fuel"}));
}

// The stock covers three pots of `tomato_stew` (3 tomatoes, 3 water, 9 fuel) with one tomato and
// one water over. Holding tomatoes also makes them count as seen. No egg, rabbit meat or salt is
// present, so the other dishes stay locked or short until a test adds something. The day is
// written both at the top level and in the clock, and tests that move time change the clock.
Value base_state(int64_t day = 3) {
  // A module is built just to ask for its initial section, so the fixture follows the defaults of
  // the code under test and holds no second copy of them.
  const CookingSystem module = fixture_module();
  Value state{{"day", day},
              {"calendar_clock", Value{{"absolute_day", day}, {"shichen", 4}}},
              {"energy", 50},
              {"inventory", Value{{"tomato", 4}, {"clean_water", 4}, {"fuel", 9}}},
              {"market", Value{{"silver_wen", 0}}},
              {"cooking", module.initial_state()}};
  return state;
}

// A hub over the state with only the cooking module: its results are what a
// player sees, and its state is what the game would keep.
struct Stove {
  // The hub takes ownership of the modules, the state and the config. A test that needs the state
  // later must read it back through `hub->state()`, because its own copy no longer follows what
  // the commands do.
  explicit Stove(Value state) {
    GameModules modules;
    modules.cooking = std::make_unique<CookingSystem>(fixture_recipes(), fixture_catalog(),
                                                      Value::array({"tomato", "fuel"}));
    HubConfig config;
    config.item_catalog = fixture_catalog();
    config.balance = Value{{"survival", Value{{"energy_max", 100}}}};
    hub = std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
  }
  // Returns the command's result; the effects show up afterwards in `cooking()` and `inventory()`.
  Value run(Value command) { return hub->dispatch(command); }
  Value begin(const std::string& recipe, int64_t batch = 1) {
    return run(Value{{"type", "cooking.begin"}, {"recipe_id", recipe}, {"batch", batch}});
  }
  Value step(const std::string& step, double performance) {
    return run(Value{{"type", "cooking.advance_step"}, {"step", step}, {"performance", performance}});
  }
  // Hands out a reference into the hub's state, not a copy. A test that compares before and after
  // has to copy the value before it runs the next command.
  const Value& cooking() const { return hub->state()["cooking"]; }
  const Value& inventory() const { return hub->state()["inventory"]; }
  std::unique_ptr<GameDataCenter> hub;
};

// ---------------------------------------------------------------------------
// Starting a pot

struct BeginRefusalCase {
  // `prepare` alters a fresh base state, and `command` leaves out the type because the loop adds
  // it. Title and body are compared in full, so a change of wording in the stove has to be made
  // here as well.
  const char* name;
  std::function<void(Value&)> prepare;
  Value command;
  const char* title;
  const char* body;
};

// One table drives both paths, so a reason that preview reports and settle words differently, or
// the other way round, fails on the row's name.
TEST(CookingSystemTest, BeginIsRefusedForEachReasonWithTheSameAnswerInPreviewAndSettle) {
  const std::vector<BeginRefusalCase> cases = {
      {"session on the stove",
       [](Value& s) {
         // The base stock would allow this dish, so the occupied stove is the sole reason left to
         // refuse it.
         s["cooking"]["active_session"] = Value{{"id", "cook_3_1"}, {"recipe_id", "tomato_stew"}};
       },
       Value{{"recipe_id", "tomato_stew"}}, "锅里还有一顿", "先把当前这锅做完或离开灶台。"},
      {"unknown recipe", [](Value&) {}, Value{{"recipe_id", "roast_swan"}}, "菜谱未见",
       "这道菜还没有写进灶台边的纸页。"},
      {"feast wait on day 16 after day 10",
       [](Value& s) {
         // Ten plus a seven day cooldown gives day 17 as the first open day, so on day 16 one day
         // remains. The state's own `day` is still 3 here, which shows that the wait is counted
         // from `calendar_clock.absolute_day`.
         s["calendar_clock"]["absolute_day"] = 16;
         s["cooking"]["last_feast_day"] = 10;
       },
       Value{{"recipe_id", "feast_pot"}}, "家宴余味未散", "烬原丰收锅每七日只能开一次，还需等1日。"},
      {"tech not researched", [](Value& s) { s["inventory"]["rabbit_meat"] = 2; },
       Value{{"recipe_id", "rabbit_stew"}}, "做法未通", "先研究对应烹法，并亲手见过这道菜的关键原料。"},
      {"key ingredient never seen", [](Value&) {}, Value{{"recipe_id", "tomato_egg"}}, "做法未通",
       "先研究对应烹法，并亲手见过这道菜的关键原料。"},
      {"enough for one batch, not for two",
       [](Value& s) {
         // Two pots need 2 tomatoes, 2 water and 6 fuel. The 6 fuel is exactly enough, so the text
         // names tomato and water, one short each, and does not mention fuel.
         s["inventory"] = Value{{"tomato", 1}, {"clean_water", 1}, {"fuel", 6}};
       },
       Value{{"recipe_id", "tomato_stew"}, {"batch", 2}}, "灶边缺料",
       "番茄还缺1，粮市有时会到货，干净井水还缺1。"},
      {"market sold out today",
       [](Value& s) {
         // A stock entry with quantity 0 means sold out today. That differs from having no entry
         // at all, which gives the vaguer "sometimes arrives" wording.
         s["inventory"] = Value{{"clean_water", 1}, {"fuel", 3}};
         s["market"]["material_stock"] = Value{{"tomato", Value{{"quantity", 0}, {"unit_price", 5}}}};
       },
       Value{{"recipe_id", "tomato_stew"}}, "灶边缺料", "番茄还缺1，粮市今日无货。"},
      {"market has it but silver is short",
       [](Value& s) {
         s["inventory"] = Value{{"clean_water", 1}};
         s["market"]["material_stock"] =
             Value{{"tomato", Value{{"quantity", 4}, {"unit_price", 5}, {"purchase_amount", 2}}}};
         // A purchase here comes in twos: 2 at 5 wen costs 10, and 9 wen falls one short although
         // the pot lacks a single tomato. Fuel has no market entry in this row, so its shortfall
         // of 3 gets the general hint.
         s["market"]["silver_wen"] = 9;
       },
       Value{{"recipe_id", "tomato_stew"}}, "灶边缺料",
       "番茄还缺1，粮市今日有货但现银不足，柴炭燃料还缺3，粮市有时会到货。"},
      {"market can sell it",
       [](Value& s) {
         // Three firewood cover the three fuel, so tomato is the single shortfall. Without a
         // `purchase_amount` one unit is priced, and 5 wen for a price of 5 is exactly enough, so
         // the bound is inclusive.
         s["inventory"] = Value{{"clean_water", 1}, {"wood_bundle", 3}};
         s["market"]["material_stock"] = Value{{"tomato", Value{{"quantity", 1}, {"unit_price", 5}}}};
         s["market"]["silver_wen"] = 5;
       },
       Value{{"recipe_id", "tomato_stew"}}, "灶边缺料", "番茄还缺1，粮市今日可买。"},
  };
  const CookingSystem module = fixture_module();
  for (const auto& row : cases) {
    Value state = base_state();
    // Tomatoes once held count as seen, so a stove without any is short, not locked.
    state["cooking"]["seen_ingredient_ids"] = Value::array({"tomato"});
    // Runs after the seen list is set, so a row has the last word on any part of the state.
    row.prepare(state);
    Value command = row.command;
    command["type"] = "cooking.begin";
    const Value preview = module.preview(state, command);
    EXPECT_FALSE(get_bool(preview, "available")) << row.name;
    EXPECT_TRUE(get_bool(preview, "blocked")) << row.name;
    EXPECT_EQ(get_string(preview, "title"), row.title) << row.name;
    EXPECT_EQ(get_string(preview, "body"), row.body) << row.name;
    // One roll is handed in and must still be there after the refusal. A refused command that used
    // up a roll would shift the random results of whatever is settled after it.
    Value rolls = Value::array({0.5});
    const Value settled = module.settle(state, command, rolls);
    EXPECT_EQ(settled["effects"], Value::object()) << row.name;
    EXPECT_FALSE(get_bool(settled["result"], "success")) << row.name;
    EXPECT_EQ(get_string(settled["result"], "title"), row.title) << row.name;
    EXPECT_EQ(get_string(settled["result"], "body"), row.body) << row.name;
    EXPECT_EQ(rolls.size(), 1u) << row.name;
  }
}

// The amounts are totals for the whole order, not per pot: two pots need 2 tomatoes, 2 water and 6
// fuel, and the 1 fuel in stock leaves 5 missing.
TEST(CookingSystemTest, TheMissingMapNamesShortfallsInRecipeOrder) {
  const CookingSystem module = fixture_module();
  Value state = base_state();
  // Replacing the inventory removes the tomatoes, so the seen list on the next line has to vouch
  // for them, or the dish would be refused as locked before any shortage is counted. Water is
  // neither held nor listed as seen, yet the dish stays open, so water is not treated as a key
  // ingredient.
  state["inventory"] = Value{{"fuel", 1}};
  state["cooking"]["seen_ingredient_ids"] = Value::array({"tomato"});
  const Value preview =
      module.preview(state, Value{{"type", "cooking.begin"}, {"recipe_id", "tomato_stew"}, {"batch", 2}});
  EXPECT_EQ(canonical_json(preview["missing"]),
            canonical_json(Value{{"tomato", 2}, {"clean_water", 2}, {"fuel", 5}}));
}

// Fuel is paid from `fuel` first, then firewood; leaving before the fire gives
// back exactly what was taken.
TEST(CookingSystemTest, BeginTakesFuelThenFirewoodAndLeavingBeforeTheFireGivesItAllBack) {
  // The pot needs 1 tomato, 1 water and 3 fuel. The single `fuel` is spent first and the other 2
  // come from firewood, leaving 1 tomato and 1 firewood.
  Value state = base_state();
  state["inventory"] = Value{{"tomato", 2}, {"clean_water", 1}, {"fuel", 1}, {"wood_bundle", 3}};
  Stove stove(state);
  const Value begun = stove.begin("tomato_stew");
  ASSERT_TRUE(get_bool(begun, "success")) << begun;
  EXPECT_EQ(begun["title"], "灶台起手");
  EXPECT_EQ(begun["body"], "番茄炖菜的用料已经摆上砧板。");
  // The id is made from the day and the session counter: day 3, first session.
  EXPECT_EQ(begun["session_id"], "cook_3_1");
  const Value& session = stove.cooking()["active_session"];
  // The reservation records the items actually taken, 1 fuel and 2 firewood, not "3 fuel". Without
  // that split the refund could not return firewood as firewood.
  EXPECT_EQ(session["reserved"], (Value{{"tomato", 1}, {"clean_water", 1}, {"fuel", 1}, {"wood_bundle", 2}}));
  // Stacks that reach zero leave the inventory altogether; a stored zero for water or fuel would
  // make this comparison fail.
  EXPECT_EQ(stove.inventory(), (Value{{"tomato", 1}, {"wood_bundle", 1}}));
  EXPECT_EQ(get_int(stove.cooking(), "session_counter"), 1);

  // Preparing does not light the fire, so the pot can still be given back in full after this step.
  // The heat step is the one that ends that.
  ASSERT_TRUE(get_bool(stove.step("prep", 1.0), "success"));
  const Value left = stove.run(Value{{"type", "cooking.cancel"}});
  EXPECT_EQ(left["title"], "灶火未起");
  EXPECT_EQ(left["body"], "原料和柴水已经原样收回，没有损失。");
  EXPECT_EQ(stove.inventory(), (Value{{"tomato", 2}, {"wood_bundle", 3}, {"clean_water", 1}, {"fuel", 1}}));
  EXPECT_EQ(stove.cooking()["active_session"], Value::object());
  EXPECT_EQ(get_int(stove.cooking(), "session_counter"), 1);  // never rolled back
  EXPECT_EQ(stove.cooking()["recipe_mastery"], Value::object());
  EXPECT_TRUE(array_ref(stove.cooking(), "completed_session_ids").empty());

  // The next session gets a new id.
  EXPECT_EQ(stove.begin("tomato_stew")["session_id"], "cook_3_2");
}

// Firewood asked for as itself and as fuel is counted once, not twice.
TEST(CookingSystemTest, AnItemNamedTwiceInARecipeIsCountedAgainstOneStock) {
  Value recipes{{"recipes", Value::array({Value{{"id", "smoked"},
                                                {"name", "烟熏"},
                                                {"ingredients", Value{{"wood_bundle", 2}}},
                                                {"supplies", Value{{"fuel", 2}}},
                                                {"output", Value{{"smoked", 1}}}}})}};
  const CookingSystem module(recipes, fixture_catalog(), Value::array());
  Value state = base_state();
  state["inventory"] = Value{{"wood_bundle", 3}};
  const Value preview = module.preview(state, Value{{"type", "cooking.begin"}, {"recipe_id", "smoked"}});
  EXPECT_FALSE(get_bool(preview, "available"));
  EXPECT_EQ(preview["missing"], (Value{{"fuel", 1}}));
}

// One to three whole batches cook; any other batch is refused and nothing is
// set aside for it.
// A whole count is held within 1..3 pots; a count that is no whole number is refused.
TEST(CookingSystemTest, BatchesAreOneToThreeWholePots) {
  // The batch is a `Value` so that rows can pass a fraction or a text as well as a whole number.
  struct Row {
    Value batch;
    int64_t cooked;  // 0: refused
  };
  // Whole counts are pulled into range: 5 becomes 3, while 0 and -2 become 1. The row with 2 to
  // the power of 50 needs the limit applied at full width, since its low 32 bits are zero and a
  // narrowed count would end up as 1 pot, not 3. The fraction 2.5 is refused, not rounded.
  for (const Row& row : {Row{1, 1}, Row{2, 2}, Row{3, 3}, Row{5, 3}, Row{int64_t{1} << 50, 3}, Row{0, 1},
                         Row{-2, 1}, Row{2.5, 0}, Row{"two", 0}}) {
    SCOPED_TRACE(canonical_json(row.batch));
    Value state = base_state();
    Stove stove(state);
    // A copy, so that the later comparison does not compare the live inventory with itself.
    const Value before = stove.inventory();
    Value command{{"type", "cooking.begin"}, {"recipe_id", "tomato_stew"}, {"batch", row.batch}};
    const Value result = stove.run(command);
    if (row.cooked == 0) {
      EXPECT_FALSE(get_bool(result, "success"));
      EXPECT_EQ(result["title"], "份数不对");
      EXPECT_TRUE(stove.cooking()["active_session"].empty());
      EXPECT_EQ(stove.inventory(), before);
      continue;
    }
    ASSERT_TRUE(get_bool(result, "success"));
    EXPECT_EQ(get_int(stove.cooking()["active_session"], "batch"), row.cooked);
    // Supplies scale with the pots that are really cooked, not with the number asked for: a
    // request for 5 reserves 9 fuel, which is the whole base stock.
    EXPECT_EQ(get_int(stove.cooking()["active_session"]["reserved"], "fuel"), 3 * row.cooked);
  }
}

// ---------------------------------------------------------------------------
// Steps and serving

TEST(CookingSystemTest, TwoStepPerformancesRateTheServedPot) {
  // `multiplier` is the number queued for each served meal, while `tier` is the word shown to the
  // player. Both come from the same pair of performances, so they are checked together.
  struct Row {
    double prep;
    double heat;
    const char* tier;
    double multiplier;
  };
  // Taken as plain averages the rows give 0.96, 0.78, 0.775, 0.75, 0.5 and 0.5. The second and
  // third rows fence in the bound between ordinary and tasty: 0.78 is tasty and 0.775 is not. The
  // last row feeds values outside 0 to 1 and ends in the same tier as two halves, so an oversized
  // first step does not rescue the pot.
  const std::vector<Row> rows = {{1.0, 0.92, "火候正好", 1.25}, {1.0, 0.56, "可口", 1.15},
                                 {1.0, 0.55, "普通", 1.0},      {0.75, 0.75, "普通", 1.0},
                                 {0.5, 0.5, "将就", 0.75},      {2.0, -1.0, "将就", 0.75}};
  for (const Row& row : rows) {
    Stove stove(base_state());
    ASSERT_TRUE(get_bool(stove.begin("tomato_stew", 2), "success"));
    const Value prep = stove.step("prep", row.prep);
    EXPECT_EQ(prep["title"], "备料下锅");
    // After the first step `next_step` holds a step id, but after the last one it holds the
    // display word for serving, so a reader of this field cannot treat it as an id throughout.
    EXPECT_EQ(prep["next_step"], "heat");
    const Value heat = stove.step("heat", row.heat);
    EXPECT_EQ(heat["next_step"], "出锅");
    // This flag separates the two ways of leaving: a pot that is not ignited is refunded, an
    // ignited one is served.
    EXPECT_TRUE(get_bool(stove.cooking()["active_session"], "ignited"));
    const Value served = stove.run(Value{{"type", "cooking.complete"}});
    ASSERT_TRUE(get_bool(served, "success")) << served;
    EXPECT_EQ(served["quality"], row.tier) << row.prep << "/" << row.heat;
    EXPECT_EQ(served["title"], "番茄炖菜出锅");
    EXPECT_EQ(get_string(served, "body"), std::string("2批番茄炖菜已经盛好，火候评为") + row.tier + "。");
    EXPECT_EQ(get_int(stove.inventory(), "tomato_stew"), 2);
    const Value& queue = stove.cooking()["meal_quality_queues"]["tomato_stew"];
    // The queue holds one multiplier per meal, so two batches of one meal each add two entries, in
    // step with the 2 meals in the inventory. If the two counts drifted apart, meals would be
    // matched with the wrong quality.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_DOUBLE_EQ(as_float(queue[0]), row.multiplier);
    EXPECT_DOUBLE_EQ(as_float(queue[1]), row.multiplier);
    // Mastery grows by the batches cooked, not by the sessions: a single session of two pots adds
    // 2.
    EXPECT_EQ(get_int(stove.cooking()["recipe_mastery"], "tomato_stew"), 2);
    EXPECT_EQ(stove.cooking()["active_session"], Value::object());
  }
}

// The wording rates the single step, independently of the tier of the pot. The value 0.5 still
// belongs to the middle wording and 0.49 drops to the clumsy one, so that lower bound is
// inclusive.
TEST(CookingSystemTest, StepMannerWordsFollowThePerformance) {
  struct Row {
    double performance;
    const char* body;
  };
  for (const Row& row : {Row{0.78, "备料下锅完成得稳稳当当，灶火继续往下一步走。"},
                         Row{0.5, "备料下锅完成得略有慌乱，灶火继续往下一步走。"},
                         Row{0.49, "备料下锅完成得有些生疏，灶火继续往下一步走。"}}) {
    Stove stove(base_state());
    stove.begin("tomato_stew");
    EXPECT_EQ(get_string(stove.step("prep", row.performance), "body"), row.body);
  }
}

// `steps_done` says how far the pot is taken before the command: 0 has just begun, 1 is prepared,
// 2 has also been heated.
struct StepRefusalCase {
  const char* name;
  int steps_done;  // -1: no session
  Value command;
  const char* title;
  const char* body;
};

// Commands without a `session_id` are judged against the pot on the stove, and a wrong id is
// refused before the step order matters: "serve another pot" is fully cooked and is still turned
// away.
TEST(CookingSystemTest, StepCompleteAndCancelRefuseOutOfOrderOrForeignCommands) {
  const std::vector<StepRefusalCase> cases = {
      {"step without a session", -1, Value{{"type", "cooking.advance_step"}}, "锅灶空着",
       "先选一道菜并开始烹饪。"},
      {"step of another pot", 0, Value{{"type", "cooking.advance_step"}, {"session_id", "cook_1_9"}},
       "灶台账不符", "这次操作不属于当前这一锅。"},
      {"heat before prep", 0, Value{{"type", "cooking.advance_step"}, {"step", "heat"}}, "步骤乱了",
       "当前应当先完成备料下锅。"},
      {"a third step", 2, Value{{"type", "cooking.advance_step"}}, "该出锅了",
       "火候已经定下，灶台已进入自动出锅流程。"},
      {"serve without a session", -1, Value{{"type", "cooking.complete"}}, "锅灶空着",
       "当前没有可以出锅的菜。"},
      {"serve another pot", 2, Value{{"type", "cooking.complete"}, {"session_id", "cook_1_9"}}, "灶台账不符",
       "这次出锅不属于当前这一锅。"},
      {"serve before the fire", 1, Value{{"type", "cooking.complete"}}, "火候未到", "先完成备料和看火。"},
      {"leave without a session", -1, Value{{"type", "cooking.cancel"}}, "锅灶空着",
       "当前没有需要收尾的烹饪。"},
      {"leave another pot", 1, Value{{"type", "cooking.cancel"}, {"session_id", "cook_1_9"}}, "灶台账不符",
       "这次离开不属于当前这一锅。"},
  };
  // The hub brings each pot to the wanted stage, then this separate module judges a copy of the
  // state. That gives the test the raw effects, which must be empty, and not just the result a
  // player would see.
  const CookingSystem module = fixture_module();
  for (const auto& row : cases) {
    Stove stove(base_state());
    if (row.steps_done >= 0) {
      stove.begin("tomato_stew");
      if (row.steps_done >= 1) stove.step("prep", 1.0);
      if (row.steps_done >= 2) stove.step("heat", 1.0);
    }
    const Value before = stove.hub->state();
    Value rolls = Value::array();
    const Value settled = module.settle(before, row.command, rolls);
    EXPECT_EQ(settled["effects"], Value::object()) << row.name;
    EXPECT_FALSE(get_bool(settled["result"], "success")) << row.name;
    EXPECT_TRUE(get_bool(settled["result"], "blocked")) << row.name;
    EXPECT_EQ(get_string(settled["result"], "title"), row.title) << row.name;
    EXPECT_EQ(get_string(settled["result"], "body"), row.body) << row.name;
    // The stove's refusals highlight no word.
    EXPECT_EQ(settled["result"]["emphasis"], Value::array()) << row.name;
    EXPECT_FALSE(get_bool(module.preview(before, row.command), "available")) << row.name;
  }
  // A type the stove has no row for is not handled; settling it anyway changes nothing.
  Value rolls = Value::array();
  EXPECT_FALSE(module.can_handle("cooking.flambe"));
  const Value unknown = module.settle(base_state(), Value{{"type", "cooking.flambe"}}, rolls);
  EXPECT_EQ(unknown["effects"], Value::object());
  EXPECT_TRUE(get_bool(unknown["result"], "blocked"));
}

// After the first serving the stove is empty, so the second command could have been answered with
// "nothing on the stove". The given id is looked up among the served ones first, which is why the
// answer says that this pot is already out.
TEST(CookingSystemTest, AServedPotCannotBeServedTwice) {
  Stove stove(base_state());
  const std::string id = get_string(stove.begin("tomato_stew"), "session_id");
  stove.step("prep", 1.0);
  stove.step("heat", 1.0);
  ASSERT_TRUE(get_bool(stove.run(Value{{"type", "cooking.complete"}, {"session_id", id}}), "success"));
  const Value again = stove.run(Value{{"type", "cooking.complete"}, {"session_id", id}});
  EXPECT_FALSE(get_bool(again, "success"));
  EXPECT_EQ(again["title"], "已经出锅");
  EXPECT_EQ(again["body"], "这一锅已经结算，不能重复盛出。");
  EXPECT_EQ(get_int(stove.inventory(), "tomato_stew"), 1);
}

TEST(CookingSystemTest, ServedIdsKeepOnlyTheLastTwenty) {
  Value state = base_state();
  Value ids = Value::array();
  // The list starts full. Serving `cook_3_1` makes 21 entries and the oldest, `old_1`, falls off
  // the front, so `old_2` becomes the first and the new id the last. Recognising a repeated
  // serving therefore reaches back twenty pots.
  for (int i = 1; i <= 20; ++i) ids.push_back("old_" + std::to_string(i));
  state["cooking"]["completed_session_ids"] = ids;
  Stove stove(state);
  stove.begin("tomato_stew");
  stove.step("prep", 1.0);
  stove.step("heat", 1.0);
  stove.run(Value{{"type", "cooking.complete"}});
  const Value& kept = stove.cooking()["completed_session_ids"];
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept[0], "old_2");
  EXPECT_EQ(kept[19], "cook_3_1");
}

// Leaving after the fire is lit serves the pot at ordinary quality, whatever its score.
TEST(CookingSystemTest, LeavingAfterTheFireServesAnOrdinaryPotAndCountsMastery) {
  // Both steps are perfect, so completing this pot would earn the top tier. Cancelling gives 1.0
  // per meal, but the three meals and the three points of mastery are still granted.
  Stove stove(base_state());
  stove.begin("tomato_stew", 3);
  stove.step("prep", 1.0);
  stove.step("heat", 1.0);
  const Value left = stove.run(Value{{"type", "cooking.cancel"}});
  ASSERT_TRUE(get_bool(left, "success")) << left;
  EXPECT_EQ(left["quality"], "普通");
  EXPECT_EQ(left["title"], "番茄炖菜出锅");
  EXPECT_EQ(get_int(stove.inventory(), "tomato_stew"), 3);
  EXPECT_EQ(get_int(stove.cooking()["recipe_mastery"], "tomato_stew"), 3);
  EXPECT_EQ(stove.cooking()["meal_quality_queues"]["tomato_stew"], Value::array({1.0, 1.0, 1.0}));
  // An ordinary pot earns no family bonus, so leaving a perfect pot early also gives up the
  // relation point.
  EXPECT_EQ(get_int(dict_ref(stove.hub->state(), "npc_affections"), "vuz"), 0);
}

// Both pots reach the top tier on day 3. The first grants the point and stores the day, and the
// second finds that day already stored, so it loses the bonus word and the relation stays at 1.
TEST(CookingSystemTest, APerfectPotGrantsTheFamilyBonusOnceADay) {
  Stove stove(base_state());
  std::vector<Value> served;
  for (int i = 0; i < 2; ++i) {
    stove.begin("tomato_stew");
    stove.step("prep", 1.0);
    stove.step("heat", 0.95);
    served.push_back(stove.run(Value{{"type", "cooking.complete"}}));
  }
  EXPECT_EQ(served[0]["emphasis"], Value::array({"番茄炖菜", "火候正好", "青漪关系 +1"}));
  EXPECT_EQ(served[1]["emphasis"], Value::array({"番茄炖菜", "火候正好"}));
  EXPECT_EQ(get_int(dict_ref(stove.hub->state(), "npc_affections"), "vuz"), 1);
  EXPECT_EQ(get_int(stove.cooking(), "daily_family_bonus_day"), 3);
  // The log keeps the serving with its bonus word.
  bool logged = false;
  for (const Value& entry : array_ref(stove.hub->state(), "event_log")) {
    // The emphasis array is searched as one piece of text, and the flag stays set once a matching
    // entry is found, so the position of the entry in the log does not matter.
    logged = logged || canonical_json(get_array(entry, "emphasis")).find("青漪关系 +1") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

// Runs the wait from a real serving on day 10, not from a stored number. Day 16 still lacks one
// day, and day 17, which is 10 plus 7, is open.
TEST(CookingSystemTest, AFeastCanStartAgainOnlyAfterItsCooldown) {
  Value state = base_state(10);
  Stove stove(state);
  stove.begin("feast_pot");
  stove.step("prep", 1.0);
  stove.step("heat", 1.0);
  stove.run(Value{{"type", "cooking.complete"}});
  EXPECT_EQ(get_int(stove.cooking(), "last_feast_day"), 10);
  const CookingSystem module = fixture_module();
  // A copy of the hub's state, so the clock can be moved without running the daily turn. Three
  // tomatoes are left after the feast, so stock cannot be what decides the two previews.
  Value later = stove.hub->state();
  later["calendar_clock"]["absolute_day"] = 16;
  EXPECT_EQ(
      get_string(module.preview(later, Value{{"type", "cooking.begin"}, {"recipe_id", "feast_pot"}}), "body"),
      "烬原丰收锅每七日只能开一次，还需等1日。");
  later["calendar_clock"]["absolute_day"] = 17;
  EXPECT_TRUE(get_bool(module.preview(later, Value{{"type", "cooking.begin"}, {"recipe_id", "feast_pot"}}),
                       "available"));
}

// A saved session whose recipe has left the data can still be served: nothing
// is produced, yet the mastery of its id grows.
TEST(CookingSystemTest, ASessionWhoseRecipeLeftTheDataServesNothing) {
  Value state = base_state();
  // The session carries what serving still needs once the recipe is gone: its own name for the
  // title, the batch for mastery, and a step index of 2 with the fire lit so that it counts as
  // finished. What to produce is known only from the recipe, so the inventory stays as it was.
  state["cooking"]["active_session"] = Value{{"id", "cook_2_4"},
                                             {"recipe_id", "gone_dish"},
                                             {"recipe_name", "旧菜"},
                                             {"batch", 2},
                                             {"reserved", Value::object()},
                                             {"step_index", 2},
                                             {"quality_score", 1.5},
                                             {"ignited", true}};
  Stove stove(state);
  const Value served = stove.run(Value{{"type", "cooking.complete"}});
  ASSERT_TRUE(get_bool(served, "success")) << served;
  EXPECT_EQ(served["title"], "旧菜出锅");
  EXPECT_EQ(get_int(stove.cooking()["recipe_mastery"], "gone_dish"), 2);
  EXPECT_EQ(stove.inventory(), base_state()["inventory"]);
}

// ---------------------------------------------------------------------------
// Mastery and status

TEST(CookingSystemTest, MasteryTiers) {
  struct Row {
    int64_t count;
    int64_t clamped;
    const char* label;
    int64_t tier;
    bool quick;
  };
  // The pairs 9 and 10, then 29 and 30, pin the first two bounds from both sides, while 60 and 90
  // lie in tiers 4 and 5. Counts are held to 0..100 before rating, so -5 reads as 0 and 250 as
  // 100. Quick cooking opens together with tier 3.
  for (const Row& row :
       {Row{-5, 0, "初入茅庐", 1, false}, Row{9, 9, "初入茅庐", 1, false}, Row{10, 10, "略通门道", 2, false},
        Row{29, 29, "略通门道", 2, false}, Row{30, 30, "熟能生巧", 3, true}, Row{60, 60, "炉火纯青", 4, true},
        Row{90, 90, "登峰造极", 5, true}, Row{250, 100, "登峰造极", 5, true}}) {
    const Value info = CookingSystem::get_mastery_info(row.count);
    EXPECT_EQ(get_int(info, "count"), row.clamped) << row.count;
    EXPECT_EQ(get_string(info, "label"), row.label) << row.count;
    EXPECT_EQ(get_int(info, "tier"), row.tier) << row.count;
    EXPECT_EQ(get_bool(info, "can_quick_cook"), row.quick) << row.count;
  }
}

// Tech is judged before ingredients: holding the meat without the tech is still "unknown", while
// the tech without ever seeing the meat is "hinted". Mastery comes into play at 30, the count that
// also opens quick cooking.
TEST(CookingSystemTest, RecipeStatusFollowsTechSeenIngredientsAndMastery) {
  const CookingSystem module = fixture_module();
  struct Row {
    const char* name;
    std::function<void(Value&)> prepare;
    const char* recipe;
    const char* status;
  };
  const std::vector<Row> rows = {
      {"no such recipe", [](Value&) {}, "roast_swan", "unknown"},
      {"tech missing", [](Value& s) { s["inventory"]["rabbit_meat"] = 1; }, "rabbit_stew", "unknown"},
      {"tech done, meat never seen",
       [](Value& s) {
         // A researched tech is recognised in three places, tried by this row and the two unlocked
         // rows below: the `completed_nodes` list, an `unlocks` flag with the prefix `tech_`, and
         // the `completed` list. Dropping one of them would lock dishes again for states that keep
         // the tech there.
         s["tech_tree"] = Value{{"completed_nodes", Value::array({"hunting_cookery"})}};
       },
       "rabbit_stew", "hinted"},
      {"tech by unlock flag, meat held",
       [](Value& s) {
         s["unlocks"] = Value{{"tech_hunting_cookery", true}};
         s["inventory"]["rabbit_meat"] = 1;
       },
       "rabbit_stew", "unlocked"},
      {"tech in the old completed list, meat listed as seen",
       [](Value& s) {
         s["tech_tree"] = Value{{"completed", Value::array({"hunting_cookery"})}};
         s["cooking"]["seen_ingredient_ids"] = Value::array({"rabbit_meat"});
       },
       "rabbit_stew", "unlocked"},
      {"egg only in the pot",
       [](Value& s) {
         // Beginning a pot moves its ingredients out of the inventory. Reserved items therefore
         // have to count as seen, or cooking the last eggs would lock the very dish that is on the
         // stove.
         s["cooking"]["active_session"] = Value{{"id", "x"}, {"reserved", Value{{"egg", 2}}}};
       },
       "tomato_egg", "unlocked"},
      {"mastery 29", [](Value& s) { s["cooking"]["recipe_mastery"]["tomato_stew"] = 29; }, "tomato_stew",
       "unlocked"},
      {"mastery 30", [](Value& s) { s["cooking"]["recipe_mastery"]["tomato_stew"] = 30; }, "tomato_stew",
       "mastered"},
  };
  for (const Row& row : rows) {
    Value state = base_state();
    row.prepare(state);
    EXPECT_EQ(module.recipe_status(state, row.recipe), row.status) << row.name;
  }
}

TEST(CookingSystemTest, MasteryNeverPassesOneHundred) {
  Value state = base_state();
  // Three pots on top of 99 would make 102, so the stored value is held at 100, not just the
  // displayed one.
  state["cooking"]["recipe_mastery"]["tomato_stew"] = 99;
  Stove stove(state);
  stove.begin("tomato_stew", 3);
  stove.step("prep", 1.0);
  stove.step("heat", 1.0);
  stove.run(Value{{"type", "cooking.complete"}});
  EXPECT_EQ(get_int(stove.cooking()["recipe_mastery"], "tomato_stew"), 100);
}

// ---------------------------------------------------------------------------
// Selecting and packing

TEST(CookingSystemTest, SelectingARecipeKeepsItOpenAndRefusesUnknownOnes) {
  // Selecting asks neither for stock nor for an unlocked dish: the base state has no egg, and
  // `tomato_egg` still opens. An unknown id is refused and leaves the earlier selection in place.
  Stove stove(base_state());
  const Value picked = stove.run(Value{{"type", "cooking.select_recipe"}, {"recipe_id", "tomato_egg"}});
  EXPECT_EQ(picked["title"], "菜谱翻开");
  EXPECT_EQ(picked["body"], "番茄炒蛋的用料已经摆到眼前。");
  EXPECT_EQ(picked["emphasis"], Value::array({"番茄炒蛋"}));
  EXPECT_EQ(stove.cooking()["selected_recipe_id"], "tomato_egg");
  const Value refused = stove.run(Value{{"type", "cooking.select_recipe"}, {"recipe_id", "roast_swan"}});
  EXPECT_EQ(refused["title"], "菜谱未见");
  EXPECT_EQ(stove.cooking()["selected_recipe_id"], "tomato_egg");
  // Begin without a recipe id cooks the selected one.
  Value state = stove.hub->state();
  // The two eggs do double duty: they meet the recipe's need and, by being held, count as seen.
  // Without them the begin below would be refused as locked.
  state["inventory"]["egg"] = 2;
  Stove second(state);
  EXPECT_EQ(get_string(second.run(Value{{"type", "cooking.begin"}}), "body"), "番茄炒蛋的用料已经摆上砧板。");
}

// The expected stock shows the exchange: 2 cakes become 1, the single cloth is used up and its
// entry disappears, and 1 ration becomes 2. The water bag carries the `packable` tag too and must
// stay untouched.
TEST(CookingSystemTest, PackingTurnsOneDurableMealAndOneClothIntoATravelRation) {
  Value state = base_state();
  state["tech_tree"] = Value{{"completed_nodes", Value::array({"jerky_cookery"})}};
  state["inventory"] = Value{{"meat_cake", 2}, {"cloth", 1}, {"travel_ration", 1}, {"water_bag", 1}};
  // One multiplier stands for each of the two cakes. Packing takes the front one, 1.25, together
  // with its cake, so the cake that remains keeps 0.75.
  state["cooking"]["meal_quality_queues"] = Value{{"meat_cake", Value::array({1.25, 0.75})}};
  Stove stove(state);
  const Value packed = stove.run(Value{{"type", "cooking.pack_meal"}, {"item_id", "meat_cake"}});
  ASSERT_TRUE(get_bool(packed, "success")) << packed;
  EXPECT_EQ(packed["title"], "行粮扎紧");
  EXPECT_EQ(packed["body"], "一份肉末粟饼已经包好，能随队远行。");
  EXPECT_EQ(stove.inventory(), (Value{{"meat_cake", 1}, {"travel_ration", 2}, {"water_bag", 1}}));
  EXPECT_EQ(stove.cooking()["meal_quality_queues"]["meat_cake"], Value::array({0.75}));
}

TEST(CookingSystemTest, PackingIsRefusedWithoutTheTechClothOrAPackableMeal) {
  struct Row {
    const char* name;
    bool tech;
    Value inventory;
    const char* item;
    const char* title;
    const char* body;
  };
  // The `packable` tag alone is not enough. The water bag has it but is a tool, and the travel
  // ration has it but is already the product, so packing it would only burn cloth. The stew is a
  // meal without the tag. These all share one refusal, while a missing tech has its own.
  const std::vector<Row> rows = {
      {"tech missing", false, Value{{"meat_cake", 1}, {"cloth", 1}}, "meat_cake", "还不会打包",
       "研究肉干入馔后，才能把耐储菜肴备成行粮。"},
      {"no cloth", true, Value{{"meat_cake", 1}}, "meat_cake", "备入行囊", "缺少可打包菜肴或粗布。"},
      {"none in stock", true, Value{{"cloth", 1}}, "meat_cake", "备入行囊", "缺少可打包菜肴或粗布。"},
      {"not packable", true, Value{{"tomato_stew", 1}, {"cloth", 1}}, "tomato_stew", "备入行囊",
       "缺少可打包菜肴或粗布。"},
      {"a tool tagged packable", true, Value{{"water_bag", 1}, {"cloth", 1}}, "water_bag", "备入行囊",
       "缺少可打包菜肴或粗布。"},
      {"a travel ration itself", true, Value{{"travel_ration", 1}, {"cloth", 2}}, "travel_ration", "备入行囊",
       "缺少可打包菜肴或粗布。"},
  };
  const CookingSystem module = fixture_module();
  for (const Row& row : rows) {
    Value state = base_state();
    if (row.tech) state["tech_tree"] = Value{{"completed_nodes", Value::array({"jerky_cookery"})}};
    state["inventory"] = row.inventory;
    const Value command{{"type", "cooking.pack_meal"}, {"item_id", row.item}};
    const Value preview = module.preview(state, command);
    EXPECT_FALSE(get_bool(preview, "available")) << row.name;
    EXPECT_TRUE(get_bool(preview, "blocked")) << row.name;
    EXPECT_EQ(get_string(preview, "title"), row.title) << row.name;
    Value rolls = Value::array();
    const Value settled = module.settle(state, command, rolls);
    EXPECT_EQ(settled["effects"], Value::object()) << row.name;
    EXPECT_EQ(get_string(settled["result"], "title"), row.title) << row.name;
    EXPECT_EQ(get_string(settled["result"], "body"), row.body) << row.name;
  }
}

// ---------------------------------------------------------------------------
// Morning energy

TEST(CookingSystemTest, DailyEffectsPayOutTheNextDayEnergyOncePerDay) {
  const CookingSystem module = fixture_module();
  const Value balance{{"survival", Value{{"energy_max", 100}}}};
  Value state = base_state(5);
  // 98 plus the pending 4 gives 102. The maximum for the day is 100 plus the pending cap bonus of
  // 3, so 102 fits under 103 and nothing is cut.
  state["energy"] = 98;
  state["cooking"]["pending_next_day_energy"] = 4;
  state["cooking"]["pending_next_day_energy_cap"] = 3;
  const Value effects = module.daily_effects(state, balance);
  EXPECT_EQ(effects["resource_set"], (Value{{"energy", 102}}));
  // Paying out clears both pending values, moves the cap bonus to the active fields with the day
  // it belongs to, and marks the day as done. These belong together: without the mark a second
  // call on day 5 would run the payout again.
  EXPECT_EQ(effects["cooking_change"], (Value{{"pending_next_day_energy", 0},
                                              {"pending_next_day_energy_cap", 0},
                                              {"active_energy_cap_bonus", 3},
                                              {"active_energy_cap_bonus_day", 5},
                                              {"last_daily_effect_day", 5}}));
  // Only the cooking part is applied by hand here; the energy from `resource_set` is not, which is
  // why the test writes 102 itself before the next day.
  module.apply_section_change(state, effects["cooking_change"]);
  EXPECT_EQ(module.daily_effects(state, balance), Value::object());  // twice on one day: nothing

  state["energy"] = 102;
  state["calendar_clock"]["absolute_day"] = 6;
  const Value next = module.daily_effects(state, balance);
  // The bonus belonged to day 5, so on day 6 the maximum is 100 again and the surplus is cut from
  // 102 to 100, even though no energy is pending.
  EXPECT_EQ(next["resource_set"], (Value{{"energy", 100}}));
  EXPECT_EQ(get_int(next["cooking_change"], "active_energy_cap_bonus_day"), 0);

  // Pending values beyond their caps pay only the caps; no balance means 100.
  state["calendar_clock"]["absolute_day"] = 7;
  // The pending 9 is paid as 4, so 90 becomes 94.
  state["energy"] = 90;
  state["cooking"]["pending_next_day_energy"] = 9;
  state["cooking"]["pending_next_day_energy_cap"] = 7;
  EXPECT_EQ(module.daily_effects(state, Value::object())["resource_set"], (Value{{"energy", 94}}));

  // A stored record out of form reads as the record keeps it: whole counters, never below 0.
  state["calendar_clock"]["absolute_day"] = 8;
  // Both stored values read as 0, the negative one by its lower limit and the text because it is
  // no number, so the energy stays at 90 and is not reduced by 6.
  state["energy"] = 90;
  state["cooking"]["pending_next_day_energy"] = -6;
  state["cooking"]["pending_next_day_energy_cap"] = "lots";
  EXPECT_EQ(module.daily_effects(state, Value::object())["resource_set"], (Value{{"energy", 90}}));
  // A day stored as the fraction type still equals day 8, so the payout counts as done and nothing
  // is returned.
  state["cooking"]["last_daily_effect_day"] = 8.0;
  EXPECT_EQ(module.daily_effects(state, Value::object()), Value::object());
  // A section that is no object reads as the defaults. Those hold no record of a payout for day 8,
  // so the day is processed and marked afresh.
  state["cooking"] = "broken";
  EXPECT_EQ(get_int(module.daily_effects(state, Value::object())["cooking_change"], "last_daily_effect_day"),
            8);
}

// ---------------------------------------------------------------------------
// Section normal form and apply

TEST(CookingSystemTest, NormalisingRepairsTypesAndFillsDefaults) {
  // A section that is no object is replaced by the full defaults. The preselected dish is the
  // first recipe in the data, or an empty id when the module has no recipes.
  const CookingSystem module = fixture_module();
  EXPECT_EQ(module.normalize_section(Value("broken")), module.initial_state());
  EXPECT_EQ(module.initial_state()["selected_recipe_id"], "tomato_stew");
  EXPECT_EQ(CookingSystem().initial_state()["selected_recipe_id"], "");
  // Nearly every field has the wrong type or range here. Containers of the wrong kind become empty
  // ones of the right kind, 2.7 is cut to 2, -4 is raised to 0 and a text becomes 0. A valid
  // counter and a key the stove does not know both survive.
  const Value repaired = module.normalize_section(Value{{"recipe_mastery", Value::array()},
                                                        {"active_session", "x"},
                                                        {"meal_quality_queues", 3},
                                                        {"seen_ingredient_ids", Value::object()},
                                                        {"completed_session_ids", "cook_1_1"},
                                                        {"pending_next_day_energy", 2.7},
                                                        {"pending_next_day_energy_cap", -4},
                                                        {"active_energy_cap_bonus", "lots"},
                                                        {"last_daily_effect_day", 12.0},
                                                        {"session_counter", 7},
                                                        {"custom_key", "kept"}});
  EXPECT_EQ(repaired["recipe_mastery"], Value::object());
  EXPECT_EQ(repaired["active_session"], Value::object());
  EXPECT_EQ(repaired["meal_quality_queues"], Value::object());
  EXPECT_EQ(repaired["seen_ingredient_ids"], Value::array());
  EXPECT_EQ(repaired["completed_session_ids"], Value::array());
  // The type is checked apart from the value, because a fraction type holding 2.0 could compare
  // equal to 2 and hide a missing conversion.
  EXPECT_TRUE(repaired["pending_next_day_energy"].is_number_integer());
  EXPECT_EQ(repaired["pending_next_day_energy"], 2);
  EXPECT_EQ(repaired["pending_next_day_energy_cap"], 0);
  EXPECT_EQ(repaired["active_energy_cap_bonus"], 0);
  EXPECT_TRUE(repaired["last_daily_effect_day"].is_number_integer());
  EXPECT_EQ(repaired["session_counter"], 7);
  EXPECT_EQ(repaired["custom_key"], "kept");
  // The default lies far enough back that the seven day wait is over on any normal day: -99 plus 7
  // is -92, so a new game can open the feast at once.
  EXPECT_EQ(repaired["last_feast_day"], -99);
}

TEST(CookingSystemTest, AChangeReplacesEachNamedKeyWhole) {
  const CookingSystem module = fixture_module();
  Value state = base_state();
  // The change names just `tomato_stew` inside the queues, and `other` is gone afterwards: the
  // inner map is replaced, not merged. Code that changes one queue therefore has to send the whole
  // map. Top-level keys the change does not name, such as the selection, stay as they are.
  state["cooking"]["meal_quality_queues"] =
      Value{{"tomato_stew", Value::array({1.25, 1.0})}, {"other", Value::array({1.0})}};
  module.apply_section_change(
      state,
      Value{{"meal_quality_queues", Value{{"tomato_stew", Value::array({1.0})}}}, {"written_by_someone", 1}});
  EXPECT_EQ(state["cooking"]["meal_quality_queues"], (Value{{"tomato_stew", Value::array({1.0})}}));
  EXPECT_EQ(state["cooking"]["written_by_someone"], 1);
  EXPECT_EQ(state["cooking"]["selected_recipe_id"], "tomato_stew");
  // With no cooking section yet, one is created from the defaults and then normalised, so the -3
  // is stored as 0 and the fields the change did not name are present.
  Value bare = Value::object();
  module.apply_section_change(bare, Value{{"pending_next_day_energy", -3}});
  EXPECT_EQ(bare["cooking"]["pending_next_day_energy"], 0);
  EXPECT_EQ(bare["cooking"]["last_feast_day"], -99);
}

// ---------------------------------------------------------------------------
// Read model

TEST(CookingSystemTest, OverviewFallsBackToTheFirstRecipeAndHidesUnknownOnes) {
  const CookingSystem module = fixture_module();
  Value state = base_state();
  state["cooking"]["selected_recipe_id"] = "roast_swan";
  // No `fuel` and no water are held, so the numbers below come from firewood standing in for fuel
  // and from real zeros. The rabbit meat is held without its tech, which keeps `rabbit_stew`
  // unknown.
  state["inventory"] = Value{{"tomato", 2}, {"wood_bundle", 5}, {"rabbit_meat", 3}, {"crude_salt", 1}};
  const Value overview = module.build_snapshot(state);
  EXPECT_EQ(overview["selected_recipe_id"], "tomato_stew");
  EXPECT_EQ(overview["selected_recipe"]["id"], "tomato_stew");
  // Seven entries go in and five cards come out, because the one with the empty id and the one
  // that is a plain string are dropped.
  ASSERT_EQ(overview["recipes"].size(), 5u);

  const Value& stew = overview["recipes"][0];
  EXPECT_EQ(stew["status"], "unlocked");
  // The 5 firewood are shown as fuel in stock, by the same substitution that pays for the pot.
  // Otherwise the card would show 0 for a supply that beginning a pot accepts.
  EXPECT_EQ(stew["supplies"],
            Value::array(
                {Value{{"item_id", "fuel"}, {"name", "柴炭燃料"}, {"need", 3}, {"have", 5}, {"icon", ""}}}));
  EXPECT_EQ(
      stew["ingredients"][1],
      (Value{{"item_id", "clean_water"}, {"name", "干净井水"}, {"need", 1}, {"have", 0}, {"icon", ""}}));
  EXPECT_FALSE(get_bool(stew, "can_begin"));  // no water
  EXPECT_EQ(stew["icon"], "res://stew.png");
  EXPECT_EQ(stew["effect_text"], "体力 +5、次日体力 +2");
  EXPECT_EQ(stew["mastery_label"], "初入茅庐");

  // An unknown dish hides its name, icon, ingredients and supplies. The id, the tech, the output
  // and the effect text stay readable, so a view that must not give the dish away has to look at
  // `status`.
  const Value& hidden = overview["recipes"][2];
  EXPECT_EQ(hidden["id"], "rabbit_stew");
  EXPECT_EQ(hidden["name"], "未知菜肴");
  EXPECT_EQ(hidden["status"], "unknown");
  EXPECT_EQ(hidden["ingredients"], Value::array());
  EXPECT_EQ(hidden["supplies"], Value::array());
  EXPECT_EQ(hidden["icon"], "");
  EXPECT_EQ(hidden["tech_id"], "hunting_cookery");
  EXPECT_EQ(hidden["output"], (Value{{"rabbit_stew", 1}}));
  EXPECT_EQ(hidden["effect_text"], "可口火候窗口放宽 15%");

  // Food value adds amount times `ration_value_per_jin`: 2 tomatoes at 0.2 and 3 meat at 1.5 make
  // 0.4 + 4.5 = 4.9. Firewood counts towards fuel here too.
  EXPECT_EQ(overview["resources"],
            (Value{{"food_value", 0.2 * 2 + 1.5 * 3}, {"meat", 3}, {"water", 0}, {"fuel", 5}, {"salt", 1}}));
  // With no session the first step is already marked active, so an active step does not mean that
  // a pot is on the stove.
  EXPECT_EQ(overview["steps"],
            Value::array({Value{{"id", "prep"}, {"name", "备料下锅"}, {"status", "active"}},
                          Value{{"id", "heat"}, {"name", "掌火出锅"}, {"status", "pending"}}}));
  EXPECT_FALSE(get_bool(overview, "packaging_unlocked"));
}

// The selected dish's ingredients lead the list in recipe order and stay there even at amount 0,
// as the egg does. Next comes the meat, known from the seen list though none is held, then the
// water, known from the stock.
TEST(CookingSystemTest, OverviewListsThePinnedIngredientsThenTheOthersSeen) {
  const CookingSystem module = fixture_module();
  Value state = base_state();
  state["cooking"]["selected_recipe_id"] = "tomato_egg";
  state["cooking"]["seen_ingredient_ids"] = Value::array({"rabbit_meat"});
  state["inventory"] = Value{{"clean_water", 2}, {"tomato", 1}};
  // The list is copied out of the temporary overview, so it stays valid through the checks below.
  const Value rows = module.build_snapshot(state)["ingredients"];
  std::vector<std::string> ids;
  for (const Value& row : rows) ids.push_back(get_string(row, "item_id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"egg", "tomato", "rabbit_meat", "clean_water"}));
  EXPECT_EQ(rows[0],
            (Value{{"item_id", "egg"}, {"name", "鸡蛋"}, {"amount", 0}, {"icon", ""}, {"required", true}}));
  EXPECT_TRUE(get_bool(rows[1], "required"));
  EXPECT_FALSE(get_bool(rows[2], "required"));
  EXPECT_FALSE(get_bool(rows[3], "required"));
}

// The card opens exactly when one batch can begin: firewood asked for as an
// ingredient and as fuel is counted against one stock, fuel before firewood.
TEST(CookingSystemTest, CanBeginAgreesWithBeginForEachStock) {
  // The ingredient needs 2 firewood and the fire needs 2 units of fuel, and firewood may serve for
  // both.
  Value recipes{{"recipes", Value::array({Value{{"id", "smoked"},
                                                {"name", "烟熏"},
                                                {"ingredients", Value{{"wood_bundle", 2}}},
                                                {"supplies", Value{{"fuel", 2}}},
                                                {"output", Value{{"smoked", 1}}}}})}};
  const CookingSystem module(recipes, fixture_catalog(), Value::array());
  struct Row {
    const char* name;
    Value inventory;
    bool can_begin;
  };
  // The ingredient is served first, then the fire takes `fuel` and lastly the firewood that
  // remains. With 3 firewood and 1 fuel, 2 go into the pot and 1 + 1 feed the fire. With 2
  // firewood and 1 fuel nothing is left to top up the fire. In the last row 9 fuel cannot replace
  // the missing firewood: the substitution works in one direction.
  const std::vector<Row> rows = {
      {"firewood for both", Value{{"wood_bundle", 4}}, true},
      {"one firewood short of both", Value{{"wood_bundle", 3}}, false},
      {"fuel first, then firewood", Value{{"wood_bundle", 3}, {"fuel", 1}}, true},
      {"fuel alone covers the fire", Value{{"wood_bundle", 2}, {"fuel", 2}}, true},
      {"the ingredient takes the firewood first", Value{{"wood_bundle", 2}, {"fuel", 1}}, false},
      {"an ingredient short", Value{{"wood_bundle", 1}, {"fuel", 9}}, false},
  };
  for (const Row& row : rows) {
    Value state = base_state();
    state["inventory"] = row.inventory;
    const Value card = module.build_snapshot(state)["recipes"][0];
    EXPECT_EQ(card["status"], "unlocked") << row.name;
    EXPECT_EQ(get_bool(card, "can_begin"), row.can_begin) << row.name;
    // Asks the command on the same state, so the card's button and the stove's answer cannot drift
    // apart unnoticed.
    EXPECT_EQ(get_bool(module.preview(state, Value{{"type", "cooking.begin"}, {"recipe_id", "smoked"}}),
                       "available"),
              row.can_begin)
        << row.name;
  }
}

// `can_begin` speaks of stock and unlocking alone. Here the stove is occupied and the feast, last
// held on day 10, is closed until day 17, yet its card stays open while the command is refused. A
// view that needs the full answer has to use the preview.
TEST(CookingSystemTest, CanBeginIgnoresTheStoveAndTheFeastWait) {
  const CookingSystem module = fixture_module();
  Value state = base_state(16);
  state["cooking"]["last_feast_day"] = 10;
  state["cooking"]["active_session"] =
      Value{{"id", "cook_16_1"}, {"recipe_id", "tomato_stew"}, {"step_index", 1}};
  const Value overview = module.build_snapshot(state);
  EXPECT_TRUE(get_bool(overview["recipes"][1], "can_begin"));
  // A `step_index` of 1 means one step is finished, so preparing is done and the heat step is the
  // active one.
  EXPECT_EQ(overview["steps"][0]["status"], "done");
  EXPECT_EQ(overview["steps"][1]["status"], "active");
  EXPECT_EQ(overview["active_session"]["id"], "cook_16_1");
  EXPECT_FALSE(get_bool(module.preview(state, Value{{"type", "cooking.begin"}, {"recipe_id", "feast_pot"}}),
                        "available"));
}

TEST(CookingSystemTest, IngredientSlotsFollowTheCookingTech) {
  const CookingSystem module = fixture_module();
  struct Row {
    Value nodes;
    int64_t slots;
    bool packaging;
  };
  // Without a cooking tech there are 6 slots. A later tech needs no earlier one in the list:
  // `home_stewing` alone gives the same 10 as `hearth_storage` with `hunting_cookery`, and
  // `harvest_feast` alone gives 12. `jerky_cookery` adds no slot and opens packing instead.
  for (const Row& row :
       {Row{Value::array(), 6, false}, Row{Value::array({"hearth_storage"}), 8, false},
        Row{Value::array({"hearth_storage", "hunting_cookery"}), 10, false},
        Row{Value::array({"home_stewing"}), 10, false}, Row{Value::array({"harvest_feast"}), 12, false},
        Row{Value::array({"jerky_cookery"}), 6, true}}) {
    Value state = base_state();
    state["tech_tree"] = Value{{"completed_nodes", row.nodes}};
    const Value overview = module.build_snapshot(state);
    EXPECT_EQ(get_int(overview, "ingredient_slots"), row.slots) << row.nodes;
    EXPECT_EQ(get_bool(overview, "packaging_unlocked"), row.packaging) << row.nodes;
  }
}

TEST(CookingSystemTest, EffectTextListsTheDataInItsFixedOrder) {
  struct Row {
    Value recipe;
    const char* text;
  };
  // The second row lists its effects in reverse and the text still starts with energy. Flags set
  // to false are left out, and `packable` is read from the recipe itself, not from its effect.
  // Numbers are treated differently: 2.9 days of cold resistance are cut to 2, a weight of 10 is
  // printed directly as 10%, and the window bonus 0.125 is a fraction that becomes 12.5 and is
  // rounded to 13%. Savings are printed with a minus sign.
  const std::vector<Row> rows = {
      {Value::object(), "基础家常饭食"},
      {Value{{"effect", Value{{"next_day_energy", 2}, {"energy", 5}}}}, "体力 +5、次日体力 +2"},
      {Value{{"effect", Value{{"hunger_event_weight", 10},
                              {"family_satiety_stable", true},
                              {"spoilage_forecast", false}}},
             {"packable", true}},
       "稳定家人饱腹、抗饥事件权重 +10%、可打包行粮"},
      {Value{{"effect", Value{{"cold_resistance_days", 2.9},
                              {"expedition_energy", 1},
                              {"qingyi_relation", 2},
                              {"child_satiety", 4},
                              {"injury_recovery", 1},
                              {"next_day_energy_cap", 3},
                              {"next_labor_discount", 2}}}},
       "青漪关系 +2、丫丫额外饱腹 +4、伤势恢复 +1、次日体力上限 +3、下一次远征体力消耗 "
       "-1、下一次劳作体力消耗 "
       "-2、抗寒 2 天"},
      {Value{{"effect", Value{{"quality_window_bonus", 0.125}}}}, "可口火候窗口放宽 13%"},
  };
  for (const Row& row : rows) EXPECT_EQ(CookingSystem::effect_text(row.recipe), row.text) << row.recipe;
}

}  // namespace
}  // namespace tv

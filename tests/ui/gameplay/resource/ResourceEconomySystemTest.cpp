// Gathering and household compost: yields by roll, costs, refusals, the daily
// reset with discovery notices and manure accrual, the section's defaults, and
// a run through the hub with the packaged sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/resource/ResourceEconomySystem.h"

namespace tv {
namespace {

// The id sent here need not be the record that rules the answer: a source's own command may carry
// another id, as "ash" does with "brush", so collect("ash") is judged by brush's limits.
Value collect(const std::string& id) { return Value{{"type", "resource.collect"}, {"source_id", id}}; }

// Builds a source that is repeatable once a day, free of cost and open from day 1, with a command
// aimed at itself. Members of extra are laid over these defaults at the top level, so a key given
// there replaces the whole default value and is not merged into it: a new "command" or "yield" has
// to be complete.
Value source(const std::string& id, const std::string& item, int64_t min, int64_t max,
             const Value& extra = {}) {
  Value s = Value{{"id", id},
                  {"item_id", item},
                  {"title", id + "之路"},
                  {"yield", Value{{"min", min}, {"max", max}}},
                  {"repeat", "daily"},
                  {"target_route", "village_home"},
                  {"command", collect(id)}};
  if (extra.is_object()) {
    for (const auto& [k, v] : extra.items()) s[k] = v;
  }
  return s;
}

// The position of these records matters as well as their content. One test replaces index 4, which
// has to stay "well_water", and another expects the day-one ids in this order. Adding a record
// that is open on day 1 also lengthens that expected list.
Value fixture_sources() {
  Value ash = source("ash", "wood_ash", 0, 1);
  // Sending ash through brush's id makes one brush command yield both goods, wood first and ash
  // second, because brush stands earlier in the list.
  ash["command"]["source_id"] = "brush";
  Value elsewhere = source("farm_like", "sweet_potato", 1, 1, Value{{"repeat", "harvest"}});
  Value sources = Value::array({
      source("single", "clay_lump", 1, 3),
      source("brush", "wood_bundle", 1, 3,
             Value{{"daily_times", 2}, {"cost", Value{{"energy", 4}, {"hours", 2}}}}),
      ash,
      source("seedbed", "wood_bundle", 1, 1, Value{{"cost", Value{{"items", Value{{"wood_bundle", 2}}}}}}),
      source("well_water", "clean_water", 2, 2, Value{{"cost", Value{{"energy", 3}, {"hours", 1}}}}),
      source("household_manure", "manure", 0, 0, Value{{"unlock", Value{{"day", 3}}}}),
      source("rope", "moldy_rope", 1, 1, Value{{"repeat", "once"}}),
      elsewhere,
      source("late", "stone_chunk", 1, 2, Value{{"unlock", Value{{"day", 5}}}}),
      source("tiring", "stone_chunk", 1, 2, Value{{"cost", Value{{"energy", 9}}}}),
  });
  return Value{{"sources", sources}};
}

// The professions carry the bonuses: with m1 active a wood yield grows by one, and with m2 active
// the heap gains one more manure a day. Members count only while their id is in the state's
// active_member_ids, so a state without a squad gets neither.
Value fixture_squad() {
  return Value{{"members", Value::array({Value{{"id", "m1"}, {"profession", "劳工"}},
                                         Value{{"id", "m2"}, {"profession", "农师"}},
                                         Value{{"id", "m3"}, {"profession", "医者"}}})}};
}

// The section is marked as reset on the same day, so daily_effects has nothing to do unless a test
// sets an earlier last_reset_day. The stock holds 5 wood and no fuel, which is enough for the
// seedbed's cost of 2 and too little for a well trip that needs fuel.
Value state_on_day(int64_t day, int64_t energy = 20) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 0}};
  s["energy"] = energy;
  s["inventory"] = Value{{"wood_bundle", 5}};
  s["story_flags"] = Value::object();
  s["resource_economy"] = Value{{"last_reset_day", day}};
  return s;
}

class ResourceEconomySystemTest : public ::testing::Test {
 protected:
  // gtest makes a new fixture object for each test, so sys is not shared between tests. Being a
  // member, sys is constructed before SetUp runs, and so before the resource root is set; its
  // sources and squad are handed in as values.
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }
  ResourceEconomySystem sys{fixture_sources(), fixture_squad()};
};

TEST_F(ResourceEconomySystemTest, YieldFollowsTheRoll) {
  struct Row {
    Value rolls;
    int64_t amount;
  };
  // The expected amounts fit 1 + floor(roll * 3) held to the range 1..3: 0.5 gives 1 + 1 = 2 and
  // 0.99 gives 1 + 2 = 3. A roll of 1.0 or 1.7 would pass the top and is held at 3, and with no
  // roll left the yield is its minimum, 1.
  const Row rows[] = {{Value::array({0.5}), 2}, {Value::array({0.0}), 1}, {Value::array({0.99}), 3},
                      {Value::array({1.0}), 3}, {Value::array({1.7}), 3}, {Value::array(), 1}};
  for (const Row& row : rows) {
    // settle takes the rolls it uses off the front of the caller's array, so it works on a copy
    // and the row stays whole for the comparisons and messages below.
    Value rolls = row.rolls;
    if (!rolls.empty()) rolls.push_back(0.25);  // must stay for the next settle
    const Value out = sys.settle(state_on_day(1), collect("single"), rolls);
    EXPECT_EQ(out["effects"]["inventory_change"], (Value{{"clay_lump", row.amount}})) << row.rolls;
    EXPECT_EQ(rolls, row.rolls.empty() ? Value::array() : Value::array({0.25})) << row.rolls;
    // The ledger files an amount under its item and then under the way it was obtained. Gathered
    // goods go under "gather", while manure from the heap has a heading of its own.
    EXPECT_EQ(out["effects"]["acquisition_ledger_change"],
              (Value{{"clay_lump", Value{{"gather", row.amount}}}}));
    EXPECT_FALSE(out["effects"].contains("time_change"));  // no hours in the cost
    EXPECT_EQ(out["result"], (Value{{"success", true}, {"title", "single之路"}, {"body", "物资已入仓。"}}));
  }
}

TEST_F(ResourceEconomySystemTest, SharedCommandTakesOneRollPerSourceWithBonuses) {
  // Brush takes 0.99 and reaches its top of 3, ash takes 0.6 and lands on 1 in its range 0..1, and
  // 0.3 is left over. A change in the order of the sources would swap the rolls and alter both
  // yields.
  Value rolls = Value::array({0.99, 0.6, 0.3});
  Value state = state_on_day(1);
  const Value out = sys.settle(state, collect("brush"), rolls);
  const Value& fx = out["effects"];
  EXPECT_EQ(fx["inventory_change"], (Value{{"wood_bundle", 3}, {"wood_ash", 1}}));
  EXPECT_EQ(rolls, Value::array({0.3}));
  // The shared trip is paid for once, at brush's cost: 4 energy, and 2 hours that come out as 2
  // shichen.
  EXPECT_EQ(fx["resource_change"], (Value{{"energy", -4}}));
  EXPECT_EQ(fx["time_change"], (Value{{"shichen", 2}}));
  EXPECT_EQ(fx["daily_action"], "brush");
  // Usage is counted under the id the command carries. Ash was gathered as well but gets no entry,
  // so the two records share one daily limit.
  EXPECT_EQ(fx["resource_economy_change"]["daily_source_usage"], (Value{{"brush", 1}}));
  EXPECT_EQ(fx["narration"]["title"], "brush之路");

  // An active labourer adds one to wood; a zero roll on ash leaves it out of the ledger.
  state["squad"] = Value{{"active_member_ids", Value::array({"m1", "ghost"})}};
  // The first settle used up two rolls, so the array is filled again. Wood now has its minimum of
  // 1 plus 1 for m1, which makes 2; "ghost" matches no squad member and adds nothing.
  rolls = Value::array({0.0, 0.0});
  const Value bonus = sys.settle(state, collect("brush"), rolls)["effects"];
  // A zero yield still appears in the inventory change, though not in the ledger, so code reading
  // these effects must accept an item with an amount of 0.
  EXPECT_EQ(bonus["inventory_change"], (Value{{"wood_bundle", 2}, {"wood_ash", 0}}));
  EXPECT_EQ(bonus["acquisition_ledger_change"], (Value{{"wood_bundle", Value{{"gather", 2}}}}));
}

TEST_F(ResourceEconomySystemTest, CostInTheYieldItemNets) {
  Value rolls = Value::array({0.5});
  // The seedbed costs 2 wood and yields 1, and both fall on the same item, so the change is 1 - 2
  // = -1. A net loss is not an acquisition, which is why the ledger change stays empty.
  const Value fx = sys.settle(state_on_day(1), collect("seedbed"), rolls)["effects"];
  EXPECT_EQ(fx["inventory_change"], (Value{{"wood_bundle", -1}}));
  EXPECT_TRUE(fx["acquisition_ledger_change"].empty());
}

TEST_F(ResourceEconomySystemTest, WellWaterNeedsFuelWithoutCleanWaterKnowledge) {
  // The stored cost of this source names energy and hours but no goods. The missing fuel comes
  // from the rule for people who lack the clean water knowledge, so effective_cost has to be asked
  // instead of reading the record's "cost".
  Value state = state_on_day(1);
  Value rolls = Value::array({0.5});
  const Value refused = sys.preview(state, collect("well_water"));
  EXPECT_EQ(refused["title"], "物资不足");
  EXPECT_EQ(refused["body"], "先把柴炭燃料备齐再开工。");

  state["inventory"]["fuel"] = 1;
  EXPECT_EQ(sys.settle(state, collect("well_water"), rolls)["effects"]["inventory_change"],
            (Value{{"fuel", -1}, {"clean_water", 2}}));

  // The knowledge may be recorded as a completed tech node or as an unlock flag, and either one
  // alone lifts the fuel cost. These states hold no fuel, so the settle below would be refused if
  // only one of the two forms were read.
  for (const Value& knowledge :
       {Value{{"tech_tree", Value{{"completed_nodes", Value::array({"clean_water_knowledge"})}}}},
        Value{{"unlocks", Value{{"tech_clean_water_knowledge", true}}}}}) {
    Value known = state_on_day(1);
    for (const auto& [k, v] : knowledge.items()) known[k] = v;
    EXPECT_EQ(sys.effective_cost(known, sys.resolver().source_by_id("well_water")),
              (Value{{"energy", 3}, {"hours", 1}}));
    rolls = Value::array({0.5});
    EXPECT_EQ(sys.settle(known, collect("well_water"), rolls)["effects"]["inventory_change"],
              (Value{{"clean_water", 2}}));
  }
}

TEST_F(ResourceEconomySystemTest, RefusalsAgreeBetweenPreviewAndSettle) {
  struct Row {
    const char* name;
    const char* source_id;
    Value section;
    int64_t energy;
    const char* title;
    const char* body;
  };
  // The cases run on day 3, and each is set up to meet its own refusal. "late" opens on day 5,
  // while "household_manure" opens on day 3 exactly, so its rows get past the unlock check and
  // reach the state of the heap. "brush" allows 2 trips; "single" sets no daily_times and is used
  // up after 1. "tiring" needs 9 energy and is given 8.
  const Row rows[] = {
      {"unknown route", "nowhere", Value::object(), 20, "没有这条采集路线", "账页里找不到这处物资来源。"},
      {"empty id", "", Value::object(), 20, "没有这条采集路线", "账页里找不到这处物资来源。"},
      {"not yet open", "late", Value::object(), 20, "时机未到", "这条路线要到第5日才会开放。"},
      {"heap not built", "household_manure", Value::object(), 20, "肥堆尚未备好",
       "先在今日劳作账里完成一次家庭堆肥准备。"},
      {"heap empty", "household_manure", Value{{"household_compost_prepared", true}}, 20, "暂无可收粪肥",
       "家中肥料还在积攒，等下一日再来翻看。"},
      {"belongs elsewhere", "farm_like", Value::object(), 20, "应从对应经营系统取得",
       "这项产出必须经过真实农田、工坊、远征或市场结算。"},
      {"two trips used", "brush", Value{{"daily_source_usage", Value{{"brush", 2}}}}, 20, "今日次数已用完",
       "这条活路今日已跑满2趟，明日再来。"},
      {"one trip used", "single", Value{{"daily_source_usage", Value{{"single", 1}}}}, 20, "今日已经采过",
       "人手和近处物料都要缓一日再来。"},
      {"once collected", "rope", Value{{"collected_once", Value::array({"rope"})}}, 20, "已经收过",
       "这份保证物资已经记入仓簿。"},
      {"too tired", "tiring", Value::object(), 8, "体力不足", "眼下没有力气走完这趟。"},
      {"short of stock", "seedbed", Value::object(), 20, "物资不足", "先把柴草木料备齐再开工。"},
  };
  for (const Row& row : rows) {
    Value state = state_on_day(3, row.energy);
    // The row's section replaces the stored one entirely, so last_reset_day is gone too and
    // missing members must read as their defaults. In the "heap empty" row, for instance, an
    // absent pending amount counts as no manure.
    state["resource_economy"] = row.section;
    // With the usual 5 wood the seedbed's cost of 2 would be covered and the row would not be
    // refused, so this one case needs an empty store.
    if (std::string(row.name) == "short of stock") state["inventory"] = Value::object();
    const Value preview = sys.preview(state, collect(row.source_id));
    // The whole record is compared, not only its title, because settle has to hand back the same
    // value as its result. A member added to one of the two paths alone would break the agreement.
    EXPECT_EQ(preview, (Value{{"available", false},
                              {"success", false},
                              {"blocked", true},
                              {"title", row.title},
                              {"body", row.body},
                              {"emphasis", Value::array({row.title})}}))
        << row.name;
    Value rolls = Value::array({0.5});
    const Value out = sys.settle(state, collect(row.source_id), rolls);
    // A refused command must leave no trace: no effects, and the roll still in the array. A roll
    // lost here would shift the outcome of whichever gathering settles next.
    EXPECT_TRUE(out["effects"].empty()) << row.name;
    EXPECT_EQ(out["result"], preview) << row.name;
    EXPECT_EQ(rolls.size(), 1u) << row.name;
  }
  // Discovery is not a gate: an unlocked, undiscovered route can still be gathered.
  EXPECT_TRUE(get_bool(sys.preview(state_on_day(1), collect("single")), "available"));
}

TEST_F(ResourceEconomySystemTest, BatchedPreviewsMatchOneByOne) {
  // "ash" gathers through "brush": the batch must judge it by brush's rules (two trips a day).
  const Value commands[] = {collect("brush"),
                            collect("ash"),
                            collect("single"),
                            collect("late"),
                            collect("nowhere"),
                            collect(""),
                            collect("rope"),
                            collect("seedbed"),
                            collect("farm_like"),
                            collect("household_manure"),
                            Value{{"type", "resource.prepare_household_compost"}},
                            Value{{"type", "resource.other"}}};
  // The batch holds pointers into the commands array, which therefore has to outlive it. Answers
  // come back by position, so answers[i] belongs to batch[i], and commands the economy does not
  // know still take a place.
  std::vector<const Value*> batch;
  for (const Value& command : commands) batch.push_back(&command);
  // A fresh section, one with the limits of brush, single and rope used up, and one halfway: a
  // single brush trip made, with 2 manure waiting in a finished heap.
  const Value sections[] = {
      Value::object(),
      Value{{"daily_source_usage", Value{{"brush", 2}, {"single", 1}}},
            {"collected_once", Value::array({"rope"})}},
      Value{{"daily_source_usage", Value{{"brush", 1}}},
            {"household_compost_prepared", true},
            {"pending_household_manure", 2}},
  };
  // Day 1 comes before both unlocks, day 3 opens the manure source, and day 6 is past the unlock
  // of "late" on day 5.
  for (int64_t day : {1, 3, 6}) {
    for (const Value& section : sections) {
      Value state = state_on_day(day);
      state["resource_economy"] = section;
      const std::vector<Value> answers = sys.preview_each(state, batch);
      ASSERT_EQ(answers.size(), batch.size());
      for (size_t i = 0; i < batch.size(); ++i) {
        EXPECT_TRUE(identical_values(answers[i], sys.preview(state, *batch[i])))
            << "day " << day << ", " << canonical_json(section) << ", " << canonical_json(*batch[i]);
      }
    }
  }
}

// A caller keeps a gate's answer while its read holds: every pair of states
// whose read of a command is the same must get the same answer.
TEST_F(ResourceEconomySystemTest, AGatesReadHoldsOnlyWhileItsAnswerDoes) {
  // A well whose stored cost names fuel already, beside the fixture's that names none.
  Value sources = fixture_sources();
  Value fuelled =
      source("well_water", "clean_water", 2, 2,
             Value{{"cost", Value{{"energy", 3}, {"items", Value{{"wood_bundle", 1}, {"fuel", 1}}}}}});
  // Index 4 is the plain well in fixture_sources. If the order there changes, this line would
  // overwrite another source and leave the unfuelled well in place.
  sources["sources"][4] = fuelled;
  const ResourceEconomySystem fuelled_sys{sources, fixture_squad()};

  const Value sections[] = {
      Value::object(),
      Value{{"daily_source_usage", Value{{"brush", 2}, {"single", 1}}},
            {"collected_once", Value::array({"rope"})}},
      Value{{"daily_source_usage", Value{{"brush", 1}}},
            {"household_compost_prepared", true},
            {"pending_household_manure", 2}},
      Value{{"household_compost_prepared", true}},
  };
  // The stocks lie on both sides of the costs. The seedbed needs 2 wood, so 1 is short and 5 is
  // enough; the fuelled well needs 1 wood and 1 fuel together, so wood alone or fuel alone fails,
  // and 2 of both is enough even if one more fuel is asked for.
  const Value goods[] = {Value::object(), Value{{"wood_bundle", 1}}, Value{{"wood_bundle", 5}},
                         Value{{"fuel", 1}}, Value{{"fuel", 2}, {"wood_bundle", 2}}};
  std::vector<Value> states;
  // The loops make 3 * 4 * 4 * 5 * 2 = 480 states. The energies sit around the costs: 2 is just
  // short of the well's 3, which the next value meets, 8 is just short of the 9 that "tiring"
  // needs, and 20 covers them all.
  for (int64_t day : {1, 3, 6})
    for (const Value& section : sections)
      for (int64_t energy : {2, 3, 8, 20})
        for (const Value& inventory : goods)
          for (bool knows_clean_water : {false, true}) {
            Value state = state_on_day(day, energy);
            state["resource_economy"] = section;
            state["inventory"] = inventory;
            if (knows_clean_water) state["unlocks"] = Value{{"tech_clean_water_knowledge", true}};
            states.push_back(std::move(state));
          }

  const ResourceEconomySystem* economies[] = {&sys, &fuelled_sys};
  for (const ResourceEconomySystem* economy : economies) {
    for (const char* id : {"single", "brush", "seedbed", "well_water", "household_manure", "rope",
                           "farm_like", "late", "tiring"}) {
      const Value command = collect(id);
      // The list starts empty for each source and economy, because a read is compared only with
      // other reads of the same command under the same rules.
      std::vector<std::pair<Value, Value>> seen;  // read -> the answer it first met
      size_t kept = 0;
      for (const Value& state : states) {
        // The reader a panel asks many gates with reads as the single read does.
        const Value read = economy->collection_gate_reader(state)(command);
        ASSERT_FALSE(read.is_null()) << id;
        ASSERT_TRUE(identical_values(read, economy->collection_gate_read(state, command))) << id;
        const Value answer = economy->preview_each(state, {&command})[0];
        // Two different reads may share one answer, which costs only a repeated question. The
        // reverse is the error looked for here: one read standing for two answers, so that a kept
        // answer would go stale unnoticed. A read must therefore cover whatever its gate depends
        // on, such as energy, stock, day, usage or knowledge.
        auto held = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == read; });
        if (held == seen.end()) {
          seen.emplace_back(read, answer);
          continue;
        }
        ++kept;
        EXPECT_TRUE(identical_values(held->second, answer))
            << id << " read " << canonical_json(read) << " on " << canonical_json(state) << ": "
            << canonical_json(held->second) << " against " << canonical_json(answer);
      }
      // Without this count the test could pass while checking nothing: a read that differed in
      // every state, such as a copy of the whole state, would never be met again and the
      // comparison above would never run.
      EXPECT_GT(kept, 0u) << id;
    }
  }
  // What the economy does not gate alone is asked every time.
  for (const Value& command :
       {collect("nowhere"), collect(""), Value{{"type", "resource.prepare_household_compost"}},
        Value{{"type", "market.buy_material"}, {"source_id", "single"}}})
    EXPECT_TRUE(sys.collection_gate_read(states[0], command).is_null() &&
                sys.collection_gate_reader(states[0])(command).is_null())
        << canonical_json(command);
}

TEST_F(ResourceEconomySystemTest, TheHeapsReadHoldsOnlyWhileItsAnswerDoes) {
  const Value command = Value{{"type", "resource.prepare_household_compost"}};
  std::vector<std::pair<Value, Value>> seen;  // read -> the answer it first met
  std::vector<Value> answers;
  // Building the heap costs 2 energy and is possible from day 2, so the values lie on both sides
  // of the two limits: energy 1 and 2, days 1 and 2.
  for (int64_t day : {1, 2, 5})
    for (int64_t energy : {0, 1, 2, 3, 40})
      for (bool prepared : {false, true}) {
        Value state = state_on_day(day, energy);
        state["resource_economy"] = Value{{"household_compost_prepared", prepared}};
        const Value read = sys.collection_heap_read(state);
        const Value answer = sys.preview_each(state, {&command})[0];
        // The answer is stored before the lookup, so that repeated ones are collected too and the
        // count at the end covers all 30 states.
        answers.push_back(answer);
        auto held = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == read; });
        if (held == seen.end()) {
          seen.emplace_back(read, answer);
          continue;
        }
        EXPECT_TRUE(identical_values(held->second, answer))
            << "read " << canonical_json(read) << " on " << canonical_json(state) << ": "
            << canonical_json(held->second) << " against " << canonical_json(answer);
      }
  // The states meet every answer: open, prepared already, too early, too tired.
  std::sort(answers.begin(), answers.end());
  // std::unique drops only equal neighbours, so the sort before it is needed to bring the 30
  // answers down to the distinct ones.
  answers.erase(std::unique(answers.begin(), answers.end()), answers.end());
  EXPECT_EQ(answers.size(), 4u);
  // This asks more than the gate test does. There must be one read per answer and no finer, so a
  // read that held the exact energy, telling 3 from 40, would fail here even though its answers
  // were right.
  EXPECT_EQ(seen.size(), answers.size());
}

TEST_F(ResourceEconomySystemTest, OnceSourceIsMarkedAndManureIsTakenWhole) {
  Value rolls = Value::array({0.5});
  const Value rope = sys.settle(state_on_day(1), collect("rope"), rolls)["effects"];
  EXPECT_EQ(rope["resource_economy_change"]["collected_once"], Value::array({"rope"}));

  Value state = state_on_day(3);
  // The manure source has a yield of 0..0, so the 5 collected can come only from the pending
  // amount. The whole heap is taken at once and pending goes back to 0.
  state["resource_economy"] = Value{{"household_compost_prepared", true}, {"pending_household_manure", 5}};
  rolls = Value::array({0.5});
  const Value fx = sys.settle(state, collect("household_manure"), rolls)["effects"];
  EXPECT_EQ(fx["inventory_change"], (Value{{"manure", 5}}));
  EXPECT_EQ(fx["acquisition_ledger_change"], (Value{{"manure", Value{{"household_compost", 5}}}}));
  EXPECT_EQ(fx["resource_economy_change"]["pending_household_manure"], 0);
  // Since the amount is already settled by the heap, no roll is used; taking one would change the
  // result of a later gathering.
  EXPECT_EQ(rolls.size(), 1u);
}

TEST_F(ResourceEconomySystemTest, CompostPreparation) {
  const Value command = Value{{"type", "resource.prepare_household_compost"}};
  struct Row {
    const char* name;
    int64_t day;
    int64_t energy;
    bool prepared;
    const char* title;
  };
  // The refusals stand on the limits: day 1 is one day early, and energy 1 is one short of the
  // cost of 2. The "ready" row meets both limits exactly, with day 2 and energy 2.
  const Row rows[] = {
      {"day 1", 1, 20, false, "时机未到"},
      {"too tired", 2, 1, false, "体力不足"},
      {"already built", 4, 20, true, "肥堆已经备好"},
      {"ready", 2, 2, false, "准备家庭肥堆"},
  };
  for (const Row& row : rows) {
    Value state = state_on_day(row.day, row.energy);
    state["resource_economy"]["household_compost_prepared"] = row.prepared;
    const Value preview = sys.preview(state, command);
    EXPECT_EQ(preview["title"], row.title) << row.name;
    Value rolls = Value::array({0.5});
    const Value out = sys.settle(state, command, rolls);
    EXPECT_EQ(rolls.size(), 1u);
    if (get_bool(preview, "available")) {
      EXPECT_EQ(preview["body"], "清出院角，把日常残渣分层压实。");
      const Value& fx = out["effects"];
      EXPECT_EQ(fx["resource_change"], (Value{{"energy", -2}}));
      EXPECT_EQ(fx["time_change"], (Value{{"shichen", 1}}));
      EXPECT_EQ(fx["daily_action"], "prepare_household_compost");
      EXPECT_TRUE(get_bool(fx["resource_economy_change"], "household_compost_prepared"));
      // The day of building is stored as the last day that produced manure, so nothing accrues on
      // that day and the first manure comes on day 3. The literal 2 is the day of the "ready" row,
      // the one row that reaches this branch.
      EXPECT_EQ(fx["resource_economy_change"]["last_manure_generated_day"], 2);
      EXPECT_EQ(fx["narration"]["title"], "家庭肥堆备妥");
      EXPECT_EQ(out["result"]["body"], "肥堆已经备好，明日起会按庄中人口逐日积肥。");
    } else {
      EXPECT_TRUE(out["effects"].empty()) << row.name;
      EXPECT_EQ(out["result"], preview) << row.name;
    }
  }
  EXPECT_EQ(sys.preview(state_on_day(2, 1), command)["body"], "连残叶和草灰都翻不动，先缓一口气。");
}

TEST_F(ResourceEconomySystemTest, DailyResetAndManureAccrual) {
  struct Row {
    const char* name;
    Value population;
    Value active;
    bool prepared;
    int64_t built_day;
    int64_t manure;
  };
  // The rows tie 10 people to 3 manure, 17 to 4 and 20 to 5, and an active m2 turns 3 into 4. A
  // negative group counts as 0: family 20 with refugees -8 is treated as 20 people, not 12. A heap
  // built on day 3 itself gives nothing on day 3.
  const Row rows[] = {
      {"ten people", Value{{"family", 3}, {"refugees", 4}, {"workers", 3}}, Value::array(), true, 2, 3},
      {"seventeen people", Value{{"family", 3}, {"workers", 10}, {"guards", 2}, {"stewards", 2}},
       Value::array(), true, 2, 4},
      {"ten with a farm master", Value{{"family", 10}}, Value::array({"m2"}), true, 2, 4},
      {"negative counts floor at zero", Value{{"family", 20}, {"refugees", -8}}, Value::array(), true, 2, 5},
      {"built today", Value{{"family", 10}}, Value::array(), true, 3, 0},
      {"no heap", Value{{"family", 10}}, Value::array(), false, 0, 0},
  };
  for (const Row& row : rows) {
    Value state = state_on_day(3);
    state["population"] = row.population;
    state["squad"] = Value{{"active_member_ids", row.active}};
    // The known list is filled with what is already discovered in this state, so the reset finds
    // no new source and the notices stay empty. Without it the day's finds would add notices to
    // each row.
    state["resource_economy"] = Value{{"last_reset_day", 2},
                                      {"daily_source_usage", Value{{"brush", 2}}},
                                      {"household_compost_prepared", row.prepared},
                                      {"last_manure_generated_day", row.built_day},
                                      {"known_source_ids", sys.resolver().discovered_source_ids(state)}};
    const Value out = sys.daily_effects(state, Value::object());
    const Value& section = out["resource_economy_change"];
    EXPECT_EQ(section["pending_household_manure"], row.manure) << row.name;
    EXPECT_EQ(section["daily_source_usage"], Value::object()) << row.name;
    EXPECT_EQ(section["last_reset_day"], 3) << row.name;
    EXPECT_TRUE(section["new_source_notices"].empty()) << row.name;
    if (row.prepared && row.built_day < 3) {
      EXPECT_EQ(section["last_manure_generated_day"], 3) << row.name;
    }

    // Storing the section and asking again on the same day must give no effects at all. Otherwise
    // a repeated call would add the day's manure twice and clear usage recorded since the reset.
    state["resource_economy"] = section;
    EXPECT_EQ(sys.daily_effects(state, Value::object()), Value::object()) << row.name;
  }
}

// A day counts as reset by the section's own record, whatever shape an older
// save left it in: a missing or broken section counts as reset on day 1.
TEST_F(ResourceEconomySystemTest, TheDayResetReadsTheStoredSectionAsItLies) {
  struct Row {
    const char* name;
    Value section;  // null: no section at all
    int64_t day;
    bool resets;
  };
  const Row rows[] = {
      {"no section, day 1", Value(), 1, false},
      {"no section, day 2", Value(), 2, true},
      {"not a record, day 1", Value("旧账"), 1, false},
      {"not a record, day 2", Value("旧账"), 2, true},
      {"a day that is not a number", Value{{"last_reset_day", "二"}}, 1, false},
      {"reset today", Value{{"last_reset_day", 4}}, 4, false},
      {"reset yesterday", Value{{"last_reset_day", 3}}, 4, true},
  };
  for (const Row& row : rows) {
    Value state = state_on_day(row.day);
    // state_on_day already stores a section marked as reset today, so it has to be removed before
    // a row can stand for a missing one.
    state.erase("resource_economy");
    if (!row.section.is_null()) state["resource_economy"] = row.section;
    const Value out = sys.daily_effects(state, Value::object());
    // With last_reset_day read as 1, day 1 is already done and day 2 is due. Whether the member is
    // present at all is the signal for a reset, so a day without one must not return an empty
    // section.
    EXPECT_EQ(out.contains("resource_economy_change"), row.resets) << row.name;
    if (row.resets) {
      EXPECT_EQ(out["resource_economy_change"]["last_reset_day"], row.day) << row.name;
    }
  }
}

// A new day's section: yesterday's usage emptied where it stood, every other
// member kept as stored, a list of the wrong kind reset, the defaults after.
TEST_F(ResourceEconomySystemTest, ANewDayEmptiesYesterdaysUsageWhereItStands) {
  // With no sources there is nothing to discover, so the known list and the notices show only what
  // the reset itself does to them.
  const ResourceEconomySystem none(Value{{"sources", Value::array()}}, Value::object());
  Value state = state_on_day(4);
  state["resource_economy"] = Value{{"acquisition_ledger", Value{{"clay_lump", 3}}},
                                    {"daily_source_usage", Value{{"river_clay", 2}}},
                                    {"known_source_ids", Value::array({"river_clay"})},
                                    {"collected_once", "旧账"},
                                    {"last_reset_day", 3}};
  const Value section = none.daily_effects(state, Value::object())["resource_economy_change"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : section.items()) keys.push_back(key);
  // Stored members keep their places, even collected_once, whose text is replaced by an empty
  // array where it stands. Members that were missing are added after them. Sorting the keys, or
  // erasing and inserting again, would change this order.
  EXPECT_EQ(keys, (std::vector<std::string>{"acquisition_ledger", "daily_source_usage", "known_source_ids",
                                            "collected_once", "last_reset_day", "household_compost_prepared",
                                            "pending_household_manure", "last_manure_generated_day",
                                            "new_source_notices"}));
  EXPECT_EQ(section["acquisition_ledger"], (Value{{"clay_lump", 3}}));
  EXPECT_EQ(section["daily_source_usage"], Value::object());
  EXPECT_EQ(section["known_source_ids"], Value::array({"river_clay"}));
  EXPECT_EQ(section["collected_once"], Value::array());
  EXPECT_EQ(section["last_reset_day"], 4);
  EXPECT_EQ(state["resource_economy"]["daily_source_usage"], (Value{{"river_clay", 2}}));  // read, not moved
}

// The day's reset written where the section lies leaves the state as the
// day's change stored through the hub would, member for member and in order.
TEST_F(ResourceEconomySystemTest, TheDayResetInPlaceLeavesWhatItsChangeWould) {
  // The expected result has three states: true for a reset that was made, false for a section
  // already reset today, and nullopt when no record is there to write into. In the last case
  // daily_effects does return a change on day 4, so the two states are not compared.
  struct Row {
    const char* name;
    Value section;  // null: no section at all
    std::optional<bool> reset;
  };
  const Row rows[] = {
      {"yesterday's usage, a heap accruing, new sources found",
       Value{{"daily_source_usage", Value{{"brush", 2}}},
             {"acquisition_ledger", Value{{"clay_lump", Value{{"gather", 3}}}}},
             {"known_source_ids", Value::array({"single", "brush"})},
             {"household_compost_prepared", true},
             {"pending_household_manure", 2},
             {"last_manure_generated_day", 2},
             {"last_reset_day", 3}},
       true},
      {"no usage, no lists, every source new (the notices past six dropped)", Value{{"last_reset_day", 2}},
       true},
      {"lists and numbers of the wrong kind",
       Value{{"collected_once", "旧账"},
             {"daily_source_usage", Value::array({"brush"})},
             {"new_source_notices", 7},
             {"pending_household_manure", -4},
             {"last_reset_day", 3}},
       true},
      {"reset today", Value{{"last_reset_day", 4}, {"daily_source_usage", Value{{"brush", 1}}}}, false},
      {"not a record", Value("旧账"), std::nullopt},
      {"no section", Value(), std::nullopt},
  };
  for (const Row& row : rows) {
    Value state = state_on_day(4);
    // People and an active m2 are needed for the first row, whose finished heap last produced on
    // day 2 and so accrues during this reset. The sum has to match between both paths.
    state["population"] = Value{{"family", 10}, {"workers", 3}};
    state["squad"] = Value{{"active_member_ids", Value::array({"m2"})}};
    state.erase("resource_economy");
    if (!row.section.is_null()) state["resource_economy"] = row.section;
    Value expected = state;
    const Value effects = sys.daily_effects(state, Value::object());
    // The defaults function takes over the value it is given, so it receives a copy of the change.
    // When there is no change, as in the "reset today" row, expected stays equal to the input, and
    // the call in place must then leave its state untouched.
    if (const Value* change = find(effects, "resource_economy_change"))
      expected["resource_economy"] = sys.ensure_taken_state_defaults(Value(*change), state);

    Value in_place = state;
    EXPECT_EQ(sys.start_day_in_place(in_place), row.reset) << row.name;
    if (row.reset.has_value()) {
      EXPECT_EQ(in_place, expected) << row.name;
    }
    if (row.reset.value_or(false)) {
      EXPECT_EQ(in_place["resource_economy"]["last_reset_day"], 4) << row.name;
      // The rows that reset all lack some source in their known list, the first one because it
      // holds only "single" and "brush", so notices are due in each of them.
      EXPECT_FALSE(in_place["resource_economy"]["new_source_notices"].empty()) << row.name;
    }
  }
}

// The hub stores a change handed over to it as it stores one it only reads:
// the change's members with the section's defaults.
TEST(ResourceEconomyHubTest, AChangeHandedOverIsStoredLikeOneLent) {
  const Value change = Value{{"collected_once", "旧账"},
                             {"known_source_ids", Value::array({"river_clay"})},
                             {"pending_household_manure", -4},
                             {"last_reset_day", 3}};
  auto lent = GameDataCenter::new_chapter1();
  auto handed = GameDataCenter::new_chapter1();
  // The named const value can only be read by the hub, while the temporary in the second call can
  // be taken over. The two hubs start alike, so a difference in the stored section would come from
  // the way the change was passed.
  const Value effects = Value{{"resource_economy_change", change}};
  ASSERT_TRUE(lent->apply_effects(effects));
  ASSERT_TRUE(handed->apply_effects(Value{{"resource_economy_change", change}}));
  const Value& stored = handed->state()["resource_economy"];
  EXPECT_EQ(stored, lent->state()["resource_economy"]);
  EXPECT_EQ(stored["collected_once"], Value::array());
  EXPECT_EQ(stored["known_source_ids"], Value::array({"river_clay"}));
  // The stored section is normalised and not copied as it came: -4 becomes 0, the text in
  // collected_once becomes an array, and the heap flag missing from the change is filled in as
  // false.
  EXPECT_EQ(stored["pending_household_manure"], 0);
  EXPECT_EQ(stored["household_compost_prepared"], false);
}

TEST_F(ResourceEconomySystemTest, SevenDiscoveriesLeaveTheNewestSixNotices) {
  Value sources = Value::array();
  for (int i = 1; i <= 7; ++i) {
    // A source is announced the day before it opens, so an unlock on day 3 is found by the reset
    // of day 2. The three notice texts differ by record: s7 brings its own hint, s6 has no title
    // and gets the general wording, and s5 has its title put into the standard sentence.
    Value s = source("s" + std::to_string(i), "clay_lump", 1, 1, Value{{"unlock", Value{{"day", 3}}}});
    if (i == 7) s["discovery_hint"] = "河滩底下压着一层黏土。";
    if (i == 6) s.erase("title");
    sources.push_back(s);
  }
  const ResourceEconomySystem seven(Value{{"sources", sources}}, Value::object());
  EXPECT_TRUE(seven.initial_state()["known_source_ids"].empty());  // all are announced on day 2
  Value state = state_on_day(2);
  state["resource_economy"] = Value{{"last_reset_day", 1}};
  const Value section = seven.daily_effects(state, Value::object())["resource_economy_change"];
  // The limit of six applies to the notices alone. s1 loses its notice but stays in the known
  // list; if it were dropped there too, the next day would announce it again.
  EXPECT_EQ(section["known_source_ids"], Value::array({"s1", "s2", "s3", "s4", "s5", "s6", "s7"}));
  const Value& notices = section["new_source_notices"];
  ASSERT_EQ(notices.size(), 6u);
  EXPECT_EQ(notices[0], (Value{{"source_id", "s7"},
                               {"title", "发现新来源 · s7之路"},
                               {"body", "河滩底下压着一层黏土。"},
                               {"item_id", "clay_lump"},
                               {"day", 2}}));
  EXPECT_EQ(notices[1]["title"], "发现新来源 · 新物资来源");
  EXPECT_EQ(notices[1]["body"], "这条来源已经记进劳作账，打开来源页可查看用途和真实执行条件。");
  EXPECT_EQ(notices[2]["body"], "s5之路已经记进劳作账，打开来源页可查看用途和真实执行条件。");
  EXPECT_EQ(notices[5]["source_id"], "s2");
}

// The day's notices: each find goes in first, so the list keeps the newest
// finds, then what was already there, six at most; a notice reads the first
// record of its id.
TEST_F(ResourceEconomySystemTest, TheDaysNoticesKeepTheNewestFindsBeforeTheOlderOnes) {
  struct Row {
    const char* name;
    int finds;
    int stored;
    std::vector<std::string> ids;  // the notices' sources, first to last
  };
  // Two finds over five stored notices make seven, so old5 falls off the end. Eight finds fill the
  // list by themselves and push out their own earliest, s1 and s2, along with the stored ones.
  // With no find at all, a stored list of eight is still cut to six.
  const Row rows[] = {
      {"two finds over five notices", 2, 5, {"s2", "s1", "old1", "old2", "old3", "old4"}},
      {"eight finds over three notices", 8, 3, {"s8", "s7", "s6", "s5", "s4", "s3"}},
      {"six finds exactly", 6, 1, {"s6", "s5", "s4", "s3", "s2", "s1"}},
      {"no find, eight notices", 0, 8, {"old1", "old2", "old3", "old4", "old5", "old6"}},
  };
  for (const Row& row : rows) {
    Value sources = Value::array();
    for (int i = 1; i <= row.finds; ++i)
      sources.push_back(
          source("s" + std::to_string(i), "clay_lump", 1, 1, Value{{"unlock", Value{{"day", 3}}}}));
    const ResourceEconomySystem system(Value{{"sources", sources}}, Value::object());
    Value old = Value::array();
    for (int i = 1; i <= row.stored; ++i) old.push_back(Value{{"source_id", "old" + std::to_string(i)}});
    Value state = state_on_day(2);
    state["resource_economy"] = Value{{"last_reset_day", 1}, {"new_source_notices", old}};
    const Value section = system.daily_effects(state, Value::object())["resource_economy_change"];
    std::vector<std::string> ids;
    for (const Value& notice : section["new_source_notices"]) ids.push_back(get_string(notice, "source_id"));
    EXPECT_EQ(ids, row.ids) << row.name;
    // The known list grows by the full number of finds, 8 in the second row, although only 6
    // notices are kept.
    EXPECT_EQ(section["known_source_ids"].size(), static_cast<size_t>(row.finds)) << row.name;
  }

  // Two records of one id: the later is found, the notice reads the earlier.
  Value later = source("dup", "clay_lump", 1, 1, Value{{"unlock", Value{{"day", 3}}}});
  later["title"] = "乙路";
  // Opening on day 9 keeps this record out of the finds of day 2, so the find comes from the later
  // record. The notice then looks the id up from the start of the list and shows this record's
  // title and item.
  Value earlier = source("dup", "stone_chunk", 1, 1, Value{{"unlock", Value{{"day", 9}}}});
  earlier["title"] = "甲路";
  const ResourceEconomySystem twice(Value{{"sources", Value::array({earlier, later})}}, Value::object());
  Value state = state_on_day(2);
  state["resource_economy"] = Value{{"last_reset_day", 1}};
  const Value section = twice.daily_effects(state, Value::object())["resource_economy_change"];
  ASSERT_EQ(section["new_source_notices"].size(), 1u);
  EXPECT_EQ(section["new_source_notices"][0]["title"], "发现新来源 · 甲路");
  EXPECT_EQ(section["new_source_notices"][0]["item_id"], "stone_chunk");
}

// A source is new unless the known list holds its id as text (an entry that
// is not text counts as its text); ids alike in length and ends are still
// told apart, and an id found earlier the same day is known.
TEST_F(ResourceEconomySystemTest, ADayFindsTheSourcesTheKnownListLacks) {
  struct Row {
    const char* name;
    Value known;
    std::vector<std::string> sources;
    Value after;
  };
  // In the first row both ids have 10 characters and share the first four and the last four, so a
  // comparison that skipped the middle would take the new one for known. In the second row the
  // stored number 7 covers the source "7" and stays a number in the list. New ids are added after
  // the stored ones, in the order of the sources.
  const Row rows[] = {
      {"same length and ends, another middle",
       Value::array({"abcdXXwxyz"}),
       {"abcdYYwxyz", "abcdXXwxyz"},
       Value::array({"abcdXXwxyz", "abcdYYwxyz"})},
      {"a number read as its text, short ids",
       Value::array({7, "ab"}),
       {"7", "a", "ab", "b"},
       Value::array({7, "ab", "a", "b"})},
      {"one id twice in a day", Value::array(), {"dup", "x", "dup"}, Value::array({"dup", "x"})},
      {"all known", Value::array({"b", "a"}), {"a", "b"}, Value::array({"b", "a"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value sources = Value::array();
    for (const std::string& id : row.sources)
      sources.push_back(source(id, "clay_lump", 1, 1, Value{{"unlock", Value{{"day", 3}}}}));
    const ResourceEconomySystem system(Value{{"sources", sources}}, Value::object());
    Value state = state_on_day(2);
    state["resource_economy"] = Value{{"last_reset_day", 1}, {"known_source_ids", row.known}};
    const Value section = system.daily_effects(state, Value::object())["resource_economy_change"];
    EXPECT_EQ(section["known_source_ids"], row.after);
  }
}

TEST_F(ResourceEconomySystemTest, InitialStateKnowsDayOneSourcesOnly) {
  // This source has no unlock day, but its discovery waits for a story flag that a new game has
  // not set, so it must be missing from the initial list.
  Value flagged = source("flagged", "clay_lump", 1, 1, Value{{"discovery", Value{{"story_flag", "met_zu"}}}});
  Value sources = fixture_sources();
  sources["sources"].push_back(flagged);
  const ResourceEconomySystem with_flag(sources, Value::object());
  const Value section = with_flag.initial_state();
  // "household_manure" and "late" are left out because they open on days 3 and 5. "ash" and
  // "farm_like" are known although neither is gathered by a command of its own here: discovery
  // looks at the record, not at how its goods are obtained.
  EXPECT_EQ(section["known_source_ids"],
            Value::array({"single", "brush", "ash", "seedbed", "well_water", "rope", "farm_like", "tiring"}));
  EXPECT_EQ(section["last_reset_day"], 1);
  EXPECT_EQ(section["pending_household_manure"], 0);
  EXPECT_EQ(section["last_manure_generated_day"], 0);
  EXPECT_FALSE(get_bool(section, "household_compost_prepared"));
}

TEST_F(ResourceEconomySystemTest, NormalisationKeepsShapesAndNeverChangesItsArgument) {
  // A value that is not a record gives an empty object, not a section full of defaults. Code that
  // needs the default members has to start from an object.
  EXPECT_EQ(sys.ensure_state_defaults(Value::array()), Value::object());
  EXPECT_EQ(sys.ensure_state_defaults(Value("x")), Value::object());
  // Members of the wrong kind take the default for their place: the array becomes an object, the
  // text an array, -4 becomes 0, "soon" becomes day 1, and the number 1 does not count as true.
  // The ledger has the right shape and passes through unchanged.
  const Value odd = Value{{"daily_source_usage", Value::array()},
                          {"collected_once", "rope"},
                          {"acquisition_ledger", Value{{"manure", Value{{"gather", 2}}}}},
                          {"pending_household_manure", -4},
                          {"last_reset_day", "soon"},
                          {"household_compost_prepared", 1}};
  const Value copy = odd;
  const Value out = sys.ensure_state_defaults(odd, Value::object());
  EXPECT_EQ(odd, copy);
  EXPECT_EQ(out, (Value{{"daily_source_usage", Value::object()},
                        {"collected_once", Value::array()},
                        {"acquisition_ledger", Value{{"manure", Value{{"gather", 2}}}}},
                        {"pending_household_manure", 0},
                        {"last_reset_day", 1},
                        {"household_compost_prepared", false},
                        {"last_manure_generated_day", 0}}));
  // A missing known list stays missing and is not filled with an empty one, so a caller has to
  // allow for its absence.
  EXPECT_FALSE(out.contains("known_source_ids"));
}

// --- Through the hub, with the packaged sources ------------------------------------------

Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

// Starts from the state of a new chapter and overrides what the test depends on. The time is
// written in three places, the clock, "day" and "hours_passed", which have to agree. The rolls are
// laid into random_state beforehand, so the yields are known in advance.
std::unique_ptr<GameDataCenter> hub_on(int64_t day, int64_t shichen, Value rolls) {
  auto economy =
      std::make_unique<ResourceEconomySystem>(load("resource_sources_chapter1.json"), Value::object());
  Value state = GameDataCenter::new_chapter1()->state();
  state["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", shichen}};
  state["day"] = day;
  state["hours_passed"] = shichen;
  state["energy"] = 30;
  // The initial section is read from the economy while this function still owns it; after the move
  // into modules below the pointer is empty.
  state["resource_economy"] = economy->initial_state();
  state["random_state"]["remaining_rolls"] = std::move(rolls);
  GameModules modules;
  modules.resource_economy = std::move(economy);
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state));
}

TEST_F(ResourceEconomySystemTest, HubGathersAndBuildsTheHeapAcrossMidnight) {
  auto hub = hub_on(1, 0, Value::array({0.99, 0.0}));
  // The starting stock comes from the new chapter's state, so it is read before the command and
  // the test checks the gain instead of a fixed total.
  const int64_t wood = get_int(hub->state()["inventory"], "wood_bundle");
  const Value result = hub->dispatch(collect("dry_brush_wood"));
  ASSERT_TRUE(get_bool(result, "success")) << result;
  const Value& s = hub->state();
  EXPECT_EQ(get_int(s["inventory"], "wood_bundle"), wood + 3);
  EXPECT_EQ(s["resource_economy"]["acquisition_ledger"], (Value{{"wood_bundle", Value{{"gather", 3}}}}));
  EXPECT_EQ(s["resource_economy"]["daily_source_usage"], (Value{{"dry_brush_wood", 1}}));
  EXPECT_EQ(get_int(s["calendar_clock"], "shichen"), 1);
  // The hub started with 30 energy, and the trip takes 4 of it along with 1 shichen, both by the
  // packaged record.
  EXPECT_EQ(get_int(s, "energy"), 26);
  EXPECT_EQ(s["today_actions"], Value::array({"dry_brush_wood"}));
  EXPECT_EQ(hub->dispatch(Value{{"type", "resource.prepare_household_compost"}})["title"], "时机未到");

  // Built late on day 2: the day-3 settlement accrues the first manure, which is then gathered whole.
  hub = hub_on(2, 11, Value::array());
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "resource.prepare_household_compost"}}), "success"));
  EXPECT_EQ(get_int(hub->state()["calendar_clock"], "absolute_day"), 3);
  const Value& section = hub->state()["resource_economy"];
  // The heap was recorded as built on day 2, and the settlement of day 3 already counts it. If the
  // day's reset ran before the command's own effects were stored, no heap would be found and this
  // would be 0.
  EXPECT_EQ(section["pending_household_manure"], 3);
  EXPECT_EQ(section["last_reset_day"], 3);
  const int64_t manure = get_int(hub->state()["inventory"], "manure");
  ASSERT_TRUE(get_bool(hub->dispatch(collect("household_manure")), "success"));
  EXPECT_EQ(get_int(hub->state()["inventory"], "manure"), manure + 3);
  EXPECT_EQ(hub->state()["resource_economy"]["acquisition_ledger"]["manure"],
            (Value{{"household_compost", 3}}));
  // After the heap is emptied, the refusal must name the empty heap and not the daily limit,
  // although the source has just been collected.
  EXPECT_EQ(hub->dispatch(collect("household_manure"))["title"], "暂无可收粪肥");
}

// The shipped sources: the two the rules name exist, every gathering route the
// labour ledger offers is aimed at its own command, and what a player reads is
// Chinese.
TEST_F(ResourceEconomySystemTest, PackagedSourcesAreFitForTheLedger) {
  const Value file = load("resource_sources_chapter1.json");
  const ResourceSourceResolver resolver(file);
  // These two expectations also guard the loop below: if the file failed to load, there would be
  // no sources to walk through and the loop would check nothing.
  EXPECT_FALSE(resolver.sources_for_command("well_water").empty());
  EXPECT_FALSE(resolver.sources_for_command("household_manure").empty());
  for (const Value& s : array_ref(file, "sources")) {
    const std::string id = get_string(s, "id");
    EXPECT_TRUE(PlayerFacingNames::contains_chinese(get_string(s, "title"))) << id;
    EXPECT_NE(PlayerFacingNames::name_of(get_string(s, "item_id")), PlayerFacingNames::UNKNOWN_ITEM_NAME)
        << id;
    // Sources that are paid out by another system, like the fixture's "farm_like" with its
    // "harvest" repeat, need neither a village route nor one of the two repeat kinds, so the
    // checks inside are for gathering alone.
    if (ResourceSourceResolver::is_gathering(s)) {
      EXPECT_EQ(get_string(s, "target_route"), "village_home") << id;
      // For a source gathered through another one, as ash is through brush in the fixture, the
      // focus must be the id the command runs under. Its own id would point the player at an entry
      // that does not carry the command.
      EXPECT_EQ(get_string(s, "focus_id"), ResourceSourceResolver::execution_source_id(s)) << id;
      EXPECT_TRUE(get_string(s, "repeat") == "daily" || get_string(s, "repeat") == "once") << id;
    }
  }
}

}  // namespace
}  // namespace tv

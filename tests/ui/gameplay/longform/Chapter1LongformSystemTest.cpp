/*
 * Checks one day of the longform rules from end to end: the morning's water and food, spoilage,
 * the day close, the observing of commands, events and phase summaries. A typical test takes
 * base_state, patches in what its case needs, calls the system and compares the returned effects.
 * The system is built from a config, an item catalog and a member list, while the day's facts
 * travel in the state, so a test that spans several days must write the returned change back
 * before the next call. Some tests do that by hand; others go through CommonEffectAppliers, to
 * show that a short change leaves the same state as whole sections would.
 */
#include "ui/gameplay/longform/Chapter1LongformSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/CommonEffectAppliers.h"

namespace tv {
namespace {

// The text must be valid JSON, because the parse result is dereferenced at once with no check in
// between. A typing slip in a fixture therefore shows up here and not as a failed expectation.
Value J(const char* text) { return *parse_json(text); }

const Value& catalog() {
  static const Value c = J(R"({"items": [
    {"id": "sweet_potato", "name": "红薯", "inventory_unit": "jin", "ration_value_per_jin": 0.5, "tags": ["fresh_root"]},
    {"id": "radish", "name": "旱萝卜", "inventory_unit": "jin", "ration_value_per_jin": 0.5, "tags": ["fresh_root"]},
    {"id": "bean", "inventory_unit": "jin", "ration_value_per_jin": 0.8, "tags": ["dry_staple"]},
    {"id": "wild_roots", "inventory_unit": "jin", "ration_value_per_jin": 0.3, "health_risk": 4, "tags": ["fresh_root"]},
    {"id": "porridge", "inventory_unit": "jin", "ration_value_per_jin": 1.0, "tags": ["cooked_food"]},
    {"id": "dried_meat", "inventory_unit": "jin", "ration_value_per_jin": 2.0, "tags": ["fresh_meat", "preserved"]},
    {"id": "clean_water", "inventory_unit": "unit"},
    {"id": "dirty_water", "inventory_unit": "unit"}
  ]})");
  return c;
}

// The three members differ on purpose. One eats and drinks, one eats 2 but drinks nothing, and one
// has no daily_water at all, so the water tests can tell a zero from a missing key.
const Value& roster() {
  static const Value r = J(R"({"members": [
    {"id": "qin", "name": "秦三", "daily_ration": 1, "daily_water": 1},
    {"id": "lu", "name": "陆六", "daily_ration": 2, "daily_water": 0},
    {"id": "hired", "name": "阿牛", "daily_ration": 1}
  ]})");
  return r;
}

// Returned by value, so a test can change its own copy without touching the others. Only
// cooked_food is given its grace days here; fresh_root is left to the system's own default, which
// the day-by-day spoilage test relies on.
Value config() {
  return J(R"({
    "enabled": true,
    "food_consumption_order": ["grain_sheng", "bean", "sweet_potato", "wild_roots", "porridge"],
    "water": {"family_need": 3, "roster_need": 1, "drought_extra_need": 2, "dirty_drink_gut_risk": 8},
    "spoilage": {"enabled": true, "tag_loss_rates": {"fresh_root": 0.15, "cooked_food": 0.25, "fresh_meat": 0.5},
                 "tag_grace_days": {"cooked_food": 0}},
    "route_score_rules": {"guards_recruited": {"defense_builder": 1}, "five_food_days_secured": {"food_guardian": 2},
                          "low_food_phase": {"hard_survivor": 2}},
    "route_tie_priority": ["food_guardian", "market_operator", "defense_builder", "people_leader", "hard_survivor"]
  })");
}

// Day 5, clear weather, no goods and a family of three, whose food need comes to 2.7 a day in the
// tests below. Several sections are empty records, so the rules run on their defaults until a
// patch fills them in.
Value base_state() {
  return J(R"({"calendar_clock": {"absolute_day": 5, "shichen": 0}, "weather": "clear", "grain_sheng": 0.0,
               "inventory": {}, "economy": {"food_remainder": 0.0}, "storage": {}, "roster": {},
               "population": {"family": 3}, "threat": {}, "chapter1_phase": {}, "market": {"silver_wen": 0},
               "village_attitude": -10, "story_flags": {}})");
}

// The system under the standard fixtures. A test that changes a rule constructs its own
// Chapter1LongformSystem, as the config is handed over at construction.
struct System {
  Chapter1LongformSystem longform{config(), catalog(), roster()};
};

// Water is used in a fixed order: the day's supply and the clean stock first, dirty water for what
// is still open, and the rest counts as shortage. camp_water is what remains of both kinds after
// the day.
TEST(Chapter1LongformSystemTest, WaterSettlementCases) {
  struct Row {
    const char* name;
    const char* patch;
    int64_t need, supply, shortage, dirty_used, camp_water;
    const char* summary;
  };
  // In the drought row the need is 3 + 2 = 5. Supply 3 and 1 clean unit cover 4, so 1 dirty unit
  // is drunk and 4 - 1 = 3 stay in camp. Without any stock the same need leaves 5 - 3 = 2 short.
  // In the well row 7 come in, 3 are used and 4 are kept.
  const std::vector<Row> rows = {
      {"supply covers the need", R"({"inventory": {"dirty_water": 5}})", 3, 3, 0, 0, 5, nullptr},
      {"even, from the village", R"({})", 3, 3, 0, 0, 0, "村口挑水入库3升，全家吃用3升，水缸刚好接上。"},
      {"drought adds its row",
       R"({"weather": "heat_wave", "inventory": {"clean_water": 1, "dirty_water": 4}})", 5, 3, 0, 1, 3,
       "村口挑水入库3升，清水不够，家人掺着1升黄土浑水解渴，肠胃风险往上顶。"},
      {"shortage", R"({"weather": "heat_wave"})", 5, 3, 2, 0, 0,
       "村口挑水入库3升，全家吃用5升，水缸见底，今日少了2升用水，病弱和怨气都要找上门。"},
      {"own well surplus", R"({"manor": {"building_levels": {"well": 1}}})", 3, 7, 0, 0, 4,
       "自家井口入库7升，全家吃用3升，水缸攒下4升。"},
  };
  System s;
  for (const Row& row : rows) {
    Value state = base_state();
    state.merge_patch(J(row.patch));
    const Value w = s.longform.water_settlement(state);
    EXPECT_EQ(w["daily_water_need"], row.need) << row.name;
    EXPECT_EQ(w["daily_water_supply"], row.supply) << row.name;
    EXPECT_EQ(w["shortage"], row.shortage) << row.name;
    EXPECT_EQ(w["dirty_water_used"], row.dirty_used) << row.name;
    EXPECT_EQ(w["camp_water"], row.camp_water) << row.name;
    // A null summary means the row checks the numbers only.
    if (row.summary != nullptr) {
      EXPECT_EQ(w["summary"], row.summary) << row.name;
    }
  }
  // Companions that drink and paid members each add a row, sorted by name; a
  // need that sums to nothing is still 1.
  Value state = base_state();
  // The family's 3, one for the drinking companion and one for the paid member make 5. The member
  // with daily_water 0 is owned too but gets no row, which is why index 2 already holds the paid
  // member.
  state["roster"] =
      J(R"({"owned_member_ids": ["qin", "lu", "hired"], "contracts": {"hired": {"daily_wage": 5}}})");
  const Value breakdown = s.longform.water_need_breakdown(state);
  EXPECT_EQ(breakdown["total"], 5);
  EXPECT_EQ(breakdown["items"][1]["label"], "队员·秦三");
  EXPECT_EQ(breakdown["items"][2]["label"], "队员·阿牛");
  Value zero_config = config();
  // Removes the one source of need that base_state has, so the sum is zero and the lower bound of
  // 1 decides the total.
  zero_config["water"]["family_need"] = 0;
  EXPECT_EQ(
      Chapter1LongformSystem(zero_config, catalog(), roster()).water_need_breakdown(base_state())["total"],
      1);
}

// The day's need is counted without building the rows: it is the rows' total
// in every case, a member named by a contract and as a companion counted once.
TEST(Chapter1LongformSystemTest, TheDaysWaterNeedIsTheBreakdownsTotal) {
  Value wells = config();
  // A strong reduction on a small need: four well levels take off 4 x 2 = 8 from a family need of
  // 2. Both ways of counting must then treat a sum below zero alike.
  wells["water"]["well_need_reduction_per_level"] = 2;
  wells["water"]["family_need"] = 2;
  const Chapter1LongformSystem with_wells(wells, catalog(), roster());
  System s;
  // Beside weather and wells, the patches cover the awkward rosters: a companion who also holds a
  // contract, a contract without a wage, a wage of 0, and a paid id that the member list does not
  // know.
  const char* patches[] = {
      R"({})",
      R"({"weather": "heat_wave"})",
      R"({"roster": {"owned_member_ids": ["qin", "lu", "hired"], "contracts": {"hired": {"daily_wage": 5}}}})",
      R"({"roster": {"owned_member_ids": ["qin"], "contracts": {"qin": {"daily_ration": 1}, "lu": {}}}})",
      R"({"roster": {"contracts": {"stranger": {"daily_wage": 1}, "unpaid": {"daily_wage": 0}}}})",
      R"({"manor": {"building_levels": {"well": 1}}, "weather": "drought_heat"})",
      R"({"manor": {"building_levels": {"well": 4}}})",
  };
  for (const char* patch : patches) {
    Value state = base_state();
    state.merge_patch(J(patch));
    // The cast gives both pointers one type. The fixture's system is not const and with_wells is,
    // and a braced list in a range-for must have elements of a single type.
    for (const Chapter1LongformSystem* longform :
         {static_cast<const Chapter1LongformSystem*>(&s.longform), &with_wells}) {
      // The patch is printed on failure, as the rows have no names of their own. The two systems
      // share the message, so a failure may come from either set of rules.
      EXPECT_EQ(longform->daily_water_need(state), get_int(longform->water_need_breakdown(state), "total"))
          << patch;
    }
  }
}

// The ledger and the morning's drinking work the day's water out as numbers;
// each must still say what the settlement's record says, the rules on or off.
TEST(Chapter1LongformSystemTest, TheLedgerAndTheMorningDrinkSayWhatTheSettlementSays) {
  Value wells = config();
  wells["water"]["well_need_reduction_per_level"] = 1;
  Value dry = config();
  // Turns the water rules off and sets the base need to 0 as well, so the agreement is also tested
  // where the ordinary supply and need rules do not apply.
  dry["water"]["enabled"] = false;
  dry["base_daily_water_need"] = 0;
  const Chapter1LongformSystem with_wells(wells, catalog(), roster());
  const Chapter1LongformSystem water_off(dry, catalog(), roster());
  System s;
  // These cover no stock, ample stock, stock that just suffices, a count below zero, a well with
  // stock to spare, and a larger need from the roster.
  const char* patches[] = {
      R"({})",
      R"({"inventory": {"clean_water": 2, "dirty_water": 5}})",
      R"({"weather": "heat_wave", "inventory": {"clean_water": 1, "dirty_water": 1}})",
      R"({"weather": "heat_wave", "inventory": {"clean_water": -3}})",
      R"({"manor": {"building_levels": {"well": 2}}, "inventory": {"clean_water": 9, "bean": 1}})",
      R"({"roster": {"owned_member_ids": ["qin", "hired"], "contracts": {"hired": {"daily_wage": 5}}},
          "inventory": {"dirty_water": 3}})",
  };
  for (const char* patch : patches) {
    Value state = base_state();
    state.merge_patch(J(patch));
    for (const Chapter1LongformSystem* longform :
         {static_cast<const Chapter1LongformSystem*>(&s.longform), &with_wells, &water_off}) {
      const Value settled = longform->water_settlement(state);
      // The preview has to be the settlement's record minus the goods it would move, with all else
      // equal, so a new key in one must appear in the other too.
      Value preview = settled;
      preview.erase("inventory_change");
      EXPECT_EQ(longform->preview_water_settlement(state), preview) << patch;

      const Value breakdown = longform->water_need_breakdown(state);
      const Value& goods = state["inventory"];
      // The ledger shows a negative count as 0, although the stored count itself is left alone.
      // The patch with clean_water at -3 depends on this clamp.
      const int64_t clean = std::max<int64_t>(0, get_int(goods, "clean_water"));
      const int64_t dirty = std::max<int64_t>(0, get_int(goods, "dirty_water"));
      const int64_t supply = get_int(settled, "daily_water_supply");
      // Here camp_water is the stock before the day is settled, unlike the settlement's own
      // camp_water. With 1 clean and 1 dirty unit in a heat wave the standard rules show 2 in the
      // ledger, while the settlement ends at 0, since 3 + 1 + 1 meets the need of 5. The daily
      // balance ignores stock and is 3 - 5 = -2.
      const Value ledger = Value{{"clean_water", clean},
                                 {"dirty_water", dirty},
                                 {"camp_water", clean + dirty},
                                 {"daily_supply", supply},
                                 {"supply_source", settled["supply_source"]},
                                 {"daily_need", breakdown["total"]},
                                 {"need_items", breakdown["items"]},
                                 {"daily_balance", supply - get_int(breakdown, "total")},
                                 {"shortage", settled["shortage"]},
                                 {"dirty_water_used", settled["dirty_water_used"]}};
      EXPECT_EQ(longform->water_ledger(state), ledger) << patch;

      const Value effects = longform->settle_consumption_before_production(state);
      // The morning's effects use other names for the same numbers: last_well_supply is the
      // settled supply even when the water comes from the village, and last_water_shortage is the
      // settled shortage.
      const Value& economy = effects["chapter1_longform_change"]["economy"];
      EXPECT_EQ(economy["daily_water_need"], settled["daily_water_need"]) << patch;
      EXPECT_EQ(economy["last_well_supply"], settled["daily_water_supply"]) << patch;
      EXPECT_EQ(economy["camp_water"], settled["camp_water"]) << patch;
      EXPECT_EQ(economy["last_water_shortage"], settled["shortage"]) << patch;
      EXPECT_EQ(economy["last_water_summary"], settled["summary"]) << patch;
      // inventory_set is the whole store as it stands after the morning and not a list of
      // differences, so a good that is missing from it is gone.
      const Value& set = effects["inventory_set"];
      for (const char* id : {"clean_water", "dirty_water"}) {
        // A count the day does not move stays as held, even one below nothing.
        const int64_t next = get_int(goods, id) + get_int(settled["inventory_change"], id);
        if (!has(settled["inventory_change"], id)) {
          EXPECT_EQ(set.contains(id), has(goods, id)) << patch << " " << id;
        } else if (next > 0) {
          // A count that moves and stays above zero is written. One that falls to zero loses its
          // key and is not kept as 0, which the next branch checks.
          EXPECT_EQ(set[id], next) << patch << " " << id;
        } else {
          EXPECT_FALSE(set.contains(id)) << patch << " " << id;
        }
      }
      // Only dirty water can bring a health change here, because none of the patches holds risky
      // food such as wild_roots. Adding some to a patch would break this equivalence.
      EXPECT_EQ(has(effects, "household_health_change"), get_int(settled, "dirty_water_used") > 0) << patch;
    }
  }
}

// Companions of one name share a row, in the order the names first come; a
// name that eats nothing has none, and a member without a name shows its id.
TEST(Chapter1LongformSystemTest, TheFoodNeedListsARowForEachNameThatEats) {
  // Two ids share one name, one member eats nothing and one has no name, so the grouping, the
  // left-out row and the fallback to the id are all met in one list.
  const Value members = J(R"({"members": [
    {"id": "qin", "name": "秦三", "daily_ration": 1}, {"id": "lu", "name": "陆六", "daily_ration": 2},
    {"id": "twin", "name": "秦三", "daily_ration": 2}, {"id": "idle", "name": "空手", "daily_ration": 0},
    {"id": "anon", "daily_ration": 1}
  ]})");
  const Chapter1LongformSystem longform(config(), catalog(), members);
  Value state = base_state();
  // The last id repeats an earlier one. It must count once: the shared name eats 1 + 2 = 3, and a
  // second count would make it 4.
  state["roster"] = J(R"({"owned_member_ids": ["lu", "qin", "idle", "twin", "anon", "qin"]})");
  const Value breakdown = longform.food_need_breakdown(state);
  const Value& items = breakdown["items"];
  ASSERT_EQ(items.size(), 4u);
  // The family's row comes first, and its amount is read back instead of written out, so this test
  // does not depend on the ration rule for the family.
  const double family = get_float(items[0], "amount");
  EXPECT_EQ(items[1], J(R"({"label": "同伴·陆六", "amount": 2})"));
  EXPECT_EQ(items[2], J(R"({"label": "同伴·秦三", "amount": 3})"));
  EXPECT_EQ(items[3], J(R"({"label": "同伴·anon", "amount": 1})"));
  // The companions add 2 + 3 + 1 = 6 to the family's amount.
  EXPECT_NEAR(get_float(breakdown, "total"), family + 6.0, 1e-9);
}

// The need is paid in steps: food already served, then the carried remainder, then grain, then
// whole units in the configured order. Value left over from the last unit is carried to the next
// day as food_remainder.
TEST(Chapter1LongformSystemTest, FoodConsumptionCases) {
  struct Row {
    const char* name;
    const char* patch;
    double need;
    double shortage, remainder, grain;
    const char* inventory;
  };
  // First row: 2.7 less 1.0 grain leaves 1.7, three beans give 2.4, so 0.7 is carried and the
  // sweet potatoes stay untouched. Third row: 0.4 grain and 2 x 0.5 make 1.4, leaving 1.3 short.
  // Last row: 2.7 - 2.3 served leaves 0.4, taken from the carried 0.6, so 0.2 remains.
  const std::vector<Row> rows = {
      {"grain first, then the order", R"({"grain_sheng": 1.0, "inventory": {"bean": 5, "sweet_potato": 4}})",
       2.7, 0.0, 0.7, 0.0, R"({"bean": 2, "sweet_potato": 4})"},
      {"0.8 covering 1.0 carries 0.6", R"({"inventory": {"bean": 4}})", 1.0, 0.0, 0.6, 0.0, R"({"bean": 2})"},
      {"not enough food", R"({"grain_sheng": 0.4, "inventory": {"sweet_potato": 2}})", 2.7, 1.3, 0.0, 0.0,
       R"({})"},
      {"remainder pays first", R"({"economy": {"food_remainder": 0.5}, "inventory": {"bean": 5}})", 1.0, 0.0,
       0.3, 0.0, R"({"bean": 4})"},
      // Rations covered the need: nothing is eaten and the carried value is kept.
      {"rations cover the need",
       R"({"economy": {"food_remainder": 0.6}, "grain_sheng": 2.0, "inventory": {"bean": 5},
           "storage": {"household_food_served_value": 2.0, "population_food_served_value": 0.7}})",
       2.7, 0.0, 0.6, 2.0, R"({"bean": 5})"},
      {"rations cover part",
       R"({"economy": {"food_remainder": 0.6}, "storage": {"household_food_served_value": 2.3}})", 2.7, 0.0,
       0.2, 0.0, R"({})"},
  };
  System s;
  for (const Row& row : rows) {
    Value state = base_state();
    state.merge_patch(J(row.patch));
    // The need is an argument, so a row can use a round 1.0 where the family's 2.7 would hide the
    // arithmetic.
    const Value eaten = s.longform.food_consumption(state, row.need);
    EXPECT_NEAR(get_float(eaten, "shortage"), row.shortage, 1e-9) << row.name;
    EXPECT_NEAR(get_float(eaten, "food_remainder"), row.remainder, 1e-9) << row.name;
    EXPECT_NEAR(get_float(eaten, "grain_sheng"), row.grain, 1e-9) << row.name;
    // Compared as a whole record, so a good that is used up must lose its key and nothing
    // unexpected may be added.
    EXPECT_EQ(eaten["inventory"], J(row.inventory)) << row.name;
  }
}

// One morning in which water, food, satiety and health all move, with the numbers chosen so that
// the stores run out exactly. It shows that the separate settlements end up in one set of effects.
TEST(Chapter1LongformSystemTest, MorningConsumptionWritesTheDay) {
  System s;
  Value state = base_state();
  state["grain_sheng"] = 1.0;
  // Ten roots are worth 10 x 0.3 = 3.0, which is a sum that floating point may miss by a hair. An
  // eleventh root or a tiny shortage would show that the rounding tolerance is gone.
  state["inventory"] = J(R"({"wild_roots": 10, "dirty_water": 2})");
  state["weather"] = "drought_heat";  // need 5, supply 3, 2 dirty drunk
  state["storage"]["household_food_served_value"] = 0.7;
  state["roster"] = J(R"({"owned_member_ids": ["lu"]})");  // companion ration 2 -> need 4.7
  const Value effects = s.longform.settle_consumption_before_production(state);
  const Value& economy = effects["chapter1_longform_change"]["economy"];
  EXPECT_NEAR(get_float(economy, "daily_food_need"), 4.7, 1e-9);
  // 4.7 - 0.7 served - 1.0 grain = 3.0 from roots of 0.3: 10 units, exactly.
  EXPECT_NEAR(get_float(economy, "pending_food_shortage"), 0.0, 1e-9);
  EXPECT_EQ(economy["last_water_shortage"], 0);
  EXPECT_EQ(economy["camp_water"], 0);
  EXPECT_EQ(economy["last_well_supply"], 3);
  // Both goods are used up, so the set is an empty record. It must still be sent, otherwise the
  // old roots and dirty water would stay in the store.
  EXPECT_EQ(effects["inventory_set"], Value::object());
  EXPECT_EQ(effects["resource_set"]["grain_sheng"], 0.0);
  // The served value is spent by this meal and goes back to zero, so that it cannot pay for the
  // next day's need as well.
  EXPECT_EQ(effects["storage_change"]["household_food_served_value"], 0.0);
  // Family gap 2.0 fully supplied: ceil(30 x 2.0 / 2.7) = 23.
  EXPECT_EQ(effects["resource_change"]["household_satiety"], 23);
  // Dirty water 8, roots: 3.0 of 4.7 at risk 4 -> round(2.55) = 3 more.
  EXPECT_EQ(effects["household_health_change"], J(R"({"gut_risk": 11, "unsafe_item": "黄土浑水"})"));

  Value off = config();
  // With the rules switched off the morning returns an empty record, on the very state that gave
  // full effects above.
  off["enabled"] = false;
  EXPECT_EQ(Chapter1LongformSystem(off, catalog(), roster()).settle_consumption_before_production(state),
            Value::object());
}

// Runs four days on one store and writes each day's result back, because the loss depends on the
// first day an item was seen and on the fraction carried over.
TEST(Chapter1LongformSystemTest, SpoilageSequence) {
  System s;
  Value state = base_state();
  state["inventory"] = J(R"({"sweet_potato": 10, "dried_meat": 3})");
  struct Day {
    int64_t lost;
    int64_t left;
    double remainder;
  };
  // Day one only records the item. Then 10 x 0.15 = 1.5 loses 1 and carries 0.5. Next 9 x 0.15 +
  // 0.5 = 1.85 loses 1 and carries 0.85. Last 8 x 0.15 + 0.85 = 2.05 loses 2 and carries 0.05. The
  // losses add up to the 4 checked after the loop.
  const std::vector<Day> days = {{0, 10, 0.0}, {1, 9, 0.5}, {1, 8, 0.85}, {2, 6, 0.05}};
  for (size_t i = 0; i < days.size(); ++i) {
    state["calendar_clock"]["absolute_day"] = static_cast<int64_t>(5 + i);
    const Value effects = s.longform.settle_spoilage_after_storage(state);
    // Even a day without loss returns effects, as the first-seen day has to be stored. If it were
    // dropped, the item would look new each day and never begin to spoil.
    ASSERT_FALSE(effects.empty()) << i;
    const Value& storage = effects["storage_change"];
    for (const char* key : {"spoilage_first_seen_days", "spoilage_remainders", "inventory_allocations"}) {
      state["storage"][key] = storage[key];
    }
    // The goods are sent only when something was lost, so the store may be replaced only if the
    // key is there.
    if (effects.contains("inventory_set")) state["inventory"] = effects["inventory_set"];
    // Merged key by key, since the change names only the economy keys this step writes. The
    // running total and the event rows must survive from one day to the next.
    state["economy"].update(effects["chapter1_longform_change"]["economy"]);
    EXPECT_EQ(get_int(state["inventory"], "sweet_potato"), days[i].left) << "day " << i + 1;
    EXPECT_NEAR(get_float(state["storage"]["spoilage_remainders"], "sweet_potato"), days[i].remainder, 1e-9)
        << "day " << i + 1;
    EXPECT_EQ(get_int(state["inventory"], "dried_meat"), 3) << "preserved never spoils";
    EXPECT_EQ(effects.contains("narration"), days[i].lost > 0) << "day " << i + 1;
    if (days[i].lost > 0) {
      EXPECT_EQ(effects["narration"]["body"],
                "鲜薯在仓中继续走水变味，坏掉了" + std::to_string(days[i].lost) + "单位，但粮仓仍需扩建。");
    }
  }
  // Three events for four days: the first day lost nothing and so has no row.
  EXPECT_EQ(state["economy"]["spoilage_total_loss"], 4);
  EXPECT_EQ(state["economy"]["spoilage_events"].size(), 3u);
  // A second pass on the same day changes nothing.
  EXPECT_EQ(s.longform.settle_spoilage_after_storage(state), Value::object());

  // Mitigation: warehouse 3 and a base of 0.05 never spoils.
  Value slow = config();
  // Three warehouse levels take 3 x 0.02 = 0.06 off the rate, more than the base of 0.05. The
  // result has to be exactly 0 and not a negative rate, which would make goods grow.
  slow["spoilage"]["tag_loss_rates"]["fresh_root"] = 0.05;
  Value stored = base_state();
  stored["manor"] = J(R"({"building_levels": {"warehouse": 3}})");
  EXPECT_EQ(Chapter1LongformSystem(slow, catalog(), roster()).spoilage_rate(stored, "sweet_potato"), 0.0);
}

// The store's mitigation is read once for the whole store: every item, of
// any tag, must still lose at its own base less the same reduction.
TEST(Chapter1LongformSystemTest, TheStoresMitigationReachesEveryItemsRate) {
  struct Row {
    const char* name;
    const char* patch;
    double sweet_rate, porridge_rate;  // 0: the item no longer spoils
    int64_t sweet_left, porridge_left;
  };
  // Each warehouse level takes 0.02 off and the window 0.05. Two levels and the window make 0.09,
  // so 0.15 becomes 0.06 and 0.25 becomes 0.16. Ten units then collect 0.6, which loses nothing,
  // and 1.6, which loses 1. Eight levels take 0.16: the roots stop at 0 and porridge keeps 0.09.
  const std::vector<Row> rows = {
      {"no mitigation", R"({})", 0.15, 0.25, 9, 8},
      {"warehouse 2 and a window",
       R"({"manor": {"building_levels": {"warehouse": 2}}, "storage": {"glass_window_installed": true}})",
       0.06, 0.16, 10, 9},
      {"window alone", R"({"storage": {"glass_window_installed": true}})", 0.10, 0.20, 9, 8},
      {"warehouse 8 stops the roots", R"({"manor": {"building_levels": {"warehouse": 8}}})", 0.0, 0.09, 10,
       10},
  };
  System s;
  for (const Row& row : rows) {
    Value state = base_state();
    state["inventory"] = J(R"({"sweet_potato": 10, "porridge": 10, "bean": 10})");
    // First seen on day 1 while the state stands at day 5, so both items are past their grace and
    // lose today.
    state["storage"]["spoilage_first_seen_days"] = J(R"({"sweet_potato": 1, "porridge": 1})");
    // The second argument merges nested records. Without it a patch to storage would replace the
    // whole section, the first-seen days would be gone, and nothing would spoil.
    state.update(J(row.patch), true);
    const Value effects = s.longform.settle_spoilage_after_storage(state);
    const Value& remainders = dict_ref(dict_ref(effects, "storage_change"), "spoilage_remainders");
    auto check = [&](const char* id, double rate, int64_t left) {
      // An item that does not spoil has no remainder entry at all, which is different from an
      // entry of 0.
      if (rate == 0.0) {
        EXPECT_FALSE(has(remainders, id)) << row.name << ": " << id;
      } else {
        // The small addition before the floor guards the window row: 10 x (0.15 - 0.05) can come
        // out just under 1, and a plain floor would then expect no loss and a remainder near 1.
        const double accumulated = 10 * rate;
        EXPECT_NEAR(get_float(remainders, id), accumulated - std::floor(accumulated + 1e-9), 1e-9)
            << row.name << ": " << id;
      }
      // Nothing lost: the goods are not sent back at all.
      const int64_t held =
          has(effects, "inventory_set") ? get_int(dict_ref(effects, "inventory_set"), id) : 10;
      EXPECT_EQ(held, left) << row.name << ": " << id;
      // The forecast must quote the rate the settlement uses. An item without a row in it keeps
      // 0.0, which is what the stopped roots expect.
      double forecast = 0.0;
      for (const Value& r : s.longform.spoilage_forecast(state))
        if (get_string(r, "item_id") == id) forecast = get_float(r, "rate");
      EXPECT_NEAR(forecast, rate, 1e-9) << row.name << ": " << id;
    };
    check("sweet_potato", row.sweet_rate, row.sweet_left);
    check("porridge", row.porridge_rate, row.porridge_left);
    EXPECT_FALSE(has(remainders, "bean")) << row.name;
  }
}

// The tags' rate is worked out once per item when the system is made: every
// shape of tags must still give the rate the rules give it.
TEST(Chapter1LongformSystemTest, AnItemsLossRateIsItsWorstRatedTagUnlessPreserved) {
  const Value items = J(R"({"items": [
    {"id": "root", "tags": ["fresh_root"]},
    {"id": "meat_root", "tags": ["fresh_root", "fresh_meat"]},
    {"id": "meat_first", "tags": ["fresh_meat", "fresh_root"]},
    {"id": "jerky", "tags": ["fresh_meat", "preserved"]},
    {"id": "salted", "tags": ["preserved", "fresh_root"]},
    {"id": "stew", "tags": [7, "cooked_food"]},
    {"id": "leaf", "tags": ["fresh_leaf"]},
    {"id": "stone", "tags": ["ore"]},
    {"id": "bare"},
    {"id": "odd", "tags": "fresh_root"}
  ]})");
  // The rows cover what may stand in tags: several rated tags in either order, preserved before or
  // after a rated tag, a number among the tags, tags without a rate, no tags, a plain string
  // instead of a list, and an id that is not in the list.
  const struct {
    const char* id;
    double rate, reduced;  // at no reduction and at 0.2
  } rows[] = {
      {"root", 0.15, 0.0},  {"meat_root", 0.5, 0.3}, {"meat_first", 0.5, 0.3}, {"jerky", 0.0, 0.0},
      {"salted", 0.0, 0.0}, {"stew", 0.25, 0.05},    {"leaf", 0.0, 0.0},       {"stone", 0.0, 0.0},
      {"bare", 0.0, 0.0},   {"odd", 0.0, 0.0},       {"unknown", 0.0, 0.0},
  };
  const Chapter1LongformSystem longform(config(), items, roster());
  // This overload takes the reduction directly and not the state. At 0.2 the meat rate goes from
  // 0.5 to 0.3, while the root's 0.15 stops at 0 and does not turn into -0.05.
  for (const auto& row : rows) {
    EXPECT_NEAR(longform.spoilage_rate(row.id, 0.0), row.rate, 1e-12) << row.id;
    EXPECT_NEAR(longform.spoilage_rate(row.id, 0.2), row.reduced, 1e-12) << row.id;
  }
}

TEST(Chapter1LongformSystemTest, SpoilageTrimsMealQueuesAndForecastSortsSpoilingFirst) {
  System s;
  Value state = base_state();
  state["inventory"] = J(R"({"porridge": 4, "radish": 5})");
  // Porridge was first seen a day ago and has no grace, so it spoils today. The radishes are new
  // today and are given three days of grace below, so only one of the two items can lose anything.
  state["storage"]["spoilage_first_seen_days"] = J(R"({"porridge": 4, "radish": 5})");
  state["storage"]["spoilage_remainders"] = J(R"({"porridge": 0.0})");
  // Six entries for four units, so the queue is longer than the stock before anything spoils.
  state["cooking"] = J(R"({"meal_quality_queues": {"porridge": [1.0, 1.1, 1.2, 1.3, 1.4, 1.5]}})");
  Value config_grace = config();
  config_grace["spoilage"]["tag_grace_days"]["fresh_root"] = 3;
  Chapter1LongformSystem longform(config_grace, catalog(), roster());
  const Value forecast = longform.spoilage_forecast(state);
  ASSERT_EQ(forecast.size(), 2u);
  EXPECT_EQ(forecast[0]["item_id"], "porridge");
  // Days left are first day plus grace minus today: 4 + 0 - 5 = -1 for porridge and 5 + 3 - 5 = 3
  // for radish. A negative number means it is already spoiling, and such items sort first.
  EXPECT_EQ(forecast[0]["days_left"], -1);
  EXPECT_EQ(forecast[1]["days_left"], 3);

  const Value effects = longform.settle_spoilage_after_storage(state);  // porridge: 4 x 0.25 = 1 lost
  EXPECT_EQ(effects["inventory_set"]["porridge"], 3);
  // One unit is lost, so the front entry goes, and the surplus is cut from the back until the
  // queue matches the three units left.
  EXPECT_EQ(effects["cooking_change"]["meal_quality_queues"]["porridge"], J("[1.1, 1.2, 1.3]"));
  EXPECT_EQ(effects["narration"]["body"], "鲜粮在仓中继续走水变味，坏掉了1单位，但粮仓仍需扩建。");
}

// The economy's long lists and its other keys are not copied back by the
// steps that leave them alone, and a step that adds a row keeps only the
// newest rows.
TEST(Chapter1LongformSystemTest, DayStepsSendOnlyTheEconomyKeysTheyWrite) {
  System s;
  auto rows = [](int n) {
    Value list = Value::array();
    for (int i = 0; i < n; ++i) list.push_back(Value{{"day", i}});
    return list;
  };
  struct Step {
    const char* name;
    // A pointer to member lets one loop drive the three day steps, which works only while they
    // share this const signature.
    Value (Chapter1LongformSystem::*settle)(const Value&) const;
    const char* grown;  // the list it adds a row to, or none
  };
  const Step steps[] = {
      {"consumption", &Chapter1LongformSystem::settle_consumption_before_production, nullptr},
      {"spoilage", &Chapter1LongformSystem::settle_spoilage_after_storage, "spoilage_events"},
      {"day close", &Chapter1LongformSystem::settle_day_after_production, "daily_summaries"},
  };
  // Text where a list belongs. A step that adds a row must start a fresh list from it.
  const Value not_a_list = "旧档";
  struct Held {
    Value list;
    size_t rows;
    int64_t oldest;  // the first kept row's day, -1 when only the new one
  };
  // The limit is 30 rows. With 35 held and one added, the first 36 - 30 = 6 go, so day 6 is the
  // oldest kept. The held rows are numbered from 0, so longer lists already contain a day 5; the
  // new row is still added and does not replace it.
  const Held helds[] = {{rows(0), 1, -1},  {rows(28), 29, 0}, {rows(29), 30, 0},
                        {rows(30), 30, 1}, {rows(35), 30, 6}, {not_a_list, 1, -1}};
  for (const Step& step : steps) {
    for (const Held& held : helds) {
      Value state = base_state();
      state["inventory"] = J(R"({"sweet_potato": 10})");
      state["storage"]["spoilage_first_seen_days"] = J(R"({"sweet_potato": 1})");  // spoils today
      state["economy"]["an_old_key"] = 7;
      state["economy"]["daily_summaries"] = held.list;
      state["economy"]["spoilage_events"] = held.list;
      const Value effects = (s.longform.*step.settle)(state);
      const Value& economy = effects["chapter1_longform_change"]["economy"];
      const std::string where = std::string(step.name) + " with " + std::to_string(held.list.size());
      ASSERT_TRUE(economy.is_object()) << where;
      EXPECT_FALSE(economy.contains("an_old_key")) << where;
      for (const char* list : {"daily_summaries", "spoilage_events"}) {
        // A list the step does not grow must be absent from the change, even though the state
        // holds one of up to 35 rows.
        if (step.grown == nullptr || std::string(list) != step.grown) {
          EXPECT_FALSE(economy.contains(list)) << where << " sent " << list;
          continue;
        }
        const Value& sent = economy[list];
        ASSERT_EQ(sent.size(), held.rows) << where;
        EXPECT_EQ(sent.back()["day"], 5) << where << ": the new row is last";
        if (held.oldest >= 0) {
          EXPECT_EQ(sent[0]["day"], held.oldest) << where;
        }
      }
    }
  }
}

// The hub's day close sends its row as an append: applied, it leaves the
// state the whole bounded list leaves, key for key and in order.
TEST(Chapter1LongformSystemTest, TheDaysRowAppendedInPlaceLeavesWhatTheWholeListLeaves) {
  System s;
  auto rows = [](int n) {
    Value list = Value::array();
    for (int i = 0; i < n; ++i) list.push_back(Value{{"day", i}});
    return list;
  };
  struct Held {
    const char* name;
    Value economy;  // null: the state holds no economy at all
  };
  const Held helds[] = {
      {"no rows", Value{{"daily_summaries", rows(0)}, {"food_remainder", 0.0}}},
      {"29 rows", Value{{"daily_summaries", rows(29)}, {"food_remainder", 0.0}}},
      {"a full list", Value{{"daily_summaries", rows(30)}, {"food_remainder", 0.0}}},
      {"past the limit", Value{{"daily_summaries", rows(35)}, {"food_remainder", 0.0}}},
      {"not a list", Value{{"daily_summaries", "旧档"}, {"food_remainder", 0.0}}},
      {"the list not held yet", Value{{"food_remainder", 0.0}, {"camp_water", 2}}},
      {"no economy", Value()},
  };
  for (const Held& held : helds) {
    SCOPED_TRACE(held.name);
    Value state = base_state();
    // A null economy stands for a state without the section, which is not the same as an empty
    // record: the applier has to create it.
    if (held.economy.is_null()) {
      state.erase("economy");
    } else {
      state["economy"] = held.economy;
    }
    // Three copies of one state take the same day by different routes: the whole list, the
    // appended row from a const change, and the appended row from a temporary.
    Value whole = state;
    EffectApplyContext whole_ctx(whole);
    CommonEffectAppliers::apply_chapter1_longform_change(
        whole_ctx, s.longform.settle_day_after_production(state)["chapter1_longform_change"]);

    const Value appending = s.longform.settle_day_appending_rows(state)["chapter1_longform_change"];
    ASSERT_FALSE(appending["economy"].contains("daily_summaries")) << "the kept rows are not sent";
    Value copied = state;
    EffectApplyContext copied_ctx(copied);
    CommonEffectAppliers::apply_chapter1_longform_change(copied_ctx, appending);
    Value moved = state;
    EffectApplyContext moved_ctx(moved);
    // The copy makes a temporary, so the change is handed over and the applier may move values out
    // of it. The const call above has to leave its argument intact for this one.
    CommonEffectAppliers::apply_chapter1_longform_change(moved_ctx, Value(appending));

    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(compact_json(copied), compact_json(whole));
    EXPECT_EQ(compact_json(moved), compact_json(whole));
    EXPECT_EQ(whole["economy"]["daily_summaries"].back()["day"], 5);
  }
}

// A change handed over lands key by key: held keys rewritten where they stand,
// the keys the section lacks added after them in the change's order, the
// family's strain never written, whether or not the section had room to spare.
TEST(Chapter1LongformSystemTest, AHandedOverChangeLandsKeyByKeyInOrder) {
  struct Case {
    const char* name;
    const char* held;
    const char* change;
    const char* expected;
  };
  // The family's strain stays 4 although the change says 9, and the keys around it still land. In
  // the last case a number stands where a record is sent, so it is replaced as a whole, while both
  // sections keep their places in the state.
  const std::vector<Case> cases = {
      {"every key held", R"({"economy": {"a": 1, "b": 2}})", R"({"economy": {"b": 5, "a": 3}})",
       R"({"economy":{"a":3,"b":5}})"},
      {"the first key new", R"({"economy": {"a": 1, "b": 2}})", R"({"economy": {"c": 7, "a": 9}})",
       R"({"economy":{"a":9,"b":2,"c":7}})"},
      {"the last keys new", R"({"economy": {"a": 1, "b": 2}})",
       R"({"economy": {"a": 0, "d": 4, "e": [5], "f": {"g": 6}}})",
       R"({"economy":{"a":0,"b":2,"d":4,"e":[5],"f":{"g":6}}})"},
      {"an empty section", R"({"economy": {}})", R"({"economy": {"x": 1, "y": 2, "z": 3}})",
       R"({"economy":{"x":1,"y":2,"z":3}})"},
      {"the family's strain", R"({"threat": {"x": 1, "family_strain": 4}})",
       R"({"threat": {"family_strain": 9, "y": 2, "x": 3}})",
       R"({"threat":{"x":3,"family_strain":4,"y":2}})"},
      {"two sections, one whole", R"({"economy": {"a": 1}, "population": 3})",
       R"({"population": {"sick": 1}, "economy": {"b": 2, "a": 2}})",
       R"({"economy":{"a":2,"b":2},"population":{"sick":1}})"},
  };
  for (const Case& c : cases) {
    // Adding three keys with room for one runs out of space half-way, while room for eight does
    // not. The result must be the same whether or not the section has to grow while keys are being
    // added.
    for (const size_t spare : {size_t{0}, size_t{1}, size_t{8}}) {
      Value state = J(c.held);
      for (auto& [name, section] : state.items()) {
        if (section.is_object()) reserve_members(section, section.size() + spare);
      }
      EffectApplyContext ctx(state);
      CommonEffectAppliers::apply_chapter1_longform_change(ctx, J(c.change));
      EXPECT_EQ(state.dump(), J(c.expected).dump()) << c.name << ", room for " << spare << " more";
    }
  }
}

TEST(Chapter1LongformSystemTest, LabourDayAndThreats) {
  System s;
  Value state = base_state();
  state["population"] = J(R"({"family": 3, "workers": 2, "craftsmen": 1, "sick": 1})");
  state["threat"] = J(R"({"public_unrest": 45, "famine_pressure": 20})");
  // The ceiling is far above the day's 11, so it does not cut the labour and the two checks below
  // can expect the same number.
  state["labor_max"] = 100;
  const Value effects = s.longform.settle_day_after_production(state);
  EXPECT_EQ(effects["resource_set"]["labor"], 11);  // 6 + 8 + 2 - 2 - 3
  EXPECT_EQ(effects["chapter1_longform_change"]["economy"]["daily_labor_income"], 11);
  EXPECT_EQ(effects["narration"]["title"], "荒年日账");

  struct Row {
    const char* name;
    const char* patch;
    int64_t famine, official, liu, sick, workers;
  };
  // With nothing stored, famine starts from 20 and the liu pressure from 10. Hunger and thirst
  // give 20 + 8 + 4 + 4 = 36, thirst with an empty store 20 + 8 + 4 = 32, and 9.0 grain, over
  // three days of food, brings it down to 17. The one worker is among the 2 who fall sick, and
  // with only family nobody does.
  const std::vector<Row> rows = {
      // Food days 0.5 (1.35 of 2.7) with a food shortage and 4 water short: +8 +4 +4; 2 fall sick.
      {"hunger and thirst",
       R"({"grain_sheng": 1.35, "economy": {"pending_food_shortage": 1.0, "last_water_shortage": 4},
           "population": {"family": 3, "workers": 1, "guards": 3}})",
       36, 0, 10, 2, 0},
      {"thirst with only family", R"({"economy": {"last_water_shortage": 4}, "population": {"family": 3}})",
       32, 0, 10, 0, 0},
      {"wealth draws eyes", R"({"market": {"silver_wen": 601}, "grain_sheng": 9.0})", 17, 2, 11, 0, 0},
  };
  for (const Row& row : rows) {
    Value st = base_state();
    st.merge_patch(J(row.patch));
    EffectApplyContext ctx(st);
    CommonEffectAppliers::apply_chapter1_longform_change(
        ctx, s.longform.settle_day_after_production(st)["chapter1_longform_change"]);
    EXPECT_EQ(get_int(st["threat"], "famine_pressure"), row.famine) << row.name;
    EXPECT_EQ(get_int(st["threat"], "official_attention"), row.official) << row.name;
    // The default of 10 is the system's own starting value, so the row also holds when the change
    // does not write this key.
    EXPECT_EQ(get_int(st["threat"], "liu_pressure", 10), row.liu) << row.name;
    EXPECT_EQ(get_int(st["population"], "sick"), row.sick) << row.name;
    EXPECT_EQ(get_int(st["population"], "workers"), row.workers) << row.name;
    EXPECT_EQ(get_int(st["population"], "family"), 3) << row.name << ": the family never falls sick";
    // The close clears the morning's shortage after counting it, so that one hungry morning does
    // not raise the pressure again the next evening.
    EXPECT_EQ(get_float(st["economy"], "pending_food_shortage"), 0.0) << row.name;
  }
}

TEST(Chapter1LongformSystemTest, DayCloseMilestonesAttitudeAndRows) {
  System s;
  Value state = base_state();
  // 16.2 / 2.7 = 6.0 days of food, above the five that the milestone asks for and the figure
  // quoted in the summary text.
  state["grain_sheng"] = 16.2;  // 6 food days
  state["village_attitude"] = 43;
  Value rows = Value::array();
  for (int i = 0; i < 30; ++i) rows.push_back(Value{{"day", i}});
  state["economy"]["daily_summaries"] = rows;
  const Value effects = s.longform.settle_day_after_production(state);
  EXPECT_EQ(effects["npc_change"], J(R"({"village_attitude": 2})"));
  const Value& phase = effects["chapter1_longform_change"]["chapter1_phase"];
  EXPECT_EQ(phase["milestones"]["five_food_days_secured"], true);
  // The config gives food_guardian 2 points for this mark and the state held none, so the score is
  // 2.
  EXPECT_EQ(phase["route_scores"]["food_guardian"], 2);
  const Value& summaries = effects["chapter1_longform_change"]["economy"]["daily_summaries"];
  ASSERT_EQ(summaries.size(), 30u);
  EXPECT_EQ(summaries[0]["day"], 1) << "the oldest row is dropped";
  EXPECT_EQ(summaries.back()["day"], 5);
  EXPECT_EQ(summaries.back()["summary"], "今日沈家尚可维持，仓中约撑 6.0 日。");
  EXPECT_EQ(effects["narration"]["emphasis"], J(R"(["口粮", "充裕"])"));
}

TEST(Chapter1LongformSystemTest, ObserverMarksAndMovesMeters) {
  System s;
  Value state = base_state();
  // Only unrest is stored. The other two meters start from their defaults, so the rumour gives 20
  // + 8 = 28, 0 + 2 = 2 and 10 + 4 = 14.
  state["threat"] = J(R"({"public_unrest": 20})");
  const Value ok = J(R"({"success": true})");
  // Rumours move the meters every time.
  Value first = s.longform.observe_command(state, state, J(R"({"type": "market.spread_rumor"})"), ok);
  EXPECT_EQ(first["chapter1_longform_change"]["threat"], J(R"({"public_unrest": 28, "official_attention": 2,
                                                              "liu_pressure": 14})"));
  EXPECT_EQ(first["npc_change"], J(R"({"village_attitude": -4})"));
  // Only the phase is written back, so the second rumour meets its mark already set. The attitude
  // must still drop by 4: a mark is made once, but the meters move with each rumour.
  state["chapter1_phase"] = first["chapter1_longform_change"]["chapter1_phase"];
  const Value again = s.longform.observe_command(state, state, J(R"({"type": "market.spread_rumor"})"), ok);
  EXPECT_EQ(again["npc_change"], J(R"({"village_attitude": -4})"));

  // Two guards in one command: one mark, the rule once.
  Value after = base_state();
  // The state before has no guards, so the command takes the count from 0 to 2. The mark carries
  // the count in its name, while the scoring rule is listed without it as guards_recruited.
  after["population"]["guards"] = 2;
  const Value guards =
      s.longform.observe_command(base_state(), after, J(R"({"type": "roster.hire_candidate"})"), ok);
  const Value& phase = guards["chapter1_longform_change"]["chapter1_phase"];
  EXPECT_EQ(phase["milestones"], J(R"({"guards_recruited_2": true})"));
  // One point and not two: the rule pays for the mark, not for each guard.
  EXPECT_EQ(phase["route_scores"]["defense_builder"], 1);

  // A successful command the observer has no rule for returns nothing, and neither does a failed
  // one of a kind it does watch.
  EXPECT_EQ(s.longform.observe_command(state, state, J(R"({"type": "farm.plant_crop"})"), ok),
            Value::object());
  EXPECT_EQ(s.longform.observe_command(state, state, J(R"({"type": "market.spread_rumor"})"),
                                       J(R"({"success": false})")),
            Value::object());
}

// The observer's change names only the sections it writes; applied, it must
// leave the state the whole sections sent back would leave (a missing or
// damaged section is still made a record).
TEST(Chapter1LongformSystemTest, TheObserversChangeLeavesWhatTheWholeSectionsLeave) {
  System s;
  struct Case {
    const char* name;
    const char* patch;  // on the state after; null members are taken out
    const char* command;
    const char* result;
    const char* milestones_after;  // the applied phase's marks
  };
  const Case cases[] = {
      {"a raid prepared, every section held",
       R"({"manor": {"night_raid": {"prepared": true}}, "chapter1_phase": {"milestones": {"a": true},
           "route_scores": {"food_guardian": 1}}, "threat": {"public_unrest": 5}})",
       R"({"type": "manor.prepare_defense"})", R"({"success": true})",
       R"({"a": true, "raid_prepared": true})"},
      {"no economy, population or threat stored",
       R"({"manor": {"night_raid": {"prepared": true}}, "economy": null, "population": null, "threat": null})",
       R"({"type": "manor.prepare_defense"})", R"({"success": true})", R"({"raid_prepared": true})"},
      {"sections stored as text",
       R"({"economy": "旧档", "threat": "旧档", "manor": {"night_raid": {"prepared": true}}})",
       R"({"type": "manor.prepare_defense"})", R"({"success": true})", R"({"raid_prepared": true})"},
      {"a rumour over a damaged threat", R"({"threat": 7, "chapter1_phase": {"milestones": "旧档"}})",
       R"({"type": "market.spread_rumor"})", R"({"success": true})", R"({"market_panic_committed": true})"},
      {"the panic's profit read from the stored marks",
       R"({"chapter1_phase": {"milestones": {"market_panic_committed": true}}})",
       R"({"type": "market.close_ticket"})", R"({"success": true, "direction": "short", "profit": 12.5})",
       R"({"market_panic_committed": true, "first_profitable_short": true, "market_panic_profit": true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value state = base_state();
    state.merge_patch(J(c.patch));
    // The state before is the plain base_state in each case, so the observer can see the raid as
    // newly prepared by comparing the two states.
    Value effects = s.longform.observe_command(base_state(), state, J(c.command), J(c.result));
    ASSERT_TRUE(effects.contains("chapter1_longform_change"));
    Value change = effects["chapter1_longform_change"];

    // Rebuilds the long form of the change: sections the observer does not write are taken from
    // the state, with a missing or damaged one read as a record. It must be built before the
    // change is moved into the applier below.
    Value whole = Value::object();
    whole["economy"] = get_dict(state, "economy");
    whole["population"] = get_dict(state, "population");
    whole["threat"] = change.contains("threat") ? change["threat"] : get_dict(state, "threat");
    whole["chapter1_phase"] = change["chapter1_phase"];
    Value expected = state;
    EffectApplyContext expected_ctx(expected);
    CommonEffectAppliers::apply_chapter1_longform_change(expected_ctx, whole);

    EffectApplyContext ctx(state);
    // Here the change is handed over, while the expected state got its change as a const-like copy
    // kept by the test. The two must agree on key order too, as the comparison is on text.
    CommonEffectAppliers::apply_chapter1_longform_change(ctx, std::move(change));
    EXPECT_EQ(compact_json(state), compact_json(expected));
    EXPECT_EQ(state["chapter1_phase"]["milestones"], J(c.milestones_after));
    EXPECT_TRUE(state["chapter1_phase"]["route_scores"].is_object());
  }
}

TEST(Chapter1LongformSystemTest, TimelineAndEventRefusals) {
  Value list = config();
  // The list form names a phase by its last day. Day 4 falls within 5, and day 9 is past the only
  // entry, so the id comes from the built-in timeline.
  list["phase_milestones"] = J(R"([{"id": "a", "end_day": 5}])");
  Chapter1LongformSystem listed(list, catalog(), roster());
  EXPECT_EQ(listed.phase_id_for_day(4), "a");
  EXPECT_EQ(listed.phase_id_for_day(9), "refugee_pressure");
  Value map = config();
  // The later phase is written first on purpose. Day 6 is also before day 20, so taking the first
  // match in written order would give late; the phase that ends soonest, on day 8, has to win.
  map["phase_milestones"] = J(R"({"late": [20], "early": [2, 8]})");
  Chapter1LongformSystem mapped(map, catalog(), roster());
  EXPECT_EQ(mapped.phase_id_for_day(6), "early");
  EXPECT_EQ(mapped.phase_id_for_day(15), "late");

  System s;
  Value state = base_state();
  // An old timeline revision with two low-food marks. Each was worth 2 points for hard_survivor,
  // so removing both takes the score from 5 to 5 - 2 x 2 = 1. Marks without a link to the
  // timeline, such as the prepared raid, must stay.
  state["chapter1_phase"] = J(R"({"timeline_revision": 1, "milestones": {"low_food_phase_7": true,
      "low_food_phase_14": true, "raid_prepared": true}, "route_scores": {"hard_survivor": 5},
      "pending_event": {"id": "x"}, "latest_summary": {"a": 1}})");
  EXPECT_TRUE(s.longform.needs_timeline_reconcile(state));
  const Value phase = s.longform.reconcile_longform_start(state);
  EXPECT_EQ(phase["milestones"], J(R"({"raid_prepared": true})"));
  EXPECT_EQ(phase["route_scores"]["hard_survivor"], 1);
  EXPECT_EQ(phase["timeline_revision"], 2);
  EXPECT_FALSE(phase.contains("pending_event"));

  Value rolls = Value::array();
  // The pending event has another id, so the choice comes too late. The refusal has a title for
  // the player but empty effects, so nothing changes.
  Value out = s.longform.settle(state, J(R"({"type": "chapter1.resolve_event", "event_id": "y"})"), rolls);
  EXPECT_EQ(out["result"]["title"], "事已错过");
  EXPECT_EQ(out["effects"], Value::object());
  auto choice = [](const char* event, const char* option) {
    return Value{{"type", "chapter1.resolve_event"}, {"event_id", event}, {"choice_id", option}};
  };
  // The options offered are part of the stored event, and the preview shows the desc of the chosen
  // one as its body.
  state["chapter1_phase"]["pending_event"] =
      J(R"({"id": "refugee_arrival", "title": "流民来投", "options": [{"id": "refuse", "desc": "闭门"}]})");
  EXPECT_EQ(s.longform.preview(state, choice("refugee_arrival", "refuse")),
            J(R"({"available": true, "title": "流民来投", "body": "闭门"})"));
  // Refused choices are greyed out with the settle's own words.
  EXPECT_EQ(
      s.longform.preview(state, choice("refugee_arrival", "nope")),
      J(R"({"available": false, "blocked": true, "title": "没有这条处置", "body": "这桩事只能赈济、招工或闭门拒绝。"})"));
  EXPECT_EQ(s.longform.preview(state, choice("x", "refuse"))["title"], "事已错过");
  // A pending record no rule settles is greyed out with the settle's own words.
  state["chapter1_phase"]["pending_event"] =
      J(R"({"id": "x", "title": "流民来投", "options": [{"id": "relief", "desc": "开锅"}]})");
  EXPECT_EQ(
      s.longform.preview(state, choice("x", "relief")),
      J(R"({"available": false, "blocked": true, "title": "尚无章法", "body": "这桩大事还没有可执行的处置章法。"})"));
  EXPECT_EQ(s.longform.settle(state, choice("x", "relief"), rolls)["result"]["title"], "尚无章法");

  // ensure_sections keeps an existing economy as it is.
  Value loaded = base_state();
  // An economy with a single key is returned with that key alone: defaults are not filled in. Only
  // a missing section is made, as an empty record.
  loaded["economy"] = J(R"({"food_days": 1.5})");
  loaded.erase("threat");
  const Value sections = s.longform.ensure_sections(loaded);
  EXPECT_EQ(sections["economy"], J(R"({"food_days": 1.5})"));
  EXPECT_EQ(sections["threat"], Value::object());
  EXPECT_EQ(sections["chapter1_phase"], Value::object());
}

TEST(Chapter1LongformSystemTest, DayCloseRaisesOneEventAtATime) {
  System s;
  Value state = base_state();
  state["story_flags"]["chapter1_first_hour_complete"] = true;
  state["longform_start_day"] = 1;
  state["inventory"]["animal_bone"] = 1;
  // Closes one day and keeps the result in the shared state, so each call starts from what the
  // earlier days left. It returns the id of the waiting event, or an empty text when there is
  // none.
  auto close_day = [&](int64_t day) {
    state["calendar_clock"]["absolute_day"] = day;
    const Value change = s.longform.settle_day_after_production(state)["chapter1_longform_change"];
    // The change names only the keys it writes, so it is merged into each section. Assigning it
    // would drop what is not sent, such as the event still waiting on day 12.
    for (const auto& [key, value] : change.items()) state[key].update(value);
    return get_string(dict_ref(state["chapter1_phase"], "pending_event"), "id");
  };
  EXPECT_EQ(close_day(7), "");
  EXPECT_EQ(close_day(8), "refugee_arrival");
  state["inventory"].erase("animal_bone");
  EXPECT_EQ(close_day(12), "refugee_arrival") << "the pending event holds; no other is raised";
  EXPECT_FALSE(
      s.longform.settle_day_after_production(state)["chapter1_longform_change"]["chapter1_phase"].contains(
          "pending_event"))
      << "the waiting event stays where it is kept, not sent back";

  Value rolls = Value::array();
  const Value out = s.longform.settle(
      state,
      J(R"({"type": "chapter1.resolve_event", "event_id": "refugee_arrival", "choice_id": "recruit_workers"})"),
      rolls);
  ASSERT_TRUE(get_bool(out["result"], "success"));
  for (const auto& [key, value] : out["effects"]["chapter1_longform_change"].items())
    state[key].update(value);
  // Resolving leaves an empty record and does not remove the key, since a merged change can
  // overwrite a key but not take it away. The next close reads the empty record as no event
  // waiting.
  EXPECT_EQ(state["chapter1_phase"]["pending_event"], Value::object());
  EXPECT_EQ(state["population"]["workers"], 2);
  EXPECT_EQ(close_day(13), "wilderness_hunt");
}

// The event, the phase summary and the ledger line of a day close read the
// sections that day close rewrites, not the ones the state still holds: the
// unrest it raises past 55 brings the unrest event that same evening, and the
// ledger line counts the food days it has just worked out.
TEST(Chapter1LongformSystemTest, DayCloseReadsTheSectionsItRewrites) {
  System s;
  Value state = base_state();
  state["story_flags"]["chapter1_first_hour_complete"] = true;
  state["longform_start_day"] = 1;
  state["calendar_clock"]["absolute_day"] = 21;
  // Just under the limit of 55 before the close, which adds 4. Read from the old section the event
  // would come a day late.
  state["threat"]["public_unrest"] = 54;
  state["village_attitude"] = -30;
  // 40 / 2.7 is more than 14 days of food, against the stale 0.0 in the state. The narration's
  // opening depends on which of the two is read.
  state["grain_sheng"] = 40.0;
  state["economy"]["food_days"] = 0.0;  // stale: the day close works it out again
  const Value effects = s.longform.settle_day_after_production(state);
  const Value& change = effects["chapter1_longform_change"];
  EXPECT_EQ(change["threat"]["public_unrest"], 58);
  EXPECT_EQ(get_string(change["chapter1_phase"]["pending_event"], "id"), "public_unrest");
  EXPECT_GT(get_float(change["economy"], "food_days"), 2.0);
  // rfind with position 0 finds a match only at the very start, so this tests how the text begins.
  EXPECT_EQ(get_string(effects["narration"], "body").rfind("今日沈家尚可维持", 0), 0u)
      << get_string(effects["narration"], "body");
  // The phase summary of day 21 counts the unrest of that evening.
  const Value& summary = change["chapter1_phase"]["latest_summary"];
  ASSERT_FALSE(summary.empty());
  EXPECT_EQ(get_int(summary, "summary_day"), 21);
  // The phase keeps the newest summary twice, alone and in the list, and the two copies must not
  // differ.
  EXPECT_EQ(compact_json(summary), compact_json(change["chapter1_phase"]["phase_summaries"][0]));
}

// A day close sends back only the keys it writes: a section or a phase
// record it leaves as it was stays where it is kept, and applied the state
// holds what the whole sections would have left.
TEST(Chapter1LongformSystemTest, TheDayCloseSendsBackOnlyWhatItWrites) {
  System s;
  struct Case {
    const char* name;
    const char* patch;
    bool population, milestones, scores, phase_id;  // sent
    const char* phase_after;                        // the applied phase, null: not checked
  };
  // Records are sent when their content changes or when no usable record is held yet. That is why
  // the thirst rows send milestones and scores although no mark is made: their phase is empty. The
  // mark row adds 2 to the held food_guardian 1, giving 3, and the damaged record gets zero scores
  // in the order of route_tie_priority.
  const Case cases[] = {
      {"a plain day", R"({"chapter1_phase": {"phase_id": "survival", "milestones": {"a": true},
                           "route_scores": {"food_guardian": 1}}})",
       false, false, false, false, R"({"phase_id": "survival", "milestones": {"a": true},
                                      "route_scores": {"food_guardian": 1}})"},
      {"water sickness moves people", R"({"economy": {"last_water_shortage": 4},
                                          "population": {"family": 3, "workers": 2}})",
       true, true, true, false, nullptr},
      {"thirst with only the family", R"({"economy": {"last_water_shortage": 4}})", false, true, true, false,
       nullptr},
      {"a mark moves milestones and scores", R"({"grain_sheng": 16.2, "chapter1_phase":
                                                 {"milestones": {"a": true}, "route_scores": {"food_guardian": 1}}})",
       false, true, true, false, R"({"milestones": {"a": true, "five_food_days_secured": true},
                                     "route_scores": {"food_guardian": 3}})"},
      {"no records held yet", R"({"chapter1_phase": {"milestones": "旧档"}})", false, true, true, false,
       R"({"milestones": {}, "route_scores": {"food_guardian": 0, "market_operator": 0, "defense_builder": 0,
                          "people_leader": 0, "hard_survivor": 0}})"},
      {"a new phase", R"({"story_flags": {"chapter1_first_hour_complete": true}, "longform_start_day": 1,
                          "calendar_clock": {"absolute_day": 9},
                          "chapter1_phase": {"phase_id": "survival", "milestones": {"refugee_arrival_resolved": true},
                                             "route_scores": {}}})",
       false, false, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value state = base_state();
    state.merge_patch(J(c.patch));
    const Value change = s.longform.settle_day_appending_rows(state)["chapter1_longform_change"];
    EXPECT_EQ(change.contains("population"), c.population);
    const Value& phase = change["chapter1_phase"];
    EXPECT_EQ(phase.contains("milestones"), c.milestones);
    EXPECT_EQ(phase.contains("route_scores"), c.scores);
    EXPECT_EQ(phase.contains("phase_id"), c.phase_id);
    // These keys belong to the morning's consumption and to spoilage. If the day close sent them
    // it could overwrite newer values with the ones it had read.
    for (const char* kept :
         {"food_remainder", "camp_water", "last_water_shortage", "last_water_summary", "spoilage_total_loss"})
      EXPECT_FALSE(change["economy"].contains(kept)) << kept;
    EffectApplyContext ctx(state);
    CommonEffectAppliers::apply_chapter1_longform_change(ctx, change);
    if (c.phase_after != nullptr) {
      EXPECT_EQ(compact_json(state["chapter1_phase"]), compact_json(J(c.phase_after)));
    }
  }

  // A state with no population record is given an empty one, as before.
  Value bare = base_state();
  bare.erase("population");
  const Value change = s.longform.settle_day_appending_rows(bare)["chapter1_longform_change"];
  // An empty record here means the section is created, not that people are removed: the change is
  // merged into whatever is there.
  EXPECT_EQ(change["population"], Value::object());
}

// What the day close leaves alone it reads where it is kept: the morning's
// water line in the ledger, the spoilage count in the day's row and in the
// phase summary's key choices.
TEST(Chapter1LongformSystemTest, DayCloseReadsTheKeysItLeavesWhereTheyAreKept) {
  System s;
  Value state = base_state();
  state["story_flags"]["chapter1_first_hour_complete"] = true;
  state["longform_start_day"] = 1;
  state["calendar_clock"]["absolute_day"] = 7;
  state["economy"]["last_water_summary"] = "水缸刚好接上。";
  state["economy"]["spoilage_total_loss"] = 4;
  const Value effects = s.longform.settle_day_appending_rows(state);
  const std::string body = get_string(effects["narration"], "body");
  EXPECT_NE(body.find("沈家眼下共3口人。水缸刚好接上。"), std::string::npos) << body;
  const Value& change = effects["chapter1_longform_change"];
  // The appending form carries its new rows beside the sections, by section and list name, so that
  // the applier can add them to the stored list without the old rows being sent.
  const Value& rows = change["_append_rows"]["economy"]["daily_summaries"]["rows"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(get_int(rows[0], "spoilage_total_loss"), 4);
  bool spoilage_choice = false;
  // Searched by id because the place of the spoilage entry depends on how many other choices come
  // before it.
  for (const Value& choice : array_ref(change["chapter1_phase"]["latest_summary"], "key_choices"))
    spoilage_choice = spoilage_choice || get_string(choice, "id") == "food_spoilage";
  EXPECT_TRUE(spoilage_choice);
}

// The phase's summaries stay where they are kept: the day close sends them
// only on the day it writes one, and applied the state holds every summary.
TEST(Chapter1LongformSystemTest, ThePhaseSummariesAreSentOnlyWhenOneIsWritten) {
  System s;
  const Value day7 = Value{{"summary_day", 7}, {"main_title", "七日"}};
  const Value day14 = Value{{"summary_day", 14}, {"main_title", "十四日"}};
  struct Case {
    const char* name;
    int64_t day;
    Value summaries;
    Value latest;  // null: none held
    bool sends_summaries;
    bool sends_latest;
    size_t held_after;
    int64_t latest_day_after;
  };
  // The list is sent only when a summary for that day is missing from it. The latest summary is
  // sent when it differs from that day's summary, so with day 14 in the list and day 7 as latest
  // only the latest is repaired, and the count stays 2.
  const Case cases[] = {
      {"a plain day", 9, Value::array({day7}), day7, false, false, 1, 7},
      {"a summary day's first close", 14, Value::array({day7}), day7, true, true, 2, 14},
      {"the summary day again", 14, Value::array({day7, day14}), day14, false, false, 2, 14},
      {"the summary day with another latest", 14, Value::array({day7, day14}), day7, false, true, 2, 14},
      {"the summary day with no latest", 14, Value::array({day7, day14}), Value(), false, true, 2, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value state = base_state();
    state["story_flags"]["chapter1_first_hour_complete"] = true;
    state["longform_start_day"] = 1;
    state["calendar_clock"]["absolute_day"] = c.day;
    state["chapter1_phase"] = Value{{"phase_id", "survival"}, {"phase_summaries", c.summaries}};
    if (!c.latest.is_null()) state["chapter1_phase"]["latest_summary"] = c.latest;
    const Value change = s.longform.settle_day_appending_rows(state)["chapter1_longform_change"];
    const Value& phase = change["chapter1_phase"];
    EXPECT_EQ(phase.contains("phase_summaries"), c.sends_summaries);
    EXPECT_EQ(phase.contains("latest_summary"), c.sends_latest);
    // Both ways of applying are tried, copied and handed over, each on a fresh copy of the state,
    // as the second must not start from the first one's result.
    for (const bool moved : {false, true}) {
      Value applied = state;
      EffectApplyContext ctx(applied);
      if (moved) {
        CommonEffectAppliers::apply_chapter1_longform_change(ctx, Value(change));
      } else {
        CommonEffectAppliers::apply_chapter1_longform_change(ctx, change);
      }
      const Value& held = applied["chapter1_phase"];
      ASSERT_EQ(held["phase_summaries"].size(), c.held_after);
      EXPECT_EQ(get_int(held["phase_summaries"][0], "summary_day"), 7);
      EXPECT_EQ(get_int(held["latest_summary"], "summary_day"), c.latest_day_after);
    }
  }
}

TEST(Chapter1LongformSystemTest, SummaryListsTheEventChoicesFirst) {
  System s;
  Value state = base_state();
  state["calendar_clock"]["absolute_day"] = 14;
  state["economy"]["spoilage_total_loss"] = 3;
  // The marks are written in another order than the expected rows, so the order has to come from
  // the system and not from the record.
  state["chapter1_phase"]["milestones"] =
      J(R"({"first_sweet_potato_harvest": true, "liu_rent_choice": "pay_rent",
      "refugee_arrival_choice": "relief", "official_audit_choice": "show_books", "bandit_warning_choice": "fortify"})");
  s.longform.write_first_hour_final_summary(state);
  const Value& choices = state["chapter1_phase"]["latest_summary"]["key_choices"];
  std::vector<std::string> ids;
  for (const Value& row : choices) ids.push_back(get_string(row, "id"));
  // An event row's id is the event's name joined to the choice, as in refugee_arrival and relief.
  // The 3 units spoiled have no row here, as five others already stand in the list; the shorter
  // list below has room for them.
  EXPECT_EQ(ids,
            (std::vector<std::string>{"refugee_arrival_relief", "bandit_warning_fortify", "liu_rent_pay_rent",
                                      "official_audit_show_books", "first_sweet_potato_harvest"}));
  EXPECT_EQ(choices[1], J(R"({"id": "bandit_warning_fortify", "title": "山匪预警", "choice": "连夜加固",
                              "consequence": "木桩和守夜人先立起来，沈家不再毫无遮拦。", "tone": "defense"})"));

  // With no event chosen the milestone lines and the spoilage cost remain.
  state["chapter1_phase"]["milestones"] = J(R"({"first_sweet_potato_harvest": true})");
  s.longform.write_first_hour_final_summary(state);
  // Looked up again instead of reusing choices, because the second call writes a new summary in
  // place of the record that reference points into.
  const Value& rest = state["chapter1_phase"]["latest_summary"]["key_choices"];
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[1]["id"], "food_spoilage");
}

TEST(Chapter1LongformSystemTest, HighlightLineReadsOnlyTheTwoNewestEntries) {
  System s;
  Value state = base_state();
  state["economy"]["food_days"] = 4.0;
  // Oldest first; the newest has no phrase but still counts as one of the two.
  state["event_log"] = J(R"([{"day": 5, "title": "红薯丰收", "body": ""}, {"day": 4, "title": "粮市开市"},
      {"day": 5, "title": "粮市开市", "body": ""}, {"day": 5, "title": "荒年日账", "body": "旧账"},
      {"day": 5, "title": "歇", "body": "好"}])");
  // Read from the newest backwards. The last entry has no phrase but uses the first place; the day
  // account, which is the close's own narration, uses none; the market entry of day 5 takes the
  // second. The harvest at the front is from the same day but comes too late to be read.
  const std::string text = s.longform.daily_summary_text(state, 0.0);
  EXPECT_NE(text.find("今日之事：粮市上有了新动静。"), std::string::npos) << text;
  EXPECT_EQ(text.find("红薯"), std::string::npos) << text;
}

// A body too long for the summary line is cut at the end of a sentence. Here the first sentence
// fits and is kept with its full stop, and the second is dropped as a whole.
TEST(Chapter1LongformSystemTest, AHighlightKeepsWholeSentencesOfALongBody) {
  System s;
  Value state = base_state();
  state["economy"]["food_days"] = 4.0;
  state["event_log"] = J(R"([{"day": 5, "title": "歇息保力",
      "body": "你吹熄油灯，把最后一点力气留给明天。屋外风沙拍着窗纸，屋里一家人挤在一处，听着彼此的呼吸睡去。"}])");
  const std::string text = s.longform.daily_summary_text(state, 0.0);
  EXPECT_NE(text.find("今日之事：你吹熄油灯，把最后一点力气留给明天。"), std::string::npos) << text;
  EXPECT_EQ(text.find("拍着窗纸"), std::string::npos) << "no sentence stops half-way: " << text;
}

}  // namespace
}  // namespace tv

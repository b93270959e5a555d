/*
 * Checks the effect appliers with a table of rows, each giving a state, an effect and the expected
 * state, and with separate tests for cases a row can't express. A table row is parsed into a fresh
 * state, wrapped in a context with catalog, balance and two hooks, sent through apply_key, and
 * then compared on the keys the row names. Rows share just the const catalog, balance and health
 * system, so they can run in any order. The separate tests call the appliers directly and set the
 * hooks they need, which also shows what an applier does when a module's hook is absent.
 */
#include "ui/gameplay/core/CommonEffectAppliers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "ui/gameplay/survival/HouseholdHealthSystem.h"

namespace tv {
namespace {

// The parse result is dereferenced without a check, so the text handed in has to be valid JSON; in
// this file it is always a literal or a table field.
Value J(const char* text) { return *parse_json(text); }

// Contexts hold a pointer to this catalog, so it is a static that outlives them and is parsed
// once. The two aliases feed the folding rows: firewood counts as wood_bundle and millet as
// millet_grain. Cloth is used by many rows but is not listed here, so those rows also show that an
// unlisted id stays in the inventory under its own name.
const Value& test_catalog() {
  static const Value catalog = J(R"({
    "items": [
      {"id": "sweet_potato", "inventory_unit": "jin", "ration_value_per_jin": 0.5},
      {"id": "millet_grain", "inventory_unit": "jin", "ration_value_per_jin": 1.0},
      {"id": "dirty_water", "inventory_unit": "unit"},
      {"id": "clean_water", "inventory_unit": "unit"},
      {"id": "wood_bundle", "inventory_unit": "unit"}
    ],
    "legacy_aliases": {"firewood": "wood_bundle", "millet": "millet_grain"}
  })");
  return catalog;
}

// Both caps are 100, which the clamp rows depend on: household_satiety 90 plus 30 has to stop at
// 100, and energy 80 plus 50 stops there too unless a cooking bonus dated today raises the cap.
const Value& test_balance() {
  static const Value balance = J(R"({"survival": {"satiety_max": 100, "energy_max": 100}})");
  return balance;
}

// Routes an effect key to its applier, as the hub's apply_effects does.
void apply_key(EffectApplyContext& ctx, const std::string& key, const Value& value) {
  using A = CommonEffectAppliers;
  // Each branch returns the void call, so the first matching key ends the chain. Amounts are
  // folded before they are added: with firewood 2 and wood_bundle 1 held, adding firewood 4 leaves
  // a single wood_bundle entry of 7.
  if (key == "inventory_change" || key == "add_item") return A::apply_inventory_change(ctx, value);
  // A set replaces the amounts of the items it names, but aliases in the same effect add up first:
  // millet 3 and millet_grain 1 become millet_grain 4, while cloth set to 0 loses its entry.
  if (key == "inventory_set") return A::apply_inventory_set(ctx, value);
  // Raises a short item to the minimum and leaves the others alone: wood_bundle 1 asked for as
  // firewood 3 becomes 3, and cloth 5 with a minimum of 2 stays 5.
  if (key == "inventory_ensure_min") return A::apply_inventory_ensure_min(ctx, value);
  // Water is a pool over two items, not a plain number. Taking 10 from 4 clean and 3 dirty empties
  // both and stops at 0, and an added amount goes to the clean item. The other keys are numbers
  // that are added and, where they have bounds, clamped.
  if (key == "resource_change") return A::apply_resource_change(ctx, value);
  // A water total is reached by removing clean water first: 2 clean and 5 dirty set to 4 means
  // removing 3, so the 2 clean go and then 1 dirty, leaving 0 and 4. Time fields such as day are
  // refused while the rest of the same effect still applies.
  if (key == "resource_set") return A::apply_resource_set(ctx, value);
  // Spending more than the purse holds turns into debt instead of a negative purse: 500 minus 700
  // leaves 0 wen, and the missing 200 joins the 10 already unpaid for 210.
  if (key == "currency_change") return A::apply_currency_change(ctx, value);
  // One effect can mix village_attitude with other names. The attitude goes from 5 to -35 and
  // prestige is worked out again with it, while the other name lands in npc_affections.
  if (key == "npc_change") return A::apply_npc_change(ctx, value);
  if (key == "reputation_event") return A::apply_reputation_event(ctx, value);
  // The satiety and energy appliers take a bare integer, so the JSON value is converted here
  // before the call.
  if (key == "child_satiety_change") return A::apply_child_satiety_change(ctx, as_int(value));
  if (key == "energy_gain") return A::apply_energy_gain(ctx, as_int(value));
  if (key == "energy_floor") return A::apply_energy_floor(ctx, as_int(value));
  // Channels add onto what the ledger holds, 2 plus 3 giving 5, and a zero amount writes no
  // channel. An entry that is not a record, such as the text given for cloth, still leaves an
  // empty record under its name.
  if (key == "acquisition_ledger_change") return A::apply_acquisition_ledger_change(ctx, value);
  // Ids already known, empty ids and repeats within the same list are skipped, so four entries in
  // the table's row add just well_water.
  if (key == "resource_source_discovery") return A::apply_resource_source_discovery(ctx, value);
  // Reserving more for one use takes the difference from free food and then from the other
  // reserves. The row asks for 50 seed with 30 free and 10 held for trade, so seed ends at 40 and
  // both of the others at 0. A name the ledger doesn't know is ignored, and without a ledger
  // nothing is created.
  if (key == "harvest_reserve_change") return A::apply_harvest_reserve_change(ctx, value);
  // The delta form adds to the held number and applies bounds, so a bandit_threat of 90 plus 30
  // stops at 100; the change form on the next line assigns the value it is given.
  if (key == "chapter1_longform_delta") return A::apply_chapter1_longform_delta(ctx, value);
  if (key == "chapter1_longform_change") return A::apply_chapter1_longform_change(ctx, value);
  // A buff level never goes down: magnifying_glass stays at 2 when the effect says 1, and a buff
  // not yet held is added.
  if (key == "xinhuo_buff") return A::apply_xinhuo_buff(ctx, value);
  if (key == "weather_change") return A::apply_weather_change(ctx, value);
  // Market changes go straight to the generic flat merge. A nested record is therefore replaced as
  // a whole, {"x": 1} by {"y": 2}, unlike the deep merge used for feature progress.
  if (key == "market_change") return A::merge_dict(ctx, "market", value);
  if (key == "feature_progress_change") return A::apply_feature_progress_change(ctx, value);
  // FAIL can be used only in a function returning void. It ends this helper but not the test that
  // called it, so the row's comparison still runs afterwards; the message names the key so that a
  // misspelt row isn't taken for a broken applier.
  FAIL() << "no applier for " << key;
}

// Every key of `expected` must equal the state's (5 and 5.0 count equal; a
// type check is added where the integer/real difference matters).
void expect_subset(const Value& state, const Value& expected, const std::string& row) {
  // Extra keys are allowed at the top level only. A nested record is compared whole, so an
  // expected inventory of {"cloth": 1} also proves that wood_bundle was removed, and a row that
  // checks economy has to list every field the refresh writes there.
  for (const auto& [key, want] : expected.items()) {
    const Value* got = find(state, key);
    // Stops here on a missing key because the pointer is dereferenced in the comparison that
    // follows.
    ASSERT_NE(got, nullptr) << row << ": missing " << key;
    EXPECT_TRUE(values_equal(*got, want))
        << row << ": " << key << " is " << canonical_json(*got) << ", want " << canonical_json(want);
  }
}

// State, value and expected are JSON text that is parsed when the row runs, so the table is made
// of literals alone and no row can alter what another one starts from.
struct ApplierCase {
  // Becomes part of the GoogleTest name, so it has to be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  const char* state;
  const char* key;
  const char* value;
  const char* expected;  // subset of the state after
};

// Adds no set-up; it exists because TEST_P needs a fixture class that carries the row type.
class CommonEffectAppliersTable : public ::testing::TestWithParam<ApplierCase> {};

TEST_P(CommonEffectAppliersTable, AppliesEffectToState) {
  const ApplierCase& c = GetParam();
  Value state = J(c.state);
  // The context works on this state in place, which is why the comparison at the end can read the
  // same variable.
  EffectApplyContext ctx(state);
  ctx.balance = &test_balance();
  ctx.item_catalog = &test_catalog();
  // Being static, it can be used inside the hook without a capture, and one const object serves
  // every row.
  static const HouseholdHealthSystem health;
  // The real health system keeps the older field names in step with the household ones. The
  // satiety row needs it: satiety, child_satiety and child_hunger all have to read 100 once
  // household_satiety has been clamped.
  ctx.hooks.sync_legacy_mirrors = [](Value& s) { health.sync_legacy_mirrors(s); };
  // Plays the resource economy module: it keeps a section that is a record, starts an empty one
  // otherwise, and adds the two containers if they are missing. That is why the ledger rows expect
  // an empty known_source_ids beside their own change.
  ctx.hooks.resource_economy_defaults = [](const Value& section) {
    Value out = section.is_object() ? section : Value::object();
    if (!has(out, "known_source_ids")) out["known_source_ids"] = Value::array();
    if (!has(out, "acquisition_ledger")) out["acquisition_ledger"] = Value::object();
    return out;
  };
  apply_key(ctx, c.key, J(c.value));
  expect_subset(state, J(c.expected), c.name);
}

// Expected days are rounded to one decimal. With a need of 2.0, 3 grain and a remainder of 0.5,
// the food lasts 3.5 / 2.0 = 1.75, written as 1.8; 7 water at 3 a day gives 2.3. Where no water is
// needed the days read 999.0. A row that changes the inventory can also expect camp_water and
// water_days, because the refresh writes them together with food_days.
const ApplierCase kCases[] = {
    // Inventory: aliases fold, results at or below 0 remove the entry.
    {"remove_more_than_held", R"({"inventory": {"wood_bundle": 3, "cloth": 1}})", "inventory_change",
     R"({"wood_bundle": -5})", R"({"inventory": {"cloth": 1}})"},
    {"remove_exactly_held", R"({"inventory": {"wood_bundle": 3}})", "inventory_change",
     R"({"wood_bundle": -3})", R"({"inventory": {}})"},
    {"alias_changes_canonical_entry", R"({"inventory": {"firewood": 2, "wood_bundle": 1}})", "add_item",
     R"({"firewood": 4})", R"({"inventory": {"wood_bundle": 7}})"},
    {"real_delta_truncates", R"({"inventory": {}})", "inventory_change", R"({"millet": 2.9})",
     R"({"inventory": {"millet_grain": 2}})"},
    {"set_normalises", R"({"inventory": {"cloth": 4}})", "inventory_set",
     R"({"millet": 3, "millet_grain": 1, "cloth": 0})", R"({"inventory": {"millet_grain": 4}})"},
    {"ensure_min_raises_only_short_items", R"({"inventory": {"cloth": 5, "wood_bundle": 1}})",
     "inventory_ensure_min", R"({"cloth": 2, "firewood": 3})",
     R"({"inventory": {"cloth": 5, "wood_bundle": 3}})"},
    // Live food days follow every inventory write: (1.0 grain + 4 jin x 0.5) / 2.7.
    {"food_days_refresh", R"({"grain_sheng": 1.0, "inventory": {}, "economy": {}})", "inventory_change",
     R"({"sweet_potato": 4})", R"({"economy": {"food_days": 1.1, "camp_water": 0, "water_days": 999.0}})"},
    {"food_days_daily_need",
     R"({"inventory": {}, "economy": {"daily_food_need": 2.0, "food_remainder": 0.5}})", "inventory_change",
     R"({"millet_grain": 3})",
     R"({"economy": {"daily_food_need": 2.0, "food_remainder": 0.5, "food_days": 1.8, "camp_water": 0,
                     "water_days": 999.0}})"},
    // Water pool.
    {"water_minus_takes_clean_then_dirty",
     R"({"inventory": {"clean_water": 4, "dirty_water": 3}, "water": 7})", "resource_change",
     R"({"water": -10})", R"({"inventory": {"clean_water": 0, "dirty_water": 0}, "water": 0})"},
    {"water_plus_adds_clean", R"({"inventory": {}, "water": 0})", "resource_change", R"({"water": 2})",
     R"({"inventory": {"clean_water": 2}, "water": 2})"},
    {"water_mirror_and_days", R"({"inventory": {"dirty_water": 5}, "economy": {"daily_water_need": 3}})",
     "resource_change", R"({"water": 2})",
     R"({"water": 7, "economy": {"daily_water_need": 3, "camp_water": 7, "water_days": 2.3, "food_days": 0.0}})"},
    {"water_days_without_need", R"({"inventory": {}, "economy": {"daily_water_need": 0}})", "resource_change",
     R"({"water": 1})",
     R"({"economy": {"daily_water_need": 0, "camp_water": 1, "water_days": 999.0, "food_days": 0.0}})"},
    {"set_water_total_lowers_clean_first", R"({"inventory": {"clean_water": 2, "dirty_water": 5}})",
     "resource_set", R"({"water": 4})", R"({"inventory": {"clean_water": 0, "dirty_water": 4}, "water": 4})"},
    // Household numbers and clamps.
    {"satiety_alias_clamps_and_mirrors", R"({"household_satiety": 90})", "resource_change",
     R"({"satiety": 30})",
     R"({"household_satiety": 100, "satiety": 100, "child_satiety": 100, "child_hunger": 100})"},
    {"energy_cap_with_cooking_bonus_today",
     R"({"energy": 80, "calendar_clock": {"absolute_day": 4, "shichen": 2},
         "cooking": {"active_energy_cap_bonus": 5, "active_energy_cap_bonus_day": 4}})",
     "resource_change", R"({"energy": 50})", R"({"energy": 103})"},
    {"energy_cap_bonus_dated_yesterday",
     R"({"energy": 80, "calendar_clock": {"absolute_day": 4, "shichen": 2},
         "cooking": {"active_energy_cap_bonus": 5, "active_energy_cap_bonus_day": 3}})",
     "resource_change", R"({"energy": 50})", R"({"energy": 100})"},
    {"labor_clamped_to_state_max", R"({"labor": 70, "labor_max": 80})", "resource_change", R"({"labor": 25})",
     R"({"labor": 80})"},
    {"illness_and_health_bounds", R"({"illness_stage": 1, "household_health": 10})", "resource_change",
     R"({"illness_stage": 4, "household_health": -20})", R"({"illness_stage": 2, "household_health": 0})"},
    {"unclamped_key_keeps_real", R"({"grain_sheng": 0.5})", "resource_change", R"({"grain_sheng": 1.25})",
     R"({"grain_sheng": 1.75})"},
    {"non_number_replaces", R"({"last_choice": 3})", "resource_change", R"({"last_choice": "rest"})",
     R"({"last_choice": "rest"})"},
    {"family_trust_refused_rest_applied", R"({"prestige": 1})", "resource_change",
     R"({"family_trust": 5, "prestige": 2})", R"({"prestige": 3})"},
    {"starvation_days_reset_while_fed", R"({"household_satiety": 0, "household_starvation_days": 3})",
     "resource_change", R"({"household_satiety": 10})",
     R"({"household_starvation_days": 0, "child_starvation_days": 0, "critical_days": 0})"},
    // Written where they lie: a missing number counts from 0, a held non-number is replaced.
    {"missing_numbers_count_from_zero_and_clamp", R"({"prestige": 1})", "resource_change",
     R"({"gut_risk": 140, "labor": -3, "silver": 2.5})",
     R"({"prestige": 1, "gut_risk": 100, "labor": 0, "silver": 2.5})"},
    {"held_null_or_text_takes_the_number", R"({"a": null, "b": "x", "illness_stage": "bad"})",
     "resource_change", R"({"a": 4, "b": 2, "illness_stage": 5})", R"({"a": 4, "b": 2, "illness_stage": 2})"},
    {"resource_set_new_and_held_keys_clamped", R"({"gut_risk": 50})", "resource_set",
     R"({"illness_stage": 7, "gut_risk": -4, "satiety": 130})",
     R"({"illness_stage": 2, "gut_risk": 0, "household_satiety": 100})"},
    {"resource_set_time_fields_refused", R"({"day": 3, "energy": 10})", "resource_set",
     R"({"day": 9, "energy": 40, "child_hunger": 120})",
     R"({"day": 3, "energy": 40, "household_satiety": 100})"},
    {"resource_set_family_trust_moves", R"({"npc_affections": {"vuz": 1}})", "resource_set",
     R"({"family_trust": 7.8})", R"({"npc_affections": {"vuz": 7}})"},
    {"child_satiety_change_falls_back_to_satiety", R"({"satiety": 40})", "child_satiety_change", "75",
     R"({"household_satiety": 100})"},
    {"energy_gain_default_and_cap", R"({})", "energy_gain", "80", R"({"energy": 100})"},
    {"energy_floor_raises_only", R"({"energy": 50})", "energy_floor", "30", R"({"energy": 50})"},
    // Money, relations, ledgers.
    {"spending_past_purse_books_debt", R"({"market": {"silver_wen": 500, "unpaid_silver": 10}})",
     "currency_change", R"({"silver_wen": -700})", R"({"market": {"silver_wen": 0, "unpaid_silver": 210}})"},
    {"other_market_counter_adds", R"({})", "currency_change", R"({"closed_ticket_total": 2})",
     R"({"market": {"closed_ticket_total": 2}})"},
    {"village_attitude_recomputes_prestige", R"({"village_attitude": 5, "prestige": 35})", "npc_change",
     R"({"village_attitude": -40, "doz": 3})",
     R"({"village_attitude": -35, "prestige": 0, "npc_affections": {"doz": 3}})"},
    {"ledger_adds_positive_channels",
     R"({"resource_economy": {"acquisition_ledger": {"manure": {"gather": 2}}}})",
     "acquisition_ledger_change", R"({"manure": {"gather": 3, "market": 0}, "cloth": "bad"})",
     R"({"resource_economy": {"acquisition_ledger": {"manure": {"gather": 5}, "cloth": {}},
         "known_source_ids": []}})"},
    {"source_discovery_no_repeats", R"({"resource_economy": {"known_source_ids": ["river_water"]}})",
     "resource_source_discovery", R"(["river_water", "", "well_water", "well_water"])",
     R"({"resource_economy": {"known_source_ids": ["river_water", "well_water"], "acquisition_ledger": {}}})"},
    {"harvest_reserve_released_in_order",
     R"({"inventory": {"sweet_potato": 40},
         "storage": {"harvest_ledger": {"first_harvest": {"reserved": {"seed": 0, "trade": 10},
                                                          "free_food_jin": 30}}}})",
     "harvest_reserve_change", R"({"seed": 50, "unknown": 4})",
     R"({"storage": {"harvest_ledger": {"first_harvest": {"reserved": {"seed": 40, "trade": 0},
                                                          "free_food_jin": 0}}}})"},
    {"harvest_reserve_without_record", R"({"storage": {}})", "harvest_reserve_change", R"({"seed": 5})",
     R"({"storage": {}})"},
    // Long-form, buffs and merges.
    {"longform_threat_clamped", R"({"threat": {"bandit_threat": 90, "family_strain": 4}})",
     "chapter1_longform_delta", R"({"threat": {"bandit_threat": 30, "family_strain": 9}})",
     R"({"threat": {"bandit_threat": 100, "family_strain": 4}})"},
    {"longform_population_real_floor", R"({"population": {"workers": 2}})", "chapter1_longform_delta",
     R"({"population": {"workers": -5.5, "note": "x"}})", R"({"population": {"workers": 0.0}})"},
    {"longform_change_keeps_family_strain", R"({"threat": {"bandit_threat": 5, "family_strain": 4}})",
     "chapter1_longform_change",
     R"({"threat": {"bandit_threat": 9, "family_strain": 0}, "economy": {"a": 1}})",
     R"({"threat": {"bandit_threat": 9, "family_strain": 4}, "economy": {"a": 1}})"},
    {"xinhuo_buff_never_lowers", R"({"xinhuo_buffs": {"magnifying_glass": 2}})", "xinhuo_buff",
     R"({"magnifying_glass": 1, "suture_needle": 1})",
     R"({"xinhuo_buffs": {"magnifying_glass": 2, "suture_needle": 1}})"},
    {"market_merge_is_flat", R"({"market": {"a": {"x": 1}, "b": 2}})", "market_change", R"({"a": {"y": 2}})",
     R"({"market": {"a": {"y": 2}, "b": 2}})"},
    {"feature_progress_merge_is_deep",
     R"({"feature_progress": {"week4_tea_requests": {"intro_claimed": false, "runtime": {"a": 1}}}})",
     "feature_progress_change", R"({"week4_tea_requests": {"runtime": {"b": [1]}}})",
     R"({"feature_progress": {"week4_tea_requests": {"intro_claimed": false, "runtime": {"a": 1, "b": [1]}}}})"},
};

// Makes one test of each row and names it after the row, so a failure shows which rule broke and a
// single row can be run by filter.
INSTANTIATE_TEST_SUITE_P(Rows, CommonEffectAppliersTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fifty-two events go in, numbered 0 to 51, so a list of fifty has to begin at 2. Events sent
// without a day take day 6 and shichen 3 from the clock.
TEST(CommonEffectAppliersTest, ReputationEventsKeepTheLatestFifty) {
  Value state = J(R"({"calendar_clock": {"absolute_day": 6, "shichen": 3}})");
  EffectApplyContext ctx(state);
  for (int i = 0; i < 51; ++i) CommonEffectAppliers::apply_reputation_event(ctx, Value{{"n", i}});
  // The last event brings its own day, to show that the clock's stamp fills a gap and doesn't
  // overwrite.
  CommonEffectAppliers::apply_reputation_event(ctx, J(R"({"n": 51, "day": 2})"));
  const Value& events = state["reputation_events"];
  ASSERT_EQ(events.size(), 50u);
  EXPECT_EQ(get_int(events[0], "n"), 2);  // the first two were dropped
  EXPECT_EQ(get_int(events[0], "day"), 6);
  EXPECT_EQ(get_int(events[0], "hours_passed"), 3);
  EXPECT_EQ(get_int(events[49], "day"), 2);  // a given day is kept
}

// A long-form change is merged into the section where it stands: every key
// it names takes the given value exactly (a whole number sent as a real stays
// real), new keys follow in the change's order, the rest keep their place.
// A bounded list keeps its newest `limit` entries in their order, however far
// past the limit it already was (a long list from an older save loses several at once).
TEST(CommonEffectAppliersTest, ABoundedListKeepsItsNewestEntriesInOrder) {
  struct Case {
    int held;
    int64_t limit;
  };
  // Covers an empty list, one below the limit, one that just reaches it, one exactly full and
  // lists well past it. Holding 7 with a limit of 3 keeps entries 5, 6 and 7; a limit of 0 or -2
  // keeps nothing, not even the new entry.
  const Case cases[] = {{0, 3}, {2, 3}, {3, 3}, {7, 3}, {12, 5}, {4, 1}, {4, 0}, {3, -2}};
  for (const Case& c : cases) {
    Value list = Value::array();
    for (int i = 0; i < c.held; ++i) list.push_back(Value{{"n", i}});
    // With no spare capacity left, any append made before old entries are dropped would have to
    // move the list, and the address check further down would notice.
    list.get_ref<Value::array_t&>().shrink_to_fit();  // as a log read back from a save holds it
    const Value* block = list.get_ref<Value::array_t&>().data();
    CommonEffectAppliers::append_bounded(list, Value{{"n", c.held}}, c.limit);
    // A full log takes the new entry in the block it has.
    if (c.limit > 0 && c.held >= c.limit) {
      // The same address means room was made first and the new entry written after. Appending
      // first and trimming later would give the same contents, so the comparison of contents alone
      // wouldn't show the difference.
      EXPECT_EQ(list.get_ref<Value::array_t&>().data(), block) << c.held << " held, limit " << c.limit;
    }
    // A negative limit counts as 0, and no more can be kept than the held entries plus the new
    // one. For 7 held and a limit of 3 this gives 3, so the loop below starts at 5; for a limit of
    // -2 it gives 0 and the loop doesn't run.
    const int kept = static_cast<int>(std::min<int64_t>(std::max<int64_t>(0, c.limit), c.held + 1));
    Value expected = Value::array();
    for (int i = c.held + 1 - kept; i <= c.held; ++i) expected.push_back(Value{{"n", i}});
    EXPECT_EQ(list, expected) << c.held << " held, limit " << c.limit;
  }
}

TEST(CommonEffectAppliersTest, LongformChangeMergesKeyByKeyInPlace) {
  struct Case {
    const char* name;
    const char* state;
    const char* change;
    const char* after;  // the whole state, printed
  };
  // In the first row food_days goes from 5 to 5.0 and must print as a real, while new and later
  // follow last. The strain key is dropped from the change whether the state holds one or not, so
  // the threat section that was a list ends with liu_pressure alone.
  const Case cases[] = {
      {"unchanged, changed, retyped and new keys",
       R"({"economy": {"food_days": 5, "rows": [1, 2], "kept": {"a": 1}, "last": "x"}})",
       R"({"economy": {"rows": [1, 2], "food_days": 5.0, "last": "y", "new": [3], "later": 1}})",
       R"({"economy":{"food_days":5.0,"rows":[1,2],"kept":{"a":1},"last":"y","new":[3],"later":1}})"},
      {"the retired strain is never written", R"({"threat": {"bandit_threat": 5, "family_strain": 4}})",
       R"({"threat": {"family_strain": 0, "bandit_threat": 5}})",
       R"({"threat":{"bandit_threat":5,"family_strain":4}})"},
      {"a section that is not a record is replaced", R"({"population": 3, "threat": []})",
       R"({"population": {"family": 3}, "threat": {"family_strain": 2, "liu_pressure": 1}})",
       R"({"population":{"family":3},"threat":{"liu_pressure":1}})"},
      {"a value that is not a record replaces the section", R"({"economy": {"a": 1}})",
       R"({"economy": [1], "chapter1_phase": "x"})", R"({"economy":[1],"chapter1_phase":"x"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value state = J(c.state);
    EffectApplyContext ctx(state);
    CommonEffectAppliers::apply_chapter1_longform_change(ctx, J(c.change));
    // Compares printed text, because both the order of keys and the difference between 5 and 5.0
    // are part of the rule, and a comparison by value would let the latter pass.
    EXPECT_EQ(compact_json(state), c.after);
  }

  // A wide section sent back in another order, a third of it changed and a
  // few keys new: the same merge, key by key, as the rule above says.
  Value wide = Value::object();
  for (int i = 0; i < 600; ++i) wide["k" + std::to_string(i)] = i;
  Value change = Value::object();
  // The keys arrive in reverse, and each third one with its sign turned: k3 becomes -3, while k0
  // stays 0. A merge that took over the order of the change would print k599 first.
  for (int i = 599; i >= 0; --i) change["k" + std::to_string(i)] = i % 3 == 0 ? Value(-i) : Value(i);
  for (int i = 0; i < 5; ++i) change["new" + std::to_string(i)] = i;
  // The expected section is built by plain assignment, which leaves a held key in its place and
  // puts a new one at the end.
  Value expected = wide;
  for (const auto& [key, value] : change.items()) expected[key] = value;
  Value state = Value{{"economy", wide}};
  EffectApplyContext ctx(state);
  CommonEffectAppliers::apply_chapter1_longform_change(ctx, Value{{"economy", change}});
  EXPECT_EQ(compact_json(state["economy"]), compact_json(expected));
}

TEST(CommonEffectAppliersTest, LongformDeltaKeepsIntegersWhole) {
  Value state = J(R"({"economy": {"camp_water": 3}})");
  EffectApplyContext ctx(state);
  // 3 minus 5 would be -2 and is raised to 0, while x is missing and counts from 0 to reach 1.
  CommonEffectAppliers::apply_chapter1_longform_delta(ctx, J(R"({"economy": {"camp_water": -5, "x": 1}})"));
  // The type is checked apart from the number, since 0 and 0.0 compare equal and a slip into reals
  // would go unseen.
  EXPECT_TRUE(state["economy"]["camp_water"].is_number_integer());
  EXPECT_EQ(get_int(state["economy"], "camp_water"), 0);
  CommonEffectAppliers::apply_chapter1_longform_delta(ctx, J(R"({"economy": {"x": -1.5}})"));
  EXPECT_TRUE(state["economy"]["x"].is_number_float());
  // 1 minus 1.5 stays at -0.5, so the floor of 0 that camp_water met does not hold for every
  // economy key.
  EXPECT_DOUBLE_EQ(get_float(state["economy"], "x"), -0.5);
}

// A fixture with a storage module that reports overload once the store holds
// more than a fixed number of units.
class OverloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.item_catalog = &test_catalog();
    // Counts every inventory unit as one and allows five. The starting 6 cloth are thus already 1
    // over, and exactly 5 is not an overload.
    ctx.hooks.storage_overload_snapshot = [](const Value& s) {
      int64_t used = 0;
      for (const auto& [id, n] : dict_ref(s, "inventory").items()) used += as_int(n);
      const int64_t overflow = std::max<int64_t>(0, used - 5);
      return Value{{"used", used}, {"capacity", 5}, {"overflow", overflow}, {"overloaded", overflow > 0}};
    };
  }
  Value state = J(R"({"inventory": {"cloth": 6}})");
  // Has to stay below state: members are initialised in the order they are declared, and the
  // context refers to that state.
  EffectApplyContext ctx{state};
};

// 6 plus 1 makes 7 against a capacity of 5, so the overload is recorded and one notice is logged.
TEST_F(OverloadTest, PositiveDeltaIntoFullStoreLeavesNotice) {
  CommonEffectAppliers::apply_inventory_change(ctx, J(R"({"cloth": 1})"));
  EXPECT_TRUE(get_bool(state["storage_overload"], "overloaded"));
  ASSERT_EQ(state["narration_log"].size(), 1u);
  EXPECT_EQ(get_string(state["narration_log"][0], "title"), "仓容超载");
  EXPECT_EQ(get_string(state["narration_log"][0], "body"), CommonEffectAppliers::OVERLOAD_BODY);
}

TEST_F(OverloadTest, OnlyNegativeDeltasLeaveNoNotice) {
  // Brings the store to exactly its capacity of 5, so the overflow is 0. The zero amount for
  // wood_bundle must not count as something added.
  CommonEffectAppliers::apply_inventory_change(ctx, J(R"({"cloth": -1, "wood_bundle": 0})"));
  EXPECT_EQ(get_int(state["storage_overload"], "overflow"), 0);
  EXPECT_FALSE(has(state, "narration_log"));
  CommonEffectAppliers::apply_inventory_set(ctx, J(R"({"cloth": 9})"));  // a set never notifies
  EXPECT_FALSE(has(state, "narration_log"));
}

TEST_F(OverloadTest, NarrationLogStaysBounded) {
  // Each addition goes into a store that is already too full. The rounds have to be at least as
  // many as the log limit, so raise the 60 if the limit ever grows past it.
  for (int i = 0; i < 60; ++i) CommonEffectAppliers::apply_inventory_change(ctx, J(R"({"cloth": 1})"));
  EXPECT_EQ(static_cast<int64_t>(state["narration_log"].size()), CommonEffectAppliers::NARRATION_LOG_LIMIT);
}

TEST_F(OverloadTest, EnsureMinAtOrAboveCurrentChangesNothing) {
  // A marker that no refresh would write. If it survives, the overload record wasn't rebuilt, and
  // the missing economy section shows that food and water days weren't refreshed either.
  state["storage_overload"] = "untouched";
  CommonEffectAppliers::apply_inventory_ensure_min(ctx, J(R"({"cloth": 6})"));
  EXPECT_EQ(state["storage_overload"], "untouched");
  EXPECT_FALSE(has(state, "economy"));
}

TEST(CommonEffectAppliersTest, WithoutStorageModuleNoOverloadRecord) {
  Value state = J(R"({"inventory": {}})");
  EffectApplyContext ctx(state);
  // With no storage hook set, the refresh returns an empty value and leaves the state without the
  // key, instead of recording a store that is not overloaded.
  EXPECT_TRUE(CommonEffectAppliers::refresh_storage_overload_state(ctx).empty());
  EXPECT_FALSE(has(state, "storage_overload"));
}

TEST(CommonEffectAppliersTest, SourceDiscoveryNeedsResourceEconomyModule) {
  Value state = J(R"({"resource_economy": {"known_source_ids": []}})");
  EffectApplyContext ctx(state);
  // The same effect records the id in the table's row, where the defaults hook is set; here there
  // is no hook, so the list stays empty. The id is sent as bare text, not as a list.
  CommonEffectAppliers::apply_resource_source_discovery(ctx, Value("well_water"));
  EXPECT_TRUE(state["resource_economy"]["known_source_ids"].empty());
}

TEST(CommonEffectAppliersTest, WeatherKeyUsesModuleForecastAndHooks) {
  Value state = J(R"({"calendar_clock": {"absolute_day": 3, "shichen": 0},
                      "weather": "drought_heat", "weather_forecast": [{"key": "a"}, {"key": "b"}]})");
  EffectApplyContext ctx(state);
  int64_t asked_day = 0;
  // Plays the weather module: it notes the day it was asked about and returns the new weather with
  // a forecast whose first entry is replaced.
  ctx.hooks.weather_change_for_key = [&](int64_t day, const std::string& key) {
    asked_day = day;
    return Value{{"weather", key},
                 {"weather_forecast", Value::array({Value{{"key", key}}, Value{{"key", "b"}}})}};
  };
  // Two hooks for the storm and none for other weather, so both the filled and the cleared tag can
  // be checked.
  ctx.hooks.story_hooks_for_weather = [](const std::string& key) {
    return key == "storm_coming" ? J(R"(["storm_hook", "rain_hook"])") : Value::array();
  };
  // Bare text is taken as a weather key and goes through the module hook, with the day read from
  // the clock. The first story hook becomes weather_tag and the whole list becomes weather_tags.
  CommonEffectAppliers::apply_weather_change(ctx, Value("storm_coming"));
  EXPECT_EQ(asked_day, 3);
  EXPECT_EQ(state["weather"], "storm_coming");
  EXPECT_EQ(canonical_json(state["weather_forecast"]), R"([{"key":"storm_coming"},{"key":"b"}])");
  EXPECT_EQ(state["weather_tag"], "storm_hook");
  EXPECT_EQ(state["weather_tags"].size(), 2u);

  CommonEffectAppliers::apply_weather_change(ctx, J(R"({"weather": "relief_rain", "other": 1})"));
  EXPECT_EQ(state["weather"], "relief_rain");
  // No hooks belong to this weather, so the tag left by the storm has to be cleared and not
  // carried over.
  EXPECT_EQ(state["weather_tag"], "");
  EXPECT_EQ(state["weather_forecast"][0]["key"], "storm_coming");  // no forecast given: kept
}

// Only a key an alias moves is folded: a key that shares an alias's quick
// mark stays itself, and the context's aliases follow the catalog it points at.
TEST(CommonEffectAppliersTest, OnlyAKeyAnAliasMovesIsFolded) {
  Value catalog = J(R"({"items": [], "legacy_aliases": {}})");
  // The entries are appended to the underlying vector of the ordered object, since ordinary key
  // assignment would overwrite the first dup instead of adding a second. An alias that is empty,
  // not text, or the key itself moves nothing.
  Value& aliases = catalog["legacy_aliases"];
  // A damaged table may hold a key twice: the first one rules, as a lookup finds it.
  for (const auto& [key, alias] : std::vector<std::pair<const char*, Value>>{
           {"ab", "millet_grain"}, {"self", "self"}, {"blank", ""}, {"num", 3}, {"dup", ""}, {"dup", "x"}})
    aliases.get_ref<Value::object_t&>().emplace_back(key, alias);
  Value state = Value::object();
  EffectApplyContext ctx(state);
  ctx.item_catalog = &catalog;
  struct Case {
    const char* key;
    const char* id;
  };
  // "bC" has the length and the ends' mark of "ab" ('b' * 31 + 'C' == 'a' * 31 + 'b').
  for (const Case& c : {Case{"ab", "millet_grain"}, Case{"bC", "bC"}, Case{"self", "self"},
                        Case{"blank", "blank"}, Case{"num", "num"}, Case{"dup", "dup"}, Case{"", ""}}) {
    // Both ab and bC come to the mark 3105, so a lookup that trusted the mark without comparing
    // the text would turn bC into millet_grain.
    EXPECT_EQ(CommonEffectAppliers::item_id_for_key(ctx, c.key), c.id) << c.key;
    const Value one = Value{{c.key, 2}};
    // An inventory counts as normal exactly when folding would leave its keys as they are; among
    // these keys ab alone fails that.
    EXPECT_EQ(CommonEffectAppliers::is_normal_inventory(ctx, one), std::string(c.key) == c.id) << c.key;
  }
  // The 2 held under ab join the 3 already under millet_grain, and bC passes through unchanged.
  EXPECT_EQ(CommonEffectAppliers::normalize_inventory(ctx, J(R"({"ab": 2, "bC": 1, "millet_grain": 3})")),
            J(R"({"millet_grain": 5, "bC": 1})"));

  // Pointed at another catalog, the context folds by its aliases.
  const Value other = J(R"({"items": [], "legacy_aliases": {"bC": "wood_bundle"}})");
  // Whatever the context worked out from the first catalog must not be used after the pointer
  // changes: bC now folds and ab no longer does. With a null catalog there are no aliases and a
  // key comes back as it is.
  ctx.item_catalog = &other;
  EXPECT_EQ(CommonEffectAppliers::item_id_for_key(ctx, "bC"), "wood_bundle");
  EXPECT_EQ(CommonEffectAppliers::item_id_for_key(ctx, "ab"), "ab");
  ctx.item_catalog = nullptr;
  EXPECT_EQ(CommonEffectAppliers::item_id_for_key(ctx, "bC"), "bC");
}

// 7 / 3 is cut to 2.3, a need of 0 gives 999.0 in place of a division by zero, and 0.25 rounds up
// to 0.3, not to the even 0.2.
TEST(CommonEffectAppliersTest, WaterDaysRounding) {
  EXPECT_DOUBLE_EQ(CommonEffectAppliers::water_days_from_total(7, 3), 2.3);
  EXPECT_DOUBLE_EQ(CommonEffectAppliers::water_days_from_total(5, 0), 999.0);
  EXPECT_DOUBLE_EQ(CommonEffectAppliers::round_water_days(0.25), 0.3);
}

}  // namespace
}  // namespace tv

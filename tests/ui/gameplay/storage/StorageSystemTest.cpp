// The store's rules on small fixture states: inventory normal form, the section
// applier, load and capacity, rations and meals, supplies and the drying queue.

#include "ui/gameplay/storage/StorageSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
namespace {

// Takes the fields by value so that the id can be written into a copy. The id goes in last, so a
// caller can leave it out of the braces.
Value item(const char* id, Value fields = Value::object()) {
  fields["id"] = id;
  return fields;
}

// A small catalogue in which an item tends to exist for one rule: a serving size, a missing
// ration, a drink with a risk, an unusual slot weight. Changing a number here moves expectations
// in several tests below, so look up the item id before editing.
Value fixture_catalog() {
  Value items = Value::array();
  // A serving takes 2 jin and gives 12 satiety. Tests rely on both numbers: 2 jin is just enough
  // to be served, and at satiety 90 the gain is cut to 10.
  items.push_back(item("sweet_potato", {{"name", "红薯"},
                                        {"inventory_unit", "jin"},
                                        {"ration_jin", 2},
                                        {"ration_value_per_jin", 0.5},
                                        {"satiety_per_ration", 12},
                                        {"ration", {{"satiety", 12}}},
                                        {"tags", {"edible"}}}));
  // The alias target. It has no ration_jin of its own, and its ration carries a qingyi_relation
  // beside the satiety of 15.
  items.push_back(item("millet_grain", {{"name", "粟谷"},
                                        {"inventory_unit", "jin"},
                                        {"ration_value_per_jin", 1.0},
                                        {"ration", {{"satiety", 15}, {"qingyi_relation", 1}}}}));
  // Food that is held but passed over until the story flag roots_processed is set; its low satiety
  // of 6 shows when it was really the item served.
  items.push_back(
      item("wild_roots", {{"name", "苦黑草根"}, {"inventory_unit", "jin"}, {"ration", {{"satiety", 6}}}}));
  // Needs 3 jin for one serving. Tests hold 2 jin of it, so it is in stock and edible yet cannot
  // be served.
  items.push_back(item(
      "heavy_sack",
      {{"name", "大麻袋"}, {"inventory_unit", "jin"}, {"ration_jin", 3}, {"ration", {{"satiety", 10}}}}));
  // A meal with neither ration nor food value, so its satiety has to come from the fallback, 24.
  // It is also the output of the cooking recipe, which gives it a meal effect.
  items.push_back(
      item("porridge", {{"name", "红薯粥"}, {"inventory_unit", "meal"}, {"stock_unit_name", "份"}}));
  // The two meals with a food value test the ends of the fallback satiety: 0.5 must end at 18 and
  // 1.5 at 36, on either side of the plain 24.
  items.push_back(item("thin_gruel", {{"inventory_unit", "meal"}, {"food_value_per_meal", 0.5}}));
  items.push_back(item("rich_stew", {{"inventory_unit", "meal"}, {"food_value_per_meal", 1.5}}));
  // The health_risk is what separates this drink from clean_water. Its ration is present but
  // empty, so it can be handed out without giving satiety, and its stock unit shows up in the
  // result text.
  items.push_back(item("dirty_water", {{"name", "黄土浑水"},
                                       {"tags", {"drink"}},
                                       {"health_risk", 25},
                                       {"stock_unit_name", "桶"},
                                       {"ration", Value::object()}}));
  items.push_back(
      item("clean_water", {{"name", "干净井水"}, {"tags", {"drink"}}, {"ration", Value::object()}}));
  // The slot rules differ from the plain goods: 50 units fill a slot, but each slot weighs 2, so
  // 51 crates take two slots and load 4.
  items.push_back(item("crate", {{"storage_units_per_slot", 50}, {"slot_weight", 2}}));
  // The one fixture item with a use_effect and a health_treatment, which is why it is the medicine
  // picked when the requested item is not one.
  items.push_back(item("herb_tea", {{"name", "退热汤"},
                                    {"use_effect", {{"energy", 5}, {"qingyi_relation", 1}}},
                                    {"health_treatment", {{"health", 3}}}}));
  items.push_back(item("wood_bundle", {{"name", "柴草木料"}}));
  items.push_back(item("cloth", {{"name", "布料"}}));
  // Aliases map an older id to the current one. Both targets are in the item list above, so a
  // folded key still finds its record.
  return Value{{"items", items},
               {"legacy_aliases", {{"millet", "millet_grain"}, {"muddy_water", "dirty_water"}}}};
}

// The effect belongs to the recipe, while the meal that carries it is named in the output. The
// store has to join the two by item id, and the meal quality later scales these three numbers.
Value fixture_cooking() {
  return Value{{"recipes",
                {{{"id", "cook"},
                  {"output", {{"porridge", 2}}},
                  {"effect", {{"energy", 2}, {"qingyi_relation", 2}, {"next_day_energy", 3}}}}}}};
}

// Three recipes with distinct roles: 135 minutes that weather and rack can change, the same 135
// for a smoked_meat kind that rain leaves alone, and a 20 minute batch short enough to meet the
// lower limit of 30.
Value fixture_drying() {
  return Value{{"recipes",
                {{{"id", "dry_sweet_potato"},
                  {"name", "红薯干"},
                  {"input", {{"sweet_potato", 15}}},
                  {"output", {{"dried_sweet_potato", 5}}},
                  {"time_minutes", 135}},
                 {{"id", "smoke"},
                  {"name", "熏肉"},
                  {"kind", "smoked_meat"},
                  {"input", {{"fuel", 4}}},
                  {"output", {{"dried_meat", 2}}},
                  {"time_minutes", 135}},
                 {{"id", "quick"},
                  {"name", "小晒"},
                  {"input", {{"radish", 1}}},
                  {"output", {{"dried_radish", 1}}},
                  {"time_minutes", 20}}}}};
}

// The balance is the one part a test may vary; left empty, the store falls back on its own
// defaults. The constructor order is catalogue, balance, drying, cooking, and since they share a
// type the compiler would not notice a swap.
StorageSystem fixture_store(Value balance = Value::object()) {
  return StorageSystem(fixture_catalog(), balance, fixture_drying(), fixture_cooking());
}

// A household in the middle of its ranges, so a plain action succeeds and a test changes just what
// it is about. Day 3 reappears in expectations such as last_ration_day and the batch id smoke_3_1.
Value base_state(int64_t shichen = 1) {
  // A store is built here only to obtain its fresh storage section, so the fixture follows the
  // real defaults and does not repeat them by hand.
  const StorageSystem store = fixture_store();
  return Value{{"calendar_clock", {{"absolute_day", 3}, {"shichen", shichen}}},
               {"inventory", Value::object()},
               {"household_satiety", 50},
               {"satiety", 50},
               {"child_satiety", 50},
               {"energy", 40},
               {"labor", 20},
               {"storage", store.initial_state()}};
}

// Supplies an empty list of rolls and drops it afterwards. The state is taken as const: settling
// returns effects and changes nothing, so a test that needs a later state must apply or set it
// itself.
Value settle(const StorageSystem& store, const Value& state, const Value& command) {
  Value rolls = Value::array();
  return store.settle(state, command, rolls);
}

// --- Inventory normal form and the applier --------------------------------------------

TEST(StorageSystemTest, NormalizeInventoryFoldsAliasesAndDropsEmptyCounts) {
  const StorageSystem store = fixture_store();
  // Traced: millet 3 becomes millet_grain 3, the later millet_grain 2 joins it for 5, and 2.9 is
  // cut to 2, not rounded. The counts 0 and -1 leave no key behind.
  const Value out = store.normalize_inventory(
      Value{{"millet", 3}, {"cloth", 0}, {"millet_grain", 2}, {"wood_bundle", -1}, {"dirty_water", 2.9}});
  EXPECT_EQ(out.dump(), Value({{"millet_grain", 5}, {"dirty_water", 2}}).dump());
  EXPECT_EQ(store.item_id_for_key("muddy_water"), "dirty_water");
  // An id known neither as an item nor as an alias passes through unchanged, so goods outside the
  // catalogue are not lost.
  EXPECT_EQ(store.item_id_for_key("unknown_thing"), "unknown_thing");
}

// Each row applies one change to one section and reads back one member. Rows with an empty change
// show what the repair of a loaded section does by itself.
TEST(StorageSystemTest, StorageChangeRules) {
  const StorageSystem store = fixture_store();
  struct Case {
    const char* name;
    Value section;
    Value change;
    // The member read back is often not the one changed, because the capacity members are worked
    // out from one another: a base of 0 is checked through final_capacity.
    const char* key;
    Value expected;
  };
  // The fresh base is 8. A capacity_slots of 6 is below it and is ignored, while 11 lifts it; an
  // upgrade delta of 2 gives 8 + 2 = 10. A loaded section with capacity_slots 12 and no base takes
  // 12 as its base.
  const std::vector<Case> cases = {
      {"capacity_slots only raises", store.initial_state(), {{"capacity_slots", 6}}, "base_capacity", 8},
      {"capacity_slots raises", store.initial_state(), {{"capacity_slots", 11}}, "final_capacity", 11},
      {"base of 0 becomes 1", store.initial_state(), {{"base_capacity", 0}}, "final_capacity", 1},
      {"upgrade delta adds",
       store.initial_state(),
       {{"upgrade_capacity_bonus_delta", 2}},
       "capacity_slots",
       10},
      {"asset bonus never negative",
       store.initial_state(),
       {{"asset_capacity_bonus", -5}},
       "asset_capacity_bonus",
       0},
      {"loaded capacity_slots becomes base", {{"capacity_slots", 12}}, Value::object(), "final_capacity", 12},
      {"old trust flag migrates",
       {{"ration_trust_awarded", true}},
       Value::object(),
       "ration_relation_awarded",
       true},
      {"allocations always emptied",
       store.initial_state(),
       {{"inventory_allocations", {{"x", {{"free", 3}}}}}},
       "inventory_allocations",
       Value::object()},
      {"wrong-typed queue ignored",
       store.initial_state(),
       {{"processing_queue", "nope"}},
       "processing_queue",
       Value::array()},
      {"started counts keep the greater",
       {{"processing_started_counts", {{"a", 5}}}},
       {{"processing_started_counts", {{"a", 2}, {"b", 1}}}},
       "processing_started_counts",
       {{"a", 5}, {"b", 1}}},
  };
  // The state is built anew for each row since the change is written into it; sharing one state
  // would let an earlier row's capacity leak into the next.
  for (const Case& c : cases) {
    Value state = Value{{"storage", c.section}};
    store.apply_section_change(state, c.change);
    EXPECT_EQ(state["storage"][c.key].dump(), c.expected.dump()) << c.name;
    // Checked on every row, not just the migrating one: the old flag must not survive any change,
    // whether or not it was there.
    EXPECT_FALSE(state["storage"].contains("ration_trust_awarded")) << c.name;
  }
}

// A section with every member the change reads comes back as a broken one
// would: the capacity worked out again, the old flag gone, the broken member
// fixed, and a member the change adds written once with the ones after it.
TEST(StorageSystemTest, AWholeSectionIsKeptInFormByEveryChange) {
  const StorageSystem store = fixture_store();
  // Builds a complete section, overwrites some members and then removes others. Removal comes
  // last, so a key in both lists ends up missing.
  const auto whole = [&store](Value tweaks, std::vector<const char*> dropped = {}) {
    Value section = store.initial_state();
    for (const auto& [key, value] : tweaks.items()) section[key] = value;
    for (const char* key : dropped) section.erase(key);
    return section;
  };
  struct Case {
    const char* name;
    Value section;
    Value change;
    // A partial expectation: members not listed are not compared, but the key check at the end of
    // the loop still covers the whole section.
    Value expected;  // members of the section after the change
  };
  // The capacities follow from the fresh base of 8: an upgrade bonus of 3 gives 11 in place of the
  // stale 99, and a delta of 1 gives 9. The last row changes two members that were removed,
  // alongside others that stand, so writing a new key is mixed with rewriting old ones.
  const std::vector<Case> cases = {
      {"a stale capacity is worked out again",
       whole({{"final_capacity", 99}, {"capacity_slots", 99}, {"upgrade_capacity_bonus", 3}}),
       Value::object(),
       {{"final_capacity", 11}, {"capacity_slots", 11}}},
      {"the old flag goes from a whole section",
       whole({{"ration_trust_awarded", true}, {"ration_relation_awarded", true}}),
       Value::object(),
       {{"ration_relation_awarded", true}}},
      {"a missing meal slot is added",
       whole({{"meal_slots", {{"morning", true}, {"evening", false}}}}),
       Value::object(),
       {{"meal_slots", {{"morning", true}, {"evening", false}, {"noon", false}}}}},
      {"a broken queue is fixed",
       whole({{"processing_queue", "x"}}),
       Value::object(),
       {{"processing_queue", Value::array()}}},
      {"the change's meal slots are made whole",
       whole(Value::object()),
       {{"meal_slots", {{"noon", true}}}},
       {{"meal_slots", {{"noon", true}, {"morning", false}, {"evening", false}}}}},
      {"a member added, then the ones after it",
       whole(Value::object(), {"organized_level", "drying_rack_level"}),
       {{"upgrade_capacity_bonus_delta", 1},
        {"append_storage_log", "a"},
        {"drying_rack_level", 1},
        {"organized_level", 2},
        {"processing_started_counts", {{"r", 1}}}},
       {{"organized_level", 2},
        {"drying_rack_level", 1},
        {"final_capacity", 9},
        {"storage_log", Value::array({"a"})},
        {"processing_started_counts", {{"r", 1}}}}},
  };
  for (const Case& c : cases) {
    // Both entry points must leave the same section: one reads the change, the other takes it
    // over. Running each row twice keeps them from drifting apart.
    for (const bool take : {false, true}) {
      Value state = Value{{"storage", c.section}};
      // A copy for each pass, since the taking form may empty what it is given and the case table
      // is const.
      Value change = c.change;
      if (take) {
        store.take_section_change(state, std::move(change));
      } else {
        store.apply_section_change(state, change);
      }
      const Value& section = state["storage"];
      for (const auto& [key, value] : c.expected.items())
        EXPECT_EQ(section[key].dump(), value.dump()) << c.name << " " << key;
      EXPECT_FALSE(section.contains("ration_trust_awarded")) << c.name;
      // Looks for a key written twice. A lookup by key would show just one of the two, so the keys
      // are gathered by walking the section and sorted, which puts equal ones side by side;
      // adjacent_find returning end means there were none.
      std::vector<std::string> keys;
      for (const auto& [key, value] : section.items()) keys.push_back(key);
      std::sort(keys.begin(), keys.end());
      EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << c.name;
    }
  }
}

// The newest line stands first. Eight old lines fill the log, then two real additions push two out
// at the far end.
TEST(StorageSystemTest, StorageLogKeepsTheNewestEight) {
  const StorageSystem store = fixture_store();
  Value state = Value{{"storage", store.initial_state()}};
  for (int i = 0; i < 8; ++i)
    store.apply_section_change(state, {{"append_storage_log", "old" + std::to_string(i)}});
  store.apply_section_change(state, {{"append_storage_log", "new1"}});
  // An empty line is not logged. If it were, it would stand at index 1 and old2 would have been
  // dropped as well.
  store.apply_section_change(state, {{"append_storage_log", ""}});
  store.apply_section_change(state, {{"append_storage_log", "new2"}});
  const Value& log = state["storage"]["storage_log"];
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0], "new2");
  EXPECT_EQ(log[1], "new1");
  EXPECT_EQ(log[7], "old2");  // old0 and old1 dropped
}

// The change works on the stored section where it stands: the section keeps
// its place among the state's keys, and an overlong log from an older save
// is cut to the newest lines when a line is added.
TEST(StorageSystemTest, AChangeRewritesTheSectionWhereItStands) {
  // Here old0 is the newest of twelve lines because the log runs newest first. With one line put
  // in front and a cut to eight, old0 to old6 remain, so the last index holds old6.
  const StorageSystem store = fixture_store();
  Value section = store.initial_state();
  Value lines = Value::array();
  for (int i = 0; i < 12; ++i) lines.push_back("old" + std::to_string(i));
  section["storage_log"] = lines;
  Value state =
      Value{{"calendar_clock", {{"absolute_day", 3}}}, {"storage", section}, {"inventory", {{"x", 1}}}};
  store.apply_section_change(state, {{"append_storage_log", "new"}, {"drying_rack_level", 2}});
  // The key order is compared as a list because erasing the section and adding it again would give
  // the same values but move storage behind inventory.
  std::vector<std::string> keys;
  for (const auto& [key, value] : state.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"calendar_clock", "storage", "inventory"}));
  const Value& log = state["storage"]["storage_log"];
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0], "new");
  EXPECT_EQ(log[7], "old6");
  EXPECT_EQ(state["storage"]["drying_rack_level"], 2);
  // A key beside the section that the change does not name must come through untouched.
  EXPECT_EQ(state["inventory"], (Value{{"x", 1}}));
}

TEST(StorageSystemTest, DefaultsRepairOnlyWhatIsMissingOrBroken) {
  const StorageSystem store = fixture_store();
  // A whole section comes back as it was, in its own order.
  const Value whole = store.initial_state();
  // Compared as text, so a change in key order fails as well as a change in value.
  EXPECT_EQ(store.ensure_state_defaults(whole, Value::object()).dump(), whole.dump());

  // Broken members take their kind where they stand; missing ones follow in the fresh order.
  const Value broken = Value{{"storage_log", 3},
                             {"meal_slots", Value{{"noon", true}}},
                             {"harvest_ledger", Value::array()},
                             {"final_capacity", 99},
                             {"base_capacity", 6}};
  const Value fixed = store.ensure_state_defaults(broken, Value::object());
  EXPECT_EQ(fixed["storage_log"], Value::array());
  EXPECT_EQ(fixed["harvest_ledger"], Value::object());
  // The slot that was present keeps its value and its place in front; morning and evening are
  // added behind it as not eaten.
  EXPECT_EQ(fixed["meal_slots"], (Value{{"noon", true}, {"morning", false}, {"evening", false}}));
  // The stored 99 is not believed. The capacity is base 6 with no bonuses, and capacity_slots,
  // which was missing, is filled with the same 6.
  EXPECT_EQ(fixed["final_capacity"], 6);
  EXPECT_EQ(fixed["capacity_slots"], 6);
  std::vector<std::string> keys;
  for (const auto& [key, value] : fixed.items()) keys.push_back(key);
  // The first five keys are the ones the broken section had, in its own order, and the next three
  // are the first of those added. Taking eight by iterator requires the repaired section to hold
  // at least that many.
  const std::vector<std::string> head(keys.begin(), keys.begin() + 8);
  EXPECT_EQ(head, (std::vector<std::string>{"storage_log", "meal_slots", "harvest_ledger", "final_capacity",
                                            "base_capacity", "upgrade_capacity_bonus", "asset_capacity_bonus",
                                            "capacity_slots"}));
  // A meal_slots of the wrong kind has nothing worth keeping, so it is replaced by the three fresh
  // slots in day order, unlike the partial one above.
  EXPECT_EQ(store.ensure_state_defaults(Value{{"meal_slots", "x"}}, Value::object())["meal_slots"],
            (Value{{"morning", false}, {"noon", false}, {"evening", false}}));

  // The queue is read in place: a section of the wrong kind has nothing to advance.
  EXPECT_TRUE(store.advance_processing(Value{{"storage", 5}}, 60).empty());
}

// --- Load and capacity ------------------------------------------------------------------

TEST(StorageSystemTest, LoadAndCapacity) {
  // The balance sets 3 slots for each storage box, which the capacity rows below rely on.
  const StorageSystem store = fixture_store(Value{{"storage_box_capacity_bonus", 3}});
  // A started slot counts as a full one: at 50 units a slot, 120 bundles take three slots and 51
  // take two. The crate has the same 51 units but weighs 2 a slot, hence 4.
  EXPECT_EQ(store.calc_storage_load(Value{{"wood_bundle", 120}}), 3);
  EXPECT_EQ(store.calc_storage_load(Value{{"wood_bundle", 51}}), 2);
  EXPECT_EQ(store.calc_storage_load(Value{{"crate", 51}}), 4);
  // The second argument adds load to an empty inventory. Even 0.1 takes a whole slot, 30.0 still
  // fits in one, and 0.0 must add nothing.
  EXPECT_EQ(store.calc_storage_load(Value::object(), 0.1), 1);
  EXPECT_EQ(store.calc_storage_load(Value::object(), 30.0), 1);
  EXPECT_EQ(store.calc_storage_load(Value::object(), 0.0), 0);

  struct Case {
    const char* name;
    int64_t base;
    int64_t boxes;
    int64_t warehouse;
    bool month;
    int64_t expected;
  };
  // The first row gives 8 slots for two warehouse levels. The third then works out as 10 + 2 boxes
  // at 3 + 4 for one level = 20, times 10 in month mode = 200. The multiplier applies after the
  // bonuses are added, not to the base alone.
  for (const Case& c : std::vector<Case>{{"warehouse 2", 8, 0, 2, false, 16},
                                         {"warehouse 2 month mode", 8, 0, 2, true, 160},
                                         {"boxes and warehouse month mode", 10, 2, 1, true, 200}}) {
    // The month mode is read from a story flag, so the flag is written in every row, false
    // included.
    Value state = Value{{"storage", {{"base_capacity", c.base}}},
                        {"inventory", {{"storage_box", c.boxes}}},
                        {"manor", {{"building_levels", {{"warehouse", c.warehouse}}}}},
                        {"story_flags", {{"chapter1_day30_summary_completed", c.month}}}};
    EXPECT_EQ(store.storage_max_load(state), c.expected) << c.name;
  }

  // The capacity read in place is the one the section's defaults pass works
  // out, whatever the section holds or lacks.
  const Value sections[] = {
      Value(),
      Value::object(),
      Value{{"capacity_slots", 12}},
      Value{{"base_capacity", 8}, {"upgrade_capacity_bonus", 2}, {"asset_capacity_bonus", 1}},
      Value{{"base_capacity", "8"}, {"capacity_slots", 5}},
      Value{{"base_capacity", -20}, {"upgrade_capacity_bonus", 3}},
      Value::array({1})};
  for (const Value& section : sections) {
    // The state holds no boxes, warehouse or story flags. That is what makes the maximum load
    // equal to the section's own final_capacity; with any of them the two sides would rightly
    // differ.
    Value state = Value::object();
    // The null entry stands for a state with no storage key at all, which is a different path from
    // an empty section.
    if (!section.is_null()) state["storage"] = section;
    EXPECT_EQ(store.storage_max_load(state),
              get_int(store.ensure_state_defaults(section, state), "final_capacity", 1))
        << section;
  }

  // An empty state must give zeros; the percentage in particular has to come out as a plain 0.
  const Value empty = store.storage_overload_snapshot(Value::object());
  EXPECT_EQ(empty["used"], 0);
  EXPECT_DOUBLE_EQ(get_float(empty, "capacity_pct"), 0.0);
  // 550 bundles take 11 slots and 50 millet take one, so 12 are used of 8: an overflow of 4 and
  // 150 percent.
  const Value full = store.storage_overload_snapshot(
      Value{{"storage", {{"base_capacity", 8}}}, {"inventory", {{"wood_bundle", 550}, {"millet", 50}}}});
  EXPECT_EQ(full["used"], 12);
  EXPECT_EQ(full["overflow"], 4);
  EXPECT_TRUE(get_bool(full, "overloaded"));
  EXPECT_DOUBLE_EQ(get_float(full, "capacity_pct"), 150.0);
  // A held map not in normal form (an alias, a real, an empty count) loads as its normal form.
  const Value odd = Value{{"millet", 30.7}, {"wood_bundle", 500}, {"millet_grain", 20}, {"cloth", 0}};
  // The numbers make a shortcut visible. Folded, millet is 30 + 20 = 50 and takes one slot.
  // Counting the alias apart would take two, and keeping the fraction would give 50.7 and also
  // two.
  EXPECT_EQ(compact_json(store.storage_overload_snapshot(
                Value{{"storage", {{"base_capacity", 8}}}, {"inventory", odd}})),
            compact_json(store.storage_overload_snapshot(
                Value{{"storage", {{"base_capacity", 8}}}, {"inventory", store.normalize_inventory(odd)}})));
}

// --- Rations and meals --------------------------------------------------------------------

TEST(StorageSystemTest, MealSlotsAndAvailability) {
  // Covers the edges of the meal rules: the hour picks the slot, 95 satiety is too full for a
  // meal, and an extra meal needs satiety below 80, all three slots eaten and the extra not yet
  // used.
  const StorageSystem store = fixture_store();
  struct Case {
    const char* name;
    int64_t shichen;
    int64_t satiety;
    Value slots;
    bool extra_used;
    bool success;
    // Holds one of two things: the slot that gets marked when the meal succeeds, or the title of
    // the refusal when it does not. The loop reads it according to success.
    const char* title_or_slot;
  };
  const Value none = {{"morning", false}, {"noon", false}, {"evening", false}};
  const Value all = {{"morning", true}, {"noon", true}, {"evening", true}};
  // The last row is the subtle one. Satiety 60 and an unused extra meal would be enough, but the
  // morning slot was never eaten, so neither the morning meal nor the extra one is offered late in
  // the day.
  const std::vector<Case> cases = {
      {"shichen 3 is morning", 3, 50, none, false, true, "morning"},
      {"shichen 4 is noon", 4, 50, none, false, true, "noon"},
      {"shichen 8 is evening", 8, 50, none, false, true, "evening"},
      {"95 is full", 1, 95, none, false, false, "这一顿先省下"},
      {"94 may eat", 1, 94, none, false, true, "morning"},
      {"extra meal at 79", 9, 79, all, false, true, "extra"},
      {"no extra meal at 80", 9, 80, all, false, false, "还没到下一顿"},
      {"extra meal used", 9, 60, all, true, false, "还没到下一顿"},
      {"missed morning stays missed",
       9,
       60,
       {{"morning", false}, {"noon", true}, {"evening", true}},
       false,
       false,
       "还没到下一顿"},
  };
  for (const Case& c : cases) {
    Value state = base_state(c.shichen);
    // Ten jin is well above a serving, so a refusal in this test comes from the hour or the
    // satiety and not from the stock.
    state["inventory"] = {{"sweet_potato", 10}};
    // The household values are set alike so the threshold under test is met whichever of them the
    // rule looks at.
    state["satiety"] = state["household_satiety"] = state["child_satiety"] = c.satiety;
    state["storage"]["meal_slots"] = c.slots;
    state["storage"]["extra_meal_used"] = c.extra_used;
    const Value command = {{"type", "storage.distribute_ration"}, {"item_id", "sweet_potato"}};
    const Value out = settle(store, state, command);
    EXPECT_EQ(get_bool(out["result"], "success"), c.success) << c.name << out;
    // The button the preview offers is the meal the settle serves.
    const Value preview = store.preview(state, command);
    EXPECT_EQ(get_bool(preview, "available"), c.success) << c.name << preview;
    if (!c.success) {
      EXPECT_EQ(out["result"]["title"], c.title_or_slot) << c.name;
      EXPECT_EQ(preview["title"], c.title_or_slot) << c.name;
      // A refusal must not cost or mark anything, so the whole effects object has to be empty.
      EXPECT_TRUE(out["effects"].empty()) << c.name;
      continue;
    }
    const Value& change = out["effects"]["storage_change"];
    // Wrapped in a string so the text is compared; comparing two char pointers would compare
    // addresses. The extra meal has its own flag and no entry in meal_slots.
    if (std::string(c.title_or_slot) == "extra") {
      EXPECT_TRUE(get_bool(change, "extra_meal_used")) << c.name;
    } else {
      EXPECT_TRUE(get_bool(change["meal_slots"], c.title_or_slot)) << c.name;
    }
    EXPECT_EQ(change["last_ration_day"], 3) << c.name;
  }
}

// Checks which item a request ends up serving and what it gives. A request that cannot be served
// falls through to another held food; an empty request goes straight to that choice.
TEST(StorageSystemTest, ItemChoiceAndSatiety) {
  const StorageSystem store = fixture_store();
  struct Case {
    const char* name;
    Value inventory;
    const char* requested;
    int64_t satiety;
    bool roots_processed;
    const char* chosen;
    int64_t gain;
  };
  // Satiety 90 leaves room for 10 of the 12 points. With potatoes and porridge both held and no
  // request, the cooked meal goes first. The heavy_sack row holds 2 jin against a serving of 3, so
  // it moves on to potatoes, where 2 jin is exactly one serving.
  const std::vector<Case> cases = {
      {"gain capped at 100", {{"sweet_potato", 4}}, "sweet_potato", 90, false, "sweet_potato", 10},
      {"ration satiety", {{"sweet_potato", 4}}, "sweet_potato", 50, false, "sweet_potato", 12},
      {"fallback satiety 24", {{"porridge", 1}}, "", 50, false, "porridge", 24},
      {"fallback raised to 18", {{"thin_gruel", 1}}, "", 50, false, "thin_gruel", 18},
      {"fallback lowered to 36", {{"rich_stew", 1}}, "", 50, false, "rich_stew", 36},
      {"meal before fallback order", {{"sweet_potato", 4}, {"porridge", 1}}, "", 50, false, "porridge", 24},
      {"roots before the flag fall through",
       {{"wild_roots", 4}, {"millet_grain", 2}},
       "wild_roots",
       50,
       false,
       "millet_grain",
       15},
      {"roots after the flag", {{"wild_roots", 4}}, "wild_roots", 50, true, "wild_roots", 6},
      {"too little for its serving",
       {{"heavy_sack", 2}, {"sweet_potato", 2}},
       "heavy_sack",
       50,
       false,
       "sweet_potato",
       12},
      {"alias request", {{"millet_grain", 2}}, "millet", 50, false, "millet_grain", 15},
  };
  for (const Case& c : cases) {
    Value state = base_state();
    state["inventory"] = c.inventory;
    state["satiety"] = state["household_satiety"] = c.satiety;
    // Written in every row, so the roots are held back by a flag that is false and not merely
    // absent.
    state["story_flags"] = {{"roots_processed", c.roots_processed}};
    const Value command = {{"type", "storage.distribute_ration"}, {"item_id", c.requested}};
    // The preview has to name the item the settle will take, fallbacks and aliases included;
    // otherwise the player would see one food offered and another used.
    EXPECT_EQ(store.preview(state, command)["item_id"], c.chosen) << c.name;
    const Value out = settle(store, state, command);
    ASSERT_TRUE(get_bool(out["result"], "success")) << c.name << out;
    const Value& effects = out["effects"];
    EXPECT_TRUE(effects["inventory_change"].contains(c.chosen)) << c.name << effects;
    EXPECT_EQ(effects["resource_change"]["household_satiety"], c.gain) << c.name;
    // The state records no earlier meal, so each of these servings counts as the first and raises
    // the flag.
    EXPECT_EQ(effects["set_flag"], "first_meal_served_by_storage") << c.name;
  }
}

// Two different reasons for having nothing to serve: cloth is not food, and the sack is food but
// one jin short. Both the preview and the settle must end at the same refusal, with no effects.
TEST(StorageSystemTest, NothingServableIsRefusedAlike) {
  const StorageSystem store = fixture_store();
  Value state = base_state();
  state["inventory"] = {{"cloth", 3}, {"heavy_sack", 2}};
  const Value command = {{"type", "storage.distribute_ration"}, {"item_id", ""}};
  const Value preview = store.preview(state, command);
  EXPECT_FALSE(get_bool(preview, "available"));
  EXPECT_EQ(preview["title"], "锅里还空");
  const Value out = settle(store, state, command);
  EXPECT_EQ(out["result"]["title"], "锅里还空");
  EXPECT_EQ(out["result"]["emphasis"], Value::array({"仓里没有"}));
  EXPECT_TRUE(out["effects"].empty());
}

// The quality at the front of the queue scales the recipe's energy 2, relation 2 and next-day
// energy 3. It is used up with the meal, so the queue returned is one shorter.
TEST(StorageSystemTest, MealQualityScalesTheMealEffect) {
  const StorageSystem store = fixture_store();
  struct Case {
    const char* name;
    Value queue;
    int64_t pending;
    int64_t relation;
    int64_t energy;
    Value queue_after;
    int64_t pending_after;
  };
  // In the first row the relation is 2 * 1.25 = 2.5, rounded to 3. Each number is rounded by
  // itself, and the next-day energy is added to what was pending before the cap of 4 is applied.
  const std::vector<Case> cases = {
      {"1.4 clamps to 1.25", {1.4, 0.9}, 0, 3, 3, {0.9}, 4},  // round(2*1.25)=3 energy; next-day 3.75->4
      {"0.75 tier", {0.75}, 0, 2, 2, Value::array(), 2},      // round(1.5)=2; round(2.25)=2
      {"no queue counts 1.0", nullptr, 2, 2, 2, nullptr, 4},  // 2+3 capped at 4
  };
  for (const Case& c : cases) {
    Value state = base_state();
    state["inventory"] = {{"porridge", 2}};
    state["cooking"] = {{"pending_next_day_energy", c.pending}};
    // A null queue is left out of the state altogether, which tests the missing key and not an
    // empty list.
    if (!c.queue.is_null()) state["cooking"]["meal_quality_queues"] = {{"porridge", c.queue}};
    const Value out = settle(store, state, {{"type", "storage.distribute_ration"}, {"item_id", "porridge"}});
    const Value& effects = out["effects"];
    EXPECT_EQ(effects["npc_change"]["vuz"], c.relation) << c.name;
    EXPECT_EQ(effects["resource_change"]["energy"], c.energy) << c.name;
    EXPECT_EQ(effects["cooking_change"]["pending_next_day_energy"], c.pending_after) << c.name;
    // With no queue going in, none may be written out. A queue that has just run out is different:
    // it is returned as an empty list, so the used entry really goes away.
    if (c.queue_after.is_null()) {
      EXPECT_FALSE(effects["cooking_change"].contains("meal_quality_queues")) << c.name;
    } else {
      EXPECT_EQ(effects["cooking_change"]["meal_quality_queues"]["porridge"].dump(), c.queue_after.dump())
          << c.name;
    }
    EXPECT_TRUE(get_bool(effects["storage_change"], "ration_relation_awarded")) << c.name;
  }
}

// Every meal slot and the extra meal are spent, which would refuse food at this hour. The drink is
// served all the same, because its rule does not ask for a meal time.
TEST(StorageSystemTest, ARiskyDrinkNeedsNoMealTime) {
  const StorageSystem store = fixture_store();
  Value state = base_state(5);
  state["inventory"] = {{"dirty_water", 3}};
  state["storage"]["meal_slots"] = {{"morning", true}, {"noon", true}, {"evening", true}};
  state["storage"]["extra_meal_used"] = true;
  // The request uses the alias while the inventory holds the current id, so the lookup has to
  // resolve it before the stock is checked.
  const Value command = {{"type", "storage.distribute_ration"}, {"item_id", "muddy_water"}};
  EXPECT_EQ(store.preview(state, command)["title"], "分一碗饮水");
  const Value out = settle(store, state, command);
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  const Value& effects = out["effects"];
  EXPECT_EQ(out["result"]["title"], "分一口救命水");
  // The unit and name in the text come from the catalogue record, and the 25 is its health_risk,
  // which is also what is added to gut_risk.
  EXPECT_EQ(out["result"]["body"],
            "1桶黄土浑水分给家人，仓里见水、喉咙里的火先压了下去。 这能救急，但肠胃风险 +25。");
  EXPECT_EQ(out["result"]["emphasis"], Value::array({"黄土浑水", "仓里见水", "风险 +25"}));
  EXPECT_EQ(effects["household_health_change"]["gut_risk"], 25);
  // Water is not a meal: it fills nobody, does not raise the first-meal flag, and counts 0 towards
  // the food served.
  EXPECT_FALSE(effects["resource_change"].contains("household_satiety"));
  EXPECT_FALSE(effects.contains("set_flag"));
  EXPECT_DOUBLE_EQ(get_float(effects["storage_change"], "household_food_served_value"), 0.0);
}

// --- Organising and supplies ------------------------------------------------------------------

TEST(StorageSystemTest, OrganizeCostsEnergyUpToLevelThree) {
  const StorageSystem store = fixture_store();
  Value state = base_state();
  // One short of the price: organising costs 2 energy, so 1 is refused without effects.
  state["energy"] = 1;
  Value out = settle(store, state, {{"type", "storage.organize"}});
  EXPECT_EQ(out["result"]["title"], "撑不住整理");
  EXPECT_TRUE(out["effects"].empty());
  state["energy"] = 10;
  // At level 3 the action still succeeds and still costs 2 energy, but the level stays at 3.
  state["storage"]["organized_level"] = 3;
  out = settle(store, state, {{"type", "storage.organize"}});
  EXPECT_EQ(out["result"]["title"], "仓角理顺");
  EXPECT_EQ(out["effects"]["resource_change"]["energy"], -2);
  EXPECT_EQ(out["effects"]["storage_change"]["organized_level"], 3);
}

// The order of the checks decides which reason the player reads. Several rows fail more than one
// condition, or pass the earlier ones on purpose, so moving a check changes a title here.
TEST(StorageSystemTest, SuppliesCheckInOrder) {
  const StorageSystem store = fixture_store();
  struct Case {
    const char* name;
    const char* item;
    Value inventory;
    // Each key replaces the whole value in the base state, not a part of it: a row that gives
    // storage runs with just the members it lists.
    Value extra;  // merged into the state
    const char* title;
    Value emphasis = nullptr;  // of a refusal: only the tablet's own checks highlight their title
  };
  // The tablet is asked for before the water, so 9 dirty water without a tablet is still a missing
  // tablet; with one, 2 water is below the 3 it needs. For the pane, stock comes before the
  // installed window, then the craft, then the warehouse. The craft counts as known through the
  // unlock in one row and through the completed node in another.
  const std::vector<Case> cases = {
      {"no tablet tested first",
       "water_purification_tablet",
       {{"dirty_water", 9}},
       Value::object(),
       "净水片不足",
       Value::array({"净水片不足"})},
      {"tablet too little water",
       "water_purification_tablet",
       {{"water_purification_tablet", 1}, {"dirty_water", 2}},
       Value::object(),
       "浑水不足三份",
       Value::array({"浑水不足三份"})},
      {"tablet works",
       "water_purification_tablet",
       {{"water_purification_tablet", 1}, {"dirty_water", 5}},
       Value::object(),
       "净水片化开"},
      {"pane stock tested first",
       "glass_pane",
       Value::object(),
       {{"storage", {{"glass_window_installed", true}}}},
       "玻璃片未入仓",
       Value::array()},
      {"pane without craft", "glass_pane", {{"glass_pane", 1}}, Value::object(), "玻璃工艺未成"},
      {"pane without warehouse",
       "glass_pane",
       {{"glass_pane", 1}},
       {{"unlocks", {{"tech_glass_making", true}}}},
       "粮仓未成形"},
      {"pane installs",
       "glass_pane",
       {{"glass_pane", 1}},
       {{"tech_tree", {{"completed_nodes", {"glass_making"}}}},
        {"manor", {{"building_levels", {{"warehouse", 1}}}}}},
       "防潮窗装好"},
      {"nobody injured",
       "clean_bandage",
       {{"clean_bandage", 1}},
       {{"squad", {{"active_member_ids", {"a", "b"}}, {"member_health", {{"a", 100}, {"b", 100}}}}}},
       "暂无伤员",
       Value::array()},
      {"permanent tool",
       "magnifying_glass",
       {{"magnifying_glass", 1}},
       Value::object(),
       "永久火种不可消耗",
       Value::array({"永久火种不可消耗"})},
      {"cotton packet missing", "drought_cotton_seed", Value::object(), Value::object(), "仓里没有",
       Value::array()},
      {"no medicine", "", {{"cloth", 1}}, Value::object(), "药包未备", Value::array({"药包未备"})},
  };
  for (const Case& c : cases) {
    Value state = base_state();
    state["inventory"] = c.inventory;
    for (const auto& [key, value] : c.extra.items()) state[key] = value;
    const Value out = settle(store, state, {{"type", "storage.use_supply"}, {"item_id", c.item}});
    EXPECT_EQ(out["result"]["title"], c.title) << c.name << out;
    // A null emphasis means the row makes no claim about it, which is not the same as the empty
    // array, where highlighting nothing is the expectation.
    if (!c.emphasis.is_null()) {
      EXPECT_EQ(out["result"]["emphasis"], c.emphasis) << c.name;
    }
  }
}

TEST(StorageSystemTest, SupplyEffects) {
  const StorageSystem store = fixture_store();
  // One state serves all the calls below. Settling does not change it and no effects are applied,
  // so each supply is used from the full stock listed here.
  Value state = base_state();
  state["inventory"] = {{"water_purification_tablet", 1},
                        {"dirty_water", 5},
                        {"magnifying_glass", 1},
                        {"drought_cotton_seed", 1},
                        {"cloth", 1},
                        {"herb_tea", 2},
                        {"clean_bandage", 1}};
  state["roster"] = {{"owned_member_ids", {"m1", "m2", "m3", "m4"}}};
  state["squad"] = {{"member_health", {{"m2", 60}, {"m3", 60}, {"m4", 100}}}};

  Value out =
      settle(store, state, {{"type", "storage.use_supply"}, {"item_id", "water_purification_tablet"}});
  // One tablet treats 3 of the 5 dirty water and gives 3 clean; the remaining 2 are not touched.
  EXPECT_EQ(out["effects"]["inventory_change"].dump(),
            Value({{"water_purification_tablet", -1}, {"dirty_water", -3}, {"clean_water", 3}}).dump());

  const Value bandage_preview =
      store.preview(state, {{"type", "storage.use_supply"}, {"item_id", "clean_bandage"}});
  EXPECT_EQ(bandage_preview["target_member_id"], "m2");  // m1 has no health entry; m2 and m3 tie
  out = settle(store, state, {{"type", "storage.use_supply"}, {"item_id", "clean_bandage"}});
  // The treatment goes to the member the preview named. The two at 60 tie and the earlier in the
  // list wins, so m2 gets the 12.
  EXPECT_EQ(out["effects"]["squad_change"]["member_health_delta"].dump(), Value({{"m2", 12}}).dump());

  const Value tool_preview =
      store.preview(state, {{"type", "storage.use_supply"}, {"item_id", "magnifying_glass"}});
  // Greyed out with the settle's own reason: a permanent tool is never used up.
  EXPECT_EQ(tool_preview["title"], "永久火种不可消耗");
  EXPECT_EQ(tool_preview["body"], "关键工具入仓即持续生效，不需要启用，也不会被消耗。");
  EXPECT_FALSE(get_bool(tool_preview, "available"));

  out = settle(store, state, {{"type", "storage.use_supply"}, {"item_id", "drought_cotton_seed"}});
  // One packet opens into 12 seeds under a different item id, and the same use unlocks cotton.
  EXPECT_EQ(out["effects"]["inventory_change"]["cotton_seed"], 12);
  EXPECT_EQ(out["effects"]["xinhuo_buff"]["cotton_unlocked"], 1);

  // A held item that is no medicine: the first held medicine is brewed instead.
  out = settle(store, state, {{"type", "storage.use_supply"}, {"item_id", "cloth"}});
  EXPECT_EQ(out["result"]["title"], "煎药照看");
  EXPECT_EQ(out["effects"]["inventory_change"].dump(), Value({{"herb_tea", -1}}).dump());
  // The item's record is split over several effects: energy goes to the resources, qingyi_relation
  // becomes the vuz entry of npc_change, and the health treatment goes to the household.
  EXPECT_EQ(out["effects"]["resource_change"]["energy"], 5);
  EXPECT_EQ(out["effects"]["npc_change"]["vuz"], 1);
  EXPECT_EQ(out["effects"]["household_health_change"]["health"], 3);
}

// --- Drying rack and queue ------------------------------------------------------------------------

TEST(StorageSystemTest, ProcessingMinutesByRackAndWeather) {
  const StorageSystem store = fixture_store();
  struct Case {
    int64_t level;
    const char* weather;
    const char* recipe;
    int64_t minutes;
  };
  // From 135 minutes, level 2 takes off 15 percent (114.75, so 115) and level 3 takes off 30
  // (94.5, so 95). Relief rain adds half, 202.5, so 203, but leaves the smoked recipe at 135. The
  // quick batch would take 20 and is held at the minimum of 30.
  for (const Case& c : std::vector<Case>{{1, "drought_heat", "dry_sweet_potato", 135},
                                         {2, "drought_heat", "dry_sweet_potato", 115},
                                         {3, "drought_heat", "dry_sweet_potato", 95},
                                         {3, "clear_after_rain", "dry_sweet_potato", 80},
                                         {1, "relief_rain", "dry_sweet_potato", 203},
                                         {1, "relief_rain", "smoke", 135},
                                         {0, "drought_heat", "quick", 30}}) {
    Value state = base_state();
    state["weather"] = c.weather;
    state["storage"]["drying_rack_level"] = c.level;
    // The recipes are read by id here although the fixture gives them as a list.
    EXPECT_EQ(store.processing_minutes_for(state, store.recipes()[c.recipe]), c.minutes)
        << c.recipe << " level " << c.level << " " << c.weather;
  }
}

// Every row must be refused with the same title by the preview and the settle. The order matters:
// the rack is tested before the materials.
TEST(StorageSystemTest, StartingABatchChecksInOrder) {
  const StorageSystem store = fixture_store();
  struct Case {
    const char* name;
    int64_t level;
    Value inventory;
    // Written without its type, which the loop adds, so the rows show just what differs.
    Value command;
    const char* title;
    // A null pointer leaves the body unchecked.
    const char* body;
    Value emphasis = nullptr;
  };
  // The rack row holds 20 potatoes where 15 are needed, so only the missing rack can refuse it.
  // The shortage named is what is still lacking: 15 - 5 = 10 potatoes. For smoking, wood stands in
  // for fuel, so 4 - 1 - 1 = 2.
  const std::vector<Case> cases = {
      {"unknown recipe", 1, Value::object(), {{"recipe_id", "nope"}}, "晒架未备", nullptr},
      // A full rack highlights no word.
      {"no rack counts as full",
       0,
       {{"sweet_potato", 20}},
       {{"recipe_id", "dry_sweet_potato"}},
       "晒棚已经满了",
       "当前晒棚只能同时处理0个批次。",
       Value::array()},
      {"item the recipe does not take",
       1,
       {{"sweet_potato", 20}},
       {{"recipe_id", "dry_sweet_potato"}, {"item_id", "cloth"}},
       "材料不够",
       "还缺布料×1，备齐后才能上架。",
       Value::array({"材料不够"})},
      {"short of potatoes",
       1,
       {{"sweet_potato", 5}},
       {{"recipe_id", "dry_sweet_potato"}},
       "材料不够",
       "还缺红薯×10，备齐后才能上架。"},
      {"short of fuel",
       1,
       {{"fuel", 1}, {"wood_bundle", 1}},
       {{"recipe_id", "smoke"}},
       "材料不够",
       "还缺柴火×2，备齐后才能上架。"},
  };
  for (const Case& c : cases) {
    Value state = base_state();
    state["inventory"] = c.inventory;
    state["storage"]["drying_rack_level"] = c.level;
    Value command = c.command;
    command["type"] = "storage.start_processing";
    const Value preview = store.preview(state, command);
    const Value out = settle(store, state, command);
    EXPECT_FALSE(get_bool(preview, "available")) << c.name;
    EXPECT_EQ(out["result"]["title"], c.title) << c.name << out;
    EXPECT_EQ(preview["title"], c.title) << c.name;
    if (c.body != nullptr) {
      EXPECT_EQ(out["result"]["body"], c.body) << c.name;
    }
    if (!c.emphasis.is_null()) {
      EXPECT_EQ(out["result"]["emphasis"], c.emphasis) << c.name;
    }
    EXPECT_TRUE(out["effects"].empty()) << c.name;
  }
}

// Wood fills in for fuel after the fuel itself is used up: a batch needs 4, so 2 fuel and 2 wood
// are paid and 3 wood stay.
TEST(StorageSystemTest, StartedBatchesPayFuelAndNumberThemselves) {
  const StorageSystem store = fixture_store();
  Value state = base_state();
  state["inventory"] = {{"fuel", 2}, {"wood_bundle", 5}};
  // The first batch is still in the queue when the second starts, so the rack has to have room for
  // both.
  state["storage"]["drying_rack_level"] = 3;
  const Value command = {{"type", "storage.start_processing"}, {"recipe_id", "smoke"}};
  Value out = settle(store, state, command);
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  EXPECT_EQ(out["effects"]["inventory_change"].dump(), Value({{"fuel", -2}, {"wood_bundle", -2}}).dump());
  // Only the storage part of the effects is applied. It carries the queue and the started count
  // that the next start reads; the inventory is set by hand further down.
  store.apply_section_change(state, out["effects"]["storage_change"]);
  // The id is made of the recipe, the day and the running count. The count carries over from day
  // to day, so the second batch is smoke_4_2 and not smoke_4_1.
  EXPECT_EQ(state["storage"]["processing_queue"][0]["id"], "smoke_3_1");
  state["calendar_clock"]["absolute_day"] = 4;
  state["inventory"] = {{"fuel", 8}};
  out = settle(store, state, command);
  store.apply_section_change(state, out["effects"]["storage_change"]);
  EXPECT_EQ(state["storage"]["processing_queue"][1]["id"], "smoke_4_2");
  EXPECT_EQ(state["storage"]["processing_started_counts"]["smoke"], 2);
}

TEST(StorageSystemTest, AdvancingTheQueue) {
  const StorageSystem store = fixture_store();
  // The name is set equal to the id so that the narration can be checked by id. The kind matters
  // in a storm, where plants stop and smoked meat goes on.
  auto entry = [](const char* id, const char* recipe, int64_t remaining, const char* kind = "plant") {
    return Value{{"id", id},
                 {"recipe_id", recipe},
                 {"name", id},
                 {"remaining_minutes", remaining},
                 {"total_minutes", 135},
                 {"kind", kind},
                 {"source_purpose", "free"}};
  };
  Value state = base_state();
  // After 200 minutes a and b are done and c has 300 - 200 = 100 left. The last entry is not an
  // object and has to be skipped, and it does not come back in the returned queue.
  state["storage"]["processing_queue"] = {entry("a", "dry_sweet_potato", 20),
                                          entry("b", "dry_sweet_potato", 100),
                                          entry("c", "smoke", 300, "smoked_meat"), "junk"};
  Value effects = store.advance_processing(state, 200);
  // Two finished batches of the same recipe are added into one entry, 5 + 5 = 10.
  EXPECT_EQ(effects["inventory_change"].dump(), Value({{"dried_sweet_potato", 10}}).dump());
  EXPECT_EQ(effects["narration"]["emphasis"], Value::array({"a", "b"}));
  EXPECT_EQ(effects["narration"]["body"], "a、b晒透入仓，鲜食折成耐放干粮，腐坏风险终于往下压了一截。");
  // The narration joins both finished names, while the log line is written for the first one.
  EXPECT_EQ(effects["storage_change"]["append_storage_log"], "a加工完毕，仓簿添了一笔耐放粮。");
  // Refers into effects, so it has to be read before effects is assigned again below.
  const Value& left = effects["storage_change"]["processing_queue"];
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["remaining_minutes"], 100);

  // The first advance left the state alone, so the storm meets the original four entries again: a
  // and b keep their 20 and 100 minutes, and c finishes its 300 within the 500.
  state["weather"] = "storm_coming";
  effects = store.advance_processing(state, 500);
  const Value& stormy = effects["storage_change"]["processing_queue"];
  EXPECT_EQ(stormy[0]["remaining_minutes"], 20);
  EXPECT_EQ(stormy[0]["description"], "暴雨将至，晒物已经收拢遮盖，进度暂时停住。");
  EXPECT_EQ(stormy[1]["remaining_minutes"], 100);
  EXPECT_EQ(effects["inventory_change"].dump(),
            Value({{"dried_meat", 2}}).dump());  // smoked meat keeps drying
  // With no time passed there is nothing to report, not even an unchanged queue.
  EXPECT_TRUE(store.advance_processing(state, 0).empty());
}

// The batch has exactly as many minutes left as pass, so reaching zero counts as finished. The
// entry also has no name, which must not keep the goods from arriving.
TEST(StorageSystemTest, AStormDoesNotHaltSmokedMeat) {
  const StorageSystem store = fixture_store();
  Value state = base_state();
  state["weather"] = "storm_coming";
  state["storage"]["processing_queue"] = {{{"id", "s"},
                                           {"recipe_id", "smoke"},
                                           {"kind", "smoked_meat"},
                                           {"remaining_minutes", 100},
                                           {"total_minutes", 135}}};
  const Value effects = store.advance_processing(state, 100);
  EXPECT_EQ(effects["inventory_change"]["dried_meat"], 2);
  EXPECT_TRUE(effects["storage_change"]["processing_queue"].empty());
}

TEST(StorageSystemTest, DryingRackBuild) {
  const StorageSystem store = fixture_store();
  Value state = base_state();
  // One more of each material than the first level costs, so the amounts paid can be told apart
  // from the amounts held.
  state["inventory"] = {{"wood_bundle", 6}, {"cloth", 2}};
  Value out = settle(store, state, {{"type", "storage.build_drying_rack"}});
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  EXPECT_EQ(out["result"]["title"], "晒棚迎风立起");
  EXPECT_EQ(out["effects"]["inventory_change"].dump(), Value({{"wood_bundle", -5}, {"cloth", -1}}).dump());
  EXPECT_EQ(out["effects"]["resource_change"]["labor"], -6);
  EXPECT_EQ(out["effects"]["storage_change"]["drying_rack_level"], 1);

  // One below the 6 labor needed. The first build was never applied, so this is again an attempt
  // at level 1 with the same materials, and only the labor can refuse it.
  state["labor"] = 5;
  out = settle(store, state, {{"type", "storage.build_drying_rack"}});
  EXPECT_EQ(out["result"]["title"], "木布人手不足");
  EXPECT_EQ(out["result"]["body"], "晒棚迎风立起还缺木料、粗布、绳索或人手。");

  // Level 3 is the last. The preview still names level 4 as its target but is blocked, and the
  // percentages it gives are those of the level already built: the 30 matches the shorter drying
  // time at level 3.
  state["storage"]["drying_rack_level"] = 3;
  const Value preview = store.preview(state, {{"type", "storage.build_drying_rack"}});
  EXPECT_FALSE(get_bool(preview, "available"));
  EXPECT_TRUE(get_bool(preview, "blocked"));
  EXPECT_EQ(preview["title"], "晒棚已经稳固");
  EXPECT_EQ(preview["target_level"], 4);
  EXPECT_EQ(preview["time_reduction_percent"], 30);
  EXPECT_EQ(preview["spoilage_reduction_percent"], 12);
  // Labor is still at 5 here, yet the reason given is the finished rack, so the level is judged
  // before the costs.
  out = settle(store, state, {{"type", "storage.build_drying_rack"}});
  EXPECT_EQ(out["result"]["title"], "晒棚已经稳固");
}

TEST(StorageSystemTest, MealEffectsComeFromCookingOutputs) {
  const StorageSystem store = fixture_store();
  // The recipe's effect is attached to the item it produces when the store is built, so porridge
  // has a meal_effect its catalogue entry does not mention, and an item no recipe makes has none.
  EXPECT_EQ(store.item_record("porridge")["meal_effect"]["energy"], 2);
  EXPECT_FALSE(store.item_record("sweet_potato").contains("meal_effect"));
  // A fresh household has nothing for the day's pass to change, so no empty sections may be
  // returned.
  EXPECT_TRUE(store.daily_effects(base_state(), Value::object()).empty());
  Value rolls = Value::array();
  // An unknown command type has to come back as a failed result like other refusals, not as an
  // exception.
  const Value out = store.settle(base_state(), {{"type", "storage.unknown"}}, rolls);
  EXPECT_FALSE(get_bool(out["result"], "success"));
}

}  // namespace
}  // namespace tv

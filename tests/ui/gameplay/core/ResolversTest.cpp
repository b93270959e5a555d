// Food, fuel, water and inventory resolvers: the one implementation of these
// rules that every module calls.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/CombustibleResourceResolver.h"
#include "ui/gameplay/core/CommonEffectAppliers.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/GrainContractResolver.h"
#include "ui/gameplay/core/InventoryAllocationResolver.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"

namespace tv {
namespace {

Value J(const char* text) { return *parse_json(text); }
// Answers are compared as text, and key order counts: the expected texts further down list their
// keys unsorted, as the resolvers build them.
std::string C(const Value& v) { return canonical_json(v); }

// Built once and shared by the tests, so a test that needs other records edits a copy. "bran" has
// a ration value but no inventory unit, while "stone" and "husk" have a unit and no worth; these
// are the border cases of what counts as food.
const Value& items() {
  static const Value table = FoodEconomyResolver::build_item_table(J(R"({"items": [
    {"id": "radish", "inventory_unit": "jin", "ration_value_per_jin": 0.5},
    {"id": "sweet_potato", "inventory_unit": "jin", "ration_value_per_jin": 0.5},
    {"id": "millet_grain", "inventory_unit": "jin", "ration_value_per_jin": 1.0},
    {"id": "porridge", "inventory_unit": "meal", "food_value_per_meal": 1.5},
    {"id": "ration_cake", "inventory_unit": "unit", "food_value_per_unit": 2.5},
    {"id": "stone", "inventory_unit": "unit", "food_value_per_unit": 0},
    {"id": "bran", "ration_value_per_jin": 0.4},
    {"id": "husk", "inventory_unit": "jin", "ration_value_per_jin": 0},
    {"id": "bean", "inventory_unit": "jin", "ration_value_per_jin": 0.1},
    {"id": "bulky", "slot_weight": 2},
    {"id": "crate", "storage_units_per_slot": 10, "storage_jin_per_slot": 99}
  ]})"));
  return table;
}

// The need is a food value, not a count of items. The order lists the ids to eat first, and the
// expected text is the change to apply, with negative amounts for what is used.
struct DeductCase {
  const char* name;
  const char* state;
  double need;
  const char* order;
  const char* expected;
};

class DeductFoodValue : public ::testing::TestWithParam<DeductCase> {};

// Grain pays first, one sheng for one unit of value, and items follow in whole pieces. In the
// first row 0.4 grain leaves 0.6 to cover, and radishes at 0.5 each take two. Where the store runs
// out, the answer holds what could be used and says nothing of the rest, so a caller has to check
// for a shortfall itself.
TEST_P(DeductFoodValue, BuildsFragment) {
  const DeductCase& c = GetParam();
  const Value answer = FoodEconomyResolver::deduct_food_value(J(c.state), c.need, items(), J(c.order));
  EXPECT_EQ(C(answer), C(J(c.expected))) << c.name;
}

const DeductCase kDeductCases[] = {
    {"grain_then_whole_radish", R"({"grain_sheng": 0.4, "inventory": {"radish": 3}})", 1.0, "[]",
     R"({"resource_change": {"grain_sheng": -0.4}, "inventory_change": {"radish": -2}})"},
    {"grain_covers_all", R"({"grain_sheng": 5.0, "inventory": {"radish": 3}})", 2.0, "[]",
     R"({"resource_change": {"grain_sheng": -2.0}})"},
    {"order_missing_item_falls_back_to_inventory_order",
     R"({"inventory": {"porridge": 1, "sweet_potato": 4, "ration_cake": 2}})", 2.0, R"(["millet_grain"])",
     R"({"inventory_change": {"porridge": -1, "sweet_potato": -1}})"},
    {"zero_value_item_in_order_skipped", R"({"inventory": {"husk": 5, "millet_grain": 2}})", 1.5,
     R"(["husk", "millet_grain"])", R"({"inventory_change": {"millet_grain": -2}})"},
    {"non_food_outside_order_never_eaten", R"({"inventory": {"bran": 10, "stone": 3}})", 1.0, "[]", R"({})"},
    // 1.0 - 0.7 leaves 0.30000000000000004: three beans, not four.
    {"float_noise_costs_no_extra_unit", R"({"grain_sheng": 0.7, "inventory": {"bean": 10}})", 1.0, "[]",
     R"({"resource_change": {"grain_sheng": -0.7}, "inventory_change": {"bean": -3}})"},
    {"shortfall_not_marked", R"({"inventory": {"radish": 1}})", 4.0, "[]",
     R"({"inventory_change": {"radish": -1}})"},
};

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, so the
// row names are written as identifiers.
INSTANTIATE_TEST_SUITE_P(Rows, DeductFoodValue, ::testing::ValuesIn(kDeductCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FoodEconomyResolverTest, KindsValuesAndNeeds) {
  using F = FoodEconomyResolver;
  const Value& t = items();
  EXPECT_TRUE(F::is_meal_food(t["porridge"]));
  EXPECT_TRUE(F::is_unit_food(t["ration_cake"]));
  EXPECT_FALSE(F::is_food(t["stone"]));  // a piece without value is no food
  EXPECT_FALSE(F::is_food(t["bran"]));
  EXPECT_DOUBLE_EQ(F::food_value(2, t["bran"]), 0.8);  // valued although it is no food
  // A count below zero is worth nothing; it does not take value away.
  EXPECT_DOUBLE_EQ(F::food_value(-3, t["radish"]), 0.0);
  // Two porridges give 3.0 and two radishes 1.0. The bran is left out because it is no food, and
  // the unknown id because it has no record.
  EXPECT_DOUBLE_EQ(F::total_food_value(J(R"({"bran": 10, "porridge": 2, "radish": 2, "unknown": 9})"), t),
                   4.0);
  EXPECT_DOUBLE_EQ(F::food_days(J(R"({"radish": 2})"), t, 0.0), 10.0);  // need floored at 0.1
  // Negative grain counts as none, so the two jin of millet keep their full 2.0.
  EXPECT_DOUBLE_EQ(F::available_food_value(J(R"({"grain_sheng": -1, "inventory": {"millet_grain": 2}})"), t),
                   2.0);
  EXPECT_DOUBLE_EQ(F::household_daily_need(), 2.7);
  // The expected sum has no term for the stewards: a head count of -4 lowers nothing.
  EXPECT_DOUBLE_EQ(
      F::population_daily_need(
          J(R"({"sick": 1, "guards": 2, "workers": 1, "refugees": 1, "craftsmen": 1, "stewards": -4})")),
      0.9 + 2.2 + 1.2 + 2.0);
  // Two porridges are worth 3.0 and four radishes 2.0, which gives 1.5. With worthless input, as
  // in the next check, the ratio is 0 and no division by zero takes place.
  EXPECT_DOUBLE_EQ(F::processing_value_ratio(J(R"({"input": {"radish": 4}, "output": {"porridge": 2}})"), t),
                   1.5);
  EXPECT_DOUBLE_EQ(F::processing_value_ratio(J(R"({"input": {"stone": 4}, "output": {"porridge": 2}})"), t),
                   0.0);
}

// The table kept per item table sums a store to the bit as the record-by-record
// walk does: every kind of item, worthless food, unknown ids, counts below 0 and
// counts that are not whole.
TEST(FoodEconomyResolverTest, AKeptWorthTableSumsAStoreAsTheRecordsDo) {
  // A copy, so the extra records do not reach the shared table. They add a unit the other records
  // do not use, with and without worth, and a meal with a negative value.
  Value t = items();
  t["jar"] = J(R"({"inventory_unit": "jar", "food_value_per_unit": 0.3})");
  t["empty_jar"] = J(R"({"inventory_unit": "jar", "food_value_per_unit": 0})");
  t["soup"] = J(R"({"inventory_unit": "meal", "food_value_per_meal": -2})");
  t["odd"] = 7;  // a table entry that is no record
  const FoodValueTable table(t);
  const char* stores[] = {
      R"({})",
      R"([1, 2])",
      R"({"radish": 3, "porridge": 2, "ration_cake": 1, "jar": 7, "bean": 3})",
      R"({"bran": 10, "stone": 4, "husk": 9, "empty_jar": 5, "soup": 2, "odd": 3, "unknown": 9})",
      R"({"radish": -3, "millet_grain": 2.7, "porridge": "2", "bean": 1})",
      R"({"bean": 1, "jar": 1, "radish": 1, "ration_cake": 1, "sweet_potato": 1, "millet_grain": 1})",
  };
  for (const char* text : stores) {
    const Value store = J(text);
    // The comparison is exact, not within a tolerance. Floating-point sums depend on the order of
    // the additions, so the kept table has to add in the same order as the walk over the records.
    EXPECT_EQ(table.total(store), FoodEconomyResolver::total_food_value(store, t)) << text;
  }
  // A jar counts as food through its worth per unit, although its inventory unit is not "unit".
  EXPECT_EQ(table.total(J(R"({"jar": 10, "porridge": 1})")), 0.3 * 10 + 1.5);
}

// The context keeps its table for the item table in use: a context given
// another item table sums with the new one.
TEST(FoodEconomyResolverTest, TheEffectContextsWorthTableFollowsItsItemTable) {
  Value state = J(R"({"inventory": {"radish": 4, "ration_cake": 2}, "economy": {"daily_food_need": 1}})");
  EffectApplyContext ctx(state);
  const Value first = items();
  // The context holds a pointer, so the table must live as long as the context uses it.
  ctx.item_table = &first;
  CommonEffectAppliers::refresh_live_food_days(ctx);
  EXPECT_DOUBLE_EQ(get_float(state["economy"], "food_days"), 7.0);  // 4 * 0.5 + 2 * 2.5
  Value second = items();
  // The cakes drop from 2.5 to 1.0 each, so the store is worth 4 × 0.5 + 2 × 1.0 = 4.0. A worth
  // table left over from the first item table would still answer 7.0.
  second["ration_cake"]["food_value_per_unit"] = 1.0;
  ctx.item_table = &second;
  CommonEffectAppliers::refresh_live_food_days(ctx);
  EXPECT_DOUBLE_EQ(get_float(state["economy"], "food_days"), 4.0);
}

// The load rules kept per catalogue give each entry's load as its record does:
// units a slot over jin a slot, weights, ids the table lacks, counts of 0 and below.
TEST(FoodEconomyResolverTest, AKeptLoadTableCountsAsTheRecordsDo) {
  Value t = items();
  t["heavy_crate"] = J(R"({"storage_units_per_slot": 4, "slot_weight": 3})");
  // Zero jin a slot and a negative weight are odd input: both ways of counting must give the same
  // load for them, with no division by zero.
  t["no_slot"] = J(R"({"storage_jin_per_slot": 0, "slot_weight": -2})");
  t["odd"] = 7;  // a table entry that is no record
  const StorageLoadTable table(t);
  const char* ids[] = {"radish", "bulky", "crate", "heavy_crate", "no_slot", "odd", "unknown"};
  for (const char* id : ids) {
    // Ids without a proper record, here "odd" and "unknown", are weighed as an empty one, so the
    // defaults apply.
    const Value& record = t[id].is_object() ? t[id] : Value::object();
    // The amounts sit on both sides of full slots. For the crate with 10 units a slot, 10 fills
    // one and 11 opens a second, while 50 fills five and 51 opens a sixth.
    for (int64_t amount : {-5, 0, 1, 9, 10, 11, 50, 51, 401}) {
      EXPECT_EQ(table.load(id, amount), FoodEconomyResolver::storage_load(amount, record))
          << id << " " << amount;
    }
  }
  EXPECT_EQ(table.load("heavy_crate", 9), 9);  // three slots of weight three
}

TEST(FoodEconomyResolverTest, StorageLoadAndMealSlots) {
  using F = FoodEconomyResolver;
  // 51 units need two slots, and a slot weight of 2 doubles that to 4.
  EXPECT_EQ(F::storage_load(51, items()["bulky"]), 4);
  EXPECT_EQ(F::storage_load(0, items()["bulky"]), 0);
  // Ten units a slot make two slots for 11. By the 99 jin a slot it would be one.
  EXPECT_EQ(F::storage_load(11, items()["crate"]), 2);  // units per slot wins over jin per slot
  // A ration of zero is raised to 1, so a ration is never free.
  EXPECT_EQ(F::ration_cost_jin(J(R"({"ration_jin": 0})")), 1);
  // The twelve shichen split into three runs of four, and the rows test the first and last of
  // each.
  const std::pair<int, const char*> slots[] = {{0, "morning"}, {3, "morning"}, {4, "noon"},
                                               {7, "noon"},    {8, "evening"}, {11, "evening"}};
  for (const auto& [shichen, slot] : slots) EXPECT_EQ(F::meal_slot(shichen), slot) << shichen;
}

TEST(CombustibleResourceResolverTest, FuelPaidFromFuelThenFirewood) {
  using R = CombustibleResourceResolver;
  const Value state = J(R"({"inventory": {"fuel": 2, "wood_bundle": 5, "charcoal": 3}})");
  // Firewood stands in for fuel, which makes 2 + 5. Charcoal does not, and pays for itself alone.
  EXPECT_EQ(R::available_for_free(state, "fuel"), 7);
  EXPECT_EQ(C(R::consumption_for_free(state, "fuel", 4)), R"({"fuel":2,"wood_bundle":2})");
  // Nine are asked for and seven are there: the answer lists the seven and marks no shortage.
  // Whoever needs the full amount has to compare it with the available count first.
  EXPECT_EQ(C(R::consumption_for_free(state, "fuel", 9)), R"({"fuel":2,"wood_bundle":5})");
  EXPECT_EQ(R::available_for_free(state, "charcoal"), 3);
  EXPECT_EQ(C(R::candidates_for("charcoal")), R"(["charcoal"])");
  EXPECT_EQ(C(R::consumption_for_free(state, "fuel", -1)), "{}");
}

TEST(CombustibleResourceResolverTest, ReservedFirewoodIsNotBurnt) {
  const Value state = J(R"({"inventory": {"fuel": 1, "wood_bundle": 5},
                            "inventory_reservations": {"wood_bundle": 4}})");
  EXPECT_EQ(CombustibleResourceResolver::available_for_free(state, "fuel"), 6);
  // The last argument makes reservations count: of five bundles four are held, so one is left
  // beside the one fuel. Without it the full six are reported, as above.
  EXPECT_EQ(CombustibleResourceResolver::available_for_free(state, "fuel", true), 2);
  EXPECT_EQ(C(CombustibleResourceResolver::consumption_for_free(state, "fuel", 3, true)),
            R"({"fuel":1,"wood_bundle":1})");
}

struct WaterCase {
  const char* name;
  const char* inventory;
  int64_t amount;
  const char* irrigation;  // irrigation_supply(amount)
  const char* drinking;    // drinking_supply(amount)
};

class WaterRules : public ::testing::TestWithParam<WaterCase> {};

// The two uses draw water differently. Fields need one kind that covers the whole amount, muddy
// before clean. Drinking takes clean water first, fills up with muddy, and reports what is still
// short.
TEST_P(WaterRules, IrrigationAndDrinking) {
  const WaterCase& c = GetParam();
  const Value state = Value{{"inventory", J(c.inventory)}};
  EXPECT_EQ(C(WaterEconomyResolver::irrigation_supply(state, c.amount)), C(J(c.irrigation))) << c.name;
  EXPECT_EQ(C(WaterEconomyResolver::drinking_supply(state, c.amount)), C(J(c.drinking))) << c.name;
}

// The "amount" of an irrigation answer is the stock held of the chosen water, not the amount asked
// for: the first row asks for 2 and shows 3. If neither water is enough, the answer names the
// muddy one as unavailable. An irrigation request of 0 is treated as 1, while drinking 0 uses
// nothing.
const WaterCase kWaterCases[] = {
    {"muddy_short_clean_pays", R"({"dirty_water": 1, "clean_water": 3})", 2,
     R"({"available": true, "source": "inventory", "item_id": "clean_water", "name": "干净井水", "amount": 3})",
     R"({"inventory_change": {"clean_water": -2}, "used": 2, "shortage": 0})"},
    {"waters_never_combined", R"({"dirty_water": 1, "clean_water": 1})", 2,
     R"({"available": false, "source": "inventory", "item_id": "dirty_water", "name": "黄土浑水", "amount": 1})",
     R"({"inventory_change": {"clean_water": -1, "dirty_water": -1}, "used": 2, "shortage": 0})"},
    {"muddy_first_for_fields", R"({"dirty_water": 5, "clean_water": 2})", 5,
     R"({"available": true, "source": "inventory", "item_id": "dirty_water", "name": "黄土浑水", "amount": 5})",
     R"({"inventory_change": {"clean_water": -2, "dirty_water": -3}, "used": 5, "shortage": 0})"},
    {"drinking_shortage", R"({"dirty_water": 1, "clean_water": 2})", 5,
     R"({"available": false, "source": "inventory", "item_id": "dirty_water", "name": "黄土浑水", "amount": 1})",
     R"({"inventory_change": {"clean_water": -2, "dirty_water": -1}, "used": 3, "shortage": 2})"},
    {"cost_at_least_one", R"({"dirty_water": 1, "clean_water": -4})", 0,
     R"({"available": true, "source": "inventory", "item_id": "dirty_water", "name": "黄土浑水", "amount": 1})",
     R"({"inventory_change": {}, "used": 0, "shortage": 0})"},
};

INSTANTIATE_TEST_SUITE_P(Rows, WaterRules, ::testing::ValuesIn(kWaterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaterEconomyResolverTest, WellSupplyPoolAndMirror) {
  using W = WaterEconomyResolver;
  // Without a well level the supply is the base of 3. The first level brings 7 and the third 11,
  // so the first step is larger than the later ones. A level below zero reads as 0.
  EXPECT_EQ(W::well_daily_supply(Value::object(), 0), 3);
  EXPECT_EQ(W::well_daily_supply(Value::object(), 1), 7);
  EXPECT_EQ(W::well_daily_supply(Value::object(), 3), 11);
  EXPECT_EQ(W::well_daily_supply(Value::object(), -2), 3);
  // A negative base counts as 0, which leaves two levels at 4 each. Added as it stands, -5 would
  // give 3.
  EXPECT_EQ(W::well_daily_supply(J(R"({"base_daily_supply": -5, "well_daily_supply_per_level": 4})"), 2), 8);
  Value state = J(R"({"inventory": {"dirty_water": 2, "clean_water": -1}, "water": 40})");
  EXPECT_EQ(W::total_water(state), 2);
  // The inventory is the source and the "water" field a mirror of it. The reset overwrites the
  // stale 40 with the 2 that are held, the negative clean water counting as none.
  W::reset_water_pool(state);
  EXPECT_EQ(get_int(state, "water"), 2);
  EXPECT_TRUE(W::can_consume(state, "dirty_water", 2));
  EXPECT_FALSE(W::can_consume(state, "dirty_water", 3));
  EXPECT_EQ(C(W::water_delta("clean_water", -2)), R"({"clean_water":-2})");
}

// Reservations: one shared pool, with gear, raids and orders each holding a share.
class ReservationTest : public ::testing::Test {
 protected:
  // Cloth is held four times: twice as worn gear and twice by order o1. The fulfilled order and
  // the entry that is no record hold nothing. The raid in its "ready" stage holds four of the six
  // bundles, and one piece of scrap iron is worn.
  Value state = J(R"({
    "inventory": {"cloth": 5, "wood_bundle": 6, "scrap_iron": 2},
    "squad": {"equipment": {"vuz": {"body": "cloth", "hands": "cloth"}, "doz": {"body": "scrap_iron"}}},
    "trade": {"accepted_orders": [
      {"id": "o1", "items": {"cloth": 2}},
      {"id": "o2", "status": "fulfilled", "items": {"cloth": 9}},
      "junk"
    ]},
    "manor": {"night_raid": {"stage": "ready", "settled": false, "committed_items": {"wood_bundle": 4}}}
  })");
};

TEST_F(ReservationTest, EquipmentAndOrdersLowerWhatIsAvailable) {
  using R = InventoryReservationResolver;
  EXPECT_EQ(R::reserved_count(state, "cloth"), 4);
  EXPECT_EQ(R::available_count(state, "cloth"), 1);
  // Leaving out o1 frees its two pieces, 5 - 2 = 3, and the gear still counts. The next check
  // frees the gear and keeps the order, with the same sum.
  EXPECT_EQ(R::available_count(state, "cloth", J(R"({"ignore_trade_order_id": "o1"})")), 3);
  EXPECT_EQ(R::available_count(state, "cloth", J(R"({"ignore_squad_equipment": true})")), 3);
  EXPECT_EQ(R::available_count(state, "cloth", J(R"({"harvest_purpose": "household"})")), 5);
}

TEST_F(ReservationTest, RaidHoldsItsCommitmentsOnlyWhileActive) {
  using R = InventoryReservationResolver;
  EXPECT_EQ(R::available_count(state, "wood_bundle"), 2);
  EXPECT_EQ(R::available_count(state, "wood_bundle", J(R"({"ignore_raid_committed": true})")), 6);
  // Either sign ends the hold: a stage that is no longer active, or the settled flag while the
  // stage still reads as active.
  state["manor"]["night_raid"]["stage"] = "settled";
  EXPECT_EQ(R::available_count(state, "wood_bundle"), 6);
  state["manor"]["night_raid"]["stage"] = "wave_choice";
  state["manor"]["night_raid"]["settled"] = true;
  EXPECT_EQ(R::available_count(state, "wood_bundle"), 6);
}

TEST_F(ReservationTest, OverReservedNeverNegativeAndMissingReportsWhole) {
  using R = InventoryReservationResolver;
  // Five reserved and one worn exceed the two pieces in store, so the available count stops at 0
  // and does not reach -4.
  state["inventory_reservations"] = J(R"({"scrap_iron": 5})");
  EXPECT_EQ(R::available_count(state, "scrap_iron"), 0);
  EXPECT_EQ(C(R::missing_items(state, J(R"({"scrap_iron": 2, "cloth": 1})"))), R"({"scrap_iron":2})");
  EXPECT_TRUE(R::can_pay(state, J(R"({"cloth": 1})")));
  EXPECT_FALSE(R::can_pay(state, J(R"({"cloth": 2})")));
  // The option drops the five reserved pieces but not the one that is worn, hence 2 - 1.
  EXPECT_EQ(R::available_count(state, "scrap_iron", J(R"({"ignore_future_reservations": true})")), 1);
}

// Allocation looks at the stock as it lies and finds five cloth, enough for four. The reservation
// rules see one free piece and refuse, so the two checks cannot replace each other.
TEST_F(ReservationTest, AllocationIgnoresReservations) {
  const Value cost = J(R"({"cloth": 4})");
  EXPECT_TRUE(InventoryAllocationResolver::can_pay(state, cost, "free"));
  EXPECT_FALSE(InventoryReservationResolver::can_pay(state, cost));
  EXPECT_EQ(C(InventoryAllocationResolver::allocations_for(state, "cloth")), R"({"free":5})");
  // A loss is capped at the stock: ten are asked for and two go. A loss of 0 leaves the stock and
  // names no purpose.
  EXPECT_EQ(C(InventoryAllocationResolver::apply_proportional_loss(state, "scrap_iron", 10)),
            R"({"inventory_after":0,"lost_by_purpose":{"free":2},"inventory_allocations":{}})");
  EXPECT_EQ(C(InventoryAllocationResolver::apply_proportional_loss(state, "scrap_iron", 0)),
            R"({"inventory_after":2,"lost_by_purpose":{},"inventory_allocations":{}})");
  EXPECT_TRUE(InventoryAllocationResolver::consume_from_purpose(state, "cloth", 1, "free").empty());
}

// The packaged catalogs: valid, with the fields these rules read.
TEST(ItemCatalogContentTest, PackagedCatalogsHoldFoodWaterAndFuel) {
  // The path is built directly, so this test does not depend on the resource root that others set.
  const std::string dir = std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/";
  Value merged = Value::object();
  for (const char* file : {"item_catalog_chapter1.json", "food_chain_items_chapter1.json"}) {
    const auto text = files::read_text(dir + file);
    ASSERT_TRUE(text.has_value()) << file;
    const auto parsed = parse_json(*text);
    ASSERT_TRUE(parsed && parsed->is_object()) << file;
    // Items from both files go into one list before the table is built, so an alias in one file
    // may point to an item in the other.
    for (const Value& item : array_ref(*parsed, "items")) merged["items"].push_back(item);
    for (const auto& [alias, id] : dict_ref(*parsed, "legacy_aliases").items())
      merged["legacy_aliases"][alias] = id;
  }
  const Value table = FoodEconomyResolver::build_item_table(merged);
  for (const char* id : {"clean_water", "dirty_water", "sweet_potato", "wood_bundle", "manure",
                         "millet_grain", "fuel", "radish", "dried_sweet_potato"}) {
    ASSERT_TRUE(has(table, id)) << id;
    EXPECT_FALSE(get_string(table[id], "name").empty()) << id;
  }
  // Whatever the default eating order names must be food with a worth above zero, since an item
  // worth nothing cannot cover any need.
  for (const Value& order_id : FoodEconomyResolver::default_grain_consumption_order()) {
    const Value& item = table[order_id.get<std::string>()];
    EXPECT_TRUE(FoodEconomyResolver::is_food(item)) << order_id;
    EXPECT_GT(FoodEconomyResolver::food_value(1, item), 0.0) << order_id;
  }
  // The resolver keeps its own copy of the two water names, so a renaming in the catalog has to be
  // made there as well.
  EXPECT_EQ(get_string(table["clean_water"], "name"), WaterEconomyResolver::CLEAN_WATER_NAME);
  EXPECT_EQ(get_string(table["dirty_water"], "name"), WaterEconomyResolver::DIRTY_WATER_NAME);
  // An alias must lead to a real item and may not be an item id itself, or one word could mean two
  // things.
  for (const auto& [alias, id] : merged["legacy_aliases"].items()) {
    EXPECT_TRUE(has(table, id.get<std::string>())) << alias << " names a missing item";
    EXPECT_FALSE(has(table, alias)) << alias << " is also an item id";
  }
}

// A contract's grain, whatever an older record or command calls it: the market
// and the pages reading its contracts must pick the same one.
TEST(GrainContractResolverTest, EveryNameOfAGrainReadsAsIts) {
  struct Row {
    Value given;
    const char* grain;
  };
  // "millet" is the fallback: other words, a missing value, a number and a list all end there. The
  // list shows that a known name inside it is not unpacked.
  const Row rows[] = {
      {"military_ration", "military_ration"},
      {"military", "military_ration"},
      {"army_ration", "military_ration"},
      {"sweet_potato", "sweet_potato"},
      {"potato", "sweet_potato"},
      {"millet", "millet"},
      {"wheat", "millet"},
      {"", "millet"},
      {Value(), "millet"},
      {Value(3), "millet"},
      {Value::array({"potato"}), "millet"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(GrainContractResolver::commodity_of(row.given), row.grain) << canonical_json(row.given);
}

}  // namespace
}  // namespace tv

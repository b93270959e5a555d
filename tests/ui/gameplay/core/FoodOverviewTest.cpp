// The food overview against worked figures: totals, days, rows and notes.

#include "ui/gameplay/core/FoodOverview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// Item table id -> record, as the hub keeps it.
Value items() {
  // Each call builds a new table, so a test can change its copy, as the conversion notes test does
  // with radish, without touching the others.
  return Value{
      {"sweet_potato", {{"name", "红薯"}, {"inventory_unit", "jin"}, {"ration_value_per_jin", 0.5}}},
      {"radish", {{"name", "萝卜"}, {"inventory_unit", "jin"}, {"ration_value_per_jin", 0.25}}},
      {"millet_grain", {{"name", "小米"}, {"inventory_unit", "jin"}, {"ration_value_per_jin", 1.0}}},
      {"bitter_bran", {{"name", "苦麸"}, {"inventory_unit", "jin"}}},  // food, but worth nothing a jin
      {"hot_porridge", {{"name", "热粥"}, {"inventory_unit", "meal"}, {"food_value_per_meal", 1.5}}},
      {"pickle_jar", {{"name", "咸菜坛"}, {"inventory_unit", "jar"}, {"food_value_per_unit", 2.0}}},
      {"wood_bundle", {{"name", "柴捆"}, {"inventory_unit", "bundle"}}},
      {"mystery_mash", {{"inventory_unit", "jin"}, {"ration_value_per_jin", 0.5}}},
  };
}

// Leaving the economy out gives an empty record, which makes the overview fall back to its default
// daily need of 2.7.
Value state_with(double grain, Value inventory, Value economy = Value::object()) {
  return Value{{"grain_sheng", grain}, {"inventory", std::move(inventory)}, {"economy", std::move(economy)}};
}

TEST(FoodOverviewTest, TotalsAndDaysFromWorkedFigures) {
  struct Row {
    const char* name;
    Value state;
    // Counts every food not measured in meals, so a jar adds to it as well as goods weighed in
    // jin.
    int64_t jin;
    int64_t meals;
    double value;
    double need;
    double days;
  };
  // The last row adds up as 1.0 grain, 4 x 0.5 sweet potato, 2 x 1.5 porridge, one jar at 2.0 and
  // the 0.4 remainder: 8.4, or 4.2 days at 2 a day. Its 8 jin are 4 sweet potato, 1 jar and 3
  // bran; bran counts by weight though it has no value, and wood is not food.
  const std::vector<Row> rows = {
      {"nothing to eat, need defaults to the household", state_with(0.0, Value::object()), 0, 0, 0.0, 2.7,
       0.0},
      {"ten sheng against a need of three", state_with(10.0, Value::object(), {{"daily_food_need", 3}}), 0, 0,
       10.0, 3.0, 3.3},
      {"a tiny need divides by a tenth", state_with(10.0, Value::object(), {{"daily_food_need", 0.05}}), 0, 0,
       10.0, 0.05, 100.0},
      {"negative grain and remainder count as nothing",
       state_with(-4.0, Value::object(), {{"food_remainder", -2.0}}), 0, 0, 0.0, 2.7, 0.0},
      {"grain, stock, meals, jars and the remainder",
       state_with(1.0,
                  {{"sweet_potato", 4},
                   {"hot_porridge", 2},
                   {"pickle_jar", 1},
                   {"bitter_bran", 3},
                   {"wood_bundle", 9},
                   {"radish", 0}},
                  {{"food_remainder", 0.4}, {"daily_food_need", 2}}),
       8, 2, 1.0 + 2.0 + 3.0 + 2.0 + 0.4, 2.0, 4.2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Value o = FoodOverview::build(r.state, items());
    EXPECT_EQ(o["total_food_jin"], r.jin);
    EXPECT_EQ(o["total_meals"], r.meals);
    EXPECT_DOUBLE_EQ(o["total_food_value"].get<double>(), r.value);
    // The need is reported as it was given. In the tiny-need row it still reads 0.05, although the
    // days are 10 / 0.1 = 100.
    EXPECT_DOUBLE_EQ(o["daily_need"].get<double>(), r.need);
    // Checked apart from the number, because a whole result such as 0 must still be stored as a
    // real.
    EXPECT_TRUE(o["food_days"].is_number_float());
    EXPECT_DOUBLE_EQ(o["food_days"].get<double>(), r.days);
  }
}

// Ties matter here: three foods are each worth 2.0, so the sort has to be stable for the expected
// order to hold.
TEST(FoodOverviewTest, RowsOnlyForValuedFoodLargestFirst) {
  const Value state = state_with(0.0, {{"radish", 8},
                                       {"bitter_bran", 5},
                                       {"sweet_potato", 4},
                                       {"pickle_jar", 3},
                                       {"hot_porridge", 1},
                                       {"mystery_mash", 4}});
  const Value o = FoodOverview::build(state, items());
  std::vector<std::string> ids;
  for (const Value& row : o["items"]) ids.push_back(row["item_id"].get<std::string>());
  // radish 2.0, sweet potato 2.0 (inventory order kept), mash 2.0, porridge 1.5;
  // bran (no value a jin) and the jar (valued per piece, not per jin) get no row.
  EXPECT_EQ(ids, (std::vector<std::string>{"radish", "sweet_potato", "mystery_mash", "hot_porridge"}));

  const Value& meal = o["items"][3];
  EXPECT_EQ(meal["unit"], "份");
  EXPECT_EQ(meal["amount_jin"], 0);
  EXPECT_DOUBLE_EQ(meal["value_per_unit"].get<double>(), 1.5);
  // A meal has no weight, so its worth appears per unit and the fields in jin stay 0.
  EXPECT_DOUBLE_EQ(meal["value_per_jin"].get<double>(), 0.0);

  const Value& radish = o["items"][0];
  EXPECT_EQ(radish["name"], "萝卜");
  EXPECT_EQ(radish["unit"], "斤");
  EXPECT_EQ(radish["amount_jin"], 8);
  EXPECT_DOUBLE_EQ(radish["value_per_jin"].get<double>(), 0.25);
  // A record without a name never shows its id.
  EXPECT_EQ(o["items"][2]["name"], "口粮");
  // Still counted: 8 + 5 + 4 + 3 + 4 jin-or-piece units, one meal.
  EXPECT_EQ(o["total_food_jin"], 24);
  EXPECT_EQ(o["total_meals"], 1);
}

// The order of the notes comes from the overview's own list of staples, not from the inventory, so
// only the item table is passed in.
TEST(FoodOverviewTest, ConversionNotesKeepTheStapleOrderAndSkipWorthless) {
  Value table = items();
  // Without this change radish would have its own note; a value of 0 has to hide it just as a
  // missing item does.
  table["radish"]["ration_value_per_jin"] = 0;
  const Value notes = FoodOverview::conversion_notes(table);
  ASSERT_EQ(notes.size(), 2u);  // no dried sweet potato in the table, radish worth nothing
  EXPECT_EQ(notes[0]["item_id"], "sweet_potato");
  EXPECT_EQ(notes[0]["name"], "红薯");
  EXPECT_EQ(notes[1]["item_id"], "millet_grain");
  EXPECT_DOUBLE_EQ(notes[1]["value_per_jin"].get<double>(), 1.0);
}

}  // namespace
}  // namespace tv

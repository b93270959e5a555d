// A section change handed over to the hub is stored exactly as one it only
// reads: same keys, same order, same values, whatever shape the change has.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// One row of the table: name labels a failure, and effects is the set that both hubs of a round
// receive, one by const reference and the other as a temporary.
struct Shape {
  const char* name;
  Value effects;
};

// Builds one order whose reward follows from its quantity at twelve wen a unit, so order("o1", 3)
// pays 36. The nested reward and the tags array give a hand-over something below the top level to
// move.
Value order(const char* id, int64_t qty) {
  return Value{{"id", id},
               {"item_id", "sweet_potato"},
               {"quantity", qty},
               {"reward", Value{{"silver_wen", qty * 12}}},
               {"tags", Value::array({"粮", "急单"})}};
}

TEST(GameDataCenterTakeOverTest, AHandedOverSectionChangeIsStoredLikeALentOne) {
  // Used for plots "1" and "2" in the last row, so that set carries two equal but separate values
  // under different keys.
  const Value plot_fields =
      Value{{"water_state", "watered"}, {"growth_stage", 2}, {"crop_id", "sweet_potato"}};
  // The rows cover whole sections, single scalars, append keys beside the arrays they extend, a
  // key the section may not know, and a value of the wrong kind. A new way of storing a change
  // needs a row here, because the loop below compares nothing else.
  const Shape shapes[] = {
      {"trade: the day's orders",
       Value{{"trade_change", Value{{"daily_orders", Value::array({order("o1", 3), order("o2", 5)})},
                                    {"last_refresh_day", 4},
                                    {"last_order_seed", 91}}}}},
      {"trade: an order accepted, a sale written",
       Value{{"trade_change", Value{{"accepted_orders", Value::array({order("o1", 3)})},
                                    {"daily_orders", Value::array({order("o2", 5)})},
                                    {"sold_today", Value{{"sweet_potato", 2}}},
                                    {"order_history", Value::array({order("h0", 1)})},
                                    {"new_key", Value{{"kept", true}}}}}}},
      {"trade: a broken kind repaired", Value{{"trade_change", Value{{"sold_today", "broken"}}}}},
      {"cooking: a session and its queues",
       Value{{"cooking_change",
              Value{{"active_session", Value{{"recipe_id", "sweet_potato_porridge"}, {"step", 1}}},
                    {"session_counter", 3},
                    {"completed_session_ids", Value::array({"s1", "s2"})},
                    {"meal_quality_queues", Value{{"sweet_potato_porridge", Value::array({70, 82})}}},
                    {"recipe_mastery", Value{{"sweet_potato_porridge", 4}}}}}}},
      {"cooking: one scalar", Value{{"cooking_change", Value{{"last_daily_effect_day", 5}}}}},
      {"storage: the ration, the logs and the queue",
       Value{{"storage_change",
              Value{{"ration_day", 3},
                    {"meal_slots", Value{{"morning", true}, {"noon", false}, {"evening", false}}},
                    {"household_food_served_value", 1.5},
                    {"processing_queue", Value::array({Value{{"id", "q1"}, {"minutes_left", 60}}})},
                    {"append_processing_queue", Value{{"id", "q2"}, {"minutes_left", 120}}},
                    {"storage_log", Value::array({"晒了一筐红薯干。", "分了口粮。"})},
                    {"append_storage_log", "又分了一回口粮。"},
                    {"harvest_ledger", Value{{"sweet_potato", Value{{"day", 3}, {"qty", 8}}}}},
                    {"spoilage_remainders", Value{{"sweet_potato", 0.4}}},
                    {"spoilage_first_seen_days", Value{{"sweet_potato", 2}}},
                    {"upgrade_capacity_bonus_delta", 2},
                    {"processing_started_counts", Value{{"dry_sweet_potato", 1}}}}}}},
      {"storage: a capacity only", Value{{"storage_change", Value{{"base_capacity", 12}}}}},
      {"all four in one set, with goods",
       Value{{"inventory_change", Value{{"sweet_potato", 6}}},
             {"trade_change", Value{{"daily_orders", Value::array({order("o3", 2)})}}},
             {"farm_change", Value{{"plot_updates", Value{{"1", plot_fields}, {"2", plot_fields}}},
                                   {"append_growth_record", "藤叶缓过来了。"},
                                   {"planted_crop_counts", Value{{"sweet_potato", 2}}}}},
             {"storage_change", Value{{"storage_log", Value::array({"入仓六斤红薯。"})}}},
             {"cooking_change", Value{{"seen_ingredient_ids", Value::array({"sweet_potato"})}}}}},
  };
  for (const Shape& shape : shapes) {
    // Both hubs are made anew for each shape. They start alike and carry nothing over from an
    // earlier row, so a difference at the end can come only from the way the set was passed.
    auto lent = GameDataCenter::new_chapter1();
    auto handed = GameDataCenter::new_chapter1();
    const std::string before = lent->state().dump();
    ASSERT_TRUE(lent->apply_effects(shape.effects)) << shape.name;
    // The explicit Value(...) makes a temporary, which the hub is free to empty. The shape itself
    // stays whole, as does the text of its name in the failure message.
    ASSERT_TRUE(handed->apply_effects(Value(shape.effects))) << shape.name;
    // Two hubs that both ignored the change would also compare equal, so this line keeps a row
    // from passing without testing anything.
    EXPECT_NE(lent->state().dump(), before) << shape.name;  // the change did land
    // dump() keeps the keys' order: a value moved out and left behind shows.
    EXPECT_EQ(handed->state().dump(), lent->state().dump()) << shape.name;
  }
}

// The goods set outright still move the storage load, worked out once after
// the set, lent or handed over.
TEST(GameDataCenterTakeOverTest, AGoodsSetMovesTheStorageLoad) {
  // The same set is tried lent first and handed over second, with a new hub for each.
  for (const bool handed_over : {false, true}) {
    auto hub = GameDataCenter::new_chapter1();
    // Kept as a plain number, since the state it is read from is about to change.
    const int64_t used = get_int(hub->state()["storage_overload"], "used");
    const Value effects = Value{{"inventory_set", Value{{"wood_bundle", 20}, {"cloth", 2}}}};
    // Both arms apply the same goods; only the first gives the hub a temporary copy it may take
    // apart.
    ASSERT_TRUE(handed_over ? hub->apply_effects(Value(effects)) : hub->apply_effects(effects));
    // Read straight from the state after the set, so the new load must already be stored by then
    // and not wait for a snapshot or another command.
    const Value& load = hub->state()["storage_overload"];
    EXPECT_NE(get_int(load, "used"), used) << handed_over;  // the opening goods weigh otherwise
  }
}

}  // namespace
}  // namespace tv

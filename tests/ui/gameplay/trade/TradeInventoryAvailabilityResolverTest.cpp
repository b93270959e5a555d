// The stock split of the trade desk: protected stock, the pool, and the pool's
// shares handed to accepted orders by deadline.

#include "ui/gameplay/trade/TradeInventoryAvailabilityResolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

Value order(const std::string& id, int64_t need, int64_t deadline, int64_t accepted_day = 1,
            const std::string& item = "simple_spear") {
  return Value{{"id", id},
               {"status", "accepted"},
               {"items", Value{{item, need}}},
               {"deadline_day", deadline},
               {"accepted_day", accepted_day}};
}

// Builds a state with one kind of stock. Each worn spear goes to a member of its own, since the
// count of equipped weapons is what protects stock.
Value state_with(int64_t stock, Value orders, int64_t worn = 0) {
  Value s = Value::object();
  s["inventory"] = Value{{"simple_spear", stock}};
  s["trade"] = Value{{"accepted_orders", std::move(orders)}};
  Value equipment = Value::object();
  for (int64_t i = 0; i < worn; ++i) equipment["m" + std::to_string(i)] = Value{{"weapon", "simple_spear"}};
  s["squad"] = Value{{"equipment", std::move(equipment)}};
  return s;
}

TEST(TradeInventoryAvailabilityResolverTest, SplitsStockByDeadline) {
  struct Row {
    const char* name;
    Value state;
    std::string order_id;
    Value expected;  // a subset of describe's answer
  };
  // In the first row one of ten spears is worn, so nine form the pool. The order due on day 4
  // takes its full 8 and the one due on day 5 gets the last 1 of its 4, though it stands first in
  // the list. Ties fall to the earlier accepted day, then to the smaller id. With an order id
  // given, available means that order's own share; without one it is what the pool has left after
  // all shares.
  const std::vector<Row> rows = {
      {"gear is protected, the earlier deadline is served first",
       state_with(10, Value::array({order("late", 4, 5), order("early", 8, 4)}), 1), "",
       Value{{"raw", 10},
             {"protected", 1},
             {"trade_pool", 9},
             {"order_reserved", 9},
             {"available", 0},
             {"assignments", Value{{"early", 8}, {"late", 1}}}}},
      {"an order's own share", state_with(10, Value::array({order("late", 4, 5), order("early", 8, 4)}), 1),
       "late", Value{{"assigned_to_order", 1}, {"available", 1}}},
      {"same deadline: accepted earlier first",
       state_with(5, Value::array({order("b", 4, 6, 3), order("a", 4, 6, 2)})), "b",
       Value{{"available", 1}, {"assignments", Value{{"a", 4}, {"b", 1}}}}},
      {"same deadline and day: smaller id first",
       state_with(5, Value::array({order("b", 4, 6, 2), order("a", 4, 6, 2)})), "a",
       Value{{"available", 4}, {"assignments", Value{{"a", 4}, {"b", 1}}}}},
      {"an order that needs something else holds nothing",
       state_with(3, Value::array({order("salt", 2, 4, 1, "crude_salt")})), "salt",
       Value{{"available", 0}, {"order_reserved", 0}, {"assignments", Value::object()}}},
      {"free stock without orders", state_with(3, Value::array()), "",
       Value{{"available", 3}, {"trade_pool", 3}}},
      {"empty stock, nobody needs it", state_with(0, Value::array()), "",
       Value{{"raw", 0},
             {"protected", 0},
             {"trade_pool", 0},
             {"available", 0},
             {"assignments", Value::object()}}},
      {"empty stock, two orders get zero shares",
       state_with(0, Value::array({order("x", 2, 3), order("y", 1, 4)})), "",
       Value{{"order_reserved", 0}, {"assignments", Value{{"x", 0}, {"y", 0}}}}},
      {"gear beyond the stock protects the whole stock", state_with(1, Value::array({order("x", 1, 3)}), 2),
       "x", Value{{"protected", 1}, {"trade_pool", 0}, {"available", 0}}},
  };
  for (const Row& row : rows) {
    const Value d = TradeInventoryAvailabilityResolver::describe(row.state, "simple_spear", row.order_id);
    // Comparing just the expected keys lets a row name the figures it is about; the other members
    // of the answer go unchecked.
    for (const auto& [key, value] : row.expected.items()) {
      EXPECT_EQ(d[key], value) << row.name << ": " << key << " in " << d;
    }
  }
}

// An order that is no longer accepted must release its goods, and an entry that is no dictionary
// must not upset the split.
TEST(TradeInventoryAvailabilityResolverTest, ResolvedOrdersAndBrokenEntriesHoldNothing) {
  Value done = order("done", 5, 3);
  done["status"] = "fulfilled";
  // The fulfilled order would take 5 of the 6 spears by its earlier deadline. Skipping it leaves 2
  // for the open order and 4 free.
  Value s = state_with(6, Value::array({done, "junk", order("open", 2, 4)}));
  const Value d = TradeInventoryAvailabilityResolver::describe(s, "simple_spear");
  EXPECT_EQ(d["assignments"], (Value{{"open", 2}}));
  EXPECT_EQ(d["available"], 4);
}

}  // namespace
}  // namespace tv

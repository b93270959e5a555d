// Contracts, builds and orders across one thirty-day window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/calendar/MonthTimeline.h"

namespace tv {
namespace {

// Builds small state values by hand, passes them to the MonthTimeline functions and checks the
// change dictionaries that come back. The clock day set by on_day opens the window, which closes
// thirty days later, so day 31 runs to day 61. The per-domain functions append their text lines to
// a summary array owned by the caller, while _month_timeline gathers contracts, builds and orders
// into one result. A domain in which nothing happens yields an empty change, not a copy of its old
// state.
Value on_day(int64_t day) { return Value{{"calendar_clock", Value{{"absolute_day", day}, {"shichen", 0}}}}; }

TEST(MonthTimelineTest, ShortContractsRunDownOrEnd) {
  struct Row {
    const char* name;
    Value contract;
    int64_t active_days;
    bool expires;
    int64_t remaining_after;  // -1: the contract is not shortened
  };
  // Thirty days left counts as expiring, because nothing remains after the window; 45 leaves 45 -
  // 30 = 15. An absent count differs from a count of zero: the hand serves all 30 days and stays.
  // A long contract ignores remaining_days, so its 5 neither shortens the service nor ends it.
  const std::vector<Row> rows = {
      {"45 days left", Value{{"type", "short"}, {"remaining_days", 45}}, 30, false, 15},
      {"30 days left", Value{{"type", "short"}, {"remaining_days", 30}}, 30, true, -1},
      {"12 days left", Value{{"type", "short"}, {"remaining_days", 12}}, 12, true, -1},
      {"no day left", Value{{"type", "short"}, {"remaining_days", 0}}, 0, true, -1},
      {"short without a count", Value{{"type", "short"}}, 30, false, -1},
      {"long contract", Value{{"type", "long"}, {"remaining_days", 5}}, 30, false, -1},
  };
  for (const Row& row : rows) {
    Value state = on_day(31);
    state["roster"] = Value{{"contracts", Value{{"hand", row.contract}}}, {"assignments", Value::object()}};
    const Value records = MonthTimeline::_monthly_contract_records(state);
    ASSERT_EQ(records.size(), 1u) << row.name;
    EXPECT_EQ(get_int(records[0], "active_days"), row.active_days) << row.name;
    EXPECT_EQ(get_bool(records[0], "expires"), row.expires) << row.name;

    // Both arrays are filled by the call below, so they must start empty for every row or the size
    // checks would count earlier rows too.
    Value summary = Value::array();
    Value departures = Value::array();
    const Value change = MonthTimeline::_monthly_roster_contract_change(state, summary, departures);
    EXPECT_EQ(departures.size(), row.expires ? 1u : 0u) << row.name;
    EXPECT_EQ(summary.size(), row.expires ? 1u : 0u) << row.name;
    // Expiring rows land here as well: the departure is reported through the departures array, and
    // the roster change itself stays empty.
    if (row.remaining_after < 0) {
      EXPECT_TRUE(change.empty()) << row.name;
    } else {
      EXPECT_EQ(get_int(dict_ref(dict_ref(change, "contracts"), "hand"), "remaining_days"),
                row.remaining_after)
          << row.name;
      EXPECT_TRUE(has(change, "assignments")) << row.name << ": the change is the whole roster";
    }
  }
}

TEST(MonthTimelineTest, AnExpiringHandLeavesWithItsName) {
  Value state = on_day(31);
  state["roster"] = Value{
      {"contracts", Value{{"hand", Value{{"type", "short"}, {"remaining_days", 3}, {"name", "石头"}}}}}};
  const Value timeline = MonthTimeline::_month_timeline(state);
  EXPECT_EQ(get_int(timeline, "start_day"), 31);
  EXPECT_EQ(get_int(timeline, "end_day"), 61);
  // The whole array is compared, so an extra key or a second departure would fail here too.
  EXPECT_EQ(array_ref(timeline, "member_departure"),
            Value::array({Value{{"member_id", "hand"}, {"reason", "contract_expired"}, {"name", "石头"}}}));
  EXPECT_EQ(array_ref(timeline, "summary"), Value::array({"人事：石头短工约满离庄"}));
}

TEST(MonthTimelineTest, UpgradesProgressOrWaitForAcceptance) {
  struct Row {
    const char* name;
    int64_t started;
    int64_t required;
    double progress;
    bool ready;
    const char* state;
  };
  // Settled from day 31: the window ends on day 61.
  const std::vector<Row> rows = {
      {"done within the month", 20, 15, 1.0, true, "待验收"},
      {"a third done", 55, 20, 0.3, false, "进行中"},
      {"long build", 31, 100, 0.3, false, "进行中"},
      {"one day short is capped", 31, 31, 0.95, false, "进行中"},
  };
  // Progress is the days elapsed by day 61 over the days required: (61 - 55) / 20 = 0.3, and 41 /
  // 15 is cut to 1.0. An unfinished build stops at 0.95, so 30 / 31, about 0.97, cannot pass for
  // complete.
  for (const Row& row : rows) {
    Value state = on_day(31);
    state["manor"] = Value{{"rank", "破屋小院"},
                           {"queue", Value::array({Value{{"id", "upgrade_wall"},
                                                         {"building_id", "wall"},
                                                         {"started_day", row.started},
                                                         {"days_required", row.required}},
                                                   Value{{"id", "idle_1"}}})}};
    Value summary = Value::array();
    const Value change = MonthTimeline::_monthly_manor_change(state, 31, 61, summary);
    const Value& item = array_ref(change, "queue")[0];
    EXPECT_NEAR(get_float(item, "progress"), row.progress, 1e-9) << row.name;
    EXPECT_EQ(get_bool(item, "ready"), row.ready) << row.name;
    EXPECT_EQ(get_string(item, "state"), row.state) << row.name;
    // A queue entry without a start day or a required length must pass through untouched, with no
    // progress, ready or state added.
    EXPECT_EQ(array_ref(change, "queue")[1], (Value{{"id", "idle_1"}})) << row.name;
    EXPECT_EQ(get_string(change, "rank"), "破屋小院") << row.name;
    // The finished line names the building, never its id.
    EXPECT_EQ(summary, row.ready ? Value::array({"营建：围墙月内完工，待亲自验收"}) : Value::array())
        << row.name;
  }
}

TEST(MonthTimelineTest, OrdersFallingDueAreDeliveredInTurnOrMissed) {
  Value state = on_day(31);
  // Six in store cover the five for o1, due first, and leave one, too few for the four o2 asks on
  // day 61. The closing day belongs to the window, so o2 is missed and not carried over.
  state["inventory"] = Value{{"sweet_potato", 6}};
  state["trade"] =
      Value{{"accepted_orders",
             Value::array({Value{{"id", "o1"},
                                 {"buyer", "药铺"},
                                 {"items", Value{{"sweet_potato", 5}}},
                                 {"deadline_day", 40},
                                 {"reward_silver", 80}},
                           Value{{"id", "o2"}, {"items", Value{{"sweet_potato", 4}}}, {"deadline_day", 61}},
                           Value{{"id", "o3"}, {"items", Value{{"sweet_potato", 1}}}, {"deadline_day", 62}},
                           Value{{"id", "o4"}, {"items", Value{{"sweet_potato", 1}}}}})},
            {"order_history", Value::array()},
            {"resolved_order_ids", Value::array({"o1"})},
            {"sold_today", Value::object()}};
  const Value change = MonthTimeline::_monthly_order_expiry_change(state, 31, 61, Value::object());
  // Only delivered goods leave the store; the missed order takes nothing, not even the one potato
  // left.
  EXPECT_EQ(get_dict(change, "inventory_change"), (Value{{"sweet_potato", -5}}));
  EXPECT_EQ(get_int(change, "silver_wen"), 80);
  EXPECT_EQ(get_int(change, "attitude_penalty"), 2);
  EXPECT_EQ(array_ref(change, "summary"), Value::array({"商贸：1份订单月内交付", "商贸：1份订单月内误期"}));

  const Value& trade = dict_ref(change, "trade_change");
  ASSERT_EQ(array_ref(trade, "accepted_orders").size(), 2u);  // o3 (due the day after) and o4 (never due)
  EXPECT_EQ(array_ref(trade, "accepted_orders")[0]["id"], "o3");
  // o1 was listed as resolved beforehand, which neither stops its delivery nor puts it in the list
  // twice.
  EXPECT_EQ(array_ref(trade, "resolved_order_ids"), Value::array({"o1", "o2"}));
  // An unrelated key survives, so trade_change holds the whole trade dictionary and not just the
  // edited fields.
  EXPECT_TRUE(has(trade, "sold_today"));
  const Value& history = array_ref(trade, "order_history");
  ASSERT_EQ(history.size(), 2u);
  // The id joins the order id, the outcome and the deadline day, as o1_fulfilled_m40 below shows.
  EXPECT_EQ(history[0]["id"], "o2_expired_m61");  // newest first
  // o2 names no buyer, so the title falls back to a generic word for one.
  EXPECT_EQ(history[0]["title"], "订单误期 · 买主");
  EXPECT_EQ(history[0]["silver_wen"], 0);
  EXPECT_EQ(history[1]["id"], "o1_fulfilled_m40");
  EXPECT_EQ(history[1]["body"], "药铺的求购物月内点齐交付，银钱写回庄账。");
  EXPECT_EQ(history[1]["silver_wen"], 80);
}

TEST(MonthTimelineTest, NothingDueChangesNothing) {
  Value state = on_day(31);
  // Day 90 lies beyond day 61, so the order stays open and the result is empty.
  state["trade"] = Value{{"accepted_orders", Value::array({Value{{"id", "late"}, {"deadline_day", 90}}})}};
  EXPECT_TRUE(MonthTimeline::_monthly_order_expiry_change(state, 31, 61, Value::object()).empty());
  const Value timeline = MonthTimeline::_month_timeline(state);
  EXPECT_TRUE(dict_ref(timeline, "roster_change").empty());
  EXPECT_TRUE(dict_ref(timeline, "manor_change").empty());
  EXPECT_TRUE(array_ref(timeline, "summary").empty());
}

TEST(MonthTimelineTest, OrderHistoryKeepsTheTwelveNewest) {
  Value state = on_day(31);
  Value history = Value::array();
  // The list is newest first, so old_0 is the latest and old_11 the oldest. The new entry goes in
  // at the front and pushes old_11 out, which leaves old_10 last.
  for (int i = 0; i < 12; ++i) history.push_back(Value{{"id", "old_" + std::to_string(i)}});
  state["trade"] = Value{{"accepted_orders", Value::array({Value{{"id", "due"}, {"deadline_day", 35}}})},
                         {"order_history", history}};
  const Value change = MonthTimeline::_monthly_order_expiry_change(state, 31, 61, Value::object());
  const Value& kept = array_ref(dict_ref(change, "trade_change"), "order_history");
  ASSERT_EQ(kept.size(), 12u);
  EXPECT_EQ(kept[0]["id"], "due_fulfilled_m35");  // an order asking nothing is delivered
  EXPECT_EQ(kept[11]["id"], "old_10");
}

}  // namespace
}  // namespace tv

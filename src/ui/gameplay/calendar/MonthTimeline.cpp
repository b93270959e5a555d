/*
 * Works out what a thirty-day window does to hired contracts, the upgrade queue and accepted
 * orders, returning changes and display lines without writing to the state. Contracts are first
 * flattened into records; departures, lines and the shortened roster come from those records, and
 * the manor queue then adds its lines to the same summary. Orders are settled in a separate call
 * because they depend on the inventory change the caller has gathered so far. A flag on the main
 * calls drops the copied sections while leaving figures and lines the same.
 */
#include "ui/gameplay/calendar/MonthTimeline.h"

#include <algorithm>
#include <string>

#include "engine/core/Text.h"
#include "ui/gameplay/calendar/MonthlyDomainPlans.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

// --- Player-facing texts ---------------------------------------------------------
constexpr const char* UNNAMED_MEMBER = "未命名庄民";
constexpr const char* LINE_CONTRACT_ENDS = "人事：%s短工约满离庄";
constexpr const char* LINE_BUILD_DONE = "营建：%s月内完工，待亲自验收";
constexpr const char* LINE_ORDERS_DELIVERED = "商贸：%d份订单月内交付";
constexpr const char* LINE_ORDERS_MISSED = "商贸：%d份订单月内误期";
constexpr const char* BUILD_STATE_DONE = "待验收";
constexpr const char* BUILD_TIME_DONE = "木石已稳";
constexpr const char* BUILD_STATE_RUNNING = "进行中";
constexpr const char* BUILD_TIME_RUNNING = "还要等木石沉稳";
constexpr const char* DEFAULT_BUYER = "买主";
constexpr const char* DEFAULT_BUILDING = "营造";
constexpr const char* ORDER_TITLE_FULFILLED = "订单交付 · %s";
constexpr const char* ORDER_TITLE_EXPIRED = "订单误期 · %s";
constexpr const char* ORDER_BODY_FULFILLED = "%s的求购物月内点齐交付，银钱写回庄账。";
constexpr const char* ORDER_BODY_EXPIRED = "%s的求购物月内过期，沈家账页记下一笔失约。";

// Keeps an unfinished upgrade from looking complete: 39 of 40 days gives 0.975, which is stored as
// 0.95. The value 1.0 is written only together with `ready`.
constexpr double BUILD_PROGRESS_CAP = 0.95;

// Compares entries by their text form and scans the whole list, so an id already present is left
// where it stands and the list's order does not change.
void push_unique_text(Value& list, const std::string& id) {
  for (const Value& entry : list) {
    if (kit::text_of(entry) == id) return;
  }
  list.push_back(id);
}

}  // namespace

// --- Timeline ----------------------------------------------------------------------------

Value MonthTimeline::_month_timeline(const Value& state) { return _month_timeline(state, true); }

// The order of calls matters: the roster step fills `summary` before the manor step appends to it,
// and `records` may be moved into the result only after the roster step has read it.
Value MonthTimeline::_month_timeline(const Value& state, bool with_changes) {
  const int64_t start = TimeProgressionSystem::absolute_day_from_state(state);
  const int64_t end = start + PERIOD_DAYS;
  Value summary = Value::array();
  Value departures = Value::array();
  // One list of records serves the roster change and the timeline (both read the same contracts).
  Value records = _monthly_contract_records(state);
  Value roster_change = _roster_change_from(state, records, summary, departures, with_changes);
  Value manor_change = _manor_change(state, start, end, summary, with_changes);
  Value timeline = Value::object();
  reserve_members(timeline, 7);
  timeline["start_day"] = start;
  timeline["end_day"] = end;
  timeline["contract_records"] = std::move(records);
  timeline["member_departure"] = std::move(departures);
  timeline["roster_change"] = std::move(roster_change);
  timeline["manor_change"] = std::move(manor_change);
  timeline["summary"] = std::move(summary);
  return timeline;
}

// --- Contracts ----------------------------------------------------------------------------

Value MonthTimeline::_monthly_contract_records(const Value& state) {
  Value records = Value::array();
  const Value& contracts = dict_ref(dict_ref(state, "roster"), "contracts");
  if (!contracts.is_object()) return records;
  for (const auto& [member_id, contract] : contracts.items()) {
    if (!contract.is_object()) continue;
    const std::string type = get_string(contract, "type", "long");
    const Value* remaining = find(contract, "remaining_days");
    // Only a short contract with a numeric day count runs down. Others carry -1 as remaining days,
    // count as active for the full 30 days and never expire here.
    const bool counted = type == "short" && remaining != nullptr && is_number(*remaining);
    const int64_t left = counted ? as_int(*remaining) : -1;
    Value record = Value::object();
    record["member_id"] = member_id;
    record["name"] = PlayerFacingNames::display_name(member_id, get_string(contract, "name"), UNNAMED_MEMBER);
    record["type"] = type;
    // Active days are what wages and rations are later multiplied by. With 12 days left the record
    // has 12 active days and expires; with 45 it has 30 and stays; with exactly 30 it has 30 and
    // still expires. A negative count gives 0 active days and expires.
    record["active_days"] = counted ? std::clamp<int64_t>(left, 0, PERIOD_DAYS) : PERIOD_DAYS;
    record["remaining_days"] = left;
    record["expires"] = counted && left <= PERIOD_DAYS;
    record["daily_wage"] = get_int(contract, "daily_wage", 0);
    record["daily_ration"] = get_int(contract, "daily_ration", 0);
    records.push_back(std::move(record));
  }
  return records;
}

Value MonthTimeline::_monthly_roster_contract_change(const Value& state, Value& summary, Value& departures) {
  return _roster_change_from(state, _monthly_contract_records(state), summary, departures, true);
}

// Appends a departure and a line for each expiring short contract, and shortens the longer ones by
// 30 days in a copy, so 45 becomes 15. When nothing was shortened the answer is {}, even if
// members are leaving, because departures travel in their own list. `records` must come from this
// same state, since its ids index the copied contracts.
Value MonthTimeline::_roster_change_from(const Value& state, const Value& records, Value& summary,
                                         Value& departures, bool with_change) {
  Value contracts;
  if (with_change) contracts = get_dict(dict_ref(state, "roster"), "contracts");
  bool shortened = false;
  for (const Value& record : records) {
    const std::string member_id = get_string(record, "member_id");
    if (get_string(record, "type") != "short" || member_id.empty()) continue;
    const std::string name = get_string(record, "name", UNNAMED_MEMBER);
    if (get_bool(record, "expires")) {
      departures.push_back(Value{{"member_id", member_id}, {"reason", "contract_expired"}, {"name", name}});
      summary.push_back(fmt(LINE_CONTRACT_ENDS, name));
      continue;
    }
    // A short contract without a numeric day count arrives here as -1, fails the test and stays
    // untouched.
    const int64_t left = get_int(record, "remaining_days", -1);
    if (left > PERIOD_DAYS && with_change) {
      contracts[member_id]["remaining_days"] = left - PERIOD_DAYS;
      shortened = true;
    }
  }
  if (!shortened) return Value::object();
  // An expiring contract stays in the copy: the departure removes it when applied.
  Value roster = get_dict(state, "roster");
  roster["contracts"] = std::move(contracts);
  return roster;
}

// --- Build queue -----------------------------------------------------------------------------

Value MonthTimeline::_monthly_manor_change(const Value& state, int64_t start_day, int64_t end_day,
                                           Value& summary) {
  return _manor_change(state, start_day, end_day, summary, true);
}

// An upgrade is done when its start plus its required days is not after `end_day`. Started on day
// 100 with 40 days required, it is done for an end day of 140. A missing start counts from
// `start_day`, and the required days are at least 1, which also keeps the progress division
// defined.
Value MonthTimeline::_manor_change(const Value& state, int64_t start_day, int64_t end_day, Value& summary,
                                   bool with_change) {
  const Value& manor = dict_ref(state, "manor");
  if (!with_change) {
    // Only the lines: an upgrade done by the end day is named, nothing is copied.
    for (const Value& item : array_ref(manor, "queue")) {
      // This filter and the due test below must stay the same as in the copying branch, or a
      // forecast would name other finished buildings than the settlement does.
      if (!item.is_object() || !starts_with(get_string(item, "id"), "upgrade_")) continue;
      const int64_t started = get_int(item, "started_day", start_day);
      const int64_t required = std::max<int64_t>(1, get_int(item, "days_required", 1));
      if (started + required <= end_day) {
        summary.push_back(fmt(
            LINE_BUILD_DONE,
            PlayerFacingNames::safe_label(kit::text_of(value_ref(item, "building_id")), DEFAULT_BUILDING)));
      }
    }
    return Value::object();
  }
  Value queue = get_array(manor, "queue");
  if (queue.empty()) return Value::object();
  bool touched = false;
  for (Value& item : queue) {
    if (!item.is_object() || !starts_with(get_string(item, "id"), "upgrade_")) continue;
    const int64_t started = get_int(item, "started_day", start_day);
    const int64_t required = std::max<int64_t>(1, get_int(item, "days_required", 1));
    // Set for unfinished upgrades too, since their progress is rewritten as well. Only a queue
    // without upgrade entries leaves the manor unchanged.
    touched = true;
    if (started + required <= end_day) {
      item["progress"] = 1.0;
      item["ready"] = true;
      item["state"] = BUILD_STATE_DONE;
      item["time"] = BUILD_TIME_DONE;
      // Building ids are keys: the line shows the building's name.
      summary.push_back(
          fmt(LINE_BUILD_DONE,
              PlayerFacingNames::safe_label(kit::text_of(get_value(item, "building_id")), DEFAULT_BUILDING)));
    } else {
      // Progress is measured at the end of the window, not today: started on day 120 with 40 days
      // required, an end day of 140 gives 20 / 40 = 0.5. A start after the end day gives 0.
      const double ratio =
          static_cast<double>(std::max<int64_t>(0, end_day - started)) / static_cast<double>(required);
      item["progress"] = std::clamp(ratio, 0.0, BUILD_PROGRESS_CAP);
      item["ready"] = false;
      item["state"] = BUILD_STATE_RUNNING;
      item["time"] = BUILD_TIME_RUNNING;
    }
  }
  if (!touched) return Value::object();
  Value section = get_dict(state, "manor");
  section["queue"] = std::move(queue);
  return section;
}

// --- Orders falling due ---------------------------------------------------------------------------

Value MonthTimeline::_monthly_order_expiry_change(const Value& state, int64_t start_day, int64_t end_day,
                                                  const Value& inventory_change) {
  return _monthly_order_expiry_change(state, start_day, end_day, inventory_change, true);
}

// Settles due orders one after another in stored order, with deliveries kept as negative deltas
// that later orders see. With 5 in stock, a month's change of +3 and two orders for 6, the first
// finds 8 and is fulfilled; the second finds 2 and expires. Reordering the list can therefore
// change which order is missed. The result is {} when nothing fell due.
Value MonthTimeline::_monthly_order_expiry_change(const Value& state, int64_t /*start_day*/, int64_t end_day,
                                                  const Value& inventory_change, bool with_trade_change) {
  const Value& trade = dict_ref(state, "trade");
  const Value& inventory = dict_ref(state, "inventory");
  const bool lists = with_trade_change;
  Value kept = Value::array();
  Value history = lists ? get_array(trade, "order_history") : Value::array();
  Value resolved_ids = lists ? get_array(trade, "resolved_order_ids") : Value::array();
  Value deliveries = Value::object();
  int64_t silver = 0;
  int64_t penalty = 0;
  int64_t delivered = 0;
  int64_t missed = 0;

  auto available = [&](const std::string& item) {
    return std::max<int64_t>(
        0, get_int(inventory, item, 0) + get_int(inventory_change, item, 0) + get_int(deliveries, item, 0));
  };

  for (const Value& order : array_ref(trade, "accepted_orders")) {
    // Orders that are no object, have no numeric deadline or fall due later stay accepted. A
    // deadline already past today is resolved here too.
    const Value* deadline = order.is_object() ? find(order, "deadline_day") : nullptr;
    if (deadline == nullptr || !is_number(*deadline) || as_int(*deadline) > end_day) {
      if (lists) kept.push_back(order);
      continue;
    }
    const Value& items = dict_ref(order, "items");
    // Delivery is all or nothing: the items are checked before anything is deducted, so a missed
    // order takes no goods. An order with an empty item list counts as fulfilled.
    bool enough = true;
    for (const auto& [item, count] : items.items()) {
      if (available(item) < as_int(count)) enough = false;
    }
    Value resolved = order;
    resolved["resolved_day"] = std::min(as_int(*deadline), end_day);
    const std::string id = kit::text_of(get_value(order, "id"));
    if (enough) {
      for (const auto& [item, count] : items.items()) {
        MonthlyDomainPlans::_add_inventory_delta(deliveries, item, -as_int(count));
      }
      resolved["status"] = "fulfilled";
      silver += get_int(order, "reward_silver", 0);
      ++delivered;
    } else {
      resolved["status"] = "expired";
      penalty += get_int(order, "penalty_attitude", DEFAULT_ORDER_PENALTY);
      ++missed;
    }
    if (lists) {
      // Inserting at the front keeps the latest resolved order first, and the trim below drops
      // entries from the back. Eleven old entries and three new ones make 14, so the two at the
      // end are dropped.
      history.insert(history.begin(), _monthly_order_history_entry(resolved, get_string(resolved, "status")));
      if (!id.empty()) push_unique_text(resolved_ids, id);
    }
  }
  if (delivered == 0 && missed == 0) return Value::object();
  Value summary = Value::array();
  if (delivered > 0) summary.push_back(fmt(LINE_ORDERS_DELIVERED, delivered));
  if (missed > 0) summary.push_back(fmt(LINE_ORDERS_MISSED, missed));
  Value out = Value::object();
  if (lists) {
    while (static_cast<int64_t>(history.size()) > ORDER_HISTORY_LIMIT) history.erase(history.end() - 1);
    Value trade_change = get_dict(state, "trade");
    trade_change["accepted_orders"] = std::move(kept);
    trade_change["order_history"] = std::move(history);
    trade_change["resolved_order_ids"] = std::move(resolved_ids);
    out["trade_change"] = std::move(trade_change);
  }
  out["inventory_change"] = std::move(deliveries);
  out["silver_wen"] = silver;
  out["attitude_penalty"] = penalty;
  out["summary"] = std::move(summary);
  return out;
}

// Any status other than "fulfilled" is written as expired, with 0 silver. The entry id joins order
// id, outcome and day: order "o7" expired on day 140 becomes "o7_expired_m140".
Value MonthTimeline::_monthly_order_history_entry(const Value& order, const std::string& status) {
  const bool fulfilled = status == "fulfilled";
  std::string id = kit::text_of(get_value(order, "id"));
  if (id.empty()) id = "order";
  // Buyers are shown: a key becomes its name, a Chinese name passes as it is.
  const std::string buyer =
      PlayerFacingNames::safe_label(kit::text_of(get_value(order, "buyer")), DEFAULT_BUYER);
  const int64_t day = get_int(order, "resolved_day", 0);
  Value entry = Value::object();
  entry["id"] = fmt("%s_%s_m%d", id, fulfilled ? "fulfilled" : "expired", day);
  entry["type"] = "order";
  entry["status"] = fulfilled ? "fulfilled" : "expired";
  entry["title"] = fmt(fulfilled ? ORDER_TITLE_FULFILLED : ORDER_TITLE_EXPIRED, buyer);
  entry["body"] = fmt(fulfilled ? ORDER_BODY_FULFILLED : ORDER_BODY_EXPIRED, buyer);
  entry["items"] = get_dict(order, "items");
  entry["silver_wen"] = fulfilled ? get_int(order, "reward_silver", 0) : 0;
  entry["day"] = day;
  return entry;
}

}  // namespace tv

/*
 * Splits an item's stock into a protected part and a trade pool, then hands the pool out to the
 * accepted orders one after another. describe recomputes the whole split from the state at each
 * call, and available reads a single field of it.
 */
#include "ui/gameplay/trade/TradeInventoryAvailabilityResolver.h"

#include <algorithm>
#include <vector>

#include "ui/gameplay/core/InventoryReservationResolver.h"

namespace tv {

namespace {

struct Claim {
  std::string id;
  int64_t deadline = 0;
  int64_t accepted = 0;
  int64_t need = 0;
};

}  // namespace

Value TradeInventoryAvailabilityResolver::describe(const Value& state, const std::string& item_id,
                                                   const std::string& order_id) {
  const int64_t raw = InventoryReservationResolver::raw_count(state, item_id);
  // Gear, raid and explicit reservations: everything but the orders themselves.
  const int64_t protected_amount =
      InventoryReservationResolver::reserved_count(state, item_id, Value{{"ignore_trade_orders", true}});
  // Protected goods can exceed the stock; the pool then is 0, not negative.
  const int64_t pool = std::max<int64_t>(0, raw - protected_amount);

  std::vector<Claim> claims;
  for (const Value& order : array_ref(dict_ref(state, "trade"), "accepted_orders")) {
    if (!order.is_object()) continue;
    // A record without a status counts as accepted.
    if (get_string(order, "status", "accepted") != "accepted") continue;
    const int64_t need = get_int(dict_ref(order, "items"), item_id, 0);
    if (need <= 0) continue;
    claims.push_back(Claim{number_text(get_value(order, "id", "")), get_int(order, "deadline_day", 0),
                           get_int(order, "accepted_day", 0), need});
  }
  // Equal deadlines fall back to the day of acceptance and then to the id, so the split does not
  // depend on the order of the list.
  std::stable_sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) {
    if (a.deadline != b.deadline) return a.deadline < b.deadline;
    if (a.accepted != b.accepted) return a.accepted < b.accepted;
    return a.id < b.id;
  });

  Value assignments = Value::object();
  int64_t left = pool;
  int64_t reserved = 0;
  for (const Claim& c : claims) {
    // With a pool of 10 and needs of 6 and 7, the first claim gets 6 and the second the remaining
    // 4; later claims get 0.
    const int64_t share = std::min(left, c.need);
    // Two records with one id share one entry; the sum keeps the count right.
    assignments[c.id] = get_int(assignments, c.id, 0) + share;
    left -= share;
    reserved += share;
  }
  const int64_t assigned = order_id.empty() ? 0 : get_int(assignments, order_id, 0);

  Value out = Value::object();
  out["raw"] = raw;
  // Capped at the stock, so protected and trade_pool add up to raw.
  out["protected"] = std::min(raw, protected_amount);
  out["trade_pool"] = pool;
  out["order_reserved"] = reserved;
  out["assigned_to_order"] = assigned;
  out["available"] = order_id.empty() ? std::max<int64_t>(0, pool - reserved) : assigned;
  out["assignments"] = std::move(assignments);
  return out;
}

int64_t TradeInventoryAvailabilityResolver::available(const Value& state, const std::string& item_id,
                                                      const std::string& order_id) {
  return get_int(describe(state, item_id, order_id), "available", 0);
}

}  // namespace tv

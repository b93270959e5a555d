#pragma once
// What of an item is promised elsewhere: gear worn by squad members, goods
// committed to a running night raid, goods promised to accepted trade orders and
// explicit reservations. Every cost a module charges checks the unreserved count
// so paying one cost never eats stock another system has claimed. Stateless.
//
// Options (all optional): harvest_purpose (non-empty: plain count, nothing
// reserved), ignore_squad_equipment, ignore_raid_committed, ignore_trade_orders,
// ignore_trade_order_id (leave out the order being fulfilled),
// ignore_future_reservations.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class InventoryReservationResolver {
 public:
  /// Inventory count as a whole number, at least 0.
  static int64_t raw_count(const Value& state, const std::string& item_id);
  /// Sum of the four reservation sources the options do not exclude, at least 0.
  static int64_t reserved_count(const Value& state, const std::string& item_id,
                                const Value& options = no_options());
  /// Count minus reserved, at least 0 (the plain count for a harvest purpose).
  static int64_t available_count(const Value& state, const std::string& item_id,
                                 const Value& options = no_options());
  static bool can_pay(const Value& state, const Value& cost, const Value& options = no_options());
  /// Item id -> shortfall for each cost entry the available count cannot cover.
  static Value missing_items(const Value& state, const Value& cost, const Value& options = no_options());
  /// The empty options, made once (a default `Value::object()` is built per call).
  static const Value& no_options();
  /// True while a night raid holds its committed items.
  static bool night_raid_active(const Value& night_raid);
  /// The top-level sections the counts above read: a read model that shows
  /// what is free to use reads them all (an order accepted holds its goods back).
  static const std::vector<std::string_view>& sections_read();
};

}  // namespace tv

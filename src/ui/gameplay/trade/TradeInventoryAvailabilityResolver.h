#pragma once
// How much of an item the trade desk may sell or deliver.
//
// The raw stock splits into protected stock (squad gear, goods committed to a
// running night raid, explicit reservations), the trade pool (the rest), and
// the pool's shares given to accepted orders by deadline: the order due first
// is served first, so a late order never starves an early one. Other modules
// count every accepted order's full goods as reserved (see
// InventoryReservationResolver); only the trade desk needs the split.
// Stateless.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class TradeInventoryAvailabilityResolver {
 public:
  /// {raw, protected, trade_pool, order_reserved, assigned_to_order, available,
  /// assignments (order id -> amount)}. With an order id, `available` is that
  /// order's share; without, the pool less every order's share.
  static Value describe(const Value& state, const std::string& item_id, const std::string& order_id = "");
  /// `available` of describe.
  static int64_t available(const Value& state, const std::string& item_id, const std::string& order_id = "");
};

}  // namespace tv

#pragma once
// Stock split by purpose. The household has a single purpose, "free": every
// unit in the inventory belongs to it and allocations are never stored, so the
// operations that would move stock between purposes answer empty maps. Storage,
// spoilage and the fuel rules still go through this interface so a second
// purpose can be added in one place. Stateless; reads the state only.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class InventoryAllocationResolver {
 public:
  static constexpr const char* PURPOSE_FREE = "free";

  /// Inventory count of the item as a whole number, at least 0.
  static int64_t count(const Value& state, const std::string& item_id);
  /// {"free": count}.
  static Value allocations_for(const Value& state, const std::string& item_id);
  /// The count, whatever the purpose.
  static int64_t available_for_purpose(const Value& state, const std::string& item_id,
                                       const std::string& purpose);
  /// True when every cost entry (item id -> amount) is covered by the raw count.
  /// Reservations are not considered; see InventoryReservationResolver.
  static bool can_pay(const Value& state, const Value& cost, const std::string& purpose);
  static Value consume_from_purpose(const Value& state, const std::string& item_id, int64_t amount,
                                    const std::string& purpose);
  static Value add_to_purpose(const Value& state, const std::string& item_id, int64_t amount,
                              const std::string& purpose, const Value& base_allocations = Value::object());
  /// {inventory_after, lost_by_purpose, inventory_allocations} for a loss
  /// clamped to 0..count.
  static Value apply_proportional_loss(const Value& state, const std::string& item_id, int64_t loss);
  static Value reconcile_to_inventory(const Value& state, const Value& allocations = Value::object());
  static Value migrate_first_harvest(const Value& state);
};

}  // namespace tv

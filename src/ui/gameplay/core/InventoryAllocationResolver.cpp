/*
 * Answers stock questions from one number, the item's inventory count, which count() floors at 0
 * and the other queries build on. The state is never written: a loss is only computed, so storing
 * the new count is left to the caller. Consuming, adding, reconciling and migrating ignore their
 * arguments.
 */
#include "ui/gameplay/core/InventoryAllocationResolver.h"

#include <algorithm>

namespace tv {

int64_t InventoryAllocationResolver::count(const Value& state, const std::string& item_id) {
  return std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), item_id));
}

Value InventoryAllocationResolver::allocations_for(const Value& state, const std::string& item_id) {
  return Value{{PURPOSE_FREE, count(state, item_id)}};
}

int64_t InventoryAllocationResolver::available_for_purpose(const Value& state, const std::string& item_id,
                                                           const std::string& /*purpose*/) {
  return count(state, item_id);
}

bool InventoryAllocationResolver::can_pay(const Value& state, const Value& cost,
                                          const std::string& /*purpose*/) {
  // A cost that is no object, null included, charges nothing and so can be paid.
  if (!cost.is_object()) return true;
  for (const auto& [id, amount] : cost.items()) {
    // Entries are checked one by one; an amount of 0 or less always passes, since count() is never
    // negative.
    if (count(state, id) < as_int(amount)) return false;
  }
  return true;
}

Value InventoryAllocationResolver::consume_from_purpose(const Value&, const std::string&, int64_t,
                                                        const std::string&) {
  return Value::object();
}

Value InventoryAllocationResolver::add_to_purpose(const Value&, const std::string&, int64_t,
                                                  const std::string&, const Value&) {
  return Value::object();
}

Value InventoryAllocationResolver::apply_proportional_loss(const Value& state, const std::string& item_id,
                                                           int64_t loss) {
  const int64_t held = count(state, item_id);
  // The floor in count() keeps the upper bound at 0 or more, as std::clamp requires. With 5 held,
  // a loss of 8 applies 5 and leaves 0; a loss of -3 applies 0, leaves 5 and lists no purpose.
  const int64_t applied = std::clamp<int64_t>(loss, 0, held);
  Value lost = Value::object();
  if (applied > 0) lost[PURPOSE_FREE] = applied;
  return Value{{"inventory_after", held - applied},
               {"lost_by_purpose", lost},
               {"inventory_allocations", Value::object()}};
}

Value InventoryAllocationResolver::reconcile_to_inventory(const Value&, const Value&) {
  return Value::object();
}

Value InventoryAllocationResolver::migrate_first_harvest(const Value&) { return Value::object(); }

}  // namespace tv

/*
 * Works out which items can pay for a cost and how many units each one gives, without changing the
 * state. Both queries walk the same candidate list and take each count from one helper, so the
 * total and the split follow the same rule when asked with the same reservation flag.
 */
#include "ui/gameplay/core/CombustibleResourceResolver.h"

#include <algorithm>

#include "ui/gameplay/core/InventoryAllocationResolver.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"

namespace tv {

namespace {

int64_t candidate_available(const Value& state, const std::string& id, bool respect_reservations) {
  int64_t available = InventoryAllocationResolver::available_for_purpose(
      state, id, InventoryAllocationResolver::PURPOSE_FREE);
  if (respect_reservations) {
    // The lower of the two counts wins, so neither limit can be passed by way of the other.
    available = std::min(available, InventoryReservationResolver::available_count(state, id));
  }
  return available;
}

}  // namespace

Value CombustibleResourceResolver::fuel_item_ids() { return Value::array({FUEL, WOOD_BUNDLE}); }

Value CombustibleResourceResolver::candidates_for(const std::string& item_id) {
  if (item_id == FUEL) return fuel_item_ids();
  return Value::array({item_id});
}

int64_t CombustibleResourceResolver::available_for_free(const Value& state, const std::string& item_id,
                                                        bool respect_reservations) {
  int64_t total = 0;
  for (const Value& id : candidates_for(item_id)) {
    total += candidate_available(state, id.get<std::string>(), respect_reservations);
  }
  return total;
}

Value CombustibleResourceResolver::consumption_for_free(const Value& state, const std::string& item_id,
                                                        int64_t amount, bool respect_reservations) {
  Value answer = Value::object();
  int64_t remaining = std::max<int64_t>(0, amount);
  for (const Value& candidate : candidates_for(item_id)) {
    if (remaining <= 0) break;
    const std::string id = candidate.get<std::string>();
    // With 3 fuel and 5 wood_bundle, an amount of 6 gives {fuel: 3, wood_bundle: 3}; an amount of
    // 10 gives {fuel: 3, wood_bundle: 5}, and the 2 that are short are not reported.
    const int64_t take = std::min(remaining, candidate_available(state, id, respect_reservations));
    if (take <= 0) continue;
    answer[id] = take;
    remaining -= take;
  }
  return answer;
}

}  // namespace tv

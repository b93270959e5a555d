#pragma once
// Fuel that may be paid with firewood. The pseudo-item `fuel` stands for any
// burnable stock: a fuel cost is paid from `fuel` first, then `wood_bundle`.
// Any other item pays only for itself. Stateless.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class CombustibleResourceResolver {
 public:
  static constexpr const char* FUEL = "fuel";
  static constexpr const char* WOOD_BUNDLE = "wood_bundle";
  /// ["fuel", "wood_bundle"], in paying order.
  static Value fuel_item_ids();

  /// A fresh list of the items that can pay for `item_id`.
  static Value candidates_for(const std::string& item_id);
  /// Units available over the candidates; with reservations respected each
  /// candidate counts only what is unreserved.
  static int64_t available_for_free(const Value& state, const std::string& item_id,
                                    bool respect_reservations = false);
  /// Candidate id -> units to take for `amount` (covers what it can; callers
  /// check `available_for_free` first and turn this into negative changes).
  static Value consumption_for_free(const Value& state, const std::string& item_id, int64_t amount,
                                    bool respect_reservations = false);
};

}  // namespace tv

#pragma once
// The grain a market contract is written in. A contract names one of three
// grains, "millet", "sweet_potato" or "military_ration"; older records and
// commands also say "potato", "military" or "army_ration", and a missing or
// unknown grain is millet. The market and the pages that read its contracts
// name the grain the same way through this one rule.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class GrainContractResolver {
 public:
  /// "millet", "sweet_potato" or "military_ration" for any value.
  static std::string commodity_of(const Value& value);
};

}  // namespace tv

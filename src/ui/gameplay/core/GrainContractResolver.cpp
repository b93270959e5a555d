/*
 * Maps any contract value to one grain id by exact, case-sensitive matches, without shared state.
 */
#include "ui/gameplay/core/GrainContractResolver.h"

namespace tv {

std::string GrainContractResolver::commodity_of(const Value& value) {
  // Checking the kind first keeps `get` from throwing on a number or null, which end as millet.
  const std::string text = value.is_string() ? value.get<std::string>() : "";
  if (text == "military_ration" || text == "military" || text == "army_ration") return "military_ration";
  if (text == "sweet_potato" || text == "potato") return "sweet_potato";
  return "millet";
}

}  // namespace tv

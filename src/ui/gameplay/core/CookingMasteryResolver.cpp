#include "ui/gameplay/core/CookingMasteryResolver.h"

#include <algorithm>
#include <iterator>

namespace tv {
namespace {

// Highest first: the first row a count reaches is its tier.
constexpr CookingMasteryResolver::Tier TIERS[] = {{90, "登峰造极", 5, true},
                                                  {60, "炉火纯青", 4, true},
                                                  {30, "熟能生巧", 3, true},
                                                  {10, "略通门道", 2, false},
                                                  {0, "初入茅庐", 1, false}};

}  // namespace

int64_t CookingMasteryResolver::clamp_count(int64_t mastery_count) {
  return std::clamp<int64_t>(mastery_count, 0, MASTERY_MAX);
}

const CookingMasteryResolver::Tier& CookingMasteryResolver::tier_of(int64_t mastery_count) {
  const int64_t count = clamp_count(mastery_count);
  for (const Tier& row : TIERS) {
    if (count >= row.from) return row;
  }
  return TIERS[std::size(TIERS) - 1];  // unreachable: the last row starts at 0
}

}  // namespace tv

#pragma once
// How practised a household is at one dish: a count of dishes cooked, capped
// at MASTERY_MAX, read as one of five tiers with a name and whether the quick
// cook is open. The kitchen and the cooking page name a tier through this one
// table.

#include <cstdint>

namespace tv {

class CookingMasteryResolver {
 public:
  static constexpr int64_t MASTERY_MAX = 100;

  struct Tier {
    int64_t from;  // the first count of the tier
    const char* label;
    int64_t tier;  // 1 (new) to 5
    bool can_quick_cook;
  };

  /// The tier of a count; a count below 0 reads as 0, above the cap as the cap.
  static const Tier& tier_of(int64_t mastery_count);
  /// The count clamped to [0, MASTERY_MAX].
  static int64_t clamp_count(int64_t mastery_count);
};

}  // namespace tv

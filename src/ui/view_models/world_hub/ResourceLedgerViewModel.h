#pragma once
// ResourceLedgerViewModel: the small account books of the household's water and
// food behind the HUD's figures — what is in store, what comes in and goes out
// each day, and one outlook line with a tone ("good", "bad" or "normal").
//
// Static and pure: reads the home snapshot's water ledger, food overview, food
// need breakdown, hired rations and live economy. Stock counts never read
// below 0; need amounts and the daily balance keep their sign.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class ResourceLedgerViewModel {
 public:
  static constexpr const char* WATER_ICON = "assets/images/world_hub/interact/pack7_hud_icon_water.png";
  static constexpr const char* FOOD_ICON = "assets/images/world_hub/interact/pack7_hud_icon_grain.png";

  /// The water view; {} when the snapshot has no water ledger (nothing to show).
  static Value build_water_ledger_view(const Value& snapshot);
  /// The food view; never empty.
  static Value build_food_ledger_view(const Value& snapshot);

  /// A real to one decimal, half away from zero, whole values without decimals
  /// (3.04 -> "3", 1.25 -> "1.3").
  static std::string one_decimal_text(double value);
  /// "不到一天" below one day, else the one-decimal days with "天".
  static std::string days_text(double days);
};

}  // namespace tv

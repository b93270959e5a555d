#pragma once
// HouseholdPopupViews: the family status popup's view (zu's energy, the
// family's fullness and health, vuz's regard) and the rest popup's forecast of
// what confirming a rest will do: energy, the coming settlement's health, the
// relation change, the water to expect and a warning when food or water runs
// out or the household is ill.
//
// Static and pure: the home snapshot is only read. The forecast is one day's
// settlement also in month mode, where the rest advances a ten-day beat; it
// previews no command.

#include "engine/core/Value.h"

namespace tv {

class HouseholdPopupViews {
 public:
  static constexpr const char* AVATAR_ZU = "assets/images/transparent/00_npc/3d/ShenLin_Half.png";
  static constexpr const char* AVATAR_FAMILY = "assets/images/transparent/00_npc/3d/ShenYaya_Half.png";
  static constexpr const char* AVATAR_VUZ = "assets/images/transparent/00_npc/3d/GuQingYi_Half.png";

  /// {household_health, gut_risk, illness_stage, player, yaya, gu}.
  static Value family_status(const Value& snapshot);
  /// The rest forecast, keys in the popup's order.
  static Value rest_popup(const Value& snapshot);
};

}  // namespace tv

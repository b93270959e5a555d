#pragma once
// HouseholdLedgerViewModel: the household ledger's view from a full snapshot:
// three tabs (land, industry, rights), each with its metrics and rows, plus the
// land purchase and the manager candidates. Pure and static; every call builds
// all three tabs and hands out copies of the commands and route parameters.

#include "engine/core/Value.h"

namespace tv {

class HouseholdLedgerViewModel {
 public:
  static constexpr const char* FIELD_ICON = "23_assetV2/building_farm_plot.png";
  static constexpr const char* LOCK_ICON = "11_tech_ui/tech_lock_badge.png";
  static constexpr const char* KILN_ICON = "23_assetV2/building_kiln_workshop.png";
  static constexpr const char* SCROLL_ICON = "23_assetV2/icon_village_affairs_scroll.png";
  static constexpr const char* WATER_ICON = "23_assetV2/resource_water_bowl.png";

  /// {title, active_tab, tabs, land, industry, rights}; of `params` only `active_tab` is read.
  static Value build_view(const Value& snapshot, const Value& params = Value::object());
  /// The tab id to show: "land", "industry" or "rights" ("land" for anything else).
  static std::string active_tab(const Value& params);
};

}  // namespace tv

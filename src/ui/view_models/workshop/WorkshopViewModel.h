#pragma once
// WorkshopViewModel: the workshop page's view from a full snapshot: the
// header with its seven stock chips, the recipe rows, the shown recipe with
// its times and savings worded, the queue rows by slot state, the craftsmen,
// the four fixed quality chips, the log and the bottom actions.
//
// Invariants:
//  - Pure and static: reads the snapshot (and the wall clock for the
//    temporary slot's minutes), writes nothing back, never dispatches; the
//    commands it holds are for the screen to send.
//  - Every key read has a default; without `workshop_overview` the view is the
//    fixed empty one (no chips, no rows, no actions).

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class WorkshopViewModel {
 public:
  static constexpr const char* RECIPE_ICON_FALLBACK =
      "assets/images/transparent/07_workshop/018_item_icon_slot.png";
  static constexpr const char* LABOR_ICON = "assets/images/transparent/08_squad/030_profession_worker.png";

  /// The whole view of `snapshot`; the temporary slot's minutes are read
  /// against `now_unix` (the wall clock when negative).
  static Value build_view(const Value& snapshot, int64_t now_unix = -1);
  /// A recipe's making time in shichen as the detail shows it: {"text", "tooltip"}, the tooltip
  /// "基础 %s，工匠加成后 %s" when the craftsman shortens it, else "". `view` gives the minutes a
  /// shichen holds (`work_minutes_per_shichen`).
  static Value duration_of(const Value& recipe, const Value& view);
  /// The packaged icon of a material, else the recipe icon fallback.
  static std::string material_icon_path(const std::string& material_id);
};

}  // namespace tv

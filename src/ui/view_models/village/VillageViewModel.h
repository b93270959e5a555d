#pragma once
// VillageViewModel: the village as a whole from one full snapshot — a header
// with four status chips, the active and the tracked side objective, the
// household ledger, seven place cards for the village map, population and
// labour with the recruiting preview, the construction under way with a
// recommendation, and four risks with a summary.
//
// Invariants: pure and static; built from `snapshot`, never the home
// snapshot (which lacks the module read models); every key read has a
// default and list entries that are not dictionaries are skipped. The
// recruiting figures only preview what `chapter1.recruit_worker` charges.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class VillageViewModel {
 public:
  static constexpr int64_t RECRUIT_SILVER_COST = 200;
  static constexpr int64_t RECRUIT_LABOR_GAIN = 4;

  /// {top, active_objective, tracked_side_objective, new_side_count, asset_ledger, buildings,
  ///  labor_allocation, construction, risks, risk_summary, mainline_call}.
  static Value build_village_view(const Value& game_state);

  /// Where the mainline objective calls the player now: {target_route, focus_id, action_id,
  /// command_type} of the active objective's call (else the active main quest's), all "" for none.
  static Value mainline_call(const Value& snapshot);

  /// "未建造" at level 0, else the prefix and "%d级" ("民居 2级").
  static std::string level_text(std::string_view prefix, int64_t level);
  /// "低" below 30, "中" below 70, else "高".
  static std::string risk_level(int64_t pressure);
  /// The village's name for a building id ("未命名建筑" for an unknown one).
  static std::string building_name(const std::string& building_id);
};

}  // namespace tv

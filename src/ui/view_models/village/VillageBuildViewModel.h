#pragma once
// VillageBuildViewModel: the construction page's whole view from one snapshot.
// It takes the manor read model whole and adds the page header, the day's
// objective line, the selected building's construction status and the
// workbench: the costs under the chosen build method with where each material
// comes from, the queue slots, and the one primary action with its mode.
//
// Invariants: pure and static; every key read has a default, a value of the
// wrong kind reads as empty, and every list or dictionary in the view is a
// copy. Without a manor read model the view is the fixed placeholder (no
// workbench mode, no header subtitle). Counts are compared as numbers: a
// cost's `stock_count` when the manor gives one, else its text, where a
// compact "1.2万" counts as 12000.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class VillageBuildViewModel {
 public:
  static constexpr const char* ART_DIR = "assets/images/transparent/32_village_build_v3/";
  /// "%s · 营建" with the household's name ("duz" in the character catalogue).
  static constexpr const char* PAGE_TITLE_FORMAT = "%s · 营建";
  static constexpr const char* PAGE_SUBTITLE = "筑屋修垒，百业渐兴";
  static constexpr const char* IDLE_OBJECTIVE = "今日要务：择定工事，整备木石人手";

  /// The page's title, the household's name filled in.
  static std::string page_title();

  /// Form B also carries `mainline_building`: the building the mainline objective
  /// sends the player here for ("" when it asks nothing of this page).
  static Value build_view(const Value& snapshot);
  /// The building the mainline objective's call names on this page, or "".
  static std::string mainline_building(const Value& snapshot);

  /// A count as a whole number: a number cut toward zero, a numeric text, or a
  /// compact "%.1f万" text counted as that many ten-thousands; anything else 0.
  static int64_t count_of(const Value& v);
  /// The stock of a cost row: its `stock_count` when present, else its `stock` read by count_of.
  static int64_t stock_of(const Value& cost);
  static int64_t need_of(const Value& cost);

  /// The construction status of one queue item on a clock ({is_constructing false, is_ready false} for none).
  static Value construction_status(const Value& item, int64_t today, int64_t shichen);
  /// "buildings/<art>.png" under ART_DIR for a building id.
  static std::string building_art(std::string_view building_id);
  /// The chosen method of a card: the one whose id matches, else the first; null when there is none.
  static Value chosen_method(const Value& card, std::string_view method_id);
};

}  // namespace tv

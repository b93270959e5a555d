#pragma once
// FarmViewModel: the farm field's view from the light farm snapshot — the
// status header and its four chips, every plot of the active holding with the
// display fields the scene and the detail card read, the tool bar (a route
// focus puts its plant card first), the suihua bottle, the labour entry and
// the read model's lists passed through.
//
// Invariants: pure (the same snapshot and focus give the same view); every
// key is read with a default, so a snapshot without the farm overview gives
// an empty field with plot 1 selected. Its month test (the calendar era or a
// day above 30) changes only wording; the module's own month mode decides
// what is allowed.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class FarmViewModel {
 public:
  // Farm-pack art the widgets draw with; each has a drawn stand-in.
  static constexpr const char* ART_DIR = "res://assets/images/transparent/15_farmpack/";
  static constexpr const char* ASH_TOOL_ART =
      "res://assets/images/transparent/15_farmpack/04_tools/ash_scoop.png";
  static constexpr const char* WATER_TOOL_ART =
      "res://assets/images/transparent/15_farmpack/04_tools/bucket.png";
  static constexpr const char* TILL_TOOL_ART = "res://assets/images/transparent/15_farmpack/04_tools/hoe.png";
  static constexpr const char* DETAIL_TOOL_ART =
      "res://assets/images/transparent/15_farmpack/04_tools/magnifier.png";
  static constexpr const char* LOCK_BADGE_ART =
      "res://assets/images/transparent/15_farmpack/05_badges/lock.png";
  static constexpr const char* BOTTLE_ART =
      "res://assets/images/transparent/15_farmpack/05_badges/suihua_bottle.png";
  static constexpr const char* DEFAULT_HOLDING_NAME = "沈家田产";
  static constexpr const char* HARVEST_ART =
      "res://assets/images/transparent/20_farm/sweet_potato_harvest.png";
  static constexpr const char* GENERIC_ICON = "res://assets/images/transparent/20_farm/resource_generic.png";
  static constexpr const char* WATER_ICON = "res://assets/images/transparent/20_farm/resource_water.png";
  static constexpr const char* GROWING_ART =
      "res://assets/images/transparent/20_farm/sweet_potato_growing.png";
  static constexpr const char* PLANT_ICON = "res://assets/images/transparent/20_farm/plant_icon.png";

  /// The farm screen's view; `route_focus_id` is the route's `focus_id`, `focus_action_id` its
  /// `focus_action_id`. Beside the keys above it holds `objective_crop`.
  static Value build_view(const Value& snapshot, const std::string& route_focus_id = "",
                          const std::string& focus_action_id = "");

  /// The crop the story's beat asks of the field ("sweet_potato", "tomato" or ""). Without a beat,
  /// the route's harvest focus asks for the sweet potato.
  static std::string objective_crop(const Value& snapshot, const std::string& route_focus_id = "",
                                    const std::string& focus_action_id = "");
  /// The plot a route focus points at (0 for none): "plot_<n>", the first unwatered sweet potato for
  /// the water focus, the first ready plot for the harvest focus, the crop's bed for "tomato" or
  /// "pepper" (its crop, else an empty normal bed, else an empty breakable one).
  static int64_t focus_plot_id(const Value& snapshot, const std::string& route_focus_id,
                               const std::string& focus_action_id = "");
  /// The selected plot of the farm state, else of the read model, else 0.
  static int64_t selected_plot_id(const Value& snapshot);
  /// The holding the player works now.
  static std::string active_holding_id(const Value& snapshot);

  /// The view's own month test: era "manor_monthly" or a day above 30.
  static bool monthly_view(const Value& snapshot);
  /// The date text of the header followed by " · " and the suffix (alone when the suffix is empty).
  static std::string header_text(const Value& snapshot, const std::string& suffix, int64_t fallback_day);
  /// The weather words of the day and the header's suffix for them.
  static std::string weather_text(const Value& snapshot);
  static std::string weather_suffix(const std::string& weather_text);

  /// The rows of the farm's result card from the command result's `changes`: "水量" from `water` and
  /// "体力" from `energy` of its resources, then every item in the order its inventory changes list them;
  /// a row only for a whole change other than 0, named from the catalogue, with the snapshot's
  /// `item_icons` picture (else the farm's own), the signed value and `positive`.
  static Value change_rows(const Value& snapshot, const Value& result);

  /// One plot record with its display fields.
  static Value plot_view(const Value& plot, int64_t selected_id, bool monthly);
  /// The harvest row's words: the newest line of the field's log that is not the day's weather
  /// note (the log starts with it every day of that weather), else the crop's name, else "暂无收获".
  static std::string harvest_summary(const Value& farm_overview);
  static constexpr const char* HARVEST_NONE = "暂无收获";
};

}  // namespace tv

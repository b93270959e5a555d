#pragma once
// ExploreReadModel: `explore_overview`, everything the wasteland map page and
// the location page show: the nodes with their status, the routes, the party's
// supplies, the station with its candidates, the event chains and the action
// cards the situation offers. Reads the state and the module's configuration;
// changes nothing and returns a new record on every call.

#include "engine/core/Value.h"

namespace tv {

class ExploreSystem;

class ExploreReadModel {
 public:
  static constexpr const char* FOOD_ICON = "assets/images/transparent/06_explore/040_supply_food.png";
  static constexpr const char* WATER_ICON = "assets/images/transparent/06_explore/037_supply_water.png";
  static constexpr const char* WOOD_ICON = "assets/images/transparent/06_explore/036_supply_wood.png";
  static constexpr const char* HERB_ICON = "assets/images/transparent/06_explore/038_supply_herb.png";

  static Value build(const ExploreSystem& map, const Value& state);

  /// One node view: the configured entry with `pos`, `status`, `selected`,
  /// `desc`, `supplies` and `stationed` set.
  static Value node_view(const ExploreSystem& map, const Value& state, const Value& node);
  /// The node views of the map data alone, in map order: `pos`, `desc` and
  /// `supplies` set, and `status`, `selected` and `stationed` held in their
  /// places for `node_view` to fill.
  static Value node_base_views(const ExploreSystem& map);
  /// "locked", "unlocked" or "visited".
  static std::string node_status(const ExploreSystem& map, const Value& state, const std::string& id);
  /// The action cards of the current situation, in order.
  static Value actions(const ExploreSystem& map, const Value& state);
  static Value station_view(const ExploreSystem& map, const Value& state);
  /// The four supply rows: 干粮, 净水, 柴草, 药草.
  static Value supply_rows(const ExploreSystem& map, const Value& state);
};

}  // namespace tv

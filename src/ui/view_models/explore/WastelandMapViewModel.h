#pragma once
// WastelandMapViewModel: the wasteland map page's view from one snapshot: the
// header (date, time left, weather), the four status chips, the map canvas's
// data (nodes with their map icons, routes, sizes), the selected destination
// and the action cards. Pure and static: reads `explore_overview`,
// `squad_overview` and a few top-level keys, writes nothing.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class WastelandMapViewModel {
 public:
  static constexpr const char* ART_DIR = "assets/images/transparent/06_explore/";
  static constexpr int64_t DEFAULT_ENERGY = 34;
  static constexpr const char* DEFAULT_MORALE = "73/100";
  static constexpr const char* NO_FIRST_VISIT_REWARD = "首访以发现地点与路线为主";

  /// The station record plus `assign_hint`: what to do when no candidate can
  /// be sent ("" while one can).
  static Value station_view(const Value& station);
  static Value build_map_view(const Value& snapshot);

  /// "%s · 尚余%d时辰": the date of the clock or calendar read model, and the shichen left.
  static std::string day_text(const Value& snapshot, int64_t fallback_day);
  /// {"text", "icon"} of a weather key: the weather's own words and the map's picture.
  static Value weather(const std::string& key);
  /// {"desc", "color"} of a danger level; the colour is the palette token's name.
  static Value danger(const std::string& level);
  /// Each positive reward as "name ×count", joined by an ideographic space.
  static std::string first_visit_reward_text(const Value& rewards);
  /// The map icon art of a node id, or "" for an id without one.
  static std::string map_icon(const std::string& node_id);
  /// The destination preview art of a node id, or "".
  static std::string preview_image(const std::string& node_id);
};

}  // namespace tv

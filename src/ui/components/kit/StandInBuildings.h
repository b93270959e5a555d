#pragma once
// StandInBuildings: the drawn picture of each building of the manor and of
// the village's places, in three states: an unbuilt plot (stakes, strings and
// the building's outline in ink, its materials heaped beside), the building
// under construction (what stands so far inside bamboo scaffolding) and the
// building as built, grander at each level (a mud hut with a thatched roof,
// then tiles, then a walled yard with red lanterns).
//
// The pictures are the icon family "building" of StandInIcons (keys
// "building/<id>", parameters {state, level}); the family lists every
// building in every state, so the gallery shows them all.
//
// Invariants:
//  - A picture reads only the id, the state and the level; the building stands
//    on a patch of earth in the lower part of its box, kept at one aspect
//    whatever the box's shape, and the box around it stays clear.
//  - An id nobody drew gets the plain plot, never an empty picture.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv::ui {

class StandInPainter;

class StandInBuildings {
 public:
  StandInBuildings() = delete;

  /// What a building's picture shows.
  enum class State { Plot, Scaffold, Built };

  /// The icon family's id.
  static constexpr const char* FAMILY = "building";
  /// The width of a building's picture over its height: boxes of this shape are filled.
  static constexpr float ASPECT = 1.2f;

  /// The buildings and places drawn, in the order the gallery shows them.
  static const std::vector<std::string>& buildings();
  static bool knows(std::string_view id);
  /// The catalogue's name of a building (the gallery's caption), "" for an unknown id.
  static std::string name_of(std::string_view id);

  /// The state a building's map entry names by its picture state ("start", "building", "complete").
  static State state_of(std::string_view image_state);
  static const char* state_name(State s);
  /// The key and parameters of a building's picture.
  static std::string key(std::string_view id);
  static Value params(State state, int level);

  /// Paints `id` (optionally "<id>@<state or level>", as the family lists them) over the whole picture;
  /// `params` ({state, level}) take precedence over the id's suffix.
  static void paint(std::string_view id, const Value& params, StandInPainter& p);
};

}  // namespace tv::ui

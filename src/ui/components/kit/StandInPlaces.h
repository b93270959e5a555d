#pragma once
// StandInPlaces: the drawn picture of a place beyond the manor, by its kind:
// the village, a dry riverbed, the woods on the back hill, an old well, an
// abandoned village, the buried ruins, an old beacon tower, the post station
// on the road, the salt flat, the county town's gate, the reed marsh, the
// fog over the north, a herb slope, a cave, a cellar, a mine and the road.
// A landscape in the ink-and-paper palette that fills its box, wide or tall.
//
// The pictures are the icon family "place" of StandInIcons (keys
// "place/<kind>"); the family lists every kind, so the gallery shows them.
// Pages name a place by a map node's id or a squad task's; kind_of_* turn
// those into the kind to draw.
//
// Invariants:
//  - A picture reads only its kind and its box's size; painting is repeatable.
//  - Every id finds a kind: an unknown map node is the fog, an unknown task
//    the road (or the place its target node names).

#include <string>
#include <string_view>
#include <vector>

namespace tv::ui {

class StandInPainter;

class StandInPlaces {
 public:
  StandInPlaces() = delete;

  static constexpr const char* FAMILY = "place";

  /// Every kind drawn, in the order the gallery shows them.
  static const std::vector<std::string>& kinds();
  static bool knows(std::string_view kind);
  /// A kind's name in the gallery's caption.
  static std::string name_of(std::string_view kind);
  /// The kind of a node of the wasteland map, by its id ("fog" for an id nobody drew).
  static std::string kind_of_location(std::string_view node_id);
  /// The kind of a squad task's destination: by the task's id, else by the map node it targets.
  static std::string kind_of_task(std::string_view task_id, std::string_view target_node_id = "");
  static std::string key(std::string_view kind);

  /// Paints the place of `kind` over the whole picture (an unknown kind paints the road).
  static void paint(std::string_view kind, StandInPainter& p);
};

}  // namespace tv::ui

#pragma once
// ExploreLocationViewModel: the location page's view of one place on the
// wasteland map, from a snapshot's explore read model: its name, tagline,
// description, danger, picture, what can be found there and its two scene
// actions (locked, with the reason, while the party is elsewhere). Pure and
// static; a place the read model does not hold gives `found` false.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class ExploreLocationViewModel {
 public:
  /// {found, arrived, location, name, tagline, description, danger_level, danger_word,
  ///  danger_line, scene_image, glyph, supplies_text, actions}
  static Value build_location_view(const Value& snapshot, const std::string& location_id);
};

}  // namespace tv

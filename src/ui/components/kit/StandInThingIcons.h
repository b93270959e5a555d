#pragma once
// StandInThingIcons: the drawn things of the house, the yard and the store
// that pages name pictures for: the hub's hotspots (the door, the rice bin,
// the stove, the water vat, the drying mat, the fire seed's woodpile), the
// storage page's art (the granary, the drying rack, the rice bowl, the
// handcart, the fireseed library, the caltrop, the ledger scroll), money
// (a copper coin, a silver and a gold ingot), the two seals and the
// weather's signs. The storage page's actions are a family of their own
// (StandInActionIcons); the art paths the game names map to these keys
// through StandInIcons::key_for_picture.
//
// Invariants: pictures are square, read only the id and its few parameters,
// and draw the thing over a clear ground; an unknown id draws the family's
// plain crate.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace tv::ui {

class StandInPainter;

class StandInThingIcons {
 public:
  StandInThingIcons() = delete;

  static const std::vector<std::string>& ids();
  static bool knows(std::string_view id);
  /// The player-facing name of a thing for the gallery ("" for none).
  static std::string name(std::string_view id);
  /// Paints the thing; the hub's vessels and stove take how they stand today (`full` false: the rice bin
  /// and the water vat show their bare insides; `lit` false: a cold stove without fire or steam).
  static void paint(std::string_view id, StandInPainter& p, const Value& params = Value());
};

}  // namespace tv::ui

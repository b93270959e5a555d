#pragma once
// StandInActionIcons: the drawn icon of an action a page offers, by the
// action's id: the store's (make room for a counting house, put up the
// drying rack, tidy the store, serve a ration, dry food, go to market) and
// the hub's cards (the family, the day's work, rest, the council, the
// people, the ledger, the village's risks, the nearby land, the hunt, the
// pack, the market). Each says what the action does, so no two share a
// picture; a locked action draws the same as the open one.
//
// Invariants: pictures are square and read only the id; an unknown id draws
// the plain hand-and-tool sign of "something to do".

#include <string>
#include <string_view>
#include <vector>

namespace tv::ui {

class StandInPainter;

class StandInActionIcons {
 public:
  StandInActionIcons() = delete;

  static const std::vector<std::string>& ids();
  /// Whether the id (or the locked form of one, "ration_locked") has a picture of its own.
  static bool knows(std::string_view id);
  static std::string name(std::string_view id);
  static void paint(std::string_view id, StandInPainter& p);
};

}  // namespace tv::ui

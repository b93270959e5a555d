#pragma once
// StandInTechIcons: the drawn emblem of each research node of the tech tree
// and of the stove's own know-how, by the node's id: what the knowledge
// makes (a sluice in a channel for irrigation, a kiln for charcoal, a ledger
// for double entry, crossed stakes for the barricade, …). Two nodes of one
// branch never share a picture.
//
// Invariants: pictures are square and read only the id; an unknown id draws
// a closed book with a flame, the sign of knowledge not yet drawn.

#include <string>
#include <string_view>
#include <vector>

namespace tv::ui {

class StandInPainter;

class StandInTechIcons {
 public:
  StandInTechIcons() = delete;

  static const std::vector<std::string>& ids();
  static bool knows(std::string_view id);
  static std::string name(std::string_view id);
  static void paint(std::string_view id, StandInPainter& p);
};

}  // namespace tv::ui

#pragma once
// StandInItemIcons: the drawn picture of every item of the store, by its id:
// a grain sack, a water jar, a bundle of wood, herbs, a sweet potato, a
// tomato, a bolt of cloth, bones, tools, a pot of stew and the rest. Items of
// one kind share a look (sacks for grain, jars for water, bowls for cooked
// dishes, pouches for seeds) and each carries what tells it apart: what
// spills from the sack, what fills the jar, the crop drawn on the pouch.
//
// Invariants: every id of the chapter's item catalogues has a picture of its
// own; an unknown id gets a wrapped parcel with a mark worked out from the
// id, never an empty picture. Pictures are square and read only the id.

#include <string>
#include <string_view>
#include <vector>

namespace tv::ui {

class StandInPainter;

class StandInItemIcons {
 public:
  StandInItemIcons() = delete;

  /// Every item id with a picture of its own, in the order the gallery shows them.
  static const std::vector<std::string>& ids();
  static bool knows(std::string_view id);
  /// Paints the item over the whole (square) picture.
  static void paint(std::string_view id, StandInPainter& p);
};

}  // namespace tv::ui

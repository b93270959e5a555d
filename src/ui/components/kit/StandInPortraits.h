#pragma once
// StandInPortraits: a person's drawn bust, from the person's id: the age
// (a child, a youth, a grown man or woman, the old), the dress (its colour
// and collar, a cap, a headscarf) and one feature that tells them apart (a
// beard, a scar, a hairpin of herbs, a bow's string over the shoulder). The
// household, the companions the roster knows and the village's people each
// have a look of their own; anyone else gets a look worked out from the id,
// the same every time. Ids are Latin tokens and are never drawn.
//
// Invariants: the bust stands at the foot of the picture whatever its shape
// (a square list icon or a tall detail frame) over a soft wash, or inside a
// round medallion; painting reads only the id, the shape asked for and the
// picture's size.

#include <string>
#include <string_view>
#include <vector>

namespace tv::ui {

class StandInPainter;

class StandInPortraits {
 public:
  StandInPortraits() = delete;

  /// The people with a look of their own, in the order the gallery shows them.
  static const std::vector<std::string>& ids();
  static bool knows(std::string_view id);
  /// The person's id behind a portrait path the game names ("…/GuQingYi_Half.png" is "vuz"), or "".
  static std::string id_for_picture(std::string_view path);
  /// Paints the bust; `round` cuts it to a medallion with a gold rim over a clear ground (a marker in a
  /// scene, a round avatar frame).
  static void paint(std::string_view id, StandInPainter& p, bool round = false);
};

}  // namespace tv::ui

#pragma once
// StandInShapes: the things the drawn icons are made of, shared by every
// family (items, the hub's things, busts, buildings): a jar, a sack, a bowl,
// a bundle of sticks, a heap, a leaf, a root, a bolt of cloth, a bottle, a
// box, a pouch. Each is painted with StandInPainter in the ink-and-paper
// look: a lit fill, an ink line round it and a soft shadow under it.
//
// Invariants: a shape draws only inside the rectangle it is given (its
// shadow and its spill just under it); the same call gives the same pixels.
//
// Sections: the ink line · vessels · bundles and heaps · plants · cloth and
// wood · marks.

#include <vector>

#include "engine/gfx/Types.h"

namespace tv::ui {

class StandInPainter;

class StandInShapes {
 public:
  using Vec2 = gfx::Vec2;
  using Color = gfx::Color;
  using Rect2 = gfx::Rect2;

  StandInShapes() = delete;

  // --- the ink line -----------------------------------------------------------
  /// The width of the ink line round a thing in a picture of `p`'s size.
  static float ink_width(const StandInPainter& p);
  static Color ink();
  /// A closed smooth shape filled with `c`, lit from its upper left, with the ink line round it.
  static void inked_blob(StandInPainter& p, const std::vector<Vec2>& points, Color c);
  static void inked_polygon(StandInPainter& p, const std::vector<Vec2>& points, Color c);
  static void inked_ellipse(StandInPainter& p, Vec2 centre, Vec2 radii, Color c);

  // --- vessels ----------------------------------------------------------------
  /// What fills a vessel's mouth, seen from above: nothing (a dark inside), water, or a heap of grain.
  enum class Mouth { Empty, Water, Grain, Lid };
  /// A big-bellied pottery jar filling `r`; `content` colours the water or grain in its mouth.
  static void jar(StandInPainter& p, const Rect2& r, Color glaze, Mouth mouth, Color content = {});
  /// A slim bottle or flask filling `r`, glass or pottery; `content` shows through its lower half.
  static void bottle(StandInPainter& p, const Rect2& r, Color body, Color content, bool glass);
  /// A bowl whose rim spans `r`'s width at 45 % of its height; `content` heaped in it, steam above.
  static void bowl(StandInPainter& p, const Rect2& r, Color bowl, Color content, bool steam);
  /// A round iron pot with two ears and a lid.
  static void pot(StandInPainter& p, const Rect2& r, Color iron, bool lid);

  // --- bundles and heaps ------------------------------------------------------
  /// A burlap sack tied at the neck filling `r`, with a little of `spill` heaped before it.
  static void sack(StandInPainter& p, const Rect2& r, Color burlap, Color spill);
  /// `count` sticks lying across `r`, tied with two bands of `tie`.
  static void sticks(StandInPainter& p, const Rect2& r, Color wood, Color tie, int count);
  /// A heap of `lumps` rough lumps (or, with lumps 0, a smooth heap of powder) over `r`'s lower part.
  static void heap(StandInPainter& p, const Rect2& r, Color c, int lumps, int seed);
  /// Small grains scattered over `r`.
  static void grains(StandInPainter& p, const Rect2& r, Color c, int count, float size, int seed);

  // --- plants -----------------------------------------------------------------
  /// A leaf from `base` to `tip` with its midrib.
  static void leaf(StandInPainter& p, Vec2 base, Vec2 tip, float width, Color c);
  /// A root or tuber: an egg shape along `from`→`to`, tapering to both ends, with a few eyes.
  static void tuber(StandInPainter& p, Vec2 from, Vec2 to, float width, Color skin, int seed);
  /// A sprig: a stalk with leaves along it.
  static void sprig(StandInPainter& p, Vec2 base, Vec2 tip, float leaf_size, Color c, int seed);

  // --- cloth and wood ---------------------------------------------------------
  /// A rolled bolt of cloth lying across `r`, its rolled end at the right, a band of `stripe` on it.
  static void cloth_bolt(StandInPainter& p, const Rect2& r, Color cloth, Color stripe);
  /// A wooden box or chest filling `r`, its boards and iron corners.
  static void box(StandInPainter& p, const Rect2& r, Color wood, Color metal);
  /// A drawstring pouch filling `r`.
  static void pouch(StandInPainter& p, const Rect2& r, Color cloth, Color string);

  // --- marks ------------------------------------------------------------------
  /// A small round tag at `centre` telling two things of one look apart: `c` with `dots` dots of ink.
  static void tag(StandInPainter& p, Vec2 centre, float radius, Color c, int dots);
};

}  // namespace tv::ui

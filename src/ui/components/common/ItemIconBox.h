#pragma once
// ItemIconBox: an item's picture; while it has none, the kit's drawn icon of
// the item (StandInIcons: the grain sack, the water jar, …) in its place, and
// only for a thing nobody drew a character on a disc — the icon of a storage
// card, a drying batch, a fireseed library entry and the farm's tools.
//
// Invariants: exactly one of the picture, the drawing and the disc shows, in
// that order of preference; with none of them the box shows nothing; it
// ignores the pointer. The drawing and the disc keep the box's height and are
// centred across its width.
// Parts by name: Icon, IconDrawing, IconGlyph.

#include <string>

#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {
class TextureRect;
}

namespace tv::ui {

class GlyphDisc;
class StandInIcon;

/// How the disc looks: the character's size and colour, the disc's colour.
struct ItemIconLook {
  int glyph_size = 44;
  gfx::Color ink{1, 1, 1, 1};
  gfx::Color disc{0, 0, 0, 1};
};

class ItemIconBox : public gfx::Control {
 public:
  /// A box of at least `min_size` (a zero width follows its container).
  ItemIconBox(gfx::Vec2 min_size, const ItemIconLook& look, std::string name = "IconBox");

  /// Shows `picture`, or `glyph` on the disc when there is none.
  void show_item(gfx::TextureRef picture, const std::string& glyph);
  /// Another picture (none brings the disc back); the disc's character stays.
  void set_picture(gfx::TextureRef picture);
  /// Another character for the disc, shown while there is no picture.
  void set_glyph(const std::string& glyph);
  /// The drawn stand-in shown while there is no picture (a key of StandInIcons, "" for none).
  void set_stand_in(std::string key);
  /// The picture, the drawing and the disc multiplied by `tint`.
  void set_tint(gfx::Color tint);
  bool shows_picture() const;
  bool shows_drawing() const;

 private:
  void refresh();

  gfx::TextureRect* picture_ = nullptr;
  StandInIcon* drawing_ = nullptr;
  GlyphDisc* glyph_ = nullptr;
};

}  // namespace tv::ui

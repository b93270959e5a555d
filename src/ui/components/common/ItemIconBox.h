#pragma once
// ItemIconBox: an item's picture, or, while it has none, a character on a
// disc in the picture's place — the icon of a storage card, a drying batch
// and a fireseed library entry.
//
// Invariants: the picture and the disc never show together; with no picture
// and no character the box shows nothing; it ignores the pointer. The disc
// keeps the box's height and is centred across its width.
// Parts by name: Icon, IconGlyph.

#include <string>

#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {
class TextureRect;
}

namespace tv::ui {

class GlyphDisc;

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
  /// Both the picture and the disc multiplied by `tint`.
  void set_tint(gfx::Color tint);
  bool shows_picture() const;

 private:
  void refresh();

  gfx::TextureRect* picture_ = nullptr;
  GlyphDisc* glyph_ = nullptr;
};

}  // namespace tv::ui

#pragma once
// Glyph bitmaps packed into single-channel texture pages (shelf packing).
// When a page is full a new page is started, so a placed glyph never moves and
// draw lists recorded earlier stay valid. Each insert marks only its own
// region dirty: the renderer uploads just the new glyphs.

#include <optional>
#include <vector>

#include "engine/gfx/Image.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {

class GlyphAtlas {
 public:
  explicit GlyphAtlas(int page_size = 1024);

  struct Slot {
    TextureRef page;
    Rect2 rect;  ///< pixels in page
  };

  /// Copies an R8 bitmap into a page (1 px padding around it). nullopt when
  /// the bitmap is empty or larger than a page.
  std::optional<Slot> insert(const Image& alpha);

  const std::vector<TextureRef>& pages() const { return pages_; }
  int page_size() const { return page_size_; }

 private:
  void new_page();
  int page_size_;
  std::vector<TextureRef> pages_;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
};

}  // namespace tv::gfx

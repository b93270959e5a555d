/*
 * Packs glyph bitmaps left to right on shelves, always into the newest page. The shelf cursor
 * belongs to that page alone, so space left on earlier pages is not revisited.
 */
#include "engine/gfx/GlyphAtlas.h"

namespace tv::gfx {

GlyphAtlas::GlyphAtlas(int page_size) : page_size_(std::max(64, page_size)) {}

void GlyphAtlas::new_page() {
  pages_.push_back(Texture::create(page_size_, page_size_, PixelFormat::R8));
  pages_.back()->clear_dirty();  // blank: the first upload sends the whole page anyway
  shelf_x_ = shelf_y_ = shelf_h_ = 0;
}

std::optional<GlyphAtlas::Slot> GlyphAtlas::insert(const Image& alpha) {
  if (alpha.empty() || alpha.format() != PixelFormat::R8) return std::nullopt;
  // A 10x12 glyph takes a 12x14 cell: on a fresh page it lands at (1, 1) and the next one at (13,
  // 1).
  int w = alpha.width() + 2, h = alpha.height() + 2;  // 1 px gap against bleeding
  if (w > page_size_ || h > page_size_) return std::nullopt;
  if (pages_.empty()) new_page();
  if (shelf_x_ + w > page_size_) {  // next shelf
    shelf_y_ += shelf_h_;
    shelf_x_ = 0;
    shelf_h_ = 0;
  }
  // Checked after the shelf change, since moving down may overrun the page.
  if (shelf_y_ + h > page_size_) new_page();
  int x = shelf_x_ + 1, y = shelf_y_ + 1;
  TextureRef& page = pages_.back();
  page->image().blit(alpha, x, y);
  page->mark_dirty(x, y, alpha.width(), alpha.height());
  shelf_x_ += w;
  shelf_h_ = std::max(shelf_h_, h);
  return Slot{page, Rect2(float(x), float(y), float(alpha.width()), float(alpha.height()))};
}

}  // namespace tv::gfx

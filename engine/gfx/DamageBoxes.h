#pragma once
// Which pixels a partial redraw mends: the damaged design boxes of a frame
// (picture_damage, DrawList.h) turned into a few whole-pixel rectangles of the
// framebuffer. A box dropped here is a stale patch left on the screen, so the
// rule is pure and tested by itself.

#include <cstddef>
#include <vector>

#include "engine/gfx/Renderer.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

/// Damaged design boxes -> whole pixels of the framebuffer, rounded out with a
/// pixel to spare; overlapping ones merged, and when there are more than
/// `max_rects`, the pairs whose union adds the least merged (hundreds of
/// boxes first snap to small tiles). Empty when the boxes, together, cover so much
/// that drawing everything is as cheap and surely right.
/// Whole-pixel rectangles merged: overlapping ones into one, then the pairs
/// whose union adds the fewest pixels, while there are more than `max_rects`
/// or the union adds fewer pixels than `rect_cost` (what one more rectangle
/// costs, counted in pixels). Hundreds first snap to small tiles. They never
/// overlap after.
std::vector<PixelRect> merged_rects(std::vector<PixelRect> rects, Size2i fb, size_t max_rects,
                                    int64_t rect_cost);

std::vector<PixelRect> damaged_pixels(const std::vector<Rect2>& boxes, const Transform2D& view, Size2i fb,
                                      size_t max_rects);

}  // namespace tv::gfx

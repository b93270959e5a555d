/*
 * Hands its texture, region and margins to the canvas as one nine-patch draw and reports the
 * margins as its minimum size.
 */
#include "engine/gfx/NinePatchRect.h"

#include "engine/gfx/Canvas.h"

namespace tv::gfx {

NinePatchRect::NinePatchRect(TextureRef tex, std::string name)
    : Control(std::move(name)), texture_(std::move(tex)) {
  set_mouse_filter(MouseFilter::Ignore);
}

void NinePatchRect::set_patch_margin(Side s, float m) {
  margins_[int(s)] = m;
  notify_minimum_size_changed();
}

void NinePatchRect::set_patch_margins(std::array<float, 4> m) {
  margins_ = m;
  notify_minimum_size_changed();
}

Vec2 NinePatchRect::get_minimum_size() const {
  // Below this size opposite corners would overlap: margins of 8, 6, 8, 6 need at least 16x12.
  return {margins_[0] + margins_[2], margins_[1] + margins_[3]};
}

void NinePatchRect::draw(Canvas& canvas) {
  if (!texture_) return;
  canvas.draw_nine_patch(texture_, {{}, size()}, region_, margins_, tint_, draw_center_);
}

}  // namespace tv::gfx

/*
 * Draws a texture inside the control's box according to a stretch mode. The static place turns box
 * and picture sizes into a target and a source rectangle, and draw then applies flips and clipping
 * to them. Changing the texture or the expand flag announces a new minimum size.
 */
#include "engine/gfx/TextureRect.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"

namespace tv::gfx {

TextureRect::TextureRect(TextureRef tex, std::string name)
    : Control(std::move(name)), texture_(std::move(tex)) {
  set_mouse_filter(MouseFilter::Pass);
}

void TextureRect::set_texture(TextureRef tex) {
  texture_ = std::move(tex);
  notify_minimum_size_changed();
}

void TextureRect::set_expand(bool on) {
  expand_ = on;
  notify_minimum_size_changed();
}

Vec2 TextureRect::get_minimum_size() const {
  if (expand_ || !texture_) return {};
  return texture_->size();
}

void TextureRect::place(StretchMode mode, Vec2 box, Vec2 tex, Rect2& dst, Rect2& src) {
  src = {{}, tex};
  dst = {{}, box};
  // Returns before the divisions below; an empty picture keeps the full-box defaults.
  if (tex.x <= 0 || tex.y <= 0) return;
  switch (mode) {
    case StretchMode::Scale:
    case StretchMode::Tile:
      break;
    case StretchMode::Keep:
      dst = {{}, tex};
      break;
    case StretchMode::KeepCentered:
      // Rounded down to whole pixels: a 64 wide picture in a 101 wide box starts at 18, not 18.5.
      dst = {{std::floor((box.x - tex.x) / 2), std::floor((box.y - tex.y) / 2)}, tex};
      break;
    case StretchMode::KeepAspect:
    case StretchMode::KeepAspectCentered: {
      float s = std::min(box.x / tex.x, box.y / tex.y);
      Vec2 size = tex * s;
      Vec2 pos{};
      if (mode == StretchMode::KeepAspectCentered) pos = {(box.x - size.x) / 2, (box.y - size.y) / 2};
      dst = {pos, size};
      break;
    }
    case StretchMode::KeepAspectCovered: {
      // The larger ratio fills both axes. For a 200x100 picture in a 100x100 box it is 1, so the
      // source is the 100x100 part starting at x = 50.
      float s = std::max(box.x / tex.x, box.y / tex.y);
      Vec2 part = box / s;  // the part of the picture that shows
      src = {{(tex.x - part.x) / 2, (tex.y - part.y) / 2}, part};
      break;
    }
  }
}

void TextureRect::draw(Canvas& canvas) {
  if (!texture_) return;
  Rect2 dst, src;
  place(stretch_, size(), texture_->size(), dst, src);
  // A flip starts at the far edge and runs backwards: x 0 with width 64 becomes x 64 with width
  // -64.
  if (flip_h_) src = {{src.pos.x + src.size.x, src.pos.y}, {-src.size.x, src.size.y}};
  if (flip_v_) src = {{src.pos.x, src.pos.y + src.size.y}, {src.size.x, -src.size.y}};
  // A picture larger than the box gets a negative position in this mode and would spill over the
  // edges.
  if (stretch_ == StretchMode::KeepCentered) canvas.push_clip_rect({{}, size()});
  canvas.draw_texture_rect(texture_, dst, src, {1, 1, 1, 1}, stretch_ == StretchMode::Tile);
  if (stretch_ == StretchMode::KeepCentered) canvas.pop_clip_rect();
}

}  // namespace tv::gfx

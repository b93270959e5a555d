/*
 * Frames a hole with four rectangles parented to the host, or covers the screen with the first one
 * alone. build has to run first: until then the pieces are null and the other calls do nothing.
 */
#include "ui/components/kit/SpotlightDim.h"

#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Control.h"

namespace tv::ui {

namespace {
const char* const PIECE_NAMES[4] = {"BlockerTop", "BlockerLeft", "BlockerRight", "BlockerBottom"};
}  // namespace

void SpotlightDim::build(gfx::Control& host, gfx::Color color) {
  for (int i = 0; i < 4; ++i) {
    pieces_[i] = host.make_child<gfx::ColorRect>(color, PIECE_NAMES[i]);
    pieces_[i]->set_mouse_filter(gfx::MouseFilter::Stop);
    pieces_[i]->hide();
  }
}

void SpotlightDim::cover(gfx::Vec2 screen, gfx::Rect2 hole) {
  if (pieces_[0] == nullptr) return;
  const gfx::Rect2 cut = hole.intersection({{0, 0}, screen});
  if (cut.size.x <= 1 || cut.size.y <= 1) {
    dim_all(screen);
    return;
  }
  // The side pieces are only as tall as the hole, so no area is dimmed twice. On a 100 by 200
  // screen, a 30 by 40 hole at 20, 50 gives 100x50, 20x40, 50x40 and 100x110.
  const gfx::Rect2 rects[4] = {
      {0, 0, screen.x, cut.pos.y},
      {0, cut.pos.y, cut.pos.x, cut.size.y},
      {cut.end().x, cut.pos.y, screen.x - cut.end().x, cut.size.y},
      {0, cut.end().y, screen.x, screen.y - cut.end().y},
  };
  for (int i = 0; i < 4; ++i) {
    pieces_[i]->set_position(rects[i].pos);
    pieces_[i]->set_size(rects[i].size);
    pieces_[i]->set_visible(rects[i].size.x > 0.5f && rects[i].size.y > 0.5f);
  }
}

void SpotlightDim::dim_all(gfx::Vec2 screen) {
  if (pieces_[0] == nullptr) return;
  // Hides the side and bottom pieces an earlier cover may have left showing.
  clear();
  pieces_[0]->set_position({0, 0});
  pieces_[0]->set_size(screen);
  pieces_[0]->show();
}

void SpotlightDim::clear() {
  for (auto* p : pieces_)
    if (p != nullptr) p->hide();
}

}  // namespace tv::ui

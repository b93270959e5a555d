/*
 * Paints the disc or the square seal first and lets Label draw the characters over it.
 */
#include "ui/components/common/GlyphDisc.h"

#include <algorithm>

#include "engine/gfx/Canvas.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

GlyphDisc::GlyphDisc(std::string text, std::string name)
    : Label(std::move(text), std::move(name)), disc_(UIStyle::COLOR_STAMP_RED) {
  set_autowrap(false);
  set_h_align(gfx::HAlign::Center);
  set_v_align(gfx::VAlign::Center);
  set_color(UIStyle::COLOR_CARD_PAPER);
  set_font_role(UIStyle::brush_title_font());
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

void GlyphDisc::draw(gfx::Canvas& cv) {
  const gfx::Vec2 s = size();
  const float r = std::min(s.x, s.y) / 2;
  // Too small a control gets no disc, but its text is still drawn below.
  if (r > 1) {
    const gfx::Vec2 c = s * 0.5f;
    const gfx::Color ring = UIStyle::COLOR_CARD_PAPER.with_alpha(0.6f);
    if (square_) {
      // The corners scale with the seal: a side of 40 gives r = 20 and a radius of 3.6.
      cv.draw_style_box(
          PaperPanel::board({.fill = disc_, .border = ring, .border_width = 2, .radius = r * 0.18f}),
          {c - gfx::Vec2{r, r}, {2 * r, 2 * r}});
    } else {
      cv.draw_circle(c, r, disc_);
      // A stroke of 2 centred on r - 3 covers r - 4 to r - 2, leaving a 2 pixel rim of the disc
      // colour outside the ring.
      cv.draw_arc(c, r - 3, 0, 6.2831853f, ring, 2);
    }
  }
  Label::draw(cv);
}

}  // namespace tv::ui

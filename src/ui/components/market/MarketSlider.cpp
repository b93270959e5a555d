/*
 * Paints a horizontal slider in the market's colours and lets the engine slider handle values and
 * dragging. `draw` turns the current ratio into a grabber position, and the filled part and the
 * grabber both follow from it. `set_locked` switches off pointer input and selects the muted
 * grabber. The distance functions describe the grabber's shape pixel by pixel, using the same
 * body, radius and border constants as the drawing.
 */
#include "ui/components/market/MarketSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/StyleBox.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;

constexpr float TRACK_INSET = 16;  // the engine slider's track runs between these insets
constexpr Color TRACK = UIStyle::COLOR_MARKET_PANEL;
constexpr Color TRACK_BORDER = UIStyle::COLOR_MARKET_LINE;
constexpr Color OLIVE_GOLD = UIStyle::COLOR_MARKET_SLIDER_FILL;
constexpr Color GOLD_BRIGHT = UIStyle::COLOR_MARKET_GOLD;
constexpr Color DARK_BROWN = UIStyle::COLOR_OLD_WOOD;
constexpr Color LIGHT_BROWN = UIStyle::COLOR_MARKET_LINE;
constexpr Color MUTED = UIStyle::COLOR_MARKET_SLIDER_MUTED;

}  // namespace

MarketSlider::MarketSlider(std::string name) : gfx::HSlider(std::move(name)) {
  set_custom_minimum_size({0, HEIGHT});
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  set_focus_mode(gfx::FocusMode::None);
  set_mouse_filter(gfx::MouseFilter::Stop);
}

// Moves the corner circles' centres to the origin by symmetry: `qx` and `qy` are positive only
// beyond those centres. `outside` measures the distance past them and the `min` term covers points
// deeper inside; subtracting the radius puts zero on the edge.
float MarketSlider::rounded_rect_distance(gfx::Vec2 point, const gfx::Rect2& rect, float radius) {
  const gfx::Vec2 centre{rect.pos.x + rect.size.x / 2, rect.pos.y + rect.size.y / 2};
  const float qx = std::abs(point.x - centre.x) - rect.size.x / 2 + radius;
  const float qy = std::abs(point.y - centre.y) - rect.size.y / 2 + radius;
  const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
  return outside + std::min(std::max(qx, qy), 0.f) - radius;
}

// Pixel (0, 0) lies about 10 outside the body and is Clear, (3, 22) has distance -0.5 and is
// Border, and (22, 22) has -17.5 and is Fill.
MarketSlider::Pixel MarketSlider::grabber_pixel(int x, int y) {
  const float d = rounded_rect_distance({float(x) + 0.5f, float(y) + 0.5f}, GRABBER_BODY, GRABBER_RADIUS);
  if (d > 0) return Pixel::Clear;
  if (d > -GRABBER_BORDER) return Pixel::Border;
  return Pixel::Fill;
}

void MarketSlider::set_locked(bool locked) {
  locked_ = locked;
  set_mouse_filter(locked ? gfx::MouseFilter::Ignore : gfx::MouseFilter::Stop);
}

void MarketSlider::draw(gfx::Canvas& canvas) {
  const float cy = size().y / 2;
  const float x0 = TRACK_INSET;
  // On a control narrower than both insets the track shrinks to zero length instead of running
  // backwards.
  const float x1 = std::max(x0, size().x - TRACK_INSET);
  const bool bright = is_dragging() || is_hovered();
  canvas.draw_style_box(
      PaperPanel::board({.fill = TRACK, .border = TRACK_BORDER, .border_width = 2, .radius = 12}),
      {{x0 - 8, cy - 12}, {x1 - x0 + 16, 24}});
  // The boxes reach 8 past the track at both ends. At width 232 the track runs from 16 to 216; a
  // ratio of 0.25 puts the grabber's centre at 66 and the fill spans 8 to 74. At ratio 0 no fill
  // is drawn.
  const float gx = x0 + float(ratio()) * (x1 - x0);
  if (gx > x0)
    canvas.draw_style_box(
        PaperPanel::board({.fill = bright ? UIStyle::lightened(OLIVE_GOLD, 0.15f) : OLIVE_GOLD,
                           .border = GOLD_BRIGHT,
                           .border_width = 2,
                           .radius = 12}),
        {{x0 - 8, cy - 12}, {gx - x0 + 16, 24}});
  // The grabber is the body of its 46 × 46 square (grabber_pixel), drawn as one rounded box.
  const Color fill = locked_ ? MUTED : bright ? GOLD_BRIGHT : UIStyle::COLOR_GRAIN_GOLD;
  // Locked is tested before bright, so a locked slider stays muted even while hovered.
  const Color border = locked_ ? DARK_BROWN : bright ? LIGHT_BROWN : DARK_BROWN;
  const gfx::Vec2 corner{gx - GRABBER_SIZE / 2, cy - GRABBER_SIZE / 2};
  canvas.draw_style_box(
      PaperPanel::board(
          {.fill = fill, .border = border, .border_width = GRABBER_BORDER, .radius = GRABBER_RADIUS}),
      {{corner.x + GRABBER_BODY.pos.x, corner.y + GRABBER_BODY.pos.y}, GRABBER_BODY.size});
}

}  // namespace tv::ui

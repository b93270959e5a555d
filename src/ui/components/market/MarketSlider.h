#pragma once
// MarketSlider: the quantity slider of the market's confirmation card and
// store panel: a dark track with a brown border, the chosen part in olive
// gold, and a rounded gold grabber (brighter while held or hovered, muted when
// the slider cannot move). Behaviour is the engine slider's.

#include "engine/gfx/HSlider.h"

namespace tv::ui {

class MarketSlider : public gfx::HSlider {
 public:
  static constexpr float HEIGHT = 52;
  static constexpr float GRABBER_SIZE = 46;
  /// The grabber's body inside its 46 × 46 square.
  static constexpr gfx::Rect2 GRABBER_BODY{{3, 5}, {40, 36}};
  static constexpr float GRABBER_RADIUS = 12;
  static constexpr float GRABBER_BORDER = 3;

  enum class Pixel { Clear, Border, Fill };

  explicit MarketSlider(std::string name = "MarketSlider");

  /// Signed distance from `point` to a rounded rectangle (negative inside).
  static float rounded_rect_distance(gfx::Vec2 point, const gfx::Rect2& rect, float radius);
  /// What the grabber shows at pixel (x, y) of its square, by the distance of the pixel's centre.
  static Pixel grabber_pixel(int x, int y);

  /// A slider that cannot move (its maximum is 1) draws its grabber muted.
  void set_locked(bool locked);
  bool locked() const { return locked_; }

 protected:
  void draw(gfx::Canvas& canvas) override;

 private:
  bool locked_ = false;
};

}  // namespace tv::ui

// The market slider's grabber: the rounded body's signed distance and which
// pixels of the 46 × 46 square are clear, border or fill.

#include "ui/components/market/MarketSlider.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv::ui {
namespace {

TEST(MarketSliderTest, TheGrabberIsARoundedBodyWithAThreePixelBorder) {
  struct Row {
    gfx::Vec2 point;
    float distance;
  };
  const gfx::Rect2 body = MarketSlider::GRABBER_BODY;
  for (const Row& r : std::vector<Row>{{{23, 23}, -18},       // the centre: half the height inside
                                       {{3, 23}, 0},          // on the left edge
                                       {{0, 23}, 3},          // three pixels left of it
                                       {{23, 5}, 0},          // on the top edge
                                       {{3, 5}, 4.9706f}}) {  // the corner is cut by the radius
    EXPECT_NEAR(MarketSlider::rounded_rect_distance(r.point, body, 12), r.distance, 1e-3f)
        << r.point.x << "," << r.point.y;
  }
  using P = MarketSlider::Pixel;
  struct Px {
    int x, y;
    P pixel;
  };
  for (const Px& p : std::vector<Px>{{22, 22, P::Fill},
                                     {3, 22, P::Border},
                                     {5, 22, P::Border},
                                     {6, 22, P::Fill},
                                     {2, 22, P::Clear},
                                     {3, 5, P::Clear},
                                     {45, 45, P::Clear},
                                     {22, 40, P::Border}})
    EXPECT_EQ(MarketSlider::grabber_pixel(p.x, p.y), p.pixel) << p.x << "," << p.y;
}

}  // namespace
}  // namespace tv::ui

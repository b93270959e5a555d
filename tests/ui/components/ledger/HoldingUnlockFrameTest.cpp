// The dashed outline of the field to be bought: where its dashes fall along an
// edge, that every corner starts with one, and that a frame too small draws nothing.

#include "ui/components/ledger/HoldingUnlockFrame.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tv::ui {
namespace {

using Dashes = std::vector<std::pair<float, float>>;

TEST(HoldingUnlockFrameTest, DashesRunThirteenWithGapsOfEightAndStopAtTheEdgesEnd) {
  struct Row {
    float length;
    Dashes dashes;
  };
  const Row rows[] = {
      {50, {{0, 13}, {21, 34}, {42, 50}}},
      {21, {{0, 13}}},
      {10, {{0, 10}}},
      {0, {}},
  };
  for (const Row& row : rows) EXPECT_EQ(HoldingUnlockFrame::dashes(row.length), row.dashes) << row.length;
}

TEST(HoldingUnlockFrameTest, EachEdgeStartsAtItsCornerInsetByThreeAndATinyFrameDrawsNothing) {
  HoldingUnlockFrame frame;
  frame.set_size({56, 27});  // an outline of 50 x 21
  const auto segments = frame.segments();
  ASSERT_EQ(segments.size(), 3u + 1u + 3u + 1u);
  EXPECT_EQ(segments[0].first, (gfx::Vec2{3, 3}));    // top, from the left
  EXPECT_EQ(segments[3].first, (gfx::Vec2{53, 3}));   // right, from the top
  EXPECT_EQ(segments[4].first, (gfx::Vec2{53, 24}));  // bottom, from the right
  EXPECT_EQ(segments[4].second, (gfx::Vec2{40, 24}));
  EXPECT_EQ(segments[7].first, (gfx::Vec2{3, 24}));  // left, from the bottom
  EXPECT_EQ(frame.mouse_filter(), gfx::MouseFilter::Ignore);

  for (gfx::Vec2 size : {gfx::Vec2{6, 40}, gfx::Vec2{40, 6}, gfx::Vec2{0, 0}}) {
    frame.set_size(size);
    EXPECT_TRUE(frame.segments().empty());
  }
}

}  // namespace
}  // namespace tv::ui

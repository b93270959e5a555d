// The farm's result card: each change row shows a drawing of what changed while no art ships, each its own,
// and a character on a disc only for a thing nobody drew.

#include "ui/components/farm/FarmResultPopup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/view_models/farm/FarmViewModel.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

TEST(FarmResultPopupTest, EachChangeRowDrawsWhatChanged) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* popup = h.mount(std::make_unique<FarmResultPopup>());
  // The second and fourth rows carry the same GENERIC_ICON, so the icon key alone cannot tell them
  // apart: the strength row must still get a drawing, while the unknown thing must fall back to
  // its character.
  const Value rows =
      Value::array({Value{{"icon", FarmViewModel::WATER_ICON}, {"label", "水量"}, {"value", "-3"}},
                    Value{{"icon", FarmViewModel::GENERIC_ICON}, {"label", "体力"}, {"value", "-2"}},
                    Value{{"icon", FarmViewModel::PLANT_ICON}, {"label", "红薯苗"}, {"value", "-1"}},
                    Value{{"icon", FarmViewModel::GENERIC_ICON}, {"label", "怪东西"}, {"value", "+1"}}});
  popup->show_result(Value{{"success", true}, {"title", "下种"}, {"body", "红薯苗入了土。"}}, rows);
  h.frames(3);
  const std::string shot = h.screenshot("farm_result_rows");
  std::vector<test::IconPlace> drawn;
  // The cast keeps only the icons that are drawings. Four rows go in and three places come out,
  // since the last row has none.
  for (gfx::Control* icon : test::controls_named(popup, "RowIcon"))
    if (dynamic_cast<StandInIcon*>(icon) != nullptr) drawn.push_back({icon->get_path(), icon->global_rect()});
  // Stops the test here on a wrong count, because the loop below would pass on an empty list
  // without checking anything.
  ASSERT_EQ(drawn.size(), 3u) << "water, a meal's worth of strength, the slips";
  for (const test::IconPlace& p : drawn) EXPECT_TRUE(test::picture_drawn_at(shot, p.where)) << p.what;
  EXPECT_TRUE(test::all_differ(shot, drawn));
  const auto texts = h.visible_texts();
  // Contains compares whole texts, so the label "水量" does not match "水". Only a text that is the
  // single character, as on a disc, would.
  for (const char* initial : {"水", "体", "红"}) EXPECT_THAT(texts, Not(Contains(initial)));
  EXPECT_THAT(texts, Contains("怪")) << "a thing nobody drew keeps its character";
}

}  // namespace
}  // namespace tv::ui

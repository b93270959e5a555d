// The plot tile: its title and status line, the timed action overlay counting
// down and hurried by a tap, the crop's idle motion, and its guide target
// following the plot it shows.

#include "ui/components/farm/FarmPlotButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gfx/Label.h"
#include "ui/components/farm/FarmToolBar.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

// A locked plot puts the word for waste land where the crop's name would be. The status joins the
// progress value and the progress note with a bar, and leaves the bar out when there is only the
// note.
TEST(FarmPlotButtonTest, TitleAndStatusLines) {
  struct Case {
    Value data;
    const char* title;
    const char* status;
  };
  const Case cases[] = {
      {Value{{"id", 3}, {"state", "locked"}, {"stage", "待扩种"}, {"progress", "先留种"}}, "3  荒地·待扩种",
       "先留种"},
      {Value{{"id", 1},
             {"state", "normal"},
             {"crop", "红薯"},
             {"stage", "生根"},
             {"progress_value_text", "成长 1/6"},
             {"progress", "藤还细"}},
       "1  红薯·生根", "成长 1/6｜藤还细"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FarmPlotButton::title_text(c.data), c.title);
    EXPECT_EQ(FarmPlotButton::status_text(c.data), c.status);
  }
}

TEST(FarmPlotButtonTest, AnActionCountsDownAndATapHurriesIt) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* tile = h.mount(std::make_unique<FarmPlotButton>());
  tile->setup(Value{{"id", 2}, {"state", "normal"}});
  std::vector<std::string> done;
  std::vector<int> taps;
  tile->action_animation_completed.connect([&](const std::string& id) { done.push_back(id); });
  tile->plot_clicked.connect([&](int id) { taps.push_back(id); });

  tile->play_farm_action("water", 3.0);
  // A frame of zero length refreshes the texts without using up time, so the countdown still reads
  // its full 3.0 seconds.
  h.frame(0.0);
  EXPECT_EQ(tile->action_text()->text(), "水落根边 3.0秒");
  EXPECT_EQ(tile->hint()->text(), "点击地块加快动作");
  h.frames(10, 0.3);
  // Ten steps of 0.3 may add up to slightly less than 3.0 in floating point, so a small extra step
  // makes sure the end is passed.
  h.frame(0.01);  // just past 3.0 s
  EXPECT_EQ(tile->action_text()->text(), "农事完成");
  EXPECT_TRUE(done.empty());
  // The finished text is shown first, and the signal follows within these 0.4 s.
  h.frames(2, 0.2);
  EXPECT_EQ(done, (std::vector<std::string>{"water"}));

  tile->play_farm_action("plant_sweet_potato", 2.0);
  h.frame(0.0);
  EXPECT_EQ(tile->action_text()->text(), "种苗入垄 2.0秒");
  ASSERT_TRUE(h.tap(tile->ground()));
  EXPECT_TRUE(taps.empty()) << "a tap during an action only hurries it";
  EXPECT_EQ(tile->hint()->text(), "正在收尾");
  EXPECT_LE(tile->remaining_seconds(), FarmPlotButton::HURRY_WINDOW);
  // Only 0.8 s pass, less than the 2.0 s the action was given, so it can complete only because the
  // tap cut the time left.
  h.frames(4, 0.2);
  EXPECT_EQ(done.back(), "plant_sweet_potato");
  tile->play_farm_action("till", 1.0);
  h.frame(0.0);
  EXPECT_EQ(tile->hint()->text(), "点击地块加快动作");
  tile->cancel_action();
  // Two seconds is twice the cancelled action's length, enough for a leftover timer to show
  // itself.
  h.frames(10, 0.2);
  EXPECT_EQ(done.size(), 2u) << "a cancelled action never reports";
  ASSERT_TRUE(h.tap(tile->ground()));
  // Exactly one entry: the tap during planting was not passed on late, and the tile takes ordinary
  // clicks again after a cancel.
  EXPECT_EQ(taps, (std::vector<int>{2}));
}

TEST(FarmPlotButtonTest, CropMotionAndGuideTarget) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  std::vector<std::string> live;
  FarmToolBar::set_guide_hooks(
      {[&](const std::string& id, tv::Node*) { live.push_back(id); },
       [&](const std::string& id) { live.erase(std::find(live.begin(), live.end(), id)); },
       [&](const std::string& id, const tv::Node*) { live.erase(std::find(live.begin(), live.end(), id)); }});
  // The hooks hold this test's list: cleared however the test ends.
  struct Reset {
    // Declared after the list and the harness, this runs before either is destroyed, so a tile
    // torn down with the harness cannot call a hook that writes to a dead list.
    ~Reset() { FarmToolBar::set_guide_hooks({}); }
  } reset;
  auto* tile = h.mount(std::make_unique<FarmPlotButton>());
  tile->setup(Value{{"id", 2}, {"state", "normal"}, {"texture_type", "harvest"}, {"crop", "红薯"}});
  h.frames(2);
  EXPECT_TRUE(h.is_seen(tile->crop()));
  EXPECT_EQ(tile->crop_motion(), "pulse") << "a crop first shown ripe pulses";
  // Changing the plot must withdraw the guide target of plot 2 as well as add that of plot 5, so
  // the list holds one name. With no crop in the data, the picture hides and its motion stops.
  tile->setup(Value{{"id", 5}, {"state", "normal"}});
  EXPECT_EQ(live, (std::vector<std::string>{"farm_plot_5"}));
  EXPECT_FALSE(h.is_seen(tile->crop()));
  EXPECT_EQ(tile->crop_motion(), "");
}

}  // namespace
}  // namespace tv::ui

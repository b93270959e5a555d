// The selected plot's card as a player reads it: a reserved plot, a growing
// crop counted in days or months, a ripe crop's harvest button, the paused
// manager, and a disabled button that stays silent.

#include "ui/components/farm/FarmPlotDetailCard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/Button.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

TEST(FarmPlotDetailCardTest, ShowsEachKindOfPlot) {
  struct Case {
    const char* name;
    Value data;
    std::vector<const char*> seen;
  };
  const Value growing{{"id", 2},           {"title", "2  红薯·藤叶铺开"}, {"crop", "红薯"},
                      {"growth_days", 60}, {"growth_stage", 45},          {"growth_progress", 75}};
  Value monthly = growing;
  monthly["monthly"] = true;
  Value overgrown = growing;
  overgrown["growth_stage"] = 70;
  Value overflow = growing;
  overflow["growth_progress"] = 130;
  const Case cases[] = {
      {"locked",
       Value{{"id", 3}, {"locked", true}, {"title", "3 号荒垄"}},
       {"3 号荒垄·田产已入账", "扩种进度", "待扩种", "田契在册", "扩种条件\n首垄留种"}},
      {"days", growing, {"2  红薯·藤叶铺开", "成长进度", "75%", "土垄偏干", "未施灰", "预计收获\n15 日后"}},
      {"months", monthly, {"预计收获\n1 月后"}},
      {"past its days", overgrown, {"预计收获\n0 日后"}},
      {"bar clamps", overflow, {"100%"}},
      {"ripe",
       Value{{"id", 1}, {"harvestable", true}, {"is_watered", true}, {"has_ash", true}},
       {"收获作物\n今日起薯", "已浇水", "已施灰"}},
      {"paused manager",
       Value{{"id", 1}, {"stored_manager_name", "阿福"}, {"manager_inactive_reason", "已调离农田岗"}},
       {"管事：阿福（已调离农田岗，收益暂停）"}},
      {"working manager",
       Value{
           {"id", 1}, {"manager_active", true}, {"manager_name", "阿福"}, {"manager_bonus_text", "收成+10%"}},
       {"管事：阿福（收成+10%）"}},
      {"nothing given", Value::object(), {"尚未选定地垄", "0%"}},
  };
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* card = h.mount(std::make_unique<FarmPlotDetailCard>());
  card->set_size({1000, 240});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    card->setup(c.data);
    h.frames(1);
    for (const char* text : c.seen) EXPECT_THAT(h.visible_texts(), Contains(text));
  }
}

// Without shipped art the card's picture is drawn: the deed of a locked plot, the crop that grows, the
// seed of a bare one; each its own, never the crop's first character on a disc (nor the ash chip's).
TEST(FarmPlotDetailCardTest, ThePlotsPictureIsDrawnForWhatGrowsThere) {
  struct Case {
    const char* name;
    Value data;
    const char* initial;
  } cases[] = {{"locked", Value{{"id", 3}, {"locked", true}}, "契"},
               {"sweet potato", Value{{"id", 1}, {"crop", "红薯"}, {"crop_id", "sweet_potato"}}, "红"},
               {"tomato", Value{{"id", 2}, {"crop", "番茄"}, {"crop_id", "tomato"}}, "番"},
               {"bare", Value{{"id", 4}}, "垄"}};
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* card = h.mount(std::make_unique<FarmPlotDetailCard>());
  card->set_size({1000, 240});
  std::vector<std::string> shots;
  gfx::Rect2 slot;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    card->setup(c.data);
    h.frames(1);
    EXPECT_THAT(h.visible_texts(), Not(Contains(c.initial)));
    EXPECT_THAT(h.visible_texts(), Not(Contains("灰"))) << "the ash chip's disc";
    const std::vector<gfx::Control*> drawn = test::controls_named(card, "CropDrawing");
    ASSERT_EQ(drawn.size(), 1u);
    slot = drawn[0]->global_rect();
    shots.push_back(h.screenshot(std::string("farm_plot_picture_") + std::to_string(shots.size())));
    EXPECT_TRUE(test::picture_drawn_at(shots.back(), slot));
  }
  for (size_t i = 0; i < shots.size(); ++i)
    for (size_t j = i + 1; j < shots.size(); ++j)
      EXPECT_GE((test::colour_hash(test::cut(shots[i], slot)) ^ test::colour_hash(test::cut(shots[j], slot)))
                    .count(),
                8u)
          << cases[i].name << " and " << cases[j].name << " draw alike";
}

TEST(FarmPlotDetailCardTest, OnlyARipeCropAsksForAHarvest) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  // Set up before it is in the tree: shown once it is built.
  auto card = std::make_unique<FarmPlotDetailCard>();
  card->setup(Value{{"id", 4}, {"crop", "红薯"}, {"growth_days", 6}, {"growth_stage", 2}});
  auto* shown = h.mount(std::move(card));
  h.frames(1);
  std::vector<int> asked;
  shown->harvest_requested.connect([&](int id) { asked.push_back(id); });
  ASSERT_TRUE(h.tap_text("预计收获\n4 日后"));
  EXPECT_TRUE(asked.empty());
  shown->setup(Value{{"id", 4}, {"harvestable", true}});
  h.frames(1);
  ASSERT_TRUE(h.tap_text("收获作物\n今日起薯"));
  EXPECT_EQ(asked, (std::vector<int>{4}));
  EXPECT_THAT(h.visible_texts(), Not(Contains("管事：")));
}

}  // namespace
}  // namespace tv::ui

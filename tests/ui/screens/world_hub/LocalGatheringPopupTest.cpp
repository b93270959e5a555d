// The labour ledger's cards: what a card's button and line say for each kind
// of labour and block, and the ledger a real game shows once a labour's times
// for the day are spent.

#include "ui/screens/world_hub/LocalGatheringPopup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/harness/GameScreenFixture.h"

namespace tv::ui {
namespace {

using P = LocalGatheringPopup;

TEST(LocalGatheringPopupTest, EachCardSaysWhatItsButtonDoesOrWhyItCannot) {
  struct Row {
    const char* name;
    Value action;
    const char* button;
    const char* line;
  };
  const Row rows[] = {
      {"open", {{"available", true}, {"title", "河床取水"}}, "执行", "可立即执行"},
      {"hunting",
       {{"available", true}, {"target_route", "hunting"}, {"title", "外出狩猎"}},
       "前往",
       "可立即执行"},
      {"the compost heap", {{"available", true}, {"id", "prepare_household_compost"}}, "收取", "可立即执行"},
      {"before its day",
       {{"unlock_text", "第2日开放"}, {"blocked_title", "尚未开放"}, {"blocked_body", "第2日开放"}},
       "第2日开放",
       "第2日开放"},
      {"short of stamina", {{"blocked_title", "当前受阻"}}, "体力不足", "当前条件未齐。"},
      {"a long block cut",
       {{"blocked_title", "今日不能出猎再去"}, {"blocked_body", ""}},
       "今日不能出猎",
       "今日不能出猎再去"},
      // Spent for the day: it is open, not "尚未开放".
      {"its times spent today",
       {{"acquisition_state", "exhausted"},
        {"remaining_today", 0},
        {"blocked_title", "尚未开放"},
        {"blocked_body", ""}},
       P::USED_UP_BUTTON,
       P::USED_UP_BODY},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(P::button_text(row.action), row.button);
    EXPECT_EQ(P::sub_line(row.action), row.line);
  }
}

// A real game: the water fetched twice today, its card reads spent for the day.
TEST(LocalGatheringPopupTest, ALabourSpentForTheDayReadsSoInTheLedger) {
  test::ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto hub = test::stocked_game();
  for (int i = 0; i < 3; ++i)
    hub->dispatch(Value{{"type", "resource.collect"}, {"source_id", "muddy_hollow_water"}});
  auto* popup = h.mount(std::make_unique<LocalGatheringPopup>());
  popup->setup(get_value(*hub->snapshot_home(), "local_collection_overview"), "river_water");
  h.frames(3);
  auto* card = popup->find_child("LaborCard_muddy_hollow_water", true);
  ASSERT_NE(card, nullptr);
  std::vector<std::string> said;
  for (const std::string& t : h.visible_texts()) said.push_back(t);
  EXPECT_THAT(said, ::testing::Contains(P::USED_UP_BODY));
  EXPECT_THAT(said, ::testing::Not(::testing::Contains("尚未开放")));
}

}  // namespace
}  // namespace tv::ui

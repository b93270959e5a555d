// The labour ledger's cards: what a card's button and line say for each kind
// of labour and block, and the ledger a real game shows once a labour's times
// for the day are spent.

#include "ui/screens/world_hub/LocalGatheringPopup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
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

// The popup on a real game: the household stocked to work.
class LocalGatheringPopupGameTest : public test::GameScreenFixture {};

// A real game: the water fetched twice today, its card reads spent for the day.
TEST_F(LocalGatheringPopupGameTest, ALabourSpentForTheDayReadsSoInTheLedger) {
  use_game(test::stocked_game());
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

// A real game on the days around an opening: a labour names its opening day
// only while that day is ahead; past it, still shut by the story, it gives
// the game's reason instead of a day gone by.
TEST_F(LocalGatheringPopupGameTest, ALabourNamesItsOpeningDayOnlyWhileItIsAhead) {
  struct Row {
    int64_t day;
    const char* card;
    const char* stale;  // an opening day that must not show
    const char* shown;  // the button, when still shut
  };
  const Row rows[] = {
      {7, "LaborCard_cliff_limestone", nullptr, "第8日开放"},
      {11, "LaborCard_cliff_limestone", "第8日开放", nullptr},
      {1, "LaborCard_prepare_household_compost", nullptr, "第2日开放"},
      {11, "LaborCard_prepare_household_compost", "第2日开放", "体力不足"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.card) + " on day " + std::to_string(row.day));
    use_game(test::stocked_game());
    Value state = hub->state();
    state["calendar_clock"]["absolute_day"] = row.day;
    state["day"] = row.day;
    state["energy"] = 0;  // every labour shut: the button says why
    hub->replace_state(state);
    auto* popup = h.mount(std::make_unique<LocalGatheringPopup>());
    popup->setup(get_value(*hub->snapshot_home(), "local_collection_overview"), "");
    h.frames(3);
    auto* card = dynamic_cast<gfx::Control*>(popup->find_child(row.card, true));
    ASSERT_NE(card, nullptr);
    std::vector<std::string> said;
    std::function<void(Node*)> read = [&](Node* n) {
      if (auto* l = dynamic_cast<gfx::Label*>(n)) said.push_back(l->text());
      if (auto* b = dynamic_cast<gfx::Button*>(n)) said.push_back(b->text());
      for (Node* k : n->get_children()) read(k);
    };
    read(card);
    if (row.stale != nullptr) {
      EXPECT_THAT(said, ::testing::Not(::testing::Contains(row.stale)));
    }
    if (row.shown != nullptr) {
      EXPECT_THAT(said, ::testing::Contains(row.shown));
    }
    h.viewport().remove_child(popup);
  }
}

}  // namespace
}  // namespace tv::ui

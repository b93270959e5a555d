// The shared screen fixture: every command of the game in order, its refusals'
// titles, a new game starting the record again, and a recorder gone before its
// game that the game's later commands never reach.

#include "ui/harness/GameScreenFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tv::ui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class GameScreenFixtureTest : public GameScreenFixture {};

TEST_F(GameScreenFixtureTest, RecordsTheGamesCommandsAndRefusalsUntilANewGameStarts) {
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  const Value refusal = hub->dispatch(Value{{"type", "workshop.craft"}, {"recipe_id", "water_bag"}});
  ASSERT_TRUE(get_bool(refusal, "blocked")) << refusal;
  EXPECT_THAT(sent_types(), ElementsAre("mainline.consume_story", "workshop.craft"));
  EXPECT_EQ(count("workshop.craft"), 1);
  EXPECT_THAT(refused, ElementsAre(get_string(refusal, "title")));

  start_game(Value::object());
  EXPECT_THAT(sent, IsEmpty());
  EXPECT_THAT(refused, IsEmpty());
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  EXPECT_THAT(sent_types(), ElementsAre("mainline.consume_story")) << "the new game is recorded, once";
}

TEST(CommandRecorderTest, AGameOutlivingItsRecorderDispatchesOnUnheard) {
  auto hub = new_test_game();
  {
    CommandRecorder recorder;
    recorder.listen(*hub);
    hub->dispatch(Value{{"type", "mainline.consume_story"}});
    EXPECT_EQ(recorder.count("mainline.consume_story"), 1);
  }
  const Value result = hub->dispatch(Value{{"type", "mainline.consume_story"}});
  EXPECT_TRUE(result.is_object());
}

}  // namespace
}  // namespace tv::ui::test

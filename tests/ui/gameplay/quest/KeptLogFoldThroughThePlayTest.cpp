// The quests' replay of the action log, read only from the entries added since
// the last replay that wrote nothing, and the home's quest overview taken as
// stored when those entries change no objective: through the careful
// player's game to day 31, a hub whose quest module keeps nothing (every
// replay afresh, every overview rebuilt) is sent the same commands, and after
// each one the two games and their records must be the same.

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "support/PlayedGame.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/quest/Chapter1QuestSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {
namespace {

const Chapter1QuestSystem* quests_of(GameDataCenter& hub) {
  for (GameModule* m : hub.dispatch_order())
    if (auto* q = dynamic_cast<Chapter1QuestSystem*>(m)) return q;
  return nullptr;
}

TEST(KeptLogFoldThroughThePlayTest, EveryCommandOfThePlayGivesWhatAFreshReplayGives) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(play::play_options());
  auto fresh = GameDataCenter::new_chapter1(play::play_options());
  for (GameModule* m : fresh->dispatch_order())
    if (auto* q = dynamic_cast<IChapter1QuestSystem*>(m)) q->keep_objectives(nullptr, nullptr);
  const Chapter1QuestSystem* kept = quests_of(*hub);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(kept->kept_objectives(), nullptr);

  play::CarefulPlayer player(*hub);
  hub->snapshot_home();
  fresh->snapshot_home();
  int64_t commands = 0;
  while (TimeProgressionSystem::absolute_day_from_state(hub->state()) < 31 && commands < 400 &&
         player.step()) {
    const Value& command = player.sent().back();
    SCOPED_TRACE(std::to_string(commands) + " " + canonical_json(command));
    fresh->dispatch(command);
    ++commands;
    ASSERT_EQ(dict_ref(hub->state(), "quest_state"), dict_ref(fresh->state(), "quest_state"));
    ASSERT_TRUE(hub->state() == fresh->state());
    // The records a screen reads after the tap: the home's, then the full one.
    ASSERT_EQ(*hub->snapshot_home(), *fresh->snapshot_home());
    ASSERT_EQ(dict_ref(*hub->snapshot(), "quest_state"), dict_ref(*fresh->snapshot(), "quest_state"));
  }
  EXPECT_GE(TimeProgressionSystem::absolute_day_from_state(hub->state()), 31);
  // The fold was read from, not only kept: entries were skipped.
  EXPECT_GT(kept->kept_objectives()->log_entries_skipped(), 0u);
}

}  // namespace
}  // namespace tv

// The stale-command guard on the packaged game: a home-bar command built for a
// stage the game has left is refused whole; one built for the current stage
// goes through.
#include <gtest/gtest.h>

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace {

using tv::Value;

TEST(StaleCommandThroughHubTest, AStaleStageIsRefusedAndTheCurrentOnePasses) {
  auto hub = tv::GameDataCenter::new_chapter1();
  const Value context = (*hub->snapshot_home())["action_context"];
  const std::string stage = tv::get_string(context, "stage_id");
  ASSERT_FALSE(stage.empty());
  const Value before = hub->state();

  Value stale = {{"type", "survival.execute_action"},
                 {"action_id", "rest_conserve"},
                 {"expected_stage_id", "a_stage_long_gone"},
                 {"action_revision", tv::get_int(context, "revision")}};
  const Value refused = hub->dispatch(stale);
  EXPECT_FALSE(tv::get_bool(refused, "success"));
  EXPECT_EQ(refused["title"], "眼下局势已变");
  EXPECT_EQ(tv::canonical_json(hub->state()["calendar_clock"]), tv::canonical_json(before["calendar_clock"]));
  EXPECT_EQ(hub->state()["energy"], before["energy"]);

  Value fresh = stale;
  fresh["expected_stage_id"] = stage;
  const Value passed = hub->dispatch(fresh);
  EXPECT_NE(passed["title"], "眼下局势已变") << passed.dump();
}

}  // namespace

// The real chapter: when the table's tomato quest completes, the main quests
// before it (roots, the first meal, the first field) count as completed in the
// section at once, with their flags, as a reload of the same save has them;
// only the quest that completed is told as done.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

bool holds(const Value& list, const char* id) {
  for (const Value& v : list)
    if (v == id) return true;
  return false;
}

TEST(MainQuestPrerequisitesTest, ACompletedMainQuestsPrerequisitesCountAtOnceAsAReloadHasThem) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  Value state = hub->state();
  // The first field is behind the household, as the beats leave it: its
  // quests are done by their flags, none of them in the completed list.
  for (const char* id : {"find_roots", "process_roots", "first_meal", "plant_sweet_potato"})
    state["story_flags"][std::string("quest_completed_") + id] = true;
  state["story_flags"]["first_water_secured"] = true;
  state["mainline_flow"]["active_beat_id"] = "beat_tomato_table";
  state["mainline_flow"]["active_quest_id"] = "tomato_on_table";
  state["mainline_flow"]["phase"] = "task_active";
  // The table's tomato is in and cooked already.
  state["farm"]["harvested_crop_counts"]["tomato"] = 1;
  state["cooking"]["recipe_mastery"]["tomato_stew"] = 1;
  hub->replace_state(std::move(state));

  const Value result =
      hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "daily_water_plan"}});
  ASSERT_TRUE(get_bool(result, "success")) << result;
  const Value live = array_ref(dict_ref(hub->state(), "quest_state"), "completed_ids");
  ASSERT_TRUE(holds(live, "tomato_on_table")) << live;

  auto reloaded = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  ASSERT_TRUE(get_bool(reloaded->load_save(hub->to_save()), "success"));
  const Value fresh = array_ref(dict_ref(reloaded->state(), "quest_state"), "completed_ids");
  for (const char* id : {"find_roots", "process_roots", "first_meal", "plant_sweet_potato"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(holds(live, id));
    EXPECT_TRUE(holds(fresh, id));
  }
  EXPECT_EQ(live, fresh);
  EXPECT_EQ(dict_ref(hub->state(), "story_flags"), dict_ref(reloaded->state(), "story_flags"));
  EXPECT_EQ(dict_ref(hub->state(), "unlocks"), dict_ref(reloaded->state(), "unlocks"));
  // Only the tomato quest is told as done this command.
  ASSERT_EQ(array_ref(result, "quest_progress").size(), 1u) << result;
  EXPECT_EQ(get_string(array_ref(result, "quest_progress")[0], "id"), "tomato_on_table");
}

}  // namespace
}  // namespace tv

// The first meal's choice on the real chapter: the story reader shows it on the
// page of the meal's own script, and the answer given there settles the beat,
// so the hub does not ask it again; read without an answer, the beat waits at
// its choice as before.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// A game standing at the first meal with its story waiting to be read.
std::unique_ptr<GameDataCenter> at_the_first_meal() {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  Value save = hub->to_save();
  Value& flow = save["state"]["mainline_flow"];
  flow["active_beat_id"] = "beat_first_meal";
  flow["phase"] = "story_pending";
  flow["pending_story_ids"] = Value::array({"first_meal"});
  flow["active_quest_id"] = "";
  flow["completed_beat_ids"] = Value::array({"beat_wake"});
  EXPECT_TRUE(get_bool(hub->load_save(save), "success"));
  return hub;
}

TEST(MainlineChoiceAskedOnceTest, TheReadersAnswerSettlesTheBeat) {
  auto hub = at_the_first_meal();
  const int64_t regard = get_int(hub->state()["npc_affections"], "vuz");
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "story.select_branch_choice"},
                                           {"script_id", "ch1_act03_first_meal"},
                                           {"node_id", "first_meal"},
                                           {"choice_id", "meal_child_first"}}),
                       "success"));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "mainline.consume_story"}}), "success"));

  const Value& flow = hub->state()["mainline_flow"];
  EXPECT_EQ(flow["phase"], "story_pending");
  EXPECT_EQ(flow["pending_story_ids"], Value::array({"first_water"}));
  EXPECT_EQ(flow["selected_branches"]["beat_first_meal"], "meal_child_first");
  EXPECT_TRUE(get_bool(hub->state()["story_flags"], "first_meal_done"));
  EXPECT_EQ(get_int(hub->state()["npc_affections"], "vuz"), regard + 3);
  // Nothing is left to choose: the beat refuses a second answer.
  EXPECT_FALSE(
      get_bool(hub->preview(Value{{"type", "mainline.resolve_choice"}, {"choice_id", "meal_share_evenly"}}),
               "available"));
}

TEST(MainlineChoiceAskedOnceTest, ReadWithoutAnAnswerTheBeatWaitsAtItsChoice) {
  auto hub = at_the_first_meal();
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "mainline.consume_story"}}), "success"));
  const Value& flow = hub->state()["mainline_flow"];
  EXPECT_EQ(flow["phase"], "choice_active");
  EXPECT_FALSE(get_bool(hub->state()["story_flags"], "first_meal_done"));
  EXPECT_TRUE(
      get_bool(hub->dispatch(Value{{"type", "mainline.resolve_choice"}, {"choice_id", "meal_share_evenly"}}),
               "success"));
  EXPECT_EQ(hub->state()["mainline_flow"]["selected_branches"]["beat_first_meal"], "meal_share_evenly");
}

}  // namespace
}  // namespace tv

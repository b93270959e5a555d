// The first raid on the real chapter: preparing the defence queues no story
// that says the night was held; that story comes once a wave is held and the
// aftermath settled, before the morning after.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

bool mentions(const Value& list, const char* id) {
  for (const Value& v : list)
    if (v == id) return true;
  return false;
}

TEST(FirstRaidToldInOrderTest, TheHeldNightIsToldAfterTheRaid) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  Value save = hub->to_save();
  Value& flow = save["state"]["mainline_flow"];
  flow["active_beat_id"] = "beat_prepare_first_defense";
  flow["phase"] = "choice_active";
  flow["pending_story_ids"] = Value::array();
  flow["active_quest_id"] = "";
  save["state"]["current_node_id"] = "prepare_first_defense";
  ASSERT_TRUE(get_bool(hub->load_save(save), "success"));

  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "manor.prepare_defense"}}), "success"));
  const Value& prepared = hub->state()["mainline_flow"];
  EXPECT_EQ(prepared["active_beat_id"], "beat_survive_first_raid");
  EXPECT_FALSE(mentions(prepared["pending_story_ids"], "first_raid")) << prepared;

  // The night comes, a wave is held and the aftermath is settled.
  hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  hub->dispatch(Value{{"type", "manor.auto_deploy"}});
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "manor.begin_raid"}}), "success"));
  for (const char* tactic : {"hold_wall", "rescue_fire"})
    hub->dispatch(Value{{"type", "manor.resolve_wave"}, {"tactic_id", tactic}});
  ASSERT_TRUE(get_bool(
      hub->dispatch(Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "tally_losses"}}), "success"));
  const Value& held = hub->state()["mainline_flow"];
  ASSERT_GE(held["pending_story_ids"].size(), 2u) << held;
  EXPECT_EQ(held["pending_story_ids"][0], "first_raid");
  EXPECT_EQ(held["pending_story_ids"][1], "first_defense_aftermath");
}

}  // namespace
}  // namespace tv

// The first raid on the real chapter: preparing the defence queues no story
// that says the night was held; that story comes once a wave is held and the
// aftermath settled, before the morning after. Holding the night is the quest
// "守住首次夜袭", completed then with its rewards, not passed over.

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

// The fight itself, as the defence page sends it: the night comes, a wave is
// held and the aftermath is settled.
// `quest_waits`: the quest is not done before the aftermath is settled.
void fight(GameDataCenter& hub, bool quest_waits) {
  hub.dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  hub.dispatch(Value{{"type", "manor.auto_deploy"}});
  ASSERT_TRUE(get_bool(hub.dispatch(Value{{"type", "manor.begin_raid"}}), "success"));
  for (const char* tactic : {"hold_wall", "rescue_fire"})
    hub.dispatch(Value{{"type", "manor.resolve_wave"}, {"tactic_id", tactic}});
  if (quest_waits) {
    EXPECT_FALSE(mentions(hub.state()["quest_state"]["completed_ids"], "survive_first_raid"))
        << "the night is not held before its aftermath is settled";
  }
  ASSERT_TRUE(get_bool(
      hub.dispatch(Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "tally_losses"}}), "success"));
}

TEST(FirstRaidToldInOrderTest, TheHeldNightIsToldAfterTheRaid) {
  // A new game reaches the raid's beat by preparing the defence; a game saved
  // while the beat still waited on the raid's evidence (no quest named) must
  // come out the same way, its stories told once.
  struct Row {
    const char* name;
    bool saved_waiting_for_evidence;
  };
  for (const Row row : {Row{"prepared in this game", false}, Row{"saved waiting for evidence", true}}) {
    SCOPED_TRACE(row.name);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    auto hub = GameDataCenter::new_chapter1();
    Value save = hub->to_save();
    Value& flow = save["state"]["mainline_flow"];
    flow["active_beat_id"] = "beat_prepare_first_defense";
    flow["phase"] = "choice_active";
    flow["pending_story_ids"] = Value::array();
    flow["active_quest_id"] = "";
    save["state"]["current_node_id"] = "prepare_first_defense";
    // The walls went up first: the quests before the raid are done.
    save["state"]["quest_state"]["completed_ids"] = Value::array({"build_first_wall"});
    ASSERT_TRUE(get_bool(hub->load_save(save), "success"));

    ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "manor.prepare_defense"}}), "success"));
    const Value& prepared = hub->state()["mainline_flow"];
    EXPECT_EQ(prepared["active_beat_id"], "beat_survive_first_raid");
    EXPECT_FALSE(mentions(prepared["pending_story_ids"], "first_raid")) << prepared;
    if (row.saved_waiting_for_evidence) {
      Value saved = hub->to_save();
      saved["state"]["mainline_flow"]["phase"] = "choice_active";
      saved["state"]["mainline_flow"]["active_quest_id"] = "";
      ASSERT_TRUE(get_bool(hub->load_save(saved), "success"));
      ASSERT_EQ(hub->state()["mainline_flow"]["phase"], "choice_active");
    }

    fight(*hub, !row.saved_waiting_for_evidence);
    const Value& held = hub->state()["mainline_flow"];
    ASSERT_EQ(held["pending_story_ids"].size(), 3u) << held;
    EXPECT_EQ(held["pending_story_ids"][0], "first_raid");
    EXPECT_EQ(held["pending_story_ids"][1], "first_defense_aftermath");
    EXPECT_TRUE(get_bool(hub->state()["story_flags"], "first_defense_won"));
    if (!row.saved_waiting_for_evidence) {
      const Value& state = hub->state();
      EXPECT_TRUE(mentions(state["quest_state"]["completed_ids"], "survive_first_raid"));
      EXPECT_TRUE(get_bool(state["story_flags"], "quest_completed_survive_first_raid"));
      for (const char* unlock : {"battle_log", "main_quest_black_wind"})
        EXPECT_TRUE(get_bool(state["unlocks"], unlock)) << unlock;
    }

    // Read through, the raid's stories do not come round again.
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "mainline.consume_story"}}), "success")) << i;
    const Value& read = hub->state()["mainline_flow"];
    EXPECT_EQ(read["active_beat_id"], "beat_chapter1_hour_end");
    EXPECT_EQ(read["phase"], "choice_active");
    EXPECT_TRUE(read["pending_story_ids"].empty()) << read;
  }
}

}  // namespace
}  // namespace tv

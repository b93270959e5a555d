// The workshop's two rewards under a test clock: the temporary slot's hour of
// real time, its renewal and lock, a batch that outlives it, the instant
// finish of the first active batch, and the transaction ids each reward
// accepts once, only when the ad service confirms them.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "WorkshopFixtures.h"
#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/workshop/WorkshopSystem.h"

namespace tv {
namespace {

using namespace workshop_test;

class WorkshopRewardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    // The ad service confirms the ids it issued, each for its own placement.
    ws.set_reward_checks([this](const std::string& id) { return slot_ids.count(id) != 0; },
                         [this](const std::string& id) { return finish_ids.count(id) != 0; });
  }

  TestClock clock{0, 1'700'000'000.0};
  WorkshopSystem ws = fixture_workshop();
  std::set<std::string> slot_ids = {"tx-1", "tx-2", "tx-3"};
  std::set<std::string> finish_ids = {"done-1", "done-2", "done-3"};

  Value play(Value& state, const Value& command, double roll = 0.0) const {
    Value rolls = Value::array({roll});
    Value out = ws.settle(state, command, rolls);
    EXPECT_EQ(get_bool(ws.preview(state, command), "available"), get_bool(out["result"], "success"))
        << command;
    if (get_bool(out["result"], "success")) apply_effects(state, out["effects"]);
    return out;
  }
  Value grant(Value& state, const char* id) const {
    return play(state, Value{{"type", "workshop.rewarded_add_queue_slot"}, {"transaction_id", id}});
  }
  Value finish(Value& state, const char* id) const {
    return play(state, Value{{"type", "workshop.rewarded_complete"}, {"transaction_id", id}});
  }
  Value craft(Value& state, const char* recipe, double roll = 0.0) const {
    return play(state, Value{{"type", "workshop.craft"}, {"recipe_id", recipe}}, roll);
  }
  static const Value& queue(const Value& state) { return state["workshop"]["queue"]; }
};

TEST_F(WorkshopRewardsTest, TheTemporarySlotLivesOneHourOfRealTime) {
  Value state = household();
  const Value granted = grant(state, "tx-1");
  ASSERT_TRUE(get_bool(granted["result"], "success")) << granted;
  EXPECT_EQ(granted["result"]["title"], "临时工位已开");
  EXPECT_EQ(granted["effects"]["narration"]["title"], "临时工位已开");
  ASSERT_EQ(queue(state).size(), 4u);
  const Value& slot = queue(state)[3];
  EXPECT_TRUE(get_bool(slot, "ad_slot"));
  EXPECT_EQ(slot["state"], "idle");
  EXPECT_EQ(get_int(slot, "ad_expires_at"), 1'700'000'000 + 3600);
  EXPECT_EQ(grant(state, "tx-2")["result"]["title"], "工位还在生效");

  clock.advance(1800);
  Value o = ws.build_snapshot(state);
  EXPECT_EQ(o["ad_queue_slot"],
            J(R"({"present": true, "alive": true, "minutes_left": 30, "state": "idle"})"));
  // Past the hour the slot reads locked, though the stored one still says idle.
  clock.advance(1801);
  o = ws.build_snapshot(state);
  EXPECT_EQ(o["ad_queue_slot"],
            J(R"({"present": true, "alive": false, "minutes_left": 0, "state": "locked"})"));
  EXPECT_EQ(o["queue"][3]["state"], "locked");
  EXPECT_EQ(queue(state)[3]["state"], "idle");
  // A new ad renews the same slot in place.
  grant(state, "tx-2");
  ASSERT_EQ(queue(state).size(), 4u);
  EXPECT_EQ(queue(state)[3]["state"], "idle");
  EXPECT_EQ(get_int(queue(state)[3], "ad_expires_at"), 1'700'000'000 + 3601 + 3600);
  // Setting the device clock back lengthens what is left.
  clock.set_unix_time(1'700'000'000.0);
  EXPECT_EQ(get_int(ws.build_snapshot(state)["ad_queue_slot"], "minutes_left"), 120);
}

TEST_F(WorkshopRewardsTest, ABatchOutlivesTheSlotsHour) {
  Value state = household();
  craft(state, "rope_bag");
  craft(state, "rope_bag");
  EXPECT_EQ(craft(state, "rope_bag")["result"]["title"], "队列已满");
  grant(state, "tx-1");
  const Value third = craft(state, "rope_bag");
  ASSERT_TRUE(get_bool(third["result"], "success")) << third;
  EXPECT_EQ(queue(state)[3]["state"], "queued");
  EXPECT_TRUE(get_bool(queue(state)[3], "ad_slot")) << "the batch keeps the slot's marking";
  clock.advance(7200);
  apply_effects(state, ws.advance_time_effects(state, 8));
  EXPECT_EQ(queue(state)[3]["state"], "active") << "a working slot is never locked by its hour";
  apply_effects(state, ws.advance_time_effects(state, 1));
  EXPECT_EQ(queue(state)[3]["state"], "locked");
  EXPECT_EQ(get_int(queue(state)[3], "ad_expires_at"), 1'700'000'000 + 3600);
  EXPECT_EQ(state["inventory"]["water_bag"], 3);
  // A renewal while a batch still runs gives a new hour and leaves the batch running.
  Value busy = household();
  grant(busy, "tx-1");
  busy["workshop"]["queue"][0]["state"] = "active";
  busy["workshop"]["queue"][1]["state"] = "active";
  craft(busy, "rope_bag");
  clock.advance(4000);
  grant(busy, "tx-2");
  EXPECT_EQ(queue(busy)[3]["state"], "queued");
  EXPECT_EQ(get_int(queue(busy)[3], "ad_expires_at"), 1'700'000'000 + 7200 + 4000 + 3600);
}

TEST_F(WorkshopRewardsTest, TheInstantFinishAlwaysSucceeds) {
  Value state = household();
  craft(state, "brick", 0.9);  // the roll failed
  const Value done = finish(state, "done-1");
  ASSERT_TRUE(get_bool(done["result"], "success")) << done;
  EXPECT_EQ(done["result"]["title"], "加急落成");
  EXPECT_TRUE(get_bool(done["result"], "craft_success"));
  EXPECT_EQ(done["effects"]["inventory_change"], J(R"({"fired_brick": 2})")) << "no ash on this road";
  EXPECT_EQ(done["effects"]["acquisition_ledger_change"], J(R"({"fired_brick": {"workshop": 2}})"));
  EXPECT_EQ(state["workshop"]["completed_recipe_counts"]["brick"], 1);
  EXPECT_EQ(state["workshop"]["logs"][0]["text"], "砖坯看广告加急落成");
  EXPECT_EQ(get_int(state, "energy"), 20);

  // Only an active batch is a target; a queued one is not.
  Value queued = household();
  queued["workshop"] = ws.initial_state();
  queued["workshop"]["queue"][0]["state"] = "active";
  craft(queued, "rope_bag");
  queued["workshop"]["queue"][0]["state"] = "idle";
  EXPECT_EQ(finish(queued, "done-2")["result"]["title"], "炉上无活");
  EXPECT_FALSE(get_bool(ws.build_snapshot(queued), "rewarded_complete_available"));
  // An empty work order is refused and its id is not spent.
  Value hollow = household();
  craft(hollow, "hollow");
  EXPECT_EQ(finish(hollow, "done-3")["result"]["title"], "配方缺产物");
  EXPECT_TRUE(hollow["workshop"]["processed_reward_transactions"].empty());
}

TEST_F(WorkshopRewardsTest, EachTransactionPaysOnceAndOnlyWhenConfirmed) {
  Value state = household();
  struct Row {
    const char* name;
    const char* id;
    const char* title;
  };
  for (const Row& row : {Row{"blank", "  ", "奖励凭据缺失"}, Row{"never issued", "forged", "广告凭据无效"},
                         Row{"issued for the other reward", "done-1", "广告凭据无效"}}) {
    const Value out = grant(state, row.id);
    EXPECT_EQ(out["result"]["title"], row.title) << row.name;
    EXPECT_EQ(out["result"]["emphasis"], J(R"(["广告奖励"])")) << row.name;
    EXPECT_TRUE(out["effects"].empty()) << row.name;
  }
  // The id is trimmed once, so the stored form is the one checked again.
  ASSERT_TRUE(get_bool(grant(state, " tx-3 ")["result"], "success"));
  EXPECT_EQ(state["workshop"]["processed_reward_transactions"], J(R"(["tx-3"])"));
  clock.advance(3601);
  EXPECT_EQ(grant(state, "tx-3")["result"]["title"], "奖励已经到账");

  // Only the 20 newest ids are kept: the first may come round again.
  Value many = household();
  for (int i = 0; i < 21; ++i) {
    const std::string id = "ad-" + std::to_string(i);
    slot_ids.insert(id);
    clock.advance(3601);
    ASSERT_TRUE(get_bool(grant(many, id.c_str())["result"], "success")) << id;
  }
  EXPECT_EQ(many["workshop"]["processed_reward_transactions"].size(), 20u);
  EXPECT_EQ(many["workshop"]["processed_reward_transactions"][0], "ad-1");
  clock.advance(3601);
  EXPECT_TRUE(get_bool(grant(many, "ad-0")["result"], "success"));

  // Without a check from the ad service nothing is granted.
  const WorkshopSystem bare = fixture_workshop();
  Value rolls = Value::array();
  EXPECT_EQ(bare.settle(household(),
                        Value{{"type", "workshop.rewarded_add_queue_slot"}, {"transaction_id", "tx-1"}},
                        rolls)["result"]["title"],
            "广告凭据无效");
}

}  // namespace
}  // namespace tv

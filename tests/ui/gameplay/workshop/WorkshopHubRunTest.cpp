// A real chapter through the hub with the desktop's ad service: the workshop
// is raised, a water bag goes on the fire, one video opens the temporary slot
// and another finishes the batch at once; each video pays only the reward it
// was watched for, and only once.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/ads/AdService.h"
#include "ui/ads/adapters/MockAdAdapter.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/platform/PlatformTestFolder.h"

namespace tv {
namespace {

// Members are destroyed in reverse order, so the folder declared first outlives the hub and the ad
// service. The hub's callbacks reach the service through `this`, so commands may be sent only
// after SetUp has created it.
class WorkshopHubRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    auto adapter = std::make_unique<MockAdAdapter>();
    // Set before the adapter is moved into the service, because the local pointer is empty
    // afterwards.
    adapter->rewarded_ready = true;
    ads = std::make_unique<AdService>(Value{{"ads",
                                             {{"enabled", true},
                                              {"workshop_queue_slot_enabled", true},
                                              {"workshop_complete_enabled", true}}}},
                                      std::move(adapter));
    ASSERT_TRUE(get_bool(ads->initialize_after_privacy(true), "ok"));
    // These three connections close the loop: a finished video leaves its transaction id in
    // last_tx, the hub asks the service whether an id is good for a kind of reward, and the
    // service sees each command with its result, which lets it mark the id used.
    ads->rewarded_completed.connect([this](const std::string&, const std::string& tx) { last_tx = tx; });
    hub->set_reward_checks([this](const std::string& kind) { return ads->reward_check(kind); });
    hub->command_dispatched.connect([this](const Value& c, const Value& r) { ads->observe_command(c, r); });
    // The levels are copied, one is changed and the full map is sent back, so the other buildings
    // keep theirs even if the hub replaces the map whole.
    Value levels = get_dict(dict_ref(hub->state(), "manor"), "building_levels");
    levels["workshop"] = 1;
    ASSERT_TRUE(hub->apply_effects(Value{{"manor_change", Value{{"building_levels", levels}}}}));
  }

  PlatformTestFolder folder;
  std::unique_ptr<GameDataCenter> hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  std::unique_ptr<AdService> ads;
  std::string last_tx;

  // Clearing first means a video that reports no completion returns an empty id, not the previous
  // one. The id is read as soon as show_rewarded returns, so this relies on the mock finishing
  // within the call.
  std::string watch(const char* placement) {
    last_tx.clear();
    EXPECT_TRUE(get_bool(ads->show_rewarded(placement), "ok")) << placement;
    return last_tx;
  }
  Value reward(const char* type, const std::string& tx) {
    return hub->dispatch(Value{{"type", type}, {"transaction_id", tx}});
  }
  // Refers into the hub's live state, so it is fetched again after each command and not held
  // across one.
  const Value& queue() const { return array_ref(dict_ref(hub->state(), "workshop"), "queue"); }
};

TEST_F(WorkshopHubRunTest, VideosOpenASlotAndFinishABatch) {
  EXPECT_EQ(reward("workshop.rewarded_add_queue_slot", "made-up")["title"], "广告凭据无效");
  const std::string slot_tx = watch("workshop_queue_slot");
  ASSERT_FALSE(slot_tx.empty());
  const Value opened = reward("workshop.rewarded_add_queue_slot", slot_tx);
  ASSERT_TRUE(get_bool(opened, "success")) << opened;
  // Three ordinary slots and the temporary one, which is appended last, at index 3.
  EXPECT_EQ(queue().size(), 4u);
  EXPECT_TRUE(get_bool(queue()[3], "ad_slot"));
  // A spent id is told apart from an invented one: the answer says the reward has already arrived,
  // not that the proof is invalid.
  EXPECT_EQ(reward("workshop.rewarded_add_queue_slot", slot_tx)["title"], "奖励已经到账");

  // A batch has to be running first, so that the refusal below is due to the wrong kind of video
  // and not to an empty queue.
  const Value crafted = hub->dispatch(Value{{"type", "workshop.craft"}, {"recipe_id", "water_bag"}});
  ASSERT_TRUE(get_bool(crafted, "success")) << crafted;
  // A video watched for the slot does not pay the instant finish.
  const std::string stray_tx = watch("workshop_queue_slot");
  EXPECT_EQ(reward("workshop.rewarded_complete", stray_tx)["title"], "广告凭据无效");
  const std::string finish_tx = watch("workshop_complete");
  const Value done = reward("workshop.rewarded_complete", finish_tx);
  ASSERT_TRUE(get_bool(done, "success")) << done;
  EXPECT_EQ(done["title"], "加急落成");
  EXPECT_EQ(done["changes"]["inventory"]["water_bag"]["after"], 1);
  // Finishing early must still enter the bag in the ledger under its source, the workshop.
  EXPECT_EQ(get_int(dict_ref(dict_ref(hub->state(), "resource_economy"), "acquisition_ledger")["water_bag"],
                    "workshop"),
            1);
  EXPECT_FALSE(ads->has_unconsumed_transaction(finish_tx)) << "the service marks the id used";
  EXPECT_EQ(queue()[0]["state"], "idle");

  const auto snapshot = hub->snapshot_for_screen("workshop");
  // A reference into the snapshot, which the local above keeps alive.
  const Value& overview = snapshot->at("workshop_overview");
  EXPECT_TRUE(get_bool(overview, "built"));
  EXPECT_TRUE(get_bool(overview["ad_queue_slot"], "alive"));
  // The batch is finished and its slot idle, so there is nothing left for a video to complete.
  EXPECT_FALSE(get_bool(overview, "rewarded_complete_available"));
}

}  // namespace
}  // namespace tv

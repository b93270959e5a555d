/*
 * Checks that a rewarded video takes a run at a bad ending back to its checkpoint, and that only a
 * granted rewind is saved. A request goes from the coordinator to the ad service and its mock,
 * whose completion comes back through the service and ends in a command to the hub; the hub's
 * answer is then emitted and, if it succeeded, saved. The fixture reaches the ending by editing a
 * save and loading it, after the service and hub are linked. Each test builds its own coordinator,
 * whose signals fill the fixture's lists.
 */
#include "ui/ads/RewardedRewindCoordinator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ads/AdService.h"
#include "ui/ads/adapters/MockAdAdapter.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/run/RunCheckpoints.h"
#include "ui/platform/PlatformTestFolder.h"

namespace tv {
namespace {

// A hub at a bad ending with one checkpoint, an ad service whose mock
// completes during the show, and a counted save.
struct RewindTest : ::testing::Test {
  // Declared first, so it exists before the hub is built and outlives it.
  PlatformTestFolder folder;
  std::unique_ptr<GameDataCenter> hub = GameDataCenter::new_chapter1();
  MockAdAdapter* mock = nullptr;
  std::unique_ptr<AdService> ads;
  int saves = 0;
  std::vector<Value> completed;
  std::vector<Value> failed;

  void SetUp() override {
    auto adapter = std::make_unique<MockAdAdapter>();
    adapter->rewarded_ready = true;
    mock = adapter.get();
    ads = std::make_unique<AdService>(Value{{"ads", {{"enabled", true}, {"rewarded_rewind_enabled", true}}}},
                                      std::move(adapter));
    ASSERT_TRUE(get_bool(ads->initialize_after_privacy(true), "ok"));
    hub->set_reward_checks([this](const std::string& kind) { return ads->reward_check(kind); });
    hub->command_dispatched.connect([this](const Value& c, const Value& r) { ads->observe_command(c, r); });
    Value save = GameSaveCodec::to_save(*hub);
    // A reference, so the edits below land in the save that is loaded at the end.
    Value& state = save["state"];
    // Copied before the status changes: the checkpoint must hold the run as it was before the
    // ending, or a rewind would lead straight back to one.
    const Value earlier = state;
    state["run_state"]["status"] = "ending";
    state["run_state"]["current_ending_id"] = "starved_house";
    ASSERT_TRUE(RunCheckpoints::apply_checkpoint_save(
        state, Value{{"id", "day_1_node"}, {"label", "第一日"}, {"day", 1}, {"state", earlier}}));
    ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*hub, save), "success"));
  }
  std::unique_ptr<RewardedRewindCoordinator> coordinator() {
    auto c = std::make_unique<RewardedRewindCoordinator>(ads.get(), hub.get(), [this] { ++saves; });
    c->rewind_completed.connect([this](const Value& r) { completed.push_back(r); });
    c->rewind_request_failed.connect([this](const Value& r) { failed.push_back(r); });
    return c;
  }
};

TEST_F(RewindTest, ACompletedVideoRewindsAndSavesOnce) {
  auto c = coordinator();
  const Value asked = c->request_rewind("day_1_node");
  EXPECT_TRUE(get_bool(asked, "ok"));
  ASSERT_EQ(completed.size(), 1u) << "done before request_rewind returns";
  EXPECT_TRUE(get_bool(completed[0], "success")) << completed[0].dump();
  EXPECT_EQ(completed[0]["title"], "回梦重落");
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(c->pending_checkpoint_id().empty());

  // The run has used its rewarded rewind: a second video is refused and not saved.
  Value save = GameSaveCodec::to_save(*hub);
  // Only the status is set back to ending. Everything else goes round through the save unchanged,
  // including what marks the rewind as used.
  save["state"]["run_state"]["status"] = "ending";
  GameSaveCodec::load_save(*hub, save);
  c->request_rewind("day_1_node");
  ASSERT_EQ(completed.size(), 2u);
  // The second answer also arrives as a completion, with success false, so the count of
  // completions grows while saves stays at 1.
  EXPECT_FALSE(get_bool(completed[1], "success"));
  EXPECT_EQ(saves, 1);
}

TEST_F(RewindTest, RefusalsReachTheScreen) {
  auto c = coordinator();
  EXPECT_EQ(c->request_rewind("")["message"], "广告奖励服务暂不可用");
  mock->rewarded_ready = false;
  EXPECT_EQ(c->request_rewind("day_1_node")["code"], "not_ready");
  // A background failure of the rewind placement still reaches the screen, mapped.
  mock->rewarded_failed.emit("run_rewind_once", "load_failed:timeout");
  // Two refused requests and one emitted failure make 3. The emitted one counts although neither
  // request got as far as a video.
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_EQ(failed[0], c->request_rewind("") /* same refusal again */);
  // The detail after the colon doesn't affect the sentence: load_failed:timeout reads the same as
  // load_failed.
  EXPECT_EQ(failed[2]["message"], "激励广告尚未准备好，请稍后再试");
  EXPECT_EQ(RewardedRewindCoordinator::failure_message("sdk_failed"), "广告暂时无法播放，请稍后再试");
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(completed.empty());
}

}  // namespace
}  // namespace tv

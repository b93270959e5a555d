// The xinhuo reward coordinator between a real chapter and the ad service:
// one video at a time, outcomes of other placements or of no request ignored,
// a completed video's command dispatched with its transaction and saved only
// when granted, and every failure reported with its sentence.

#include "ui/ads/RewardedXinhuoCoordinator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "ui/ads/AdService.h"
#include "ui/ads/adapters/MockAdAdapter.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// A chapter whose xinhuo system is awake with an emptied bottle, an ad service
// whose mock answers as each test sets it, and a counted save.
struct XinhuoRewardTest : ::testing::Test {
  std::unique_ptr<GameDataCenter> hub;
  MockAdAdapter* mock = nullptr;
  std::unique_ptr<AdService> ads;
  std::unique_ptr<RewardedXinhuoCoordinator> coordinator;
  int saves = 0;
  std::vector<std::pair<std::string, Value>> completed, failed;
  std::vector<std::string> closed;

  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 3}});
    auto adapter = std::make_unique<MockAdAdapter>();
    adapter->rewarded_ready = true;
    mock = adapter.get();
    ads = std::make_unique<AdService>(
        Value{{"ads", {{"enabled", true}, {"suihua_refill_enabled", true}, {"xinhuo_relief_enabled", true}}}},
        std::move(adapter));
    ASSERT_TRUE(get_bool(ads->initialize_after_privacy(true), "ok"));
    hub->set_reward_checks([this](const std::string& kind) { return ads->reward_check(kind); });
    hub->command_dispatched.connect([this](const Value& c, const Value& r) { ads->observe_command(c, r); });
    hub->apply_effects(Value{{"set_flag", "first_meal_done"}});
    hub->dispatch(Value{{"type", "xinhuo.mark_library_vo_played"}});
    hub->apply_effects(Value{{"xinhuo_change", Value{{"dew_current", 0}}}});
    coordinator = std::make_unique<RewardedXinhuoCoordinator>(ads.get(), hub.get(), [this] { ++saves; });
    coordinator->reward_completed.connect(
        [this](const std::string& kind, const Value& r) { completed.emplace_back(kind, r); });
    coordinator->reward_request_failed.connect(
        [this](const std::string& kind, const Value& r) { failed.emplace_back(kind, r); });
    coordinator->reward_closed.connect([this](const std::string& kind) { closed.push_back(kind); });
  }
  int64_t dew() const { return get_int(dict_ref(hub->state(), "xinhuo"), "dew_current"); }
};

TEST_F(XinhuoRewardTest, ACompletedVideoRefillsTheBottleAndSavesOnce) {
  const Value asked = coordinator->request_reward("suihua_refill");
  EXPECT_TRUE(get_bool(asked, "ok")) << asked;
  ASSERT_EQ(completed.size(), 1u) << "done before request_reward returns";
  EXPECT_EQ(completed[0].first, "suihua_refill");
  EXPECT_EQ(completed[0].second["title"], "岁华露已补满");
  EXPECT_EQ(dew(), 3);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(coordinator->pending_kind().empty());

  // A second video the same day is shown, refused by the module and not saved.
  hub->apply_effects(Value{{"xinhuo_change", Value{{"dew_current", 0}}}});
  coordinator->request_reward("suihua_refill");
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(completed[1].second["title"], "已补过");
  EXPECT_EQ(saves, 1);
  // The relief needs points at 0 and something out of reach: the waking point is still there.
  coordinator->request_reward("xinhuo_relief");
  ASSERT_EQ(completed.size(), 3u);
  EXPECT_EQ(completed[2].first, "xinhuo_relief");
  EXPECT_EQ(completed[2].second["title"], "薪火尚未断链");
  EXPECT_EQ(saves, 1);
}

TEST_F(XinhuoRewardTest, OneVideoAtATimeAndOnlyItsOwnOutcome) {
  mock->next_outcome = "none";  // the video is still playing
  EXPECT_TRUE(get_bool(coordinator->request_reward("suihua_refill"), "ok"));
  EXPECT_EQ(coordinator->pending_placement(), "suihua_refill_daily");
  const Value busy = coordinator->request_reward("xinhuo_relief");
  EXPECT_EQ(busy["code"], "busy");
  EXPECT_EQ(busy["message"], "已有激励广告正在处理，请稍候");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].first, "xinhuo_relief");
  EXPECT_EQ(coordinator->pending_kind(), "suihua_refill") << "the first stays pending";

  // Another coordinator's placement passes by.
  ads->rewarded_completed.emit("workshop_complete", "tx-other");
  ads->rewarded_closed.emit("workshop_complete");
  EXPECT_TRUE(completed.empty());
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(coordinator->pending_kind(), "suihua_refill");

  // A rebind (the player changed screens) keeps the request: the video's late
  // end still fills the bottle, saved through the new save.
  coordinator->rebind(hub.get(), [this] { saves += 10; });
  EXPECT_EQ(coordinator->pending_kind(), "suihua_refill");
  mock->rewarded_completed.emit("suihua_refill_daily", "late");
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0].first, "suihua_refill");
  EXPECT_EQ(dew(), 3);
  EXPECT_EQ(saves, 10);

  // A closed video is reported with its kind, and ends the request.
  coordinator->request_reward("suihua_refill");
  mock->rewarded_closed.emit("suihua_refill_daily");
  EXPECT_EQ(closed, std::vector<std::string>{"suihua_refill"});
  EXPECT_TRUE(coordinator->pending_kind().empty());
}

TEST_F(XinhuoRewardTest, FailuresAreReportedWithTheirSentence) {
  struct Row {
    const char* code;
    const char* message;
  };
  const std::vector<Row> rows = {{"provider_missing", "当前安装包未包含广告组件"},
                                 {"load_failed", "激励广告尚未准备好，请稍后再试"},
                                 {"play_failed", "广告播放失败，请检查网络后重试"},
                                 {"sdk_exploded", "广告暂时无法播放，请稍后再试"}};
  mock->next_outcome = "fail";
  for (const Row& row : rows) {
    failed.clear();
    mock->failure_code = row.code;
    coordinator->request_reward("xinhuo_relief");
    ASSERT_EQ(failed.size(), 1u) << row.code;
    EXPECT_EQ(failed[0].first, "xinhuo_relief");
    EXPECT_EQ(failed[0].second, (Value{{"ok", false}, {"code", row.code}, {"message", row.message}}))
        << row.code;
    EXPECT_TRUE(coordinator->pending_kind().empty()) << row.code;
  }
  // Refused before any video: an unknown kind, a video not loaded, no hub.
  failed.clear();
  EXPECT_EQ(coordinator->request_reward("rewind")["code"], "unavailable");
  mock->rewarded_ready = false;
  EXPECT_EQ(coordinator->request_reward("suihua_refill")["code"], "not_ready");
  EXPECT_TRUE(coordinator->pending_kind().empty());
  coordinator->rebind(nullptr, {});
  EXPECT_EQ(coordinator->request_reward("suihua_refill")["message"], "广告奖励服务暂不可用");
  EXPECT_EQ(failed.size(), 3u);
  EXPECT_TRUE(completed.empty());
  EXPECT_EQ(saves, 0);
}

TEST_F(XinhuoRewardTest, OnlyAVideoTheServiceSawCompleteIsRewarded) {
  // An id the ad service never issued, sent straight to the hub, is refused.
  const Value forged =
      hub->dispatch(Value{{"type", "xinhuo.rewarded_refill_dew"}, {"transaction_id", "made-up"}});
  EXPECT_EQ(forged["title"], "广告凭据无效");
  EXPECT_EQ(dew(), 0);
  // The id of a granted video is used up, here and at the service.
  coordinator->request_reward("suihua_refill");
  const Value& processed = array_ref(dict_ref(hub->state(), "xinhuo"), "processed_reward_transactions");
  ASSERT_EQ(processed.size(), 1u);
  EXPECT_FALSE(ads->has_unconsumed_transaction(processed[0].get<std::string>()));
}

}  // namespace
}  // namespace tv

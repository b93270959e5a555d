// Rewarded ads through the router: which coordinator a screen's request
// reaches, who hears the outcome, the rewind coordinator of the ending, the
// start of the ad service on the desktop road and the funnel in analytics.

#include <gmock/gmock.h>

#include "ui/ads/AdService.h"
#include "ui/ads/RewardedRewindCoordinator.h"
#include "ui/ads/adapters/AdAdapter.h"
#include "ui/platform/PlatformService.h"
#include "ui/platform/adapters/MockPlatformAdapter.h"
#include "ui/routing/RewardCoordinator.h"
#include "ui/routing/RewardedAdWiring.h"
#include "ui/routing/RouterFixture.h"

namespace tv::ui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;

// A video that runs until the test ends it.
class HeldAdAdapter final : public AdAdapter {
 public:
  Value initialize(const Value&) override { return Value{{"ok", true}, {"code", "ok"}, {"message", ""}}; }
  bool is_rewarded_ready(const std::string&) override { return true; }
  Value show_rewarded(const std::string& placement_id) override {
    shows.push_back(placement_id);
    return Value{{"ok", true}, {"code", "ok"}, {"message", ""}};
  }
  void finish(const std::string& placement_id) { rewarded_completed.emit(placement_id, "native"); }
  std::vector<std::string> shows;
};

// A domain's coordinator as the router sees it.
class FakeCoordinator final : public RewardCoordinator {
 public:
  explicit FakeCoordinator(GameDataCenter* hub) : hub(hub) {}
  Value request_reward(const std::string& kind) override {
    requests.push_back(kind);
    pending = kind;
    return Value{{"ok", true}};
  }
  void rebind(GameDataCenter* h, SaveFn) override {
    hub = h;
    ++rebinds;
  }
  void finish() { reward_completed.emit(pending, Value{{"success", true}, {"body", "雇工到了"}}); }
  GameDataCenter* hub;
  std::vector<std::string> requests;
  std::string pending;
  int rebinds = 0;
};

class RewardedAdWiringTest : public RouterFixture {
 protected:
  void SetUp() override {
    RewardedAdWiring::clear_factories_for_tests();  // only the fake below, whatever ran before
    RewardedAdWiring::register_factory(RewardFamily::Xinhuo, [this](AdService*, GameDataCenter* hub, auto) {
      auto c = std::make_unique<FakeCoordinator>(hub);
      xinhuo = c.get();
      ++made;
      return c;
    });
    RouterFixture::SetUp();
  }
  void TearDown() override {
    RewardedAdWiring::clear_factories_for_tests();
    RouterFixture::TearDown();
  }
  void before_router() override {
    // The desktop road: the platform service on its packaged configuration, the ad service on a held video.
    h.tree().root()->add_child(std::make_unique<PlatformService>());
    auto adapter = std::make_unique<HeldAdAdapter>();
    ad_adapter = adapter.get();
    ads = h.tree().root()->add_child(std::make_unique<AdService>(
        Value{{"ads", AdService::read_config(AdService::DEFAULT_CONFIG_PATH)}}, std::move(adapter)));
    RouterFixture::before_router();
  }
  ProbeScreen* enter(const char* r) {
    router->navigate_to(r);
    return shown();
  }
  Value analytics_events() {
    auto* mock = dynamic_cast<MockPlatformAdapter*>(PlatformService::find_under(h.tree().root())->adapter());
    return mock != nullptr ? get_array(mock->debug_state(), "events") : Value::array();
  }

  AdService* ads = nullptr;
  HeldAdAdapter* ad_adapter = nullptr;
  FakeCoordinator* xinhuo = nullptr;
  int made = 0;
};

TEST_F(RewardedAdWiringTest, OnTheDesktopTheAdServiceStartsAtBootAndForwardsItsFunnel) {
  EXPECT_TRUE(ads->initialized());
  EXPECT_TRUE(router->ad_wiring()->funnel_forwarded());
  ads->track_funnel("farm_labor_daily", "completed", "", Value{{"transaction_id", "tx-1"}});
  const Value events = analytics_events();
  ASSERT_FALSE(events.empty());
  const Value& last = events.back();
  EXPECT_EQ(get_string(last, "name"), "ad_funnel");
  const Value& props = dict_ref(last, "properties");
  EXPECT_EQ(get_string(props, "placement_id"), "farm_labor_daily");
  EXPECT_EQ(get_string(props, "stage"), "completed");
  EXPECT_EQ(get_string(props, "transaction_id"), "tx-1");
}

TEST_F(RewardedAdWiringTest, OneCoordinatorPerFamilyRebindsOnEveryEntryAndKeepsItsRequest) {
  ProbeScreen* farm = enter("farm_field");
  ASSERT_NE(xinhuo, nullptr);
  EXPECT_EQ(made, 1);
  farm->xinhuo_requested.emit("suihua_refill");
  EXPECT_THAT(xinhuo->requests, ElementsAre("suihua_refill"));
  // The storage screen shares it; entering it rebinds, and the request still waits.
  const int rebinds = xinhuo->rebinds;
  ProbeScreen* store = enter("inventory");
  EXPECT_EQ(made, 1);
  EXPECT_GT(xinhuo->rebinds, rebinds);
  EXPECT_EQ(xinhuo->pending, "suihua_refill");
  // The outcome goes to the screen shown when it arrives.
  xinhuo->finish();
  ASSERT_EQ(store->outcomes.size(), 1u);
  EXPECT_EQ(std::get<0>(store->outcomes[0]), RewardFamily::Xinhuo);
  EXPECT_EQ(std::get<1>(store->outcomes[0]), RewardOutcome::Completed);
  EXPECT_TRUE(farm->outcomes.empty());
  // A cached screen entered many times asks once per press.
  router->navigate_to("market");
  router->navigate_to("farm_field");
  router->navigate_to("market");
  router->navigate_to("farm_field");
  farm->xinhuo_requested.emit("xinhuo_relief");
  EXPECT_EQ(xinhuo->requests.size(), 2u);
  // A family no domain has registered answers "unavailable" to the screen.
  farm->farm_requested.emit("farm_labor");
  ASSERT_FALSE(farm->outcomes.empty());
  EXPECT_EQ(std::get<1>(farm->outcomes.back()), RewardOutcome::Failed);
  EXPECT_EQ(get_string(std::get<2>(farm->outcomes.back()), "code"), "unavailable");
  // A new hub: the coordinator follows it at once, not at the next entry.
  session->reset_chapter1();
  EXPECT_EQ(xinhuo->hub, router->game_data_center());
}

TEST_F(RewardedAdWiringTest, TheEndingGetsANewRewindCoordinatorUnlessAVideoIsStillRunning) {
  router->navigate_to("chapter_ending");
  ProbeScreen* ending = shown();
  EXPECT_EQ(get_value(ending->last_params(), "ad_context"), (Value{{"rewarded_ready", true}}));
  RewardedRewindCoordinator* first = router->ad_wiring()->rewind_coordinator();
  ASSERT_NE(first, nullptr);
  const std::weak_ptr<void> first_alive = first->lifetime();
  router->navigate_to("market");
  router->navigate_to("chapter_ending");
  RewardedRewindCoordinator* second = router->ad_wiring()->rewind_coordinator();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(first_alive.expired());
  // The player asks; while the video runs the ending is entered again: the same coordinator serves it.
  shown()->rewind_requested.emit("cp_day_3");
  ASSERT_THAT(ad_adapter->shows, ElementsAre("run_rewind_once"));
  router->navigate_to("market");
  router->navigate_to("chapter_ending");
  EXPECT_EQ(router->ad_wiring()->rewind_coordinator(), second);
  // The video ends: the reward command runs; this one is refused (no such checkpoint), so the player stays.
  ad_adapter->finish("run_rewind_once");
  EXPECT_EQ(route(), "chapter_ending");
  EXPECT_EQ(second->pending_checkpoint_id(), "");
}

TEST_F(RewardedAdWiringTest, AnEmptyCheckpointFailsToTheEndingScreen) {
  router->navigate_to("chapter_ending");
  shown()->rewind_requested.emit("");
  ASSERT_EQ(shown()->rewind_failures.size(), 1u);
  EXPECT_EQ(get_string(shown()->rewind_failures[0], "code"), "unavailable");
  EXPECT_TRUE(ad_adapter->shows.empty());
}

}  // namespace
}  // namespace tv::ui::test

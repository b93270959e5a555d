// The guest-book and hunting-track reward coordinators between a real chapter
// and one ad service: a granted refresh saved once, a refused one reported
// and not saved, one video at a time, each coordinator deaf to the other's
// placement, a rebind that keeps the waiting video, and failures with their
// sentences.

#include "ui/ads/RewardedRefreshCoordinator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "ui/ads/AdService.h"
#include "ui/ads/RewardedHuntingCoordinator.h"
#include "ui/ads/RewardedRosterCoordinator.h"
#include "ui/ads/adapters/MockAdAdapter.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// Keeps one coordinator's signals in arrival order, so a test can check both how many came and
// what each one carried. The connected lambdas capture this, so an Outcomes must stay at its
// address once listen has run; a copy or a move would leave them writing into the old object.
struct Outcomes {
  std::vector<std::pair<std::string, Value>> completed, failed;
  std::vector<std::string> closed;
  void listen(RewardedRefreshCoordinator& c) {
    c.reward_completed.connect(
        [this](const std::string& k, const Value& r) { completed.emplace_back(k, r); });
    c.reward_request_failed.connect(
        [this](const std::string& k, const Value& r) { failed.emplace_back(k, r); });
    c.reward_closed.connect([this](const std::string& k) { closed.push_back(k); });
  }
};

// The coordinators get raw pointers to the service and the hub, and the member order covers that:
// members are destroyed in reverse, so both coordinators go before ads and hub.
struct RefreshRewardTest : ::testing::Test {
  std::unique_ptr<GameDataCenter> hub;
  MockAdAdapter* mock = nullptr;
  std::unique_ptr<AdService> ads;
  std::unique_ptr<RewardedRosterCoordinator> roster;
  std::unique_ptr<RewardedHuntingCoordinator> hunting;
  Outcomes roster_out, hunting_out;
  int saves = 0;

  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 5}});
    auto adapter = std::make_unique<MockAdAdapter>();
    adapter->rewarded_ready = true;
    // Taken before the move below empties adapter. The pointer doesn't own the mock and is good
    // only while the service keeps its adapter.
    mock = adapter.get();
    ads = std::make_unique<AdService>(
        Value{{"ads",
               {{"enabled", true}, {"roster_refresh_enabled", true}, {"hunting_refresh_enabled", true}}}},
        std::move(adapter));
    // A fatal failure here makes the test framework skip the test body, so no test runs on a
    // service that didn't start.
    ASSERT_TRUE(get_bool(ads->initialize_after_privacy(true), "ok"));
    // The wiring goes both ways: the hub asks the service about a reward kind, and the service is
    // shown dispatched commands with their results. Both lambdas read ads when called, not when
    // set.
    hub->set_reward_checks([this](const std::string& kind) { return ads->reward_check(kind); });
    hub->command_dispatched.connect([this](const Value& c, const Value& r) { ads->observe_command(c, r); });
    // Both coordinators count into the same saves, so an unwanted save by either one shows up in
    // the total.
    roster = std::make_unique<RewardedRosterCoordinator>(ads.get(), hub.get(), [this] { ++saves; });
    hunting = std::make_unique<RewardedHuntingCoordinator>(ads.get(), hub.get(), [this] { ++saves; });
    roster_out.listen(*roster);
    hunting_out.listen(*hunting);
  }
  // The guest book opened on day 1 with only 老窦 left on its page: the next
  // page brings 石头 back as a new face.
  void page_with_one_caller() {
    // The page is opened by a real command first, and only then is its list cut down in a copy of
    // the state that replaces the old one. A fatal assertion here leaves only this helper; the
    // calling test would go on.
    ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "roster.view_guest_book"}}), "success"));
    Value state = hub->state();
    state["roster"]["candidate_ids"] = Value::array({"lao_dou"});
    hub->replace_state(state);
  }
  const Value& page() const { return hub->state()["roster"]["candidate_ids"]; }
};

TEST_F(RefreshRewardTest, AWatchedVideoTurnsTheGuestBookOnceAndSaves) {
  page_with_one_caller();
  const Value asked = roster->request_reward("roster_refresh");
  EXPECT_TRUE(get_bool(asked, "ok")) << asked;
  ASSERT_EQ(roster_out.completed.size(), 1u) << "the mock finishes inside the call";
  EXPECT_EQ(roster_out.completed[0].first, "roster_refresh");
  EXPECT_TRUE(get_bool(roster_out.completed[0].second, "success"));
  EXPECT_EQ(roster_out.completed[0].second["body"],
            "掌柜把新一页来客摆到案上：一位新面孔，有人求饭，有人求个能活的去处。");
  // The refresh adds to the page and keeps who was there: lao_dou stays first and shi_tou follows.
  EXPECT_EQ(page(), (Value::array({"lao_dou", "shi_tou"})));
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(hunting_out.completed.empty()) << "the hunting coordinator ignores the guest-book placement";

  // A second video the same day is shown, refused by the roster and not saved.
  roster->request_reward("roster_refresh");
  // reward_completed means that the video ended and the hub answered, not that the reward was
  // granted. A refusal therefore raises this count from 1 to 2 while saves stays at 1; listeners
  // have to read the result.
  ASSERT_EQ(roster_out.completed.size(), 2u);
  EXPECT_EQ(roster_out.completed[1].second["title"], "今日已翻新");
  EXPECT_EQ(saves, 1);
}

TEST_F(RefreshRewardTest, APageWithNobodyNewIsRefusedAfterTheVideoAndNotSaved) {
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "roster.view_guest_book"}}), "success"));
  // Copied by value on purpose: page() hands out a reference, and comparing the live list with
  // itself would prove nothing.
  const Value before = page();
  roster->request_reward("roster_refresh");
  ASSERT_EQ(roster_out.completed.size(), 1u);
  EXPECT_EQ(roster_out.completed[0].second["title"], "暂无新面孔");
  EXPECT_FALSE(get_bool(roster_out.completed[0].second, "success"));
  EXPECT_EQ(page(), before) << "the page on the table stays";
  EXPECT_EQ(saves, 0);
}

TEST_F(RefreshRewardTest, OneVideoAtATimeAndEachCoordinatorHearsOnlyItsOwnPlacement) {
  mock->next_outcome = "none";  // the video keeps playing
  EXPECT_TRUE(get_bool(roster->request_reward("roster_refresh"), "ok"));
  // Two names are in play: callers and the coordinator's signals use the kind, roster_refresh,
  // while the ad signals carry the placement, roster_refresh_daily.
  EXPECT_EQ(roster->pending_placement(), "roster_refresh_daily");
  const Value busy = roster->request_reward("roster_refresh");
  EXPECT_EQ(busy, (Value{{"ok", false}, {"code", "busy"}, {"message", "已有激励广告正在处理，请稍候"}}));
  // The busy refusal is both returned and emitted, so a screen that only listens hears of it too.
  // It must leave the pending request alone, or the first video's end would find nobody waiting.
  ASSERT_EQ(roster_out.failed.size(), 1u);
  EXPECT_EQ(roster->pending_kind(), "roster_refresh") << "the first stays pending";

  // Busy is judged per coordinator: hunting may ask while the guest book still waits.
  EXPECT_TRUE(get_bool(hunting->request_reward("hunting_refresh"), "ok"));
  EXPECT_EQ(hunting->pending_placement(), "hunting_refresh_daily");
  // The hunting video ends: the waiting guest-book coordinator keeps waiting.
  mock->rewarded_closed.emit("hunting_refresh_daily");
  EXPECT_EQ(hunting_out.closed, std::vector<std::string>{"hunting_refresh"});
  EXPECT_TRUE(roster_out.closed.empty());
  EXPECT_EQ(roster->pending_kind(), "roster_refresh");

  // A rebind (the player changed screens) keeps the request: the video's late
  // end still turns the page, saved through the new save.
  page_with_one_caller();
  // The new callback adds 10 rather than 1, so the total tells which one ran: 10 is the new one
  // once, 1 the old one, 11 both.
  roster->rebind(hub.get(), [this] { saves += 10; });
  EXPECT_EQ(roster->pending_kind(), "roster_refresh");
  mock->rewarded_completed.emit("roster_refresh_daily", "late");
  ASSERT_EQ(roster_out.completed.size(), 1u);
  EXPECT_TRUE(get_bool(roster_out.completed[0].second, "success"));
  EXPECT_EQ(page(), (Value::array({"lao_dou", "shi_tou"})));
  EXPECT_EQ(saves, 10);

  // A second completion after the first is ignored: nothing is pending any more.
  mock->rewarded_completed.emit("roster_refresh_daily", "late-again");
  EXPECT_EQ(roster_out.completed.size(), 1u);
  EXPECT_EQ(saves, 10);

  // Rebound to no hub while a video plays: its end is reported, not dispatched.
  roster->request_reward("roster_refresh");
  // Rebinding without a hub doesn't drop the request; it stays pending until the video's end
  // arrives and finds nothing to dispatch to.
  roster->rebind(nullptr);
  mock->rewarded_completed.emit("roster_refresh_daily", "orphan");
  EXPECT_EQ(roster_out.completed.size(), 1u);
  // Guards back() on the next line. The list already holds the earlier busy refusal, so it's the
  // code of the last entry that proves this report.
  ASSERT_FALSE(roster_out.failed.empty());
  EXPECT_EQ(roster_out.failed.back().second["code"], "unavailable");
  EXPECT_TRUE(roster->pending_kind().empty());
}

TEST_F(RefreshRewardTest, RefusalsAndFailuresAreReportedWithTheirSentence) {
  // The base-class pointer lets one sequence run against both coordinators. own is the kind a
  // coordinator serves, other is its sibling's, which it must refuse.
  struct Kind {
    RewardedRefreshCoordinator* c;
    Outcomes* out;
    const char* own;
    const char* other;
  };
  for (const Kind& k : {Kind{roster.get(), &roster_out, "roster_refresh", "hunting_refresh"},
                        Kind{hunting.get(), &hunting_out, "hunting_refresh", "roster_refresh"}}) {
    SCOPED_TRACE(k.own);
    k.out->failed.clear();
    EXPECT_EQ(k.c->request_reward(k.other)["code"], "unavailable");
    mock->next_outcome = "fail";
    // Three codes have a sentence of their own, and odd stands for any unlisted code, which gets
    // the general one. The code itself is passed on unchanged in each case.
    for (const auto& [code, message] :
         std::vector<std::pair<const char*, const char*>>{{"provider_missing", "当前安装包未包含广告组件"},
                                                          {"load_failed", "激励广告尚未准备好，请稍后再试"},
                                                          {"play_failed", "广告播放失败，请检查网络后重试"},
                                                          {"odd", "广告暂时无法播放，请稍后再试"}}) {
      mock->failure_code = code;
      k.c->request_reward(k.own);
      EXPECT_EQ(k.out->failed.back().second, (Value{{"ok", false}, {"code", code}, {"message", message}}));
      // A failure has to end the request, or the next code in the table would be answered with
      // busy.
      EXPECT_TRUE(k.c->pending_kind().empty());
    }
    // Set back to complete, so that the refusal below can come only from the video not being
    // ready.
    mock->next_outcome = "complete";
    mock->rewarded_ready = false;
    EXPECT_EQ(k.c->request_reward(k.own)["code"], "not_ready") << "the service's own refusal, unchanged";
    mock->rewarded_ready = true;
    // One foreign kind, four failure codes and one not_ready make 6; entry 0 is the foreign kind.
    EXPECT_EQ(k.out->failed.size(), 6u);
    EXPECT_EQ(k.out->failed[0].second["message"], "广告奖励服务暂不可用");
  }
  // Built with neither service nor hub. The roster below keeps its service and loses only the hub,
  // so the two missing parts are tested apart.
  RewardedRosterCoordinator orphan;
  EXPECT_EQ(orphan.request_reward("roster_refresh")["code"], "unavailable") << "no ad service";
  roster->rebind(nullptr);
  EXPECT_EQ(roster->request_reward("roster_refresh")["code"], "unavailable") << "no hub";
  EXPECT_TRUE(roster_out.completed.empty());
  EXPECT_EQ(saves, 0);
}

TEST_F(RefreshRewardTest, TheHuntingRefreshIsDecidedByTheHuntingModule) {
  hunting->request_reward("hunting_refresh");
  // The refusal arrives as a completion because the hub's answer, not the coordinator, decides it;
  // no save follows.
  ASSERT_EQ(hunting_out.completed.size(), 1u);
  EXPECT_EQ(hunting_out.completed[0].first, "hunting_refresh");
  EXPECT_EQ(hunting_out.completed[0].second["title"], "今日兽踪俱全") << "nothing hunted yet today";
  EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace tv

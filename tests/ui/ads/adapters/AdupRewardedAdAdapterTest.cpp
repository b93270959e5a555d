/*
 * Drives the rewarded-ad adapter through load, show, grant, close and failure without a real ad
 * SDK. The fake host only counts what the adapter asks of it, and the tests play the SDK's part by
 * passing callback strings to on_callback. What the adapter reports is collected as short text
 * events, while the scene tree's timers are moved by hand to reach retries and time-outs without
 * waiting. A placement has to be preloaded and answered before it can be shown.
 */
#include "ui/ads/adapters/AdupRewardedAdAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneTree.h"
#include "ui/ads/adapters/RewardedAdHost.h"

namespace tv {
namespace {

class FakeHost : public RewardedAdHost {
 public:
  bool complete = true;
  int inits = 0;
  int loads = 0;
  int shows = 0;
  bool is_complete() const override { return complete; }
  void init_sdk(const std::string&, const std::string&) override { ++inits; }
  void load_rewarded(const std::string&) override { ++loads; }
  void show_rewarded() override { ++shows; }
};

struct AdupTest : ::testing::Test {
  SceneTree tree;  // its timers drive the retries and the time-out
  FakeHost host;
  // Declared after the tree and the host, so both exist before the adapter and outlive it.
  AdupRewardedAdAdapter adapter{&host};
  std::vector<std::string> events;

  void SetUp() override {
    adapter.rewarded_loaded.connect([this](const std::string& p) { events.push_back("loaded " + p); });
    adapter.rewarded_completed.connect([this](const std::string& p, const std::string& id) {
      // Only the first five characters of the transaction id are kept, the fixed adup- part, so
      // events can be compared as exact strings.
      events.push_back("completed " + p + " " + id.substr(0, 5));
    });
    adapter.rewarded_closed.connect([this](const std::string& p) { events.push_back("closed " + p); });
    adapter.rewarded_failed.connect([this](const std::string& p, const std::string& code) {
      events.push_back("failed " + p + " " + code);
    });
  }
  void wait(double seconds) { tree.process_timers(seconds); }
  // Needs an initialized adapter. The 200 callback answers the load and makes the video ready;
  // clearing at the end drops the loaded event, so a test sees only what happens during the show.
  void load_and_show(const std::string& placement) {
    adapter.preload_rewarded(placement);
    adapter.on_callback("200");
    ASSERT_TRUE(get_bool(adapter.show_rewarded(placement), "ok"));
    events.clear();
  }
};

TEST_F(AdupTest, LoadRetriesAfterFiveAndTenSecondsThenStops) {
  ASSERT_EQ(adapter.initialize(Value::object())["code"], "initializing");
  adapter.preload_rewarded("farm_labor_daily");
  EXPECT_EQ(host.loads, 1);
  adapter.on_callback("onRewardedVideoAdFailed: no fill ");
  // The text after the colon becomes the detail, trimmed at both ends.
  EXPECT_EQ(events.back(), "failed farm_labor_daily load_failed:no fill");
  // The two waits straddle the limit: 4.9 s is too early, and 4.9 + 0.2 = 5.1 s is past it. The
  // second retry is checked the same way, with 9.9 and 10.1 s.
  wait(4.9);
  EXPECT_EQ(host.loads, 1);
  wait(0.2);
  EXPECT_EQ(host.loads, 2) << "first retry after 5 s";
  adapter.on_callback("onRewardedVideoAdFailed");
  wait(9.9);
  EXPECT_EQ(host.loads, 2);
  wait(0.2);
  EXPECT_EQ(host.loads, 3) << "second retry after 10 s";
  adapter.on_callback("onRewardedVideoAdFailed:x");
  wait(60.0);
  // The first load and two retries make 3. Even a minute later the third failure has started
  // nothing.
  EXPECT_EQ(host.loads, 3) << "no third automatic reload";
  EXPECT_EQ(adapter.consecutive_load_failures(), 3);
  // A player's request starts the count again.
  adapter.kick_reload("farm_labor_daily");
  EXPECT_EQ(host.loads, 4);
  EXPECT_EQ(adapter.consecutive_load_failures(), 0);
}

TEST_F(AdupTest, UnansweredLoadTimesOutAfterTwentySeconds) {
  adapter.initialize(Value::object());
  // A blank placement is loaded under the default, run_rewind_once.
  adapter.preload_rewarded(" ");
  EXPECT_EQ(adapter.load_label(), "run_rewind_once");
  wait(19.9);
  EXPECT_TRUE(events.empty());
  wait(0.2);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "failed run_rewind_once load_failed:timeout");
  // An answer in time makes the time-out stale.
  adapter.kick_reload("run_rewind_once");
  adapter.on_callback("200");
  // Longer than the 20 s limit, so a time-out still armed would fire here and put a failed event
  // last.
  wait(25.0);
  EXPECT_EQ(events.back(), "loaded run_rewind_once");
  EXPECT_TRUE(adapter.is_rewarded_ready("run_rewind_once"));
  // A blank name isn't replaced by the default here, unlike in preload: the default is ready, yet
  // this is false.
  EXPECT_FALSE(adapter.is_rewarded_ready("  "));
}

TEST_F(AdupTest, ShowGrantsOnceAndACloseAfterTheGrantIsSilent) {
  adapter.initialize(Value::object());
  load_and_show("roster_refresh_daily");
  EXPECT_EQ(adapter.show_rewarded("roster_refresh_daily")["code"], "busy");
  // 205 grants the reward and 202 closes the video. The repeated 205 must not grant twice, and the
  // close adds no event because the completion already ended the show.
  adapter.on_callback("205");
  adapter.on_callback("205");
  adapter.on_callback("202");
  EXPECT_EQ(events, (std::vector<std::string>{"completed roster_refresh_daily adup-"}));
  EXPECT_TRUE(adapter.preload_in_flight()) << "the next video loads at once";

  adapter.on_callback("200");
  ASSERT_TRUE(get_bool(adapter.show_rewarded("roster_refresh_daily"), "ok"));
  events.clear();
  // The same callbacks in the other order: the close is reported and settles the show, so the
  // later 205 brings nothing.
  adapter.on_callback("202");
  adapter.on_callback("205");
  EXPECT_EQ(events, (std::vector<std::string>{"closed roster_refresh_daily"}))
      << "a grant after the close is void";
}

TEST_F(AdupTest, FailureCallbacks) {
  struct Row {
    const char* callback;
    bool during_show;
    const char* expected;
  };
  // Outside a show a failure is reported under the default placement, during one under the
  // placement being shown. The same 500 turns into init_failed or sdk_failed depending on its
  // text, and without text no colon is added.
  const std::vector<Row> rows = {
      {"500, bridge init failed", false, "failed run_rewind_once init_failed:bridge init failed"},
      {"500", false, "failed run_rewind_once sdk_failed"},
      {"500,quota", true, "failed hunting_refresh_daily sdk_failed:quota"},
      {"204, net down", true, "failed hunting_refresh_daily play_failed:net down"},
      {"204", true, "failed hunting_refresh_daily play_failed"},
  };
  for (const Row& row : rows) {
    // Each row gets its own host and adapter, so load counts and failure state don't carry over.
    FakeHost fresh;
    AdupRewardedAdAdapter a{&fresh};
    std::vector<std::string> seen;
    a.rewarded_failed.connect(
        [&](const std::string& p, const std::string& c) { seen.push_back("failed " + p + " " + c); });
    a.initialize(Value::object());
    if (row.during_show) {
      a.preload_rewarded("hunting_refresh_daily");
      a.on_callback("200");
      a.show_rewarded("hunting_refresh_daily");
    }
    a.on_callback(row.callback);
    ASSERT_FALSE(seen.empty()) << row.callback;
    EXPECT_EQ(seen.front(), row.expected) << row.callback;
    if (row.during_show) {
      // One load from the preload and one started after the failed show.
      EXPECT_EQ(fresh.loads, 2) << row.callback << ": a fresh load after the show";
    }
  }
}

TEST_F(AdupTest, IncompleteHostIsProviderMissing) {
  host.complete = false;
  EXPECT_EQ(adapter.initialize(Value::object())["code"], "provider_missing");
  EXPECT_EQ(adapter.show_rewarded("run_rewind_once")["message"], "当前安装包未包含 Adup 广告插件");
  adapter.preload_rewarded("run_rewind_once");
  // With an incomplete host, show answers through its return value, while preload, whose result
  // isn't read here, reports through the failed signal. Neither reaches the host's load.
  EXPECT_EQ(events.back(), "failed run_rewind_once provider_missing");
  EXPECT_EQ(host.loads, 0);
}

}  // namespace
}  // namespace tv

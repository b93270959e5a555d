/*
 * Runs the ad service against a mock adapter and checks what a caller can observe: the returned
 * codes and messages, the emitted signals, and the funnel log read back from disk. A test builds
 * its switches, passes them to the fixture's factory and, where a video is to play, gives privacy
 * consent first, because a show before that is refused. The fixture keeps a pointer to the adapter
 * inside the service, so a test can raise adapter signals itself and count the calls that reached
 * it.
 */
#include "ui/ads/AdService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/ads/adapters/MockAdAdapter.h"
#include "ui/platform/PlatformTestFolder.h"

namespace tv {
namespace {

// The switches are copied over the default, so a caller may also override `enabled`. An empty
// object gives ads turned on with nothing else set.
Value ads(Value switches) {
  Value config = Value{{"enabled", true}};
  for (const auto& [k, v] : switches.items()) config[k] = v;
  return Value{{"ads", config}};
}

struct AdServiceTest : ::testing::Test {
  PlatformTestFolder folder;
  // Borrowed from the service made last: null before make(), and not to be used once that service
  // is gone.
  MockAdAdapter* mock = nullptr;
  // One "placement|transaction id" string for each completion signal, in order of arrival.
  std::vector<std::string> completed;

  std::unique_ptr<AdService> make(const Value& config, bool ready = true) {
    auto adapter = std::make_unique<MockAdAdapter>();
    adapter->rewarded_ready = ready;
    // Taken before the move below, which leaves `adapter` null.
    mock = adapter.get();
    auto service = std::make_unique<AdService>(config, std::move(adapter));
    // The handler captures the fixture, so the service must not outlive the test body.
    service->rewarded_completed.connect(
        [this](const std::string& p, const std::string& id) { completed.push_back(p + "|" + id); });
    return service;
  }
  // Reads the log afresh on each call, oldest line first. No log file yet gives an empty list.
  static std::vector<Value> funnel() {
    std::vector<Value> lines;
    const auto text = files::read_text(AdService::FUNNEL_LOG_PATH);
    if (!text) return lines;
    for (const std::string& line : split(*text, "\n", false)) lines.push_back(*parse_json(line));
    return lines;
  }
};

TEST_F(AdServiceTest, ConfigurationIsNormalised) {
  const Value config = AdService::normalize_config(Value{
      {"ads",
       {{"enabled", 1}, {"rewarded_rewind_max_per_run", -3}, {"farm_labor_placement_id", 7}, {"extra", 1}}}});
  // Four keys go in and 21 come out: the unknown one is dropped and the absent ones are filled
  // with defaults.
  EXPECT_EQ(config.size(), 21u);
  EXPECT_EQ(config["enabled"], true);
  EXPECT_EQ(config["rewarded_rewind_max_per_run"], 1);
  EXPECT_EQ(config["farm_labor_placement_id"], "7");
  EXPECT_EQ(config["provider"], "adup");
  EXPECT_FALSE(has(config, "extra"));
  EXPECT_EQ(AdService::read_config(folder.path("missing.json"))["enabled"], false);
  EXPECT_EQ(AdService::normalize_config(Value{{"ads", "nope"}})["roster_refresh_placement_id"],
            "roster_refresh_daily");
}

TEST_F(AdServiceTest, PlacementAllowance) {
  // Rewind and farm labour share one placement id here. Rewind is off, so the id is refused
  // although farm labour is on.
  auto service = make(ads(Value{{"rewarded_rewind_enabled", false},
                                {"farm_labor_enabled", true},
                                {"farm_labor_placement_id", "run_rewind_once"},
                                {"roster_refresh_enabled", true}}));
  EXPECT_FALSE(service->is_placement_allowed("run_rewind_once")) << "the earlier kind decides a shared id";
  EXPECT_TRUE(service->is_placement_allowed("roster_refresh_daily"));
  EXPECT_FALSE(service->is_placement_allowed("unknown"));
  // An unknown kind falls back to the rewind placement.
  EXPECT_EQ(service->rewarded_placement_id("no_such_kind"), "run_rewind_once");
  EXPECT_EQ(service->rewarded_placement_id("roster_refresh"), "roster_refresh_daily");
  auto off = make(Value{{"ads", {{"enabled", false}, {"roster_refresh_enabled", true}}}});
  EXPECT_FALSE(off->is_placement_allowed("roster_refresh_daily"));
}

TEST_F(AdServiceTest, ShowRefusalsAndTheFunnel) {
  AdService none(ads(Value{{"farm_labor_enabled", true}}), nullptr);
  EXPECT_EQ(none.show_rewarded("farm_labor_daily")["message"], "当前环境不支持激励广告，请在安卓真机中使用");
  auto service = make(ads(Value{{"farm_labor_enabled", true}}), false);
  EXPECT_EQ(service->show_rewarded("roster_refresh_daily")["code"], "disabled");
  // The adapter is not ready either, but missing consent is reported first.
  EXPECT_EQ(service->show_rewarded("farm_labor_daily")["code"], "privacy_required") << "never consented";
  EXPECT_EQ(service->initialize_after_privacy(false)["code"], "privacy_required");
  ASSERT_TRUE(get_bool(service->initialize_after_privacy(true), "ok"));
  EXPECT_EQ(service->initialize_after_privacy(true)["code"], "already_initialized");
  EXPECT_EQ(mock->initialize_calls, 1);
  EXPECT_EQ(service->show_rewarded("farm_labor_daily")["message"], "激励广告尚未准备好，请稍后再试");
  const std::vector<Value> lines = funnel();
  // One line for each of the four refused shows, the one without an adapter included; the
  // initialise calls add none.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["code"], "unavailable");
  EXPECT_EQ(lines[1]["code"], "disabled");
  EXPECT_EQ(lines[2]["code"], "privacy_required");
  EXPECT_EQ(lines[3]["stage"], "request_failed");
  EXPECT_EQ(lines[3]["code"], "not_ready");
  EXPECT_TRUE(lines[3]["ts"].is_number_integer());
}

TEST_F(AdServiceTest, InitFailureMakesTheNextShowReinitialise) {
  auto service = make(ads(Value{{"rewarded_rewind_enabled", true}}), false);
  service->initialize_after_privacy(true);
  std::vector<std::string> failures;
  service->rewarded_failed.connect(
      [&](const std::string&, const std::string& code) { failures.push_back(code); });
  // Listeners get the part before the colon, while the log keeps the whole code.
  mock->rewarded_failed.emit("run_rewind_once", "init_failed:bridge init");
  EXPECT_EQ(failures, std::vector<std::string>{"init_failed"});
  EXPECT_EQ(funnel().back()["code"], "init_failed:bridge init");
  EXPECT_FALSE(service->initialized());
  EXPECT_EQ(service->show_rewarded("run_rewind_once")["message"], "激励广告尚未准备好，请稍后再试");
  // One call from the consent and one from the show, which needs no second consent.
  EXPECT_EQ(mock->initialize_calls, 2);
}

TEST_F(AdServiceTest, ACompletedVideoIssuesOneTransactionThatIsConsumedOnce) {
  auto service = make(ads(Value{{"farm_labor_enabled", true}, {"roster_refresh_enabled", true}}));
  service->initialize_after_privacy(true);
  const Value shown = service->show_rewarded("farm_labor_daily");
  ASSERT_TRUE(get_bool(shown, "ok"));
  ASSERT_EQ(completed.size(), 1u) << "the mock finishes during the call";
  const std::string id = completed[0].substr(completed[0].find('|') + 1);
  EXPECT_NE(id, "mock-transaction") << "the service issues its own ids";
  EXPECT_EQ(funnel().back()["extra"]["transaction_id"], id) << "logged before it is emitted";

  // A second completion nobody asked for issues nothing.
  mock->emit_duplicate_completion("farm_labor_daily", "mock-transaction");
  EXPECT_EQ(completed.size(), 1u);

  const auto farm_check = service->reward_check("farm_labor");
  const auto roster_check = service->reward_check("roster_refresh");
  // Surrounding spaces are ignored, and checking does not spend the id: the same check passes
  // again after the refused command.
  EXPECT_TRUE(farm_check("  " + id + " "));
  EXPECT_FALSE(roster_check(id)) << "issued for another placement";
  EXPECT_FALSE(farm_check("mock-transaction"));
  service->observe_command(Value{{"type", "farm.rewarded_labor_round"}, {"transaction_id", id}},
                           Value{{"success", false}});
  EXPECT_TRUE(farm_check(id)) << "a refused command consumes nothing";
  service->observe_command(Value{{"type", "farm.rewarded_labor_round"}, {"transaction_id", id}},
                           Value{{"success", true}});
  EXPECT_FALSE(farm_check(id));
  EXPECT_FALSE(service->consume_transaction(id));

  // Two videos give two different ids.
  service->show_rewarded("farm_labor_daily");
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_NE(completed[1], completed[0]);
}

TEST_F(AdServiceTest, FunnelLogIsBounded) {
  auto service = make(ads(Value::object()));
  const std::string big(4096, 'x');
  // 200 entries of over 4096 bytes each write more than 800,000 bytes, enough to make the log roll
  // over.
  for (int i = 0; i < 200; ++i) service->track_entry_shown("p", Value{{"pad", big}});
  const auto size = files::file_size(AdService::FUNNEL_LOG_PATH);
  ASSERT_TRUE(size.has_value());
  EXPECT_LE(*size, AdService::FUNNEL_LOG_MAX_BYTES);
  EXPECT_TRUE(files::exists(AdService::FUNNEL_LOG_ROLLED_PATH));
}

}  // namespace
}  // namespace tv

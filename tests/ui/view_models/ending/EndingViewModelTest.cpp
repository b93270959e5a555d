/*
 * Checks what the ending page and the ending film show by feeding snapshots to EndingViewModel and
 * comparing the JSON that comes back. Most cases use bad_snapshot, which wraps an ending in a run
 * that has stopped, and then vary the ad policy, the checkpoint or the recorded evidence. Two
 * cases leave made-up endings behind: one plays a new game until its house starves, the other
 * reads the packaged endings file. Both of these set the resource root first, because they need
 * packaged data.
 */
#include "ui/view_models/ending/EndingViewModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// The result has the run status "ending" and the given ending as current_ending, which the view
// reads as a bad ending. Keys in extra are assigned at the top level, so a "run_overview" there
// would replace the whole block, ending included. To add a field inside it, change the returned
// snapshot, as the checkpoint case does.
Value bad_snapshot(Value ending, Value extra = Value::object()) {
  Value snap{{"day", 3},
             {"run_overview", Value{{"status", "ending"}, {"current_ending", std::move(ending)}}}};
  for (auto it = extra.begin(); it != extra.end(); ++it) snap[it.key()] = it.value();
  return snap;
}

TEST(EndingViewModelTest, WithoutARunOrASummaryThePhasePageShowsItsDefaults) {
  const Value view = EndingViewModel::build_view(Value::object());
  EXPECT_EQ(view["ending_mode"], "phase_summary");
  EXPECT_EQ(view["back_header"]["day_text"], "第7日 · 阶段账页");
  EXPECT_EQ(view["scene_card"]["title"], "第七日 · 账页合上");
  ASSERT_EQ(view["content_sections"].size(), 1u);
  EXPECT_EQ(view["content_sections"][0]["title"], "这一局的活法");
  ASSERT_EQ(view["actions"].size(), 2u);
  EXPECT_EQ(view["actions"][0]["id"], "continue_management");
  EXPECT_EQ(view["actions"][1]["id"], "to_village");

  // The route id is known to the subtitle, which names it, but not to the payoff titles, which
  // fall back to the survivors' text.
  const Value final_view = EndingViewModel::build_view(
      Value{{"chapter1_replay_summary",
             Value{{"is_final", true}, {"summary_day", 30}, {"route_id", "chapter1_guardian_home"}}}});
  EXPECT_EQ(final_view["ending_mode"], "success");
  EXPECT_EQ(final_view["scene_card"]["player_subtitle"], "守家稳民之路");
  EXPECT_EQ(final_view["content_sections"][0]["title"], "这一卷，沈家活成了——过夜者")
      << "unknown routes pay off as survivors";
  EXPECT_EQ(final_view["actions"][0]["id"], "enter_monthly_council");
}

TEST(EndingViewModelTest, TheFilmNamesTheRunsEnding) {
  EXPECT_EQ(EndingViewModel::film_view(bad_snapshot(Value{{"id", "starved_house"}, {"title", "破屋饿殍"}})),
            (Value{{"ending_id", "starved_house"}, {"title", "破屋饿殍"}}));
  EXPECT_EQ(EndingViewModel::film_view(Value::object()), (Value{{"ending_id", ""}, {"title", "败局"}}));
}

TEST(EndingViewModelTest, ABadEndingFillsCausesAndTheWaysBackByTheRewardedPolicy) {
  const Value ending{{"id", "debt_sold_manor"}, {"title", "败局 · 卖庄抵债"}, {"memory", "当票要赎。"}};
  const Value plain = EndingViewModel::build_view(bad_snapshot(ending));
  EXPECT_EQ(plain["ending_mode"], "bad_ending");
  // The page drops the leading "败局 · " from the ending's title, so "败局 · 卖庄抵债" leaves "卖庄抵债".
  EXPECT_EQ(plain["subtitle"], "卖庄抵债");
  ASSERT_EQ(plain["cause_items"].size(), 3u);
  // With no evidence in the ending, the three cause rows are still there, filled with the same
  // placeholder.
  for (const Value& c : plain["cause_items"]) EXPECT_EQ(c["title"], "未发现额外状态变化");
  EXPECT_EQ(plain["missed_items"][0]["title"], "没有可支付的补救方案");
  EXPECT_EQ(plain["memory_card"]["name"], "当票有底");
  ASSERT_EQ(plain["collection_items"].size(), 5u);
  EXPECT_TRUE(plain["collection_items"][2]["unlocked"].get<bool>())
      << "the current ending counts as unlocked";
  // An ending not yet reached keeps its place in the collection but hides its name behind a locked
  // title.
  EXPECT_EQ(plain["collection_items"][0]["title"], "饥荒命线 · 未解锁");
  ASSERT_EQ(plain["huimeng_actions"].size(), 3u);
  EXPECT_EQ(plain["huimeng_actions"][0]["id"], "rewind_checkpoint");
  EXPECT_EQ(plain["huimeng_actions"][0]["command"]["type"], "run.rewind_checkpoint");

  const Value policy{{"ad_policy_overview", Value{{"rewarded_rewind_enabled", true}}}};
  // The rewarded way back draws on three inputs: the policy and the checkpoint id from the
  // snapshot, and rewarded_ready from the second argument.
  Value with_checkpoint = bad_snapshot(ending, policy);
  with_checkpoint["run_overview"]["last_checkpoint_id"] = "cp_day2";
  const Value rewarded = EndingViewModel::build_view(with_checkpoint, Value{{"rewarded_ready", true}});
  EXPECT_EQ(rewarded["huimeng_actions"][0]["id"], "rewarded_rewind");
  EXPECT_EQ(rewarded["huimeng_actions"][0]["checkpoint_id"], "cp_day2");
  EXPECT_EQ(rewarded["huimeng_actions"][0]["description"], "完成观看后回到关键账页");
  Value used = with_checkpoint;
  // The once-per-run flag outweighs the policy and the checkpoint, which are both still set in
  // this copy, and the rewind row goes away instead of turning back into the plain one.
  used["rewarded_ad_state"] = Value{{"run_rewind_once_used", true}};
  const Value spent = EndingViewModel::build_view(used);
  ASSERT_EQ(spent["huimeng_actions"].size(), 2u) << "only restart and the collection";
  EXPECT_EQ(spent["huimeng_actions"][0]["id"], "restart_with_memory");

  Value traced = ending;
  // The trigger takes the first cause row and the trace fills the rest in order. Day 2 gives "银
  // 5→0", the empty day 1 entry is skipped, and the next day 1 entry comes third, its missing
  // title built from the day.
  traced["evidence"] =
      Value{{"trigger", Value{{"title", "债主上门"}, {"body", "欠银到期。"}}},
            {"recent_trace",
             Value::array(
                 {Value{{"day", 2},
                        {"title", "结算"},
                        {"changes", Value::array({Value{{"label", "银"}, {"before", 5}, {"after", 0}}})}},
                  Value{{"day", 1}, {"changes", Value::array()}},
                  Value{{"day", 1},
                        {"changes", Value::array({Value{{"label", "粮"}, {"before", 3}, {"after", 1}}})}},
                  Value{{"day", 0},
                        {"changes", Value::array({Value{{"label", "水"}, {"before", 3}, {"after", 1}}})}}})}};
  const Value causes = EndingViewModel::build_view(bad_snapshot(traced))["cause_items"];
  EXPECT_EQ(causes[0]["title"], "债主上门");
  EXPECT_EQ(causes[1]["body"], "银 5→0");
  EXPECT_EQ(causes[2]["title"], "第1日 · 状态结算") << "entries without changes are passed over";
}

TEST(EndingViewModelTest, AStarvedHouseOfARealRunNamesItsEndingAndItsWaysBack) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  for (int i = 0; i < 2; ++i)
    hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  // Stops here if two rests did not end the run, since the checks below mean nothing for a run
  // still going.
  ASSERT_EQ(hub->run_status(), "ending");
  const Value view = EndingViewModel::build_view(*hub->snapshot());
  EXPECT_EQ(view["ending_mode"], "bad_ending");
  EXPECT_EQ(view["memory_card"]["name"], "灶火先行");
  EXPECT_EQ(view["collection_items"][0]["title"], "破屋饿殍");
  bool restart = false;
  // Looks the row up by id, so the check does not depend on which rewind row stands before it.
  for (const Value& row : view["huimeng_actions"])
    if (row["id"] == "restart_with_memory") restart = row["command"]["type"] == "run.restart_with_memory";
  EXPECT_TRUE(restart);
}

// A bad ending goes by one name: the one its run shows on top of the page and the film is the one
// its card in the collection carries.
TEST(EndingViewModelTest, EveryPackagedBadEndingHasOneName) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  const std::optional<std::string> text = files::read_text("res://ui/gameplay/data/endings_chapter1.json");
  ASSERT_TRUE(text.has_value());
  const Value data = Value::parse(*text);
  int bad = 0;
  for (const Value& ending : data["endings"]) {
    if (ending.value("kind", "") != "bad") continue;
    // Counted so that the loop cannot pass by finding no bad endings to compare.
    ++bad;
    const std::string id = ending["id"];
    const Value view = EndingViewModel::build_view(bad_snapshot(ending));
    // Stays empty when the collection has no card with this id, which makes the comparison below
    // fail and print the id. The ending is the run's current one, so its card shows the real
    // title, not the locked one.
    std::string in_collection;
    for (const Value& item : view["collection_items"])
      if (item["id"] == id) in_collection = item["title"];
    EXPECT_EQ(in_collection, ending["title"].get<std::string>()) << id;
    EXPECT_EQ(EndingViewModel::film_view(bad_snapshot(ending))["title"], ending["title"]) << id;
  }
  EXPECT_EQ(bad, 5) << "the five bad endings of the collection";
}

}  // namespace
}  // namespace tv

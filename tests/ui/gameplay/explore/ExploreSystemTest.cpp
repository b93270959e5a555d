// The wasteland module on a small map: the refusals of every travel command in
// order (each refusal changes nothing and its preview agrees), costs and tool
// discounts at their edges, first-visit rewards once, camps and their water,
// the travel log's bound, stations from start to completion, recall and
// departure-free settlement across a monthly jump, and event chains played
// through, including a chain whose data has gone.

#include "ui/gameplay/explore/ExploreSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// Drives ExploreSystem directly, without a hub, and checks what settle, preview and daily_effects
// return. These calls hand back effects, and apply_section_change is what stores an
// explore_change, so a case that plays several commands in a row goes through run(). The map is
// small but holds the awkward shapes: two nodes joined by two routes, a playable node with no
// goods, an unplayable one within reach, and a chain with a dead end. Stations advance only when a
// case sets the clock and asks for daily_effects.
Value fixture_map() {
  return Value{
      {"nodes",
       Value::array(
           {Value{{"id", "village"}, {"name", "烬原村"}},
            Value{{"id", "well"},
                  {"name", "老井"},
                  {"first_visit_rewards", {{"clean_water", 2}, {"reed_root", 1}}},
                  {"station",
                   {{"daily_rewards", {{"clean_water", 1}}},
                    {"completion_rewards", {{"1", {{"reed_root", 1}}}, {"3", {{"reed_root", 2}}}}}}}},
            Value{{"id", "ruins"}, {"name", "遗迹"}, {"first_visit_log", "墙根下扒出一块锈铁。"}},
            Value{{"id", "fog"}, {"name", "迷雾"}, {"playable", false}},
            Value{{"id", "bog"}, {"name", "泥沼"}}})},
      {"routes", Value::array({Value{{"from", "village"}, {"to", "well"}},
                               Value{{"from", "ruins"}, {"to", "village"}, {"type", "high_risk"}},
                               Value{{"from", "village"}, {"to", "ruins"}, {"type", "safe"}},
                               Value{{"from", "well"}, {"to", "fog"}, {"type", "high_risk"}},
                               Value{{"from", "village"}, {"to", "bog"}, {"type", "mud"}}})},
      {"event_chains",
       Value::array(
           {Value{{"id", "chain_a"},
                  {"title", "残火"},
                  {"nodes",
                   Value::array(
                       {Value{{"id", "foot"},
                              {"choices",
                               Value::array({Value{{"id", "climb"},
                                                   {"next_node_id", "top"},
                                                   {"effects",
                                                    {{"inventory_change", {{"cloth", 1}}},
                                                     {"explore_change", {{"current_node_id", "ruins"}}}}}},
                                             Value{{"id", "lost"}, {"next_node_id", "nowhere"}}})}},
                        Value{{"id", "top"},
                              {"choices", Value::array({Value{{"id", "leave"}, {"complete", true}}})}}})},
                  {"completion_effects", {{"inventory_change", {{"stone_chunk", 2}}}}}},
            Value{{"id", "chain_b"}, {"start_node_id", "gone"}, {"nodes", Value::array()}}})}};
}

Value fixture_catalog() {
  return Value{{"items", Value::array({Value{{"id", "clean_water"}, {"name", "干净井水"}},
                                       Value{{"id", "reed_root"}, {"name", "芦苇根"}},
                                       Value{{"id", "cloth"}, {"name", "布料"}}})}};
}

// m2 is on a short contract and m1 has no contract type, so the term limit can be tested on one
// and left out for the other. The days left are kept in the game state, not here.
Value fixture_roster() {
  return Value{
      {"members", Value::array({Value{{"id", "m1"}, {"name", "阿石"}, {"health", 80}},
                                Value{{"id", "m2"}, {"name", "小满"}, {"contract_type", "short"}}})}};
}

// The water bag's 9 is more than a plain route costs, which puts the floor of 1 to work; the bow's
// 2 counts on high-risk routes.
Value fixture_workshop() {
  return Value{{"water_bag", {{"travel_energy_discount", 9}}},
               {"simple_bow", {{"high_risk_travel_energy_discount", 2}}}};
}

class ExploreSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }

  ExploreSystem sys{fixture_map(), fixture_catalog(), fixture_workshop(), fixture_roster()};

  // A state in which the ordinary things are allowed: energy for any journey here, water and wood
  // for a camp, both members free. A case then breaks what it wants refused, so the cause is
  // known.
  Value state(int64_t day = 5) const {
    Value s = Value::object();
    s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 2}};
    s["day"] = day;
    s["energy"] = 40;
    s["satiety"] = 30;
    s["inventory"] = Value{{"clean_water", 5}, {"wood_bundle", 2}};
    s["explore"] = sys.initial_state();
    s["roster"] = Value{{"owned_member_ids", Value::array({"m1", "m2"})},
                        {"contracts", {{"m2", {{"type", "short"}, {"remaining_days", 4}}}}}};
    s["squad"] = Value{{"active_member_ids", Value::array()}};
    return s;
  }

  // Settles without storing the outcome, so the same state can be asked again. rolls starts empty
  // and is dropped afterwards.
  Value settled(const Value& s, const Value& command) const {
    Value rolls = Value::array();
    return sys.settle(s, command, rolls);
  }

  // Settles, then applies the module's own change key the way the hub does.
  Value run(Value& s, const Value& command) const {
    Value rolls = Value::array();
    Value out = sys.settle(s, command, rolls);
    // Only the explore section is updated. Energy, inventory and the clock keep their old values,
    // so a case that needs them lower has to set them itself.
    if (const Value* change = find(out["effects"], "explore_change")) sys.apply_section_change(s, *change);
    return out;
  }
};

// Takes args by value and stamps the type last, so a caller's own type key would be overwritten.
Value cmd(const char* type, Value args = Value::object()) {
  args["type"] = type;
  return args;
}

// Every refusal, in the order the checks run: no effects, and a preview that says no.
TEST_F(ExploreSystemTest, RefusalsComeInOrderAndChangeNothing) {
  struct Row {
    const char* name;
    std::function<void(Value&)> setup;
    Value command;
    const char* title;
  };
  // Returns a setup that places the party and the selection. It captures by value because the
  // lambda outlives this call; the names are string literals and stay valid.
  auto at = [](const char* c, const char* s) {
    return [=](Value& st) {
      st["explore"]["current_node_id"] = c;
      st["explore"]["selected_node_id"] = s;
    };
  };
  // fog lies within reach of well by a high-risk route, so its refusal shows that playable is
  // checked before the missing scout. well and ruins have no route between them, though both join
  // the village.
  const std::vector<Row> rows = {
      {"unknown node", [](Value&) {}, cmd("explore.select_node", {{"node_id", "nowhere"}}), "雾里无路"},
      {"scout here", at("village", "village"), cmd("explore.scout"), "原地无需哨探"},
      {"scout the fog", at("well", "fog"), cmd("explore.scout"), "迷雾未开"},
      {"scout too far", at("well", "ruins"), cmd("explore.scout"), "路线够不着"},
      {"scout weak",
       [&](Value& st) {
         at("village", "well")(st);
         // One short of the 4 a scout costs.
         st["energy"] = 3;
       },
       cmd("explore.scout"), "脚下发虚"},
      {"travel here", at("well", "well"), cmd("explore.travel"), "已经在此处"},
      {"travel the fog", at("well", "fog"), cmd("explore.travel"), "迷雾未开"},
      {"travel too far", at("well", "ruins"), cmd("explore.travel"), "路线够不着"},
      {"risky unscouted", at("village", "ruins"), cmd("explore.travel"), "先派哨探"},
      {"travel weak",
       [&](Value& st) {
         at("village", "well")(st);
         // One short of the 6 for a plain route.
         st["energy"] = 5;
       },
       cmd("explore.travel"), "脚下发虚"},
      {"camp in the village", [](Value&) {}, cmd("explore.camp"), "村中无需扎营"},
      {"camp hungry",
       [&](Value& st) {
         at("well", "well")(st);
         st["satiety"] = 0;
       },
       cmd("explore.camp"), "撑不起扎营"},
      {"camp without wood",
       [&](Value& st) {
         at("well", "well")(st);
         st["inventory"].erase("wood_bundle");
       },
       cmd("explore.camp"), "无柴难扎营"},
      {"camp twice",
       [&](Value& st) {
         at("well", "well")(st);
         st["explore"]["camps_today"] = 2;
       },
       cmd("explore.camp"), "今日已扎营过"},
      {"return at home", [](Value&) {}, cmd("explore.return_village"), "已在村中"},
      {"recall nobody", [](Value&) {}, cmd("explore.recall_station"), "无人驻守"},
      {"acknowledge nothing", [](Value&) {}, cmd("explore.acknowledge_station_result"), "暂无结算"},
  };
  for (const Row& r : rows) {
    Value s = state();
    r.setup(s);
    Value rolls = Value::array();
    const Value out = sys.settle(s, r.command, rolls);
    EXPECT_EQ(out["result"]["title"], r.title) << r.name;
    EXPECT_TRUE(out["effects"].empty()) << r.name;
    EXPECT_FALSE(get_bool(sys.preview(s, r.command), "available")) << r.name;
  }
  Value s = state();
  EXPECT_EQ(settled(s, cmd("explore.select_node", {{"node_id", "x"}}))["result"]["emphasis"],
            Value::array({"还没画进"}));
}

// Energy exactly at the cost is enough; the discounts never take a travel below 1;
// the first of two routes between the same nodes decides the risk.
TEST_F(ExploreSystemTest, CostsAtTheirEdges) {
  Value s = state();
  s["explore"]["selected_node_id"] = "well";
  s["energy"] = 6;
  EXPECT_TRUE(get_bool(sys.preview(s, cmd("explore.travel")), "available"));
  s["energy"] = 5;
  EXPECT_FALSE(get_bool(sys.preview(s, cmd("explore.travel")), "available"));
  s["inventory"]["water_bag"] = 1;  // a discount of 9 on a cost of 6
  // 6 less 9 would be -3; the floor lifts it to 1, and energy 1 then covers it exactly.
  s["energy"] = 1;
  Value out = run(s, cmd("explore.travel"));
  ASSERT_TRUE(get_bool(out["result"], "success"));
  EXPECT_EQ(out["effects"]["resource_change"]["energy"], -1);
  EXPECT_NE(get_string(out["result"], "body").find("粗布水囊贴在腰侧"), std::string::npos);

  // village-ruins: the high-risk route comes first, so a scout is needed.
  Value r = state();
  // The routes are listed as ruins to village, high risk, then village to ruins, safe. The first
  // match counts and its direction does not, so the safe one is not used.
  r["explore"]["selected_node_id"] = "ruins";
  EXPECT_EQ(settled(r, cmd("explore.travel"))["result"]["title"], "先派哨探");
  // Takes 2 off the scout's 4. The workshop fixture has no entry for it, so this discount does not
  // come from there.
  r["inventory"]["magnifying_glass"] = 1;
  // Has to be run, not just settled: the stored scout mark is what opens the risky route for the
  // travel below.
  const Value scout = run(r, cmd("explore.scout"));
  EXPECT_EQ(scout["effects"]["resource_change"]["energy"], -2);
  EXPECT_EQ(scout["effects"]["time_change"]["shichen"], 1);
  EXPECT_NE(get_string(scout["result"], "body").find("放大镜压在掌心"), std::string::npos);
  r["inventory"]["simple_bow"] = 1;
  const Value go = run(r, cmd("explore.travel"));
  ASSERT_TRUE(get_bool(go["result"], "success")) << go;
  // The bow's 2 has already come off, which puts the bare high-risk route at 10.
  EXPECT_EQ(go["effects"]["resource_change"]["energy"], -8);
  // The node's own first_visit_log stands in for the general arrival line, and the tool's line
  // follows.
  EXPECT_EQ(go["result"]["body"], "墙根下扒出一块锈铁。\n简易弓背在肩上，高风险路不必全靠硬闯。");

  // Going home needs no strength; the clock keeps energy at 0.
  r["energy"] = 1;
  // The full 3 is reported with only 1 left; the effect is not cut to what the state holds.
  const Value home = run(r, cmd("explore.return_village"));
  EXPECT_EQ(home["effects"]["resource_change"]["energy"], -3);
  EXPECT_EQ(r["explore"]["current_node_id"], "village");
  EXPECT_EQ(r["explore"]["travel_log"][0], "天色压下来，你从遗迹折回烬原村，把所得先交到仓边。");
}

TEST_F(ExploreSystemTest, FirstVisitRewardsComeOnceAndOnlyByTravel) {
  Value s = state();
  // A squad expedition marks the node visited and scouted, but not collected.
  sys.apply_section_change(s, Value{{"add_visited_node_id", "well"}, {"add_scouted_node_id", "well"}});
  sys.apply_section_change(s, Value{{"selected_node_id", "well"}});
  // Being visited already does not cost the party its rewards: collection is tracked apart from
  // visiting, and run() stores it here for the second trip.
  const Value first = run(s, cmd("explore.travel"));
  EXPECT_EQ(first["effects"]["inventory_change"], (Value{{"clean_water", 2}, {"reed_root", 1}}));
  EXPECT_EQ(first["result"]["title"], "抵达老井");
  EXPECT_EQ(first["result"]["body"],
            "队伍抵达老井，风沙刮过衣襟，你把沿途痕迹都记进心里。\n干净井水、芦苇根都进了沈家的仓簿。");
  EXPECT_EQ(s["explore"]["visited_node_ids"], Value::array({"village", "well"})) << "each id once";
  // Travel to the current node is refused, so the party has to leave before it can arrive again.
  run(s, cmd("explore.return_village"));
  sys.apply_section_change(s, Value{{"selected_node_id", "well"}});
  const Value second = run(s, cmd("explore.travel"));
  EXPECT_FALSE(has(second["effects"], "inventory_change"));
  EXPECT_EQ(second["result"]["body"], "队伍抵达老井，风沙刮过衣襟，你把沿途痕迹都记进心里。");
}

TEST_F(ExploreSystemTest, CampTakesCleanWaterFirst) {
  struct Row {
    int64_t clean, dirty;
    Value taken;  // null: refused
  };
  // A camp needs three portions. Clean goes first and dirty fills the rest: 1 clean and 4 dirty
  // give 1 and 2. With 1 and 1 there are two in all, and the camp is refused.
  const std::vector<Row> rows = {
      {1, 4, Value{{"wood_bundle", -1}, {"clean_water", -1}, {"dirty_water", -2}}},
      {0, 3, Value{{"wood_bundle", -1}, {"dirty_water", -3}}},
      {5, 0, Value{{"wood_bundle", -1}, {"clean_water", -3}}},
      {1, 1, Value()},
  };
  for (const Row& r : rows) {
    Value s = state();
    // The selection stays on the village: a camp goes by where the party stands.
    s["explore"]["current_node_id"] = "well";
    s["inventory"] = Value{{"clean_water", r.clean}, {"dirty_water", r.dirty}, {"wood_bundle", 1}};
    Value rolls = Value::array();
    const Value out = sys.settle(s, cmd("explore.camp"), rolls);
    if (r.taken.is_null()) {
      EXPECT_EQ(out["result"]["body"], "仓里连三份水都凑不出，野外扎营只会把命耗干。");
      continue;
    }
    EXPECT_EQ(out["effects"]["inventory_change"], r.taken) << r.clean << "/" << r.dirty;
    EXPECT_EQ(out["effects"]["resource_change"], (Value{{"energy", 14}, {"satiety", -3}}));
    EXPECT_EQ(out["effects"]["time_change"]["shichen"], 3);
  }
}

TEST_F(ExploreSystemTest, TheTravelLogKeepsItsEightNewestLines) {
  Value s = state();
  for (int i = 1; i <= 9; ++i)
    sys.apply_section_change(s, Value{{"append_travel_log", "line " + std::to_string(i)}});
  const Value& log = s["explore"]["travel_log"];
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log.front(), "line 9");
  EXPECT_EQ(log.back(), "line 2");
  // A section that was never there is made first; empty ids are never listed.
  Value bare = Value::object();
  // The empty id still creates the list, and the missing camp counter is taken as 0 before it goes
  // up.
  sys.apply_section_change(bare, Value{{"add_scouted_node_id", ""}, {"increment_camps_today", true}});
  EXPECT_EQ(bare["explore"]["scouted_node_ids"], Value::array());
  EXPECT_EQ(bare["explore"]["camps_today"], 1);
}

// The member checks, each reason in turn, and the term rules of a short contract.
TEST_F(ExploreSystemTest, StationMemberChecks) {
  struct Row {
    const char* name;
    std::function<void(Value&)> setup;
    const char* member;
    int64_t days;
    std::string reason;  // "" accepted
  };
  // A short contract loses today: with 4 days left, 3 can be promised, so a 3-day term passes and
  // 5 is refused with 3 in the text. With 1 left there are 0. Health is read from the squad's
  // member_health ahead of the roster's 80, and 40 itself is enough; one unpaid day is tolerated,
  // two are not.
  const std::vector<Row> rows = {
      {"a stranger", [](Value&) {}, "m9", 1, "不在沈家名册中"},
      {"not joined", [](Value& s) { s["roster"]["member_states"]["m1"] = "known"; }, "m1", 1,
       "尚未正式加入沈家"},
      {"at work", [](Value& s) { s["roster"]["assignments"]["m1"] = "farm"; }, "m1", 1, "正在庄中任职"},
      {"out with the squad",
       [](Value& s) {
         s["squad"]["active_member_ids"] = Value::array({"m1"});
         // m1 is also in the party, yet the answer names the expedition, so that check comes
         // first.
         s["squad"]["pending_expedition"] = Value{{"task_id", "t"}};
       },
       "m1", 1, "正在远征途中"},
      {"in the party", [](Value& s) { s["squad"]["active_member_ids"] = Value::array({"m1"}); }, "m1", 1,
       "已编入出行队伍"},
      {"on watch",
       [](Value& s) {
         // The map runs from slot to member, so the id is matched against its values.
         s["manor"]["night_raid"]["defender_slots"] = Value{{"a", "m1"}};
       },
       "m1", 1, "正在庄园守夜"},
      {"health 40", [](Value& s) { s["squad"]["member_health"]["m1"] = 40; }, "m1", 5, ""},
      {"health 39", [](Value& s) { s["squad"]["member_health"]["m1"] = 39; }, "m1", 1,
       "伤势未稳，健康低于40"},
      {"one unpaid day", [](Value& s) { s["roster"]["unpaid_days"]["m1"] = 1; }, "m1", 1, ""},
      {"two unpaid days", [](Value& s) { s["roster"]["unpaid_days"]["m1"] = 2; }, "m1", 1, "已欠薪两日"},
      {"short, 4 left, 3 days", [](Value&) {}, "m2", 3, ""},
      {"short, 4 left, 5 days", [](Value&) {}, "m2", 5, "契约仅余3日，无法覆盖5日驻守"},
      {"short, 1 left", [](Value& s) { s["roster"]["contracts"]["m2"]["remaining_days"] = 1; }, "m2", 1,
       "契约仅余0日，无法覆盖1日驻守"},
  };
  for (const Row& r : rows) {
    Value s = state();
    r.setup(s);
    EXPECT_EQ(sys.station_member_block_reason(s, r.member, r.days), r.reason) << r.name;
  }
}

TEST_F(ExploreSystemTest, StationNodeChecks) {
  Value s = state();
  auto station = [&](const char* member, int64_t days) {
    return cmd("explore.station", {{"member_id", member}, {"duration_days", days}});
  };
  // Only settles, so s stays as set and the checks below can go on in order, each clearing the
  // obstacle before.
  auto title = [&](const Value& command) {
    Value rolls = Value::array();
    return get_string(sys.settle(s, command, rolls)["result"], "title");
  };
  EXPECT_EQ(title(cmd("explore.station")), "先选驻守人手");
  EXPECT_FALSE(get_bool(sys.preview(s, cmd("explore.station")), "available"))
      << "a card's command without a member is not offered as if it would go through";
  // A member and a term are given now, so the place is judged: the selection is still the village.
  EXPECT_EQ(title(station("m1", 1)), "村中无需驻守");
  s["explore"]["selected_node_id"] = "fog";
  EXPECT_EQ(title(station("m1", 1)), "迷雾未开");
  s["explore"]["selected_node_id"] = "ruins";
  EXPECT_EQ(title(station("m1", 1)), "尚未抵达");
  s["explore"]["visited_node_ids"] = Value::array({"village", "ruins", "well"});
  EXPECT_EQ(title(station("m1", 1)), "无稳定物产");
  s["explore"]["selected_node_id"] = "well";
  // The station card lists terms of 1, 3 and 5 days; 2 is not among them.
  EXPECT_EQ(title(station("m1", 2)), "时长不合规");
  EXPECT_EQ(title(station("m9", 1)), "人手不可用");
  ASSERT_EQ(title(station("m1", 3)), "驻守已安排");
  // title() only asked; this call stores the station that the next check runs into.
  run(s, station("m1", 3));
  // A second station is refused, also at another node.
  s["explore"]["selected_node_id"] = "ruins";
  Value rolls = Value::array();
  // ruins would also fail for its lack of goods, so the running station is checked before the
  // node. The text names the place being held, not the one selected.
  const Value busy = sys.settle(s, station("m2", 1), rolls);
  EXPECT_EQ(busy["result"]["title"], "已有驻守");
  EXPECT_EQ(busy["result"]["body"], "阿石正在老井驻守，先等其返队或提前召回。");
}

// A 3-day term begun on day 5 delivers on days 6, 7 and 8 and completes on the 8th.
TEST_F(ExploreSystemTest, StationDeliversEachDayAndCompletesAtItsTerm) {
  Value s = state(5);
  s["explore"]["selected_node_id"] = "well";
  s["explore"]["visited_node_ids"] = Value::array({"village", "well"});
  const Value started = run(s, cmd("explore.station", {{"member_id", "m1"}, {"duration_days", 3}}));
  EXPECT_EQ(started["result"]["body"], "阿石将在老井驻守3日。每日清晨送回稳定物资，驻满后再领完成奖励。");
  // 5 + 3, as the starting day is not a delivery day.
  EXPECT_EQ(s["explore"]["station"]["end_day"], 8);
  EXPECT_TRUE(sys.daily_effects(s, Value::object()).empty()) << "nothing on the starting day";

  for (int64_t day = 6; day <= 7; ++day) {
    s["calendar_clock"]["absolute_day"] = day;
    const Value fx = sys.daily_effects(s, Value::object());
    EXPECT_EQ(fx["inventory_change"], (Value{{"clean_water", 1}})) << day;
    // Stores the day just paid. Without it the next settlement would count from the older date and
    // pay this day twice.
    sys.apply_section_change(s, fx["explore_change"]);
    EXPECT_EQ(s["explore"]["travel_log"][0], "老井的驻守人手送回干净井水×1。");
  }
  s["calendar_clock"]["absolute_day"] = 8;
  const Value last = sys.daily_effects(s, Value::object());
  // The last day's usual 1 and the completion reward listed under 3 come together; the entry under
  // 1 is not added.
  EXPECT_EQ(last["inventory_change"], (Value{{"clean_water", 1}, {"reed_root", 2}}));
  sys.apply_section_change(s, last["explore_change"]);
  EXPECT_TRUE(s["explore"]["station"].empty());
  const Value& result = s["explore"]["station_last_result"];
  EXPECT_EQ(result["status"], "completed");
  EXPECT_EQ(result["days_served"], 3);
  // The record keeps the daily goods of the whole term apart from the completion reward, while the
  // log line below lists just the last day's goods with it.
  EXPECT_EQ(result["reward_text"], "干净井水×3");
  EXPECT_EQ(result["completion_reward_text"], "芦苇根×2");
  EXPECT_TRUE(get_bool(result, "unread"));
  EXPECT_EQ(s["explore"]["travel_log"][0], "阿石驻守期满，送回干净井水×1、芦苇根×2并已返队。");

  run(s, cmd("explore.acknowledge_station_result"));
  EXPECT_FALSE(get_bool(s["explore"]["station_last_result"], "unread"));
}

TEST_F(ExploreSystemTest, RecallKeepsDeliveriesAndAMonthlyJumpCatchesUp) {
  Value s = state(5);
  s["explore"]["selected_node_id"] = "well";
  s["explore"]["visited_node_ids"] = Value::array({"village", "well"});
  run(s, cmd("explore.station", {{"member_id", "m1"}, {"duration_days", 3}}));
  // A copy, so that the recall and the jump both start from the same fresh station.
  Value recalled = s;
  // Recalled on the starting day: nothing served, nothing delivered.
  run(recalled, cmd("explore.recall_station"));
  EXPECT_EQ(recalled["explore"]["station_last_result"]["days_served"], 0);
  EXPECT_EQ(recalled["explore"]["station_last_result"]["reward_text"], "暂无");
  EXPECT_EQ(recalled["explore"]["station_last_result"]["status"], "recalled");

  // A month passes with no day settled: the next settlement pays up to the term, never past it.
  s["calendar_clock"]["absolute_day"] = 36;
  // 31 days have gone by, but the count runs from last_yield_day 5 to the end day 8: three
  // deliveries of 1, plus the 3-day reward once.
  const Value fx = sys.daily_effects(s, Value::object());
  EXPECT_EQ(fx["inventory_change"], (Value{{"clean_water", 3}, {"reed_root", 2}}));
  EXPECT_EQ(fx["explore_change"]["station_last_result"]["days_served"], 3);

  // A station whose node left the map waits; recall still ends it.
  Value stale = state(7);
  stale["explore"]["station"] = Value{
      {"active", true}, {"node_id", "gone"}, {"member_id", "m1"}, {"start_day", 5}, {"last_yield_day", 5}};
  // Two days are due on day 7, yet without the node there are no daily rewards to look up, so
  // nothing is paid and the station stays.
  EXPECT_TRUE(sys.daily_effects(stale, Value::object()).empty());
  EXPECT_TRUE(get_bool(run(stale, cmd("explore.recall_station"))["result"], "success"));
}

TEST_F(ExploreSystemTest, AChainPlayedToItsEnd) {
  Value s = state();
  auto choose = [&](const char* id) {
    return run(s, cmd("explore.resolve_event_choice", {{"choice_id", id}}));
  };
  EXPECT_EQ(run(s, cmd("explore.complete_event_chain"))["result"]["title"], "事件尚未结束");
  EXPECT_EQ(run(s, cmd("explore.start_event_chain", {{"chain_id", "chain_b"}}))["result"]["title"],
            "事件数据不完整");

  const Value started = run(s, cmd("explore.start_event_chain", {{"chain_id", "chain_a"}}));
  EXPECT_EQ(started["result"]["title"], "残火");
  EXPECT_EQ(started["result"]["body"], "一条新线索把队伍引向荒野深处。");
  EXPECT_EQ(s["explore"]["current_event_node"], "foot") << "a chain without a start node starts at its first";
  EXPECT_EQ(run(s, cmd("explore.start_event_chain", {{"chain_id", "chain_a"}}))["result"]["title"],
            "事件尚未开启");
  // The refusal leaves the chain on foot, which is why climb can still be chosen next.
  EXPECT_EQ(choose("lost")["result"]["title"], "后续节点缺失");

  const Value climbed = choose("climb");
  EXPECT_EQ(climbed["effects"]["inventory_change"], (Value{{"cloth", 1}}));
  EXPECT_FALSE(has(climbed["effects"]["explore_change"], "current_node_id"))
      << "the data's own move is dropped";
  EXPECT_EQ(s["explore"]["current_node_id"], "village");
  // At top but not finished: reaching the last node is not enough, a choice with complete set has
  // to be made there.
  EXPECT_EQ(run(s, cmd("explore.complete_event_chain"))["result"]["title"], "事件尚未结束");

  choose("leave");
  // leave has complete set, which marks the chain ready; its completion_effects are still to come.
  EXPECT_TRUE(get_bool(s["explore"]["active_event_chain"], "ready_to_complete"));
  EXPECT_EQ(choose("leave")["result"]["title"], "没有这个选择") << "the chain has left its last node";
  // Even when the running chain is ready, a command that names another one does not close it.
  EXPECT_EQ(run(s, cmd("explore.complete_event_chain", {{"chain_id", "chain_b"}}))["result"]["title"],
            "事件尚未结束");
  const Value done = run(s, cmd("explore.complete_event_chain"));
  EXPECT_EQ(done["result"]["title"], "线索归档");
  EXPECT_EQ(done["effects"]["inventory_change"], (Value{{"stone_chunk", 2}}));
  EXPECT_EQ(s["explore"]["completed_event_chain_ids"], Value::array({"chain_a"}));
  EXPECT_TRUE(s["explore"]["active_event_chain"].empty());
  EXPECT_EQ(run(s, cmd("explore.start_event_chain", {{"chain_id", "chain_a"}}))["result"]["title"],
            "事件已经走完");
}

// A running chain whose data is gone (its pack no longer ships it) must not
// hold every later chain shut.
TEST_F(ExploreSystemTest, AChainWhoseDataIsGoneDoesNotLockTheOthers) {
  Value s = state();
  // Put straight into the state, since the map has no such chain to start. ready_to_complete is
  // false, so as far as the state can tell it is still under way.
  s["explore"]["active_event_chain"] =
      Value{{"chain_id", "retired"}, {"current_event_node", "n1"}, {"ready_to_complete", false}};
  const Value out = run(s, cmd("explore.start_event_chain", {{"chain_id", "chain_a"}}));
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  EXPECT_EQ(s["explore"]["active_event_chain"]["chain_id"], "chain_a");
}

}  // namespace
}  // namespace tv

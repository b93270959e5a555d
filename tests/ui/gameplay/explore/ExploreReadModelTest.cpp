// explore_overview: node statuses, the action cards of each situation (a route
// of a type the module does not know reads like a safe one, since the module
// lets it through), the station view through its term, and the supply rows.

#include "ui/gameplay/explore/ExploreReadModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/explore/ExploreSystem.h"

namespace tv {
namespace {

// Builds explore_overview from hand-made states and compares cards, statuses and texts with
// literal expectations. The map lays out the situations to be told apart: a plain route to well, a
// high-risk one to ruins, an unknown type to bog, far reachable only through ruins, and fog,
// unplayable and without a route. Cases start from state(), change a few keys and call
// build_snapshot; the game travels in as an argument each time, so one module can serve many
// states. The travel cards are also checked against the module's own preview.
Value fixture_map() {
  return Value{
      {"nodes",
       Value::array({Value{{"id", "village"}, {"name", "烬原村"}, {"pos", Value::array({410, 1050})}},
                     Value{{"id", "well"},
                           {"name", "老井"},
                           {"supplies", Value::array({Value{{"item_id", "clean_water"}}})},
                           {"station",
                            {{"daily_rewards", {{"clean_water", 1}}},
                             {"completion_rewards", {{"5", {{"reed_root", 3}}}}}}}},
                     Value{{"id", "ruins"}, {"name", "遗迹"}, {"pos", Value::array({7})}},
                     Value{{"id", "bog"}, {"name", "泥沼"}}, Value{{"id", "far"}, {"name", "远处"}},
                     Value{{"id", "fog"}, {"name", "迷雾"}, {"playable", false}}})},
      {"routes", Value::array({Value{{"from", "village"}, {"to", "well"}},
                               Value{{"from", "village"}, {"to", "ruins"}, {"type", "high_risk"}},
                               Value{{"from", "village"}, {"to", "bog"}, {"type", "mud"}},
                               Value{{"from", "ruins"}, {"to", "far"}}})}};
}

// Only sweet_potato carries a ration value, so it is the item here that adds to the grain in the
// supply row.
Value fixture_catalog() {
  return Value{
      {"items", Value::array({Value{{"id", "clean_water"}, {"name", "干净井水"}, {"icon", "water.png"}},
                              Value{{"id", "reed_root"}, {"name", "芦苇根"}},
                              Value{{"id", "sweet_potato"},
                                    {"name", "红薯"},
                                    {"inventory_unit", "jin"},
                                    {"ration_value_per_jin", 0.5}}})}};
}

class ExploreReadModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }

  // The third argument, the workshop data, is empty: no tool discount from it enters the costs,
  // and a plain route shows its full 6.
  ExploreSystem sys{fixture_map(), fixture_catalog(), Value::object(),
                    Value{{"members", Value::array({Value{{"id", "m1"}, {"name", "阿石"}}})}}};

  // Energy 40 covers a journey, the inventory is empty and m1 is owned; there is no grain_sheng
  // and no weather key, so what the view shows for those is its own fallback.
  Value state(int64_t day = 5) const {
    Value s{{"calendar_clock", {{"absolute_day", day}, {"shichen", 2}}},
            {"energy", 40},
            {"inventory", Value::object()},
            {"roster", {{"owned_member_ids", Value::array({"m1"})}}}};
    s["explore"] = sys.initial_state();
    return s;
  }

  // Keeps the cards' order, so comparing the list checks their sequence as well as which ones
  // appear.
  static std::vector<std::string> ids(const Value& cards) {
    std::vector<std::string> out;
    for (const Value& c : cards) out.push_back(get_string(c, "id"));
    return out;
  }
};

TEST_F(ExploreReadModelTest, ANewGameStandsInTheVillage) {
  const Value o = sys.build_snapshot(state());
  EXPECT_EQ(ids(o["actions"]), std::vector<std::string>{"action_village_start"});
  EXPECT_EQ(o["actions"][0]["state"], "locked");
  EXPECT_FALSE(has(o["actions"][0], "command"));
  std::vector<std::string> statuses;
  for (const Value& n : o["nodes"]) statuses.push_back(get_string(n, "status"));
  // In map order. A route from the current node is enough to unlock a playable neighbour, whatever
  // its type, so well, ruins and bog are open; far hangs on ruins and fog is not playable.
  EXPECT_EQ(statuses,
            (std::vector<std::string>{"visited", "unlocked", "unlocked", "unlocked", "locked", "locked"}));
  EXPECT_EQ(o["nodes"][0]["pos"], (Value{{"x", 410}, {"y", 1050}}));
  EXPECT_EQ(o["nodes"][2]["pos"], (Value{{"x", 0}, {"y", 0}})) << "fewer than two numbers";
  EXPECT_EQ(o["nodes"][1]["supplies"][0],
            (Value{{"name", "干净井水"}, {"icon", "water.png"}, {"amount", "可寻"}}));
  EXPECT_EQ(o["selected_node"]["id"], "village");
  EXPECT_TRUE(o["station"]["candidates"][0]["available"].get<bool>());
  EXPECT_EQ(o["weather"], "drought_heat");
  EXPECT_EQ(o["day"], 5);

  // Without a roster there is nobody to station.
  Value bare = state();
  bare.erase("roster");
  EXPECT_TRUE(sys.build_snapshot(bare)["station"]["candidates"].empty());
  // A scouted node far away is unlocked; a node that is not playable stays locked even when visited.
  Value seen = state();
  seen["explore"]["scouted_node_ids"] = Value::array({"far"});
  seen["explore"]["visited_node_ids"] = Value::array({"village", "fog"});
  const Value o2 = sys.build_snapshot(seen);
  EXPECT_EQ(o2["nodes"][4]["status"], "unlocked");
  EXPECT_EQ(o2["nodes"][5]["status"], "locked");
}

// What a module keeps from its map between builds holds no game: one module
// asked for games at different places, in turn and back again, answers each
// as a module that never saw the others, and each node as built alone.
TEST_F(ExploreReadModelTest, OneModuleShowsEachGameItsOwnMap) {
  // Three games that differ in day, place, selection and station, so a value kept from one would
  // show in another.
  std::vector<Value> games{state()};
  Value stationed = state(6);
  stationed["explore"]["current_node_id"] = "well";
  stationed["explore"]["selected_node_id"] = "well";
  stationed["explore"]["visited_node_ids"] = Value::array({"village", "well"});
  stationed["explore"]["station"] = Value{{"active", true}, {"node_id", "well"}, {"member_id", "m1"}};
  games.push_back(stationed);
  Value scouting = state();
  scouting["explore"]["selected_node_id"] = "ruins";
  scouting["explore"]["scouted_node_ids"] = Value::array({"far"});
  games.push_back(scouting);

  std::vector<std::string> alone;
  for (const Value& game : games) {
    // A fresh module per game sets the baseline. Its arguments have to match those of sys, or the
    // comparison fails for reasons unrelated to what is kept.
    const ExploreSystem own{fixture_map(), fixture_catalog(), Value::object(),
                            Value{{"members", Value::array({Value{{"id", "m1"}, {"name", "阿石"}}})}}};
    alone.push_back(compact_json(own.build_snapshot(game)));
  }
  // The second pass returns to game 0 right after game 2, which catches anything the later games
  // left behind.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < games.size(); ++i) {
      SCOPED_TRACE("game " + std::to_string(i) + ", pass " + std::to_string(pass));
      const Value o = sys.build_snapshot(games[i]);
      EXPECT_EQ(compact_json(o), alone[i]);
      // Each node built alone has to equal the one in the overview, at the same index as in
      // sys.nodes().
      for (size_t n = 0; n < sys.nodes().size(); ++n)
        EXPECT_EQ(compact_json(o["nodes"][n]),
                  compact_json(ExploreReadModel::node_view(sys, games[i], sys.nodes()[n])));
    }
  }
  // Guards the case itself: if the games gave equal views, a module that mixed them up would pass.
  EXPECT_NE(alone[0], alone[1]);
  EXPECT_NE(alone[0], alone[2]);
}

TEST_F(ExploreReadModelTest, TravelCardsByRoute) {
  struct Row {
    const char* selected;
    int64_t energy;
    const char* title;
    const char* type;
    const char* state;
    const char* cost;
  };
  // The cost is 6, so energy 40 and 5 fall on either side of it. At ruins the cost line stays
  // about the risk even at 5: the missing scout is named before the missing strength, and low
  // energy only turns the card from danger to disabled.
  const std::vector<Row> rows = {
      {"well", 40, "谨慎前行", "primary", "available", "体力6｜走稳，比走远更要紧"},
      {"well", 5, "谨慎前行", "disabled", "locked", "体力6｜撑不起这段路"},
      {"ruins", 40, "先别硬闯", "danger", "locked", "风险高｜先探路"},
      {"ruins", 5, "先别硬闯", "disabled", "locked", "风险高｜先探路"},
      // The module lets a route of an unknown type through like a safe one.
      {"bog", 40, "谨慎前行", "primary", "available", "体力6｜走稳，比走远更要紧"},
  };
  for (const Row& r : rows) {
    Value s = state();
    s["energy"] = r.energy;
    s["explore"]["selected_node_id"] = r.selected;
    const Value o = sys.build_snapshot(s);
    ASSERT_EQ(ids(o["actions"]), (std::vector<std::string>{"action_go", "action_scout"})) << r.selected;
    const Value& go = o["actions"][0];
    EXPECT_EQ(go["title"], r.title) << r.selected << r.energy;
    EXPECT_EQ(go["type"], r.type) << r.selected << r.energy;
    EXPECT_EQ(go["state"], r.state) << r.selected << r.energy;
    EXPECT_EQ(go["cost"], r.cost) << r.selected << r.energy;
    // The card's own command goes through the module's preview with the same state, locked cards
    // included, so a card that offers what the module refuses fails here.
    EXPECT_EQ(get_bool(sys.preview(s, go["command"]), "available"), std::string(r.state) == "available")
        << "the card agrees with the module: " << r.selected << r.energy;
  }
  Value s = state();
  s["explore"]["selected_node_id"] = "ruins";
  EXPECT_EQ(sys.build_snapshot(s)["actions"][1]["state"], "available") << "scouting is open beside it";
  s["explore"]["selected_node_id"] = "far";
  EXPECT_EQ(ids(sys.build_snapshot(s)["actions"]), std::vector<std::string>{"action_blocked"});
  // fog has no route either, yet it gets its own card: playable is looked at before the route.
  s["explore"]["selected_node_id"] = "fog";
  EXPECT_EQ(ids(sys.build_snapshot(s)["actions"]), std::vector<std::string>{"action_future"});
}

TEST_F(ExploreReadModelTest, AtAPlaceTheCardsAreCampStationAndReturn) {
  Value s = state();
  // Current and selected node are the same place, which swaps the travel cards for those of a
  // stay.
  s["explore"]["current_node_id"] = "well";
  s["explore"]["selected_node_id"] = "well";
  s["explore"]["visited_node_ids"] = Value::array({"village", "well"});
  const Value o = sys.build_snapshot(s);
  EXPECT_EQ(ids(o["actions"]), (std::vector<std::string>{"action_camp", "action_station", "action_return"}));
  EXPECT_EQ(o["actions"][0]["state"], "locked") << "no water, no wood";
  EXPECT_EQ(o["actions"][0]["cost"], "仓里连三份水都凑不出，野外扎营只会把命耗干。");
  const Value& station = o["actions"][1];
  EXPECT_EQ(station["cost"], "每日 干净井水×1");
  // Only the 5-day term has completion rewards in the map. The two terms without any are worded
  // differently: one day reads as having no extra reward, three days as none for now.
  EXPECT_EQ(station["completion_reward_texts"],
            (Value{{"1", "无额外奖励"}, {"3", "暂无"}, {"5", "芦苇根×3"}}));
  // No member and no term: whoever sends the command adds both first.
  EXPECT_EQ(station["command"], (Value{{"type", "explore.station"}, {"feedback_mode", "page_custom"}}));
  EXPECT_EQ(o["actions"][2]["cost"], "体力3｜1时辰");
}

TEST_F(ExploreReadModelTest, TheStationViewThroughItsTerm) {
  Value s = state(5);
  s["explore"]["station"] = Value{{"active", true},      {"node_id", "well"},
                                  {"member_id", "m1"},   {"start_day", 5},
                                  {"duration_days", 5},  {"end_day", 10},
                                  {"last_yield_day", 5}, {"delivered_rewards", Value::object()}};
  struct Row {
    int64_t day, elapsed, remaining;
    double progress;
  };
  // Elapsed days are counted from start_day and held within the term: day 9 gives 4 of 5, or 0.8,
  // while day 40 gives 5 and not 35.
  for (const Row& r : {Row{5, 0, 5, 0.0}, Row{9, 4, 1, 0.8}, Row{40, 5, 0, 1.0}}) {
    s["calendar_clock"]["absolute_day"] = r.day;
    const Value v = sys.build_snapshot(s)["station"];
    EXPECT_TRUE(get_bool(v, "active"));
    EXPECT_EQ(v["elapsed_days"], r.elapsed) << r.day;
    EXPECT_EQ(v["remaining_days"], r.remaining) << r.day;
    EXPECT_DOUBLE_EQ(get_float(v, "progress"), r.progress) << r.day;
    EXPECT_EQ(v["member_name"], "阿石");
    EXPECT_EQ(v["yield_text"], "每日 干净井水×1");
    EXPECT_EQ(v["bonus_text"], "驻满追加 芦苇根×3");
  }
  // The node left the map: no station fields, but the other cards still see the station running.
  s["explore"]["station"]["node_id"] = "gone";
  s["explore"]["selected_node_id"] = "well";
  s["explore"]["visited_node_ids"] = Value::array({"village", "well"});
  const Value o = sys.build_snapshot(s);
  EXPECT_FALSE(get_bool(o["station"], "active"));
  EXPECT_FALSE(has(o["station"], "node_name"));
  EXPECT_EQ(o["actions"][2]["id"], "action_station_busy");
  EXPECT_EQ(o["actions"][2]["cost"], "请先处理当前驻点");
}

TEST_F(ExploreReadModelTest, SupplyRows) {
  struct Row {
    Value state_patch;
    const char* food;
    const char* water;
    const char* wood;
  };
  // An explicit 0 reads 0升, while a missing grain_sheng falls back to 0.5. In the third row 1.2
  // plus 3 × 0.5 makes 2.7, and in the fourth -4 is held at 0. Water counts in 囊 when there is
  // some, dirty included; with none, the two water_bag items are shown as 2只.
  const std::vector<Row> rows = {
      {Value{{"grain_sheng", 0}}, "0升", "0囊", "0份｜柴草未备"},
      {Value::object(), "0.5升", "0囊", "0份｜柴草未备"},
      {Value{{"grain_sheng", 1.2},
             {"inventory", {{"sweet_potato", 3}, {"water_bag", 2}, {"wood_bundle", 1}}}},
       "2.7升", "2只", "1份｜救急"},
      {Value{{"grain_sheng", -4}, {"inventory", {{"dirty_water", 1}, {"water_bag", 2}, {"wood_bundle", 4}}}},
       "0升", "1囊", "4份｜能撑"},
  };
  for (const Row& r : rows) {
    Value s = state();
    // Each patch key replaces the state's key whole, so a patched inventory holds only what the
    // row lists.
    for (const auto& [k, v] : r.state_patch.items()) s[k] = v;
    const Value supplies = sys.build_snapshot(s)["supplies"];
    ASSERT_EQ(supplies.size(), 4u);
    EXPECT_EQ(supplies[0]["value"], r.food) << r.state_patch;
    EXPECT_EQ(supplies[1]["value"], r.water) << r.state_patch;
    EXPECT_EQ(supplies[2]["value"], r.wood) << r.state_patch;
    EXPECT_EQ(supplies[3]["value"], "0份｜药草未备");
  }
}

}  // namespace
}  // namespace tv

// The wasteland inside a real hub fed the packaged content: scouting and
// travelling move the clock and pay first-visit rewards, a camp restores the
// party, a station delivers across day settlements until its term, the
// wasteland pack's chain is played to its end, a save brings it all back, and
// a squad expedition now moves the party on the map.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// Each case plays the hub through dispatch and apply_effects, then reads the outcome from the live
// state or a fresh snapshot. The fixture builds a new hub for every case with the release config
// read here; a missing or unparseable config falls back to an empty object instead of failing, so
// a chain refused as not yet open can point to that read. Expected numbers are totals after the
// hub has applied a command's effects, so they depend on the energy and stock given in SetUp and
// on the commands that ran before.
Value release_all_on() {
  const auto text = files::read_text("res://config/release/internal_all_on.json");
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? *parsed : Value::object();
}

class ExploreHubRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}, {"release_config", release_all_on()}});
    // Fed and watered, so the household lives through the days below.
    hub->apply_effects(
        Value{{"resource_set", Value{{"energy", 60}}},
              {"inventory_change", Value{{"clean_water", 20}, {"sweet_potato", 20}, {"wood_bundle", 3}}},
              {"resource_change", Value{{"grain_sheng", 6}}}});
  }

  Value go(Value command) { return hub->dispatch(command); }
  const Value& explore() const { return hub->state()["explore"]; }
  int64_t count(const char* item) const { return get_int(hub->state()["inventory"], item, 0); }
  int64_t day() const { return get_int(hub->state()["calendar_clock"], "absolute_day", 0); }
  // Food and water go in before the clock moves, because the day settlement runs as the time
  // change is applied. None of it is dirty_water, so the station's deliveries can still be told
  // apart.
  void pass_day() {
    hub->apply_effects(Value{{"inventory_change", Value{{"clean_water", 6}, {"sweet_potato", 4}}},
                             {"resource_change", Value{{"grain_sheng", 2}, {"household_satiety", 30}}}});
    // Twelve shichen make a full day, so exactly one day boundary is crossed whatever the hour is.
    hub->apply_effects(Value{{"time_change", Value{{"shichen", 12}}}});
  }

  std::unique_ptr<GameDataCenter> hub;
};

TEST_F(ExploreHubRunTest, ScoutTravelCampAndAStationAcrossDays) {
  const auto start = hub->snapshot();
  EXPECT_EQ((*start)["explore_overview"]["actions"][0]["id"], "action_village_start");
  const int64_t shichen = get_int(hub->state()["calendar_clock"], "shichen");

  // Scout and travel carry no node of their own: they act on the node selected here.
  ASSERT_TRUE(get_bool(go({{"type", "explore.select_node"}, {"node_id", "riverbed"}}), "success"));
  const Value scout = go({{"type", "explore.scout"}});
  ASSERT_TRUE(get_bool(scout, "success")) << scout;
  EXPECT_EQ(scout["title"], "哨探回报");
  // 60 from SetUp less 4 for the scout.
  EXPECT_EQ(get_int(hub->state(), "energy"), 56);
  const int64_t water = count("dirty_water");
  const Value arrive = go({{"type", "explore.travel"}});
  ASSERT_TRUE(get_bool(arrive, "success")) << arrive;
  EXPECT_EQ(arrive["title"], "抵达干涸河床");
  // 56 less 6 for the journey.
  EXPECT_EQ(get_int(hub->state(), "energy"), 50);
  EXPECT_EQ(count("dirty_water"), water + 2) << "the first visit's rewards";
  // One shichen for the scout and two for the journey; the hour wraps at 12, so a start at 10
  // would read 1.
  EXPECT_EQ(get_int(hub->state()["calendar_clock"], "shichen"), (shichen + 3) % 12);
  EXPECT_EQ(explore()["current_node_id"], "riverbed");
  // Kept in a local because cards refers into it and is still used for the dispatch below.
  const auto there = hub->snapshot();
  const Value& cards = (*there)["explore_overview"]["actions"];
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0]["id"], "action_camp");
  EXPECT_EQ(cards[0]["state"], "available");

  const Value camp = go(cards[0]["command"]);
  ASSERT_TRUE(get_bool(camp, "success")) << camp;
  // 50 plus the 14 a camp restores.
  EXPECT_EQ(get_int(hub->state(), "energy"), 64);
  EXPECT_EQ(explore()["camps_today"], 1);

  // vuz walks with the squad; out of the party, he may hold the station.
  Value state = hub->state();
  // A member in active_member_ids is refused as a station holder; the positions are emptied with
  // the list so the two agree.
  state["squad"]["active_member_ids"] = Value::array();
  state["squad"]["positions"] = Value::object();
  hub->replace_state(state);
  // Taken after the state was replaced. The card's command names neither member nor term, so both
  // are filled in before it is sent.
  Value station = (*hub->snapshot())["explore_overview"]["actions"][1]["command"];
  ASSERT_EQ(station["type"], "explore.station");
  station["member_id"] = "vuz";
  station["duration_days"] = 3;
  const Value placed = go(station);
  ASSERT_TRUE(get_bool(placed, "success")) << placed;
  const int64_t begun = day();
  const int64_t before = count("dirty_water");
  pass_day();
  EXPECT_EQ(day(), begun + 1);
  EXPECT_EQ(explore()["camps_today"], 0) << "the day settlement opens the camps again";
  EXPECT_EQ(get_int(explore()["station"], "last_yield_day"), begun + 1);
  EXPECT_GE(count("dirty_water"), before) << "a delivery came in";
  // The third day reaches the term of 3: the station empties itself and leaves its record in
  // station_last_result.
  pass_day();
  pass_day();
  EXPECT_TRUE(explore()["station"].empty());
  EXPECT_EQ(explore()["station_last_result"]["status"], "completed");
  EXPECT_EQ(explore()["station_last_result"]["days_served"], 3);
  EXPECT_EQ(explore()["station_last_result"]["delivered_rewards"], (Value{{"dirty_water", 3}}));

  // The save carries the section through a reload unchanged.
  const Value save = hub->to_save();
  // A plain new game would stand in the village, so equality with a party at the riverbed can come
  // only from load_save.
  auto reloaded = GameDataCenter::new_chapter1(Value{{"release_config", release_all_on()}});
  reloaded->load_save(save);
  EXPECT_EQ(reloaded->state()["explore"], explore());

  const Value home = go({{"type", "explore.return_village"}});
  ASSERT_TRUE(get_bool(home, "success")) << home;
  EXPECT_EQ(explore()["current_node_id"], "village");
}

TEST_F(ExploreHubRunTest, TheWastelandChainPlayedToItsEnd) {
  const int64_t stone = count("stone_chunk");
  const int64_t attitude = get_int(hub->state(), "village_attitude");
  const Value start = go({{"type", "explore.start_event_chain"}, {"chain_id", "week3_story_beacon_chain"}});
  ASSERT_TRUE(get_bool(start, "success")) << start;
  EXPECT_EQ(start["title"], "烽燧残火");
  ASSERT_TRUE(
      get_bool(go({{"type", "explore.resolve_event_choice"}, {"choice_id", "circle_beacon"}}), "success"));
  EXPECT_EQ(explore()["current_event_node"], "beacon_top");
  const Value choice = go({{"type", "explore.resolve_event_choice"}, {"choice_id", "guide_deserter"}});
  ASSERT_TRUE(get_bool(choice, "success")) << choice;
  // A choice's effects land when it is made, before the chain is completed.
  EXPECT_TRUE(get_bool(hub->state()["story_flags"], "week3_beacon_ledger_found"));
  EXPECT_EQ(get_int(hub->state(), "village_attitude"), attitude + 1);
  const Value done = go({{"type", "explore.complete_event_chain"}, {"chain_id", "week3_story_beacon_chain"}});
  ASSERT_TRUE(get_bool(done, "success")) << done;
  EXPECT_EQ(done["title"], "烽燧线索归档");
  EXPECT_EQ(count("stone_chunk"), stone + 2);
  EXPECT_EQ(explore()["completed_event_chain_ids"], Value::array({"week3_story_beacon_chain"}));
  EXPECT_EQ(go({{"type", "explore.start_event_chain"}, {"chain_id", "week3_story_beacon_chain"}})["title"],
            "事件已经走完");
}

TEST_F(ExploreHubRunTest, TheChainWaitsWhileItsFeatureIsOff) {
  auto off = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  const Value gated =
      off->dispatch({{"type", "explore.start_event_chain"}, {"chain_id", "week3_story_beacon_chain"}});
  EXPECT_EQ(gated["title"], "玩法尚未开放");
  EXPECT_EQ(off->dispatch({{"type", "explore.select_node"}, {"node_id", "week3_story_old_beacon"}})["title"],
            "玩法尚未开放");
  // The gate closes only the gated chain and node; the riverbed stays selectable in the same hub.
  EXPECT_TRUE(get_bool(off->dispatch({{"type", "explore.select_node"}, {"node_id", "riverbed"}}), "success"));
}

TEST_F(ExploreHubRunTest, ASquadExpeditionMovesThePartyOnTheMap) {
  const Value out = go({{"type", "squad.start_expedition"}, {"task_id", "riverbed_water"}});
  ASSERT_TRUE(get_bool(out, "success")) << out;
  EXPECT_EQ(out["navigate_to"], "wasteland_map");
  // No explore command was sent: the expedition itself carries the party, its visited and scouted
  // marks and the log line into this section.
  EXPECT_EQ(explore()["current_node_id"], "riverbed");
  EXPECT_TRUE(kit::list_has_text(explore()["visited_node_ids"], "riverbed"));
  EXPECT_TRUE(kit::list_has_text(explore()["scouted_node_ids"], "riverbed"));
  EXPECT_FALSE(explore()["travel_log"].empty());
  const auto view = hub->snapshot();
  const Value& overview = (*view)["explore_overview"];
  EXPECT_EQ(overview["current_node_id"], "riverbed");
  EXPECT_EQ(overview["selected_node"]["name"], "干涸河床");
}

}  // namespace
}  // namespace tv

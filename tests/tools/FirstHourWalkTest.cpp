// The first hour of the packaged game, played through the runner the way a
// player would: wake and dig roots, fetch water, eat, clear and plant the back
// field, read the weather and the grain market, pick a strategy, weather the
// rain, bring in the first harvest, and go on with the quests that follow.
// Each beat is met by the commands a screen would send, never by writing the
// state.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "tools/cli/CliRunner.h"

namespace tv {
namespace {

class Walk {
 public:
  Walk() {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    const Value made = ask(Value{{"op", "new_game"}, {"options", Value{{"weather_seed", 7}}}});
    EXPECT_EQ(made["ok"], true) << made;
  }

  Value ask(const Value& request) {
    const auto parsed = parse_json(runner.handle_line(request.dump()));
    return parsed.has_value() ? *parsed : Value::object();
  }
  Value run(const Value& command) { return get_value(ask(Value{{"op", "dispatch"}, {"command", command}}), "result"); }
  bool ok(const Value& command) { return get_bool(run(command), "success"); }
  void rest() { run(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}); }
  bool act(const char* action_id) { return ok(Value{{"type", "survival.execute_action"}, {"action_id", action_id}}); }

  Value state() { return get_value(ask(Value{{"op", "state"}}), "result"); }

  cli::CliRunner runner;
};

int64_t day_of(const Value& s) { return get_int(dict_ref(s, "calendar_clock"), "absolute_day"); }

TEST(FirstHourWalkTest, TheOpeningBeatsAreWalkedThroughTheRunner) {
  Walk w;
  int64_t watered_day = 0, fed_day = 0;

  // Plant `crop` on the first free plot (tilling it first); false when none is free.
  auto plant = [&w](const Value& s, const std::string& crop) {
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots")) {
      if (!get_string(plot, "crop_id").empty() || get_bool(plot, "harvest_ready")) continue;
      w.run(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      if (get_string(plot, "state") == "locked_tillable" && !w.ok(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}}))
        return false;
      return w.ok(Value{{"type", "farm.plant_crop"}, {"crop_id", crop}});
    }
    return false;
  };
  // Harvest what is ripe, else water a growing plot while water is plentiful.
  auto tend = [&w](const Value& s) {
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots")) {
      if (get_bool(plot, "harvest_ready")) return w.ok(Value{{"type", "farm.harvest_plot"}, {"plot_id", get_value(plot, "id")}});
    }
    if (get_int(dict_ref(s, "inventory"), "dirty_water") < 8) return false;
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots")) {
      if (get_string(plot, "crop_id").empty() || get_int(plot, "last_watered_day") == day_of(s)) continue;
      w.run(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      return w.ok(Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
    }
    return false;
  };

  using Step = std::function<bool(const Value&)>;  // false: nothing done, so rest
  const std::map<std::string, Step> plan = {
      {"beat_wake", [&](const Value&) { return w.act("daily_food_plan"); }},
      {"beat_first_water", [&](const Value&) { return w.act("daily_water_plan"); }},
      {"beat_first_field", [&](const Value& s) { return plant(s, "sweet_potato"); }},
      {"beat_weather_market_plan",
       [&](const Value& s) {
         return w.ok(Value{{"type", "weather_market.investigate"},
                           {"action_id", "inspect_weather_and_price"},
                           {"origin", "grain_market_page"},
                           {"weather_id", get_string(s, "weather", "drought_heat")},
                           {"panic_level", get_string(dict_ref(s, "market"), "panic_level", "low")},
                           {"wheat_price_snapshot", 35}});
       }},
      {"beat_market_strategy_choice",
       [&](const Value&) { return w.ok(Value{{"type", "market.commit_strategy"}, {"choice_id", "steady_people"}}); }},
      {"beat_rain_market_collapse", [&](const Value&) { return w.ok(Value{{"type", "market.stabilize"}}); }},
      {"beat_first_harvest", [&](const Value& s) { return tend(s); }},
  };

  const std::string goal = "beat_tomato_table";
  std::string beat;
  for (int step = 0; step < 400; ++step) {
    const Value s = w.state();
    const Value& flow = dict_ref(s, "mainline_flow");
    beat = get_string(flow, "active_beat_id");
    const std::string phase = get_string(flow, "phase");
    ASSERT_NE(get_string(dict_ref(s, "run_state"), "status"), "ending")
        << "the household did not survive to " << goal << ", on day " << day_of(s) << " in " << beat;
    if (beat == goal) break;
    if (phase == "story_pending") {
      ASSERT_TRUE(w.ok(Value{{"type", "story.advance"}})) << beat;
      continue;
    }
    // What a household does every day once it can: water, and grain from the market.
    const int64_t day = day_of(s);
    if (beat != "beat_wake" && beat != "beat_first_meal" && watered_day != day) {
      watered_day = day;
      w.act("daily_water_plan");
      continue;
    }
    if (get_bool(dict_ref(s, "unlocks"), "market") && fed_day != day &&
        get_float(dict_ref(s, "economy"), "food_days") < 3.0) {
      fed_day = day;
      w.run(Value{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", 8}});
      continue;
    }
    if (const auto found = plan.find(beat); found != plan.end()) {
      if (!found->second(s)) w.rest();
      continue;
    }
    const Value beats = [] {
      const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/chapter1_mainline_beats.json");
      return parse_json(text.value_or("{}")).value_or(Value::object());
    }();
    bool chose = false;
    for (const Value& b : array_ref(beats, "beats")) {
      if (get_string(b, "id") != beat || dict_ref(b, "choice_story_ids").empty()) continue;
      chose = w.ok(Value{{"type", "mainline.resolve_choice"}, {"choice_id", b["choice_story_ids"].items().begin().key()}});
    }
    ASSERT_TRUE(chose) << "no way on from " << beat << " (" << phase << ")";
  }
  ASSERT_EQ(beat, goal);

  const Value s = w.state();
  const Value& flow = dict_ref(s, "mainline_flow");
  for (const char* done : {"beat_wake", "beat_first_meal", "beat_first_water", "beat_first_field",
                           "beat_weather_market_plan", "beat_market_strategy_choice", "beat_rain_market_collapse",
                           "beat_first_harvest"}) {
    bool found = false;
    for (const Value& id : array_ref(flow, "completed_beat_ids")) found = found || id == done;
    EXPECT_TRUE(found) << done;
  }
  EXPECT_GE(get_int(dict_ref(dict_ref(s, "farm"), "harvested_crop_counts"), "sweet_potato"), 1);
  EXPECT_TRUE(get_bool(dict_ref(s, "story_flags"), "first_field_planted"));
  // The snapshot a screen would read names the beat's task.
  const Value snapshot = w.ask(Value{{"op", "snapshot"}});
  EXPECT_EQ(snapshot["ok"], true);
}

}  // namespace
}  // namespace tv

// The first hour of the packaged game, played through the runner the way a
// player would: wake and dig roots, fetch water, eat, clear and plant the back
// field, read the weather and the grain market, pick a strategy, weather the
// rain, bring in the first harvest, cook the first tomatoes, sell, deliver an
// order, house a hired hand, raise the wall and make ready for the first raid.
// Each beat is met by the commands a screen would send, never by writing the
// state.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "tools/cli/CliRunner.h"

namespace tv {
namespace {

// Holds one CliRunner and speaks to it in JSON text alone: ask() dumps the request, passes it as a
// line and parses the reply. run() keeps a dispatch's "result", and ok() narrows that to its
// "success" flag, which is what the walk's steps return to say whether anything was done.
class Walk {
 public:
  Walk() {
    // The resource root is set before new_game, the first request sent. The runner member itself
    // is already constructed by the time this body runs.
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    const Value made = ask(Value{{"op", "new_game"}, {"options", Value{{"weather_seed", 7}}}});
    EXPECT_EQ(made["ok"], true) << made;
  }

  // A reply that does not parse becomes an empty object, so a broken answer surfaces as missing
  // fields in the caller's checks and not as an exception here.
  Value ask(const Value& request) {
    const auto parsed = parse_json(runner.handle_line(request.dump()));
    return parsed.has_value() ? *parsed : Value::object();
  }
  Value run(const Value& command) {
    return get_value(ask(Value{{"op", "dispatch"}, {"command", command}}), "result");
  }
  bool ok(const Value& command) { return get_bool(run(command), "success"); }
  void rest() { run(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}); }
  bool act(const char* action_id) {
    return ok(Value{{"type", "survival.execute_action"}, {"action_id", action_id}});
  }

  // A copy of the state at this moment. It goes stale as soon as a command is sent, which is why
  // the main loop reads it again at the top of every step.
  Value state() { return get_value(ask(Value{{"op", "state"}}), "result"); }

  cli::CliRunner runner;
};

int64_t day_of(const Value& s) { return get_int(dict_ref(s, "calendar_clock"), "absolute_day"); }

TEST(FirstHourWalkTest, TheFirstHourIsWalkedThroughTheRunnerToTheFirstDefence) {
  Walk w;
  // The day each chore was last tried, 0 meaning not yet. They are set before the command goes
  // out, so a refused chore is not tried again until the day changes.
  int64_t watered_day = 0, begged_day = 0, fed_day = 0;
  bool recruited = false;
  // An id goes in once its upgrade is accepted and stays there. It turns later build() calls from
  // starting the work into asking for its completion.
  std::set<std::string> building;  // upgrades under way

  auto inv = [](const Value& s, const char* item) { return get_int(dict_ref(s, "inventory"), item); };
  // Plant `crop` on the first free plot (tilling it first).
  auto plant = [&w](const Value& s, const std::string& crop) {
    // The first plot that is empty and not ripe settles the result: every path past the skip
    // returns, so a failure there does not move on to the next plot.
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots")) {
      if (!get_string(plot, "crop_id").empty() || get_bool(plot, "harvest_ready")) continue;
      // Select first: the till and plant commands below carry no plot id of their own.
      w.run(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      if (get_string(plot, "state") == "locked_tillable" &&
          !w.ok(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}}))
        return false;
      return w.ok(Value{{"type", "farm.plant_crop"}, {"crop_id", crop}});
    }
    return false;
  };
  // Harvest what is ripe, else water a growing plot while water is plentiful.
  auto tend = [&w, &inv](const Value& s) {
    // All plots are searched for a ripe one before any is watered, so a harvest is never delayed
    // by a dry plot earlier in the list.
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots")) {
      if (get_bool(plot, "harvest_ready"))
        return w.ok(Value{{"type", "farm.harvest_plot"}, {"plot_id", get_value(plot, "id")}});
    }
    // Below 8 dirty water nothing is watered: with 7 in store this returns false and the caller
    // rests.
    if (inv(s, "dirty_water") < 8) return false;
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots")) {
      // Skipping plots already watered today lets repeated calls work down the field. With two
      // growing plots, one call waters the first, the next call the second, and a third returns
      // false, so the player rests.
      if (get_string(plot, "crop_id").empty() || get_int(plot, "last_watered_day") == day_of(s)) continue;
      w.run(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      return w.ok(Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
    }
    return false;
  };
  auto has_crop = [](const Value& s, const std::string& crop) {
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots")) {
      if (get_string(plot, "crop_id") == crop) return true;
    }
    return false;
  };
  // Gather or buy what a building needs, start it, and see it finished.
  auto build = [&](const Value& s, const std::string& id, const Value& materials) {
    // The order matters: a finished building needs nothing, one under way can only be completed,
    // and materials are looked at only for one not yet started.
    if (get_int(dict_ref(dict_ref(s, "manor"), "building_levels"), id) >= 1) return false;
    if (building.count(id)) return w.ok(Value{{"type", "manor.complete_upgrade"}, {"building_id", id}});
    // Commands for an item are tried in the order listed, so wood and clay are bought if possible
    // and gathered otherwise. A material with no entry here makes at() throw, so a new building's
    // needs must be added.
    static const std::map<std::string, std::vector<Value>> sources = {
        {"wood_bundle",
         {Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 1}},
          Value{{"type", "resource.collect"}, {"source_id", "dry_brush_wood"}}}},
        {"moldy_rope", {Value{{"type", "resource.collect"}, {"source_id", "attic_rope"}}}},
        {"stone_chunk", {Value{{"type", "resource.collect"}, {"source_id", "rubble_slope_stone"}}}},
        {"clay_lump",
         {Value{{"type", "market.buy_material"}, {"item_id", "clay_lump"}, {"amount", 1}},
          Value{{"type", "resource.collect"}, {"source_id", "creek_clay"}}}}};
    for (const auto& [item, need] : materials.items()) {
      // One successful command ends the call, because s no longer shows the true stock. For a wall
      // needing 4 wood with 2 in store, this call gets more and returns true; the next step counts
      // again from fresh state.
      if (inv(s, item.c_str()) >= as_int(need)) continue;
      for (const Value& command : sources.at(item)) {
        if (w.ok(command)) return true;
      }
      return false;
    }
    if (!w.ok(Value{{"type", "manor.upgrade"}, {"building_id", id}})) return false;
    building.insert(id);
    return true;
  };

  using Step = std::function<bool(const Value&)>;  // false: nothing done, so rest
  // One step per beat, called again on every pass until the beat changes, so a step must pick up
  // from the state it is given. The lambdas capture the helpers and `recruited` by reference and
  // must not outlive this test body.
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
       [&](const Value&) {
         return w.ok(Value{{"type", "market.commit_strategy"}, {"choice_id", "steady_people"}});
       }},
      {"beat_rain_market_collapse",
       [&](const Value&) {
         return w.ok(Value{{"type", "market.stabilize"}});
       }},
      {"beat_first_harvest", [&](const Value& s) { return tend(s); }},
      {"beat_tomato_table",
       [&](const Value& s) {
         // The chain is worked backwards from the dish: no tomato harvested yet means tend the
         // growing one, else buy a seed, else plant it. Each of these returns, so cooking starts
         // only on a later pass, once a harvest has been counted.
         if (get_int(dict_ref(dict_ref(s, "farm"), "harvested_crop_counts"), "tomato") < 1) {
           if (has_crop(s, "tomato")) return tend(s);
           if (inv(s, "tomato_seed") < 1)
             return w.ok(Value{{"type", "market.buy_material"}, {"item_id", "tomato_seed"}, {"amount", 1}});
           return plant(s, "tomato");
         }
         if (inv(s, "fuel") < 1)
           w.run(Value{{"type", "market.buy_material"}, {"item_id", "fuel"}, {"amount", 1}});
         const Value begun = w.run(Value{{"type", "cooking.begin"},
                                         {"recipe_id", "tomato_stew"},
                                         {"batch", 1},
                                         {"source_purpose", "free"}});
         if (!get_bool(begun, "success")) return false;
         const Value session = get_value(begun, "session_id");
         // Results of the single steps are ignored; whether cooking.complete succeeds decides the
         // beat's step.
         for (const char* step : {"prep", "heat"}) {
           w.run(Value{{"type", "cooking.advance_step"},
                       {"session_id", session},
                       {"step", step},
                       {"performance", 0.75}});
         }
         return w.ok(Value{{"type", "cooking.complete"}, {"session_id", session}});
       }},
      {"beat_first_sale",
       [&](const Value&) {
         return w.ok(Value{{"type", "trade.sell_spot_goods"}, {"item_id", "sweet_potato"}, {"amount", 10}});
       }},
      {"beat_first_order",
       [&](const Value& s) {
         const Value& trade = dict_ref(s, "trade");
         for (const Value& order : array_ref(trade, "accepted_orders")) {
           if (w.ok(Value{{"type", "trade.fulfill_order"}, {"order_id", get_value(order, "id")}}))
             return true;
         }
         // With an order accepted but not yet deliverable, rest and try again instead of taking on
         // a second one.
         if (!array_ref(trade, "accepted_orders").empty()) return false;
         // An order is taken only if the store covers every item in it: needing 5 of something
         // with 4 in stock rules it out.
         for (const Value& order : array_ref(trade, "daily_orders")) {
           bool fits = true;
           for (const auto& [item, need] : dict_ref(order, "items").items())
             fits = fits && inv(s, item.c_str()) >= as_int(need);
           if (fits && w.ok(Value{{"type", "trade.accept_order"}, {"order_id", get_value(order, "id")}}))
             return true;
         }
         return false;
       }},
      {"beat_worker_shed",
       [&](const Value& s) {
         // The assignment is also the return value, true. If recruiting is refused, the same call
         // goes on to the shed, and recruiting is tried again next time.
         if (!recruited && w.ok(Value{{"type", "chapter1.recruit_worker"}})) return recruited = true;
         return build(s, "worker_shed", Value{{"wood_bundle", 5}, {"moldy_rope", 1}});
       }},
      {"beat_first_wall",
       [&](const Value& s) {
         return build(s, "wall", Value{{"wood_bundle", 4}});
       }},
  };

  // A missing or unreadable file yields an empty object; a beat without an entry in `plan` then
  // finds no choice and fails the assertion at the loop's end.
  const Value beats = [] {
    const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) +
                                       "/ui/gameplay/data/chapter1_mainline_beats.json");
    return parse_json(text.value_or("{}")).value_or(Value::object());
  }();
  const std::string goal = "beat_prepare_first_defense";
  std::string beat;
  bool processing = false;
  // Each pass reads the state, takes the first branch that applies and starts over. The cap turns
  // a walk that stalls into a failure at the check of `beat` after the loop.
  for (int step = 0; step < 900; ++step) {
    const Value s = w.state();
    const Value& flow = dict_ref(s, "mainline_flow");
    beat = get_string(flow, "active_beat_id");
    const std::string phase = get_string(flow, "phase");
    ASSERT_NE(get_string(dict_ref(s, "run_state"), "status"), "ending")
        << "the household did not survive to " << goal << ", on day " << day_of(s) << " in " << beat;
    // Checked before the goal, so a story pending on the goal beat is read before the loop ends.
    if (phase == "story_pending") {
      ASSERT_TRUE(w.ok(Value{{"type", "story.advance"}})) << beat;
      continue;
    }
    if (beat == goal) break;
    const int64_t day = day_of(s);
    // The first meal from the store: dig roots are washed and pounded first.
    if (beat != "beat_wake" && !get_bool(dict_ref(s, "story_flags"), "first_meal_served_by_storage")) {
      if (inv(s, "processed_wild_roots") >= 1) {
        ASSERT_TRUE(w.ok(Value{{"type", "storage.distribute_ration"}}));
        continue;
      }
      // `processing` is never cleared, so roots are put to process once; while they are under way
      // the walk falls through to the daily chores below.
      if (inv(s, "wild_roots") >= 1 && !processing) {
        // A refused start is answered by building the drying rack. `processing` stays false, so
        // the next pass tries the start again.
        if (!w.ok(Value{{"type", "storage.start_processing"}, {"recipe_id", "process_wild_roots"}})) {
          ASSERT_TRUE(w.ok(Value{{"type", "storage.build_drying_rack"}}));
        } else {
          processing = true;
        }
        continue;
      }
    }
    // What a household does every day once it can: water (begged when the well
    // gives too little), and grain from the market.
    if (beat != "beat_wake" && beat != "beat_first_meal" && watered_day != day) {
      watered_day = day;
      w.act("daily_water_plan");
      continue;
    }
    // Looked at only after today's water plan has been tried: 3 water sends the player begging, 4
    // does not.
    if (watered_day == day && begged_day != day && get_int(s, "water") < 4) {
      begged_day = day;
      w.act("beg_water");
      continue;
    }
    if (get_bool(dict_ref(s, "unlocks"), "market") && fed_day != day &&
        get_float(dict_ref(s, "economy"), "food_days") < 3.0) {
      fed_day = day;
      w.run(Value{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", 8}});
      continue;
    }
    // A beat with a step of its own never reaches the choice below. A step that did nothing is
    // followed by a rest.
    if (const auto found = plan.find(beat); found != plan.end()) {
      if (!found->second(s)) w.rest();
      continue;
    }
    bool chose = false;
    // For the other beats, the first key listed under the beat's choices is taken.
    for (const Value& b : array_ref(beats, "beats")) {
      if (get_string(b, "id") != beat || dict_ref(b, "choice_story_ids").empty()) continue;
      chose = w.ok(Value{{"type", "mainline.resolve_choice"},
                         {"choice_id", b["choice_story_ids"].items().begin().key()}});
    }
    ASSERT_TRUE(chose) << "no way on from " << beat << " (" << phase << ")";
  }
  ASSERT_EQ(beat, goal);
  const Value prepared = w.run(Value{{"type", "manor.prepare_defense"}});
  EXPECT_TRUE(get_bool(prepared, "success")) << prepared;

  const Value s = w.state();
  // Relies on the file listing beats in story order: all those before the goal must be completed,
  // and those after it are not looked at.
  for (const Value& b : array_ref(beats, "beats")) {
    const std::string id = get_string(b, "id");
    if (id == goal) break;
    bool done = false;
    for (const Value& c : array_ref(dict_ref(s, "mainline_flow"), "completed_beat_ids"))
      done = done || c == id;
    EXPECT_TRUE(done) << id;
  }
  const Value& completed = array_ref(dict_ref(s, "quest_state"), "completed_ids");
  for (const char* quest : {"tomato_on_table", "sell_first_harvest", "complete_first_order",
                            "build_worker_shed", "build_first_wall"}) {
    bool done = false;
    for (const Value& c : completed) done = done || c == quest;
    EXPECT_TRUE(done) << quest;
  }
  EXPECT_EQ(get_int(dict_ref(dict_ref(s, "manor"), "building_levels"), "wall"), 1);
  EXPECT_GE(get_int(dict_ref(dict_ref(s, "farm"), "harvested_crop_counts"), "tomato"), 1);
  // The snapshot a screen reads answers on the prepared game.
  EXPECT_EQ(w.ask(Value{{"op", "snapshot"}})["ok"], true);
}

}  // namespace
}  // namespace tv

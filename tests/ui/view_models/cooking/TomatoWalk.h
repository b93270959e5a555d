/*
 * Drives a game hub to its first harvested tomato by choosing commands from the current state.
 * Each pass reads the state afresh, clears a pending story first, then tries the household chores,
 * then the step the active beat asks for, and rests when neither has anything to do. The helpers
 * return true when the pass is used up and false to let the next choice have its turn, so their
 * order is the order of priority.
 */
#pragma once
// A real game for the stove's tests, played by the commands its pages send.

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv::test {

// Plays a new game by the commands its pages send, the way the first hour
// goes, until the first tomato is harvested and in stock: the state in which
// the hub's card sends the player to the stove (fuel bought when none is held).
class TomatoWalk {
 public:
  // The hub is held by reference and changed by the walk, so it must outlive it.
  explicit TomatoWalk(GameDataCenter& hub) : hub_(hub) {}

  // Gives true once a tomato is harvested in the tomato beat and the fuel is seen to. It gives
  // false when the run ends, a story will not advance, or 600 passes go by, a bound that keeps a
  // stuck game from hanging the test.
  bool run_to_harvested_tomato() {
    for (int step = 0; step < 600; ++step) {
      // A copy, so `flow` and the other references into it stay valid while commands change the
      // hub. Its figures are those from before the pass.
      const Value s = hub_.state();
      const Value& flow = dict_ref(s, "mainline_flow");
      const std::string beat = get_string(flow, "active_beat_id");
      if (get_string(dict_ref(s, "run_state"), "status") == "ending") return false;
      if (get_string(flow, "phase") == "story_pending") {
        if (!ok(Value{{"type", "story.advance"}})) return false;
        continue;
      }
      if (beat == "beat_tomato_table" && harvested(s) >= 1) {
        // Fuel from the market when none is held, as a household readying the stove does.
        if (inv(s, "fuel") >= 1 || bought_fuel_) return true;
        // Set before buying and whatever the market answers, so fuel is asked for once and the
        // next pass returns.
        bought_fuel_ = true;
        run(Value{{"type", "market.buy_material"}, {"item_id", "fuel"}, {"amount", 1}});
        continue;
      }
      if (!chores(s, beat) && !beat_step(s, beat)) rest();
    }
    return false;
  }

 private:
  static int64_t inv(const Value& s, const char* item) { return get_int(dict_ref(s, "inventory"), item); }
  static int64_t day(const Value& s) { return get_int(dict_ref(s, "calendar_clock"), "absolute_day"); }
  static int64_t harvested(const Value& s) {
    return get_int(dict_ref(dict_ref(s, "farm"), "harvested_crop_counts"), "tomato");
  }
  Value run(const Value& command) { return hub_.dispatch(command); }
  bool ok(const Value& command) { return get_bool(run(command), "success"); }
  bool act(const char* id) { return ok(Value{{"type", "survival.execute_action"}, {"action_id", id}}); }
  void rest() { act("rest_conserve"); }

  // The first meal from the store, the day's water and grain.
  bool chores(const Value& s, const std::string& beat) {
    // The first meal takes several passes: start processing the wild roots, or build the drying
    // rack if that is refused and try again on the next pass, then hand out the ration once
    // processed roots are in stock. processing_ stays set, so only one batch is started.
    if (beat != "beat_wake" && !get_bool(dict_ref(s, "story_flags"), "first_meal_served_by_storage")) {
      if (inv(s, "processed_wild_roots") >= 1) return ok(Value{{"type", "storage.distribute_ration"}});
      if (inv(s, "wild_roots") >= 1 && !processing_) {
        if (ok(Value{{"type", "storage.start_processing"}, {"recipe_id", "process_wild_roots"}}))
          return processing_ = true;
        return ok(Value{{"type", "storage.build_drying_rack"}});
      }
    }
    if (beat != "beat_wake" && beat != "beat_first_meal" && watered_day_ != day(s)) {
      // The day is noted before the command and the result is ignored, so a refused plan costs one
      // pass and is not repeated until the next day. Begging and buying grain below work the same
      // way.
      watered_day_ = day(s);
      act("daily_water_plan");
      return true;
    }
    // Begging waits until the day's plan has been sent, and by then the water figure comes from a
    // later pass that includes what the plan brought.
    if (watered_day_ == day(s) && begged_day_ != day(s) && get_int(s, "water") < 4) {
      begged_day_ = day(s);
      act("beg_water");
      return true;
    }
    if (get_bool(dict_ref(s, "unlocks"), "market") && fed_day_ != day(s) &&
        get_float(dict_ref(s, "economy"), "food_days") < 3.0) {
      fed_day_ = day(s);
      run(Value{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", 8}});
      return true;
    }
    return false;
  }

  // Uses the first plot without a crop, selecting it first because the tool and planting commands
  // name no plot. A plot still locked is tilled before planting; a refusal or a full field gives
  // false, and the walk rests.
  bool plant(const Value& s, const std::string& crop) {
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots")) {
      if (!get_string(plot, "crop_id").empty() || get_bool(plot, "harvest_ready")) continue;
      run(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      if (get_string(plot, "state") == "locked_tillable" &&
          !ok(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}}))
        return false;
      return ok(Value{{"type", "farm.plant_crop"}, {"crop_id", crop}});
    }
    return false;
  }
  // Does one thing a call: a ripe plot is harvested before any watering, then the first crop not
  // yet watered today gets water, provided 8 dirty water are in stock. Once all are watered it
  // gives false, so the rest moves the crops on.
  bool tend(const Value& s) {
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots"))
      if (get_bool(plot, "harvest_ready"))
        return ok(Value{{"type", "farm.harvest_plot"}, {"plot_id", get_value(plot, "id")}});
    if (inv(s, "dirty_water") < 8) return false;
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots")) {
      if (get_string(plot, "crop_id").empty() || get_int(plot, "last_watered_day") == day(s)) continue;
      run(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      return ok(Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
    }
    return false;
  }
  static bool has_crop(const Value& s, const std::string& crop) {
    for (const Value& plot : array_ref(dict_ref(s, "farm"), "plots"))
      if (get_string(plot, "crop_id") == crop) return true;
    return false;
  }

  bool beat_step(const Value& s, const std::string& beat) {
    if (beat == "beat_wake") return act("daily_food_plan");
    if (beat == "beat_first_water") return act("daily_water_plan");
    if (beat == "beat_first_field") return plant(s, "sweet_potato");
    if (beat == "beat_weather_market_plan")
      return ok(Value{{"type", "weather_market.investigate"},
                      {"action_id", "inspect_weather_and_price"},
                      {"origin", "grain_market_page"},
                      {"weather_id", get_string(s, "weather", "drought_heat")},
                      {"panic_level", get_string(dict_ref(s, "market"), "panic_level", "low")},
                      {"wheat_price_snapshot", 35}});
    if (beat == "beat_market_strategy_choice")
      return ok(Value{{"type", "market.commit_strategy"}, {"choice_id", "steady_people"}});
    if (beat == "beat_rain_market_collapse") return ok(Value{{"type", "market.stabilize"}});
    if (beat == "beat_first_harvest") return tend(s);
    if (beat == "beat_tomato_table") {
      // Over several passes this buys a seed, plants it and then tends it until the harvest;
      // checking for a growing tomato first keeps it from buying another seed.
      if (has_crop(s, "tomato")) return tend(s);
      if (inv(s, "tomato_seed") < 1)
        return ok(Value{{"type", "market.buy_material"}, {"item_id", "tomato_seed"}, {"amount", 1}});
      return plant(s, "tomato");
    }
    // Beats not handled above are settled by the first choice listed in the content. Beats without
    // choices are skipped before begin() is called, as an empty object has no first key to read.
    for (const Value& b : array_ref(beats_, "beats")) {
      if (get_string(b, "id") != beat || dict_ref(b, "choice_story_ids").empty()) continue;
      return ok(Value{{"type", "mainline.resolve_choice"},
                      {"choice_id", b["choice_story_ids"].items().begin().key()}});
    }
    return false;
  }

  GameDataCenter& hub_;
  // Read when the walk is constructed, so the resource root must be set before that. A file that
  // is missing or does not parse leaves an empty object, and beat_step then finds no choices.
  Value beats_ = [] {
    const auto text = files::read_text("res://ui/gameplay/data/chapter1_mainline_beats.json");
    return parse_json(text.value_or("{}")).value_or(Value::object());
  }();
  // Day 0 means not done yet: the game counts from day 1, so each daily chore is due on the first
  // day.
  int64_t watered_day_ = 0, begged_day_ = 0, fed_day_ = 0;
  bool processing_ = false;
  bool bought_fuel_ = false;
};

}  // namespace tv::test

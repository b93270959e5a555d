/*
 * Plays a chapter from a new game by dispatching commands, and keeps a save from the start of each
 * of the two first-trade beats. The play runs in the constructor of a static object, so the first
 * lookup pays for it and later ones read the stored saves. Each turn of the loop reads the state,
 * handles the most pressing need and starts over: pending story, save, first meal, water, grain,
 * then the beat's own action or first choice. It may stop early, and a beat it did not reach
 * yields an empty object.
 */
#include "ui/view_models/market/FirstTradeGame.h"

#include <functional>
#include <map>
#include <memory>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv::games {
namespace {

/// The first hour up to the first order, by the commands the pages send: the
/// household fed and watered each day, each beat met by its own action.
struct FirstTradePlay {
  std::map<std::string, Value> saves;

  FirstTradePlay() {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
    play();
  }

  const Value& s() const { return hub->state(); }
  Value run(const Value& command) { return hub->dispatch(command); }
  bool ok(const Value& command) { return get_bool(run(command), "success"); }
  bool act(const char* id) { return ok(Value{{"type", "survival.execute_action"}, {"action_id", id}}); }
  int64_t inv(const char* item) const { return get_int(dict_ref(s(), "inventory"), item); }
  int64_t day() const { return get_int(dict_ref(s(), "calendar_clock"), "absolute_day"); }

  // Works on the first plot that has neither a crop nor a ripe harvest: selects it, tills it if it
  // is still locked, then plants. A failure there is returned without trying another plot.
  bool plant(const std::string& crop) {
    // A copy, because the commands sent inside the loop change the farm while the list is being
    // walked.
    const Value plots = array_ref(dict_ref(s(), "farm"), "plots");
    for (const Value& plot : plots) {
      if (!get_string(plot, "crop_id").empty() || get_bool(plot, "harvest_ready")) continue;
      run(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      if (get_string(plot, "state") == "locked_tillable" &&
          !ok(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}}))
        return false;
      return ok(Value{{"type", "farm.plant_crop"}, {"crop_id", crop}});
    }
    return false;
  }
  // Does one job per call: harvests the first ripe plot, or else waters one planted plot not yet
  // watered today. Several plots take several turns of the play loop.
  bool tend() {
    const Value plots = array_ref(dict_ref(s(), "farm"), "plots");
    for (const Value& plot : plots)
      if (get_bool(plot, "harvest_ready"))
        return ok(Value{{"type", "farm.harvest_plot"}, {"plot_id", get_value(plot, "id")}});
    // With less than 8 dirty water nothing is watered, and the false result makes the play loop
    // rest.
    if (inv("dirty_water") < 8) return false;
    for (const Value& plot : plots) {
      if (get_string(plot, "crop_id").empty() || get_int(plot, "last_watered_day") == day()) continue;
      run(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      return ok(Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
    }
    return false;
  }
  bool growing(const std::string& crop) const {
    for (const Value& plot : array_ref(dict_ref(s(), "farm"), "plots"))
      if (get_string(plot, "crop_id") == crop) return true;
    return false;
  }
  // Spreads the dish over many turns by looking at how far it has come: buy a seed, plant it, tend
  // it until a tomato has been harvested, then cook.
  bool cook_tomatoes() {
    if (get_int(dict_ref(dict_ref(s(), "farm"), "harvested_crop_counts"), "tomato") < 1) {
      // Checked before the seed count, so no second seed is bought while a plant is already in the
      // ground.
      if (growing("tomato")) return tend();
      if (inv("tomato_seed") < 1)
        return ok(Value{{"type", "market.buy_material"}, {"item_id", "tomato_seed"}, {"amount", 1}});
      return plant("tomato");
    }
    if (inv("fuel") < 1) run(Value{{"type", "market.buy_material"}, {"item_id", "fuel"}, {"amount", 1}});
    const Value begun = run(Value{
        {"type", "cooking.begin"}, {"recipe_id", "tomato_stew"}, {"batch", 1}, {"source_purpose", "free"}});
    if (!get_bool(begun, "success")) return false;
    // The steps go in this order under the session id that cooking.begin returned, and only then
    // is the session completed.
    for (const char* step : {"prep", "heat"})
      run(Value{{"type", "cooking.advance_step"},
                {"session_id", get_value(begun, "session_id")},
                {"step", step},
                {"performance", 0.75}});
    return ok(Value{{"type", "cooking.complete"}, {"session_id", get_value(begun, "session_id")}});
  }

  void play() {
    const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) +
                                       "/ui/gameplay/data/chapter1_mainline_beats.json");
    // A missing or unreadable file becomes an empty object; a beat of choices then finds no choice
    // and the play stops.
    const Value beats = parse_json(text.value_or("{}")).value_or(Value::object());
    // Beats that are met by one known action. A beat missing from this map is treated as a beat of
    // choices.
    const std::map<std::string, std::function<bool()>> plan = {
        {"beat_wake", [&] { return act("daily_food_plan"); }},
        {"beat_first_water", [&] { return act("daily_water_plan"); }},
        {"beat_first_field", [&] { return plant("sweet_potato"); }},
        {"beat_weather_market_plan",
         [&] {
           return ok(Value{{"type", "weather_market.investigate"},
                           {"action_id", "inspect_weather_and_price"},
                           {"origin", "grain_market_page"},
                           {"weather_id", get_string(s(), "weather", "drought_heat")},
                           {"panic_level", get_string(dict_ref(s(), "market"), "panic_level", "low")},
                           {"wheat_price_snapshot", 35}});
         }},
        {"beat_market_strategy_choice",
         [&] {
           return ok(Value{{"type", "market.commit_strategy"}, {"choice_id", "steady_people"}});
         }},
        {"beat_rain_market_collapse",
         [&] {
           return ok(Value{{"type", "market.stabilize"}});
         }},
        {"beat_first_harvest", [&] { return tend(); }},
        {"beat_tomato_table", [&] { return cook_tomatoes(); }},
        {"beat_first_sale",
         [&] {
           return ok(Value{{"type", "trade.sell_spot_goods"}, {"item_id", "sweet_potato"}, {"amount", 10}});
         }},
    };
    // The day on which each chore was last tried. It is set before the command goes out, so a
    // chore that fails is not repeated the same day.
    int64_t watered = 0, begged = 0, fed = 0;
    bool processing = false;
    // Ends once both saves exist; the step limit keeps a stuck game from looping forever.
    for (int step = 0; step < 900 && saves.size() < 2; ++step) {
      const Value& flow = dict_ref(s(), "mainline_flow");
      const std::string beat = get_string(flow, "active_beat_id");
      if (get_string(dict_ref(s(), "run_state"), "status") == "ending") return;
      // Comes before the save below, so a saved beat has no story pending.
      if (get_string(flow, "phase") == "story_pending") {
        if (!ok(Value{{"type", "story.advance"}})) return;
        continue;
      }
      // The first turn on the beat is the one kept, taken before any chore or action of that beat.
      if ((beat == "beat_first_sale" || beat == "beat_first_order") && !saves.count(beat))
        saves[beat] = hub->to_save();
      if (beat == "beat_first_order") return;
      if (beat != "beat_wake" && !get_bool(dict_ref(s(), "story_flags"), "first_meal_served_by_storage")) {
        if (inv("processed_wild_roots") >= 1) {
          run(Value{{"type", "storage.distribute_ration"}});
          continue;
        }
        // The flag stops a second batch from being started while the first is under way; the turn
        // then falls through to the daily chores. If the start is refused, a rack is built and the
        // next turn tries again.
        if (inv("wild_roots") >= 1 && !processing) {
          if (!ok(Value{{"type", "storage.start_processing"}, {"recipe_id", "process_wild_roots"}}))
            run(Value{{"type", "storage.build_drying_rack"}});
          else
            processing = true;
          continue;
        }
      }
      if (beat != "beat_wake" && beat != "beat_first_meal" && watered != day()) {
        watered = day();
        act("daily_water_plan");
        continue;
      }
      // Begging waits until the day's water plan has been tried, and is used just when less than 4
      // water is left.
      if (watered == day() && begged != day() && get_int(s(), "water") < 4) {
        begged = day();
        act("beg_water");
        continue;
      }
      if (get_bool(dict_ref(s(), "unlocks"), "market") && fed != day() &&
          get_float(dict_ref(s(), "economy"), "food_days") < 3.0) {
        fed = day();
        run(Value{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", 8}});
        continue;
      }
      if (const auto found = plan.find(beat); found != plan.end()) {
        // An action that fails, such as tending with nothing to do, turns into a rest, and the
        // beat is tried again next turn.
        if (!found->second()) act("rest_conserve");
        continue;
      }
      // A beat of choices: its first choice.
      bool chose = false;
      for (const Value& b : array_ref(beats, "beats")) {
        const Value& choices = dict_ref(b, "choice_story_ids");
        if (get_string(b, "id") != beat || choices.empty()) continue;
        chose = ok(Value{{"type", "mainline.resolve_choice"}, {"choice_id", choices.items().begin().key()}});
      }
      // Nothing moved the beat on, so further turns would only repeat this one.
      if (!chose) return;
    }
  }

  std::unique_ptr<GameDataCenter> hub;
};

}  // namespace

const Value& save_at_beat(const std::string& beat_id) {
  static const FirstTradePlay played;
  // Static, so the reference returned for an unreached beat outlives the call.
  static const Value none = Value::object();
  const auto found = played.saves.find(beat_id);
  return found != played.saves.end() ? found->second : none;
}

}  // namespace tv::games

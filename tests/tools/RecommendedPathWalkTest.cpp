// The first hour of the packaged game played by a player who follows only what
// the game recommends: the active objective's call, the home bar's recommended
// cards, and what the screen a call opens recommends or offers in its read
// model. No command is typed in from outside; when nothing recommended can be
// done the player rests. The walk must reach the first defence beat alive.
//
// The player, step by step:
//  1. the active objective's call: its command, or the screen of its route;
//  2. else the bar's recommended cards, live household chores first (what the
//     hub's crisis card would pick), then every other recommended card or card
//     the objective names;
//  3. else the rest card.
// A screen (there are no screens yet) is played from its read model: the story
// reader reads the pending story or takes the beat's first choice; the farm
// harvests what is ripe, plants the crop the call names, tills an open plot for
// it, waters a dry one; the grain market runs its main-story card; the general
// store sells from the first goods row; the broker's board delivers an accepted
// order or takes one the store can fill; the kitchen cooks the first recipe it
// can begin; the build page opens the building the call names, accepts a ready
// build or starts one, or, short of a material, buys it at the store its
// material card leads to; the home gathers at the source the call names.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "tools/cli/CliRunner.h"

namespace tv {
namespace {

constexpr const char* GOAL = "beat_prepare_first_defense";

bool locked(const Value& card) {
  return get_string(card, "state") == "locked" || get_string(card, "type") == "disabled" ||
         (has(card, "enabled") && !get_bool(card, "enabled", true));
}

bool recommended(const Value& card, const Value& objective_ids) {
  if (get_bool(card, "recommended") || get_string(card, "state") == "recommended") return true;
  for (const Value& id : objective_ids) {
    if (id == get_string(card, "id")) return true;
  }
  return false;
}

// Carried out on the spot as a household chore (the hub's "live survival action").
bool live_chore(const Value& card) {
  if (locked(card) || get_string(card, "state") == "attempted") return false;
  const Value& command = dict_ref(card, "command");
  if (!command.empty()) return get_string(command, "type") == "survival.execute_action";
  return !get_string(card, "id").empty() && get_string(card, "target_route").empty() &&
         get_string(card, "execute_mode", "direct") == "direct";
}

class Player {
 public:
  explicit Player(int64_t seed) {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    const Value made =
        runner.handle_request(Value{{"op", "new_game"}, {"options", Value{{"weather_seed", seed}}}});
    EXPECT_EQ(made["ok"], true) << made;
  }

  Value snapshot() { return get_value(runner.handle_request(Value{{"op", "snapshot"}}), "result"); }

  // Sends one command; true when it was taken (a failed roll still spends its time).
  bool send(const Value& command) {
    const Value result =
        get_value(runner.handle_request(Value{{"op", "dispatch"}, {"command", command}}), "result");
    for (const Value& m : array_ref(result, "triggered_milestones")) milestones.insert(get_string(m, "id"));
    const bool taken = !get_bool(result, "blocked") && (get_bool(result, "success") || has(result, "roll"));
    if (!taken) refusals.push_back(get_string(result, "title"));
    return taken;
  }

  // --- Screens, each played from its read model --------------------------------

  bool story_reader(const Value& s) {
    const Value& mainline = dict_ref(s, "mainline");
    if (!get_string(mainline, "pending_story_id").empty())
      return send(Value{{"type", "mainline.consume_story"}});
    const Value& beat = dict_ref(mainline, "current_beat");
    const Value& choices = dict_ref(beat, "choice_story_ids");
    if (get_string(mainline, "phase") != "choice_active" || get_string(beat, "choice_script_id").empty() ||
        choices.empty())
      return false;
    const std::string choice = choices.items().begin().key();
    const Value& own = dict_ref(dict_ref(beat, "choice_commands"), choice);
    return send(!own.empty() ? own
                             : Value{{"type", "mainline.resolve_choice"},
                                     {"choice_id", choice},
                                     {"beat_id", get_string(mainline, "active_beat_id")}});
  }

  bool farm(const Value& s, const std::string& focus, const Value& params) {
    const Value& farm = dict_ref(s, "farm_overview");
    for (const Value& row : array_ref(farm, "harvest_actions")) {
      if (!locked(row)) return send(row["command"]);
    }
    const std::string crop = get_string(params, "crop_id");
    const bool planting = focus.empty() || focus == "plant_crop";
    for (const Value& row : array_ref(farm, "actions")) {
      const Value& command = dict_ref(row, "command");
      if (planting && !locked(row) && get_string(command, "type") == "farm.plant_crop" &&
          (crop.empty() || get_string(command, "crop_id") == crop))
        return send(command);
    }
    const int64_t selected = get_int(farm, "selected_plot_id");
    auto tool_open = [&farm](const char* id) {
      for (const Value& tool : array_ref(farm, "tools")) {
        if (get_string(tool, "id") == id) return !locked(tool);
      }
      return false;
    };
    if (planting && !crop.empty()) {
      for (const Value& plot : array_ref(farm, "plots")) {
        if (!get_string(plot, "crop_id").empty() || get_string(plot, "state") == "locked") continue;
        if (get_int(plot, "id") != selected)
          return send(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
        if (get_string(plot, "state") == "locked_tillable" && tool_open("till"))
          return send(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
        break;
      }
    }
    if (tool_open("water")) {
      for (const Value& plot : array_ref(farm, "plots")) {
        if (get_string(plot, "crop_id").empty() || get_string(plot, "water_state") != "dry" ||
            get_bool(plot, "harvest_ready"))
          continue;
        if (get_int(plot, "id") != selected)
          return send(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
        return send(Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
      }
    }
    return false;
  }

  // The page's main-story cards, as the grain market page offers them.
  bool grain_market(const Value& s, const std::string& focus) {
    const Value& mainline = dict_ref(s, "mainline");
    const std::string beat = get_string(mainline, "active_beat_id");
    if (get_string(mainline, "phase") != "complete") {
      if (beat == "beat_weather_market_plan") {
        return send(Value{{"type", "weather_market.investigate"},
                          {"action_id", "inspect_weather_and_price"},
                          {"origin", "grain_market_page"},
                          {"weather_id", get_string(s, "weather", "drought_heat")},
                          {"panic_level", get_string(dict_ref(s, "market"), "panic_level", "low")},
                          {"wheat_price_snapshot",
                           get_int(dict_ref(dict_ref(s, "market_overview"), "chart"), "current_wheat", 35)}});
      }
      if (beat == "beat_rain_market_collapse" && get_string(dict_ref(mainline, "selected_branches"),
                                                            "beat_market_strategy_choice") == "steady_people")
        return send(Value{{"type", "market.stabilize"}, {"action_id", "steady_people_ration"}});
    }
    for (const Value& row : array_ref(dict_ref(s, "market_overview"), "material_stock")) {
      if (get_string(row, "item_id", get_string(row, "id")) == focus && get_bool(row, "available"))
        return send(row["command"]);
    }
    return false;
  }

  bool general_store(const Value& s, const std::string& focus) {
    for (const Value& row : array_ref(dict_ref(s, "trade_overview"), "marketable_goods")) {
      if (!focus.empty() && get_string(row, "id") != focus) continue;
      for (const Value& card : array_ref(row, "actions")) {
        if (!locked(card)) return send(card["command"]);
      }
    }
    // The store's shelf of materials: what a call sends the player to buy.
    for (const Value& row : array_ref(dict_ref(s, "market_overview"), "material_stock")) {
      if (get_string(row, "item_id", get_string(row, "id")) == focus && get_bool(row, "available"))
        return send(row["command"]);
    }
    return false;
  }

  bool broker_board(const Value& s) {
    const Value& trade = dict_ref(s, "trade_overview");
    for (const Value& order : array_ref(trade, "accepted_orders")) {
      for (const Value& card : array_ref(order, "actions")) {
        if (get_string(dict_ref(card, "command"), "type") == "trade.fulfill_order" && !locked(card))
          return send(card["command"]);
      }
    }
    if (!array_ref(trade, "accepted_orders").empty()) return false;
    // The row lists its goods and the store shows the stock: take one it can fill.
    for (const Value& order : array_ref(trade, "daily_orders")) {
      bool fits = true;
      for (const auto& [item, need] : dict_ref(order, "items").items())
        fits = fits && get_int(dict_ref(s, "inventory"), item) >= as_int(need);
      const Value& cards = array_ref(order, "actions");
      if (fits && !cards.empty() && !locked(cards[0])) return send(cards[0]["command"]);
    }
    return false;
  }

  bool kitchen(const Value& s) {
    const Value& cooking = dict_ref(s, "cooking_overview");
    const Value& session = dict_ref(cooking, "active_session");
    const std::string id = get_string(session, "session_id", get_string(session, "id"));
    if (!id.empty()) {
      for (const char* step : {"prep", "heat"}) {
        send(Value{
            {"type", "cooking.advance_step"}, {"session_id", id}, {"step", step}, {"performance", 0.75}});
      }
      return send(Value{{"type", "cooking.complete"}, {"session_id", id}});
    }
    for (const Value& recipe : array_ref(cooking, "recipes")) {
      if (get_bool(recipe, "can_begin"))
        return send(Value{{"type", "cooking.begin"},
                          {"recipe_id", get_value(recipe, "id")},
                          {"batch", 1},
                          {"source_purpose", "free"}});
    }
    return false;
  }

  bool build_page(const Value& s, const std::string& focus) {
    const Value& manor = dict_ref(s, "manor_overview");
    if (!focus.empty() && get_string(dict_ref(manor, "selected_building"), "id") != focus)
      return send(Value{{"type", "manor.select_building"}, {"building_id", focus}});
    for (const char* kind : {"manor.complete_upgrade", "manor.upgrade"}) {
      for (const Value& card : array_ref(manor, "actions")) {
        if (get_string(dict_ref(card, "command"), "type") == kind && !locked(card))
          return send(card["command"]);
      }
    }
    // Short of a material: the page's material card leads to the store, which sells it.
    for (const Value& cost : array_ref(dict_ref(manor, "selected_building"), "costs")) {
      const std::string item = get_string(cost, "item_id");
      const auto count = [&cost](const char* key) -> int64_t {
        const std::string text = get_string(cost, key);
        return !text.empty() && std::all_of(text.begin(), text.end(), ::isdigit) ? std::stoll(text) : 0;
      };
      const int64_t missing = count("need") - count("stock");
      if (item.empty() || item == "labor" || item == "energy" || missing <= 0) continue;
      const Value buy{{"type", "market.buy_material"}, {"item_id", item}, {"amount", missing}};
      const Value preview =
          get_value(runner.handle_request(Value{{"op", "preview"}, {"command", buy}}), "result");
      if (get_bool(preview, "available")) return send(buy);
    }
    return false;
  }

  bool home(const Value& s, const std::string& focus) {
    for (const Value& source : array_ref(dict_ref(s, "local_collection_overview"), "actions")) {
      bool named = get_string(source, "id") == focus;
      for (const Value& f : array_ref(source, "focus_ids")) named = named || f == focus;
      if (named && get_bool(source, "available")) return send(source["command"]);
    }
    return false;
  }

  bool screen(const Value& s, const std::string& route, const std::string& focus, const Value& params) {
    screens.insert(route);
    if (route == "story_cinematic") return story_reader(s);
    if (route == "farm_field") return farm(s, focus, params);
    if (route == "grain_market") return grain_market(s, focus);
    if (route == "general_store") return general_store(s, focus);
    if (route == "trade_orders") return broker_board(s);
    if (route == "cooking") return kitchen(s);
    if (route == "village_build") return build_page(s, focus);
    if (route == "village_home") return home(s, focus);
    return false;
  }

  // Runs a card or a call the way the home screen does.
  bool press(const Value& s, const Value& card, bool from_bar) {
    if (locked(card)) return false;
    const std::string mode = get_string(card, "execute_mode");
    const std::string route = get_string(card, "target_route");
    if (mode == "cinematic" || route == "story_cinematic") return screen(s, "story_cinematic", "", Value());
    if (mode == "navigate" && !route.empty())
      return screen(s, route, get_string(card, "focus_id"), get_value(card, "params"));
    if (!dict_ref(card, "command").empty()) return send(card["command"]);
    if (!route.empty()) return screen(s, route, get_string(card, "focus_id"), get_value(card, "params"));
    if (from_bar && !get_string(card, "id").empty())
      return send(Value{{"type", "survival.execute_action"}, {"action_id", get_value(card, "id")}});
    return false;
  }

  // One step of play; false once the goal is reached or nothing can be done.
  bool step(const Value& s) {
    if (press(s, dict_ref(dict_ref(s, "active_objective"), "cta"), false)) return true;
    // The home view shows the live emergency cards first.
    std::vector<Value> bar;
    for (const Value& card : array_ref(s, "actions")) {
      if (get_bool(card, "deadlock_only") && get_string(card, "state") != "locked") bar.push_back(card);
    }
    for (const Value& card : array_ref(s, "actions")) {
      if (!(get_bool(card, "deadlock_only") && get_string(card, "state") != "locked")) bar.push_back(card);
    }
    const Value& objective_ids = array_ref(s, "objective_action_ids");
    std::vector<Value> picks;
    for (const Value& card : bar) {
      if (live_chore(card) && recommended(card, Value::array())) picks.push_back(card);
    }
    for (const Value& card : bar) {
      if (recommended(card, objective_ids)) picks.push_back(card);
    }
    for (const Value& card : picks) {
      if (press(s, card, true)) return true;
    }
    for (const Value& card : bar) {
      if (get_string(card, "id") == "rest_conserve" && !locked(card)) return send(card["command"]);
    }
    return false;
  }

  cli::CliRunner runner;
  std::set<std::string> milestones;
  std::set<std::string> screens;
  std::vector<std::string> refusals;
};

TEST(RecommendedPathWalkTest, FollowingOnlyWhatTheGameRecommendsReachesTheFirstDefence) {
  for (const int64_t seed : {7, 42, 99}) {
    SCOPED_TRACE(seed);
    Player player(seed);
    Value s;
    std::string beat;
    for (int i = 0; i < 400; ++i) {
      s = player.snapshot();
      beat = get_string(dict_ref(s, "mainline_flow"), "active_beat_id");
      ASSERT_NE(get_string(dict_ref(s, "run_state"), "status"), "ending")
          << "the household died on day " << get_int(s, "day") << " in " << beat;
      if (beat == GOAL) break;
      ASSERT_TRUE(player.step(s)) << "nothing recommended can be done in " << beat << ": "
                                  << dict_ref(s, "active_objective");
    }
    ASSERT_EQ(beat, GOAL) << "still in " << beat << " on day " << get_int(s, "day");
    EXPECT_LE(get_int(s, "day"), 20);

    // Every screen a beat needs was reached by its call, and no story card led
    // to a story that was not there to read.
    for (const char* route : {"story_cinematic", "farm_field", "grain_market", "general_store",
                              "trade_orders", "cooking", "village_build"})
      EXPECT_TRUE(player.screens.count(route)) << route;
    for (const std::string& title : player.refusals) EXPECT_NE(title, "纪事尚未解锁");

    // The first meal and the first wall are marked as the run goes.
    for (const char* milestone : {"first_meal_served", "first_wall_raised"})
      EXPECT_TRUE(player.milestones.count(milestone)) << milestone;
    const Value state = get_value(player.runner.handle_request(Value{{"op", "state"}}), "result");
    const Value& checkpoints = dict_ref(dict_ref(state, "run_state"), "checkpoints");
    for (const char* checkpoint : {"first_meal", "first_wall"})
      EXPECT_TRUE(has(checkpoints, checkpoint)) << checkpoint;
  }
}

}  // namespace
}  // namespace tv

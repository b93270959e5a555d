// The packaged chapter played by a player who follows only what the game
// recommends: a standing crisis's remedy, the active objective's call, the
// home bar's recommended cards, a household event's first option it can take,
// and what the screen a call opens recommends or offers in its read model. No
// command is typed in from outside; when nothing recommended can be done the
// player rests. The walk must reach the first defence beat alive, fight the
// first raid, and go on to both of the chapter's good endings.
//
// The player, step by step:
//  1. a standing crisis's remedy, as the crisis card picks it;
//  2. the active objective's call: its command, or the screen of its route;
//  3. else the bar's recommended cards, live household chores first (what the
//     hub's crisis card would pick), then every other recommended card or card
//     the objective names;
//  4. else the rest card.
// A screen (there are no screens yet) is played from its read model: the story
// reader reads the pending story or takes the beat's first choice; the farm
// harvests what is ripe, plants the crop the call names, tills an open plot for
// it, waters a dry one; the grain market runs its main-story card; the general
// store sells from the first goods row; the broker's board delivers an accepted
// order or takes one the store can fill; the kitchen cooks the first recipe it
// can begin; the build page opens the building the call names, accepts a ready
// build or starts one, or, short of a material, buys it at the store its
// material card leads to; the home takes a waiting household event's first
// option it can, else gathers at the source the call names; the defence page
// sets the caltrops, lets the page deploy, meets the first wave once its night
// has come, gives each wave its first open order and settles the aftermath
// with the first choice it can pay.
//
// Careless players, below, do one thing only (rest, or buy and sell) and must
// meet a warning of the very ending that comes, on an earlier day, then wake
// again.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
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
    // A household event waits at the door: its first option the household can take.
    if (!dict_ref(dict_ref(s, "chapter1_phase"), "pending_event").empty()) {
      for (const Value& card : array_ref(s, "actions")) {
        const Value& command = dict_ref(card, "command");
        if (get_string(command, "type") == "chapter1.resolve_event" && !locked(card) && send(command))
          return true;
      }
    }
    for (const Value& source : array_ref(dict_ref(s, "local_collection_overview"), "actions")) {
      bool named = get_string(source, "id") == focus;
      for (const Value& f : array_ref(source, "focus_ids")) named = named || f == focus;
      if (named && get_bool(source, "available")) return send(source["command"]);
    }
    return false;
  }

  bool defence(const Value& s) {
    const Value& raid = dict_ref(dict_ref(s, "manor_overview"), "night_raid");
    const std::string stage = get_string(raid, "stage");
    if (get_bool(raid, "aftermath_pending")) {
      for (const Value& card : array_ref(raid, "aftermath_choices"))
        if (!locked(card)) return send(card["command"]);
      return false;
    }
    if (stage == "wave_choice") {
      for (const Value& card : array_ref(raid, "wave_actions"))
        if (!locked(card)) return send(card["command"]);
      return false;
    }
    if ((stage == "warning" || stage == "prepared") && !get_bool(raid, "prepared") &&
        send(Value{{"type", "manor.prepare_defense"}}))
      return true;
    if (!get_bool(raid, "deployment_ready")) return send(Value{{"type", "manor.auto_deploy"}});
    // The page's first-wave button waits for the raid's night.
    if ((stage == "deployment" || stage == "ready") && get_int(s, "day") >= get_int(raid, "next_raid_day"))
      return send(Value{{"type", "manor.begin_raid"}});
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
    if (route == "defense_event") return defence(s);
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

  // A standing crisis: the remedy the crisis card offers (the first open one, else the first).
  bool crisis(const Value& s) {
    const Value& pending = dict_ref(dict_ref(s, "run_overview"), "pending_crisis");
    const Value* pick = nullptr;
    for (const Value& choice : array_ref(pending, "choices")) {
      if (pick == nullptr && choice.is_object()) pick = &choice;
      if (choice.is_object() && get_string(choice, "state") == "available") {
        pick = &choice;
        break;
      }
    }
    if (pick == nullptr) return false;
    if (!dict_ref(*pick, "command").empty()) return send((*pick)["command"]);
    const std::string route = get_string(*pick, "target_route");
    return !route.empty() && screen(s, route, get_string(*pick, "focus_id"), get_value(*pick, "params"));
  }

  // One step of play; false once nothing can be done.
  bool step(const Value& s) {
    if (crisis(s)) return true;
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

Value packaged(const char* file) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + file);
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? *parsed : Value::object();
}

// The flags an ending's conditions ask to be set.
void flags_present(const Value& conditions, std::vector<std::string>& out) {
  if (!conditions.is_object()) return;
  for (const char* nest : {"any", "all"})
    for (const Value& part : array_ref(conditions, nest)) flags_present(part, out);
  const Value& present = get_value(conditions, "story_flag_present");
  if (present.is_string()) out.push_back(present.get<std::string>());
  for (const Value& f : present.is_array() ? present : Value::array()) out.push_back(f.get<std::string>());
}

TEST(RecommendedPathWalkTest, FollowingOnlyWhatTheGameRecommendsPlaysTheChapterToBothGoodEndings) {
  std::vector<std::string> walls_flags;
  const Value endings = packaged("endings_chapter1.json");
  const Value quests = packaged("chapter1_quests.json");
  for (const Value& ending : array_ref(endings, "endings"))
    if (get_string(ending, "id") == "manor_walls_stand")
      flags_present(ending["ending_conditions"], walls_flags);
  ASSERT_FALSE(walls_flags.empty());

  for (const int64_t seed : {7, 42, 99}) {
    SCOPED_TRACE(seed);
    Player player(seed);
    Value s, at_goal;
    std::string beat;
    int64_t goal_day = 0, raid_day = 0, last_day = 0;
    bool raid_flags_read = false;
    for (int i = 0; i < 4000; ++i) {
      s = player.snapshot();
      const int64_t day = get_int(s, "day");
      const Value& flow = dict_ref(s, "mainline_flow");
      beat = get_string(flow, "active_beat_id");
      if (day != last_day) {
        std::cout << "seed " << seed << " day " << day << " beat " << beat << " quest "
                  << get_string(dict_ref(s, "active_objective"), "quest_id") << "\n";
        // The day after the first raid: what the walls' ending asks of the story is all there.
        if (raid_day > 0 && !raid_flags_read) {
          raid_flags_read = true;
          for (const std::string& flag : walls_flags)
            EXPECT_TRUE(get_bool(dict_ref(s, "story_flags"), flag))
                << flag << " after the raid of day " << raid_day;
        }
        last_day = day;
      }
      ASSERT_NE(get_string(dict_ref(s, "run_state"), "status"), "ending")
          << "the household died on day " << day << " in " << beat;
      if (goal_day == 0 && beat == GOAL) {
        goal_day = day;
        at_goal = get_value(player.runner.handle_request(Value{{"op", "state"}}), "result");
      }
      if (raid_day == 0) {
        for (const Value& done : array_ref(flow, "completed_beat_ids"))
          if (done == "beat_survive_first_raid") raid_day = day;
      }
      if (has(dict_ref(dict_ref(s, "run_state"), "ending_collection"), "manor_walls_stand")) break;
      ASSERT_TRUE(player.step(s)) << "nothing recommended can be done on day " << day << " in " << beat
                                  << ": " << dict_ref(s, "active_objective");
    }
    ASSERT_GT(goal_day, 0) << "still in " << beat << " on day " << get_int(s, "day");
    EXPECT_LE(goal_day, 20);
    ASSERT_GT(raid_day, 0) << "the first raid was never won";
    EXPECT_TRUE(raid_flags_read);

    // The chapter's two good endings, on their days.
    const Value& collection = dict_ref(dict_ref(s, "run_state"), "ending_collection");
    ASSERT_TRUE(has(collection, "chapter1_roots_taken"));
    EXPECT_EQ(get_int(collection["chapter1_roots_taken"], "first_day"), 30);
    ASSERT_TRUE(has(collection, "manor_walls_stand")) << "not declared by day " << get_int(s, "day");
    EXPECT_GE(get_int(collection["manor_walls_stand"], "first_day"), 45);

    // Every screen a beat needs was reached by its call, and no story card led
    // to a story that was not there to read.
    for (const char* route : {"story_cinematic", "farm_field", "grain_market", "general_store",
                              "trade_orders", "cooking", "village_build", "defense_event"})
      EXPECT_TRUE(player.screens.count(route)) << route;
    for (const std::string& title : player.refusals) EXPECT_NE(title, "纪事尚未解锁");

    // No main quest was passed over: the story moved on by completing each.
    const Value& completed = array_ref(dict_ref(s, "quest_state"), "completed_ids");
    for (const Value& quest : array_ref(quests, "quests")) {
      if (get_string(quest, "type", "main") == "side") continue;
      const std::string id = get_string(quest, "id");
      EXPECT_TRUE(std::find(completed.begin(), completed.end(), Value(id)) != completed.end())
          << id << " was never completed";
    }

    // The first meal and the first wall are marked as the run goes.
    for (const char* milestone : {"first_meal_served", "first_wall_raised"})
      EXPECT_TRUE(player.milestones.count(milestone)) << milestone;
    const Value& checkpoints = dict_ref(dict_ref(at_goal, "run_state"), "checkpoints");
    for (const char* checkpoint : {"first_meal", "first_wall"})
      EXPECT_TRUE(has(checkpoints, checkpoint)) << checkpoint;
  }
}

// --- Careless runs -------------------------------------------------------------

// What the home bar insists on before the night's rest: the story, the raid, a
// household event (its first option the household can take).
bool clear_the_way(Player& p, const Value& s) {
  if (p.send(Value{{"type", "mainline.consume_story"}})) return true;
  if (p.home(s, "")) return true;
  return p.defence(s);
}

bool rest(Player& p, const Value& s) {
  return p.send(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}) ||
         clear_the_way(p, s);
}

// One sale and one purchase a day at the store, then the night.
bool trade(Player& p, const Value& s, int64_t& traded_on) {
  const int64_t day = get_int(s, "day");
  if (traded_on != day) {
    traded_on = day;
    bool done = false;
    for (const Value& row : array_ref(dict_ref(s, "trade_overview"), "marketable_goods")) {
      for (const Value& card : array_ref(row, "actions"))
        if (!done && !locked(card)) done = p.send(card["command"]);
    }
    for (const Value& row : array_ref(dict_ref(s, "market_overview"), "material_stock"))
      if (get_bool(row, "available") && p.send(row["command"])) break;
    return true;
  }
  return rest(p, s);
}

TEST(CarelessRunTest, OneKindOfCommandEndsBadlyAfterAWarningAndTheDreamWakesAgain) {
  struct Run {
    const char* name;
    bool after_first_hour;  // the recommended path to the first hour's end, then carelessness
    bool trades;
  };
  const Run runs[] = {
      {"rest only", false, false},
      {"buy and sell only", false, true},
      {"the month's rest only, after the first hour", true, false},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    Player p(7);
    if (run.after_first_hour) {
      for (int i = 0; i < 2000; ++i) {
        const Value s = p.snapshot();
        if (get_bool(dict_ref(s, "story_flags"), "chapter1_first_hour_complete")) break;
        ASSERT_TRUE(p.step(s));
      }
    }
    Value s;
    int64_t traded_on = 0;
    std::map<std::string, int64_t> warned_on;  // each crisis the card showed, and the first day it did
    for (int i = 0; i < 600; ++i) {
      s = p.snapshot();
      if (get_string(dict_ref(s, "run_state"), "status") == "ending") break;
      const Value& crisis = dict_ref(dict_ref(s, "run_overview"), "pending_crisis");
      if (!crisis.empty() && warned_on.emplace(get_string(crisis, "id"), get_int(s, "day")).second) {
        EXPECT_FALSE(get_string(crisis, "title").empty());
        EXPECT_FALSE(get_string(crisis, "body").empty());
      }
      ASSERT_TRUE(run.trades ? trade(p, s, traded_on) : rest(p, s)) << "stuck on day " << get_int(s, "day");
    }
    const Value& overview = dict_ref(s, "run_overview");
    ASSERT_EQ(get_string(overview, "status"), "ending") << "still alive on day " << get_int(s, "day");
    const int64_t ended_on = get_int(s, "day");

    // The ending that came was itself warned of, on an earlier day, and its
    // page says when.
    const Value& ending = dict_ref(overview, "current_ending");
    const std::string id = get_string(ending, "id");
    const auto warned = warned_on.find(id);
    std::cout << run.name << ": " << id << " warned on day "
              << (warned != warned_on.end() ? warned->second : 0) << ", ended on day " << ended_on << "\n";
    ASSERT_NE(warned, warned_on.end()) << id << " came without a warning of its own";
    EXPECT_LT(warned->second, ended_on) << id;
    EXPECT_EQ(get_int(dict_ref(ending, "evidence"), "warning_day"), warned->second) << id;

    // The ending page's data.
    EXPECT_EQ(get_string(ending, "kind"), "bad");
    EXPECT_FALSE(get_string(ending, "title").empty());
    EXPECT_FALSE(get_string(ending, "body").empty());
    std::set<std::string> actions;
    for (const Value& a : array_ref(overview, "actions")) actions.insert(get_string(a, "id"));
    EXPECT_TRUE(actions.count("restart_with_memory"));
    EXPECT_EQ(actions.count("rewind_checkpoint") > 0, !get_string(overview, "last_checkpoint_id").empty());
    for (const Value& checkpoint : array_ref(overview, "checkpoints"))
      EXPECT_LE(get_int(checkpoint, "day"), ended_on) << get_string(checkpoint, "id");
    const Value saved = get_value(p.runner.handle_request(Value{{"op", "to_save"}}), "result");

    // A rewind wakes on or before the day of the death.
    for (const Value& a : array_ref(overview, "actions")) {
      if (get_string(a, "id") != "rewind_checkpoint") continue;
      ASSERT_TRUE(p.send(a["command"]));
      const Value back = p.snapshot();
      EXPECT_LE(get_int(back, "day"), ended_on);
      EXPECT_NE(get_string(dict_ref(back, "run_state"), "status"), "ending");
    }

    // Restarting with memory wakes on day 1 and keeps what the dream taught.
    ASSERT_EQ(get_value(p.runner.handle_request(Value{{"op", "load_save"}, {"save", saved}}), "ok"), true);
    ASSERT_TRUE(p.send(Value{{"type", "run.restart_with_memory"}}));
    const Value fresh = p.snapshot();
    EXPECT_EQ(get_int(fresh, "day"), 1);
    EXPECT_EQ(get_string(dict_ref(fresh, "run_state"), "status"), "playing");
    EXPECT_TRUE(get_bool(dict_ref(fresh, "unlocks"), "memory_warning_" + id));
    bool remembered = false;
    for (const Value& line : array_ref(dict_ref(fresh, "run_state"), "memory_fragments"))
      remembered = remembered || line == get_string(ending, "memory");
    EXPECT_TRUE(remembered) << "the ending's memory is lost";
  }
}

}  // namespace
}  // namespace tv

/*
 * Plays a game by sending commands to a GameDataCenter and captures the states it reaches, so that
 * a test can put them back later. CarefulPlayer works in a loop: decide() reads the hub's state
 * and screens and returns a short plan, next_sendable() takes one command at a time from the queue
 * filled by that plan, and step() dispatches it and adjusts the queue to the result. The memory of
 * what was already tried lives in the player, not in the hub, and keeps a refused step from being
 * chosen again at once. play_moments() and play_to_bad_ending() drive this loop and pack the
 * outcome into PlayedMoment values, which restore() loads back.
 */
#include "support/PlayedGame.h"

#include <algorithm>
#include <cstdio>

#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"

namespace tv::play {

Value play_options() { return Value{{"weather_seed", 7}}; }

// ============================================================================
// The player
// ============================================================================

namespace {

Value command(const char* type) { return Value{{"type", type}}; }
Value survival(const char* action_id) {
  return Value{{"type", "survival.execute_action"}, {"action_id", action_id}};
}
Value collect(const char* source_id) { return Value{{"type", "resource.collect"}, {"source_id", source_id}}; }
Value buy(const char* item_id, int64_t amount) {
  return Value{{"type", "market.buy_material"}, {"item_id", item_id}, {"amount", amount}};
}

int64_t stock(const Value& s, const char* item) { return get_int(dict_ref(s, "inventory"), item); }
int64_t day_of(const Value& s) { return get_int(dict_ref(s, "calendar_clock"), "absolute_day", 1); }

// The first offered command of `type` in a read model (a screen's button),
// skipping the disabled ones.
void offered(const Value& v, const std::string& type, std::vector<Value>& out) {
  // The enabled flag is read from the object that holds the command, not from the command itself,
  // and the walk goes on below a match. Results are copies in document order with parents before
  // children, so choices.front() in decide() is the outermost, earliest button.
  if (v.is_object()) {
    const Value& c = dict_ref(v, "command");
    if (get_string(c, "type") == type && get_bool(v, "enabled", true)) out.push_back(c);
    for (const auto& [key, child] : v.items()) offered(child, type, out);
  } else if (v.is_array()) {
    for (const Value& child : v) offered(child, type, out);
  }
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool closed(const Value& card) { return bar_closed(card); }

}  // namespace

Value bar_card(GameDataCenter& hub, const std::string& action_id) {
  for (const Value& card : array_ref(*hub.snapshot_home(), "actions")) {
    if (!card.is_object()) continue;
    // A card matches by its own id or by the action_id of its command, so callers can pass either
    // kind of name. The first match wins, and an empty object means the bar has no such card.
    if (get_string(card, "id") == action_id ||
        get_string(dict_ref(card, "command"), "action_id") == action_id)
      return card;
  }
  return Value::object();
}

// The hub screen's rule for a card it shows but will not send.
bool bar_closed(const Value& card) {
  const std::string state = get_string(card, "state");
  // A card of type "disabled" is closed whatever its state says. The separate enabled flag is not
  // looked at here, which is why the search for a substitute card at the end of decide() tests it
  // as well.
  return state == "locked" || state == "attempted" || state == "disabled" ||
         get_string(card, "type") == "disabled";
}

// The rest as the hub screen sends it: with the stage fields of the bar's card.
Value rest_as_sent(const Value& card) {
  Value rest = Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}};
  // Only keys that are not yet set are copied, so the card can add fields but cannot change the
  // type or the action_id. With an empty card the bare rest command is returned.
  if (const Value* stamped = find(card, "command"); stamped != nullptr && stamped->is_object())
    for (const auto& [k, v] : stamped->items())
      if (!has(rest, k)) rest[k] = v;
  return rest;
}

// One decision: the commands of one step of play, sent in order until one is
// refused. An empty plan means the run has ended.
Value CarefulPlayer::decide() {
  // Nothing is dispatched while a plan is made, so all the checks below judge the same state. The
  // order of the checks is the priority: the first one that plans something returns, and resting
  // comes last.
  const Value& s = _hub.state();
  const int64_t day = day_of(s);
  const int64_t shichen = get_int(s, "hours_passed");
  const bool new_day = day != _day;
  if (new_day) {
    _day = day;
    _tried_today.clear();
  }
  // The day is tested too, because a new day can begin at the same shichen as the last decision,
  // and the marks of the day before must not carry over.
  if (new_day || shichen != _shichen) {
    _shichen = shichen;
    _tried_now.clear();
  }
  Value plan = Value::array();
  if (get_string(dict_ref(s, "run_state"), "status") == "ending") return plan;
  // `once`: a step tried once per shichen (or per day), so a refusal moves on.
  auto once = [&](const char* name, bool per_day = false) {
    // The name is marked when it is asked for, not when a command succeeds. That is why once()
    // stands last in the conditions below: put first, it would use up the try even when the other
    // conditions fail.
    std::vector<std::string>& bag = per_day ? _tried_today : _tried_now;
    if (contains(bag, name)) return false;
    bag.push_back(name);
    return true;
  };
  // Appends to the shared plan and returns a copy of it. Callers can therefore return the result
  // directly, or test its size and return plan later, with the same content.
  auto one = [&plan](Value c) {
    plan.push_back(std::move(c));
    return plan;
  };

  const Value& flow = dict_ref(s, "mainline_flow");
  const std::string beat = get_string(flow, "active_beat_id");
  const std::string phase = get_string(flow, "phase");
  const Value& flags = dict_ref(s, "story_flags");
  if (phase == "story_pending") return one(command("story.advance"));

  // The first meal comes from the store: wild roots washed and pounded first.
  if (beat != "beat_wake" && !get_bool(flags, "first_meal_served_by_storage")) {
    if (stock(s, "processed_wild_roots") >= 1) return one(command("storage.distribute_ration"));
    // _processing_roots is set by step() only after a successful start. If the start is refused,
    // the next decision in the same shichen builds the drying rack instead, and both may be tried
    // again when the shichen changes.
    if (stock(s, "wild_roots") >= 1 && !_processing_roots) {
      if (once("process")) {
        return one(Value{{"type", "storage.start_processing"}, {"recipe_id", "process_wild_roots"}});
      }
      if (once("rack")) return one(command("storage.build_drying_rack"));
    }
  }

  // The night raid, answered from what the defence screen offers: the first
  // one when its beat comes, a later one once the home bar sends the player to it.
  auto raid = [&]() {
    // Each call plans at most one command, so a raid unfolds over several decisions: deploy,
    // begin, resolve the wave, resolve the aftermath. The marks last for one shichen, so the whole
    // sequence becomes available again in the next one.
    if (once("deploy")) return one(command("manor.auto_deploy"));
    if (once("raid")) return one(command("manor.begin_raid"));
    for (const char* type : {"manor.resolve_wave", "manor.resolve_aftermath"}) {
      // The type is marked before the screen is searched, so a type with no enabled button is not
      // looked for again until the shichen changes.
      if (!once(type)) continue;
      std::vector<Value> choices;
      offered(dict_ref(*_hub.snapshot(), "manor_overview"), type, choices);
      if (!choices.empty()) return one(choices.front());
    }
    return plan;
  };
  if (beat == "beat_prepare_first_defense" && once("prepare")) return one(command("manor.prepare_defense"));
  // The plan is still empty here, so a non-empty result means that raid() has just added a
  // command. Otherwise control falls through to the later checks.
  if ((beat == "beat_prepare_first_defense" || beat == "beat_survive_first_raid") && !raid().empty())
    return plan;
  if ((phase == "choice" || phase == "choice_active") && beat == "beat_chapter1_hour_end" && once("complete"))
    return one(command("mainline.complete_beat"));
  // A crisis: the first way out the run screen offers.
  if (!get_string(dict_ref(s, "run_state"), "pending_crisis_id").empty() && once("crisis", true)) {
    std::vector<Value> choices;
    offered(dict_ref(*_hub.snapshot(), "run_overview"), "run.resolve_crisis", choices);
    if (!choices.empty()) return one(choices.front());
  }
  if (!bar_card(_hub, "handle_active_raid").empty()) {
    // Shares its marks with the beat's own raid above, so preparing, deploying and starting are
    // each planned at most once per shichen even when both places apply.
    if (once("prepare")) return one(command("manor.prepare_defense"));
    if (!raid().empty()) return plan;
  }

  // Water every day: the village well for the fields, the boiled well water to
  // drink (fuel bought when out), distilled or begged water when short.
  const int64_t need = std::max<int64_t>(1, get_int(dict_ref(s, "economy"), "daily_water_need", 3));
  // With a need of 3, the well and distilling are used while clean water is below 6, and begging
  // only below 3. Each source plans one command and returns, so the stock is read afresh before
  // the next one is considered.
  if (beat != "beat_wake" && beat != "beat_first_meal") {
    if (once("water_plan", true)) return one(survival("daily_water_plan"));
    if (stock(s, "clean_water") < 2 * need && !contains(_tried_today, "well_done")) {
      // The fuel purchase is tried once a day. If there is still no fuel at a later decision, the
      // well is closed for the day and the checks go on to distilling and begging.
      if (stock(s, "fuel") < 1) {
        if (once("fuel", true)) return one(buy("fuel", 2));
        _tried_today.push_back("well_done");
      } else {
        // Allows two trips to the well a day. The first trip leaves only "well_once"; the second
        // finds that mark and adds "well_done" before it is sent, so a third decision skips the
        // well.
        if (contains(_tried_today, "well_once")) _tried_today.push_back("well_done");
        _tried_today.push_back("well_once");
        return one(collect("well_water"));
      }
    }
    if (stock(s, "dirty_water") >= 2 && stock(s, "clean_water") < 2 * need && once("distill"))
      return one(survival("distill_dirty_water"));
    if (stock(s, "clean_water") < need && once("beg", true)) return one(survival("beg_water"));
  }
  // Grain from the market before the store runs low.
  if (get_bool(dict_ref(s, "unlocks"), "market") &&
      get_float(dict_ref(s, "economy"), "food_days", 9.0) < 4.0 && once("grain", true)) {
    // A missing food_days reads as 9.0, above the limit of 4.0, so an absent figure never triggers
    // a purchase.
    return one(Value{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", 8}});
  }

  // The beat's own task.
  const Value& farm = dict_ref(s, "farm");
  const Value& plots = array_ref(farm, "plots");
  auto plant = [&](const char* crop) {
    for (const Value& plot : plots) {
      if (!get_string(plot, "crop_id").empty() || get_bool(plot, "harvest_ready")) continue;
      // Tilling and planting carry no plot id and rely on this selection, so it has to come first.
      // If any of the steps is refused, step() drops those after it, and no crop is planted on a
      // plot that could not be selected or tilled.
      plan.push_back(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      if (get_string(plot, "state") == "locked_tillable")
        plan.push_back(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
      plan.push_back(Value{{"type", "farm.plant_crop"}, {"crop_id", crop}});
      return true;
    }
    return false;
  };
  // Harvest what is ripe, else water a growing plot while water is plentiful.
  auto tend = [&]() {
    for (const Value& plot : plots) {
      if (get_bool(plot, "harvest_ready")) {
        plan.push_back(Value{{"type", "farm.harvest_plot"}, {"plot_id", get_value(plot, "id")}});
        return true;
      }
    }
    // Below 8 dirty water nothing is watered, and false is returned with the plan untouched, which
    // lets a caller go on to plant() instead. Harvesting above does not depend on water.
    if (stock(s, "dirty_water") < 8) return false;
    for (const Value& plot : plots) {
      if (get_string(plot, "crop_id").empty() || get_int(plot, "last_watered_day") == day) continue;
      plan.push_back(Value{{"type", "farm.select_plot"}, {"plot_id", get_value(plot, "id")}});
      plan.push_back(Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
      return true;
    }
    return false;
  };
  // Gather or buy what a building needs, start it, and see it finished.
  auto build = [&](const char* id, const Value& materials) {
    if (get_int(dict_ref(dict_ref(s, "manor"), "building_levels"), id) >= 1) return false;
    // step() adds the id to _building once the upgrade has been accepted. From then on only
    // completion is requested, and since the beat task runs once per shichen, a completion that is
    // refused is asked for again in a later one.
    if (contains(_building, id)) {
      plan.push_back(Value{{"type", "manor.complete_upgrade"}, {"building_id", id}});
      return true;
    }
    // Deals with the first material that is short and then stops, one command's worth at a time.
    // With 3 of 5 wood bundles, one is bought now and the next when the beat task comes round
    // again. Each item a caller lists needs a branch here, because returning true with an empty
    // plan would look like the end of the run to next_sendable().
    for (const auto& [item, need_count] : materials.items()) {
      if (stock(s, item.c_str()) >= as_int(need_count)) continue;
      // A refused purchase falls back on gathering (`$else`).
      if (item == "wood_bundle") {
        plan.push_back(buy("wood_bundle", 1));
        plan.push_back(Value{{"type", "resource.collect"}, {"source_id", "dry_brush_wood"}, {"$else", true}});
      } else if (item == "moldy_rope") {
        plan.push_back(collect("attic_rope"));
      } else if (item == "stone_chunk") {
        plan.push_back(collect("rubble_slope_stone"));
      } else if (item == "clay_lump") {
        plan.push_back(buy("clay_lump", 1));
        plan.push_back(Value{{"type", "resource.collect"}, {"source_id", "creek_clay"}, {"$else", true}});
      }
      return true;
    }
    plan.push_back(Value{{"type", "manor.upgrade"}, {"building_id", id}});
    return true;
  };
  const bool task_phase = phase != "complete";
  // The beat's task gets one try per shichen. Once that is spent, or when nothing could be planned
  // for it, the decision falls through towards resting, which is how waiting for crops or
  // buildings takes place.
  if (task_phase && once("beat_task")) {
    bool planned = false;
    if (beat == "beat_wake") {
      planned = one(survival("daily_food_plan")).size() > 0;
    } else if (beat == "beat_first_water") {
      planned = one(survival("daily_water_plan")).size() > 0;
    } else if (beat == "beat_first_field") {
      planned = plant("sweet_potato");
    } else if (beat == "beat_weather_market_plan") {
      planned = one(Value{{"type", "weather_market.investigate"},
                          {"action_id", "inspect_weather_and_price"},
                          {"origin", "grain_market_page"},
                          {"weather_id", get_string(s, "weather", "drought_heat")},
                          {"panic_level", get_string(dict_ref(s, "market"), "panic_level", "low")},
                          {"wheat_price_snapshot", 35}})
                    .size() > 0;
    } else if (beat == "beat_market_strategy_choice") {
      planned = one(Value{{"type", "market.commit_strategy"}, {"choice_id", "steady_people"}}).size() > 0;
    } else if (beat == "beat_rain_market_collapse") {
      planned = one(command("market.stabilize")).size() > 0;
    } else if (beat == "beat_first_harvest") {
      planned = tend();
    } else if (beat == "beat_tomato_table") {
      if (get_int(dict_ref(farm, "harvested_crop_counts"), "tomato") < 1) {
        bool growing = false;
        for (const Value& plot : plots) growing = growing || get_string(plot, "crop_id") == "tomato";
        // Until a tomato has been harvested, a growing one is tended, a missing seed is bought,
        // and a seed in stock is planted, one stage for each try.
        planned = growing                       ? tend()
                  : stock(s, "tomato_seed") < 1 ? one(buy("tomato_seed", 1)).size() > 0
                                                : plant("tomato");
      } else {
        // A tomato stew: the session id of the begun cooking is filled in as it comes.
        if (stock(s, "fuel") < 1) plan.push_back(buy("fuel", 1));
        plan.push_back(Value{{"type", "cooking.begin"},
                             {"recipe_id", "tomato_stew"},
                             {"batch", 1},
                             {"source_purpose", "free"}});
        // "$session" is a placeholder, because the id does not exist while the plan is made.
        // step() stores it when cooking.begin succeeds, and next_sendable() puts it in when each
        // later command leaves the queue. A refused begin clears the queue, so no step goes out
        // with an id from an earlier cooking.
        for (const char* step : {"prep", "heat"}) {
          plan.push_back(Value{{"type", "cooking.advance_step"},
                               {"session_id", "$session"},
                               {"step", step},
                               {"performance", 0.75}});
        }
        plan.push_back(Value{{"type", "cooking.complete"}, {"session_id", "$session"}});
        planned = true;
      }
    } else if (beat == "beat_first_sale") {
      planned =
          one(Value{{"type", "trade.sell_spot_goods"}, {"item_id", "sweet_potato"}, {"amount", 10}}).size() >
          0;
    } else if (beat == "beat_first_order") {
      const Value& trade = dict_ref(s, "trade");
      // An order already accepted is fulfilled before another is taken on, so accepting and
      // fulfilling happen in separate tries of the beat task.
      for (const Value& order : array_ref(trade, "accepted_orders")) {
        plan.push_back(Value{{"type", "trade.fulfill_order"}, {"order_id", get_value(order, "id")}});
        planned = true;
        break;
      }
      if (!planned) {
        for (const Value& order : array_ref(trade, "daily_orders")) {
          // Every item of the order must be in stock in full: with 8 sweet potatoes an order for
          // 10 is passed over. The first order that fits is accepted.
          bool fits = true;
          for (const auto& [item, count] : dict_ref(order, "items").items())
            fits = fits && stock(s, item.c_str()) >= as_int(count);
          if (!fits) continue;
          plan.push_back(Value{{"type", "trade.accept_order"}, {"order_id", get_value(order, "id")}});
          planned = true;
          break;
        }
      }
    } else if (beat == "beat_worker_shed") {
      // Recruiting is tried once a day until it succeeds. After a refusal, later tries on the same
      // day work on the shed instead.
      if (!_recruited && once("recruit", true)) {
        plan.push_back(command("chapter1.recruit_worker"));
        planned = true;
      } else {
        planned = build("worker_shed", Value{{"wood_bundle", 5}, {"moldy_rope", 1}});
      }
    } else if (beat == "beat_first_wall") {
      planned = build("wall", Value{{"wood_bundle", 4}});
    } else if (phase == "choice" || phase == "choice_active") {
      // A choice beat: the first of the choices the story screen shows.
      const Value& beat_view = dict_ref(dict_ref(*_hub.snapshot(), "mainline"), "current_beat");
      const Value& choices = dict_ref(beat_view, "choice_story_ids");
      if (!choices.empty()) {
        // The choice ids are the keys of this object, so the key is sent and not the value stored
        // under it.
        plan.push_back(
            Value{{"type", "mainline.resolve_choice"}, {"choice_id", choices.items().begin().key()}});
        planned = true;
      }
    }
    if (planned) return plan;
  }
  // The fields once the first hour is done.
  if (!task_phase && once("farm", true) && (tend() || plant("sweet_potato"))) return plan;
  // The rest, as the hub screen sends it: only when the bar does not show it
  // locked, with the stage fields of the bar's card. While it is locked the
  // player takes the bar's first card that can be sent instead.
  const Value rest_card = bar_card(_hub, "rest_conserve");
  if (rest_card.empty() || !closed(rest_card)) return one(rest_as_sent(rest_card));
  // Each card is tried once per shichen under its own "bar:" mark, so a refused card gives way to
  // the next. When none is left, the plan stays empty, step() returns false and play_to_day()
  // stops.
  for (const Value& card : array_ref(*_hub.snapshot_home(), "actions")) {
    const Value& c = dict_ref(card, "command");
    if (closed(card) || !get_bool(card, "enabled", true) || c.empty()) continue;
    const std::string id = "bar:" + get_string(card, "id");
    if (once(id.c_str())) return one(c);
  }
  return plan;
}

// The next command the screen would send: the plan's next step, past those
// the home bar shows locked (noted as skipped). Empty once the run has ended.
Value CarefulPlayer::next_sendable() {
  // Only a skipped command leads to another round; every other path returns. The limit ends the
  // search if decide() keeps proposing closed cards.
  for (int guard = 0; guard < 64; ++guard) {
    if (_queue.empty()) {
      const Value plan = decide();
      if (plan.empty()) return Value::object();
      for (const Value& c : plan) _queue.push_back(c);
    }
    Value c = _queue.front();
    _queue.erase(_queue.begin());
    // "$else" is a mark for the planner alone and is removed before the command reaches the hub.
    // step() reads it from the commands still in the queue.
    c.erase("$else");
    if (get_string(c, "session_id") == "$session") c["session_id"] = _pending_session;
    if (get_string(c, "type") == "survival.execute_action") {
      const Value card = bar_card(_hub, get_string(c, "action_id"));
      if (!card.empty() && closed(card)) {
        // The rest of the plan is dropped too, since it may build on the skipped step. The step
        // was marked as tried when it was planned, so the new decision can move past it.
        _skipped.push_back(c);
        _queue.clear();
        continue;
      }
    }
    return c;
  }
  return Value::object();
}

// Looking ahead changes the queue, the marks and the skipped list, so it is done on a copy.
// Nothing is dispatched, and the real player will still choose for itself.
Value CarefulPlayer::next_command() {
  CarefulPlayer copy = *this;
  return copy.next_sendable();
}

bool CarefulPlayer::step() {
  Value c = next_sendable();
  if (c.empty()) return false;
  _last_result = _hub.dispatch(c);
  const Value& result = _last_result;
  _sent.push_back(c);
  const bool ok = get_bool(result, "success");
  const std::string type = get_string(c, "type");
  if (ok && type == "cooking.begin") _pending_session = get_string(result, "session_id");
  if (ok && type == "chapter1.recruit_worker") _recruited = true;
  if (ok && type == "storage.start_processing") _processing_roots = true;
  // These memories are updated only on success, because decide() takes them as proof that the work
  // has begun. Recording a refused upgrade would make it ask for completion of a building that was
  // never started.
  if (ok && type == "manor.upgrade") _building.push_back(get_string(c, "building_id"));
  // A refusal hands over to its fallback, if any; the rest of the plan waits
  // for the next decision. A success skips the fallbacks.
  if (ok) {
    while (!_queue.empty() && get_bool(_queue.front(), "$else")) _queue.erase(_queue.begin());
  } else if (_queue.empty() || !get_bool(_queue.front(), "$else")) {
    _queue.clear();
  }
  // True means that a command was sent, not that it succeeded. For a refused wood purchase the
  // gathering command stays in the queue and goes out on the next call.
  return true;
}

bool CarefulPlayer::play_to_day(int64_t day) {
  // The count bounds a game whose day stops advancing. A target that has already been reached
  // returns true without sending anything.
  for (int guard = 0; guard < 20000; ++guard) {
    if (day_of(_hub.state()) >= day) return true;
    if (!step()) return false;
  }
  return false;
}

// ============================================================================
// The played moments
// ============================================================================

std::vector<PlayedMoment> play_moments(GameDataCenter& hub,
                                       const std::vector<std::pair<std::string, int64_t>>& stops,
                                       std::vector<CarefulPlayer>* players) {
  // One player and one hub run through all the stops, so the stops should be in ascending order of
  // day. After a stop at day 5, a stop at day 3 would be met at once and record the state of day
  // 5.
  CarefulPlayer player(hub);
  std::vector<PlayedMoment> out;
  for (const auto& [name, day] : stops) {
    if (!player.play_to_day(day)) {
      std::fprintf(stderr, "play: the played game ended before day %lld (day %lld, run %s)\n",
                   static_cast<long long>(day), static_cast<long long>(day_of(hub.state())),
                   get_string(dict_ref(hub.state(), "run_state"), "status").c_str());
    }
    // The copy keeps the player's queue and marks as they were at this stop, before play goes on
    // to the next one.
    if (players != nullptr) players->push_back(player);
    PlayedMoment m;
    m.name = name;
    // The day is read from the state, because a game that ended early is still recorded, with the
    // day it really reached.
    m.day = day_of(hub.state());
    m.state = hub.state();
    const auto& detector = hub.modules().milestone_detector;
    m.milestones = detector ? detector->get_achieved_ids() : Value::array();
    m.next_command = player.next_command();
    out.push_back(std::move(m));
  }
  return out;
}

PlayedMoment play_to_bad_ending(GameDataCenter& hub) {
  CarefulPlayer careful(hub);
  careful.play_to_day(2);
  auto status = [&] { return get_string(dict_ref(hub.state(), "run_state"), "status"); };
  // Each round rests if the bar allows it, otherwise consumes a pending story, and otherwise lets
  // the careful player take one step to get past what blocks the rest. The loop ends with the run,
  // after 400 rounds, or when that player has nothing to send.
  for (int guard = 0; guard < 400 && status() != "ending"; ++guard) {
    const Value card = bar_card(hub, "rest_conserve");
    if (!card.empty() && !bar_closed(card)) {
      hub.dispatch(rest_as_sent(card));
    } else if (!get_bool(hub.dispatch(Value{{"type", "mainline.consume_story"}}), "success")) {
      if (!careful.step()) break;
    }
  }
  if (status() != "ending")
    std::fprintf(stderr, "play: the careless game did not end (day %lld, run %s)\n",
                 static_cast<long long>(day_of(hub.state())), status().c_str());
  PlayedMoment m;
  m.name = "famine";
  m.day = day_of(hub.state());
  m.state = hub.state();
  const auto& detector = hub.modules().milestone_detector;
  m.milestones = detector ? detector->get_achieved_ids() : Value::array();
  return m;
}

void restore(GameDataCenter& hub, const PlayedMoment& moment) {
  hub.replace_state(moment.state);
  hub._restore_roll_state();
  // The achieved milestones are stored beside the state in a moment, so they are loaded
  // separately. A hub without a detector skips this, just as capturing records an empty array for
  // it.
  if (hub.modules().milestone_detector) hub.modules().milestone_detector->load_achieved(moment.milestones);
}

}  // namespace tv::play

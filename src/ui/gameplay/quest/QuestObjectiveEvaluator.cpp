/*
 * Decides whether quest objectives are met by the game state and records which commands fulfilled
 * them. An objective's type selects a rule from a static table, except raid and command steps,
 * which met_by_type handles itself. rebuild_states walks a quest's objectives in list order,
 * carries finished steps forward and evaluates an open one once the step it follows counts as
 * done. Command steps have no state rule: write_evidence marks them done, and later rebuilds copy
 * that mark. For replays, command_from_log_entry turns a log entry back into a command of the
 * shape write_evidence matches. Game state and quest states are passed in by the caller; the
 * object itself holds just the fireseed node ids.
 */
#include "ui/gameplay/quest/QuestObjectiveEvaluator.h"

// Sections: small readers; the objective type table; raid and plot rules;
// objective states and progress; command evidence and the action log.

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "ui/gameplay/core/CombustibleResourceResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

using kit::list_has_text;
using kit::text_of;

// The order is the ranking: venture_stage_at_least compares positions in this list. A venture at
// "prototype" (position 2) satisfies a need for "research" (1) but not one for "proof" (3), so a
// new stage has to be inserted at its rank. "locked" is left out, which is why a locked venture
// reaches no stage.
const std::vector<std::string> VENTURE_STAGES = {"clue", "research", "prototype", "proof", "scale"};

// Evidence keys copied from a command as text.
const std::vector<std::string> EVIDENCE_TEXT_KEYS = {"action_id",   "tool_id",   "item_id",      "recipe_id",
                                                     "building_id", "order_id",  "candidate_id", "member_id",
                                                     "job_id",      "ticket_id", "event_id",     "choice_id"};

// Keys an action-log entry passes back into the rebuilt command.
const std::vector<std::string> LOG_COMMAND_KEYS = {
    "action_id",  "tool_id",    "ticket_id", "building_id", "node_id",      "item_id",
    "crop_id",    "script_id",  "choice_id", "member_id",   "task_id",      "equipment_id",
    "slot_index", "recipe_id",  "event_id",  "job_id",      "candidate_id", "order_id",
    "source_id",  "venture_id", "arc_id",    "scene_id",    "beat_id"};

// Strings are judged by emptiness alone, so the text "false" or "0" is true here while the number
// 0 is false. Null falls through to false.
bool truthy(const Value& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (is_number(v)) return as_float(v) != 0.0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  if (v.is_array() || v.is_object()) return !v.empty();
  return false;
}

// count, else amount, else 1.
int64_t count_or_amount(const Value& objective) {
  // A present count wins and amount is then not looked at: count 2 with amount 5 asks for 2.
  if (has(objective, "count")) return get_int(objective, "count", 1);
  return get_int(objective, "amount", 1);
}

// A counter that was not recorded yet reads as 0, so a rule whose threshold defaults to 1 stays
// unmet until the first event is counted.
int64_t nested_int(const Value& state, const char* section, const char* record, const std::string& key) {
  return get_int(dict_ref(dict_ref(state, section), record), key, 0);
}

// The empty name is refused first, so an objective that names no flag cannot be met through
// whatever the flags hold under an empty key.
bool flag_true(const Value& state, const std::string& flag) {
  return !flag.empty() && get_bool(dict_ref(state, "story_flags"), flag, false);
}

// The result points into quest_states and is good only while that record is not changed. An entry
// that is not an object is treated as absent.
const Value* state_of(const Value& quest_states, const std::string& id) {
  const Value* s = find(quest_states, id);
  return s != nullptr && s->is_object() ? s : nullptr;
}

// Either mark is enough here, whereas write_evidence, open_for_evidence and evidence_gate look at
// "completed" alone. rebuild_states brings the two together: a state carrying just "met" comes out
// with "completed" set as well.
bool counts_done(const Value* s) {
  return s != nullptr && (get_bool(*s, "completed") || get_bool(*s, "met"));
}

// The value at a dotted path; a whole-number segment indexes a list.
const Value* value_at_path(const Value& root, const std::string& path) {
  // For "farm.plots.0.state" the walk goes to the farm record, its plots list, the list's first
  // element and then that plot's state. A step that finds nothing leaves cur null, which ends the
  // loop and is the answer.
  const Value* cur = &root;
  size_t start = 0;
  while (cur != nullptr) {
    const size_t dot = path.find('.', start);
    const std::string seg = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (cur->is_array()) {
      // A list takes digits only, so a segment such as "-1" or "first" gives null here instead of
      // reaching std::stoul, which would throw on text that is not a number.
      if (seg.empty() || !std::all_of(seg.begin(), seg.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return nullptr;
      // Segments longer than nine digits are replaced by 999999999 before the conversion, so
      // std::stoul cannot overflow; the bounds check on the next line then turns an index past the
      // end into null.
      const size_t i = std::stoul(seg.size() > 9 ? std::string("999999999") : seg);
      cur = i < cur->size() ? &(*cur)[i] : nullptr;
    } else {
      cur = find(*cur, seg);
    }
    if (dot == std::string::npos) break;
    // After a trailing dot start equals the path's length. substr accepts that position and yields
    // an empty last segment, so the walk still ends normally.
    start = dot + 1;
  }
  return cur;
}

// Counts distinct non-empty texts, not slots: the values "a", "a" and "" give 1, so one member
// placed in two slots counts once. For an object the values are counted, not the keys.
int filled_count(const Value& holder) {
  std::set<std::string> seen;
  if (!holder.is_object() && !holder.is_array()) return 0;
  for (const Value& v : holder) {
    if (v.is_string() && !v.get_ref<const std::string&>().empty()) seen.insert(v.get<std::string>());
  }
  return static_cast<int>(seen.size());
}

// Each expected key has to hold, so an empty expectation matches any plot that is an object. A key
// ending in the suffix is a lower bound on the field named by the rest: "growth_at_least": 2 needs
// a numeric "growth" of 2 or more. Other keys need an equal value.
bool plot_matches(const Value& plot, const Value& expected) {
  if (!plot.is_object() || !expected.is_object()) return false;
  static const std::string SUFFIX = "_at_least";
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    const std::string& key = it.key();
    // The strict size comparison leaves a key that is nothing but the suffix as an ordinary field
    // name, so no empty field name is looked up.
    if (key.size() > SUFFIX.size() && key.compare(key.size() - SUFFIX.size(), SUFFIX.size(), SUFFIX) == 0) {
      const Value* field = find(plot, key.substr(0, key.size() - SUFFIX.size()));
      if (field == nullptr || !is_number(*field) || as_float(*field) < as_float(it.value())) return false;
    } else {
      const Value* field = find(plot, key);
      if (field == nullptr || !values_equal(*field, it.value())) return false;
    }
  }
  return true;
}

// --- The objective type table -------------------------------------------------

struct Ctx {
  // Borrowed references only. met_by_type builds a Ctx as a temporary for one rule call, so a rule
  // must not keep it or anything it refers to.
  const Value& state;
  const Value& quest_states;
  const QuestObjectiveEvaluator& eval;
  const std::vector<std::string>& fireseed;
};
using MetFn = std::function<bool(const Ctx&, const Value&)>;

// pick sees objects only; other entries in the history are skipped before it is called, so the
// rules can read fields without checking the entry themselves.
int64_t trade_history_count(const Value& state, const std::function<bool(const Value&)>& pick) {
  int64_t n = 0;
  for (const Value& e : array_ref(dict_ref(state, "trade"), "order_history")) {
    if (e.is_object() && pick(e)) ++n;
  }
  return n;
}

const std::vector<std::pair<std::string, MetFn>>& type_table() {
  // Kept as a list because objective_types reports the rows in this order. A null row still
  // announces its type: four of them get a shared rule in type_map, while manor_raid_state and
  // command_success stay null because met_by_type answers them before it looks here. A new type
  // needs a row here and its sections in sections_read.
  static const std::vector<std::pair<std::string, MetFn>> table = {
      {"story_flag", [](const Ctx& c, const Value& o) { return flag_true(c.state, get_string(o, "flag")); }},
      {"tech_completed",
       [](const Ctx& c, const Value& o) {
         return list_has_text(array_ref(dict_ref(c.state, "tech_tree"), "completed_nodes"),
                              get_string(o, "node_id"));
       }},
      {"tech_research_active",
       [](const Ctx& c, const Value& o) {
         // Without the calibration requirement any running research will do. With it, the running
         // node has to be among the fireseed ids given to the constructor, so an empty id list
         // leaves such an objective unmet.
         const std::string current = get_string(dict_ref(c.state, "tech_tree"), "current_research_id");
         if (current.empty()) return false;
         if (!get_bool(o, "requires_fireseed_calibration")) return true;
         return std::find(c.fireseed.begin(), c.fireseed.end(), current) != c.fireseed.end();
       }},
      {"workshop_recipe_completed", nullptr},  // filled below (shared rule)
      {"workshop_output_received", nullptr},
      {"market_ticket_profit_at_least",
       [](const Ctx& c, const Value& o) {
         // One closed ticket has to reach the amount alone; profits are not added up. With an
         // amount of 100, tickets of 60 and 50 do not meet it. The low default for a missing
         // profit keeps such a ticket from passing as a break-even one when the amount is 0.
         const double amount = get_float(o, "amount", 0.0);
         for (const Value& e : array_ref(dict_ref(c.state, "market"), "closed_ticket_history")) {
           if (e.is_object() && get_float(e, "profit", -999999.0) >= amount) return true;
         }
         return false;
       }},
      {"trade_order_fulfilled_item",
       [](const Ctx& c, const Value& o) {
         const std::string item = get_string(o, "item_id");
         const int64_t amount = get_int(o, "amount", 1);
         // The quantity has to come from a single fulfilled order: two orders of 3 do not satisfy
         // an amount of 5.
         return trade_history_count(c.state, [&](const Value& e) {
                  return get_string(e, "status") == "fulfilled" &&
                         get_int(dict_ref(e, "items"), item, 0) >= amount;
                }) > 0;
       }},
      {"farm_roster_day_settled",
       [](const Ctx& c, const Value& o) {
         return nested_int(c.state, "farm", "roster_settlement_days", get_string(o, "member_id")) >=
                get_int(o, "count", 1);
       }},
      {"roster_member_owned",
       [](const Ctx& c, const Value& o) {
         return list_has_text(array_ref(dict_ref(c.state, "roster"), "owned_member_ids"),
                              get_string(o, "member_id"));
       }},
      {"inventory_has_all",
       [](const Ctx& c, const Value& o) {
         const Value& items = dict_ref(o, "items");
         // The first item that falls short settles it, and an objective that lists no items is met
         // at once.
         for (auto it = items.begin(); it != items.end(); ++it) {
           // Fuel is asked of the resolver, which counts burnable stock free of reservations,
           // while the other items are plain inventory counts. inventory_at_least makes no such
           // exception: with item_id "fuel" it reads the inventory entry alone.
           const int64_t stock = it.key() == "fuel"
                                     ? CombustibleResourceResolver::available_for_free(c.state, "fuel")
                                     : get_int(dict_ref(c.state, "inventory"), it.key(), 0);
           if (stock < as_int(it.value(), 0)) return false;
         }
         return true;
       }},
      {"inventory_at_least", nullptr},
      {"processed_item", nullptr},
      {"crop_planted_count_at_least",
       [](const Ctx& c, const Value& o) {
         return nested_int(c.state, "farm", "planted_crop_counts", get_string(o, "crop_id")) >=
                count_or_amount(o);
       }},
      {"crop_harvested_count_at_least",
       [](const Ctx& c, const Value& o) {
         return nested_int(c.state, "farm", "harvested_crop_counts", get_string(o, "crop_id")) >=
                count_or_amount(o);
       }},
      {"cooking_recipe_completed",
       [](const Ctx& c, const Value& o) {
         return nested_int(c.state, "cooking", "recipe_mastery", get_string(o, "recipe_id")) >=
                count_or_amount(o);
       }},
      {"resource_at_least",
       [](const Ctx& c, const Value& o) {
         // The resource name is a top-level key of the state, not an entry of the inventory. That
         // is why sections_read returns the name itself as the section for this type.
         return get_float(c.state, get_string(o, "resource"), 0.0) >= get_float(o, "amount", 0.0);
       }},
      {"farm_plot_state",
       [](const Ctx& c, const Value& o) { return c.eval.matched_plot_id(c.state, o, c.quest_states) > 0; }},
      {"building_level",
       [](const Ctx& c, const Value& o) {
         return nested_int(c.state, "manor", "building_levels", get_string(o, "building_id")) >=
                get_int(o, "level", 1);
       }},
      {"storage_level",
       [](const Ctx& c, const Value& o) {
         const std::string field = get_string(o, "field");
         return !field.empty() && get_int(dict_ref(c.state, "storage"), field, 0) >= get_int(o, "level", 1);
       }},
      {"market_counting_house_level",
       [](const Ctx& c, const Value& o) {
         return get_int(dict_ref(c.state, "market"), "counting_house_level", 0) >= get_int(o, "level", 1);
       }},
      {"storage_processing_started_count_at_least",
       [](const Ctx& c, const Value& o) {
         return nested_int(c.state, "storage", "processing_started_counts", get_string(o, "recipe_id")) >=
                get_int(o, "count", 1);
       }},
      {"population_at_least",
       [](const Ctx& c, const Value& o) {
         // progress shows its current head count with this same "workers" default and the same
         // amount default. Change them together, or the page will show a count that disagrees with
         // the rule.
         return get_int(dict_ref(c.state, "population"), get_string(o, "group", "workers"), 0) >=
                get_int(o, "amount", 1);
       }},
      {"day_reached",
       [](const Ctx& c, const Value& o) {
         // Reads the clock for its day alone. QuestObjectiveCache depends on this when it compares
         // kept results by the day instead of by each write of the clock; a rule needing the hour
         // would break that.
         return TimeProgressionSystem::absolute_day_from_state(c.state) >= get_int(o, "day", 1);
       }},
      {"trade_spot_sale_count_at_least",
       [](const Ctx& c, const Value& o) {
         const std::string item = get_string(o, "item_id");
         return trade_history_count(c.state, [&](const Value& e) {
                  return get_string(e, "type") == "spot_sale" &&
                         (item.empty() || get_string(e, "item_id") == item);
                }) >= get_int(o, "count", 1);
       }},
      {"trade_spot_sale_amount_at_least",
       [](const Ctx& c, const Value& o) {
         const std::string item = get_string(o, "item_id");
         // Amounts are summed over the matching sales, with negative ones taken as 0: entries of
         // 5, -2 and 4 give 9. An empty item_id matches sales of any item.
         int64_t sum = 0;
         for (const Value& e : array_ref(dict_ref(c.state, "trade"), "order_history")) {
           if (e.is_object() && get_string(e, "type") == "spot_sale" &&
               (item.empty() || get_string(e, "item_id") == item))
             sum += std::max<int64_t>(0, get_int(e, "amount", 0));
         }
         return sum >= get_int(o, "amount", 1);
       }},
      {"trade_order_accepted_count_at_least",
       [](const Ctx& c, const Value& o) {
         const std::string order = get_string(o, "order_id");
         int64_t n = 0;
         for (const Value& e : array_ref(dict_ref(c.state, "trade"), "accepted_orders")) {
           if (e.is_object() && (order.empty() || get_string(e, "id") == order)) ++n;
         }
         return n >= get_int(o, "count", 1);
       }},
      {"trade_order_fulfilled_count_at_least",
       [](const Ctx& c, const Value& o) {
         const std::string order = get_string(o, "order_id");
         // Spot sales share this history, so the type check keeps them out of the order count. An
         // empty order_id accepts any order.
         return trade_history_count(c.state, [&](const Value& e) {
                  return get_string(e, "type") == "order" && get_string(e, "status") == "fulfilled" &&
                         (order.empty() || get_string(e, "id") == order);
                }) >= get_int(o, "count", 1);
       }},
      {"roster_flag",
       [](const Ctx& c, const Value& o) {
         // A missing field reads as false, so an objective with value false is met by a roster
         // that does not have the field at all.
         const Value* field = find(dict_ref(c.state, "roster"), get_string(o, "field"));
         const bool value = field != nullptr && truthy(*field);
         return value == get_bool(o, "value", true);
       }},
      {"roster_contract_count_at_least",
       [](const Ctx& c, const Value& o) {
         int64_t n = 0;
         const Value& contracts = dict_ref(dict_ref(c.state, "roster"), "contracts");
         for (const Value& v : contracts) n += v.is_object() ? 1 : 0;
         return n >= get_int(o, "count", 1);
       }},
      {"roster_assignment_count_at_least",
       [](const Ctx& c, const Value& o) {
         int64_t n = 0;
         const Value* a = find(dict_ref(c.state, "roster"), "assignments");
         // Assignments may be a record or a list; iterating either visits the values. Nulls, empty
         // texts and "reserve" are not counted as an assignment.
         if (a != nullptr && (a->is_object() || a->is_array())) {
           for (const Value& v : *a) {
             const std::string t = text_of(v);
             if (!v.is_null() && !t.empty() && t != "reserve") ++n;
           }
         }
         return n >= get_int(o, "count", 1);
       }},
      {"venture_stage_at_least",
       [](const Ctx& c, const Value& o) {
         const std::string id = get_string(o, "venture_id");
         const auto need = std::find(VENTURE_STAGES.begin(), VENTURE_STAGES.end(), get_string(o, "stage"));
         if (id.empty() || need == VENTURE_STAGES.end()) return false;
         const Value& venture = dict_ref(dict_ref(dict_ref(c.state, "ventures"), "ventures"), id);
         if (!get_bool(venture, "unlocked")) return false;
         const auto have =
             std::find(VENTURE_STAGES.begin(), VENTURE_STAGES.end(), get_string(venture, "stage", "locked"));
         // The end check has to come first. An unlisted stage such as "locked" gives the end
         // iterator, which ranks after each real stage and would otherwise pass the comparison.
         return have != VENTURE_STAGES.end() && have >= need;
       }},
      {"manor_raid_state", nullptr},
      {"command_success", nullptr},  // met only by recorded evidence (met_by_type)
  };
  return table;
}

// Copies the table into a map for lookup by type, then fills in the rows that share a rule. It is
// built once on first use and not changed afterwards. The two rows still null here are never
// called, because met_by_type checks for an empty function.
const std::map<std::string, MetFn>& type_map() {
  static const std::map<std::string, MetFn> map = [] {
    std::map<std::string, MetFn> m;
    for (const auto& [type, fn] : type_table()) m[type] = fn;
    const MetFn workshop = [](const Ctx& c, const Value& o) {
      // The recipe may be named by either key; recipe_id wins when both are set, and node_id is
      // used only when it is empty.
      std::string recipe = get_string(o, "recipe_id");
      if (recipe.empty()) recipe = get_string(o, "node_id");
      return nested_int(c.state, "workshop", "completed_recipe_counts", recipe) >= count_or_amount(o);
    };
    const MetFn inventory = [](const Ctx& c, const Value& o) {
      return get_int(dict_ref(c.state, "inventory"), get_string(o, "item_id"), 0) >= get_int(o, "amount", 1);
    };
    m["workshop_recipe_completed"] = workshop;
    m["workshop_output_received"] = workshop;
    m["inventory_at_least"] = inventory;
    m["processed_item"] = inventory;
    return m;
  }();
  return map;
}

}  // namespace

QuestObjectiveEvaluator::QuestObjectiveEvaluator(std::vector<std::string> fireseed_node_ids)
    : _fireseed_node_ids(std::move(fireseed_node_ids)) {}

const std::vector<std::string>& QuestObjectiveEvaluator::objective_types() {
  static const std::vector<std::string> types = [] {
    std::vector<std::string> t;
    for (const auto& row : type_table()) t.push_back(row.first);
    return t;
  }();
  return types;
}

// QuestObjectiveCache turns these names into revision ids and keeps a result until one of them is
// written, so a rule that reads an unlisted section would be served stale. A field step lists only
// the farm, since its predecessor's evidence is in the quest states, which the cache compares
// separately.
std::vector<std::string> QuestObjectiveEvaluator::sections_read(const Value& objective) {
  // Beside the type table: a rule that reads a new section names it here too.
  static const std::map<std::string, std::vector<std::string>> table = {
      {"story_flag", {"story_flags"}},
      {"tech_completed", {"tech_tree"}},
      {"tech_research_active", {"tech_tree"}},
      {"workshop_recipe_completed", {"workshop"}},
      {"workshop_output_received", {"workshop"}},
      {"market_ticket_profit_at_least", {"market"}},
      {"trade_order_fulfilled_item", {"trade"}},
      {"farm_roster_day_settled", {"farm"}},
      {"roster_member_owned", {"roster"}},
      {"inventory_has_all", {"inventory"}},  // "fuel": the burnable stock, reservations aside
      {"inventory_at_least", {"inventory"}},
      {"processed_item", {"inventory"}},
      {"crop_planted_count_at_least", {"farm"}},
      {"crop_harvested_count_at_least", {"farm"}},
      {"cooking_recipe_completed", {"cooking"}},
      {"farm_plot_state", {"farm"}},
      {"building_level", {"manor"}},
      {"storage_level", {"storage"}},
      {"market_counting_house_level", {"market"}},
      {"storage_processing_started_count_at_least", {"storage"}},
      {"population_at_least", {"population"}},
      {"day_reached", {"calendar_clock", "day", "hours_passed", "day_phase"}},
      {"trade_spot_sale_count_at_least", {"trade"}},
      {"trade_spot_sale_amount_at_least", {"trade"}},
      {"trade_order_accepted_count_at_least", {"trade"}},
      {"trade_order_fulfilled_count_at_least", {"trade"}},
      {"roster_flag", {"roster"}},
      {"roster_contract_count_at_least", {"roster"}},
      {"roster_assignment_count_at_least", {"roster"}},
      {"venture_stage_at_least", {"ventures"}},
      {"manor_raid_state", {"manor", "story_flags"}},
      {"command_success", {}},  // its evidence lives in the objective states
  };
  const std::string type = get_string(objective, "type");
  if (type == "resource_at_least") return {get_string(objective, "resource")};
  const auto it = table.find(type);
  return it != table.end() ? it->second : std::vector<std::string>{};  // any other type is never met
}

// An id with no stored state counts as not done, so callers can ask about a step that was not
// evaluated yet.
bool QuestObjectiveEvaluator::step_done(const Value& quest_states, const std::string& id) {
  return counts_done(state_of(quest_states, id));
}

const Value* QuestObjectiveEvaluator::state_in(const Value& quest_states, const std::string& id) {
  return state_of(quest_states, id);
}

// Shared by rebuild_states and the cache's steps_hold, which asks whether a step still gives what
// it gave. Both rely on the answer depending only on the arguments and the fireseed ids. `before`
// and `own` may be null.
bool QuestObjectiveEvaluator::step_met(const Value& state, const Value& objective, const std::string& after,
                                       const Value* before, const Value* own) const {
  // Of the states, command evidence reads its own and a field step its predecessor's.
  const std::string type = get_string(objective, "type");
  if (type == "command_success") return counts_done(own);
  if (type == "farm_plot_state") {
    // The view carries the predecessor's record alone, because matched_plot_id looks up nothing
    // else in the quest states. This avoids copying the whole set. A rule that comes to read more
    // of the states needs it added here as well.
    Value view = Value::object();
    if (before != nullptr) view[after] = *before;
    return met_by_type(state, objective, view);
  }
  return met_by_type(state, objective, Value::object());
}

// The index is the position in the raw list, with entries that are not objects counted, and each
// caller must pass that same position. An objective without an id, of type "day_reached" at
// position 2, becomes "day_reached_2"; moving it in the list changes its id and cuts it off from
// its stored state.
std::string QuestObjectiveEvaluator::objective_id(const Value& objective, size_t index) {
  const std::string id = get_string(objective, "id");
  if (!id.empty()) return id;
  return get_string(objective, "type", "objective") + "_" + std::to_string(index);
}

bool QuestObjectiveEvaluator::is_met(const Value& state, const Value& quest, const Value& objective,
                                     const Value* quest_states) const {
  // States passed in are used as they are, even when empty. Only a null pointer falls back to
  // those saved in the state under the quest's id.
  if (quest_states != nullptr) return met_by_type(state, objective, *quest_states);
  const Value& stored =
      dict_ref(dict_ref(dict_ref(state, "quest_state"), "objective_states"), get_string(quest, "id"));
  return met_by_type(state, objective, stored);
}

bool QuestObjectiveEvaluator::met_by_type(const Value& state, const Value& objective,
                                          const Value& quest_states) const {
  if (!objective.is_object()) return false;
  const std::string type = get_string(objective, "type");
  if (type == "command_success") {
    // Only evidence meets it; find this objective's own state by its id.
    // Only evidence meets it; callers pass the objective with its computed id.
    return counts_done(state_of(quest_states, get_string(objective, "id")));
  }
  if (type == "manor_raid_state") return raid_met(state, objective);
  const auto& m = type_map();
  const auto it = m.find(type);
  // An unknown type is simply not met, which agrees with the empty section list that sections_read
  // returns for it.
  if (it == m.end() || !it->second) return false;
  return it->second(Ctx{state, quest_states, *this, _fireseed_node_ids}, objective);
}

bool QuestObjectiveEvaluator::raid_met(const Value& state, const Value& o) const {
  // Either flag meets a raid objective outright, whatever stage, preparation or counts it asks
  // for, so a raid step does not stay open after the first defense is won.
  if (flag_true(state, "first_defense_won") || flag_true(state, "quest_completed_survive_first_raid"))
    return true;
  const Value& raid = dict_ref(dict_ref(state, "manor"), "night_raid");
  // A key the objective leaves out is not checked. One that it gives as false is satisfied when
  // the raid lacks the field, since a missing value reads as false.
  for (const char* key : {"prepared", "settled", "aftermath_pending"}) {
    const Value* want = find(o, key);
    if (want == nullptr) continue;
    const Value* have = find(raid, key);
    if (truthy(*want) != (have != nullptr && truthy(*have))) return false;
  }
  if (has(o, "stage") && text_of(find(o, "stage")) != text_of(find(raid, "stage"))) return false;
  if (const Value* want = find(o, "deployment_ready")) {
    // Ready means at least one filled defender slot and at least one filled defense node; either
    // one alone is not enough.
    const bool ready = filled_count(get_value(raid, "defender_slots")) > 0 &&
                       filled_count(get_value(raid, "defense_nodes")) > 0;
    if (truthy(*want) != ready) return false;
  }
  // Both sides default to 0, so an objective that gives no minimum passes this check even before a
  // raid was recorded.
  if (get_int(raid, "raid_count", 0) < get_int(o, "raid_count_at_least", 0)) return false;
  if (has(o, "wave_count_at_least") &&
      static_cast<int64_t>(array_ref(raid, "wave_history").size()) < get_int(o, "wave_count_at_least", 0))
    return false;
  return get_int(raid, "player_decision_count", 0) >= get_int(o, "player_decision_count_at_least", 0);
}

// The conditions add up: the command type, at least one record of match_any and the whole of match
// must hold, each only where the objective gives it. Values are compared as text, so the fields
// need not have the same JSON type.
bool QuestObjectiveEvaluator::command_matches(const Value& objective, const Value& command) {
  const std::string type = get_string(objective, "command_type");
  if (!type.empty() && type != get_string(command, "type")) return false;
  const auto holds = [&command](const Value& rec) {
    if (!rec.is_object()) return false;
    for (auto it = rec.begin(); it != rec.end(); ++it) {
      if (text_of(it.value()) != text_of(find(command, it.key()))) return false;
    }
    return true;
  };
  if (const Value* any = find(objective, "match_any"); any != nullptr && any->is_array()) {
    // An empty match_any list leaves hit false, so it refuses each command, unlike an empty match,
    // which accepts.
    bool hit = false;
    for (const Value& rec : *any) hit = hit || holds(rec);
    if (!hit) return false;
  }
  const Value& match = dict_ref(objective, "match");
  return match.empty() || holds(match);
}

// Only the first operator found counts, in the order equals, at_least, contains; the others are
// then ignored. A missing or empty condition holds, but one without a path or without a known
// operator does not.
bool QuestObjectiveEvaluator::state_match_holds(const Value& state, const Value& sm) {
  if (sm.is_null() || (sm.is_object() && sm.empty())) return true;
  if (!sm.is_object()) return false;
  const std::string path = get_string(sm, "path");
  if (path.empty()) return false;
  const Value* v = value_at_path(state, path);
  if (const Value* eq = find(sm, "equals")) {
    if (v == nullptr) return false;
    // Numbers are equal within a millionth, so an integer and a float holding the same value match
    // despite rounding. Mixed or other kinds are compared as text.
    if (is_number(*v) && is_number(*eq)) return std::abs(as_float(*v) - as_float(*eq)) < 1e-6;
    return text_of(*v) == text_of(*eq);
  }
  if (const Value* al = find(sm, "at_least")) {
    return v != nullptr && is_number(*v) && as_float(*v) >= as_float(*al);
  }
  if (const Value* ct = find(sm, "contains")) {
    if (v == nullptr) return false;
    // For a record this searches the values, not the keys. An element matches by value or by its
    // text.
    if (v->is_array() || v->is_object()) {
      for (const Value& e : *v) {
        if (values_equal(e, *ct) || text_of(e) == text_of(*ct)) return true;
      }
      return false;
    }
    if (v->is_string()) return v->get_ref<const std::string&>().find(text_of(*ct)) != std::string::npos;
    return false;
  }
  return false;
}

// Returns the id of a matching plot, or 0 for none; callers test for a value above 0, so plot ids
// have to be positive. An objective without a match accepts the first plot in list order.
int64_t QuestObjectiveEvaluator::matched_plot_id(const Value& state, const Value& objective,
                                                 const Value& quest_states) const {
  const Value& expected = dict_ref(objective, "match");
  const Value& plots = array_ref(dict_ref(state, "farm"), "plots");
  const auto plot_by_id = [&plots](int64_t id) -> const Value* {
    for (const Value& p : plots) {
      if (p.is_object() && get_int(p, "id", 0) == id) return &p;
    }
    return nullptr;
  };
  int64_t fixed = get_int(objective, "plot_id", 0);
  if (get_bool(objective, "match_command_plot")) {
    int64_t from_evidence = fixed;
    const std::string after = get_string(objective, "after_objective");
    // The plot is taken from the evidence of the step before. Command evidence names it
    // affected_plot_id and field evidence plot_id, so the second is tried when the first is not
    // positive. With a predecessor given, the objective's own plot_id is not used as a fallback.
    if (!after.empty()) {
      const Value& ev = dict_ref(dict_ref(quest_states, after), "evidence");
      from_evidence = get_int(ev, "affected_plot_id", 0);
      if (from_evidence <= 0) from_evidence = get_int(ev, "plot_id", 0);
    }
    if (from_evidence > 0) {
      const Value* p = plot_by_id(from_evidence);
      if (p != nullptr && plot_matches(*p, expected)) return from_evidence;
    }
    // The command's plot is a preference, not a limit. If the evidence names plot 4 but only plot
    // 2 matches now, the scan below is unrestricted and returns 2.
    fixed = 0;
  }
  for (const Value& p : plots) {
    if (!p.is_object()) continue;
    if (fixed > 0 && get_int(p, "id", 0) != fixed) continue;
    if (plot_matches(p, expected)) return get_int(p, "id", 0);
  }
  return 0;
}

// --- Objective states and progress ------------------------------------------

Value QuestObjectiveEvaluator::rebuild_states(const Value& state, const Value& quest, bool quest_completed,
                                              const Value& stored) const {
  // The result is made afresh from the quest's objectives, so stored states whose id no longer
  // belongs to one are left out.
  Value out = Value::object();
  const Value& objectives = array_ref(quest, "objectives");
  // Room up front: a growing record copies the states already in it.
  reserve_members(out, objectives.size());
  // The stored states with this pass's laid over them, looked up in place.
  const auto overlaid = [&](const std::string& id) {
    // This pass wins over the stored states, so a chain can advance in one call: if the first step
    // becomes met now, the second is evaluated right after it. A step listed before its
    // predecessor sees only the stored state and has to wait for the next pass.
    const Value* s = state_of(out, id);
    return s != nullptr ? s : state_of(stored, id);
  };
  for (size_t i = 0; i < objectives.size(); ++i) {
    const Value& o = objectives[i];
    if (!o.is_object()) continue;
    const std::string id = objective_id(o, i);
    const Value* held = state_of(stored, id);
    const std::string after = get_string(o, "after_objective");
    const bool pred_done = after.empty() || counts_done(overlaid(after));
    // Completion is sticky. A step once done stays done even if the stock or plot that met it is
    // gone, and a completed quest marks each of its steps done without reading the state.
    bool done = quest_completed || counts_done(held);
    if (!done && pred_done)
      done = step_met(state, o, after, after.empty() ? nullptr : overlaid(after), overlaid(id));
    // Starts from the held record so that its evidence and met_at_day survive; just the type and
    // the marks are written over.
    Value s = held != nullptr ? *held : Value::object();
    s["type"] = get_string(o, "type");
    s["completed"] = done;
    if (done) s["met"] = true;
    out[id] = std::move(s);
  }
  return out;
}

bool QuestObjectiveEvaluator::met_as(const Value& state, const Value& objective, const std::string& id,
                                     const Value& quest_states) const {
  // Only command evidence is looked up by the objective's id: the resolved one.
  if (objective.is_object() && get_string(objective, "type") == "command_success")
    return counts_done(state_of(quest_states, id));
  return met_by_type(state, objective, quest_states);
}

// Done already, or met now once the objective it follows counts (as counted
// earlier in this walk, else as stored).
bool QuestObjectiveEvaluator::counts_complete(const Value& state, const Value& objective,
                                              const std::string& id, const Value& quest_states,
                                              const std::map<std::string, bool>& counted) const {
  // A finished step counts before its predecessor is looked at, so it stays complete even if the
  // step it follows is open.
  if (counts_done(state_of(quest_states, id))) return true;
  const std::string after = get_string(objective, "after_objective");
  if (!after.empty()) {
    const auto it = counted.find(after);
    // The result from this walk is preferred to the stored one, so progress can show a step and
    // its follower complete before either is stored.
    if (!(it != counted.end() ? it->second : counts_done(state_of(quest_states, after)))) return false;
  }
  return met_as(state, objective, id, quest_states);
}

bool QuestObjectiveEvaluator::objectives_complete(const Value& state, const Value& quest,
                                                  const Value& quest_states) const {
  // progress's count, without its items.
  std::map<std::string, bool> counted;
  const Value& objectives = array_ref(quest, "objectives");
  for (size_t i = 0; i < objectives.size(); ++i) {
    const Value& o = objectives[i];
    if (!o.is_object()) continue;
    const std::string id = objective_id(o, i);
    const bool complete = counts_complete(state, o, id, quest_states, counted);
    // The first incomplete step settles the answer. A quest with no usable objectives passes
    // through the loop and counts as complete.
    if (!complete) return false;
    counted[id] = complete;
  }
  return true;
}

Value QuestObjectiveEvaluator::progress(const Value& state, const Value& quest,
                                        const Value& quest_states) const {
  Value items = Value::array();
  int64_t done = 0;
  std::map<std::string, bool> counted;
  const Value& objectives = array_ref(quest, "objectives");
  for (size_t i = 0; i < objectives.size(); ++i) {
    const Value& o = objectives[i];
    if (!o.is_object()) continue;
    const std::string id = objective_id(o, i);
    const bool complete = counts_complete(state, o, id, quest_states, counted);
    counted[id] = complete;
    done += complete ? 1 : 0;
    // Built key by key with room: a braced record copies every pair.
    const std::string type = get_string(o, "type");
    const bool counts_people = type == "population_at_least";
    Value item = Value::object();
    // Seven is the most an item can hold: id, type, text and completed, then an optional
    // recipe_id, and current and target for a head count. Raise it when adding a field.
    reserve_members(item, 7);
    add_member(item, "id", id);
    add_member(item, "type", type);
    add_member(item, "text", get_string(o, "text", "完成目标"));
    add_member(item, "completed", complete);
    // What the step is about, for the page that answers it (the stove's recipe).
    if (const Value* recipe = find(o, "recipe_id"); recipe != nullptr) add_member(item, "recipe_id", *recipe);
    if (counts_people) {
      // The head count is shown as it is and may exceed the target.
      add_member(item, "current",
                 get_int(dict_ref(state, "population"), get_string(o, "group", "workers"), 0));
      add_member(item, "target", get_int(o, "amount", 1));
    }
    items.push_back(std::move(item));
  }
  Value out = Value::object();
  reserve_members(out, 3);
  add_member(out, "done", done);
  // The total has to be read before the next member moves items away. It counts the objectives
  // that are objects, since others were skipped.
  add_member(out, "total", static_cast<int64_t>(items.size()));
  add_member(out, "items", std::move(items));
  return out;
}

// --- Command evidence and the action log ------------------------------------

int64_t QuestObjectiveEvaluator::affected_plot_id(const Value& before, const Value& after,
                                                  const Value& command) {
  // A plot named by the command is taken first. Otherwise only the three farm commands that act on
  // the selected plot get one, and other commands give 0.
  const int64_t own = get_int(command, "plot_id", 0);
  if (own > 0) return own;
  const std::string type = get_string(command, "type");
  if (type != "farm.apply_tool" && type != "farm.plant_crop" && type != "farm.harvest_plot") return 0;
  const Value& before_farm = dict_ref(before, "farm");
  // The selection from before the command is the plot it acted on, as the command may have moved
  // the selection; the later state is used only when the earlier one has no such field.
  if (has(before_farm, "selected_plot_id")) return get_int(before_farm, "selected_plot_id", 0);
  return get_int(dict_ref(after, "farm"), "selected_plot_id", 0);
}

bool QuestObjectiveEvaluator::record_evidence(const Value& state, const Value& quest, const Value& command,
                                              const Value& result, int64_t affected_plot,
                                              Value& quest_states) const {
  bool changed = false;
  // Rebuilt before matching so that a step the new state has just met opens the command step that
  // follows it, and the same command can then count for that step.
  Value rebuilt = rebuild_states(state, quest, false, quest_states);
  if (!canonical_equal(rebuilt, quest_states)) {
    quest_states = std::move(rebuilt);
    changed = true;
  }
  // write_evidence has to stay the left operand: with changed first, a rebuild that altered the
  // states would short-circuit the call and the evidence would not be written.
  return write_evidence(state, quest, command, result, affected_plot, quest_states) || changed;
}

// Ignores after_objective on purpose of being broad: a step still waiting for another counts as
// open, because an earlier log entry may unlock it during the same replay. evidence_gate gives the
// narrower answer for the states as they stand.
bool QuestObjectiveEvaluator::open_for_evidence(const Value& quest, const Value& quest_states) {
  const Value& objectives = array_ref(quest, "objectives");
  for (size_t i = 0; i < objectives.size(); ++i) {
    const Value& o = objectives[i];
    if (!o.is_object()) continue;
    const std::string type = get_string(o, "type");
    if ((type == "command_success" || type == "farm_plot_state") &&
        !get_bool(dict_ref(quest_states, objective_id(o, i)), "completed"))
      return true;
  }
  return false;
}

bool QuestObjectiveEvaluator::write_evidence(const Value& state, const Value& quest, const Value& command,
                                             const Value& result, int64_t affected_plot,
                                             Value& quest_states) const {
  bool changed = false;
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const Value& objectives = array_ref(quest, "objectives");
  for (size_t i = 0; i < objectives.size(); ++i) {
    const Value& o = objectives[i];
    if (!o.is_object()) continue;
    const std::string id = objective_id(o, i);
    const std::string after = get_string(o, "after_objective");
    // Reads the states being written in this loop, so one command can finish a step and then the
    // one after it, provided it matches both. Steps listed before their predecessor miss out in
    // this call.
    if (!after.empty() && !get_bool(dict_ref(quest_states, after), "completed")) continue;
    if (get_bool(dict_ref(quest_states, id), "completed")) continue;
    const std::string type = get_string(o, "type");
    Value evidence;
    if (type == "command_success") {
      if (!command_matches(o, command) || !state_match_holds(state, get_value(o, "state_match"))) continue;
      evidence = Value::object();
      evidence["command_type"] = get_string(command, "type");
      // Each of these keys is written even when the command lacks it, so command evidence has the
      // same text fields throughout.
      for (const auto& key : EVIDENCE_TEXT_KEYS) evidence[key] = text_of(find(command, key));
      evidence["amount"] = get_int(command, "amount", 0);
      evidence["title"] = get_string(result, "title");
      evidence["affected_plot_id"] = affected_plot;
    } else if (type == "farm_plot_state") {
      const int64_t plot = matched_plot_id(state, o, quest_states);
      if (plot <= 0) continue;
      evidence = Value{
          {"command_type", get_string(command, "type")}, {"plot_id", plot}, {"match", get_dict(o, "match")}};
    } else {
      continue;
    }
    // Works on a copy of the step's record, so fields not set below are kept when it is put back.
    Value s = get_dict(quest_states, id);
    s["type"] = type;
    s["completed"] = true;
    s["met"] = true;
    // Set only with evidence. A step that rebuild_states finds met by the state alone gets no day.
    s["met_at_day"] = today;
    s["evidence"] = std::move(evidence);
    quest_states[id] = std::move(s);
    changed = true;
  }
  return changed;
}

// A type that is not admitted cannot change the quest states the gate was made from. An empty gate
// admits nothing.
bool QuestObjectiveEvaluator::EvidenceGate::admits(const std::string& type) const {
  return any || std::find(types.begin(), types.end(), type) != types.end();
}

QuestObjectiveEvaluator::EvidenceGate QuestObjectiveEvaluator::evidence_gate(const Value& quest,
                                                                             const Value& quest_states) {
  // The same steps write_evidence passes over, in the same order of checks.
  EvidenceGate gate;
  const Value& objectives = array_ref(quest, "objectives");
  for (size_t i = 0; i < objectives.size(); ++i) {
    const Value& o = objectives[i];
    if (!o.is_object()) continue;
    const std::string after = get_string(o, "after_objective");
    if (!after.empty() && !get_bool(dict_ref(quest_states, after), "completed")) continue;
    if (get_bool(dict_ref(quest_states, objective_id(o, i)), "completed")) continue;
    const std::string type = get_string(o, "type");
    if (type == "farm_plot_state") {
      // write_evidence tests the farm and not the command for such a step, so a command of any
      // type may complete it.
      gate.any = true;
    } else if (type == "command_success") {
      std::string wanted = get_string(o, "command_type");
      if (wanted.empty())
        gate.any = true;
      else
        gate.types.push_back(std::move(wanted));
    }
  }
  return gate;
}

std::string QuestObjectiveEvaluator::log_entry_type(const Value& entry) {
  // An empty result means the entry is not replayed: it failed, was blocked or has no success
  // mark. command_from_log_entry turns this into a null command.
  if (!entry.is_object() || !get_bool(entry, "success") || get_bool(entry, "blocked")) return {};
  return get_string(entry, "type");
}

Value QuestObjectiveEvaluator::command_from_log_entry(const Value& state, const Value& entry) {
  const std::string type = log_entry_type(entry);
  if (type.empty()) return nullptr;
  Value command = {{"type", type}};
  for (const auto& key : LOG_COMMAND_KEYS) {
    if (const Value* v = find(entry, key)) command[key] = *v;
  }
  // The plot is looked for in three stages: the affected plot, then the entry's own plot_id, then
  // a guess from the field. The guess reads the state passed in, so it shows the plots as they are
  // in that state and not as they were when the entry was logged.
  int64_t plot = get_int(entry, "affected_plot_id", 0);
  if (plot <= 0) plot = get_int(entry, "plot_id", 0);
  if (plot <= 0) {
    const Value& plots = array_ref(dict_ref(state, "farm"), "plots");
    // Takes the first fitting plot in list order and gives 0 when none fits, which leaves the
    // command without a plot.
    const auto first = [&plots](const std::function<bool(const Value&)>& pick) -> int64_t {
      for (const Value& p : plots) {
        if (p.is_object() && pick(p)) return get_int(p, "id", 0);
      }
      return 0;
    };
    const std::string tool = get_string(entry, "tool_id");
    if (type == "farm.plant_crop" && has(entry, "crop_id")) {
      const std::string crop = text_of(find(entry, "crop_id"));
      // Picks the first plot that holds the planted crop; with two such plots, the earlier one in
      // the list is taken.
      plot = first([&](const Value& p) { return text_of(find(p, "crop_id")) == crop; });
    } else if (type == "farm.apply_tool" && tool == "water") {
      // A watered sweet potato plot is preferred, and any watered plot is accepted only when there
      // is none.
      plot = first([](const Value& p) {
        return text_of(find(p, "crop_id")) == "sweet_potato" && text_of(find(p, "water_state")) == "watered";
      });
      if (plot <= 0)
        plot = first([](const Value& p) { return text_of(find(p, "water_state")) == "watered"; });
    } else if (type == "farm.apply_tool" && tool == "till") {
      // A tilled plot is recognised by having no crop and the state "normal".
      plot = first([](const Value& p) {
        return text_of(find(p, "crop_id")).empty() && text_of(find(p, "state")) == "normal";
      });
    }
  }
  // The key is left out when no plot was found, so a command without plot_id means the plot is
  // unknown.
  if (plot > 0) command["plot_id"] = plot;
  return command;
}

}  // namespace tv

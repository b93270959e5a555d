#include "ui/gameplay/core/ResultChanges.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

// Sections: key tables; subset and record; per-domain builders; follow-ups;
// interruption stack.

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tv {

namespace {

using kit::text_of;

constexpr const char* THREAT_KEYS[] = {"famine_pressure", "bandit_threat", "official_attention",
                                       "public_unrest"};
constexpr std::string_view PLOT_KEYS[] = {"state",        "crop_id",       "water_state", "fertility_state",
                                          "growth_stage", "harvest_ready", "stage"};
constexpr const char* STORAGE_KEYS[] = {"organized_level", "drying_rack_level", "capacity_slots",
                                        "last_ration_day"};
constexpr const char* MAINLINE_RESULT_KEYS[] = {"advanced",      "current_node_id",          "node",
                                                "mainline_flow", "mainline_quest_completed", "active_beat_id",
                                                "phase"};

const Value& section_of(const Value& state, const char* key) { return dict_ref(state, key); }

bool delta_changed(const Value& record) { return as_float(get_value(record, "delta"), 0.0) != 0.0; }

// True when numeric_delta of the two is certain to carry a zero delta, so the
// record need not be built: both missing, or the same integer, or the same
// finite real (an infinity less itself is not zero).
bool surely_unchanged(const Value* before, const Value* after) {
  if (before == nullptr || after == nullptr) return before == after;
  if (before->is_number_integer() && after->is_number_integer()) return as_int(*before) == as_int(*after);
  if (before->is_number_float() && after->is_number_float()) {
    const double b = before->get<double>();
    return std::isfinite(b) && identical_values(*before, *after);
  }
  return false;
}

Value pair_record(const Value* before, const Value* after) {
  return Value{{"before", before != nullptr ? *before : Value()},
               {"after", after != nullptr ? *after : Value()}};
}

// plots_by_id without copying the plots: each id with its last plot, in the
// order the ids first appear (the id's text is made only for a plot that moved).
std::vector<std::pair<int64_t, const Value*>> plot_index(const Value& plots) {
  std::vector<std::pair<int64_t, const Value*>> out;
  if (!plots.is_array()) return out;
  out.reserve(plots.size());
  for (const Value& plot : plots) {
    if (!plot.is_object()) continue;
    const int64_t id = get_int(plot, "id");
    const auto it = std::find_if(out.begin(), out.end(), [id](const auto& e) { return e.first == id; });
    if (it != out.end()) {
      it->second = &plot;
    } else {
      out.emplace_back(id, &plot);
    }
  }
  return out;
}

// The members of a plot the changes compare, in PLOT_KEYS' order, found in one
// walk of its members (a live plot has some twenty) rather than one scan a
// key; of a key held twice (a damaged save) the first, as a scan finds it.
using PlotReads = std::array<const Value*, std::size(PLOT_KEYS)>;
PlotReads plot_reads(const Value& plot) {
  PlotReads out{};
  if (!plot.is_object()) return out;
  size_t left = out.size();
  for (const auto& [key, value] : plot.get_ref<const Value::object_t&>()) {
    const std::string_view name(key);
    for (size_t k = 0; k < out.size(); ++k) {
      if (out[k] != nullptr || name != PLOT_KEYS[k]) continue;
      out[k] = &value;
      if (--left == 0) return out;
      break;
    }
  }
  return out;
}

int64_t array_size(const Value& section, const char* key) {
  const Value* list = find(section, key);
  return (list != nullptr && list->is_array()) ? static_cast<int64_t>(list->size()) : 0;
}

}  // namespace

// --- Key tables ------------------------------------------------------------------

const std::vector<std::string>& ResultChanges::before_state_module_keys() {
  static const std::vector<std::string> keys = {
      "market",        "inventory", "npc_affections", "farm",        "population",
      "manor",         "storage",   "unlocks",        "economy",     "squad",
      "tech_tree",     "ventures",  "threat",         "story_flags", "quest_state",
      "mainline_flow", "trade",     "workshop",       "xinhuo",      "calendar_clock"};
  return keys;
}

const std::vector<std::string>& ResultChanges::before_state_scalar_keys() {
  static const std::vector<std::string> keys = {"grain_sheng", "household_satiety", "household_health",
                                                "water",       "gut_risk",          "illness_stage",
                                                "energy",      "village_attitude",  "labor",
                                                "day",         "hours_passed"};
  return keys;
}

// --- Subset and record --------------------------------------------------------------

namespace {

// Sections of which the changes and the observers read a few members alone,
// with who reads them (a reader of a member left out here reads nothing):
// of the economy (its daily rows are most of a month's state) the food and
// water days; of the quest section the completed ids (the mainline's); of the
// market the purse; of the manor the building levels (the changes, the
// longform's and the checkpoints' walls); of the farm the plots (of each what
// the changes compare, the fire's ripe crop among them) and the chosen plot
// (the quests' plot); of the
// store, the squad, the tech tree, the ventures and the threat what their
// changes compare (the fire reads the completed nodes too); of the trade the
// accepted orders (the ventures' order); of the workshop its queue (the fire's
// delivery). The fire's own section is read from the state after, not before.
struct ReadMembers {
  std::string_view section;
  std::initializer_list<const char*> members;
};
const ReadMembers READ_MEMBERS[] = {
    {"economy", {"food_days", "water_days"}},
    {"quest_state", {"completed_ids"}},
    {"market", {"silver_wen"}},
    {"manor", {"building_levels"}},
    {"farm", {"selected_plot_id", "plots"}},
    {"storage",
     {"organized_level", "drying_rack_level", "capacity_slots", "last_ration_day", "processing_queue"}},
    {"squad", {"morale"}},
    {"tech_tree", {"knowledge_points", "progress", "current_research_id", "completed_nodes"}},
    {"ventures", {"ventures"}},
    {"threat", {"famine_pressure", "bandit_threat", "official_attention", "public_unrest"}},
    {"trade", {"accepted_orders"}},
    {"workshop", {"queue"}},
    {"xinhuo", {}}};

// Of the rows of a list (or a map's values) each reader reads a few members
// alone: of each plot its id and what the changes compare (the fire's ripe
// crop is one of them; the soil, texts and days are read from the state
// after), of each workshop job its state (the fire's delivery), of each
// venture its stage and profit (the changes). A row's members keep their
// order and repeats, so each is found as before; a row not a record is kept whole.
// The id and PLOT_KEYS.
constexpr std::string_view PLOT_READS[] = {
    "id", "state", "crop_id", "water_state", "fertility_state", "growth_stage", "harvest_ready", "stage"};
constexpr std::string_view JOB_READS[] = {"state"};
constexpr std::string_view VENTURE_READS[] = {"stage", "monthly_profit_wen"};
struct RowReads {
  std::string_view section;
  std::string_view member;
  std::span<const std::string_view> keys;
};
const RowReads ROW_READS[] = {
    {"farm", "plots", PLOT_READS}, {"workshop", "queue", JOB_READS}, {"ventures", "ventures", VENTURE_READS}};

Value row_reads(const Value& row, std::span<const std::string_view> keys) {
  if (!row.is_object()) return row;
  Value kept = Value::object();
  auto& members = kept.get_ref<Value::object_t&>();
  members.reserve(keys.size());
  for (const auto& [key, value] : row.get_ref<const Value::object_t&>()) {
    // As views: a plot has some twenty members, each matched against every read key.
    const std::string_view name(key);
    if (std::any_of(keys.begin(), keys.end(), [name](std::string_view k) { return name == k; }))
      members.emplace_back(key, value);
  }
  return kept;
}

Value rows_reads(const Value& rows, std::span<const std::string_view> keys) {
  if (rows.is_array()) {
    Value out = Value::array();
    out.get_ref<Value::array_t&>().reserve(rows.size());
    for (const Value& row : rows) out.push_back(row_reads(row, keys));
    return out;
  }
  if (!rows.is_object()) return rows;
  Value out = Value::object();
  auto& members = out.get_ref<Value::object_t&>();
  members.reserve(rows.size());
  // Appended as they stand: a repeated id stays where it was.
  for (const auto& [id, row] : rows.get_ref<const Value::object_t&>())
    members.emplace_back(id, row_reads(row, keys));
  return out;
}

// Of the flags, when the stored flow is in form (the mainline reads it alone
// then, not the flags it would be worked out from), the month's mode (the
// fire's thirtieth day) and the first meal (the checkpoints' first meal).
constexpr std::string_view FLAG_READS[] = {TimeProgressionSystem::MONTH_MODE_FLAG, "first_meal_done"};

Value before_section(const Value& state, const std::string& key, bool flow_in_form) {
  if (flow_in_form && key == "story_flags") {
    const Value* flags = find(state, key);
    return flags != nullptr && flags->is_object() ? row_reads(*flags, FLAG_READS) : Value::object();
  }
  for (const ReadMembers& read : READ_MEMBERS) {
    if (read.section != key) continue;
    const Value* section = find(state, key);
    Value out = Value::object();
    if (section == nullptr || !section->is_object()) return out;
    reserve_members(out, read.members.size());
    for (const char* member : read.members) {
      const Value* v = find(*section, member);
      if (v == nullptr) continue;
      const auto rows = std::find_if(std::begin(ROW_READS), std::end(ROW_READS), [&](const RowReads& r) {
        return r.section == read.section && r.member == member;
      });
      add_member(out, member, rows != std::end(ROW_READS) ? rows_reads(*v, rows->keys) : *v);
    }
    return out;
  }
  return get_dict(state, key);
}

}  // namespace

Value ResultChanges::build_before_state_subset(const Value& state, bool flow_in_form) {
  Value subset = Value::object();
  // Room first: a growing record would copy the sections already in it.
  reserve_members(subset, before_state_module_keys().size() + before_state_scalar_keys().size());
  // The two key lists are distinct and each key once: appended, not looked for.
  for (const std::string& key : before_state_module_keys())
    add_member(subset, key, before_section(state, key, flow_in_form));
  for (const std::string& key : before_state_scalar_keys()) {
    const Value* value = find(state, key);
    if (value != nullptr) add_member(subset, key, *value);
  }
  return subset;
}

Value ResultChanges::build_result_changes(const Value& before, const Value& after) {
  // Each key once: appended with room made first, not looked for.
  Value changes = Value::object();
  reserve_members(changes, 16);
  add_member(changes, "resources", resource_deltas(before, after));
  add_member(changes, "silver_wen",
             numeric_delta(find(section_of(before, "market"), "silver_wen"),
                           find(section_of(after, "market"), "silver_wen")));
  add_member(changes, "inventory",
             inventory_deltas(section_of(before, "inventory"), section_of(after, "inventory")));
  add_member(changes, "npc",
             inventory_deltas(section_of(before, "npc_affections"), section_of(after, "npc_affections")));
  add_member(changes, "farm", farm_deltas(section_of(before, "farm"), section_of(after, "farm")));
  add_member(changes, "population",
             inventory_deltas(section_of(before, "population"), section_of(after, "population")));
  add_member(changes, "buildings",
             inventory_deltas(dict_ref(section_of(before, "manor"), "building_levels"),
                              dict_ref(section_of(after, "manor"), "building_levels")));
  add_member(changes, "storage", storage_deltas(section_of(before, "storage"), section_of(after, "storage")));
  add_member(changes, "unlocks", new_unlocks(section_of(before, "unlocks"), section_of(after, "unlocks")));
  add_member(changes, "food_days",
             numeric_delta(find(section_of(before, "economy"), "food_days"),
                           find(section_of(after, "economy"), "food_days"), true));
  add_member(changes, "water_days",
             numeric_delta(find(section_of(before, "economy"), "water_days"),
                           find(section_of(after, "economy"), "water_days"), true));
  Value clock = clock_delta(section_of(before, "calendar_clock"), section_of(after, "calendar_clock"));
  if (!clock.empty()) add_member(changes, "clock", std::move(clock));
  Value squad = squad_deltas(section_of(before, "squad"), section_of(after, "squad"));
  if (!squad.empty()) add_member(changes, "squad", std::move(squad));
  Value tech = tech_deltas(section_of(before, "tech_tree"), section_of(after, "tech_tree"));
  if (!tech.empty()) add_member(changes, "tech", std::move(tech));
  Value venture = venture_deltas(section_of(before, "ventures"), section_of(after, "ventures"));
  if (!venture.empty()) add_member(changes, "venture", std::move(venture));
  Value threat = threat_deltas(section_of(before, "threat"), section_of(after, "threat"));
  if (!threat.empty()) add_member(changes, "threat", std::move(threat));
  return changes;
}

void ResultChanges::attach_changes(Value& result, const Value& changes) {
  if (!result.is_object()) return;
  result["changes"] = changes;
  if (!has(result, "unlocks")) result["unlocks"] = get_array(changes, "unlocks");
}

void ResultChanges::attach_changes(Value& result, Value&& changes) {
  if (!result.is_object()) return;
  const bool unlocks = !has(result, "unlocks");
  Value opened = unlocks ? get_array(changes, "unlocks") : Value();
  result["changes"] = std::move(changes);  // made for this result alone
  if (unlocks) result["unlocks"] = std::move(opened);
}

// --- Per-domain builders ---------------------------------------------------------------

Value ResultChanges::numeric_delta(const Value* before, const Value* after, bool real_default) {
  // Read in place: only the record's own two values are copied.
  static const Value whole_zero(0);
  static const Value real_zero(0.0);
  const Value& missing = real_default ? real_zero : whole_zero;
  const Value& before_value = before != nullptr ? *before : missing;
  const Value& after_value = after != nullptr ? *after : missing;
  const Value& b = is_number(before_value) ? before_value : whole_zero;
  const Value& a = is_number(after_value) ? after_value : whole_zero;
  Value delta;
  int64_t whole_delta = 0;
  if (b.is_number_integer() && a.is_number_integer() &&
      !__builtin_sub_overflow(as_int(a), as_int(b), &whole_delta)) {
    delta = whole_delta;
  } else {  // reals, or integers too far apart for a whole difference (a damaged save)
    delta = as_float(a) - as_float(b);
  }
  Value record = Value::object();
  reserve_members(record, 3);
  add_member(record, "before", before_value);
  add_member(record, "after", after_value);
  add_member(record, "delta", std::move(delta));
  return record;
}

Value ResultChanges::resource_deltas(const Value& before, const Value& after) {
  Value resources = Value::object();
  // The keys are distinct: each appended, not looked for.
  for (const std::string& key : before_state_scalar_keys()) {
    const Value* was = find(before, key);
    const Value* now = find(after, key);
    if (surely_unchanged(was, now)) continue;
    Value record = numeric_delta(was, now, true);
    if (delta_changed(record)) add_member(resources, key, std::move(record));
  }
  return resources;
}

Value ResultChanges::inventory_deltas(const Value& before_map, const Value& after_map) {
  static const Value empty = Value::object();
  const Value& earlier = before_map.is_object() ? before_map : empty;
  const Value& later = after_map.is_object() ? after_map : empty;
  Value deltas = Value::object();
  auto& out = deltas.get_ref<Value::object_t&>();
  // A command mostly changes counts, not which items are held: with the same
  // keys in the same order each pairs with its own place, and nothing need be
  // indexed. A repeated key (a damaged save) counts at its first place only.
  // As vectors: the map's own operator[] looks a key up.
  const Value::object_t::Container& was_members = earlier.get_ref<const Value::object_t&>();
  const Value::object_t::Container& now_members = later.get_ref<const Value::object_t&>();
  bool aligned = was_members.size() == now_members.size();
  for (size_t i = 0; aligned && i < was_members.size(); ++i)
    aligned = was_members[i].first == now_members[i].first;
  if (aligned) {
    for (size_t i = 0; i < was_members.size(); ++i) {
      const Value* was = &was_members[i].second;
      const Value* now = &now_members[i].second;
      if (surely_unchanged(was, now)) continue;
      const std::string& key = was_members[i].first;
      const auto first = was_members.begin() + static_cast<std::ptrdiff_t>(i);
      if (std::any_of(was_members.begin(), first, [&key](const auto& m) { return m.first == key; })) continue;
      Value record = numeric_delta(was, now);
      if (delta_changed(record)) out.emplace_back(key, std::move(record));
    }
    return deltas;
  }
  // The later map indexed once: each key of either side is then found in
  // constant time, so a wide map (a damaged save's 40k items) stays linear.
  std::unordered_map<std::string_view, const Value*> now_of;
  now_of.reserve(later.size());
  for (const auto& [key, value] : later.items()) now_of.emplace(key, &value);
  auto record_change = [&out](const std::string& key, const Value* was, const Value* now) {
    if (surely_unchanged(was, now)) return;
    Value record = numeric_delta(was, now);
    if (delta_changed(record)) out.emplace_back(key, std::move(record));
  };
  std::unordered_set<std::string_view> earlier_keys;
  earlier_keys.reserve(earlier.size());
  for (const auto& [key, value] : earlier.items()) {
    if (!earlier_keys.insert(key).second) continue;  // a repeated key counts once
    const auto it = now_of.find(key);
    record_change(key, &value, it != now_of.end() ? it->second : nullptr);
  }
  for (const auto& [key, value] : later.items()) {
    if (earlier_keys.count(key) == 0 && earlier_keys.insert(key).second) record_change(key, nullptr, &value);
  }
  return deltas;
}

Value ResultChanges::plots_by_id(const Value& plots) {
  Value indexed = Value::object();
  if (!plots.is_array()) return indexed;
  for (const Value& plot : plots) {
    if (!plot.is_object()) continue;
    indexed[std::to_string(get_int(plot, "id"))] = plot;
  }
  return indexed;
}

Value ResultChanges::farm_deltas(const Value& before_farm, const Value& after_farm) {
  Value farm = Value::object();
  const Value* before_selected = find(before_farm, "selected_plot_id");
  const Value* after_selected = find(after_farm, "selected_plot_id");
  const int64_t before_id = before_selected != nullptr ? as_int(*before_selected) : 0;
  const int64_t after_id = after_selected != nullptr ? as_int(*after_selected) : 0;
  if (before_id != after_id) farm["selected_plot_id"] = pair_record(before_selected, after_selected);

  static const Value none;
  const auto earlier = plot_index(value_ref(before_farm, "plots"));
  const auto later = plot_index(value_ref(after_farm, "plots"));
  Value plots = Value::object();
  // The ids and PLOT_KEYS are distinct: each appended, not looked for.
  for (const auto& [id, plot] : later) {
    const auto old =
        std::find_if(earlier.begin(), earlier.end(), [&](const auto& e) { return e.first == id; });
    const PlotReads was_reads = plot_reads(old != earlier.end() ? *old->second : none);
    const PlotReads now_reads = plot_reads(*plot);
    Value diff = Value::object();
    for (size_t k = 0; k < std::size(PLOT_KEYS); ++k) {
      const Value* was = was_reads[k];
      const Value* now = now_reads[k];
      if (!canonical_equal(was != nullptr ? *was : none, now != nullptr ? *now : none))
        add_member(diff, PLOT_KEYS[k], pair_record(was, now));
    }
    if (!diff.empty()) add_member(plots, std::to_string(id), std::move(diff));
  }
  if (!plots.empty()) farm["plots"] = std::move(plots);
  return farm;
}

Value ResultChanges::storage_deltas(const Value& before_storage, const Value& after_storage) {
  Value storage = Value::object();
  for (const char* key : STORAGE_KEYS) {
    const Value* was = find(before_storage, key);
    const Value* now = find(after_storage, key);
    static const Value none;
    if (!canonical_equal(was != nullptr ? *was : none, now != nullptr ? *now : none)) {
      storage[key] = pair_record(was, now);
    }
  }
  const int64_t before_size = array_size(before_storage, "processing_queue");
  const int64_t after_size = array_size(after_storage, "processing_queue");
  if (before_size != after_size) {
    storage["processing_queue_size"] = Value{{"before", before_size}, {"after", after_size}};
  }
  return storage;
}

Value ResultChanges::clock_delta(const Value& before_clock, const Value& after_clock) {
  // Worked out as numbers: the two records are built only when time moved.
  const int64_t day_before = std::max<int64_t>(1, get_int(before_clock, "absolute_day", 1));
  const int64_t day_after = std::max<int64_t>(1, get_int(after_clock, "absolute_day", 1));
  const int64_t shichen_before = std::clamp<int64_t>(get_int(before_clock, "shichen", 0), 0, 11);
  const int64_t shichen_after = std::clamp<int64_t>(get_int(after_clock, "shichen", 0), 0, 11);
  const int64_t elapsed = ((day_after - 1) * 12 + shichen_after) - ((day_before - 1) * 12 + shichen_before);
  if (elapsed <= 0) return Value::object();
  Value changes = Value::object();
  reserve_members(changes, 4);
  add_member(changes, "elapsed_shichen", elapsed);
  add_member(changes, "days_advanced", day_after - day_before);
  add_member(changes, "before", kit::Record(2)("absolute_day", day_before)("shichen", shichen_before).v);
  add_member(changes, "after", kit::Record(2)("absolute_day", day_after)("shichen", shichen_after).v);
  return changes;
}

Value ResultChanges::squad_deltas(const Value& before_squad, const Value& after_squad) {
  const Value* was = find(before_squad, "morale");
  const Value* now = find(after_squad, "morale");
  if (surely_unchanged(was, now)) return Value::object();
  Value morale = numeric_delta(was, now);
  if (!delta_changed(morale)) return Value::object();
  return Value{{"morale", std::move(morale)}};
}

Value ResultChanges::tech_deltas(const Value& before_tech, const Value& after_tech) {
  Value tech = Value::object();
  const Value* points_before = find(before_tech, "knowledge_points");
  const Value* points_after = find(after_tech, "knowledge_points");
  if (!surely_unchanged(points_before, points_after)) {
    Value points = numeric_delta(points_before, points_after);
    if (delta_changed(points)) tech["knowledge_points"] = std::move(points);
  }

  Value progress = numeric_delta(find(before_tech, "progress"), find(after_tech, "progress"));
  const std::string before_id = text_of(get_value(before_tech, "current_research_id"));
  const std::string after_id = text_of(get_value(after_tech, "current_research_id"));
  if (delta_changed(progress) || before_id != after_id) {
    progress["node_id"] = after_id.empty() ? before_id : after_id;
    tech["research_progress"] = std::move(progress);
  }

  const Value& earlier = array_ref(before_tech, "completed_nodes");
  Value completed = Value::array();
  for (const Value& node : array_ref(after_tech, "completed_nodes")) {
    const std::string id = text_of(node);
    bool known = false;
    for (const Value& old_node : earlier) known = known || text_of(old_node) == id;
    if (!known) completed.push_back(id);
  }
  if (!completed.empty()) tech["completed_nodes"] = std::move(completed);
  return tech;
}

Value ResultChanges::venture_deltas(const Value& before_ventures, const Value& after_ventures) {
  const Value& earlier = dict_ref(before_ventures, "ventures");
  const Value& later = dict_ref(after_ventures, "ventures");
  Value stages = Value::object();
  Value profits = Value::object();
  for (const auto& [id, venture] : later.items()) {
    const Value& old_venture = dict_ref(earlier, id);
    const std::string before_stage = text_of(get_value(old_venture, "stage"));
    const std::string after_stage = text_of(get_value(venture, "stage"));
    if (before_stage != after_stage && !after_stage.empty()) {
      stages[id] = Value{{"before", before_stage}, {"after", after_stage}};
    }
    const Value* was = find(old_venture, "monthly_profit_wen");
    const Value* now = find(venture, "monthly_profit_wen");
    if (surely_unchanged(was, now)) continue;
    Value profit = numeric_delta(was, now);
    if (delta_changed(profit)) profits[id] = std::move(profit);
  }
  Value result = Value::object();
  if (!stages.empty()) result["stages"] = std::move(stages);
  if (!profits.empty()) result["monthly_profit_wen"] = std::move(profits);
  return result;
}

Value ResultChanges::threat_deltas(const Value& before_threat, const Value& after_threat) {
  Value threat = Value::object();
  for (const char* key : THREAT_KEYS) {
    const Value* was = find(before_threat, key);
    const Value* now = find(after_threat, key);
    if (surely_unchanged(was, now)) continue;
    Value record = numeric_delta(was, now);
    if (delta_changed(record)) add_member(threat, key, std::move(record));
  }
  return threat;
}

Value ResultChanges::new_unlocks(const Value& before_unlocks, const Value& after_unlocks) {
  Value opened = Value::array();
  if (!after_unlocks.is_object()) return opened;
  // What was open before, indexed once (the first entry of a key is the one read).
  std::unordered_map<std::string_view, bool> was_open;
  if (before_unlocks.is_object()) {
    was_open.reserve(before_unlocks.size());
    for (const auto& [id, value] : before_unlocks.items())
      was_open.emplace(id, value.is_boolean() && value.get<bool>());
  }
  for (const auto& [id, value] : after_unlocks.items()) {
    const bool now = value.is_boolean() && value.get<bool>();
    const auto it = was_open.find(id);
    if (now && (it == was_open.end() || !it->second)) opened.push_back(id);
  }
  return opened;
}

void ResultChanges::append_unique_string(Value& list, const std::string& text) {
  if (!list.is_array()) list = Value::array();
  for (const Value& entry : list) {
    if (entry.is_string() && entry.get<std::string>() == text) return;
  }
  list.push_back(text);
}

// --- Follow-ups ---------------------------------------------------------------------------

namespace {

// What a quest follow-up tells the command's result: its quest_progress and its gate notice.
void report_quest_followup(const Value& followup, Value* result) {
  if (result == nullptr || !result->is_object()) return;
  const Value* progress = find(followup, "quest_progress");
  if (progress != nullptr && progress->is_array()) {
    Value& list = ensure_array(*result, "quest_progress");
    for (const Value& entry : *progress) list.push_back(entry);
  }
  const std::string notice = get_string(followup, "quest_gate_notice");
  if (!notice.empty()) {
    (*result)["quest_gate_notice"] = notice;
    const std::string body = get_string(*result, "body");
    if (!body.empty()) (*result)["body"] = body + "\n" + notice;
  }
}

}  // namespace

void ResultChanges::apply_quest_followup(const Value& followup, Value* result, const ApplyEffectsFn& apply) {
  if (!followup.is_object() || followup.empty()) return;
  // A follow-up refused by the time protocol applies nothing but still reports.
  if (apply) apply(followup);
  report_quest_followup(followup, result);
}

void ResultChanges::take_quest_followup(Value&& followup, Value* result, const TakeEffectsFn& take) {
  if (!followup.is_object() || followup.empty()) return;
  // Reported first: what is handed over is the taker's, and nothing applied reads the result.
  report_quest_followup(followup, result);
  if (take) take(std::move(followup));
}

void ResultChanges::apply_mainline_followup(const Value& followup, Value* result,
                                            const ApplyEffectsFn& apply) {
  if (!followup.is_object() || followup.empty()) return;
  const Value effects = get_dict(followup, "effects");
  if (!effects.empty() && apply) apply(effects);
  const Value mainline_result = get_dict(followup, "result");
  if (mainline_result.empty() || result == nullptr || !result->is_object()) return;
  for (const char* key : MAINLINE_RESULT_KEYS) {
    const Value* value = find(mainline_result, key);
    if (value != nullptr) (*result)[key] = *value;
  }
}

void ResultChanges::take_mainline_followup(Value&& followup, Value* result, const TakeEffectsFn& take) {
  if (!followup.is_object() || followup.empty()) return;
  if (Value* effects = find(followup, "effects");
      effects != nullptr && effects->is_object() && !effects->empty()) {
    if (take) take(std::move(*effects));
  }
  Value* mainline_result = find(followup, "result");
  if (mainline_result == nullptr || !mainline_result->is_object() || result == nullptr ||
      !result->is_object())
    return;
  for (const char* key : MAINLINE_RESULT_KEYS) {
    Value* value = find(*mainline_result, key);
    if (value != nullptr) (*result)[key] = std::move(*value);
  }
}

void ResultChanges::reconcile_state(const Value& state, const FollowupFn& quest_reconcile,
                                    const FollowupFn& mainline_reconcile, const ApplyEffectsFn& apply) {
  if (quest_reconcile) apply_quest_followup(quest_reconcile(state), nullptr, apply);
  // The quest follow-up may have changed the state the mainline now reads.
  if (mainline_reconcile) apply_mainline_followup(mainline_reconcile(state), nullptr, apply);
}

// --- Interruption stack ----------------------------------------------------------------------

void ResultChanges::sync_mainline_interruption_stack(Value& state, const StackSyncFn& sync) {
  if (!sync || !state.is_object()) return;
  Value stack = sync(state);
  if (stack.is_object()) state["mainline_interruption_stack"] = std::move(stack);
}

void ResultChanges::complete_mainline_interruption(Value& state, const std::string& event_id,
                                                   const StackCompleteFn& complete) {
  if (event_id.empty() || !complete || !state.is_object()) return;
  Value stack = complete(state, event_id);
  if (stack.is_object()) state["mainline_interruption_stack"] = std::move(stack);
}

}  // namespace tv

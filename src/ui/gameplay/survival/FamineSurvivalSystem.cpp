/*
 * Decides which household actions are open, how likely each is to succeed, and what taking one
 * does. The constructor filters and indexes the action rows once; later calls read those rows, the
 * balance and the state they are given. The list, the previews and the command's own check share
 * one judgement, check_action, so they agree on availability. An accepted command goes on to
 * build_execute, which leaves the state alone and returns effects with a narration. There the
 * order matters: base costs first, then the outcome merged over them, then a forced rest.
 */
#include "ui/gameplay/survival/FamineSurvivalSystem.h"

#include <algorithm>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/RollBuffer.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// The check is the availability of the day; a roll against the success rate
// decides the outcome of an available action (unless it always succeeds).
const CommandTable<FamineSurvivalSystem>& FamineSurvivalSystem::command_table() {
  // Built on the first call and shared afterwards. The three member functions belong together: the
  // check guards the build, and the preview reports the same check without a roll.
  static const CommandTable<FamineSurvivalSystem> table{
      {"survival.execute_action", &FamineSurvivalSystem::check_execute, &FamineSurvivalSystem::build_execute,
       &FamineSurvivalSystem::preview_execute},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* TITLE_UNKNOWN = "未知行动";
constexpr const char* BODY_UNKNOWN = "这个行动暂时无法执行。";
constexpr const char* TITLE_UNAVAILABLE = "暂不能行动";
constexpr const char* REASON_DEADLOCK_USED = "今日这道救急法已经用过，先把余下的急事处理完。";
constexpr const char* REASON_DEADLOCK_CLOSED = "还没到断水断粮的绝境，先用常规办法救家。";
constexpr const char* REASON_DAILY_LIMIT = "今日已经仔细翻过，等明日再看看。";
constexpr const char* REASON_STORY_NODE = "主线剧情还没走到这一步，先推进当前的剧情再说。";
constexpr const char* REASON_CONDITIONS = "这桩事眼下已经不合时宜，先处理当前账页上的急事。";
constexpr const char* REASON_ENERGY_HIGH = "体力尚能支撑，今日急事还没处理完。";
constexpr const char* REASON_ENERGY_LOW = "体力太低，已经撑不起这个行动。";
constexpr const char* REASON_FALLBACK = "当前条件还没凑齐，先补足消耗、看过剧情再回来。";
// Starts with a line break because it is appended to the body of the action's own narration, as is
// EXHAUSTED_BODY.
constexpr const char* MAGNIFIER_BODY = "\n放大镜照出叶脉和断茎细纹，能入口的野菜旁还多认出一把退热草。";
constexpr const char* MAGNIFIER_EMPHASIS = "退热草";
constexpr const char* EXHAUSTED_BODY = "\n你已筋疲力尽，不得不倒头睡去。再睁眼时，天光已换成新一日的拂晓。";
// The placeholder takes the date text of the day the rest ends on. Unlike the two texts above,
// this one replaces the narration body.
constexpr const char* MONTH_REST_BODY =
    "你合上这一旬的账页，天光流转，已是%s。仓里的粮、庄里的人，都跟着这十日往前走了。";
constexpr const char* MONTH_REST_EMPHASIS = "推进一旬";
constexpr const char* HINT_DEADLOCK = "你眼前发黑，只能靠现代求生直觉先抢回一口水和一口热汤。";
constexpr const char* HINT_CHILD = "丫丫饿得发抖，今晚必须有一口热糊。";
constexpr const char* HINT_TIRED = "你脚下发飘，再硬撑就会倒下。";
constexpr const char* HINT_DEFAULT = "天还没黑，你还能替这个家再抢一步。";

// --- Ids and defaults -------------------------------------------------------------
constexpr const char* REST = "rest_conserve";
constexpr const char* IDENTIFY_GREENS = "identify_wild_greens";
constexpr const char* DISTILL = "distill_dirty_water";
constexpr const char* BEG_WATER = "beg_water";
// These three stand in when the state lacks the number. They lie above the fallback alarm limits
// used below (10 for satiety, 12 for the child, 15 for energy), so a bare state does not raise an
// alarm through them.
constexpr int64_t DEFAULT_ENERGY = 34;
constexpr int64_t DEFAULT_SATIETY = 30;
constexpr int64_t DEFAULT_CHILD_SATIETY = 18;
// Lowest rate that repeated use can push an action down to.
constexpr double DECAY_FLOOR = 0.1;

// --- Small helpers ----------------------------------------------------------------

// One id or a list of ids of a member that may be missing.
std::vector<std::string> ids_at(const Value* v) {
  // A missing member gives an empty list, so a loop over a condition that was not set does nothing
  // and the condition passes.
  return v == nullptr ? std::vector<std::string>{} : id_list(*v);
}

bool flag_set(const Value& state, const std::string& flag) {
  return get_bool(dict_ref(state, "story_flags"), flag);
}

int64_t energy_of(const Value& state) { return get_int(state, "energy", DEFAULT_ENERGY); }

// The household key wins over the older satiety key. The caller picks the default: the max_satiety
// condition uses 0, while the emergency test and the snapshot use DEFAULT_SATIETY.
int64_t satiety_of(const Value& state, int64_t def) {
  if (const Value* v = find(state, "household_satiety")) return as_int(*v, def);
  if (const Value* v = find(state, "satiety")) return as_int(*v, def);
  return def;
}

// Both keys are read as satiety, where a low number is bad; child_hunger is not an inverted scale,
// whatever its name suggests.
int64_t child_satiety_of(const Value& state) {
  if (const Value* v = find(state, "child_satiety")) return as_int(*v, DEFAULT_CHILD_SATIETY);
  if (const Value* v = find(state, "child_hunger")) return as_int(*v, DEFAULT_CHILD_SATIETY);
  return DEFAULT_CHILD_SATIETY;
}

// Counts repeats, not distinct ids: with today's list a, b, a the answer for a is 2. The count
// feeds the daily limit, the once-a-day rule of emergency actions and the decay of the success
// rate.
int64_t uses_today(const Value& state, const std::string& action_id) {
  int64_t uses = 0;
  for (const Value& entry : array_ref(state, "today_actions")) {
    if (entry.is_string() && entry.get<std::string>() == action_id) ++uses;
  }
  return uses;
}

// The glass works either as an item held or as a buff; one of the two is enough, and having both
// adds nothing more.
bool magnifier_active(const Value& state) {
  return get_int(dict_ref(state, "inventory"), "magnifying_glass") > 0 ||
         get_int(dict_ref(state, "xinhuo_buffs"), "magnifying_glass") > 0;
}

// The knowledge may be recorded as a finished tech node or as an unlock, so both places are looked
// at before answering no.
bool clean_water_knowledge(const Value& state) {
  for (const Value& node : array_ref(dict_ref(state, "tech_tree"), "completed_nodes")) {
    if (node.is_string() && node.get<std::string>() == "clean_water_knowledge") return true;
  }
  return get_bool(dict_ref(state, "unlocks"), "tech_clean_water_knowledge");
}

// Position of a node in the order list, -1 when absent.
int64_t order_index(const Value& order, const std::string& node_id) {
  for (size_t i = 0; i < order.size(); ++i) {
    // Entries that are not text are passed over but still take up a position, so the indexes
    // compared later are those of the raw list.
    if (order[i].is_string() && order[i].get<std::string>() == node_id) return static_cast<int64_t>(i);
  }
  return -1;
}

// The node-order test: passes when the order is empty; a node missing from it fails.
bool node_order_ok(const Value& availability, const std::string& current, const char* bound_key,
                   bool at_or_before) {
  const Value order = get_array(availability, "story_node_order");
  if (order.empty()) return true;
  const int64_t here = order_index(order, current);
  const int64_t bound = order_index(order, get_string(availability, bound_key));
  // Without this test the -1 of an unknown node would compare as earlier than the whole list and
  // pass an at-or-before limit. Both limits are inclusive: with order a, b, c and current node b,
  // a maximum of b passes and so does a minimum of b, while a minimum of c fails.
  if (here < 0 || bound < 0) return false;
  return at_or_before ? here <= bound : here >= bound;
}

// {conditions_ok, min_node_failed} of the availability map.
std::pair<bool, bool> conditions_of(const Value& state, const Value& availability) {
  // No availability map means no conditions. From here on each condition present can only turn ok
  // to false, so all of them must hold together.
  if (!availability.is_object() || availability.empty()) return {true, false};
  bool ok = true;
  for (const std::string& flag : ids_at(find(availability, "story_flag_present")))
    ok = ok && flag_set(state, flag);
  for (const std::string& flag : ids_at(find(availability, "story_flag_absent")))
    ok = ok && !flag_set(state, flag);
  const std::string current = get_string(state, "current_node_id");
  // The presence of the key is what counts: a list that yields no ids allows no node at all,
  // whereas a missing key allows every node.
  if (const Value* allowed = find(availability, "allowed_story_node_ids")) {
    const std::vector<std::string> ids = id_list(*allowed);
    ok = ok && std::find(ids.begin(), ids.end(), current) != ids.end();
  }
  if (has(availability, "max_story_node_id")) {
    ok = ok && node_order_ok(availability, current, "max_story_node_id", true);
  }
  bool min_failed = false;
  if (has(availability, "min_story_node_id")) {
    // Kept apart from ok so that check_action can tell the player the story has not come far
    // enough, instead of giving the general reason.
    min_failed = !node_order_ok(availability, current, "min_story_node_id", false);
    ok = ok && !min_failed;
  }
  const Value& inventory = dict_ref(state, "inventory");
  if (const Value* wanted = find(availability, "inventory_has"); wanted != nullptr && wanted->is_object()) {
    // Each wanted item needs at least the given count; one that falls short fails the whole
    // condition.
    for (const auto& [item, count] : wanted->items()) ok = ok && get_int(inventory, item) >= as_int(count);
  }
  for (const std::string& item : ids_at(find(availability, "inventory_absent"))) {
    // An item counts as absent at zero or below, so an entry left behind with a count of 0 does
    // not block the action.
    ok = ok && get_int(inventory, item) <= 0;
  }
  if (const Value* max_satiety = find(availability, "max_satiety");
      max_satiety != nullptr && is_number(*max_satiety)) {
    // The limit is inclusive, and a state with no satiety number is treated as 0, that is, as
    // hungry enough for a limit of 0 or more.
    ok = ok && satiety_of(state, 0) <= as_int(*max_satiety);
  }
  return {ok, min_failed};
}

// Brings the member into one shape, a list, so that build_execute can append to it. A single
// non-empty text becomes a list of one; other shapes become an empty list.
Value emphasis_list(const Value& narration) {
  const Value* v = find(narration, "emphasis");
  if (v == nullptr) return Value::array();
  if (v->is_array()) return *v;
  if (v->is_string() && !v->get<std::string>().empty()) return Value::array({*v});
  return Value::array();
}

// One fresh, unreproducible roll for an empty buffer.
double fresh_roll() {
  std::random_device device;
  // Two draws fill the upper and lower halves of the seed. The cast has to come before the shift,
  // since shifting a 32-bit value by 32 places is undefined.
  SeededRng rng((static_cast<uint64_t>(device()) << 32) ^ device());
  return rng.randf();
}

// Outcome effects merged into the base effects by the key rules of the table.
void merge_effects(Value& base, const Value& outcome) {
  // Maps added key by key: a base of energy -3 merged with energy 1 and food 2 gives energy -2 and
  // food 2.
  static const std::vector<std::string> summed_maps = {"resource_change", "add_item", "inventory_change",
                                                       "npc_change"};
  // Maps joined key by key where the outcome's value wins; keys found only in the base stay as
  // they are.
  static const std::vector<std::string> replaced_maps = {"resource_set", "inventory_set", "market_change",
                                                         "manor_change", "farm_change"};
  // Single numbers, each rounded to a whole one before they are added.
  static const std::vector<std::string> summed_wholes = {"child_hunger_change", "child_satiety_change",
                                                         "energy_gain", "knowledge_points_gain"};
  auto in = [](const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };
  if (!outcome.is_object()) return;
  // A key missing from the base is copied over. One that is in no list, such as time_change, is
  // replaced whole, and so is a listed one whose two sides do not have the expected type. Whoever
  // merges a time_change must therefore supply all of its members.
  for (const auto& [key, value] : outcome.items()) {
    Value* present = find(base, key);
    if (present == nullptr) {
      base[key] = value;
    } else if (in(summed_maps, key) && present->is_object() && value.is_object()) {
      for (const auto& [k, v] : value.items()) {
        (*present)[k] = has(*present, k) ? add_numbers((*present)[k], v) : v;
      }
    } else if (in(replaced_maps, key) && present->is_object() && value.is_object()) {
      for (const auto& [k, v] : value.items()) (*present)[k] = v;
    } else if (in(summed_wholes, key) && is_number(*present) && is_number(value)) {
      *present = round_to_int(as_float(*present)) + round_to_int(as_float(value));
    } else if (key == "set_flag") {
      // Flags are joined rather than replaced, the base's first. Either side may be one id or a
      // list, and duplicates are kept.
      Value flags = Value::array();
      for (const std::string& flag : id_list(*present)) flags.push_back(flag);
      for (const std::string& flag : id_list(value)) flags.push_back(flag);
      *present = std::move(flags);
    } else {
      *present = value;
    }
  }
}

// A refused action still names itself: the result card shows its scene.
Verdict naming(Refusal r, const std::string& action_id) {
  return with_leading(std::move(r), Value{{"action_id", action_id}});
}

}  // namespace

// --- Construction and the load check -------------------------------------------

std::string FamineSurvivalSystem::validate_action(const Value& action) {
  if (!action.is_object()) return "row is not a record";
  const std::string id = get_string(action, "id");
  if (id.empty()) return "row has no id";
  // The three numbers may be left out, but one that is present must be whole and not negative: the
  // cost is negated later, so a negative one would give energy instead of taking it.
  for (const char* key : {"hours_cost", "energy_cost", "daily_limit"}) {
    const Value* v = find(action, key);
    if (v != nullptr && (!is_whole(*v) || as_float(*v) < 0.0)) {
      return std::string(key) + " must be a whole number of at least 0";
    }
  }
  // A time change of 0 shichen is refused by the clock, which would end the
  // action as unsettled; only the rest (which sleeps to the next day) or rows
  // whose two outcomes bring their own time change may cost no shichen.
  const bool own_time = find(dict_ref(action, "on_success"), "time_change") != nullptr &&
                        find(dict_ref(action, "on_fail"), "time_change") != nullptr;
  if (id != REST && get_int(action, "hours_cost") < 1 && !own_time) {
    return "hours_cost must be at least 1 (only rest_conserve may take no time)";
  }
  return {};
}

// Rows marked director_only are passed over silently, while unfit rows are logged and dropped, so
// one bad row does not keep the others from loading. A balance that is not a record becomes an
// empty one, which leaves the fallback numbers in the code in force.
FamineSurvivalSystem::FamineSurvivalSystem(const Value& action_data, const Value& balance_data)
    : _balance(balance_data.is_object() ? balance_data : Value::object()) {
  for (const Value& row : array_ref(action_data, "actions")) {
    if (get_bool(row, "director_only")) continue;
    const std::string problem = validate_action(row);
    if (!problem.empty()) {
      log::error("FamineSurvivalSystem: refused action '" + get_string(row, "id") + "': " + problem);
      continue;
    }
    const std::string id = get_string(row, "id");
    // The index stores positions rather than pointers, so it stays right while the vector grows
    // and moves its rows.
    if (auto it = _index.find(id); it != _index.end()) {
      _actions[it->second] = row;
    } else {
      // The size before the append is the position the new row will get; recording it after
      // push_back would be one too high.
      _index[id] = _actions.size();
      _actions.push_back(row);
    }
  }
}

// The pointer leads into _actions, which is filled in the constructor and not changed by the
// methods afterwards. Callers must test for nullptr, the answer for unknown, refused and
// director_only ids.
const Value* FamineSurvivalSystem::action(const std::string& action_id) const {
  auto it = _index.find(action_id);
  return it == _index.end() ? nullptr : &_actions[it->second];
}

// --- Shared checks --------------------------------------------------------------

bool FamineSurvivalSystem::emergency_open(const Value& state, const std::string& action_id) const {
  // Either need at or below the threshold opens the emergency for every action, not only for the
  // one asked about. With the fallback threshold of 10, a satiety of 10 opens it and 11 does not.
  const int64_t threshold = get_int(dict_ref(_balance, "survival"), "deadlock_threshold", 10);
  if (satiety_of(state, DEFAULT_SATIETY) <= threshold ||
      WaterEconomyResolver::total_water(state) <= threshold) {
    return true;
  }
  // In critical days, having distilled or gathered today keeps the emergency open, so that the
  // water or food won by the first of these does not shut out the next step of the day.
  if (get_int(state, "critical_days") > 0 &&
      (uses_today(state, DISTILL) > 0 || uses_today(state, IDENTIFY_GREENS) > 0)) {
    return true;
  }
  // Opens distilling alone, regardless of stock, between the first meal and the first secured
  // water, as long as the dead land has not been found.
  return action_id == DISTILL && flag_set(state, "first_meal_done") &&
         !flag_set(state, "first_water_secured") && !flag_set(state, "dead_land_found");
}

// Runs the tests from the most specific to the most general, and the first that fails supplies the
// reason. Energy is tested against the row's limits only, not against its cost: an action dearer
// than the energy left is allowed here, and build_execute deals with the exhaustion.
FamineSurvivalSystem::Check FamineSurvivalSystem::check_action(const Value& state,
                                                               const Value& action) const {
  Check check;
  const std::string id = get_string(action, "id");
  const bool deadlock_only = get_bool(action, "deadlock_only");
  const Value& availability = dict_ref(action, "availability");
  const auto [conditions_ok, min_failed] = conditions_of(state, availability);
  // Depends on the conditions alone, so a row can be hidden even when the reason below comes from
  // an earlier test such as the daily limit.
  check.hidden = !conditions_ok && get_bool(availability, "hide_when_unavailable");
  const std::string custom = get_string(availability, "unavailable_reason");
  const int64_t energy = energy_of(state);

  // Emergency actions work once a day even without a daily_limit. This test comes before the next
  // one because the use itself may have ended the emergency, and "already used" is then the
  // fitting reason.
  if (deadlock_only && uses_today(state, id) > 0) {
    check.reason = REASON_DEADLOCK_USED;
  } else if (deadlock_only && !emergency_open(state, id)) {
    check.reason = REASON_DEADLOCK_CLOSED;
  } else if (has(action, "daily_limit") && uses_today(state, id) >= get_int(action, "daily_limit")) {
    // The presence test separates no limit from a limit of 0, which would refuse the very first
    // use. With a limit of 2, the third attempt of the day is refused.
    check.reason = REASON_DAILY_LIMIT;
  } else if (!conditions_ok) {
    // A reason written in the row beats both general texts.
    check.reason = !custom.empty() ? custom : (min_failed ? REASON_STORY_NODE : REASON_CONDITIONS);
  } else if (has(availability, "max_energy") && energy > get_int(availability, "max_energy")) {
    check.reason = REASON_ENERGY_HIGH;
  } else if (has(availability, "min_energy") && energy < get_int(availability, "min_energy")) {
    check.reason = REASON_ENERGY_LOW;
  } else {
    check.available = true;
    // An available action carries a text too. Tell the two cases apart by the flag or the state,
    // not by whether the reason is empty.
    check.reason = REASON_FALLBACK;
  }
  return check;
}

double FamineSurvivalSystem::success_rate(const Value& state, const Value& action) const {
  if (get_bool(action, "always_succeed")) return 1.0;
  double rate = get_float(action, "base_success", 0.0);
  if (const Value* decay = find(action, "success_decay"); decay != nullptr && is_number(*decay)) {
    // Each use today takes off one step: base 0.7 with a decay of 0.2 gives 0.3 after two uses,
    // and after four the computed -0.1 is lifted to the floor of 0.1.
    rate = std::max(DECAY_FLOOR, rate - static_cast<double>(uses_today(state, get_string(action, "id"))) *
                                            as_float(*decay));
  }
  const std::string npc = get_string(action, "boost_npc");
  if (!npc.empty() && get_int(dict_ref(state, "npc_affections"), npc) >= get_int(action, "boost_threshold")) {
    // The boost replaces the decayed rate instead of adding to it, so repeats no longer matter
    // once the affection reaches the threshold. Without a boost_rate the rate stays as computed.
    rate = get_float(action, "boost_rate", rate);
  }
  // Keeps table values outside the range from reaching the players' display or the roll
  // comparison.
  return std::clamp(rate, 0.0, 1.0);
}

Value FamineSurvivalSystem::list_entry(const Value& state, const Value& action, const Check& check) const {
  // Copied into a record with room for the three keys: adding to a plain copy
  // grows it, which copies every member of the action again.
  Value entry = Value::object();
  reserve_members(entry, action.size() + 3);
  if (action.is_object()) {
    for (const auto& [key, value] : action.items()) add_member(entry, key, value);
  }
  // These three are assigned by key, not appended, because the row may already hold a member of
  // that name; its own state word is read on the next line and then overwritten.
  entry["success_rate"] = success_rate(state, action);
  entry["state"] = check.available ? get_string(action, "state", "available") : std::string("locked");
  entry["disabled_reason"] = check.reason;
  return entry;
}

// --- Protocol ---------------------------------------------------------------------

// The action list's reading of one action: its availability, rate, state and
// reason, without the refusal's words the command's preview adds.
Value FamineSurvivalSystem::preview_action(const Value& state, const std::string& action_id) const {
  const Value command{{"type", "survival.execute_action"}, {"action_id", action_id}};
  // A verdict that holds a value is a refusal; an empty one means the action may go ahead.
  const Verdict verdict = check_execute(state, command);
  Value out = Value::object();
  add_member(out, "available", !verdict.has_value());
  Value shown = preview_execute(state, command, verdict);
  for (auto& [key, value] : shown.items()) add_member(out, key, std::move(value));
  return out;
}

// An unknown id is refused with no emphasis; an unavailable action with its reason.
Verdict FamineSurvivalSystem::check_execute(const Value& state, const Value& command) const {
  const std::string id = get_string(command, "action_id");
  const Value* row = action(id);
  if (row == nullptr) return naming(quiet_refusal(TITLE_UNKNOWN, BODY_UNKNOWN), id);
  const Check check = check_action(state, *row);
  if (!check.available) return naming(refusal(TITLE_UNAVAILABLE, check.reason), id);
  return {};
}

// Beside the verdict (whose words the table adds when refused): the rate, the
// state and the reason the action list shows.
Value FamineSurvivalSystem::preview_execute(const Value& state, const Value& command,
                                            const Verdict& /*verdict*/) const {
  const Value* row = action(get_string(command, "action_id"));
  // An unknown id has no row to read a state or reason from, so the rate of 0 is all that is
  // reported.
  if (row == nullptr) return Value{{"success_rate", 0.0}};
  // Judged again instead of read from the verdict, because the reason text is wanted for an
  // available action as well, and an accepting verdict is empty.
  const Check check = check_action(state, *row);
  return Value{{"success_rate", success_rate(state, *row)},
               {"state", check.available ? get_string(*row, "state", "available") : std::string("locked")},
               {"disabled_reason", check.reason}};
}

// Settles an accepted command. The row is used without a null test, so check_execute must have
// passed for the same state and command. Changes are described in the returned effects, and the
// state itself is only read.
Value FamineSurvivalSystem::build_execute(const Value& state, const Value& command, Value& rolls) const {
  const std::string id = get_string(command, "action_id");
  const Value* row = action(id);

  // Roll.
  const double rate = success_rate(state, *row);
  const bool always = get_bool(*row, "always_succeed");
  double roll = 0.0;
  // An action that cannot fail takes nothing from the buffer, so the rolls waiting there stay for
  // later actions; its narration reports a roll of 0.
  if (!always) {
    const bool empty = !rolls.is_array() || rolls.empty();
    roll = RollBuffer::take(rolls, empty ? fresh_roll() : 0.0);
  }
  // Strictly below: at a rate of 0.3 a roll of 0.29 succeeds and 0.3 fails, and at a rate of 0 no
  // roll from 0 upwards can win.
  const bool success = always || roll < rate;

  // Costs, clock and the day's memory.
  const Value& init = dict_ref(_balance, "initial_state");
  const int64_t energy = energy_of(state);
  int64_t cost = get_int(*row, "energy_cost");
  // The glass saves one energy on gathering, though never all of it: a cost of 3 becomes 2, and a
  // cost of 1 stays 1.
  if (id == IDENTIFY_GREENS && magnifier_active(state)) cost = std::max<int64_t>(1, cost - 1);
  Value effects = Value::object();
  Value resource_change = Value{{"energy", -cost}};
  for (const auto& [key, amount] : dict_ref(*row, "resource_cost").items()) {
    // Costs are positive in the table and negative in the effects. Adding to what is there keeps
    // the energy entry made above if the row lists energy among its resources too.
    resource_change[key] = add_numbers(get_value(resource_change, key, 0), -as_int(amount));
  }
  effects["resource_change"] = std::move(resource_change);

  const bool month_rest = id == REST && TimeProgressionSystem::monthly_active_from_state(state);
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  int64_t rest_days = 0;
  // Despite its name, hours_cost is counted in shichen, the unit the clock is given here.
  Value time_change = Value{{"shichen", get_int(*row, "hours_cost")}};
  // A copy, since the outcome is edited below and the row must stay as loaded.
  Value outcome = get_dict(*row, success ? "on_success" : "on_fail");
  if (month_rest) {
    // In monthly play a rest runs for whole days up to the next beat rather than to the next
    // morning, and energy is set outright to 100 in place of any resource_set the outcome had.
    rest_days = TimeProgressionSystem::days_to_next_beat(today);
    time_change = Value{{"mode", "daily_days"}, {"days", rest_days}};
    outcome["resource_set"] = Value{{"energy", 100}};
  } else if (id == REST) {
    time_change["force_next_day"] = true;
  }
  effects["time_change"] = std::move(time_change);
  effects["daily_action"] = id;

  // Extras of knowledge and the magnifying glass, whatever the outcome.
  Value* extra = find(outcome, "inventory_change");
  if (extra == nullptr || !extra->is_object()) {
    outcome["inventory_change"] = Value::object();
    // The pointer is taken again after the insertion, so that it refers to the new map inside the
    // outcome.
    extra = &outcome["inventory_change"];
  }
  // Adds one on top of what the outcome gives: clean_water 2 becomes 3, and an item not listed
  // becomes 1.
  auto gain_item = [&](const char* item) { (*extra)[item] = add_numbers(get_value(*extra, item, 0), 1); };
  if (clean_water_knowledge(state) && id == DISTILL) gain_item("clean_water");
  if (clean_water_knowledge(state) && id == BEG_WATER) gain_item("dirty_water");
  if (magnifier_active(state) && id == IDENTIFY_GREENS) gain_item("wild_herbs");
  // Drops the map if nothing was put in it, so the effects carry no empty change. The pointer
  // extra is dead from here on.
  if (extra->empty()) outcome.erase("inventory_change");
  merge_effects(effects, outcome);

  // Energy projection.
  int64_t gain = get_int(outcome, "energy_gain");
  if (id == REST) {
    // The projection only decides whether the character collapses; it is not written to the
    // effects. A floor counts as the gain needed to reach it: with energy 5 and a floor of 20 the
    // gain is 15, with energy 25 it is 0.
    gain = get_int(init, "rest_conserve_energy_gain", 60);
  } else if (has(outcome, "energy_floor") && !has(outcome, "energy_gain")) {
    gain = std::max<int64_t>(0, get_int(outcome, "energy_floor") - energy);
  }
  const int64_t projected = energy - cost + gain;

  // Narration.
  Value narration = get_dict(*row, success ? "success_narration" : "fail_narration");
  Value emphasis = emphasis_list(narration);
  std::string body = get_string(narration, "body");
  if (id == IDENTIFY_GREENS && magnifier_active(state)) {
    body += MAGNIFIER_BODY;
    emphasis.push_back(MAGNIFIER_EMPHASIS);
  }

  // Forced rest. Only an elapsed step can be stretched to the next morning: a
  // multi-day rest already ends asleep, and forcing it would make the clock
  // refuse the whole action.
  const Value& step = effects["time_change"];
  const bool elapsed_step = step.is_object() && get_string(step, "mode", "elapsed") == "elapsed";
  // Collapse needs an action that cost energy and leaves none: energy 4, cost 6 and no gain
  // project to -2. Free actions and rows that allow an exhausted chain are exempt.
  if (cost > 0 && projected <= 0 && !get_bool(*row, "allow_exhausted_chain") && elapsed_step) {
    body += EXHAUSTED_BODY;
    // Starts from the present time change because the merge replaces that member whole; the
    // shichen already spent would otherwise be lost.
    Value forced_time = step;
    forced_time["force_next_day"] = true;
    Value forced = Value::object();
    forced["time_change"] = std::move(forced_time);
    // Summed with the outcome's own change: a meal worth 8 and the fallback of -5 leave 3.
    forced["child_satiety_change"] = get_int(init, "forced_rest_child_satiety_change", -5);
    // The energy after sleep is held in a separate member, apart from the cost in resource_change,
    // so the two are not mixed into one number.
    forced["post_time_effects"] =
        Value{{"resource_set", Value{{"energy", get_int(init, "forced_rest_energy", 30)}}}};
    merge_effects(effects, forced);
  }
  if (month_rest) {
    const std::string when = TimeProgressionSystem::month_beat_text(today + rest_days);
    // Overwrites the body, including the row's own text, whereas the emphasis is added to the
    // row's list. The date is that of the day the rest ends on.
    body = fmt(MONTH_REST_BODY, when);
    emphasis.push_back(MONTH_REST_EMPHASIS);
  }
  narration["body"] = body;
  narration["emphasis"] = std::move(emphasis);
  if (!has(narration, "title")) narration["title"] = get_string(*row, "title");
  narration["action_id"] = id;
  narration["success"] = success;
  narration["roll"] = roll;
  narration["success_rate"] = rate;
  // Copied into the effects first and moved into the result on the next line; the reverse order
  // would store an emptied narration.
  effects["narration"] = narration;
  return accepted(std::move(effects), std::move(narration));
}

// --- Read model ---------------------------------------------------------------------

Value FamineSurvivalSystem::get_available_actions(const Value& state) const {
  Value list = Value::array();
  for (const Value& row : _actions) {
    // Emergency actions are left out altogether while no emergency is open. Other refused rows
    // stay in the list as locked with their reason, unless they ask to be hidden.
    if (get_bool(row, "deadlock_only") && !emergency_open(state, get_string(row, "id"))) continue;
    const Check check = check_action(state, row);
    if (check.hidden) continue;
    list.push_back(list_entry(state, row, check));
  }
  return list;
}

const SectionReads& FamineSurvivalSystem::overview_reads() const {
  static const SectionReads reads =
      section_reads({"inventory", "energy", "today_actions", "story_flags", "unlocks", "tech_tree",
                     "xinhuo_buffs", "economy", "npc_affections", "current_node_id", "water"},
                    {&clock_reads(), &household_reads()});
  return reads;
}

Value FamineSurvivalSystem::build_snapshot(const Value& state) const {
  const int64_t energy = energy_of(state);
  const int64_t threshold = get_int(dict_ref(_balance, "survival"), "deadlock_threshold", 10);
  const int64_t satiety = satiety_of(state, DEFAULT_SATIETY);
  const int64_t water = WaterEconomyResolver::total_water(state);
  const int64_t child = child_satiety_of(state);
  const int64_t child_alert =
      get_int(dict_ref(_balance, "initial_state"), "child_satiety_alert_threshold", 12);
  const char* hint = HINT_DEFAULT;
  // Uses the same numbers and limit as the first test of emergency_open, so this hint appears
  // exactly when a shortage opens the emergency actions. The order is a ranking: with water at 8
  // and the child at 5, under the fallback limits, the shortage is what the player reads.
  if (satiety <= threshold || water <= threshold) {
    hint = HINT_DEADLOCK;
  } else if (child <= child_alert) {
    hint = HINT_CHILD;
  } else if (energy <= 15) {
    hint = HINT_TIRED;
  }
  // Each key appended: a braced list would copy the whole action list once more.
  Value out = Value::object();
  reserve_members(out, 6);
  add_member(out, "energy", energy);
  add_member(out, "satiety", satiety);
  add_member(out, "water", water);
  add_member(out, "child_satiety", child);
  add_member(out, "actions", get_available_actions(state));
  add_member(out, "danger_hint", hint);
  return out;
}

}  // namespace tv

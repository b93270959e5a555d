/*
 * Keeps the household's health numbers in range, applies changes to them, and works out what one
 * day of hunger, thirst and illness does. Older keys for the same numbers are kept as mirrors, and
 * sync_legacy_mirrors is the one place that brings them into line, called at the end of both
 * ensure_state_defaults and apply_change. Those methods change the state they are given.
 * settle_day instead works on a small copy and returns effects with absolute values, and
 * build_snapshot only reads.
 */
#include "ui/gameplay/survival/HouseholdHealthSystem.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"

namespace tv {

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* STATUS_DANGER = "濒危";
constexpr const char* STATUS_WEAK = "虚弱";
constexpr const char* STATUS_UNWELL = "欠安";
constexpr const char* STATUS_STEADY = "安稳";
constexpr const char* RISK_ILL = "已患病%d级";
constexpr const char* RISK_GUT = "肠胃风险%d/100";
constexpr const char* CAUSE_HUNGER = "断粮第%d/3天";
constexpr const char* CAUSE_THIRST = "缺水第%d/3天";
constexpr const char* CAUSE_INTAKE = "当日摄入";
constexpr const char* CAUSE_ILLNESS = "病症%d级";
constexpr const char* CAUSE_OUTBREAK = "肠胃风险发作";
constexpr const char* CAUSE_NONE = "水粮充足，家人正在恢复";
constexpr const char* CAUSE_JOIN = "、";
constexpr const char* NARRATION_TITLE = "家人健康结算";
constexpr const char* NARRATION_BODY = "%s；家人健康 %d→%d。";
constexpr const char* NARRATION_EMPHASIS = "家人健康";

// Damage by the number of days in a row without one need: 20 on the first day, 30 on the second,
// 100 from the third. Index 0 is the day with nothing missing.
constexpr std::array<int64_t, 4> SINGLE_NEED_DAMAGE = {0, 20, 30, 100};
// The same scale for days when food and water are both missing; it is not the sum of two single
// entries.
constexpr std::array<int64_t, 4> DUAL_NEED_DAMAGE = {0, 30, 35, 100};
// Indexed by illness stage, with stage 0 for healthy.
constexpr std::array<int64_t, 3> ILLNESS_DAMAGE = {0, 12, 20};

std::string num(int64_t v) { return std::to_string(v); }

// A whole number from an integer or a real (rounded half away); `def` otherwise.
// The top-level keys the defaults pass and the day settlement read (not
// yesterday's record: the day writes a new one, and a copy of it was only freed).
constexpr const char* SETTLEMENT_KEYS[] = {"household_health",
                                           "household_satiety",
                                           "satiety",
                                           "child_satiety",
                                           "child_hunger",
                                           "household_starvation_days",
                                           "child_starvation_days",
                                           "dehydration_days",
                                           "critical_days",
                                           "gut_risk",
                                           "illness_stage",
                                           "unsafe_intake_today"};

// A missing or non-numeric member gives def. Reals are rounded here first, so that 2.6 counts as 3
// and is not cut down to 2.
int64_t whole_of(const Value* v, int64_t def) {
  if (v == nullptr || !is_number(*v)) return def;
  if (v->is_number_float()) return round_to_int(v->get<double>());
  return as_int(*v, def);
}

int64_t clamp_key(const Value& state, const char* key, int64_t def, int64_t lo, int64_t hi) {
  return std::clamp(whole_of(find(state, key), def), lo, hi);
}

// The first of `keys` present in the state, as a whole number; `def` when none is.
int64_t first_present(const Value& state, std::initializer_list<const char*> keys, int64_t def) {
  for (const char* key : keys) {
    // A key that is present but holds no number is passed over as if missing, so a damaged newer
    // key still falls back to an older one.
    if (const Value* v = find(state, key); v != nullptr && is_number(*v)) return whole_of(v, def);
  }
  return def;
}

// Keeps only text entries and always returns a list. settle_day relies on this when it reads each
// entry as a string, which would throw on another type.
Value text_list(const Value* v) {
  Value out = Value::array();
  if (v == nullptr || !v->is_array()) return out;
  for (const Value& entry : *v) {
    if (entry.is_string()) out.push_back(entry);
  }
  return out;
}

// Indexes outside the table use its nearest end: in a table of four, 7 reads the last entry and -1
// the first. A counter that runs too far can thus never read past the array.
int64_t at_counter(const auto& table, int64_t index) {
  const int64_t last = static_cast<int64_t>(table.size()) - 1;
  return table[static_cast<size_t>(std::clamp<int64_t>(index, 0, last))];
}

}  // namespace

int64_t HouseholdHealthSystem::single_need_damage(int64_t counter) {
  return at_counter(SINGLE_NEED_DAMAGE, counter);
}

int64_t HouseholdHealthSystem::dual_need_damage(int64_t counter) {
  return at_counter(DUAL_NEED_DAMAGE, counter);
}

int64_t HouseholdHealthSystem::illness_damage(int64_t stage) { return at_counter(ILLNESS_DAMAGE, stage); }

// --- Normalising and the mirror rule ------------------------------------------

void HouseholdHealthSystem::ensure_state_defaults(Value& state) const {
  // Anything that is not a record is replaced by an empty one and then filled with defaults, so
  // callers can rely on every key written below.
  if (!state.is_object()) state = Value::object();
  state["household_health"] = clamp_key(state, "household_health", MAX_HEALTH, 0, MAX_HEALTH);
  // The order of the keys is their rank: the household number first, then the older ones, so a
  // state that only knows child_satiety is taken over with its value. The 30 applies when none of
  // the four holds a number.
  state["household_satiety"] = std::clamp<int64_t>(
      first_present(state, {"household_satiety", "satiety", "child_satiety", "child_hunger"}, 30), 0, 100);
  state["household_starvation_days"] = std::clamp<int64_t>(
      first_present(state, {"household_starvation_days", "child_starvation_days"}, 0), 0, DAY_COUNTER_CAP);
  state["dehydration_days"] =
      std::clamp<int64_t>(first_present(state, {"dehydration_days", "critical_days"}, 0), 0, DAY_COUNTER_CAP);
  state["gut_risk"] = clamp_key(state, "gut_risk", 0, 0, MAX_RISK);
  state["illness_stage"] = clamp_key(state, "illness_stage", 0, 0, MAX_ILLNESS_STAGE);
  state["unsafe_intake_today"] = text_list(find(state, "unsafe_intake_today"));
  const Value* last = find(state, "last_health_settlement");
  if (last == nullptr || !last->is_object()) state["last_health_settlement"] = Value::object();
  // Comes last because it reads the satiety and day counters just written and copies them to the
  // older keys.
  sync_legacy_mirrors(state);
}

void HouseholdHealthSystem::sync_legacy_mirrors(Value& state) const {
  if (!state.is_object()) return;
  const int64_t satiety =
      std::clamp<int64_t>(first_present(state, {"household_satiety", "satiety"}, 0), 0, 100);
  int64_t starvation = std::max<int64_t>(0, whole_of(find(state, "household_starvation_days"), 0));
  int64_t dehydration = std::max<int64_t>(0, whole_of(find(state, "dehydration_days"), 0));
  // A day counter only stands while the need is unmet: satiety above 0 ends the hunger count, and
  // water in stock ends the thirst count. Both resets must come before the writes, since
  // critical_days is derived from them.
  if (satiety > 0) starvation = 0;
  if (WaterEconomyResolver::total_water(state) > 0) dehydration = 0;
  // Run after nearly every change of household numbers, mostly to what they
  // hold: each mirror is written where it stands (a missing one is added).
  auto put = [&state](const char* key, int64_t value) {
    if (Value* held = find(state, key)) {
      // A signed whole number, as written: a real or an unsigned one is rewritten.
      if (held->type() != Value::value_t::number_integer || held->get<int64_t>() != value) *held = value;
    } else {
      state[key] = value;
    }
  };
  put("household_starvation_days", starvation);
  put("dehydration_days", dehydration);
  // All four keys receive the same satiety, child_hunger included, so it too is a number where
  // higher is better.
  for (const char* key : {"household_satiety", "satiety", "child_satiety", "child_hunger"}) put(key, satiety);
  put("child_starvation_days", starvation);
  // The worse of the two counts: 1 day of hunger and 2 of thirst give 2.
  put("critical_days", std::max(starvation, dehydration));
}

// --- Change maps ----------------------------------------------------------------

void HouseholdHealthSystem::apply_change(Value& state, const Value& change) const {
  // Runs even when the change turns out not to be a record. The sums below need the current values
  // in range, and the append needs the list to exist.
  ensure_state_defaults(state);
  if (!change.is_object()) return;
  // Health and gut risk are changes relative to the current value, clamped after adding; a member
  // that is not a number is ignored.
  if (const Value* v = find(change, "health"); v != nullptr && is_number(*v)) {
    state["household_health"] =
        std::clamp<int64_t>(get_int(state, "household_health") + whole_of(v, 0), 0, MAX_HEALTH);
  }
  if (const Value* v = find(change, "gut_risk"); v != nullptr && is_number(*v)) {
    state["gut_risk"] = std::clamp<int64_t>(get_int(state, "gut_risk") + whole_of(v, 0), 0, MAX_RISK);
  }
  // An absolute stage wins over a relative one: if both are given, illness_stage is not looked at.
  if (const Value* v = find(change, "illness_stage_set"); v != nullptr && is_number(*v)) {
    state["illness_stage"] = std::clamp<int64_t>(whole_of(v, 0), 0, MAX_ILLNESS_STAGE);
  } else if (const Value* d = find(change, "illness_stage"); d != nullptr && is_number(*d)) {
    state["illness_stage"] =
        std::clamp<int64_t>(get_int(state, "illness_stage") + whole_of(d, 0), 0, MAX_ILLNESS_STAGE);
  }
  // Adds the item to today's list for the settlement to name. The same item eaten twice is listed
  // twice.
  const std::string item = get_string(change, "unsafe_item");
  if (!item.empty()) {
    Value list = state["unsafe_intake_today"];
    list.push_back(item);
    state["unsafe_intake_today"] = std::move(list);
  }
  sync_legacy_mirrors(state);
}

// --- Daily settlement -------------------------------------------------------------

Value HouseholdHealthSystem::settle_day(const Value& live_state) const {
  // A working copy of what the defaults pass and the day read: the household
  // numbers and the water held (the morning's shortage is read in place).
  Value state = Value::object();
  for (const char* key : SETTLEMENT_KEYS) {
    if (const Value* v = find(live_state, key)) add_member(state, key, *v);
  }
  // The two kinds of water are all that is copied from the inventory; the other items play no part
  // in the settlement.
  if (const Value* inventory = find(live_state, "inventory");
      inventory != nullptr && inventory->is_object()) {
    Value water = Value::object();
    for (const char* item : {"dirty_water", "clean_water"})
      if (const Value* v = find(*inventory, item)) add_member(water, item, *v);
    add_member(state, "inventory", std::move(water));
  }
  // Fills and clamps the copy alone. The figures read below are therefore in range although
  // live_state has not been touched.
  ensure_state_defaults(state);
  const int64_t before = get_int(state, "household_health");
  const int64_t satiety = get_int(state, "household_satiety");
  const int64_t water = WaterEconomyResolver::total_water(state);

  bool water_missing = water == 0;
  if (const Value* economy = find(live_state, "economy"); economy != nullptr && economy->is_object()) {
    if (const Value* shortage = find(*economy, "last_water_shortage"); shortage != nullptr) {
      // A recorded shortage overrules the stock in both directions: a shortage above 0 means
      // thirst even if some water is left, and a shortage of 0 means none even if the stock is
      // empty.
      water_missing = as_float(*shortage) > 0.0;
    }
  }
  const bool food_missing = satiety == 0;

  // Missing the need adds a day to the count, up to the cap, and meeting it starts over at 0:
  // after 1 day without food, another one gives 2.
  const int64_t hunger =
      food_missing ? std::min(DAY_COUNTER_CAP, get_int(state, "household_starvation_days") + 1) : 0;
  const int64_t thirst =
      water_missing ? std::min(DAY_COUNTER_CAP, get_int(state, "dehydration_days") + 1) : 0;

  const int64_t old_stage = get_int(state, "illness_stage");
  int64_t stage = old_stage;
  int64_t gut_risk = get_int(state, "gut_risk");
  const bool outbreak = gut_risk >= MAX_RISK;
  // A full gut risk turns into illness one stage worse, up to the cap, and the risk drops to its
  // after-outbreak value so that the same build-up does not strike again the next day.
  if (outbreak) {
    stage = std::min(MAX_ILLNESS_STAGE, stage + 1);
    gut_risk = GUT_RISK_AFTER_OUTBREAK;
  }

  int64_t need_damage = 0;
  // Tested first: a counter at the cap costs the whole of MAX_HEALTH, whatever the tables say and
  // however much health is left.
  if (hunger == DAY_COUNTER_CAP || thirst == DAY_COUNTER_CAP) {
    need_damage = MAX_HEALTH;
  } else if (food_missing && water_missing) {
    // When both needs are missing the longer of the two counts is used: below the cap, 2 days of
    // hunger and 1 of thirst read entry 2, which is 35.
    need_damage = dual_need_damage(std::max(hunger, thirst));
  } else if (food_missing) {
    need_damage = single_need_damage(hunger);
  } else if (water_missing) {
    need_damage = single_need_damage(thirst);
  }
  // Uses the stage after a possible outbreak, so a new illness already hurts on the day it breaks
  // out.
  const int64_t sickness = illness_damage(stage);
  const Value& unsafe = state["unsafe_intake_today"];
  // Recovery asks for everything at once: food, water, no illness and nothing unsafe taken in. One
  // failing is enough to withhold both the healing and the relief of gut risk.
  const bool safe_day = !food_missing && !water_missing && stage == 0 && unsafe.empty();
  // Health 70 on a second day without food at illness stage 1 gives 70 - 30 - 12 = 28, as long as
  // the hunger count is below the cap. The clamp keeps heavy damage from going below 0 and
  // recovery from passing the maximum.
  const int64_t after =
      std::clamp<int64_t>(before - need_damage - sickness + (safe_day ? RECOVERY : 0), 0, MAX_HEALTH);
  if (safe_day) gut_risk = std::max<int64_t>(0, gut_risk - GUT_RISK_RELIEF);

  // The causes are collected first and joined afterwards, so the separator stands only between
  // entries and the order stays fixed.
  std::vector<std::string> parts;
  if (hunger > 0) parts.push_back(fmt(CAUSE_HUNGER, hunger));
  if (thirst > 0) parts.push_back(fmt(CAUSE_THIRST, thirst));
  if (!unsafe.empty()) {
    std::string items;
    for (const Value& entry : unsafe) {
      if (!items.empty()) items += CAUSE_JOIN;
      items += entry.get<std::string>();
    }
    parts.push_back(std::string(CAUSE_INTAKE) + items);
  }
  if (std::max(old_stage, stage) > 0) parts.push_back(fmt(CAUSE_ILLNESS, stage));
  if (outbreak) parts.push_back(CAUSE_OUTBREAK);
  std::string cause;
  for (const std::string& part : parts) {
    if (!cause.empty()) cause += CAUSE_JOIN;
    cause += part;
  }
  // No cause found means a day with both needs met, no illness and no unsafe intake, the same
  // terms as safe_day, so the text can speak of recovery.
  if (cause.empty()) cause = CAUSE_NONE;

  // Records built with room for their keys: a record that grows copies every member it holds.
  // Each key is written once, so it is appended without a search.
  Value record = Value::object();
  // Matches the number of members appended below; adjust it when one is added or removed.
  reserve_members(record, 13);
  add_member(record, "health_before", before);
  add_member(record, "health_after", after);
  add_member(record, "health_delta", after - before);
  add_member(record, "household_satiety", satiety);
  add_member(record, "water", water);
  add_member(record, "household_starvation_days", hunger);
  add_member(record, "dehydration_days", thirst);
  add_member(record, "gut_risk", gut_risk);
  add_member(record, "illness_stage", stage);
  add_member(record, "illness_triggered", outbreak);
  add_member(record, "unsafe_items", unsafe);
  add_member(record, "cause", cause);
  add_member(record, "fatal", after == 0);

  Value effects = Value::object();
  reserve_members(effects, 3);
  // These are final values to be set, not changes to be added; applying them as differences would
  // count the day twice. Satiety and water are missing on purpose of the settlement: it reads them
  // but does not consume them.
  effects["resource_set"] =
      std::move(kit::Record(5)("household_health", after)("household_starvation_days", hunger)(
                    "dehydration_days", thirst)("gut_risk", gut_risk)("illness_stage", stage)
                    .v);
  // Stores the day's record and empties the unsafe list, so today's intake does not spoil
  // tomorrow's recovery. The record is moved here and must not be read afterwards.
  effects["household_health_state"] = std::move(
      kit::Record(2)("last_health_settlement", std::move(record))("unsafe_intake_today", Value::array()).v);
  // The emphasised words are texts found in the narration itself, which is why the new health is
  // passed as a string.
  effects["narration"] =
      std::move(kit::Record(3)("title", NARRATION_TITLE)("body", fmt(NARRATION_BODY, cause, before, after))(
                    "emphasis", Value::array({NARRATION_EMPHASIS, num(after)}))
                    .v);
  return effects;
}

// --- Read model -------------------------------------------------------------------

const SectionReads& HouseholdHealthSystem::overview_reads() const {
  static const SectionReads reads =
      section_reads({"inventory", "economy", "water"}, {&clock_reads(), &household_reads()});
  return reads;
}

Value HouseholdHealthSystem::build_snapshot(const Value& state) const {
  // The state is const here and may not have been through ensure_state_defaults, so the numbers
  // are clamped on reading.
  const int64_t health = clamp_key(state, "household_health", MAX_HEALTH, 0, MAX_HEALTH);
  const int64_t gut_risk = clamp_key(state, "gut_risk", 0, 0, MAX_RISK);
  const int64_t stage = clamp_key(state, "illness_stage", 0, 0, MAX_ILLNESS_STAGE);
  // The limits are not all of one kind: 20 is still danger and 50 still weak, while 80 already
  // counts as steady.
  const char* status = health <= 20   ? STATUS_DANGER
                       : health <= 50 ? STATUS_WEAK
                       : health < 80  ? STATUS_UNWELL
                                      : STATUS_STEADY;
  // Weak and unwell share one key, so four status texts map to three keys.
  const char* status_key = health <= 20 ? "danger" : health < 80 ? "warning" : "positive";
  Value overview = Value::object();
  overview["health"] = health;
  overview["health_max"] = MAX_HEALTH;
  overview["status"] = status;
  overview["status_key"] = status_key;
  overview["household_satiety"] = first_present(state, {"household_satiety", "satiety"}, 0);
  overview["water"] = WaterEconomyResolver::total_water(state);
  overview["starvation_days"] = get_int(state, "household_starvation_days");
  overview["dehydration_days"] = get_int(state, "dehydration_days");
  overview["gut_risk"] = gut_risk;
  overview["illness_stage"] = stage;
  // An illness takes the place of the gut risk in the text: stage 1 shows the illness even at a
  // high risk, and the risk number appears only at stage 0.
  overview["risk_text"] = stage > 0 ? fmt(RISK_ILL, stage) : fmt(RISK_GUT, gut_risk);
  overview["last_settlement"] = get_dict(state, "last_health_settlement");
  return overview;
}

}  // namespace tv

/*
 * Applies effect values to the game state held in an EffectApplyContext, each applier handling one
 * kind of change and writing the sections it touches. Inventory changes are made on a normalised
 * copy, stored, and followed by a refresh of the figures derived from the stock, so the order is
 * store first, refresh second. Tables built from the item catalogue are cached on the context and
 * shared between appliers. Storage load, weather and the legacy mirrors are reached through
 * optional hooks, and an applier whose hook is unset does less or nothing.
 */
#include "ui/gameplay/core/CommonEffectAppliers.h"

// Sections: context; clock; item ids and inventory; derived refreshes; water
// pool; household numbers and clamps; money, relations and ledgers; weather,
// buffs, long-form and merges; helpers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/KeyFinder.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"

namespace tv {

namespace {

constexpr const char* FAMILY_TRUST_REFUSED =
    "忽略已删除的 family_trust，关系变化必须通过 npc_change.vuz 提交。";
constexpr const char* FAMILY_TRUST_MOVED = "resource_set.family_trust 已迁移为 npc_affections.vuz。";
// Only the clock writes time: an effect key that would write a clock field skips it.
constexpr const char* TIME_FIELD_REFUSED = "忽略 %s.%s：时间字段只能由统一时钟写入。";

// One shared empty object handed out by reference, so a context without a balance table can be
// read like one that has it. Being static, it outlives every context that returns it.
const Value& empty_object() {
  static const Value empty = Value::object();
  return empty;
}

// These keys all stand for `household_satiety`; the resource appliers redirect them so that one
// value holds the satiety.
bool is_satiety_alias(std::string_view key) {
  return key == "satiety" || key == "child_hunger" || key == "child_satiety";
}

// Tested against top-level names of the state only: a key of the same name inside a section is not
// caught by it.
bool is_time_field(std::string_view key) {
  return key == "day" || key == "hours_passed" || key == "day_phase" || key == "calendar_clock";
}

// Text form of an id given as a string or a number; anything else is "".
std::string id_text(const Value& v) {
  if (v.is_string()) return v.get<std::string>();
  if (is_number(v)) return number_text(v);
  return {};
}

// Entries that are not strings never match, so a number in the list does not stop its text form
// from being added.
bool list_contains(const Value& list, const std::string& text) {
  for (const Value& entry : list) {
    if (entry.is_string() && entry.get<std::string>() == text) return true;
  }
  return false;
}

}  // namespace

// --- Context -------------------------------------------------------------------

const Value& EffectApplyContext::items() const {
  // A table set on the context wins. Otherwise one is built from the catalogue at the first call
  // and kept, so a catalogue changed after that is not noticed. With neither, the table is empty.
  if (item_table != nullptr) return *item_table;
  if (!_items_built) {
    _built_items =
        item_catalog != nullptr ? FoodEconomyResolver::build_item_table(*item_catalog) : Value::object();
    _items_built = true;
  }
  return _built_items;
}

// The cache is tied to the address of the item table: pointing the context at another table
// rebuilds it, while editing the same table in place does not.
const FoodValueTable& EffectApplyContext::food_values() const {
  const Value& table = items();
  if (_food_values == nullptr || _food_values_of != &table) {
    _food_values = std::make_unique<FoodValueTable>(table);
    _food_values_of = &table;
  }
  return *_food_values;
}

const Value& EffectApplyContext::balance_ref() const {
  return balance != nullptr ? *balance : empty_object();
}

const MovingAliases& EffectApplyContext::moving_aliases() const {
  const Value* aliases = item_catalog != nullptr ? find(*item_catalog, "legacy_aliases") : nullptr;
  // The flag is needed beside the pointer: without an alias table `aliases` is null, and a null
  // pointer alone cannot tell an empty map already made from one never made.
  if (!_moving_made || _moving_of != aliases) {
    _moving = aliases != nullptr ? MovingAliases(*aliases) : MovingAliases();
    _moving_of = aliases;
    _moving_made = true;
  }
  return _moving;
}

// The purposes a reserve change may name. `apply_harvest_reserve_change` ignores any other key,
// sums exactly these, and names the same six in its release order, so a purpose added here needs a
// place in that order too.
const std::vector<std::string>& CommonEffectAppliers::harvest_reserve_purposes() {
  static const std::vector<std::string> purposes = {"household", "seed",   "drying",
                                                    "trade",     "relief", "work_ration"};
  return purposes;
}

// --- Clock ---------------------------------------------------------------------

int64_t CommonEffectAppliers::current_day(const Value& state) {
  // Days count from 1: a missing clock, or a stored day below 1, reads as day 1.
  return std::max<int64_t>(1, get_int(dict_ref(state, "calendar_clock"), "absolute_day", 1));
}

int64_t CommonEffectAppliers::current_shichen(const Value& state) {
  // Shichen run from 0 to 11; a stored 12 reads as 11 and a negative one as 0.
  return std::clamp<int64_t>(get_int(dict_ref(state, "calendar_clock"), "shichen", 0), 0, 11);
}

// --- Item ids and inventory ------------------------------------------------------

std::string CommonEffectAppliers::item_id_for_key(const EffectApplyContext& ctx, const std::string& key) {
  // An alias to itself gives the key back as it is.
  const std::string* id = ctx.moving_aliases().moved(key);
  return id != nullptr ? *id : key;
}

// The test that lets callers skip the rebuild. It stops at the first entry that breaks the form,
// and a count stored as a float breaks it even when it has no fraction. An empty object passes.
bool CommonEffectAppliers::is_normal_inventory(const EffectApplyContext& ctx, const Value& inventory) {
  if (!inventory.is_object()) return false;
  const MovingAliases& aliases = ctx.moving_aliases();
  for (const auto& [key, amount] : inventory.items()) {
    if (!amount.is_number_integer() || amount.get<int64_t>() <= 0) return false;
    if (aliases.moved(key) != nullptr) return false;
  }
  return true;
}

// Returns a new inventory and leaves the input alone. Keys become item ids, entries at 0 or below
// disappear, and keys that lead to the same id are added up: if `a` moves to `b`, {a: 2, b: 3}
// becomes {b: 5}. Anything but an object gives an empty inventory.
Value CommonEffectAppliers::normalize_inventory(const EffectApplyContext& ctx, const Value& inventory) {
  Value result = Value::object();
  if (!inventory.is_object()) return result;
  // Already in normal form (every count a whole number above 0, every key an
  // item id): a plain copy, the common case on every inventory change.
  if (is_normal_inventory(ctx, inventory)) return inventory;
  // Each id's place in the result through a hash index: a wide inventory
  // (a damaged save's) stays linear instead of a search per key.
  auto& members = result.get_ref<Value::object_t&>();
  members.reserve(inventory.size());
  std::unordered_map<std::string, size_t> place;
  for (const auto& [key, amount] : inventory.items()) {
    const int64_t count = as_int(amount);
    if (count <= 0) continue;
    std::string id = item_id_for_key(ctx, key);
    // The index recorded is the place the id is about to get, which holds only because a fresh id
    // is appended right below. For an id already seen nothing is inserted, and `it` leads to its
    // earlier place.
    const auto [it, fresh] = place.emplace(id, members.size());
    if (fresh) {
      members.emplace_back(std::move(id), count);
      continue;
    }
    Value& held = (members.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
    int64_t sum = 0;
    // Both counts are above 0, so the sum can only overflow upwards; it then stays at INT64_MAX
    // instead of wrapping to a negative count.
    held = __builtin_add_overflow(held.get<int64_t>(), count, &sum) ? INT64_MAX : sum;
  }
  return result;
}

// Only the sign of the amounts matters, so keys are not resolved to ids. It keeps the overload
// notice to changes that bring something in; spending from an overloaded store adds no entry to
// the log.
bool CommonEffectAppliers::inventory_change_has_positive_delta(const Value& items) {
  if (!items.is_object()) return false;
  for (const auto& [key, amount] : items.items()) {
    if (as_int(amount) > 0) return true;
  }
  return false;
}

// Both the stored inventory and the change are brought to item ids, so an alias on either side
// meets the right entry. The refreshes read `ctx.state`, so they have to come after the new
// inventory is stored.
void CommonEffectAppliers::apply_inventory_change(EffectApplyContext& ctx, const Value& change) {
  Value inventory = normalize_inventory(ctx, get_value(ctx.state, "inventory"));
  if (change.is_object()) {
    for (const auto& [key, delta] : change.items()) {
      const std::string id = item_id_for_key(ctx, key);
      const int64_t after = get_int(inventory, id) + as_int(delta);
      // An entry that reaches 0 is removed, not kept at 0. Holding 3 and applying -5 also just
      // removes it: the 2 that were missing are not reported, so whether a cost can be paid has to
      // be settled before this call.
      if (after <= 0) {
        inventory.erase(id);
      } else {
        inventory[id] = after;
      }
    }
  }
  ctx.state["inventory"] = std::move(inventory);
  refresh_live_food_days(ctx);
  refresh_live_water(ctx);
  const Value overload = refresh_storage_overload_state(ctx);
  // The load is judged after the change, and one change adds at most one notice however many items
  // it brings.
  if (get_bool(overload, "overloaded") && inventory_change_has_positive_delta(change)) {
    // Kept bounded like every other player-facing log so long runs cannot grow it without end.
    Value& log = ensure_array(ctx.state, "narration_log");
    append_bounded(
        log,
        Value{
            {"title", OVERLOAD_TITLE}, {"body", OVERLOAD_BODY}, {"emphasis", Value::array({OVERLOAD_TITLE})}},
        NARRATION_LOG_LIMIT);
  }
}

// Replaces the whole inventory, so an item the new one lacks is gone, and a value that is not an
// object leaves the inventory empty.
void CommonEffectAppliers::apply_inventory_set(EffectApplyContext& ctx, const Value& items) {
  ctx.state["inventory"] = normalize_inventory(ctx, items);
  refresh_live_food_days(ctx);
  refresh_live_water(ctx);
  // The storage load is worked out once, after the whole effect set.
}

// Moves the inventory in only when it is already in normal form; anything else goes through the
// copying overload, so both leave the same state.
void CommonEffectAppliers::apply_inventory_set(EffectApplyContext& ctx, Value&& items) {
  if (!is_normal_inventory(ctx, items)) return apply_inventory_set(ctx, static_cast<const Value&>(items));
  ctx.state["inventory"] = std::move(items);
  refresh_live_food_days(ctx);
  refresh_live_water(ctx);
}

// Turns the minimums into deltas and hands them to `apply_inventory_change`, so a top-up gets the
// same refreshes and overload notice as any other gain. Holding 2 with 5 required gives a delta of
// 3; holding 5 or more gives none. When nothing is short, the state is not written at all.
void CommonEffectAppliers::apply_inventory_ensure_min(EffectApplyContext& ctx, const Value& minimums) {
  if (!minimums.is_object()) return;
  const Value inventory = normalize_inventory(ctx, get_value(ctx.state, "inventory"));
  Value deltas = Value::object();
  for (const auto& [key, required_value] : minimums.items()) {
    const std::string id = item_id_for_key(ctx, key);
    const int64_t required = as_int(required_value);
    const int64_t held = get_int(inventory, id);
    if (held < required) deltas[id] = required - held;
  }
  if (!deltas.empty()) apply_inventory_change(ctx, deltas);
}

// --- Derived refreshes -------------------------------------------------------------

void CommonEffectAppliers::refresh_live_food_days(EffectApplyContext& ctx) {
  // Food is the loose grain, the food value of the inventory and the stored remainder, divided by
  // the daily need and rounded to one decimal. A total of 25 at a need of 4 is 6.25; times 10 that
  // is 62.5, which rounds to 63, so 6.3 days.
  Value& economy = ensure_dict(ctx.state, "economy");
  const double total = std::max(0.0, get_float(ctx.state, "grain_sheng")) +
                       ctx.food_values().total(dict_ref(ctx.state, "inventory")) +
                       std::max(0.0, get_float(economy, "food_remainder"));
  double need = get_float(economy, "daily_food_need");
  // A missing or non-positive need falls back to the household's computed one. The floor of 0.1 in
  // the division below keeps a tiny stored need from blowing up the number of days.
  if (need <= 0.0) need = FoodEconomyResolver::household_daily_need();
  economy["food_days"] = round_half_away(total / std::max(0.1, need) * 10.0) / 10.0;
}

void CommonEffectAppliers::refresh_live_water(EffectApplyContext& ctx) {
  WaterEconomyResolver::reset_water_pool(ctx.state);
  Value* economy = find(ctx.state, "economy");
  // An absent or empty economy section is left as it is: the water figures are added to a section
  // in use and never bring one into being.
  if (economy == nullptr || !economy->is_object() || economy->empty()) return;
  const int64_t total = WaterEconomyResolver::total_water(ctx.state);
  (*economy)["camp_water"] = total;
  (*economy)["water_days"] = water_days_from_total(total, get_int(*economy, "daily_water_need"));
}

// Returns the new record whether or not the state had to be rewritten, so the caller can test it
// at once. Without the hook the answer is an empty object and a stored `storage_overload` stays
// untouched.
Value CommonEffectAppliers::refresh_storage_overload_state(EffectApplyContext& ctx) {
  if (!ctx.hooks.storage_overload_snapshot) return Value::object();
  Value record = ctx.hooks.storage_overload_snapshot(ctx.state);
  if (!record.is_object()) record = Value::object();
  // Refreshed after every effects set, mostly to what it held: rewritten only when it moved.
  Value* held = find(ctx.state, "storage_overload");
  if (held == nullptr) {
    ctx.state["storage_overload"] = record;
  } else if (!identical_values(*held, record)) {
    *held = record;
  }
  return record;
}

// Without a daily need there is nothing to divide by, and 999 stands for water that does not run
// out. Otherwise 50 units at 8 a day are 6.25 days, rounded to 6.3.
double CommonEffectAppliers::water_days_from_total(int64_t total, int64_t daily_need) {
  if (daily_need <= 0) return 999.0;
  return round_water_days(static_cast<double>(total) / static_cast<double>(daily_need));
}

double CommonEffectAppliers::round_water_days(double value) { return round_half_away(value * 10.0) / 10.0; }

// --- Water pool ----------------------------------------------------------------------

void CommonEffectAppliers::apply_water_pool_delta(EffectApplyContext& ctx, int64_t delta) {
  // A gain goes into clean water. A loss is taken from clean water first and then from dirty, and
  // what neither covers is dropped: clean 3 and dirty 4 with a delta of -5 leave clean 0 and dirty
  // 2.
  if (delta == 0) return;
  Value inventory = normalize_inventory(ctx, get_value(ctx.state, "inventory"));
  const char* clean_id = WaterEconomyResolver::CLEAN_WATER;
  const char* dirty_id = WaterEconomyResolver::DIRTY_WATER;
  const int64_t clean = std::max<int64_t>(0, get_int(inventory, clean_id));
  const int64_t dirty = std::max<int64_t>(0, get_int(inventory, dirty_id));
  if (delta > 0) {
    inventory[clean_id] = clean + delta;
  } else {
    int64_t owed = -delta;
    const int64_t from_clean = std::min(clean, owed);
    owed -= from_clean;
    const int64_t from_dirty = std::min(dirty, owed);
    // With no water to take, the stored inventory and the water figures stay exactly as they were.
    if (from_clean + from_dirty == 0) return;
    // An emptied water entry stays at 0 until the next normalisation.
    if (from_clean > 0) inventory[clean_id] = clean - from_clean;
    if (from_dirty > 0) inventory[dirty_id] = dirty - from_dirty;
  }
  ctx.state["inventory"] = std::move(inventory);
  refresh_live_water(ctx);
}

// Works by the difference to the current total, so lowering the pool follows the same order of
// clean before dirty. With 7 held, a target of 4 becomes a delta of -3. A negative target counts
// as 0.
void CommonEffectAppliers::set_water_pool_total(EffectApplyContext& ctx, int64_t target) {
  const int64_t wanted = std::max<int64_t>(0, target);
  const int64_t current = WaterEconomyResolver::total_water(ctx.state);
  if (wanted == current) return;
  apply_water_pool_delta(ctx, wanted - current);
}

// --- Household numbers and clamps ------------------------------------------------------

void CommonEffectAppliers::apply_resource_change(EffectApplyContext& ctx, const Value& change) {
  // Adds each value to the state key it names, with two detours: satiety aliases lead to
  // `household_satiety`, and `water` goes to the pool kept in the inventory. Each other key is
  // clamped as soon as it is written, while the mirrors and the food days follow once, after the
  // loop.
  if (!change.is_object()) return;
  for (const auto& [raw_key, value] : change.items()) {
    if (raw_key == "family_trust") {
      log::warning(FAMILY_TRUST_REFUSED);
      continue;
    }
    const std::string_view key = is_satiety_alias(raw_key) ? std::string_view("household_satiety") : raw_key;
    if (key == "water") {
      apply_water_pool_delta(ctx, as_int(value));
      continue;
    }
    // Written where it lies: a missing key counts as 0 and goes in last.
    Value* held = find(ctx.state, key);
    const bool fresh = held == nullptr;
    if (fresh) held = &ctx.state[std::string(key)];
    // Numbers are added when the key is missing or already holds a number. In every other pairing,
    // such as a text value, the new value replaces the old one.
    if (is_number(value) && (fresh || is_number(*held))) {
      *held = add_numbers(fresh ? Value(0) : *held, value);
    } else {
      *held = value;
    }
    // Clamping per key makes the order count when two aliases come in one change: with a maximum
    // of 100, a satiety of 95 given +10 and then -10 goes to 100 and ends at 90.
    clamp_held(ctx, key, *held);
  }
  // Runs after the loop so that the hook sees the finished numbers and not a half-applied change.
  sync_legacy_mirrors(ctx);
  refresh_live_food_days(ctx);
}

// Overwrites where `apply_resource_change` adds, using the same aliases, water pool and clamps.
// Neither the mirrors nor the food days are refreshed at the end, which matters to a caller that
// sets `grain_sheng`.
void CommonEffectAppliers::apply_resource_set(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  for (const auto& [key, value] : change.items()) {
    if (key == "family_trust") {
      log::warning(FAMILY_TRUST_MOVED);
      // The value is still used here, as the affection of `vuz`; `apply_resource_change` drops the
      // same key altogether.
      ensure_dict(ctx.state, "npc_affections")["vuz"] = as_int(value);
      continue;
    }
    if (is_time_field(key)) {
      log::warning(fmt(TIME_FIELD_REFUSED, "resource_set", key));
      continue;
    }
    if (key == "water") {
      set_water_pool_total(ctx, as_int(value));
      continue;
    }
    const std::string_view target = is_satiety_alias(key) ? std::string_view("household_satiety") : key;
    Value* held = find(ctx.state, target);
    if (held == nullptr) held = &ctx.state[std::string(target)];
    *held = value;
    // A set value meets the same limits as a changed one, so setting `household_health` to 150
    // stores 100.
    clamp_held(ctx, target, *held);
  }
}

// Reads `household_satiety`, then `satiety` if that is missing, then 0, but writes only
// `household_satiety`. After the first call that key exists and is the one read from then on.
void CommonEffectAppliers::apply_child_satiety_change(EffectApplyContext& ctx, int64_t delta) {
  const Value* current = find(ctx.state, "household_satiety");
  if (current == nullptr) current = find(ctx.state, "satiety");
  const int64_t before = current != nullptr ? as_int(*current) : 0;
  ctx.state["household_satiety"] = before + delta;
  clamp_survival_resource(ctx, "household_satiety");
}

// A missing energy counts as DEFAULT_ENERGY, not as 0. With a cap of 100, 98 and a gain of 5 end
// at 100; the clamp adds the lower limit, so a large negative gain ends at 0.
void CommonEffectAppliers::apply_energy_gain(EffectApplyContext& ctx, int64_t gain) {
  const int64_t energy = get_int(ctx.state, "energy", DEFAULT_ENERGY) + gain;
  ctx.state["energy"] = std::min(energy, energy_cap(ctx));
  clamp_survival_resource(ctx, "energy");
}

// Raises energy to the floor and leaves a higher value alone, but the cap still has the last word:
// a floor of 120 under a cap of 100 gives 100.
void CommonEffectAppliers::apply_energy_floor(EffectApplyContext& ctx, int64_t floor) {
  const int64_t energy = get_int(ctx.state, "energy", DEFAULT_ENERGY);
  ctx.state["energy"] = std::max(energy, floor);
  clamp_survival_resource(ctx, "energy");
}

// The cooking bonus counts only while its stored day is the current day, so it lapses by itself
// when the day turns. It is held to 0 to 3: a base of 100 and a stored bonus of 5 give 103 on that
// day and 100 on the next.
int64_t CommonEffectAppliers::energy_cap(const EffectApplyContext& ctx) {
  const int64_t base = get_int(dict_ref(ctx.balance_ref(), "survival"), "energy_max", 100);
  const Value& cooking = dict_ref(ctx.state, "cooking");
  int64_t bonus = 0;
  if (has(cooking, "active_energy_cap_bonus_day") &&
      get_int(cooking, "active_energy_cap_bonus_day") == current_day(ctx.state)) {
    bonus = std::clamp<int64_t>(get_int(cooking, "active_energy_cap_bonus"), 0, 3);
  }
  return base + bonus;
}

// A missing key stays missing: no entry is created only to be clamped.
void CommonEffectAppliers::clamp_survival_resource(EffectApplyContext& ctx, const std::string& key) {
  if (Value* value = find(ctx.state, key)) clamp_held(ctx, key, *value);
}

// Picks the range by the key's name alone, so `value` has to be the one stored under `key`. The
// keys named here end as whole numbers within their range. Any other key returns before the write,
// and its value keeps its fraction and its sign.
void CommonEffectAppliers::clamp_held(EffectApplyContext& ctx, std::string_view key, Value& value) {
  if (!is_number(value)) return;
  constexpr int64_t NO_LIMIT = INT64_MAX;
  int64_t low = 0;
  int64_t high = NO_LIMIT;
  if (key == "household_satiety") {
    high = get_int(dict_ref(ctx.balance_ref(), "survival"), "satiety_max", 100);
  } else if (key == "household_health" || key == "gut_risk") {
    high = 100;
  } else if (key == "household_starvation_days" || key == "dehydration_days" || key == "critical_days" ||
             key == "child_starvation_days") {
    high = NO_LIMIT;
  } else if (key == "illness_stage") {
    high = 2;
  } else if (key == "energy") {
    high = energy_cap(ctx);
  } else if (key == "labor") {
    // This limit comes from the state itself, so a change to `labor_max` counts from the next
    // clamp on, but does not by itself lower a `labor` already stored.
    high = get_int(ctx.state, "labor_max", 100);
  } else {
    return;
  }
  // The upper bound is raised to at least `low` because std::clamp has undefined behaviour when
  // the bounds are crossed, which a negative maximum in the balance or the state would cause.
  value = std::clamp<int64_t>(as_int(value), low, std::max(low, high));
}

void CommonEffectAppliers::sync_legacy_mirrors(EffectApplyContext& ctx) {
  if (ctx.hooks.sync_legacy_mirrors) ctx.hooks.sync_legacy_mirrors(ctx.state);
}

// --- Money, relations and ledgers ----------------------------------------------------------

void CommonEffectAppliers::apply_currency_change(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  Value& market = ensure_dict(ctx.state, "market");
  for (const auto& [key, value] : change.items()) {
    if (!is_number(value)) continue;
    const int64_t delta = as_int(value);
    if (key == "silver_wen") {
      const int64_t after = get_int(market, "silver_wen") + delta;
      // With 30 in the purse, a change of -50 gives -20 here: subtracting that adds 20 to
      // `unpaid_silver`, and the purse reads 0. A later gain goes into the purse and does not
      // lower the debt.
      if (after < 0) {
        // Spending past the purse books a debt instead of a negative purse.
        market["unpaid_silver"] = get_int(market, "unpaid_silver") - after;
        market["silver_wen"] = 0;
      } else {
        market["silver_wen"] = after;
      }
    } else {
      // Other currencies have no floor and book no debt, so they can go below 0.
      market[key] = get_int(market, key) + delta;
    }
  }
}

// The `reputation` section of the balance is asked first and its top level second. The `has` test
// is what lets a section without the key fall through, instead of answering with the default too
// early.
int64_t CommonEffectAppliers::prestige_offset(const EffectApplyContext& ctx) {
  const Value& balance = ctx.balance_ref();
  const Value* reputation = find(balance, "reputation");
  if (reputation != nullptr && reputation->is_object() && has(*reputation, "prestige_offset")) {
    return get_int(*reputation, "prestige_offset", DEFAULT_PRESTIGE_OFFSET);
  }
  return get_int(balance, "prestige_offset", DEFAULT_PRESTIGE_OFFSET);
}

void CommonEffectAppliers::apply_npc_change(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  for (const auto& [key, value] : change.items()) {
    if (!is_number(value)) continue;
    const int64_t delta = as_int(value);
    if (key == "village_attitude") {
      const int64_t attitude = get_int(ctx.state, "village_attitude") + delta;
      ctx.state["village_attitude"] = attitude;
      // Prestige is derived from the attitude and rewritten whole, so a value put there by other
      // means does not survive this. With an offset of 50, an attitude of -30 gives 20 and one of
      // -70 gives 0, while the attitude itself keeps its -70.
      ctx.state["prestige"] = std::max<int64_t>(0, attitude + prestige_offset(ctx));
    } else {
      Value& affections = ensure_dict(ctx.state, "npc_affections");
      // Any other key is taken as a character's id; one without an entry starts from 0. Affections
      // are not clamped here.
      affections[key] = get_int(affections, key) + delta;
    }
  }
}

void CommonEffectAppliers::apply_reputation_event(EffectApplyContext& ctx, const Value& record) {
  if (!record.is_object()) return;
  Value entry = record;
  // The stamps go on the copy, and the current time is used only where the record has none, so an
  // event can carry its own day. The shichen is stored under `hours_passed`.
  entry["day"] = has(record, "day") ? as_int(record["day"]) : current_day(ctx.state);
  entry["hours_passed"] =
      has(record, "hours_passed") ? as_int(record["hours_passed"]) : current_shichen(ctx.state);
  append_bounded(ensure_array(ctx.state, "reputation_events"), entry, REPUTATION_EVENT_LIMIT);
}

// Keeps running totals per item and channel that only grow, since amounts at 0 or below are
// skipped. The section is worked on as a copy and stored once at the end, after the defaults hook,
// if set, has gone over it with the new amounts in place.
void CommonEffectAppliers::apply_acquisition_ledger_change(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  Value section = get_dict(ctx.state, "resource_economy");
  Value ledger = get_dict(section, "acquisition_ledger");
  for (const auto& [item_id, channels] : change.items()) {
    Value row = get_dict(ledger, item_id);
    if (channels.is_object()) {
      for (const auto& [channel, amount] : channels.items()) {
        const int64_t added = as_int(amount);
        if (added <= 0) continue;
        row[channel] = get_int(row, channel) + added;
      }
    }
    // Stored even when no channel added anything, so each item named in the change gets a row.
    ledger[item_id] = std::move(row);
  }
  section["acquisition_ledger"] = std::move(ledger);
  if (ctx.hooks.resource_economy_defaults) section = ctx.hooks.resource_economy_defaults(section);
  ctx.state["resource_economy"] = std::move(section);
}

void CommonEffectAppliers::apply_resource_source_discovery(EffectApplyContext& ctx, const Value& value) {
  // Without the hook the discovery is dropped. With it, the section is given its defaults before
  // the list of known sources is looked up, so the ids are added to a prepared section.
  if (!ctx.hooks.resource_economy_defaults) return;
  Value section = ctx.hooks.resource_economy_defaults(get_dict(ctx.state, "resource_economy"));
  if (!section.is_object()) section = Value::object();
  Value& known = ensure_array(section, "known_source_ids");
  // A single id is wrapped in a list so that both forms take the same path. Empty ids and ids
  // already known are passed over, also when an id comes twice in one change, and new ones keep
  // the order they came in.
  const Value ids = value.is_array() ? value : Value::array({value});
  for (const Value& entry : ids) {
    const std::string id = id_text(entry);
    if (id.empty() || list_contains(known, id)) continue;
    known.push_back(id);
  }
  ctx.state["resource_economy"] = std::move(section);
}

// Works only on a `first_harvest` record that already exists and is not empty; without one the
// change is dropped and nothing is created.
void CommonEffectAppliers::apply_harvest_reserve_change(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  Value* storage = find(ctx.state, "storage");
  if (storage == nullptr || !storage->is_object()) return;
  Value* ledger = find(*storage, "harvest_ledger");
  if (ledger == nullptr || !ledger->is_object()) return;
  Value* record = find(*ledger, "first_harvest");
  if (record == nullptr || !record->is_object() || record->empty()) return;

  const auto& purposes = harvest_reserve_purposes();
  Value& reserved = ensure_dict(*record, "reserved");
  for (const auto& [key, delta] : change.items()) {
    if (std::find(purposes.begin(), purposes.end(), key) == purposes.end()) continue;
    // Releasing more than is reserved ends at 0, so a purpose cannot go negative and hide what the
    // others hold.
    reserved[key] = std::max<int64_t>(0, get_int(reserved, key) + as_int(delta));
  }
  // The stock is read from the inventory as it stands at this moment, so an inventory change in
  // the same set of effects counts only if it was applied before.
  const int64_t stock = std::max<int64_t>(0, get_int(dict_ref(ctx.state, "inventory"), "sweet_potato"));
  int64_t total = 0;
  for (const std::string& purpose : purposes) total += get_int(reserved, purpose);
  // Reserves of 10 trade, 10 drying and 20 seed against a stock of 25 are 15 too many: trade gives
  // up its 10 and drying 5, which leaves 5 drying and 20 seed. At or below the stock, the loop
  // ends at once.
  int64_t excess = total - stock;
  // Reserves never promise more than the cellar holds; trade and drying give way first.
  for (const char* purpose : {"trade", "drying", "work_ration", "relief", "household", "seed"}) {
    if (excess <= 0) break;
    const int64_t held = get_int(reserved, purpose);
    const int64_t released = std::min(std::max<int64_t>(0, held), excess);
    if (released <= 0) continue;
    reserved[purpose] = held - released;
    excess -= released;
    // Kept in step with each release, because the free amount below is the stock less the reserves
    // that remain.
    total -= released;
  }
  (*record)["free_food_jin"] = std::max<int64_t>(0, stock - total);
}

// --- Weather, buffs, long-form and merges ------------------------------------------------------

void CommonEffectAppliers::apply_weather_change(EffectApplyContext& ctx, Value&& value) {
  // Only an object has parts to move in. A bare weather key goes to the copying overload, which
  // finds the forecast for it.
  if (!value.is_object()) return apply_weather_change(ctx, static_cast<const Value&>(value));
  if (Value* weather = find(value, "weather"); weather != nullptr && weather->is_string())
    ctx.state["weather"] = std::move(*weather);
  if (Value* forecast = find(value, "weather_forecast"); forecast != nullptr && forecast->is_array())
    ctx.state["weather_forecast"] = std::move(*forecast);
  refresh_weather_tags(ctx);
}

// Takes an object, whose `weather` and `weather_forecast` are each written only if they have the
// right type, or a bare weather key. For a key the forecast comes from the key's own hook, and
// from the initial forecast hook when the first gives no list or an empty one.
void CommonEffectAppliers::apply_weather_change(EffectApplyContext& ctx, const Value& value) {
  if (value.is_object()) {
    const Value* weather = find(value, "weather");
    if (weather != nullptr && weather->is_string()) ctx.state["weather"] = *weather;
    const Value* forecast = find(value, "weather_forecast");
    if (forecast != nullptr && forecast->is_array()) ctx.state["weather_forecast"] = *forecast;
  } else {
    const std::string key = id_text(value);
    if (key.empty()) return;
    const int64_t day = current_day(ctx.state);
    Value forecast = nullptr;
    if (ctx.hooks.weather_change_for_key) {
      forecast = get_value(ctx.hooks.weather_change_for_key(day, key), "weather_forecast");
    }
    if ((!forecast.is_array() || forecast.empty()) && ctx.hooks.weather_initial_forecast) {
      forecast = ctx.hooks.weather_initial_forecast(day);
    }
    ctx.state["weather"] = key;
    // When the hooks give no list, the stored forecast stays as it was beside the new weather.
    if (forecast.is_array()) ctx.state["weather_forecast"] = std::move(forecast);
  }
  // The tags are derived from the stored weather, so this has to follow the writes above.
  refresh_weather_tags(ctx);
}

// Rebuilds both tag fields from nothing each time, so no tag of the weather before lingers.
// Without the hook the list is empty and the single tag is an empty text.
void CommonEffectAppliers::refresh_weather_tags(EffectApplyContext& ctx) {
  Value tags = Value::array();
  if (ctx.hooks.story_hooks_for_weather) {
    tags = ctx.hooks.story_hooks_for_weather(get_string(ctx.state, "weather"));
    if (!tags.is_array()) tags = Value::array();
  }
  // The first tag is copied out before the next line moves the list away.
  ctx.state["weather_tag"] = (!tags.empty() && tags[0].is_string()) ? tags[0] : Value("");
  ctx.state["weather_tags"] = std::move(tags);
}

// A buff keeps the highest level it was ever given: with 2 held, an offer of 1 leaves 2 and an
// offer of 3 makes it 3. Applying the same change twice therefore does nothing the second time.
void CommonEffectAppliers::apply_xinhuo_buff(Value& state, const Value& buffs) {
  if (!buffs.is_object() || !state.is_object()) return;
  Value levels = get_dict(state, "xinhuo_buffs");
  for (const auto& [id, level] : buffs.items()) {
    levels[id] = std::max(get_int(levels, id), as_int(level));
  }
  state["xinhuo_buffs"] = std::move(levels);
}

void CommonEffectAppliers::apply_xinhuo_buff(EffectApplyContext& ctx, const Value& buffs) {
  apply_xinhuo_buff(ctx.state, buffs);
}

// Writes straight to the top level of the state, with no clamp and no merge: an object given here
// replaces the stored section whole.
void CommonEffectAppliers::apply_state_keys(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  for (const auto& [key, value] : change.items()) {
    if (is_time_field(key)) {
      log::warning(fmt(TIME_FIELD_REFUSED, "household_health_state", key));
      continue;
    }
    ctx.state[key] = value;
  }
}

// Leaves the state as the copying overload does, but the values are moved out of `change`, which
// must not be read afterwards.
void CommonEffectAppliers::apply_state_keys(EffectApplyContext& ctx, Value&& change) {
  if (!change.is_object()) return;
  for (auto& [key, value] : change.get_ref<Value::object_t&>()) {
    if (is_time_field(key)) {
      log::warning(fmt(TIME_FIELD_REFUSED, "household_health_state", key));
      continue;
    }
    ctx.state[key] = std::move(value);
  }
}

namespace {

// The long-form change's member of lists that grow by rows.
constexpr std::string_view APPEND_ROWS = "_append_rows";

// Adds the rows to the stored list where it lies and drops its oldest past
// the limit: the kept rows are neither copied nor freed. Handed-over rows
// (`Appends` not const) are moved in.
template <typename Appends>
void append_rows(Value& state, Appends& appends) {
  // Whether rows are moved or copied is decided at compile time by the constness of the argument,
  // so one body serves both overloads of `apply_chapter1_longform_change`.
  constexpr bool moved = !std::is_const_v<Appends>;
  using Object = std::conditional_t<moved, Value::object_t, const Value::object_t>;
  using Array = std::conditional_t<moved, Value::array_t, const Value::array_t>;
  // The rows come as section, then list name, then an object with `rows` and `limit`. With 4 rows
  // held, 2 added and a limit of 5, the list reaches 6 and its first row is dropped.
  if (!appends.is_object()) return;
  for (auto& [section, lists] : appends.template get_ref<Object&>()) {
    if (!lists.is_object() || is_time_field(section)) continue;
    Value& target = ensure_dict(state, section);
    if (!target.is_object()) continue;
    for (auto& [key, append] : lists.template get_ref<Object&>()) {
      auto* rows = find(append, "rows");
      if (rows == nullptr || !rows->is_array()) continue;
      Value& list = target[key];
      if (!list.is_array()) list = Value::array();
      auto& held = list.get_ref<Value::array_t&>();
      auto& added = rows->template get_ref<Array&>();
      held.reserve(held.size() + added.size());
      for (auto& row : added) {
        if constexpr (moved) {
          held.push_back(std::move(row));
        } else {
          held.push_back(row);
        }
      }
      const Value* limit = find(append, "limit");
      // Without a whole-number limit the list simply grows. A negative limit counts as 0 and
      // empties the list, the new rows included.
      if (limit == nullptr || !limit->is_number_integer()) continue;
      const auto keep = static_cast<size_t>(std::max<int64_t>(0, limit->get<int64_t>()));
      if (held.size() > keep) held.erase(held.begin(), held.end() - static_cast<ptrdiff_t>(keep));
    }
  }
}

}  // namespace

// Each key names a section of the state. An object is merged one level deep into an object already
// there; in any other case the value replaces the section. Keys are handled in the order they
// stand, so when one change both replaces a list and appends to it, the place of the
// `_append_rows` member decides the outcome.
void CommonEffectAppliers::apply_chapter1_longform_change(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  for (const auto& [section, value] : change.items()) {
    if (section == APPEND_ROWS) {
      append_rows(ctx.state, value);
      continue;
    }
    if (is_time_field(section)) {
      log::warning(fmt(TIME_FIELD_REFUSED, "chapter1_longform_change", section));
      continue;
    }
    // The retired family strain is never written through this key.
    const bool threat = section == "threat";
    // Merged into the section where it stands: only the keys whose value
    // changed are copied (a day close sends back whole sections, mostly as
    // they were).
    Value* current = find(ctx.state, section);
    if (value.is_object() && current != nullptr && current->is_object()) {
      // Room first: the finder points into the members, which must not move.
      reserve_members(*current, current->size() + value.size());
      KeyFinder held_members(*current);
      for (const auto& [key, inner] : value.items()) {
        // Skipping the key leaves a `family_strain` already in the state as it is; only replacing
        // the whole section, further down, removes it.
        if (threat && key == "family_strain") continue;
        Value* held = held_members.find_writable(key);
        if (held == nullptr) {
          add_member(*current, key, inner);
        } else if (!identical_values(*held, inner)) {
          *held = inner;
        }
      }
      continue;
    }
    // A copy is needed here because the change is const and `family_strain` has to go before the
    // section is stored.
    Value next = value;
    if (threat && next.is_object()) next.erase("family_strain");
    ctx.state[section] = std::move(next);
  }
}

// Ends with the same state as the copying overload, but takes the values and appended rows out of
// `change`, which must not be read afterwards.
void CommonEffectAppliers::apply_chapter1_longform_change(EffectApplyContext& ctx, Value&& change) {
  if (!change.is_object()) return;
  for (auto& [section, value] : change.get_ref<Value::object_t&>()) {
    if (section == APPEND_ROWS) {
      append_rows(ctx.state, value);
      continue;
    }
    if (is_time_field(section)) {
      log::warning(fmt(TIME_FIELD_REFUSED, "chapter1_longform_change", section));
      continue;
    }
    const bool threat = section == "threat";
    Value* current = find(ctx.state, section);
    if (value.is_object() && current != nullptr && current->is_object()) {
      // Handed over: each value is moved in whole, so none needs comparing
      // with what it replaces; the section's other keys keep their place.
      // Room is made at the first key the section lacks, for it and the keys
      // after it: most days every key is held, and a section copied whole
      // has no room to spare, so making room up front moved it every day.
      KeyFinder held_members(*current);
      auto& members = value.get_ref<Value::object_t&>();
      for (auto it = members.begin(); it != members.end(); ++it) {
        auto& [key, inner] = *it;
        if (threat && key == "family_strain") continue;
        if (Value* held = held_members.find_writable(key)) {
          *held = std::move(inner);
          continue;
        }
        // Counts this key and the ones after it: with 8 members held and the third of 5 sent keys
        // missing, it asks for 8 + 3 = 11. Later keys then fit without another growth.
        const size_t room = current->size() + static_cast<size_t>(members.end() - it);
        if (current->get_ref<Value::object_t&>().capacity() < room) {
          reserve_members(*current, room);
          held_members = KeyFinder(*current);  // the keys it held were moved
        }
        add_member(*current, key, std::move(inner));
      }
      continue;
    }
    if (threat && value.is_object()) value.erase("family_strain");
    ctx.state[section] = std::move(value);
  }
}

// Adds numbers to the members of each section. A missing section starts empty, and a missing or
// non-numeric member starts from 0. Each section is changed as a copy and stored once, when all
// its deltas are in.
void CommonEffectAppliers::apply_chapter1_longform_delta(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  for (const auto& [section, deltas] : change.items()) {
    if (!deltas.is_object()) continue;
    Value next = get_dict(ctx.state, section);
    for (const auto& [key, delta] : deltas.items()) {
      if (section == "threat" && key == "family_strain") continue;
      if (!is_number(delta)) continue;
      const Value current_value = get_value(next, key, 0);
      const Value current = is_number(current_value) ? current_value : Value(0);
      const bool real = delta.is_number_float() || current.is_number_float();
      double result =
          real ? as_float(current) + as_float(delta) : static_cast<double>(as_int(current) + as_int(delta));
      // Threat members stay within 0 to 100, so 95 with a delta of 10 ends at 100. Population
      // members and the three economy figures named here only have a floor of 0, and everything
      // else is unbounded.
      if (section == "threat") {
        result = std::clamp(result, 0.0, 100.0);
      } else if (section == "population" ||
                 (section == "economy" &&
                  (key == "camp_water" || key == "food_days" || key == "water_days"))) {
        result = std::max(0.0, result);
      }
      // The member stays a whole number only if the delta is whole and the held value is not a
      // float: 5 and 2 give 7, 5 and 0.5 give 5.5, and 5.5 and 1 give 6.5.
      if (is_whole(delta) && !current.is_number_float()) {
        next[key] = static_cast<int64_t>(result);
      } else {
        next[key] = result;
      }
    }
    ctx.state[section] = std::move(next);
  }
}

// Merges one level only: a member that is itself an object replaces the stored one, where
// `deep_merge_dictionary` would go on into it. A missing section is created, and members the
// change does not name are kept.
void CommonEffectAppliers::merge_dict(EffectApplyContext& ctx, const std::string& section,
                                      const Value& change) {
  if (!change.is_object()) return;
  Value& target = ensure_dict(ctx.state, section);
  for (const auto& [key, value] : change.items()) target[key] = value;
}

void CommonEffectAppliers::merge_dict(EffectApplyContext& ctx, const std::string& section, Value&& change) {
  if (!change.is_object()) return;
  Value& target = ensure_dict(ctx.state, section);
  // A module passes its whole section back: each key is found just after the last.
  reserve_members(target, target.size() + change.size());
  // Made after the room is reserved, because it points into the members and growing them would
  // move them away from under it.
  KeyFinder held(target);
  for (auto& [key, value] : change.get_ref<Value::object_t&>()) {
    if (Value* place = held.find_writable(key)) {
      *place = std::move(value);
    } else {
      add_member(target, key, std::move(value));
    }
  }
}

// Returns a merged copy and changes neither argument. It goes deeper only where both sides hold an
// object; otherwise the change's value wins, so lists are replaced and not joined. {a: {x: 1, y:
// 2}} with {a: {y: 3}} gives {a: {x: 1, y: 3}}. No key is ever removed.
Value CommonEffectAppliers::deep_merge_dictionary(const Value& target, const Value& change) {
  Value result = target.is_object() ? target : Value::object();
  if (!change.is_object()) return result;
  for (const auto& [key, value] : change.items()) {
    const Value* current = find(result, key);
    if (current != nullptr && current->is_object() && value.is_object()) {
      result[key] = deep_merge_dictionary(*current, value);
    } else {
      result[key] = value;
    }
  }
  return result;
}

void CommonEffectAppliers::apply_feature_progress_change(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  // Merged at every depth, so progress sent for one feature leaves the others, and its own unnamed
  // members, as they were.
  ctx.state["feature_progress"] = deep_merge_dictionary(get_dict(ctx.state, "feature_progress"), change);
}

// --- Helpers ---------------------------------------------------------------------------------

void CommonEffectAppliers::append_bounded(Value& list, const Value& entry, int64_t limit) {
  // The explicit copy is a temporary, which selects the moving overload; passing `entry` itself
  // would call this function again without end.
  append_bounded(list, Value(entry), limit);
}

// Keeps the newest `limit` entries, oldest first. A value that is not a list is replaced by an
// empty one before the entry goes in.
void CommonEffectAppliers::append_bounded(Value& list, Value&& entry, int64_t limit) {
  if (!list.is_array()) list = Value::array();
  auto& entries = list.get_ref<Value::array_t&>();
  const auto max_size = static_cast<size_t>(std::max<int64_t>(0, limit));
  if (entries.size() < max_size) {
    entries.push_back(std::move(entry));
    return;
  }
  // With a limit of 0 or below there is no last place to fill, and `max_size - 1` further down
  // would wrap around, so the list is emptied and the entry dropped here.
  if (max_size == 0) {
    entries.clear();
    return;
  }
  // A full log drops its oldest entries once a command: the rest are shifted
  // down by swaps, cheaper for a value than a move each, and the new entry
  // takes the freed last place (a log read back from a save has no room to
  // grow, and growing would move every entry to a new block).
  const size_t drop = entries.size() - max_size + 1;
  // For 7 entries and a limit of 5, `drop` is 3: places 0 to 3 receive entries 3 to 6, the list is
  // cut to 4, and the new entry makes it 5. A list already over its limit is thus brought back
  // within it in one call.
  for (size_t i = 0; i + 1 < max_size; ++i) entries[i].swap(entries[i + drop]);
  entries.resize(max_size - 1);
  entries.push_back(std::move(entry));
}

}  // namespace tv

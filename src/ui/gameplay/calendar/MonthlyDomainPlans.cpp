/*
 * Computes a month's settlement in two phases and returns it as changes, leaving the state alone.
 * The draft runs timeline, jobs, farm, pawn, policies, ventures, orders, sales and staff rations
 * in turn over one running inventory change, so most steps see what earlier ones added or took. It
 * stores the threat's moves as a list and leaves the purse out. The finish replays those moves,
 * then settles arrears, household food, silver and prestige and assembles the result. A draft can
 * be consumed once or kept and finished again against another purse or threat.
 */
#include "ui/gameplay/calendar/MonthlyDomainPlans.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/calendar/MonthTimeline.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

// --- Player-facing texts -----------------------------------------------------------
constexpr const char* RESULT_TITLE = "月度方略落定";
constexpr const char* RESULT_BODY = "本月按四项方针聚合结算：%s。所有产出都从田地、材料、库存和雇约里过账。";
constexpr const char* EMPHASIS_POLICIES = "四项方针";
constexpr const char* EMPHASIS_AGGREGATE = "聚合结算";
constexpr const char* UNNAMED_MEMBER = "未命名庄民";

constexpr const char* LINE_WORKSHOP_FOCUS = "生产：工坊试制";
constexpr const char* LINE_MIXED_CROPS = "生产：粮肥并行";
constexpr const char* LINE_GRAIN_FOCUS = "生产：主攻粮食";
constexpr const char* LINE_EXTERNAL_TRADE = "商贸：外市开路";
constexpr const char* LINE_STOCKPILE = "商贸：囤货待价";
constexpr const char* LINE_INTERNAL_STABILITY = "商贸：稳守内需";
constexpr const char* LINE_HIRE_WORKERS = "人事：短雇帮工";
constexpr const char* LINE_SETTLE_PEOPLE = "人事：收拢流民";
constexpr const char* LINE_CAREFUL_WORK = "人事：精耕细作";
constexpr const char* LINE_PATROL_OUT = "防务：外巡探路";
constexpr const char* LINE_TRAIN_MILITIA = "防务：操练民勇";
constexpr const char* LINE_HOLD_WALLS = "防务：固守城防";

constexpr const char* LINE_JOB_FARM = "岗位：农田帮手折算添粮%d份";
constexpr const char* LINE_JOB_WORKSHOP = "岗位：工坊帮手折算多开%d批";
constexpr const char* LINE_JOB_TRADE = "岗位：账房折算多回%d文";
constexpr const char* LINE_JOB_PATROL = "岗位：巡防折算压低匪患%d点";

constexpr const char* LINE_SHORTAGE = "产业：材料不足";
constexpr const char* LINE_SALE = "商贸：产业货物出货%d份";
constexpr const char* LINE_STOCK_HELD = "商贸：本月压货不出";
constexpr const char* LINE_DRIED_SOLD = "商贸：薯干出货%d份";
constexpr const char* LINE_SPARE_SOLD = "商贸：余薯换钱%d份";
constexpr const char* LINE_NOTHING_SOLD = "商贸：没有可结算出货";

constexpr const char* LINE_RATIONS_BOOKED = "人事：薪饷口粮扣账";
constexpr const char* LINE_RATIONS_SHORT = "人事：雇工口粮欠供%d份";
constexpr const char* LINE_STAFF_SCATTERED = "人事：欠薪过久，雇约散去";
constexpr const char* LINE_WAGES_OWED = "人事：本月薪饷欠发%d文";
constexpr const char* LINE_HOUSEHOLD_SHORT = "生存：家中口粮不足";

// --- Ids and numbers ------------------------------------------------------------------
constexpr const char* SWEET_POTATO = "sweet_potato";
constexpr const char* DRIED_SWEET_POTATO = "dried_sweet_potato";
// Food is eaten in this order, by the hired members' rations first and by the household
// afterwards, so reordering it changes which stocks are left at the month's end.
const char* const FOOD_ORDER[] = {"dried_sweet_potato", "sweet_potato", "millet_grain", "radish"};
constexpr int64_t DRIED_PRICE = 25;
constexpr int64_t DRIED_LIMIT_EXTERNAL = 3;
constexpr int64_t DRIED_LIMIT_INTERNAL = 1;
constexpr int64_t SWEET_POTATO_RESERVE = 8;
constexpr int64_t SWEET_POTATO_LIMIT = 5;
constexpr int64_t SWEET_POTATO_PRICE = 13;
constexpr int64_t COUNTING_HOUSE_BONUS = 15;
constexpr int64_t ARREARS_PER_MISSING_RATION = 30;
constexpr int64_t ARREARS_DEPARTURE_LIMIT = 100;
constexpr int64_t THREAT_MAX = 100;

void append_lines(std::vector<std::string>& lines, const Value& source) {
  if (!source.is_array()) return;
  for (const Value& line : source) {
    if (line.is_string()) lines.push_back(line.get<std::string>());
  }
}

/// A raise is kept within 0..100; a reduction stops at 0.
void shift_threat(Value& threat, const std::string& key, int64_t delta) {
  // A delta of 0 takes the raise branch and so still brings the figure into 0..100. A reduction
  // does not cut a figure stored above 100: 120 with -7 becomes 113.
  const int64_t value = get_int(threat, key, 0) + delta;
  threat[key] = delta >= 0 ? std::clamp<int64_t>(value, 0, THREAT_MAX) : std::max<int64_t>(0, value);
}

/// Takes n off the grain figure, never below 0.
int64_t take_off(int64_t figure, int64_t n) { return std::max<int64_t>(0, figure - std::min(n, figure)); }

int64_t nearest(double x) { return round_to_int(x); }

/// get_dict, moving the member out instead of copying it.
Value take_dict(Value& dict, std::string_view key) {
  // The member is left moved-from in the dictionary, so a key may be taken once and must not be
  // read afterwards.
  Value* v = find(dict, key);
  return v != nullptr && v->is_object() ? std::move(*v) : Value::object();
}

/// get_array, moving the member out instead of copying it.
Value take_array(Value& dict, std::string_view key) {
  Value* v = find(dict, key);
  return v != nullptr && v->is_array() ? std::move(*v) : Value::array();
}

/// The same of a draft read in place (kept for later reads): copied.
Value take_dict(const Value& dict, std::string_view key) { return get_dict(dict, key); }
Value take_array(const Value& dict, std::string_view key) { return get_array(dict, key); }

/// A member of the draft the finish reads: a kept draft's in place.
template <typename Draft>
decltype(auto) draft_part(Draft& draft, const char* key) {
  // A const draft is read in place, and a mutable one hands out the member itself so that the
  // finish can move parts of it into the result.
  if constexpr (std::is_const_v<Draft>) {
    return value_ref(draft, key);
  } else {
    return (draft[key]);
  }
}

/// A member of the draft the finish changes: a kept draft's copied.
template <typename Draft>
decltype(auto) draft_own(Draft& draft, const char* key) {
  // For a const draft this yields a fresh copy as a temporary, for a mutable one a reference to
  // the member. That difference is why the finish binds the result with `auto&&`.
  if constexpr (std::is_const_v<Draft>) {
    return Value(value_ref(draft, key));
  } else {
    return (draft[key]);
  }
}

Value empty_farm_plan() {
  return Value{{"grain_gain", 0},
               {"inventory_change", Value::object()},
               {"farm_change", Value::object()},
               {"summary", Value::array()}};
}

}  // namespace

// Adapters that are not an array become an empty list, so ventures neither produce nor sell.
// Either plan function may be empty: the farm then yields nothing, and the pawn step is skipped.
MonthlyDomainPlans::MonthlyDomainPlans(Value adapters, FarmPlanFn farm_plan, PawnPlanFn pawn_plan)
    : _adapters(adapters.is_array() ? std::move(adapters) : Value::array()),
      _farm_plan(std::move(farm_plan)),
      _pawn_plan(std::move(pawn_plan)) {}

// Copies the non-empty monthly adapters and stamps the venture's id on each, since the plans look
// up its stage by that id. Config order is kept and decides which venture draws first on shared
// materials.
Value MonthlyDomainPlans::build_adapters(const Value& venture_config) {
  Value adapters = Value::array();
  for (const Value& entry : array_ref(venture_config, "ventures")) {
    if (!entry.is_object()) continue;
    const Value* adapter = find(entry, "monthly_adapter");
    if (adapter == nullptr || !adapter->is_object() || adapter->empty()) continue;
    Value copy = *adapter;
    copy["venture_id"] = kit::text_of(get_value(entry, "id"));
    adapters.push_back(std::move(copy));
  }
  return adapters;
}

// ============================================================================
// Inventory arithmetic
// ============================================================================

void MonthlyDomainPlans::_add_inventory_delta(Value& change, const std::string& item, int64_t delta) {
  // A change never keeps a zero entry: +3 followed by -3 removes the key. An empty item id is
  // ignored, which covers an adapter that names no output.
  if (delta == 0 || item.empty()) return;
  if (!change.is_object()) change = Value::object();
  const int64_t sum = get_int(change, item, 0) + delta;
  if (sum == 0) {
    change.erase(item);
  } else {
    change[item] = sum;
  }
}

void MonthlyDomainPlans::_merge_inventory_change(Value& target, const Value& source) {
  if (!source.is_object()) return;
  for (const auto& [item, delta] : source.items()) {
    if (is_number(delta)) _add_inventory_delta(target, item, as_int(delta));
  }
}

// Unlike the inventory merge, this keeps a key whose sum is 0 and skips values that are not whole
// numbers.
void MonthlyDomainPlans::_merge_numeric_change(Value& target, const Value& source) {
  if (!source.is_object()) return;
  if (!target.is_object()) target = Value::object();
  for (const auto& [key, value] : source.items()) {
    if (!is_whole(value)) continue;
    target[key] = get_int(target, key, 0) + as_int(value);
  }
}

// Stock plus the month's change so far, never below 0: 4 in stock with a change of -6 gives 0.
int64_t MonthlyDomainPlans::_sellable_after_delta(const Value& state, const Value& change,
                                                  const std::string& item) {
  return std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), item, 0) + get_int(change, item, 0));
}

// Tests each item of the cost on its own and draws nothing. A cost that is no object counts as
// payable.
bool MonthlyDomainPlans::_can_pay_from_delta(const Value& state, const Value& change, const Value& cost) {
  if (!cost.is_object()) return true;
  for (const auto& [item, amount] : cost.items()) {
    if (_sellable_after_delta(state, change, item) < as_int(amount)) return false;
  }
  return true;
}

// ============================================================================
// Domain plans
// ============================================================================

Value MonthlyDomainPlans::_farm_monthly_plan(const Value& state) const {
  // The farm is planned over the same window as the timeline, from today to today plus 30 days. A
  // missing function or a plan that is no object gives zero grain and empty changes.
  if (!_farm_plan) return empty_farm_plan();
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  Value plan = _farm_plan(state, today, today + PERIOD_DAYS);
  // Returned by name: a conditional between it and a new one would copy it.
  if (!plan.is_object()) return empty_farm_plan();
  return plan;
}

int64_t MonthlyDomainPlans::_planted_plot_count(const Value& state) {
  int64_t count = 0;
  for (const Value& plot : array_ref(dict_ref(state, "farm"), "plots")) {
    if (plot.is_object() && !kit::text_of(get_value(plot, "crop_id")).empty()) ++count;
  }
  return count;
}

// Weighs each assigned member by the part of the month they are active, taken from the contract
// records. With 15 active days a member counts 0.5; one who is assigned but has no record counts
// 1. Two farm hands at 1 and 0.5 with a farm bonus of 20 give 20 * 1.5 / 10 = 3 grain. Negative
// bonuses count as 0.
Value MonthlyDomainPlans::_monthly_job_contribution(const Value& state, const Value& records) {
  const Value& roster = dict_ref(state, "roster");
  Value ratios = Value::object();
  if (records.is_array()) {
    for (const Value& record : records) {
      const double ratio = std::clamp(get_float(record, "active_days", 0.0) / PERIOD_DAYS, 0.0, 1.0);
      ratios[get_string(record, "member_id")] = ratio;
    }
  }
  double farm = 0.0;
  double workshop = 0.0;
  double trade = 0.0;
  double patrol = 0.0;
  const Value& assignments = dict_ref(roster, "assignments");
  if (assignments.is_object()) {
    for (const auto& [member_id, job] : assignments.items()) {
      const double ratio = get_float(ratios, member_id, 1.0);
      const std::string job_id = kit::text_of(job);
      if (job_id == "farm") farm += ratio;
      if (job_id == "workshop") workshop += ratio;
      if (job_id == "counting_house") trade += ratio;
      if (job_id == "patrol") patrol += ratio;
    }
  }
  const Value& effects = dict_ref(roster, "job_effects");
  auto bonus = [&effects](const char* key) { return std::max(0.0, get_float(effects, key, 0.0)); };
  const int64_t farm_gain = nearest(bonus("farm_yield_bonus") * farm / 10.0);
  // Batches are cut down, not rounded: one helper at 0.9 opens none, while two at 0.5 open one.
  const int64_t workshop_batches = static_cast<int64_t>(std::floor(workshop));
  const int64_t trade_silver = nearest(bonus("trade_tax_reduction") * trade * 2.0);
  const int64_t patrol_reduction = nearest(bonus("patrol_guard_bonus") * patrol / 2.0);
  Value summary = Value::array();
  if (farm_gain > 0) summary.push_back(fmt(LINE_JOB_FARM, farm_gain));
  if (workshop_batches > 0) summary.push_back(fmt(LINE_JOB_WORKSHOP, workshop_batches));
  if (trade_silver > 0) summary.push_back(fmt(LINE_JOB_TRADE, trade_silver));
  if (patrol_reduction > 0) summary.push_back(fmt(LINE_JOB_PATROL, patrol_reduction));
  // Key by key: a braced list copies every member once more.
  Value out = Value::object();
  reserve_members(out, 5);
  out["farm_gain"] = farm_gain;
  out["workshop_batches"] = workshop_batches;
  out["trade_silver"] = trade_silver;
  out["patrol_reduction"] = patrol_reduction;
  out["summary"] = std::move(summary);
  return out;
}

// Needs the stage "scale" and an unlock flag that is not false. A missing flag counts as unlocked,
// so the stage alone decides then.
bool MonthlyDomainPlans::_venture_scaled(const Value& state, const std::string& venture_id) {
  if (venture_id.empty()) return false;
  const Value& record = dict_ref(dict_ref(state, "ventures"), "ventures");
  if (get_string(dict_ref(record, venture_id), "stage", "locked") != "scale") return false;
  return get_bool(dict_ref(state, "unlocks"), "venture_" + venture_id + "_scaled", true);
}

// `planned` applies to each scaled venture separately and is not divided among them; only the
// materials are shared. With 4 planned, at most 3 allowed, 2 units needed per batch and 5 in
// store, the target is 3 but 2 batches run. They use 4 units, leave 1 for later ventures and still
// report a shortage.
Value MonthlyDomainPlans::_venture_monthly_plan(const Value& state, int64_t planned) const {
  Value plan = Value::object();
  reserve_members(plan, 3);
  plan["gains"] = Value::object();
  plan["inventory_change"] = Value::object();
  plan["shortages"] = Value::array();
  if (planned <= 0) return plan;
  // The store is read in place; only what an earlier venture drew from an
  // item is held apart (what is left of it), for the ventures after it.
  const Value& store = dict_ref(state, "inventory");
  Value left = Value::object();
  auto in_pool = [&](const std::string& item) {
    // Materials come from the stored inventory less what earlier ventures used. What a venture
    // makes this month is not available as material to the next one.
    const Value* drawn = find(left, item);
    return drawn != nullptr ? as_int(*drawn) : get_int(store, item, 0);
  };
  auto shortage = [&](const std::string& venture_id, const Value& adapter) {
    Value out = Value::object();
    reserve_members(out, 3);
    out["venture_id"] = venture_id;
    out["summary"] = get_string(adapter, "shortage_summary", LINE_SHORTAGE);
    out["threat_delta"] = get_dict(adapter, "shortage_threat_delta");
    return out;
  };
  for (const Value& adapter : _adapters) {
    const std::string venture_id = get_string(adapter, "venture_id");
    if (!_venture_scaled(state, venture_id)) continue;
    const int64_t target = std::min(planned, get_int(adapter, "max_batches", planned));
    int64_t batches = target;
    const Value& materials = dict_ref(adapter, "materials");
    for (const auto& [item, amount] : materials.items()) {
      // At least 1 keeps the division defined when an adapter lists a zero amount.
      const int64_t per_batch = std::max<int64_t>(1, as_int(amount));
      batches = std::min(batches, std::max<int64_t>(0, in_pool(item)) / per_batch);
    }
    // A venture whose own batch limit is 0 is passed over without a shortage, since it never aimed
    // to produce.
    if (batches <= 0) {
      if (target > 0) plan["shortages"].push_back(shortage(venture_id, adapter));
      continue;
    }
    for (const auto& [item, amount] : materials.items()) {
      const int64_t used = batches * as_int(amount);
      left[item] = std::max<int64_t>(0, in_pool(item) - used);
      _add_inventory_delta(plan["inventory_change"], item, -used);
    }
    _add_inventory_delta(plan["inventory_change"], get_string(adapter, "output_item_id"), batches);
    const std::string gain_key = get_string(adapter, "gain_key", venture_id + "_gain");
    // Gains are added up by key, so two adapters naming the same key share one figure.
    plan["gains"][gain_key] = get_int(plan["gains"], gain_key, 0) + batches;
    if (batches < target) plan["shortages"].push_back(shortage(venture_id, adapter));
  }
  return plan;
}

namespace {

// Key by key: a braced list copies every member once more.
Value sales_plan(int64_t silver, Value change, Value summary) {
  Value out = Value::object();
  reserve_members(out, 3);
  out["silver_wen"] = silver;
  out["inventory_change"] = std::move(change);
  out["summary"] = std::move(summary);
  return out;
}

}  // namespace

// Stockpiling sells nothing and earns no counting-house bonus; a policy other than external trade
// sells under the internal limits. Under external trade, 10 dried and 11 fresh sweet potatoes sell
// 3 at 25 and 3 at 13, which is 114. A counting house of level 2 adds 30, making 144. `change`
// must already hold the deliveries, or goods promised to orders would be sold.
Value MonthlyDomainPlans::_trade_monthly_plan(const Value& state, const Value& policies,
                                              const Value& change) const {
  const std::string policy = get_string(policies, "trade");
  if (policy == "stockpile") {
    return sales_plan(0, Value::object(), kit::words({LINE_STOCK_HELD}));
  }
  const bool external = policy == "external_trade";
  int64_t silver = 0;
  Value sales = Value::object();
  std::vector<std::string> lines;
  // Availability is read against the change before the sales.
  for (const Value& adapter : _adapters) {
    const std::string output = get_string(adapter, "output_item_id");
    if (output.empty() || !_venture_scaled(state, get_string(adapter, "venture_id"))) continue;
    const int64_t limit = get_int(adapter, external ? "sale_limit_external" : "sale_limit_internal", 0);
    if (limit <= 0) continue;
    const int64_t units = std::min(_sellable_after_delta(state, change, output), limit);
    if (units <= 0) continue;
    _add_inventory_delta(sales, output, -units);
    silver += units * get_int(adapter, "sale_price", 0);
    lines.push_back(format(get_string(adapter, "trade_summary", LINE_SALE), {Value(units)}));
  }
  const int64_t dried = std::min(_sellable_after_delta(state, change, DRIED_SWEET_POTATO),
                                 external ? DRIED_LIMIT_EXTERNAL : DRIED_LIMIT_INTERNAL);
  if (dried > 0) {
    _add_inventory_delta(sales, DRIED_SWEET_POTATO, -dried);
    silver += dried * DRIED_PRICE;
    lines.push_back(fmt(LINE_DRIED_SOLD, dried));
  }
  if (external) {
    // The reserve is taken off before the limit applies: 20 in stock leave 12 spare and sell 5, 11
    // leave 3 and sell 3, and 6 sell none.
    const int64_t spare = std::min(
        std::max<int64_t>(0, _sellable_after_delta(state, change, SWEET_POTATO) - SWEET_POTATO_RESERVE),
        SWEET_POTATO_LIMIT);
    if (spare > 0) {
      _add_inventory_delta(sales, SWEET_POTATO, -spare);
      silver += spare * SWEET_POTATO_PRICE;
      lines.push_back(fmt(LINE_SPARE_SOLD, spare));
    }
  }
  if (silver == 0 && lines.empty()) lines.push_back(LINE_NOTHING_SOLD);
  // The bonus belongs to a month with income, so it is added after the sales are summed and left
  // out when they brought no silver.
  if (silver > 0)
    silver += get_int(dict_ref(state, "market"), "counting_house_level", 0) * COUNTING_HOUSE_BONUS;
  return sales_plan(silver, std::move(sales), kit::words(lines));
}

// Each record costs its daily wage times its active days, so a contract with 12 days left at a
// wage of 3 costs 36 and not a full month.
int64_t MonthlyDomainPlans::_monthly_staff_cost_from_records(const Value& records) {
  int64_t total = 0;
  if (!records.is_array()) return 0;
  for (const Value& r : records) total += get_int(r, "daily_wage", 0) * get_int(r, "active_days", 0);
  return total;
}

int64_t MonthlyDomainPlans::_monthly_staff_ration_cost_from_records(const Value& records) {
  int64_t total = 0;
  if (!records.is_array()) return 0;
  for (const Value& r : records) total += get_int(r, "daily_ration", 0) * get_int(r, "active_days", 0);
  return total;
}

// Counted in units of food for the whole month: a family of 3, also the default, needs 6, and the
// need never falls below 2.
int64_t MonthlyDomainPlans::_household_monthly_food_need(const Value& state) {
  return std::max<int64_t>(2, get_int(dict_ref(state, "population"), "family", 3) * 2);
}

// Takes food item by item, writes it into `change` as negative deltas and returns what could not
// be covered. A need of 10 against 4 dried, 3 fresh and 2 millet with no radish takes all 9 and
// returns 1. Because it reads stock through `change`, a second call finds only what the first one
// left.
int64_t MonthlyDomainPlans::_consume_food_into_change(const Value& state, Value& change, int64_t need) {
  int64_t missing = std::max<int64_t>(0, need);
  for (const char* item : FOOD_ORDER) {
    if (missing <= 0) break;
    const int64_t taken = std::min(missing, _sellable_after_delta(state, change, item));
    _add_inventory_delta(change, item, -taken);
    missing -= taken;
  }
  return missing;
}

// ============================================================================
// The month computation
// ============================================================================

Value MonthlyDomainPlans::_settle_policy_bundle(const Value& state, const Value& policies) const {
  return _settle_policy_bundle(state, policies, true);
}

Value MonthlyDomainPlans::_settle_policy_bundle(const Value& state, const Value& policies_in,
                                                bool domain_changes) const {
  return _finish_month(state, _month_draft(state, policies_in, domain_changes));
}

Value MonthlyDomainPlans::_month_draft(const Value& state, const Value& policies_in,
                                       bool domain_changes) const {
  const Value no_policies = Value::object();
  // The empty object must outlive this reference. Policies that are no object therefore take the
  // fallback branch of each of the four choices below.
  const Value& policies = policies_in.is_object() ? policies_in : no_policies;
  std::vector<std::string> lines;

  // 1-2. Timeline and job contributions.
  Value timeline = MonthTimeline::_month_timeline(state, domain_changes);
  const int64_t start_day = get_int(timeline, "start_day");
  const int64_t end_day = get_int(timeline, "end_day");
  // This refers into `timeline`, which must not be moved until wages and rations have been worked
  // out from it.
  const Value& records = array_ref(timeline, "contract_records");
  const Value jobs = _monthly_job_contribution(state, records);

  // 3. Farm plan and the running figures.
  Value farm = _farm_monthly_plan(state);
  // Kept apart from the running `grain` so that step 7 can book just the difference; the harvest
  // itself arrives through the farm's inventory change.
  const int64_t farm_base = get_int(farm, "grain_gain", 0);
  const int64_t planted = _planted_plot_count(state);
  int64_t grain = farm_base;
  int64_t batches = 0;
  int64_t policy_silver = 0;
  int64_t prestige = 0;
  // The threat's moves, replayed in order on the threat when the month is finished.
  Value threat_ops = Value::array();
  // Order matters because figures are clamped after each move: from 98, +6 then -3 ends at 97,
  // while -3 then +6 ends at 100. The moves must therefore not be summed or sorted.
  auto shift = [&threat_ops](const char* key, int64_t delta) {
    threat_ops.push_back(Value::array({key, delta}));
  };
  Value change = Value::object();
  Value resources = Value::object();

  // 4. Pawn plan.
  Value pawn = Value::object();
  int64_t pawn_silver = 0;
  if (_pawn_plan) {
    pawn = _pawn_plan(state, PERIOD_DAYS);
    if (!pawn.is_object()) pawn = Value::object();
    _merge_inventory_change(change, dict_ref(pawn, "inventory_change"));
    _merge_numeric_change(resources, dict_ref(pawn, "resource_change"));
    pawn_silver = get_int(dict_ref(pawn, "currency_change"), "silver_wen", 0);
    // Pawn silver joins the policy silver and is also kept on its own, because the finish counts
    // it among the takings available for wages. It must not be added again to the month's total.
    policy_silver += pawn_silver;
    append_lines(lines, value_ref(pawn, "period_summary"));
  }

  // 5. The four policies.
  const std::string production = get_string(policies, "production");
  // An unknown or missing production policy is treated as grain focus. From a farm plan of 6 grain
  // and 4 planted plots, workshop focus gives 5 grain and 3 batches, mixed crops 8 and 1, grain
  // focus 10 and none.
  if (production == "workshop_focus") {
    grain = take_off(grain, 1);
    batches += 3;
    lines.push_back(LINE_WORKSHOP_FOCUS);
  } else if (production == "mixed_crops") {
    grain += std::min<int64_t>(2, planted);
    batches += 1;
    lines.push_back(LINE_MIXED_CROPS);
  } else {
    grain += planted;
    lines.push_back(LINE_GRAIN_FOCUS);
  }
  const std::string trade = get_string(policies, "trade");
  // This choice moves only attention and grain. The selling it stands for happens in step 10, once
  // production and deliveries are known.
  if (trade == "external_trade") {
    shift("official_attention", 6);
    lines.push_back(LINE_EXTERNAL_TRADE);
  } else if (trade == "stockpile") {
    grain += std::min<int64_t>(2, planted);
    shift("official_attention", -3);
    lines.push_back(LINE_STOCKPILE);
  } else {
    lines.push_back(LINE_INTERNAL_STABILITY);
  }
  const std::string staff = get_string(policies, "staff");
  if (staff == "hire_workers") {
    grain += std::min<int64_t>(2, planted);
    batches += 1;
    policy_silver -= 90;
    lines.push_back(LINE_HIRE_WORKERS);
  } else if (staff == "settle_people") {
    grain = take_off(grain, 2);
    shift("public_unrest", -12);
    prestige += 6;
    lines.push_back(LINE_SETTLE_PEOPLE);
  } else {
    prestige += 2;
    lines.push_back(LINE_CAREFUL_WORK);
  }
  const std::string defense = get_string(policies, "defense");
  // An unknown or missing defense policy falls to holding the walls, which costs 45 and lowers the
  // bandit threat by 12.
  if (defense == "patrol_out") {
    policy_silver -= 35;
    shift("bandit_threat", -7);
    lines.push_back(LINE_PATROL_OUT);
  } else if (defense == "train_militia") {
    grain = take_off(grain, 1);
    shift("bandit_threat", -9);
    lines.push_back(LINE_TRAIN_MILITIA);
  } else {
    policy_silver -= 45;
    shift("bandit_threat", -12);
    lines.push_back(LINE_HOLD_WALLS);
  }

  // 6. Job contributions.
  grain += get_int(jobs, "farm_gain");
  // The job batches must be added before the ventures run, since the total is what each venture
  // plans with.
  batches += get_int(jobs, "workshop_batches");
  policy_silver += get_int(jobs, "trade_silver");
  shift("bandit_threat", -get_int(jobs, "patrol_reduction"));
  append_lines(lines, value_ref(jobs, "summary"));

  // 7. The harvest enters as the crops' own items; every other grain change as sweet potatoes.
  _merge_inventory_change(change, dict_ref(farm, "inventory_change"));
  // With 6 grain from the farm plan and a running figure of 10, 4 sweet potatoes are added; with a
  // figure of 5, one is taken away.
  _add_inventory_delta(change, SWEET_POTATO, grain - farm_base);

  // 8. Ventures.
  const Value ventures = _venture_monthly_plan(state, batches);
  _merge_inventory_change(change, dict_ref(ventures, "inventory_change"));
  const Value venture_gains = get_dict(ventures, "gains");
  const int64_t soap_gain = get_int(venture_gains, "soap_gain", 0);
  for (const Value& shortage : array_ref(ventures, "shortages")) {
    const Value& deltas = dict_ref(shortage, "threat_delta");
    // The third element marks a move that the finish clamps to 0..100 in both directions, where
    // the other reductions only stop at 0.
    for (const auto& [key, delta] : deltas.items())
      threat_ops.push_back(Value::array({key, as_int(delta), true}));
    lines.push_back(get_string(shortage, "summary", LINE_SHORTAGE));
  }

  // 9. Orders falling due.
  Value orders =
      MonthTimeline::_monthly_order_expiry_change(state, start_day, end_day, change, domain_changes);
  // Merged after the ventures and before the sales: goods made this month can fill an order, and
  // the market gets only what the deliveries left.
  _merge_inventory_change(change, dict_ref(orders, "inventory_change"));
  append_lines(lines, value_ref(orders, "summary"));
  if (const int64_t penalty = get_int(orders, "attitude_penalty", 0); penalty > 0) {
    shift("public_unrest", penalty);
  }

  // 10. Sales.
  const Value sales = _trade_monthly_plan(state, policies, change);
  _merge_inventory_change(change, dict_ref(sales, "inventory_change"));
  const int64_t trade_silver = get_int(orders, "silver_wen", 0) + get_int(sales, "silver_wen", 0);
  append_lines(lines, value_ref(sales, "summary"));

  // 11-12. Wages and rations of the hired members.
  const int64_t wage_cost = _monthly_staff_cost_from_records(records);
  const int64_t ration_cost = _monthly_staff_ration_cost_from_records(records);
  int64_t missing_rations = 0;
  if (ration_cost > 0) {
    // Rations are drawn after the sales and before the household eats. If 10 are needed and 8
    // found, the 2 missing raise unrest by 4 and later add 60 to the arrears.
    missing_rations = _consume_food_into_change(state, change, ration_cost);
    lines.push_back(LINE_RATIONS_BOOKED);
    if (missing_rations > 0) {
      resources["staff_ration_shortage_accumulated"] =
          get_int(resources, "staff_ration_shortage_accumulated", 0) + missing_rations;
      shift("public_unrest", 2 * missing_rations);
      lines.push_back(fmt(LINE_RATIONS_SHORT, missing_rations));
    }
  }

  Value draft = Value::object();
  // Matches the 17 members written below. The finish looks them up by these names, so a renamed
  // key must change in both places.
  reserve_members(draft, 17);
  draft["timeline"] = std::move(timeline);
  draft["farm"] = std::move(farm);
  draft["pawn"] = std::move(pawn);
  draft["orders"] = std::move(orders);
  draft["lines"] = kit::words(lines);
  draft["threat_ops"] = std::move(threat_ops);
  draft["change"] = std::move(change);
  draft["resources"] = std::move(resources);
  draft["venture_gains"] = venture_gains;
  draft["grain"] = grain;
  draft["policy_silver"] = policy_silver;
  draft["prestige"] = prestige;
  draft["soap_gain"] = soap_gain;
  draft["trade_silver"] = trade_silver;
  draft["pawn_silver"] = pawn_silver;
  draft["wage_cost"] = wage_cost;
  draft["missing_rations"] = missing_rations;
  return draft;
}

// Takes the draft by value and finishes it as a mutable object, so its parts are moved into the
// result instead of copied.
Value MonthlyDomainPlans::_finish_month(const Value& state, Value draft) const {
  return _finish(state, draft);
}

// The const draft selects the copying helpers, so it stays whole and can be finished again.
Value MonthlyDomainPlans::_finish_month_in_place(const Value& state, const Value& draft) const {
  return _finish(state, draft);
}

// The wages are charged in full, whatever the finish found short of them:
// the arrears only measure what the month's own takings could not cover.
MonthlyDomainPlans::Silver MonthlyDomainPlans::_silver(const Value& state, const Value& draft) {
  // Pawn silver is already inside the policy silver and is not added here. With a purse of 100 and
  // a request of -130, 100 is affordable and 30 uncovered; with a request of -60, all of it is
  // affordable.
  const int64_t purse = get_int(dict_ref(state, "market"), "silver_wen", 0);
  Silver s;
  s.requested =
      get_int(draft, "policy_silver") + get_int(draft, "trade_silver") - get_int(draft, "wage_cost");
  s.affordable = s.requested;
  if (s.requested < 0 && purse + s.requested < 0) {
    s.affordable = -purse;
    s.uncovered = -(purse + s.requested);
  }
  return s;
}

// What the calendar's projection shows of the month, without the changes
// the whole finish copies out of the kept draft.
Value MonthlyDomainPlans::_month_figures_in_place(const Value& state, const Value& draft) {
  const Silver silver = _silver(state, draft);
  Value figures = Value::object();
  // Appends straight to the object's storage, without looking for an existing key, so each name
  // may be written once only. The values must stay equal to the same members of the whole finish.
  auto& members = figures.get_ref<Value::object_t&>();
  members.reserve(8);
  members.emplace_back("silver_wen", silver.requested);
  members.emplace_back("requested_silver_delta", silver.requested);
  members.emplace_back("affordable_silver_delta", silver.affordable);
  members.emplace_back("actual_silver_delta", silver.affordable);
  members.emplace_back("unpaid_cost", silver.uncovered);
  members.emplace_back("grain_gain", get_int(draft, "grain"));
  members.emplace_back("soap_gain", get_int(draft, "soap_gain"));
  members.emplace_back("venture_gains", value_ref(draft, "venture_gains"));
  return figures;
}

template <typename Draft>
Value MonthlyDomainPlans::_finish(const Value& state, Draft& draft) const {
  auto& timeline = draft_part(draft, "timeline");
  auto& farm = draft_part(draft, "farm");
  auto& pawn = draft_part(draft, "pawn");
  auto& orders = draft_part(draft, "orders");
  // Bound with `auto&&` because a kept draft yields a temporary copy here, whose life this
  // reference extends to the end of the function.
  auto&& change = draft_own(draft, "change");
  auto&& resources = draft_own(draft, "resources");
  std::vector<std::string> lines;
  append_lines(lines, draft_part(draft, "lines"));
  const int64_t grain = get_int(draft, "grain");
  const int64_t prestige = get_int(draft, "prestige");
  const int64_t soap_gain = get_int(draft, "soap_gain");
  const int64_t trade_silver = get_int(draft, "trade_silver");
  const int64_t pawn_silver = get_int(draft, "pawn_silver");
  const int64_t wage_cost = get_int(draft, "wage_cost");
  const int64_t missing_rations = get_int(draft, "missing_rations");
  Value threat = get_dict(state, "threat");
  for (const Value& op : array_ref(draft, "threat_ops")) {
    const std::string key = op[0].get<std::string>();
    const int64_t delta = as_int(op[1]);
    // A three-element move comes from a venture shortage and is clamped at both ends; a
    // two-element one follows the rule of `shift_threat`.
    if (op.size() > 2) {
      threat[key] = std::clamp<int64_t>(get_int(threat, key, 0) + delta, 0, THREAT_MAX);
    } else {
      shift_threat(threat, key, delta);
    }
  }

  // 13-14. What the month brings in before wages, and the wages it cannot pay.
  const Value& market = dict_ref(state, "market");
  const int64_t purse = get_int(market, "silver_wen", 0);
  // Policy costs are left out of this sum. A purse of 20 with 50 from trade against wages of 100
  // leaves 30 short; with 2 missing rations at 30 each, the month's arrears come to 90.
  const int64_t before_staff = purse + std::max<int64_t>(0, trade_silver) + std::max<int64_t>(0, pawn_silver);
  const int64_t wages_short =
      wage_cost > 0 ? std::max<int64_t>(0, wage_cost - std::max<int64_t>(0, before_staff)) : 0;
  const int64_t unpaid = wages_short + ARREARS_PER_MISSING_RATION * missing_rations;

  // 15. Departures of expiring short contracts.
  Value departures = take_array(timeline, "member_departure");
  Value staff_departed = Value::array();
  for (const Value& d : departures) {
    if (get_string(d, "reason") != "contract_expired") continue;
    const std::string id = get_string(d, "member_id");
    staff_departed.push_back(
        Value{{"id", id},
              {"name", PlayerFacingNames::display_name(id, get_string(d, "name"), UNNAMED_MEMBER)},
              {"reason", "contract_expired"}});
  }

  // 16. Arrears.
  const int64_t previous = get_int(state, "staff_unpaid_accumulated", 0);
  if (unpaid > 0) {
    std::string leaver;
    std::string leaver_name;
    // Old and new arrears count together: 40 owed before and 90 now make 130, which passes the
    // limit of 100. One member leaves at most, the first in stored order, whatever the contract's
    // type.
    if (previous + unpaid >= ARREARS_DEPARTURE_LIMIT) {
      const Value& contracts = dict_ref(dict_ref(state, "roster"), "contracts");
      for (const auto& [member_id, contract] : contracts.items()) {
        bool departing = false;
        // Members whose contract already expires this month are passed over, so nobody is listed
        // as departing twice.
        for (const Value& d : departures) departing = departing || get_string(d, "member_id") == member_id;
        if (departing) continue;
        leaver = member_id;
        leaver_name =
            PlayerFacingNames::display_name(member_id, get_string(contract, "name"), UNNAMED_MEMBER);
        break;
      }
    }
    if (!leaver.empty()) {
      staff_departed.push_back(Value{{"id", leaver}, {"name", leaver_name}});
      departures.push_back(Value{{"member_id", leaver}, {"reason", "staff_unpaid"}, {"name", leaver_name}});
      // The departure cancels the old sum, and this month's shortfall is not booked: with 40 owed
      // before, the change is -40.
      resources["staff_unpaid_accumulated"] = get_int(resources, "staff_unpaid_accumulated", 0) - previous;
      lines.push_back(LINE_STAFF_SCATTERED);
    } else {
      // Nobody left to walk out: the arrears stay owed.
      resources["staff_unpaid_accumulated"] = get_int(resources, "staff_unpaid_accumulated", 0) + unpaid;
      lines.push_back(fmt(LINE_WAGES_OWED, unpaid));
    }
  } else if (previous > 0) {
    // A month without any shortfall clears the earlier arrears in full.
    resources["staff_unpaid_accumulated"] = get_int(resources, "staff_unpaid_accumulated", 0) - previous;
  }

  // 17. Household food.
  if (const int64_t missing = _consume_food_into_change(state, change, _household_monthly_food_need(state));
      missing > 0) {
    // Each missing unit of household food adds 2 to unrest: a need of 6 with 4 found adds 4. The
    // family eats last, from what sales and staff rations left.
    shift_threat(threat, "public_unrest", 2 * missing);
    lines.push_back(LINE_HOUSEHOLD_SHORT);
  }

  // 18. Silver.
  const auto [requested, affordable, uncovered] = _silver(state, draft);
  Value currency = Value::object();
  if (affordable != 0) currency["silver_wen"] = affordable;
  if (uncovered > 0) currency["unpaid_silver"] = uncovered;

  // 19. Prestige.
  if (prestige != 0) {
    // Half the prestige, cut to a whole number, comes off unrest: 6 lowers it by 3 and 2 by 1.
    // This follows the food step, so it eases unrest raised there as well.
    shift_threat(threat, "public_unrest", -(prestige / 2));
    resources["prestige"] = get_int(resources, "prestige", 0) + prestige;
  }

  // 20-22. Domain changes and the farm's and the timeline's lines.
  append_lines(lines, value_ref(farm, "summary"));
  append_lines(lines, value_ref(timeline, "summary"));

  Value result = Value::object();
  reserve_members(result, 27);  // room for every key: no growth copies of the changes
  result["title"] = RESULT_TITLE;
  // The lines must be complete by now, because the body joins them here and `policy_summary`
  // repeats the same list below.
  result["body"] = fmt(RESULT_BODY, join(lines, "、"));
  result["emphasis"] = kit::words({EMPHASIS_POLICIES, EMPHASIS_AGGREGATE});
  // This figure is what the month asked for, while `currency_change` carries what the purse could
  // bear. With a purse of 100 and a request of -130 they read -130 and -100.
  result["silver_wen"] = requested;
  result["requested_silver_delta"] = requested;
  result["affordable_silver_delta"] = affordable;
  result["actual_silver_delta"] = affordable;
  result["unpaid_cost"] = uncovered;
  result["grain_gain"] = grain;
  result["soap_gain"] = soap_gain;
  result["venture_gains"] = std::move(draft_own(draft, "venture_gains"));
  result["prestige_gain"] = prestige;
  result["staff_unpaid_this_period"] = unpaid;
  result["staff_departed"] = std::move(staff_departed);
  result["member_departure"] = std::move(departures);
  // `change` and `resources` are moved away here, so a later step that needs them has to come
  // before these lines.
  result["inventory_change"] = std::move(change);
  result["currency_change"] = std::move(currency);
  result["resource_change"] = std::move(resources);
  // The plans are read to the end: their changes are moved into the result.
  result["farm_change"] = take_dict(farm, "farm_change");
  result["trade_change"] = take_dict(orders, "trade_change");
  result["roster_change"] = take_dict(timeline, "roster_change");
  result["manor_change"] = take_dict(timeline, "manor_change");
  result["pawn_change"] = take_dict(pawn, "pawn_change");
  result["storage_change"] = take_dict(pawn, "storage_change");
  result["npc_change"] = take_dict(pawn, "npc_change");
  // Holds the whole threat section with its new values, unlike the inventory and resource changes,
  // which are differences.
  result["chapter1_longform_change"] = Value{{"threat", std::move(threat)}};
  result["policy_summary"] = kit::words(lines);
  return result;
}

}  // namespace tv

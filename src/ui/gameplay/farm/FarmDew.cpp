// FarmDew. Sections: texts; suihua dew; the labour plan and round; the
// rewarded labour command and its entry in the read model.

#include "ui/gameplay/farm/FarmDew.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"

namespace tv {

using namespace kit;
using Farm = FarmSection;

namespace {

constexpr const char* DEW_NO_BOTTLE_TITLE = "岁华瓶尚未显现";
constexpr const char* DEW_NO_BOTTLE_BODY = "薪火系统降临后，岁华瓶才会常驻农田。";
constexpr const char* DEW_EMPTY_TITLE = "岁华露已用尽";
constexpr const char* DEW_EMPTY_MONTH_BODY = "岁华一旬盈一瓶；也可通过激励广告补满。";
constexpr const char* DEW_EMPTY_DAY_BODY = "每日清晨会凝聚一滴；也可通过激励广告补满至三滴。";
constexpr const char* DEW_NO_CROP_TITLE = "空地不能催生";
constexpr const char* DEW_NO_CROP_BODY = "岁华露只推进已经播种的作物，不会替你凭空长出种苗。";
constexpr const char* DEW_RIPE_TITLE = "作物已经成熟";
constexpr const char* DEW_RIPE_BODY = "这一垄已经能收，岁华露不能再添成熟度。";
constexpr const char* DEW_PAUSED_TITLE = "作物正在缓苗";
constexpr const char* DEW_PAUSED_BODY = "这垄苗今天被延后了生长，岁华露不补水也不跳过这次停长。";
constexpr const char* DEW_DROUGHT_TITLE = "旱土还没润开";
constexpr const char* DEW_DROUGHT_BODY = "岁华露只压缩时间，不能替代浇水；先让根边有水。";
constexpr const char* DEW_PREVIEW_TITLE = "滴露催熟";
constexpr const char* DEW_PREVIEW_BODY =
    "消耗 1 滴岁华露，缩短 1/3 生长时间（推进 %d 天）；三滴恰好催熟。水分和肥力不会补充。";
constexpr const char* DEW_TITLE = "岁华露压进田垄";
constexpr const char* DEW_BODY =
    "%s的光阴被压进一瞬：缩短 1/3 生长时间（推进 %d 天）。水分与肥力仍按原状结算。";
constexpr const char* DEW_RIPE_DONE_TITLE = "岁华一滴，作物催熟";
constexpr const char* DEW_RIPE_DONE_BODY =
    "%s越过最后一道生长期，当场成熟可收。三滴岁华露，把 %d 天的光阴收进三天；村里人若知道，怕是要把磨盘吞了。"
    "岁华露只压缩时间，没有补水添肥。";

constexpr const char* LABOR_EMPHASIS = "帮工";
constexpr const char* LABOR_NO_RECEIPT_TITLE = "奖励凭据缺失";
constexpr const char* LABOR_NO_RECEIPT_BODY = "只有广告完成回调才能请帮工驻场。";
constexpr const char* LABOR_NOT_MONTH_TITLE = "帮工尚未上门";
constexpr const char* LABOR_NOT_MONTH_BODY =
    "按日求生的日子，地里的活还得亲手来；庄园立住之后，乡邻才来讨帮工的活计。";
constexpr const char* LABOR_HONOURED_TITLE = "奖励已经到账";
constexpr const char* LABOR_HONOURED_BODY = "同一笔广告交易不能重复请帮工。";
constexpr const char* LABOR_STAYING_TITLE = "帮工驻场中";
constexpr const char* LABOR_STAYING_BODY = "乡邻还在田里帮工（约剩 %d 天），这一旬期满再雇。";
constexpr const char* LABOR_NO_WORK_TITLE = "田里没有急活";
constexpr const char* LABOR_NO_WORK_BODY = "水痕与肥力都还稳，暂不需要帮工下地。";
// Our own refusal: the ad service has no completed, unconsumed record of the id.
constexpr const char* LABOR_UNCONFIRMED_TITLE = "广告凭据无效";
constexpr const char* LABOR_UNCONFIRMED_BODY = "广告服务没有这次观看完成且未领取的记录，帮工不能下地。";
constexpr const char* LABOR_PREVIEW_TITLE = "请帮工驻场一旬";
constexpr const char* LABOR_PREVIEW_BODY =
    "看一段广告，请乡邻驻场一旬：每天清晨替你巡田，浇水施肥照做，不耗你的体力与时辰；材料照账扣，当日劳作账会"
    "记清楚。";
constexpr const char* LABOR_TITLE = "帮工驻场一旬";
constexpr const char* LABOR_NARRATION_TITLE = "帮工驻场";
constexpr const char* LABOR_WATERED = "今日替 %d 垄缺水地块浇足了水";
constexpr const char* LABOR_MANURED = "给最瘦的一垄压了层腐熟堆肥";
constexpr const char* LABOR_IDLE = "今日巡了一圈，田里暂时没有要紧活";
constexpr const char* LABOR_BODY =
    "乡邻帮工驻场一旬，%"
    "s；此后每天清晨都会替你巡田。帮工出力不耗你的体力与时辰，浇地的水、下地的粪肥照账扣，产量仍按田里长势算"
    "。";
constexpr const char* LABOR_HINT_STAY = "帮工驻场中·还有%d天";
constexpr const char* LABOR_HINT_CALM = "水痕与肥力都稳，暂不需要帮工";
constexpr const char* LABOR_TASK_NOTE = "帮工代劳";

// The hands compost the leanest plot below this fertility.
constexpr int64_t COMPOST_BELOW = 80;

int64_t labor_until(const Value& farm) { return get_int(farm, "labor_until_day"); }

/// Days of the stay left, counting today: 11 on the hiring day, 1 on its last.
int64_t stay_days_left(const Value& farm, const Value& state) {
  return std::max<int64_t>(1, labor_until(farm) - Farm::today(state) + 1);
}

std::string transaction_arg(const Value& command) {
  return trim(Farm::text_arg(command, "transaction_id", ""));
}

}  // namespace

FarmDew::FarmDew(const FarmCatalog& catalog, const FarmSection& section, const FarmGrowth& growth,
                 const FarmTools& tools)
    : _catalog(catalog), _section(section), _growth(growth), _tools(tools) {}

int64_t FarmDew::suihua_step(int64_t growth_days) {
  return std::max<int64_t>(1, round_to_int(static_cast<double>(std::max<int64_t>(1, growth_days)) / 3.0));
}

// ============================================================================
// Suihua dew
// ============================================================================

const Value* FarmDew::_dew_plot(const Value& farm, const Value& command) const {
  // 0 or none: the selected plot; a negative or broken id names no plot.
  int64_t id = Farm::whole_arg(command, "plot_id", 0);
  if (id == 0) id = get_int(farm, "selected_plot_id", 0);
  return Farm::plot(farm, id);
}

Verdict FarmDew::check_dew(const Value& state, const Value& command) const {
  const Value& xinhuo = dict_ref(state, "xinhuo");
  if (!get_bool(xinhuo, "activated") || Farm::held(state, "suihua_bottle") <= 0)
    return refusal(DEW_NO_BOTTLE_TITLE, DEW_NO_BOTTLE_BODY, words({"岁华瓶"}));
  if (get_int(xinhuo, "dew_current") <= 0) {
    const bool monthly = Farm::month_mode(state);
    return refusal(DEW_EMPTY_TITLE, monthly ? DEW_EMPTY_MONTH_BODY : DEW_EMPTY_DAY_BODY,
                   words({"0/3 滴", monthly ? "每旬盈瓶" : "每日凝聚"}));
  }
  Value farm_scratch;
  const Value& farm = _section.read(state, farm_scratch);
  const Value* plot = _dew_plot(farm, command);
  if (plot == nullptr || !Farm::planted(*plot))
    return refusal(DEW_NO_CROP_TITLE, DEW_NO_CROP_BODY, words({"先播种"}));
  if (Farm::ripe(*plot)) return refusal(DEW_RIPE_TITLE, DEW_RIPE_BODY, words({"可以收获"}));
  if (get_int(*plot, "growth_delay_days") > 0)
    return refusal(DEW_PAUSED_TITLE, DEW_PAUSED_BODY, words({"先等缓苗"}));
  // Dew compresses time; it does not stand in for water.
  const Value& c = _catalog.crop_or_empty(member_text(*plot, "crop_id"));
  if (_growth.drought_blocks(state, farm, *plot, c, -1))
    return refusal(DEW_DROUGHT_TITLE, DEW_DROUGHT_BODY, words({"需要浇水"}));
  return {};
}

// The preview reckons the step from the crop's growth days, the settle from the plot's own.
Value FarmDew::offer_dew(const Value& state, const Value& command) const {
  Value farm_scratch;
  const Value& farm = _section.read(state, farm_scratch);
  const Value& plot = *_dew_plot(farm, command);
  const Value& c = _catalog.crop_or_empty(member_text(plot, "crop_id"));
  const int64_t step = suihua_step(std::max<int64_t>(1, get_int(c, "growth_days", 60)));
  return Value{{"blocked", false},
               {"title", DEW_PREVIEW_TITLE},
               {"body", fmt(DEW_PREVIEW_BODY, step)},
               {"plot", plot},
               {"step_days", step}};
}

Value FarmDew::build_dew(const Value& state, const Value& command) const {
  Value farm_scratch;
  const Value& farm = _section.read(state, farm_scratch);
  const Value& plot = *_dew_plot(farm, command);
  const Value& c = _catalog.crop_or_empty(member_text(plot, "crop_id"));
  const Value* stored = find(plot, "growth_days");
  const int64_t g = std::max<int64_t>(
      1, stored != nullptr && is_number(*stored) ? as_int(*stored) : get_int(c, "growth_days", 60));
  const int64_t step = suihua_step(g);
  const int64_t acceleration = std::max<int64_t>(0, get_int(plot, "growth_acceleration_days")) + step;
  const int64_t today = Farm::today(state);
  const int64_t planted = has(plot, "planted_day") ? get_int(plot, "planted_day") : today;
  const int64_t elapsed = std::max<int64_t>(0, today - planted) + acceleration -
                          std::max<int64_t>(0, get_int(plot, "growth_days_delayed"));
  // Days already grown count; the stage never falls.
  const int64_t next = std::clamp<int64_t>(std::max(get_int(plot, "growth_stage") + step, elapsed), 0, g);
  const bool ripe = next >= g;
  const Value update = Value{{"growth_acceleration_days", acceleration},
                             {"growth_stage", next},
                             {"harvest_ready", ripe},
                             {"stage", ripe ? std::string("可收获") : _growth.stage_name(c, next)},
                             {"progress", _growth.stage_progress(c, next)},
                             {"state", ripe ? "harvestable" : "normal"},
                             {"texture_type", ripe ? "harvest" : "growing"},
                             {"crop_icon", _growth.crop_icon(c, ripe ? "harvest" : "growing")}};
  const std::string name = member_text_or(c, "name", FarmGrowth::DEFAULT_CROP_NAME);
  const std::string title = ripe ? DEW_RIPE_DONE_TITLE : DEW_TITLE;
  const std::string body = ripe ? fmt(DEW_RIPE_DONE_BODY, name, g) : fmt(DEW_BODY, name, step);
  const Value emphasis =
      ripe ? words({"岁华露 -1", "立即成熟"}) : words({"岁华露 -1", fmt("光阴 +%d 日", step)});
  const int64_t plot_id = Farm::plot_id(plot);
  Value effects = Value{{"xinhuo_change", Value{{"dew_delta", -1}}},
                        {"farm_change", Value{{"plot_updates", Value{{std::to_string(plot_id), update}}},
                                              {"append_growth_record", body}}},
                        {"narration", Value{{"title", title}, {"body", body}, {"emphasis", emphasis}}}};
  if (ripe) effects["npc_change"] = Value{{"village_attitude", 1}};
  Value result = Value{{"success", true},      {"blocked", false}, {"title", title},    {"body", body},
                       {"emphasis", emphasis}, {"matured", ripe},  {"plot_id", plot_id}};
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// The labour plan and round
// ============================================================================

bool FarmDew::stay_active(const Value& state) const {
  return Farm::month_mode(state) && labor_until(dict_ref(state, "farm")) >= Farm::today(state);
}

bool FarmDew::worked_today(const Value& state) const {
  return get_int(dict_ref(state, "farm"), "labor_last_work_day") == Farm::today(state);
}

Value FarmDew::labor_round_plan(const Value& state) const {
  Value farm_scratch;
  const Value& farm = _section.read(state, farm_scratch);
  Value plan = Value{{"water_plot_ids", Value::array()},
                     {"water_item_id", WaterEconomyResolver::DIRTY_WATER},
                     {"water_cost_each", 0},
                     {"manure_plot_id", 0},
                     {"inventory_cost", Value::object()},
                     {"work_count", 0}};
  // The whole round uses the one water that covers the selected plot's crop.
  // The supply and the costs read the inventory, the buffs and the selected
  // plot of the normalised farm: no copy of the state (a whole game per
  // checkpoint) for the overview.
  const Value supply = WaterEconomyResolver::irrigation_supply(state, _tools.water_cost_in(state, farm));
  const std::string item = member_text_or(supply, "item_id", WaterEconomyResolver::DIRTY_WATER);
  plan["water_item_id"] = item;
  int64_t budget = get_int(supply, "amount");
  int64_t work = 0;
  for (const Value& plot : array_ref(farm, "plots")) {
    if (member_text(plot, "state") == "locked" || !Farm::planted(plot) || Farm::ripe(plot) ||
        member_text(plot, "water_state") == "watered")
      continue;
    const Value* crop = _catalog.crop(member_text(plot, "crop_id"));
    const int64_t cost = crop != nullptr ? _tools.water_cost(state, crop) : _tools.water_cost_in(state, farm);
    if (!get_bool(supply, "available") || budget < cost) continue;
    plan["water_plot_ids"].push_back(Farm::plot_id(plot));
    plan["water_cost_each"] = cost;
    budget -= cost;
    plan["inventory_cost"][item] = get_int(plan["inventory_cost"], item) - cost;
    ++work;
  }
  const FarmToolRow& compost = *FarmTools::row(FarmTools::MANURE);
  if (Farm::tech_completed(state, compost.technique) &&
      Farm::held(state, compost.material) >= compost.material_count) {
    // The leanest planted plot below the line; on a tie the first in order.
    int64_t best_id = 0, best = COMPOST_BELOW;
    for (const Value& plot : array_ref(farm, "plots")) {
      if (member_text(plot, "state") == "locked" || !Farm::planted(plot)) continue;
      const int64_t fertility = get_int(plot, "fertility", 70);
      if (fertility < best) {
        best = fertility;
        best_id = Farm::plot_id(plot);
      }
    }
    if (best_id > 0) {
      plan["manure_plot_id"] = best_id;
      plan["inventory_cost"][compost.material] =
          get_int(plan["inventory_cost"], compost.material) - compost.material_count;
      ++work;
    }
  }
  plan["work_count"] = work;
  return plan;
}

Value FarmDew::labor_round_effects(const Value& state) const {
  const Value plan = labor_round_plan(state);
  Value farm_scratch;
  const Value& farm = _section.read(state, farm_scratch);
  Value updates = Value::object();
  int64_t watered = 0, manured = 0;
  for (const Value& id : array_ref(plan, "water_plot_ids")) {
    const Value* plot = Farm::plot(farm, as_int(id));
    if (plot == nullptr) continue;
    const Value change = _tools.plot_update(state, *plot, FarmTools::WATER);
    if (change.empty()) continue;
    updates[std::to_string(as_int(id))] = change;
    ++watered;
  }
  if (const Value* plot = Farm::plot(farm, get_int(plan, "manure_plot_id")); plot != nullptr) {
    Value& entry = updates[std::to_string(Farm::plot_id(*plot))];
    if (!entry.is_object()) entry = Value::object();
    // Compost writes its fields over a watering of the same plot; the water fields stay.
    const Value compost = _tools.plot_update(state, *plot, FarmTools::MANURE);
    for (const auto& [key, value] : compost.items()) entry[key] = value;
    ++manured;
  }
  Value tasks = Value::object();
  const Value done = Value{{"state", "done"}, {"remaining_time", LABOR_TASK_NOTE}};
  if (watered > 0) tasks[FarmTools::WATER] = done;
  if (manured > 0) tasks[FarmTools::MANURE] = done;
  return Value{{"plot_updates", std::move(updates)},
               {"inventory_change", get_dict(plan, "inventory_cost")},
               {"task_updates", std::move(tasks)},
               {"watered", watered},
               {"manured", manured}};
}

// ============================================================================
// The rewarded labour command
// ============================================================================

Verdict FarmDew::check_labor(const Value& state, const Value& command) const {
  const std::string transaction = transaction_arg(command);
  if (transaction.empty())
    return refusal(LABOR_NO_RECEIPT_TITLE, LABOR_NO_RECEIPT_BODY, words({LABOR_EMPHASIS}));
  if (!Farm::month_mode(state))
    return refusal(LABOR_NOT_MONTH_TITLE, LABOR_NOT_MONTH_BODY, words({LABOR_EMPHASIS}));
  Value farm_scratch;
  const Value& farm = _section.read(state, farm_scratch);
  if (list_has_text(get_value(farm, "processed_reward_transactions"), transaction))
    return refusal(LABOR_HONOURED_TITLE, LABOR_HONOURED_BODY, words({LABOR_EMPHASIS}));
  if (stay_active(state))
    return refusal(LABOR_STAYING_TITLE, fmt(LABOR_STAYING_BODY, stay_days_left(farm, state)),
                   words({LABOR_EMPHASIS}));
  if (get_int(labor_round_plan(state), "work_count") <= 0)
    return refusal(LABOR_NO_WORK_TITLE, LABOR_NO_WORK_BODY, words({LABOR_EMPHASIS}));
  if (!_reward_check || !_reward_check(transaction))
    return refusal(LABOR_UNCONFIRMED_TITLE, LABOR_UNCONFIRMED_BODY, words({LABOR_EMPHASIS}));
  return {};
}

Value FarmDew::offer_labor(const Value& state) const {
  return Value{{"blocked", false},
               {"title", LABOR_PREVIEW_TITLE},
               {"body", LABOR_PREVIEW_BODY},
               {"plan", labor_round_plan(state)}};
}

// The hands take no strength, labour, shichen or money from the household.
Value FarmDew::build_labor(const Value& state, const Value& command) const {
  const std::string transaction = transaction_arg(command);
  Value farm_scratch;
  const Value& farm = _section.read(state, farm_scratch);
  Value processed = get_array(farm, "processed_reward_transactions");
  if (!list_has_text(processed, transaction)) processed.push_back(transaction);
  while (static_cast<int64_t>(processed.size()) > MAX_PROCESSED_TRANSACTIONS)
    processed.erase(processed.begin());
  const int64_t today = Farm::today(state);
  const Value round = labor_round_effects(state);
  const int64_t watered = get_int(round, "watered");
  const int64_t manured = get_int(round, "manured");
  std::vector<std::string> parts;
  if (watered > 0) parts.push_back(fmt(LABOR_WATERED, watered));
  if (manured > 0) parts.push_back(LABOR_MANURED);
  if (parts.empty()) parts.push_back(LABOR_IDLE);
  const std::string body = fmt(LABOR_BODY, join(parts, "、"));
  Value change = Value{{"labor_until_day", today + LABOR_STAY_DAYS},
                       {"labor_last_work_day", today},
                       {"processed_reward_transactions", std::move(processed)},
                       {"plot_updates", get_dict(round, "plot_updates")}};
  if (!dict_ref(round, "task_updates").empty()) change["task_updates"] = round["task_updates"];
  const Value emphasis = words({LABOR_NARRATION_TITLE, "不耗体力"});
  Value effects = Value{{"farm_change", std::move(change)}};
  if (!dict_ref(round, "inventory_change").empty()) effects["inventory_change"] = round["inventory_change"];
  effects["narration"] = Value{{"title", LABOR_NARRATION_TITLE}, {"body", body}, {"emphasis", emphasis}};
  Value result = Value{{"success", true},      {"blocked", false},   {"title", LABOR_TITLE}, {"body", body},
                       {"emphasis", emphasis}, {"watered", watered}, {"manured", manured}};
  return accepted(std::move(effects), std::move(result));
}

Value FarmDew::labor_ad_view(const Value& state, const Value& farm) const {
  const bool monthly = Farm::month_mode(state);
  const bool stay = monthly && labor_until(farm) >= Farm::today(state);
  const bool work = monthly && get_int(labor_round_plan(state), "work_count") > 0;
  std::string hint;
  if (stay) {
    hint = fmt(LABOR_HINT_STAY, stay_days_left(farm, state));
  } else if (monthly && !work) {
    hint = LABOR_HINT_CALM;
  }
  return Value{{"available", monthly && work && !stay},
               {"claimed_today", stay},
               {"stay_active", stay},
               {"hint", hint}};
}

}  // namespace tv

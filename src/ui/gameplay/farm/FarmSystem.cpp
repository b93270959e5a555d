// FarmSystem. Sections:
//   1. HANDLED, texts and art
//   2. Small helpers
//   3. Construction and the farm section (defaults, normalising)
//   4. Lookups, holdings and managers
//   5. Crops, growth, weather and techniques
//   6. Tools
//   7. Plot selection, planting and harvest
//   8. Holding commands
//   9. Suihua dew and rewarded labour
//  10. Protocol: routing, daily tick, monthly plan
//  11. Change applier and read model

#include "ui/gameplay/farm/FarmSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

// Equal in value and in kind: an integer and a real of the same amount differ here,
// where the library's == calls them equal.
bool same_value(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    auto ib = b.begin();
    for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !same_value(ia.value(), ib.value())) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
      if (!same_value(a[k], b[k])) return false;
    }
    return true;
  }
  return a == b;
}

// ============================================================================
// 1. HANDLED, texts and art
// ============================================================================

const std::vector<std::string> HANDLED = {"farm.apply_tool",
                                          "farm.select_plot",
                                          "farm.select_holding",
                                          "farm.purchase_holding",
                                          "farm.assign_holding_manager",
                                          "farm.plant_crop",
                                          "farm.harvest_plot",
                                          "farm.use_suihua_dew",
                                          "farm.rewarded_labor_round"};

constexpr const char* ART_DIR = "res://assets/images/transparent/20_farm/";
const std::string ICON_FERTILIZER = std::string(ART_DIR) + "status_fertilizer.png";
const std::string ICON_ASH = std::string(ART_DIR) + "tool_ash.png";
const std::string ICON_WATER = std::string(ART_DIR) + "tool_water.png";
const std::string ICON_TILL = std::string(ART_DIR) + "tool_till.png";
const std::string ICON_DETAIL = std::string(ART_DIR) + "tool_detail.png";
const std::string ICON_SEED = std::string(ART_DIR) + "sweet_potato_seed.png";
const std::string ICON_GROWING = std::string(ART_DIR) + "sweet_potato_growing.png";
const std::string ICON_HARVEST = std::string(ART_DIR) + "sweet_potato_harvest.png";
const std::string ICON_FARM_PLOT = std::string(ART_DIR) + "building_farm_plot.png";

// Opening log, newest first.
constexpr const char* OPENING_RECORD_1 = "红薯藤刚爬过半垄，盐碱白霜还压在土皮上。";
constexpr const char* OPENING_RECORD_2 = "vuz看着叶尖发绿，第一次没有催你回屋。";

constexpr const char* DEFAULT_HOLDING_NAME = "沈家田产";
constexpr const char* DEFAULT_DRY_STAGE = "待开垦";
constexpr const char* DEFAULT_DRY_PROGRESS = "硬土下还藏着湿气";
constexpr const char* DEFAULT_STAGE_NAME = "成长中";
constexpr const char* DEFAULT_STAGE_PROGRESS = "藤叶还在找水";
constexpr const char* DEFAULT_CROP_NAME = "作物";
constexpr const char* MATURE_RECORD = "%s藤蔓压住土皮，成熟作物已经能进仓。";
constexpr const char* DROUGHT_PROGRESS = "旱意咬藤，明日先补水。";
constexpr const char* REMAINING_NOTE = "（还需%d日）";
constexpr const char* PAUSE_PROGRESS = "最后一桶水先给了家人，这垄苗今日只顾保根。";
constexpr const char* ROSTER_MEMBER = "tian_yunniang";
constexpr const char* ROSTER_RECORD = "田芸娘沿垄看过一遍水色，农事账上多记下一日稳收。";

// Holdings.
constexpr const char* HOLDING_VIEW_TITLE = "查看田产";
constexpr const char* HOLDING_VIEW_BODY = "翻开这亩田产的六格种植账。";
constexpr const char* NO_HOLDING_TITLE = "田契未找到";
constexpr const char* NO_HOLDING_BODY = "这亩田产还没有登记进家业账簿。";
constexpr const char* HOLDING_OPEN_TITLE = "田产已展开";
constexpr const char* HOLDING_OPEN_BODY = "%s的一亩六格种植账已经铺开。";
constexpr const char* HOLDINGS_FULL_TITLE = "田契已满";
constexpr const char* HOLDINGS_FULL_BODY = "后山现有田契已经登记完，先把眼前的地经营好。";
constexpr const char* PURCHASE_POOR_TITLE = "钱粮还不够";
constexpr const char* PURCHASE_POOR_BODY = "开垦需要%s，眼下钱粮不足。";
constexpr const char* PURCHASE_TITLE = "开垦新田";
constexpr const char* PURCHASE_BODY = "付清田契与垦荒粮，新增一亩后山田产。";
constexpr const char* PURCHASE_RECORD = "新田契入账：后山%s号田归入沈家，六格种植账待你亲手铺开。";
constexpr const char* PURCHASE_NARRATION_BODY = "田契与垦荒粮一并落账，后山%s号田归入沈家。";
constexpr const char* PURCHASE_DONE_TITLE = "新田入账";
constexpr const char* PURCHASE_DONE_BODY = "后山%s号田已解锁，六格种植位归入这亩田产。";
constexpr const char* COST_TEXT = "%d文、%.1f升余粮";
constexpr const char* MANAGER_UNCLEAR_TITLE = "人选不明";
constexpr const char* MANAGER_UNCLEAR_BODY = "这份部署没有写清要派哪一位，田产管理员照旧。";
constexpr const char* MANAGER_REMOVE_TITLE = "撤下管理员";
constexpr const char* MANAGER_REMOVE_BODY = "撤下后，这亩田暂由家中自行照看。";
constexpr const char* MANAGER_NOT_OWNED_TITLE = "尚未入册";
constexpr const char* MANAGER_NOT_OWNED_BODY = "先把这位角色招入名册，才能部署到田产。";
constexpr const char* MANAGER_AWAY_TITLE = "人在远路";
constexpr const char* MANAGER_AWAY_BODY = "%s正在外头，不能同时照看田产。";
constexpr const char* MANAGER_WATCH_TITLE = "人在守夜";
constexpr const char* MANAGER_WATCH_BODY = "%s已经落在庄园防线，不能同时部署到田里。";
constexpr const char* MANAGER_TITLE = "部署田产管理员";
constexpr const char* MANAGER_BODY = "%s会把水肥与轮作本事落到这亩田上。";
constexpr const char* MANAGER_SET_TITLE = "管理员已落定";
constexpr const char* MANAGER_UNSET_TITLE = "管理员已撤下";
constexpr const char* MANAGER_SET_BODY = "开始照看这亩田的水肥与轮作。";
constexpr const char* MANAGER_UNSET_BODY = "改由家中自行照看。";

// Tools.
constexpr const char* TOOL_UNKNOWN_TITLE = "农具未备";
constexpr const char* TOOL_UNKNOWN_BODY = "这件农具还没备好，先从眼前地垄下手。";
constexpr const char* TOOL_LOCKED_DEFAULT = "这块地垄暂不能这样处理。";
constexpr const char* INSPECT_LOCKED_DEFAULT = "这块地垄暂不能查看。";
constexpr const char* ENERGY_TITLE = "气力不够";
constexpr const char* COST_SENTENCE = "这一手下去，";
constexpr const char* FIELD_KIT_TILL_TEXT = "垦荒套具撬开硬土，新垄终于不是全靠蛮力硬啃。";
constexpr const char* FIELD_KIT_HARVEST_TEXT = "这垄土是用套具整过的，起垄时多翻出一把能救命的粮。";

// Planting and harvest.
constexpr const char* SELECT_RESERVED_TITLE = "查看预留荒垄";
constexpr const char* SELECT_TITLE = "查看地垄";
constexpr const char* SELECT_RESERVED_PREVIEW = "这格已经归入%s，眼下先查看扩种条件。";
constexpr const char* SELECT_PREVIEW = "查看这格地垄的土色、水痕和作物状态。";
constexpr const char* SELECT_UNKNOWN_BODY = "这格地垄没有登记在当前田产名下，请从家业账簿重新进入对应田产。";
constexpr const char* SELECT_RESERVED_BODY = "这格已经归入%s；先完成第一垄试种并留足壮苗，再来扩种。";
constexpr const char* SELECT_BODY = "你蹲到这块地垄前，土色、藤叶和水痕都落进眼里。";
constexpr const char* PLANT_REFUSED_TITLE = "暂不能下苗";
constexpr const char* PLANT_REFUSED_BODY = "这垄土还没理顺，或仓里没有能下地的%s。";
constexpr const char* PLANT_TITLE = "红薯苗入垄";
constexpr const char* PLANT_BODY = "你把红薯苗斜插进新垄，等它从荒滩里缓过来。";
constexpr const char* PLANT_RECORD = "红薯苗入垄，荒滩多了一点绿。";
constexpr const char* HARVEST_NOT_READY_TITLE = "还不到起垄";
constexpr const char* HARVEST_NOT_READY_BODY = "藤叶还没把土压实，现在起薯只会伤根。";
constexpr const char* HARVEST_TITLE = "红薯起垄";
constexpr const char* HARVEST_BODY = "锄尖翻开土皮，几块红薯滚进掌心。";
constexpr const char* HARVEST_RECORD = "红薯从荒滩土里起出，屋里第一次闻见甜气。";
constexpr const char* HARVESTED_PROGRESS = "%s已经入仓，肥力落到%d/100，下一茬要看轮作和灰肥。";
constexpr const char* FIRST_HARVEST_FLAG = "first_sweet_potato_story_harvest_settled";
constexpr const char* FIRST_HARVEST_BODY =
    "藤根下的薯块一筐接一筐抬回院里，整整%s斤直接写入沈家主账。沈家当场搭出两格简易薯仓，鲜薯一次接进仓，"
    "旁页记下用途计划，仓里的红薯全部可以直接使用。";
constexpr const char* FIRST_HARVEST_BONUS = " 当初那桶水先压进苗根，如今多收八十斤。";
constexpr const char* FIRST_HARVEST_LOG =
    "第一批二百斤红薯由农田收获一次入账；沈家补建两格简易薯仓并记入仓容，旁页记录用途计划，不锁定实体库存。";
constexpr const char* COMPOUND_BONUS_TEXT = " 本茬复合肥已兑现，收成额外增加10%。";
constexpr const char* MANAGER_BONUS_TEXT = " 田产管事%s在岗帮衬，这一茬多收约%d斤。";

// Dew.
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

// Labour.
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

// Read model.
constexpr const char* TECH_DEFAULT_RECORD = "农家肥让地垄多了一线生机。";
constexpr const char* TECH_DEFAULT_TAG = "土法肥力已入垄";
constexpr const char* FIELD_KIT_STAT = "垦荒套具已备：新垄收成能多翻出一把粮";
constexpr const char* WEAK_STAT = "瘦地%d垄：再连作会明显减产";
constexpr const char* RICH_STAT = "沃土%d垄：收成能多抬一口";
constexpr const char* STEADY_STAT = "肥力平稳：轮作和草木灰能守住后劲";

// ============================================================================
// 2. Small helpers
// ============================================================================

std::string text_of(const Value& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (is_number(v)) return number_text(v);
  return "";
}

std::string field(const Value& record, const char* key, const std::string& def = "") {
  const Value* v = find(record, key);
  if (v == nullptr) return def;
  const std::string t = text_of(*v);
  return t;
}

/// The record's text, or `def` when missing or empty.
std::string field_or(const Value& record, const char* key, const std::string& def) {
  const std::string t = field(record, key);
  return t.empty() ? def : t;
}

Value words(std::initializer_list<std::string> list) {
  Value out = Value::array();
  for (const auto& w : list) out.push_back(w);
  return out;
}

Value blocked_result(const std::string& title, const std::string& body, Value emphasis) {
  return Value{{"success", false},
               {"blocked", true},
               {"title", title},
               {"body", body},
               {"emphasis", std::move(emphasis)}};
}

Value refused(Value result) { return Value{{"effects", Value::object()}, {"result", std::move(result)}}; }

Value refused(const std::string& title, const std::string& body, Value emphasis) {
  return refused(blocked_result(title, body, std::move(emphasis)));
}

Value preview_blocked(const std::string& title, const std::string& body, Value emphasis) {
  return Value{{"available", false},
               {"blocked", true},
               {"title", title},
               {"body", body},
               {"emphasis", std::move(emphasis)}};
}

/// A refusal check: empty when allowed, else {title, body, emphasis}.
Value reason(const std::string& title, const std::string& body, Value emphasis) {
  return Value{{"title", title}, {"body", body}, {"emphasis", std::move(emphasis)}};
}

Value preview_from_reason(const Value& r) {
  return preview_blocked(get_string(r, "title"), get_string(r, "body"), get_array(r, "emphasis"));
}

Value refusal_from_reason(const Value& r) {
  return refused(get_string(r, "title"), get_string(r, "body"), get_array(r, "emphasis"));
}

/// A whole-number argument; digit strings count, anything else gives `def`.
int64_t int_arg(const Value& command, const char* key, int64_t def) {
  const Value* v = find(command, key);
  if (v == nullptr) return def;
  if (is_number(*v)) return as_int(*v);
  if (v->is_string()) {
    const std::string t = trim(v->get<std::string>());
    if (t.empty() || t.size() > 18) return def;
    size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size()) return def;
    for (size_t k = i; k < t.size(); ++k) {
      if (t[k] < '0' || t[k] > '9') return def;
    }
    return std::stoll(t);
  }
  return def;
}

std::string str_arg(const Value& command, const char* key, const std::string& def) {
  const Value* v = find(command, key);
  return v == nullptr || v->is_null() ? def : text_of(*v);
}

int64_t held(const Value& state, const std::string& item_id) {
  return std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), item_id));
}

bool buff_held(const Value& state, const std::string& id) {
  return get_float(dict_ref(state, "xinhuo_buffs"), id) > 0.0;
}

bool list_has(const Value& list, const std::string& id) {
  if (!list.is_array()) return false;
  for (const Value& v : list) {
    if (text_of(v) == id) return true;
  }
  return false;
}

bool tech_completed(const Value& state, const std::string& node) {
  return list_has(get_value(dict_ref(state, "tech_tree"), "completed_nodes"), node);
}

int64_t today_of(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }
bool month_mode(const Value& state) { return TimeProgressionSystem::monthly_active_from_state(state); }

bool has_crop(const Value& plot) { return !field(plot, "crop_id").empty(); }
bool is_ripe(const Value& plot) { return get_bool(plot, "harvest_ready"); }
int64_t plot_id_of(const Value& plot) { return get_int(plot, "id", 0); }
std::string id_text(int64_t id) { return std::to_string(id); }

std::string mu_text(double mu) {
  if (mu == round_half_away(mu)) return std::to_string(static_cast<int64_t>(round_half_away(mu)));
  return fmt("%.1f", mu);
}

std::string join_words(const std::vector<std::string>& parts, const char* sep) { return join(parts, sep); }

/// Whole numbers above 0, first occurrence kept, in order.
Value normalized_plot_ids(const Value& ids) {
  Value out = Value::array();
  if (!ids.is_array()) return out;
  for (const Value& v : ids) {
    if (!is_whole(v)) continue;
    const int64_t id = as_int(v);
    if (id <= 0) continue;
    bool seen = false;
    for (const Value& o : out) seen = seen || as_int(o) == id;
    if (!seen) out.push_back(id);
  }
  return out;
}

/// The effect's number: a bare number, or its `value`.
double effect_value(const Value& entry) {
  return is_number(entry) ? as_float(entry) : get_float(entry, "value", 0.0);
}

const Value& builtin_weather_farm_effects() {
  static const Value table = [] {
    auto row = [](const char* hint, const char* record, const char* tool, int64_t pressure, double yield,
                  const char* yield_text) {
      return Value{{"hint", hint},
                   {"record", record},
                   {"recommended_tool", tool},
                   {"water_pressure", pressure},
                   {"yield_modifier", yield},
                   {"yield_text", yield_text}};
    };
    Value t = Value::object();
    t["drought_heat"] = row("田垄还在发白，先救最缺水的红薯藤。", "酷热压着地皮，最发白的地垄要先浇水。",
                            "water", 2, -0.08, "旱意咬藤，收成要先保命。");
    t["drought_dry"] = row("干风刮过，藤叶会先软下去。", "干风把土皮刮得发白，浅沟保水比硬浇更要紧。",
                           "water", 2, -0.06, "干风耗水，红薯藤只能慢慢撑。");
    t["cloudy_wind"] = row("看云脚再下锄，别和天抢错了时辰。", "阴云压着日头，田里暂时没那么烫。", "inspect",
                           1, 0.0, "云影遮日，藤叶能少受一阵炙烤。");
    t["storm_coming"] = row("雨前要理沟，别让水一来冲坏新垄。", "云脚压低，雨前先理沟，别让新垄被一夜冲塌。",
                            "till", 0, -0.04, "雨能救旱，也能冲坏没理好的垄。");
    t["relief_rain"] = row("土皮终于压住，红薯藤能缓一口气。", "细雨压住干白土皮，红薯藤像缓过一口气。",
                           "inspect", -1, 0.08, "救命雨落下，藤叶重新挺起来。");
    t["clear_after_rain"] = row("雨后先看根边，能补苗就别耽搁。", "雨后土色转润，红薯藤终于能往深处扎根。",
                                "inspect", -1, 0.06, "雨后地气回暖，荒滩多了一点盼头。");
    t["unknown"] = row("看云脚再下锄，别和天抢错了时辰。", "天色还没露底，田里先按常法照看。", "inspect", 0,
                       0.0, "天机未明，先稳住眼前地垄。");
    return t;
  }();
  return table;
}

std::string weather_key_of(const Value& state) {
  const std::string key = get_string(state, "weather");
  return key.empty() ? "drought_heat" : key;
}

const Value EMPTY_OBJECT = Value::object();

}  // namespace

// ============================================================================
// 3. Construction and the farm section
// ============================================================================

FarmSystem::FarmSystem(const Value& tech_effect_configs, Value crop_data, const Value& balance_data,
                       const Value& squad_config, const Value& roster_config, const Value& item_catalog)
    : _tech_effect_configs(tech_effect_configs.is_object() ? tech_effect_configs : Value::object()),
      _balance(balance_data.is_object() ? balance_data : Value::object()) {
  if (Value* crops = find(crop_data, "crops"); crops != nullptr && crops->is_array()) {
    for (Value& entry : *crops) {
      const std::string id = entry.is_object() ? field(entry, "id") : "";
      if (id.empty()) continue;
      if (_crops.find(id) == _crops.end()) _crop_order.push_back(id);
      _crops[id] = std::move(entry);
    }
  }
  for (const Value& member : array_ref(squad_config, "members")) {
    const std::string id = member.is_object() ? field(member, "id") : "";
    if (!id.empty()) _squad_professions[id] = get_string(member, "profession");
  }
  for (const Value& member : array_ref(roster_config, "members")) {
    const std::string id = member.is_object() ? field(member, "id") : "";
    if (!id.empty()) _roster_members[id] = member;
  }
  _items = FoodEconomyResolver::build_item_table(item_catalog.is_object() ? item_catalog : Value::object());
  if (!_items.is_object()) _items = Value::object();
  _weather_effects = get_dict(dict_ref(_balance, "weather"), "effects");
  _plot_defaults = _initial_plots();
}

const std::vector<std::string>& FarmSystem::handled() const { return HANDLED; }

std::string FarmSystem::fertility_state_for_value(int64_t fertility) {
  if (fertility >= 80) return "rich";
  if (fertility < 30) return "weak";
  if (fertility >= 65) return "plain";
  return "tired";
}

int64_t FarmSystem::suihua_step(int64_t growth_days) {
  return std::max<int64_t>(1, round_to_int(static_cast<double>(std::max<int64_t>(1, growth_days)) / 3.0));
}

std::string FarmSystem::chinese_numeral(int64_t n) {
  static const char* digits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  if (n >= 0 && n <= 10) return digits[n];
  return std::to_string(n);
}

const Value* FarmSystem::crop(const std::string& crop_id) const {
  auto it = _crops.find(crop_id);
  return it == _crops.end() ? nullptr : &it->second;
}

void FarmSystem::_ensure_plot_soil_defaults(Value& plot) const {
  if (!plot.is_object()) return;
  const std::string fertility_state = field(plot, "fertility_state");
  if (!has(plot, "fertility"))
    plot["fertility"] = fertility_state == "ash" ? 82 : fertility_state == "weak" ? 45 : 70;
  const bool planted = has_crop(plot);
  if (!has(plot, "last_crop_id")) plot["last_crop_id"] = field(plot, "crop_id");
  if (!has(plot, "growth_days") && planted) {
    const Value* c = crop(field(plot, "crop_id"));
    plot["growth_days"] = std::max<int64_t>(1, c != nullptr ? get_int(*c, "growth_days", 60) : 60);
  }
  if (!has(plot, "consecutive_crop_count")) plot["consecutive_crop_count"] = planted ? 1 : 0;
  for (const char* key :
       {"growth_acceleration_days", "growth_days_delayed", "consecutive_dry_days", "last_watered_day"}) {
    if (!has(plot, key)) plot[key] = 0;
  }
  if (!has(plot, "watered_day_count"))
    plot["watered_day_count"] = field(plot, "water_state") == "watered" ? 1 : 0;
  const int64_t fertility = std::clamp<int64_t>(get_int(plot, "fertility", 70), 0, 100);
  plot["fertility"] = fertility;
  plot["fertility_state"] = fertility_state_for_value(fertility);
}

Value FarmSystem::_initial_plots() const {
  Value plots = Value::array();
  for (const Value& entry : array_ref(dict_ref(_balance, "farm_initial"), "plots")) {
    if (!entry.is_object()) continue;
    Value plot = entry;
    _ensure_plot_soil_defaults(plot);
    plots.push_back(std::move(plot));
  }
  if (!plots.empty()) return plots;
  struct Row {
    int64_t id;
    const char* crop;
    const char* crop_id;
    int64_t planted_day;
    int64_t stage;
    const char* water;
    const char* fertility_state;
    const char* stage_text;
    const char* progress;
    const char* state;
    const char* texture;
  };
  static const Row rows[] = {
      {1, "红薯", "sweet_potato", -50, 51, "dry", "plain", "成长中", "红薯藤压住土皮，薯块正在鼓", "normal",
       "growing"},
      {2, "红薯", "sweet_potato", -51, 52, "dry", "plain", "缺水", "田垄缺水发白，薯块等水", "normal",
       "growing"},
      {3, "无", "", 0, 0, "dry", "plain", "待开垦", "硬土下还藏着湿气", "locked_tillable", "dry"},
      {4, "红薯", "sweet_potato", -52, 53, "watered", "plain", "成长中", "叶尖已经抬头，薯块在鼓", "watered",
       "growing"},
      {5, "红薯", "sweet_potato", -53, 54, "watered", "ash", "成长中", "小薯藤压住土皮，再等几日就鼓块",
       "watered", "growing"},
      {6, "无", "", 0, 0, "dry", "plain", "待开垦", "垄边翻过一道，能试着下苗", "locked_tillable", "dry"},
  };
  for (const Row& r : rows) {
    Value plot = Value{{"id", r.id},
                       {"crop", r.crop},
                       {"crop_id", r.crop_id},
                       {"planted_day", r.planted_day},
                       {"growth_stage", r.stage},
                       {"water_state", r.water},
                       {"fertility_state", r.fertility_state},
                       {"harvest_ready", false},
                       {"stage", r.stage_text},
                       {"progress", r.progress},
                       {"state", r.state},
                       {"texture_type", r.texture}};
    _ensure_plot_soil_defaults(plot);
    plots.push_back(std::move(plot));
  }
  return plots;
}

Value FarmSystem::_default_holdings(const Value& plots) const {
  Value ids = Value::array();
  for (const Value& p : plots) {
    if (plot_id_of(p) > 0) ids.push_back(plot_id_of(p));
  }
  return Value::array({Value{{"id", "holding_1"},
                             {"name", "后山" + chinese_numeral(1) + "号田"},
                             {"location", "后山"},
                             {"area_mu", 1.0},
                             {"unlocked", true},
                             {"plot_ids", normalized_plot_ids(ids)},
                             {"manager_id", ""}}});
}

Value FarmSystem::_new_holding_plot(int64_t id) const {
  Value plot = Value{{"id", id},
                     {"crop", "无"},
                     {"crop_id", ""},
                     {"planted_day", 0},
                     {"growth_stage", 0},
                     {"water_state", "dry"},
                     {"fertility_state", "plain"},
                     {"harvest_ready", false},
                     {"stage", DEFAULT_DRY_STAGE},
                     {"progress", DEFAULT_DRY_PROGRESS},
                     {"state", "locked_tillable"},
                     {"texture_type", "dry"}};
  _ensure_plot_soil_defaults(plot);
  return plot;
}

namespace {

Value default_tasks() {
  auto task = [](const char* id, const char* name, const char* description, const std::string& icon) {
    return Value{{"id", id},     {"task_name", name},  {"description", description},
                 {"icon", icon}, {"state", "pending"}, {"remaining_time", "等你下手"}};
  };
  return Value::array({task("ash", "施草木灰", "用灶灰压住盐碱气，让红薯藤缓过劲。", ICON_ASH),
                       task("water", "浇一桶水", "把干白土皮压下去，先救叶尖。", ICON_WATER),
                       task("till", "开垦新垄", "翻开硬土，给红薯苗留下一条活路。", ICON_TILL),
                       task("inspect", "查看藤叶", "辨清哪垄缺水、哪垄能收苗。", ICON_DETAIL)});
}

Value default_growth_records() { return Value::array({OPENING_RECORD_1, OPENING_RECORD_2}); }

}  // namespace

Value FarmSystem::initial_state() const {
  const Value plots = _initial_plots();
  Value farm = Value{{"selected_plot_id", 1},
                     {"active_holding_id", "holding_1"},
                     {"holdings", _default_holdings(plots)},
                     {"plots", plots},
                     {"tasks", default_tasks()},
                     {"ad_labor_day", 0},
                     {"processed_reward_transactions", Value::array()},
                     {"planted_crop_counts", Value::object()},
                     {"harvested_crop_counts", Value::object()},
                     {"growth_records", default_growth_records()}};
  return normalize_farm(farm);
}

Value FarmSystem::ensure_state_defaults(const Value& section, const Value& /*state*/) const {
  return normalize_farm(section);
}

Value FarmSystem::normalize_farm(const Value& in) const {
  Value farm = in.is_object() ? in : Value::object();
  if (!has(farm, "selected_plot_id")) farm["selected_plot_id"] = 1;
  if (!value_ref(farm, "growth_records").is_array()) farm["growth_records"] = default_growth_records();
  if (!value_ref(farm, "tasks").is_array()) farm["tasks"] = default_tasks();
  const Value& defaults = _plot_defaults;
  if (!value_ref(farm, "plots").is_array()) farm["plots"] = defaults;
  for (const char* key : {"planted_crop_counts", "harvested_crop_counts"}) {
    if (!value_ref(farm, key).is_object()) farm[key] = Value::object();
  }
  if (!value_ref(farm, "processed_reward_transactions").is_array())
    farm["processed_reward_transactions"] = Value::array();
  if (!has(farm, "ad_labor_day")) farm["ad_labor_day"] = 0;

  // Plots: completed from the default plot of the same id, then the soil rules.
  // `farm` is this call's own copy, so its plots are moved out, not copied.
  Value plots = Value::array();
  for (Value& entry : farm["plots"]) {
    if (!entry.is_object()) continue;
    Value plot = std::move(entry);
    const int64_t id = plot_id_of(plot);
    for (const Value& def : defaults) {
      if (plot_id_of(def) != id) continue;
      for (const auto& [key, value] : def.items()) {
        if (!plot.contains(key)) plot[key] = value;
      }
      break;
    }
    _ensure_plot_soil_defaults(plot);
    plots.push_back(std::move(plot));
  }
  farm["plots"] = std::move(plots);

  // Holdings.
  Value holdings = Value::array();
  Value no_holdings = Value::array();
  Value* stored_holdings = find(farm, "holdings");
  for (Value& entry :
       stored_holdings != nullptr && stored_holdings->is_array() ? *stored_holdings : no_holdings) {
    if (!entry.is_object() || field(entry, "id").empty()) continue;
    Value holding = std::move(entry);
    holding["plot_ids"] = normalized_plot_ids(value_ref(holding, "plot_ids"));
    if (!has(holding, "area_mu")) holding["area_mu"] = 1.0;
    if (!has(holding, "unlocked")) holding["unlocked"] = true;
    if (!has(holding, "manager_id")) holding["manager_id"] = "";
    holdings.push_back(std::move(holding));
  }
  if (holdings.empty()) {
    holdings = _default_holdings(Value::array());  // filled with every plot below
  }
  if (holdings[0]["plot_ids"].empty()) {
    Value ids = Value::array();
    for (const Value& p : farm["plots"]) ids.push_back(plot_id_of(p));
    holdings[0]["plot_ids"] = normalized_plot_ids(ids);
  }
  farm["holdings"] = std::move(holdings);
  const std::string active = field(farm, "active_holding_id");
  if (active.empty() || _holding(farm, active) == nullptr)
    farm["active_holding_id"] = field(farm["holdings"][0], "id");
  return farm;
}

// ============================================================================
// 4. Lookups, holdings and managers
// ============================================================================

const Value* FarmSystem::_plot(const Value& farm, int64_t plot_id) const {
  if (plot_id <= 0) return nullptr;
  for (const Value& p : array_ref(farm, "plots")) {
    if (p.is_object() && plot_id_of(p) == plot_id) return &p;
  }
  return nullptr;
}

const Value* FarmSystem::_holding(const Value& farm, const std::string& holding_id) const {
  if (holding_id.empty()) return nullptr;
  for (const Value& h : array_ref(farm, "holdings")) {
    if (h.is_object() && field(h, "id") == holding_id && get_value(h, "unlocked", true) != Value(false))
      return &h;
  }
  return nullptr;
}

const Value* FarmSystem::_holding_for_plot(const Value& farm, int64_t plot_id) const {
  for (const Value& h : array_ref(farm, "holdings")) {
    for (const Value& id : array_ref(h, "plot_ids")) {
      if (as_int(id) == plot_id) return &h;
    }
  }
  return nullptr;
}

std::string FarmSystem::_member_name(const std::string& member_id) const {
  if (member_id.empty()) return "";
  auto it = _roster_members.find(member_id);
  return it == _roster_members.end() ? member_id : field_or(it->second, "name", member_id);
}

Value FarmSystem::_member_farm_effects(const std::string& member_id) const {
  auto it = _roster_members.find(member_id);
  if (it == _roster_members.end()) return Value::object();
  return get_dict(dict_ref(it->second, "job_effects"), "farm");
}

bool FarmSystem::_member_on_expedition(const Value& state, const std::string& member_id) const {
  const Value& squad = dict_ref(state, "squad");
  return get_string(squad, "expedition_status") == "out" &&
         list_has(get_value(squad, "active_member_ids"), member_id);
}

bool FarmSystem::_member_on_watch(const Value& state, const std::string& member_id) const {
  const Value* slots = find(dict_ref(dict_ref(state, "manor"), "night_raid"), "defender_slots");
  if (slots == nullptr || member_id.empty()) return false;
  if (slots->is_object()) {
    for (const auto& [key, value] : slots->items()) {
      if (text_of(value) == member_id) return true;
    }
  }
  return list_has(*slots, member_id);
}

std::string FarmSystem::_manager_bonus_text(const std::string& member_id) const {
  const Value effects = _member_farm_effects(member_id);
  const int64_t yield = get_int(effects, "farm_yield_bonus");
  const int64_t save = get_int(effects, "farm_fertility_save");
  if (yield > 0 && save > 0) return fmt("增产+%d%%·护肥%d", yield, save);
  if (yield > 0) return fmt("增产+%d%%", yield);
  if (save > 0) return fmt("护肥%d", save);
  return "照看水肥";
}

Value FarmSystem::_holding_manager_view(const Value& state, const Value& holding) const {
  const std::string id = field(holding, "manager_id");
  if (id.empty()) {
    return Value{{"active", false}, {"assigned", false}, {"id", ""},
                 {"name", ""},      {"bonus_text", ""},  {"reason", ""}};
  }
  const bool known = _roster_members.count(id) > 0;
  const std::string name = known ? _member_name(id) : "";
  const std::string bonus = known ? _manager_bonus_text(id) : "";
  const Value& roster = dict_ref(state, "roster");
  std::string why;
  if (get_string(dict_ref(roster, "assignments"), id) != "farm") {
    why = "已调离农田岗";
  } else if (get_int(dict_ref(roster, "unpaid_days"), id) > 0) {
    why = "欠薪停效";
  } else if (_member_on_expedition(state, id)) {
    why = "人在远路";
  } else if (_member_on_watch(state, id)) {
    why = "人在守夜";
  }
  return Value{{"active", why.empty()}, {"assigned", true},    {"id", id},
               {"name", name},          {"bonus_text", bonus}, {"reason", why}};
}

Value FarmSystem::_manager_effects_for_plot(const Value& state, const Value& farm, int64_t plot_id) const {
  const Value* holding = _holding_for_plot(farm, plot_id);
  if (holding == nullptr) return Value::object();
  const std::string id = field(*holding, "manager_id");
  if (id.empty() || get_string(dict_ref(dict_ref(state, "roster"), "assignments"), id) != "farm")
    return Value::object();
  return _member_farm_effects(id);
}

std::string FarmSystem::_manager_name_for_plot(const Value& state, const Value& farm, int64_t plot_id) const {
  const Value* holding = _holding_for_plot(farm, plot_id);
  if (holding == nullptr) return "";
  const std::string id = field(*holding, "manager_id");
  if (id.empty() || get_string(dict_ref(dict_ref(state, "roster"), "assignments"), id) != "farm") return "";
  return _member_name(id);
}

Value FarmSystem::_plots_for_holding(const Value& state, const Value& farm,
                                     const std::string& holding_id) const {
  Value out = Value::array();
  const Value* holding = _holding(farm, holding_id);
  if (holding == nullptr) return out;
  const Value manager = _holding_manager_view(state, *holding);
  const bool active = get_bool(manager, "active");
  int64_t slot = 0;
  for (const Value& id : array_ref(*holding, "plot_ids")) {
    ++slot;
    const Value* plot = _plot(farm, as_int(id));
    if (plot == nullptr) continue;
    Value row = *plot;
    reserve_members(row, row.size() + 8);  // the growth would copy the plot's members
    row["holding_id"] = holding_id;
    row["holding_name"] = field_or(*holding, "name", DEFAULT_HOLDING_NAME);
    row["holding_slot"] = slot;
    row["manager_active"] = active;
    row["manager_name"] = active ? get_string(manager, "name") : "";
    row["manager_bonus_text"] = active ? get_string(manager, "bonus_text") : "";
    row["manager_inactive_reason"] = get_string(manager, "reason");
    row["stored_manager_name"] = get_bool(manager, "assigned") && !active ? get_string(manager, "name") : "";
    out.push_back(std::move(row));
  }
  return out;
}

Value FarmSystem::_holding_snapshots(const Value& state, const Value& farm) const {
  Value rows = Value::array();
  for (const Value& holding : array_ref(farm, "holdings")) {
    std::vector<std::string> crops;
    bool any_crop = false, tilled = false, watered = false, fertile = false, harvest = false;
    for (const Value& id : array_ref(holding, "plot_ids")) {
      const Value* plot = _plot(farm, as_int(id));
      if (plot == nullptr) continue;
      const std::string name = field(*plot, "crop");
      if (!name.empty() && name != "无" && std::find(crops.begin(), crops.end(), name) == crops.end())
        crops.push_back(name);
      any_crop = any_crop || has_crop(*plot);
      const std::string st = field(*plot, "state");
      tilled = tilled || (st != "locked" && st != "locked_tillable");
      watered = watered || st == "watered";
      fertile = fertile || get_int(*plot, "fertility", 70) >= 80;
      harvest = harvest || is_ripe(*plot);
    }
    const std::string status = harvest ? "可收获" : any_crop ? "成长中" : tilled ? "可耕作" : "待开垦";
    const std::string crop_text = !crops.empty() ? "作物：" + join_words(crops, "、")
                                  : tilled       ? std::string("作物：空地")
                                                 : std::string("作物：荒地");
    const Value manager = _holding_manager_view(state, holding);
    const bool active = get_bool(manager, "active");
    const std::string manager_id = field(holding, "manager_id");
    std::string avatar;
    if (active) {
      auto it = _roster_members.find(manager_id);
      if (it != _roster_members.end()) avatar = get_string(it->second, "portrait");
    }
    const Value& first_ids = array_ref(holding, "plot_ids");
    Value bonus = Value::object();
    if (!first_ids.empty()) bonus = _manager_effects_for_plot(state, farm, as_int(first_ids[0]));
    const std::string holding_id = field(holding, "id");
    // Key by key into a record with room for all: a braced list grows as it is
    // built, copying the members already in it at every growth.
    Value route = Value::object();
    route["holding_id"] = holding_id;
    Value row = Value::object();
    reserve_members(row, 25);
    row["holding_id"] = holding_id;
    row["name"] = field_or(holding, "name", "后山田产");
    row["location_text"] = "位置：" + field_or(holding, "location", "后山");
    row["size_text"] = "面积：" + mu_text(get_float(holding, "area_mu", 1.0)) + "亩";
    row["crop_text"] = crop_text;
    row["status_text"] = status;
    row["icon"] = ICON_FARM_PLOT;
    row["locked"] = false;
    row["target_route"] = "farm_field";
    row["route_params"] = std::move(route);
    row["plot_ids"] = first_ids;
    row["manager_id"] = active ? manager_id : "";
    row["manager_name"] = active ? get_string(manager, "name") : "";
    row["manager_avatar"] = avatar;
    row["manager_available"] = !active;
    row["manager_bonus_text"] = get_string(manager, "bonus_text");
    row["manager_bonus"] = std::move(bonus);
    row["manager_inactive_reason"] = get_string(manager, "reason");
    row["stored_manager_name"] = get_bool(manager, "assigned") && !active ? get_string(manager, "name") : "";
    row["has_crop"] = any_crop;
    row["has_tilled"] = tilled;
    row["has_watered"] = watered;
    row["has_fertile"] = fertile;
    row["has_harvest"] = harvest;
    row["unlocked"] = get_value(holding, "unlocked", true) != Value(false);
    rows.push_back(std::move(row));
  }
  return rows;
}

Value FarmSystem::_holding_purchase_cost(int64_t owned_count) const {
  const int64_t index = std::max<int64_t>(0, owned_count - 1);
  const Value& costs = array_ref(dict_ref(_balance, "farm_holdings"), "purchase_costs");
  if (index < static_cast<int64_t>(costs.size()) && costs[index].is_object()) {
    return Value{{"silver_wen", get_int(costs[index], "silver_wen")},
                 {"grain_sheng", get_float(costs[index], "grain_sheng")}};
  }
  return Value{{"silver_wen", static_cast<int64_t>(300) << std::min<int64_t>(index, 40)},
               {"grain_sheng", 2.0 + static_cast<double>(index)}};
}

// ============================================================================
// 5. Crops, growth, weather and techniques
// ============================================================================

Value FarmSystem::_stage_entry(const Value& c, int64_t day) const {
  const Value& texts = array_ref(c, "stage_texts");
  if (texts.empty()) return nullptr;
  const int64_t g = std::max<int64_t>(1, get_int(c, "growth_days", 2));
  const int64_t n = static_cast<int64_t>(texts.size());
  const bool ripe = day >= g;
  const double ratio = std::clamp(static_cast<double>(day) / static_cast<double>(g), 0.0, 1.0);
  int64_t index = std::min<int64_t>(n - 1, static_cast<int64_t>(std::floor(ratio * static_cast<double>(n))));
  if (!ripe) index = std::min<int64_t>(index, std::max<int64_t>(0, n - 2));
  return texts[index];
}

std::string FarmSystem::_stage_name(const Value& c, int64_t day) const {
  const Value entry = _stage_entry(c, day);
  return entry.is_object() ? field_or(entry, "stage", DEFAULT_STAGE_NAME) : DEFAULT_STAGE_NAME;
}

std::string FarmSystem::_stage_progress(const Value& c, int64_t day) const {
  const Value entry = _stage_entry(c, day);
  const Value* progress = entry.is_object() ? find(entry, "progress") : nullptr;
  if (progress == nullptr || !progress->is_string() || progress->get<std::string>().empty())
    return DEFAULT_STAGE_PROGRESS;
  return progress->get<std::string>();
}

std::string FarmSystem::_crop_icon(const Value& c, const std::string& phase) const {
  if (phase == "seed") return field_or(c, "seed_icon", ICON_SEED);
  if (phase == "harvest") return field_or(c, "harvest_icon", ICON_HARVEST);
  return field_or(c, "growth_icon", ICON_GROWING);
}

Value FarmSystem::farm_tech_effects(const Value& state, const Value& farm) const {
  Value effects = get_dict(farm, "tech_effects");
  const Value* entries = find(dict_ref(state, "tech_tree"), "effects");
  auto take = [&effects](const Value& entry) {
    if (!entry.is_object() || get_string(entry, "module") != "farm") return;
    const std::string key = field(entry, "effect_key");
    if (!key.empty()) effects[key] = entry;
  };
  if (entries != nullptr && entries->is_array()) {
    for (const Value& e : *entries) take(e);
  } else if (entries != nullptr && entries->is_object()) {
    for (const auto& [key, e] : entries->items()) take(e);
  }
  return effects;
}

int64_t FarmSystem::effective_growth_days(const Value& c, const Value& state) const {
  int64_t days = std::max<int64_t>(1, get_int(c, "growth_days", 60));
  const Value tech = farm_tech_effects(state, normalize_farm(dict_ref(state, "farm")));
  if (const Value* speedup = find(tech, "crop_growth_speedup")) {
    days = std::max<int64_t>(1, round_to_int(static_cast<double>(days) * (1.0 - effect_value(*speedup))));
  }
  return days;
}

Value FarmSystem::farm_effect_for_weather(const std::string& weather_key) const {
  if (!_weather_effects.empty()) {
    const Value* entry = find(_weather_effects, weather_key);
    if (entry == nullptr || !entry->is_object()) entry = find(_weather_effects, "unknown");
    if (entry != nullptr && entry->is_object()) return get_dict(*entry, "farm_effect");
  }
  const Value& builtin = builtin_weather_farm_effects();
  const Value* entry = find(builtin, weather_key);
  return entry != nullptr ? *entry : builtin["unknown"];
}

Value FarmSystem::weather_farm_effect(const Value& state, const Value& tech) const {
  Value effect = farm_effect_for_weather(weather_key_of(state));
  const int64_t pressure = get_int(effect, "water_pressure");
  if (has(tech, "drought_water_saving") && pressure > 0) {
    effect["water_pressure"] = std::max<int64_t>(0, pressure - 1);
    effect["hint"] = "浅沟把水引到根边，旱意没以前那样咬藤。";
    effect["record"] = "简易灌溉把水送到根边，最干的垄也没立刻裂开。";
    effect["water_text"] = "浅沟保住根边水";
  } else {
    effect["water_text"] = pressure > 1 ? "田垄缺水发白" : pressure < 0 ? "雨水压住土皮" : "水痕暂时稳住";
  }
  if (has(tech, "alkali_soil_control")) effect["crop_resilience"] = "盐碱气被草木灰压住，根须能往深处走。";
  if (const Value* bonus = find(tech, "farm_yield_bonus")) effect["yield_bonus"] = effect_value(*bonus);
  return effect;
}

bool FarmSystem::_drought_blocks_growth(const Value& state, const Value& farm, const Value& plot,
                                        const Value& c, int64_t dry_days) const {
  const Value* grace_value = find(c, "drought_grace_days");
  if (grace_value == nullptr) grace_value = find(c, "drought_stage_grace");
  int64_t grace = std::max<int64_t>(0, grace_value != nullptr ? as_int(*grace_value) : 0);
  if (field(plot, "tool_state") == "field_kit") {
    const Value kit = get_dict(dict_ref(_balance, "workshop_output_effects"), "field_kit");
    grace = std::max(grace, get_int(kit, "drought_growth_grace", 0));
  }
  if (has(farm_tech_effects(state, farm), "drought_water_saving")) grace = std::max<int64_t>(grace, 1);
  const std::string weather = weather_key_of(state);
  if (weather != "drought_heat" && weather != "drought_dry") return false;
  const int64_t dry = dry_days < 0 ? get_int(plot, "consecutive_dry_days") : dry_days;
  return dry > grace;
}

Value FarmSystem::_tasks_with_weather_effect(const Value& tasks, const Value& weather) const {
  Value out = Value::array();
  const std::string recommended = get_string(weather, "recommended_tool");
  const std::string hint = get_string(weather, "hint");
  const int64_t pressure = get_int(weather, "water_pressure");
  static const Value no_tasks = Value::array();
  // Both arms are references: a temporary arm would copy the whole list.
  for (const Value& entry : tasks.is_array() ? tasks : no_tasks) {
    Value task = entry;
    if (!task.is_object()) {
      out.push_back(task);
      continue;
    }
    const std::string id = field(task, "id");
    if (!recommended.empty() && id == recommended) {
      if (field(task, "state") == "pending") task["state"] = "recommended";
      task["remaining_time"] = "天色催着先做";
      if (!hint.empty()) task["description"] = hint;
    }
    if (recommended == "till" && id == "till") {
      task["task_name"] = "雨前理沟";
      task["description"] = "暴雨将至，先把浅沟理出来，别让新垄被一夜冲塌。";
    } else if (recommended == "water" && id == "water") {
      task["task_name"] = "先救缺水垄";
      task["description"] = "旱意咬藤，水要先落到最发白的地垄。";
    } else if (pressure < 0 && id == "inspect") {
      task["task_name"] = "雨后看根";
      task["description"] = "雨水刚压住土皮，先看哪垄能补苗。";
    }
    out.push_back(std::move(task));
  }
  return out;
}

// ============================================================================
// 6. Tools
// ============================================================================

namespace {

struct ToolRow {
  const char* id;
  const char* title;
  const char* description;
  const std::string* icon;
  const char* cost;
  int64_t energy;
  int64_t shichen;
};

const ToolRow TOOL_ROWS[] = {
    {"manure", "施堆肥", "把农家肥翻进瘦土", &ICON_FERTILIZER, "粪肥 ×2 · 体力 3", 3, 1},
    {"ash", "施草木灰", "压住盐碱气", &ICON_ASH, "草木灰 ×2 · 体力 2", 2, 1},
    {"water", "手动浇水", "救回发白田垄", &ICON_WATER, "黄土浑水 ×3 · 体力 3", 3, 1},
    {"till", "开垦荒地", "翻出能下苗的土", &ICON_TILL, "体力 ×5 · 劳力 ×1", 5, 2},
    {"compound_fertilizer", "施复合肥", "一份顶住整垄肥力", &ICON_FERTILIZER, "土法复合肥 ×1 · 体力 3", 3, 1},
    {"inspect", "查看详情", "细看藤叶水痕", &ICON_DETAIL, "体力 1", 1, 0},
};
constexpr int BASE_TOOL_COUNT = 4;

const ToolRow* tool_row(const std::string& id) {
  for (const ToolRow& r : TOOL_ROWS) {
    if (id == r.id) return &r;
  }
  return nullptr;
}

Value tool_entry(const ToolRow& r) {
  // Room for the state and the reason the rows add: a growth copies the members.
  Value e = Value::object();
  reserve_members(e, 7);
  e["id"] = r.id;
  e["title"] = r.title;
  e["description"] = r.description;
  e["icon"] = *r.icon;
  e["cost"] = r.cost;
  return e;
}

const char* energy_body(const std::string& tool) {
  if (tool == "manure") return "翻肥要三份体力，先歇口气再来。";
  if (tool == "compound_fertilizer") return "施复合肥要三份体力，先歇口气再来。";
  if (tool == "ash") return "施灰要两份体力，先歇口气再来。";
  if (tool == "water") return "浇水要三份体力，先歇口气再来。";
  return "弯腰看苗也要花一份体力，先缓口气。";
}

bool sealing_ring_held(const Value& state) {
  return held(state, "sealing_ring") > 0 || buff_held(state, "sealing_ring");
}

}  // namespace

Value FarmSystem::_tool_definition(const std::string& tool_id) const {
  const ToolRow* row = tool_row(tool_id);
  return row == nullptr ? Value::object() : tool_entry(*row);
}

int64_t FarmSystem::water_tool_cost_in(const Value& state, const Value& farm) const {
  // A plot without a crop costs the default, as an empty crop record does.
  static const Value NO_CROP = Value::object();
  const Value* plot = _plot(farm, get_int(farm, "selected_plot_id", 1));
  const Value* the_crop = plot != nullptr && has_crop(*plot) ? crop(field(*plot, "crop_id")) : nullptr;
  return water_tool_cost(state, the_crop != nullptr ? the_crop : &NO_CROP);
}

int64_t FarmSystem::water_tool_cost(const Value& state, const Value* c) const {
  const Value* the_crop = c;
  if (the_crop == nullptr) {
    const Value farm = normalize_farm(dict_ref(state, "farm"));
    const Value* plot = _plot(farm, get_int(farm, "selected_plot_id", 1));
    if (plot != nullptr && has_crop(*plot)) the_crop = crop(field(*plot, "crop_id"));
  }
  int64_t cost =
      std::max<int64_t>(1, the_crop != nullptr ? get_int(*the_crop, "water_cost_per_action", 3) : 3);
  if (held(state, "hand_pump") > 0) {
    cost -= 2;
  } else if (sealing_ring_held(state)) {
    cost -= 1;
  }
  return std::max<int64_t>(1, cost);
}

Value FarmSystem::water_tool_supply(const Value& state) const {
  return WaterEconomyResolver::irrigation_supply(state, water_tool_cost(state));
}

Value FarmSystem::_tool_block_reason(const Value& state, const Value& farm, const Value* plot,
                                     const std::string& tool, const Value* water_supply) const {
  if (plot == nullptr)
    return reason("先选地垄", "眼前还没落定是哪块地，先点一块能下手的地垄。", words({"先选地垄"}));
  if (field(*plot, "state") == "locked") {
    const Value* holding = _holding_for_plot(farm, plot_id_of(*plot));
    const std::string name =
        holding != nullptr ? field_or(*holding, "name", DEFAULT_HOLDING_NAME) : DEFAULT_HOLDING_NAME;
    return reason("待扩种", fmt("这格已归入%s；先完成第一垄试种并留足壮苗，扩种条件齐备后即可开垦。", name),
                  words({"田产已归属", "待扩种"}));
  }
  if (tool == "manure" && !tech_completed(state, "farmyard_manure"))
    return reason("还不会配农家肥", "粪肥直接埋根会烧苗，先去技艺账图研究农家肥的分层腐熟法。",
                  words({"农家肥", "技艺账图"}));
  if (tool == "compound_fertilizer" && !tech_completed(state, "simple_fertilizer"))
    return reason("复合肥法尚未落地", "先在技艺账图完成简易化肥研究。", words({"简易化肥"}));
  if (tool == "manure" && held(state, "manure") < 2)
    return reason("农家肥不足", "肥堆还没攒够两份粪肥，眼下不能下到根边。", words({"粪肥不足"}));
  if (tool == "compound_fertilizer" && held(state, "compound_fertilizer") < 1)
    return reason("复合肥不足", "工坊还没有配出可下地的土法复合肥。", words({"土法复合肥"}));
  if (tool == "water" &&
      !get_bool(water_supply != nullptr ? *water_supply : water_tool_supply(state), "available"))
    return reason("水源不足", "仓里黄土浑水和家用水都不足，先去今日劳作完成河床取水。",
                  words({"黄土浑水", "河床取水"}));
  if (tool == "ash" && held(state, "wood_ash") < 2)
    return reason("草木灰不足", "灶膛里没有攒够草木灰，施不下去。", words({"草木灰不足"}));
  if (tool == "till" && get_float(state, "energy", 0.0) < 5.0)
    return reason("体力不足", "浑身发虚，抡不动锄头，先歇一歇再说。", words({"体力不足"}));
  if (tool == "till" && get_float(state, "labor", 0.0) < 1.0)
    return reason("劳力不足", "庄里空不出人手帮你翻土，硬开新垄只会把人拖垮。", words({"劳力不足"}));
  if (tool == "till" && (has_crop(*plot) || is_ripe(*plot)))
    return reason("不能乱翻", "这垄已有藤叶压土，现在下锄只会伤根。", words({"伤根"}));
  if (tool == "till" && field(*plot, "state") != "normal" && field(*plot, "state") != "locked_tillable")
    return reason("土势未稳", "这垄还不适合翻开，先看水痕和肥力。", words({"土势未稳"}));
  if (tool == "water" && (!has_crop(*plot) || is_ripe(*plot)))
    return reason("水不能空浇", "没有活苗等水，水囊里的每一口都得落在刀刃上。", words({"活苗"}));
  return Value::object();
}

Value FarmSystem::_tool_narration(const Value& state, const std::string& tool) const {
  const Value kit = get_dict(dict_ref(_balance, "workshop_output_effects"), "field_kit");
  Value n = Value::object();
  auto set = [&n](const std::string& title, const std::string& body, const std::string& record,
                  const char* note, Value emphasis) {
    n["title"] = title;
    n["body"] = body;
    n["record"] = record;
    n["task_note"] = note;
    n["emphasis"] = std::move(emphasis);
  };
  std::vector<std::string> costs;
  if (tool == "manure") {
    set("农家肥入垄", "你把分层腐熟的粪肥翻进瘦土，村民第一次看见臭泥也能按章法变成地力。",
        "农家肥翻进根层，瘦土颜色沉了下来。", "堆肥已经入土", words({"农家肥", "地力"}));
    costs = {"粪肥×2", "体力×3"};
  } else if (tool == "compound_fertilizer") {
    set("复合肥压进根层", "草木灰、粪肥和骨粉按配比压进根层，瘦地一次吃足整套肥力。",
        "土法复合肥入垄，地力直接抬到丰沃线。", "复合肥效正在起", words({"土法复合肥", "丰沃线"}));
    costs = {"土法复合肥×1", "体力×3"};
  } else if (tool == "ash") {
    set("草木灰入垄", "你把灶膛里攒下的草木灰撒进地垄，白花花的盐碱气被压住了一层。",
        "草木灰压住盐碱气，红薯藤像松了口气。", "草木灰已入土", words({"草木灰", "盐碱气"}));
    costs = {"草木灰×2", "体力×2"};
  } else if (tool == "water") {
    if (held(state, "hand_pump") > 0) {
      set("手摇泵连续提水",
          "轴承稳住转动，标准铁件咬合泵体，两份水就把整垄浇透；原本要五份水的活像被系统硬生生折半。",
          "手摇泵只耗两份水便浇透整垄。", "泵出的水痕还亮着", words({"手摇泵", "水耗 2"}));
    } else if (sealing_ring_held(state)) {
      set("密封管路浇水",
          "橡胶密封圈压住木管漏口，只用三份水便把整垄浇透，村民第一次看见水不再一路漏进泥里。",
          "密封圈堵住漏口，三份水浇透整垄。", "管路水痕还没散", words({"橡胶密封圈", "水耗 3"}));
    } else {
      set("浑水救苗", "一桶浑水浇进田垄，干白土皮终于压了下去，叶尖也软了些。",
          "一桶浑水压下干白土皮，叶尖暂时缓过来了。", "水痕还没散", words({"一桶浑水", "叶尖"}));
    }
    const Value supply = water_tool_supply(state);
    costs = {get_string(supply, "name", WaterEconomyResolver::DIRTY_WATER_NAME) + "×" +
                 std::to_string(water_tool_cost(state)),
             "体力×3"};
  } else if (tool == "till") {
    if (held(state, "field_kit") > 0) {
      const std::string body = field_or(kit, "till_text", FIELD_KIT_TILL_TEXT);
      set("套具开垦", body, body, "套具整过新垄", words({"垦荒套具", "新垄"}));
    } else {
      set("翻开硬土", "你把硬土一锄锄翻开，底下竟还藏着一点湿色，可以试着下苗。",
          "硬土被翻开，新垄露出一点能养苗的湿色。", "新垄待下苗", words({"硬土", "湿色"}));
    }
    costs = {"体力×5", "劳力×1"};
  } else if (tool == "inspect") {
    set("细看藤叶", "你蹲下摸了摸藤叶和水痕，哪垄能收苗、哪垄缺水，心里有了数。",
        "你摸清了藤叶水痕，下一步农事不再全凭猜。", "已看过藤叶", words({"藤叶", "水痕"}));
    costs = {"体力×1"};
  }
  Value cost_names = Value::array();
  for (const auto& c : costs) cost_names.push_back(c);
  n["cost_names"] = std::move(cost_names);
  return n;
}

Value FarmSystem::_tool_plot_update(const Value& state, const Value& plot, const std::string& tool) const {
  const int64_t fertility = get_int(plot, "fertility", 70);
  auto fertilized = [](int64_t value, const char* stage, const char* progress) {
    const int64_t f = std::clamp<int64_t>(value, 0, 100);
    return Value{{"stage", stage},    {"progress", progress},
                 {"fertility", f},    {"fertility_state", fertility_state_for_value(f)},
                 {"state", "normal"}, {"texture_type", "growing"}};
  };
  if (tool == "manure")
    return fertilized(fertility + 30, "地力回醒", "腐熟肥压进根层，瘦土终于有了能养下一茬的颜色");
  if (tool == "ash") return fertilized(fertility + 20, "肥力回暖", "草木灰压住盐碱气，瘦地往回暖了一截");
  if (tool == "compound_fertilizer") {
    Value u = fertilized(100, "复合肥效", "灰、粪与骨粉各司其职，根层肥力一次抬足");
    u["compound_fertilized"] = true;
    return u;
  }
  if (tool == "water") {
    const int64_t today = today_of(state);
    const bool already = get_int(plot, "last_watered_day") == today;
    return Value{{"stage", "已浇水"},
                 {"progress", "田垄不再发白"},
                 {"water_state", "watered"},
                 {"state", "watered"},
                 {"texture_type", "growing"},
                 {"last_watered_day", today},
                 {"watered_day_count", get_int(plot, "watered_day_count") + (already ? 0 : 1)},
                 {"consecutive_dry_days", 0}};
  }
  if (tool == "till") {
    Value u = Value{{"crop", "无"},
                    {"crop_id", ""},
                    {"harvest_ready", false},
                    {"stage", "已翻土"},
                    {"progress", "能试着下苗"},
                    {"state", "normal"},
                    {"texture_type", "dry"},
                    {"crop_icon", ""}};
    if (held(state, "field_kit") > 0) {
      u["stage"] = "套具整垄";
      u["progress"] = "硬土被撬开，根路比旧垄松";
      u["tool_state"] = "field_kit";
    }
    return u;
  }
  if (tool == "inspect") return Value{{"progress", "藤叶水痕已看清"}};
  return Value::object();
}

Value FarmSystem::_preview_tool(const Value& state, const Value& command) const {
  const std::string tool = str_arg(command, "tool_id", "");
  const ToolRow* row = tool_row(tool);
  if (row == nullptr)
    return preview_blocked(TOOL_UNKNOWN_TITLE, TOOL_UNKNOWN_BODY, words({TOOL_UNKNOWN_TITLE}));
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const Value block =
      _tool_block_reason(state, farm, _plot(farm, get_int(farm, "selected_plot_id", 1)), tool);
  if (!block.empty()) return preview_from_reason(block);
  return Value{{"available", true},
               {"blocked", false},
               {"tool", tool_entry(*row)},
               {"title", row->title},
               {"body", row->description}};
}

Value FarmSystem::_settle_tool(const Value& state, const Value& command) const {
  const std::string tool = str_arg(command, "tool_id", "");
  const ToolRow* row = tool_row(tool);
  if (row == nullptr) return refused(TOOL_UNKNOWN_TITLE, TOOL_UNKNOWN_BODY, words({TOOL_UNKNOWN_TITLE}));
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const int64_t plot_id = get_int(farm, "selected_plot_id", 1);
  const Value* plot = _plot(farm, plot_id);
  const Value block = _tool_block_reason(state, farm, plot, tool);
  if (!block.empty()) return refusal_from_reason(block);
  const Value n = _tool_narration(state, tool);
  if (tool != "till" && get_float(state, "energy", 0.0) < static_cast<double>(row->energy))
    return refused(ENERGY_TITLE, energy_body(tool), words({"体力"}));

  Value farm_change =
      Value{{"append_growth_record", get_string(n, "record")},
            {"plot_updates", Value{{id_text(plot_id), _tool_plot_update(state, *plot, tool)}}}};
  for (const Value& task : array_ref(farm, "tasks")) {
    if (field(task, "id") == tool) {
      farm_change["task_updates"] =
          Value{{tool, Value{{"state", "done"}, {"remaining_time", get_string(n, "task_note")}}}};
      break;
    }
  }
  Value effects = Value{{"farm_change", std::move(farm_change)}};
  Value inventory = Value::object();
  if (tool == "manure") inventory["manure"] = -2;
  if (tool == "compound_fertilizer") inventory["compound_fertilizer"] = -1;
  if (tool == "ash") inventory["wood_ash"] = -2;
  if (tool == "water") {
    inventory[field_or(water_tool_supply(state), "item_id", WaterEconomyResolver::DIRTY_WATER)] =
        -water_tool_cost(state);
  }
  if (!inventory.empty()) effects["inventory_change"] = std::move(inventory);
  Value resources = Value{{"energy", -row->energy}};
  if (tool == "till") resources["labor"] = -1;
  effects["resource_change"] = std::move(resources);
  if (row->shichen > 0) effects["time_change"] = Value{{"shichen", row->shichen}};
  std::vector<std::string> costs;
  for (const Value& c : array_ref(n, "cost_names")) costs.push_back(text_of(c));
  effects["narration"] =
      Value{{"title", get_string(n, "title")},
            {"body", get_string(n, "body") + "\n" + COST_SENTENCE + join_words(costs, "、") + "。"},
            {"emphasis", get_array(n, "emphasis")}};
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", get_string(n, "title")},
                       {"body", get_string(n, "body")},
                       {"emphasis", get_array(n, "emphasis")}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

Value FarmSystem::_farm_tools(const Value& state, const Value& farm, int64_t water_cost,
                              const Value& supply) const {
  Value rows = Value::array();
  const int64_t selected = get_int(farm, "selected_plot_id", 1);
  const Value* plot = _plot(farm, selected);
  const Value inspect = tool_entry(*tool_row("inspect"));
  // Whether any crop can go in, without copying the crops that can.
  bool plantable = false;
  for (const auto& id : _crop_order) {
    if (_can_plant(state, plot, crop(id))) {
      plantable = true;
      break;
    }
  }
  if (plantable) {
    rows.push_back(Value{{"id", "sow"},
                         {"title", "下种"},
                         {"description", "选一种种子下进新垄"},
                         {"icon", ICON_SEED},
                         {"cost", "体力 2 · 种子 1"},
                         {"state", "available"}});
    Value look = inspect;
    look["cost"] = "体力 1";
    look["state"] = "available";
    rows.push_back(std::move(look));
    return rows;
  }
  for (int i = 0; i < BASE_TOOL_COUNT; ++i) {
    Value row = tool_entry(TOOL_ROWS[i]);
    std::string id = TOOL_ROWS[i].id;
    if (id == "manure" && tech_completed(state, "simple_fertilizer")) {
      row = tool_entry(*tool_row("compound_fertilizer"));
      id = "compound_fertilizer";
    } else if (id == "water") {
      row["cost"] = fmt("%s ×%d · 体力 3", get_string(supply, "name", WaterEconomyResolver::DIRTY_WATER_NAME),
                        water_cost);
      if (held(state, "hand_pump") > 0) {
        row["title"] = "手摇泵灌溉";
        row["description"] = "连续提水，一垄只耗1份";
      } else if (sealing_ring_held(state)) {
        row["title"] = "密封管路浇水";
        row["description"] = "堵住漏口，一垄只耗2份";
      }
    } else if (id == "till" && held(state, "field_kit") > 0) {
      row["title"] = "套具开垦";
      row["description"] = "撬开硬土，给新苗留好根路";
    }
    const Value block = _tool_block_reason(state, farm, plot, id, &supply);
    row["state"] = block.empty() ? "available" : "locked";
    if (!block.empty()) row["disabled_reason"] = field_or(block, "body", TOOL_LOCKED_DEFAULT);
    rows.push_back(std::move(row));
  }
  if (plot != nullptr && is_ripe(*plot)) {
    const Value* c = crop(field_or(*plot, "crop_id", "sweet_potato"));
    const Value& def = c != nullptr ? *c : EMPTY_OBJECT;
    rows.push_back(Value{{"id", "harvest"},
                         {"title", "起" + field_or(def, "name", field_or(*plot, "crop", DEFAULT_CROP_NAME))},
                         {"description", "把成熟收成收入仓边"},
                         {"icon", _crop_icon(def, "harvest")},
                         {"cost", "体力 3"},
                         {"state", "available"}});
  } else {
    Value look = inspect;
    look["cost"] = "体力 1";
    const Value block = _tool_block_reason(state, farm, plot, "inspect");
    look["state"] = plot != nullptr && !block.empty() ? "locked" : "available";
    if (plot != nullptr && !block.empty())
      look["disabled_reason"] = field_or(block, "body", INSPECT_LOCKED_DEFAULT);
    rows.push_back(std::move(look));
  }
  return rows;
}

// ============================================================================
// 7. Plot selection, planting and harvest
// ============================================================================

Value FarmSystem::_preview_select_plot(const Value& state, const Value& command) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const int64_t id = int_arg(command, "plot_id", 0);
  const Value* plot = _plot(farm, id);
  const Value* holding = plot != nullptr ? _holding_for_plot(farm, id) : nullptr;
  const bool owned = holding != nullptr;
  const bool gated = plot != nullptr && field(*plot, "state") == "locked";
  const std::string name =
      holding != nullptr ? field_or(*holding, "name", DEFAULT_HOLDING_NAME) : DEFAULT_HOLDING_NAME;
  return Value{{"available", owned},
               {"blocked", !owned},
               {"owned", owned},
               {"progression_gated", gated},
               {"title", gated ? SELECT_RESERVED_TITLE : SELECT_TITLE},
               {"body", gated ? fmt(SELECT_RESERVED_PREVIEW, name) : std::string(SELECT_PREVIEW)}};
}

Value FarmSystem::_settle_select_plot(const Value& state, const Value& command) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const int64_t id = int_arg(command, "plot_id", 0);
  const Value* plot = _plot(farm, id);
  const Value* holding = plot != nullptr ? _holding_for_plot(farm, id) : nullptr;
  if (holding == nullptr) return refused(NO_HOLDING_TITLE, SELECT_UNKNOWN_BODY, words({NO_HOLDING_TITLE}));
  const bool gated = field(*plot, "state") == "locked";
  const std::string name = field_or(*holding, "name", DEFAULT_HOLDING_NAME);
  Value effects = Value{{"farm_change", Value{{"active_holding_id", field_or(*holding, "id", "holding_1")},
                                              {"selected_plot_id", id}}}};
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", gated ? SELECT_RESERVED_TITLE : SELECT_TITLE},
                       {"body", gated ? fmt(SELECT_RESERVED_BODY, name) : std::string(SELECT_BODY)},
                       {"emphasis", gated ? words({"田产已归属", "待扩种"}) : words({"这块地垄"})}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

bool FarmSystem::_can_plant(const Value& state, const Value* plot, const Value* c) const {
  if (plot == nullptr || c == nullptr) return false;
  const std::string st = field(*plot, "state");
  if (st == "locked" || st == "locked_tillable") return false;
  if (has_crop(*plot)) return false;
  const std::string buff = field(*c, "requires_xinhuo_buff");
  if (!buff.empty() && !buff_held(state, buff)) return false;
  const std::string node = field(*c, "requires_tech_node");
  if (!node.empty() && !tech_completed(state, node)) return false;
  const std::string seed = field(*c, "seed_item_id");
  return !seed.empty() && held(state, seed) >= 1;
}

Value FarmSystem::_plantable_crops(const Value& state, const Value* plot) const {
  Value out = Value::array();
  for (const auto& id : _crop_order) {
    const Value* c = crop(id);
    if (_can_plant(state, plot, c)) out.push_back(*c);
  }
  return out;
}

Value FarmSystem::_plant_plot_update(const Value& c, int64_t day, const Value& source) const {
  const std::string id = field(c, "id");
  const std::string last = field(source, "last_crop_id");
  const int64_t count = !last.empty() && last == id ? get_int(source, "consecutive_crop_count", 0) + 1 : 1;
  const int64_t fertility = std::clamp<int64_t>(get_int(source, "fertility", 70), 0, 100);
  return Value{{"crop", field_or(c, "name", DEFAULT_CROP_NAME)},
               {"crop_id", id},
               {"planted_day", day},
               {"growth_stage", 0},
               {"growth_acceleration_days", 0},
               {"growth_days_delayed", 0},
               {"watered_day_count", 0},
               {"consecutive_dry_days", 0},
               {"last_watered_day", 0},
               {"growth_days", std::max<int64_t>(1, get_int(c, "growth_days", 2))},
               {"water_state", "dry"},
               {"fertility_state", "plain"},
               {"harvest_ready", false},
               {"stage", "刚下苗"},
               {"progress", _stage_progress(c, 0)},
               {"state", "normal"},
               {"texture_type", "growing"},
               {"crop_icon", _crop_icon(c, "growing")},
               {"tool_state", field(source, "tool_state")},
               {"compound_fertilized", false},
               {"fertility", fertility},
               {"last_crop_id", last},
               {"consecutive_crop_count", count}};
}

Value FarmSystem::_preview_plant(const Value& state, const Value& command) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const Value* c = crop(str_arg(command, "crop_id", "sweet_potato"));
  const Value* plot = _plot(farm, get_int(farm, "selected_plot_id", 1));
  const std::string name = c != nullptr ? field_or(*c, "name", "种子") : "种子";
  if (c == nullptr || plot == nullptr || !_can_plant(state, plot, c)) {
    return preview_blocked(PLANT_REFUSED_TITLE, fmt(PLANT_REFUSED_BODY, name), words({name}));
  }
  return Value{{"available", true},
               {"blocked", false},
               {"title", field_or(*c, "plant_title", PLANT_TITLE)},
               {"body", field_or(*c, "plant_body", PLANT_BODY)},
               {"cost", Value{{"energy", 2}, {field(*c, "seed_item_id"), 1}}}};
}

Value FarmSystem::_settle_plant(const Value& state, const Value& command) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const std::string crop_id = str_arg(command, "crop_id", "sweet_potato");
  const Value* c = crop(crop_id);
  const int64_t plot_id = get_int(farm, "selected_plot_id", 1);
  const Value* plot = _plot(farm, plot_id);
  if (c == nullptr || plot == nullptr || !_can_plant(state, plot, c)) {
    const std::string name = c != nullptr ? field_or(*c, "name", "种子") : "种子";
    return refused(PLANT_REFUSED_TITLE, fmt(PLANT_REFUSED_BODY, name), words({name}));
  }
  const std::string name = field_or(*c, "name", "红薯");
  Value counts = get_dict(farm, "planted_crop_counts");
  counts[crop_id] = get_int(counts, crop_id) + 1;
  const Value narration = Value{{"title", field_or(*c, "plant_title", PLANT_TITLE)},
                                {"body", field_or(*c, "plant_body", PLANT_BODY)},
                                {"emphasis", words({name, "新垄"})}};
  Value effects = Value{
      {"inventory_change", Value{{field(*c, "seed_item_id"), -1}}},
      {"resource_change", Value{{"energy", -2}}},
      {"farm_change",
       Value{{"append_growth_record", field_or(*c, "plant_record", PLANT_RECORD)},
             {"planted_crop_counts", std::move(counts)},
             {"plot_updates", Value{{id_text(plot_id), _plant_plot_update(*c, today_of(state), *plot)}}}}},
      {"time_change", Value{{"shichen", 1}}},
      {"narration", narration}};
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", narration["title"]},
                       {"body", narration["body"]},
                       {"emphasis", narration["emphasis"]}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

int64_t FarmSystem::harvest_yield(const Value& state, const Value& plot, const Value& c,
                                  bool with_manager) const {
  double amount = static_cast<double>(get_int(c, "base_yield", 3));
  const std::string fertility_state = field(plot, "fertility_state");
  if (fertility_state == "rich" || fertility_state == "ash")
    amount += static_cast<double>(get_int(c, "fertility_bonus_yield", 1));
  if (field(plot, "water_state") == "watered")
    amount += static_cast<double>(get_int(c, "water_bonus_yield", 1));
  if (field(plot, "tool_state") == "field_kit") {
    const Value kit = get_dict(dict_ref(_balance, "workshop_output_effects"), "field_kit");
    amount += static_cast<double>(get_int(kit, "harvest_bonus_yield", 1));
  }
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const Value weather = weather_farm_effect(state, farm_tech_effects(state, farm));
  double multiplier =
      1.0 + get_float(weather, "yield_modifier", 0.0) + get_float(weather, "yield_bonus", 0.0);
  if (get_int(plot, "watered_day_count") < std::max<int64_t>(0, get_int(c, "required_watered_days", 0))) {
    multiplier *= std::clamp(get_float(c, "drought_yield_multiplier", 0.7), 0.1, 1.0);
  }
  if (with_manager) {
    multiplier += static_cast<double>(
                      get_int(_manager_effects_for_plot(state, farm, plot_id_of(plot)), "farm_yield_bonus")) /
                  100.0;
  }
  const int64_t fertility = get_int(plot, "fertility", 70);
  if (fertility < 30) {
    multiplier *= 0.7;
  } else if (fertility > 80) {
    multiplier *= 1.15;
  }
  return std::max<int64_t>(1, round_to_int(amount * std::max(0.1, multiplier)));
}

int64_t FarmSystem::_harvest_fertility_loss(const Value& state, const Value& farm, const Value& plot,
                                            const Value& c) const {
  int64_t loss = std::max<int64_t>(0, get_int(c, "fertility_cost", 15));
  if (get_int(plot, "consecutive_crop_count", 1) > 1) loss += 5;
  loss = std::max<int64_t>(
      0, loss - get_int(_manager_effects_for_plot(state, farm, plot_id_of(plot)), "farm_fertility_save"));
  return loss - std::max<int64_t>(0, get_int(c, "fertility_restore_on_harvest", 0));
}

bool FarmSystem::_active_profession(const Value& state, const std::string& profession) const {
  for (const Value& id : array_ref(dict_ref(state, "squad"), "active_member_ids")) {
    auto it = _squad_professions.find(text_of(id));
    if (it != _squad_professions.end() && it->second == profession) return true;
  }
  return false;
}

Value FarmSystem::_preview_harvest(const Value& state, const Value& command) const {
  return _preview_harvest_in(normalize_farm(dict_ref(state, "farm")), command);
}

Value FarmSystem::_preview_harvest_in(const Value& farm, const Value& command) const {
  int64_t id = int_arg(command, "plot_id", 0);
  if (id <= 0) id = get_int(farm, "selected_plot_id", 1);
  const Value* plot = _plot(farm, id);
  const bool ready = plot != nullptr && is_ripe(*plot);
  if (!ready) return preview_blocked(HARVEST_NOT_READY_TITLE, HARVEST_NOT_READY_BODY, words({"还不到"}));
  return Value{{"available", true},
               {"blocked", false},
               {"plot", *plot},
               {"title", "起垄收成"},
               {"body", "把成熟收成收入仓边"}};
}

Value FarmSystem::_settle_harvest(const Value& state, const Value& command) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  int64_t plot_id = int_arg(command, "plot_id", 0);
  if (plot_id <= 0) plot_id = get_int(farm, "selected_plot_id", 1);
  const Value* plot = _plot(farm, plot_id);
  if (plot == nullptr || !is_ripe(*plot))
    return refused(HARVEST_NOT_READY_TITLE, HARVEST_NOT_READY_BODY, words({"还不到"}));
  const std::string crop_id = field_or(*plot, "crop_id", "sweet_potato");
  const Value* def = crop(crop_id);
  const Value& c = def != nullptr ? *def : EMPTY_OBJECT;
  const std::string name = field_or(c, "name", "红薯");
  const int64_t normal = harvest_yield(state, *plot, c, true);
  const Value& flags = dict_ref(state, "story_flags");
  const bool first_story = crop_id == "sweet_potato" && !get_bool(flags, FIRST_HARVEST_FLAG);
  int64_t manager_bonus = 0;
  std::string manager_name;
  bool compound = false;
  if (!first_story) {
    manager_bonus = std::max<int64_t>(0, normal - harvest_yield(state, *plot, c, false));
    if (manager_bonus > 0) manager_name = _manager_name_for_plot(state, farm, plot_id);
    compound = get_bool(*plot, "compound_fertilized");
  }
  const bool saved_seedlings = first_story && get_bool(flags, "seedlings_saved_first");
  const int64_t amount = first_story ? (saved_seedlings ? 280 : 200)
                         : compound  ? normal + round_to_int(0.1 * static_cast<double>(normal))
                                     : normal;
  const std::string harvest_item = field_or(c, "harvest_item_id", "sweet_potato");
  Value inventory = Value::object();
  inventory[harvest_item] = amount;
  inventory["crop_residue"] =
      get_int(inventory, "crop_residue") +
      std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<double>(normal) / 3.0)));
  const Value& seed_return = dict_ref(c, "seed_return");
  const bool farmer = _active_profession(state, "农师");
  const bool jar = held(state, "seed_jar") > 0 || buff_held(state, "seed_jar");
  for (const auto& [seed, count] : seed_return.items()) {
    const int64_t n = as_int(count) + (farmer ? 1 : 0) + (jar ? 1 : 0);
    if (n != 0) inventory[seed] = get_int(inventory, seed) + n;
  }
  Value ledger = Value::object();
  for (const auto& [item, n] : inventory.items()) {
    if (as_int(n) > 0) ledger[item] = Value{{"farm", as_int(n)}};
  }
  Value counts = get_dict(farm, "harvested_crop_counts");
  counts[crop_id] = get_int(counts, crop_id) + 1;
  Value npc = Value{{"village_attitude", 5}, {"王老汉", 2}, {"李婶", 2}};
  if (first_story && get_bool(flags, "family_watered_first")) {
    npc["vuz"] = 3;
    npc["doz"] = 3;
  }

  // Narration.
  std::string title, body, record;
  Value emphasis;
  const Value kit = get_dict(dict_ref(_balance, "workshop_output_effects"), "field_kit");
  const bool kit_plot = field(*plot, "tool_state") == "field_kit";
  const std::string kit_text = field_or(kit, "harvest_text", FIELD_KIT_HARVEST_TEXT);
  if (first_story) {
    const std::string n = saved_seedlings ? "二百八十" : "二百";
    title = n + "斤红薯起垄";
    body = fmt(FIRST_HARVEST_BODY, n);
    if (saved_seedlings) body += FIRST_HARVEST_BONUS;
    emphasis = words({n + "斤", "丰收账", "简易薯仓"});
  } else {
    title = field_or(c, "harvest_title", HARVEST_TITLE);
    body = field_or(c, "harvest_body", HARVEST_BODY);
    if (kit_plot) body += " " + kit_text;
    emphasis = compound ? words({name, "本茬 +10%", "灶台"}) : words({name, "灶台"});
    if (compound) body += COMPOUND_BONUS_TEXT;
    if (manager_bonus > 0) {
      body += fmt(MANAGER_BONUS_TEXT, manager_name, manager_bonus);
      if (!list_has(emphasis, "管事加成")) emphasis.push_back("管事加成");
    }
  }
  record = kit_plot ? kit_text : field_or(c, "harvest_record", HARVEST_RECORD);

  const int64_t fertility = std::clamp<int64_t>(
      get_int(*plot, "fertility", 70) - _harvest_fertility_loss(state, farm, *plot, c), 0, 100);
  Value update = Value{{"crop", "无"},
                       {"crop_id", ""},
                       {"planted_day", 0},
                       {"growth_stage", 0},
                       {"growth_acceleration_days", 0},
                       {"growth_days_delayed", 0},
                       {"watered_day_count", 0},
                       {"consecutive_dry_days", 0},
                       {"last_watered_day", 0},
                       {"harvest_ready", false},
                       {"stage", "已收获"},
                       {"progress", fmt(HARVESTED_PROGRESS, name, fertility)},
                       {"state", "normal"},
                       {"texture_type", "dry"},
                       {"crop_icon", ""},
                       {"tool_state", ""},
                       {"compound_fertilized", false},
                       {"fertility", fertility},
                       {"fertility_state", fertility_state_for_value(fertility)},
                       {"last_crop_id", crop_id},
                       {"consecutive_crop_count", get_int(*plot, "consecutive_crop_count", 1)}};

  const Value narration = Value{{"title", title}, {"body", body}, {"emphasis", emphasis}};
  Value effects =
      Value{{"inventory_change", inventory},
            {"acquisition_ledger_change", std::move(ledger)},
            {"resource_change", Value{{"energy", -3}}},
            {"farm_change", Value{{"append_growth_record", record},
                                  {"harvested_crop_counts", std::move(counts)},
                                  {"plot_updates", Value{{id_text(plot_id), std::move(update)}}}}},
            {"npc_change", std::move(npc)},
            {"time_change", Value{{"shichen", 2}}},
            {"narration", narration}};
  if (first_story) {
    effects["set_flag"] = FIRST_HARVEST_FLAG;
    const Value first_ledger =
        Value{{"title", "第一批红薯丰收账"},
              {"gross_harvest_jin", 200},
              {"total_jin", 200},
              {"compound_fertilizer_bonus_jin", 0},
              {"free_food_jin", 200},
              {"reserved", Value{{"household", 70},
                                 {"seed", 40},
                                 {"drying", 40},
                                 {"trade", 20},
                                 {"relief", 20},
                                 {"work_ration", 10}}},
              {"emergency_food_days", 9},
              {"unit_note",
               "二百斤全部进入共享库存；家庭、留种、晒制、交易、赈济和工赈只记录计划，不限制实际使用。"},
              {"source", "first_story_farm_harvest"},
              {"settled_once", true}};
    effects["storage_change"] = Value{{"harvest_ledger", Value{{"first_harvest", first_ledger}}},
                                      {"append_storage_log", FIRST_HARVEST_LOG},
                                      {"upgrade_capacity_bonus_delta", 2}};
  }
  Value result =
      Value{{"success", true}, {"blocked", false}, {"title", title}, {"body", body}, {"emphasis", emphasis}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

Value FarmSystem::_plant_action_for_crop(const Value& c) const {
  return Value{{"id", "plant_" + field(c, "id")},
               {"title", "下" + field_or(c, "name", DEFAULT_CROP_NAME)},
               {"description", field_or(c, "strategy_text", "把种子下进新垄")},
               {"icon", _crop_icon(c, "seed")},
               {"cost", field_or(c, "strategy_tag", "农事") + "路线"},
               {"type", "secondary"},
               {"state", "available"},
               {"command", Value{{"type", "farm.plant_crop"}, {"crop_id", field(c, "id")}}}};
}

Value FarmSystem::_harvest_action(const Value& plot, const std::string& id) const {
  const Value* def = crop(field_or(plot, "crop_id", "sweet_potato"));
  const Value& c = def != nullptr ? *def : EMPTY_OBJECT;
  return Value{{"id", id},
               {"title", "起" + field_or(c, "name", DEFAULT_CROP_NAME)},
               {"description", "把成熟收成收入仓边"},
               {"icon", _crop_icon(c, "harvest")},
               {"cost", field_or(c, "strategy_tag", "收成") + "路线兑现"},
               {"type", "primary"},
               {"state", "available"},
               {"command", Value{{"type", "farm.harvest_plot"}, {"plot_id", plot_id_of(plot)}}}};
}

Value FarmSystem::_harvest_actions(const Value& plots) const {
  Value out = Value::array();
  for (const Value& plot : plots) {
    if (is_ripe(plot)) out.push_back(_harvest_action(plot, "harvest_plot_" + id_text(plot_id_of(plot))));
  }
  return out;
}

Value FarmSystem::_farm_actions_for_selected(const Value& state, const Value& farm, int64_t selected) const {
  Value out = Value::array();
  const Value* plot = _plot(farm, selected);
  if (plot == nullptr) return out;
  if (is_ripe(*plot)) {
    out.push_back(_harvest_action(*plot, "harvest_selected"));
    return out;
  }
  for (const Value& c : _plantable_crops(state, plot)) out.push_back(_plant_action_for_crop(c));
  return out;
}

// ============================================================================
// 8. Holding commands
// ============================================================================

Value FarmSystem::_preview_select_holding(const Value& state, const Value& command) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const bool exists = _holding(farm, str_arg(command, "holding_id", "")) != nullptr;
  return Value{{"available", exists},
               {"blocked", !exists},
               {"title", HOLDING_VIEW_TITLE},
               {"body", HOLDING_VIEW_BODY}};
}

Value FarmSystem::_settle_select_holding(const Value& state, const Value& command) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const std::string id = str_arg(command, "holding_id", "");
  const Value* holding = _holding(farm, id);
  if (holding == nullptr) return refused(NO_HOLDING_TITLE, NO_HOLDING_BODY, words({NO_HOLDING_TITLE}));
  const Value& ids = array_ref(*holding, "plot_ids");
  Value effects = Value{{"farm_change", Value{{"active_holding_id", id},
                                              {"selected_plot_id", ids.empty() ? 0 : as_int(ids[0])}}}};
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", HOLDING_OPEN_TITLE},
                       {"body", fmt(HOLDING_OPEN_BODY, field_or(*holding, "name", "田产"))},
                       {"emphasis", words({HOLDING_OPEN_TITLE})}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

// The purchase preview: blocked with texts, or available with its cost.
Value FarmSystem::_check_purchase(const Value& state) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const int64_t owned = static_cast<int64_t>(array_ref(farm, "holdings").size());
  const int64_t max_holdings =
      get_int(dict_ref(_balance, "farm_holdings"), "max_holdings", DEFAULT_MAX_HOLDINGS);
  if (owned >= max_holdings)
    return preview_blocked(HOLDINGS_FULL_TITLE, HOLDINGS_FULL_BODY, words({HOLDINGS_FULL_TITLE}));
  const Value cost = _holding_purchase_cost(owned);
  const int64_t silver = get_int(dict_ref(state, "market"), "silver_wen");
  const double food = FoodEconomyResolver::available_food_value(state, _items);
  if (silver < get_int(cost, "silver_wen") || food + 0.0001 < get_float(cost, "grain_sheng")) {
    const std::string text = fmt(COST_TEXT, get_int(cost, "silver_wen"), get_float(cost, "grain_sheng"));
    return preview_blocked(PURCHASE_POOR_TITLE, fmt(PURCHASE_POOR_BODY, text), words({PURCHASE_POOR_TITLE}));
  }
  return Value{{"available", true},
               {"blocked", false},
               {"title", PURCHASE_TITLE},
               {"body", PURCHASE_BODY},
               {"cost", cost}};
}

Value FarmSystem::_settle_purchase(const Value& state) const {
  const Value check = _check_purchase(state);
  if (!get_bool(check, "available")) {
    return refused(field_or(check, "title", "不能开垦"), field_or(check, "body", "钱粮不足。"),
                   get_value(check, "emphasis", words({"不能开垦"})));
  }
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const int64_t n = static_cast<int64_t>(array_ref(farm, "holdings").size()) + 1;
  const std::string id = "holding_" + std::to_string(n);
  int64_t highest = 0;
  for (const Value& p : array_ref(farm, "plots")) highest = std::max(highest, plot_id_of(p));
  const int64_t first = std::max<int64_t>(1, highest + 1);
  Value plots = Value::array();
  Value ids = Value::array();
  for (int64_t i = 0; i < 6; ++i) {
    plots.push_back(_new_holding_plot(first + i));
    ids.push_back(first + i);
  }
  const std::string numeral = chinese_numeral(n);
  const Value holding = Value{{"id", id},           {"name", "后山" + numeral + "号田"},
                              {"location", "后山"}, {"area_mu", 1.0},
                              {"unlocked", true},   {"plot_ids", ids},
                              {"manager_id", ""}};
  const Value& cost = check["cost"];
  Value effects = Value{{"currency_change", Value{{"silver_wen", -get_int(cost, "silver_wen")}}},
                        {"farm_change", Value{{"append_holding", holding},
                                              {"append_plots", std::move(plots)},
                                              {"active_holding_id", id},
                                              {"selected_plot_id", first},
                                              {"append_growth_record", fmt(PURCHASE_RECORD, numeral)}}}};
  const Value deduction =
      FoodEconomyResolver::deduct_food_value(state, get_float(cost, "grain_sheng"), _items);
  for (const char* key : {"resource_change", "inventory_change"}) {
    const Value part = get_dict(deduction, key);
    if (!part.empty()) effects[key] = part;
  }
  effects["narration"] = Value{{"title", PURCHASE_DONE_TITLE},
                               {"body", fmt(PURCHASE_NARRATION_BODY, numeral)},
                               {"emphasis", words({"新田", "一亩"})}};
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", PURCHASE_DONE_TITLE},
                       {"body", fmt(PURCHASE_DONE_BODY, numeral)},
                       {"emphasis", words({"新田", "六格"})}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

Value FarmSystem::_check_manager(const Value& state, const Value& command) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  if (_holding(farm, str_arg(command, "holding_id", "")) == nullptr)
    return preview_blocked(NO_HOLDING_TITLE, NO_HOLDING_BODY, words({NO_HOLDING_TITLE}));
  // Only text names a member: anything else would read as "" and remove the manager.
  if (const Value* given = find(command, "member_id"); given != nullptr && !given->is_string())
    return preview_blocked(MANAGER_UNCLEAR_TITLE, MANAGER_UNCLEAR_BODY, words({MANAGER_UNCLEAR_TITLE}));
  const std::string member = trim(str_arg(command, "member_id", ""));
  if (member.empty())
    return Value{{"available", true},
                 {"blocked", false},
                 {"title", MANAGER_REMOVE_TITLE},
                 {"body", MANAGER_REMOVE_BODY}};
  const std::string name = _member_name(member);
  if (!list_has(get_value(dict_ref(state, "roster"), "owned_member_ids"), member))
    return preview_blocked(MANAGER_NOT_OWNED_TITLE, MANAGER_NOT_OWNED_BODY, words({MANAGER_NOT_OWNED_TITLE}));
  if (_member_on_expedition(state, member))
    return preview_blocked(MANAGER_AWAY_TITLE, fmt(MANAGER_AWAY_BODY, name), words({MANAGER_AWAY_TITLE}));
  if (_member_on_watch(state, member))
    return preview_blocked(MANAGER_WATCH_TITLE, fmt(MANAGER_WATCH_BODY, name), words({MANAGER_WATCH_TITLE}));
  return Value{
      {"available", true}, {"blocked", false}, {"title", MANAGER_TITLE}, {"body", fmt(MANAGER_BODY, name)}};
}

Value FarmSystem::_settle_manager(const Value& state, const Value& command) const {
  const Value check = _check_manager(state, command);
  if (!get_bool(check, "available")) {
    return refused(field_or(check, "title", "暂不能部署"),
                   field_or(check, "body", "这位角色眼下不能照看田产。"),
                   get_value(check, "emphasis", words({"暂不能部署"})));
  }
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const std::string holding_id = str_arg(command, "holding_id", "");
  const std::string member = trim(str_arg(command, "member_id", ""));
  const std::string previous = field(*_holding(farm, holding_id), "manager_id");
  Value updates = Value::object();
  std::vector<std::pair<std::string, std::string>> after;  // holding -> manager once updated
  for (const Value& h : array_ref(farm, "holdings")) {
    std::string manager = field(h, "manager_id");
    if (!member.empty() && manager == member) {
      updates[field(h, "id")] = "";
      manager = "";
    }
    if (field(h, "id") == holding_id) manager = member;
    after.emplace_back(field(h, "id"), manager);
  }
  updates[holding_id] = member;
  Value assignments = get_dict(dict_ref(state, "roster"), "assignments");
  if (!member.empty()) assignments[member] = "farm";
  if (!previous.empty() && previous != member) {
    bool still = false;
    for (const auto& [h, m] : after) still = still || m == previous;
    if (!still) assignments[previous] = "reserve";
  }
  Value effects = Value{{"farm_change", Value{{"holding_manager_updates", std::move(updates)}}},
                        {"roster_change", Value{{"assignments", std::move(assignments)}}}};
  const bool removing = member.empty();
  Value result = Value{{"success", true},
                       {"blocked", false},
                       {"title", removing ? MANAGER_UNSET_TITLE : MANAGER_SET_TITLE},
                       {"body", removing ? std::string("这亩田") + MANAGER_UNSET_BODY
                                         : _member_name(member) + MANAGER_SET_BODY},
                       {"emphasis", words({removing ? MANAGER_UNSET_TITLE : MANAGER_SET_TITLE})}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

// ============================================================================
// 9. Suihua dew and rewarded labour
// ============================================================================

// The dew preview: blocked with its texts, or available with the plot and step.
Value FarmSystem::_check_dew(const Value& state, const Value& command) const {
  const Value& xinhuo = dict_ref(state, "xinhuo");
  if (!get_bool(xinhuo, "activated") || held(state, "suihua_bottle") <= 0)
    return preview_blocked(DEW_NO_BOTTLE_TITLE, DEW_NO_BOTTLE_BODY, words({"岁华瓶"}));
  if (get_int(xinhuo, "dew_current") <= 0) {
    const bool monthly = month_mode(state);
    return preview_blocked(DEW_EMPTY_TITLE, monthly ? DEW_EMPTY_MONTH_BODY : DEW_EMPTY_DAY_BODY,
                           words({"0/3 滴", monthly ? "每旬盈瓶" : "每日凝聚"}));
  }
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  int64_t id = int_arg(command, "plot_id", 0);
  if (id <= 0) id = get_int(farm, "selected_plot_id", 0);
  const Value* plot = _plot(farm, id);
  if (plot == nullptr || !has_crop(*plot))
    return preview_blocked(DEW_NO_CROP_TITLE, DEW_NO_CROP_BODY, words({"先播种"}));
  if (is_ripe(*plot)) return preview_blocked(DEW_RIPE_TITLE, DEW_RIPE_BODY, words({"可以收获"}));
  if (get_int(*plot, "growth_delay_days") > 0)
    return preview_blocked(DEW_PAUSED_TITLE, DEW_PAUSED_BODY, words({"先等缓苗"}));
  const Value* def = crop(field(*plot, "crop_id"));
  const Value& c = def != nullptr ? *def : EMPTY_OBJECT;
  if (_drought_blocks_growth(state, farm, *plot, c, -1))
    return preview_blocked(DEW_DROUGHT_TITLE, DEW_DROUGHT_BODY, words({"需要浇水"}));
  const int64_t step = suihua_step(std::max<int64_t>(1, get_int(c, "growth_days", 60)));
  return Value{{"available", true},
               {"blocked", false},
               {"title", DEW_PREVIEW_TITLE},
               {"body", fmt(DEW_PREVIEW_BODY, step)},
               {"plot", *plot},
               {"step_days", step}};
}

Value FarmSystem::_settle_dew(const Value& state, const Value& command) const {
  const Value check = _check_dew(state, command);
  if (!get_bool(check, "available")) {
    return refused(field_or(check, "title", "暂不能催生"), field_or(check, "body", "岁华露没有落到田里。"),
                   get_array(check, "emphasis"));
  }
  const Value& plot = check["plot"];
  const Value* def = crop(field(plot, "crop_id"));
  const Value& c = def != nullptr ? *def : EMPTY_OBJECT;
  const Value* stored = find(plot, "growth_days");
  const int64_t g = std::max<int64_t>(
      1, stored != nullptr && is_number(*stored) ? as_int(*stored) : get_int(c, "growth_days", 60));
  const int64_t step = suihua_step(g);
  const int64_t acceleration = std::max<int64_t>(0, get_int(plot, "growth_acceleration_days")) + step;
  const int64_t today = today_of(state);
  const int64_t planted = has(plot, "planted_day") ? get_int(plot, "planted_day") : today;
  const int64_t elapsed = std::max<int64_t>(0, today - planted) + acceleration -
                          std::max<int64_t>(0, get_int(plot, "growth_days_delayed"));
  const int64_t next = std::clamp<int64_t>(std::max(get_int(plot, "growth_stage") + step, elapsed), 0, g);
  const bool ripe = next >= g;
  const Value update = Value{{"growth_acceleration_days", acceleration},
                             {"growth_stage", next},
                             {"harvest_ready", ripe},
                             {"stage", ripe ? std::string("可收获") : _stage_name(c, next)},
                             {"progress", _stage_progress(c, next)},
                             {"state", ripe ? "harvestable" : "normal"},
                             {"texture_type", ripe ? "harvest" : "growing"},
                             {"crop_icon", _crop_icon(c, ripe ? "harvest" : "growing")}};
  const std::string name = field_or(c, "name", DEFAULT_CROP_NAME);
  const std::string title = ripe ? DEW_RIPE_DONE_TITLE : DEW_TITLE;
  const std::string body = ripe ? fmt(DEW_RIPE_DONE_BODY, name, g) : fmt(DEW_BODY, name, step);
  const Value emphasis =
      ripe ? words({"岁华露 -1", "立即成熟"}) : words({"岁华露 -1", fmt("光阴 +%d 日", step)});
  const int64_t plot_id = plot_id_of(plot);
  Value effects = Value{{"xinhuo_change", Value{{"dew_delta", -1}}},
                        {"farm_change", Value{{"plot_updates", Value{{id_text(plot_id), update}}},
                                              {"append_growth_record", body}}},
                        {"narration", Value{{"title", title}, {"body", body}, {"emphasis", emphasis}}}};
  if (ripe) effects["npc_change"] = Value{{"village_attitude", 1}};
  Value result = Value{{"success", true},      {"blocked", false}, {"title", title},    {"body", body},
                       {"emphasis", emphasis}, {"matured", ripe},  {"plot_id", plot_id}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

bool FarmSystem::_labor_stay_active(const Value& state) const {
  return month_mode(state) && get_int(dict_ref(state, "farm"), "labor_until_day") >= today_of(state);
}

bool FarmSystem::_labor_worked_today(const Value& state) const {
  return get_int(dict_ref(state, "farm"), "labor_last_work_day") == today_of(state);
}

Value FarmSystem::labor_round_plan(const Value& state) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  Value plan = Value{{"water_plot_ids", Value::array()},
                     {"water_item_id", WaterEconomyResolver::DIRTY_WATER},
                     {"water_cost_each", 0},
                     {"manure_plot_id", 0},
                     {"inventory_cost", Value::object()},
                     {"work_count", 0}};
  Value scoped = state;
  scoped["farm"] = farm;
  const Value supply = water_tool_supply(scoped);
  const std::string item = field_or(supply, "item_id", WaterEconomyResolver::DIRTY_WATER);
  plan["water_item_id"] = item;
  int64_t budget = get_int(supply, "amount");
  int64_t work = 0;
  for (const Value& plot : array_ref(farm, "plots")) {
    if (field(plot, "state") == "locked" || !has_crop(plot) || is_ripe(plot) ||
        field(plot, "water_state") == "watered")
      continue;
    const int64_t cost = water_tool_cost(scoped, crop(field(plot, "crop_id")));
    if (!get_bool(supply, "available") || budget < cost) continue;
    plan["water_plot_ids"].push_back(plot_id_of(plot));
    plan["water_cost_each"] = cost;
    budget -= cost;
    plan["inventory_cost"][item] = get_int(plan["inventory_cost"], item) - cost;
    ++work;
  }
  if (tech_completed(state, "farmyard_manure") && held(state, "manure") >= 2) {
    int64_t best_id = 0, best = 80;
    for (const Value& plot : array_ref(farm, "plots")) {
      if (field(plot, "state") == "locked" || !has_crop(plot)) continue;
      const int64_t fertility = get_int(plot, "fertility", 70);
      if (fertility < best) {
        best = fertility;
        best_id = plot_id_of(plot);
      }
    }
    if (best_id > 0) {
      plan["manure_plot_id"] = best_id;
      plan["inventory_cost"]["manure"] = get_int(plan["inventory_cost"], "manure") - 2;
      ++work;
    }
  }
  plan["work_count"] = work;
  return plan;
}

Value FarmSystem::labor_round_effects(const Value& state) const {
  const Value plan = labor_round_plan(state);
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  Value updates = Value::object();
  int64_t watered = 0, manured = 0;
  for (const Value& id : array_ref(plan, "water_plot_ids")) {
    const Value* plot = _plot(farm, as_int(id));
    if (plot == nullptr) continue;
    const Value change = _tool_plot_update(state, *plot, "water");
    if (change.empty()) continue;
    updates[id_text(as_int(id))] = change;
    ++watered;
  }
  if (const Value* plot = _plot(farm, get_int(plan, "manure_plot_id")); plot != nullptr) {
    Value& entry = updates[id_text(plot_id_of(*plot))];
    if (!entry.is_object()) entry = Value::object();
    // Compost writes its fields over a watering of the same plot; the water fields stay.
    const Value compost = _tool_plot_update(state, *plot, "manure");
    for (const auto& [key, value] : compost.items()) entry[key] = value;
    ++manured;
  }
  Value tasks = Value::object();
  const Value done = Value{{"state", "done"}, {"remaining_time", LABOR_TASK_NOTE}};
  if (watered > 0) tasks["water"] = done;
  if (manured > 0) tasks["manure"] = done;
  return Value{{"plot_updates", std::move(updates)},
               {"inventory_change", get_dict(plan, "inventory_cost")},
               {"task_updates", std::move(tasks)},
               {"watered", watered},
               {"manured", manured}};
}

Value FarmSystem::_check_labor(const Value& state, const Value& command) const {
  const std::string transaction = trim(str_arg(command, "transaction_id", ""));
  if (transaction.empty())
    return preview_blocked(LABOR_NO_RECEIPT_TITLE, LABOR_NO_RECEIPT_BODY, words({"帮工"}));
  if (!month_mode(state))
    return preview_blocked(LABOR_NOT_MONTH_TITLE, LABOR_NOT_MONTH_BODY, words({"帮工"}));
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  if (list_has(get_value(farm, "processed_reward_transactions"), transaction))
    return preview_blocked(LABOR_HONOURED_TITLE, LABOR_HONOURED_BODY, words({"帮工"}));
  if (_labor_stay_active(state)) {
    const int64_t remaining = std::max<int64_t>(1, get_int(farm, "labor_until_day") - today_of(state) + 1);
    return preview_blocked(LABOR_STAYING_TITLE, fmt(LABOR_STAYING_BODY, remaining), words({"帮工"}));
  }
  const Value plan = labor_round_plan(state);
  if (get_int(plan, "work_count") <= 0)
    return preview_blocked(LABOR_NO_WORK_TITLE, LABOR_NO_WORK_BODY, words({"帮工"}));
  if (!_reward_check || !_reward_check(transaction))
    return preview_blocked(LABOR_UNCONFIRMED_TITLE, LABOR_UNCONFIRMED_BODY, words({"完成记录"}));
  return Value{{"available", true},
               {"blocked", false},
               {"title", LABOR_PREVIEW_TITLE},
               {"body", LABOR_PREVIEW_BODY},
               {"plan", plan}};
}

Value FarmSystem::_settle_labor(const Value& state, const Value& command) const {
  const Value check = _check_labor(state, command);
  if (!get_bool(check, "available")) {
    return refused(field_or(check, "title", "暂不能请帮工"), get_string(check, "body"), words({"帮工"}));
  }
  const std::string transaction = trim(str_arg(command, "transaction_id", ""));
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  Value processed = get_array(farm, "processed_reward_transactions");
  if (!list_has(processed, transaction)) processed.push_back(transaction);
  while (static_cast<int64_t>(processed.size()) > MAX_PROCESSED_TRANSACTIONS)
    processed.erase(processed.begin());
  const int64_t today = today_of(state);
  const Value round = labor_round_effects(state);
  const int64_t watered = get_int(round, "watered");
  const int64_t manured = get_int(round, "manured");
  std::vector<std::string> parts;
  if (watered > 0) parts.push_back(fmt(LABOR_WATERED, watered));
  if (manured > 0) parts.push_back(LABOR_MANURED);
  if (parts.empty()) parts.push_back(LABOR_IDLE);
  const std::string body = fmt(LABOR_BODY, join_words(parts, "、"));
  Value change = Value{{"labor_until_day", today + LABOR_STAY_DAYS},
                       {"labor_last_work_day", today},
                       {"processed_reward_transactions", std::move(processed)},
                       {"plot_updates", get_dict(round, "plot_updates")}};
  if (!dict_ref(round, "task_updates").empty()) change["task_updates"] = round["task_updates"];
  const Value emphasis = words({"帮工驻场", "不耗体力"});
  Value effects = Value{{"farm_change", std::move(change)}};
  if (!dict_ref(round, "inventory_change").empty()) effects["inventory_change"] = round["inventory_change"];
  effects["narration"] = Value{{"title", "帮工驻场"}, {"body", body}, {"emphasis", emphasis}};
  Value result =
      Value{{"success", true},      {"blocked", false},   {"title", "帮工驻场一旬"}, {"body", body},
            {"emphasis", emphasis}, {"watered", watered}, {"manured", manured}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

Value FarmSystem::_labor_ad_view(const Value& state, const Value& farm) const {
  const bool monthly = month_mode(state);
  const bool stay = monthly && get_int(farm, "labor_until_day") >= today_of(state);
  const bool work = monthly && get_int(labor_round_plan(state), "work_count") > 0;
  std::string hint;
  if (stay) {
    hint = fmt(LABOR_HINT_STAY, std::max<int64_t>(1, get_int(farm, "labor_until_day") - today_of(state) + 1));
  } else if (monthly && !work) {
    hint = LABOR_HINT_CALM;
  }
  return Value{{"available", monthly && work && !stay},
               {"claimed_today", stay},
               {"stay_active", stay},
               {"hint", hint}};
}

// ============================================================================
// 10. Protocol: routing, daily tick, monthly plan
// ============================================================================

namespace {
constexpr const char* UNKNOWN_TYPE_TITLE = "农事未登记";
constexpr const char* UNKNOWN_TYPE_BODY = "这项农事还没有登记进田账。";
}  // namespace

Value FarmSystem::preview(const Value& state, const Value& command) const {
  const std::string type = get_string(command, "type");
  if (type == "farm.apply_tool") return _preview_tool(state, command);
  if (type == "farm.select_plot") return _preview_select_plot(state, command);
  if (type == "farm.select_holding") return _preview_select_holding(state, command);
  if (type == "farm.purchase_holding") return _check_purchase(state);
  if (type == "farm.assign_holding_manager") return _check_manager(state, command);
  if (type == "farm.plant_crop") return _preview_plant(state, command);
  if (type == "farm.harvest_plot") return _preview_harvest(state, command);
  if (type == "farm.use_suihua_dew") return _check_dew(state, command);
  if (type == "farm.rewarded_labor_round") return _check_labor(state, command);
  return preview_blocked(UNKNOWN_TYPE_TITLE, UNKNOWN_TYPE_BODY, words({UNKNOWN_TYPE_TITLE}));
}

std::vector<Value> FarmSystem::preview_each(const Value& state,
                                            const std::vector<const Value*>& commands) const {
  std::vector<Value> out;
  out.reserve(commands.size());
  Value farm;  // normalised on the first harvest
  for (const Value* command : commands) {
    if (get_string(*command, "type") != "farm.harvest_plot") {
      out.push_back(preview(state, *command));
      continue;
    }
    if (farm.is_null()) farm = normalize_farm(dict_ref(state, "farm"));
    out.push_back(_preview_harvest_in(farm, *command));
  }
  return out;
}

Value FarmSystem::settle(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string type = get_string(command, "type");
  if (type == "farm.apply_tool") return _settle_tool(state, command);
  if (type == "farm.select_plot") return _settle_select_plot(state, command);
  if (type == "farm.select_holding") return _settle_select_holding(state, command);
  if (type == "farm.purchase_holding") return _settle_purchase(state);
  if (type == "farm.assign_holding_manager") return _settle_manager(state, command);
  if (type == "farm.plant_crop") return _settle_plant(state, command);
  if (type == "farm.harvest_plot") return _settle_harvest(state, command);
  if (type == "farm.use_suihua_dew") return _settle_dew(state, command);
  if (type == "farm.rewarded_labor_round") return _settle_labor(state, command);
  return refused(UNKNOWN_TYPE_TITLE, UNKNOWN_TYPE_BODY, words({UNKNOWN_TYPE_TITLE}));
}

Value FarmSystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  const int64_t today = today_of(state);
  Value labor = Value::object();
  const bool labor_ran = _labor_stay_active(state) && !_labor_worked_today(state);
  if (labor_ran) labor = labor_round_effects(state);
  const Value& labor_updates = dict_ref(labor, "plot_updates");

  const Value& plots = array_ref(farm, "plots");
  if (plots.empty()) {
    if (labor_updates.empty()) return Value::object();
    Value change = Value{{"plot_updates", labor_updates}, {"labor_last_work_day", today}};
    if (!dict_ref(labor, "task_updates").empty()) change["task_updates"] = labor["task_updates"];
    Value effects = Value{{"farm_change", std::move(change)}};
    if (!dict_ref(labor, "inventory_change").empty()) effects["inventory_change"] = labor["inventory_change"];
    return effects;
  }

  const Value tech = farm_tech_effects(state, farm);
  const Value* speedup = find(tech, "crop_growth_speedup");
  Value updates = Value::object();
  std::string ripening_line;
  for (const Value& plot : plots) {
    if (!has_crop(plot) || is_ripe(plot)) continue;
    const Value* c = crop(field(plot, "crop_id"));
    if (c == nullptr) continue;
    const std::string key = id_text(plot_id_of(plot));
    const int64_t delay = std::max<int64_t>(0, get_int(plot, "growth_delay_days"));
    if (delay > 0) {
      updates[key] =
          Value{{"growth_delay_days", delay - 1},
                {"growth_days_delayed", std::max<int64_t>(0, get_int(plot, "growth_days_delayed")) + 1},
                {"water_state", "dry"},
                {"progress", PAUSE_PROGRESS}};
      continue;
    }
    int64_t g = std::max<int64_t>(1, get_int(*c, "growth_days", 60));
    if (speedup != nullptr)
      g = std::max<int64_t>(1, round_to_int(static_cast<double>(g) * (1.0 - effect_value(*speedup))));
    const int64_t planted = has(plot, "planted_day") ? get_int(plot, "planted_day") : today;
    const int64_t elapsed = std::max<int64_t>(0, today - planted);
    const bool watered = get_int(plot, "last_watered_day") == std::max<int64_t>(1, today - 1);
    const int64_t dry = watered ? 0 : get_int(plot, "consecutive_dry_days") + 1;
    const bool blocked = _drought_blocks_growth(state, farm, plot, *c, dry);
    const int64_t delayed = std::max<int64_t>(0, get_int(plot, "growth_days_delayed")) + (blocked ? 1 : 0);
    const int64_t effective =
        elapsed + std::max<int64_t>(0, get_int(plot, "growth_acceleration_days")) - delayed;
    const int64_t current = std::clamp<int64_t>(get_int(plot, "growth_stage"), 0, g);
    Value update = Value{{"consecutive_dry_days", dry}, {"growth_days_delayed", delayed}};
    if (effective >= g) {
      update["growth_stage"] = g;
      update["harvest_ready"] = true;
      update["stage"] = "可收获";
      update["progress"] = _stage_progress(*c, g);
      update["state"] = "harvestable";
      update["texture_type"] = "harvest";
      update["crop_icon"] = _crop_icon(*c, "harvest");
      update["water_state"] = "dry";
      if (ripening_line.empty())
        ripening_line =
            field_or(*c, "mature_record", fmt(MATURE_RECORD, field_or(*c, "name", DEFAULT_CROP_NAME)));
    } else {
      const int64_t stage = std::max(current, std::clamp<int64_t>(effective, 0, g));
      const int64_t remaining = std::max<int64_t>(0, g - stage);
      std::string progress = blocked ? std::string(DROUGHT_PROGRESS) : _stage_progress(*c, stage);
      if (!blocked && remaining > 0) progress += fmt(REMAINING_NOTE, remaining);
      update["growth_stage"] = stage;
      update["progress"] = progress;
      update["stage"] = _stage_name(*c, stage);
      update["state"] = "normal";
      update["texture_type"] = "growing";
      update["crop_icon"] = _crop_icon(*c, "growing");
      update["water_state"] = "dry";
      update["remaining_days"] = remaining;
    }
    updates[key] = std::move(update);
  }
  // The hands' work of the morning wins over the night's growth, field by field.
  for (const auto& [key, fields] : labor_updates.items()) {
    Value& entry = updates[key];
    if (!entry.is_object()) entry = Value::object();
    for (const auto& [name, value] : fields.items()) entry[name] = value;
  }
  if (updates.empty()) return Value::object();

  Value change = Value{{"plot_updates", std::move(updates)}};
  if (labor_ran) {
    change["labor_last_work_day"] = today;
    if (!dict_ref(labor, "task_updates").empty()) change["task_updates"] = labor["task_updates"];
  }
  std::string line = ripening_line;
  if (get_string(dict_ref(dict_ref(state, "roster"), "assignments"), ROSTER_MEMBER) == "farm") {
    Value days = get_dict(farm, "roster_settlement_days");
    days[ROSTER_MEMBER] = get_int(days, ROSTER_MEMBER) + 1;
    change["roster_settlement_days"] = std::move(days);
    line = line.empty() ? std::string(ROSTER_RECORD) : line + " " + ROSTER_RECORD;
  }
  if (!line.empty()) change["append_growth_record"] = line;
  Value effects = Value{{"farm_change", std::move(change)}};
  if (!dict_ref(labor, "inventory_change").empty()) effects["inventory_change"] = labor["inventory_change"];
  return effects;
}

Value FarmSystem::monthly_plan(const Value& state, int64_t /*start_day*/, int64_t end_day) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  Value inventory = Value::object();
  Value updates = Value::object();
  int64_t gain = 0, harvested = 0, growing = 0;
  for (const Value& plot : array_ref(farm, "plots")) {
    if (!plot.is_object() || !has_crop(plot) || plot_id_of(plot) == 0) continue;
    const Value* c = crop(field(plot, "crop_id"));
    if (c == nullptr) continue;
    const Value* stored = find(plot, "growth_days");
    const int64_t g = std::max<int64_t>(
        1, stored != nullptr && is_number(*stored) ? as_int(*stored) : get_int(*c, "growth_days", 60));
    const int64_t planted = get_int(plot, "planted_day");
    const bool ripens = is_ripe(plot) || (planted > 0 && planted + g <= end_day);
    const std::string key = id_text(plot_id_of(plot));
    if (!ripens) {
      const int64_t elapsed = std::clamp<int64_t>(
          std::max(get_int(plot, "growth_stage"), std::max<int64_t>(0, end_day - planted)), 0, g);
      const int64_t remaining = std::max<int64_t>(0, g - elapsed);
      updates[key] = Value{{"growth_stage", elapsed},
                           {"stage", _stage_name(*c, elapsed)},
                           {"progress", _stage_progress(*c, elapsed) + fmt(REMAINING_NOTE, remaining)},
                           {"state", "normal"},
                           {"texture_type", "growing"},
                           {"harvest_ready", false}};
      ++growing;
      continue;
    }
    const std::string fertility_state = field(plot, "fertility_state");
    int64_t yield = get_int(*c, "base_yield", 3);
    if (fertility_state == "rich" || fertility_state == "ash")
      yield += get_int(*c, "fertility_bonus_yield", 1);
    if (field(plot, "water_state") == "watered") yield += get_int(*c, "water_bonus_yield", 1);
    yield = std::max<int64_t>(1, yield);
    const std::string item = field_or(*c, "harvest_item_id", field(*c, "id"));
    inventory[item] = get_int(inventory, item) + yield;
    gain += yield;
    ++harvested;
    int64_t loss = std::max<int64_t>(0, get_int(*c, "fertility_cost", 15));
    if (get_int(plot, "consecutive_crop_count", 1) > 1) loss += 5;
    loss = std::max<int64_t>(
        0, loss - get_int(_manager_effects_for_plot(state, farm, plot_id_of(plot)), "farm_fertility_save"));
    loss -= std::max<int64_t>(0, get_int(*c, "fertility_restore_on_harvest", 0));
    const int64_t fertility = std::clamp<int64_t>(get_int(plot, "fertility", 70) - loss, 0, 100);
    updates[key] = Value{{"crop_id", ""},
                         {"crop", ""},
                         {"planted_day", 0},
                         {"harvest_ready", false},
                         {"growth_stage", 0},
                         {"growth_acceleration_days", 0},
                         {"growth_days_delayed", 0},
                         {"stage", "已收垄"},
                         {"state", "tilled"},
                         {"texture_type", "tilled"},
                         {"progress", "本月已收垄，须重新播种才会再长。"},
                         {"water_state", "dry"},
                         {"crop_icon", ""},
                         {"tool_state", ""},
                         {"fertility", fertility},
                         {"fertility_state", fertility_state_for_value(fertility)},
                         {"last_crop_id", field(*c, "id")},
                         {"consecutive_crop_count", get_int(plot, "consecutive_crop_count", 1)},
                         {"compound_fertilized", false}};
  }
  Value farm_change = Value::object();
  if (!updates.empty()) {
    std::vector<std::string> parts;
    if (harvested > 0) parts.push_back(fmt("月账收垄：%d块地成熟入仓", harvested));
    if (growing > 0) parts.push_back(fmt("%d块地仍在田里等下一月", growing));
    farm_change["plot_updates"] = std::move(updates);
    farm_change["append_growth_record"] = join_words(parts, "，") + "。";
  }
  Value summary = Value::array();
  if (harvested > 0) summary.push_back(fmt("农田：%d块地月内收垄", harvested));
  return Value{{"grain_gain", gain},
               {"inventory_change", std::move(inventory)},
               {"farm_change", std::move(farm_change)},
               {"summary", std::move(summary)},
               {"harvested_count", harvested}};
}

// ============================================================================
// 11. Change applier and read model
// ============================================================================

void FarmSystem::apply_section_change(Value& state, const Value& change) const {
  if (!state.is_object()) return;
  Value farm = normalize_farm(dict_ref(state, "farm"));
  if (!change.is_object()) {
    state["farm"] = std::move(farm);
    return;
  }
  auto whole_key = [&](const char* key) {
    if (const Value* v = find(change, key); v != nullptr && is_number(*v)) farm[key] = as_int(*v);
  };
  whole_key("labor_until_day");
  whole_key("labor_last_work_day");
  if (const Value* v = find(change, "active_holding_id"); v != nullptr && v->is_string())
    farm["active_holding_id"] = *v;
  whole_key("selected_plot_id");
  if (const Value* v = find(change, "append_holding"); v != nullptr && v->is_object())
    farm["holdings"].push_back(*v);
  if (const Value* v = find(change, "append_plots"); v != nullptr && v->is_array()) {
    for (const Value& p : *v) {
      if (p.is_object()) farm["plots"].push_back(p);
    }
  }
  if (const Value* v = find(change, "holding_manager_updates"); v != nullptr && v->is_object()) {
    for (Value& h : farm["holdings"]) {
      if (const Value* m = find(*v, field(h, "id"))) h["manager_id"] = text_of(*m);
    }
  }
  if (const Value* v = find(change, "clear_manager_id"); v != nullptr) {
    const std::string member = text_of(*v);
    for (Value& h : farm["holdings"]) {
      if (!member.empty() && field(h, "manager_id") == member) h["manager_id"] = "";
    }
  }
  if (const Value* v = find(change, "append_growth_record");
      v != nullptr && v->is_string() && !v->get<std::string>().empty()) {
    Value& records = farm["growth_records"];
    records.insert(records.begin(), *v);
    while (static_cast<int64_t>(records.size()) > MAX_GROWTH_RECORDS) records.erase(records.end() - 1);
  }
  if (const Value* v = find(change, "water_choice"); v != nullptr && v->is_string()) {
    Value* target = nullptr;
    const int64_t selected = get_int(farm, "selected_plot_id", 1);
    for (Value& p : farm["plots"]) {
      if (plot_id_of(p) == selected && has_crop(p)) target = &p;
    }
    if (target == nullptr) {
      for (Value& p : farm["plots"]) {
        if (has_crop(p) && !is_ripe(p)) {
          target = &p;
          break;
        }
      }
    }
    if (target != nullptr) {
      const std::string choice = v->get<std::string>();
      (*target)["water_choice_outcome"] = choice;
      if (choice == "seedlings_saved") {
        (*target)["water_state"] = "watered";
        (*target)["growth_stage"] = std::max<int64_t>(1, get_int(*target, "growth_stage"));
      } else {
        (*target)["water_state"] = "dry";
        (*target)["growth_delay_days"] = std::max<int64_t>(1, get_int(*target, "growth_delay_days"));
      }
    }
  }
  if (const Value* v = find(change, "plot_updates"); v != nullptr && v->is_object()) {
    for (Value& p : farm["plots"]) {
      const Value* fields = find(*v, id_text(plot_id_of(p)));
      if (fields == nullptr || !fields->is_object()) continue;
      for (const auto& [key, value] : fields->items()) p[key] = value;
    }
  }
  if (const Value* v = find(change, "task_updates"); v != nullptr && v->is_object()) {
    for (Value& t : farm["tasks"]) {
      const Value* fields = find(*v, field(t, "id"));
      if (fields == nullptr || !fields->is_object() || !t.is_object()) continue;
      for (const auto& [key, value] : fields->items()) t[key] = value;
    }
  }
  if (const Value* v = find(change, "soil_bonus_text"); v != nullptr && v->is_string())
    farm["soil_bonus_text"] = *v;
  if (const Value* v = find(change, "tech_effects"); v != nullptr && v->is_object())
    farm["tech_effects"] = *v;
  for (const char* key : {"yield_bonus", "water_saving", "crop_resilience", "seed_expansion_bonus"}) {
    if (const Value* v = find(change, key)) farm[key] = *v;
  }
  for (const char* key : {"roster_settlement_days", "planted_crop_counts", "harvested_crop_counts"}) {
    if (const Value* v = find(change, key); v != nullptr && v->is_object()) farm[key] = *v;
  }
  whole_key("ad_labor_day");
  if (const Value* v = find(change, "processed_reward_transactions"); v != nullptr && v->is_array())
    farm["processed_reward_transactions"] = *v;
  state["farm"] = std::move(farm);
}

namespace {

void add_unless_present(Value& list, const std::string& line, bool front = false) {
  if (line.empty() || list_has(list, line)) return;
  if (front) {
    list.insert(list.begin(), line);
  } else {
    list.push_back(line);
  }
}

Value gossip_row(const char* avatar, const char* speaker, const char* content, const char* time,
                 const char* sentiment) {
  Value row = Value::object();
  reserve_members(row, 5);
  row["avatar_text"] = avatar;
  row["speaker"] = speaker;
  row["content"] = content;
  row["time"] = time;
  row["sentiment"] = sentiment;
  return row;
}

// Built in place: a list from braces copies every record it is given.
Value gossip_rows(const char* doubt, const char* support) {
  Value rows = Value::array();
  rows.push_back(gossip_row("王", "王老汉", doubt, "1时前", "doubt"));
  rows.push_back(gossip_row("李", "李婶", support, "2时前", "support"));
  return rows;
}

}  // namespace

Value FarmSystem::build_snapshot(const Value& state) const {
  const Value farm = normalize_farm(dict_ref(state, "farm"));
  Value records = get_array(farm, "growth_records");
  const std::string active_id = field_or(farm, "active_holding_id", "holding_1");
  Value plots = _plots_for_holding(state, farm, active_id);

  // Crop stats.
  Value stats = Value::array();
  for (const auto& id : _crop_order) {
    const Value& c = *crop(id);
    const std::string text = field(c, "strategy_text");
    if (text.empty()) continue;
    if (stats.size() < 3) stats.push_back(field_or(c, "strategy_tag", "农事") + "：" + text);
  }
  if (stats.empty()) stats = Value::array({"荒滩待苗", "先保水，再谈收成"});
  Value tech = farm_tech_effects(state, farm);
  Value weather = weather_farm_effect(state, tech);
  add_unless_present(records, get_string(weather, "record"), true);
  add_unless_present(stats, get_string(weather, "yield_text"));
  if (has(tech, "farm_yield_bonus")) {
    const Value& config = dict_ref(_tech_effect_configs, "farm_yield_bonus");
    std::string line = field(config, "farm_record");
    if (line.empty()) line = field(farm, "soil_bonus_text");
    if (line.empty()) line = TECH_DEFAULT_RECORD;
    add_unless_present(records, line, true);
    add_unless_present(stats, field_or(config, "crop_tag", TECH_DEFAULT_TAG));
  }
  if (held(state, "field_kit") > 0) add_unless_present(stats, FIELD_KIT_STAT);
  int64_t weak = 0, rich = 0;
  for (const Value& p : plots) {
    const int64_t f = get_int(p, "fertility", 70);
    weak += f < 30 ? 1 : 0;
    rich += f >= 80 ? 1 : 0;
  }
  add_unless_present(stats, weak > 0   ? fmt(WEAK_STAT, weak)
                            : rich > 0 ? fmt(RICH_STAT, rich)
                                       : std::string(STEADY_STAT));

  // Growth summary, log name and icon.
  int64_t ripe = 0, growing = 0, empty = 0;
  std::vector<std::string> names;
  std::string ripe_icon, growth_icon;
  for (const Value& p : plots) {
    const Value* c = crop(field_or(p, "crop_id", "sweet_potato"));
    const Value& def = c != nullptr ? *c : EMPTY_OBJECT;
    if (is_ripe(p)) {
      ++ripe;
      if (ripe_icon.empty()) ripe_icon = _crop_icon(def, "harvest");
    } else if (has_crop(p)) {
      ++growing;
    } else if (field(p, "state") != "locked") {
      ++empty;
    }
    if (has_crop(p) && growth_icon.empty()) growth_icon = _crop_icon(def, "growing");
    const std::string name = field(p, "crop");
    if (!name.empty() && name != "无" && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  Value summary;
  if (ripe > 0) {
    summary = Value{{"title", "有薯可起"}, {"body", "土皮被藤蔓压住，成熟薯块已经能进仓。"}};
  } else if (growing >= 3) {
    summary = Value{{"title", "藤叶铺开"}, {"body", "几条地垄都见了绿，村里人开始把话咽回去。"}};
  } else if (empty > 0) {
    summary = Value{{"title", "新垄待苗"}, {"body", "硬土已经翻开，只差几根能活的红薯苗。"}};
  } else {
    summary = Value{{"title", "荒滩等一口水"}, {"body", "红薯藤还在和盐碱气较劲，先稳住水痕和肥力。"}};
  }
  std::string crop_name = "待下苗";
  if (names.size() == 1) crop_name = names[0];
  if (names.size() > 1) {
    names.resize(std::min<size_t>(3, names.size()));
    crop_name = join_words(names, " / ");
  }
  const std::string log_icon = !ripe_icon.empty()     ? ripe_icon
                               : !growth_icon.empty() ? growth_icon
                                                      : ICON_SEED;

  // Gossip over the active plots (all plots when the holding shows none).
  const Value& gossip_plots = plots.empty() ? array_ref(farm, "plots") : plots;
  bool planted = false, sprouted = false, thirsty = false, ripe_any = false;
  for (const Value& p : gossip_plots) {
    if (!has_crop(p)) continue;
    planted = true;
    sprouted = sprouted || get_int(p, "growth_stage") >= 1;
    thirsty = thirsty || (field(p, "water_state") != "watered" && !is_ripe(p));
    ripe_any = ripe_any || is_ripe(p);
  }
  Value gossip;
  if (get_bool(dict_ref(state, "story_flags"), FIRST_HARVEST_FLAG)) {
    gossip = gossip_rows("下地才三日，二百斤红薯就真从盐碱地起出来了——村里人都在数指头。",
                         "岁华露把两个月的日头压进三天，沈家的法子已经从秤上落进了人心。");
  } else if (ripe_any) {
    gossip = gossip_rows("藤蔓已经压住土皮，薯块就在垄下，今日真能起粮。",
                         "先别踩地边，沈家这第一垄就差收进仓里。");
  } else if (thirsty) {
    gossip = gossip_rows("叶尖发蔫，盐碱地正缺水，今日再不压水就要停长。",
                         "苗已经出了，能不能熬过旱气还得看下一桶水。");
  } else if (sprouted) {
    gossip = gossip_rows("第一垄真冒了绿，沈家的法子这才有了第一份证据。",
                         "小芽刚出土，离收成还远，先把水肥守住。");
  } else if (planted) {
    gossip = gossip_rows("种苗刚埋进白霜土，眼下还看不见半点绿。", "先等它扎根，别拿尚未出苗的事当成丰收。");
  } else {
    gossip = gossip_rows("沈家那块白霜地还空着，锄头能不能啃进去都难说。",
                         "先把第一垄土翻开再说，荒年里哪有凭空长粮的。");
  }

  // Irrigation water.
  const int64_t water_cost = water_tool_cost_in(state, farm);
  const Value supply = WaterEconomyResolver::irrigation_supply(state, water_cost);
  Value irrigation = Value{{"source", field_or(supply, "source", "inventory")},
                           {"item_id", field_or(supply, "item_id", WaterEconomyResolver::DIRTY_WATER)},
                           {"name", field_or(supply, "name", WaterEconomyResolver::DIRTY_WATER_NAME)},
                           {"amount", get_int(supply, "amount")},
                           {"dirty_water_amount", held(state, WaterEconomyResolver::DIRTY_WATER)},
                           {"clean_water_amount", held(state, WaterEconomyResolver::CLEAN_WATER)},
                           {"cost_per_plot", water_cost}};
  const int64_t owned = static_cast<int64_t>(array_ref(farm, "holdings").size());
  const int64_t max_holdings =
      get_int(dict_ref(_balance, "farm_holdings"), "max_holdings", DEFAULT_MAX_HOLDINGS);
  const int64_t selected = get_int(farm, "selected_plot_id", 1);
  // The readers below take the state with the normalised section; when normalising
  // changed nothing the state itself is that state, and the copy is skipped.
  Value patched;
  if (!same_value(farm, value_ref(state, "farm"))) {
    patched = state;
    patched["farm"] = farm;
  }
  const Value& scoped = patched.is_null() ? state : patched;
  // Key by key into a record with room for all: a braced list grows as it is
  // built, and every growth copies the large members already in it.
  Value out = Value::object();
  reserve_members(out, 17);
  out["selected_plot_id"] = selected;
  out["irrigation_water"] = std::move(irrigation);
  out["active_holding_id"] = active_id;
  out["holdings"] = _holding_snapshots(state, farm);
  out["max_holdings"] = max_holdings;
  out["next_holding_cost"] = owned < max_holdings ? _holding_purchase_cost(owned) : Value::object();
  // The harvest rows read the plots before they are moved into the record.
  Value harvest_actions = _harvest_actions(plots);
  out["plots"] = std::move(plots);
  out["tasks"] = _tasks_with_weather_effect(array_ref(farm, "tasks"), weather);
  out["tools"] = _farm_tools(scoped, farm, water_cost, supply);
  out["actions"] = _farm_actions_for_selected(scoped, farm, selected);
  out["harvest_actions"] = std::move(harvest_actions);
  out["crop_growth_summary"] = std::move(summary);
  out["weather_effect"] = std::move(weather);
  out["tech_effects"] = std::move(tech);
  out["growth_log"] = Value{{"records", std::move(records)},
                            {"crop_name", crop_name},
                            {"crop_icon", log_icon},
                            {"crop_stats", std::move(stats)}};
  out["gossip"] = std::move(gossip);
  out["labor_ad"] = _labor_ad_view(scoped, farm);
  return out;
}

}  // namespace tv

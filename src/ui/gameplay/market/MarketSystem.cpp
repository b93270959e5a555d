/*
 * Runs the grain market: prices, the purse, grain contracts, the material stall, spot grain and a
 * staged event chain. The command table ties commands to their check, preview and build; a build
 * leaves the state alone and returns its changes, with the rewritten section under
 * `market_change`. Checks mostly read the section where it lies, while builds work on a copy of
 * their own. Once a day `_open_day` renews the stock and the purchase counts, and `_move_day` then
 * moves the chain, the price history, the panic and the contracts, in that order. `build_snapshot`
 * makes the whole overview, and `refresh_overview` reworks the parts that depend on the purse
 * through the same `_purse` helpers.
 */
#include "ui/gameplay/market/MarketSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/GrainContractResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/weather/WeatherSystem.h"

namespace tv {

using namespace kit;

// No market command takes a roll or costs time.
const CommandTable<MarketSystem>& MarketSystem::command_table() {
  using M = MarketSystem;
  // Built on first use and shared by all instances, since it holds member pointers and no state.
  // The history command names no check, because its build only copies one counter and has nothing
  // to refuse.
  static const CommandTable<M> table{
      {"market.open_ticket", &M::check_open_ticket, &M::build_open_ticket, &M::preview_open_ticket},
      {"market.close_ticket", &M::check_close_ticket, &M::build_close_ticket, &M::preview_close_ticket},
      {"market.spread_rumor", &M::check_spread_rumor, &M::build_spread_rumor, &M::preview_spread_rumor},
      {"market.commit_strategy", &M::check_commit_strategy, &M::build_commit_strategy,
       &M::preview_commit_strategy},
      {"market.stabilize", &M::check_stabilize, &M::build_stabilize, &M::preview_stabilize},
      {"market.build_counting_house", &M::check_build_counting_house, &M::build_build_counting_house,
       &M::preview_build_counting_house},
      {"market.buy_spot_grain", &M::check_buy_spot_grain, &M::build_buy_spot_grain,
       &M::preview_buy_spot_grain},
      {"market.buy_material", &M::check_buy_material, &M::build_buy_material, &M::preview_buy_material},
      {"market.mark_history_seen", nullptr, &M::build_history_seen, &M::preview_history_seen},
  };
  return table;
}

namespace {

// The list at `key` moved out of a record the caller rewrites; an empty one when it is none.
Value take_array(Value& record, const char* key) {
  // Moving out leaves the key in the record with a spent value, so the caller must write the
  // member again before the record is read. `_move_day` does this for the contracts.
  Value* v = find(record, key);
  return v != nullptr && v->is_array() ? std::move(*v) : Value::array();
}

// The member at `key`, found in place (`operator[]` builds a key string to
// look for it); appended when the record lacks it.
Value& slot(Value& record, const char* key) {
  // The caller writes through the reference at once. It should not be held while other keys are
  // appended, since a record that grows may move the members it holds.
  if (Value* v = find(record, key)) return *v;
  return record[key];
}

// The member of the day's change, else of the stored section.
const Value& held_in(const Value& change, const Value& stored, std::string_view key) {
  // The change wins, so a step of the day sees what an earlier step wrote. When both arguments are
  // the same section, as in `daily_effects_in_place`, the first lookup already finds what is
  // there.
  if (const Value* v = find(change, key)) return *v;
  return value_ref(stored, key);
}

// A section's copy with one member's value left empty in its place (the
// caller builds it anew), so the key keeps its position.
Value copy_emptied(const Value& section, std::string_view emptied) {
  // Anything but an object comes back as it is. The emptied member stays an object, so code that
  // tests its type still passes; it is the stale stock day that makes the defaults pass fill it
  // again.
  if (!section.is_object()) return section;
  Value copy = Value::object();
  reserve_members(copy, section.size());
  for (const auto& [key, value] : section.items()) {
    add_member(copy, key, key == emptied ? Value::object() : value);
  }
  return copy;
}

// --- Player-facing texts: section and chain -------------------------------------
constexpr const char* INITIAL_MOOD = "粮价由官仓控制";
constexpr const char* INITIAL_PANIC = "暗流初起";
constexpr const char* DEFAULT_CHAIN_ID = "linan_rain_panic";
constexpr const char* DEFAULT_CHAIN_TITLE = "雨前粮局";
constexpr const char* DORMANT_TEXT = "粮市正等下一阵风";
constexpr const char* DORMANT_HINT = "探马还没把天象和米价连起来，先别急着押命钱。";
constexpr const char* VIEW_DORMANT_HINT = "探马还没把天象和米价连起来。";
constexpr const char* COOLDOWN_HINT = "上一轮账页已经合上，下一阵风还在路上。";
constexpr const char* DEFAULT_STAGE_LABEL = "粮市起风";
constexpr const char* DEFAULT_STAGE_HINT = "米铺账页正在变。";
constexpr const char* DEFAULT_OUTCOME_TEXT = "粮价起落从你眼前过去，只留下下一轮可学的线索。";
constexpr const char* CHAIN_LOG_FORMAT = "%s兑现：%s";
constexpr const char* CHAIN_RESOLVED_TITLE = "%s兑现";
constexpr const char* PANIC_HIGH_TEXT = "雨前谣风压市";
constexpr const char* PANIC_MID_TEXT = "暗流未平";
constexpr const char* PANIC_LOW_TEXT = "市面暂稳";
constexpr const char* OVERNIGHT_TITLE = "粮市过夜";
constexpr const char* OVERNIGHT_BODY = "天色一换，米铺牌价和契卷风险都在账页上动了一格。";

// --- Contracts ---------------------------------------------------------------------
constexpr const char* NO_SILVER_TITLE = "银钱不够";
constexpr const char* TICKET_NO_SILVER_BODY = "账袋里的铜钱压不住这张粮契，先别硬开仓。";
constexpr const char* OPEN_BUY_TITLE = "买入%s粮契（看涨）";
constexpr const char* OPEN_SHORT_TITLE = "卖空%s粮契（看跌）";
constexpr const char* OPEN_BUY_BODY = "你花%s买下一张%s看涨粮契。指数价每涨一文，账面就多一份指望。";
constexpr const char* OPEN_SHORT_BODY =
    "你只押了约%s保证金，赌%s指数价下跌。指数价若跌，赚的就是差价；若涨，这笔保证金先挨刀。";
constexpr const char* PREVIEW_BUY_TITLE = "确认买入%s粮契（看涨）";
constexpr const char* PREVIEW_SHORT_TITLE = "确认卖空%s粮契（看跌）";
constexpr const char* PREVIEW_BUY_BODY = "花%s买下%d石%s看涨粮契，指数价涨则赚、跌则亏。确认后扣银开仓。";
constexpr const char* PREVIEW_SHORT_BODY =
    "押%s保证金开%d石%s看跌粮契，指数价跌了赚差价，涨了保证金会被吃掉。确认后扣保证金开仓。";
constexpr const char* CLOSE_TITLE = "卖出粮契";
constexpr const char* CLOSE_BODY = "你把粮契按在案上卖出结清，盈亏落回钱袋。";
constexpr const char* CLOSE_GAIN = "多出一笔救命铜钱。";
constexpr const char* CLOSE_LOSS = "这次亏折，像刀子割在粮袋上。";
constexpr const char* CLOSED_ALREADY_TITLE = "粮契已结清";
constexpr const char* CLOSED_ALREADY_BODY = "账页里已寻不见这张契，只留下离场的一行灰印。收网照常推进。";
constexpr const char* NO_TICKET_TITLE = "找不到契卷";
constexpr const char* NO_TICKET_BODY = "账页里没有这张粮契，不能凭空平仓。";
constexpr const char* TICKET_BAD_AMOUNT_TITLE = "粮契数量不对";
constexpr const char* TICKET_BAD_AMOUNT_BODY = "一张粮契按整石来开，石数要在1到%d之间。";
constexpr const char* TICKET_BAD_ID_TITLE = "契号不对";
constexpr const char* TICKET_BAD_ID_BODY = "新开的粮契要写一个字号，不能只记个数。";
constexpr const char* HISTORY_TITLE = "交易记录";
constexpr const char* HISTORY_PREVIEW_BODY = "翻开账页，看过的记录都落定了。";
constexpr const char* HISTORY_BODY = "账页翻过了，往后每新落一笔结清，徽记都会重新提醒你。";
constexpr const char* RISK_DANGER = "这张底单压得越久，夜里越像有刀贴着粮袋。";
constexpr const char* RISK_WARNING = "粮价风向变快，账页上已经起了皱。";
constexpr const char* RISK_STABLE = "底单还稳，仍要盯着天色。";
constexpr const char* RAIN_COLLAPSE_BEAT = "beat_rain_market_collapse";

// --- Rumours, stabilising, strategy, counting house -------------------------------
constexpr const char* RUMOR_TITLE = "市井放风";
constexpr const char* RUMOR_PREVIEW_BODY = "要跑茶摊和米铺，至少要留一口跑腿气力。";
constexpr const char* RUMOR_NO_ENERGY_TITLE = "气力不足";
constexpr const char* RUMOR_NO_ENERGY_BODY = "你脚下发虚，跑不动茶摊和米铺，谣言还没出口就会散。";
constexpr const char* RUMOR_DONE_TITLE = "市井谣风起";
constexpr const char* RUMOR_DONE_BODY = "你把暴雨与官仓的消息拆成几句闲话，茶摊上很快有人开始抢米。";
constexpr const char* RUMOR_PANIC = "谣风大作";
constexpr const char* STABILIZE_TITLE = "平准压价";
constexpr const char* STABILIZE_PREVIEW_BODY = "要让平准粮入市，得留出能打点门路的一串钱。";
constexpr const char* STABILIZE_NO_SILVER_TITLE = "现银不够";
constexpr const char* STABILIZE_NO_SILVER_BODY = "平准仓门口的差役只认铜钱，你现在还压不住市面。";
constexpr const char* STABILIZE_DONE_TITLE = "平准仓开";
constexpr const char* STABILIZE_DONE_BODY = "你打点市署差役，平准粮一入市，米铺前的喊价声立刻矮了半截。";
constexpr const char* STABILIZE_PANIC = "官仓压价";
constexpr const char* STRATEGY_PREVIEW_TITLE = "粮市策略落账";
constexpr const char* STRATEGY_PREVIEW_BODY = "先拿%s垫出赈粥稳民，等雨落收网时再真正开平准粮。";
constexpr const char* STRATEGY_UNKNOWN_TITLE = "策略不明";
constexpr const char* STRATEGY_UNKNOWN_BODY = "这页账只接受明确的稳民承诺，不能写成含糊的粮市口号。";
constexpr const char* STRATEGY_NO_RATION_TITLE = "口粮不足";
constexpr const char* STRATEGY_NO_RATION_BODY = "稳民路线要先拿出一份可入口的口粮，眼下锅里还凑不出赈粥。";
constexpr const char* STRATEGY_DONE_TITLE = "稳民策略落账";
constexpr const char* STRATEGY_DONE_BODY =
    "你先拿%s垫出赈粥稳民，把这条路写进粮市账页。真正开平准粮，要等雨声落下再动银钱。";
// One text serves as the command's `choice_id`, as the stance stored in the chain and as the key
// looked up in `stance_outcomes`. Changing it would part saved chains and content from the code.
constexpr const char* STEADY_PEOPLE = "steady_people";
constexpr const char* HOUSE_TITLE = "腾屋立账";
constexpr const char* HOUSE_PREVIEW_BODY = "账页归拢后，粮契风险和县衙耳目都能早看一层。";
constexpr const char* HOUSE_MAX_TITLE = "账房已经成规矩";
constexpr const char* HOUSE_MAX_BODY = "契匣、账格和工票都分得清楚，眼下不必再扩账房。";
constexpr const char* HOUSE_SHORT_TITLE = "账房还立不起";
constexpr const char* HOUSE_SHORT_BODY = "%s还缺木料、粗布、石料或人手。";
constexpr const char* HOUSE_DONE_BODY =
    "木案、账格和契匣各归一处。账房升到%d级，粮价翻脸和县里问账前，账页会先露出一道皱。";
constexpr const char* HOUSE_LEVEL1_TITLE = "算盘声落进沈家";
constexpr const char* HOUSE_LEVEL_TITLE = "账房扩到%d级";

// --- Stall and spot grain -----------------------------------------------------------
constexpr const char* MATERIAL_BAD_AMOUNT_TITLE = "采购数量不对";
constexpr const char* MATERIAL_BAD_AMOUNT_BODY = "材料数量必须是正数，账簿没有落款。";
constexpr const char* MATERIAL_SOLD_OUT_TITLE = "材料已经售罄";
constexpr const char* MATERIAL_SOLD_OUT_BODY = "今日材料摊没有这么多货，明日再来或自行采集。";
constexpr const char* MATERIAL_NO_SILVER_BODY = "材料摊价格高于自产，钱袋还付不起这批货。";
constexpr const char* MATERIAL_PREVIEW_TITLE = "材料采购";
constexpr const char* MATERIAL_PREVIEW_BODY = "花%s购入%d%s%s，作为断供时的兜底。";
constexpr const char* MATERIAL_DONE_TITLE = "%s入仓";
constexpr const char* MATERIAL_DONE_BODY = "材料商收下%s，%d%s%s已经记入仓簿。";
constexpr const char* UNNAMED_MATERIAL = "未命名物资";
constexpr const char* SPOT_SHORT_TITLE = "今日余粮不足";
constexpr const char* SPOT_SHORT_BODY = "卖家今天只肯再放%d斤，超过这个数就要等明日重新开市。";
constexpr const char* SPOT_BAD_AMOUNT_TITLE = "买粮数量不对";
constexpr const char* SPOT_BAD_AMOUNT_BODY = "现货按整斤来买，斤数必须是正整数。";
constexpr const char* SPOT_PREVIEW_TITLE = "现货买粮";
constexpr const char* SPOT_PREVIEW_BODY = "按时价直接买入%d斤，不走契卷。合计%s。";
constexpr const char* SPOT_NO_SILVER_BODY = "钱袋里的铜钱不够按时价买这批粮。";
constexpr const char* SPOT_UNLISTED_TITLE = "不支持这种现货";
constexpr const char* SPOT_UNLISTED_BODY = "粮市现货只收粟谷、红薯和军粮。";
constexpr const char* SPOT_DONE_TITLE = "现货%s入仓";
constexpr const char* SPOT_DONE_BODY = "你在粮市按时价付出%s，换来%d份%s直接入仓，不走契卷。";
constexpr const char* PEDDLER = "商贩";

// --- Ids and defaults ------------------------------------------------------------------
constexpr const char* DEFAULT_WEATHER = "drought_heat";
// Both the rumour's check and its action card read energy with this default, so a state without
// `energy` gets the same answer from each.
constexpr int64_t DEFAULT_ENERGY = 34;
// Taken off before rounding up, so that float noise just above a whole number does not cost one
// more: 3.0000000001 gives 3, while 3.01 still gives 4.
constexpr double EPSILON = 1e-9;

// --- Small helpers -----------------------------------------------------------------------

int64_t posmod(int64_t value, int64_t modulus) {
  // `%` keeps the sign of its left operand, so a negative remainder is lifted into the range 0 to
  // modulus - 1: posmod(-1, 4) is 3. A modulus of 0 or less gives 0 instead of dividing by zero.
  if (modulus <= 0) return 0;
  const int64_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}

int64_t ceil_whole(double x) { return static_cast<int64_t>(std::ceil(x - EPSILON)); }

std::string money(int64_t wen) { return PlayerFacingNames::format_money_wen(wen); }

// A market result is its own narration, command-specific keys and all.
Value with_narration(Value effects, Value result) {
  // The narration is copied first, because `result` is moved away in the next statement. Keys a
  // build adds after this call would be missing from both, so builds finish their result before
  // calling it.
  effects["narration"] = result;
  return accepted(std::move(effects), std::move(result));
}

// The scores made here are sorted and reduced by a modulus. The same text gives the same score,
// which is what lets a day's stock be built again from its day and seed.
int64_t abs_hash(const std::string& text) { return std::llabs(static_cast<int64_t>(stable_hash(text))); }

// A stance not listed here, the default `uncommitted` included, falls to the last line, so an
// unknown value in a stored chain still yields a text.
std::string stance_text(const std::string& stance) {
  if (stance == "long") return "你把命钱压在高价粮继续上冲。";
  if (stance == "short") return "你盯着雨意，押下空契等高价粮露怯。";
  if (stance == "push_panic") return "你亲手把谣风推高，准备在反转时收网。";
  if (stance == STEADY_PEOPLE) return "你选择平准稳市，少赚一点也要压住哭声。";
  return "你还没有下注，只把风声记在账页边。";
}

std::string weather_of(const Value& state) { return get_string(state, "weather", DEFAULT_WEATHER); }

// The part of a source title between its first "·" and the next one, trimmed.
std::string stall_name(const std::string& title) {
  // A title "A·B·C" gives "B", and so does "A·B"; a title without the dot, or with nothing between
  // two dots, comes back whole. The search goes on from `dot.size()` because the dot takes more
  // than one byte in UTF-8.
  const std::string dot = "·";
  const size_t first = title.find(dot);
  if (first == std::string::npos) return title;
  const size_t start = first + dot.size();
  const size_t next = title.find(dot, start);
  const std::string part =
      trim(title.substr(start, next == std::string::npos ? std::string::npos : next - start));
  return part.empty() ? title : part;
}

std::string spot_grain_name(const std::string& item_id) {
  if (item_id == "millet_grain") return "粟谷";
  if (item_id == "sweet_potato") return "红薯";
  if (item_id == "military_ration") return "军粮";
  return PlayerFacingNames::name_of(item_id);
}

std::string active_beat(const Value& state) {
  return get_string(dict_ref(state, "mainline_flow"), "active_beat_id");
}

// `change` is a percentage, as `_price_points` works it out. The wider bound is tested first in
// each direction, and the bounds are strict: exactly 30 reads as the milder rise, and exactly 5 or
// -5 as the undecided text.
std::string trend_text(double change) {
  if (change > 30) return "暴风骤雨 · 狂澜暴涨";
  if (change > 5) return "稳步走热 · 捂粮惜售";
  if (change < -30) return "官银开仓 · 狂泻崩盘";
  if (change < -5) return "人心风散 · 散户踩踏";
  return "多空剧烈绞杀中";
}

// The bound of 80 is also where the market chip in `build_snapshot` turns to a warning, and
// `price_sub_text` splits at the same three prices. They should move together, or words and colour
// would disagree.
std::string price_mood_text(int64_t wheat) {
  if (wheat >= 180) return "米铺喊价烫手";
  if (wheat >= 80) return "粮价正在发热";
  if (wheat <= 30) return "抢粮声松了";
  return "行情仍在摇摆";
}

std::string price_sub_text(int64_t wheat) {
  if (wheat >= 180) return "豪强捂仓，灾民心慌";
  if (wheat >= 80) return "多空都盯着天色";
  if (wheat <= 30) return "雨水压住恐慌";
  return "看风声再落笔";
}

// An empty text means there is no gap, so a card that can be paid for carries no reason. With 450
// in hand and 600 required, the text names 600, 450 and the missing 150.
std::string silver_gap_text(int64_t current, int64_t required) {
  if (current >= required) return "";
  return fmt("需要%s，手头只有%s，还差%s。", money(required), money(current), money(required - current));
}

std::string energy_gap_text(int64_t current, int64_t required) {
  if (current >= required) return "";
  return fmt("需要%d点体力，眼下只有%d点，还差%d点。", required, current, required - current);
}

std::string art(const char* file) { return std::string(MarketSystem::MARKET_ART_DIR) + file; }

}  // namespace

// ============================================================================
// Construction and section reading
// ============================================================================

MarketSystem::MarketSystem() { _initial = _build_initial_state(); }

// The order matters. The stall sources are made from the policy, the material sources and the item
// table, and the initial section already holds the first day's stock, which is drawn from the
// stall sources.
MarketSystem::MarketSystem(const Value& balance, const Value& tech_effect_configs,
                           const Value& resource_source_config, const Value& squad_config,
                           int64_t material_seed, const Value& item_catalog)
    : _material_seed(material_seed) {
  if (balance.is_object()) _balance = balance;
  if (tech_effect_configs.is_object()) _tech_effect_configs = tech_effect_configs;
  _market_policy = get_dict(resource_source_config, "market_policy");
  for (const Value& source : array_ref(resource_source_config, "sources")) {
    // Only sources whose command is this market's own material purchase can reach the stall; the
    // other entries of the same config are passed over.
    if (source.is_object() && get_string(dict_ref(source, "command"), "type") == "market.buy_material") {
      _material_sources.push_back(source);
    }
  }
  for (const Value& member : array_ref(squad_config, "members")) {
    // Members without an id are dropped, since the table is only looked up by member id when a
    // peddler is sought in the squad.
    const std::string id = get_string(member, "id");
    if (!id.empty()) _squad_professions[id] = get_string(member, "profession");
  }
  _items = FoodEconomyResolver::build_item_table(item_catalog.is_object() ? item_catalog : Value::object());
  if (!_items.is_object()) _items = Value::object();
  _build_stall_sources();
  _initial = _build_initial_state();
}

// The chain lookup gets an empty whole balance here, so only the module's own balance can name the
// first chain and its start day. Without one, the built-in id and title and day 3 are used.
Value MarketSystem::initial_event_chain() const {
  const std::vector<const Value*> configs = _chain_configs(Value::object());
  static const Value none = Value::object();
  const Value& config = configs.empty() ? none : *configs[0];
  const int64_t start = get_int(config, "start_day", 3);
  // A `stage_offset` of -1 marks a chain that has not begun, and price and panic offsets of 0 keep
  // it out of the prices until its first stage.
  return Value{{"id", get_string(config, "id", DEFAULT_CHAIN_ID)},
               {"title", get_string(config, "title", DEFAULT_CHAIN_TITLE)},
               {"cycle", 1},
               {"chain_index", 0},
               {"next_chain_index", 0},
               {"next_start_day", start},
               {"cycle_start_day", start},
               {"stage_key", "dormant"},
               {"stage_offset", -1},
               {"stage_text", DORMANT_TEXT},
               {"hint", DORMANT_HINT},
               {"stance", "uncommitted"},
               {"stance_text", stance_text("uncommitted")},
               {"resolved", false},
               {"outcome_text", ""},
               {"price_offset", 0},
               {"panic_offset", 0}};
}

Value MarketSystem::initial_state() const { return _initial; }

// This doubles as the list of defaults: `ensure_market_defaults` and `_open_day` add each key from
// here that a stored section lacks. A new member written here therefore reaches older sections as
// well.
Value MarketSystem::_build_initial_state() const {
  Value s = Value::object();
  s["grain_price_mood"] = INITIAL_MOOD;
  s["panic"] = INITIAL_PANIC;
  s["panic_level"] = "low";
  s["silver_wen"] = get_int(_balance, "initial_silver_wen", DEFAULT_INITIAL_SILVER_WEN);
  s["contracts"] = Value::array();
  s["closed_ticket_history"] = Value::array();
  s["closed_ticket_total"] = 0;
  s["history_seen_total"] = 0;
  s["panic_offset"] = 0;
  s["market_log"] = Value::array();
  s["price_history"] = Value::array();
  s["counting_house_level"] = 0;
  // Stock, day and policy revision belong together. Later passes compare the day and the revision
  // to decide whether the stock is stale, so neither may be written without the stock it
  // describes.
  s["material_stock"] = material_stock_for_day(1, _material_seed);
  s["material_stock_day"] = 1;
  s["material_stock_revision"] = MATERIAL_STOCK_POLICY_REVISION;
  s["spot_grain_purchase_day"] = 1;
  s["spot_grain_purchases"] = Value::object();
  s["material_seed"] = _material_seed;
  s["event_chain"] = initial_event_chain();
  return s;
}

Value MarketSystem::ensure_state_defaults(const Value& section, const Value& state) const {
  return ensure_market_defaults(section, TimeProgressionSystem::absolute_day_from_state(state), state);
}

Value MarketSystem::ensure_market_defaults(Value section, int64_t day, const Value& state) const {
  // The section comes in by value, so a caller can hand over its copy without another one being
  // made. Anything but an object starts empty and receives all the defaults.
  Value m = section.is_object() ? std::move(section) : Value::object();
  for (const auto& [key, value] : _initial.items()) {
    // Only missing keys are filled. A key that is present with the wrong type stays as it is here;
    // the tests that follow put right the members the day's stock, purchases and chain depend on.
    if (!has(m, key)) m[key] = value;
  }
  const Value* seed = find(m, "material_seed");
  // A seed that is no number gives way to the module's own, and a number is stored back as an
  // integer, so the stock drawn next depends on the same seed the section keeps.
  const int64_t material_seed = seed != nullptr && is_number(*seed) ? as_int(*seed) : _material_seed;
  m["material_seed"] = material_seed;
  // The stock is drawn anew when its type, day or revision does not fit. On the same day and
  // revision it is left alone, which is what keeps the quantities that today's purchases have
  // already lowered.
  if (!m["material_stock"].is_object() || get_int(m, "material_stock_day", 0) != day ||
      get_int(m, "material_stock_revision", 0) != MATERIAL_STOCK_POLICY_REVISION) {
    m["material_stock"] = material_stock_for_day(day, material_seed);
    m["material_stock_day"] = day;
    m["material_stock_revision"] = MATERIAL_STOCK_POLICY_REVISION;
  }
  // Spot purchases count against one day's seller limit, so the first pass on another day empties
  // them and writes the new day beside them.
  if (get_int(m, "spot_grain_purchase_day", 0) != day || !m["spot_grain_purchases"].is_object()) {
    m["spot_grain_purchase_day"] = day;
    m["spot_grain_purchases"] = Value::object();
  }
  if (!m["event_chain"].is_object()) m["event_chain"] = initial_event_chain();
  // Story rows can only be chosen from the state. A caller that passes an empty object, as
  // `_spot_market` does, gets the section without them.
  if (state.is_object() && !state.empty()) _ensure_story_material_stock(m, state);
  return m;
}

// Gives the stored section itself when it needs no repair, else a repaired copy kept in `scratch`.
// So `scratch` must live as long as the reference, and comparing addresses tells the caller
// whether a repair took place, as both daily paths do.
const Value& MarketSystem::_market_state_ref(const Value& state, Value& scratch) const {
  const Value* stored = find(state, "market");
  // An empty stored object counts as no section at all and is answered with the whole initial one,
  // its starting purse included.
  if (stored == nullptr || !stored->is_object() || stored->empty()) {
    scratch = initial_state();
    return scratch;
  }
  if (const Value* chain = find(*stored, "event_chain");
      chain == nullptr || !chain->is_object() || !has(*stored, "counting_house_level")) {
    scratch = _market_state(state);
    return scratch;
  }
  return *stored;
}

// The owned form of `_market_state_ref`. Both test for the same faults in the section, and must go
// on doing so, or a check reading by reference and a build working on the copy would see different
// markets.
Value MarketSystem::_market_state(const Value& state) const {
  const Value* stored = find(state, "market");
  if (stored == nullptr || !stored->is_object() || stored->empty()) return initial_state();
  if (const Value* chain = find(*stored, "event_chain");
      chain == nullptr || !chain->is_object() || !has(*stored, "counting_house_level")) {
    Value m = *stored;
    if (chain == nullptr || !chain->is_object()) m["event_chain"] = initial_event_chain();
    if (!has(m, "counting_house_level")) m["counting_house_level"] = 0;
    return m;
  }
  return *stored;
}

// The module's own balance wins over the `market` part of the whole balance handed in. When
// neither has the key, the callers' own default applies, as they read the result through `as_int`
// with one.
Value MarketSystem::_balance_value(const std::string& key, const Value& whole_balance) const {
  if (const Value* v = find(_balance, key)) return *v;
  return get_value(dict_ref(whole_balance, "market"), key);
}

// The entries are pointers into `_balance` or `whole_balance` and must not outlive them. Lists are
// tried first, the module's own and then the whole balance's, and after them a single chain in the
// same order. A list without any object in it counts as absent.
std::vector<const Value*> MarketSystem::_chain_configs(const Value& whole_balance) const {
  auto dict_entries = [](const Value* list) {
    std::vector<const Value*> out;
    if (list == nullptr || !list->is_array()) return out;
    for (const Value& entry : *list) {
      if (entry.is_object()) out.push_back(&entry);
    }
    return out;
  };
  const Value& whole_market = dict_ref(whole_balance, "market");
  std::vector<const Value*> configs = dict_entries(find(_balance, "event_chains"));
  if (configs.empty()) configs = dict_entries(find(whole_market, "event_chains"));
  if (configs.empty()) {
    const Value* single = find(_balance, "event_chain");
    if (single == nullptr || !single->is_object()) single = find(whole_market, "event_chain");
    if (single != nullptr && single->is_object()) configs.push_back(single);
  }
  return configs;
}

// Starts from the effects kept in the section and lays the tech tree's over them, so the tree wins
// where both hold a key. Tree entries that name another module are left out.
Value MarketSystem::_market_tech_effects(const Value& state, const Value& market) const {
  Value effects = get_dict(market, "tech_effects");
  for (const auto& [key, entry] : dict_ref(dict_ref(state, "tech_tree"), "effects").items()) {
    if (entry.is_object() && get_string(entry, "module") == "market") effects[key] = entry;
  }
  return effects;
}

bool MarketSystem::_has_risk_reading(const Value& state, const Value& market) const {
  // _market_tech_effects holds the key when either source does: asked in place, nothing copied.
  if (has(dict_ref(market, "tech_effects"), "contract_risk_reading")) return true;
  // In the section the key alone is enough, but a tech tree entry counts only when it names the
  // market as its module. `_market_tech_effects` filters by the same rule.
  const Value* entry = find(dict_ref(dict_ref(state, "tech_tree"), "effects"), "contract_risk_reading");
  return entry != nullptr && entry->is_object() && get_string(*entry, "module") == "market";
}

// ============================================================================
// Prices and panic
// ============================================================================

int64_t MarketSystem::base_wheat_price(int64_t day) const {
  // Days below 1 read as day 1, whose price is the first entry. Past the end of the table the
  // price goes round every five days: with the default 70, day 12 gives 70 + 36 mod 15 = 76.
  const int64_t d = std::max<int64_t>(day, 1);
  const Value& prices = array_ref(_balance, "base_wheat_prices");
  if (d - 1 < static_cast<int64_t>(prices.size())) return as_int(prices[static_cast<size_t>(d - 1)]);
  return get_int(_balance, "fallback_wheat_price", 70) + posmod(d * 3, 15);
}

int64_t MarketSystem::potato_price_for_day(int64_t day) const {
  const Value& potato = dict_ref(_balance, "potato_price");
  const int64_t base = get_int(potato, "base", get_int(_balance, "base_potato_price", 7));
  // The wave length is used as a modulus, so 0 or less is replaced by 5. With the defaults 7 and
  // 5, day 3 gives 7 + 9 mod 5 = 11 and day 4 gives 7 + 16 mod 5 = 8.
  int64_t wave = get_int(potato, "wave_mod", 5);
  if (wave <= 0) wave = 5;
  const int64_t m = posmod(day, wave);  // same wave, no overflow on a huge day
  return base + posmod(m * m, wave);
}

int64_t MarketSystem::_wheat_price_for(int64_t day, const std::string& weather, const Value& market) const {
  return _wheat_price_for(day, weather, get_int(market, "panic_offset", 0), dict_ref(market, "event_chain"));
}

// Adds the day's base, the weather, the market's own panic and the chain's price push, then holds
// the sum to 10 to 500. A base of 70 with one default rumour of 45 and nothing else gives 115. The
// chain's `panic_offset` is not part of the price; it bears on the panic level in `_move_day`.
int64_t MarketSystem::_wheat_price_for(int64_t day, const std::string& weather, int64_t panic_offset,
                                       const Value& chain) const {
  const int64_t price = base_wheat_price(day) + WeatherSystem::price_modifier_for_weather(weather) +
                        panic_offset + get_int(chain, "price_offset", 0);
  return std::clamp<int64_t>(price, 10, 500);
}

// Follows the wheat price by a factor, 2.0 unless the balance says otherwise, so weather, panic
// and chain reach it through wheat. At that factor the wheat cap of 500 meets the cap of 1000
// here.
int64_t MarketSystem::_military_price_for(int64_t wheat_price) const {
  const double factor =
      get_float(dict_ref(dict_ref(dict_ref(_balance, "spot_market"), "items"), "military_ration"),
                "base_index_factor", 2.0);
  return std::clamp<int64_t>(round_to_int(static_cast<double>(wheat_price) * factor), 10, 1000);
}

int64_t MarketSystem::current_wheat_price(const Value& state) const {
  return _wheat_price_for(TimeProgressionSystem::absolute_day_from_state(state), weather_of(state),
                          _market_state(state));
}

int64_t MarketSystem::current_potato_price(const Value& state) const {
  return potato_price_for_day(TimeProgressionSystem::absolute_day_from_state(state));
}

int64_t MarketSystem::current_military_price(const Value& state) const {
  return _military_price_for(current_wheat_price(state));
}

int64_t MarketSystem::_contract_price(const Value& state, const Value& market,
                                      const std::string& commodity) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  // Potatoes follow the day alone, so neither weather nor panic nor the chain moves these
  // contracts. For the other grains it matters which section is passed in, since its offsets enter
  // the price.
  if (commodity == "sweet_potato") return potato_price_for_day(day);
  const int64_t wheat = _wheat_price_for(day, weather_of(state), market);
  return commodity == "military_ration" ? _military_price_for(wheat) : wheat;
}

// ============================================================================
// Event chain
// ============================================================================

void MarketSystem::_record_event_stance(Value& market, const std::string& stance) {
  Value& chain = ensure_dict(market, "event_chain");
  // A resolved chain keeps the stance its outcome was chosen by, so trades made between two cycles
  // do not rewrite it. Before that the latest action wins over any earlier one.
  if (get_bool(chain, "resolved")) return;
  chain["stance"] = stance;
  chain["stance_text"] = stance_text(stance);
}

// Moves the chain held in `market` to `day`, reading the other members over `stored`, which may be
// the same object. The result stays empty except on the day a cycle resolves, when it carries a
// narration and perhaps a change in the village's attitude. With no chain configured it returns
// before touching anything.
Value MarketSystem::_advance_event_chain(Value& market, const Value& stored, int64_t day,
                                         const Value& whole_balance) const {
  Value out = Value::object();
  const std::vector<const Value*> configs = _chain_configs(whole_balance);
  if (configs.empty()) return out;
  const int64_t count = static_cast<int64_t>(configs.size());
  // Moved out: every road below puts the chain back.
  Value* held_chain = find(market, "event_chain");
  Value chain = held_chain != nullptr && held_chain->is_object() ? std::move(*held_chain) : Value::object();
  if (chain.empty()) chain = initial_event_chain();
  // The saved index is folded into the present number of chains, so a section saved with more of
  // them still finds one: index 5 with 3 chains reads chain 2.
  int64_t index = posmod(get_int(chain, "chain_index", 0), count);
  const Value* config_at = configs[static_cast<size_t>(index)];
  const int64_t next_start = get_int(chain, "next_start_day", get_int(*config_at, "start_day", 3));

  // A resolved chain passes to the next config once its start day has come. The stance goes back
  // to uncommitted, so the last cycle's bet does not settle this one. Id and title change only
  // where the new config names them.
  if (get_bool(chain, "resolved") && day >= next_start) {
    index = posmod(get_int(chain, "next_chain_index", 0), count);
    config_at = configs[static_cast<size_t>(index)];
    chain["chain_index"] = index;
    chain["resolved"] = false;
    if (has(*config_at, "id")) chain["id"] = get_string(*config_at, "id");
    if (has(*config_at, "title")) chain["title"] = get_string(*config_at, "title");
    chain["stance"] = "uncommitted";
    chain["stance_text"] = stance_text("uncommitted");
    chain["outcome_text"] = "";
    chain["cycle_start_day"] = next_start;
  }
  const Value& config = *config_at;
  const Value& stages = array_ref(config, "stages");
  // A config without stages has nothing to move to, so the chain is put back as it stands, a
  // change of config made just above included.
  if (stages.empty()) {
    market["event_chain"] = std::move(chain);
    return out;
  }
  // While the chain waits, its offsets are set to 0, so the last stage's push on the price ends. A
  // chain resolved on day 10 with the default gap of 3 cools down on days 11 and 12 and starts
  // again on day 13.
  if (day < next_start) {
    const bool resolved = get_bool(chain, "resolved");
    chain["stage_key"] = resolved ? "cooldown" : "dormant";
    chain["stage_text"] = resolved ? get_string(chain, "outcome_text") : std::string(DORMANT_TEXT);
    chain["hint"] = resolved ? COOLDOWN_HINT : DORMANT_HINT;
    chain["stage_offset"] = -1;
    chain["price_offset"] = 0;
    chain["panic_offset"] = 0;
    market["event_chain"] = std::move(chain);
    return out;
  }
  const int64_t offset = day - next_start;
  const int64_t last = static_cast<int64_t>(stages.size()) - 1;
  // Days past the last stage go on reading the last one: with 4 stages, offset 6 reads the stage
  // at index 3. This keeps the index in range when days were skipped.
  const Value& stage = stages[static_cast<size_t>(std::min(offset, last))];
  chain["stage_offset"] = offset;
  chain["stage_key"] = get_string(stage, "key", "market_stage");
  chain["stage_text"] = get_string(stage, "label", DEFAULT_STAGE_LABEL);
  chain["hint"] = get_string(stage, "hint", DEFAULT_STAGE_HINT);
  chain["price_offset"] = get_int(stage, "price_offset", 0);
  chain["panic_offset"] = get_int(stage, "panic_offset", 0);
  chain["cycle_start_day"] = next_start;

  // Tested with `>=` rather than `==`, so a state that jumped over the last stage's day still
  // settles its cycle on the next move.
  if (offset >= last && !get_bool(chain, "resolved")) {
    const Value& outcomes = dict_ref(config, "stance_outcomes");
    const Value* outcome = find(outcomes, get_string(chain, "stance"));
    // A stance without an outcome of its own settles as uncommitted. If that is missing too, the
    // empty object leaves the default text and deltas of 0, so the cycle still resolves.
    if (outcome == nullptr || !outcome->is_object()) outcome = find(outcomes, "uncommitted");
    const Value chosen = outcome != nullptr && outcome->is_object() ? *outcome : Value::object();
    const std::string text = get_string(chosen, "text", DEFAULT_OUTCOME_TEXT);
    const int64_t silver_delta = get_int(chosen, "silver_delta", 0);
    const int64_t panic_delta = get_int(chosen, "panic_offset_delta", 0);
    const int64_t attitude_delta = get_int(chosen, "village_attitude_delta", 0);
    // A loss cannot push the purse below 0: 30 with a delta of -50 ends at 0. The member is
    // written only for a delta other than 0, so a day's change does not carry an untouched purse.
    if (silver_delta != 0)
      market["silver_wen"] =
          std::max<int64_t>(0, as_int(held_in(market, stored, "silver_wen")) + silver_delta);
    if (panic_delta != 0)
      market["panic_offset"] = as_int(held_in(market, stored, "panic_offset")) + panic_delta;
    const std::string title = get_string(chain, "title", "粮市");
    Value log = Value::array({fmt(CHAIN_LOG_FORMAT, title, text)});
    // The new line comes first and older ones follow up to the limit, so the oldest fall off.
    // `old_log` may lie in `market` itself, which is why the new list is built apart and assigned
    // only after the loop.
    const Value& old_log = held_in(market, stored, "market_log");
    for (const Value& line : old_log.is_array() ? old_log : Value::array()) {
      if (log.size() >= MARKET_LOG_LIMIT) break;
      log.push_back(line);
    }
    market["market_log"] = std::move(log);
    chain["resolved"] = true;
    chain["outcome_text"] = text;
    // Counted from today and not from the planned last stage, so a cycle that settles late also
    // puts off the next one by the full gap.
    chain["next_start_day"] = day + get_int(config, "repeat_gap_days", 3);
    chain["next_chain_index"] = posmod(index + 1, count);
    chain["cycle"] = get_int(chain, "cycle", 1) + 1;
    out["narration"] = Value{
        {"title", fmt(CHAIN_RESOLVED_TITLE, title)}, {"body", text}, {"emphasis", words({"粮市", "账页"})}};
    if (attitude_delta != 0) out["npc_change"] = Value{{"village_attitude", attitude_delta}};
  }
  market["event_chain"] = std::move(chain);
  return out;
}

// ============================================================================
// Contracts
// ============================================================================

std::string MarketSystem::_normalize_contract_commodity(const Value& value) {
  return GrainContractResolver::commodity_of(value);
}

std::string MarketSystem::_contract_commodity_name(const std::string& commodity) {
  const std::string c = _normalize_contract_commodity(Value(commodity));
  if (c == "sweet_potato") return "红薯";
  if (c == "military_ration") return "军粮";
  return "粟米";
}

// Held between 5 and 100 percent whatever the balance says, so content can neither make a short
// position almost free nor ask for more than its full value.
double MarketSystem::_short_margin_ratio() const {
  return std::clamp(get_float(_balance, "short_margin_ratio", 0.3), 0.05, 1.0);
}

// Never below 1, because `_ticket_terms` clamps the amount between 1 and this limit, and
// `std::clamp` needs a lower bound that does not exceed the upper one.
int64_t MarketSystem::_amount_limit() const {
  return std::max<int64_t>(1, get_int(_balance, "ticket_slider_max_amount", 50));
}

// A buyer pays the full value; a short position pays only the margin, rounded up and at least 1.
// One stone at 35 costs 35 to buy and, at a ratio of 0.3, 10.5 rounded up to 11 to sell short.
int64_t MarketSystem::ticket_open_cost(const std::string& direction, int64_t price, int64_t amount) const {
  const int64_t notional = price * amount;
  if (direction == "short") {
    return std::max<int64_t>(1, ceil_whole(static_cast<double>(notional) * _short_margin_ratio()));
  }
  return notional;
}

int64_t MarketSystem::max_ticket_amount_for_silver(const std::string& direction, int64_t price,
                                                   int64_t silver, int64_t limit) const {
  // A limit of 0 or less stands for the slider's own limit, so callers need not know that number.
  const int64_t top = limit <= 0 ? _amount_limit() : limit;
  if (top <= 0) return 0;
  // Computed, not counted up: content may allow amounts up to 2^53. At a
  // price above 0 the cost only grows with the amount, so the largest
  // affordable amount is found by halving; at 0 or below it never grows.
  auto affordable = [&](int64_t amount) {
    // The product is tested here because `ticket_open_cost` multiplies without a test. An amount
    // whose value does not fit counts as too dear, which turns the search towards smaller ones.
    int64_t notional = 0;
    if (__builtin_mul_overflow(price, amount, &notional)) return false;  // beyond any purse
    return ticket_open_cost(direction, price, amount) <= silver;
  };
  if (!affordable(1)) return 0;
  if (price <= 0) return top;
  int64_t low = 1, high = top;  // affordable(low) holds
  while (low < high) {
    // The middle is rounded up because `low = mid` must move forward; rounded down, a pair such as
    // 5 and 6 would go round for ever. Buying at 35 with 200 silver and a limit of 50 tries 26,
    // 13, 7, 4, 5 and 6 and ends at 5.
    const int64_t mid = low + (high - low + 1) / 2;
    if (affordable(mid)) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

namespace {

// Any type but `buy` counts as a short position. Entry 70, price 60 and 10 stones give -100 for a
// buyer and +100 for a short. Without an entry price the present price stands in, which makes the
// profit 0.
int64_t contract_profit(const Value& contract, int64_t price) {
  const int64_t entry = get_int(contract, "entry_price", price);
  const int64_t amount = get_int(contract, "amount", 10);
  return get_string(contract, "type") == "buy" ? (price - entry) * amount : (entry - price) * amount;
}

bool holds_ticket(const Value& contracts, const std::string& id) {
  for (const Value& c : contracts) {
    if (get_string(c, "id") == id) return true;
  }
  return false;
}

}  // namespace

// The one reading of an open command, shared by check, preview and build, so that on the same
// state and section the price shown, the price tested and the price paid are the same.
MarketSystem::TicketTerms MarketSystem::_ticket_terms(const Value& state, const Value& market,
                                                      const Value& command) const {
  TicketTerms t;
  t.amount = std::clamp<int64_t>(get_int(command, "amount", get_int(_balance, "default_ticket_amount", 10)),
                                 1, _amount_limit());
  t.direction = get_string(command, "direction") == "short" ? "short" : "buy";
  t.commodity = _normalize_contract_commodity(get_value(command, "commodity", "millet"));
  t.name = _contract_commodity_name(t.commodity);
  t.price = _contract_price(state, market, t.commodity);
  t.cost = ticket_open_cost(t.direction, t.price, t.amount);
  t.silver = get_int(market, "silver_wen", 0);
  return t;
}

// A size that is no whole count of stones, a number for its name, then the
// price. A whole size is held within 1 to the slider's limit and any grain
// the desk does not name is millet, as the terms read them.
Verdict MarketSystem::check_open_ticket(const Value& state, const Value& command) const {
  if (bad_count(command, "amount", INT64_MIN, INT64_MAX))
    return refusal(TICKET_BAD_AMOUNT_TITLE, fmt(TICKET_BAD_AMOUNT_BODY, _amount_limit()),
                   words({"数量不对"}));
  // A missing id passes, since the build then makes one up. Only an id that is present and no text
  // is refused.
  if (const Value* id = find(command, "ticket_id"); id != nullptr && !id->is_string())
    return refusal(TICKET_BAD_ID_TITLE, TICKET_BAD_ID_BODY, words({TICKET_BAD_ID_TITLE}));
  Value scratch;
  const TicketTerms t = _ticket_terms(state, _market_state_ref(state, scratch), command);
  if (t.silver < t.cost) return refusal(NO_SILVER_TITLE, TICKET_NO_SILVER_BODY, words({NO_SILVER_TITLE}));
  return {};
}

// Short of silver the ticket's terms still show (the slider reads them); its
// words only while it passes.
Value MarketSystem::preview_open_ticket(const Value& state, const Value& command,
                                        const Verdict& verdict) const {
  // The silver refusal is recognised by its title, so `check_open_ticket` must go on using
  // `NO_SILVER_TITLE` for it; any other refusal is shown without terms.
  if (verdict && verdict->title != NO_SILVER_TITLE) return refused_preview(*verdict);
  Value scratch;
  const TicketTerms t = _ticket_terms(state, _market_state_ref(state, scratch), command);
  const bool is_short = t.direction == "short";
  Value out = Value::object();
  if (!verdict) {
    out["title"] = fmt(is_short ? PREVIEW_SHORT_TITLE : PREVIEW_BUY_TITLE, t.name);
    out["body"] = fmt(is_short ? PREVIEW_SHORT_BODY : PREVIEW_BUY_BODY, money(t.cost), t.amount, t.name);
  }
  out["cost"] = t.cost;
  out["amount"] = t.amount;
  out["unit_price"] = t.price;
  out["commodity"] = t.commodity;
  out["commodity_name"] = t.name;
  return out;
}

Value MarketSystem::build_open_ticket(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value market = _market_state(state);
  const TicketTerms t = _ticket_terms(state, market, command);
  const bool is_short = t.direction == "short";
  Value& contracts = ensure_array(market, "contracts");
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  std::string id = get_string(command, "ticket_id");
  if (id.empty() || holds_ticket(contracts, id)) {
    // The command's id is kept unless it is empty or already held. Numbering starts at the number
    // of contracts plus one and skips ids in use: on day 3, with only `ticket_3_2` still held, 2
    // is tried and passed over and the new one becomes `ticket_3_3`.
    int64_t n = static_cast<int64_t>(contracts.size()) + 1;
    do {
      id = fmt("ticket_%d_%d", day, n++);
    } while (holds_ticket(contracts, id));
  }
  // Entry price and collateral are fixed at opening. Profit and payout at closing are worked out
  // from them, so a later change of the margin ratio does not alter the stake of a contract that
  // stores its own.
  contracts.push_back(Value{{"id", id},
                            {"type", t.direction},
                            {"commodity", t.commodity},
                            {"entry_price", t.price},
                            {"amount", t.amount},
                            {"notional_wen", t.price * t.amount},
                            {"margin_ratio", is_short ? _short_margin_ratio() : 1.0},
                            {"collateral_wen", t.cost},
                            {"days_held", 0},
                            {"risk_state", "stable"},
                            {"risk_text", RISK_STABLE}});
  // The purse is lowered without a test, so `check_open_ticket` must have passed on this same
  // state and command.
  market["silver_wen"] = t.silver - t.cost;
  _record_event_stance(market, is_short ? "short" : "long");

  Value result = success_result(fmt(is_short ? OPEN_SHORT_TITLE : OPEN_BUY_TITLE, t.name),
                                fmt(is_short ? OPEN_SHORT_BODY : OPEN_BUY_BODY, money(t.cost), t.name),
                                words({"粮市", "命数"}));
  result["ticket_id"] = id;
  result["collateral_wen"] = t.cost;
  result["notional_wen"] = t.price * t.amount;
  return with_narration(Value{{"market_change", std::move(market)}}, std::move(result));
}

// The held contract the command names: by `ticket_id`, else by the stored
// commodity text; -1 for none.
int64_t MarketSystem::_ticket_index(const Value& market, const Value& command) {
  const std::string ticket_id = member_text(command, "ticket_id");
  const std::string commodity_text = get_string(command, "commodity");
  const Value& contracts = array_ref(market, "contracts");
  for (size_t i = 0; i < contracts.size(); ++i) {
    const Value& c = contracts[i];
    // When an id is given the commodity is ignored, even if the id is not found. Without an id the
    // first contract whose stored text is the same is taken, with no normalising of names. A
    // command with neither matches nothing.
    const bool hit = !ticket_id.empty()
                         ? get_string(c, "id") == ticket_id
                         : !commodity_text.empty() && get_string(c, "commodity") == commodity_text;
    if (hit) return static_cast<int64_t>(i);
  }
  return -1;
}

// While the rain-market collapse beat runs, a contract already gone closes as
// settled, so the beat's own close goes through.
Verdict MarketSystem::check_close_ticket(const Value& state, const Value& command) const {
  Value scratch;
  if (_ticket_index(_market_state_ref(state, scratch), command) < 0 &&
      active_beat(state) != RAIN_COLLAPSE_BEAT)
    return refusal(NO_TICKET_TITLE, NO_TICKET_BODY, words({"没有这张粮契"}));
  return {};
}

// The preview is its availability alone.
Value MarketSystem::preview_close_ticket(const Value&, const Value&, const Verdict&) const {
  return Value::object();
}

Value MarketSystem::build_close_ticket(const Value& state, const Value& command, Value& /*rolls*/) const {
  const Value market_in = _market_state(state);
  const int64_t found = _ticket_index(market_in, command);
  // Reached when the check let a missing contract pass during the collapse beat. No
  // `market_change` is sent, so the purse, the history and the total stay as they are, and the
  // result reports a profit of 0.
  if (found < 0) {
    Value result = success_result(CLOSED_ALREADY_TITLE, CLOSED_ALREADY_BODY, words({"已结清", "收网"}));
    result["ticket_id"] = member_text(command, "ticket_id");
    result["direction"] = "short";
    result["profit"] = 0;
    result["collateral_wen"] = 0;
    return with_narration(Value::object(), std::move(result));
  }

  const Value& contracts = array_ref(market_in, "contracts");
  const Value contract = contracts[static_cast<size_t>(found)];
  const std::string commodity = _normalize_contract_commodity(get_value(contract, "commodity", "millet"));
  const int64_t price = _contract_price(state, market_in, commodity);
  const int64_t profit = contract_profit(contract, price);
  const std::string direction = get_string(contract, "type") == "buy" ? "buy" : "short";
  int64_t principal = 0;
  // The stake is normally read from the contract. One stored without it has its stake worked out
  // again by the opening rule, full value for a buyer and margin at the present ratio for a short
  // position.
  if (const Value* c = find(contract, "collateral_wen"); c != nullptr && is_number(*c)) {
    principal = as_int(*c);
  } else {
    const int64_t entry = get_int(contract, "entry_price", price);
    const int64_t amount = get_int(contract, "amount", 10);
    principal =
        direction == "short"
            ? std::max<int64_t>(1, ceil_whole(static_cast<double>(entry * amount) * _short_margin_ratio()))
            : entry * amount;
  }
  Value market = market_in;
  // Stake and profit are paid out together. A short of 10 stones at 70 with 210 staked returns 310
  // when the price is 60. At 95 the sum is -40, so nothing is paid and nothing beyond the stake is
  // taken.
  const int64_t payout = principal + profit;
  if (payout > 0) market["silver_wen"] = get_int(market, "silver_wen") + payout;
  Value remaining = Value::array();
  for (size_t i = 0; i < contracts.size(); ++i) {
    if (static_cast<int64_t>(i) != found) remaining.push_back(contracts[i]);
  }
  market["contracts"] = std::move(remaining);
  const std::string id = get_string(contract, "id");
  Value history = Value::array({Value{{"ticket_id", id},
                                      {"commodity", commodity},
                                      {"profit", profit},
                                      {"day", TimeProgressionSystem::absolute_day_from_state(state)},
                                      {"direction", direction}}});
  for (const Value& entry : array_ref(market_in, "closed_ticket_history")) {
    if (history.size() >= CLOSED_HISTORY_LIMIT) break;
    history.push_back(entry);
  }
  market["closed_ticket_history"] = std::move(history);
  // The total goes on counting after the history list has reached its limit. That is why this
  // number, and not the length of the list, is what `history_seen_total` is set from.
  market["closed_ticket_total"] = get_int(market_in, "closed_ticket_total") + 1;

  Value result =
      success_result(CLOSE_TITLE, std::string(CLOSE_BODY) + (profit >= 0 ? CLOSE_GAIN : CLOSE_LOSS),
                     words({"盈亏", "钱袋"}));
  result["ticket_id"] = id;
  result["commodity"] = commodity;
  result["direction"] = direction;
  result["profit"] = profit;
  result["collateral_wen"] = principal;
  return with_narration(Value{{"market_change", std::move(market)}}, std::move(result));
}

Value MarketSystem::preview_history_seen(const Value&, const Value&, const Verdict&) const {
  return Value{{"title", HISTORY_TITLE}, {"body", HISTORY_PREVIEW_BODY}};
}

Value MarketSystem::build_history_seen(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  Value market = _market_state(state);
  // The seen count is brought level with the total of closed contracts. The next close raises the
  // total alone, so the two differ again.
  market["history_seen_total"] = get_int(market, "closed_ticket_total", 0);
  return with_narration(Value{{"market_change", std::move(market)}},
                        success_result(HISTORY_TITLE, HISTORY_BODY, words({HISTORY_TITLE})));
}

// ============================================================================
// Rumours, stabilising, strategy and the counting house
// ============================================================================

Verdict MarketSystem::check_spread_rumor(const Value& state, const Value& /*command*/) const {
  if (get_int(state, "energy", DEFAULT_ENERGY) < get_int(_balance, "rumor_energy_cost", 12))
    return refusal(RUMOR_NO_ENERGY_TITLE, RUMOR_NO_ENERGY_BODY, words({RUMOR_NO_ENERGY_TITLE}));
  return {};
}

Value MarketSystem::preview_spread_rumor(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", RUMOR_TITLE}, {"body", RUMOR_PREVIEW_BODY}};
}

Value MarketSystem::build_spread_rumor(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  const int64_t cost = get_int(_balance, "rumor_energy_cost", 12);
  Value market = _market_state(state);
  // Rumours add up: two of them at the default push wheat by 90 before the price is clamped. The
  // level is set to high at once, so spot grain takes its panic multiplier the same day;
  // `_move_day` works the level out again overnight.
  market["panic_offset"] = get_int(market, "panic_offset") + get_int(_balance, "rumor_price_offset", 45);
  market["panic_level"] = "high";
  market["panic"] = RUMOR_PANIC;
  _record_event_stance(market, "push_panic");
  return with_narration(
      Value{{"resource_change", Value{{"energy", -cost}}}, {"market_change", std::move(market)}},
      success_result(RUMOR_DONE_TITLE, RUMOR_DONE_BODY, words({"暴雨", "抢米"})));
}

Verdict MarketSystem::check_stabilize(const Value& state, const Value& /*command*/) const {
  Value scratch;
  if (get_int(_market_state_ref(state, scratch), "silver_wen") <
      get_int(_balance, "stabilize_silver_cost", 600))
    return refusal(STABILIZE_NO_SILVER_TITLE, STABILIZE_NO_SILVER_BODY, words({STABILIZE_NO_SILVER_TITLE}));
  return {};
}

Value MarketSystem::preview_stabilize(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", STABILIZE_TITLE}, {"body", STABILIZE_PREVIEW_BODY}};
}

// The chain's own offsets stay; only the market's panic is reset.
Value MarketSystem::build_stabilize(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  const int64_t cost = get_int(_balance, "stabilize_silver_cost", 600);
  Value market = _market_state(state);
  market["silver_wen"] = get_int(market, "silver_wen") - cost;
  market["panic_offset"] = 0;
  // The level has to be set along with the offset, since it is otherwise only derived in
  // `_move_day`. Spot prices read the level through the panic multipliers, so a reset offset alone
  // would not take that markup away.
  market["panic_level"] = "low";
  market["panic"] = STABILIZE_PANIC;
  _record_event_stance(market, STEADY_PEOPLE);
  return with_narration(
      Value{{"market_change", std::move(market)}},
      success_result(STABILIZE_DONE_TITLE, STABILIZE_DONE_BODY, words({"平准粮", "喊价声"})));
}

// {text, effects} of the one-unit ration, or {} when nothing can be given.
Value MarketSystem::_steady_people_ration(const Value& state) const {
  const Value& inventory = dict_ref(state, "inventory");
  const double grain = std::max(0.0, get_float(state, "grain_sheng", 0.0));
  // The tolerance keeps float dust left by earlier meals from counting as food. Loose grain and
  // the value of the stored food are added, as either may supply the ration.
  if (grain + FoodEconomyResolver::total_food_value(inventory, _items) <= 0.001) return Value::object();
  // Loose grain is used first, up to one sheng, and listed food covers the rest in the order of
  // the loop. With 0.4 sheng the need is 0.6; food worth 0.25 a jin then takes 2.4 rounded up, 3
  // jin, and the loop ends.
  const double from_grain = std::min(grain, 1.0);
  double need = 1.0 - from_grain;
  Value items = Value::object();
  std::string first_item;
  for (const char* id : {"millet_grain", "sweet_potato", "dried_sweet_potato", "radish", "wild_roots"}) {
    if (need <= 0.001) break;
    const double value =
        FoodEconomyResolver::ration_value_per_jin(FoodEconomyResolver::item_record(_items, id));
    const int64_t held = get_int(inventory, id, 0);
    if (value <= 0.0 || held <= 0) continue;
    // Never more than the store holds. If that does not cover the need, the remainder passes to
    // the next food in the list, so one ration may draw on several items.
    const int64_t take = std::min<int64_t>(held, ceil_whole(need / value));
    if (take <= 0) continue;
    items[id] = -take;
    if (first_item.empty()) first_item = id;
    need -= static_cast<double>(take) * value;
  }
  // Nothing taken at all (only unlisted food in the store): no ration to give.
  if (from_grain <= 0.0 && items.empty()) return Value::object();
  // From here something is given, though it may be less than a full ration when the listed food
  // ran out first. Amounts are negative because they are sent as changes to the stores.
  Value effects = Value::object();
  if (from_grain > 0.0) effects["resource_change"] = Value{{"grain_sheng", number_value(-from_grain)}};
  if (!items.empty()) effects["inventory_change"] = std::move(items);
  std::string text;
  // The text names a single thing. As soon as any item was taken, the first one gives the name,
  // even where loose grain made up part of the ration.
  if (first_item.empty()) {
    text = from_grain >= 0.999 ? "一升陈粟" : "剩下的半升陈粟";
  } else {
    text = "一份" + PlayerFacingNames::name_of(first_item);
  }
  return Value{{"text", text}, {"effects", std::move(effects)}};
}

// An unknown choice first, then a ration that cannot be given.
Verdict MarketSystem::check_commit_strategy(const Value& state, const Value& command) const {
  if (get_string(command, "choice_id") != STEADY_PEOPLE)
    return refusal(STRATEGY_UNKNOWN_TITLE, STRATEGY_UNKNOWN_BODY, words({"稳民承诺"}));
  if (_steady_people_ration(state).empty())
    return refusal(STRATEGY_NO_RATION_TITLE, STRATEGY_NO_RATION_BODY, words({STRATEGY_NO_RATION_TITLE}));
  return {};
}

Value MarketSystem::preview_commit_strategy(const Value& state, const Value&, const Verdict& verdict) const {
  if (verdict) return Value{{"blocked", true}};
  return Value{{"blocked", false},
               {"title", STRATEGY_PREVIEW_TITLE},
               {"body", fmt(STRATEGY_PREVIEW_BODY, get_string(_steady_people_ration(state), "text"))}};
}

Value MarketSystem::build_commit_strategy(const Value& state, const Value& /*command*/,
                                          Value& /*rolls*/) const {
  // Check, preview and build all call the same function, so on one state the food named to the
  // player is the food taken. Its effects become the command's own, with the market added beside
  // them.
  const Value ration = _steady_people_ration(state);
  Value market = _market_state(state);
  _record_event_stance(market, STEADY_PEOPLE);
  Value result = success_result(STRATEGY_DONE_TITLE, fmt(STRATEGY_DONE_BODY, get_string(ration, "text")),
                                words({"赈粥稳民", "雨声落下"}));
  result["choice_id"] = STEADY_PEOPLE;
  Value effects = get_dict(ration, "effects");
  effects["market_change"] = std::move(market);
  return with_narration(std::move(effects), std::move(result));
}

Value MarketSystem::_counting_house_costs(int64_t level) const {
  // Costs are looked up by the level as text, "1" for the first. A level missing from the content,
  // or given as an empty record, falls to the built-in costs, so leaving it out does not make it
  // free.
  const Value costs = get_dict(dict_ref(_balance, "counting_house_upgrade_costs"), std::to_string(level));
  if (!costs.empty()) return costs;
  return Value{{"wood_bundle", 8}, {"cloth", 2}, {"labor", 10}};
}

bool MarketSystem::_counting_house_payable(const Value& state, const Value& costs) {
  const Value& inventory = dict_ref(state, "inventory");
  for (const auto& [item, amount] : costs.items()) {
    const int64_t need = as_int(amount);
    // Labour is read from the top of the state and every other cost from the inventory.
    // `build_build_counting_house` splits the costs the same way, so a new kind of cost kept
    // elsewhere needs a change in both.
    if (item == "labor" ? get_int(state, "labor", 0) < need : get_int(inventory, item, 0) < need)
      return false;
  }
  return true;
}

std::string MarketSystem::_counting_house_title(int64_t level) {
  return level == 1 ? std::string(HOUSE_LEVEL1_TITLE) : fmt(HOUSE_LEVEL_TITLE, level);
}

Verdict MarketSystem::check_build_counting_house(const Value& state, const Value& /*command*/) const {
  Value scratch;
  const int64_t level = get_int(_market_state_ref(state, scratch), "counting_house_level", 0);
  if (level >= MAX_COUNTING_HOUSE_LEVEL)
    return refusal(HOUSE_MAX_TITLE, HOUSE_MAX_BODY, words({"已经成规矩"}));
  if (!_counting_house_payable(state, _counting_house_costs(level + 1)))
    return refusal(HOUSE_SHORT_TITLE, fmt(HOUSE_SHORT_BODY, _counting_house_title(level + 1)),
                   words({"木料", "人手"}));
  return {};
}

// A counting house of three levels previews its refusal whole ("success"
// false too); a build short of stores, the refusal alone.
Value MarketSystem::preview_build_counting_house(const Value& state, const Value&,
                                                 const Verdict& verdict) const {
  if (verdict) {
    Value scratch;
    if (get_int(_market_state_ref(state, scratch), "counting_house_level", 0) >= MAX_COUNTING_HOUSE_LEVEL)
      return blocked_result(*verdict);
    return Value{{"blocked", true}};
  }
  return Value{{"blocked", false}, {"title", HOUSE_TITLE}, {"body", HOUSE_PREVIEW_BODY}};
}

Value MarketSystem::build_build_counting_house(const Value& state, const Value& /*command*/,
                                               Value& /*rolls*/) const {
  Value market = _market_state(state);
  const int64_t next = get_int(market, "counting_house_level", 0) + 1;
  int64_t labor_cost = 0;
  Value inventory_change = Value::object();
  const Value costs = _counting_house_costs(next);
  for (const auto& [item, amount] : costs.items()) {
    if (item == "labor") {
      labor_cost = as_int(amount);
    } else {
      // Stores and labour are sent as negative differences, while the market section is sent with
      // its new level already written into it.
      inventory_change[item] = -as_int(amount);
    }
  }
  market["counting_house_level"] = next;
  Value effects = Value::object();
  if (!inventory_change.empty()) effects["inventory_change"] = std::move(inventory_change);
  effects["resource_change"] = Value{{"labor", -labor_cost}};
  effects["market_change"] = std::move(market);
  return with_narration(std::move(effects),
                        success_result(_counting_house_title(next), fmt(HOUSE_DONE_BODY, next),
                                       words({"账格", "先露出一道皱"})));
}

// ============================================================================
// Material stall and spot grain
// ============================================================================

int64_t MarketSystem::seller_daily_limit_for_unit_price(int64_t unit_price, int64_t score) const {
  // Dear goods sell 2 to 5 a day and others 5 to 20, picked by the score. With the default
  // threshold of 80 and a score of 7, a price of 80 gives 2 + 3 = 5 and a price of 79 gives 5 + 7
  // = 12.
  const int64_t threshold = get_int(_market_policy, "high_value_daily_stock_threshold_wen", 80);
  if (unit_price >= threshold) return 2 + posmod(score, 4);
  return 5 + posmod(score, 16);
}

Value MarketSystem::_stall_row(const Value& source, const std::string& tier, int64_t quantity) const {
  const std::string item = get_string(source, "item_id");
  const Value& record = FoodEconomyResolver::item_record(_items, item);
  // The item table's icon is preferred, and the source's own is used only when that one is empty.
  std::string catalog_icon = get_string(record, "icon");
  // Key by key with room for all: the stall is rebuilt every day, and a braced
  // list copies each pair it is given.
  kit::Record row(11);
  row("item_id", item)("name", stall_name(get_string(source, "title", UNNAMED_MATERIAL)))(
      "icon", catalog_icon.empty() ? get_string(source, "icon") : std::move(catalog_icon))(
      "quantity", quantity)("unit_price", get_int(dict_ref(source, "cost"), "silver_wen", 1))(
      "unit_name", get_string(source, "unit_name", "份"))("source_id", get_string(source, "id"))(
      "purchase_amount", std::max<int64_t>(1, get_int(dict_ref(source, "command"), "amount", 1)))(
      "category", get_string(dict_ref(_market_policy, "store_categories"), item, "material"))("market_tier",
                                                                                              tier);
  if (tier == "story") row("story_slot", true);
  return std::move(row.v);
}

// Works out at construction whatever does not change from day to day: each source's row, price and
// unlock day. Only the quantity depends on the day, so `material_stock_for_day` can copy the row
// and fill that in.
void MarketSystem::_build_stall_sources() {
  const Value& basic = array_ref(_market_policy, "basic_items");
  const Value& advanced = array_ref(_market_policy, "advanced_items");
  const Value& story = array_ref(_market_policy, "story_items");
  const int64_t basic_day = get_int(_market_policy, "basic_unlock_day", 5);
  const int64_t advanced_day = get_int(_market_policy, "advanced_unlock_day", 10);
  _stall_sources.clear();
  for (const Value& source : _material_sources) {
    StallSource s;
    s.item = get_string(source, "item_id");
    s.basic = list_has_text(basic, s.item);
    // A story source enters the daily stall only if its item is also a basic one, and items on the
    // story list are left out whatever their source says. `_ensure_story_material_stock` brings
    // story rows in while their quest asks for them.
    if (get_bool(source, "story_slot") && !s.basic) continue;
    if (list_has_text(story, s.item)) continue;
    // Basic goods open on one shared day and listed advanced goods on another. An item on neither
    // list uses its source's own unlock day, with the advanced day where none is given.
    s.unlock = s.basic                           ? basic_day
               : list_has_text(advanced, s.item) ? advanced_day
                                                 : get_int(dict_ref(source, "unlock"), "day", advanced_day);
    s.price = get_int(dict_ref(source, "cost"), "silver_wen", 1);
    s.row = _stall_row(source, s.basic ? "basic" : "advanced", 0);
    _stall_sources.push_back(std::move(s));
  }
}

// Holds every unlocked basic item and a few advanced ones. Equal day, seed and sources give an
// equal stock, which lets a stale section be rebuilt. When `over` is given its rows are used up,
// so the old stock has to be replaced after the call, as `_open_day` does.
Value MarketSystem::material_stock_for_day(int64_t day, int64_t seed, Value* over) const {
  // Room first: a record that grows copies every row it holds.
  Value stock = Value::object();
  reserve_members(stock, _stall_sources.size());
  // Most of the day's rows stood in yesterday's stall: their strings are
  // written over where they lie rather than freed and copied again.
  const bool reuse = over != nullptr && over->is_object();
  auto row_of = [this, reuse, over](const StallSource& s, int64_t score) {
    Value row;
    Value* old = reuse ? find(*over, s.item) : nullptr;
    if (old != nullptr) {
      row = std::move(*old);
      kit::assign_over(row, s.row);
    } else {
      row = s.row;
    }
    row["quantity"] = seller_daily_limit_for_unit_price(s.price, score);
    return row;
  };
  struct Candidate {
    int64_t score;
    const StallSource* source;
  };
  std::vector<Candidate> candidates;
  const std::string suffix = ":" + std::to_string(day) + ":" + std::to_string(seed);
  std::string key;
  for (const StallSource& s : _stall_sources) {
    if (day < s.unlock) continue;
    // The text joins item, day and seed, such as `cloth:7:42`. The day in it makes quantities and
    // the choice of advanced goods vary from one day to the next.
    key.assign(s.item).append(suffix);
    const int64_t score = abs_hash(key);
    if (s.basic) {
      stock[s.item] = row_of(s, score);
    } else {
      candidates.push_back({score, &s});
    }
  }
  // The lowest scores win the advanced places. Equal scores keep the order of the sources, so the
  // choice does not depend on how the sort treats ties. The same score then also sets the quantity
  // of the row.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  // A negative number of places in the policy reads as none. Fewer candidates than places simply
  // fill what they can, as the loop stops at either bound.
  const int64_t slots = std::max<int64_t>(0, get_int(_market_policy, "advanced_daily_slots", 3));
  for (int64_t i = 0; i < slots && i < static_cast<int64_t>(candidates.size()); ++i) {
    const Candidate& c = candidates[static_cast<size_t>(i)];
    stock[c.source->item] = row_of(*c.source, c.score);
  }
  return stock;
}

void MarketSystem::_ensure_story_material_stock(Value& market, const Value& state) const {
  const Value& flow = dict_ref(state, "mainline_flow");
  const Value& accepted = array_ref(dict_ref(state, "quest_state"), "accepted_side_ids");
  std::vector<std::string> wanted;
  // Any one of the three signs opens the tomato row: the running beat, the active quest or the
  // accepted side quest.
  const bool tomato = get_string(flow, "active_beat_id") == "beat_tomato_table" ||
                      get_string(flow, "active_quest_id") == "tomato_on_table" ||
                      list_has_text(accepted, "side_tomato_table_legacy");
  if (tomato) {
    wanted.push_back("tomato");
    // Eggs join only when the tomato quest is open and at least one tomato has been harvested;
    // until then the stall shows the tomato row alone.
    if (get_int(dict_ref(dict_ref(state, "farm"), "harvested_crop_counts"), "tomato", 0) > 0)
      wanted.push_back("egg");
  }
  if (list_has_text(accepted, "side_pepper_sauce")) wanted.push_back("pepper");
  Value& stock = ensure_dict(market, "material_stock");
  for (const std::string& item : wanted) {
    // A row already in the stock is left as it is. This pass runs on each defaulted copy, so
    // without the test a story row lowered by a purchase would be filled up again the same day.
    if (has(stock, item)) continue;
    for (const Value& source : _material_sources) {
      if (get_string(source, "item_id") != item || !get_bool(source, "story_slot")) continue;
      const Value& yield = dict_ref(source, "yield");
      // The yield's upper value is used, or its lower one where no upper is given, and the larger
      // of that and the seller's limit becomes the quantity: 3 authored against a limit of 9 gives
      // 9. The limit is scored by the item alone, so it does not vary by day.
      const int64_t authored = has(yield, "max") ? get_int(yield, "max", 1) : get_int(yield, "min", 1);
      const int64_t price = get_int(dict_ref(source, "cost"), "silver_wen", 1);
      const int64_t limit = seller_daily_limit_for_unit_price(price, abs_hash(item));
      stock[item] = _stall_row(source, "story", std::max(authored, limit));
      break;
    }
  }
}

int64_t MarketSystem::_material_unit_price(const Value& state, const Value& row) const {
  return _material_price_for(row, _peddler_in_squad(state));
}

bool MarketSystem::_peddler_in_squad(const Value& state) const {
  for (const Value& id : array_ref(dict_ref(state, "squad"), "active_member_ids")) {
    if (id.is_string() && text_ref(_squad_professions, id.get_ref<const std::string&>()) == PEDDLER)
      return true;
  }
  return false;
}

// A peddler takes a tenth off, rounded up in the stall's favour: 15 becomes 144 / 10 = 14, and 1
// stays 1. `_stall_rows` shows prices by the same rule, so both must change together or the price
// shown would not be the price paid.
int64_t MarketSystem::_material_price_for(const Value& row, bool peddler) {
  const int64_t price = get_int(row, "unit_price", 1);
  return peddler ? std::max<int64_t>(1, (price * 9 + 9) / 10) : price;
}

int64_t MarketSystem::_spot_grain_cost(const Value& state, const std::string& item_id, int64_t amount) const {
  return _spot_cost_at(_spot_price(state, item_id), amount);
}

MarketSystem::SpotPrice MarketSystem::_spot_price(const Value& state, const std::string& item_id) const {
  return _spot_price_in(state, _market_state(state), item_id, std::nullopt);
}

MarketSystem::SpotPrice MarketSystem::_spot_price_in(const Value& state, const Value& market,
                                                     const std::string& item_id,
                                                     std::optional<int64_t> wheat) const {
  const Value& spot = dict_ref(_balance, "spot_market");
  const Value& cfg = dict_ref(dict_ref(spot, "items"), item_id);
  // The index is the potato price or the wheat price, as the item's config says. `wheat` lets a
  // caller with several rows work it out once; it must come from the same state and section as the
  // other arguments.
  const int64_t index = get_string(cfg, "base_index", "wheat") == "potato"
                            ? current_potato_price(state)
                            : (wheat ? *wheat
                                     : _wheat_price_for(TimeProgressionSystem::absolute_day_from_state(state),
                                                        weather_of(state), market));
  // The lot size is a divisor, so it is held to at least 0.01. A zero or negative value in the
  // balance would otherwise break the unit price.
  const double units_per_lot = std::max(0.01, get_float(cfg, "units_per_lot", 2.0));
  const double multiplier =
      get_float(dict_ref(spot, "panic_multipliers"), get_string(market, "panic_level", "low"), 1.0);
  SpotPrice price;
  // With an index of 70, a factor of 1 and 2 units to a lot, one unit comes to 35 before the panic
  // multiplier. A panic level without an entry in the balance multiplies by 1.
  price.unit =
      static_cast<double>(index) * get_float(cfg, "base_index_factor", 1.0) / units_per_lot * multiplier;
  // Being able to read contract risk and owning a counting house each take 0.05 off by default, so
  // both together give 0.9. However large the balance makes them, the price does not fall below 80
  // percent.
  double friction = 1.0;
  if (_has_risk_reading(state, market)) friction -= get_float(spot, "friction_reduction_double_entry", 0.05);
  if (get_int(market, "counting_house_level", 0) > 0) {
    friction -= get_float(spot, "friction_reduction_counting_house", 0.05);
  }
  price.friction = std::max(0.8, friction);
  return price;
}

int64_t MarketSystem::_spot_cost_at(const SpotPrice& price, int64_t amount) {
  // Rounded once, on the whole amount, so a lot may cost more or less than its units bought
  // singly: at 3.4 a unit with no friction discount, one costs 3 and ten cost 34. Nothing sells
  // for less than 1.
  return std::max<int64_t>(1, round_to_int(price.unit * static_cast<double>(amount) * price.friction));
}

int64_t MarketSystem::_spot_seller_limit(const Value& state, const std::string& item_id) const {
  return _spot_seller_limit_at(_spot_price(state, item_id), item_id);
}

int64_t MarketSystem::_spot_seller_limit_at(const SpotPrice& price, const std::string& item_id) const {
  // The score comes from the item alone, so a grain's limit stays the same from day to day until
  // its unit cost crosses the threshold between ordinary and dear goods.
  return seller_daily_limit_for_unit_price(_spot_cost_at(price, 1), abs_hash(item_id));
}

int64_t MarketSystem::_spot_remaining(const Value& state, const Value& market,
                                      const std::string& item_id) const {
  return _spot_remaining_at(_spot_price(state, item_id), market, item_id);
}

int64_t MarketSystem::_spot_remaining_at(const SpotPrice& price, const Value& market,
                                         const std::string& item_id) const {
  // The limit can fall within the day, when panic lifts the unit cost over the threshold after
  // purchases were made. If it drops from 12 to 5 with 9 already bought, 0 is left rather than -4.
  const int64_t bought = get_int(dict_ref(market, "spot_grain_purchases"), item_id, 0);
  return std::max<int64_t>(0, _spot_seller_limit_at(price, item_id) - bought);
}

int64_t MarketSystem::_max_affordable_spot_amount(const Value& state, const Value& market,
                                                  const std::string& item_id) const {
  return _max_affordable_at(_spot_price(state, item_id), market, item_id);
}

int64_t MarketSystem::_max_affordable_at(const SpotPrice& price, const Value& market,
                                         const std::string& item_id) const {
  return _max_affordable_for(price, _spot_remaining_at(price, market, item_id),
                             get_int(market, "silver_wen", 0));
}

int64_t MarketSystem::_max_affordable_for(const SpotPrice& price, int64_t remaining, int64_t silver) {
  // Counting up is cheap, because the seller's limit is at most 20. The loop stops at the first
  // amount the purse cannot pay, which relies on a cost that does not fall as the amount grows.
  int64_t best = 0;
  for (int64_t amount = 1; amount <= remaining; ++amount) {
    if (_spot_cost_at(price, amount) > silver) break;
    best = amount;
  }
  return best;
}

// Gathers what check, preview and build of a spot purchase need, so all three judge the same
// numbers. Without an `item_id` the command means millet, and an amount below 1 reads as 1.
MarketSystem::SpotTerms MarketSystem::_spot_terms(const Value& state, const Value& market_in,
                                                  const Value& command) const {
  SpotTerms t;
  t.item = has(command, "item_id") ? member_text(command, "item_id") : std::string("millet_grain");
  t.amount = std::max<int64_t>(1, get_int(command, "amount", 1));
  // `market_in` has to be the defaulted section from `_spot_market`. Purchases kept from an
  // earlier day would otherwise be taken off today's limit.
  t.remaining = _spot_remaining(state, market_in, t.item);
  t.cost = _spot_grain_cost(state, t.item, t.amount);
  t.silver = get_int(market_in, "silver_wen", 0);
  t.listed = has(dict_ref(dict_ref(_balance, "spot_market"), "items"), t.item);
  return t;
}

Value MarketSystem::_spot_market(const Value& state) const {
  // The empty object in place of the state leaves the story rows out, since spot grain does not
  // read the material stall.
  return ensure_market_defaults(_market_state(state), TimeProgressionSystem::absolute_day_from_state(state),
                                Value::object());
}

// An amount that is no whole count of jin, more than the sellers still let go
// today (however much more), then the price, then a grain the desk does not sell.
Verdict MarketSystem::check_buy_spot_grain(const Value& state, const Value& command) const {
  if (bad_count(command, "amount", 1, INT64_MAX))
    return refusal(SPOT_BAD_AMOUNT_TITLE, SPOT_BAD_AMOUNT_BODY, words({"数量不对"}));
  const SpotTerms t = _spot_terms(state, _spot_market(state), command);
  if (t.amount > t.remaining)
    return refusal(SPOT_SHORT_TITLE, fmt(SPOT_SHORT_BODY, t.remaining), words({SPOT_SHORT_TITLE}));
  if (t.silver < t.cost) return refusal(NO_SILVER_TITLE, SPOT_NO_SILVER_BODY, words({NO_SILVER_TITLE}));
  if (!t.listed) return refusal(SPOT_UNLISTED_TITLE, SPOT_UNLISTED_BODY, words({t.item}));
  return {};
}

// Short of stock the preview names the most left; too poor, it still shows
// the price the purse falls short of; any other refusal shows itself whole.
Value MarketSystem::preview_buy_spot_grain(const Value& state, const Value& command,
                                           const Verdict& verdict) const {
  if (bad_count(command, "amount", 1, INT64_MAX)) return refused_preview(*verdict);
  const SpotTerms t = _spot_terms(state, _spot_market(state), command);
  if (t.amount > t.remaining)
    return Value{{"blocked", true}, {"amount", t.amount}, {"max_amount", t.remaining}};
  // A refusal that remains here, with stock and silver both sufficient, is the one for a grain the
  // desk does not list.
  if (verdict && t.silver >= t.cost) return blocked_result(*verdict);
  if (verdict) return Value{{"blocked", true}, {"cost", t.cost}, {"amount", t.amount}};
  return Value{{"title", SPOT_PREVIEW_TITLE},
               {"body", fmt(SPOT_PREVIEW_BODY, t.amount, money(t.cost))},
               {"cost", t.cost},
               {"amount", t.amount}};
}

Value MarketSystem::build_buy_spot_grain(const Value& state, const Value& command, Value& /*rolls*/) const {
  const Value market_in = _spot_market(state);
  const SpotTerms t = _spot_terms(state, market_in, command);
  Value market = market_in;
  market["silver_wen"] = t.silver - t.cost;
  Value& purchases = ensure_dict(market, "spot_grain_purchases");
  // Adds to what was bought earlier today, which is what `_spot_remaining_at` takes off the
  // seller's limit. Without it the limit would hold for each purchase instead of for the day.
  purchases[t.item] = get_int(purchases, t.item, 0) + t.amount;
  const std::string name = spot_grain_name(t.item);
  Value effects = Value::object();
  effects["market_change"] = std::move(market);
  effects["inventory_change"] = Value{{t.item, t.amount}};
  const Value& spot = dict_ref(_balance, "spot_market");
  // Only a large purchase draws notice. By default 15 units raise the threat by 15 * 0.2 = 3, and
  // a player who can read contract risk brings that down to 1. A result of 0 or less sends no
  // change.
  if (t.amount >= get_int(spot, "large_purchase_amount", 15)) {
    int64_t threat =
        ceil_whole(static_cast<double>(t.amount) * get_float(spot, "threat_increase_per_unit", 0.2));
    if (_has_risk_reading(state, market_in)) threat -= get_int(spot, "threat_reduction_bookkeeping", 2);
    if (threat > 0) {
      const Value& current = dict_ref(state, "threat");
      // Both values are sent as new totals held to 0 to 100, not as differences, so they rest on
      // the threat in this state.
      effects["chapter1_longform_change"] = Value{
          {"threat",
           Value{{"liu_pressure", std::clamp<int64_t>(get_int(current, "liu_pressure", 0) + threat, 0, 100)},
                 {"official_attention",
                  std::clamp<int64_t>(get_int(current, "official_attention", 0) + threat, 0, 100)}}}};
    }
  }
  return with_narration(std::move(effects), success_result(fmt(SPOT_DONE_TITLE, name),
                                                           fmt(SPOT_DONE_BODY, money(t.cost), t.amount, name),
                                                           words({"现货", name})));
}

// Passes the state on, unlike `_spot_market`, so the story rows are in the stall and can be
// bought.
Value MarketSystem::_material_market(const Value& state) const {
  return ensure_market_defaults(_market_state(state), TimeProgressionSystem::absolute_day_from_state(state),
                                state);
}

// Shared by the single check and the batched previews. `market_in` must hold today's row and the
// purse: either the stored section that `_stall_in_place` has approved or the copy from
// `_material_market`. The stock is tested before the price, since the product below relies on a
// small amount.
Verdict MarketSystem::_material_verdict(const Value& market_in, const Value& command, bool peddler) const {
  const std::string item = get_string(command, "item_id");
  const int64_t amount = get_int(command, "amount", 1);
  // More than the stall holds is sold out below, however much more.
  if (bad_count(command, "amount", 1, INT64_MAX))
    return refusal(MATERIAL_BAD_AMOUNT_TITLE, MATERIAL_BAD_AMOUNT_BODY, words({"数量不对"}));
  const Value* row = find(dict_ref(market_in, "material_stock"), item);
  if (row == nullptr || !row->is_object() || get_int(*row, "quantity", 0) < amount)
    return refusal(MATERIAL_SOLD_OUT_TITLE, MATERIAL_SOLD_OUT_BODY, words({"售罄"}));
  // The quantity check above keeps the amount small, so this cannot overflow.
  if (get_int(market_in, "silver_wen", 0) < _material_price_for(*row, peddler) * amount)
    return refusal(NO_SILVER_TITLE, MATERIAL_NO_SILVER_BODY, words({NO_SILVER_TITLE}));
  return {};
}

// The material previews say `success` too: the stall's page reads either key.
// Either way they say how much of the item the stall has left today as the
// market reads it (a story's row included, which the stored stall may lack):
// the source rows count what is left from it.
Value MarketSystem::_material_preview(const Value& market_in, const Value& command, bool peddler,
                                      const Verdict& verdict) const {
  const std::string item = get_string(command, "item_id");
  const Value& row = dict_ref(dict_ref(market_in, "material_stock"), item);
  const int64_t left = std::max<int64_t>(0, get_int(row, "quantity", 0));
  if (verdict) {
    Value p = blocked_result(*verdict);
    p["quantity"] = left;
    return p;
  }
  const int64_t amount = get_int(command, "amount", 1);
  const int64_t cost = _material_price_for(row, peddler) * amount;
  Value p = Value::object();
  reserve_members(p, 5);
  add_member(p, "success", true);
  add_member(p, "title", MATERIAL_PREVIEW_TITLE);
  add_member(p, "body",
             fmt(MATERIAL_PREVIEW_BODY, money(cost), amount, get_string(row, "unit_name", "份"),
                 get_string(row, "name")));
  add_member(p, "cost", cost);
  add_member(p, "quantity", left);
  return p;
}

// The tests mirror the cases in which `ensure_market_defaults` would change the purse or the
// item's row, so a new case there needs a test here. A null answer sends the caller to the
// defaulted copy.
const Value* MarketSystem::_stall_in_place(const Value& state, std::string_view item) const {
  const Value& stored = dict_ref(state, "market");
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  const bool in_place = stored.is_object() && has(stored, "silver_wen") &&
                        value_ref(stored, "material_stock").is_object() &&
                        get_int(stored, "material_stock_day", 0) == day &&
                        get_int(stored, "material_stock_revision", 0) == MATERIAL_STOCK_POLICY_REVISION &&
                        find(dict_ref(stored, "material_stock"), item) != nullptr;
  return in_place ? &stored : nullptr;
}

Verdict MarketSystem::check_buy_material(const Value& state, const Value& command) const {
  // The verdict reads the row and the purse alone: the whole market is copied
  // and brought to form only when the stored one does not hold them as they would be.
  const bool peddler = _peddler_in_squad(state);
  if (const Value* stored = _stall_in_place(state, text_ref(command, "item_id")))
    return _material_verdict(*stored, command, peddler);
  return _material_verdict(_material_market(state), command, peddler);
}

Value MarketSystem::preview_buy_material(const Value& state, const Value& command,
                                         const Verdict& verdict) const {
  return _material_preview(_material_market(state), command, _peddler_in_squad(state), verdict);
}

Value MarketSystem::build_buy_material(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value market = _material_market(state);
  const std::string item = get_string(command, "item_id");
  const int64_t amount = get_int(command, "amount", 1);
  const Value row = dict_ref(dict_ref(market, "material_stock"), item);
  const int64_t cost = _material_price_for(row, _peddler_in_squad(state)) * amount;
  const std::string unit = get_string(row, "unit_name", "份");
  const std::string name = get_string(row, "name");
  // Quantity and purse change in the one section that is sent back. Neither is tested again, so
  // `check_buy_material` must have passed on this state and command.
  market["material_stock"][item]["quantity"] = get_int(row, "quantity", 0) - amount;
  market["silver_wen"] = get_int(market, "silver_wen", 0) - cost;
  // Room for the narration too: a record that grows copies what it holds (the market).
  Value effects = Value::object();
  reserve_members(effects, 4);
  effects["market_change"] = std::move(market);
  effects["inventory_change"] = Value{{item, amount}};
  // The amount is filed under the item and then under `market`, beside the inventory change that
  // adds the goods themselves.
  effects["acquisition_ledger_change"] = Value{{item, Value{{"market", amount}}}};
  return with_narration(std::move(effects),
                        success_result(fmt(MATERIAL_DONE_TITLE, name.empty() ? std::string("材料") : name),
                                       fmt(MATERIAL_DONE_BODY, money(cost), amount, unit, name),
                                       words({"材料商", "记入仓簿"})));
}

// ============================================================================
// Batched previews
// ============================================================================

// The material purchases' defaults pass is done once for all of them; every
// answer is the one the row's preview gives.
std::vector<Value> MarketSystem::preview_each(const Value& state,
                                              const std::vector<const Value*>& commands) const {
  std::vector<Value> out;
  out.reserve(commands.size());
  // A purchase reads the stall's row and the purse: the stored market while
  // it holds the day's stall, the row and the purse as the defaults would
  // leave them (a story's row is added to a copy), else the defaulted copy,
  // made once.
  bool asked = false;
  bool peddler = false;
  Value market_in;
  for (const Value* command : commands) {
    // Other commands take the ordinary path, and the answers stay in the order of the commands,
    // one for each.
    if (text_ref(*command, "type") != "market.buy_material") {
      out.push_back(preview(state, *command));
      continue;
    }
    if (!asked) {
      asked = true;
      peddler = _peddler_in_squad(state);
    }
    // Asked for each command, because one item may lie in the stored stall while another, such as
    // a story row not yet stored, has to be read from the defaulted copy.
    const Value* market = _stall_in_place(state, text_ref(*command, "item_id"));
    if (market == nullptr) {
      if (market_in.is_null()) market_in = _material_market(state);
      market = &market_in;
    }
    const Verdict verdict = _material_verdict(*market, *command, peddler);
    Value extras = _material_preview(*market, *command, peddler, verdict);
    out.push_back(row_preview(verdict, std::move(extras)));
  }
  return out;
}

// ============================================================================
// Daily settlement
// ============================================================================

Value MarketSystem::daily_effects(const Value& state, const Value& balance) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  Value scratch;
  const Value& stored = _market_state_ref(state, scratch);
  // Read where it lies: the change holds only the keys the day writes (the
  // merge keeps the rest). A section put right from an odd one is sent whole
  // with its repairs, from a copy of its own.
  Value market = Value::object();
  // Equal addresses mean the stored section was missing or lacked its chain or counting house. The
  // stock is copied only when it is today's; a stale one is emptied, as the defaults pass draws it
  // anew anyway.
  if (&stored == &scratch) {
    market = ensure_market_defaults(
        get_int(stored, "material_stock_day", 0) != day ? copy_emptied(stored, "material_stock") : stored,
        day, Value::object());
  } else {
    reserve_members(market, 16);
    _open_day(market, stored, day);
  }
  Value moved = _move_day(market, stored, state, balance);
  // Room for all three: a record that grows copies what it holds.
  Value effects = Value::object();
  reserve_members(effects, 3);
  effects["market_change"] = std::move(market);
  // `_move_day` returns at most `npc_change` and `narration`, neither of which is in the record
  // yet, so the members can be appended without looking for an earlier one.
  for (auto& [key, value] : moved.get_ref<Value::object_t&>()) add_member(effects, key, std::move(value));
  return effects;
}

std::optional<Value> MarketSystem::daily_effects_in_place(Value& state, const Value& balance) const {
  Value* held = find(state, "market");
  Value scratch;
  // Both early returns come before the first write. A caller that gets nothing back can therefore
  // still run `daily_effects` on an unchanged state.
  if (held == nullptr || &_market_state_ref(state, scratch) != held) return std::nullopt;  // put right whole
  // Contracts are rated at the prices the section held before the day moved
  // it: those days go through the change.
  if (const Value& contracts = value_ref(*held, "contracts"); contracts.is_array() && !contracts.empty())
    return std::nullopt;
  // Written where it lies, as the change and its merge would leave it,
  // without copying the chain and the history and freeing the old ones.
  _open_day(*held, *held, TimeProgressionSystem::absolute_day_from_state(state));
  // The same section is passed as change and as stored, so each step reads what the one before it
  // has written. There are no contracts here, the only members that need the prices from before
  // the move.
  return _move_day(*held, *held, state, balance);
}

// The day's fresh members put into `market` (the change, or the stored
// section itself) where the stored one lacks them or holds yesterday's.
void MarketSystem::_open_day(Value& market, const Value& stored, int64_t day) const {
  // What the defaults pass adds to a section that lacks it.
  for (const auto& [key, value] : _initial.items()) {
    // The test is made against `stored`, so a change carries only the members that the section
    // lacks. Written in place, both are one object, and the distinct keys of `_initial` are still
    // added once each.
    if (!has(stored, key)) add_member(market, key, value);
  }
  auto held = [&](std::string_view key) -> const Value& { return held_in(market, stored, key); };
  const Value& seed = held("material_seed");
  const int64_t material_seed = is_number(seed) ? as_int(seed) : _material_seed;
  // Written only when the stored seed is not already the signed integer wanted, so a section in
  // good order does not send its seed in the daily change.
  if (!seed.is_number_integer() || seed.is_number_unsigned() || seed.get<int64_t>() != material_seed)
    market["material_seed"] = material_seed;
  // Yesterday's material stock is built anew for the day, so it is not copied.
  if (!held("material_stock").is_object() || as_int(held("material_stock_day")) != day ||
      as_int(held("material_stock_revision")) != MATERIAL_STOCK_POLICY_REVISION) {
    // Found when the section is written in place, or when the default has just been added above.
    // In an ordinary change it is null, and the rows are then copied from the sources.
    Value* yesterday = find(market, "material_stock");  // replaced here either way
    market["material_stock"] = material_stock_for_day(day, material_seed, yesterday);
    market["material_stock_day"] = day;
    market["material_stock_revision"] = MATERIAL_STOCK_POLICY_REVISION;
  }
  if (as_int(held("spot_grain_purchase_day")) != day || !held("spot_grain_purchases").is_object()) {
    market["spot_grain_purchase_day"] = day;
    market["spot_grain_purchases"] = Value::object();
  }
  // The chain is the day's to move: copied in, or begun when none is held.
  if (!has(market, "event_chain")) {
    // The change needs a chain of its own, because `_advance_event_chain` moves it out of `market`
    // and rewrites it while `stored` must stay as it was.
    const Value& chain = value_ref(stored, "event_chain");
    market["event_chain"] = chain.is_object() ? chain : initial_event_chain();
  }
}

// The chain, the history, the panic and the contracts moved in `market`
// (read over `stored`); the day's other effects are returned.
Value MarketSystem::_move_day(Value& market, const Value& stored, const Value& state,
                              const Value& balance) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  const std::string weather = weather_of(state);
  auto held = [&](std::string_view key) -> const Value& { return held_in(market, stored, key); };

  // 1-2: the chain moves first; its resolution may touch silver, panic and the log.
  const Value chain_out = _advance_event_chain(market, stored, day, balance);
  const Value& chain = dict_ref(market, "event_chain");

  // 3: today's history entry, from the section as it now stands.
  Value history = Value::array();
  // A list held by `market` itself is moved out and grows by one entry. Otherwise the stored list
  // is copied into an array with room for today's, so that adding it does not copy the entries
  // again.
  if (Value* own = find(market, "price_history")) {
    if (own->is_array()) history = std::move(*own);
  } else if (const Value& kept = value_ref(stored, "price_history"); kept.is_array()) {
    history.get_ref<Value::array_t&>().reserve(kept.size() + 1);
    for (const Value& entry : kept) history.push_back(entry);
  }
  Value entry = Value::object();
  reserve_members(entry, 5);
  add_member(entry, "day", day);
  add_member(entry, "weather", weather);
  // Uses the chain's offsets of today, together with any panic its outcome has just added. The
  // nightly decay comes after this, so the entry shows the price before it.
  add_member(entry, "wheat_price", _wheat_price_for(day, weather, as_int(held("panic_offset"), 0), chain));
  add_member(entry, "panic_level", as_string(held("panic_level"), "low"));
  add_member(entry, "event_stage", get_string(chain, "stage_key"));
  history.push_back(std::move(entry));
  // With the default of 8, the ninth entry pushes out the oldest from the front. A negative limit
  // reads as 0 and keeps no history.
  const int64_t limit = std::max<int64_t>(0, as_int(_balance_value("price_history_limit", balance), 8));
  while (static_cast<int64_t>(history.size()) > limit) history.erase(history.begin());
  slot(market, "price_history") = std::move(history);

  // 4: panic decays toward 0, then the weather pushes it.
  const int64_t decay = std::max<int64_t>(0, as_int(_balance_value("daily_panic_decay", balance), 12));
  int64_t offset = as_int(held("panic_offset"), 0);
  // Decay stops at 0 from either side and does not cross it: with the default 12, an offset of 45
  // goes to 33, 21, 9 and 0, and -5 goes straight to 0. The weather's push is added afterwards and
  // is not decayed until the next day.
  offset = offset > 0 ? std::max<int64_t>(0, offset - decay) : std::min<int64_t>(0, offset + decay);
  offset += WeatherSystem::panic_delta_for_weather(weather) *
            as_int(_balance_value("panic_weather_scale", balance), 14);
  slot(market, "panic_offset") = offset;
  // The chain's panic counts towards the level but is not stored in `panic_offset`, so it goes
  // when the stage changes and is not decayed or added twice.
  const int64_t effective = offset + get_int(chain, "panic_offset", 0);
  // The bar for high is the push of a single rumour, read from the same balance key. With the
  // defaults a lone rumour stands at 33 after its first night, which is mid if weather and chain
  // add nothing.
  const int64_t high = get_int(_balance, "rumor_price_offset", 45);
  if (std::llabs(effective) >= high) {
    slot(market, "panic_level") = "high";
    slot(market, "panic") = PANIC_HIGH_TEXT;
  } else if (effective > 0) {
    slot(market, "panic_level") = "mid";
    slot(market, "panic") = PANIC_MID_TEXT;
  } else {
    slot(market, "panic_level") = "low";
    slot(market, "panic") = PANIC_LOW_TEXT;
  }

  // 5: contracts age and are rated at prices read from the stored section.
  const int64_t step = as_int(_balance_value("daily_contract_risk_step", balance), 1);
  const int64_t call_loss = as_int(_balance_value("margin_call_loss", balance), 180);
  const double warning_ratio = std::clamp(get_float(_balance, "short_margin_warning_ratio", 0.7), 0.1, 1.0);
  // Sent back only when there are any (or the record held none as a list).
  Value* own_contracts = find(market, "contracts");
  const Value& kept_contracts = value_ref(stored, "contracts");
  const bool send_contracts =
      own_contracts != nullptr || !kept_contracts.is_array() || !kept_contracts.empty();
  // Taken from `market` where it holds a list of its own, otherwise copied, since the contracts
  // are changed in the loop and `stored` must keep its old ones.
  Value contracts = own_contracts != nullptr    ? take_array(market, "contracts")
                    : kept_contracts.is_array() ? kept_contracts
                                                : Value::array();
  for (Value& contract : contracts) {
    if (!contract.is_object()) continue;
    const int64_t held = get_int(contract, "days_held", 0) + step;
    contract["days_held"] = held;
    // Priced from `stored` with today's day and weather, so the panic and the chain stage are
    // those from before this move. Reading `market` here would rate the contracts at different
    // prices.
    const int64_t price = _contract_price(
        state, stored, _normalize_contract_commodity(get_value(contract, "commodity", "millet")));
    const int64_t swing = std::llabs(price - get_int(contract, "entry_price", price));
    const int64_t loss = std::max<int64_t>(0, -contract_profit(contract, price));
    int64_t threshold = call_loss;
    // A short position is in danger at the smaller of the general loss bound and a share of its
    // own stake: 100 staked at the default 0.7 gives 70 instead of 180. Buyers, and shorts without
    // a stored stake, keep the general bound.
    if (get_string(contract, "type") != "buy" && has(contract, "collateral_wen")) {
      const int64_t principal = get_int(contract, "collateral_wen", 0);
      threshold = std::min(threshold,
                           std::max<int64_t>(1, ceil_whole(static_cast<double>(principal) * warning_ratio)));
    }
    // The worst state is tested first. The swing counts in both directions, so a contract in
    // profit also turns to danger once the price has moved by 60. With a step of 1 a contract
    // warns on its second night and is in danger from the third.
    if (loss >= threshold || held >= 3 || swing >= 60) {
      contract["risk_state"] = "danger";
      contract["risk_text"] = RISK_DANGER;
    } else if (held >= 2 || swing >= 25) {
      contract["risk_state"] = "warning";
      contract["risk_text"] = RISK_WARNING;
    } else {
      contract["risk_state"] = "stable";
      contract["risk_text"] = RISK_STABLE;
    }
  }
  // Asked before the list is moved away in the next line; afterwards it would no longer tell
  // whether there were contracts.
  const bool any_contract = !contracts.empty();
  if (send_contracts) slot(market, "contracts") = std::move(contracts);

  // 6: the day's other effects.
  Value effects = Value::object();
  reserve_members(effects, 2);
  if (const Value* npc = find(chain_out, "npc_change"); npc != nullptr && npc->is_object() && !npc->empty()) {
    effects["npc_change"] = *npc;
  }
  // A day has one narration. The chain's outcome takes the place, and the general overnight text
  // appears only when the chain is silent and contracts are held.
  if (const Value* narration = find(chain_out, "narration")) {
    effects["narration"] = *narration;
  } else if (any_contract) {
    effects["narration"] = Value{
        {"title", OVERNIGHT_TITLE}, {"body", OVERNIGHT_BODY}, {"emphasis", words({"米铺牌价", "契卷风险"})}};
  }
  return effects;
}

// ============================================================================
// Read model
// ============================================================================

Value MarketSystem::_contracts_with_profit(const Value& state, const Value& market) const {
  const bool reading = _has_risk_reading(state, market);
  Value rows = Value::array();
  for (const Value& record : array_ref(market, "contracts")) {
    if (!record.is_object()) continue;
    // The row starts as a copy, so stored fields such as the id and the risk state go along with
    // the worked-out ones and the section itself is not changed.
    Value row = record;
    const std::string commodity = _normalize_contract_commodity(get_value(record, "commodity", "millet"));
    const std::string name = _contract_commodity_name(commodity);
    const int64_t price = _contract_price(state, market, commodity);
    const int64_t profit = contract_profit(record, price);
    row["commodity"] = commodity;
    row["commodity_name"] = name;
    row["current_price"] = price;
    row["profit"] = profit;
    // The figures are the same for every player. Being able to read contract risk changes only the
    // two texts, after which the row is finished.
    if (reading) {
      row["desc_text"] = "复式账页已摊开，暗亏暗赚藏不住了";
      row["profit_text"] = profit >= 0 ? "账本看懂了这笔救命钱" : "账本提前照出这道亏口";
      rows.push_back(std::move(row));
      continue;
    }
    if (get_string(record, "type") == "buy") {
      row["desc_text"] = fmt("契额：一张%s底单 | 开仓价压在旧账里", name);
    } else {
      const int64_t amount = get_int(record, "amount", 10);
      const int64_t entry = get_int(record, "entry_price", price);
      const double ratio = get_float(record, "margin_ratio", _short_margin_ratio());
      // A contract without a stored stake shows the one worked out by the opening rule, the same
      // fallback `build_close_ticket` uses, so the figure shown agrees with the stake returned.
      const int64_t principal =
          has(record, "collateral_wen")
              ? get_int(record, "collateral_wen", 0)
              : std::max<int64_t>(1, ceil_whole(static_cast<double>(entry * amount) * _short_margin_ratio()));
      row["desc_text"] =
          fmt("契额：借%d石%s | 保证金%d%%约%s", amount, name, round_to_int(ratio * 100.0), money(principal));
    }
    row["profit_text"] = profit >= 0 ? "账面添了救命钱" : "账面像被刀割了一道";
    rows.push_back(std::move(row));
  }
  return rows;
}

Value MarketSystem::_price_points(const Value& state, const Value& market) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  const std::string weather = weather_of(state);
  const int64_t current = _wheat_price_for(day, weather, market);
  // The window covers up to five days ending today. Day 10 gives days 6 to 10; day 3 gives days 1
  // to 3, and the padding below fills the two missing points.
  const int64_t first_day = std::clamp<int64_t>(day - 4, 1, 999);
  // Five points at most: a save with an absurd day must not draw millions.
  const int64_t last_day = std::min(day, first_day + 4);
  Value wheat = Value::array();
  const Value& history = array_ref(market, "price_history");
  // The kept history is used whenever there is any, and its length may differ from five. Without
  // it the base prices stand in, with neither weather nor panic in them.
  if (!history.empty()) {
    for (const Value& entry : history) wheat.push_back(get_int(entry, "wheat_price", 35));
  } else {
    for (int64_t d = first_day; d <= last_day; ++d)
      wheat.push_back(std::clamp<int64_t>(base_wheat_price(d), 10, 500));
  }
  // The last point is replaced by the price of this moment, since a rumour or a stabilising during
  // the day may have moved it after the day's entry was written.
  if (!wheat.empty()) wheat.back() = current;
  Value potato = Value::array();
  for (int64_t d = first_day; d <= last_day; ++d) potato.push_back(potato_price_for_day(d));
  auto pad = [](Value& points) {
    // The first point is copied because the insertions move the array's contents, which would
    // leave a reference to it stale. A list without points is filled with 35.
    const Value first = points.empty() ? Value(35) : points.front();
    while (points.size() < 5) points.insert(points.begin(), first);
  };
  pad(wheat);
  pad(potato);

  const int64_t modifier = WeatherSystem::price_modifier_for_weather(weather);
  const int64_t offsets =
      get_int(market, "panic_offset", 0) + get_int(dict_ref(market, "event_chain"), "price_offset", 0);
  Value wheat_forecast = Value::array();
  Value potato_forecast = Value::array();
  for (int64_t i = 1; i <= 3; ++i) {
    // Carries today's weather, panic and chain push forward unchanged and moves only the base
    // price on. The forecast therefore does not foresee a change of weather or of stage.
    wheat_forecast.push_back(std::clamp<int64_t>(base_wheat_price(day + i) + modifier + offsets, 10, 500));
    potato_forecast.push_back(potato_price_for_day(day + i));
  }
  // The comparison is with yesterday's base under today's weather, without panic or chain, so
  // those two show up as movement: 115 now against 100 gives 15 percent. On day 1 the base is
  // compared with its own day.
  const int64_t prev = base_wheat_price(std::max<int64_t>(1, day - 1)) + modifier;
  const double change =
      prev > 0 ? static_cast<double>(current - prev) / static_cast<double>(prev) * 100.0 : 0.0;
  return Value{{"wheat_points", std::move(wheat)},
               {"potato_points", std::move(potato)},
               {"wheat_forecast", std::move(wheat_forecast)},
               {"potato_forecast", std::move(potato_forecast)},
               {"current_wheat", current},
               {"change_percent", change}};
}

Value MarketSystem::_spot_grain_rows(const Value& state, const Value& market) const {
  Value rows = Value::array();
  const Value& listed = dict_ref(dict_ref(_balance, "spot_market"), "items");
  const int64_t silver = get_int(market, "silver_wen", 0);
  const std::vector<std::pair<std::string, std::string>> grains = {
      {"millet_grain", "粟米"}, {"military_ration", "军粮"}, {"sweet_potato", "红薯"}};
  // The stored section and the day's wheat price are the same for every row: read once, in place.
  Value stored_scratch;
  const Value& stored = _market_state_ref(state, stored_scratch);
  std::optional<int64_t> wheat;
  for (const auto& [id, name] : grains) {
    // A grain missing from the balance's spot items gets no row, just as the purchase check
    // refuses it.
    if (!has(listed, id)) continue;
    if (!wheat)
      wheat =
          _wheat_price_for(TimeProgressionSystem::absolute_day_from_state(state), weather_of(state), stored);
    const SpotPrice price = _spot_price_in(state, stored, id, wheat);
    const int64_t limit = _spot_seller_limit_at(price, id);
    const int64_t remaining = _spot_remaining_at(price, market, id);
    // The purse's fields are filled in by _spot_row_purse.
    auto command = [&id = id](int64_t amount) {
      Value c = Value::object();
      reserve_members(c, 5);
      c["type"] = "market.buy_spot_grain";
      c["item_id"] = id;
      c["amount"] = amount;
      c["max_amount"] = 0;
      c["unit_name"] = "斤";
      return c;
    };
    Value options = Value::array();
    std::vector<int64_t> amounts;
    // Offers one unit, up to five, and all that is left. With 3 left the repeated 3 is dropped,
    // giving 1 and 3; with 0 left a single option of 1 remains, which the purse step then locks.
    for (int64_t a : {int64_t{1}, std::min<int64_t>(5, remaining), remaining}) {
      const int64_t amount = std::max<int64_t>(1, a);
      if (std::find(amounts.begin(), amounts.end(), amount) != amounts.end()) continue;
      amounts.push_back(amount);
      Value option = Value::object();
      reserve_members(option, 5);
      option["amount"] = amount;
      option["cost"] = _spot_cost_at(price, amount);
      option["available"] = false;
      option["disabled_reason"] = "";
      option["command"] = command(amount);
      options.push_back(std::move(option));
    }
    Value row = Value::object();
    reserve_members(row, 11);
    row["id"] = id;
    row["name"] = name;
    row["icon"] = get_string(FoodEconomyResolver::item_record(_items, id), "icon");
    row["unit_price"] = _spot_cost_at(price, 1);
    row["stock"] = std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), id, 0));
    row["seller_limit"] = limit;
    row["seller_remaining"] = remaining;
    row["purchase_max"] = 0;
    row["available"] = false;
    row["command"] = command(1);
    row["purchase_options"] = std::move(options);
    _spot_row_purse(row, price, silver);
    rows.push_back(std::move(row));
  }
  return rows;
}

// What a spot row reads of the purse: how much it buys, and each option's gate.
void MarketSystem::_spot_row_purse(Value& row, const SpotPrice& price, int64_t silver) {
  // What is left and each option's cost are read from the row, so a kept row can be worked through
  // again with another purse. They must already be in place when this is called.
  const int64_t remaining = get_int(row, "seller_remaining");
  const int64_t purchase_max = _max_affordable_for(price, remaining, silver);
  row["purchase_max"] = purchase_max;
  row["available"] = purchase_max > 0;
  row["command"]["max_amount"] = purchase_max;
  for (Value& option : row["purchase_options"]) {
    const int64_t amount = get_int(option, "amount");
    const bool enough_left = remaining >= amount;
    const bool enough_silver = silver >= get_int(option, "cost");
    option["available"] = enough_left && enough_silver;
    // Lack of stock is named before lack of silver, the same order in which `check_buy_spot_grain`
    // refuses.
    option["disabled_reason"] = !enough_left ? "今日余粮不足" : !enough_silver ? "银钱不足" : "";
    option["command"]["max_amount"] = purchase_max;
  }
}

Value MarketSystem::_stall_rows(const Value& state, const Value& market) const {
  const int64_t silver = get_int(market, "silver_wen", 0);
  const Value& stock = dict_ref(market, "material_stock");
  std::vector<std::pair<std::string, const Value*>> listed;
  for (const auto& [id, row] : stock.items()) {
    if (row.is_object()) listed.emplace_back(id, &row);
  }
  // Sorted by item id, so the rows keep their places on the page whatever order the stock was
  // filled in. The pointers refer to the section's rows, which are not changed here.
  std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Whether a peddler walks with the squad is the same for every row: asked once.
  bool peddler = false;
  for (const Value& id : array_ref(dict_ref(state, "squad"), "active_member_ids")) {
    if (id.is_string() && get_string(_squad_professions, id.get<std::string>()) == PEDDLER) {
      peddler = true;
      break;
    }
  }
  Value rows = Value::array();
  for (const auto& [id, row_ptr] : listed) {
    const Value& row = *row_ptr;
    const int64_t quantity = get_int(row, "quantity", 0);
    const int64_t price = get_int(row, "unit_price", 1);
    // The same rule as `_material_price_for`, a tenth off rounded up for a peddler, so the row
    // agrees with what the purchase charges.
    const int64_t unit_price =
        std::max<int64_t>(1, peddler ? std::max<int64_t>(1, (price * 9 + 9) / 10) : price);
    const bool sold_out = quantity <= 0;
    const std::string unit = get_string(row, "unit_name", "份");
    // The purse's fields are filled in by _stall_row_purse.
    Value command = Value::object();
    reserve_members(command, 5);
    command["type"] = "market.buy_material";
    command["item_id"] = id;
    command["amount"] = 0;
    command["max_amount"] = 0;
    command["unit_name"] = unit;
    Value r = Value::object();
    reserve_members(r, 14);
    r["item_id"] = id;
    r["name"] = PlayerFacingNames::display_name(id, get_string(row, "name"));
    r["icon"] = get_string(row, "icon");
    r["quantity"] = quantity;
    r["unit_name"] = unit;
    r["unit_price"] = unit_price;
    // Purchases lower the stall's own quantity, so what is left is also the limit. Spot grain
    // differs: its limit stays and the purchases are counted apart.
    r["seller_limit"] = quantity;
    r["purchase_max"] = 0;
    r["category"] = get_string(row, "category", "material");
    r["market_tier"] = get_string(row, "market_tier", "basic");
    r["available"] = false;
    r["sold_out"] = sold_out;
    r["disabled_reason"] = "";
    r["command"] = std::move(command);
    // `purchase_amount` comes from the stock's row and is not part of the row shown. That is why
    // `refresh_overview` has to find the stock's row again before it can call this.
    _stall_row_purse(r, get_int(row, "purchase_amount", 1), silver);
    rows.push_back(std::move(r));
  }
  return rows;
}

// What a stall row reads of the purse: how much it buys and its gate.
void MarketSystem::_stall_row_purse(Value& r, int64_t purchase_amount, int64_t silver) {
  const int64_t quantity = get_int(r, "quantity");
  const int64_t unit_price = std::max<int64_t>(1, get_int(r, "unit_price", 1));
  // Whole units only: 50 silver at 15 each with 8 left gives 3. The price was raised to at least 1
  // above, so the division is always defined.
  const int64_t purchase_max = std::max<int64_t>(0, std::min(quantity, silver / unit_price));
  r["purchase_max"] = purchase_max;
  r["available"] = purchase_max > 0;
  r["disabled_reason"] = purchase_max > 0 ? "" : quantity <= 0 ? "今日余货不足" : "银钱不足";
  Value& command = r["command"];
  // Starts from the source's usual amount, cut to what can be bought: 5 with a maximum of 3 gives
  // 3. When nothing can be bought it is still 1, so the locked row carries a whole amount.
  command["amount"] = std::min(purchase_amount, std::max<int64_t>(1, purchase_max));
  command["max_amount"] = purchase_max;
}

namespace {
// One card of the contract desk. The id ties a finished card back to its direction and grain in
// `_action_cards_purse`, so each entry needs an id of its own.
struct Ticket {
  const char* id;
  const char* direction;
  const char* commodity;
};
constexpr Ticket TICKETS[] = {{"trade_buy", "buy", "millet"},
                              {"trade_buy_military", "buy", "military_ration"},
                              {"trade_buy_sweet_potato", "buy", "sweet_potato"},
                              {"trade_short", "short", "millet"},
                              {"trade_short_sweet_potato", "short", "sweet_potato"}};
}  // namespace

Value MarketSystem::_action_cards(const Value& state, const Value& market, int64_t wheat) const {
  const int64_t silver = get_int(market, "silver_wen", 0);
  Value cards = Value::array();
  // Records with room for their keys (a braced list grows member by member);
  // the purse's fields are filled in by _action_cards_purse.
  auto card = [](const char* id, Value command, std::string title, std::string description, std::string cost,
                 const char* icon_text, const char* art_file, bool enabled, std::string reason) {
    Value c = Value::object();
    reserve_members(c, 11);
    c["id"] = id;
    c["command"] = std::move(command);
    c["icon_text"] = icon_text;
    c["title"] = std::move(title);
    c["description"] = std::move(description);
    c["cost"] = std::move(cost);
    c["type"] = "secondary";
    c["state"] = enabled ? "available" : "locked";
    c["enabled"] = enabled;
    c["disabled_reason"] = std::move(reason);
    c["bg_texture"] = art(art_file);
    return c;
  };
  for (const Ticket& t : TICKETS) {
    // Compared through a `string_view`, because `==` on two character pointers would compare
    // addresses and not the text.
    const bool is_short = std::string_view(t.direction) == "short";
    const std::string name = _contract_commodity_name(t.commodity);
    Value command = Value::object();
    reserve_members(command, 5);
    command["type"] = "market.open_ticket";
    command["direction"] = t.direction;
    command["commodity"] = t.commodity;
    command["amount"] = 0;
    command["max_amount"] = 0;
    cards.push_back(
        card(t.id, std::move(command), fmt(is_short ? OPEN_SHORT_TITLE : OPEN_BUY_TITLE, name),
             fmt("%s指数价%s，滑条调整契额", name, is_short ? "跌则赚、涨则亏" : "涨则赚、跌则亏"), "", "言",
             is_short ? "014_action_short.png" : "013_action_buy.png", false, ""));
  }
  const int64_t rumor_cost = get_int(_balance, "rumor_energy_cost", 12);
  const int64_t energy = get_int(state, "energy", DEFAULT_ENERGY);
  // This card depends on energy and not on the purse, so its gate is settled here for good and the
  // purse step passes it by.
  cards.push_back(card("trade_rumor", Value{{"type", "market.spread_rumor"}}, "市井谣传多方",
                       "散布风暴灾讯 溢变粮价", fmt("体力%d｜跑遍米铺", rumor_cost), "情",
                       "015_action_rumor.png", energy >= rumor_cost, energy_gap_text(energy, rumor_cost)));
  const int64_t stabilize_cost = get_int(_balance, "stabilize_silver_cost", 600);
  cards.push_back(card("trade_stabilize", Value{{"type", "market.stabilize"}}, "平准契开平市",
                       "解散情绪 迫价格归原", fmt("%s｜打点官仓", money(stabilize_cost)), "屋",
                       "016_action_stabilize.png", false, ""));
  _action_cards_purse(cards, TimeProgressionSystem::absolute_day_from_state(state), wheat, silver);
  return cards;
}

// What the action cards read of the purse: each ticket's limit, its cost line
// and gate, and the stabilising's gate.
void MarketSystem::_action_cards_purse(Value& cards, int64_t day, int64_t wheat, int64_t silver) const {
  const int64_t default_amount = get_int(_balance, "default_ticket_amount", 10);
  const int64_t ratio_percent = round_to_int(_short_margin_ratio() * 100.0);
  // The day, the weather and so the index prices are the same for every ticket: read once.
  const int64_t potato = potato_price_for_day(day);
  const int64_t military = _military_price_for(wheat);
  const int64_t amount_limit = _amount_limit();
  const int64_t stabilize_cost = get_int(_balance, "stabilize_silver_cost", 600);
  // Sets state, flag and reason together. The reason is empty when the silver reaches `required`,
  // which for a ticket is the price of opening a single stone.
  auto gate = [silver](Value& card, bool enabled, int64_t required) {
    card["state"] = enabled ? "available" : "locked";
    card["enabled"] = enabled;
    card["disabled_reason"] = silver_gap_text(silver, required);
  };
  for (Value& card : cards) {
    const std::string_view id = text_ref(card, "id");
    if (id == "trade_stabilize") {
      gate(card, silver >= stabilize_cost, stabilize_cost);
      continue;
    }
    const Ticket* t = nullptr;
    for (const Ticket& each : TICKETS)
      if (id == each.id) t = &each;
    // Cards that belong to no ticket, the rumour among them, keep the state they were given.
    if (t == nullptr) continue;
    const std::string direction = t->direction;
    const bool is_short = direction == "short";
    // As _contract_price: potatoes by the day, military rations from the wheat price.
    const std::string_view commodity = t->commodity;
    const int64_t price = commodity == "sweet_potato"      ? potato
                          : commodity == "military_ration" ? military
                                                           : wheat;
    const int64_t one = ticket_open_cost(direction, price, 1);
    const int64_t n = max_ticket_amount_for_silver(direction, price, silver, amount_limit);
    Value& command = card["command"];
    // Starts at the balance's default amount, cut to what the purse can open: 10 with a limit of 4
    // gives 4. With a limit of 0 it stays at 1 while the card is locked.
    command["amount"] = std::clamp<int64_t>(default_amount, 1, std::max<int64_t>(1, n));
    command["max_amount"] = n;
    card["cost"] =
        is_short ? fmt("保证金%d%%｜最高%d石", ratio_percent, n) : fmt("起%s/石｜最高%d石", money(one), n);
    gate(card, n > 0, one);
  }
}

Value MarketSystem::_market_news(int64_t day, const std::string& weather, bool risk_reading,
                                 const Value& chain_view) const {
  auto item = [](const std::string& speaker, const std::string& content, const std::string& time) {
    return Value{{"speaker", speaker}, {"content", content}, {"time", time}};
  };
  Value news = Value::array();
  const std::string stage = get_string(chain_view, "stage_text");
  const std::string stance = get_string(chain_view, "stance_text");
  // The chain's line comes first, and is left out when it has neither a stage text nor a stance
  // text.
  if (!trim(stage + stance).empty()) {
    news.push_back(item(get_string(chain_view, "title", "粮市风声"), stage + "。" + stance, "市口"));
  }
  // Exactly one pair of lines is added, and the order of the tests decides which. Someone who can
  // read contract risk gets the ledger's lines even on the first day or in the rain.
  if (risk_reading) {
    const Value& cfg = dict_ref(_tech_effect_configs, "contract_risk_reading");
    news.push_back(item("沈家账页", get_string(cfg, "news", "复式账本让粮契风险露出眉目。"), "晨时"));
    news.push_back(item("老米商", "这人看账不看热闹，虚抬价怕是瞒不过他。", "午后"));
  } else if (day <= 1) {
    news.push_back(item("探马密报", "两浙路节度使密令收缴江南陈粮，主城豪强正暗中抬高挂牌价。", "晨时"));
    news.push_back(item("地主爪牙", "今年赤地千里，有粮在手，心神不慌，高价概不赊账！", "午前"));
  } else if (weather == "relief_rain" || weather == "clear_after_rain") {
    news.push_back(item("市署急令", "平准粮即日入市，几家米铺的高价牌子已经悄悄撤下。", "晨时"));
    news.push_back(item("老米商", "雨一落，囤粮的心就散了，空方今日有戏。", "午后"));
  } else {
    news.push_back(item("茶客窃议", "官仓虫蛀的消息越传越真，米铺掌柜都开始截留存米。", "巳时"));
    news.push_back(item("临安米商", "这天色不对，今日小麦挂牌还得往上抬。", "午后"));
  }
  return news;
}

Value MarketSystem::_silver_chip(int64_t silver) const {
  const int64_t initial_silver = get_int(_balance, "initial_silver_wen", DEFAULT_INITIAL_SILVER_WEN);
  const int64_t stabilize_cost = get_int(_balance, "stabilize_silver_cost", 600);
  // The bands are tested from the richest down and the first that fits wins. Both upper bounds
  // come from the balance, the starting purse and the cost of stabilising; the chip's status has a
  // fixed bound of 2000 and does not follow the bands.
  const int band = silver >= initial_silver ? 0 : silver >= stabilize_cost ? 1 : silver > 0 ? 2 : 3;
  const char* silver_values[] = {"钱袋尚厚", "还能周转", "只剩碎钱", "钱袋空着"};
  const char* silver_subs[] = {"敢压一两张底单", "开仓前要算清退路", "再押就伤筋动骨", "连打点门路都难"};
  Value chip = Value::object();
  reserve_members(chip, 7);
  chip["icon_text"] = "银";
  chip["icon_path"] = PlayerFacingNames::currency_icon_for_wen(silver);
  chip["title"] = "手头现银";
  chip["value"] = silver_values[band];
  chip["sub"] = silver_subs[band];
  chip["status"] = silver > 2000 ? "positive" : "warning";
  chip["bg_texture"] = "";
  return chip;
}

const SectionReads& MarketSystem::overview_watched() const {
  static const SectionReads watched = {"market"};
  return watched;
}

// A change of the purse alone does not break this watch. Any part of the snapshot that depends on
// silver must therefore be redone in `refresh_overview`, or it would keep showing the old purse.
Value MarketSystem::overview_watch(const Value& state) const {
  return kit::section_but(state, "market", "silver_wen");
}
bool MarketSystem::overview_watch_holds(const Value& seen, const Value& state) const {
  return kit::section_but_holds(seen, state, "market", "silver_wen");
}

// The pieces that read the purse: the silver chip, the spot grains, the
// stalls and the action cards (their limits and gates), built again over the
// kept chart's wheat price.
void MarketSystem::refresh_overview(Value& overview, const Value& state) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  Value scratch;
  const Value& stored = _market_state_ref(state, scratch);
  // A section that lacks its purse reads the initial one, as the defaults pass would give it, so
  // the refreshed overview agrees with one built from the start.
  const Value* held = find(stored, "silver_wen");
  const int64_t silver = get_int(held != nullptr ? stored : _initial, "silver_wen", 0);
  if (Value* top = find(overview, "top_status")) {
    // The silver chip is found by its place: `build_snapshot` puts it first, and another chip
    // moved ahead of it would be overwritten here.
    if (Value* chips = find(*top, "chips"); chips != nullptr && chips->is_array() && !chips->empty())
      (*chips)[0] = _silver_chip(silver);
  }
  if (Value* rows = find(overview, "spot_grains"); rows != nullptr && rows->is_array()) {
    std::optional<int64_t> wheat;
    for (Value& row : *rows) {
      if (!wheat) wheat = _wheat_price_for(day, weather_of(state), stored);
      // The unit price is worked out again only to find how much the purse can buy. The costs
      // already in the row still hold, as nothing but the purse has changed.
      _spot_row_purse(row, _spot_price_in(state, stored, get_string(row, "id"), wheat), silver);
    }
  }
  if (Value* rows = find(overview, "material_stock"); rows != nullptr && rows->is_array()) {
    // The stall's stock as the overview read it: the stored one while it is
    // the day's and holds the row (a story's row is added to a copy).
    Value defaulted;
    const Value* stock = &dict_ref(stored, "material_stock");
    // A stored stock of another day or revision is not the one the overview was built from, so it
    // is set aside and the defaulted copy is read instead.
    if (!stock->is_object() || get_int(stored, "material_stock_day", 0) != day ||
        get_int(stored, "material_stock_revision", 0) != MATERIAL_STOCK_POLICY_REVISION)
      stock = nullptr;
    for (Value& row : *rows) {
      const std::string id = get_string(row, "item_id");
      const Value* stall = stock != nullptr ? find(*stock, id) : nullptr;
      if (stall == nullptr) {
        if (defaulted.is_null()) defaulted = ensure_market_defaults(_market_state(state), day, state);
        stall = &dict_ref(dict_ref(defaulted, "material_stock"), id);
      }
      _stall_row_purse(row, get_int(*stall, "purchase_amount", 1), silver);
    }
  }
  if (Value* cards = find(overview, "actions"); cards != nullptr && cards->is_array())
    _action_cards_purse(*cards, day, get_int(dict_ref(overview, "chart"), "current_wheat"), silver);
}

// A section the snapshot begins to read belongs in this list, or a change in it would go unnoticed
// by whoever relies on the list.
const SectionReads& MarketSystem::overview_reads() const {
  // The threat is read by a sale, not the overview.
  static const SectionReads reads =
      section_reads({"market", "energy", "farm", "grain_sheng", "inventory", "labor", "mainline_flow",
                     "quest_state", "squad", "tech_tree", "weather", "story_flags", "unlocks"},
                    {&clock_reads()});
  return reads;
}

Value MarketSystem::build_snapshot(const Value& state) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  const std::string weather = weather_of(state);
  // A full copy with the defaults and the story rows in place, owned by this call. Parts of it are
  // moved into the result further down, so nothing may read them after that.
  Value market = ensure_market_defaults(_market_state(state), day, state);
  const bool reading = _has_risk_reading(state, market);
  const int64_t silver = get_int(market, "silver_wen", 0);
  Value points = _price_points(state, market);  // its point lists are moved into the chart
  const int64_t wheat = get_int(points, "current_wheat");

  // The chain view, with defaults only where the stored chain lacks a key.
  const Value& chain = dict_ref(market, "event_chain");
  const std::string stance = get_string(chain, "stance", "uncommitted");
  const int64_t chain_index = get_int(chain, "chain_index", 0);
  // Room for its keys up front (a braced list grows member by member, copying them).
  Value chain_view = Value::object();
  reserve_members(chain_view, 12);
  chain_view["id"] = get_string(chain, "id", DEFAULT_CHAIN_ID);
  chain_view["title"] = get_string(chain, "title", DEFAULT_CHAIN_TITLE);
  chain_view["chain_index"] = chain_index;
  chain_view["next_chain_index"] = get_int(chain, "next_chain_index", chain_index);
  chain_view["stage_key"] = get_string(chain, "stage_key", "dormant");
  chain_view["stage_text"] = get_string(chain, "stage_text", DORMANT_TEXT);
  chain_view["hint"] = get_string(chain, "hint", VIEW_DORMANT_HINT);
  chain_view["stance"] = stance;
  chain_view["stance_text"] = get_string(chain, "stance_text", stance_text(stance));
  chain_view["outcome_text"] = get_string(chain, "outcome_text");
  chain_view["resolved"] = get_bool(chain, "resolved");
  chain_view["next_start_day"] = get_int(chain, "next_start_day", 3);

  // Chips.
  const size_t held = array_ref(market, "contracts").size();
  Value chips = Value::array();
  chips.push_back(_silver_chip(silver));
  chips.push_back(Value{{"icon_text", "仓"},
                        {"title", "契卷契值"},
                        {"value", held == 0   ? "暂无契卷"
                                  : held == 1 ? "一张底单未平"
                                              : "几张底单压案"},
                        {"sub", "底单仍压在案上"},
                        {"status", "normal"},
                        {"bg_texture", ""}});
  chips.push_back(Value{{"icon_text", "市"},
                        {"title", "米市行情"},
                        {"value", price_mood_text(wheat)},
                        {"sub", price_sub_text(wheat)},
                        {"status", wheat >= 80 ? "warning" : "normal"},
                        {"bg_texture", ""}});

  // Room for every key up front: a growing record copies the members it holds.
  Value chart = Value::object();
  reserve_members(chart, 10);
  chart["title"] = "临安官渡粮市实盘行情";
  chart["forecast_text"] = "天象推演：" + WeatherSystem::weather_text_for_weather(weather) + " · " +
                           get_string(chain_view, "hint");
  chart["summary"] = "【市场评叙】" + trend_text(get_float(points, "change_percent")) + " · " +
                     get_string(chain_view, "stage_text");
  chart["wheat_points"] = std::move(points["wheat_points"]);
  chart["potato_points"] = std::move(points["potato_points"]);
  chart["wheat_forecast"] = std::move(points["wheat_forecast"]);
  chart["potato_forecast"] = std::move(points["potato_forecast"]);
  chart["current_wheat"] = wheat;
  chart["current_potato"] = potato_price_for_day(day);
  chart["current_military"] = _military_price_for(wheat);

  const std::string level = get_string(market, "panic_level", "low");
  Value badge;
  // Any level but high and mid, an unknown text included, ends in the calm badge.
  if (level == "high") {
    badge = Value{{"desc", "米极惊恐 · 豪强抢囤"},
                  {"image_path", art("010_panic_high.png")},
                  {"status", "danger"},
                  {"hint", "市场惶惶不安。灾民抢购，地主开称高捂，差一星火种便引发狂澜。"}};
  } else if (level == "mid") {
    badge = Value{{"desc", "暗流躁动 · 人心惶惶"},
                  {"image_path", art("009_panic_mid.png")},
                  {"status", "warning"},
                  {"hint", "粮行里有了压低嗓子的议价声，多空都在等下一阵风。"}};
  } else {
    badge = Value{{"desc", "市面平稳 · 散户观望"},
                  {"image_path", art("008_panic_low.png")},
                  {"status", "normal"},
                  {"hint", "米铺还肯开门，但掌柜的手已经按在账本上。"}};
  }
  // Being able to read contract risk changes the hint alone; picture and status stay with the
  // level. Without a configured hint the level's own text is kept.
  if (reading) {
    badge["hint"] = get_string(dict_ref(_tech_effect_configs, "contract_risk_reading"), "market_hint",
                               get_string(badge, "hint"));
  }

  Value out = Value::object();
  reserve_members(out, 12);
  out["top_status"] = Value{{"chips", std::move(chips)}};
  out["chart"] = std::move(chart);
  out["panic_badge"] = std::move(badge);
  out["event_chain"] = Value();  // its place; the view is moved in once the news has read it
  out["contracts"] = _contracts_with_profit(state, market);
  // This call's own defaulted copy, and no row below reads the closed history: moved.
  Value* closed = find(market, "closed_ticket_history");
  out["closed_ticket_history"] =
      closed != nullptr && closed->is_array() ? std::move(*closed) : Value::array();
  out["closed_ticket_total"] = get_int(market, "closed_ticket_total", 0);
  out["history_seen_total"] = get_int(market, "history_seen_total", 0);
  // Given the defaulted section, so that purchases made on an earlier day are not taken off what
  // the sellers still have today.
  out["spot_grains"] = _spot_grain_rows(state, market);
  out["material_stock"] = _stall_rows(state, market);
  out["actions"] = _action_cards(state, market, wheat);  // the chart's price: same day, weather and section
  out["news"] = _market_news(day, weather, reading, chain_view);
  out["event_chain"] = std::move(chain_view);
  return out;
}

}  // namespace tv

// TradeSystem. Sections: the command table; texts; constants; small helpers;
// construction; naming; requirements and the order board; spot quotes; the
// four commands (checks, previews, builds); the day step; the read model;
// applying the section and its defaults.

#include "ui/gameplay/trade/TradeSystem.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/trade/TradeInventoryAvailabilityResolver.h"

namespace tv {

using namespace kit;

// None takes a roll or costs time.
const CommandTable<TradeSystem>& TradeSystem::command_table() {
  // Each row is an id followed by check, build and preview, in that order. The table is built on
  // the first call and shared by every later one.
  static const CommandTable<TradeSystem> table{
      {"trade.sell_spot_goods", &TradeSystem::check_sale, &TradeSystem::build_sale,
       &TradeSystem::preview_sale},
      {"trade.accept_order", &TradeSystem::check_accept, &TradeSystem::build_accept,
       &TradeSystem::preview_accept},
      {"trade.fulfill_order", &TradeSystem::check_fulfill, &TradeSystem::build_fulfill,
       &TradeSystem::preview_fulfill},
      {"trade.abandon_order", &TradeSystem::check_abandon, &TradeSystem::build_abandon,
       &TradeSystem::preview_abandon},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* SALE_PREVIEW_TITLE = "现货出售";
constexpr const char* ACCEPT_PREVIEW_TITLE = "接下订单";
constexpr const char* ACCEPT_PREVIEW_BODY = "接下这一页求购物，限期前要交货。";
constexpr const char* FULFILL_PREVIEW_TITLE = "履行订单";
constexpr const char* FULFILL_PREVIEW_BODY = "把货点齐，换回银钱和风评。";
constexpr const char* ABANDON_PREVIEW_TITLE = "弃单";
constexpr const char* ABANDON_PREVIEW_BODY = "弃单会坏一点名声，也会让买主记住你。";

constexpr const char* SALE_BAD_AMOUNT_TITLE = "出售数量不对";
constexpr const char* SALE_BAD_AMOUNT_BODY = "卖货按整数来，数量必须是正整数。";
constexpr const char* SALE_SHORT_TITLE = "余货不足";
constexpr const char* SALE_SHORT_BODY = "仓里这件货不够数，不能在粮市凭空开价。";
constexpr const char* SALE_SHORT_EMPHASIS = "不够数";
constexpr const char* SALE_NO_BUYER_TITLE = "无人收这货";
constexpr const char* SALE_NO_BUYER_BODY = "临安粮市今日不收这种物资，先别把营建材料卖空。";
constexpr const char* SALE_NO_BUYER_EMPHASIS = "不收";
constexpr const char* SALE_TITLE = "现货卖出";
// Filled by build_sale with the item's name, amount, unit, net money and story, in that order; a
// translation or rewording has to keep the order and the types.
constexpr const char* SALE_BODY = "%s%d%s过了秤，扣去缴税后换回%s。%s";
// Starts with a space because it is appended to SALE_BODY. Its middle slot takes SALE_RELIEF_TEXT
// or an empty text.
constexpr const char* SALE_ATTITUDE_BODY = " 村望按%d斤成交量%s回升%d点。";
constexpr const char* SALE_RELIEF_TEXT = "与救急时机";
constexpr const char* SALE_HISTORY_TITLE = "现货出售 · ";
constexpr const char* EXPLICIT_STORY = "买主愿意收这批货。";
constexpr const char* DERIVED_STORY = "%s是仓中可流通的余货，百货铺按今日行情收购。";
// This reason and the two after it are tried in this order by sale_refusal_reason.
constexpr const char* REASON_STOCK_SHORT = "仓里数量不足";
constexpr const char* REASON_ORDER_LOCKED = "已被牙行订单优先锁定";
constexpr const char* REASON_HELD = "已被订单、队伍或装备实际占用";

constexpr const char* ACCEPT_MISSING_TITLE = "找不到订单";
constexpr const char* ACCEPT_MISSING_BODY = "市口这页求购物已经撤下，不能再接。";
constexpr const char* ACCEPT_MISSING_EMPHASIS = "已经撤下";
constexpr const char* ACCEPT_RESOLVED_TITLE = "订单已结";
constexpr const char* ACCEPT_RESOLVED_BODY = "这页求购物今日已经结清、作罢或误期，不能再翻出来重复接。";
constexpr const char* ACCEPT_RESOLVED_EMPHASIS = "已经结清";
constexpr const char* ACCEPT_TWICE_TITLE = "已经接过";
constexpr const char* ACCEPT_TWICE_BODY = "这页订单已经压在沈家账上，不能重复接。";
constexpr const char* ACCEPT_TWICE_EMPHASIS = "重复接";
constexpr const char* ACCEPT_FULL_TITLE = "账页压满";
constexpr const char* ACCEPT_FULL_BODY = "眼下只能同时盯住两份求购物，再多就会误期。";
constexpr const char* ACCEPT_FULL_EMPHASIS = "两份";
constexpr const char* ACCEPT_TITLE = "接下订单";
constexpr const char* ACCEPT_BODY = "%s的求购物被你按进账页，限第%d日前交齐。";
constexpr const char* ACCEPT_EMPHASIS = "交齐";

constexpr const char* FULFILL_NONE_TITLE = "没有这份订单";
constexpr const char* FULFILL_NONE_BODY = "沈家的账页里没有这份待交求购物。";
constexpr const char* ABANDON_NONE_BODY = "账页里没有这份可弃的订单。";
constexpr const char* NONE_EMPHASIS = "没有";
constexpr const char* FULFILL_LATE_TITLE = "订单误期";
constexpr const char* FULFILL_LATE_BODY = "这份求购物已经过了期限，再送去也换不回原价。";
constexpr const char* FULFILL_LATE_EMPHASIS = "误期";
constexpr const char* FULFILL_SHORT_TITLE = "货还不齐";
constexpr const char* FULFILL_TITLE = "订单交付";
constexpr const char* FULFILL_BODY = "%s点过货物，按约付了%s。%s";
constexpr const char* FULFILL_DEFAULT_RESULT = "这笔钱能继续养人修墙。";
constexpr const char* ABANDON_TITLE = "订单作罢";
constexpr const char* ABANDON_BODY = "你把%s这页求购物从账上划去，少赚一笔，也少压一块心石。";
constexpr const char* ABANDON_EMPHASIS = "作罢";
// Name, missing amount and unit of one item; missing_goods_text joins one such part per item that
// falls short.
constexpr const char* MISSING_PART = "%s缺%d%s";
constexpr const char* MISSING_LOCKED_PART = "（另有订单优先锁定%d%s）";

constexpr const char* EXPIRY_TITLE = "粮市订单误期";
constexpr const char* EXPIRY_BODY = "求购物过了期限，买主在市口压低嗓子说沈家不守账。";
constexpr const char* EXPIRY_EMPHASIS_1 = "过了期限";
constexpr const char* EXPIRY_EMPHASIS_2 = "不守账";

constexpr const char* DEFAULT_TITLE = "求购物";
constexpr const char* DEFAULT_BUYER = "买主";
constexpr const char* DEFAULT_REASON = "急需周转";
constexpr const char* DEADLINE_TEXT_PREFIX = "限第";
constexpr const char* DEADLINE_TEXT_SUFFIX = "日前";
constexpr const char* REWARD_TEXT_JOIN = "｜";
constexpr const char* OFFER_CARD_TITLE = "接下订单";
constexpr const char* OFFER_CARD_DESCRIPTION = "把这页求购物压进沈家账";
constexpr const char* OFFER_CARD_FULL = "进行中订单已达上限";
constexpr const char* FULFILL_CARD_TITLE = "交付订单";
constexpr const char* FULFILL_CARD_DESCRIPTION = "点齐货物换回银钱";
constexpr const char* ABANDON_CARD_TITLE = "弃单止损";
constexpr const char* ABANDON_CARD_DESCRIPTION = "坏一点名声，免得继续误事";
constexpr const char* ABANDON_CARD_COST = "名声受损";
constexpr const char* SALE_CARD_TITLE_PREFIX = "卖";
constexpr const char* SALE_CARD_DESCRIPTION = "扣缴税后换";
constexpr const char* SALE_CARD_COST_PREFIX = "缴税";
constexpr const char* SALE_CARD_COST_MIDDLE = "｜跌价";
constexpr const char* AMOUNT_TEXT_SUFFIX = "可售";  // after the amount and its unit
constexpr const char* SUMMARY_EMPTY_TITLE = "现货空着";
constexpr const char* SUMMARY_EMPTY_BODY = "仓里还没有能拿去换钱的余货，先种、先晒、先做。";
constexpr const char* SUMMARY_ORDERS_TITLE = "订单压账";
constexpr const char* SUMMARY_ORDERS_BODY = "已接%d份求购物，先看仓里货物能不能赶上期限。";
constexpr const char* SUMMARY_GOODS_TITLE = "有货可卖";
constexpr const char* SUMMARY_GOODS_BODY = "仓中余货终于能换成银钱，招人、发薪和修墙都有了来路。";

constexpr const char* UNIT_JIN = "斤";
constexpr const char* UNIT_DEFAULT = "份";

// --- Ids and defaults -------------------------------------------------------------
constexpr const char* SWEET_POTATO = "sweet_potato";
constexpr const char* TUTORIAL_DONE_KEY = "tutorial_first_order_completed";
constexpr const char* SIDE_PEPPER_QUEST = "side_pepper_sauce";
constexpr const char* SIDE_PEPPER_TEMPLATE = "inn_chili_sauce";
constexpr const char* CHILI_SAUCE = "chili_sauce";
// The amount has to be met within one fulfilled order: daily_list tests each history entry alone
// and does not add several up.
constexpr int64_t CHILI_SAUCE_DELIVERED = 4;
constexpr const char* DEFAULT_WEATHER = "drought_heat";
constexpr int64_t DEFAULT_DURATION_DAYS = 2;
// Attitude lost for an expired order whose record sets no penalty_attitude of its own. Giving an
// order up costs the fixed ABANDON_PENALTY, half of that.
constexpr int64_t DEFAULT_PENALTY = 2;
constexpr int64_t ABANDON_PENALTY = 1;
constexpr int64_t FIRST_SWEET_POTATO_BONUS = 5;
constexpr int64_t RELIEF_BONUS = 3;
constexpr int64_t RELIEF_UNREST = 50;
// Caps only the part of the attitude gain that comes from the amount sold; the first-sale and
// relief bonuses are added on top of it.
constexpr int64_t MAX_QUANTITY_GAIN = 10;
constexpr int64_t MAX_COUNTING_HOUSE = 3;
constexpr double DEMAND_MIN = 0.45;
constexpr double DEMAND_MAX = 1.85;
// The share of a sale lost to tax cannot fall below this, whatever the counting house and the
// roster take off.
constexpr double FRICTION_FLOOR = 0.12;
constexpr double BULK_FLOOR = 0.5;
// sale_quote divides by the net factor; the floor keeps that divisor away from zero.
constexpr double NET_FACTOR_FLOOR = 0.05;
constexpr double SELL_RATIO_MIN = 0.65;
constexpr double SELL_RATIO_MAX = 0.75;
// Products of decimal rates land a hair above whole numbers (0.22 x 50); a
// ceiling must not charge a wen for that.
constexpr double CEIL_TOLERANCE = 1e-9;

// Used by goods_rows when the config has no marketable_order list. It sets which goods are shown
// first, not which may be sold: other goods in stock follow behind these.
const std::vector<std::string>& default_marketable_order() {
  static const std::vector<std::string> ids = {"sweet_potato",       "millet_grain", "radish",
                                               "dried_sweet_potato", "herbal_pack",  "water_bag",
                                               "simple_spear"};
  return ids;
}

// --- Small helpers ----------------------------------------------------------------

int64_t ceil_whole(double x) { return static_cast<int64_t>(std::ceil(x - CEIL_TOLERANCE)); }

std::string id_of(const Value& record) { return member_text(record, "id"); }

bool holds_order_id(const Value& orders, const std::string& id) {
  for (const Value& o : orders) {
    if (o.is_object() && id_of(o) == id) return true;
  }
  return false;
}

bool holds_template(const Value& orders, const std::string& template_id) {
  for (const Value& o : orders) {
    if (o.is_object() && get_string(o, "template_id") == template_id) return true;
  }
  return false;
}

// Returns a new list without any record of that id. Entries that are not objects are dropped too,
// so the result holds order records only.
Value without_order(const Value& orders, const std::string& id) {
  Value out = Value::array();
  for (const Value& o : orders) {
    if (o.is_object() && id_of(o) != id) out.push_back(o);
  }
  return out;
}

// Adds an id at most once. The list must already be an array, which ensure_state_defaults sees to
// in the callers.
void add_resolved(Value& section, const std::string& id) {
  Value& resolved = section["resolved_order_ids"];
  if (!list_has_text(resolved, id)) resolved.push_back(id);
}

// The newest entry goes in front, and copying stops at HISTORY_LIMIT, so a full history loses its
// oldest entry at the back.
void push_history(Value& section, Value entry) {
  Value history = Value::array({std::move(entry)});
  for (const Value& e : section["order_history"]) {
    if (static_cast<int64_t>(history.size()) >= TradeSystem::HISTORY_LIMIT) break;
    history.push_back(e);
  }
  section["order_history"] = std::move(history);
}

// Cuts from the back, where the oldest entries are. Indexing creates a missing order_history key,
// so daily_effects calls this only when its change holds one.
void cut_history(Value& section) {
  Value& history = section["order_history"];
  while (static_cast<int64_t>(history.size()) > TradeSystem::HISTORY_LIMIT) history.erase(history.size() - 1);
}

// True when the section already holds every key of its kind, so reading it
// is reading what ensure_state_defaults would give.
bool in_form(const Value& section) {
  if (!section.is_object()) return false;
  for (const char* key : {"daily_orders", "accepted_orders", "order_history", "resolved_order_ids"}) {
    const Value* v = find(section, key);
    if (v == nullptr || !v->is_array()) return false;
  }
  // The two refresh fields need only exist; their type is not tested here, just as
  // ensure_state_defaults does not repair it.
  const Value* sold = find(section, "sold_today");
  return sold != nullptr && sold->is_object() && has(section, "last_refresh_day") &&
         has(section, "last_order_seed");
}

int64_t today_of(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

// Whether `fn` holds for each id a requirement names (a text, a number or a
// list of them; an empty one is passed over), read in place.
template <class Fn>
bool every_id(const Value& ids, Fn fn) {
  // A text is handed to `fn` as a view of the stored string, without a copy. Other values are
  // first turned into the local `id`, which lives until `fn` returns, so `fn` must not keep the
  // view.
  const auto one = [&fn](const Value& entry) {
    if (entry.is_string()) {
      const std::string& id = entry.get_ref<const std::string&>();
      return id.empty() || fn(std::string_view(id));
    }
    const std::string id = text_of(entry);
    return id.empty() || fn(std::string_view(id));
  };
  // A single value is treated like a list of one; an empty list names nothing and so holds.
  if (!ids.is_array()) return one(ids);
  for (const Value& entry : ids)
    if (!one(entry)) return false;
  return true;
}

// Turns stage names into numbers that can be compared. Any other text, "locked" included, ranks 0,
// below "clue".
int64_t stage_rank(const std::string& stage) {
  if (stage == "clue") return 1;
  if (stage == "research") return 2;
  if (stage == "prototype") return 3;
  if (stage == "proof") return 4;
  if (stage == "scale") return 5;
  return 0;
}

// A venture with no record reads as "locked", which gives it rank 0 in requirements_met.
std::string venture_stage(const Value& state, const std::string& venture_id) {
  const Value& venture = dict_ref(dict_ref(dict_ref(state, "ventures"), "ventures"), venture_id);
  return get_string(venture, "stage", "locked");
}

// Any one of three story flags, or the quest's place in the completed list, is enough.
// is_tutorial_order and tutorial_completed use the answer to decide whether a match by template
// counts.
bool first_order_quest_done(const Value& state) {
  const Value& flags = dict_ref(state, "story_flags");
  for (const char* flag :
       {"first_order_done", "quest_completed_complete_first_order", "quest_completed_first_order"}) {
    if (get_bool(flags, flag)) return true;
  }
  return list_has_text(array_ref(dict_ref(state, "quest_state"), "completed_ids"), "complete_first_order");
}

std::string money(int64_t wen) { return PlayerFacingNames::format_money_wen(wen); }

// `enabled` drives type, state and disabled_reason together, so a card cannot be open and carry a
// reason. enabled_type is the look of an open card only; a closed one is "disabled" whatever was
// passed.
Value action_card(const std::string& id, const std::string& title, const std::string& description,
                  const std::string& cost, bool enabled, const char* enabled_type, const std::string& reason,
                  Value command) {
  Value card = Value::object();
  // Nine is the number of keys set below; a new key should raise it.
  reserve_members(card, 9);
  card["id"] = id;
  card["title"] = title;
  card["description"] = description;
  card["cost"] = cost;
  card["type"] = enabled ? enabled_type : "disabled";
  card["state"] = enabled ? "available" : "locked";
  card["enabled"] = enabled;
  card["disabled_reason"] = enabled ? std::string() : reason;
  card["command"] = std::move(command);
  return card;
}

// A command record of a type and one id field, sized up front.
Value command_of(const char* type, const char* key, const std::string& id) {
  Value command = Value::object();
  reserve_members(command, 2);
  command["type"] = type;
  command[key] = id;
  return command;
}

}  // namespace

// ============================================================================
// Construction and naming
// ============================================================================

TradeSystem::TradeSystem(Value trade_config, const Value& item_catalog, const Value& paused_release_features,
                         const Value& resource_sources, const Value& market_balance,
                         const Value& tech_effects)
    : _config(trade_config.is_object() ? std::move(trade_config) : Value::object()),
      _items(Value::object()),
      _market_balance(market_balance.is_object() ? market_balance : Value::object()),
      _tech_effects(tech_effects.is_object() ? tech_effects : Value::object()) {
  // Room up front: a growing table copies the records already in it.
  reserve_members(_items, array_ref(item_catalog, "items").size());
  // Indexes the catalog by id. Entries without an id are left out, and of two with the same id the
  // later one stays.
  for (const Value& item : array_ref(item_catalog, "items")) {
    const std::string id = get_string(item, "id");
    if (item.is_object() && !id.empty()) _items[id] = item;
  }
  _paused = id_list(paused_release_features);
  const Value& templates = array_ref(_config, "order_templates");
  // Remembers which templates ask for a venture at "proof", so unscaled_venture_template need not
  // search all requirements on each call. Positions are stored rather than pointers; they refer to
  // order_templates in _config, which must therefore keep its order after construction.
  for (size_t i = 0; i < templates.size(); ++i) {
    const Value& t = templates[i];
    if (!t.is_object()) continue;
    for (const auto& [venture_id, stage] : dict_ref(dict_ref(t, "requirements"), "venture_stage").items()) {
      // A template that names two ventures at "proof" gets two entries, one for each venture.
      if (as_string(stage) == "proof") _proof_templates.emplace_back(i, venture_id);
    }
  }
  // Collects what the market charges for an item. goods_entry keeps derived base prices below it,
  // and eligible uses it to admit items the catalog does not hold. If several sources sell the
  // same item, the last one read sets the price.
  for (const Value& source : array_ref(resource_sources, "sources")) {
    if (get_string(source, "type") != "market") continue;
    const std::string item = get_string(source, "item_id");
    const Value* price = find(dict_ref(source, "cost"), "silver_wen");
    // Only a whole, positive price counts; other sources are passed over rather than read as free.
    if (item.empty() || price == nullptr || !is_whole(*price) || as_int(*price) <= 0) continue;
    _known_prices[item] = as_int(*price);
  }
}

std::string TradeSystem::item_name(const std::string& item_id) const {
  return PlayerFacingNames::display_name(item_id, get_string(dict_ref(_items, item_id), "name"));
}

// Weight foods are counted in 斤 whatever unit their record names; other items use stock_unit_name,
// or 份 when that is empty.
std::string TradeSystem::unit_name(const std::string& item_id) const {
  const Value& record = dict_ref(_items, item_id);
  if (FoodEconomyResolver::is_weight_food(record)) return UNIT_JIN;
  const std::string unit = get_string(record, "stock_unit_name");
  return unit.empty() ? UNIT_DEFAULT : unit;
}

std::string TradeSystem::item_icon(const std::string& item_id) const {
  return get_string(dict_ref(_items, item_id), "icon");
}

namespace {

// Gives name, count and unit for each item, parted by "、". A value that is not an object gives an
// empty text.
std::string items_text(const TradeSystem& t, const Value& items) {
  std::vector<std::string> parts;
  if (items.is_object()) {
    for (const auto& [id, count] : items.items()) {
      parts.push_back(fmt("%s%d%s", t.item_name(id), as_int(count), t.unit_name(id)));
    }
  }
  return join(parts, "、");
}

// Picks the item whose icon stands for the whole order. The test for an empty record has to come
// first, as there is no first key to read then.
std::string first_item_id(const Value& order) {
  const Value& items = dict_ref(order, "items");
  return items.empty() ? std::string() : items.begin().key();
}

}  // namespace

// ============================================================================
// Requirements and the order board
// ============================================================================

bool TradeSystem::requirements_met(const Value& state, const Value& requirements) {
  // No requirements record means nothing is required.
  if (!requirements.is_object()) return true;
  const Value& unlocks = dict_ref(state, "unlocks");
  if (!every_id(value_ref(requirements, "unlock"),
                [&](std::string_view id) { return get_bool(unlocks, id); }))
    return false;
  const Value& completed = array_ref(dict_ref(state, "tech_tree"), "completed_nodes");
  if (!every_id(value_ref(requirements, "tech"),
                [&](std::string_view id) { return list_has_text(completed, id); }))
    return false;
  for (const auto& [venture_id, stage] : dict_ref(requirements, "venture_stage").items()) {
    // Compares ranks, so a stage beyond the required one also passes: "scale" (5) satisfies
    // "proof" (4).
    if (stage_rank(venture_stage(state, venture_id)) < stage_rank(as_string(stage))) return false;
  }
  const Value& inventory = dict_ref(state, "inventory");
  // One piece in the inventory is enough. This is the plain count, with no regard to reservations.
  return every_id(value_ref(requirements, "item_visible"),
                  [&](std::string_view id) { return get_int(inventory, id, 0) > 0; });
}

// Picks where the day's rotation through the templates starts. It is a plain sum, so a change in
// panic or attitude moves the start just as a new day does, and negative parts can make it
// negative.
int64_t TradeSystem::order_seed(const Value& state, int64_t day) {
  return day + get_int(dict_ref(state, "market"), "panic_offset", 0) + get_int(state, "village_attitude", 0);
}

bool TradeSystem::is_paused_order(const Value& order) const {
  const std::string feature = get_string(order, "release_feature");
  // An order is paused by its own release_feature, or, as tested below, by its id's prefix while
  // the industry feature is paused. The second test needs no release_feature on the record.
  if (!feature.empty() && std::find(_paused.begin(), _paused.end(), feature) != _paused.end()) return true;
  return std::find(_paused.begin(), _paused.end(), INDUSTRY_FEATURE) != _paused.end() &&
         starts_with(id_of(order), INDUSTRY_PREFIX);
}

Value TradeSystem::make_order(const Value& tmpl, int64_t day) const {
  // Copied key by key with room for the keys it adds: a record that grows
  // copies every member it already holds.
  Value order = tmpl.is_object() ? Value::object() : tmpl;
  if (tmpl.is_object()) {
    // Four more for id, template_id, status and deadline_day, which are set below over whatever
    // the template held under those names.
    reserve_members(order, tmpl.size() + 4);
    for (const auto& [key, value] : tmpl.items()) add_member(order, key, value);
  }
  std::string template_id = id_of(tmpl);
  if (template_id.empty()) template_id = "order";
  // The day is part of the id: template "inn_chili_sauce" on day 7 becomes "inn_chili_sauce_d7".
  // Offers of one template on two days are thus separate orders, while template_id still links
  // them.
  order["id"] = fmt("%s_d%d", template_id, day);
  order["template_id"] = template_id;
  order["status"] = "available";
  // With a duration of 2, an order made on day 7 is due on day 9, and day 9 itself still counts as
  // in time.
  order["deadline_day"] = day + get_int(tmpl, "duration_days", DEFAULT_DURATION_DAYS);
  return order;
}

// Finds the first template, in config order, whose venture stands exactly at "proof"; a venture
// that has moved on to "scale" no longer matches. The pointer leads into _config and is null when
// there is none.
const Value* TradeSystem::unscaled_venture_template(const Value& state) const {
  const Value& templates = array_ref(_config, "order_templates");
  for (const auto& [index, venture_id] : _proof_templates) {
    if (venture_stage(state, venture_id) == "proof") return &templates[index];
  }
  return nullptr;
}

const Value* TradeSystem::template_by_id(const std::string& id) const {
  for (const Value& t : array_ref(_config, "order_templates")) {
    if (t.is_object() && id_of(t) == id) return &t;
  }
  return nullptr;
}

// Builds the board for a day: first the order of a venture at its proof stage, then templates in
// rotation until daily_order_count is reached. It reads the state only; daily_list or
// daily_effects stores the result.
Value TradeSystem::generate_daily_offers(const Value& state, int64_t day) const {
  std::vector<const Value*> templates;
  for (const Value& t : array_ref(_config, "order_templates")) {
    if (t.is_object()) templates.push_back(&t);
  }
  Value offers = Value::array();
  if (templates.empty()) return offers;
  const int64_t count = get_int(_config, "daily_order_count", DEFAULT_DAILY_ORDER_COUNT);
  if (const Value* venture = unscaled_venture_template(state)) offers.push_back(make_order(*venture, day));
  const int64_t n = static_cast<int64_t>(templates.size());
  // In C++ the remainder keeps the sign of the seed, so one % could give a negative index. With 5
  // templates and a seed of -3: -3 % 5 = -3, plus 5 is 2, and 2 % 5 = 2.
  const int64_t start = ((order_seed(state, day) % n) + n) % n;
  // One full turn at most: each template is looked at once, wrapping past the end, so a board may
  // stay short when few requirements are met.
  for (int64_t i = 0; i < n; ++i) {
    if (static_cast<int64_t>(offers.size()) >= count) break;
    const Value& t = *templates[static_cast<size_t>((start + i) % n)];
    if (!requirements_met(state, get_value(t, "requirements"))) continue;
    std::string template_id = id_of(t);
    if (template_id.empty()) template_id = "order";
    // The venture's template may come round again in the rotation; the same template is not
    // offered twice.
    if (holds_template(offers, template_id)) continue;
    offers.push_back(make_order(t, day));
  }
  return offers;
}

// A template written into the config directly wins over one named by id. An empty object means
// there is none, and daily_list tests for that.
Value TradeSystem::tutorial_template() const {
  const Value& inline_template = dict_ref(_config, "tutorial_first_order");
  if (!inline_template.empty()) return inline_template;
  const std::string id = get_string(_config, "tutorial_first_order_template_id");
  if (id.empty()) return Value::object();
  const Value* t = template_by_id(id);
  return t != nullptr ? *t : Value::object();
}

// The order carries the story's fixed id when daily_list put it up. An ordinary order from the
// same template also counts, but only once the first-order quest is done.
bool TradeSystem::is_tutorial_order(const Value& state, const Value& order) const {
  const std::string tutorial_id = get_string(_config, "tutorial_first_order_id");
  if (tutorial_id.empty()) return false;
  if (id_of(order) == tutorial_id) return true;
  const std::string template_id = get_string(_config, "tutorial_first_order_template_id");
  return !template_id.empty() && first_order_quest_done(state) &&
         get_string(order, "template_id") == template_id;
}

bool TradeSystem::tutorial_completed(const Value& state, const Value& section) const {
  // The history keeps only its newest twelve entries, shared with spot sales:
  // the flag is what keeps the one-off order from coming back.
  if (get_bool(section, TUTORIAL_DONE_KEY)) return true;
  const std::string tutorial_id = get_string(_config, "tutorial_first_order_id");
  const std::string template_id = get_string(_config, "tutorial_first_order_template_id");
  const bool by_template = !template_id.empty() && first_order_quest_done(state);
  for (const Value& e : array_ref(section, "order_history")) {
    // Only fulfilled orders count; spot sales, abandoned and expired orders in the same history do
    // not complete it.
    if (get_string(e, "type") != "order" || get_string(e, "status") != "fulfilled") continue;
    if (id_of(e) == tutorial_id) return true;
    if (by_template && get_string(e, "template_id") == template_id) return true;
  }
  return false;
}

// Tells whether a resolved id may be accepted all the same. It is true only for the story's first
// order while undelivered, so giving it up or missing its deadline does not shut it out.
bool TradeSystem::recoverable_tutorial(const Value& state, const Value& section,
                                       const std::string& id) const {
  const std::string tutorial_id = get_string(_config, "tutorial_first_order_id");
  return !tutorial_id.empty() && id == tutorial_id && !tutorial_completed(state, section);
}

// Returns the board as the player sees it and may also write to `section`, so callers pass a copy
// that has been through ensure_state_defaults. Additions go in at the front one after another, so
// the last one leads: the story's first order, then the chili sauce, then the venture's order,
// then the day's offers.
Value TradeSystem::daily_list(const Value& state, Value& section) const {
  const int64_t today = today_of(state);
  // Brings the board up to date if it was last filled on another day. The build functions return
  // this same section, so the refresh is kept with the command that caused it.
  if (get_int(section, "last_refresh_day", 0) != today) {
    section["daily_orders"] = generate_daily_offers(state, today);
    section["resolved_order_ids"] = Value::array();
    section["last_refresh_day"] = today;
    section["last_order_seed"] = order_seed(state, today);
  }
  const Value& accepted = section["accepted_orders"];
  const Value& resolved = section["resolved_order_ids"];
  const int64_t count = get_int(_config, "daily_order_count", DEFAULT_DAILY_ORDER_COUNT);

  Value list = Value::array();
  for (const Value& o : section["daily_orders"]) {
    // Requirements are tested again because the state can change after the offers were made, such
    // as when the last piece of a required item is sold.
    if (o.is_object() && requirements_met(state, get_value(o, "requirements"))) list.push_back(o);
  }
  // A venture at its proof stage gets its first order in front.
  if (const Value* venture = unscaled_venture_template(state)) {
    // The order is made first because its id, which includes the day, is needed to see whether it
    // has already been resolved today. An accepted order of the same template also holds it back.
    const Value order = make_order(*venture, today);
    const std::string template_id = get_string(order, "template_id");
    if (!holds_template(list, template_id) && !holds_template(accepted, template_id) &&
        !list_has_text(resolved, id_of(order))) {
      // Goes in front, and the line below then cuts the list at the back to the daily count, so an
      // ordinary offer gives way and not the venture's.
      list.insert(list.begin(), order);
      while (static_cast<int64_t>(list.size()) > count && !list.empty()) list.erase(list.size() - 1);
    }
  }
  // The inn's chili sauce, while that side quest is open and undelivered.
  if (list_has_text(array_ref(dict_ref(state, "quest_state"), "accepted_side_ids"), SIDE_PEPPER_QUEST)) {
    bool delivered = false;
    for (const Value& e : array_ref(section, "order_history")) {
      // One fulfilled order with at least 4 chili sauce settles it, whichever template the order
      // came from.
      if (get_string(e, "type") == "order" && get_string(e, "status") == "fulfilled" &&
          get_int(dict_ref(e, "items"), CHILI_SAUCE, 0) >= CHILI_SAUCE_DELIVERED) {
        delivered = true;
      }
    }
    const Value* t = template_by_id(SIDE_PEPPER_TEMPLATE);
    if (!delivered && t != nullptr && requirements_met(state, get_value(*t, "requirements")) &&
        !holds_template(list, SIDE_PEPPER_TEMPLATE) && !holds_template(accepted, SIDE_PEPPER_TEMPLATE)) {
      const Value order = make_order(*t, today);
      // The list is not cut afterwards, so this order comes on top of the daily count.
      if (!list_has_text(resolved, id_of(order))) list.insert(list.begin(), order);
    }
  }
  // The first order of the story stays on the board until it is delivered.
  const std::string tutorial_id = get_string(_config, "tutorial_first_order_id");
  if (!tutorial_id.empty() && !tutorial_completed(state, section) && !holds_order_id(accepted, tutorial_id)) {
    // Works on a copy of the template with a fixed id in place of a dated one, so the order keeps
    // its identity from day to day and can be found again in the history.
    const Value t = tutorial_template();
    if (!t.empty()) {
      Value order = t;
      const std::string template_id = id_of(t);
      order["id"] = tutorial_id;
      order["template_id"] = template_id.empty() ? tutorial_id : template_id;
      order["status"] = "available";
      // The longer of the two durations applies: with 2 and 5, an order shown on day 3 is due on
      // day 8. The record is rebuilt on each call until accepted, so the deadline moves along with
      // today while it waits on the board.
      order["deadline_day"] =
          today + std::max(get_int(t, "duration_days", DEFAULT_DURATION_DAYS),
                           get_int(_config, "tutorial_order_duration_days", DEFAULT_TUTORIAL_DURATION_DAYS));
      order["mainline_required"] = true;
      // A copy may already be on the stored board, since build_accept saves the whole shown list;
      // dropping it first keeps the order from appearing twice.
      list = without_order(list, tutorial_id);
      list.insert(list.begin(), std::move(order));
    }
  }
  return list;
}

// Lists what an accepted order still lacks, judged by the share of stock assigned to that order
// and not by the whole stock. The text is empty when nothing is missing.
std::string TradeSystem::missing_goods_text(const Value& state, const Value& order) const {
  const std::string order_id = id_of(order);
  std::vector<std::string> parts;
  for (const auto& [item, count] : dict_ref(order, "items").items()) {
    const int64_t need = as_int(count);
    const Value d = TradeInventoryAvailabilityResolver::describe(state, item, order_id);
    const int64_t available = get_int(d, "available", 0);
    if (available >= need) continue;
    // With 10 needed and 4 assigned to this order, the text names 6 as missing.
    std::string part = fmt(MISSING_PART, item_name(item), need - available, unit_name(item));
    // What the other orders hold of this item: 9 reserved in all less 4 for this order leaves 5,
    // named in brackets after the missing amount.
    const int64_t locked = get_int(d, "order_reserved", 0) - get_int(d, "assigned_to_order", 0);
    if (locked > 0) part += fmt(MISSING_LOCKED_PART, locked, unit_name(item));
    parts.push_back(std::move(part));
  }
  return join(parts, "、");
}

// Every item must be covered by the order's own share, so goods set aside for an order due sooner
// do not count. An order that asks for no items is payable.
bool TradeSystem::payable(const Value& state, const Value& order) {
  const std::string order_id = id_of(order);
  for (const auto& [item, count] : dict_ref(order, "items").items()) {
    if (TradeInventoryAvailabilityResolver::available(state, item, order_id) < as_int(count)) return false;
  }
  return true;
}

// One record shape for fulfilled, abandoned and expired orders. silver_wen is the reward the order
// offered, in all three cases, so a reader has to look at the status to know whether it was paid.
Value TradeSystem::history_entry(const Value& order, const std::string& status, int64_t day) const {
  return Value{{"id", id_of(order)},
               {"type", "order"},
               {"status", status},
               {"title", get_string(order, "title", DEFAULT_TITLE)},
               {"buyer", get_string(order, "buyer", DEFAULT_BUYER)},
               {"body", get_string(order, "result_text", get_string(order, "reason"))},
               {"items", get_dict(order, "items")},
               {"icon", item_icon(first_item_id(order))},
               {"silver_wen", get_int(order, "reward_silver", 0)},
               {"day", day}};
}

// ============================================================================
// Spot quotes
// ============================================================================

bool TradeSystem::eligible(const std::string& item_id) const {
  const Value* record = find(_items, item_id);
  // An item the catalog does not know can be sold only if the market itself has a known price for
  // it.
  if (record == nullptr) return has(_known_prices, item_id);
  const Value& policy = dict_ref(_config, "sell_policy");
  if (list_has_text(array_ref(policy, "excluded_categories"), get_string(*record, "category"))) return false;
  const Value& excluded_tags = array_ref(policy, "excluded_tags");
  for (const std::string& tag : id_list(value_ref(*record, "tags"))) {
    // One excluded tag is enough to bar the item, whatever its other tags are.
    if (list_has_text(excluded_tags, tag)) return false;
  }
  return !get_bool(*record, "no_sell") && !get_bool(*record, "unique") && !get_bool(*record, "quest_item");
}

Value TradeSystem::goods_entry(const std::string& item_id) const {
  // An entry under "goods" is used as it stands and not filled up from sell_policy; fields it
  // leaves out get their defaults in sale_price and demand_factor.
  if (const Value* explicit_entry = find(dict_ref(_config, "goods"), item_id)) {
    return explicit_entry->is_object() ? *explicit_entry : Value::object();
  }
  const Value& policy = dict_ref(_config, "sell_policy");
  const Value& record = dict_ref(_items, item_id);
  const Value& by_category = dict_ref(policy, "category_base_prices");
  const std::string category = get_string(record, "category");
  // A price set for the category is used even if it is 0; default_base_price applies only when the
  // category has no entry.
  int64_t base = has(by_category, category) ? get_int(by_category, category, 0)
                                            : get_int(policy, "default_base_price", 12);
  const Value& by_tag = dict_ref(policy, "tag_base_prices");
  for (const std::string& tag : id_list(value_ref(record, "tags"))) {
    // Tags can only raise the price, and the highest one counts: a base of 12 with tag prices of 9
    // and 20 becomes 20.
    if (has(by_tag, tag)) base = std::max(base, get_int(by_tag, tag, 0));
  }
  // Never buy back dearer than the market sells it.
  if (const Value* price = find(_known_prices, item_id); price != nullptr && base > as_int(*price) - 1) {
    // With a market price of 8, a base of 12 is cut to 7; a base of 7 or less stays as it is.
    base = as_int(*price) - 1;
  }
  Value entry = Value::object();
  reserve_members(entry, 6);
  // The cut above gives 0 for a market price of 1; a base price is at least 1.
  entry["base_price"] = std::max<int64_t>(1, base);
  entry["demand"] = get_float(policy, "demand", 0.92);
  entry["friction"] = get_float(policy, "friction", 0.34);
  entry["bulk_step"] = get_int(policy, "bulk_step", 5);
  entry["slippage_per_step"] = get_int(policy, "slippage_per_step", 7);
  entry["story"] = fmt(DERIVED_STORY, item_name(item_id));
  return entry;
}

// Multiplies the entry's demand by the weather's factor and, on matching days, by the hot-day
// factor. Only the product is clamped: 1.2 * 1.5 * 1.2 = 2.16 is held at 1.85.
double TradeSystem::demand_factor(const Value& state, const Value& entry) const {
  double demand = get_float(entry, "demand", 1.0);
  const std::string weather = get_string(state, "weather", DEFAULT_WEATHER);
  if (const Value* factor = find(dict_ref(entry, "weather_demand"), weather);
      factor != nullptr && is_number(*factor)) {
    demand *= as_float(*factor);
  }
  // today % 3 is 0, 1 or 2, so the default of -1 matches no day and an entry without hot_day_mod
  // has no hot days.
  const int64_t hot_mod = get_int(entry, "hot_day_mod", -1);
  if (today_of(state) % 3 == hot_mod) demand *= get_float(entry, "hot_day_multiplier", 1.0);
  return std::clamp(demand, DEMAND_MIN, DEMAND_MAX);
}

// Gives today's cost of buying one unit, or 0 for "not linked". sale_price branches on that 0 and
// falls back to the entry's base_price.
int64_t TradeSystem::linked_buy_price(const Value& state, const std::string& item_id,
                                      const Value& entry) const {
  if (get_string(entry, "price_basis") != "spot_market" || !_spot_buy_cost || _market_balance.empty())
    return 0;
  // The item must be listed in the spot market's balance before its cost is asked for.
  if (!has(dict_ref(dict_ref(_market_balance, "spot_market"), "items"), item_id)) return 0;
  return _spot_buy_cost(state, item_id, 1);
}

// An empty object means the item cannot be sold here; check_sale relies on that to tell "no buyer"
// from a shortage.
Value TradeSystem::quote(const Value& state, const std::string& item_id, int64_t amount) const {
  const SalePrice price = sale_price(state, item_id);
  // The lower limit of 1 on the stock keeps the clamp's bounds in order when nothing is free.
  // Asking for 50 with 8 free is quoted as 8, so the quote's amount can differ from the one asked
  // for.
  if (!price.buyable) return Value::object();
  // An amount beyond the stock is never sold; pricing it would only overflow.
  const int64_t stock = std::max<int64_t>(1, TradeInventoryAvailabilityResolver::available(state, item_id));
  return quote_at(price, std::clamp<int64_t>(amount, 1, stock));
}

// Collects all parts of the price that do not depend on the amount, so goods_rows can work it out
// once and price several amounts from it. On an early return `buyable` keeps its starting value,
// which callers test before they use the rest.
TradeSystem::SalePrice TradeSystem::sale_price(const Value& state, const std::string& item_id) const {
  SalePrice p;
  if (!eligible(item_id)) return p;
  const Value entry = goods_entry(item_id);
  if (entry.empty() || !requirements_met(state, value_ref(entry, "requirements"))) return p;
  p.buyable = true;
  p.item_id = item_id;

  // Read in place: a missing or malformed section reads as nothing sold, as its defaults would.
  p.sold = get_int(dict_ref(dict_ref(state, "trade"), "sold_today"), item_id, 0);
  // sale_quote divides by the step, so a configured 0 or a negative number counts as 1.
  p.step = std::max<int64_t>(1, get_int(entry, "bulk_step", 5));
  // These fallbacks serve configured entries that leave a field out. A derived entry sets
  // bulk_step, slippage_per_step and friction itself, the last two to values other than the
  // fallbacks here.
  p.slippage_per_step = get_int(entry, "slippage_per_step", 6);

  p.counting_house = std::clamp<int64_t>(get_int(dict_ref(state, "market"), "counting_house_level", 0), 0,
                                         MAX_COUNTING_HOUSE);
  // The roster gives percent and the rest works in shares: 5 becomes 0.05.
  p.roster_reduction =
      get_float(dict_ref(dict_ref(state, "roster"), "job_effects"), "trade_tax_reduction", 0.0) / 100.0;
  // Each counting house level takes off two points. A friction of 0.34 with level 2 and a roster
  // reduction of 0.05 gives 0.34 - 0.04 - 0.05 = 0.25.
  p.friction =
      std::max(FRICTION_FLOOR, get_float(entry, "friction", 0.22) -
                                   0.02 * static_cast<double>(p.counting_house) - p.roster_reduction);
  p.demand = demand_factor(state, entry);
  p.linked = linked_buy_price(state, item_id, entry);
  // Either sell_ratio or base_price is filled in, never both; sale_quote picks its branch by the
  // same test on `linked`.
  if (p.linked > 0) {
    p.sell_ratio = std::clamp(get_float(entry, "spot_sell_ratio", 0.7), SELL_RATIO_MIN, SELL_RATIO_MAX);
  } else {
    p.base_price = get_int(entry, "base_price", 1);
  }
  p.story = get_string(entry, "story", EXPLICIT_STORY);
  return p;
}

TradeSystem::SaleQuote TradeSystem::sale_quote(const SalePrice& p, int64_t amount) {
  // The whole-number division comes first, so the loss grows in steps. With step 5 and 7 per step,
  // the first five units of a day lose nothing, (0 + 5 - 1) / 5 = 0, while 4 units after 3 already
  // sold lose (3 + 4 - 1) / 5 * 7 = 7 percent.
  const int64_t slippage = std::max<int64_t>(0, (p.sold + amount - 1) / p.step * p.slippage_per_step);
  // However much is sold in a day, the bulk factor does not drop below one half.
  const double bulk = std::max(BULK_FLOOR, 1.0 - static_cast<double>(slippage) / 100.0);

  int64_t gross = 0;
  if (p.linked > 0) {
    // A buying cost of 10 at a ratio of 0.7 gives a target of 7 per unit, and never less than 1.
    const int64_t target = std::max<int64_t>(1, round_to_int(static_cast<double>(p.linked) * p.sell_ratio));
    const double net_factor = std::max(NET_FACTOR_FLOOR, (1.0 - p.friction) * p.demand * bulk);
    gross = ceil_whole(static_cast<double>(target * amount) / net_factor);
  } else {
    // Base price 12, 5 units, demand 0.92 and no slippage: 55.2 rounds to 55. At a friction of
    // 0.34 the tax is 18.7, rounded up to 19, which leaves 36 net.
    gross = round_to_int(static_cast<double>(p.base_price * amount) * p.demand * bulk);
  }
  const int64_t tax = ceil_whole(static_cast<double>(gross) * p.friction);
  // Tax can eat up a tiny sale entirely; the seller still gets 1.
  const int64_t net = std::max<int64_t>(1, gross - tax);

  SaleQuote q;
  q.amount = amount;
  // A rounded average for display. 36 for 5 units shows as 7, and 5 times 7 is not 36, so payments
  // must use `net`.
  q.unit_price = std::max<int64_t>(1, round_to_int(static_cast<double>(net) / static_cast<double>(amount)));
  q.gross = gross;
  q.tax = tax;
  q.net = net;
  q.slippage = slippage;
  return q;
}

Value TradeSystem::quote_at(const SalePrice& p, int64_t amount) {
  const SaleQuote q = sale_quote(p, amount);
  Value out = Value::object();
  reserve_members(out, 9);
  out["item_id"] = p.item_id;
  out["amount"] = q.amount;
  out["unit_price"] = q.unit_price;
  out["gross_wen"] = q.gross;
  out["tax_wen"] = q.tax;
  out["net_wen"] = q.net;
  out["slippage_percent"] = q.slippage;
  // Both reductions in percent: a roster share of 0.05 and level 2 give 5 + 4 = 9. This is what
  // was granted, even where the friction floor let only a part of it take effect.
  out["tax_reduction_percent"] = round_to_int(p.roster_reduction * 100.0) + 2 * p.counting_house;
  out["story"] = p.story;
  return out;
}

// Tests only the kind of item and the free stock, not whether the day has a buyer; check_sale gets
// that from the quote.
bool TradeSystem::sale_possible(const Value& state, const std::string& item_id, int64_t amount) const {
  return eligible(item_id) &&
         TradeInventoryAvailabilityResolver::available(state, item_id) >= std::max<int64_t>(1, amount);
}

std::string TradeSystem::sale_refusal_reason(const Value& state, const std::string& item_id,
                                             int64_t amount) const {
  const Value d = TradeInventoryAvailabilityResolver::describe(state, item_id);
  // The causes go from plain to subtle: too little in stock at all, then goods held by orders,
  // then whatever else ties them up. The last is the fallback, so call this only for a sale that
  // is already known to fail.
  if (get_int(d, "raw", 0) < amount) return REASON_STOCK_SHORT;
  if (get_int(d, "order_reserved", 0) > 0) return REASON_ORDER_LOCKED;
  return REASON_HELD;
}

namespace {

// A missing amount means 1. check_sale has turned bad amounts away with bad_count before this is
// used.
int64_t sale_amount(const Value& command) { return std::max<int64_t>(1, get_int(command, "amount", 1)); }

// If two records share an id, the later one is returned. The pointer leads into `section` and goes
// stale once accepted_orders is replaced, which is why the build functions copy the order first.
const Value* accepted_order(const Value& section, const std::string& id) {
  const Value* found = nullptr;
  for (const Value& o : array_ref(section, "accepted_orders")) {
    if (o.is_object() && id_of(o) == id) found = &o;
  }
  return found;
}

}  // namespace

Verdict TradeSystem::accept_refusal(const Value& state, const Value& section, const Value& list,
                                    const std::string& id) const {
  // The id must be on the list given, which is the board from daily_list and not just any
  // template; an order withdrawn since the screen was drawn ends here.
  if (id.empty() || !holds_order_id(list, id))
    return refusal(ACCEPT_MISSING_TITLE, ACCEPT_MISSING_BODY, words({ACCEPT_MISSING_EMPHASIS}));
  // The story's first order is let through although its id is marked as resolved, as long as it
  // has not been delivered.
  if (list_has_text(array_ref(section, "resolved_order_ids"), id) &&
      !recoverable_tutorial(state, section, id))
    return refusal(ACCEPT_RESOLVED_TITLE, ACCEPT_RESOLVED_BODY, words({ACCEPT_RESOLVED_EMPHASIS}));
  const Value& accepted = array_ref(section, "accepted_orders");
  if (holds_order_id(accepted, id))
    return refusal(ACCEPT_TWICE_TITLE, ACCEPT_TWICE_BODY, words({ACCEPT_TWICE_EMPHASIS}));
  int64_t taken = 0;
  // Only real records take up a place; a broken entry in the list does not use up the limit.
  for (const Value& o : accepted) taken += o.is_object() ? 1 : 0;
  if (taken >= get_int(_config, "max_accepted_orders", DEFAULT_MAX_ACCEPTED_ORDERS))
    return refusal(ACCEPT_FULL_TITLE, ACCEPT_FULL_BODY, words({ACCEPT_FULL_EMPHASIS}));
  // An empty verdict means the command may go ahead.
  return {};
}

bool TradeSystem::can_accept(const Value& state, const Value& section, const Value& list,
                             const std::string& id) const {
  return !accept_refusal(state, section, list, id);
}

// ============================================================================
// The four commands: checks, previews, builds
// ============================================================================

// The item the command names, no default: a sale of nothing is refused.
Verdict TradeSystem::check_sale(const Value& state, const Value& command) const {
  // More than the stock is "余货不足" below, however much more.
  if (bad_count(command, "amount", 1, INT64_MAX))
    return refusal(SALE_BAD_AMOUNT_TITLE, SALE_BAD_AMOUNT_BODY, words({"数量不对"}));
  const std::string item = member_text(command, "item_id");
  const int64_t amount = sale_amount(command);
  // The stock has to be tested before the quote: quote cuts the amount to what is free, so it
  // would not show a shortage.
  if (!sale_possible(state, item, amount))
    return refusal(SALE_SHORT_TITLE, SALE_SHORT_BODY, words({SALE_SHORT_EMPHASIS}));
  // The item is eligible and in stock by now, so an empty quote means its goods entry is empty or
  // its requirements are not met.
  if (quote(state, item, amount).empty())
    return refusal(SALE_NO_BUYER_TITLE, SALE_NO_BUYER_BODY, words({SALE_NO_BUYER_EMPHASIS}));
  return {};
}

// The quote shows either way (the screen reads its amounts); the offer's words
// only while the sale passes, which it does only with a quote.
Value TradeSystem::preview_sale(const Value& state, const Value& command, const Verdict& verdict) const {
  // Dereferencing relies on the verdict being check_sale's for this same command: it refuses under
  // the same bad_count test, so a verdict is there.
  if (bad_count(command, "amount", 1, INT64_MAX)) return refused_preview(*verdict);
  Value q = quote(state, member_text(command, "item_id"), sale_amount(command));
  if (verdict) return Value{{"quote", std::move(q)}};
  // Copied out before `q` is moved into the result below.
  const std::string story = get_string(q, "story");
  return Value{{"title", SALE_PREVIEW_TITLE}, {"body", story}, {"quote", std::move(q)}};
}

Verdict TradeSystem::check_accept(const Value& state, const Value& command) const {
  // A working copy: daily_list may refresh the board in it, but a check leaves the state as it
  // was, and build_accept does the same work again.
  Value section = ensure_state_defaults(get_value(state, "trade"));
  const Value list = daily_list(state, section);
  return accept_refusal(state, section, list, member_text(command, "order_id"));
}

Value TradeSystem::preview_accept(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", ACCEPT_PREVIEW_TITLE}, {"body", ACCEPT_PREVIEW_BODY}};
}

Verdict TradeSystem::check_fulfill(const Value& state, const Value& command) const {
  const Value section = ensure_state_defaults(get_value(state, "trade"));
  const Value* order = accepted_order(section, member_text(command, "order_id"));
  if (order == nullptr) return refusal(FULFILL_NONE_TITLE, FULFILL_NONE_BODY, words({NONE_EMPHASIS}));
  const int64_t today = today_of(state);
  // An order without a deadline cannot be late, and delivery on the deadline day itself still
  // passes, in step with the test in daily_effects.
  if (has(*order, "deadline_day") && today > get_int(*order, "deadline_day", today))
    return refusal(FULFILL_LATE_TITLE, FULFILL_LATE_BODY, words({FULFILL_LATE_EMPHASIS}));
  // The refusal's body is the list of missing goods, made from the same stock split that payable
  // looked at.
  if (!payable(state, *order))
    return refusal(FULFILL_SHORT_TITLE, missing_goods_text(state, *order), words({FULFILL_SHORT_TITLE}));
  return {};
}

Value TradeSystem::preview_fulfill(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", FULFILL_PREVIEW_TITLE}, {"body", FULFILL_PREVIEW_BODY}};
}

Verdict TradeSystem::check_abandon(const Value& state, const Value& command) const {
  const Value section = ensure_state_defaults(get_value(state, "trade"));
  const Value* order = accepted_order(section, member_text(command, "order_id"));
  if (order == nullptr || order->empty())
    return refusal(FULFILL_NONE_TITLE, ABANDON_NONE_BODY, words({NONE_EMPHASIS}));
  return {};
}

Value TradeSystem::preview_abandon(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", ABANDON_PREVIEW_TITLE}, {"body", ABANDON_PREVIEW_BODY}};
}

// Counts on check_sale having passed for the same state: the quote is worked out afresh and then
// covers the full amount. Nothing is written here; goods, money, attitude and the new trade
// section all go back as effects.
Value TradeSystem::build_sale(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string item = member_text(command, "item_id");
  const int64_t amount = sale_amount(command);
  const Value q = quote(state, item, amount);
  const int64_t net = get_int(q, "net_wen", 1);
  const int64_t today = today_of(state);
  const std::string name = item_name(item);
  const std::string unit = unit_name(item);

  Value section = ensure_state_defaults(get_value(state, "trade"));
  // Counted by item for the day. sale_price reads it back as `sold`, so the next sale of the same
  // item starts further along the slippage steps.
  section["sold_today"][item] = get_int(section["sold_today"], item, 0) + amount;
  const int64_t before = static_cast<int64_t>(section["order_history"].size());
  push_history(section, Value{{"id", fmt("spot_%s_%d_%d", item, today, std::min(before, HISTORY_LIMIT))},
                              {"type", "spot_sale"},
                              {"item_id", item},
                              {"amount", amount},
                              {"title", std::string(SALE_HISTORY_TITLE) + name},
                              {"body", get_string(q, "story")},
                              {"silver_wen", net},
                              {"day", today}});

  std::string body = fmt(SALE_BODY, name, amount, unit, money(net), get_string(q, "story"));
  Value effects = Value::object();
  effects["inventory_change"] = Value{{item, -amount}};
  effects["currency_change"] = Value{{"silver_wen", net}};
  if (item == SWEET_POTATO) {
    int64_t bonus = 0;
    // The bonus is paid once: the mark lies in the trade section and goes back with trade_change,
    // and neither the day step nor the defaults clear it.
    if (!get_bool(section, "first_sweet_potato_sale_rewarded")) {
      bonus += FIRST_SWEET_POTATO_BONUS;
      section["first_sweet_potato_sale_rewarded"] = true;
    }
    const bool relief = get_int(dict_ref(state, "threat"), "public_unrest", 0) >= RELIEF_UNREST;
    if (relief) bonus += RELIEF_BONUS;
    // One point for every five units. A first sale of 12 in times of high unrest gives 2 + 5 + 3 =
    // 10.
    const int64_t quantity = std::clamp<int64_t>(amount / 5, 0, MAX_QUANTITY_GAIN);
    const int64_t gain = std::max<int64_t>(1, quantity + bonus);
    // The village gets the full gain and two villagers about half each, the first rounded up and
    // the second down: a gain of 7 gives 4 and 3. Each gets at least 1.
    effects["npc_change"] = Value{{"village_attitude", gain},
                                  {"王老汉", std::max<int64_t>(1, (gain + 1) / 2)},
                                  {"李婶", std::max<int64_t>(1, gain / 2)}};
    body += fmt(SALE_ATTITUDE_BODY, amount, relief ? SALE_RELIEF_TEXT : "", gain);
  }
  // Moved only now, since the sweet potato part above may still set a mark in it.
  effects["trade_change"] = std::move(section);
  Value result = Value{{"success", true},
                       {"title", SALE_TITLE},
                       {"body", body},
                       {"emphasis", words({name, money(net)})},
                       {"silver_wen", net}};
  // A copy, because the same record is moved into the returned result on the next line.
  effects["narration"] = result;
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

Value TradeSystem::build_accept(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = member_text(command, "order_id");
  Value section = ensure_state_defaults(get_value(state, "trade"));
  // Runs the same steps on the same state as check_accept and so finds the same board, including
  // an order that daily_list adds without its being stored.
  const Value list = daily_list(state, section);

  const int64_t today = today_of(state);
  Value order = Value::object();
  for (const Value& o : list) {
    if (o.is_object() && id_of(o) == id) order = o;
  }
  order["accepted_day"] = today;
  order["status"] = "accepted";
  // Clears the id from the resolved list when the story's first order is taken up again; otherwise
  // it would be accepted and resolved at once.
  if (recoverable_tutorial(state, section, id)) {
    Value kept = Value::array();
    for (const Value& v : section["resolved_order_ids"]) {
      if (number_text(v) != id) kept.push_back(v);
    }
    section["resolved_order_ids"] = std::move(kept);
  }
  // Buyer and deadline are read out here because the order is moved away just below.
  const std::string buyer = get_string(order, "buyer", DEFAULT_BUYER);
  const int64_t deadline = get_int(order, "deadline_day", today);
  section["accepted_orders"].push_back(std::move(order));
  // Saves the board as it was shown, extra orders included, less the one just taken.
  section["daily_orders"] = without_order(list, id);

  Value result = Value{{"success", true},
                       {"title", ACCEPT_TITLE},
                       {"body", fmt(ACCEPT_BODY, buyer, deadline)},
                       {"emphasis", words({buyer, ACCEPT_EMPHASIS})}};
  Value effects = Value{{"trade_change", std::move(section)}, {"narration", result}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

// Hands over goods for money in one set of effects and relies on check_fulfill: accepted_order's
// pointer is used without a test, and the goods are taken without looking at the stock again.
Value TradeSystem::build_fulfill(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = member_text(command, "order_id");
  Value section = ensure_state_defaults(get_value(state, "trade"));
  // A copy, as the list that holds the order is replaced just below.
  const Value order = *accepted_order(section, id);
  const int64_t today = today_of(state);

  section["accepted_orders"] = without_order(section["accepted_orders"], id);
  push_history(section, history_entry(order, "fulfilled", today));
  // Marks the order as done for the day so that an offer with this id cannot be accepted again
  // before the list is cleared.
  add_resolved(section, id);
  // This lasting mark is what tutorial_completed looks at first, so the story's order stays off
  // the board after its history entry has dropped out.
  if (is_tutorial_order(state, order)) section[TUTORIAL_DONE_KEY] = true;

  const int64_t reward = get_int(order, "reward_silver", 0);
  const std::string buyer = get_string(order, "buyer", DEFAULT_BUYER);
  Value result = Value{{"success", true},
                       {"title", FULFILL_TITLE},
                       {"body", fmt(FULFILL_BODY, buyer, money(reward),
                                    get_string(order, "result_text", FULFILL_DEFAULT_RESULT))},
                       {"emphasis", words({buyer, money(reward)})}};
  Value goods = Value::object();
  for (const auto& [item, count] : dict_ref(order, "items").items()) {
    // Counts turn negative because these are changes to the inventory. Items with a count of 0 are
    // left out, and with nothing left the inventory_change key is not sent at all.
    if (as_int(count) != 0) goods[item] = -as_int(count);
  }
  Value effects = Value::object();
  if (!goods.empty()) effects["inventory_change"] = std::move(goods);
  effects["currency_change"] = Value{{"silver_wen", reward}};
  effects["trade_change"] = std::move(section);
  effects["narration"] = result;
  // The order's own change in attitude may go either way; it is sent only when it is not 0.
  if (const int64_t delta = get_int(order, "village_attitude_delta", 0); delta != 0) {
    effects["npc_change"] = Value{{"village_attitude", delta}};
  }
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

// Follows build_fulfill but moves no goods and no money, and costs one fixed point of attitude.
// TUTORIAL_DONE_KEY is not set, so the story's first order returns to the board after being given
// up.
Value TradeSystem::build_abandon(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = member_text(command, "order_id");
  Value section = ensure_state_defaults(get_value(state, "trade"));
  const Value order = *accepted_order(section, id);
  section["accepted_orders"] = without_order(section["accepted_orders"], id);
  push_history(section, history_entry(order, "abandoned", today_of(state)));
  add_resolved(section, id);

  Value result = Value{{"success", true},
                       {"title", ABANDON_TITLE},
                       {"body", fmt(ABANDON_BODY, get_string(order, "buyer", DEFAULT_BUYER))},
                       {"emphasis", words({ABANDON_EMPHASIS})}};
  Value effects = Value{{"trade_change", std::move(section)},
                        {"npc_change", Value{{"village_attitude", -ABANDON_PENALTY}}},
                        {"narration", result}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

// ============================================================================
// The day step
// ============================================================================

Value TradeSystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  // The stored section is read in place (a copy only for one out of form);
  // the change names just the keys the day rewrites.
  const Value& stored = value_ref(state, "trade");
  // Declared outside the branch because `section` may point at it until the end of the function.
  Value scratch;
  const Value* section = &stored;
  if (!in_form(stored)) {
    scratch = ensure_state_defaults(stored);
    section = &scratch;
  }
  const int64_t today = today_of(state);
  // Room for every key up front: a growing record copies the board already in it.
  Value change = Value::object();
  reserve_members(change, 8);
  // Any difference counts as a new day, so skipping several days leads to one refresh for today
  // and not to one for each day passed.
  const bool refreshed = get_int(*section, "last_refresh_day", 0) != today;
  if (refreshed) {
    Value offers = generate_daily_offers(state, today);
    // Frozen offers of a paused feature wait on the board for its return.
    for (const Value& o : array_ref(*section, "daily_orders")) {
      // These come on top of the daily count, and only if the new board does not already hold the
      // same id.
      if (o.is_object() && is_paused_order(o) && !holds_order_id(offers, id_of(o))) offers.push_back(o);
    }
    change["daily_orders"] = std::move(offers);
    // Starts the day's slippage over: prices depressed by yesterday's sales recover in full.
    change["sold_today"] = Value::object();
    change["resolved_order_ids"] = Value::array();
    change["last_refresh_day"] = today;
    change["last_order_seed"] = order_seed(state, today);
  }

  auto lapsed = [this, today](const Value& o) {
    // An order runs out the day after its deadline: one due on day 9 lapses on day 10. Paused
    // orders and those without a deadline do not lapse.
    return !is_paused_order(o) && has(o, "deadline_day") && get_int(o, "deadline_day", today) < today;
  };
  const Value& accepted = array_ref(*section, "accepted_orders");
  const bool expired = std::any_of(accepted.begin(), accepted.end(),
                                   [&](const Value& o) { return o.is_object() && lapsed(o); });
  // With the board already of today and nothing expired there is no change to report, so a second
  // run on the same day, after the first was applied, has no effect.
  if (!refreshed && !expired) return Value::object();

  int64_t penalty = 0;
  const Value& old_history = array_ref(*section, "order_history");
  if (expired) {
    Value kept = Value::array();
    Value history = old_history;
    // On a new day the list starts empty, like the one put into `change` above; otherwise today's
    // ids must be kept, as the list written below replaces the stored one.
    Value resolved = refreshed ? Value::array() : array_ref(*section, "resolved_order_ids");
    for (const Value& o : accepted) {
      if (!o.is_object()) continue;
      if (!lapsed(o)) {
        kept.push_back(o);
        continue;
      }
      Value finished = o;
      finished["status"] = "expired";
      finished["resolved_day"] = today;
      // Each goes to the front, so of several expired orders the last in the list ends up as the
      // newest entry.
      history.insert(history.begin(), history_entry(finished, "expired", today));
      if (!list_has_text(resolved, id_of(o))) resolved.push_back(id_of(o));
      // Penalties add up over all expired orders: two at the default of 2 give a single change of
      // -4 and one shared narration.
      penalty += get_int(o, "penalty_attitude", DEFAULT_PENALTY);
    }
    change["accepted_orders"] = std::move(kept);
    change["resolved_order_ids"] = std::move(resolved);
    change["order_history"] = std::move(history);
  } else {
    // A refresh still drops what is not an order and trims an overlong history.
    if (std::any_of(accepted.begin(), accepted.end(), [](const Value& o) { return !o.is_object(); })) {
      Value kept = Value::array();
      for (const Value& o : accepted) {
        if (o.is_object()) kept.push_back(o);
      }
      change["accepted_orders"] = std::move(kept);
    }
    // Copied in whole so that cut_history below can shorten it; a history within the limit is left
    // out of the change.
    if (static_cast<int64_t>(old_history.size()) > HISTORY_LIMIT) change["order_history"] = old_history;
  }
  if (has(change, "order_history")) cut_history(change);
  Value effects = Value::object();
  reserve_members(effects, 3);
  effects["trade_change"] = std::move(change);
  // If the expired orders add up to no penalty they lapse quietly, with neither attitude change
  // nor narration.
  if (penalty > 0) {
    effects["npc_change"] = Value{{"village_attitude", -penalty}};
    effects["narration"] = Value{{"title", EXPIRY_TITLE},
                                 {"body", EXPIRY_BODY},
                                 {"emphasis", words({EXPIRY_EMPHASIS_1, EXPIRY_EMPHASIS_2})}};
  }
  return effects;
}

// ============================================================================
// The read model
// ============================================================================

Value TradeSystem::order_row(const Value& order, int64_t today) const {
  // The row keeps every field of the order and adds texts for display, so the screen can read both
  // from one record.
  Value row = order;
  // Room for the four texts here and the caller's actions: growth would copy the order's members.
  reserve_members(row, row.size() + 5);
  row["icon"] = item_icon(first_item_id(order));
  row["items_text"] = items_text(*this, dict_ref(order, "items"));
  // Joined by hand, as the sale cards are ("限第%d日前", "%s｜%s").
  row["deadline_text"] =
      DEADLINE_TEXT_PREFIX + std::to_string(get_int(order, "deadline_day", today)) + DEADLINE_TEXT_SUFFIX;
  row["reward_text"] = money(get_int(order, "reward_silver", 0)) + REWARD_TEXT_JOIN +
                       get_string(order, "reason", DEFAULT_REASON);
  return row;
}

// Prices one amount from a SalePrice already worked out and puts the sale command into the card.
// The caller vouches for `possible`; it is not checked here.
Value TradeSystem::sale_card(const SalePrice& price, int64_t amount, bool possible,
                             const Value& state) const {
  const std::string& item_id = price.item_id;
  amount = std::max<int64_t>(1, amount);
  const SaleQuote q = sale_quote(price, amount);
  Value command = Value::object();
  reserve_members(command, 3);
  command["type"] = "trade.sell_spot_goods";
  command["item_id"] = item_id;
  command["amount"] = amount;
  // Joined by hand: nine cards per overview, and the format parser costs more
  // than the texts ("sell_%s_%d", "卖%d%s", "缴税%s｜跌价%d%%").
  const std::string count = std::to_string(amount);
  return action_card(
      "sell_" + item_id + "_" + count, SALE_CARD_TITLE_PREFIX + count + unit_name(item_id),
      std::string(SALE_CARD_DESCRIPTION) + money(q.net),
      SALE_CARD_COST_PREFIX + money(q.tax) + SALE_CARD_COST_MIDDLE + std::to_string(q.slippage) + "%",
      possible, "primary", possible ? std::string() : sale_refusal_reason(state, item_id, amount),
      std::move(command));
}

// Lists what can be sold right now: goods from the configured order first, the remaining stock
// after them sorted by id. Items that are barred, fully held or without a buyer are left out, so
// every row has something to sell.
Value TradeSystem::goods_rows(const Value& state) const {
  const Value& inventory = dict_ref(state, "inventory");
  std::vector<std::string> candidates;
  std::set<std::string> seen;
  const Value* configured = find(_config, "marketable_order");
  const std::vector<std::string> lead =
      configured != nullptr && configured->is_array() ? id_list(*configured) : default_marketable_order();
  for (const std::string& id : lead) {
    // insert reports whether the id is new, so an id configured twice gives one row. Goods with
    // none in stock are not marked as seen.
    if (get_int(inventory, id, 0) > 0 && seen.insert(id).second) candidates.push_back(id);
  }
  std::vector<std::string> rest;
  for (const auto& [id, count] : inventory.items()) {
    if (as_int(count) > 0 && !seen.count(id)) rest.push_back(id);
  }
  std::sort(rest.begin(), rest.end());
  for (const std::string& id : rest) {
    if (seen.insert(id).second) candidates.push_back(id);
  }

  Value rows = Value::array();
  for (const std::string& id : candidates) {
    if (!eligible(id)) continue;
    // Asked without an order id, so `available` is what remains after all accepted orders have had
    // their shares.
    const Value d = TradeInventoryAvailabilityResolver::describe(state, id);
    const int64_t amount = get_int(d, "available", 0);
    if (amount <= 0) continue;
    const SalePrice price = sale_price(state, id);
    if (!price.buyable) continue;
    const std::string unit = unit_name(id);
    Value row = Value::object();
    reserve_members(row, 12);
    row["id"] = id;
    row["name"] = item_name(id);
    row["icon"] = item_icon(id);
    row["amount"] = amount;
    row["inventory_total"] = get_int(d, "raw", 0);
    row["protected_amount"] = get_int(d, "protected", 0);
    row["order_reserved_amount"] = get_int(d, "order_reserved", 0);
    row["unit_name"] = unit;
    row["amount_text"] = std::to_string(amount) + unit + AMOUNT_TEXT_SUFFIX;
    // The price of a single unit after what was sold today; a larger lot can come out lower per
    // unit, so the cards are priced on their own.
    row["unit_price"] = sale_quote(price, 1).unit_price;
    row["story"] = price.story;
    // Every card sells at most the free amount just worked out (the item is
    // eligible), so each is a sale that succeeds: no second stock count.
    Value actions = Value::array();
    actions.get_ref<Value::array_t&>().reserve(3);
    actions.push_back(sale_card(price, 1, true, state));
    // With 12 free the three cards offer 1, 5 and 12 units; the minimum keeps this one within the
    // stock.
    actions.push_back(sale_card(price, std::min<int64_t>(5, amount), true, state));
    actions.push_back(sale_card(price, amount, true, state));
    row["actions"] = std::move(actions);
    rows.push_back(std::move(row));
  }
  return rows;
}

const SectionReads& TradeSystem::overview_reads() const {
  // The unrest is read by a sale, not the overview. Of the market it reads the
  // prices' inputs (panic, events, the counting house), never the purse.
  static const SectionReads reads =
      section_reads({"market", "trade", "inventory", "quest_state", "roster", "story_flags", "tech_tree",
                     "unlocks", "ventures", "village_attitude", "weather"},
                    {&clock_reads(), &InventoryReservationResolver::sections_read()});
  return reads;
}

const SectionReads& TradeSystem::overview_watched() const {
  static const SectionReads watched = {"market"};
  return watched;
}

Value TradeSystem::overview_watch(const Value& state) const {
  // overview_watch_holds below leaves out the same field; the two must agree, or the comparison
  // would be between records of different shape.
  return kit::section_but(state, "market", "silver_wen");
}

bool TradeSystem::overview_watch_holds(const Value& seen, const Value& state) const {
  return kit::section_but_holds(seen, state, "market", "silver_wen");
}

// Puts together the whole trade screen from a local copy of the section. daily_list may refresh
// that copy, so the board is right for today even when the stored one is older, and the state is
// not changed.
Value TradeSystem::build_snapshot(const Value& state) const {
  Value section = ensure_state_defaults(value_ref(state, "trade"));
  const int64_t today = today_of(state);
  const Value list = daily_list(state, section);

  Value offers = Value::array();
  for (const Value& o : list) {
    const std::string id = id_of(o);
    // Orders already dealt with today are hidden, with the same exception for the story's first
    // order that accept_refusal makes.
    if (list_has_text(section["resolved_order_ids"], id) && !recoverable_tutorial(state, section, id))
      continue;
    Value row = order_row(o, today);
    // Uses the same test as the command itself, so an open card and an accepted command agree on
    // the same state.
    const bool open = can_accept(state, section, list, id);
    row["actions"] = Value::array({action_card(
        "accept_" + id, OFFER_CARD_TITLE, OFFER_CARD_DESCRIPTION, get_string(row, "deadline_text"), open,
        "secondary", OFFER_CARD_FULL, command_of("trade.accept_order", "order_id", id))});
    offers.push_back(std::move(row));
  }

  Value accepted = Value::array();
  for (const Value& o : section["accepted_orders"]) {
    if (!o.is_object()) continue;
    const std::string id = id_of(o);
    Value row = order_row(o, today);
    // Decides whether delivery is open; if not, the card's reason lists the missing goods. Giving
    // the order up is offered in either case.
    const bool ready = payable(state, o);
    row["actions"] = Value::array(
        {action_card("fulfill_" + id, FULFILL_CARD_TITLE, FULFILL_CARD_DESCRIPTION,
                     get_string(row, "items_text"), ready, "primary", missing_goods_text(state, o),
                     command_of("trade.fulfill_order", "order_id", id)),
         action_card("abandon_" + id, ABANDON_CARD_TITLE, ABANDON_CARD_DESCRIPTION, ABANDON_CARD_COST, true,
                     "secondary", "", command_of("trade.abandon_order", "order_id", id))});
    accepted.push_back(std::move(row));
  }

  Value goods = goods_rows(state);
  Value summary;
  // Having nothing to sell comes first, even when orders are running; open orders come next, and
  // goods for sale last.
  if (goods.empty()) {
    summary = Value{{"title", SUMMARY_EMPTY_TITLE}, {"body", SUMMARY_EMPTY_BODY}};
  } else if (!accepted.empty()) {
    summary = Value{{"title", SUMMARY_ORDERS_TITLE},
                    {"body", fmt(SUMMARY_ORDERS_BODY, static_cast<int64_t>(accepted.size()))}};
  } else {
    summary = Value{{"title", SUMMARY_GOODS_TITLE}, {"body", SUMMARY_GOODS_BODY}};
  }

  // Key by key into a record with room for all: a braced list grows as it is
  // built, and every growth copies the order lists already in it.
  Value out = Value::object();
  reserve_members(out, 7);
  out["daily_orders"] = std::move(offers);
  out["accepted_orders"] = std::move(accepted);
  out["max_accepted_orders"] = get_int(_config, "max_accepted_orders", DEFAULT_MAX_ACCEPTED_ORDERS);
  // Moved out, so this must stay behind the last use of the section.
  out["order_history"] = std::move(section["order_history"]);
  out["sold_today"] = std::move(section["sold_today"]);
  out["marketable_goods"] = std::move(goods);
  out["summary"] = std::move(summary);
  return out;
}

// ============================================================================
// The section
// ============================================================================

void TradeSystem::apply_section_change(Value& state, const Value& change) const {
  if (!change.is_object()) return;
  // Worked in place: a change names only the keys it rewrites.
  Value& section = state["trade"];
  // A section in form is what the defaults would give back: left where it lies.
  if (!in_form(section)) section = ensure_state_defaults(std::move(section));
  // Each key is replaced as a whole and nothing is merged: a change that names sold_today or a
  // list must carry all of its contents. Keys it does not name stay untouched.
  for (const auto& [key, value] : change.items()) section[key] = value;
  // A change can bring in a value of the wrong kind, so the form is tested again after writing.
  if (!in_form(section)) section = ensure_state_defaults(std::move(section));
}

void TradeSystem::take_section_change(Value& state, Value&& change) const {
  if (!change.is_object()) return;
  // As above, the change's values moved in: the day's orders are not copied.
  Value& section = state["trade"];
  if (!in_form(section)) section = ensure_state_defaults(std::move(section));
  // The values are moved out of `change`, which the caller must not read afterwards.
  for (auto& [key, value] : change.get_ref<Value::object_t&>()) section[key] = std::move(value);
  if (!in_form(section)) section = ensure_state_defaults(std::move(section));
}

Value TradeSystem::initial_state() const {
  // Days start at 1, so a last_refresh_day of 0 differs from any day and the first look at a new
  // game's section fills the board.
  return Value{{"daily_orders", Value::array()},
               {"accepted_orders", Value::array()},
               {"order_history", Value::array()},
               {"resolved_order_ids", Value::array()},
               {"sold_today", Value::object()},
               {"last_refresh_day", 0},
               {"last_order_seed", 0}};
}

Value TradeSystem::ensure_state_defaults(const Value& section, const Value& /*state*/) const {
  return ensure_state_defaults(section);
}

// Takes the section by value and returns it repaired, so a caller can move its own in. Keys beyond
// the defaults, such as the one-time marks for the first sale and the story's order, are kept.
Value TradeSystem::ensure_state_defaults(Value section) const {
  if (!section.is_object()) {
    section = initial_state();
    return section;
  }
  static const Value initial = initial_state();  // the same for every config
  // Fills in missing keys only; a key that exists with the wrong kind of value is dealt with in
  // the next step.
  for (const auto& [key, value] : initial.items()) {
    if (!has(section, key)) section[key] = value;
  }
  for (const char* key : {"daily_orders", "accepted_orders", "order_history", "resolved_order_ids"}) {
    // A list of the wrong kind is replaced by an empty one and its content dropped, so the loops
    // over it elsewhere can count on an array.
    if (!section[key].is_array()) section[key] = Value::array();
  }
  if (!section["sold_today"].is_object()) section["sold_today"] = Value::object();
  return section;
}

}  // namespace tv

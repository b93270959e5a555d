// StorageReadModel. Sections: texts; small helpers; the overview; text rules;
// queue cards; bottom actions; category lists and item cards; the fireseed
// list; contract cards.

#include "ui/gameplay/storage/StorageReadModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"
#include "ui/gameplay/storage/StorageSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"

namespace tv {

namespace {

using kit::Record;

// --- Texts ---------------------------------------------------------------------------------
constexpr const char* DAY_TEXT = "烬原仓库";
constexpr const char* NO_FOOD_WATER = "仓里没有能立刻入口的吃水。";
// _item_card's fallback for a ration button's reason when the meal check gives no text of its own.
constexpr const char* NEXT_MEAL_FALLBACK = "还没到下一顿。";
constexpr const char* DRYING_REASON_FALLBACK = "晒棚或食材尚未备齐。";
constexpr const char* DRYING_RECIPE = "dry_sweet_potato";
constexpr const char* DRYING_ITEM = "sweet_potato";
// Used wherever grain_sheng is missing: food_days, grain_amount_text, build and _grain_card. They
// must share one default or the cards would disagree. At 0.5 it also sits on the "<= 0.5" edge
// those texts test, so a state without the key reads as the lowest grain tier.
constexpr double DEFAULT_GRAIN = 0.5;
// Below the cut of 20 in build, so a state with neither child key gets the "feed her first"
// wording.
constexpr int64_t DEFAULT_CHILD = 18;

// The order in which _categories builds its lists. Item lists are matched by name against the
// results of storage_category_of, so a name changed in one place only would leave its items
// without a list.
const std::vector<std::string> CATEGORY_ORDER = {"粮食", "材料", "军备", "药草", "契约", "火种"};
// A priority order, not a ranking by amount: build shows the first id with a positive count, so 1
// sweet potato is named ahead of 40 millet.
const std::vector<std::string> MAIN_GRAINS = {"sweet_potato", "millet_grain", "radish", "wild_roots",
                                              "reed_root"};
// Also a priority order. The first id in stock is the one handed to the market page as
// storage_item_id; with none in stock the market card is locked.
const std::vector<std::string> MARKETABLE = {"dried_sweet_potato", "sweet_potato", "millet_grain", "radish"};

// One free starting seed. The id does three jobs that must stay in step: it is looked up among the
// claimed ids, it names the card and its button, and it is sent as source_id in the claim command.
struct FreeSource {
  const char* id;
  const char* name;
  const char* effect;
  const char* icon;
};
const FreeSource FREE_SOURCES[] = {
    {"free_sweet_potato_slips", "耐旱红薯苗", "红薯路线初始种源，正常收获返还红薯苗。",
     StorageReadModel::ICON_SWEET_POTATO_SEED},
    {"free_millet_seed", "陈粟种源", "粟谷路线初始种源，正常收获返还陈粟种源。",
     StorageReadModel::ICON_WHEAT_CROP},
    {"free_radish_seed", "旱萝卜种源", "旱萝卜路线初始种源，正常收获返还旱萝卜种源。",
     StorageReadModel::ICON_RADISH_CROP},
};

// --- Small helpers ---------------------------------------------------------------------------

bool has_tag(const Value& record, const char* tag) {
  return kit::list_has_text(array_ref(record, "tags"), tag);
}

// The card states of an action: "available"/"locked" and the matching type.
void set_availability(Value& card, bool available, const char* available_type) {
  // Writes state and type together so that they can't disagree. It also replaces any earlier type,
  // and the caller picks only the look of the available card: "primary", "secondary" or "danger".
  card["state"] = available ? "available" : "locked";
  card["type"] = available ? available_type : "disabled";
}

// Unlike a card in set_availability, a locked button has the type "secondary", not "disabled", so
// its state is what tells it apart. The reason is written even for an available button, and
// callers pass one either way.
Value button(const std::string& id, const std::string& title, bool available, const std::string& reason,
             Value command) {
  Value out = Value::object();
  reserve_members(out, 6);
  out["id"] = id;
  out["title"] = title;
  out["type"] = available ? "primary" : "secondary";
  out["state"] = available ? "available" : "locked";
  out["disabled_reason"] = reason;
  out["command"] = std::move(command);
  return out;
}

// A list card key by key into a record sized for it (a braced list grows as
// it is built); `id` is null for the cards that carry none.
Value list_card(const std::string* id, std::string name, std::string amount_text, std::string support_text,
                std::string status_text, std::string status, std::string icon, Value buttons) {
  Value card = Value::object();
  reserve_members(card, 8);
  // The id is copied here, so the pointer only has to live through the call; callers pass the
  // address of a local or of a parameter.
  if (id != nullptr) card["id"] = *id;
  card["name"] = std::move(name);
  card["amount_text"] = std::move(amount_text);
  card["support_text"] = std::move(support_text);
  card["status_text"] = std::move(status_text);
  card["status"] = std::move(status);
  card["icon"] = std::move(icon);
  card["buttons"] = std::move(buttons);
  return card;
}

// The members every bottom action card starts with, in a record with room for
// its command or route and the two availability keys added after.
Value action_record(std::string id, std::string title, std::string description, std::string cost,
                    std::string icon, std::string disabled_reason) {
  Value card = Value::object();
  // Six members are set here and set_availability adds two. A command makes nine; the market card
  // adds a route and its params instead and fills all ten.
  reserve_members(card, 10);
  card["id"] = std::move(id);
  card["title"] = std::move(title);
  card["description"] = std::move(description);
  card["cost"] = std::move(cost);
  card["icon"] = std::move(icon);
  card["disabled_reason"] = std::move(disabled_reason);
  return card;
}

// A header chip, with room for the icon path the first one adds.
Value chip(const char* icon_text, const char* title, std::string value, std::string sub, std::string status) {
  Value out = Value::object();
  reserve_members(out, 6);
  out["icon_text"] = icon_text;
  out["title"] = title;
  out["value"] = std::move(value);
  out["sub"] = std::move(sub);
  out["status"] = std::move(status);
  return out;
}

// {"type": type} alone.
Value type_command(const char* type) {
  Value command = Value::object();
  command["type"] = type;
  return command;
}

// {"type": type, key: id}, sized up front.
Value command_of(const char* type, const char* key, const std::string& id) {
  Value command = Value::object();
  reserve_members(command, 2);
  command["type"] = type;
  command[key] = id;
  return command;
}

// Titles for the button that serves one item. The risk numbers inside them are fixed wording, not
// read from the item record or the balance. An id without its own line gets the general home meal
// title.
std::string ration_title(const std::string& id) {
  if (id == "dirty_water") return "直接饮用·风险+25";
  if (id == "clean_water") return "分一碗干净水";
  if (id == "rabbit_meat" || id == "pheasant_meat" || id == "boar_meat") return "生食救急·风险+45";
  if (id == "sweet_potato") return "做一顿红薯饭";
  if (id == "dried_sweet_potato") return "备一顿薯干";
  if (id == "millet_grain") return "熬一锅杂粮粥";
  if (id == "radish") return "煮一锅旱萝卜";
  if (id == "processed_wild_roots") return "端上草根糊";
  return "做一顿家常饭";
}

// Titles for the use button of items outside the fireseed list; _item_card takes its fireseed
// titles from its own table. An id not named here gets the general title at the end.
std::string use_title(const std::string& id) {
  if (id == "glass_pane") return "安装防潮窗";
  if (id == "clean_bandage") return "包扎伤员";
  if (id == "wild_herbs") return "煎药降一级病症";
  if (id == "herbal_pack") return "清除病症并回血";
  return "照看";
}

// The market's commodity rule for grain contracts.
std::string contract_commodity(const std::string& value) {
  if (value == "military_ration" || value == "military" || value == "army_ration") return "military_ration";
  if (value == "sweet_potato" || value == "potato") return "sweet_potato";
  return "millet";
}

std::string contract_commodity_name(const std::string& commodity) {
  // Running the rule again on an already converted name is harmless, since each of its three
  // results maps to itself. So this accepts both raw contract values and the names stored in a
  // contract group. Unknown or empty text reads as millet.
  const std::string c = contract_commodity(commodity);
  if (c == "sweet_potato") return "红薯";
  if (c == "military_ration") return "军粮";
  return "粟米";
}

// The words for the one risk that is shown. Title, sub and status fill the header chip, title and
// status are repeated in the summary, and banner is the page's longer sentence.
struct Risk {
  std::string title, sub, status, banner;
};

// The first match wins, so the order of the tests is the order of urgency: no food, no or little
// water, overload, little food, little room. With 2 days of food and 3 units of water the water
// danger is returned and the food warning is not seen. Even the last case returns "warning"; no
// path gives a normal status.
Risk risk_of(int64_t food_days, int64_t water, const Value& overload) {
  const double pct = get_float(overload, "capacity_pct");
  // Cut down for the texts only; the tests use the exact value. At 80.5 the store is past the 80.0
  // limit, yet the text shows 80%.
  const int64_t whole_pct = static_cast<int64_t>(pct);
  if (food_days <= 0) {
    return {"风险高｜断粮", "能入口的存粮已见底", "danger",
            "家里能入口的存粮已经见底，先别谈囤货，今晚要有一口热糊。"};
  }
  // Kept apart from the "3 or less" case so that an empty store is said to have no water at all
  // instead of "only 0 left". A negative total lands here too.
  if (water <= 0) {
    return {"风险高｜缺水", "仓里没水｜掰开算", "danger",
            "仓里一升水都没有，先去河床取水或蒸馏备水，别让喉咙里的火熬着。"};
  }
  if (water <= 3) {
    return {"风险高｜缺水", fmt("水%d升｜掰开算", water), "danger",
            fmt("仓里只剩%d升水，先取水或蒸馏，别让喉咙里的火熬着。", water)};
  }
  if (get_bool(overload, "overloaded")) {
    const int64_t overflow = get_int(overload, "overflow");
    return {"风险高｜超载", fmt("多压%d格｜先整理", overflow), "danger",
            fmt("仓角已经多压出%d格负重，物资不会丢，但再不整理就容易返潮难取。", overflow)};
  }
  // Zero and below have already returned, so this text is only ever filled with 1 or 2.
  if (food_days <= 2) {
    return {"风险中｜粮紧", fmt("口粮只够%d日｜早做打算", food_days), "warning",
            fmt("仓里的口粮只够 %d 日，鲜货先吃，干粮压住仓底，有空去市集补些粮。", food_days)};
  }
  if (pct > 80.0) {
    return {"风险中｜逼仄", fmt("仓容%d%%｜易受潮", whole_pct), "warning",
            fmt("仓角已占%d%%，得等仓库夯土完工后再谈翻晒。", whole_pct)};
  }
  // Used and free shares are cut down separately, so they needn't add up to 100: at 33.5 the texts
  // show 33% used and 66% free. This point is reached only at 80 or below, which leaves at least
  // 20% to report.
  const int64_t free_pct = static_cast<int64_t>(100.0 - pct);
  return {"风险低｜待补", fmt("仓容%d%%｜粮偏少", free_pct), "warning",
          fmt("仓里还有%d%%空处，真正缺的是能让家人安心的粮袋。", free_pct)};
}

}  // namespace

// --- Text rules ----------------------------------------------------------------------------------

std::string StorageReadModel::food_days_text(int64_t days) {
  if (days <= 0) return "0日｜撑不过";
  if (days == 1) return "1日｜再熬一晚";
  if (days == 2) return "2日｜缓口气";
  return fmt("%d日｜不断火", days);
}

std::string StorageReadModel::capacity_text(int64_t used, int64_t capacity) {
  // Tested first so that a store holding 0 or 1 reads as empty, even when the capacity is just as
  // small: 1/1 is "empty", not "nearly full".
  if (used <= 1) return fmt("%d/%d｜空仓", used, capacity);
  // Past the capacity the store says it is over, not nearly full.
  if (used > capacity) return fmt("%d/%d｜超载", used, capacity);
  // Only an exact match counts as nearly full. 49/50 still reads as having room, 50/50 as nearly
  // full and 51/50 as overloaded.
  if (used == capacity) return fmt("%d/%d｜快满", used, capacity);
  return fmt("%d/%d｜尚有空", used, capacity);
}

std::string StorageReadModel::money_text(int64_t silver_wen) {
  // Zero and debt both show as an empty purse of 0. From 1000 wen up the amount goes through the
  // shared money format; from 1 to 999 it is printed as plain wen.
  if (silver_wen <= 0) return fmt("%s｜空着", PlayerFacingNames::format_money_wen(0));
  if (silver_wen >= 1000) return fmt("%s｜尚厚", PlayerFacingNames::format_money_wen(silver_wen, true));
  return fmt("%d文｜几串", silver_wen);
}

// The store names the weather as every page does, in the weather's own words.
std::string StorageReadModel::weather_text(const std::string& key) {
  return IWeatherSystem::weather_text_for_weather(key);
}

std::string StorageReadModel::queue_time_text(int64_t minutes) {
  // Whole hours drop the minutes: 120 gives 2 hours, 135 gives 2 hours 15 minutes. Below an hour
  // only minutes are shown, and a negative rest is raised to 0.
  if (minutes >= 60) {
    const int64_t rest = minutes % 60;
    return rest == 0 ? fmt("剩余 %d时", minutes / 60) : fmt("剩余 %d时%d分", minutes / 60, rest);
  }
  return fmt("剩余 %d分", std::max<int64_t>(0, minutes));
}

int64_t StorageReadModel::food_days(const Value& state, const Value& stock) const {
  const Value& economy = dict_ref(state, "economy");
  // The state's own daily need is preferred. A missing, zero or negative one falls back to the
  // household figure, so the division below always has a usable need.
  double need = get_float(economy, "daily_food_need");
  if (need <= 0.0) need = FoodEconomyResolver::household_daily_need();
  // Everything that can feed the house is added up: loose grain, the food value of the stock and
  // the remainder carried in the economy section, which counts only when positive. The stock is
  // passed in because callers have already normalized it.
  const double total = get_float(state, "grain_sheng", DEFAULT_GRAIN) +
                       FoodEconomyResolver::total_food_value(stock, _storage.items()) +
                       std::max(0.0, get_float(economy, "food_remainder"));
  // The slack keeps float noise (5.4 / 2.7) from counting an extra day.
  return static_cast<int64_t>(std::ceil(std::max(0.0, total) / std::max(need, 0.1) - 1e-9));
}

std::string StorageReadModel::grain_amount_text(const Value& state, const Value& stock) const {
  const double grain = get_float(state, "grain_sheng", DEFAULT_GRAIN);
  int64_t weight = 0;
  // Adds up the stock that is counted by weight. Food counted in portions isn't part of this
  // figure.
  for (const auto& [id, amount] : stock.items()) {
    if (FoodEconomyResolver::is_weight_food(_storage.item_record(id))) weight += as_int(amount);
  }
  // Weighed food takes precedence over the grain tiers: 1.2 of grain plus 10 jin of food shows
  // both numbers. Only without it do the tiers apply: 0.5 is bran, 1.9 is mixed grain and 2.0 is
  // already a surplus.
  if (weight > 0) return fmt("%.1f升杂粮+%d斤食物｜压手", grain, weight);
  if (grain <= 0.5) return fmt("%.1f升｜麦麸", grain);
  if (grain < 2.0) return fmt("%.1f升｜杂粮", grain);
  return fmt("%.1f升｜有余粮", grain);
}

// --- The overview ----------------------------------------------------------------------------------

Value StorageReadModel::build(const Value& state) const {
  // Normalized once here and then handed to the helpers, so the day count, the lists, the market
  // card and the returned inventory all rest on the same counts.
  Value stock = _storage.normalize_inventory(value_ref(state, "inventory"));
  const double grain = get_float(state, "grain_sheng", DEFAULT_GRAIN);
  Value overload = _storage.storage_overload_snapshot(state);
  const int64_t used = get_int(overload, "used", 0);
  const int64_t capacity = get_int(overload, "capacity", 1);
  const int64_t overflow = get_int(overload, "overflow");
  const bool overloaded = get_bool(overload, "overloaded");
  const double pct = get_float(overload, "capacity_pct");
  const int64_t days = food_days(state, stock);
  const int64_t water = WaterEconomyResolver::total_water(state);
  const Risk risk = risk_of(days, water, overload);
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  // The section with defaults filled in serves the capacity chip's sub line and the harvest
  // ledger. The queue cards and organized_level read the state's own storage section instead.
  const Value section = _storage.ensure_state_defaults(value_ref(state, "storage"), state);
  const int64_t silver = purse(state);

  const std::string capacity_value = capacity_text(used, capacity);
  std::string capacity_sub = "空处多，粮却少";
  // Overload hides the busy drying rack: when both hold, the sub line tells the player to tidy up
  // first.
  if (overloaded) {
    capacity_sub = fmt("多压%d格｜先整理扩仓", overflow);
  } else if (!array_ref(section, "processing_queue").empty()) {
    capacity_sub = "晒架正忙";
  }
  const std::string grain_text = grain_amount_text(state, stock);

  Value chips = Value::array();
  // The money chip must stay first, because refresh_purse replaces the chip at index 0 without
  // checking which one it is.
  chips.push_back(money_chip(silver));
  // Same limit of 80 as in risk_of, so this chip and the risk wording turn to a warning at the
  // same point. Overload is tested first because it outranks a high percentage.
  chips.push_back(chip("仓", "仓中余粮", capacity_value, capacity_sub,
                       overloaded ? "danger" : (pct > 80.0 ? "warning" : "normal")));
  // The cuts at 0 and 2 days match those in risk_of; changing one without the other would let the
  // two chips contradict each other.
  chips.push_back(chip("粮", "口粮能撑", food_days_text(days), grain_text,
                       days <= 0 ? "danger" : (days <= 2 ? "warning" : "positive")));
  chips.push_back(chip("险", "仓储风险", risk.title, risk.sub, risk.status));
  const std::string weather = get_string(state, "weather", "drought_heat");
  Value top = Value::object();
  reserve_members(top, 4);
  top["show_header"] = true;
  top["day_text"] = DAY_TEXT;
  top["weather_text"] = fmt("第%d日 · %s", day, weather_text(weather));
  top["chips"] = std::move(chips);

  // child_satiety wins whenever it is present, even if child_hunger is there too. The key's
  // presence decides, so a stored 0 is kept and not replaced by the default.
  const int64_t child = has(state, "child_satiety")  ? get_int(state, "child_satiety", DEFAULT_CHILD)
                        : has(state, "child_hunger") ? get_int(state, "child_hunger", DEFAULT_CHILD)
                                                     : DEFAULT_CHILD;
  // The condition picks the format string, not the argument, so both texts must keep exactly one
  // %s.
  const std::string consumption =
      fmt(grain <= 0.5 || child < 20 ? "消耗%s｜先喂丫丫" : "消耗%s｜还能过夜", "按人口结算");
  std::string main_grain;
  for (const std::string& id : MAIN_GRAINS) {
    const int64_t amount = get_int(stock, id);
    if (amount <= 0) continue;
    const Value& record = _storage.item_record(id);
    main_grain = fmt("%d%s｜%s", amount, FoodEconomyResolver::is_weight_food(record) ? "斤" : "份",
                     get_string(record, "name", "救命粮"));
    break;
  }
  // Reached when none of the main grains is in stock. The card then falls back to the loose grain,
  // and both formats take it as one decimal.
  if (main_grain.empty()) main_grain = fmt(grain <= 0.5 ? "%.1f升｜麦麸糊" : "%.1f升｜杂粮糊", grain);

  Value ledger = get_dict(section, "harvest_ledger");
  Value summary = Value::object();
  reserve_members(summary, 14);
  summary["capacity_value"] = capacity_value;
  summary["capacity_pct"] = pct;
  summary["today_consumption"] = consumption;
  summary["main_grain"] = main_grain;
  summary["storage_status"] = risk.title;
  summary["storage_status_type"] = risk.status;
  summary["effective_capacity_slots"] = capacity;
  summary["load_used"] = used;
  summary["overflow_slots"] = overflow;
  // Copied here because the original is moved into the result at the end. The ledger below is
  // treated the same way.
  summary["storage_overload"] = overload;
  summary["organized_level"] = get_int(dict_ref(state, "storage"), "organized_level");
  summary["organized_level_max"] = StorageSystem::ORGANIZED_LEVEL_MAX;
  summary["harvest_ledger"] = ledger;
  summary["illustration"] = ILLUSTRATION;

  // Key by key into a record with room for all: a list built in place would
  // grow, and every growth copies the large members already in it.
  Value out = Value::object();
  reserve_members(out, 10);
  out["top"] = std::move(top);
  out["summary"] = std::move(summary);
  // Worked out once and shared, so the ration action, the grain card and the per-item buttons all
  // follow the same meal decision.
  const Meal meal = _meal(state);
  out["categories"] = _categories(state, stock, meal);
  out["processing_queue"] = _queue_cards(state);
  out["risk_banner"] = risk.banner;
  out["bottom_actions"] = _bottom_actions(state, stock, meal);
  // stock is given away here, so everything that reads it has to run earlier: food_days,
  // grain_amount_text, _categories and _bottom_actions.
  out["inventory"] = std::move(stock);
  out["capacity_pct"] = pct;
  out["storage_overload"] = std::move(overload);
  out["harvest_ledger"] = std::move(ledger);
  return out;
}

// The header's first chip: the one piece of the overview that reads the purse.
Value StorageReadModel::money_chip(int64_t silver) {
  // The status changes at 2000 wen, apart from the 1000 in money_text: a purse of 1500 reads as
  // well filled but still carries "warning".
  Value out = chip("银", "手头现钱", money_text(silver), "够不够开仓，还得看粮市脸色",
                   silver >= 2000 ? "positive" : "warning");
  out["icon_path"] = PlayerFacingNames::currency_icon_for_wen(silver);
  return out;
}

// The one place that knows where the purse is kept. build and refresh_purse both go through it, so
// a refreshed chip matches a freshly built one.
int64_t StorageReadModel::purse(const Value& state) {
  return get_int(dict_ref(state, "market"), "silver_wen");
}

Value StorageReadModel::market_reads(const Value& state) {
  const Value& market = dict_ref(state, "market");
  // The market values, besides the purse, that this class reads directly: the counting house level
  // decides the first bottom action, and the contracts fill the contract cards. The order is
  // fixed, level first and contracts second. Another direct market read in this class belongs in
  // this list too.
  Value out = Value::array();
  out.push_back(value_ref(market, "counting_house_level"));
  out.push_back(value_ref(market, "contracts"));
  return out;
}

void StorageReadModel::refresh_purse(Value& overview, const Value& state) {
  // Patches an overview already built instead of building it again. If top or chips is missing, or
  // chips is empty or no array, the overview is left as it was. Every other member stays
  // untouched.
  Value* top = find(overview, "top");
  Value* chips = top != nullptr ? find(*top, "chips") : nullptr;
  if (chips != nullptr && chips->is_array() && !chips->empty()) (*chips)[0] = money_chip(purse(state));
}

StorageReadModel::Meal StorageReadModel::_meal(const Value& state) const {
  StorageSystem::MealCheck check = _storage.meal_check(state);
  Meal meal;
  meal.allowed = check.allowed;
  meal.body = std::move(check.body);
  // May come back empty, meaning nothing can be served. _bottom_actions and _grain_card test for
  // that before offering a meal; _item_card uses only allowed and body.
  meal.ration_item = _storage.choose_ration_item(state, "");
  return meal;
}

// --- Queue cards -------------------------------------------------------------------------------------

Value StorageReadModel::_queue_cards(const Value& state) const {
  Value cards = Value::array();
  for (const Value& entry : array_ref(dict_ref(state, "storage"), "processing_queue")) {
    if (!entry.is_object()) continue;
    const Value& recipe = dict_ref(_storage.recipes(), get_string(entry, "recipe_id"));
    // The entry's own text wins, then the recipe's queue text, then a general sentence, so a card
    // never has an empty description.
    std::string description = get_string(entry, "description");
    if (description.empty()) description = get_string(recipe, "queue_text");
    if (description.empty()) description = "仓储加工正在推进";
    // The recipe's full time is only the starting value. A numeric remaining_minutes in the entry
    // replaces it, and that includes 0, which shows as 0 minutes left; a missing or non-numeric
    // one leaves the recipe's time in place.
    int64_t remaining = get_int(recipe, "time_minutes", StorageSystem::DEFAULT_RECIPE_MINUTES);
    if (const Value* r = find(entry, "remaining_minutes"); r != nullptr && is_number(*r))
      remaining = as_int(*r);
    std::string icon = get_string(entry, "icon");
    if (icon.empty()) icon = ICON_DRYING_RACK;
    cards.push_back(Value{{"id", get_string(entry, "id")},
                          {"name", get_string(entry, "name")},
                          {"description", description},
                          {"remaining_time", queue_time_text(remaining)},
                          {"progress", _storage.entry_progress(entry)},
                          {"icon", icon}});
  }
  return cards;
}

// --- Bottom actions ------------------------------------------------------------------------------------

Value StorageReadModel::_bottom_actions(const Value& state, const Value& stock, const Meal& meal) const {
  // Gives four cards in a fixed order: one slot for building or tidying, then ration, drying and
  // market. Cards that can't be used are still returned, but locked.
  const Value& balance = _storage.balance();
  const Value& raw_inventory = dict_ref(state, "inventory");
  Value actions = Value::array();
  // The level to be built next, not the current one. At level 0 this is 1, which picks the title
  // for a first build; at the top level it passes the maximum and the slot goes to tidying.
  const int64_t rack_next = get_int(dict_ref(state, "storage"), "drying_rack_level") + 1;
  // The first slot shows one thing at a time. The counting house comes first for as long as its
  // level is 0, then the drying rack while long-form facilities are on and a level is left to
  // build, and otherwise tidying.
  if (get_int(dict_ref(state, "market"), "counting_house_level") == 0) {
    const Value costs = get_dict(dict_ref(balance, "counting_house_upgrade_costs"), "1");
    std::vector<std::string> parts;
    bool payable = true;
    for (const auto& [id, amount] : costs.items()) {
      // Labor is checked against the state itself, not the inventory, and the continue keeps it
      // out of the cost text. It can lock the card without being listed there.
      if (id == "labor") {
        payable = payable && get_int(state, "labor") >= as_int(amount);
        continue;
      }
      // An item without a name of its own below is shown by its id.
      std::string name = id;
      if (id == "wood_bundle") name = "木料";
      if (id == "cloth") name = "粗布";
      if (id == "stone_chunk") name = "石料";
      if (id == "scrap_iron") name = "废铁";
      parts.push_back(fmt("%s%d", name, as_int(amount)));
      payable = payable && get_int(raw_inventory, id) >= as_int(amount);
    }
    const std::string cost = join(parts, " · ");
    Value card =
        action_record("storage_build_counting_house", "腾屋立账房", "把粮契、出入和风险分格记清", cost,
                      ICON_WAREHOUSE, payable ? std::string() : fmt("立账房需要%s，当前不足。", cost));
    card["command"] = type_command("market.build_counting_house");
    set_availability(card, payable, "primary");
    actions.push_back(std::move(card));
  } else if (get_bool(balance, "longform_facilities_enabled") &&
             rack_next <= StorageSystem::DRYING_RACK_LEVEL_MAX) {
    const Value costs = _storage.drying_rack_cost(rack_next);
    std::vector<std::string> parts;
    // This list fixes the order of the cost text, and parts with a zero cost are skipped. It is
    // for display only: whether the rack can be paid for is decided by can_pay_drying_rack. A new
    // kind of cost would have to be added here to be seen.
    for (const char* id : {"wood_bundle", "cloth", "moldy_rope", "labor"}) {
      if (get_int(costs, id) > 0)
        parts.push_back(fmt("%s%d", PlayerFacingNames::name_of(id), get_int(costs, id)));
    }
    const std::string cost = join(parts, " · ");
    const bool payable = _storage.can_pay_drying_rack(state);
    Value card = action_record("storage_build_drying_rack", rack_next == 1 ? "搭起晒棚" : "加固晒棚",
                               "垫高鲜薯，避开仓角潮气", cost, ICON_DRYING_RACK,
                               fmt("搭晒棚需要%s，当前不足。", cost));
    card["command"] = type_command("storage.build_drying_rack");
    set_availability(card, payable, "primary");
    actions.push_back(std::move(card));
  } else {
    const int64_t cost =
        get_int(balance, "organize_energy_cost", StorageSystem::DEFAULT_ORGANIZE_ENERGY_COST);
    // Exactly enough energy is enough. The number in the card's cost text is the price of tidying,
    // not the energy left.
    const bool available = get_int(state, "energy", StorageSystem::DEFAULT_ENERGY) >= cost;
    Value card = action_record("storage_organize", "整理仓库", "粮袋水囊分开放好",
                               fmt(available ? "体力%d｜整理仓角" : "体力%d｜先留喘息", cost), ICON_WAREHOUSE,
                               "你眼前发虚，仓角再乱也得先留一口气。");
    card["command"] = type_command("storage.organize");
    set_availability(card, available, "secondary");
    actions.push_back(std::move(card));
  }

  {
    const std::string& item = meal.ration_item;
    // Separates three cases: an item and an open meal can be served; no item means there is
    // nothing to eat or drink; an item without an open meal means waiting for the next one.
    const bool can_serve = !item.empty() && meal.allowed;
    std::string reason = NO_FOOD_WATER;
    // The meal check's text is used only if there is something to serve. With nothing in store,
    // the "no food or water" reason stands whatever the meal check says.
    if (!item.empty() && !meal.body.empty()) reason = meal.body;
    Value card = action_record(
        "storage_ration", can_serve ? "分配口粮" : (item.empty() ? "暂无口粮" : "等待下一顿"),
        can_serve ? "先让灶台有一口热气" : "本时段已经开过灶",
        can_serve ? fmt("%d斤｜家庭一顿", FoodEconomyResolver::ration_cost_jin(_storage.item_record(item)))
                  : std::string(item.empty() ? "缺入口吃水" : "等待下一顿"),
        ICON_RICE_BOWL, reason);
    card["command"] = command_of("storage.distribute_ration", "item_id", item);
    set_availability(card, can_serve, "primary");
    actions.push_back(std::move(card));
  }

  {
    // The same command is previewed and put on the card, so the availability shown belongs to
    // exactly what a press would send.
    const Value command = Value{{"type", "storage.start_processing"},
                                {"recipe_id", DRYING_RECIPE},
                                {"item_id", DRYING_ITEM},
                                {"source_purpose", "free"}};
    const Value preview = _storage.preview(state, command);
    const bool available = get_bool(preview, "available");
    std::string reason = get_string(preview, "body");
    if (reason.empty()) reason = DRYING_REASON_FALLBACK;
    // The 15 and 5 jin in the cost text are written out here, not read from the recipe, so a
    // change to the recipe's amounts has to be repeated here.
    Value card = action_record("storage_process", "晾晒食材", "鲜薯晒成耐放干粮",
                               available ? "15斤鲜薯｜出5斤薯干" : "暂不可晾晒", ICON_DRYING_RACK, reason);
    card["command"] = command;
    set_availability(card, available, "primary");
    actions.push_back(std::move(card));
  }

  {
    std::string item;
    for (const std::string& id : MARKETABLE) {
      if (get_int(stock, id) > 0) {
        item = id;
        break;
      }
    }
    Value card =
        action_record("storage_market", "前往集市", "到集市选择卖货铺面",
                      item.empty() ? "0袋｜没有余粮" : "1袋｜先看行情", ICON_CART, "没有余粮可前往集市。");
    // This card opens a page instead of sending a command, so it carries a route and params. The
    // params name the page it came from and the item picked above.
    card["route"] = "market";
    Value params = Value::object();
    reserve_members(params, 2);
    params["source_screen"] = "storage";
    params["storage_item_id"] = item;
    card["params"] = std::move(params);
    set_availability(card, !item.empty(), "danger");
    actions.push_back(std::move(card));
  }
  return actions;
}

// --- Category lists and item cards ------------------------------------------------------------------------

std::string StorageReadModel::storage_category_of(const std::string& c) {
  // Sorts the finer item categories into the lists of the page. Nine of them count as food, and
  // anything unknown ends up in materials, so each stocked item gets a list. The contract list is
  // never returned, since its cards come from the market's contracts.
  for (const char* food : {"粮食", "菜肴", "干粮", "肉干", "肉食", "蔬菜", "蛋类", "行粮", "调料"}) {
    if (c == food) return "粮食";
  }
  if (c == "器物" || c == "军备") return "军备";
  if (c == "药草") return "药草";
  if (c == "火种") return "火种";
  return "材料";
}

Value StorageReadModel::_item_card(const Value& state, const Value& stock, const std::string& list,
                                   const std::string& id, bool meal_allowed,
                                   const std::string& meal_body) const {
  const Value& record = _storage.item_record(id);
  const int64_t n = get_int(stock, id);
  const bool fireseed_list = list == "火种";
  std::string label = "已入仓";
  if (const Value* texts = find(record, "amount_texts");
      texts != nullptr && texts->is_array() && !texts->empty()) {
    // The count itself is the index, capped at the last text. With three texts a count of 1 takes
    // the second, and 2 or more takes the third. Callers make cards only for positive counts, so
    // the first text is used only when it is the sole one.
    const int64_t index = std::clamp<int64_t>(n, 0, static_cast<int64_t>(texts->size()) - 1);
    label = as_string((*texts)[static_cast<size_t>(index)], label);
  }
  // The card texts are joined by hand: one card per stocked item, and the
  // format parser costs more than the texts.
  const std::string count = std::to_string(n);
  std::string amount_text;
  if (FoodEconomyResolver::is_weight_food(record)) {
    // At least 1, so that a record with 0 can't cause a division by zero. Adding per_basket - 1
    // rounds up: at 50 per basket, 100 jin make 2 baskets and 120 make 3.
    const int64_t per_basket = std::max<int64_t>(1, get_int(record, "storage_jin_per_slot", 50));
    amount_text = count + "斤｜约" + std::to_string((n + per_basket - 1) / per_basket) + "筐｜" + label;
  } else {
    amount_text = count + "份｜" + label;
  }
  auto support = [&](const char* def) {
    const std::string text = get_string(record, "support_text");
    return text.empty() ? std::string(def) : text;
  };
  std::string support_text;
  // The order of the tag tests matters for items with several tags: fireseed comes before food,
  // and food before drink. An item tagged both edible and drink is therefore described in days of
  // food.
  if (has_tag(record, "xinhuo") || has_tag(record, "fireseed")) {
    support_text = count + "件火种｜" + support("不可出售、不可典当、不可拆解。");
  } else if (has_tag(record, "edible") || has_tag(record, "grain")) {
    // An estimate for this item alone, at a fixed 2.7 a day, while food_days uses the state's
    // need. It rounds up with the same slack against float noise: 5 gives 2 days and 6 gives 3.
    const int64_t days =
        std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<double>(n) / 2.7 - 1e-9)));
    support_text = "可支撑全庄 " + std::to_string(days) + "日｜" + support("能入口的救命粮");
  } else if (has_tag(record, "drink")) {
    support_text = "可供饮水 " + count + "次｜" + support("能入口的水");
  } else {
    support_text = count + "件可用｜" + support("先记入仓簿，等需要时再取。");
  }
  std::string status_text = "状态: 可用";
  std::string status = "normal";
  if (fireseed_list) {
    status_text = "状态: 薪火物品";
    status = id == "water_purification_tablet" ? "positive" : "normal";
  } else if (list == "粮食") {
    status_text =
        id == "dried_sweet_potato" ? "状态: 良好" : (id == "sweet_potato" ? "状态: 安全" : "状态: 可配给");
    status = id == "millet_grain" ? "warning" : "positive";
  }
  std::string icon = get_string(record, "icon");
  if (icon.empty()) icon = ICON_WAREHOUSE;

  Value buttons = Value::array();
  const Value use_command = command_of("storage.use_supply", "item_id", id);
  if (fireseed_list) {
    struct Action {
      const char* item;
      const char* prefix;
      const char* title;
      const char* reason;  // fixed reason, or the preview's fallback
      bool by_preview;
    };
    // One row for each fireseed item that can be used from its card. Rows without a preview follow
    // the dirty water rule below and keep their fixed reason; for the others the preview decides,
    // and the text here is only its fallback.
    static const Action ACTIONS[] = {
        {"water_purification_tablet", "purify_", "净化三份浑水", "仓里不足三份污水，净水片暂时用不上。",
         false},
        {"filter_cartridge", "filter_", "滤净三份浑水", "至少备下三份污水，滤芯才值得启封。", false},
        {"glass_pane", "install_", "安装防潮窗", "需要1级粮仓和玻璃制造科技。", true},
        {"drought_cotton_seed", "open_", "启封棉种", "棉种样品尚未入仓。", true},
        {"clean_bandage", "bandage_", "包扎伤员", "当前没有低于满血的伤员。", true},
    };
    for (const Action& a : ACTIONS) {
      if (id != a.item) continue;
      // The rule for the two water items: at least 3 dirty water in stock. For preview rows the
      // result is overwritten just below.
      bool available = get_int(stock, "dirty_water") >= 3;
      std::string reason = a.reason;
      if (a.by_preview) {
        const Value preview = _storage.preview(state, use_command);
        available = get_bool(preview, "available");
        if (!get_string(preview, "body").empty()) reason = get_string(preview, "body");
      }
      buttons.push_back(button(std::string(a.prefix) + id, a.title, available, reason, use_command));
    }
    // Added to every fireseed card, after the use button if there is one. An item without a row in
    // the table shows only this locked button.
    buttons.push_back(Record(5)("id", "inspect_" + id)("title", "不可出售")("type", "secondary")(
                          "state", "locked")("disabled_reason", "火种物品不可出售、不可典当、不可拆解。")
                          .v);
  } else {
    if (_storage.is_ration_item(state, id)) {
      // Drinks don't wait for the meal rule: water can be handed out even when no meal is open,
      // while food is locked until the next one.
      const bool now = _storage.is_drink(id) || meal_allowed;
      buttons.push_back(button("ration_" + id, now ? ration_title(id) : "下一顿再做", now,
                               meal_body.empty() ? std::string(NEXT_MEAL_FALLBACK) : meal_body,
                               command_of("storage.distribute_ration", "item_id", id)));
    }
    const std::string recipe = _storage.drying_recipe_for_item(id);
    if (!recipe.empty()) {
      buttons.push_back(Record(4)("id", "process_" + id)("title", "制作干粮")("type", "secondary")(
                            "command", Record(4)("type", "storage.start_processing")("recipe_id", recipe)(
                                           "item_id", id)("source_purpose", "free")
                                           .v)
                            .v);
    }
    if (_storage.is_use_item(id)) {
      // Leads only when no ration or processing button came before it. As the processing button is
      // always secondary, a card never shows two primary buttons.
      buttons.push_back(Record(4)("id", "use_" + id)("title", use_title(id))(
                            "type", buttons.empty() ? "primary" : "secondary")("command", use_command)
                            .v);
    }
    // Only for gear that got no button above. It leads to the defense page by route, with the
    // item's id in the params, and sends no command.
    if (buttons.empty() && list == "军备") {
      buttons.push_back(
          Record(5)("id", "defense_" + id)("title", "调去防线")("type", "danger")("route", "defense_event")(
              "params", Record(2)("source_screen", "storage")("storage_item_id", id).v)
              .v);
    }
  }
  return list_card(&id, PlayerFacingNames::display_name(id, get_string(record, "name")),
                   std::move(amount_text), std::move(support_text), std::move(status_text), std::move(status),
                   std::move(icon), std::move(buttons));
}

Value StorageReadModel::_grain_card(const Value& state, const Value& stock, const Meal& meal) const {
  const double grain = get_float(state, "grain_sheng", DEFAULT_GRAIN);
  // Looks through the whole stock, since one edible or drinkable item with a positive count is
  // enough to keep the card from its critical wording.
  bool edible_or_drink = false;
  for (const auto& [id, amount] : stock.items()) {
    const Value& record = _storage.item_record(id);
    if (as_int(amount) > 0 && (has_tag(record, "edible") || has_tag(record, "drink"))) edible_or_drink = true;
  }
  const bool critical = grain <= 0.5 && !edible_or_drink;
  const std::string& item = meal.ration_item;
  // The same test on the same meal as in the ration action, so this card and that action open and
  // lock together.
  const bool can_serve = !item.empty() && meal.allowed;
  std::string reason = NO_FOOD_WATER;
  if (!item.empty() && !meal.body.empty()) reason = meal.body;
  const std::string title = can_serve ? ration_title(item) : (item.empty() ? "暂无口粮" : "下一顿再开灶");
  Value buttons = Value::array();
  buttons.push_back(button("ration_grain_sheng", title, can_serve, reason,
                           command_of("storage.distribute_ration", "item_id", item)));
  const std::string card_id = "grain_sheng";
  return list_card(&card_id, "家中口粮", grain_amount_text(state, stock),
                   critical ? "撑不过今晚" : "先让灶台别断火", critical ? "状态: 危急" : "状态: 勉强",
                   critical ? "danger" : "warning", ICON_GRAIN_BOWL, std::move(buttons));
}

Value StorageReadModel::categories(const Value& state) const {
  // Builds the lists alone, for callers that don't need the whole overview. It prepares the stock
  // and the meal the same way as build does.
  const Value stock = _storage.normalize_inventory(value_ref(state, "inventory"));
  return _categories(state, stock, _meal(state));
}

Value StorageReadModel::_categories(const Value& state, const Value& stock, const Meal& meal) const {
  auto placeholder = [](const std::string& category) {
    const char* icon =
        category == "药草" ? ICON_HERB : (category == "火种" ? ICON_XINHUO_LIBRARY : ICON_WAREHOUSE);
    return list_card(nullptr, category, "还没入仓", "眼下先顾吃水，余物等探索后再记账。", "状态: 待补",
                     "warning", icon, Value::array());
  };
  // Room for every list up front (a growing record copies the lists it holds);
  // each item's list and the meal rule are worked out once, not once per list.
  Value out = Value::object();
  reserve_members(out, CATEGORY_ORDER.size());
  struct Stocked {
    // Points at a key inside the item table, so that table must not change while this list is in
    // use.
    const std::string* id;
    std::string list;
  };
  std::vector<Stocked> stocked;
  // Walks the item table, not the stock. Cards therefore follow the table's order, and a stocked
  // id without an item record gets no card.
  for (const auto& [id, record] : _storage.items().items()) {
    if (get_int(stock, id) <= 0) continue;
    stocked.push_back({&id, storage_category_of(get_string(record, "category"))});
  }
  for (const std::string& list : CATEGORY_ORDER) {
    if (list == "契约") {
      out[list] = _contract_cards(state);
      continue;
    }
    if (list == "火种") {
      out[list] = _fireseed_list(state, stock);
      continue;
    }
    Value cards = Value::array();
    // Always added first, so the food list has a card even with no food in stock.
    if (list == "粮食") cards.push_back(_grain_card(state, stock, meal));
    for (const Stocked& item : stocked) {
      if (item.list == list)
        cards.push_back(_item_card(state, stock, list, *item.id, meal.allowed, meal.body));
    }
    // The gate card closes the arms list whether or not there is any gear. With no defense state
    // stored it says the fence isn't built yet.
    if (list == "军备") {
      std::string defense = get_string(dict_ref(state, "manor"), "defense_state");
      if (defense.empty()) defense = "篱墙未成";
      cards.push_back(list_card(nullptr, "院门防线", defense, "流寇夜里若来，先看这道门能撑多久",
                                "状态: 待布防", "danger", ICON_CALTROP, Value::array()));
    } else if (cards.empty()) {
      // An empty materials or herbs list gets one card saying nothing is stored yet, so neither
      // goes out blank.
      cards.push_back(placeholder(list));
    }
    out[list] = std::move(cards);
  }
  return out;
}

// --- The fireseed list
// ----------------------------------------------------------------------------------------

Value StorageReadModel::_fireseed_list(const Value& state, const Value& stock) const {
  const Value& xinhuo = dict_ref(state, "xinhuo");
  const bool activated = get_bool(xinhuo, "activated");
  Value cards = Value::array();
  Value library_buttons = Value::array();
  library_buttons.push_back(button("open_xinhuo_library", "查看火种库", activated,
                                   "第一锅草根糊成功后，薪火系统才会激活。",
                                   Value{{"type", "ui.open_xinhuo_library"}}));
  const std::string library_id = "xinhuo_library_entry";
  cards.push_back(list_card(&library_id, "火种库", fmt("当前薪火：%d", get_int(xinhuo, "points")),
                            "永久关键件只兑一次｜本章不设总次数", activated ? "状态: 已激活" : "状态: 未激活",
                            activated ? "positive" : "warning", ICON_XINHUO_LIBRARY,
                            std::move(library_buttons)));
  const Value& claimed_ids = array_ref(xinhuo, "free_claimed_item_ids");
  for (const FreeSource& source : FREE_SOURCES) {
    const bool claimed = kit::list_has_text(claimed_ids, source.id);
    // All three conditions are needed: the system is active, the first batch is unlocked and the
    // seed hasn't been claimed. An active system with batch 0 still shows the seed as locked by
    // the story.
    const bool claimable = activated && get_int(xinhuo, "unlocked_batch") >= 1 && !claimed;
    Value buttons = Value::array();
    const std::string source_id = source.id;
    Value b = button("claim_" + source_id, claimed ? "已领取" : "领取种源", claimable,
                     claimed ? "基础种源每种只可免费领取一次。" : "薪火系统激活后才能领取基础种源。",
                     command_of("xinhuo.claim_free_source", "source_id", source_id));
    buttons.push_back(std::move(b));
    cards.push_back(list_card(
        &source_id, source.name, "免费领取一次", source.effect,
        std::string("状态: ") + (claimed ? "已领取" : (claimable ? "可领取" : "剧情未解锁")),
        claimed ? "positive" : (claimable ? "normal" : "warning"), source.icon, std::move(buttons)));
  }
  for (const auto& [id, record] : _storage.items().items()) {
    if (get_string(record, "category") != "火种" || get_int(stock, id) <= 0) continue;
    // The meal arguments have no effect here, because for this list _item_card takes the branch
    // without ration buttons.
    cards.push_back(_item_card(state, stock, "火种", id, false, ""));
  }
  return cards;
}

// --- Contract cards
// ---------------------------------------------------------------------------------------------

Value StorageReadModel::_contract_cards(const Value& state) const {
  const Value& contracts = array_ref(dict_ref(state, "market"), "contracts");
  Value cards = Value::array();
  if (contracts.empty()) {
    cards.push_back(Value{{"name", "粮契账页"},
                          {"amount_text", "暂无契卷"},
                          {"support_text", "临安粮市还没把命数压进仓里"},
                          {"status_text", "状态: 空着"},
                          {"status", "normal"},
                          {"icon", ICON_BLUEPRINT},
                          {"buttons", Value::array()}});
    return cards;
  }
  // Contracts of the same direction and commodity share one card. count adds up their amounts, so
  // it isn't the number of contract entries.
  struct Group {
    std::string direction, commodity;
    int64_t count = 0;
  };
  std::vector<Group> groups;
  for (const Value& contract : contracts) {
    if (!contract.is_object()) continue;
    // Anything other than "short" counts as a buy, including a missing type.
    const std::string direction = get_string(contract, "type") == "short" ? "short" : "buy";
    const std::string commodity = contract_commodity(get_string(contract, "commodity", "millet"));
    // A missing, zero or negative amount counts as 1, so an entry always shows up in its group's
    // total.
    const int64_t amount = std::max<int64_t>(1, get_int(contract, "amount", 1));
    // A plain search is enough, as two directions and three commodities allow at most six groups,
    // and it keeps them in the order first met. Buys of 2 millet and 4 of an unknown commodity
    // plus a short of 1 potato give two cards: millet buy ×6, then sweet potato short ×1.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return g.direction == direction && g.commodity == commodity;
    });
    if (it == groups.end()) {
      groups.push_back({direction, commodity, amount});
    } else {
      it->count += amount;
    }
  }
  for (const Group& g : groups) {
    cards.push_back(Value{{"name", fmt("%s%s粮契 ×%d", contract_commodity_name(g.commodity),
                                       g.direction == "short" ? "看跌" : "看涨", g.count)},
                          {"amount_text", fmt("共%d张粮契底单", g.count)},
                          {"support_text", "盈亏都压在米价风声上"},
                          {"status_text", "状态: 待平仓"},
                          {"status", "warning"},
                          {"icon", ICON_BLUEPRINT},
                          {"buttons", Value::array()}});
  }
  return cards;
}

}  // namespace tv

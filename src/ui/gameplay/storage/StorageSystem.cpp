// StorageSystem. Sections: the command table and texts; constants and small
// helpers; construction and catalog; protocol (daily step, read model);
// rations and meals; organising and supplies; drying rack and queue; load and
// capacity; the section applier and its defaults pass. Each command has its
// check, its preview and its build side by side.

#include "ui/gameplay/storage/StorageSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "engine/core/KeyFinder.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/CombustibleResourceResolver.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/InventoryAllocationResolver.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/storage/StorageReadModel.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// No storage command moves the clock or takes a roll.
const CommandTable<StorageSystem>& StorageSystem::command_table() {
  using M = StorageSystem;
  // Each row ties a command name to its check, build and preview members, in that order. The three
  // parts read the state for themselves, so a rule that picks an item or a target must be worked
  // out by the same helper in all of them; choose_ration_item, _medicine_choice and
  // most_injured_member serve that end here.
  static const CommandTable<M> table{
      {"storage.distribute_ration", &M::check_ration, &M::build_ration, &M::preview_ration},
      {"storage.organize", &M::check_organize, &M::build_organize, &M::preview_organize},
      {"storage.use_supply", &M::check_supply, &M::build_supply, &M::preview_supply},
      {"storage.start_processing", &M::check_processing, &M::build_processing, &M::preview_processing},
      {"storage.build_drying_rack", &M::check_drying_rack, &M::build_drying_rack, &M::preview_drying_rack},
  };
  return table;
}

namespace {

// --- Player-facing texts: rations -------------------------------------------------------
constexpr const char* RATION_EMPTY_TITLE = "锅里还空";
constexpr const char* RATION_EMPTY_BODY = "仓里没有能立刻入口的吃水，先去荒野或田里寻一口活路。";
constexpr const char* RATION_EMPTY_EMPHASIS = "仓里没有";
constexpr const char* RATION_PREVIEW_DRINK_TITLE = "分一碗饮水";
constexpr const char* RATION_PREVIEW_DRINK_BODY = "先让家人喝下一碗，再谈明日。";
constexpr const char* RATION_PREVIEW_FOOD_TITLE = "分一口救命粮";
constexpr const char* RATION_PREVIEW_FOOD_BODY = "先让家人咽下一口热糊，再谈明日。";
constexpr const char* MEAL_FULL_TITLE = "这一顿先省下";
constexpr const char* MEAL_FULL_BODY = "一家人都已吃稳，再添粮只会白白糟践。";
constexpr const char* MEAL_FULL_EMPHASIS = "都已吃稳";
constexpr const char* MEAL_WAIT_TITLE = "还没到下一顿";
constexpr const char* MEAL_WAIT_BODY = "这一时段已经开过灶；推进时辰到下一顿后，才能再做一餐。";
constexpr const char* MEAL_WAIT_EMPHASIS = "下一顿";
constexpr const char* FOOD_LOG = "%d%s%s端上桌，屋里终于少了一点慌。";
constexpr const char* FOOD_TITLE = "分一口救命粮";
constexpr const char* FOOD_BODY = "%d%s%s端上桌，沈家人的饱腹终于稳了一截。";
constexpr const char* FOOD_NAME = "口粮";
constexpr const char* FOOD_EMPHASIS = "今晚";
constexpr const char* DRINK_LOG = "%d%s%s分给家人，家人饮水终于稳了一截。";
constexpr const char* DRINK_TITLE = "分一口救命水";
constexpr const char* DRINK_BODY = "%d%s%s分给家人，仓里见水、喉咙里的火先压了下去。";
constexpr const char* DRINK_NAME = "饮水";
constexpr const char* DRINK_EMPHASIS = "仓里见水";
constexpr const char* RISK_BODY = " 这能救急，但肠胃风险 +%d。";
constexpr const char* RISK_EMPHASIS = "风险 +%d";
// Used when an item record names no stock unit of its own, so an amount of 2 reads as "2斤"
// followed by the item's name.
constexpr const char* DEFAULT_STOCK_UNIT = "斤";
constexpr const char* FIRST_MEAL_FLAG = "first_meal_served_by_storage";

// --- Player-facing texts: organising -------------------------------------------------------
constexpr const char* ORGANIZE_TIRED_TITLE = "撑不住整理";
constexpr const char* ORGANIZE_TIRED_BODY = "你眼前发虚，仓角再乱也得先留一口气。";
constexpr const char* ORGANIZE_TIRED_EMPHASIS = "留一口气";
constexpr const char* ORGANIZE_PREVIEW_TITLE = "整一遍仓角";
constexpr const char* ORGANIZE_PREVIEW_BODY = "把粮袋、水囊和柴草分开，夜里伸手不会摸错。";
constexpr const char* ORGANIZE_LOG = "粮袋、水囊和柴草分开放好，夜里伸手不会摸错。";
constexpr const char* ORGANIZE_TITLE = "仓角理顺";
constexpr const char* ORGANIZE_BODY = "你把粮袋垫高，水囊靠阴处，柴草挪到门边。仓里还是穷，却不再乱。";
constexpr const char* ORGANIZE_EMPHASIS = "不再乱";

// --- Player-facing texts: supplies -----------------------------------------------------------
constexpr const char* TABLET = "water_purification_tablet";
constexpr const char* CARTRIDGE = "filter_cartridge";
constexpr const char* GLASS_PANE = "glass_pane";
constexpr const char* BANDAGE = "clean_bandage";
// This packet is checked by _supply_rule like the items above it, yet it is left out of
// has_own_rule. Callers therefore test for it beside that helper, and a new caller has to do the
// same.
constexpr const char* COTTON_PACKET = "drought_cotton_seed";
constexpr const char* PERMANENT_SETTLE_TITLE = "永久火种不可消耗";
constexpr const char* PERMANENT_BODY = "关键工具入仓即持续生效，不需要启用，也不会被消耗。";
constexpr const char* MEDICINE_NONE_TITLE = "药包未备";
constexpr const char* MEDICINE_NONE_BODY = "仓里没有能立刻照看家人的药包，先去工坊或荒野补上。";
constexpr const char* MEDICINE_TITLE = "煎药照看";
constexpr const char* MEDICINE_PREVIEW_BODY = "先把药汤煎开，让屋里的人稳住这一晚。";
constexpr const char* MEDICINE_LOG = "%s煎开后，屋里人的气息稳了一些。";
constexpr const char* MEDICINE_BODY =
    "%s压进陶碗，苦味漫开后，丫丫的抖劲慢慢松下来。荒年里这不是富余，是把人往回拉的一只手。";
constexpr const char* MEDICINE_NAME = "药包";
constexpr const char* MEDICINE_EMPHASIS = "往回拉";

// --- Player-facing texts: drying ---------------------------------------------------------------
constexpr const char* RECIPE_MISSING_TITLE = "晒架未备";
constexpr const char* RECIPE_MISSING_BODY = "这道仓储加工还没有写进账本，先别乱动粮袋。";
constexpr const char* RECIPE_MISSING_EMPHASIS = "没有写进账本";
constexpr const char* RACK_MISSING_TITLE = "晒棚未起";
constexpr const char* RACK_MISSING_BODY = "鲜薯不能直接堆在仓角，先把晒棚搭起来再切片上架。";
constexpr const char* RACK_MISSING_EMPHASIS = "晒棚";
constexpr const char* RACK_FULL_TITLE = "晒棚已经满了";
constexpr const char* RACK_FULL_PREVIEW_BODY = "当前晒棚只能同时处理%d个批次，等一批完成再上架。";
// The settle text of a full rack is shorter than the preview text above. check_processing compares
// the two and attaches the preview's words when they differ.
constexpr const char* RACK_FULL_SETTLE_BODY = "当前晒棚只能同时处理%d个批次。";
constexpr const char* INPUT_MISSING_TITLE = "材料不够";
constexpr const char* INPUT_MISSING_BODY = "还缺%s，备齐后才能上架。";
constexpr const char* FUEL_NAME = "柴火";
constexpr const char* MATERIAL_FALLBACK = "材料";
constexpr const char* DEFAULT_RECIPE_TITLE = "开始加工";
constexpr const char* DEFAULT_RECIPE_NAME = "仓储加工";
constexpr const char* DEFAULT_PREVIEW_TEXT = "把鲜食送上晒架，折损一部分水气，换一批更耐放的干粮。";
constexpr const char* DEFAULT_START_TEXT = "红薯切片铺上晒架，水气会折掉一截，换来的却是能多放几日的干粮。";
constexpr const char* DEFAULT_INPUT_NAME = "鲜食";
constexpr const char* DEFAULT_OUTPUT_NAME = "干粮";
constexpr const char* DEFAULT_QUEUE_TEXT = "仓储加工正在晾晒。";
constexpr const char* DEFAULT_LOG_TEXT = "鲜食上架翻晒，仓角少了一分腐坏风险。";
constexpr const char* DEFAULT_COMPLETE_TEXT = "%s加工完毕，仓簿添了一笔耐放粮。";
constexpr const char* DEFAULT_ENTRY_NAME = "仓储物资";
constexpr const char* STORM_TEXT = "暴雨将至，晒物已经收拢遮盖，进度暂时停住。";
constexpr const char* DONE_TITLE = "仓储加工落成";
constexpr const char* DONE_BODY_TAIL = "晒透入仓，鲜食折成耐放干粮，腐坏风险终于往下压了一截。";
constexpr const char* RACK_PREVIEW_TITLE = "搭起晒棚";
constexpr const char* RACK_PREVIEW_BODY = "木架离地，鲜薯才不会闷在仓角里返潮。";
constexpr const char* RACK_LEVEL_TITLE_FIRST = "晒棚迎风立起";
constexpr const char* RACK_LEVEL_TITLE = "晒棚加固到%d级";
constexpr const char* RACK_MAXED_TITLE = "晒棚已经稳固";
constexpr const char* RACK_MAXED_BODY = "三层晒棚已经够用，先把鲜薯切片上架。";
constexpr const char* RACK_MAXED_EMPHASIS = "已经稳固";
constexpr const char* RACK_SHORT_TITLE = "木布人手不足";
constexpr const char* RACK_SHORT_BODY = "%s还缺木料、粗布、绳索或人手。";
constexpr const char* RACK_LOG = "%d级晒棚落成，鲜薯翻晒又快一截。";
constexpr const char* RACK_BODY =
    "木架垫高，粗布遮住夜露。晒棚升到%d级，鲜薯切片后少闷一层潮气，翻晒也更快。";

// --- Constants and small helpers -----------------------------------------------------------------

constexpr const char* DRYING_RACK_ICON = StorageReadModel::ICON_DRYING_RACK;
constexpr const char* STORM_WEATHER = "storm_coming";

// A shared empty object that outlives its callers, so item_record can return a reference even for
// an unknown id.
const Value& empty_record() {
  static const Value empty = Value::object();
  return empty;
}

// A refused preview of the store shows the refusal's title and body alone.
Value blocked_preview(const Verdict& verdict) {
  // Reads through the verdict, so it must be called with a refusal present; the previews test `if
  // (verdict)` before they come here.
  return Value{{"blocked", true}, {"title", verdict->title}, {"body", verdict->body}};
}

// Emphasis is moved into the record, while title and body are copied. The builders pass the
// finished value both as the `narration` effect and to served, which repeats the same words in the
// result.
Value narration_of(const std::string& title, const std::string& body, Value emphasis) {
  return Record(3)("title", title)("body", body)("emphasis", std::move(emphasis)).v;
}

// The store's results also say `blocked` false; the narration is the
// result's words alone.
Value served(Value effects, const Value& narration) {
  Value result = Record(5)("success", true)("blocked", false)("title", get_value(narration, "title", ""))(
                     "body", get_value(narration, "body", ""))(
                     "emphasis", get_value(narration, "emphasis", Value::array()))
                     .v;
  return accepted(std::move(effects), std::move(result));
}

// A missing `story_flags` map or a missing flag reads as false.
bool flag_set(const Value& state, const char* flag) { return get_bool(dict_ref(state, "story_flags"), flag); }

// Prefers `satiety` and falls back to `household_satiety`, the reverse of household_satiety_of
// below. meal_check uses this order, while the cap on a ration's gain uses the other, so the two
// can differ when a state carries both members with different values.
int64_t satiety_of(const Value& state) {
  if (const Value* v = find(state, "satiety"); v != nullptr && is_number(*v)) return as_int(*v);
  if (const Value* v = find(state, "household_satiety"); v != nullptr && is_number(*v)) return as_int(*v);
  return 0;
}

int64_t household_satiety_of(const Value& state) {
  if (const Value* v = find(state, "household_satiety"); v != nullptr && is_number(*v)) return as_int(*v);
  if (const Value* v = find(state, "satiety"); v != nullptr && is_number(*v)) return as_int(*v);
  return 0;
}

// Reads `child_satiety`, else `child_hunger`, and takes either number as it stands without
// inverting it. The default is returned when neither is a number.
int64_t child_satiety_of(const Value& state, int64_t def) {
  if (const Value* v = find(state, "child_satiety"); v != nullptr && is_number(*v)) return as_int(*v);
  if (const Value* v = find(state, "child_hunger"); v != nullptr && is_number(*v)) return as_int(*v);
  return def;
}

// A whole map value merged into a change map (sums per key, keeps first place).
void add_delta(Value& change, const std::string& id, int64_t delta) {
  // A zero delta for a key already present changes nothing, but a zero delta for a new key still
  // writes that key with 0. Two deltas of -2 and -3 for one id end as -5, which matters when fuel
  // and a plain input of a recipe name the same item.
  if (delta == 0 && has(change, id)) return;
  change[id] = get_int(change, id) + delta;
}

double rack_time_multiplier(int64_t level) {
  // The clamp makes level 0 count as level 1 (factor 1.0) and anything above 3 count as level 3
  // (factor 0.7). preview_drying_rack relies on this when its target lies past the last level.
  switch (std::clamp<int64_t>(level, 1, 3)) {
    case 2:
      return 0.85;
    case 3:
      return 0.7;
    default:
      return 1.0;
  }
}

double weather_time_multiplier(const std::string& weather, const std::string& kind) {
  // Smoked meat is settled before the weather is looked at, so neither the faster clear spell nor
  // the slower rain touches it.
  if (kind == "smoked_meat") return 1.0;
  if (weather == "clear_after_rain") return 0.85;
  if (weather == "relief_rain") return 1.5;
  return 1.0;
}

// A text that is missing or empty gives the default, so a recipe with an empty title still shows a
// heading. get_string with a default is used elsewhere in this file where that treatment of empty
// text is not asked for.
std::string recipe_text(const Value& recipe, const char* key, const char* def) {
  const std::string text = get_string(recipe, key);
  return text.empty() ? std::string(def) : text;
}

// The price used when the balance has no entry for a level. `labor` is not a stock item:
// can_pay_drying_rack and build_drying_rack both pick that key out and settle it against the
// state's labor.
Value default_rack_cost() { return Value{{"wood_bundle", 5}, {"cloth", 1}, {"labor", 6}}; }

std::string rack_level_title(int64_t target) {
  return target <= 1 ? std::string(RACK_LEVEL_TITLE_FIRST) : fmt(RACK_LEVEL_TITLE, target);
}

}  // namespace

// Ids whose use is refused by check_supply with the permanent message. They count as owned tools,
// so no build path takes one from the stock.
const std::vector<std::string>& StorageSystem::PERMANENT_FIRESEED_ITEM_IDS() {
  static const std::vector<std::string> ids = {
      "steel_suture_needle", "magnifying_glass", "small_balance", "glass_thermometer",
      "refractory_crucible", "high_carbon_file", "drill_bit_set", "bearing_set",
      "spring_steel_strip",  "sealing_ring",     "culture_dish",  "seed_jar"};
  return ids;
}

// The order is the rule: choose_ration_item takes the first id here that is in stock and servable.
// Foods come before drinks and clean water before dirty water, so dirty water is reached when
// nothing earlier on the list can be served.
const std::vector<std::string>& StorageSystem::RATION_FALLBACK_ORDER() {
  static const std::vector<std::string> ids = {
      "processed_wild_roots", "dried_sweet_potato", "sweet_potato", "millet_grain", "radish",
      "wild_roots",           "reed_root",          "clean_water",  "dirty_water"};
  return ids;
}

// --- Construction and catalog ---------------------------------------------------------------

StorageSystem::StorageSystem(const Value& item_catalog, const Value& balance, Value drying_data,
                             const Value& cooking_data) {
  // A balance that is not an object becomes an empty one, so the later get_int calls fall back to
  // their defaults.
  _balance = balance.is_object() ? balance : Value::object();
  // Room up front in each table: a growing record copies the records already in it.
  reserve_members(_items, array_ref(item_catalog, "items").size());
  for (const Value& record : array_ref(item_catalog, "items")) {
    if (!record.is_object()) continue;
    const std::string id = get_string(record, "id");
    if (id.empty()) continue;
    // A later record with the same id replaces the value but keeps the key's position. Records
    // without an id, and entries that are not objects, were skipped above.
    _items[id] = record;  // a later record replaces the earlier one in its place
  }
  _aliases = get_dict(item_catalog, "legacy_aliases");
  _moving = MovingAliases(_aliases);
  for (const Value& recipe : array_ref(cooking_data, "recipes")) {
    if (!recipe.is_object()) continue;
    for (const auto& [output_id, amount] : dict_ref(recipe, "output").items()) {
      (void)amount;
      // The effect of a cooking recipe is copied onto the item it yields, which is where
      // build_ration looks for it. This needs the item table to be filled first; an output that
      // has no item record is passed over, and if two recipes yield one item the later effect
      // stays.
      if (Value* record = find(_items, output_id)) (*record)["meal_effect"] = get_dict(recipe, "effect");
    }
  }
  // The index and the load table are both worked out from `_items`, so they come after the item
  // records and their meal effects are in place. Adding items below this point would leave these
  // two behind.
  _item_index = KeyIndex(_items);
  _load_rules = StorageLoadTable(_items);
  _recipes = get_dict(_balance, "processing_recipes");
  // Recipes from the balance are loaded first and the drying data second, so a drying recipe with
  // the same id replaces the balance's one. `drying_data` was passed by value, which is why its
  // recipes may be moved out.
  if (Value* drying = find(drying_data, "recipes"); drying != nullptr && drying->is_array()) {
    reserve_members(_recipes, _recipes.size() + drying->size());
    for (Value& recipe : *drying) {
      if (!recipe.is_object()) continue;
      // The id is copied out before the recipe is moved in the next statement; reading it
      // afterwards would look into a moved-from value.
      const std::string id = get_string(recipe, "id");
      if (!id.empty()) _recipes[id] = std::move(recipe);
    }
  }
}

// Tells whether normalize_inventory would have nothing to change. An empty map passes. A count of
// 0, a count held as 2.0 and a key that an alias sends elsewhere each fail it.
bool StorageSystem::inventory_is_normal(const Value& inventory) const {
  if (!inventory.is_object()) return false;
  for (const auto& [key, amount] : inventory.items()) {
    if (!amount.is_number_integer() || amount.get<int64_t>() <= 0) return false;
    if (_moving.moved(key) != nullptr) return false;
  }
  return true;
}

// Gives a map of item ids to whole counts above zero. Counts of zero or less are dropped, aliased
// keys are moved to their item id, and amounts that meet on one id are added: 3 under an alias and
// 4 under the id itself become 7. Anything but an object gives an empty map.
Value StorageSystem::normalize_inventory(const Value& inventory) const {
  Value out = Value::object();
  if (!inventory.is_object()) return out;
  // Already in normal form (every count a whole number above 0, every key an
  // item id): a plain copy, the common case on every inventory change.
  if (inventory_is_normal(inventory)) return inventory;
  // Each id's place through a hash index: a wide inventory stays linear.
  auto& members = out.get_ref<Value::object_t&>();
  members.reserve(inventory.size());
  std::unordered_map<std::string, size_t> place;
  for (const auto& [key, amount] : inventory.items()) {
    const int64_t count = as_int(amount);
    if (count <= 0) continue;
    std::string id = item_id_for_key(key);
    // `place` remembers the position of an id in the output, not a pointer to it. The first key to
    // reach an id fixes its place, so the order of the stock follows the order of the input, and
    // choose_ration_item and _medicine_choice depend on that order.
    const auto [it, fresh] = place.emplace(id, members.size());
    if (fresh) {
      members.emplace_back(std::move(id), count);
      continue;
    }
    Value& held = (members.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
    int64_t sum = 0;
    // A sum that would overflow stays at INT64_MAX instead of wrapping to a negative count, which
    // would read as no stock.
    held = __builtin_add_overflow(held.get<int64_t>(), count, &sum) ? INT64_MAX : sum;
  }
  return out;
}

// Maps an alias to its item id. A key without an alias comes back unchanged, so the result can
// still be an id the catalog does not know; can_handle_item answers that question.
std::string StorageSystem::item_id_for_key(const std::string& key) const {
  // An alias to itself gives the key back as it is.
  const std::string* id = _moving.moved(key);
  return id != nullptr ? *id : key;
}

bool StorageSystem::can_handle_item(const std::string& item_id) const {
  return _item_index.find(_items, item_id) != nullptr;
}

// The reference points into the item table or at the shared empty record, so callers read members
// of an unknown item as missing and get their defaults. It does not apply aliases: map the key
// with item_id_for_key first.
const Value& StorageSystem::item_record(const std::string& item_id) const {
  const Value* record = _item_index.find(_items, item_id);
  return record != nullptr && record->is_object() ? *record : empty_record();
}

// --- Protocol ------------------------------------------------------------------------------------

Value StorageSystem::daily_effects(const Value& /*state*/, const Value& /*balance*/) const {
  // The daily step contributes nothing from the store. Drying moves forward through
  // advance_processing, which is given minutes, not days.
  return Value::object();
}

// The sections the overview is worked out from, together with those read by the clock, household
// and reservation helpers. When StorageReadModel begins to read another section of the state, its
// name belongs in this list.
const SectionReads& StorageSystem::overview_reads() const {
  // Of the market: the counting house, the contracts and the purse (the money chip).
  static const SectionReads reads = section_reads(
      {"market", "storage", "inventory", "grain_sheng", "economy", "energy", "cooking", "hunting", "labor",
       "manor", "roster", "squad", "story_flags", "tech_tree", "unlocks", "weather", "xinhuo"},
      {&clock_reads(), &household_reads(), &InventoryReservationResolver::sections_read()});
  return reads;
}

Value StorageSystem::build_snapshot(const Value& state) const { return StorageReadModel(*this).build(state); }
// Works with the two methods below. The market section is watched, overview_watch gives the part
// of it the overview depends on apart from the money, and refresh_overview rewrites the money
// chip. A change of silver alone can thus be answered without building the whole overview.
const SectionReads& StorageSystem::overview_watched() const {
  static const SectionReads watched = {"market"};
  return watched;
}
Value StorageSystem::overview_watch(const Value& state) const {
  return StorageReadModel::market_reads(state);
}
void StorageSystem::refresh_overview(Value& overview, const Value& state) const {
  StorageReadModel::refresh_purse(overview, state);
}

// --- Rations and meals -----------------------------------------------------------------------------

bool StorageSystem::is_ration_item(const Value& state, const std::string& item_id) const {
  // Wild roots count as food once the `roots_processed` flag is set, whatever their record says.
  // Without this test the fallback order, which lists them, would serve them unprocessed.
  if (item_id == "wild_roots" && !flag_set(state, "roots_processed")) return false;
  const Value& record = item_record(item_id);
  return has(record, "ration") || FoodEconomyResolver::is_meal_food(record);
}

bool StorageSystem::is_drink(const std::string& item_id) const {
  return list_has_text(array_ref(item_record(item_id), "tags"), "drink");
}

// An item can be used as a supply when its record has an effect or a treatment. The items with a
// rule of their own and the cotton packet do not pass through here; check_supply sends them to
// _supply_rule.
bool StorageSystem::is_use_item(const std::string& item_id) const {
  const Value& record = item_record(item_id);
  return has(record, "use_effect") || has(record, "health_treatment");
}

namespace {

int64_t serving_amount(const Value& record) {
  // A cooked meal is served by the single portion; other food and drink is served by the ration
  // cost of its record. The same amount decides whether the item can be served and how much
  // build_ration removes.
  if (FoodEconomyResolver::is_meal_food(record)) return 1;
  return FoodEconomyResolver::ration_cost_jin(record);
}

}  // namespace

// Picks in three steps: the requested item if there is enough of it, else the first cooked meal in
// stock order, else the first servable id of the fallback order. An empty string means nothing can
// be served. A request that cannot be met is therefore replaced, not refused, and the check, the
// preview and the build land on the same substitute.
std::string StorageSystem::choose_ration_item(const Value& state, const std::string& requested) const {
  const Value stock = normalize_inventory(get_value(state, "inventory"));
  auto servable = [&](const std::string& id) {
    return get_int(stock, id) >= serving_amount(item_record(id)) && is_ration_item(state, id);
  };
  const std::string mapped = item_id_for_key(requested);
  if (!mapped.empty() && servable(mapped)) return mapped;
  // One portion is enough for a cooked meal, so a count above zero replaces the serving test used
  // for the other items.
  for (const auto& [id, amount] : stock.items()) {
    if (as_int(amount) > 0 && FoodEconomyResolver::is_meal_food(item_record(id))) return id;
  }
  for (const std::string& id : RATION_FALLBACK_ORDER()) {
    if (servable(id)) return id;
  }
  return "";
}

// Decides whether food may be served now and, if so, against what. `slot` names the meal to mark
// and `extra_meal` says the serving spends the extra meal instead. When the household is full the
// method returns before `slot` is filled.
StorageSystem::MealCheck StorageSystem::meal_check(const Value& state) const {
  MealCheck check;
  const int64_t satiety = satiety_of(state);
  const int64_t child = child_satiety_of(state, 0);
  // Both values must reach 95. An adult value of 100 with a child value of 60 still allows a meal,
  // and a child value that is missing reads as 0 here.
  if (satiety >= 95 && child >= 95) {
    check.title = MEAL_FULL_TITLE;
    check.body = MEAL_FULL_BODY;
    check.emphasis = MEAL_FULL_EMPHASIS;
    return check;
  }
  const Value section = _section_of(state);
  const Value& slots = dict_ref(section, "meal_slots");
  // The hour of the state picks one of the three slots, so a slot already served opens again when
  // the day-end reset clears the slots, not when the hour moves on within it.
  check.slot = FoodEconomyResolver::meal_slot(TimeProgressionSystem::shichen_from_state(state));
  if (!get_bool(slots, check.slot)) {
    check.allowed = true;
    return check;
  }
  const bool all_served = get_bool(slots, "morning") && get_bool(slots, "noon") && get_bool(slots, "evening");
  // The extra meal needs all three slots served and one of the two values under 80. With a satiety
  // of 70 after three meals it is allowed once; setting `extra_meal_used` then sends the next
  // attempt to the waiting text below.
  if (all_served && (satiety < 80 || child < 80) && !get_bool(section, "extra_meal_used")) {
    check.allowed = true;
    check.extra_meal = true;
    return check;
  }
  check.title = MEAL_WAIT_TITLE;
  check.body = MEAL_WAIT_BODY;
  check.emphasis = MEAL_WAIT_EMPHASIS;
  return check;
}

// Food waits for its meal, as the settle does: a full household or a slot
// already served greys the button out; a drink needs no meal time.
Verdict StorageSystem::check_ration(const Value& state, const Value& command) const {
  const std::string chosen = choose_ration_item(state, get_string(command, "item_id"));
  if (chosen.empty()) return refusal(RATION_EMPTY_TITLE, RATION_EMPTY_BODY, words({RATION_EMPTY_EMPHASIS}));
  // A drink passes before meal_check is asked, so water can be given at any hour and to a
  // household that is already full.
  if (is_drink(chosen)) return {};
  const MealCheck meal = meal_check(state);
  if (!meal.allowed) return refusal(meal.title, meal.body, words({meal.emphasis}));
  return {};
}

Value StorageSystem::preview_ration(const Value& state, const Value& command, const Verdict& verdict) const {
  if (verdict) return blocked_preview(verdict);
  // The item is chosen again from the same state and command, and it matches the one the check
  // accepted because the choice depends on nothing else.
  const std::string chosen = choose_ration_item(state, get_string(command, "item_id"));
  const bool drink = is_drink(chosen);
  return Value{{"item_id", chosen},
               {"title", drink ? RATION_PREVIEW_DRINK_TITLE : RATION_PREVIEW_FOOD_TITLE},
               {"body", drink ? RATION_PREVIEW_DRINK_BODY : RATION_PREVIEW_FOOD_BODY}};
}

// Turns an accepted ration into effects and leaves the state as it is. A drink skips the meal
// rule, the satiety, the slot, the served value and the first-meal flag, but it still takes stock,
// writes the log and can carry a health risk. The `last_ration_day` member is sent for food and
// drink alike.
Value StorageSystem::build_ration(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string chosen = choose_ration_item(state, get_string(command, "item_id"));
  const Value& record = item_record(chosen);
  const bool drink = is_drink(chosen);
  MealCheck meal;
  // Left at its defaults for a drink. The slot and the extra-meal mark are read further down
  // inside `!drink` branches, so those empty defaults are not used.
  if (!drink) meal = meal_check(state);
  const int64_t amount = serving_amount(record);
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const Value section = _section_of(state);
  const Value& ration = dict_ref(record, "ration");

  // Satiety (food only), capped at what the household can still take.
  int64_t satiety_gain = 0;
  if (!drink) {
    // Three sources in order: the record's own value, the ration's value, then an estimate from
    // the food value. A food value of 0.8 gives 24. A value of 0.5 gives 15, which is raised to
    // 18, and 1.5 gives 45, which is cut to 36.
    if (const Value* v = find(record, "satiety_per_ration"); v != nullptr && is_number(*v)) {
      satiety_gain = as_int(*v);
    } else if (const Value* s = find(ration, "satiety"); s != nullptr && is_number(*s)) {
      satiety_gain = as_int(*s);
    } else {
      const double per_meal = get_float(record, "food_value_per_meal", 0.8);
      satiety_gain = std::clamp<int64_t>(round_to_int(per_meal * 30.0), 18, 36);
    }
    // The gain is cut to the room left below 100: with satiety 90 a food worth 24 adds 10. The
    // outer max keeps the gain at 0 when the household already stands above 100.
    satiety_gain = std::max<int64_t>(0, std::min(satiety_gain, 100 - household_satiety_of(state)));
  }

  // Relation from the ration record, once between two day-end resets.
  bool awarded = get_bool(section, "ration_relation_awarded");
  int64_t relation_gain = 0;
  // The relation can come from the ration here or from the meal effect further down, but not from
  // both. Once this one is positive `awarded` turns true and the later branch is skipped.
  if (!awarded && get_int(ration, "qingyi_relation") > 0) relation_gain = get_int(ration, "qingyi_relation");

  Value slots = get_dict(section, "meal_slots");
  bool extra_used = get_bool(section, "extra_meal_used");
  // The day is carried over unchanged for a drink and replaced by today for food. It is sent in
  // either case because the change writes the member whole.
  Value ration_day = get_value(section, "ration_day", 1);
  double served_value = get_float(section, "household_food_served_value", 0.0);
  if (!drink) {
    // The extra meal marks its own flag and leaves the slots alone, as all three are served
    // already. A normal meal marks the slot that meal_check found open.
    if (meal.extra_meal) {
      extra_used = true;
    } else {
      slots[meal.slot] = true;
    }
    ration_day = today;
    served_value += FoodEconomyResolver::food_value(static_cast<double>(amount), record);
  }
  awarded = awarded || relation_gain > 0;

  // Quality of a cooked meal: the oldest entry of its queue.
  const Value& cooking = dict_ref(state, "cooking");
  double m = 1.0;
  Value cooking_change = Value::object();
  if (FoodEconomyResolver::is_meal_food(record)) {
    Value queues = get_dict(cooking, "meal_quality_queues");
    const Value* queue = find(queues, chosen);
    if (queue != nullptr && queue->is_array() && !queue->empty()) {
      // Quality is held between 0.75 and 1.25. With no queue, or an empty one, it stays at 1.0,
      // and the meal's effects apply as written.
      m = std::clamp(as_float((*queue)[0], 1.0), 0.75, 1.25);
      Value rest = *queue;
      // The entry just used is removed from the front, and the whole queue map goes into the
      // change. Dropping this would give the next portion of the same dish the same quality again.
      rest.erase(rest.begin());
      queues[chosen] = std::move(rest);
      cooking_change["meal_quality_queues"] = std::move(queues);
    }
  }

  // The meal effect, scaled by the quality.
  Value resource_change = Value::object();
  // Written even when the gain is 0, so a served meal has a satiety entry; a drink has none.
  if (!drink) resource_change["household_satiety"] = satiety_gain;
  Value hunting_change = Value::object();
  const Value& effect = dict_ref(record, "meal_effect");
  // Multiplies an effect by the quality and rounds to a whole number: an energy of 4 at quality
  // 1.25 becomes 5, and at 0.75 it becomes 3.
  auto scaled = [&](const Value& v) { return round_to_int(as_float(v) * m); };
  if (const Value* v = find(effect, "energy"); v != nullptr && is_number(*v))
    resource_change["energy"] = scaled(*v);
  if (const Value* v = find(effect, "qingyi_relation"); v != nullptr && is_number(*v)) {
    const int64_t q = as_int(*v);
    if (q > 0 && !awarded) {
      // The scaled relation is capped at 3 per meal: a value of 4 at quality 1.0 gives 3.
      relation_gain = std::min<int64_t>(3, round_to_int(static_cast<double>(q) * m));
      awarded = true;
    }
  }
  if (const Value* v = find(effect, "injury_recovery"); v != nullptr && is_number(*v)) {
    const int64_t level = get_int(dict_ref(state, "hunting"), "injury_level");
    // This is the new level, not a difference. A level of 2 with a scaled recovery of 3 ends at 0.
    hunting_change["injury_level"] = std::max<int64_t>(0, level - scaled(*v));
  }
  if (const Value* v = find(effect, "next_day_energy"); v != nullptr && is_number(*v)) {
    // The pending bonuses are stored as new totals with a ceiling, so several good dishes do not
    // pile up without end. With 3 pending and 2 more from this meal the total is 4. The energy cap
    // below stops at 3 and the expedition bonus at 4.
    cooking_change["pending_next_day_energy"] =
        std::min<int64_t>(4, get_int(cooking, "pending_next_day_energy") + scaled(*v));
  }
  if (const Value* v = find(effect, "next_day_energy_cap"); v != nullptr && is_number(*v)) {
    cooking_change["pending_next_day_energy_cap"] =
        std::min<int64_t>(3, get_int(cooking, "pending_next_day_energy_cap") + scaled(*v));
  }
  if (const Value* v = find(effect, "expedition_energy"); v != nullptr && is_number(*v)) {
    cooking_change["next_expedition_energy_bonus"] =
        std::min<int64_t>(4, get_int(cooking, "next_expedition_energy_bonus") + scaled(*v));
  }

  // Texts.
  const std::string unit = get_string(record, "stock_unit_name", DEFAULT_STOCK_UNIT);
  const std::string name = get_string(record, "name", drink ? DRINK_NAME : FOOD_NAME);
  const std::string log = fmt(drink ? DRINK_LOG : FOOD_LOG, amount, unit, name);
  std::string body = fmt(drink ? DRINK_BODY : FOOD_BODY, amount, unit, name);
  // Builds the highlighted words from the item's name and the closing phrase; a health risk adds a
  // third word further down.
  Value emphasis = words({name, drink ? DRINK_EMPHASIS : FOOD_EMPHASIS});
  Value effects = Value::object();
  effects["inventory_change"] = Value{{chosen, -amount}};
  effects["resource_change"] = std::move(resource_change);
  effects["npc_change"] = relation_gain > 0 ? Value{{"vuz", relation_gain}} : Value::object();
  effects["storage_change"] = Value{{"last_ration_day", today},
                                    {"ration_day", ration_day},
                                    {"meal_slots", slots},
                                    {"extra_meal_used", extra_used},
                                    {"household_food_served_value", served_value},
                                    {"ration_relation_awarded", awarded},
                                    {"append_storage_log", log}};
  // A negative risk counts as none. A positive one goes out as a health change and also lengthens
  // the body and the emphasis, so this block has to stand before the narration is put together.
  const int64_t risk = std::max<int64_t>(0, get_int(record, "health_risk"));
  if (risk > 0) {
    effects["household_health_change"] =
        Value{{"gut_risk", risk}, {"unsafe_item", get_string(record, "name", chosen)}};
    body += fmt(RISK_BODY, risk);
    emphasis.push_back(fmt(RISK_EMPHASIS, risk));
  }
  if (!hunting_change.empty()) effects["hunting_change"] = std::move(hunting_change);
  if (!cooking_change.empty()) effects["cooking_change"] = std::move(cooking_change);
  // Marks the first meal for food alone; giving water does not set the flag.
  if (!drink) effects["set_flag"] = FIRST_MEAL_FLAG;
  const Value narration = narration_of(drink ? DRINK_TITLE : FOOD_TITLE, body, emphasis);
  effects["narration"] = narration;
  return served(std::move(effects), narration);
}

// --- Organising --------------------------------------------------------------------------------------

int64_t StorageSystem::organize_cost() const {
  // The check and the build both take the cost from here, so the energy tested is the energy
  // spent.
  return get_int(_balance, "organize_energy_cost", DEFAULT_ORGANIZE_ENERGY_COST);
}

Verdict StorageSystem::check_organize(const Value& state, const Value& /*command*/) const {
  // A state without an energy value is judged by DEFAULT_ENERGY. Energy equal to the cost passes.
  if (get_int(state, "energy", DEFAULT_ENERGY) < organize_cost())
    return refusal(ORGANIZE_TIRED_TITLE, ORGANIZE_TIRED_BODY, words({ORGANIZE_TIRED_EMPHASIS}));
  return {};
}

Value StorageSystem::preview_organize(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return blocked_preview(verdict);
  return Value{{"title", ORGANIZE_PREVIEW_TITLE}, {"body", ORGANIZE_PREVIEW_BODY}};
}

// At level 3 organising still costs its energy; the level stays 3.
Value StorageSystem::build_organize(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  const int64_t cost = organize_cost();
  // Reads the stored section directly, and a missing level counts as 0. The change carries the
  // resulting level, not a step of 1.
  const int64_t level = get_int(dict_ref(state, "storage"), "organized_level");
  const Value narration = narration_of(ORGANIZE_TITLE, ORGANIZE_BODY, words({ORGANIZE_EMPHASIS}));
  Value effects =
      Value{{"resource_change", Value{{"energy", -cost}}},
            {"storage_change", Value{{"organized_level", std::min(ORGANIZED_LEVEL_MAX, level + 1)},
                                     {"append_storage_log", ORGANIZE_LOG}}},
            {"narration", narration}};
  return served(std::move(effects), narration);
}

// --- Supplies --------------------------------------------------------------------------------------------

namespace {

struct InjuredMember {
  // An empty id means that no injured member was found, and callers test it before they use the
  // rest.
  std::string id;
  int64_t health = 100;
};

// Finds the member with the lowest health below 100. Between two members with equal health the
// first in the list stays, because a later one must be strictly lower. Members without a numeric
// health entry are passed over.
InjuredMember most_injured_member(const Value& state) {
  Value candidates = get_array(dict_ref(state, "roster"), "owned_member_ids");
  // The active squad is consulted when the roster list is empty. A roster that has names but no
  // injured member does not fall through to it.
  if (candidates.empty()) candidates = get_array(dict_ref(state, "squad"), "active_member_ids");
  const Value& health = dict_ref(dict_ref(state, "squad"), "member_health");
  InjuredMember best;
  for (const Value& candidate : candidates) {
    if (!candidate.is_string()) continue;
    const std::string id = candidate.get<std::string>();
    const Value* h = find(health, id);
    if (h == nullptr || !is_number(*h)) continue;
    const int64_t value = as_int(*h);
    if (value < 100 && (best.id.empty() || value < best.health)) best = {id, value};
  }
  return best;
}

bool glass_craft_known(const Value& state) {
  // Either record is enough: the finished node in the tech tree or the unlock flag.
  return list_has_text(array_ref(dict_ref(state, "tech_tree"), "completed_nodes"), "glass_making") ||
         get_bool(dict_ref(state, "unlocks"), "tech_glass_making");
}

int64_t warehouse_level(const Value& state) {
  return get_int(dict_ref(dict_ref(state, "manor"), "building_levels"), "warehouse");
}

bool is_permanent_tool(const std::string& id) {
  const auto& ids = StorageSystem::PERMANENT_FIRESEED_ITEM_IDS();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool has_own_rule(const std::string& id) {
  // The cotton packet is missing from this list although _supply_rule handles it, so each call
  // below adds its own test for it.
  return id == TABLET || id == CARTRIDGE || id == GLASS_PANE || id == BANDAGE;
}

}  // namespace

// The first check of the item's own rule that fails; none for other items.
Verdict StorageSystem::_supply_rule(const Value& state, const std::string& id) const {
  // Counts come from the normalized stock, so goods held under an aliased key are found under the
  // item id.
  const Value stock = normalize_inventory(get_value(state, "inventory"));
  // Only the tablet's refusals highlight their title; the others highlight nothing.
  auto fail = [&id](const char* title, const char* body) {
    return id == TABLET ? refusal(title, body) : quiet_refusal(title, body);
  };
  // The item itself is tested before the dirty water, so a player who lacks both is told about the
  // item first. Three dirty water is the amount build_supply removes, and exactly 3 passes.
  if (id == TABLET) {
    if (get_int(stock, TABLET) <= 0) return fail("净水片不足", "仓里没有净水片，不能靠系统样品处理浑水。");
    if (get_int(stock, "dirty_water") < 3)
      return fail("浑水不足三份", "一片净水片化开三份浑水，仓里没备够三份污水。");
  } else if (id == CARTRIDGE) {
    if (get_int(stock, CARTRIDGE) <= 0) return fail("滤芯未入仓", "火种库里没有可启封的中空滤芯。");
    if (get_int(stock, "dirty_water") < 3) return fail("浑水不足三份", "至少备下三份污水，滤芯才值得启封。");
  } else if (id == GLASS_PANE) {
    if (get_int(stock, GLASS_PANE) <= 0) return fail("玻璃片未入仓", "先烧出玻璃片，防潮窗才有实物可装。");
    if (!glass_craft_known(state))
      return fail("玻璃工艺未成", "先完成玻璃制造科技，才知道如何把玻璃片装成防潮窗。");
    // The window needs a warehouse of at least level 1, and the test after this one refuses a
    // second window before a pane is spent on it.
    if (warehouse_level(state) < 1) return fail("粮仓未成形", "至少要有1级粮仓，才能给仓壁开防潮窗。");
    if (get_bool(dict_ref(state, "storage"), "glass_window_installed")) {
      return fail("防潮窗已装", "这扇窗已经把仓角闷气放掉了。");
    }
  } else if (id == BANDAGE) {
    if (get_int(stock, BANDAGE) <= 0) return fail("洁净绷带未入仓", "先用棉线、净水和燃料做出洁净绷带。");
    // Refuses when nobody is below full health. build_supply relies on this: it uses the member's
    // id as a key without testing it again.
    if (most_injured_member(state).id.empty())
      return fail("暂无伤员", "队员当前没有低于满血的伤势，绷带先留在仓里。");
  } else if (id == COTTON_PACKET) {
    if (get_int(stock, COTTON_PACKET) <= 0) return fail("仓里没有", "这件火种物品还未兑换入仓，无法启用。");
  }
  return {};
}

// Takes the requested item when it is in stock and usable, else the first usable item in stock
// order. An empty string means there is none. The request must already be an item id, since no
// alias is applied here.
std::string StorageSystem::_medicine_choice(const Value& state, const std::string& requested) const {
  const Value stock = normalize_inventory(get_value(state, "inventory"));
  if (!requested.empty() && get_int(stock, requested) > 0 && is_use_item(requested)) return requested;
  for (const auto& [id, amount] : stock.items()) {
    if (as_int(amount) > 0 && is_use_item(id)) return id;
  }
  return "";
}

Verdict StorageSystem::check_supply(const Value& state, const Value& command) const {
  const std::string id = item_id_for_key(get_string(command, "item_id"));
  // The order of these tests matters. _medicine_choice replaces an unsuitable request with some
  // other remedy, so if a permanent tool or an item with its own rule reached the last test, using
  // it would be answered by brewing an unrelated medicine.
  if (has_own_rule(id) || id == COTTON_PACKET) return _supply_rule(state, id);
  if (is_permanent_tool(id)) return refusal(PERMANENT_SETTLE_TITLE, PERMANENT_BODY);
  if (_medicine_choice(state, id).empty()) return refusal(MEDICINE_NONE_TITLE, MEDICINE_NONE_BODY);
  return {};
}

Value StorageSystem::preview_supply(const Value& state, const Value& command, const Verdict& verdict) const {
  if (verdict) return blocked_preview(verdict);
  const std::string id = item_id_for_key(get_string(command, "item_id"));
  const bool own_rule = has_own_rule(id) || id == COTTON_PACKET;
  if (id == TABLET) {
    return Value{
        {"title", "净化浑水"}, {"body", "消耗净水片×1和污水×3，换得可饮用水×3。"}, {"item_id", TABLET}};
  }
  if (id == CARTRIDGE)
    return Value{{"title", "启封中空滤芯"}, {"body", "消耗滤芯1枚和污水3份，获得净水3份。"}};
  if (id == GLASS_PANE) {
    return Value{{"title", "安装防潮窗"},
                 {"body", "消耗玻璃片1片，在1级粮仓安装防潮窗，鲜粮腐坏率降低5个百分点。"}};
  }
  if (id == BANDAGE) {
    // Picked by the same helper as in build_supply, so the name shown is the member who is healed
    // as long as the state has not changed in between.
    const InjuredMember member = most_injured_member(state);
    return Value{{"title", "包扎伤员"},
                 {"body", fmt("%s生命恢复12点，消耗洁净绷带1份。", PlayerFacingNames::name_of(member.id))},
                 {"target_member_id", member.id}};
  }
  // Tablet, cartridge, pane and bandage have returned above, which leaves the cotton packet; it
  // gets an empty preview.
  if (own_rule) return Value::object();  // the cotton packet
  return Value{
      {"item_id", _medicine_choice(state, id)}, {"title", MEDICINE_TITLE}, {"body", MEDICINE_PREVIEW_BODY}};
}

// Has two halves. Items with their own rule and the cotton packet fill in one shared set of
// effects with a log, title, body and emphasis; the rest are remedies, whose effects are read from
// the item record. The amounts are taken without another stock test because check_supply covers
// them.
Value StorageSystem::build_supply(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = item_id_for_key(get_string(command, "item_id"));
  if (has_own_rule(id) || id == COTTON_PACKET) {
    Value inventory = Value::object();
    Value effects = Value::object();
    std::string title, body, log;
    Value emphasis;
    Value storage_change = Value::object();
    if (id == TABLET || id == CARTRIDGE) {
      // One treatment takes 1 tablet or cartridge and 3 dirty water and gives 3 clean water. The
      // `dirty_water < 3` test in _supply_rule keeps the count from falling below zero.
      inventory = Value{{id, -1}, {"dirty_water", -3}, {"clean_water", 3}};
      if (id == TABLET) {
        title = "净水片化开";
        body = "一片净水片化进三碗浑水，杂色沉底，清液泌出，这几碗能放心分给家人。";
        emphasis = words({"净水片", "放心"});
        log = "净水片处理三份浑水，仓里添了三份可饮用水。";
      } else {
        title = "三份净水入仓";
        body = "中空滤芯把三碗浑水一并压过细孔，清水连续落进陶罐。滤芯已经耗尽，但结构留在了你的工艺账上。";
        emphasis = words({"净水 ×3", "滤芯样品"});
        log = "中空滤芯处理三份浑水，净水三份入仓。";
      }
    } else if (id == GLASS_PANE) {
      inventory = Value{{GLASS_PANE, -1}};
      storage_change["glass_window_installed"] = true;
      title = "防潮窗装好";
      body = "玻璃片嵌进粮仓侧壁，闷气终于有了出口。后续腐坏结算会少损失5个百分点。";
      emphasis = words({"防潮窗", "腐坏 -5个百分点"});
      log = "玻璃片已安装为防潮窗，粮仓腐坏率降低5个百分点。";
    } else if (id == BANDAGE) {
      const InjuredMember member = most_injured_member(state);
      const std::string name = PlayerFacingNames::name_of(member.id);
      inventory = Value{{BANDAGE, -1}};
      // Health goes out as a difference of 12 for the chosen member. No upper limit is applied at
      // this point, so a member at 95 also gets a delta of 12.
      effects["squad_change"] = Value{{"member_health_delta", Value{{member.id, 12}}}};
      title = "伤口包扎完毕";
      body = fmt("%s的伤口被压住，生命恢复12点。钢针负责减伤，绷带负责把已经掉下去的血拉回来。", name);
      emphasis = words({"洁净绷带", "+12生命"});
      log = fmt("%s使用洁净绷带，恢复12点生命。", name);
    } else {
      // The last branch is the cotton packet: 1 packet becomes 12 seeds, and the unlock goes out
      // as a separate effect.
      inventory = Value{{COTTON_PACKET, -1}, {"cotton_seed", 12}};
      effects["xinhuo_buff"] = Value{{"cotton_unlocked", 1}};
      title = "破壳入土";
      body = "十二粒棉种摊在帕子上，干瘪却还活着。荒年穿不起布，但先把土占住，一根茎杆就是一把未来。";
      emphasis = words({"棉种", "一把未来"});
      log = "十二粒耐旱棉种已破壳登记，棉花种植路线正式入簿。";
    }
    storage_change["append_storage_log"] = log;
    effects["inventory_change"] = std::move(inventory);
    effects["storage_change"] = std::move(storage_change);
    const Value narration = narration_of(title, body, emphasis);
    effects["narration"] = narration;
    return served(std::move(effects), narration);
  }
  // Chosen again with the same inputs as the check, so the remedy removed and named may differ
  // from the one the command asked for.
  const std::string choice = _medicine_choice(state, id);
  const Value& record = item_record(choice);
  const std::string name = get_string(record, "name", MEDICINE_NAME);
  Value effects = Value::object();
  effects["inventory_change"] = Value{{choice, -1}};
  effects["storage_change"] = Value{{"append_storage_log", fmt(MEDICINE_LOG, name)}};
  const Value narration =
      narration_of(MEDICINE_TITLE, fmt(MEDICINE_BODY, name), words({name, MEDICINE_EMPHASIS}));
  effects["narration"] = narration;
  Value resource_change = Value::object();
  Value npc_change = Value::object();
  bool child_set = false;
  int64_t child_delta = 0;
  for (const auto& [word, value] : dict_ref(record, "use_effect").items()) {
    // The words of the record's `use_effect` are sorted to three places: the child's change has
    // its own effect key, the relation goes to the npc change, and every other word is passed on
    // as a resource of that name. A new word in the item data thus becomes a resource change
    // unless a branch is added here.
    if (word == "child_hunger_change" || word == "child_satiety_change") {
      child_set = true;
      child_delta = as_int(value);
    } else if (word == "qingyi_relation") {
      npc_change["vuz"] = as_int(value);
    } else {
      resource_change[word] = as_int(value);
    }
  }
  // The flag, not the number, decides whether the entry is sent, so a child change of 0 written in
  // the record still appears among the effects.
  if (child_set) effects["child_satiety_change"] = child_delta;
  if (!resource_change.empty()) effects["resource_change"] = std::move(resource_change);
  if (!npc_change.empty()) effects["npc_change"] = std::move(npc_change);
  const Value treatment = get_dict(record, "health_treatment");
  if (!treatment.empty()) effects["household_health_change"] = treatment;
  return served(std::move(effects), narration);
}

// --- Drying rack and queue
// -----------------------------------------------------------------------------------

std::string StorageSystem::drying_recipe_for_item(const std::string& item_id) const {
  // Gives the first recipe in table order whose input lists the item, so an item used by two
  // recipes leads to the earlier one. Items are matched by id, without aliases.
  for (const auto& [id, recipe] : _recipes.items()) {
    if (recipe.is_object() && has(dict_ref(recipe, "input"), item_id)) return id;
  }
  return "";
}

int64_t StorageSystem::processing_minutes_for(const Value& state, const Value& recipe) const {
  const int64_t level = get_int(dict_ref(state, "storage"), "drying_rack_level");
  // The recipe's minutes are multiplied by the rack factor and the weather factor. For 1000
  // minutes on a level 3 rack in relief rain that is 1000 × 0.7 × 1.5 = 1050. The result does not
  // go below MIN_PROCESSING_MINUTES.
  const double minutes =
      static_cast<double>(get_int(recipe, "time_minutes", DEFAULT_RECIPE_MINUTES)) *
      rack_time_multiplier(level) *
      weather_time_multiplier(get_string(state, "weather"), get_string(recipe, "kind", "plant"));
  return std::max<int64_t>(MIN_PROCESSING_MINUTES, round_to_int(minutes));
}

double StorageSystem::entry_progress(const Value& entry) const {
  const Value& recipe = dict_ref(_recipes, get_string(entry, "recipe_id"));
  int64_t total = get_int(recipe, "time_minutes", DEFAULT_RECIPE_MINUTES);
  // The entry's own total comes before the recipe's time, because it was fixed with the rack and
  // weather factors when the batch began. Measured against the plain recipe time, a batch on a
  // faster rack would show progress at its very start.
  if (const Value* t = find(entry, "total_minutes"); t != nullptr && is_number(*t)) total = as_int(*t);
  // A total of zero or less counts as finished and avoids a division by zero. Otherwise 600 total
  // with 150 remaining gives 1 - 0.25 = 0.75, held between 0 and 1.
  if (total <= 0) return 1.0;
  int64_t remaining = total;
  if (const Value* r = find(entry, "remaining_minutes"); r != nullptr && is_number(*r))
    remaining = as_int(*r);
  return std::clamp(1.0 - static_cast<double>(remaining) / static_cast<double>(total), 0.0, 1.0);
}

// Tests in order the recipe, the rack level, a free place on the rack, the named item and then the
// inputs, and stops at the first failure. `check.recipe` is set as soon as the recipe is known,
// also for later refusals, and `missing` is filled by the last two tests alone.
StorageSystem::ProcessingCheck StorageSystem::_processing_check(const Value& state,
                                                                const Value& command) const {
  ProcessingCheck check;
  const std::string recipe_id = get_string(command, "recipe_id");
  const Value* recipe = find(_recipes, recipe_id);
  if (recipe == nullptr || !recipe->is_object()) {
    check.title = RECIPE_MISSING_TITLE;
    check.preview_body = check.settle_body = RECIPE_MISSING_BODY;
    check.emphasis = RECIPE_MISSING_EMPHASIS;
    return check;
  }
  check.recipe = recipe;
  const Value section = _section_of(state);
  const int64_t level = get_int(section, "drying_rack_level");
  const int64_t required = get_int(*recipe, "required_drying_rack_level");
  if (required > 0 && level < required) {
    check.title = RACK_MISSING_TITLE;
    check.preview_body = check.settle_body = RACK_MISSING_BODY;
    check.emphasis = RACK_MISSING_EMPHASIS;
    return check;
  }
  // One batch is allowed per rack level, up to the highest level. At level 0 the limit is 0, so
  // even an empty queue counts as full, which also covers recipes that ask for no rack level.
  const int64_t batches = std::clamp<int64_t>(level, 0, DRYING_RACK_LEVEL_MAX);
  if (static_cast<int64_t>(array_ref(section, "processing_queue").size()) >= batches) {
    check.title = RACK_FULL_TITLE;
    check.preview_body = fmt(RACK_FULL_PREVIEW_BODY, batches);
    check.settle_body = fmt(RACK_FULL_SETTLE_BODY, batches);
    return check;
  }
  const Value& input = dict_ref(*recipe, "input");
  const std::string named = get_string(command, "item_id");
  if (!named.empty()) {
    const std::string mapped = item_id_for_key(named);
    // A named item the recipe does not use is reported as one missing unit of that item, and the
    // stock is then not examined. Without this a command for one item could start a recipe made
    // from another.
    if (!has(input, mapped)) check.missing[mapped] = 1;
  }
  if (check.missing.empty()) {
    const std::string purpose =
        get_string(command, "source_purpose", InventoryAllocationResolver::PURPOSE_FREE);
    for (const auto& [id, amount] : input.items()) {
      int64_t available = 0;
      if (id == CombustibleResourceResolver::FUEL) {
        // Fuel can be met by more than one kind of item, so the resolver counts it, and
        // build_processing asks the same resolver what to take with the same arguments.
        available = CombustibleResourceResolver::available_for_free(state, id, true);
      } else {
        // Water and salt are drawn from the free stock even when the command names another purpose
        // for the main ingredient.
        const bool free_input = id == "clean_water" || id == "crude_salt";
        const std::string used = free_input ? InventoryAllocationResolver::PURPOSE_FREE : purpose;
        available = InventoryAllocationResolver::available_for_purpose(state, id, used);
        if (used == InventoryAllocationResolver::PURPOSE_FREE) {
          // Free stock is also limited by what reservations leave over, so the smaller number
          // counts: 10 free with 6 left after reservations gives 6.
          available = std::min(available, InventoryReservationResolver::available_count(state, id));
        }
      }
      // Stores the shortfall and not the need: a recipe asking for 5 with 3 available records 2,
      // and the refusal text shows "×2".
      if (available < as_int(amount)) check.missing[id] = as_int(amount) - available;
    }
  }
  if (!check.missing.empty()) {
    std::vector<std::string> parts;
    for (const auto& [id, shortfall] : check.missing.items()) {
      // Fuel has a fixed name because it stands for a group of items; others take the display
      // name, with the general word for material as the last resort.
      const std::string name =
          id == CombustibleResourceResolver::FUEL
              ? std::string(FUEL_NAME)
              : PlayerFacingNames::display_name(id, get_string(item_record(id), "name"), MATERIAL_FALLBACK);
      parts.push_back(fmt("%s×%d", name, as_int(shortfall)));
    }
    check.title = INPUT_MISSING_TITLE;
    check.preview_body = check.settle_body = fmt(INPUT_MISSING_BODY, join(parts, "、"));
    check.emphasis = INPUT_MISSING_TITLE;
    return check;
  }
  check.ok = true;
  return check;
}

Verdict StorageSystem::check_processing(const Value& state, const Value& command) const {
  ProcessingCheck check = _processing_check(state, command);
  if (check.ok) return {};
  // A full rack names no word to highlight; its preview says to wait for a batch.
  if (check.emphasis.empty()) {
    Refusal full = quiet_refusal(check.title, std::move(check.settle_body));
    // When the settle body and the preview body are the same, the refusal needs no second set of
    // words. The comparison uses `full.body` because the settle body was moved into the refusal
    // just above.
    if (check.preview_body == full.body) return full;
    return with_preview_words(std::move(full), std::move(check.title), std::move(check.preview_body));
  }
  return refusal(std::move(check.title), std::move(check.settle_body), words({check.emphasis}));
}

// A refused preview gives the refusal and lists what is missing.
Value StorageSystem::preview_processing(const Value& state, const Value& command,
                                        const Verdict& verdict) const {
  // The verdict carries words but neither the list of missing goods nor the recipe, so the check
  // is run again to get both.
  const ProcessingCheck check = _processing_check(state, command);
  if (verdict) {
    Value preview = blocked_preview(verdict);
    if (!check.missing.empty()) preview["missing"] = check.missing;
    return preview;
  }
  // The recipe pointer is set here: an empty verdict means the check passed, and it cannot pass
  // without a recipe.
  const Value& recipe = *check.recipe;
  std::string recipe_name = get_string(recipe, "title");
  if (recipe_name.empty()) recipe_name = recipe_text(recipe, "name", DEFAULT_RECIPE_NAME);
  return Value{{"title", recipe_text(recipe, "title", DEFAULT_RECIPE_TITLE)},
               {"body", recipe_text(recipe, "preview_text", DEFAULT_PREVIEW_TEXT)},
               {"recipe_id", recipe_text(recipe, "id", get_string(command, "recipe_id").c_str())},
               {"recipe_name", recipe_name},
               {"input", get_dict(recipe, "input")},
               {"output", get_dict(recipe, "output")},
               {"processing_minutes", processing_minutes_for(state, recipe)},
               {"drying_rack_level", get_int(dict_ref(state, "storage"), "drying_rack_level")}};
}

// Takes the inputs and puts one batch into the queue; the output is not granted here but in
// advance_processing when the time has run out.
Value StorageSystem::build_processing(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string recipe_id = get_string(command, "recipe_id");
  const Value& recipe = dict_ref(_recipes, recipe_id);
  Value inventory = Value::object();
  for (const auto& [id, amount] : dict_ref(recipe, "input").items()) {
    if (id == CombustibleResourceResolver::FUEL) {
      const Value taken = CombustibleResourceResolver::consumption_for_free(state, id, as_int(amount), true);
      // The resolver may spread the fuel over several items. add_delta sums them with the plain
      // inputs, so an item used in both roles keeps both amounts.
      for (const auto& [candidate, units] : taken.items()) add_delta(inventory, candidate, -as_int(units));
    } else {
      add_delta(inventory, id, -as_int(amount));
    }
  }
  const Value section = _section_of(state);
  Value counts = get_dict(section, "processing_started_counts");
  // The running count makes the entry id unique when one recipe is started several times in a day:
  // the third start on day 12 ends in "_12_3". The count is kept in the section and does not
  // depend on the queue, so finished batches do not free their numbers.
  const int64_t started = get_int(counts, recipe_id) + 1;
  counts[recipe_id] = started;
  // Worked out once at the start. Later changes of rack level or weather do not rescale the batch;
  // a storm merely pauses it.
  const int64_t minutes = processing_minutes_for(state, recipe);
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  Value entry = Value{
      {"id", fmt("%s_%d_%d", recipe_id, today, started)},
      {"recipe_id", recipe_id},
      {"item_id", get_string(command, "item_id")},
      {"name", recipe_text(recipe, "name", DEFAULT_RECIPE_NAME)},
      {"description", recipe_text(recipe, "queue_text", DEFAULT_QUEUE_TEXT)},
      {"remaining_minutes", minutes},
      {"total_minutes", minutes},
      {"progress", 0.0},
      {"source_purpose", get_string(command, "source_purpose", InventoryAllocationResolver::PURPOSE_FREE)},
      {"kind", recipe_text(recipe, "kind", "plant")},
      {"icon", recipe_text(recipe, "icon", DRYING_RACK_ICON)}};
  const Value narration = narration_of(recipe_text(recipe, "title", DEFAULT_RECIPE_TITLE),
                                       recipe_text(recipe, "start_text", DEFAULT_START_TEXT),
                                       words({recipe_text(recipe, "input_name", DEFAULT_INPUT_NAME),
                                              recipe_text(recipe, "output_name", DEFAULT_OUTPUT_NAME)}));
  Value effects = Value{
      {"inventory_change", std::move(inventory)},
      {"storage_change", Value{{"processing_started_counts", std::move(counts)},
                               {"append_processing_queue", std::move(entry)},
                               {"append_storage_log", recipe_text(recipe, "log_text", DEFAULT_LOG_TEXT)}}},
      {"narration", narration}};
  return served(std::move(effects), narration);
}

// Moves the queue forward by the given minutes and returns the effects, leaving the state
// untouched. Batches that reach zero leave the queue and yield their output, and the others come
// back with a new remaining time and progress. Negative minutes count as 0.
Value StorageSystem::advance_processing(const Value& state, int64_t minutes) const {
  const int64_t advance = std::max<int64_t>(0, minutes);
  // Read in place: the defaults pass gives only these two members their kind, as the reads here do.
  const Value& section = dict_ref(state, "storage");
  const Value& queue = array_ref(section, "processing_queue");
  if (advance == 0 || queue.empty()) return Value::object();
  const bool storm = get_string(state, "weather") == STORM_WEATHER;
  Value next = Value::array();
  Value outputs = Value::object();
  // Starts from the stored allocations and is replaced by the resolver's answer after every
  // output, so several batches that finish together build on one another.
  Value allocations = get_dict(section, "inventory_allocations");
  std::vector<std::string> names;
  std::string first_text;
  for (const Value& raw : queue) {
    // An entry that is not an object is not carried into the new queue.
    if (!raw.is_object()) continue;
    Value entry = raw;
    const Value* recipe = find(_recipes, get_string(entry, "recipe_id"));
    const bool recipe_known = recipe != nullptr && recipe->is_object();
    std::string kind = get_string(entry, "kind");
    // The kind is taken from the entry, then from its recipe, then set to plant. That last default
    // means a batch of unknown kind is stopped by a storm.
    if (kind.empty() && recipe_known) kind = get_string(*recipe, "kind");
    if (kind.empty()) kind = "plant";
    // A storm holds plant batches: their remaining time stays as it was and the description
    // changes. Batches of another kind, such as smoked meat, go on drying.
    if (kind == "plant" && storm) {
      entry["description"] = STORM_TEXT;
      next.push_back(std::move(entry));
      continue;
    }
    // Time past the end is cut off, so a batch with 30 minutes left that is advanced by 100
    // finishes with 0.
    const int64_t remaining = std::max<int64_t>(0, get_int(entry, "remaining_minutes") - advance);
    entry["remaining_minutes"] = remaining;
    // Without a known recipe there is no output to grant, so such an entry stays in the queue with
    // 0 minutes remaining.
    if (remaining == 0 && recipe_known) {
      const std::string purpose =
          get_string(entry, "source_purpose", InventoryAllocationResolver::PURPOSE_FREE);
      for (const auto& [id, amount] : dict_ref(*recipe, "output").items()) {
        add_delta(outputs, id, as_int(amount));
        // The output is booked under the purpose the inputs were taken for, which the entry has
        // carried since the start.
        allocations =
            InventoryAllocationResolver::add_to_purpose(state, id, as_int(amount), purpose, allocations);
      }
      const std::string name = get_string(entry, "name", DEFAULT_ENTRY_NAME);
      // One line goes into the log, from the first batch that finished; the narration below names
      // all the finished batches.
      if (first_text.empty())
        first_text = fmt(recipe_text(*recipe, "complete_text", DEFAULT_COMPLETE_TEXT), name);
      names.push_back(name);
      continue;
    }
    // Must come after the new remaining time is stored, since entry_progress reads it from the
    // entry.
    entry["progress"] = entry_progress(entry);
    next.push_back(std::move(entry));
  }
  // The queue is sent whole and replaces the stored one. It goes out even when no batch is done,
  // because the times have changed.
  Value storage_change =
      Value{{"processing_queue", std::move(next)}, {"inventory_allocations", std::move(allocations)}};
  Value effects = Value::object();
  if (!names.empty()) {
    effects["inventory_change"] = std::move(outputs);
    storage_change["append_storage_log"] = first_text;
    Value emphasis = Value::array();
    for (const std::string& n : names) emphasis.push_back(n);
    effects["narration"] = narration_of(DONE_TITLE, join(names, "、") + DONE_BODY_TAIL, emphasis);
  }
  effects["storage_change"] = std::move(storage_change);
  return effects;
}

Value StorageSystem::drying_rack_cost(int64_t target_level) const {
  const Value& costs = dict_ref(_balance, "drying_rack_upgrade_costs");
  // Levels are looked up as text keys, "2" for level 2. An entry that is missing, empty or not an
  // object gives the default price, so an upgrade cannot become free through an empty record.
  const Value* cost = find(costs, std::to_string(target_level));
  if (cost != nullptr && cost->is_object() && !cost->empty()) return *cost;
  return default_rack_cost();
}

bool StorageSystem::can_pay_drying_rack(const Value& state) const {
  // The target is the level after the present one. A rack at the highest level cannot be paid for,
  // so the method answers false there too; check_drying_rack tests that case first to give it its
  // own words.
  const int64_t target = get_int(dict_ref(state, "storage"), "drying_rack_level") + 1;
  if (target > DRYING_RACK_LEVEL_MAX) return false;
  const Value& inventory = dict_ref(state, "inventory");
  const Value cost = drying_rack_cost(target);  // kept alive for the loop
  for (const auto& [id, amount] : cost.items()) {
    if (id == "labor") {
      // Labor stands at the top of the state and the other costs in the inventory, hence the two
      // lookups. Amounts equal to the cost are enough.
      if (get_int(state, "labor") < as_int(amount)) return false;
    } else if (get_int(inventory, id) < as_int(amount)) {
      return false;
    }
  }
  return true;
}

Verdict StorageSystem::check_drying_rack(const Value& state, const Value& /*command*/) const {
  const int64_t target = get_int(dict_ref(state, "storage"), "drying_rack_level") + 1;
  if (target > DRYING_RACK_LEVEL_MAX)
    return refusal(RACK_MAXED_TITLE, RACK_MAXED_BODY, words({RACK_MAXED_EMPHASIS}));
  if (!can_pay_drying_rack(state))
    return refusal(RACK_SHORT_TITLE, fmt(RACK_SHORT_BODY, rack_level_title(target)), words({"木料", "人手"}));
  return {};
}

// The screen reads the build's costs either way; the offer's words show while it passes.
Value StorageSystem::preview_drying_rack(const Value& state, const Value&, const Verdict& verdict) const {
  // With a present level of 1 the target is 2, which gives a time reduction of 15 percent and a
  // spoilage reduction of 8. Past the last level the time factor is clamped, so the reduction
  // stays at 30, and the spoilage figure is clamped as well.
  const int64_t target = get_int(dict_ref(state, "storage"), "drying_rack_level") + 1;
  return Value{{"title", verdict ? "" : RACK_PREVIEW_TITLE},
               {"body", verdict ? "" : RACK_PREVIEW_BODY},
               {"target_level", target},
               {"upgrade_costs", drying_rack_cost(target)},
               {"time_reduction_percent", round_to_int((1.0 - rack_time_multiplier(target)) * 100.0)},
               {"spoilage_reduction_percent", std::clamp<int64_t>(target, 0, DRYING_RACK_LEVEL_MAX) * 4}};
}

Value StorageSystem::build_drying_rack(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  const int64_t target = get_int(dict_ref(state, "storage"), "drying_rack_level") + 1;
  const std::string level_title = rack_level_title(target);
  Value inventory = Value::object();
  int64_t labor = 0;
  const Value cost = drying_rack_cost(target);  // kept alive for the loop
  for (const auto& [id, amount] : cost.items()) {
    if (id == "labor") {
      // Labor leaves the inventory change and goes out as a resource. As an item it would be taken
      // from a stock that does not hold it.
      labor = as_int(amount);
    } else {
      add_delta(inventory, id, -as_int(amount));
    }
  }
  const Value narration =
      narration_of(level_title, fmt(RACK_BODY, target), words({"少闷一层潮气", "翻晒更快"}));
  // The change carries the new level as a plain value. The rack level is overwritten when it is
  // applied, not added to.
  Value effects = Value{
      {"inventory_change", std::move(inventory)},
      {"resource_change", Value{{"labor", -labor}}},
      {"storage_change", Value{{"drying_rack_level", target}, {"append_storage_log", fmt(RACK_LOG, target)}}},
      {"narration", narration}};
  return served(std::move(effects), narration);
}

// --- Load and capacity
// -------------------------------------------------------------------------------------------

int64_t StorageSystem::calc_storage_load(const Value& inventory, double grain_sheng) const {
  // Loose grain takes a load of 1 however much there is: 0.5 and 300 count the same, and 0 counts
  // nothing. The inventory should be normalized beforehand, as no alias is applied in the loop.
  int64_t load = grain_sheng > 0.0 ? 1 : 0;
  if (!inventory.is_object()) return load;
  for (const auto& [id, amount] : inventory.items()) {
    load += _load_rules.load(id, as_int(amount));
  }
  return load;
}

int64_t StorageSystem::item_slot_weight_for(const std::string& item_id) const {
  // An item without a weight, or one the catalog does not know, weighs 1.
  return get_int(item_record(item_id), "slot_weight", 1);
}

int64_t StorageSystem::storage_max_load(const Value& state) const {
  const int64_t base = _final_capacity_of(state);
  // Boxes add their bonus per piece, and the product is kept at 0 or more. With a base of 20, 2
  // boxes at 5 and one warehouse level at 10 the capacity is 40.
  const int64_t boxes = std::max<int64_t>(0, get_int(dict_ref(state, "inventory"), "storage_box") *
                                                 get_int(_balance, "storage_box_capacity_bonus", 0));
  const int64_t warehouse = warehouse_level(state) *
                            get_int(_balance, "warehouse_load_per_level", DEFAULT_WAREHOUSE_LOAD_PER_LEVEL);
  int64_t capacity = base + boxes + warehouse;
  // The month factor multiplies the whole sum, boxes and warehouse included, so it must follow the
  // addition.
  if (TimeProgressionSystem::monthly_active_from_state(state)) capacity *= MONTH_MODE_CAPACITY_FACTOR;
  return std::max<int64_t>(1, capacity);
}

Value StorageSystem::storage_overload_snapshot(const Value& state) const {
  // Worked out after every change of goods: the held map is read in place when it is normal already.
  const Value& held = value_ref(state, "inventory");
  // Declared outside the branch because `inventory` may refer to it until the end of the method.
  Value normalized;
  const bool normal = inventory_is_normal(held);
  if (!normal) normalized = normalize_inventory(held);
  const Value& inventory = normal ? held : normalized;
  const int64_t used = calc_storage_load(inventory, get_float(state, "grain_sheng", 0.0));
  const int64_t capacity = storage_max_load(state);
  // Overflow does not go below 0. A load of 45 with a capacity of 40 gives an overflow of 5,
  // `overloaded` true and 112.5 percent; the percentage is not cut at 100.
  const int64_t overflow = std::max<int64_t>(0, used - capacity);
  // Member by member: a braced record of five would be built twice over, and this runs after every change.
  Value record = Value::object();
  reserve_members(record, 5);
  add_member(record, "used", used);
  add_member(record, "capacity", capacity);
  add_member(record, "overflow", overflow);
  add_member(record, "overloaded", overflow > 0);
  add_member(record, "capacity_pct",
             static_cast<double>(used) / static_cast<double>(std::max<int64_t>(1, capacity)) * 100.0);
  return record;
}

// --- Section applier and defaults pass
// -------------------------------------------------------------------------------

Value StorageSystem::initial_state() const {
  // The complete section for a new state. `final_capacity` and `capacity_slots` hold the same
  // number, and the code that works out the capacity keeps them equal. A member added here also
  // needs a default in _with_defaults so that stored sections gain it.
  const int64_t base = get_int(_balance, "capacity_slots", DEFAULT_CAPACITY_SLOTS);
  return Value{{"base_capacity", base},
               {"upgrade_capacity_bonus", 0},
               {"asset_capacity_bonus", 0},
               {"final_capacity", std::max<int64_t>(1, base)},
               {"capacity_slots", std::max<int64_t>(1, base)},
               {"organized_level", 0},
               {"drying_rack_level", 0},
               {"last_ration_day", 0},
               {"ration_day", 1},
               {"meal_slots", Value{{"morning", false}, {"noon", false}, {"evening", false}}},
               {"extra_meal_used", false},
               {"household_food_served_value", 0.0},
               {"population_food_served_value", 0.0},
               {"ration_relation_awarded", false},
               {"harvest_ledger", Value::object()},
               {"inventory_allocations", Value::object()},
               {"spoilage_remainders", Value::object()},
               {"spoilage_first_seen_days", Value::object()},
               {"processing_queue", Value::array()},
               {"processing_started_counts", Value::object()},
               {"storage_log", Value::array()},
               {"glass_window_installed", false}};
}

Value StorageSystem::ensure_state_defaults(const Value& section_in, const Value& /*state*/) const {
  // A section that is missing or not an object is replaced by a fresh one; an object keeps its
  // members and gains those it lacks.
  if (!section_in.is_object()) return initial_state();
  return _with_defaults(section_in);
}

namespace {

// The capacity's members, looked up in the order the defaults pass leaves
// them, so each is found where the last one ended.
struct CapacityMembers {
  Value* base = nullptr;
  Value* upgrade = nullptr;
  Value* asset = nullptr;
  Value* final_capacity = nullptr;
  Value* slots = nullptr;
};

// Gives nothing when one of the five members is missing, so the caller can use the pointers
// without testing them. The braces evaluate their entries from left to right, which keeps the
// lookups in the order written.
std::optional<CapacityMembers> capacity_members(KeyFinder& at) {
  CapacityMembers m{at.find_writable("base_capacity"), at.find_writable("upgrade_capacity_bonus"),
                    at.find_writable("asset_capacity_bonus"), at.find_writable("final_capacity"),
                    at.find_writable("capacity_slots")};
  if (m.base == nullptr || m.upgrade == nullptr || m.asset == nullptr || m.final_capacity == nullptr ||
      m.slots == nullptr)
    return std::nullopt;
  return m;
}

// Tests that the three slots exist, whatever their values. A change can replace the slots as a
// whole, which is why _work_out_capacity_after_change asks again.
bool meal_slots_whole(const Value* meals) {
  if (meals == nullptr || !meals->is_object()) return false;
  KeyFinder slot_at(*meals);
  for (const char* slot : {"morning", "noon", "evening"}) {
    if (slot_at.find(slot) == nullptr) return false;
  }
  return true;
}

void work_out_capacity(const CapacityMembers& m) {
  // The capacity is the base and the two bonuses, at least 1: 20 + 5 + 0 gives 25. Both members
  // written here are derived, so a value stored in them by hand is overwritten on the next pass.
  const int64_t capacity =
      std::max<int64_t>(1, as_int(*m.base, 0) + as_int(*m.upgrade, 0) + as_int(*m.asset, 0));
  *m.final_capacity = capacity;
  *m.slots = capacity;
}

}  // namespace

// The quick way through the defaults: if the section is complete it updates the capacity in place
// and returns true. On false nothing has been written, as the capacity is worked out after the
// last test, so the caller can run the whole pass on the same section.
bool StorageSystem::_work_out_capacity_in_form(Value& s) {
  // Any member missing or of the wrong kind leaves the section to the whole pass.
  KeyFinder at(s);
  const std::optional<CapacityMembers> capacity = capacity_members(at);
  if (!capacity) return false;
  for (const char* key : {"ration_day", "extra_meal_used", "household_food_served_value",
                          "population_food_served_value", "ration_relation_awarded"}) {
    if (at.find(key) == nullptr) return false;
  }
  for (const char* key : {"harvest_ledger", "inventory_allocations", "spoilage_remainders",
                          "spoilage_first_seen_days", "processing_started_counts"}) {
    if (const Value* v = at.find(key); v == nullptr || !v->is_object()) return false;
  }
  for (const char* key : {"processing_queue", "storage_log"}) {
    if (const Value* v = at.find(key); v == nullptr || !v->is_array()) return false;
  }
  if (at.find("glass_window_installed") == nullptr) return false;
  if (!meal_slots_whole(at.find("meal_slots"))) return false;
  // A section that still carries this key needs the whole pass, which moves its value to
  // `ration_relation_awarded` and removes it.
  if (find(s, "ration_trust_awarded") != nullptr) return false;
  work_out_capacity(*capacity);
  return true;
}

bool StorageSystem::_work_out_capacity_after_change(Value& s) {
  // A change to a section in form leaves every member of its kind but the
  // meal slots it may bring, and the capacity to work out again.
  KeyFinder at(s);
  const std::optional<CapacityMembers> capacity = capacity_members(at);
  if (!capacity || !meal_slots_whole(at.find("meal_slots"))) return false;
  work_out_capacity(*capacity);
  return true;
}

Value StorageSystem::_with_defaults(Value s) const {
  if (_work_out_capacity_in_form(s)) return s;
  if (has(s, "ration_trust_awarded")) {
    // The value is taken over before the key is erased, and a relation mark that already exists is
    // not overwritten.
    if (!has(s, "ration_relation_awarded")) s["ration_relation_awarded"] = as_bool(s["ration_trust_awarded"]);
    s.erase("ration_trust_awarded");
  }
  if (!has(s, "base_capacity")) {
    // A section without a base takes its stored slots as the base, so slots of 30 stay 30. This
    // must come before the capacity is worked out, since that step writes `capacity_slots` anew.
    s["base_capacity"] = has(s, "capacity_slots")
                             ? get_int(s, "capacity_slots")
                             : get_int(_balance, "capacity_slots", DEFAULT_CAPACITY_SLOTS);
  }
  if (!has(s, "upgrade_capacity_bonus")) s["upgrade_capacity_bonus"] = 0;
  if (!has(s, "asset_capacity_bonus")) s["asset_capacity_bonus"] = 0;
  const int64_t final_capacity =
      std::max<int64_t>(1, get_int(s, "base_capacity") + get_int(s, "upgrade_capacity_bonus") +
                               get_int(s, "asset_capacity_bonus"));
  // Looked up, not indexed: this runs twice on every storage change, and a
  // member is written only when it is missing or of the wrong kind.
  auto set = [&s](const char* key, Value v) {
    if (Value* held = find(s, key)) {
      *held = std::move(v);
    } else {
      s[key] = std::move(v);
    }
  };
  set("final_capacity", final_capacity);
  set("capacity_slots", final_capacity);
  for (const char* key : {"processing_queue", "storage_log"}) {
    if (const Value* v = find(s, key); v == nullptr || !v->is_array()) set(key, Value::array());
  }
  for (const char* key : {"processing_started_counts", "harvest_ledger", "inventory_allocations",
                          "spoilage_remainders", "spoilage_first_seen_days"}) {
    if (const Value* v = find(s, key); v == nullptr || !v->is_object()) set(key, Value::object());
  }
  if (!has(s, "glass_window_installed")) s["glass_window_installed"] = false;
  if (!has(s, "ration_day")) s["ration_day"] = 1;
  Value* slots = find(s, "meal_slots");
  if (slots == nullptr || !slots->is_object()) {
    set("meal_slots", Value::object());
    // Looked up again because adding the member can move the section's storage and leave the
    // earlier pointer dangling.
    slots = find(s, "meal_slots");
  }
  for (const char* slot : {"morning", "noon", "evening"}) {
    if (!has(*slots, slot)) (*slots)[slot] = false;
  }
  if (!has(s, "extra_meal_used")) s["extra_meal_used"] = false;
  if (!has(s, "ration_relation_awarded")) s["ration_relation_awarded"] = false;
  if (!has(s, "household_food_served_value")) s["household_food_served_value"] = 0.0;
  if (!has(s, "population_food_served_value")) s["population_food_served_value"] = 0.0;
  return s;
}

Value StorageSystem::_section_of(const Value& state) const {
  // Stands for a missing section; being null, it makes ensure_state_defaults return the initial
  // state. The method returns a finished copy, so callers can hold references into it for as long
  // as they keep that copy.
  static const Value none;
  const Value* section = find(state, "storage");
  return ensure_state_defaults(section != nullptr ? *section : none, state);
}

// Gives the same capacity as _section_of would, without copying the section. The two have to be
// changed together, or the load limit will differ from the stored capacity.
int64_t StorageSystem::_final_capacity_of(const Value& state) const {
  // As ensure_state_defaults: the base (else the old slots, else the balance's) and the two bonuses.
  const Value* section = find(state, "storage");
  if (section == nullptr || !section->is_object()) return get_int(initial_state(), "final_capacity", 1);
  const Value* base = find(*section, "base_capacity");
  const int64_t base_capacity = base != nullptr ? as_int(*base)
                                : has(*section, "capacity_slots")
                                    ? get_int(*section, "capacity_slots")
                                    : get_int(_balance, "capacity_slots", DEFAULT_CAPACITY_SLOTS);
  return std::max<int64_t>(1, base_capacity + get_int(*section, "upgrade_capacity_bonus") +
                                  get_int(*section, "asset_capacity_bonus"));
}

void StorageSystem::apply_section_change(Value& state, const Value& change) const {
  // The false flag makes _apply_change copy every value out of the change, which is what permits
  // the cast: the caller's object stays as it was.
  _apply_change(state, const_cast<Value&>(change), false);  // lent: nothing of it is written
}

void StorageSystem::take_section_change(Value& state, Value&& change) const {
  // The true flag lets the values be moved out, so the caller must not read the change afterwards.
  _apply_change(state, change, true);
}

namespace {

// The members a storage change may carry, in the order they are applied.
enum ChangeKey : size_t {
  // The values are positions in CHANGE_KEYS and in the array of found members, so the enum and the
  // name list below must keep the same order. CHANGE_KEY_COUNT stays last because it sizes both
  // arrays.
  CAPACITY_SLOTS,
  BASE_CAPACITY,
  UPGRADE_BONUS,
  UPGRADE_BONUS_DELTA,
  ASSET_BONUS,
  ASSET_BONUS_DELTA,
  ORGANIZED_LEVEL,
  DRYING_RACK_LEVEL,
  LAST_RATION_DAY,
  RATION_DAY,
  MEAL_SLOTS,
  EXTRA_MEAL_USED,
  HOUSEHOLD_FOOD_SERVED,
  POPULATION_FOOD_SERVED,
  RATION_RELATION_AWARDED,
  GLASS_WINDOW,
  PROCESSING_QUEUE,
  PROCESSING_STARTED,
  STORAGE_LOG,
  HARVEST_LEDGER,
  INVENTORY_ALLOCATIONS,
  SPOILAGE_REMAINDERS,
  SPOILAGE_FIRST_SEEN,
  APPEND_PROCESSING_QUEUE,
  APPEND_STORAGE_LOG,
  CHANGE_KEY_COUNT
};

// A name left out at the end would still compile, because the remaining places of the array are
// filled with empty views. Add the enum value and its name at the same position.
constexpr std::array<std::string_view, CHANGE_KEY_COUNT> CHANGE_KEYS = {"capacity_slots",
                                                                        "base_capacity",
                                                                        "upgrade_capacity_bonus",
                                                                        "upgrade_capacity_bonus_delta",
                                                                        "asset_capacity_bonus",
                                                                        "asset_capacity_bonus_delta",
                                                                        "organized_level",
                                                                        "drying_rack_level",
                                                                        "last_ration_day",
                                                                        "ration_day",
                                                                        "meal_slots",
                                                                        "extra_meal_used",
                                                                        "household_food_served_value",
                                                                        "population_food_served_value",
                                                                        "ration_relation_awarded",
                                                                        "glass_window_installed",
                                                                        "processing_queue",
                                                                        "processing_started_counts",
                                                                        "storage_log",
                                                                        "harvest_ledger",
                                                                        "inventory_allocations",
                                                                        "spoilage_remainders",
                                                                        "spoilage_first_seen_days",
                                                                        "append_processing_queue",
                                                                        "append_storage_log"};

// Each known member of the change, found in one walk of it (the first of a
// key, as a lookup finds it): a change carries a few of the many it may.
std::array<Value*, CHANGE_KEY_COUNT> change_members(Value& change) {
  // Built on the first call and shared afterwards. The views point at string literals, so they
  // remain valid.
  static const std::unordered_map<std::string_view, size_t> places = [] {
    std::unordered_map<std::string_view, size_t> made;
    for (size_t i = 0; i < CHANGE_KEYS.size(); ++i) made.emplace(CHANGE_KEYS[i], i);
    return made;
  }();
  std::array<Value*, CHANGE_KEY_COUNT> members{};
  if (!change.is_object()) return members;
  for (auto& [key, value] : change.get_ref<Value::object_t&>()) {
    const auto place = places.find(key);
    // Keys that are not in the list are passed over without an error. The pointers lead into the
    // change, which must stay in place while they are used.
    if (place != places.end() && members[place->second] == nullptr) members[place->second] = &value;
  }
  return members;
}

}  // namespace

// `take`: the change was handed over, so its values are moved, not copied.
void StorageSystem::_apply_change(Value& state, Value& change, bool take) const {
  // Moves or copies one value depending on who owns the change. Values that are read as numbers or
  // flags below do not need it.
  const auto put = [take](Value& to, Value& from) {
    if (take) {
      to = std::move(from);
    } else {
      to = from;
    }
  };
  // The stored section is taken out and put back once the change is in: nothing
  // below reads the state until then, so it is never copied.
  Value& slot = state["storage"];
  // Records whether the section was already complete; if so, the short check at the end is enough
  // in place of the whole defaults pass.
  const bool in_form = slot.is_object() && _work_out_capacity_in_form(slot);
  Value s = in_form ? std::move(slot) : slot.is_object() ? _with_defaults(std::move(slot)) : initial_state();
  const std::array<Value*, CHANGE_KEY_COUNT> in = change_members(change);
  // The section's members found in order; once one is added (its members may
  // move) every lookup after it is the section's own. No member found is held
  // across another lookup.
  KeyFinder held(s);
  bool added = false;
  // Returns the place to write a member, adding it when it is missing. After the first addition
  // the ordered finder is no longer used, because it walks positions that may have moved. Use the
  // reference at once and do not keep it across another call.
  const auto at = [&](ChangeKey key) -> Value& {
    if (!added) {
      if (Value* v = held.find_writable(CHANGE_KEYS[key])) return *v;
      added = true;
    }
    return s[std::string(CHANGE_KEYS[key])];
  };
  const auto held_int = [&](ChangeKey key) -> int64_t {
    // Reads without adding: a missing member counts as 0 and is not written into the section.
    const Value* v = added ? find(s, CHANGE_KEYS[key]) : held.find(CHANGE_KEYS[key]);
    return v != nullptr ? as_int(*v, 0) : 0;
  };
  if (const Value* v = in[CAPACITY_SLOTS]; v != nullptr && is_number(*v)) {
    // A `capacity_slots` change can raise the base but not lower it: 30 against a held 40 leaves
    // 40. To lower it, `base_capacity` below sets the base outright, with a minimum of 1.
    at(BASE_CAPACITY) = std::max(held_int(BASE_CAPACITY), as_int(*v));
  }
  if (const Value* v = in[BASE_CAPACITY]; v != nullptr && is_number(*v)) {
    at(BASE_CAPACITY) = std::max<int64_t>(1, as_int(*v));
  }
  for (const auto& [key, delta] :
       {std::pair{UPGRADE_BONUS, UPGRADE_BONUS_DELTA}, std::pair{ASSET_BONUS, ASSET_BONUS_DELTA}}) {
    // The plain value is applied before the delta, so a change with both sets first and adds
    // second: a bonus set to 10 with a delta of -15 ends at 0, since neither step goes below zero.
    if (const Value* v = in[key]; v != nullptr && is_number(*v)) at(key) = std::max<int64_t>(0, as_int(*v));
    if (const Value* v = in[delta]; v != nullptr && is_number(*v)) {
      at(key) = std::max<int64_t>(0, held_int(key) + as_int(*v));
    }
  }
  for (const ChangeKey key : {ORGANIZED_LEVEL, DRYING_RACK_LEVEL, LAST_RATION_DAY}) {
    if (const Value* v = in[key]; v != nullptr && is_number(*v)) at(key) = as_int(*v);
  }
  for (const ChangeKey key : {RATION_DAY, MEAL_SLOTS, EXTRA_MEAL_USED, HOUSEHOLD_FOOD_SERVED,
                              POPULATION_FOOD_SERVED, RATION_RELATION_AWARDED}) {
    // These values are stored as they come, of any kind. Meal slots replace the whole map, so a
    // change must bring all three; if one is lacking, the defaults pass at the end sets it to
    // false.
    if (Value* v = in[key]) put(at(key), *v);
  }
  if (const Value* v = in[GLASS_WINDOW]) {
    // Accepts a boolean or a number other than 0; text and other kinds count as false.
    at(GLASS_WINDOW) = v->is_boolean() ? v->get<bool>() : (is_number(*v) && as_float(*v) != 0.0);
  }
  // The queue is replaced here, and a single new entry is added further down. A change that
  // carries both thus ends with the new entry at the back of the new queue.
  if (Value* v = in[PROCESSING_QUEUE]; v != nullptr && v->is_array()) put(at(PROCESSING_QUEUE), *v);
  if (const Value* v = in[PROCESSING_STARTED]; v != nullptr && v->is_object()) {
    for (const auto& [recipe, count] : v->items()) {
      Value& counts = at(PROCESSING_STARTED);
      // Counts merge per recipe and keep the larger number, so an older change cannot lower them:
      // held 5 and incoming 3 stays 5. Recipes the change does not name are left alone.
      counts[recipe] = std::max(get_int(counts, recipe), as_int(count));
    }
  }
  if (Value* v = in[STORAGE_LOG]; v != nullptr && v->is_array()) put(at(STORAGE_LOG), *v);
  if (Value* v = in[HARVEST_LEDGER]; v != nullptr && v->is_object()) {
    // The ledger merges by key, with the incoming record replacing one of the same key, whereas
    // the three maps after it are replaced whole.
    for (auto& [key, record] : v->get_ref<Value::object_t&>()) put(at(HARVEST_LEDGER)[key], record);
  }
  for (const ChangeKey key : {INVENTORY_ALLOCATIONS, SPOILAGE_REMAINDERS, SPOILAGE_FIRST_SEEN}) {
    if (Value* v = in[key]; v != nullptr && v->is_object()) put(at(key), *v);
  }
  if (Value* v = in[APPEND_PROCESSING_QUEUE]; v != nullptr && v->is_object()) {
    Value& queue = at(PROCESSING_QUEUE);
    // An empty value is placed first and then filled, so that the same helper can move or copy the
    // entry into its final place.
    queue.push_back(Value());
    put(queue.back(), *v);
  }
  if (const Value* v = in[APPEND_STORAGE_LOG]; v != nullptr && !v->is_null()) {
    const std::string line = text_of(*v);
    if (!line.empty()) {
      // The newest line first; the lines past the limit fall off the end.
      Value& held_log = at(STORAGE_LOG);
      if (!held_log.is_array()) held_log = Value::array();
      auto& log = held_log.get_ref<Value::array_t&>();
      log.insert(log.begin(), Value(line));
      // With the limit reached, the new line at the front pushes out the last one, so the log does
      // not grow beyond STORAGE_LOG_LIMIT.
      if (log.size() > static_cast<size_t>(STORAGE_LOG_LIMIT))
        log.resize(static_cast<size_t>(STORAGE_LOG_LIMIT));
    }
  }
  // A section that was complete before the change needs its capacity and meal slots looked at and
  // nothing more. It goes back into the state here, ahead of the allocation resolver below, which
  // takes the state and would otherwise find an emptied section.
  if (in_form && _work_out_capacity_after_change(s)) {
    slot = std::move(s);
  } else {
    // The whole pass runs when the section was incomplete at the start or when the change brought
    // meal slots that lack one of the three; it fills in whatever is missing.
    slot = _with_defaults(std::move(s));
  }
  // Stock is not divided by purpose: the resolver's answers are empty maps.
  const Value migrated = InventoryAllocationResolver::migrate_first_harvest(state);
  // `slot` still holds the section: the resolver only reads the state.
  slot["inventory_allocations"] = InventoryAllocationResolver::reconcile_to_inventory(state, migrated);
}

}  // namespace tv

// Sections: the command table and texts; small helpers; construction and
// state; shared rules; the commands (checks, previews, builds); daily step;
// read model; section apply.

#include "ui/gameplay/cooking/CookingSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/CombustibleResourceResolver.h"
#include "ui/gameplay/core/CookingMasteryResolver.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// No cooking command costs time or takes a roll.
const CommandTable<CookingSystem>& CookingSystem::command_table() {
  using M = CookingSystem;
  // Each row ties a command name to its check, its build and its preview. A build relies on its
  // check having passed for the same state and command: build_select and build_begin, for
  // instance, dereference the recipe pointer without testing it.
  static const CommandTable<M> table{
      {"cooking.select_recipe", &M::check_select, &M::build_select, &M::preview_select},
      {"cooking.begin", &M::check_begin, &M::build_begin, &M::preview_begin},
      {"cooking.advance_step", &M::check_advance, &M::build_advance, &M::preview_advance},
      {"cooking.complete", &M::check_complete, &M::build_complete, &M::preview_complete},
      {"cooking.cancel", &M::check_cancel, &M::build_cancel, &M::preview_cancel},
      {"cooking.pack_meal", &M::check_pack, &M::build_pack, &M::preview_pack},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* STEP_PREP_NAME = "备料下锅";
constexpr const char* STEP_HEAT_NAME = "掌火出锅";
constexpr const char* STEP_OTHER_NAME = "烹饪";
constexpr const char* DISH_FALLBACK = "菜肴";
constexpr const char* UNKNOWN_DISH = "未知菜肴";
constexpr const char* THIS_DISH = "这道菜";
constexpr const char* RECIPE_WORD = "菜谱";
constexpr const char* SERVE_STEP_WORD = "出锅";

constexpr const char* SELECT_PREVIEW_TITLE = "翻看菜谱";
constexpr const char* SELECT_PREVIEW_BODY = "把这道菜的用料摆到灶边。";
constexpr const char* SELECT_TITLE = "菜谱翻开";
constexpr const char* SELECT_BODY = "%s的用料已经摆到眼前。";
constexpr const char* UNKNOWN_RECIPE_TITLE = "菜谱未见";
constexpr const char* UNKNOWN_RECIPE_BODY = "这道菜还没有写进灶台边的纸页。";

constexpr const char* BEGIN_READY_TITLE = "开始烹饪";
constexpr const char* BEGIN_READY_BODY = "用料已经齐备，先切配，再下锅看火。";
constexpr const char* BUSY_TITLE = "锅里还有一顿";
constexpr const char* BUSY_BODY = "先把当前这锅做完或离开灶台。";
constexpr const char* FEAST_TITLE = "家宴余味未散";
constexpr const char* FEAST_BODY = "烬原丰收锅每七日只能开一次，还需等%d日。";
constexpr const char* LOCKED_TITLE = "做法未通";
constexpr const char* LOCKED_BODY = "先研究对应烹法，并亲手见过这道菜的关键原料。";
constexpr const char* SHORT_TITLE = "灶边缺料";
constexpr const char* SHORT_PART = "%s还缺%d";
constexpr const char* HINT_NO_STOCK = "，粮市今日无货";
constexpr const char* HINT_NO_SILVER = "，粮市今日有货但现银不足";
constexpr const char* HINT_BUYABLE = "，粮市今日可买";
constexpr const char* HINT_SOMETIMES = "，粮市有时会到货";
constexpr const char* BEGIN_TITLE = "灶台起手";
constexpr const char* BEGIN_BODY = "%s的用料已经摆上砧板。";
constexpr const char* BEGIN_EMPHASIS = "切配";

constexpr const char* ADVANCE_PREVIEW_TITLE = "继续烹饪";
constexpr const char* ADVANCE_PREVIEW_BODY = "按灶台步骤继续操作。";
constexpr const char* ADVANCE_BODY = "%s完成得%s，灶火继续往下一步走。";
constexpr const char* MANNER_STEADY = "稳稳当当";
constexpr const char* MANNER_FLUSTERED = "略有慌乱";
constexpr const char* MANNER_RUSTY = "有些生疏";
constexpr const char* EMPTY_TITLE = "锅灶空着";
constexpr const char* EMPTY_ADVANCE_BODY = "先选一道菜并开始烹饪。";
constexpr const char* MISMATCH_TITLE = "灶台账不符";
constexpr const char* MISMATCH_ADVANCE_BODY = "这次操作不属于当前这一锅。";
constexpr const char* STEPS_DONE_TITLE = "该出锅了";
constexpr const char* STEPS_DONE_BODY = "火候已经定下，灶台已进入自动出锅流程。";
constexpr const char* WRONG_STEP_TITLE = "步骤乱了";
constexpr const char* WRONG_STEP_BODY = "当前应当先完成%s。";

constexpr const char* COMPLETE_PREVIEW_TITLE = "出锅";
constexpr const char* COMPLETE_PREVIEW_BODY = "把火候定下，盛出这一锅。";
constexpr const char* SERVED_TITLE = "已经出锅";
constexpr const char* SERVED_BODY = "这一锅已经结算，不能重复盛出。";
constexpr const char* EMPTY_COMPLETE_BODY = "当前没有可以出锅的菜。";
constexpr const char* MISMATCH_COMPLETE_BODY = "这次出锅不属于当前这一锅。";
constexpr const char* NOT_HEATED_TITLE = "火候未到";
constexpr const char* NOT_HEATED_BODY = "先完成备料和看火。";
constexpr const char* BAD_BATCH_TITLE = "份数不对";
constexpr const char* BAD_BATCH_BODY = "一锅按整份来做，只能做%d到%d份。";
constexpr const char* COMPLETE_TITLE = "%s出锅";
constexpr const char* COMPLETE_BODY = "%d批%s已经盛好，火候评为%s。";
constexpr const char* FAMILY_BONUS_EMPHASIS = "%s关系 +1";  // the wife

constexpr const char* CANCEL_PREVIEW_TITLE = "离开灶台";
constexpr const char* CANCEL_PREVIEW_BODY = "点火前返料，点火后会按普通品质收尾。";
constexpr const char* EMPTY_CANCEL_BODY = "当前没有需要收尾的烹饪。";
constexpr const char* MISMATCH_CANCEL_BODY = "这次离开不属于当前这一锅。";
constexpr const char* CANCEL_TITLE = "灶火未起";
constexpr const char* CANCEL_BODY = "原料和柴水已经原样收回，没有损失。";
constexpr const char* CANCEL_EMPHASIS = "原样收回";

constexpr const char* PACK_LOCKED_TITLE = "还不会打包";
constexpr const char* PACK_LOCKED_BODY = "研究肉干入馔后，才能把耐储菜肴备成行粮。";
constexpr const char* PACK_TITLE = "备入行囊";
constexpr const char* PACK_READY_BODY = "消耗一份耐储菜肴和一份粗布，打成远行口粮。";
constexpr const char* PACK_SHORT_BODY = "缺少可打包菜肴或粗布。";
constexpr const char* PACKED_TITLE = "行粮扎紧";
constexpr const char* PACKED_BODY = "一份%s已经包好，能随队远行。";
constexpr const char* PACKED_EMPHASIS = "耐储行粮";

constexpr const char* PLAIN_MEAL_TEXT = "基础家常饭食";

// --- Ids and tiers -------------------------------------------------------------
constexpr const char* STEP_PREP = "prep";
constexpr const char* STEP_HEAT = "heat";
constexpr const char* TIER_PERFECT = "火候正好";
constexpr const char* TIER_TASTY = "可口";
constexpr const char* TIER_ORDINARY = "普通";
constexpr const char* TIER_MAKESHIFT = "将就";
constexpr const char* SOURCE_PURPOSE = "free";
constexpr const char* PACKABLE_TAG = "packable";
// Lies far enough back that a fresh record waits for nothing: with a cooldown of 7 on day 1 the
// wait is 7 - (1 + 99) = -93. A starting value of 0 would instead block the feast for its first 6
// days.
constexpr int64_t NO_FEAST_DAY = -99;

// `from` is the lowest average score that still earns the tier, the bound itself included.
// `multiplier` is the number that serve() queues for each portion of that tier.
struct QualityRow {
  const char* tier;
  double from;
  double multiplier;
};
// Must stay sorted from the highest bound down, because quality_tier returns the first row that
// the score reaches. With the last row first, every score from 0 up would be rated makeshift.
constexpr QualityRow QUALITY_TIERS[] = {{TIER_PERFECT, 0.92, 1.25},
                                        {TIER_TASTY, 0.78, 1.15},
                                        {TIER_ORDINARY, 0.55, 1.0},
                                        {TIER_MAKESHIFT, 0.0, 0.75}};

// Ingredient boxes on the stove, the first completed node winning.
struct SlotRow {
  const char* node;
  int64_t slots;
};
// Sorted from most boxes to fewest, since the first completed node ends the search. With both
// harvest_feast and hearth_storage completed the stove shows 12 boxes, not 8.
constexpr SlotRow INGREDIENT_SLOTS[] = {
    {"harvest_feast", 12}, {"home_stewing", 10}, {"hunting_cookery", 10}, {"hearth_storage", 8}};
constexpr int64_t BASE_INGREDIENT_SLOTS = 6;

// Added up into the single "meat" figure of the overview's resources; the cooking rules themselves
// do not use this list.
constexpr const char* MEAT_IDS[] = {"rabbit_meat", "pheasant_meat", "boar_meat"};

// The six counters that are whole and never below 0.
constexpr const char* WHOLE_COUNTERS[] = {"pending_next_day_energy",      "pending_next_day_energy_cap",
                                          "active_energy_cap_bonus",      "active_energy_cap_bonus_day",
                                          "next_expedition_energy_bonus", "last_daily_effect_day"};

// --- Small helpers ---------------------------------------------------------------

// The stove's results also say `blocked` false, and their narration carries
// the title, body and emphasis alone.
Value stove_result(const std::string& title, const std::string& body, Value emphasis) {
  // Every build passes its words through here, so all accepted stove commands answer in the same
  // shape. Callers add extras such as session_id to the returned record afterwards.
  return Record(5)("success", true)("blocked", false)("title", title)("body", body)("emphasis",
                                                                                    std::move(emphasis))
      .v;
}

// Takes a copy of the words as they stand at the call, so emphasis added to the result later would
// not reach the narration. serve() therefore calls it after the family bonus has been added.
Value narration_of(const Value& result) {
  return Record(3)("title", get_string(result, "title"))("body", get_string(result, "body"))(
             "emphasis", get_array(result, "emphasis"))
      .v;
}

// Keeps the order of first appearance, which the overview's ingredient list depends on. The search
// is linear, which suits the short id lists it is used for.
void push_unique(std::vector<std::string>& out, const std::string& id) {
  if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
}

// A negative or unreadable amount in a recipe counts as 0, so it can neither add stock nor turn a
// cost into a gain.
int64_t whole_amount(const Value& v) { return std::max<int64_t>(0, as_int(v, 0)); }

// A missing or non-numeric batch means one batch, and numbers outside the range are pulled to its
// ends: 0 becomes 1 and 9 becomes 3. The verdict and build_begin both use this, so the stock that
// was checked is the stock that is taken.
int64_t clamp_batch(const Value& command) {
  const Value* batch = find(command, "batch");
  const int64_t value = batch != nullptr && is_number(*batch) ? as_int(*batch, 1) : 1;
  return std::clamp<int64_t>(value, CookingSystem::BATCH_MIN, CookingSystem::BATCH_MAX);
}

double clamp_performance(const Value& command) {
  const Value* perf = find(command, "performance");
  const double value =
      perf != nullptr && is_number(*perf) ? as_float(*perf) : CookingSystem::DEFAULT_PERFORMANCE;
  // Must come before the clamp: every comparison with NaN is false, so std::clamp would hand it
  // through and the session's score sum would stay NaN from then on. An infinite value also
  // becomes the default here rather than 1.0.
  if (!std::isfinite(value)) return CookingSystem::DEFAULT_PERFORMANCE;
  return std::clamp(value, 0.0, 1.0);
}

// Words for one step alone, with bounds of their own. The tier of the finished dish comes from the
// average of both steps in quality_tier, so a step at 0.5 reads as slightly flustered although an
// average of 0.5 is rated makeshift.
const char* manner_word(double performance) {
  if (performance >= 0.78) return MANNER_STEADY;
  if (performance >= 0.5) return MANNER_FLUSTERED;
  return MANNER_RUSTY;
}

// The feast cooldown, the daily family bonus and the daily step all compare this absolute day, so
// the three must keep using the same count.
int64_t today_of(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

// Hands back a reference that may point into `cooking`, so callers hold the section in a named
// local for as long as they use the session.
const Value& active_session_of(const Value& cooking) { return dict_ref(cooking, "active_session"); }

// An empty object is the mark for "no session"; serving and cancelling both write one to close the
// pot.
bool session_active(const Value& cooking) { return !active_session_of(cooking).empty(); }

// The command's recipe, else the one open on the stove page.
// A number in the id's place names no recipe, rather than the selected one.
std::string begin_recipe_id(const Value& cooking, const Value& command) {
  const std::string id = member_text(command, "recipe_id");
  // When nothing is selected either, the result is empty and begin_verdict refuses it as an
  // unknown recipe.
  return id.empty() ? get_string(cooking, "selected_recipe_id") : id;
}

// The command's session id, else the active session's.
std::string requested_session_id(const Value& cooking, const Value& command) {
  const std::string id = get_string(command, "session_id");
  // A command without an id thus speaks for the pot now on the stove, while one carrying the id of
  // an earlier pot fails the comparison in the verdicts. Without a session and without an id the
  // result is empty.
  return id.empty() ? get_string(active_session_of(cooking), "id") : id;
}

std::string dish_name(const Value& recipe) {
  const std::string name = get_string(recipe, "name");
  return name.empty() ? DISH_FALLBACK : name;
}

// Anything above 0 makes the recipe a feast: begin_verdict then enforces the wait and serve()
// records the day. A negative value counts as no cooldown.
int64_t cooldown_days(const Value& recipe) {
  return std::max<int64_t>(0, get_int(recipe, "cooldown_days", 0));
}

}  // namespace

// ============================================================================
// Construction and state
// ============================================================================

const std::vector<std::string>& CookingSystem::STEP_ORDER() {
  // A session stores only its index into this list, and an index equal to the list's size means
  // the pot is ready to serve. Changing the order or length therefore changes what sessions
  // already under way mean, as well as the divisor of the average score in serve().
  static const std::vector<std::string> order = {STEP_PREP, STEP_HEAT};
  return order;
}

// Takes the recipe data by value so that whole records can be moved out of it, then derives the
// lookup tables from them. The recipe table has to be complete before the ingredient ids and
// effect texts are collected, because a later entry may still replace an earlier one.
CookingSystem::CookingSystem(Value recipe_data, const Value& item_catalog, const Value& buyable_item_ids) {
  // Room up front in each table: a growing record copies the records already in it.
  if (Value* recipes = find(recipe_data, "recipes"); recipes != nullptr && recipes->is_array()) {
    reserve_members(_recipes, recipes->size());
    for (Value& entry : *recipes) {
      if (!entry.is_object()) continue;
      const std::string id = get_string(entry, "id");
      if (id.empty()) continue;
      // A repeated id keeps the place of its first entry but the content of its last, and it
      // enters the order only once. recipe_card would otherwise be listed twice for the same dish.
      if (!has(_recipes, id)) _recipe_order.push_back(id);
      _recipes[id] = std::move(entry);
    }
  }
  for (const auto& [id, recipe] : _recipes.items()) {
    for (const auto& [item_id, amount] : dict_ref(recipe, "ingredients").items()) {
      (void)amount;
      // Gathers the ingredients of all recipes, so that seen_set can tell cooking ingredients from
      // everything else in the inventory.
      _ingredient_ids.insert(item_id);
    }
    // The wording depends on the recipe record alone, so it is put together once here and looked
    // up by recipe_card each time the overview is built.
    if (recipe.is_object()) _effect_texts.emplace(id, effect_text(recipe));
  }
  reserve_members(_items, array_ref(item_catalog, "items").size());
  for (const Value& entry : array_ref(item_catalog, "items")) {
    if (!entry.is_object()) continue;
    const std::string id = get_string(entry, "id");
    if (!id.empty()) _items[id] = entry;
  }
  _item_table = FoodEconomyResolver::build_item_table(item_catalog);
  // Without an array the set stays empty, and purchase_hint then adds nothing to any shortage
  // text.
  if (buyable_item_ids.is_array()) {
    for (const Value& id : buyable_item_ids) {
      if (id.is_string()) _buyable.insert(id.get<std::string>());
    }
  }
}

std::string CookingSystem::first_recipe_id() const {
  // The first recipe in data order is the opening selection; without recipes it is an empty id,
  // which recipe() does not find.
  return _recipe_order.empty() ? "" : _recipe_order.front();
}

Value CookingSystem::initial_state() const {
  // The keys listed here are also the ones normalize_section fills in, so a new field of the
  // section needs an entry here to appear in older records. Text, number and container defaults
  // must match what the readers below expect.
  return Value{{"selected_recipe_id", first_recipe_id()},
               {"recipe_mastery", Value::object()},
               {"seen_ingredient_ids", Value::array()},
               {"active_session", Value::object()},
               {"session_counter", 0},
               {"completed_session_ids", Value::array()},
               {"meal_quality_queues", Value::object()},
               {"last_feast_day", NO_FEAST_DAY},
               {"daily_family_bonus_day", 0},
               {"pending_next_day_energy", 0},
               {"pending_next_day_energy_cap", 0},
               {"active_energy_cap_bonus", 0},
               {"active_energy_cap_bonus_day", 0},
               {"next_expedition_energy_bonus", 0},
               {"last_daily_effect_day", 0}};
}

// Brings any input to a usable section: a non-object becomes a fresh one, missing keys get their
// defaults, containers of the wrong type are emptied, and the whole counters are floored at 0.
// Running it again on its own result changes nothing, so callers may apply it before and after a
// change.
Value CookingSystem::normalize_section(Value section) const {
  if (!section.is_object()) section = Value::object();
  // The defaults are built only when a key is missing: a settled record has them all.
  static const std::vector<std::string> keys = [this] {
    // Runs once, for whichever instance gets here first, and the result is shared by all
    // instances. That works because only the key names are kept; the default for the selected
    // recipe differs between instances and is read afresh below.
    std::vector<std::string> out;
    const Value fresh = initial_state();
    for (const auto& [key, def] : fresh.items()) out.push_back(key);
    return out;
  }();
  if (!std::all_of(keys.begin(), keys.end(),
                   [&section](const std::string& key) { return has(section, key); })) {
    const Value defaults = initial_state();
    for (const auto& [key, def] : defaults.items()) {
      if (!has(section, key)) section[key] = def;
    }
  }
  // Later code looks up and writes members of these three directly, so a value of another type is
  // replaced by an empty object rather than converted.
  for (const char* key : {"recipe_mastery", "active_session", "meal_quality_queues"}) {
    if (!section[key].is_object()) section[key] = Value::object();
  }
  for (const char* key : {"seen_ingredient_ids", "completed_session_ids"}) {
    if (!section[key].is_array()) section[key] = Value::array();
  }
  // last_feast_day is deliberately absent from this list of counters: its starting value is
  // negative, and flooring it at 0 would make a new game wait for its first feast.
  for (const char* key : WHOLE_COUNTERS) {
    section[key] = std::max<int64_t>(0, as_int(section[key], 0));
  }
  return section;
}

Value CookingSystem::ensure_state_defaults(const Value& section, const Value& /*state*/) const {
  // Works on a copy of the given section; the rest of the state has no influence on the defaults.
  return normalize_section(section);
}

// ============================================================================
// Shared rules
// ============================================================================

Value CookingSystem::get_mastery_info(int64_t mastery_count) {
  // The row is chosen by the resolver from the raw count, while the count reported next to it is
  // the clamped one.
  const CookingMasteryResolver::Tier& row = CookingMasteryResolver::tier_of(mastery_count);
  return Value{{"count", CookingMasteryResolver::clamp_count(mastery_count)},
               {"label", row.label},
               {"tier", row.tier},
               {"can_quick_cook", row.can_quick_cook}};
}

std::string CookingSystem::quality_tier(double score) {
  // Expects the average over the steps, not their sum. An average of 0.75 misses 0.92 and 0.78 but
  // reaches 0.55, so it is ordinary. A negative score or NaN reaches no row and ends as makeshift.
  for (const QualityRow& row : QUALITY_TIERS) {
    if (score >= row.from) return row.tier;
  }
  return TIER_MAKESHIFT;
}

double CookingSystem::quality_multiplier(const std::string& tier) {
  // Compares the tier by its text, so it takes exactly the strings that quality_tier returns. An
  // unknown tier is neutral at 1.0.
  for (const QualityRow& row : QUALITY_TIERS) {
    if (tier == row.tier) return row.multiplier;
  }
  return 1.0;
}

std::string CookingSystem::step_name(const std::string& step_id) {
  if (step_id == STEP_PREP) return STEP_PREP_NAME;
  if (step_id == STEP_HEAT) return STEP_HEAT_NAME;
  return STEP_OTHER_NAME;
}

bool CookingSystem::tech_completed(const Value& state, const std::string& node_id) {
  // A recipe without a "tech" entry has an empty node id and so needs no research.
  if (node_id.empty()) return true;
  const Value& tech = dict_ref(state, "tech_tree");
  // The presence of "completed_nodes" decides, not its content: when that key exists but its list
  // is empty, the list under "completed" is still not consulted.
  const Value& completed =
      has(tech, "completed_nodes") ? array_ref(tech, "completed_nodes") : array_ref(tech, "completed");
  if (list_has_text(completed, node_id)) return true;
  // A second way to count as completed, for nodes granted as an unlock flag. Only a real boolean
  // true is accepted; the number 1 is not.
  const Value* flag = find(dict_ref(state, "unlocks"), "tech_" + node_id);
  return flag != nullptr && flag->is_boolean() && flag->get<bool>();
}

const Value* CookingSystem::recipe(const std::string& recipe_id) const {
  // Null is the answer for an id that is not in the table, and callers test for it before using
  // the record, except for the builds whose check has already done so.
  const Value* r = find(_recipes, recipe_id);
  return r != nullptr && r->is_object() ? r : nullptr;
}

const Value& CookingSystem::item(const std::string& item_id) const {
  return FoodEconomyResolver::item_record(_items, item_id);
}

// The catalog name; an item the catalog does not name gets a player-facing
// name from the shared name table, never its raw id.
std::string CookingSystem::item_name(const std::string& item_id) const {
  const std::string name = get_string(item(item_id), "name");
  // Shortage texts and cards both take their names from here, so they call the same item by the
  // same name.
  return name.empty() ? PlayerFacingNames::display_name(item_id) : name;
}

std::string CookingSystem::item_icon(const std::string& item_id) const {
  return get_string(item(item_id), "icon");
}

// Joins three sources without duplicates: the ids on record, cooking ingredients now in stock, and
// those held by the running session. Recorded ids come first and are taken as they are, while the
// other two are filtered against the recipes' ingredients.
std::vector<std::string> CookingSystem::seen_set(const Value& state, const Value& cooking) const {
  std::vector<std::string> seen;
  for (const Value& id : array_ref(cooking, "seen_ingredient_ids")) {
    if (id.is_string()) push_unique(seen, id.get<std::string>());
  }
  for (const auto& [id, count] : dict_ref(state, "inventory").items()) {
    if (as_int(count) > 0 && _ingredient_ids.count(id) > 0) push_unique(seen, id);
  }
  // Starting a dish takes its ingredients out of the inventory. If the last rabbit meat went into
  // the pot, this keeps the ingredient seen, so the dish does not fall back to "hinted" while it
  // is cooking.
  for (const auto& [id, amount] : dict_ref(active_session_of(cooking), "reserved").items()) {
    (void)amount;
    if (_ingredient_ids.count(id) > 0) push_unique(seen, id);
  }
  return seen;
}

std::string CookingSystem::status_of(const Value& state, const Value& cooking,
                                     const std::vector<std::string>& seen,
                                     const std::string& recipe_id) const {
  const Value* r = recipe(recipe_id);
  // The tests run from least to most known: no recipe or missing research gives "unknown", an
  // unseen first ingredient gives "hinted", and only then does mastery choose between "unlocked"
  // and "mastered". begin_verdict accepts the last two alone.
  if (r == nullptr) return "unknown";
  if (!tech_completed(state, get_string(*r, "tech"))) return "unknown";
  const Value& ingredients = dict_ref(*r, "ingredients");
  // Only the first ingredient in the record decides; the others may still be unseen. The test for
  // an empty list comes first because begin() of an empty object has no key to read.
  if (!ingredients.empty() && std::find(seen.begin(), seen.end(), ingredients.begin().key()) == seen.end()) {
    return "hinted";
  }
  return get_int(dict_ref(cooking, "recipe_mastery"), recipe_id, 0) >= MASTERED_FROM ? "mastered"
                                                                                     : "unlocked";
}

std::string CookingSystem::recipe_status(const Value& state, const std::string& recipe_id) const {
  // Reads a normalised copy, so a state whose section is missing or damaged can be asked without
  // being changed.
  const Value cooking = normalize_section(dict_ref(state, "cooking"));
  return status_of(state, cooking, seen_set(state, cooking), recipe_id);
}

namespace {

// What one session of `batch` batches takes, worked against one running copy
// of the stock, so an item named twice (an ingredient that is also a supply,
// or firewood asked for as itself and as fuel) is never counted twice. Every
// amount taken goes to `take(id, n)`, every shortfall to `short_by(id, n)`.
template <typename Take, typename Short>
void walk_stock(const Value& state, const Value& recipe, int64_t batch, Take take, Short short_by) {
  const Value& inventory = dict_ref(state, "inventory");
  std::vector<std::pair<std::string, int64_t>> left;  // only the few items the recipe names
  // Loads an item's stock on first use and hands out the running count afterwards. The reference
  // is valid only until the next call, which may grow the vector and move its entries; both loops
  // below are done with one reference before they ask for another. Negative stock counts as 0.
  auto left_of = [&](const std::string& id) -> int64_t& {
    for (auto& [key, count] : left) {
      if (key == id) return count;
    }
    left.emplace_back(id, std::max<int64_t>(0, get_int(inventory, id, 0)));
    return left.back().second;
  };
  // Ingredients are served before supplies, so when both want the same item the ingredient has
  // first claim and the supply gets what is left.
  for (const auto& [id, amount] : dict_ref(recipe, "ingredients").items()) {
    const int64_t need = whole_amount(amount) * batch;
    if (need <= 0) continue;
    int64_t& have = left_of(id);
    // A shortage does not stop the taking. With 3 in stock and a need of 2 x 2 = 4, this reports 1
    // short and still takes the 3, so a supply that wants the same item cannot count them again.
    if (have < need) short_by(id, need - have);
    if (have > 0) {
      const int64_t got = std::min(have, need);
      have -= got;
      take(id, got);
    }
  }
  for (const auto& [id, amount] : dict_ref(recipe, "supplies").items()) {
    const int64_t need = whole_amount(amount) * batch;
    if (need <= 0) continue;
    int64_t remaining = need;
    // A supply may be met by several items, tried in the resolver's order. For a need of 5 with 3
    // of the first candidate and 4 of the second, it takes 3 and then 2, and nothing is short.
    for (const Value& candidate : CombustibleResourceResolver::candidates_for(id)) {
      const std::string cid = candidate.get<std::string>();
      int64_t& have = left_of(cid);
      const int64_t got = std::min(remaining, have);
      // Also skips the remaining candidates once the need is met, since `remaining` is then 0.
      if (got <= 0) continue;
      have -= got;
      take(cid, got);
      remaining -= got;
    }
    // The shortfall goes under the id the recipe asks for, not under a candidate, so the player
    // reads about the supply as a whole.
    if (remaining > 0) short_by(id, remaining);
  }
}

}  // namespace

CookingSystem::StockPlan CookingSystem::plan_stock(const Value& state, const Value& recipe,
                                                   int64_t batch) const {
  // Both records add to what is already there, because the walk can report one id twice. An item
  // taken 2 as an ingredient and 1 as a supply must end as 3 in `reserved`; plain assignment would
  // keep only the 1 and the inventory would be charged too little.
  StockPlan plan;
  walk_stock(
      state, recipe, batch,
      [&](const std::string& id, int64_t n) { plan.reserved[id] = get_int(plan.reserved, id) + n; },
      [&](const std::string& id, int64_t n) { plan.missing[id] = get_int(plan.missing, id) + n; });
  return plan;
}

// One batch, without building the plan's records: the overview asks it of
// every open recipe.
bool CookingSystem::stock_covers(const Value& state, const Value& recipe) const {
  // Uses the same walk as plan_stock with empty bookkeeping, so both agree on what is enough. A
  // yes here covers one batch only; a begin for three may still come up short.
  bool covered = true;
  walk_stock(
      state, recipe, 1, [](const std::string&, int64_t) {},
      [&](const std::string&, int64_t) { covered = false; });
  return covered;
}

std::string CookingSystem::purchase_hint(const Value& state, const std::string& item_id) const {
  // An item that can never be bought gets no hint at all, which differs from one that the market
  // carries but has no row for today.
  if (_buyable.count(item_id) == 0) return "";
  const Value& market = dict_ref(state, "market");
  const Value* row = find(dict_ref(market, "material_stock"), item_id);
  if (row == nullptr || !row->is_object()) return HINT_SOMETIMES;
  // The market sells in lots of at least 1, so the hint is about affording one lot, not the whole
  // shortfall. At a unit price of 12 and a lot of 5, the player needs 60 silver for the "can buy"
  // hint.
  const int64_t purchase = std::max<int64_t>(1, get_int(*row, "purchase_amount", 1));
  const int64_t quantity = get_int(*row, "quantity", 0);
  const int64_t total_cost = get_int(*row, "unit_price", 0) * purchase;
  // Stock is tested before silver: when a full lot is not there, the player's purse makes no
  // difference.
  if (quantity < purchase) return HINT_NO_STOCK;
  if (get_int(market, "silver_wen", 0) < total_cost) return HINT_NO_SILVER;
  return HINT_BUYABLE;
}

std::string CookingSystem::missing_text(const Value& state, const Value& missing) const {
  // Each missing item becomes one part with its hint attached, in the order the walk met the
  // shortages. begin_verdict calls this only with at least one item missing.
  std::vector<std::string> parts;
  for (const auto& [id, shortfall] : missing.items()) {
    parts.push_back(fmt(SHORT_PART, item_name(id), as_int(shortfall)) + purchase_hint(state, id));
  }
  return join(parts, "，") + "。";
}

// Uses only the recipe record, which is what allows the constructor to prepare the texts ahead of
// time. The parts appear in the order in which they are tested here, not in the order of the
// recipe's data.
std::string CookingSystem::effect_text(const Value& recipe) {
  const Value& effect = dict_ref(recipe, "effect");
  struct Part {
    const char* key;
    const char* text;
  };
  // A key that is present is shown even when its value is 0, and an absent key is left out. Each
  // text must hold exactly one %d, because a single number is formatted into it.
  static const Part numbered[] = {{"energy", "体力 +%d"},
                                  {"qingyi_relation", "关系 +%d"},
                                  {"child_satiety", "丫丫额外饱腹 +%d"},
                                  {"injury_recovery", "伤势恢复 +%d"},
                                  {"next_day_energy", "次日体力 +%d"},
                                  {"next_day_energy_cap", "次日体力上限 +%d"},
                                  {"expedition_energy", "下一次远征体力消耗 -%d"},
                                  {"next_labor_discount", "下一次劳作体力消耗 -%d"},
                                  {"cold_resistance_days", "抗寒 %d 天"}};
  std::vector<std::string> parts;
  for (const Part& p : numbered) {
    const Value* v = find(effect, p.key);
    if (v == nullptr) continue;
    // The relation is the wife's: her name goes before it.
    const std::string who =
        std::string(p.key) == "qingyi_relation" ? PlayerFacingNames::person_name(FAMILY_BONUS_NPC) : "";
    parts.push_back(who + fmt(p.text, as_int(*v, 0)));
  }
  if (get_bool(effect, "family_satiety_stable")) parts.push_back("稳定家人饱腹");
  if (get_bool(effect, "spoilage_forecast")) parts.push_back("显示当日腐败预估");
  if (const Value* v = find(effect, "hunger_event_weight"))
    parts.push_back(fmt("抗饥事件权重 +%d%%", as_int(*v, 0)));
  // The data holds a fraction and the text a percentage: 0.15 is shown as 15%. Rounding matters,
  // since 0.29 x 100 comes out slightly below 29 in floating point and cutting it off would show
  // 28.
  if (const Value* v = find(effect, "quality_window_bonus")) {
    parts.push_back(fmt("可口火候窗口放宽 %d%%", round_to_int(as_float(*v, 0.0) * 100.0)));
  }
  // This reads a flag on the recipe, whereas check_pack goes by the tags of the item itself, so
  // the two pieces of data have to agree for the text to hold.
  if (get_bool(recipe, "packable")) parts.push_back("可打包行粮");
  return parts.empty() ? PLAIN_MEAL_TEXT : join(parts, "、");
}

// ============================================================================
// The commands: checks, previews and builds
// ============================================================================

// The stove's refusals are quiet: their words highlight nothing.
Verdict CookingSystem::begin_verdict(const Value& state, const Value& cooking, const Value& command,
                                     Value* missing) const {
  // Tests run from the broadest reason to the most detailed, and the first that fails is the one
  // shown. The shortage comes last, so `missing` is filled only when nothing else stands in the
  // way.
  if (session_active(cooking)) return quiet_refusal(BUSY_TITLE, BUSY_BODY);
  const std::string recipe_id = begin_recipe_id(cooking, command);
  const Value* r = recipe(recipe_id);
  if (r == nullptr) return quiet_refusal(UNKNOWN_RECIPE_TITLE, UNKNOWN_RECIPE_BODY);
  // A whole batch count is held within 1..3 (clamp_batch); only a count that is no whole number is refused.
  if (bad_count(command, "batch", INT64_MIN, INT64_MAX))
    return quiet_refusal(BAD_BATCH_TITLE, fmt(BAD_BATCH_BODY, BATCH_MIN, BATCH_MAX));
  // Counts the days since the last feast was served. With a cooldown of 7, a feast on day 10 and
  // today day 12, the wait is 7 - 2 = 5; on day 17 it reaches 0 and the pot opens again.
  if (const int64_t cooldown = cooldown_days(*r); cooldown > 0) {
    const int64_t wait = cooldown - (today_of(state) - get_int(cooking, "last_feast_day", NO_FEAST_DAY));
    if (wait > 0) return quiet_refusal(FEAST_TITLE, fmt(FEAST_BODY, wait));
  }
  const std::string status = status_of(state, cooking, seen_set(state, cooking), recipe_id);
  if (status != "unlocked" && status != "mastered") return quiet_refusal(LOCKED_TITLE, LOCKED_BODY);
  // Plans with the clamped batch, exactly as build_begin will, so an accepted command finds the
  // same stock there.
  StockPlan plan = plan_stock(state, *r, clamp_batch(command));
  if (!plan.missing.empty()) {
    // The text is made first because the next line moves the missing list out of the plan.
    Verdict short_of = quiet_refusal(SHORT_TITLE, missing_text(state, plan.missing));
    if (missing != nullptr) *missing = std::move(plan.missing);
    return short_of;
  }
  // An empty verdict means the command is accepted; a filled one holds the refusal.
  return {};
}

namespace {

// The recipe, step, serve and leave buttons keep their own title and body
// when greyed out: a refused preview of theirs only says "available" false.
Verdict greyed(Verdict verdict, const char* title, const char* body) {
  // An accepted verdict holds nothing to reword, and it must leave here before the dereference
  // below.
  if (!verdict) return verdict;
  return with_preview_words(std::move(*verdict), title, body);
}

}  // namespace

Verdict CookingSystem::check_select(const Value& /*state*/, const Value& command) const {
  // Asks only that the recipe exists. A dish that is still locked can be selected and looked at;
  // the lock is enforced when cooking begins.
  if (recipe(get_string(command, "recipe_id")) == nullptr)
    return greyed(quiet_refusal(UNKNOWN_RECIPE_TITLE, UNKNOWN_RECIPE_BODY), SELECT_PREVIEW_TITLE,
                  SELECT_PREVIEW_BODY);
  return {};
}

Verdict CookingSystem::check_begin(const Value& state, const Value& command) const {
  // Passes no list, as the check needs the verdict alone; preview_begin asks again when it wants
  // the missing items.
  return begin_verdict(state, section_of(state), command, nullptr);
}

Verdict CookingSystem::check_advance(const Value& state, const Value& command) const {
  return greyed(advance_verdict(state, command), ADVANCE_PREVIEW_TITLE, ADVANCE_PREVIEW_BODY);
}

Verdict CookingSystem::advance_verdict(const Value& state, const Value& command) const {
  // This local copy has to live as long as `session`, which refers into it.
  const Value cooking = section_of(state);
  const Value& session = active_session_of(cooking);
  if (session.empty()) return quiet_refusal(EMPTY_TITLE, EMPTY_ADVANCE_BODY);
  if (requested_session_id(cooking, command) != get_string(session, "id"))
    return quiet_refusal(MISMATCH_TITLE, MISMATCH_ADVANCE_BODY);
  // Step index 2 is past the end of the two steps, so the pot waits to be served and another
  // advance is refused. The test also protects the list lookup below from running past its end.
  const int64_t index = get_int(session, "step_index", 0);
  if (index >= static_cast<int64_t>(STEP_ORDER().size()))
    return quiet_refusal(STEPS_DONE_TITLE, STEPS_DONE_BODY);
  // A negative index is read as the first step, and build_advance does the same, so both talk
  // about the same step.
  const std::string expected = STEP_ORDER()[static_cast<size_t>(std::max<int64_t>(0, index))];
  const std::string step = get_string(command, "step");
  // A command may leave the step out and then means the current one. With index 0, a command
  // naming "heat" is refused with the name of the prep step.
  if (!step.empty() && step != expected)
    return quiet_refusal(WRONG_STEP_TITLE, fmt(WRONG_STEP_BODY, step_name(expected)));
  return {};
}

Verdict CookingSystem::check_complete(const Value& state, const Value& command) const {
  return greyed(complete_verdict(state, command), COMPLETE_PREVIEW_TITLE, COMPLETE_PREVIEW_BODY);
}

// A pot already served says so, as long as its id is among the last served.
Verdict CookingSystem::complete_verdict(const Value& state, const Value& command) const {
  const Value cooking = section_of(state);
  const Value& session = active_session_of(cooking);
  const std::string requested = requested_session_id(cooking, command);
  // Once a pot is served its session is empty, so a repeated command is recognised only by the id
  // it carries. Without an id it gets the general answer that nothing is on the stove.
  if (session.empty()) {
    if (!requested.empty() && list_has_text(array_ref(cooking, "completed_session_ids"), requested))
      return quiet_refusal(SERVED_TITLE, SERVED_BODY);
    return quiet_refusal(EMPTY_TITLE, EMPTY_COMPLETE_BODY);
  }
  if (requested != get_string(session, "id")) return quiet_refusal(MISMATCH_TITLE, MISMATCH_COMPLETE_BODY);
  // Both steps must be done, which means an index of at least 2. This also ensures that the score
  // sum in the session holds both performances before serve() averages it.
  if (get_int(session, "step_index", 0) < static_cast<int64_t>(STEP_ORDER().size()))
    return quiet_refusal(NOT_HEATED_TITLE, NOT_HEATED_BODY);
  return {};
}

Verdict CookingSystem::check_cancel(const Value& state, const Value& command) const {
  // Leaving is allowed at any step index, even when both steps are done. build_cancel then decides
  // between refund and serving by the "ignited" flag.
  const Value cooking = section_of(state);
  const Value& session = active_session_of(cooking);
  if (session.empty())
    return greyed(quiet_refusal(EMPTY_TITLE, EMPTY_CANCEL_BODY), CANCEL_PREVIEW_TITLE, CANCEL_PREVIEW_BODY);
  if (requested_session_id(cooking, command) != get_string(session, "id"))
    return greyed(quiet_refusal(MISMATCH_TITLE, MISMATCH_CANCEL_BODY), CANCEL_PREVIEW_TITLE,
                  CANCEL_PREVIEW_BODY);
  return {};
}

// Only food that the catalog tags as packable can be packed, and a travel
// ration is never packed into another one (that would turn cloth into food).
Verdict CookingSystem::check_pack(const Value& state, const Value& command) const {
  if (!tech_completed(state, PACK_TECH)) return quiet_refusal(PACK_LOCKED_TITLE, PACK_LOCKED_BODY);
  const std::string item_id = get_string(command, "item_id");
  const Value& record = item(item_id);
  const Value& inventory = dict_ref(state, "inventory");
  // Besides the ration, cloth itself is excluded: build_pack lists the item, the cloth and the
  // ration as separate keys of one change, and equal ids would collide there instead of adding up.
  const bool packable = !item_id.empty() && item_id != TRAVEL_RATION && item_id != CLOTH &&
                        list_has_text(array_ref(record, "tags"), PACKABLE_TAG) &&
                        FoodEconomyResolver::is_food(record);
  // All shortages share one message, whether the item cannot be packed, is out of stock or the
  // cloth is missing.
  if (!packable || get_int(inventory, item_id, 0) <= 0 || get_int(inventory, CLOTH, 0) < 1)
    return quiet_refusal(PACK_TITLE, PACK_SHORT_BODY);
  return {};
}

// Each row's words while it passes; a refused begin or pack shows its refusal
// (a begin also lists what is missing), the other four their own words.
Value CookingSystem::preview_select(const Value&, const Value&, const Verdict& verdict) const {
  // A refusal needs nothing from here because greyed() has already put the button's own words into
  // the verdict. The previews for advance, complete and cancel follow the same pattern.
  if (verdict) return Value::object();
  return Value{{"title", SELECT_PREVIEW_TITLE}, {"body", SELECT_PREVIEW_BODY}};
}

Value CookingSystem::preview_begin(const Value& state, const Value& command, const Verdict& verdict) const {
  if (!verdict) return Value{{"title", BEGIN_READY_TITLE}, {"body", BEGIN_READY_BODY}};
  Value missing = Value::object();
  // Runs the whole verdict a second time, only to collect the missing items. If the refusal had
  // another cause, such as a busy stove, the list stays empty.
  begin_verdict(state, section_of(state), command, &missing);
  return Value{{"blocked", true}, {"missing", std::move(missing)}};
}

Value CookingSystem::preview_advance(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", ADVANCE_PREVIEW_TITLE}, {"body", ADVANCE_PREVIEW_BODY}};
}

Value CookingSystem::preview_complete(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", COMPLETE_PREVIEW_TITLE}, {"body", COMPLETE_PREVIEW_BODY}};
}

Value CookingSystem::preview_cancel(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", CANCEL_PREVIEW_TITLE}, {"body", CANCEL_PREVIEW_BODY}};
}

Value CookingSystem::preview_pack(const Value&, const Value&, const Verdict& verdict) const {
  // The refusal from check_pack keeps its own words, so only the blocked mark is added.
  if (verdict) return Value{{"blocked", true}};
  return Value{{"title", PACK_TITLE}, {"body", PACK_READY_BODY}};
}

Value CookingSystem::build_select(const Value& /*state*/, const Value& command, Value& /*rolls*/) const {
  const std::string recipe_id = get_string(command, "recipe_id");
  // The dereference holds because check_select refuses an id without a recipe.
  const std::string name = get_string(*recipe(recipe_id), "name");
  // Names just the one key, so the merge in apply_section_change leaves a running session alone:
  // the player can browse recipes while a pot is cooking.
  Value effects{{"cooking_change", Value{{"selected_recipe_id", recipe_id}}}};
  return accepted(std::move(effects),
                  stove_result(SELECT_TITLE, fmt(SELECT_BODY, name.empty() ? THIS_DISH : name),
                               words({name.empty() ? RECIPE_WORD : name})));
}

Value CookingSystem::build_begin(const Value& state, const Value& command, Value& /*rolls*/) const {
  const Value cooking = section_of(state);
  const std::string recipe_id = begin_recipe_id(cooking, command);
  const Value& r = *recipe(recipe_id);
  const int64_t batch = clamp_batch(command);
  // The same walk that the check used, on the same state and batch, so nothing is missing at this
  // point and `reserved` covers the full need.
  const StockPlan plan = plan_stock(state, r, batch);

  Value inventory_change = Value::object();
  // The stock is taken at the start of cooking, not at serving. A plan that reserved 4 of an item
  // becomes a change of -4.
  for (const auto& [id, amount] : plan.reserved.items()) inventory_change[id] = -as_int(amount);
  // The counter rises with every session and is not turned back on a cancel, so two pots begun on
  // the same day get different ids. On day 4 with a stored counter of 11, the new id is cook_4_12.
  const int64_t counter = get_int(cooking, "session_counter", 0) + 1;
  const std::string session_id = fmt("cook_%d_%d", get_int(state, "day", 1), counter);
  const std::string name = dish_name(r);
  // Carries what the later commands need: `reserved` holds exactly what was taken, for a refund;
  // the recipe name lets serve() name the dish even when the recipe is no longer found; and the
  // clamped batch fixes the number of portions.
  Value session{{"id", session_id},
                {"recipe_id", recipe_id},
                {"recipe_name", name},
                {"batch", batch},
                {"source_purpose", SOURCE_PURPOSE},
                {"reserved", plan.reserved},
                {"step_index", 0},
                {"quality_score", 0.0},
                {"ignited", false}};
  Value result = stove_result(BEGIN_TITLE, fmt(BEGIN_BODY, name), words({BEGIN_EMPHASIS, name}));
  // Later commands can name this pot by the id. It is not part of the narration, which carries
  // only the words.
  result["session_id"] = session_id;
  Value effects{
      {"inventory_change", std::move(inventory_change)},
      {"cooking_change", Value{{"active_session", std::move(session)}, {"session_counter", counter}}},
      {"narration", narration_of(result)}};
  return accepted(std::move(effects), std::move(result));
}

Value CookingSystem::build_advance(const Value& state, const Value& command, Value& /*rolls*/) const {
  const Value cooking = section_of(state);
  // A copy, changed below and sent back whole, because the merge replaces the complete
  // "active_session" value and not its single members.
  Value session = active_session_of(cooking);
  const int64_t index = std::max<int64_t>(0, get_int(session, "step_index", 0));
  // The lookup has no upper test of its own; advance_verdict has refused any index at or beyond
  // the end.
  const std::string step = STEP_ORDER()[static_cast<size_t>(index)];
  const double performance = clamp_performance(command);
  // Holds the sum of the performances, not an average. A prep of 1.0 and a heat of 0.96 leave 1.96
  // here, which serve() divides by the two steps to get 0.98.
  session["quality_score"] = get_float(session, "quality_score", 0.0) + performance;
  session["step_index"] = index + 1;
  // From here on the ingredients cannot be returned: build_cancel serves an ignited pot and
  // refunds only one that is not.
  if (step == STEP_HEAT) session["ignited"] = true;
  const size_t next = static_cast<size_t>(index + 1);
  // After prep this is the id "heat"; after the last step there is no further id, so the serving
  // word stands in its place.
  const std::string next_step = next < STEP_ORDER().size() ? STEP_ORDER()[next] : SERVE_STEP_WORD;
  const std::string name = step_name(step);
  Value result = stove_result(name, fmt(ADVANCE_BODY, name, manner_word(performance)), words({name}));
  // Read before the session is moved into the effects below.
  result["session_id"] = get_string(session, "id");
  result["next_step"] = next_step;
  Value effects{{"cooking_change", Value{{"active_session", std::move(session)}}}};
  return accepted(std::move(effects), std::move(result));
}

Value CookingSystem::build_complete(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  return serve(state, section_of(state), false);
}

// Leaving after the fire was lit serves the pot as "普通"; before, everything
// taken is given back.
Value CookingSystem::build_cancel(const Value& state, const Value& /*command*/, Value& /*rolls*/) const {
  const Value cooking = section_of(state);
  const Value& session = active_session_of(cooking);
  // The flag, not the step index, separates the two ways of leaving.
  if (get_bool(session, "ignited")) return serve(state, cooking, true);
  Value inventory_change = Value::object();
  // Refunds from the session's own record rather than from the recipe, so the exact items come
  // back, including whichever burnables were used to cover a supply.
  for (const auto& [id, amount] : dict_ref(session, "reserved").items()) {
    if (as_int(amount) > 0) inventory_change[id] = as_int(amount);
  }
  Value result = stove_result(CANCEL_TITLE, CANCEL_BODY, words({CANCEL_EMPHASIS}));
  result["session_id"] = get_string(session, "id");
  // Only the session is cleared. Mastery, the list of served pots and the feast day stay
  // untouched, so a pot given up before the fire costs the player nothing.
  Value effects{{"inventory_change", std::move(inventory_change)},
                {"cooking_change", Value{{"active_session", Value::object()}}},
                {"narration", narration_of(result)}};
  return accepted(std::move(effects), std::move(result));
}

Value CookingSystem::build_pack(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string item_id = get_string(command, "item_id");
  // One dish and one cloth make one ration, whatever the dish is worth. check_pack has made sure
  // that one of each is there.
  Value effects{{"inventory_change", Value{{item_id, -1}, {CLOTH, -1}, {TRAVEL_RATION, 1}}}};
  // serve() queues one multiplier per portion, so the portion that leaves as a ration has to take
  // one with it; otherwise the queue would be longer than the remaining stock.
  Value queues = get_dict(section_of(state), "meal_quality_queues");
  // Removes the entry at the front, which is the oldest. An item without queued qualities needs no
  // change to the section at all.
  if (Value* queue = find(queues, item_id); queue != nullptr && queue->is_array() && !queue->empty()) {
    queue->erase(queue->begin());
    // The complete set of queues goes back, because the merge would otherwise drop the queues of
    // the other dishes.
    effects["cooking_change"] = Value{{"meal_quality_queues", std::move(queues)}};
  }
  const std::string name = get_string(item(item_id), "name");
  Value result = stove_result(PACKED_TITLE, fmt(PACKED_BODY, name.empty() ? DISH_FALLBACK : name),
                              words({PACKED_EMPHASIS}));
  effects["narration"] = narration_of(result);
  return accepted(std::move(effects), std::move(result));
}

// Serves the active session: normal mode rates it by its score, forced
// ordinary mode (leaving after the fire was lit) always as "普通".
Value CookingSystem::serve(const Value& state, const Value& cooking, bool forced_ordinary) const {
  const Value& session = active_session_of(cooking);
  const std::string recipe_id = get_string(session, "recipe_id");
  // May be null when the session's recipe is not in the table. The pot is then still closed and
  // counted, with its stored name, but yields no food.
  const Value* r = recipe(recipe_id);
  const int64_t batch = std::max<int64_t>(1, get_int(session, "batch", 1));
  const int64_t today = today_of(state);
  std::string name = r != nullptr ? get_string(*r, "name") : get_string(session, "recipe_name");
  if (name.empty()) name = DISH_FALLBACK;

  // A normal serving averages the score sum over the steps: 1.72 / 2 = 0.86 is rated tasty. The
  // forced mode ignores the score, so even a perfect heat step earns the ordinary tier when the
  // player leaves instead of serving.
  const std::string tier =
      forced_ordinary
          ? std::string(TIER_ORDINARY)
          : quality_tier(get_float(session, "quality_score", 0.0) / static_cast<double>(STEP_ORDER().size()));
  const double multiplier = quality_multiplier(tier);

  Value inventory_change = Value::object();
  Value queues = get_dict(cooking, "meal_quality_queues");
  if (r != nullptr) {
    for (const auto& [item_id, per_batch] : dict_ref(*r, "output").items()) {
      // The output is per batch: 2 portions at batch 3 put 6 in the inventory and 6 entries in the
      // queue.
      const int64_t amount = whole_amount(per_batch) * batch;
      if (amount <= 0) continue;
      inventory_change[item_id] = get_int(inventory_change, item_id) + amount;
      Value queue = get_array(queues, item_id);
      // One entry per portion, added at the back, so portions cooked earlier keep their own
      // multiplier and stay ahead of the new ones.
      for (int64_t i = 0; i < amount; ++i) queue.push_back(multiplier);
      queues[item_id] = std::move(queue);
    }
  }
  Value mastery = get_dict(cooking, "recipe_mastery");
  // Mastery grows by the number of batches, not by one per pot, and stops at MASTERY_MAX. A stored
  // negative count starts from 0. Pots served by leaving count as well.
  mastery[recipe_id] =
      std::min<int64_t>(MASTERY_MAX, std::max<int64_t>(0, get_int(mastery, recipe_id, 0)) + batch);
  Value completed = get_array(cooking, "completed_session_ids");
  // New ids join at the end and the oldest are dropped from the front once the limit is passed.
  // complete_verdict can name a pot as already served only while its id is still in this list.
  completed.push_back(get_string(session, "id"));
  while (static_cast<int64_t>(completed.size()) > COMPLETED_SESSION_LIMIT) completed.erase(completed.begin());

  Value change{{"active_session", Value::object()},
               {"recipe_mastery", std::move(mastery)},
               {"completed_session_ids", std::move(completed)},
               {"meal_quality_queues", std::move(queues)}};
  // The cooldown starts when the feast is served, not when it begins, so a feast cancelled before
  // the fire is lit does not use up the wait.
  if (r != nullptr && cooldown_days(*r) > 0) change["last_feast_day"] = today;

  // Built before the family bonus is known; the bonus adds its own emphasis to this result further
  // down.
  Value result =
      stove_result(fmt(COMPLETE_TITLE, name), fmt(COMPLETE_BODY, batch, name, tier), words({name, tier}));
  result["session_id"] = get_string(session, "id");
  result["quality"] = tier;

  Value effects = Value::object();
  effects["inventory_change"] = std::move(inventory_change);
  // Only the first perfect dish of a day improves the relation, however many follow. A forced
  // serving is always ordinary and so never reaches this.
  if (tier == TIER_PERFECT && get_int(cooking, "daily_family_bonus_day", 0) != today) {
    // Recorded together with the reward, so a second perfect pot on the same day finds the day
    // already taken.
    change["daily_family_bonus_day"] = today;
    effects["npc_change"] = Value{{FAMILY_BONUS_NPC, 1}};
    result["emphasis"].push_back(
        fmt(FAMILY_BONUS_EMPHASIS, PlayerFacingNames::person_name(FAMILY_BONUS_NPC)));
  }
  // Moved only now, because the bonus above may still have added its day to the change.
  effects["cooking_change"] = std::move(change);
  effects["narration"] = narration_of(result);
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// Daily step
// ============================================================================

Value CookingSystem::daily_effects(const Value& state, const Value& balance) const {
  // Three counters read in place, each as the record keeps it (whole, never below 0).
  const Value& cooking = dict_ref(state, "cooking");
  // Reads without normalising the whole section, so missing or negative values are floored here in
  // the same way.
  auto counter = [&cooking](const char* key) {
    return std::max<int64_t>(0, as_int(value_ref(cooking, key), 0));
  };
  const int64_t today = today_of(state);
  // Makes the step harmless to repeat: a second call on the same day finds the day recorded and
  // changes nothing, so the pending bonuses cannot be paid twice.
  if (counter("last_daily_effect_day") == today) return Value::object();
  // The pending sums are limited when they are paid out, so whatever was collected beyond the
  // maximum is lost and not carried to another day.
  const int64_t gain = std::clamp<int64_t>(counter("pending_next_day_energy"), 0, PENDING_ENERGY_MAX);
  const int64_t cap_bonus =
      std::clamp<int64_t>(counter("pending_next_day_energy_cap"), 0, PENDING_ENERGY_CAP_MAX);
  const int64_t base_cap = get_int(dict_ref(balance, "survival"), "energy_max", DEFAULT_ENERGY_MAX);
  // The raised cap applies to the sum. With a base cap of 100, a cap bonus of 5, 98 energy and a
  // gain of 10, the result is min(105, 108) = 105. Energy already above the cap is brought down to
  // it.
  const int64_t energy = std::min(base_cap + cap_bonus, get_int(state, "energy", DEFAULT_ENERGY) + gain);
  // Empties the pending values and notes the cap bonus together with the day it belongs to, with 0
  // for the day when there is none. Recording today is what arms the repeat test above.
  return Value{{"resource_set", Value{{"energy", energy}}},
               {"cooking_change", Value{{"pending_next_day_energy", 0},
                                        {"pending_next_day_energy_cap", 0},
                                        {"active_energy_cap_bonus", cap_bonus},
                                        {"active_energy_cap_bonus_day", cap_bonus > 0 ? today : 0},
                                        {"last_daily_effect_day", today}}}};
}

// ============================================================================
// Read model
// ============================================================================

Value CookingSystem::recipe_card(const Value& state, const Value& cooking,
                                 const std::vector<std::string>& seen, const std::string& recipe_id) const {
  const Value* r = recipe(recipe_id);
  if (r == nullptr) return Value::object();
  const std::string status = status_of(state, cooking, seen, recipe_id);
  // Only an unknown dish hides its name, costs and icon; a "hinted" one shows them all although it
  // cannot be cooked yet.
  const bool hidden = status == "unknown";
  const Value& inventory = dict_ref(state, "inventory");
  auto cost_row = [&](const std::string& id, const Value& amount, int64_t have) {
    Value row = Value::object();
    reserve_members(row, 5);
    row["item_id"] = id;
    row["name"] = item_name(id);
    // The need for a single batch, to match can_begin; a larger batch multiplies it in the stock
    // walk.
    row["need"] = whole_amount(amount);
    row["have"] = have;
    row["icon"] = item_icon(id);
    return row;
  };
  Value ingredients = Value::array();
  Value supplies = Value::array();
  if (!hidden) {
    for (const auto& [id, amount] : dict_ref(*r, "ingredients").items()) {
      ingredients.push_back(cost_row(id, amount, std::max<int64_t>(0, get_int(inventory, id, 0))));
    }
    for (const auto& [id, amount] : dict_ref(*r, "supplies").items()) {
      // Asks the resolver instead of the plain stock, because one supply can be covered by several
      // kinds of burnable items.
      supplies.push_back(cost_row(id, amount, CombustibleResourceResolver::available_for_free(state, id)));
    }
  }
  const int64_t mastery = get_int(dict_ref(cooking, "recipe_mastery"), recipe_id, 0);
  const CookingMasteryResolver::Tier* tier = &CookingMasteryResolver::tier_of(mastery);
  // Says that the dish is open and the stock covers one batch. A running pot or a feast cooldown
  // is not considered here, so begin_verdict may still refuse.
  const bool can_begin = (status == "unlocked" || status == "mastered") && stock_covers(state, *r);
  const Value& output = dict_ref(*r, "output");
  std::string icon;
  // The dish has no icon of its own: the first item it yields lends one, and a recipe without
  // output keeps an empty text.
  if (!hidden && !output.empty()) icon = item_icon(output.begin().key());
  // Key by key into a record with room for all: a braced list grows as it is
  // built, and every growth copies the cost lists already in it.
  Value card = Value::object();
  reserve_members(card, 14);
  card["id"] = recipe_id;
  card["name"] = hidden ? std::string(UNKNOWN_DISH) : dish_name(*r);
  card["status"] = status;
  card["ingredients"] = std::move(ingredients);
  card["supplies"] = std::move(supplies);
  card["mastery"] = mastery;
  card["mastery_label"] = tier->label;
  card["mastery_tier"] = tier->tier;
  card["can_quick_cook"] = tier->can_quick_cook;
  card["can_begin"] = can_begin;
  card["output"] = output;
  const auto effect = _effect_texts.find(recipe_id);
  // The prepared text is the usual way; building it on the spot is the fallback for an id without
  // an entry.
  card["effect_text"] = effect != _effect_texts.end() ? effect->second : effect_text(*r);
  card["tech_id"] = get_string(*r, "tech");
  card["icon"] = std::move(icon);
  return card;
}

// Lists the state sections the overview draws on, joined with those of the clock and of the
// reservation resolver. When build_snapshot or a helper it calls starts to read another section,
// that section belongs in this list too.
const SectionReads& CookingSystem::overview_reads() const {
  // The market's word on buying what a dish lacks is read by the stove's gate, not the overview.
  static const SectionReads reads =
      section_reads({"cooking", "inventory", "energy", "tech_tree", "unlocks", "story_flags"},
                    {&clock_reads(), &InventoryReservationResolver::sections_read()});
  return reads;
}

Value CookingSystem::build_snapshot(const Value& state) const {
  // Works on a normalised copy, so building the overview leaves the state unchanged. The seen list
  // is worked out once and shared by all cards.
  const Value cooking = normalize_section(dict_ref(state, "cooking"));
  const std::vector<std::string> seen = seen_set(state, cooking);
  const Value& inventory = dict_ref(state, "inventory");

  Value recipes = Value::array();
  // Adds exactly one card per entry of _recipe_order, so both lists share their positions. The
  // lookup of the selected card below depends on that.
  for (const std::string& id : _recipe_order) recipes.push_back(recipe_card(state, cooking, seen, id));

  std::string selected = get_string(cooking, "selected_recipe_id");
  // A selection that no longer matches a recipe falls back to the first one in the overview; the
  // stored selection itself is not corrected here.
  if (recipe(selected) == nullptr && !_recipe_order.empty()) selected = _recipe_order.front();
  // The selected recipe's card is already in the list: copied, not built again.
  const auto listed_at = std::find(_recipe_order.begin(), _recipe_order.end(), selected);
  Value selected_card = listed_at != _recipe_order.end()
                            ? recipes[static_cast<size_t>(listed_at - _recipe_order.begin())]
                            : recipe_card(state, cooking, seen, selected);

  std::vector<std::string> listed;
  std::vector<std::string> required;
  // The selected dish's ingredients are listed first, followed by the other seen ones. Needed
  // ingredients appear even when the player has none or has never seen them, so the page can show
  // what is lacking.
  if (const Value* r = recipe(selected)) {
    for (const auto& [id, amount] : dict_ref(*r, "ingredients").items()) {
      (void)amount;
      push_unique(listed, id);
      required.push_back(id);
    }
  }
  for (const std::string& id : seen) push_unique(listed, id);
  Value ingredient_rows = Value::array();
  for (const std::string& id : listed) {
    Value row = Value::object();
    reserve_members(row, 5);
    row["item_id"] = id;
    row["name"] = item_name(id);
    row["amount"] = std::max<int64_t>(0, get_int(inventory, id, 0));
    row["icon"] = item_icon(id);
    // Marks the rows that belong to the selected dish and not merely to the seen list.
    row["required"] = std::find(required.begin(), required.end(), id) != required.end();
    ingredient_rows.push_back(std::move(row));
  }

  int64_t slots = BASE_INGREDIENT_SLOTS;
  for (const SlotRow& row : INGREDIENT_SLOTS) {
    // Stops at the first completed node, which carries the highest count because of the table's
    // order; without any, the base of 6 stays.
    if (tech_completed(state, row.node)) {
      slots = row.slots;
      break;
    }
  }

  const Value& session = active_session_of(cooking);
  const int64_t step_index = session.empty() ? 0 : get_int(session, "step_index", 0);
  Value steps = Value::array();
  for (size_t i = 0; i < STEP_ORDER().size(); ++i) {
    const int64_t at = static_cast<int64_t>(i);
    // With index 1 prep is done and heat is active; with index 2 both are done. Without a session
    // the index is 0, so the idle stove shows prep as the active step.
    const char* status = at < step_index ? "done" : at == step_index ? "active" : "pending";
    steps.push_back(Value{{"id", STEP_ORDER()[i]}, {"name", step_name(STEP_ORDER()[i])}, {"status", status}});
  }

  int64_t meat = 0;
  for (const char* id : MEAT_IDS) meat += std::max<int64_t>(0, get_int(inventory, id, 0));
  // Gives the totals for the stove's display. Plain items are floored at 0 from the inventory,
  // while food value and fuel come from their resolvers, because several items add up to each.
  Value resources{
      {"food_value", FoodEconomyResolver::total_food_value(inventory, _item_table)},
      {"meat", meat},
      {"water", std::max<int64_t>(0, get_int(inventory, "clean_water", 0))},
      {"fuel", CombustibleResourceResolver::available_for_free(state, CombustibleResourceResolver::FUEL)},
      {"salt", std::max<int64_t>(0, get_int(inventory, "crude_salt", 0))}};

  // Key by key into a record with room for all: a braced list grows as it is
  // built, and every growth copies the recipe list already in it.
  Value out = Value::object();
  reserve_members(out, 9);
  out["selected_recipe_id"] = selected;
  // The selected card is a separate copy, so moving the recipe list in the next line does not
  // affect it.
  out["selected_recipe"] = std::move(selected_card);
  out["recipes"] = std::move(recipes);
  out["ingredient_slots"] = slots;
  out["ingredients"] = std::move(ingredient_rows);
  out["active_session"] = session;
  out["steps"] = std::move(steps);
  out["resources"] = std::move(resources);
  out["packaging_unlocked"] = tech_completed(state, PACK_TECH);
  return out;
}

// ============================================================================
// Section apply
// ============================================================================

void CookingSystem::apply_section_change(Value& state, const Value& change) const {
  // Worked in place: the stored record is brought to form, changed, and checked again.
  Value& section = state["cooking"];
  // Normalising first gives the change a complete record to land on, even when the state had no
  // cooking section. The record is moved into the function and its result written back, so no copy
  // of the section is made.
  section = normalize_section(std::move(section));
  if (change.is_object()) {
    // Replaces whole top-level values and does not merge into them. This is why the builds send
    // the full session, mastery table or queues even when one member changed.
    for (const auto& [key, value] : change.items()) section[key] = value;
  }
  // The change may bring values of the wrong type or range, so the record is checked again: a
  // counter set to -3 is stored as 0.
  section = normalize_section(std::move(section));
}

void CookingSystem::take_section_change(Value& state, Value&& change) const {
  // As above, the change's values moved in instead of copied.
  Value& section = state["cooking"];
  // Must give the same result as apply_section_change; a new rule in one of the two belongs in the
  // other as well.
  section = normalize_section(std::move(section));
  if (change.is_object()) {
    // Goes through the underlying object to reach values it may move from. Afterwards the caller's
    // change holds only emptied values and must not be read again.
    for (auto& [key, value] : change.get_ref<Value::object_t&>()) section[key] = std::move(value);
  }
  section = normalize_section(std::move(section));
}

}  // namespace tv

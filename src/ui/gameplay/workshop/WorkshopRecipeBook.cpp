// WorkshopRecipeBook. Sections: texts and tables; construction; recipes and
// balance; requirements; modifiers (squad craftsman, fireseed tools); names and
// pictures; craftsmen.

#include "ui/gameplay/workshop/WorkshopRecipeBook.h"

#include <algorithm>
#include <functional>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {

using namespace kit;

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* DEFAULT_RECIPE_NAME = "器物";
// requirement_failure returns one of these sentences and recipe_row shows it unchanged as the
// status text, so each has to make sense alone.
constexpr const char* NOT_BUILT = "土灶和木案还没搭起，先去村庄营建一级工坊。";
constexpr const char* NEED_UNLOCK = "先把关联现代知识落地。";
constexpr const char* NEED_TECH = "对应科技还没有研究完成。";
constexpr const char* NEED_STORY = "还缺一段剧情线索。";
constexpr const char* NEED_BUILDING = "庄园工坊等级还不够，先完成对应营建。";
constexpr const char* NEED_COMPOST = "先在家园劳作账里备好家庭肥堆。";
constexpr const char* NEED_EXPEDITION = "先完成对应的正式远征，把工艺原料带回来。";
constexpr const char* NEED_VENTURE = "产业线还没走到试制阶段。";
constexpr const char* NEED_FOOD_DAYS = "先保住三日口粮，余粮才能拿来封标准酒坛。";

// The recipe that stands in when the data holds none.
Value builtin_recipe() {
  // It names no requirements, so a workshop of level 1 is enough for it, and no effect tags, so no
  // fireseed tool acts on it.
  return Value{{"id", "water_bag"},
               {"name", "粗布水囊"},
               {"desc", "粗布封边，出门能多带一口救命水。"},
               {"tag", "随身"},
               {"time_minutes", 90},
               {"success_rate", 85},
               {"materials", Value{{"cloth", 4}, {"moldy_rope", 3}, {"fuel", 2}}},
               {"output", Value{{"water_bag", 1}}},
               {"icon", WorkshopRecipeBook::ITEM_SLOT_ICON}};
}

// The fireseed tools, each with the recipe tags it acts on, its line of
// effect text and what it changes.
struct Tool {
  const char* id;
  // Sharing a single tag with the recipe is enough.
  std::vector<const char*> tags;
  const char* text;
  // Minutes taken off the batch time. effective_time visits a fixed list of tool ids, so a new
  // tool with a cut must be added there as well.
  int64_t time_cut;
  // Percentage points added to the success rate, not a multiplier.
  int64_t success_bonus;
  // Extra units of the recipe's first output item.
  int64_t output_bonus;
};

// Built once, on the first call, and shared afterwards. The order here is the order of the lines
// in the effect text. The balance and the file carry zeros throughout because their material
// savings are coded by id in effective_materials.
const std::vector<Tool>& TOOLS() {
  static const std::vector<Tool> tools = {
      {"small_balance", {"precision_measurement"}, "小型天平：主料节省 1 份", 0, 0, 0},
      {"glass_thermometer",
       {"medical", "fermentation", "temperature_control"},
       "玻璃温度计：缩短 30 分钟，首项产出 +1",
       30,
       0,
       1},
      {"drill_bit_set", {"precision_metalwork"}, "标准钻头组：精密铁工缩短 30 分钟", 30, 0, 0},
      {"high_carbon_file", {"precision_metalwork"}, "高碳钢锉：精密铁工主料节省 1 份", 0, 0, 0},
      {"refractory_crucible", {"high_heat"}, "耐火坩埚：成功率 +15%，缩短 30 分钟", 30, 15, 0},
      {"culture_dish", {"fermentation"}, "菌种培养皿：成功率 +15%，首项产出 +1", 0, 15, 1},
      {"glass_vessel", {"medical", "fermentation"}, "玻璃器皿：成功率 +10%，首项产出 +1", 0, 10, 1},
      {"bearing_set", {"machine_assembly"}, "小型轴承组：成功率 +15%，缩短 60 分钟", 60, 15, 0},
  };
  return tools;
}

// The pointer leads into the static table, so it stays valid; an unknown id gives nullptr.
const Tool* tool_of(std::string_view id) {
  for (const Tool& t : TOOLS()) {
    if (id == t.id) return &t;
  }
  return nullptr;
}

// The workshop's own pictures for the common materials.
const Value& MATERIAL_ICONS() {
  // A fallback: material_icon looks here after the item catalogue has no entry for the id.
  static const Value icons = {{"wood_bundle", "assets/images/workshop/material_wood.png"},
                              {"scrap_iron", "assets/images/workshop/material_iron.png"},
                              {"cloth", "assets/images/workshop/material_cloth.png"},
                              {"wild_herbs", "assets/images/workshop/material_herb.png"},
                              {"moldy_rope", "assets/images/workshop/material_rope.png"},
                              {"fuel", "assets/images/workshop/material_fuel.png"},
                              {"stone", "assets/images/workshop/material_stone.png"},
                              {"wood_ash", "assets/images/workshop/material_ash.png"},
                              {"tallow", "assets/images/workshop/material_tallow.png"},
                              {"charcoal", "assets/images/workshop/material_charcoal.png"}};
  return icons;
}

// Ranks run from 1 for "clue" to 5 for "scale". Any other text, "locked" included, ranks 0 and so
// falls below every named stage. The loop bound has to match the length of the list.
int64_t stage_rank(const std::string& stage) {
  static const char* const order[] = {"clue", "research", "prototype", "proof", "scale"};
  for (int64_t i = 0; i < 5; ++i) {
    if (stage == order[i]) return i + 1;
  }
  return 0;
}

// True for an empty list, so a requirement that names no ids holds.
bool list_holds_all(const Value& ids, const std::function<bool(const std::string&)>& holds) {
  for (const std::string& id : id_list(ids)) {
    if (!holds(id)) return false;
  }
  return true;
}

// The portrait path is made from the id: "lu" gives craftsman_lu.png. A new craftsman needs a
// picture named that way.
Value craftsman(const char* id, const char* name, int64_t skill, int64_t efficiency, const char* state) {
  return Value{
      {"id", id},       {"name", name},
      {"skill", skill}, {"efficiency", efficiency},
      {"state", state}, {"portrait", std::string("assets/images/workshop/craftsman_") + id + ".png"}};
}

}  // namespace

// ============================================================================
// Construction
// ============================================================================

WorkshopRecipeBook::WorkshopRecipeBook(const Value& recipe_data, const Value& balance,
                                       const Value& paused_prefixes, const Value& squad_config,
                                       const Value& item_catalog) {
  // The built-in recipe comes in when the list is missing or empty; it does not replace single bad
  // entries in a list that has others.
  const Value& given = array_ref(recipe_data, "recipes");
  const Value list = given.empty() ? Value::array({builtin_recipe()}) : given;
  for (const Value& entry : list) {
    // Records that are not objects or have no id are skipped, since the index could not reach
    // them.
    const std::string id = member_text(entry, "id");
    if (!entry.is_object() || id.empty()) continue;
    // A repeated id overwrites the record in its first position, so the order of the recipes and
    // the positions in the index stay as they were.
    if (const Value* at = find(_index, id)) {
      _recipes[static_cast<size_t>(as_int(*at))] = entry;  // a repeated id: the later record wins
      continue;
    }
    // The size before the push is the position the new recipe is about to take, so these two lines
    // must keep their order.
    _index[id] = static_cast<int64_t>(_recipes.size());
    _recipes.push_back(entry);
  }
  // Anything but an object is ignored, which leaves the balance getters on their defaults.
  if (balance.is_object()) _balance = balance;
  for (const std::string& prefix : id_list(paused_prefixes)) _paused_prefixes.push_back(prefix);
  // Keeps each squad member's profession by id, which is how squad_craftsman_present reads the
  // active members.
  for (const Value& member : array_ref(squad_config, "members")) {
    const std::string id = member_text(member, "id");
    if (!id.empty()) _professions[id] = member_text(member, "profession");
  }
  for (const Value& item : array_ref(item_catalog, "items")) {
    const std::string id = member_text(item, "id");
    if (!item.is_object() || id.empty()) continue;
    // The catalogue's name passes through the player-facing names once, here, so material_name can
    // return it directly.
    _names[id] = PlayerFacingNames::display_name(id, get_string(item, "name"));
    _icons[id] = get_string(item, "icon");
  }
}

// ============================================================================
// Recipes and balance
// ============================================================================

const Value* WorkshopRecipeBook::recipe(const std::string& id) const {
  // Returns a pointer into the book's own list, or nullptr for an unknown id. Callers must not
  // hold it longer than the book.
  const Value* at = find(_index, id);
  return at != nullptr ? &_recipes[static_cast<size_t>(as_int(*at))] : nullptr;
}

// The first recipe in data order, so reordering the data changes the default. Empty when the book
// holds no recipe.
std::string WorkshopRecipeBook::default_recipe_id() const {
  return _recipes.empty() ? "" : member_text(_recipes[0], "id");
}

std::string WorkshopRecipeBook::recipe_name(const Value* recipe) {
  // Accepts a null recipe, so the result of recipe() can be passed in without a check.
  return recipe != nullptr ? member_text_or(*recipe, "name", DEFAULT_RECIPE_NAME) : DEFAULT_RECIPE_NAME;
}

int64_t WorkshopRecipeBook::time_minutes(const Value& recipe) {
  return get_int(recipe, "time_minutes", DEFAULT_TIME_MINUTES);
}

int64_t WorkshopRecipeBook::base_success_rate(const Value& recipe) {
  // Clamped, so a value out of range in the data is shown as 0 or 100.
  return std::clamp<int64_t>(get_int(recipe, "success_rate", SHOWN_BASE_SUCCESS_RATE), 0, 100);
}

int64_t WorkshopRecipeBook::daily_minutes() const {
  return get_int(_balance, "daily_minutes", DEFAULT_DAILY_MINUTES);
}

int64_t WorkshopRecipeBook::rush_energy_cost() const {
  return get_int(_balance, "rush_energy_cost", DEFAULT_RUSH_ENERGY_COST);
}

int64_t WorkshopRecipeBook::rush_minutes_saved() const {
  return get_int(_balance, "rush_minutes_saved", DEFAULT_RUSH_MINUTES_SAVED);
}

int64_t WorkshopRecipeBook::work_minutes_per_shichen() const {
  // A day has twelve shichen: 480 daily minutes make 40 each. The division drops the remainder,
  // and the lower bound of 1 keeps a day under 12 minutes from giving 0.
  return std::max<int64_t>(1, daily_minutes() / 12);
}

bool WorkshopRecipeBook::paused(const std::string& recipe_id) const {
  // One prefix pauses each recipe whose id begins with it, not just an exact match.
  return std::any_of(_paused_prefixes.begin(), _paused_prefixes.end(),
                     [&](const std::string& prefix) { return starts_with(recipe_id, prefix); });
}

// ============================================================================
// Requirements
// ============================================================================

int64_t WorkshopRecipeBook::workshop_level(const Value& state) {
  // A missing manor or building entry reads as level 0, which the callers treat as not built.
  return get_int(dict_ref(dict_ref(state, "manor"), "building_levels"), "workshop", 0);
}

std::optional<std::string> WorkshopRecipeBook::requirement_failure(const Value& state,
                                                                   const Value& recipe) const {
  // Checks run in a fixed order and the first failure is returned, so a player sees one obstacle
  // at a time. The workshop itself comes first: without it no recipe is open, even one that lists
  // no requirements.
  if (workshop_level(state) < 1) return NOT_BUILT;
  const Value& req = dict_ref(recipe, "requirements");
  // Each id listed must be true in the state's unlocks; a missing one counts as not unlocked.
  if (const Value* unlock = find(req, "unlock");
      unlock != nullptr && !list_holds_all(*unlock, [&](const std::string& id) {
        return get_bool(dict_ref(state, "unlocks"), id);
      }))
    return NEED_UNLOCK;
  if (const Value* tech = find(req, "tech");
      tech != nullptr && !list_holds_all(*tech, [&](const std::string& id) {
        return list_has_text(value_ref(dict_ref(state, "tech_tree"), "completed_nodes"), id);
      }))
    return NEED_TECH;
  if (has(req, "story_flag") && !get_bool(dict_ref(state, "story_flags"), member_text(req, "story_flag")))
    return NEED_STORY;
  const Value& levels = dict_ref(dict_ref(state, "manor"), "building_levels");
  for (const auto& [building, level] : dict_ref(req, "manor_building").items()) {
    // Every building named has to reach its level, and one the manor lacks counts as level 0.
    if (get_int(levels, building, 0) < as_int(level)) return NEED_BUILDING;
  }
  if (has(req, "resource_economy_flag") &&
      !get_bool(dict_ref(state, "resource_economy"), member_text(req, "resource_economy_flag")))
    return NEED_COMPOST;
  if (has(req, "expedition_completed")) {
    const Value& usage =
        dict_ref(dict_ref(dict_ref(state, "squad"), "task_usage"), member_text(req, "expedition_completed"));
    // A missing record reads as -1 and fails, while a completion time of 0 already counts as done.
    if (get_int(usage, "last_completed_at", -1) < 0) return NEED_EXPEDITION;
  }
  for (const auto& [venture, stage] : dict_ref(req, "venture_stage").items()) {
    const Value& record = dict_ref(dict_ref(dict_ref(state, "ventures"), "ventures"), venture);
    // Compares ranks, so a later stage also satisfies the demand: "proof" (4) passes where
    // "prototype" (3) is asked. A venture without a record counts as "locked", rank 0.
    if (stage_rank(member_text_or(record, "stage", "locked")) < stage_rank(text_of(stage)))
      return NEED_VENTURE;
  }
  // A state without the figure counts as 0.0 days of food, so any positive demand fails.
  if (const Value* days = find(req, "food_days_at_least");
      days != nullptr && get_float(dict_ref(state, "economy"), "food_days", 0.0) < as_float(*days))
    return NEED_FOOD_DAYS;
  return std::nullopt;
}

// ============================================================================
// Modifiers
// ============================================================================

bool WorkshopRecipeBook::squad_craftsman_present(const Value& state) const {
  // Stops at the first active member with the craftsman profession; a second one adds nothing to
  // the savings.
  for (const Value& id : array_ref(dict_ref(state, "squad"), "active_member_ids")) {
    if (get_string(_professions, text_of(id)) == CRAFTSMAN_PROFESSION) return true;
  }
  return false;
}

namespace {

// The tool's tags meet the recipe's, and the tool is held or its buff runs.
bool acts(const Value& state, const Value& recipe, const Tool& tool) {
  const Value& tags = value_ref(recipe, "xinhuo_effect_tags");
  // A recipe without a list of effect tags is out of reach for all the tools.
  if (!tags.is_array()) return false;
  const bool fits = std::any_of(tool.tags.begin(), tool.tags.end(),
                                [&](const char* tag) { return list_has_text(tags, tag); });
  if (!fits) return false;
  // Owning one is enough and it is not used up here; a running buff, stored under the tool's id,
  // works without owning any.
  return get_int(dict_ref(state, "inventory"), tool.id, 0) >= 1 ||
         get_float(dict_ref(state, "xinhuo_buffs"), tool.id, 0.0) > 0.0;
}

}  // namespace

bool WorkshopRecipeBook::tool_acts(const Value& state, const Value& recipe, const std::string& tool_id) {
  // An id missing from the tool table simply does not act.
  const Tool* tool = tool_of(tool_id);
  return tool != nullptr && acts(state, recipe, *tool);
}

Value WorkshopRecipeBook::effective_materials(const Value& state, const Value& recipe) const {
  // A copy, so the recipe in the book keeps its own counts. The three savings below apply one
  // after another to the reduced counts and may hit the same material, but none takes a count
  // below 1.
  Value materials = get_dict(recipe, "materials");
  if (tool_acts(state, recipe, "small_balance")) {
    std::string largest;
    int64_t most = 0;
    for (const auto& [id, count] : materials.items()) {
      // The strict comparison keeps the first of equal counts: with 4, 4 and 2, the first 4
      // becomes 3.
      if (as_int(count) > most) {
        most = as_int(count);
        largest = id;
      }
    }
    // A main material of 1 stays as it is; this also covers an empty list, where no id was found.
    if (most > 1) materials[largest] = most - 1;
  }
  if (tool_acts(state, recipe, "high_carbon_file")) {
    // The billet is tried before the fittings and the loop stops after one saving, so a recipe
    // with both loses one unit in total.
    for (const char* id : {"wrought_iron_billet", "standard_iron_fittings"}) {
      if (get_int(materials, id, 0) > 1) {
        materials[id] = get_int(materials, id) - 1;
        break;
      }
    }
  }
  // Separate from the tools and their tags: a squad craftsman saves one fuel on any recipe that
  // needs at least 2.
  if (squad_craftsman_present(state) && get_int(materials, "fuel", 0) > 1)
    materials["fuel"] = get_int(materials, "fuel") - 1;
  return materials;
}

int64_t WorkshopRecipeBook::effective_time(const Value& state, const Value& recipe) const {
  int64_t minutes = time_minutes(recipe);
  // Each cut stops at the floor, so stacked modifiers cannot bring the time to zero or below. A
  // time that nothing cuts is returned as it stands.
  auto cut = [&minutes](int64_t by) { minutes = std::max(MIN_EFFECTIVE_MINUTES, minutes - by); };
  // These are the tools with a time_cut above 0. A 90 minute recipe under the thermometer and a
  // squad craftsman goes to 60 and then to 45, unless the floor is higher.
  for (const char* id : {"glass_thermometer", "drill_bit_set", "refractory_crucible", "bearing_set"}) {
    const Tool* tool = tool_of(id);
    if (tool != nullptr && acts(state, recipe, *tool)) cut(tool->time_cut);
  }
  if (squad_craftsman_present(state)) cut(15);
  return minutes;
}

Value WorkshopRecipeBook::effective_output(const Value& state, const Value& recipe) {
  // A copy again; the book's output is left alone.
  Value output = get_dict(recipe, "output");
  int64_t bonus = 0;
  for (const Tool& t : TOOLS()) {
    if (t.output_bonus > 0 && acts(state, recipe, t)) bonus += t.output_bonus;
  }
  // Bonuses add up and all go to the first output item: the culture dish and the glass vessel
  // together turn 1 into 3. A recipe with no output stays empty, as there is no item to raise.
  if (bonus > 0 && !output.empty()) {
    auto first = output.begin();
    first.value() = as_int(first.value()) + bonus;
  }
  return output;
}

int64_t WorkshopRecipeBook::effective_success_rate(const Value& state, const Value& recipe) {
  // A recipe that gives no rate starts from 100 here, while base_success_rate falls back to
  // SHOWN_BASE_SUCCESS_RATE.
  int64_t rate = std::clamp<int64_t>(get_int(recipe, "success_rate", 100), 0, 100);
  for (const Tool& t : TOOLS()) {
    if (t.success_bonus > 0 && acts(state, recipe, t)) rate += t.success_bonus;
  }
  // Clamped again after the bonuses: 80 with the culture dish (+15) and the glass vessel (+10)
  // would be 105 and ends at 100.
  return std::clamp<int64_t>(rate, 0, 100);
}

// Gathers the text of each acting tool in table order; with none acting the result is empty.
std::string WorkshopRecipeBook::fireseed_effect_text(const Value& state, const Value& recipe) {
  std::vector<std::string> lines;
  for (const Tool& t : TOOLS()) {
    if (acts(state, recipe, t)) lines.emplace_back(t.text);
  }
  return join(lines, "｜");
}

// ============================================================================
// Names and pictures
// ============================================================================

std::string WorkshopRecipeBook::material_name(const std::string& item_id) const {
  // The catalogue's name goes first; an id outside the catalogue gets its name from
  // PlayerFacingNames.
  if (const Value* name = find(_names, item_id)) return text_of(*name);
  return PlayerFacingNames::name_of(item_id);
}

std::string WorkshopRecipeBook::material_icon(const std::string& item_id) const {
  // Three steps: the catalogue's picture, the workshop's own, then the general slot icon.
  if (const Value* icon = find(_icons, item_id)) return text_of(*icon);
  if (const Value* own = find(MATERIAL_ICONS(), item_id)) return text_of(*own);
  return ITEM_SLOT_ICON;
}

// ============================================================================
// Craftsmen
// ============================================================================

Value WorkshopRecipeBook::initial_craftsmen() {
  Value lu = craftsman("lu", "鲁石匠", 52, 15, "locked");
  // The level at which normalized_craftsmen turns this one from locked to hired. The other three
  // start as "unknown", and no workshop level changes that.
  lu["unlock_level"] = 3;
  return Value::array({craftsman("feng", "冯铁匠", 46, 12, "unknown"),
                       craftsman("li", "李木匠", 38, 9, "unknown"),
                       craftsman("liu", "柳娘子", 29, 6, "unknown"), std::move(lu)});
}

Value WorkshopRecipeBook::normalized_craftsmen(const Value& stored, int64_t level, bool* lu_arrived) {
  // Cleared before anything can return, so the caller's flag is defined even when the stored value
  // is no list.
  if (lu_arrived != nullptr) *lu_arrived = false;
  Value out = Value::array();
  if (!stored.is_array()) return out;
  for (const Value& entry : stored) {
    if (!entry.is_object()) continue;
    // Older saves left a bare placeholder where 鲁石匠 stands.
    Value person = member_text(entry, "id") == "locked" ? initial_craftsmen()[3] : entry;
    // A missing state counts as locked and a missing unlock level as 99, so an entry without a
    // level is not hired by accident. With unlock_level 3, level 2 leaves the entry locked and
    // level 3 hires it.
    if (member_text_or(person, "state", "locked") == "locked" &&
        get_int(person, "unlock_level", 99) <= level) {
      person["state"] = "hired";
      // Set only on the change from locked to hired. Once the hired state is stored, later calls
      // report no arrival, so the event can be told once.
      if (lu_arrived != nullptr && member_text(person, "id") == "lu") *lu_arrived = true;
    }
    out.push_back(std::move(person));
  }
  return out;
}

bool WorkshopRecipeBook::craftsman_available(const Value& c) {
  // Both states count as available; "unknown", "locked" and a missing state do not.
  const std::string state = member_text(c, "state");
  return state == "hired" || state == "active";
}

}  // namespace tv

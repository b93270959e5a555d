// WorkshopReadModel. Sections: texts; material rows, recipe rows and the shown
// recipe; the whole overview.

#include "ui/gameplay/workshop/WorkshopReadModel.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/workshop/WorkshopQueue.h"
#include "ui/gameplay/workshop/WorkshopRecipeBook.h"
#include "ui/gameplay/workshop/WorkshopSystem.h"

namespace tv {

using namespace kit;

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* SUCCESS_TEXT = "%d%%（基础 %d%%）";
// Chosen in recipe_row once the requirements hold and the stock covers each material; a locked
// recipe shows the text of its failed requirement instead.
constexpr const char* CRAFTABLE_TEXT = "可制作";
constexpr const char* SHORT_TEXT = "材料不足";

// Fixed percentages that add up to 100 (60 + 30 + 8 + 2). They take neither the state nor the
// recipe, so tools and craftsmen do not move them.
Value quality_odds() { return Value{{"common", 60}, {"uncommon", 30}, {"excellent", 8}, {"legendary", 2}}; }

}  // namespace

// ============================================================================
// Rows and the shown recipe
// ============================================================================

WorkshopRows WorkshopRows::build(const WorkshopRecipeBook& book) {
  // Holds just what can be read without a game state. Rows keep the order of book.recipes(),
  // because WorkshopReadModel::build pairs the two lists by index; a change to the book's recipes
  // needs a fresh build here.
  WorkshopRows rows;
  rows.recipes.reserve(book.recipes().size());
  for (const Value& recipe : book.recipes()) {
    Recipe row;
    row.id = member_text(recipe, "id");
    row.name = member_text(recipe, "name");
    row.icon = member_text(recipe, "icon");
    row.tag = member_text(recipe, "tag");
    // Set to an array up front, so a recipe without materials yields an empty list and not a null.
    row.material_icons = Value::array();
    for (const auto& [item, count] : dict_ref(recipe, "materials").items())
      row.material_icons.push_back(book.material_icon(item));
    // The recipe's own time before any modifier; recipe_row puts the modified time beside it.
    row.base_time_minutes = WorkshopRecipeBook::time_minutes(recipe);
    row.base_output = get_dict(recipe, "output");
    rows.recipes.push_back(std::move(row));
  }
  return rows;
}

// Looks the item up among the counts already worked out, and asks the resolver on a miss. Recipes
// share materials, so one build would otherwise resolve the same item many times. The remembered
// counts are right only while the state stays unchanged, so a Counts must not outlive one build.
int64_t WorkshopReadModel::Counts::available(const std::string& item_id) {
  for (const auto& [id, count] : _seen) {
    if (id == item_id) return count;
  }
  const int64_t count = InventoryReservationResolver::available_count(_state, item_id);
  _seen.emplace_back(item_id, count);
  return count;
}

// Lists the materials after savings, each with the stock left after reservations. With a squad
// craftsman, a recipe asking 2 fuel gives required 1, base_required 2 and saved 1.
Value WorkshopReadModel::material_rows(const Value& state, const Value& recipe, Counts& counts) const {
  const WorkshopRecipeBook& book = _sys.book();
  const Value& own = dict_ref(recipe, "materials");
  Value rows = Value::array();
  // Kept in a named value because the loop below iterates over it by reference.
  const Value effective = book.effective_materials(state, recipe);
  rows.get_ref<Value::array_t&>().reserve(effective.size());
  for (const auto& [item, count] : effective.items()) {
    const int64_t required = as_int(count);
    // A material the recipe itself does not list takes the required count as its base, which makes
    // its saving 0.
    const int64_t base = has(own, item) ? get_int(own, item, 0) : required;
    // Room for the two keys the hub attaches (the item's sources and state).
    Value row = Value::object();
    reserve_members(row, 10);
    add_member(row, "id", item);
    add_member(row, "item_id", item);
    add_member(row, "name", book.material_name(item));
    add_member(row, "current", counts.available(item));
    add_member(row, "required", required);
    add_member(row, "base_required", base);
    // Held at 0 or above, so a requirement larger than the base does not show as a negative
    // saving.
    add_member(row, "saved", std::max<int64_t>(0, base - required));
    add_member(row, "icon_path", book.material_icon(item));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Puts the modified rate first and the recipe's own in brackets: a base of 85 with a +15 tool
// reads "100%（基础 85%）".
std::string WorkshopReadModel::success_text(const Value& state, const Value& recipe) const {
  return fmt(SUCCESS_TEXT, WorkshopRecipeBook::effective_success_rate(state, recipe),
             WorkshopRecipeBook::base_success_rate(recipe));
}

Value WorkshopReadModel::recipe_row(const Value& state, const Value& recipe, const WorkshopRows::Recipe& row,
                                    Counts& counts) const {
  const WorkshopRecipeBook& book = _sys.book();
  // Empty when every requirement holds, else the sentence for the first one that fails.
  const auto failure = book.requirement_failure(state, recipe);
  Value materials = material_rows(state, recipe, counts);
  // Compares the reduced counts, so a tool's saving can turn a recipe craftable. A recipe with no
  // materials passes, since all_of is true on an empty list.
  const bool stocked = std::all_of(materials.begin(), materials.end(), [](const Value& m) {
    return get_int(m, "current", 0) >= get_int(m, "required", 0);
  });
  // A failed requirement outranks stock: a recipe with full materials but a missing unlock is
  // "locked", not "craftable".
  const char* status = failure ? "locked" : stocked ? "craftable" : "insufficient";
  const int64_t minutes = book.effective_time(state, recipe);
  Value out = Value::object();
  reserve_members(out, 14);
  add_member(out, "id", row.id);
  add_member(out, "name", row.name);
  add_member(out, "status", status);
  add_member(out, "status_text", failure ? Value(*failure) : Value(stocked ? CRAFTABLE_TEXT : SHORT_TEXT));
  add_member(out, "icon", row.icon);
  add_member(out, "tag", row.tag);
  add_member(out, "material_icons", row.material_icons);
  add_member(out, "time_text", WorkshopQueue::minutes_text(minutes, book.work_minutes_per_shichen()));
  add_member(out, "base_time_minutes", row.base_time_minutes);
  add_member(out, "actual_time_minutes", minutes);
  // Moved out here, so anything that reads the material rows, like the stock check above, has to
  // come earlier.
  add_member(out, "materials", std::move(materials));
  add_member(out, "base_output", row.base_output);
  add_member(out, "actual_output", WorkshopRecipeBook::effective_output(state, recipe));
  add_member(out, "success_text", success_text(state, recipe));
  return out;
}

// The detailed counterpart of recipe_row: it adds the description, the time saved by each
// modifier, the effect text and the quality odds, but no status. It shares the caller's Counts, so
// its stock figures agree with the rows.
Value WorkshopReadModel::selected_recipe(const Value& state, const Value& recipe, Counts& counts) const {
  const WorkshopRecipeBook& book = _sys.book();
  const int64_t base_minutes = WorkshopRecipeBook::time_minutes(recipe);
  const int64_t minutes = book.effective_time(state, recipe);
  // The nominal cut of each modifier, not what the floor of the batch time leaves of it.
  const int64_t craftsman_saved = book.squad_craftsman_present(state) && base_minutes > 15 ? 15 : 0;
  // The 30 minutes here and for the drill repeat the time_cut values in the recipe book's tool
  // table, so both places must change together. The cuts of the crucible and the bearing set have
  // no field of their own; they show in actual_time_minutes and in the effect text.
  const int64_t thermometer_saved =
      WorkshopRecipeBook::tool_acts(state, recipe, "glass_thermometer") ? 30 : 0;
  const int64_t drill_saved = WorkshopRecipeBook::tool_acts(state, recipe, "drill_bit_set") ? 30 : 0;
  return Record(19)("id", member_text(recipe, "id"))("name", member_text(recipe, "name"))(
             "description", member_text(recipe, "desc"))("tag", member_text(recipe, "tag"))(
             "icon", member_text(recipe, "icon"))(
             "time_text", WorkshopQueue::minutes_text(minutes, book.work_minutes_per_shichen()))(
             "base_time_minutes", base_minutes)("actual_time_minutes", minutes)(
             "craftsman_time_saved", craftsman_saved)("thermometer_time_saved", thermometer_saved)(
             "drill_time_saved", drill_saved)("fireseed_effect_text",
                                              WorkshopRecipeBook::fireseed_effect_text(state, recipe))(
             "base_success_rate", WorkshopRecipeBook::base_success_rate(recipe))(
             "actual_success_rate", WorkshopRecipeBook::effective_success_rate(state, recipe))(
             "success_text", success_text(state, recipe))("materials", material_rows(state, recipe, counts))(
             "base_output", get_dict(recipe, "output"))(
             "actual_output", WorkshopRecipeBook::effective_output(state, recipe))("quality_odds",
                                                                                   quality_odds())
      .v;
}

std::string WorkshopReadModel::shown_recipe_id(const Value& state, const Value& section) const {
  const WorkshopRecipeBook& book = _sys.book();
  const std::string stored = member_text(section, "selected_recipe_id");
  // An id the book does not hold gives a null recipe and falls through to the search below, as
  // does a selection whose requirements no longer hold.
  if (const Value* r = book.recipe(stored); r != nullptr && !book.requirement_failure(state, *r))
    return stored;
  for (const Value& r : book.recipes()) {
    if (!book.requirement_failure(state, r)) return member_text(r, "id");
  }
  // Reached when each recipe fails a requirement, for instance before the workshop is built. With
  // an empty book this is an empty id, and build then sends an empty object as the selected
  // recipe.
  return book.default_recipe_id();
}

// ============================================================================
// The overview
// ============================================================================

Value WorkshopReadModel::build(const Value& state) const {
  const WorkshopRecipeBook& book = _sys.book();
  const Value section = _sys.normalized_section(state);
  const int64_t level = WorkshopRecipeBook::workshop_level(state);
  // Read once, so the refresh, the alive flag and the minutes left all judge the temporary slot at
  // the same moment.
  const int64_t now = WorkshopSystem::now();

  // A copy, so the refresh below changes the overview's queue and not the section it came from.
  Value queue = get_array(section, "queue");
  // Has to run before the loop, which copies the slot's state into the summary.
  WorkshopQueue::refresh_ad_slot(queue, now);
  // What the screen gets when the queue holds no temporary slot.
  Value ad = Value{{"present", false}, {"alive", false}, {"minutes_left", 0}, {"state", "locked"}};
  bool any_active = false;
  for (const Value& slot : queue) {
    // Stands before the skip below so that ordinary slots count too; the result becomes
    // rewarded_complete_available.
    any_active = any_active || member_text(slot, "state") == "active";
    if (!WorkshopQueue::is_ad_slot(slot)) continue;
    ad = Value{{"present", true},
               {"alive", WorkshopQueue::ad_alive(slot, now)},
               {"minutes_left", WorkshopQueue::ad_minutes_left(slot, now)},
               {"state", member_text_or(slot, "state", "locked")}};
  }

  Value craftsmen = Value::array();
  // Normalizing against the current level shows a locked craftsman as hired as soon as the level
  // suffices, even if the stored entry still says locked. Those in state "unknown" are left out,
  // while a locked one stays visible.
  for (Value& c : WorkshopRecipeBook::normalized_craftsmen(value_ref(section, "craftsmen"), level)) {
    if (member_text(c, "state") != "unknown") craftsmen.push_back(std::move(c));
  }
  // One cache for all the rows and the selected recipe.
  Counts counts(state);
  const WorkshopRows& kept = _sys.read_model_rows();
  Value rows = Value::array();
  rows.get_ref<Value::array_t&>().reserve(book.recipes().size());
  // Relies on the kept rows having the same length and order as the book's recipes.
  for (size_t i = 0; i < book.recipes().size(); ++i)
    rows.push_back(recipe_row(state, book.recipes()[i], kept.recipes[i], counts));
  const std::string shown = shown_recipe_id(state, section);
  const Value* shown_recipe = book.recipe(shown);

  // Header figures are the plain inventory counts. Reservations are not taken off, so wood here
  // can be higher than `current` in a material row.
  const Value& inventory = dict_ref(state, "inventory");
  Value resources =
      Record(8)("wood", get_int(inventory, "wood_bundle", 0))("stone", get_int(inventory, "stone_chunk", 0))(
          "iron", get_int(inventory, "scrap_iron", 0))("cloth", get_int(inventory, "cloth", 0))(
          "herb", get_int(inventory, "wild_herbs", 0))("fuel", get_int(inventory, "fuel", 0))(
          "labor", get_int(state, "labor", 0))("labor_max", get_int(state, "labor_max", 0))
          .v;
  return Record(13)("level", level)("built", level > 0)("work_minutes_per_shichen",
                                                        book.work_minutes_per_shichen())(
             "assigned_craftsman_id", member_text(section, "assigned_craftsman_id"))("selected_recipe_id",
                                                                                     shown)(
             "selected_recipe",
             shown_recipe != nullptr ? selected_recipe(state, *shown_recipe, counts) : Value::object())(
             "recipes", std::move(rows))("queue", std::move(queue))("ad_queue_slot", std::move(ad))(
             "rewarded_complete_available", any_active)("craftsmen", std::move(craftsmen))(
             "logs", get_array(section, "logs"))("resources", std::move(resources))
      .v;
}

}  // namespace tv

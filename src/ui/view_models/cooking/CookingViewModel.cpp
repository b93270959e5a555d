/*
 * Turns the snapshot into the cooking page's view and words its labels. `build_view` gathers the
 * stove's overview, the household's food total and the current objective into one dictionary;
 * `mainline_control` and `slots` then read that dictionary, not the snapshot, so its key names
 * must stay in step with them. The card functions work on one recipe dictionary, with
 * `recipe_description` drawing on the mastery helpers. Results depend on the arguments alone.
 */
#include "ui/view_models/cooking/CookingViewModel.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/CookingMasteryResolver.h"

namespace tv {
namespace {

// The fallback's type doubles as the type required of the member: an empty array as fallback
// accepts only an array, so a null or a text under that key gives the empty array back.
Value copy_or(const Value& overview, const char* key, Value fallback) {
  const Value* v = find(overview, key);
  if (v == nullptr || v->type() != fallback.type()) return fallback;
  return *v;
}

// Supplies named in full on the paper read shorter beside the ingredients.
std::string short_supply_name(const std::string& name) {
  if (name == "干净井水") return "净水";
  if (name == "柴炭燃料") return "柴";
  if (name == "粗盐") return "盐";
  if (name == "油脂") return "油";
  return name;
}

}  // namespace

Value CookingViewModel::build_view(const Value& snapshot) {
  const Value& o = dict_ref(snapshot, "cooking_overview");
  const Value* id = find(o, "selected_recipe_id");
  // The stove's own figure counts only the pantry's food; the grain in the jar is food too,
  // and every other page reads the household's total.
  Value resources = copy_or(o, "resources", Value::object());
  // The total replaces the stove's figure only when it is a number; otherwise the stove's own
  // `food_value` stays. The write lands on the copy made above, so the snapshot is left as it was.
  if (const Value* total = find(dict_ref(snapshot, "food_overview"), "total_food_value");
      total && total->is_number() && resources.is_object())
    resources["food_value"] = total->get<double>();
  return Value{{"recipes", copy_or(o, "recipes", Value::array())},
               {"selected", copy_or(o, "selected_recipe", Value::object())},
               {"selected_recipe_id", id && id->is_string() ? id->get<std::string>() : std::string()},
               {"ingredients", copy_or(o, "ingredients", Value::array())},
               {"ingredient_slots", get_int(o, "ingredient_slots", 6)},
               {"steps", copy_or(o, "steps", Value::array())},
               {"active_session", copy_or(o, "active_session", Value::object())},
               {"resources", std::move(resources)},
               {"packaging_unlocked", get_bool(o, "packaging_unlocked", false)},
               {"day", get_int(snapshot, "day", 1)},
               {"objective", objective(snapshot)}};
}

// Gives a dictionary with `recipe_id` when the current step concerns cooking, and an empty one
// when there is no current step, when it is completed, or when neither its route nor its type
// leads here. `mainline_control` takes the empty dictionary to mean that nothing needs pointing
// out.
Value CookingViewModel::objective(const Value& snapshot) {
  const Value& active = dict_ref(snapshot, "active_objective");
  const Value& cta = dict_ref(active, "cta");
  // The objective's own text wins; an empty or absent one falls back to the same key in its `cta`.
  auto either = [&](const char* key) {
    const std::string own = get_string(active, key);
    return own.empty() ? get_string(cta, key) : own;
  };
  const std::string route = either("target_route");
  const std::string current = get_string(active, "current_objective_id");
  if (current.empty()) return Value::object();
  std::string recipe;  // the step's own dish, while its call leads elsewhere first (to buy fuel)
  for (const Value& item : array_ref(dict_ref(active, "objective"), "items")) {
    if (get_string(item, "id") != current) continue;
    // This leaves before the route is looked at, so a finished step yields nothing even while its
    // route still says "cooking".
    if (get_bool(item, "completed")) return Value::object();
    if (get_string(item, "type") == "cooking_recipe_completed") recipe = get_string(item, "recipe_id");
  }
  // `recipe_id` may be an empty text here, yet the dictionary itself is not empty.
  // `mainline_control` then skips the search for a page and goes straight to the batch choice.
  if (route == "cooking") return Value{{"recipe_id", either("focus_id")}};
  return recipe.empty() ? Value::object() : Value{{"recipe_id", recipe}};
}

// Names the control that moves the objective forward, or "" when none does. The order matters: a
// running session comes before the wanted recipe, and the right recipe must be selected before the
// batches are considered. `can_begin` is indexed by batch number minus one.
std::string CookingViewModel::mainline_control(const Value& view, int64_t chosen_batch,
                                               const bool (&can_begin)[3]) {
  const Value& objective = dict_ref(view, "objective");
  if (objective.empty()) return "";
  // A pot on the stove is finished by the main button whatever it holds.
  if (!dict_ref(view, "active_session").empty()) return "action";
  const std::string want = get_string(objective, "recipe_id");
  const std::string selected = get_string(view, "selected_recipe_id");
  if (!want.empty() && want != selected) {
    const Value& recipes = array_ref(view, "recipes");
    const int64_t n = int64_t(recipes.size());
    int64_t at = -1, to = -1;
    for (int64_t i = 0; i < n; ++i) {
      if (get_string(recipes[size_t(i)], "id") == selected) at = i;
      if (get_string(recipes[size_t(i)], "id") == want) to = i;
    }
    // A focus that names no recipe leaves the pot to the paper.
    if (to >= 0 && at < 0) return "next";
    // Picks the shorter way round a list that wraps. With 5 recipes, going from index 4 to 0 gives
    // a distance of 1, so "next"; from 0 to 3 gives 3, more than 5 / 2 = 2, so "previous". An even
    // split goes to "next". Adding `n` is needed because `%` keeps the sign of a negative
    // difference.
    if (to >= 0) return ((to - at) % n + n) % n <= n / 2 ? "next" : "previous";
  }
  // Clamping comes before indexing, so a batch of 0 reads entry 0 and a batch of 7 reads entry 2,
  // both inside the array.
  const size_t chosen = size_t(std::clamp<int64_t>(chosen_batch, 1, 3) - 1);
  if (can_begin[chosen]) return "action";
  // When the chosen batch cannot begin but a single one can, the batch selector is named instead
  // of the main button.
  return can_begin[0] ? "batch1" : "";
}

std::string CookingViewModel::resource_text(const Value& r, bool compact) {
  const std::vector<std::string> parts =
      compact
          ? std::vector<std::string>{fmt("粮 %.1f", get_float(r, "food_value")),
                                     fmt("肉%d", get_int(r, "meat")), fmt("净水%d", get_int(r, "water")),
                                     fmt("柴%d", get_int(r, "fuel")), fmt("盐%d", get_int(r, "salt"))}
          : std::vector<std::string>{fmt("余粮 %.1f", get_float(r, "food_value")),
                                     fmt("肉 %d", get_int(r, "meat")), fmt("净水 %d", get_int(r, "water")),
                                     fmt("柴 %d", get_int(r, "fuel")), fmt("盐 %d", get_int(r, "salt"))};
  return join(parts, IDEOGRAPHIC_SPACE);
}

// Keeps the same five supplies in the same order as `resource_text`; the zeros are fixed text, so
// a change to one row should be carried to the other.
std::string CookingViewModel::placeholder_resource_text() {
  return join({"粮 0", "肉 0", "净水 0", "柴 0", "盐 0"}, IDEOGRAPHIC_SPACE);
}

std::string CookingViewModel::dish_name(const Value& card) {
  const std::string name = get_string(card, "name");
  return name.empty() ? EMPTY_PAPER_NAME : name;
}

// The card's own label is preferred; without one the resolver names the tier, an absent mastery
// counting as 0.
std::string CookingViewModel::mastery_label(const Value& card) {
  const std::string label = get_string(card, "mastery_label");
  if (!label.empty()) return label;
  return CookingMasteryResolver::tier_of(get_int(card, "mastery", 0)).label;
}

// A boolean on the card decides even when it is false: mastery 80 with a stored false gives false.
// Without the flag, 30 is enough and 29 is not.
bool CookingViewModel::can_quick_cook(const Value& card) {
  if (const Value* v = find(card, "can_quick_cook"); v && v->is_boolean()) return v->get<bool>();
  return get_int(card, "mastery", 0) >= 30;
}

// A missing status counts as "unknown". The two early states return a fixed line before any
// ingredient is read, so the card's contents stay hidden until the recipe is past them.
std::string CookingViewModel::recipe_description(const Value& card, bool compact) {
  const std::string status = get_string(card, "status", "unknown");
  if (status == "unknown") return "研究灶火知识后，菜谱会在纸页上显现。";
  if (status == "hinted") return "做法已经明白，还需亲手见过关键原料。";
  std::vector<std::string> pieces;
  for (const Value& row : array_ref(card, "ingredients")) {
    std::string name = get_string(row, "name");
    if (name.empty()) name = "原料";
    pieces.push_back(fmt("%s 可用%d/%d", name, get_int(row, "have"), get_int(row, "need")));
  }
  std::string line = join(pieces, " ");
  const Value& supplies = array_ref(card, "supplies");
  if (!compact && !supplies.empty()) {
    std::vector<std::string> used;
    for (const Value& row : supplies) {
      std::string name = get_string(row, "name");
      if (name.empty()) name = "消耗";
      used.push_back(fmt("%s%d/%d", short_supply_name(name), get_int(row, "have"), get_int(row, "need")));
    }
    // The blank is added only when ingredients come before the bracket. The explicit `std::string`
    // is needed because two character pointers cannot be added.
    line += (line.empty() ? "" : " ") + std::string("（") + join(used, " ") + "）";
  }
  if (line.empty()) line = "这一页菜谱已经可以开火。";
  std::string effect = get_string(card, "effect_text");
  if (effect.empty()) effect = "基础家常饭食";
  // Only the printed figure is capped: mastery 130 shows as 100/100, while the label is still
  // worked out from 130.
  std::string mastery =
      fmt("%s %d/100", mastery_label(card), std::min<int64_t>(100, get_int(card, "mastery", 0)));
  if (can_quick_cook(card)) mastery += "（可快捷）";
  return line + "\n效果：" + effect + " " + mastery;
}

// Gives `SLOT_COUNT` entries whatever the number of ingredients, so empty and locked places are
// described too.
Value CookingViewModel::slots(const Value& view, bool compact) {
  // Between 6 and 12 slots are open: a stored 3 is raised to 6 and a stored 20 is cut to 12.
  const int64_t unlocked = std::clamp<int64_t>(get_int(view, "ingredient_slots", 6), 6, 12);
  const Value& rows = array_ref(view, "ingredients");
  Value out = Value::array();
  for (int64_t n = 1; n <= SLOT_COUNT; ++n) {
    // Slots count from 1 and rows from 0. The size test must stay first, as it stops the index
    // from running past the list; a row that is not a dictionary is treated as missing.
    const bool has_row = size_t(n) <= rows.size() && rows[size_t(n - 1)].is_object();
    const Value row = has_row ? rows[size_t(n - 1)] : Value::object();
    const bool open = n <= unlocked;
    std::string name = get_string(row, "name");
    if (!has_row) name = open ? (compact ? "待发现" : "尚未发现原料") : (compact ? "未解锁" : "材料盒未解锁");
    const int64_t amount = get_int(row, "amount", 0);
    // Slots up to 10 alternate between the shelves, so 7 is left and 8 is right; 11 and above go
    // to the bonus shelf.
    const char* shelf = n > 10 ? "bonus" : (n % 2 == 1 ? "left" : "right");
    // The bonus slots appear together once more than 10 are open: with 11 open, slot 12 is shown
    // but still locked. A row in a locked slot keeps its name and amount but is not enabled.
    out.push_back(Value{{"index", n},
                        {"shelf", shelf},
                        {"shown", n <= 10 || unlocked > 10},
                        {"unlocked", open},
                        {"enabled", open && has_row},
                        {"required", get_bool(row, "required")},
                        {"name", name},
                        {"amount", amount},
                        {"icon", get_string(row, "icon")},
                        {"amount_text", fmt("可用 %d", amount)},
                        {"tooltip", fmt("%s，现有 %d", name, amount)}});
  }
  return out;
}

std::string CookingViewModel::batch_notice(int64_t batch) {
  return fmt("本次准备%d批，完整操作只需进行一遍。", batch);
}

// An absent or empty session means nothing is cooking. Step 0, also assumed when the index is
// missing, is the preparation; any other step shows the hold-and-release hint.
std::string CookingViewModel::main_button_text(const Value& session) {
  if (!session.is_object() || session.empty()) return "开始烹饪";
  if (get_int(session, "step_index", 0) == 0) return "备料中…";
  return std::string("按住添柴") + IDEOGRAPHIC_SPACE + "松手定火";
}

// Heat is a fraction of one, so 0.5 reads as 50.
std::string CookingViewModel::heat_label(double heat) {
  return fmt("火候 %d%%", round_to_int(heat * 100.0)) + IDEOGRAPHIC_SPACE + "亮区松手";
}

// A countdown that has run past its end shows 0.0, not a negative time.
std::string CookingViewModel::quick_label(double seconds_left) {
  return fmt("熟练烹制 %.1f秒", std::max(0.0, seconds_left));
}

std::string CookingViewModel::result_text(const Value& result) {
  const std::string body = get_string(result, "body");
  return body.empty() ? get_string(result, "title") : body;
}

}  // namespace tv

/*
 * Builds the construction page's view by copying the snapshot's `manor_overview` and then adding
 * or overwriting keys on that copy. build_view settles which building is selected, finds the queue
 * item working on it, turns that item into a construction status and then prices the costs under
 * the chosen method. Each cost row carries the verdict `enough`; the missing lists and the primary
 * mode are both derived from it, so cost_views has to run before them. Slots, objective and busy
 * count recognise work in the queue by the "upgrade_" prefix of the item's id. The functions share
 * no mutable state.
 */
#include "ui/view_models/village/VillageBuildViewModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/village/VillageViewModel.h"

namespace tv {
namespace {

using R = ViewReads;

// Marks a queue item as building work; what follows the prefix is the building's id, so
// "upgrade_well" works on "well".
constexpr const char* UPGRADE_PREFIX = "upgrade_";

std::string art(std::string_view path) {
  return std::string(VillageBuildViewModel::ART_DIR) + std::string(path);
}

// Yields "" rather than the id itself when the prefix is absent, so an idle slot's id cannot pass
// for a building id.
std::string without_prefix(const std::string& id) {
  return starts_with(id, UPGRADE_PREFIX) ? id.substr(std::char_traits<char>::length(UPGRADE_PREFIX)) : "";
}

// The building a queue item works on: its `building_id`, else its "upgrade_" id without the prefix.
std::string item_building(const Value& item) {
  const std::string id = R::text(item, "building_id");
  return id.empty() ? without_prefix(R::text(item, "id")) : id;
}

// Judged by the id alone: `state` and `ready` are not consulted, so a finished item waiting for
// acceptance still occupies its slot.
bool busy(const Value& item) { return starts_with(R::text(item, "id"), UPGRADE_PREFIX); }

// Lists and objects are present but empty, so the page can draw its empty state without testing
// these keys for absence.
Value placeholder() {
  return Value{
      {"top_status", {{"chips", Value::array()}}},
      {"header", {{"title", VillageBuildViewModel::page_title()}, {"day_text", ""}, {"weather_text", ""}}},
      {"objective", {{"title", VillageBuildViewModel::IDLE_OBJECTIVE}, {"status", "待开工"}}},
      {"scene", {{"title", "村庄营建"}, {"buildings", Value::array()}, {"legend", Value::array()}}},
      {"category_tabs", Value::array()},
      {"selected_building", Value::object()},
      {"queue", {{"title", "建设队列"}, {"items", Value::array()}}},
      {"tech_path", {{"title", "营建图谱"}, {"nodes", Value::array()}}},
      {"actions", Value::array()},
      {"workbench",
       {{"selected", Value::object()},
        {"costs", Value::array()},
        {"methods", Value::array()},
        {"slots", Value::array()},
        {"primary_action", Value::object()}}}};
}

// --- costs -----------------------------------------------------------------------------

std::string cost_label(const Value& row) {
  // The four known ids win over the row's own label, because later steps compare the result with
  // these exact words to tell conditions from materials and to pick fallback sources.
  const std::string id = R::text(row, "item_id");
  if (id == "wood_bundle") return "木材";
  if (id == "stone_chunk") return "石料";
  if (id == "labor") return "劳力";
  if (id == "energy") return "体力";
  const std::string own = R::text(row, "label");
  return own.empty() ? "材料" : own;
}

// The id is tried first, then the label, which catches rows without a known id. The row's own
// `icon` comes last and is returned as given, without ART_DIR in front.
std::string cost_icon(const Value& row, const std::string& label) {
  const std::string id = R::text(row, "item_id");
  if (id == "wood_bundle") return art("resources/wood_bundle.png");
  if (id == "stone_chunk") return art("resources/stone_chunk.png");
  if (id == "labor") return art("resources/labor.png");
  if (id == "energy") return art("resources/energy.png");
  if (label == "木材") return art("resources/wood_bundle.png");
  if (label == "石料") return art("resources/stone_chunk.png");
  if (label == "劳力") return art("resources/labor.png");
  if (label == "体力") return art("resources/energy.png");
  if (label == "废铁" || label == "铁块") return art("resources/iron.png");
  return R::text(row, "icon");
}

// The order matters: an undiscovered source answers first whatever its state. A missing state
// reads as "blocked", and a state not tested here ends at "前往".
std::string source_button(const Value& src) {
  const std::string state = R::text(src, "acquisition_state", "blocked");
  const std::string unlock = R::text(src, "unlock_text");
  if (!R::flag(src, "discovered")) return unlock.empty() ? "尚未发现" : unlock;
  if (state == "known_locked") return unlock.empty() ? "尚未开放" : unlock;
  if (state == "exhausted") return "今日已采";
  if (state == "blocked") return "查看";
  return "前往";
}

// Puts the costs before the detail, for example "耗时2时辰、体力10 · 当前可执行". With neither costs nor
// detail, `acquisition_state_text` stands in.
std::string source_description(const Value& src) {
  std::string detail;
  if (R::flag(src, "available")) {
    detail = "当前可执行";
  } else {
    detail = R::text(src, "blocked_body");
    // `unlock_text` is chosen by its presence, not its content: an empty one leaves the detail
    // empty, and the state text is then used at the end if no cost is listed either.
    if (detail.empty())
      detail =
          src.contains("unlock_text") ? R::text(src, "unlock_text") : R::text(src, "acquisition_state_text");
  }
  std::vector<std::string> parts;
  const Value& cost = R::section(src, "cost");
  // Parts follow the iteration order of the cost object; values that are not numbers and keys
  // other than these three are dropped.
  for (const auto& [key, value] : cost.items()) {
    if (!is_number(value)) continue;
    if (key == "hours") parts.push_back(fmt("耗时%d时辰", as_int(value)));
    if (key == "energy") parts.push_back(fmt("体力%d", as_int(value)));
    if (key == "silver_wen") parts.push_back(fmt("%d文", as_int(value)));
  }
  std::string out;
  if (!parts.empty()) {
    out = join(parts, "、");
    if (!detail.empty()) out += " · " + detail;
  } else {
    out = detail;
  }
  return out.empty() ? R::text(src, "acquisition_state_text") : out;
}

Value source_entry(const Value& src) {
  const std::string route = R::text(src, "target_route");
  std::string focus = R::text(src, "focus_id");
  // A source without a focus of its own is focused by its `source_id`. With both empty, `params`
  // gets no `focus_id` key at all.
  if (focus.empty()) focus = R::text(src, "source_id");
  const Value command = R::copy_dict(src, "command");
  Value params = Value::object();
  if (!focus.empty()) params["focus_id"] = focus;
  // Set only for the home route together with a collect command; otherwise the key is left out, so
  // a reader has to take its absence as false.
  if (route == "village_home" && R::text(command, "type") == "resource.collect")
    params["open_local_gathering"] = true;
  return Value{{"source_id", R::text(src, "source_id")},
               {"title", R::text(src, "title", "物资来源")},
               {"description", source_description(src)},
               {"yield_text", R::text(src, "yield_text")},
               {"route", route},
               {"focus_id", focus},
               {"params", std::move(params)},
               {"button", source_button(src)},
               {"available", R::flag(src, "available")},
               {"navigable", R::flag(src, "navigable")},
               {"acquisition_state", R::text(src, "acquisition_state", "blocked")},
               {"acquisition_state_text", R::text(src, "acquisition_state_text")},
               {"command", command}};
}

// These rows hold five keys and lack the `params`, `command`, `available` and `navigable` of
// source_entry, so whoever reads `sources` must cope with both shapes.
Value fallback(const char* title, const std::string& description, const char* yield, const char* route,
               const char* button) {
  return Value{{"title", title},
               {"description", description},
               {"yield_text", yield},
               {"route", route},
               {"button", button}};
}

// Sources from the snapshot win, and the fixed rows appear when the item has none. The final
// branch covers unknown materials, so the result holds at least one row.
Value material_sources(const std::string& item_id, const std::string& label, const std::string& source_text,
                       const Value& source_items) {
  Value out = Value::array();
  if (!item_id.empty())
    for (const Value& src : R::list(R::section(source_items, item_id), "sources"))
      if (src.is_object()) out.push_back(source_entry(src));
  if (!out.empty()) return out;
  // The id outranks the label: "stone_chunk" is kept out of the wood branch even if it came
  // labelled 木材.
  if (item_id == "wood_bundle" || (item_id != "stone_chunk" && label == "木材")) {
    out.push_back(
        fallback("后山拾柴", "去荒野安排采集，耗时但不花钱。", "采集获得", "wasteland_map", "前往"));
    out.push_back(fallback("集市采买", "去百货铺查看当前材料货源。", "铜钱换取", "general_store", "前往"));
  } else if (item_id == "stone_chunk" || label == "石料") {
    out.push_back(fallback("荒坡采石", "去荒野寻找可搬运石块。", "采集获得", "wasteland_map", "前往"));
    out.push_back(fallback("集市采买", "去百货铺查看石料货源。", "铜钱换取", "general_store", "前往"));
  } else if (label == "劳力") {
    out.push_back(fallback("调整庄户岗位", source_text, "次日重算", "role_book", "查看"));
  } else if (label == "体力") {
    out.push_back(fallback("回家休整", source_text, "休息恢复", "village_home", "前往"));
  } else {
    out.push_back(fallback("查看材料来源", source_text, "按来源获取", "market", "前往"));
  }
  return out;
}

// Each view starts as a copy of its row, so keys not touched here survive. Rows that are not
// objects are dropped, so the result can be shorter than `costs`.
Value cost_views(const Value& card, const Value& method, const Value& source_items) {
  Value out = Value::array();
  for (const Value& row : R::list(card, "costs")) {
    if (!row.is_object()) continue;
    Value view = row;
    const std::string label = cost_label(row);
    view["label"] = label;
    // The catalogue's name of the item, which the material popup shows.
    const std::string host = R::text(row, "name").empty() ? label : R::text(row, "name");
    view["name"] = PlayerFacingNames::display_name(R::text(row, "item_id"), host, "这项材料");
    view["icon"] = cost_icon(row, label);
    // Labour and energy are conditions rather than materials: a shortage of them leads to the mode
    // "condition", not "missing_material".
    const bool condition = label == "劳力" || label == "体力";
    view["is_condition"] = condition;
    view["sources"] = material_sources(R::text(row, "item_id"), label, R::text(row, "source"), source_items);
    // The method replaces the row's `need` before need_of reads it from `view`; material needs
    // stay as they are. With stock 5, a row need of 4 and a method `labor_cost` of "6", the row
    // ends up short.
    if (method.is_object()) {
      if (label == "劳力" && method.contains("labor_cost")) view["need"] = R::text(method, "labor_cost");
      if (label == "体力" && method.contains("energy_cost")) view["need"] = R::text(method, "energy_cost");
    }
    const int64_t stock = VillageBuildViewModel::stock_of(view);
    const int64_t need = VillageBuildViewModel::need_of(view);
    view["stock_count"] = stock;
    view["need_count"] = need;
    // A stock equal to the need is enough; 5 of 5 passes.
    view["enough"] = stock >= need;
    view["status"] = stock >= need ? "positive" : "danger";
    out.push_back(std::move(view));
  }
  return out;
}

// --- queue and mode ----------------------------------------------------------------------

Value slot_views(const Value& items) {
  Value out = Value::array();
  // Two slots are shown even for an empty queue, and a longer queue gets one slot per item.
  // build_view computes `slot_count` by the same formula, so the two must change together.
  const size_t n = std::max<size_t>(2, items.size());
  for (size_t i = 0; i < n; ++i) {
    // A missing or malformed entry becomes an empty object, which fails busy() and so draws an
    // idle slot without shifting the indexes after it.
    const Value item = i < items.size() && items[i].is_object() ? items[i] : Value::object();
    // `index` counts from zero but the player's number from one: index 0 is "施工队列 1".
    const std::string default_name = fmt("施工队列 %d", int64_t(i) + 1);
    if (busy(item)) {
      out.push_back(
          Value{{"index", int64_t(i)},
                {"busy", true},
                {"building_id", without_prefix(R::text(item, "id"))},
                {"name", R::text(item, "name", default_name)},
                {"state", R::text(item, "state", "空闲")},
                {"progress", R::real(item, "progress", 0.0)},
                {"icon", art(R::flag(item, "ready") ? "states/inspection.png" : "states/building.png")}});
    } else {
      // An entry that is present but lacks the prefix also lands here, and its own name and state
      // give way to these defaults.
      out.push_back(Value{{"index", int64_t(i)},
                          {"busy", false},
                          {"building_id", ""},
                          {"name", default_name},
                          {"state", "空闲"},
                          {"progress", 0.0},
                          {"icon", art("icons/add.png")}});
    }
  }
  return out;
}

// The first match in list order wins if both command types occur. An empty object means that no
// action applies.
Value primary_action(const Value& actions) {
  if (!actions.is_array()) return Value::object();
  for (const Value& a : actions) {
    if (!a.is_object()) continue;
    const std::string type = R::text(R::section(a, "command"), "type");
    if (type == "manor.upgrade" || type == "manor.complete_upgrade") return a;
  }
  return Value::object();
}

// The checks run in order of precedence: completion, maximum level, short materials, short
// conditions, then the action's own state. Costs therefore play no part once the action is to
// complete an upgrade.
std::string primary_mode(const Value& action, const Value& costs) {
  const std::string type = R::text(R::section(action, "command"), "type");
  // A completion without a state counts as "locked" and so waits, whereas the last check below
  // takes a missing state as "available".
  if (type == "manor.complete_upgrade")
    return R::text(action, "state", "locked") == "available" ? "complete" : "waiting";
  if (starts_with(R::text(action, "id"), "max_")) return "maxed";
  bool material_short = false, condition_short = false;
  for (const Value& c : costs) {
    if (R::flag(c, "enough")) continue;
    (R::flag(c, "is_condition") ? condition_short : material_short) = true;
  }
  // Materials outrank conditions when both are short: wood 3 of 5 with labour 0 of 2 gives
  // "missing_material".
  if (material_short) return "missing_material";
  if (condition_short) return "condition";
  if (!action.empty() && R::text(action, "state", "available") != "available") return "condition";
  return "ready";
}

// The first busy item in queue order sets the line and later ones are not looked at. It goes by
// the item's own `ready` and `progress`, without the clock.
Value objective(const Value& items) {
  for (const Value& item : items) {
    if (!item.is_object() || !busy(item)) continue;
    const std::string name = R::text(item, "name", "新工事");
    if (R::flag(item, "ready") || R::real(item, "progress") >= 1.0)
      return Value{{"title", "今日要务：验收" + name}, {"status", "待验收"}};
    return Value{{"title", "今日要务：推进" + name}, {"status", R::text(item, "time", "施工中")}};
  }
  return Value{{"title", VillageBuildViewModel::IDLE_OBJECTIVE}, {"status", "待开工"}};
}

}  // namespace

int64_t VillageBuildViewModel::count_of(const Value& v) {
  if (is_number(v)) return int64_t(std::trunc(as_float(v)));
  if (!v.is_string()) return 0;
  std::string s = trim(v.get<std::string>());
  double scale = 1.0;
  if (ends_with(s, "万")) {
    // The suffix takes several bytes, so its length comes from the literal; cutting a single char
    // would leave a broken character behind.
    s = trim(s.substr(0, s.size() - std::char_traits<char>::length("万")));
    scale = 10000.0;
  }
  if (s.empty()) return 0;
  char* end = nullptr;
  // strtod reads a leading number and stops there, so "12份" counts as 12. If `end` has not moved
  // there was no number, and infinity or NaN is refused because converting it to an integer is
  // undefined.
  const double x = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || !std::isfinite(x)) return 0;
  // 1.2万 is 12000 whatever binary rounding makes of 1.2 × 10000.
  return int64_t(std::trunc(x * scale + (scale > 1.0 ? 1e-6 : 0.0)));
}

int64_t VillageBuildViewModel::stock_of(const Value& cost) {
  // A `stock_count` that is not a number is passed over rather than read as 0, so the text in
  // `stock` still counts.
  if (const Value* n = find(cost, "stock_count"); n != nullptr && is_number(*n)) return count_of(*n);
  return count_of(value_ref(cost, "stock"));
}

// A missing or unreadable need counts as 0, so such a row is met by any stock from 0 up.
int64_t VillageBuildViewModel::need_of(const Value& cost) { return count_of(value_ref(cost, "need")); }

std::string VillageBuildViewModel::page_title() {
  return fmt(PAGE_TITLE_FORMAT, PlayerFacingNames::person_name("duz"));
}

std::string VillageBuildViewModel::building_art(std::string_view id) {
  std::string name(id);
  // Aliases must be resolved before the lookup, as these three ids are not in KNOWN: "barracks"
  // becomes buildings/worker_shed.png. An id outside the list, the empty one included, gets
  // unbuilt.png.
  if (name == "forge") name = "workshop";
  if (name == "observatory") name = "watchtower";
  if (name == "barracks") name = "worker_shed";
  static const char* const KNOWN[] = {"house",     "well", "workshop",   "farm",   "worker_shed",
                                      "warehouse", "wall", "watchtower", "granary"};
  const bool known =
      std::any_of(std::begin(KNOWN), std::end(KNOWN), [&](const char* k) { return name == k; });
  return art("buildings/" + (known ? name : std::string("unbuilt")) + ".png");
}

Value VillageBuildViewModel::chosen_method(const Value& card, std::string_view method_id) {
  const Value& methods = R::list(card, "methods");
  for (const Value& m : methods)
    if (m.is_object() && R::text(m, "id") == method_id) return m;
  // Only the first element is tried as the fallback; if it is not an object the result is null
  // even when later ones are valid, so callers check is_object().
  if (!methods.empty() && methods[0].is_object()) return methods[0];
  return Value();
}

// Measures time in shichen, twelve to a day. Started on day 10 for 3 days and seen on day 11 at
// shichen 6, total is 36 and elapsed 18, which gives progress 0.5, "50%" and 18 shichen left.
Value VillageBuildViewModel::construction_status(const Value& item, int64_t today, int64_t shichen) {
  if (!item.is_object() || item.empty()) return Value{{"is_constructing", false}, {"is_ready", false}};
  const int64_t start = R::whole(item, "started_day", today);
  // At least one day, which keeps `total` from being zero in the division below.
  const int64_t days = std::max<int64_t>(1, R::whole(item, "days_required", 1));
  const double own = R::real(item, "progress", 0.0);
  // The clock finishes a job on whole days: one started on day 10 for 3 days is ready from day 13
  // on, whatever the hour.
  const bool ready = R::flag(item, "ready") || own >= 1.0 || today - start >= days;
  const int64_t total = days * 12;
  // A start day later than today could make this negative, so it is held at 0.
  const int64_t elapsed = std::max<int64_t>(0, (today - start) * 12 + shichen);
  int64_t remaining = std::max<int64_t>(0, total - elapsed);
  // The clock alone cannot fill the bar before the job is ready: 23 of 24 shichen would be 0.958
  // and is held at 0.95.
  double progress = ready ? 1.0 : std::clamp(double(elapsed) / double(total), 0.0, 0.95);
  // The item's own progress can raise the bar but not lower it. An own value of 1.0 or more has
  // already made the job ready.
  if (own > progress) progress = own;
  // A job marked ready early may still have time left by the clock, so both figures are forced to
  // agree with the flag.
  if (ready) {
    progress = 1.0;
    remaining = 0;
  }
  const int64_t percent = round_to_int(progress * 100.0);
  // While the job is not ready the text names at least 1 shichen, even if the count has run down
  // to 0; `remaining_shichen` keeps the 0.
  return Value{{"is_constructing", true},
               {"is_ready", ready},
               {"progress", progress},
               {"progress_percent", percent},
               {"progress_percent_text", fmt("%d%%", percent)},
               {"remaining_shichen", remaining},
               {"remaining_time_text", ready ? std::string("木石已稳，工期已毕")
                                             : fmt("预计还需 %d 个时辰", std::max<int64_t>(1, remaining))},
               {"method_label", R::text(item, "method_label", "稳扎稳打")},
               {"status_text", ready ? "待验收" : "施工中"},
               {"target_level", R::whole(item, "to_level", 1)},
               {"from_level", R::whole(item, "from_level", 0)}};
}

Value VillageBuildViewModel::build_view(const Value& snapshot) {
  const Value& manor = R::section(snapshot, "manor_overview");
  if (manor.empty()) return placeholder();

  // A whole copy, so manor keys that are not overwritten below reach the page as they came.
  Value view = manor;
  Value card = R::copy_dict(view, "selected_building");
  const Value queue = R::copy_dict(view, "queue");
  // `items` is read from the local `queue` copy, so the keys written into `view` later cannot
  // disturb it.
  const Value& items = R::list(queue, "items");
  const Value actions = R::list(view, "actions");  // a copy: view grows below
  const Value& source_items = R::section(R::section(snapshot, "resource_source_overview"), "items");
  const Value& manor_ui = R::section(snapshot, "manor_ui");

  // The card's own id wins. The UI's selection merely helps to find the queue item and is not
  // written back into the card.
  std::string selected_id = R::text(card, "id");
  if (selected_id.empty()) selected_id = R::text(manor_ui, "selected_building_id");

  // Stays empty when nothing is selected or no item matches, which construction_status reports as
  // not under construction. The first matching item wins.
  Value queue_item = Value::object();
  if (!selected_id.empty())
    for (const Value& item : items)
      if (item.is_object() && item_building(item) == selected_id) {
        queue_item = item;
        break;
      }

  const Value& clock = R::section(snapshot, "calendar_clock");
  // The calendar clock has precedence; the snapshot's plain `day` and `hours_passed` serve when it
  // lacks these fields.
  const int64_t today = R::whole(clock, "absolute_day", R::whole(snapshot, "day", 1));
  const int64_t shichen = R::whole(clock, "shichen", R::whole(snapshot, "hours_passed", 0));
  const Value status = construction_status(queue_item, today, shichen);
  const bool constructing = R::flag(status, "is_constructing");
  card["construction_status"] = status;
  // Written only when true, so a flag the card already carries is not turned off here.
  if (constructing) card["is_constructing"] = true;

  const Value& top = R::section(manor, "top_status");
  view["header"] = Value{{"title", page_title()},
                         {"subtitle", PAGE_SUBTITLE},
                         {"day_text", R::text(top, "day_text")},
                         {"weather_text", R::weather_text(snapshot)},
                         {"resources", R::list(top, "chips")}};
  view["objective"] = objective(items);

  // Without a choice by the player "normal" is looked up, and a card that has no such method falls
  // to its first one.
  const Value method = chosen_method(card, R::text(manor_ui, "selected_method_id", "normal"));
  const Value costs = cost_views(card, method, source_items);
  // From here the two copies differ: `selected` gains art, priced costs and duration for the
  // workbench, while `card` goes out as `selected_building` without them.
  Value selected = card;
  selected["art"] = building_art(R::text(card, "id"));
  selected["costs"] = costs;
  // The start label's duration hint: the days of the method the player chose.
  if (method.is_object() && method.contains("days_required"))
    selected["duration_days"] = R::whole(method, "days_required");

  // Splits the short rows by the same two flags that primary_mode tests, so the lists explain a
  // "missing_material" or cost-based "condition" mode.
  Value missing_materials = Value::array(), missing_conditions = Value::array();
  for (const Value& c : costs) {
    if (R::flag(c, "enough")) continue;
    (R::flag(c, "is_condition") ? missing_conditions : missing_materials).push_back(c);
  }
  int64_t busy_count = 0;
  for (const Value& item : items)
    if (item.is_object() && busy(item)) ++busy_count;
  const Value primary = primary_action(actions);

  view["workbench"] = Value{{"selected", std::move(selected)},
                            {"costs", costs},
                            {"methods", R::list(card, "methods")},
                            {"selected_method", method.is_object() ? method : Value::object()},
                            {"slots", slot_views(items)},
                            {"busy_count", busy_count},
                            {"slot_count", int64_t(std::max<size_t>(2, items.size()))},
                            {"steps", Value::array({"选址", "备料", "派工", "开工"})},
                            {"primary_action", primary},
                            {"primary_mode", primary_mode(primary, costs)},
                            {"missing_materials", std::move(missing_materials)},
                            {"missing_conditions", std::move(missing_conditions)},
                            {"construction_status", status}};
  // The move comes after the last use of `card`, whose methods were still read for the workbench
  // above.
  view["selected_building"] = std::move(card);
  view["mainline_building"] = mainline_building(snapshot);
  return view;
}

// Uses the same call as the village page, so both point to one building. A call for another route
// yields "" even if it names a focus.
std::string VillageBuildViewModel::mainline_building(const Value& snapshot) {
  const Value call = VillageViewModel::mainline_call(snapshot);
  return R::text(call, "target_route") == "village_build" ? R::text(call, "focus_id") : std::string();
}

}  // namespace tv

/*
 * Shapes the storage page's data and its pop-up cards. build_view takes the store's overview from
 * a snapshot, or a fixed empty store, and summary_lines, cards_for and bottom_buttons then read
 * that view for the parts of the page. The confirm functions turn a preview into a card whose
 * buttons carry the commands to send. For finished work, queue_entries is taken from an earlier
 * and a later snapshot, finished_names compares the two, and harvest_popup announces the result.
 * Nothing is remembered between calls, so the caller has to keep the earlier list.
 */
#include "ui/view_models/storage/StorageViewModel.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

constexpr const char* BUILD_SLOT_ICON = "res://assets/images/transparent/14_build/build_queue_slot.png";
// The empty store's pictures, from the storage art set its cards use.
constexpr const char* GRAIN_BOWL_ICON = "res://assets/images/transparent/06_storage/grain_bowl.png";
constexpr const char* HERB_ICON = "res://assets/images/transparent/06_storage/herb.png";
constexpr const char* CALTROP_ICON = "res://assets/images/transparent/13_defense/caltrop_badge.png";
constexpr const char* BLUEPRINT_ICON = "res://assets/images/transparent/06_storage/blueprint_scroll.png";
// The gap is filled by button_kind, whose results are primary, danger and secondary, so those
// three pictures are the ones asked for.
constexpr const char* BUTTON_PICTURE = "res://assets/images/transparent/12_storage_ui/storage_btn_%s.png";
// The order of cards under the ALL tab. The names are also the keys of `categories` and repeat
// tab_names without ALL; a category added to the tabs alone would not show up under ALL.
constexpr const char* LIST_ORDER[] = {"粮食", "材料", "军备", "药草", "契约", "火种"};
constexpr const char* PLACEHOLDER_AMOUNTS[] = {"还没入仓",      "0份｜未入仓",   "0日｜撑不过",
                                               "0张｜暂无契卷", "0级｜篱墙未成", "0份｜未见存货"};

Value chip(const char* icon_text, const char* title, const char* value, const char* sub, const char* status) {
  return Value{
      {"icon_text", icon_text}, {"title", title}, {"value", value}, {"sub", sub}, {"status", status}};
}

Value placeholder(const char* name, const char* amount, const char* support, const char* state,
                  const char* status, const char* icon) {
  return Value{{"name", name},
               {"amount_text", amount},
               {"support_text", support},
               {"status_text", std::string("状态: ") + state},
               {"status", status},
               {"icon", icon},
               {"buttons", Value::array()}};
}

// Sets both type and state, either of which is enough for locked() below, and carries no command.
// The reason is what bottom_buttons shows in the tooltip.
Value locked_action(const char* id, const char* title, const char* description, const char* icon_text,
                    const char* reason) {
  return Value{
      {"id", id},           {"title", title},    {"description", description}, {"icon_text", icon_text},
      {"type", "disabled"}, {"state", "locked"}, {"disabled_reason", reason}};
}

// The counterpart of locked_action: it is available and holds the command to be sent when pressed.
Value action(const char* id, const std::string& title, const std::string& description, const char* type,
             Value command) {
  return Value{{"id", id},     {"title", title},       {"description", description},
               {"type", type}, {"state", "available"}, {"command", std::move(command)}};
}

// The common frame of the three pop-ups. Each caller passes emphasis strings that occur word for
// word in the title or body, so a change of wording there has to be made in both places.
Value card(const std::string& title, const std::string& body, Value emphasis, const char* seal, int lines,
           Value actions) {
  return Value{{"title", title},
               {"body", body},
               {"emphasis", std::move(emphasis)},
               {"seal_type", seal},
               {"folded", false},
               {"max_visible_lines", lines},
               {"show_continue_prompt", false},
               {"show_fold_toggle", false},
               {"actions", std::move(actions)}};
}

// An id "as text": a string, or a number printed whole.
std::string id_of(const Value& v) { return v.is_number() ? number_text(v) : as_string(v); }

// Either mark alone locks an action. One without a state counts as available unless its type is
// "disabled".
bool locked(const Value& a) {
  return get_string(a, "state", "available") == "locked" || get_string(a, "type") == "disabled";
}

}  // namespace

// The list is built once and returned by reference, which stays valid for the rest of the run. ALL
// comes first.
const std::vector<std::string>& StorageViewModel::tab_names() {
  static const std::vector<std::string> names{ALL, "粮食", "材料", "军备", "药草", "契约", "火种"};
  return names;
}

// The view is a copy, so the fields added here do not reach the snapshot. `xinhuo_overview` is
// attached only to a real overview, while the unlock flag is set on both kinds, and it is read
// from `xinhuo`, not from `xinhuo_overview`.
Value StorageViewModel::build_view(const Value& snapshot) {
  const Value& overview = dict_ref(snapshot, "storage_overview");
  const bool has_overview = overview.is_object() && !overview.empty();
  Value view = has_overview ? overview : empty_view();
  if (has_overview) view["xinhuo_overview"] = get_dict(snapshot, "xinhuo_overview");
  // The fireseed's first-unlock cinematic is still owed on this visit.
  view["first_unlock_pending"] = get_bool(dict_ref(snapshot, "xinhuo"), "first_unlock_pending");
  return view;
}

// Describes a store with half a litre of bran and nothing else. Its ration card is not among the
// placeholder amounts, so under ALL it is the one card left after cards_for filters the rest.
// There is no entry for 火种.
Value StorageViewModel::empty_view() {
  Value top{{"show_header", true},
            {"day_text", "烬原仓库"},
            {"weather_text", "天色未明"},
            {"chips", Value::array({chip("仓", "仓中余粮", "0/8｜空仓", "有地方，没余粮", "warning"),
                                    chip("粮", "口粮能撑", "0日｜撑不过", "0.5升麦麸", "danger"),
                                    chip("险", "仓储风险", "风险高｜断粮", "今晚要先保命", "danger")})}};
  Value summary{{"capacity_value", "0/8｜空仓"},
                {"capacity_pct", 0.0},
                {"today_consumption", "消耗0.5升｜先喂丫丫"},
                {"main_grain", "0.5升｜麦麸糊"},
                {"storage_status", "风险高｜空仓待补"},
                {"storage_status_type", "warning"}};
  Value categories = Value::object();
  categories["粮食"] = Value::array(
      {placeholder("家中口粮", "0.5升｜麦麸", "0日｜撑不过今晚", "危急", "danger", GRAIN_BOWL_ICON)});
  categories["材料"] = Value::array(
      {placeholder("木石材料", "0份｜未入仓", "庄园营建仍缺底料", "待补", "warning", BUILD_SLOT_ICON)});
  categories["军备"] = Value::array({placeholder(
      "院门防线", "0级｜篱墙未成", "流寇夜里若来，先看这道门能撑多久", "待布防", "danger", CALTROP_ICON)});
  categories["药草"] = Value::array(
      {placeholder("草药", "0份｜未见存货", "眼下先顾吃水，药草还没入账", "空缺", "warning", HERB_ICON)});
  categories["契约"] = Value::array({placeholder("粮契账页", "0张｜暂无契卷", "临安粮市还没把命数压进仓里",
                                                 "空着", "normal", BLUEPRINT_ICON)});
  Value actions = Value::array(
      {locked_action("organize_locked", "整理仓库", "账房还没开，先保住今晚口粮", "理", "仓储账房尚未开账。"),
       locked_action("ration_locked", "分配口粮", "等家里有余粮后再细分", "分",
                     "家里只剩救命粮，不能随意分配。"),
       locked_action("drying_locked", "晾晒食材", "先搭晒棚，再把鲜食切片上架", "晒", "晒棚或食材尚未备齐。"),
       locked_action("market_locked", "前往集市", "粮袋太薄，先别谈卖货", "市", "没有余粮可带往集市。")});
  return Value{{"top", std::move(top)},
               {"summary", std::move(summary)},
               {"categories", std::move(categories)},
               {"processing_queue", Value::array()},
               {"bottom_actions", std::move(actions)}};
}

// Puts the captions in front of the summary values. The percentage is held between 0 and 100, so
// an overfull store at 130 fills the bar and does not run past it.
Value StorageViewModel::summary_lines(const Value& view) {
  const Value& s = dict_ref(view, "summary");
  return Value{{"capacity", "仓容\n" + get_string(s, "capacity_value")},
               {"capacity_pct", std::clamp(get_float(s, "capacity_pct", 0.0), 0.0, 100.0)},
               {"consumption", "今日消耗：" + get_string(s, "today_consumption")},
               {"main_grain", "当前主粮：" + get_string(s, "main_grain")},
               {"status", "仓储状态：" + get_string(s, "storage_status")},
               {"status_type", get_string(s, "storage_status_type", "normal")},
               {"spoilage", spoilage_warning(value_ref(view, "spoilage_forecast"))}};
}

// Names at most two goods, in the order the forecast gives them; nothing is sorted here, so the
// most urgent must already come first. Anything but an array, or a forecast without names, gives
// an empty string.
std::string StorageViewModel::spoilage_warning(const Value& forecast) {
  if (!forecast.is_array()) return {};
  std::vector<std::string> parts;
  for (const Value& entry : forecast) {
    if (parts.size() >= 2) break;
    const std::string name = get_string(entry, "name");
    // Skipped before it is counted, so a nameless entry does not use up one of the two places.
    if (name.empty()) continue;
    // A missing day count becomes -1 and reads as already spoiling, like any negative one; 0 still
    // reads as "还能放0天".
    const int64_t days = get_int(entry, "days_left", -1);
    parts.push_back(days < 0 ? fmt("%s正在腐坏，建议尽快做成干粮或下锅", name)
                             : fmt("%s还能放%d天", name, days));
  }
  if (parts.empty()) return {};
  return "鲜货放不久｜" + join(parts, "；");
}

// Matches a part of the amount, so a text that adds words around one of the phrases still counts
// as a placeholder.
bool StorageViewModel::is_placeholder(const Value& card) {
  const std::string amount = get_string(card, "amount_text");
  return std::any_of(std::begin(PLACEHOLDER_AMOUNTS), std::end(PLACEHOLDER_AMOUNTS),
                     [&](const char* p) { return amount.find(p) != std::string::npos; });
}

Value StorageViewModel::cards_for(const Value& view, const std::string& category) {
  const Value& categories = dict_ref(view, "categories");
  if (category != ALL) return get_array(categories, category);
  Value cards = Value::array();
  for (const char* name : LIST_ORDER)
    for (const Value& c : array_ref(categories, name))
      if (c.is_object() && !is_placeholder(c)) cards.push_back(c);
  if (cards.empty()) return get_array(categories, "粮食");
  return cards;
}

// Any other type, "disabled" among them, gets the secondary picture, so a locked button never asks
// for a picture of its own.
std::string StorageViewModel::button_kind(const std::string& type) {
  if (type == "primary" || type == "danger") return type;
  return "secondary";
}

// Pairs a compact card with a tooltip. Description and cost are blanked on the card's copy and
// moved to the tooltip, while its state and command stay as they were. The limit counts buttons
// already made, so entries that are not objects do not use up a place.
Value StorageViewModel::bottom_buttons(const Value& view) {
  Value out = Value::array();
  for (const Value& a : array_ref(view, "bottom_actions")) {
    if (out.size() >= MAX_BOTTOM_ACTIONS) break;
    if (!a.is_object()) continue;
    Value c = a;
    c["bg_texture"] = fmt(BUTTON_PICTURE, button_kind(get_string(a, "type", "secondary")));
    c["compact_layout"] = true;
    // The store's pictures are not packaged: the stand-in disc shows the title's first character.
    if (get_string(c, "icon_text").empty()) c["icon_text"] = text_cut(get_string(a, "title"), 1, "");
    // A locked button explains why it cannot be pressed; an open one says what it does.
    const std::string first =
        locked(a) ? get_string(a, "disabled_reason", "暂不能执行") : get_string(a, "description");
    // Built from `a`, the untouched original, since the same two fields are cleared on `c` below.
    // The line break stays even when there is no cost.
    const std::string tooltip = first + "\n" + get_string(a, "cost");
    c["description"] = "";
    c["cost"] = "";
    out.push_back(Value{{"card", std::move(c)}, {"tooltip", tooltip}});
  }
  return out;
}

// Leaves out zero minutes after full hours: 135 gives "2时15分", 120 "2时" and 45 "45分". A negative
// time reads "0分".
std::string StorageViewModel::time_text(int64_t minutes) {
  if (minutes >= 60) {
    const int64_t rest = minutes % 60;
    return rest == 0 ? fmt("%d时", minutes / 60) : fmt("%d时%d分", minutes / 60, rest);
  }
  return fmt("%d分", std::max<int64_t>(0, minutes));
}

// Builds the card that asks before the drying rack is raised. `command` is passed on untouched to
// the confirm button; cancelling sends CANCEL_CONFIRM. Values the preview lacks are filled in
// here, so the card can be shown without a full preview.
Value StorageViewModel::rack_confirm(const Value& preview, int64_t rack_level, const Value& command) {
  const int64_t target = get_int(preview, "target_level", rack_level + 1);
  Value costs = get_dict(preview, "upgrade_costs");
  // Replaces the costs only when the whole set is empty; a partial set is not topped up. These
  // show as four wood_bundle, one cloth and six labor, under their player-facing names.
  if (costs.empty()) costs = Value{{"wood_bundle", 4}, {"cloth", 1}, {"labor", 6}};
  const int64_t time_cut = get_int(preview, "time_reduction_percent", 0);
  // The fallback is four percent for each level, up to level three: target 2 gives 8, and target 5
  // is held to 3 and gives 12.
  const int64_t spoil_cut =
      get_int(preview, "spoilage_reduction_percent", std::clamp<int64_t>(target, 0, 3) * 4);
  const std::string title = target <= 1 ? std::string("搭起晒棚") : fmt("加固晒棚到%d级", target);
  const std::string body =
      fmt("垫高木架、蒙上粗布，鲜薯不再闷在仓角返潮。%d级晒棚让翻晒时间缩短%d%%，鲜粮腐坏降低%d%%。", target,
          time_cut, spoil_cut);
  std::vector<std::string> parts;
  // Fixes the order of the costs on the button and drops those of zero or less. A new kind of cost
  // must be added to this list to be shown.
  for (const char* id : {"wood_bundle", "cloth", "moldy_rope", "labor"})
    if (const int64_t n = get_int(costs, id, 0); n > 0)
      parts.push_back(fmt("%s×%d", PlayerFacingNames::name_of(id), n));
  Value actions = Value::array(
      {action("confirm_build", "立刻搭棚", "消耗" + join(parts, "、"), "primary", command),
       action("cancel_build", "再想想", "不消耗材料", "secondary", Value{{"type", CANCEL_CONFIRM}})});
  return card(title, body, Value::array({title, fmt("%d级", target)}), "info", 8, std::move(actions));
}

// Builds the card that asks before a batch is started. The title comes from the recipe name, then
// the preview's title, then a fixed text.
Value StorageViewModel::processing_confirm(const Value& preview, const Value& command) {
  const Value& input = dict_ref(preview, "input");
  const Value& output = dict_ref(preview, "output");
  std::string name = get_string(preview, "recipe_name");
  if (name.empty()) name = get_string(preview, "title", "仓储加工");
  // Still needed after the line above, whose fallback covers a missing title but not one that is
  // present and empty.
  if (name.empty()) name = "仓储加工";
  const std::string lead = get_string(preview, "body", "把鲜食送上晒架。");
  const std::string time = time_text(get_int(preview, "processing_minutes", 135));
  std::vector<std::string> parts;
  // Fuel is taken out of the goods and added by itself below, so it comes last, is called 柴 and is
  // not listed twice.
  const std::string goods = PlayerFacingNames::format_amounts(copy_without(input, {"fuel"}));
  if (!goods.empty()) parts.push_back(goods);
  if (const int64_t fuel = get_int(input, "fuel", 0); fuel > 0) parts.push_back(fmt("柴×%d", fuel));
  std::string body = fmt("%s 预计耗时%s，产出%s。晒棚等级越高，翻晒越快。", lead, time,
                         PlayerFacingNames::format_amounts(output));
  if (has(input, "fuel")) body += " 柴火可用柴炭或柴草。";
  Value actions = Value::array(
      {action("confirm_process", "开始翻晒", join(parts, "、"), "primary", command),
       action("cancel_process", "再想想", "不消耗鲜食", "secondary", Value{{"type", CANCEL_CONFIRM}})});
  return card(name, body, Value::array({name, time}), "info", 8, std::move(actions));
}

// Returns a null value when nothing was finished, which tells the caller there is no pop-up to
// show. Several names share one card, joined by "、".
Value StorageViewModel::harvest_popup(const std::vector<std::string>& names) {
  if (names.empty()) return Value();
  const std::string joined = join(names, "、");
  const std::string title = "晒制落成";
  return card(
      title, fmt("%s晒透入仓，鲜食折成耐放干粮，腐坏风险终于往下压了一截。仓簿添了一笔新进项。", joined),
      Value::array({title, joined}), "complete", 6,
      Value::array(
          {action("harvest_ok", "入仓收好", "干粮已入库存", "primary", Value{{"type", DISMISS_HARVEST}})}));
}

// Reads the queue from `storage`, not from the overview, and keeps just id and name. Ids are
// turned into text here because finished_names compares them as strings; a number 7 becomes "7".
Value StorageViewModel::queue_entries(const Value& snapshot) {
  Value out = Value::array();
  for (const Value& e : array_ref(dict_ref(snapshot, "storage"), "processing_queue")) {
    if (!e.is_object()) continue;
    out.push_back(Value{{"id", id_of(value_ref(e, "id"))}, {"name", get_string(e, "name")}});
  }
  return out;
}

// Judges by absence: an entry seen before whose id is no longer in the queue counts as finished.
// With 1 and 2 seen and 2 and 3 current, the name of 1 is returned and the new 3 is ignored.
// Without an earlier list nothing is finished; without a current one, every seen entry with an id
// is.
std::vector<std::string> StorageViewModel::finished_names(const Value& last_seen, const Value& current) {
  std::vector<std::string> names;
  if (!last_seen.is_array()) return names;
  for (const Value& seen : last_seen) {
    const std::string id = get_string(seen, "id");
    if (id.empty()) continue;
    const bool still = current.is_array() && std::any_of(current.begin(), current.end(), [&](const Value& c) {
                         return get_string(c, "id") == id;
                       });
    if (still) continue;
    // Taken from the earlier list, since the finished entry is gone from the current one.
    const std::string name = get_string(seen, "name");
    names.push_back(name.empty() ? "仓储加工" : name);
  }
  return names;
}

}  // namespace tv

// TechTreeViewModel. Sections: moods and small reads; tabs, tiers and the
// summary; detail panels; industry lines; the placeholder and the full view.

#include "ui/view_models/tech/TechTreeViewModel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
namespace {

using R = ViewReads;

// Turns the snapshot into the Value tree that the tech page draws. build_view takes the
// `tech_overview` section and, when it is empty, hands over to placeholder_view; otherwise small
// builders each make one part of the page from that overview. The industry parts read
// `venture_overview` from the whole snapshot instead. Two results link the parts: the active
// category steers both the tabs and the tier rows, and the selected node's id decides which
// industry line is shown as related. No state is kept between calls, and missing fields are
// replaced by default wording as they are read.
constexpr const char* TITLE = "薪火天工录";
constexpr const char* DEFAULT_CATEGORY = "survival_agriculture";
constexpr const char* DEFAULT_TAB_HINT = "先看看这一支还能走到哪里。";

// Expects a value already scaled to 0..100, so callers multiply a ratio by 100 first: 0.25 has to
// arrive as 25.0.
int64_t percent_of(double x) { return int64_t(round_half_away(x)); }

// ============================================================================
// Moods
// ============================================================================

std::string knowledge_mood(int64_t points) {
  // The thresholds run from high to low and the first match wins, so 400 reads as "够推演" and 399 as
  // "只剩几段". Zero and negative points share the last text, which never prints a negative number.
  if (points >= 1000) return fmt("%d点｜满卷", points);
  if (points >= 400) return fmt("%d点｜够推演", points);
  if (points >= 1) return fmt("%d点｜只剩几段", points);
  return "0点｜线索断了";
}

std::string completed_mood(const Value& overview) {
  const int64_t completed = R::whole(overview, "completed_count", 0);
  // A missing total falls back to the completed count, and the floor of 1 keeps the text from
  // ending in "/0": with nothing completed and no total it reads "0/1｜刚开".
  const int64_t total = std::max<int64_t>(1, R::whole(overview, "total_count", completed));
  const char* word = completed <= 1 ? "刚开" : completed <= 4 ? "落地" : "成体系";
  return fmt("%d/%d｜%s", completed, total, word);
}

std::string progress_mood(const Value& overview) {
  const int64_t completed = R::whole(overview, "completed_count", 0);
  // The floor of 1 protects the division below. With 3 of 12 completed the result is 25.0, shown
  // as "25%｜阶段".
  const int64_t total = std::max<int64_t>(1, R::whole(overview, "total_count", 1));
  return fmt("%d%%｜阶段", percent_of(double(completed) * 100.0 / double(total)));
}

// Takes the raw fraction, not a percentage. Each bound belongs to the higher band: exactly 0.5 is
// "步骤渐清" and exactly 1.0 is "已经落地".
std::string research_mood(double progress) {
  if (progress >= 1.0) return "已经落地";
  if (progress >= 0.5) return "步骤渐清";
  if (progress > 0.0) return "刚拆出眉目";
  return "等你落笔";
}

// The text compared here is the same default that current_detail uses for a missing name, so the
// chip and the detail panel agree when nothing is being researched. A real name of seven
// characters is cut to five plus "…" to fit the chip.
std::string short_current_name(const Value& current) {
  const std::string name = R::text(current, "name", "尚未开题");
  if (name.empty() || name == "尚未开题") return "尚未开题";
  return TechTreeViewModel::shorten(name, 6);
}

// ============================================================================
// Tabs, tiers and the summary
// ============================================================================

const Value& tab_list(const Value& overview) {
  // The presence of `categories` decides, not its content: an empty `categories` list still hides
  // `category_tabs`. The result is a reference, so it should only be used while the overview is
  // alive.
  return has(overview, "categories") ? R::list(overview, "categories") : R::list(overview, "category_tabs");
}

// The first tab flagged active wins. Without one the default category is used, so visible_tiers
// still has a category to filter by.
std::string active_category(const Value& overview) {
  for (const Value& tab : tab_list(overview))
    if (R::flag(tab, "active")) return R::text(tab, "id");
  return DEFAULT_CATEGORY;
}

// Gives each tab a node to jump to. The overview's flat node list is scanned for the tab's
// category: the first node found is a provisional target, and the first available one replaces it.
// A tab without nodes keeps an empty target and the default hint.
Value category_tabs(const Value& overview, const std::string& active) {
  Value tabs = Value::array();
  for (const Value& tab : tab_list(overview)) {
    const std::string id = R::text(tab, "id");
    std::string target, hint = DEFAULT_TAB_HINT;
    bool first = true;
    for (const Value& node : R::list(overview, "nodes")) {
      if (!node.is_object() || R::text(node, "category") != id) continue;
      const bool available = R::text(node, "state") == "available";
      // With nodes locked A, unlocked B and available C, A is taken because it is first, B is
      // passed over and C replaces A. If C were not available, A would remain the target.
      if (first || available) {
        target = R::text(node, "id");
        hint = R::text(node, "summary", DEFAULT_TAB_HINT);
        first = false;
      }
      // Stopping here keeps the earliest available node; without it a later available node would
      // overwrite the target.
      if (available) break;
    }
    // The active mark comes from comparing ids rather than from the tab's own flag, so the
    // highlighted tab matches the category whose tiers are shown.
    tabs.push_back(Value{{"id", id},
                         {"label", R::text(tab, "label")},
                         {"seal", R::text(tab, "seal", "识")},
                         {"active", id == active},
                         {"completed_count", R::whole(tab, "completed_count", 0)},
                         {"total_count", R::whole(tab, "total_count", 0)},
                         {"available_count", R::whole(tab, "available_count", 0)},
                         {"target_node_id", target},
                         {"hint", hint}});
  }
  return tabs;
}

// Reduces a node to the keys a card needs. The state is defaulted before it is worded, so a node
// without a state is both "locked" and "未解锁".
Value node_card(const Value& node) {
  const std::string state = R::text(node, "state", "locked");
  const Value* parents = find(node, "parents");
  // Affordability defaults to true, so a node that lacks the flag is not marked as too expensive.
  // Parents that are missing or not an array become an empty array, which keeps the key's type
  // constant for the reader.
  return Value{{"id", R::text(node, "id")},
               {"name", R::text(node, "name")},
               {"summary", R::text(node, "summary")},
               {"state", state},
               {"state_text", TechTreeViewModel::state_text(state)},
               {"can_afford", R::flag(node, "can_afford", true)},
               {"selected", R::flag(node, "selected", false)},
               {"cost_text", R::text(node, "cost_text")},
               {"effect_text", R::text(node, "effect_text")},
               {"parents", parents != nullptr && parents->is_array() ? *parents : Value::array()},
               {"icon", R::text(node, "icon")}};
}

// Filters the nodes nested inside each tier, not the flat list that category_tabs and summary
// read; both lists have to carry the same categories for the tabs and rows to match.
Value visible_tiers(const Value& overview, const std::string& active) {
  Value tiers = Value::array();
  for (const Value& tier : R::list(overview, "tiers")) {
    Value nodes = Value::array();
    for (const Value& node : R::list(tier, "nodes"))
      if (node.is_object() && R::text(node, "category") == active) nodes.push_back(node_card(node));
    // Tiers with nothing in the active category are dropped, so tier numbers in the result can
    // skip. If the category has nodes in tiers 1 and 3 only, two rows come out, numbered 1 and 3;
    // the row index is therefore not the tier number.
    if (nodes.empty()) continue;
    tiers.push_back(
        Value{{"tier", R::whole(tier, "tier", 1)}, {"title", R::text(tier, "title")}, {"nodes", nodes}});
  }
  return tiers;
}

// Covers the whole tree, not only the active category: the available count runs over the flat node
// list without looking at a node's category.
Value summary(const Value& overview) {
  const int64_t completed = R::whole(overview, "completed_count", 0);
  const int64_t total = std::max<int64_t>(1, R::whole(overview, "total_count", 0));
  int64_t available = 0;
  for (const Value& node : R::list(overview, "nodes"))
    if (node.is_object() && R::text(node, "state") == "available") ++available;
  // Scaling by 1000 and dividing by 10 after rounding keeps one decimal of the completed share: 1
  // of 3 gives 333.3, then 333, then "33.3%". The total is at least 1 here, so the division is
  // defined.
  const double bonus = std::round(double(completed) * 1000.0 / double(total)) / 10.0;
  return Value{{"completed_text", fmt("%d/%d", completed, total)},
               {"bonus_text", fmt("%.1f%%", bonus)},
               {"available_text", std::to_string(available)}};
}

// ============================================================================
// Detail panels
// ============================================================================

Value selected_detail(const Value& overview) {
  // The result for an empty section has its own short set of keys, without an id or a state. A
  // reader of `selected_node` has to treat those as optional.
  const Value& node = R::section(overview, "selected_node");
  if (node.empty()) {
    return Value{{"title", "先选一条法子"},
                 {"body", "科技账图还没翻开，先从能救命的生存农业看起。"},
                 {"state_text", "待定"},
                 {"requirement_text", "选中节点后会看到前置条件。"}};
  }
  const std::string state = R::text(node, "state", "locked");
  // The node's own state_text takes precedence and the wording derived from the state is only a
  // fallback. node_card does the reverse and ignores a supplied text, so a custom wording shows in
  // this panel but not on the card.
  return Value{{"id", R::text(node, "id")},
               {"title", R::text(node, "name", "未命名法子")},
               {"body", R::text(node, "summary")},
               {"tier_text", R::text(node, "tier_text")},
               {"category", R::text(node, "category")},
               {"state", state},
               {"state_text", R::text(node, "state_text", TechTreeViewModel::state_text(state))},
               {"requirement_text", R::text(node, "requirement_text")},
               {"cost_text", R::text(node, "cost_text")},
               {"effect_text", R::text(node, "effect_text")},
               {"industrial_chain", R::copy_dict(node, "industrial_chain")},
               {"industrial_chain_text", R::text(node, "industrial_chain_text")},
               {"icon", R::text(node, "icon")}};
}

// Works on a missing section too, since each field has a default; the page then invites the player
// to pick a first research.
Value current_detail(const Value& overview) {
  const Value& current = R::section(overview, "current_research");
  const double progress = R::real(current, "progress", 0.0);
  const bool paused = R::flag(current, "paused", false);
  // The mood shows a rounded percentage, while the band comes from the unrounded fraction. At 0.25
  // it reads "进度25%｜刚拆出眉目"; at 0.996 it shows 100% but still "步骤渐清". A paused research shows "已暂停"
  // whatever its progress.
  const std::string mood =
      fmt("进度%d%%｜%s", percent_of(progress * 100.0), paused ? "已暂停" : research_mood(progress));
  return Value{{"title", R::text(current, "title", "当前研究")},
               {"id", R::text(current, "id")},
               {"name", R::text(current, "name", "尚未开题")},
               {"body", R::text(current, "body", "先选一条能立刻救命的现代法子。")},
               {"progress_text", R::text(current, "progress_text", "等你落笔")},
               {"progress", progress},
               {"paused", paused},
               {"progress_mood", mood}};
}

Value cost_panel(const Value& overview) {
  const Value& cost = R::section(overview, "research_cost");
  Value items = Value::array();
  for (const Value& item : R::list(cost, "items")) {
    if (!item.is_object()) continue;
    // The item is copied whole so that keys not named here reach the page unchanged; only label,
    // value and status are filled in where absent.
    Value copy = item;
    copy["label"] = R::text(item, "label", "心力");
    copy["value"] = R::text(item, "value", "");
    copy["status"] = R::text(item, "status", "normal");
    items.push_back(std::move(copy));
  }
  // Non-object rows were skipped above, so a list holding nothing else also ends up here. The
  // panel therefore has at least one row.
  if (items.empty())
    items.push_back(Value{{"label", "心力"}, {"value", "已经记在脑中"}, {"status", "positive"}});
  return Value{{"title", R::text(cost, "title", "研究消耗")}, {"items", std::move(items)}};
}

Value effect_panel(const Value& overview) {
  const Value& effect = R::section(overview, "research_effect");
  return Value{{"title", R::text(effect, "title", "研究效果")},
               {"body", R::text(effect, "body", "这项法子会改变沈家的活路。")},
               {"module_text", R::text(effect, "module_text", "现代知识")}};
}

// Passes each action through as a copy, so whatever else it carries survives. The description is
// limited to 26 characters, the last being "…" when it was cut, and `cost` is written even if the
// action had none.
Value bottom_actions(const Value& overview) {
  Value actions = Value::array();
  for (const Value& action : R::list(overview, "actions")) {
    if (!action.is_object()) continue;
    Value copy = action;
    copy["description"] = TechTreeViewModel::shorten(R::text(action, "description"), 26);
    copy["cost"] = R::text(action, "cost");
    actions.push_back(std::move(copy));
  }
  return actions;
}

// ============================================================================
// Industry lines
// ============================================================================

std::string stage_progress(const std::string& stage) {
  if (stage == "线索") return "1/5";
  if (stage == "研究") return "2/5";
  if (stage == "试制") return "3/5";
  if (stage == "证明") return "4/5";
  if (stage == "规模化") return "5/5";
  return "待发现";
}

// Lists the ventures whether unlocked or not and whatever node is selected; the narrowing to the
// selected node happens in venture_panel.
Value venture_list(const Value& snapshot) {
  Value list = Value::array();
  for (const Value& v : R::list(R::section(snapshot, "venture_overview"), "ventures")) {
    if (!v.is_object()) continue;
    // The default "未解锁" is not one of the five stage texts, so a venture without a stage shows
    // "待发现" as its progress.
    const std::string stage = R::text(v, "stage_text", "未解锁");
    list.push_back(Value{{"id", R::text(v, "id")},
                         {"name", R::text(v, "name", "产业线")},
                         {"tag", R::text(v, "tag", "产业")},
                         {"stage_text", stage},
                         {"summary", R::text(v, "summary")},
                         {"unlocked", R::flag(v, "unlocked", false)},
                         {"selected", R::flag(v, "selected", false)},
                         {"progress_text", stage_progress(stage)},
                         {"command", R::copy_dict(v, "action")}});
  }
  return list;
}

// Only the currently selected venture is considered, and it is listed when its related tech ids
// contain the selected node. With no match the panel still comes back with its title, the income
// text and an empty item list; an empty object means there is no venture overview at all.
Value venture_panel(const Value& snapshot, const std::string& selected_node_id) {
  const Value& ventures = R::section(snapshot, "venture_overview");
  if (ventures.empty()) return Value::object();
  const Value& selected = R::section(ventures, "selected");
  Value items = Value::array();
  for (const Value& tech : R::list(selected, "related_tech_ids")) {
    if (!tech.is_string() || tech.get<std::string>() != selected_node_id) continue;
    items.push_back(Value{{"id", R::text(selected, "id")},
                          {"name", R::text(selected, "name", "产业线")},
                          {"stage_text", R::text(selected, "stage_text")},
                          {"summary", R::text(selected, "summary")}});
  }
  return Value{{"title", "关联产业线"},
               {"items", std::move(items)},
               {"monthly_income_text", R::text(ventures, "monthly_income_text", "产业收益未成")}};
}

// ============================================================================
// The placeholder and the full view
// ============================================================================

std::string calendar_header(const Value& snapshot, const std::string& suffix, int64_t fallback_day) {
  const Value& clock = R::section(snapshot, "clock_overview");
  std::string date;
  if (!clock.empty() && !R::flag(clock, "month_mode")) date = R::text(clock, "header_text");
  if (date.empty()) date = R::text(R::section(snapshot, "calendar_overview"), "date_text");
  if (date.empty()) date = fmt("第%d日", fallback_day);
  return suffix.empty() ? date : date + " · " + suffix;
}

// Stands in for the full view before there is a tech overview. The tab ids belong to this view
// alone: the first is "agriculture", not the DEFAULT_CATEGORY id, and the tabs carry no target
// node, count or hint.
Value placeholder_view(const Value& snapshot) {
  Value tabs = Value::array();
  const char* ids[][2] = {{"agriculture", "生存农业"},
                          {"production", "生产制造"},
                          {"livelihood", "民生技艺"},
                          {"defense", "防御工程"},
                          {"military", "军事科技"}};
  // The bound repeats the number of rows in the table above, so the two have to change together.
  for (size_t i = 0; i < 5; ++i)
    tabs.push_back(Value{{"id", ids[i][0]}, {"label", ids[i][1]}, {"active", i == 0}});
  // The lists and objects that have nothing to show are present but empty, so a reader can walk
  // them without a check. The keys are not identical to the full view's: there is no top-level
  // title or `show_header`, and the current research uses `desc` instead of `body`.
  return Value{
      {"top_status", Value{{"day_text", calendar_header(snapshot, "天工推演", R::whole(snapshot, "day", 1))},
                           {"weather_text", R::weather_text(snapshot)},
                           {"title_text", TITLE},
                           {"title_logo", TechTreeViewModel::TITLE_LOGO},
                           {"chips", Value::array({Value{{"icon_text", "识"},
                                                         {"title", "知识点"},
                                                         {"value", "0点｜待启"},
                                                         {"status", "normal"}},
                                                   Value{{"icon_text", "研"},
                                                         {"title", "当前研究"},
                                                         {"value", "0%｜未开题"},
                                                         {"status", "warning"}}})}}},
      {"hero", Value{{"title", TITLE},
                     {"body", "以今世之学，推演此世天工"},
                     {"emphasis", Value::array({"今世之学", "此世天工"})}}},
      {"summary", Value{{"completed_text", "0/0"}, {"bonus_text", "0%"}, {"available_text", "0"}}},
      {"knowledge_value", 0},
      {"category_tabs", std::move(tabs)},
      {"tiers", Value::array()},
      {"selected_node", Value::object()},
      {"current_research",
       Value{{"name", "当前研究：无"}, {"progress", 0.0}, {"desc", "暂无推演中的天工法"}}},
      {"research_cost", Value{{"title", "研究消耗"}, {"items", Value::array()}}},
      {"research_effect", Value{{"title", "研究效果"}, {"body", "先选一条法子，看它能救哪一处急。"}}},
      {"venture_panel", Value::object()},
      {"venture_list", Value::array()},
      {"bottom_actions", Value::array()}};
}

}  // namespace

// An unknown state reads like a locked one, which agrees with the "locked" default that the
// callers use for a missing state.
std::string TechTreeViewModel::state_text(std::string_view state) {
  if (state == "unlocked") return "已落地";
  if (state == "available") return "可研究";
  if (state == "researching") return "推演中";
  return "未解锁";
}

std::string TechTreeViewModel::shorten(std::string_view text, size_t n) {
  if (text_length(text) <= n) return std::string(text);
  // The ellipsis takes one of the n places: seven characters with n = 6 become five plus "…". The
  // test for zero is needed because n is unsigned and n - 1 would wrap to a huge length.
  return text_left(text, n == 0 ? 0 : n - 1) + "…";
}

Value TechTreeViewModel::build_view(const Value& snapshot) {
  const Value& overview = R::section(snapshot, "tech_overview");
  if (overview.empty()) return placeholder_view(snapshot);

  const Value& clock = R::section(snapshot, "clock_overview");
  // The clock's day is preferred, then the snapshot's own day, then 1.
  const int64_t day = R::whole(clock, "current_day", R::whole(snapshot, "day", 1));
  const std::string time = R::text(clock, "time_text", "拂晓");
  const int64_t knowledge = R::whole(overview, "knowledge_text_value", 0);
  const Value current = current_detail(overview);
  const Value chips =
      Value::array({Value{{"icon_text", "识"},
                          {"title", "知识点"},
                          {"value", knowledge_mood(knowledge)},
                          {"status", "normal"}},
                    Value{{"icon_text", "研"},
                          {"title", "当前研究"},
                          {"value", short_current_name(R::section(overview, "current_research"))},
                          {"status", "warning"}},
                    Value{{"icon_text", "成"},
                          {"title", "已落地"},
                          {"value", completed_mood(overview)},
                          {"status", "positive"}},
                    Value{{"icon_text", "阶"},
                          {"title", "下一阶段"},
                          {"value", progress_mood(overview)},
                          {"status", "normal"}}});
  // Worked out once and passed to both the tabs and the tiers, so the highlighted tab and the rows
  // below it cannot disagree.
  const std::string active = active_category(overview);
  Value selected = selected_detail(overview);
  // The id has to be copied out before the return statement, where `selected` is moved into the
  // result ahead of the venture_panel call that needs it.
  const std::string selected_id = R::text(selected, "id");

  return Value{{"title", TITLE},
               {"top_status", Value{{"day_text", fmt("第%d日 · %s", day, time)},
                                    {"weather_text", R::weather_text(snapshot)},
                                    {"title_text", TITLE},
                                    {"title_logo", TITLE_LOGO},
                                    {"show_header", true},
                                    {"chips", chips}}},
               {"hero", Value{{"title", "薪火降世，智启天工"},
                              {"body", "以现代之识，复兴天工之道。"},
                              {"emphasis", Value::array({"现代之识"})}}},
               {"summary", summary(overview)},
               {"knowledge_value", knowledge},
               {"category_tabs", category_tabs(overview, active)},
               {"tiers", visible_tiers(overview, active)},
               {"selected_node", std::move(selected)},
               {"current_research", current},
               {"research_cost", cost_panel(overview)},
               {"research_effect", effect_panel(overview)},
               {"venture_panel", venture_panel(snapshot, selected_id)},
               {"venture_list", venture_list(snapshot)},
               {"bottom_actions", bottom_actions(overview)}};
}

}  // namespace tv

// ExploreReadModel. Sections: texts; node views; action cards; the station
// view; supply rows; the whole overview.

#include "ui/gameplay/explore/ExploreReadModel.h"

#include <algorithm>
#include <string>

#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/explore/ExploreSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* AMOUNT_DEFAULT = "可寻";

constexpr const char* VILLAGE_START_TITLE = "从村中出发";
constexpr const char* VILLAGE_START_DESC = "先点选相邻荒路，再派人前行";
constexpr const char* VILLAGE_START_COST = "村中可整队｜不用扎营";
constexpr const char* VILLAGE_START_REASON = "村里就是落脚处，不需要在村中扎营。";
constexpr const char* RETURN_TITLE = "折回村中";
constexpr const char* RETURN_DESC = "把所得带回沈家仓边";
// The first number is the energy and the second the hours, so the arguments in actions() must keep
// that order; with the default costs it reads 体力3｜1时辰.
constexpr const char* RETURN_COST = "体力%d｜%d时辰";
constexpr const char* FUTURE_TITLE = "迷雾未开";
constexpr const char* FUTURE_DESC = "后续版本将开放这片远景";
constexpr const char* FUTURE_COST = "首版不可进入";
constexpr const char* FUTURE_REASON = "这里只用于标记远方，不计入首版十个可玩地点。";
constexpr const char* BLOCKED_TITLE = "路线受阻";
constexpr const char* BLOCKED_DESC = "无法越过未探明地带";
constexpr const char* BLOCKED_COST = "0步｜先点相邻去处";

constexpr const char* CAMP_TITLE = "安营喘息";
constexpr const char* CAMP_DESC = "背风歇脚，把气息压稳";
constexpr const char* CAMP_COST = "恢复%d精力｜耗些吃水";

constexpr const char* GO_TITLE = "谨慎前行";
constexpr const char* GO_SCOUT_FIRST_TITLE = "先别硬闯";
constexpr const char* GO_DESC = "沿着探明方向推进";
constexpr const char* GO_SCOUT_FIRST = "风险高｜先探路";
constexpr const char* GO_WEAK = "体力%d｜撑不起这段路";
// The second placeholder takes one of the three GO_TOOL texts below. A locked card shows its
// refusal reason in place of this line.
constexpr const char* GO_COST = "体力%d｜%s";
constexpr const char* GO_TOOL_BOW = "弓在肩上，先远远试路";
constexpr const char* GO_TOOL_BAG = "水囊能多带一口，走稳些";
constexpr const char* GO_TOOL_NONE = "走稳，比走远更要紧";

constexpr const char* SCOUT_TITLE = "派人哨探";
constexpr const char* SCOUT_DESC = "先看脚印水痕，再决定走不走";
constexpr const char* SCOUT_COST = "体力%d｜少走冤路";
constexpr const char* SCOUT_WEAK = "体力%d｜撑不起哨探";

constexpr const char* RECALL_TITLE = "提前召回";
constexpr const char* STATION_HELD = "%s驻守中";
constexpr const char* RECALL_COST = "保留已送达物资｜不发驻满奖励";
constexpr const char* ONE_STATION_ONLY = "同一时间只能安排一处驻守。";
constexpr const char* BUSY_TITLE = "已有驻守";
// Takes the name of the node that holds the running station; BUSY_PLACE_DEFAULT fills the gap when
// that node has no name or is gone from the map.
constexpr const char* BUSY_COST = "请先处理%s驻点";
constexpr const char* BUSY_PLACE_DEFAULT = "当前";
constexpr const char* STATION_TITLE = "安排驻守";
constexpr const char* STATION_DESC = "派一名空闲队友驻守1、3或5日";
constexpr const char* STATION_COST = "每日 %s";
constexpr const char* NO_EXTRA_REWARD = "无额外奖励";

constexpr const char* STATION_NODE_DEFAULT = "驻点";
constexpr const char* YIELD_TEXT = "每日 %s";
constexpr const char* BONUS_TEXT = "驻满追加 %s";
constexpr const char* BONUS_NONE = "1日短驻无额外奖励";

constexpr const char* FOOD_ROW = "干粮";
constexpr const char* WATER_ROW = "净水";
constexpr const char* WOOD_ROW = "柴草";
constexpr const char* HERB_ROW = "药草";
constexpr const char* FOOD_NONE = "0升";
constexpr const char* FOOD_VALUE = "%.1f升";
constexpr const char* WATER_VALUE = "%d囊";
constexpr const char* WATER_BAGS = "%d只";
constexpr const char* WATER_NONE = "0囊";
// This text takes the row's label while BUNDLE_MANY takes the count, so bundle_text must pass a
// different argument to each.
constexpr const char* BUNDLE_NONE = "0份｜%s未备";
constexpr const char* BUNDLE_ONE = "1份｜救急";
constexpr const char* BUNDLE_MANY = "%d份｜能撑";

// Stands in when the state has no grain_sheng, so the food row then reads 0.5升 if the carried
// items add no food value.
constexpr double DEFAULT_GRAIN_SHENG = 0.5;

// --- Small helpers ----------------------------------------------------------------

const Value& section_of(const Value& state) { return dict_ref(state, "explore"); }

// A missing item counts as 0, but a negative count comes through as it is, which is why
// supply_rows clamps before it adds.
int64_t count_of(const Value& state, const char* item) {
  return get_int(dict_ref(state, "inventory"), item, 0);
}

// Sets the seven keys the card builders share. disabled_reason and command are added afterwards by
// the builder, because they depend on the refusal or on the situation.
Value card(const char* id, const std::string& title, const std::string& description, const std::string& cost,
           const char* type, const char* state, const char* btn_type) {
  return Value{{"id", id},     {"title", title}, {"description", description}, {"cost", cost},
               {"type", type}, {"state", state}, {"action_btn_type", btn_type}};
}

// The flag adds a feedback_mode key to the command. In these cards just the two station commands
// ask for it; the others leave the key out altogether.
Value command_of(const char* type, bool page_custom = false) {
  Value c{{"type", type}};
  if (page_custom) c["feedback_mode"] = "page_custom";
  return c;
}

// Zero and negative counts both read as none, exactly 1 has its own wording, and from 2 upwards
// the number is shown.
std::string bundle_text(int64_t count, const char* label) {
  if (count <= 0) return fmt(BUNDLE_NONE, label);
  if (count == 1) return BUNDLE_ONE;
  return fmt(BUNDLE_MANY, count);
}

Value point_of(const Value& pos) {
  // The configured position is an [x, y] list and the view wants named coordinates. Another shape,
  // a short list or a non-number puts the node at 0,0 instead of failing.
  if (pos.is_array() && pos.size() >= 2 && pos[0].is_number() && pos[1].is_number())
    return Value{{"x", pos[0]}, {"y", pos[1]}};
  return Value{{"x", 0}, {"y", 0}};
}

// --- Action cards -------------------------------------------------------------------

Value camp_card(const ExploreSystem& map, const Value& state) {
  // The card starts out as available with an empty cost; the branch below either fills in the gain
  // or turns it into a locked card.
  Value c = card("action_camp", CAMP_TITLE, CAMP_DESC, "", "secondary", "available", "camp");
  c["command"] = command_of("explore.camp");
  // This is the same rule check_camp applies, so the card and the command agree on when camping is
  // possible. The refusal's body serves both as the cost line and as the disabled reason.
  if (const Verdict refused = map.camp_refusal(state)) {
    c["cost"] = refused->body;
    c["disabled_reason"] = refused->body;
    c["type"] = "disabled";
    c["state"] = "locked";
  } else {
    // Shows the configured recovery, 14 energy when the map data gives no camp_recovery.
    c["cost"] = fmt(CAMP_COST, map.cost("camp_recovery"));
    c["disabled_reason"] = "";
  }
  return c;
}

// One station can run at a time, so a running one decides the card first: recall if it stands on
// this node, a locked busy card if it stands elsewhere. With none running, the card offers a new
// station or the reason against it.
Value station_card(const ExploreSystem& map, const Value& state, const std::string& node_id) {
  const Value& running = dict_ref(section_of(state), "station");
  if (get_bool(running, "active")) {
    const std::string who = map.member_name(member_text(running, "member_id"));
    const bool here = member_text(running, "node_id") == node_id;
    Value c = here ? card("action_recall_station", RECALL_TITLE, fmt(STATION_HELD, who), RECALL_COST,
                          "secondary", "available", "station")
                   : card("action_station_busy", BUSY_TITLE, fmt(STATION_HELD, who),
                          fmt(BUSY_COST, map.node_name(member_text(running, "node_id"), BUSY_PLACE_DEFAULT)),
                          "disabled", "locked", "station");
    c["disabled_reason"] = ONE_STATION_ONLY;
    // The busy card gets an empty record as its command, so there is nothing to send from it.
    c["command"] = here ? command_of("explore.recall_station", true) : Value::object();
    return c;
  }
  // The config is null for a node without an enabled station. reward_text then receives a null
  // value and answers with its text for nothing, so the refused card still has a daily line.
  const Value* config = map.station_config(node_id);
  const std::string daily = map.reward_text(config != nullptr ? dict_ref(*config, "daily_rewards") : Value());
  Value c = card("action_station", STATION_TITLE, STATION_DESC, "", "secondary", "available", "station");
  c["command"] = command_of("explore.station", true);
  // The empty member and 0 days ask about the place alone: station_refusal returns before its term
  // and member checks. Those run once the player has chosen, in check_station.
  if (const Verdict refused = map.station_refusal(state, node_id, "", 0)) {
    c["cost"] = refused->body;
    c["disabled_reason"] = refused->body;
    c["type"] = "disabled";
    c["state"] = "locked";
  } else {
    c["cost"] = fmt(STATION_COST, daily);
    c["disabled_reason"] = "";
  }
  c["daily_reward_text"] = daily;
  // The keys are the term in days, written as text. The 1-day entry is a fixed sentence, while 3
  // and 5 are looked up in the node's completion_rewards, matching the terms station_refusal
  // accepts.
  c["completion_reward_texts"] = Value{{"1", NO_EXTRA_REWARD},
                                       {"3", map.reward_text(map.completion_rewards(node_id, 3))},
                                       {"5", map.reward_text(map.completion_rewards(node_id, 5))}};
  return c;
}

// A route of a type the module does not know costs like a safe one, so its card
// reads like a safe one too: never greyed out while the travel would go through.
Value go_card(const ExploreSystem& map, const Value& state, const std::string& s, const Value& route) {
  // Follows check_travel: a high-risk destination has to be in scouted_node_ids first, and the
  // energy must reach the travel cost. The missing route and the fogged node were already sorted
  // out by actions().
  const bool risky = ExploreSystem::high_risk(route);
  const bool scout_first = risky && !list_has_text(value_ref(section_of(state), "scouted_node_ids"), s);
  // Taken from the same function that check_travel and build_travel use, so the shown price
  // includes the water bag and bow discounts and equals what is charged.
  const int64_t price = map.travel_cost(state, risky);
  const bool weak = ExploreSystem::energy_of(state) < price;
  const bool locked = scout_first || weak;
  // When scouting is missing and the energy is short as well, the scouting reason wins, in the
  // order in which check_travel refuses.
  const std::string reason = scout_first ? GO_SCOUT_FIRST : weak ? fmt(GO_WEAK, price) : std::string();
  std::string cost = reason;
  if (!locked) {
    // The bow text needs a risky route, since the bow lowers the price there alone; on a safe
    // route a carried bow is passed over and the water bag is looked at next.
    const char* tool = risky && count_of(state, "simple_bow") > 0 ? GO_TOOL_BOW
                       : count_of(state, "water_bag") > 0         ? GO_TOOL_BAG
                                                                  : GO_TOOL_NONE;
    cost = fmt(GO_COST, price, tool);
  }
  // A safe open route is primary, a risky one the party has the strength for is danger, the rest
  // is disabled. Example: an unscouted risky route at price 10 with 12 energy gets type danger but
  // state locked.
  const char* type = !risky && !locked ? "primary" : risky && !weak ? "danger" : "disabled";
  Value c = card("action_go", scout_first ? GO_SCOUT_FIRST_TITLE : GO_TITLE, GO_DESC, cost, type,
                 locked ? "locked" : "available", "go");
  // Empty for an open card; for a locked one it equals the cost line set above.
  c["disabled_reason"] = reason;
  c["command"] = command_of("explore.travel");
  return c;
}

// Energy is the one condition tested here, because actions() adds this card after it has found a
// playable node, other than the current one, with a direct route. With a price of 4, exactly 4
// energy is enough.
Value scout_card(const ExploreSystem& map, const Value& state) {
  const int64_t price = map.scout_cost(state);
  const bool weak = ExploreSystem::energy_of(state) < price;
  const std::string cost = weak ? fmt(SCOUT_WEAK, price) : fmt(SCOUT_COST, price);
  Value c = card("action_scout", SCOUT_TITLE, SCOUT_DESC, cost, weak ? "disabled" : "secondary",
                 weak ? "locked" : "available", "scout");
  c["disabled_reason"] = weak ? cost : "";
  c["command"] = command_of("explore.scout");
  return c;
}

}  // namespace

// ============================================================================
// Node views
// ============================================================================

std::string ExploreReadModel::node_status(const ExploreSystem& map, const Value& state,
                                          const std::string& id) {
  // Tested first, so a node marked unplayable stays locked even if an old state lists it as
  // visited or scouted.
  if (!map.playable(id)) return "locked";
  const std::string current = map.current_node_id(state);
  const Value& ex = section_of(state);
  // The current node counts as visited even when the visited list lacks it.
  if (id == current || list_has_text(value_ref(ex, "visited_node_ids"), id)) return "visited";
  // Being next to the party unlocks a node just for as long as the party stands there. A scouted
  // node stays unlocked after the party moves on, because its id stays in the list.
  if (list_has_text(value_ref(ex, "scouted_node_ids"), id) || map.route_between(id, current) != nullptr)
    return "unlocked";
  return "locked";
}

namespace {

// The view's keys in the order they are set on the configured entry: each
// replaces the entry's own key where it has one, or follows at the end.
Value base_view(const ExploreSystem& map, const Value& node) {
  // Works on a copy of the configured entry, so keys this code does not know about pass through to
  // the page.
  Value view = node;
  // Room for the six keys written below, so that adding them does not regrow the record. Some may
  // already exist in the entry, so six is the upper limit.
  reserve_members(view, view.size() + 6);
  view["pos"] = point_of(value_ref(node, "pos"));
  // A null placeholder: the status depends on the state and is written by fill_view. Setting it
  // here fixes its place in the key order.
  view["status"] = Value();
  view["selected"] = false;
  view["desc"] = get_string(node, "description");
  Value supplies = Value::array();
  for (const Value& s : array_ref(node, "supplies")) {
    // Entries that are not records are skipped, so the shown list can be shorter than the
    // configured one.
    if (!s.is_object()) continue;
    const std::string item = member_text(s, "item_id");
    supplies.push_back(Value{{"name", map.item_name(item)},
                             {"icon", map.item_icon(item)},
                             {"amount", get_string(s, "amount_text", AMOUNT_DEFAULT)}});
  }
  // Replaces the raw configured list. The loop above reads from node and not from view, so the
  // order of reading and replacing does no harm.
  view["supplies"] = std::move(supplies);
  view["stationed"] = false;
  return view;
}

// What the game decides of a node's view, written into its places.
void fill_view(Value& view, const ExploreSystem& map, const Value& state, const std::string& id,
               const std::string& selected, const Value& running) {
  // Needs a view made by base_view, whose three placeholders it overwrites. The selected id and
  // the station record are passed in so that build() looks them up once for the whole map.
  view["status"] = ExploreReadModel::node_status(map, state, id);
  view["selected"] = id == selected;
  // Compares ids only while a station is active; a record that is not active marks no node.
  view["stationed"] = get_bool(running, "active") && member_text(running, "node_id") == id;
}

}  // namespace

// Gives one view per entry of map.nodes(), in the same order and with none skipped. build() relies
// on that when it pairs both lists by index.
Value ExploreReadModel::node_base_views(const ExploreSystem& map) {
  Value views = Value::array();
  views.get_ref<Value::array_t&>().reserve(map.nodes().size());
  for (const Value& n : map.nodes()) views.push_back(base_view(map, n));
  return views;
}

// Builds the base afresh instead of taking the stored ones, so it also serves a node record handed
// in from outside the list.
Value ExploreReadModel::node_view(const ExploreSystem& map, const Value& state, const Value& node) {
  Value view = base_view(map, node);
  fill_view(view, map, state, member_text(node, "id"), map.selected_node_id(state),
            dict_ref(section_of(state), "station"));
  return view;
}

// ============================================================================
// Action cards
// ============================================================================

Value ExploreReadModel::actions(const ExploreSystem& map, const Value& state) {
  // The branches run from the most specific situation down and their order matters: standing at
  // the selected node, in the village or outside it, then a fogged node, then a missing route, and
  // last a real destination.
  const std::string c = map.current_node_id(state);
  const std::string s = map.selected_node_id(state);
  Value out = Value::array();
  if (s == c && c == ExploreSystem::VILLAGE) {
    Value start = card("action_village_start", VILLAGE_START_TITLE, VILLAGE_START_DESC, VILLAGE_START_COST,
                       "secondary", "locked", "blocked");
    start["disabled_reason"] = VILLAGE_START_REASON;
    out.push_back(std::move(start));
  } else if (s == c) {
    // Outside the village the party may camp, man the place or go home. These cards are added even
    // when refused; the builders lock them and give the reason.
    out.push_back(camp_card(map, state));
    out.push_back(station_card(map, state, c));
    Value back = card("action_return", RETURN_TITLE, RETURN_DESC,
                      fmt(RETURN_COST, map.cost("return_energy"), map.cost("return_hours")), "primary",
                      "available", "return");
    back["command"] = command_of("explore.return_village");
    out.push_back(std::move(back));
  } else if (!map.playable(s)) {
    // Comes before the route test, so a node that is not playable shows the fog card even if a
    // route leads to it.
    Value future =
        card("action_future", FUTURE_TITLE, FUTURE_DESC, FUTURE_COST, "disabled", "locked", "blocked");
    future["disabled_reason"] = FUTURE_REASON;
    out.push_back(std::move(future));
  } else if (const Value* route = map.route_between(c, s); route == nullptr) {
    out.push_back(
        card("action_blocked", BLOCKED_TITLE, BLOCKED_DESC, BLOCKED_COST, "disabled", "locked", "blocked"));
  } else {
    out.push_back(go_card(map, state, s, *route));
    out.push_back(scout_card(map, state));
    // A station can be set up from afar, but only at a place already visited. Leaving the card out
    // here spares the player one that station_refusal would turn down.
    if (list_has_text(value_ref(section_of(state), "visited_node_ids"), s))
      out.push_back(station_card(map, state, s));
  }
  return out;
}

// ============================================================================
// The station view
// ============================================================================

Value ExploreReadModel::station_view(const ExploreSystem& map, const Value& state) {
  const Value& ex = section_of(state);
  const Value& record = dict_ref(ex, "station");
  const std::string node_id = member_text(record, "node_id");
  // A record whose node has left the map data is shown as no station. daily_effects skips such a
  // record too, so the view promises no deliveries.
  const bool active = get_bool(record, "active") && map.node(node_id) != nullptr;

  Value candidates = Value::array();
  for (const Value& id_value : array_ref(dict_ref(state, "roster"), "owned_member_ids")) {
    const std::string id = text_of(id_value);
    if (id.empty()) continue;
    // Asks for one day, the shortest term, so available means that the member can serve at least
    // that. max_duration_days tells the page which longer terms fit.
    const std::string reason = map.station_member_block_reason(state, id, 1);
    candidates.push_back(Value{{"id", id},
                               {"name", map.member_name(id)},
                               {"portrait", map.member_portrait(id)},
                               {"available", reason.empty()},
                               {"blocked_reason", reason},
                               {"max_duration_days", map.station_member_max_duration(state, id)}});
  }
  Value view{{"active", active},
             {"last_result", get_dict(ex, "station_last_result")},
             {"candidates", std::move(candidates)}};
  // Without a station the view ends here with three keys, so a reader has to look at active before
  // it uses the ones below.
  if (!active) return view;

  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const int64_t term = get_int(record, "duration_days", 1);
  // Days since the start, held between 0 and the term. A 3-day term begun on day 10 shows 2 on day
  // 12 and still 3 on day 15.
  const int64_t elapsed = std::clamp<int64_t>(today - get_int(record, "start_day", today), 0, term);
  const std::string member = member_text(record, "member_id");
  const Value* config = map.station_config(node_id);
  const Value completion = map.completion_rewards(node_id, term);
  view["node_id"] = node_id;
  view["node_name"] = map.node_name(node_id, STATION_NODE_DEFAULT);
  view["member_id"] = member;
  view["member_name"] = map.member_name(member);
  view["member_portrait"] = map.member_portrait(member);
  view["duration_days"] = term;
  view["elapsed_days"] = elapsed;
  // A missing or past end_day gives 0 and not a negative number of days.
  view["remaining_days"] = std::max<int64_t>(0, get_int(record, "end_day", today) - today);
  // The casts keep the fraction, so 2 of 3 days gives about 0.67. The floor of 1 prevents a
  // division by zero when the recorded term is 0.
  view["progress"] = static_cast<double>(elapsed) / static_cast<double>(std::max<int64_t>(1, term));
  view["yield_text"] =
      fmt(YIELD_TEXT, map.reward_text(config != nullptr ? dict_ref(*config, "daily_rewards") : Value()));
  // Depends on the configured rewards and not on the term itself: a term without an entry in
  // completion_rewards gets the text for no bonus.
  view["bonus_text"] =
      completion.empty() ? std::string(BONUS_NONE) : fmt(BONUS_TEXT, map.reward_text(completion));
  view["delivered_text"] = map.reward_text(dict_ref(record, "delivered_rewards"));
  return view;
}

// ============================================================================
// Supply rows
// ============================================================================

Value ExploreReadModel::supply_rows(const ExploreSystem& map, const Value& state) {
  // Negative grain counts as 0, so it cannot eat up the food value of the carried items.
  const double grain = std::max(0.0, get_float(state, "grain_sheng", DEFAULT_GRAIN_SHENG));
  const double food =
      grain + FoodEconomyResolver::total_food_value(dict_ref(state, "inventory"), map.food_items());
  // Clean and dirty water are clamped one by one before they are added: 2 clean and -1 dirty give
  // 2, not 1. camp_refusal counts water in the same way.
  const int64_t water = std::max<int64_t>(0, count_of(state, "clean_water")) +
                        std::max<int64_t>(0, count_of(state, "dirty_water"));
  const int64_t bags = count_of(state, "water_bag");
  // Water comes first; without any, the row falls back to the number of empty bags, and without
  // bags to the text for none.
  const std::string water_text = water > 0  ? fmt(WATER_VALUE, water)
                                 : bags > 0 ? fmt(WATER_BAGS, bags)
                                            : std::string(WATER_NONE);
  return Value::array({Value{{"name", FOOD_ROW},
                             {"value", food > 0.0 ? fmt(FOOD_VALUE, food) : FOOD_NONE},
                             {"icon", FOOD_ICON}},
                       Value{{"name", WATER_ROW}, {"value", water_text}, {"icon", WATER_ICON}},
                       Value{{"name", WOOD_ROW},
                             {"value", bundle_text(count_of(state, "wood_bundle"), WOOD_ROW)},
                             {"icon", WOOD_ICON}},
                       Value{{"name", HERB_ROW},
                             {"value", bundle_text(count_of(state, "wild_herbs"), HERB_ROW)},
                             {"icon", HERB_ICON}}});
}

// ============================================================================
// The whole overview
// ============================================================================

Value ExploreReadModel::build(const ExploreSystem& map, const Value& state) {
  // Gathers the whole overview from one state. The map part comes from prepared views and the rest
  // is derived anew, so the result holds no reference back into the state.
  const Value& ex = section_of(state);
  const std::string selected = map.selected_node_id(state);
  Value nodes = Value::array();
  Value selected_view = Value::object();
  const Value& running = dict_ref(ex, "station");
  // These views depend on the configuration alone and are built once per map object. What changes
  // with the state is filled into the copies made below.
  const Value& bases = map.node_base_views();
  nodes.get_ref<Value::array_t&>().reserve(bases.size());
  for (size_t i = 0; i < bases.size(); ++i) {
    const std::string id = member_text(map.nodes()[i], "id");
    // Has to be a copy: the base is shared by later calls, and writing into it would carry one
    // state's selection over to the next.
    Value view = bases[i];
    fill_view(view, map, state, id, selected, running);
    // Copied before the view is moved into the list on the next line; after that move it would be
    // empty.
    if (id == selected) selected_view = view;
    nodes.push_back(std::move(view));
  }
  Value out = Value::object();
  // Matches the 17 keys set below. Raise it when a key is added, so that the record is not
  // regrown.
  reserve_members(out, 17);
  out["current_node_id"] = map.current_node_id(state);
  out["selected_node_id"] = selected;
  out["nodes"] = std::move(nodes);
  out["routes"] = map.routes();
  out["event_chains"] = map.event_chains();
  out["active_event_chain"] = get_dict(ex, "active_event_chain");
  out["current_event_node"] = get_string(ex, "current_event_node");
  out["completed_event_chain_ids"] = get_array(ex, "completed_event_chain_ids");
  out["selected_node"] = std::move(selected_view);
  out["actions"] = actions(map, state);
  out["travel_log"] = get_array(ex, "travel_log");
  out["camps_today"] = get_int(ex, "camps_today", 0);
  out["station"] = station_view(map, state);
  out["morale"] = get_string(ex, "morale", "normal");
  out["supplies"] = supply_rows(map, state);
  // A state without weather is shown as drought_heat.
  out["weather"] = get_string(state, "weather", "drought_heat");
  out["day"] = TimeProgressionSystem::absolute_day_from_state(state);
  return out;
}

}  // namespace tv

// ExploreSystem. Sections: the command table; texts; construction; map rules;
// stations' rules; the travel commands (select, scout, travel, camp, return);
// the station commands and the day settlement; the event chains; the
// section's change key.

#include "ui/gameplay/explore/ExploreSystem.h"

#include <algorithm>
#include <mutex>

#include "engine/core/Text.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/explore/ExploreReadModel.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// None of the commands takes a roll; only travel, scout, camp and return move the clock.
const CommandTable<ExploreSystem>& ExploreSystem::command_table() {
  using E = ExploreSystem;
  // A row ties a command to its check, its build and its preview. Several builders dereference
  // lookups without testing them, so a build must run only after its own check has passed on the
  // same state and command.
  static const CommandTable<ExploreSystem> table{
      {"explore.select_node", &E::check_select, &E::build_select, &E::preview_bare},
      {"explore.travel", &E::check_travel, &E::build_travel, &E::preview_travel},
      {"explore.scout", &E::check_scout, &E::build_scout, &E::preview_bare},
      {"explore.camp", &E::check_camp, &E::build_camp, &E::preview_camp},
      {"explore.station", &E::check_station, &E::build_station, &E::preview_station},
      {"explore.recall_station", &E::check_recall, &E::build_recall, &E::preview_recall},
      {"explore.acknowledge_station_result", &E::check_acknowledge, &E::build_acknowledge, &E::preview_bare},
      {"explore.return_village", &E::check_return, &E::build_return, &E::preview_return},
      {"explore.start_event_chain", &E::check_start_chain, &E::build_start_chain, &E::preview_bare},
      {"explore.resolve_event_choice", &E::check_choice, &E::build_choice, &E::preview_choice},
      {"explore.complete_event_chain", &E::check_complete_chain, &E::build_complete_chain, &E::preview_bare},
  };
  return table;
}

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* NAME_AHEAD = "前方";
constexpr const char* NAME_HERE = "此地";
constexpr const char* NAME_STATION = "驻点";
constexpr const char* NAME_WILDS = "荒野";
constexpr const char* NAME_OTHER_STATION = "另一处驻点";
constexpr const char* NAME_STATION_MEMBER = "驻守队友";
constexpr const char* NOTHING = "暂无";

constexpr const char* SELECT_UNKNOWN_TITLE = "雾里无路";
constexpr const char* SELECT_UNKNOWN_BODY = "这处方向还没画进沈家的行图。";
constexpr const char* SELECT_UNKNOWN_EMPHASIS = "还没画进";
constexpr const char* SELECT_TITLE = "标记去处";
constexpr const char* SELECT_BODY = "你把目光落到%s，先估风向，再决定走不走。";

constexpr const char* FOG_TITLE = "迷雾未开";
constexpr const char* FOG_BODY = "这里只是远景标记，首版暂不能进入。";
constexpr const char* OUT_OF_REACH_TITLE = "路线够不着";
constexpr const char* WEAK_TITLE = "脚下发虚";

constexpr const char* SCOUT_HERE_TITLE = "原地无需哨探";
constexpr const char* SCOUT_HERE_BODY = "你已经站在这里，先看下一处要去的方向。";
constexpr const char* SCOUT_REACH_BODY = "中间还隔着没探明的荒地，哨探也不能飞过去。";
constexpr const char* SCOUT_WEAK_BODY = "你撑不起这一趟哨探，先回气再说。";
constexpr const char* SCOUT_LOG = "哨探绕着%s看了一圈，风声、脚印和水痕都记进了行图。";
constexpr const char* SCOUT_MAGNIFIER_TAIL = " 放大镜压在掌心，草叶虫痕和碎石纹路都看得更快。";
constexpr const char* SCOUT_TITLE = "哨探回报";

constexpr const char* TRAVEL_HERE_TITLE = "已经在此处";
constexpr const char* TRAVEL_HERE_BODY = "队伍已经停在这里，先选下一处目的地。";
constexpr const char* TRAVEL_REACH_BODY = "中间还隔着没探明的荒地，不能硬闯。";
constexpr const char* TRAVEL_SCOUT_TITLE = "先派哨探";
constexpr const char* TRAVEL_SCOUT_BODY = "那边脚印太乱，先让哨探绕一圈，别把一家人送进险地。";
constexpr const char* TRAVEL_WEAK_BODY = "你撑不起这段路，先歇一口气。";
constexpr const char* TRAVEL_LOG = "队伍抵达%s，风沙刮过衣襟，你把沿途痕迹都记进心里。";
constexpr const char* TRAVEL_REWARD_LINE = "%s都进了沈家的仓簿。";
constexpr const char* TRAVEL_TITLE = "抵达%s";
// Used when the workshop data gives the water bag no travel_text; BOW_TEXT below does the same for
// the bow.
constexpr const char* WATER_BAG_TEXT = "粗布水囊贴在腰侧，这段路不用全靠硬扛。";
constexpr const char* BOW_TEXT = "简易弓背在肩上，高风险路不必全靠硬闯。";

constexpr const char* CAMP_VILLAGE_TITLE = "村中无需扎营";
constexpr const char* CAMP_VILLAGE_BODY = "村里就是落脚处，不需要在村中另起营火。";
constexpr const char* CAMP_WEAK_TITLE = "撑不起扎营";
constexpr const char* CAMP_HUNGRY_BODY = "肚里都见了底，再停在野外只会把命耗干。";
// The amount of water is written out in the sentence while camp_refusal compares with
// CAMP_WATER_COST, so a change to the constant needs a change here too.
constexpr const char* CAMP_DRY_BODY = "仓里连三份水都凑不出，野外扎营只会把命耗干。";
constexpr const char* CAMP_WOOD_TITLE = "无柴难扎营";
constexpr const char* CAMP_WOOD_BODY = "没有柴草生火取暖，野外扎营只会让一家人冻得更狠。";
constexpr const char* CAMP_LIMIT_TITLE = "今日已扎营过";
constexpr const char* CAMP_LIMIT_BODY = "队伍今天歇过够了，再停下来只会耽误脚程。";
constexpr const char* CAMP_LOG = "队伍背风扎营，热水过喉后，脚下终于不再打飘。";
constexpr const char* CAMP_TITLE = "背风扎营";
constexpr const char* CAMP_BODY = "你让众人背风坐下，水烧得不多，却足够把发虚的脚步拉回来。";
constexpr const char* CAMP_EMPHASIS = "拉回来";
constexpr const char* CAMP_PREVIEW_TITLE = "安营喘息";
constexpr const char* CAMP_PREVIEW_BODY = "把水囊和柴草拢到身边，先回一口气。";

constexpr const char* RETURN_HOME_TITLE = "已在村中";
constexpr const char* RETURN_HOME_BODY = "你已经回到烬原村，先把东西归仓。";
constexpr const char* RETURN_LOG = "天色压下来，你从%s折回烬原村，把所得先交到仓边。";
constexpr const char* RETURN_TITLE = "折回村中";
constexpr const char* RETURN_BODY = "天色压下来，你不贪远路，带着水囊和粮袋折回沈家破屋。";
constexpr const char* RETURN_EMPHASIS = "折回";
constexpr const char* RETURN_PREVIEW_BODY = "天色不等人，先把所得带回家。";

constexpr const char* STATION_NO_HANDS_TITLE = "先选驻守人手";
constexpr const char* STATION_NO_HANDS_BODY = "驻守会真实占用一名队友，请先选择空闲队友和1、3或5日时长。";
constexpr const char* STATION_BUSY_TITLE = "已有驻守";
// Takes the member first and the place second.
constexpr const char* STATION_BUSY_BODY = "%s正在%s驻守，先等其返队或提前召回。";
constexpr const char* STATION_VILLAGE_TITLE = "村中无需驻守";
constexpr const char* STATION_VILLAGE_BODY = "村里本就是物资归集处，驻守要留给已踏开的荒路。";
constexpr const char* STATION_FOG_BODY = "这处方向还没踏实，不能派人独自留守。";
constexpr const char* STATION_UNVISITED_TITLE = "尚未抵达";
constexpr const char* STATION_UNVISITED_BODY = "先亲自走通这段路，才知道哪里能留下驻点。";
constexpr const char* STATION_BARREN_TITLE = "无稳定物产";
constexpr const char* STATION_BARREN_BODY = "这处没有可按日送回的物资，暂不值得驻守。";
constexpr const char* STATION_TERM_TITLE = "时长不合规";
constexpr const char* STATION_TERM_BODY = "驻守只能安排1、3或5日，最多5日。";
constexpr const char* STATION_HANDS_TITLE = "人手不可用";
constexpr const char* MEMBER_NOT_OWNED = "不在沈家名册中";
constexpr const char* MEMBER_NOT_JOINED = "尚未正式加入沈家";
constexpr const char* MEMBER_WORKING = "正在庄中任职";
constexpr const char* MEMBER_ON_EXPEDITION = "正在远征途中";
constexpr const char* MEMBER_IN_PARTY = "已编入出行队伍";
constexpr const char* MEMBER_ON_WATCH = "正在庄园守夜";
// The limit stands in the text as a number, while the check uses STATION_MIN_HEALTH; the two have
// to be changed together. The same goes for the unpaid days below and STATION_UNPAID_DAYS_LIMIT.
constexpr const char* MEMBER_HURT = "伤势未稳，健康低于40";
constexpr const char* MEMBER_UNPAID = "已欠薪两日";
// The first number is the longest term the contract allows and the second the term asked for.
constexpr const char* MEMBER_TERM = "契约仅余%d日，无法覆盖%d日驻守";
constexpr const char* STATION_LOG = "你让%s留在%s驻守%d日，按日把找到的物资送回村里。";
constexpr const char* STATION_TITLE = "驻守已安排";
constexpr const char* STATION_BODY = "%s将在%s驻守%d日。每日清晨送回稳定物资，驻满后再领完成奖励。";
constexpr const char* STATION_DAYS = "%d日";
constexpr const char* STATION_PREVIEW_TITLE = "安排驻守";
constexpr const char* STATION_PREVIEW_BODY = "派一名空闲队友驻守1、3或5日，按日送回物资。";

constexpr const char* RECALL_NONE_TITLE = "无人驻守";
constexpr const char* RECALL_NONE_BODY = "眼下没有驻守人员需要召回。";
constexpr const char* RECALL_TITLE = "已提前召回";
constexpr const char* RECALL_BODY = "%s已从%s返队；此前送达的物资保留，本次不发驻满奖励。";
constexpr const char* RECALL_EMPHASIS = "物资保留";
constexpr const char* RECALL_PREVIEW_TITLE = "提前召回";
constexpr const char* RECALL_PREVIEW_BODY = "保留已送达物资，但失去未取得的驻满奖励。";

constexpr const char* ACK_NONE_TITLE = "暂无结算";
constexpr const char* ACK_NONE_BODY = "当前没有新的驻守结果。";
constexpr const char* ACK_TITLE = "驻守结果已阅";
constexpr const char* ACK_BODY = "这笔驻守收获已经记入行图。";

// The first placeholder is the place here but the member in COMPLETION_LOG below, so daily_effects
// passes different names to the two.
constexpr const char* DELIVERY_LOG = "%s的驻守人手送回%s。";
constexpr const char* COMPLETION_LOG = "%s驻守期满，送回%s并已返队。";

constexpr const char* CHAIN_CLOSED_TITLE = "事件尚未开启";
constexpr const char* CHAIN_CLOSED_BODY = "眼下没有可开始的荒野事件链。";
constexpr const char* CHAIN_DONE_TITLE = "事件已经走完";
constexpr const char* CHAIN_DONE_BODY = "这条荒野线索已经写入归村记录。";
constexpr const char* CHAIN_BROKEN_TITLE = "事件数据不完整";
constexpr const char* CHAIN_BROKEN_BODY = "这条线索还没有可执行的起始节点。";
constexpr const char* CHAIN_TITLE = "发现荒野线索";
constexpr const char* CHAIN_INTRO = "一条新线索把队伍引向荒野深处。";
constexpr const char* CHOICE_MISSING_TITLE = "没有这个选择";
constexpr const char* CHOICE_MISSING_BODY = "当前荒野事件里没有这条可执行路线。";
constexpr const char* CHOICE_DANGLING_TITLE = "后续节点缺失";
constexpr const char* CHOICE_DANGLING_BODY = "这条路线还没有接上可执行的后续事件。";
constexpr const char* CHOICE_TITLE = "路线已定";
constexpr const char* CHOICE_TEXT = "队伍沿着选定的路线继续前行。";
constexpr const char* COMPLETE_OPEN_TITLE = "事件尚未结束";
constexpr const char* COMPLETE_OPEN_BODY = "这条荒野事件还有节点没有走完。";
constexpr const char* COMPLETE_TITLE = "线索归档";
constexpr const char* COMPLETE_TEXT = "队伍把所得带回村庄，这条荒野线索就此落账。";

// --- Small helpers ----------------------------------------------------------------

const Value& section_of(const Value& state) { return dict_ref(state, "explore"); }

// Stations store and compare absolute days, so terms and gaps come from plain subtraction.
int64_t today_of(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

int64_t count_of(const Value& state, const char* item) {
  return get_int(dict_ref(state, "inventory"), item, 0);
}

// `text` unless empty, else `fallback`.
std::string or_default(const std::string& text, const std::string& fallback) {
  return text.empty() ? fallback : text;
}

// A whole number of the configuration, or `def` (a negative discount reads 0 at its use).
int64_t whole_or(const Value& dict, const char* key, int64_t def) {
  // A fraction or a text is not rounded or parsed: it counts as missing and gives the default.
  const Value* v = find(dict, key);
  return v != nullptr && is_whole(*v) ? as_int(*v) : def;
}

// An empty record means that no station runs. Recall and completion end a station by writing such
// a record.
const Value& station_of(const Value& state) { return dict_ref(section_of(state), "station"); }

bool station_running(const Value& state) { return get_bool(station_of(state), "active"); }

// Adds `times` × every whole count of `rewards` into `into`, keeping the first-seen order.
void add_rewards(Value& into, const Value& rewards, int64_t times) {
  // Amounts add up on what is already there: 2 herbs a day for 3 days onto 1 herb gives 7. A times
  // of 0 or less changes nothing, so no reward can be taken back this way.
  if (!rewards.is_object() || times <= 0) return;
  for (const auto& [id, count] : rewards.items()) {
    // Counts that are not whole numbers are left out rather than rounded.
    if (!is_whole(count)) continue;
    into[id] = get_int(into, id, 0) + as_int(count) * times;
  }
}

// Explore change keys that take a list entry: the change key and the list it grows.
struct ListKey {
  const char* change_key;
  const char* list;
};
// apply_section_change walks this table, so a further list that grows by unique ids needs one more
// row. Completed chains are handled apart from it, at the end of that method.
constexpr ListKey LIST_KEYS[] = {{"add_visited_node_id", "visited_node_ids"},
                                 {"add_scouted_node_id", "scouted_node_ids"},
                                 {"add_collected_node_id", "collected_node_ids"}};

// Adds the id as text at the end of the list unless it is there already, so repeating a visit or a
// scouting leaves the list as it was. Empty ids are dropped.
void append_unique(Value& section, const char* list, const Value& id) {
  const std::string text = text_of(id);
  if (text.empty()) return;
  Value& l = section[list];
  // A missing list or one of the wrong type is replaced by an empty one before the id goes in.
  if (!l.is_array()) l = Value::array();
  if (!list_has_text(l, text)) l.push_back(text);
}

}  // namespace

// ============================================================================
// Construction
// ============================================================================

ExploreSystem::ExploreSystem(const Value& map_data, const Value& item_catalog,
                             const Value& workshop_output_effects, const Value& roster_config)
    : _initial(get_dict(map_data, "initial")),
      _costs(get_dict(map_data, "action_costs")),
      _views(std::make_shared<ViewsSlot>()) {
  // Nodes without an id are dropped, and of two nodes with the same id the first is kept.
  for (const Value& n : array_ref(map_data, "nodes")) {
    const std::string id = n.is_object() ? member_text(n, "id") : std::string();
    if (id.empty()) continue;
    // The index stores the place the node is about to take, so the size must be read before the
    // push. A failed insert means a duplicate, and then nothing is pushed, which keeps index and
    // list in step.
    if (_node_index.emplace(id, _nodes.size()).second) _nodes.push_back(n);
  }
  // Routes are kept in file order without a look at their end points. A route to an unknown node
  // is harmless to route_between, which merely compares ids.
  for (const Value& r : array_ref(map_data, "routes")) {
    if (r.is_object()) _routes.push_back(r);
  }
  for (const Value& c : array_ref(map_data, "event_chains")) {
    if (!c.is_object()) continue;
    const std::string id = member_text(c, "id");
    // The empty id is ruled out before the insert, so it cannot take a place in the index. As with
    // nodes, the first chain of an id wins.
    if (!id.empty() && _chain_index.emplace(id, _chains.size()).second) _chains.push_back(c);
  }
  for (const Value& item : array_ref(item_catalog, "items")) {
    const std::string id = item.is_object() ? member_text(item, "id") : std::string();
    if (id.empty()) continue;
    // Assigned, not inserted: of two catalogue items with the same id the last one wins, unlike
    // nodes and chains. Just the name and icon are kept; food values go into the separate table
    // below.
    _items[id] = Value{{"name", PlayerFacingNames::display_name(id, get_string(item, "name"))},
                       {"icon", get_string(item, "icon")}};
  }
  _food_items = FoodEconomyResolver::build_item_table(item_catalog);
  for (const Value& m : array_ref(roster_config, "members")) {
    const std::string id = m.is_object() ? member_text(m, "id") : std::string();
    // Keeps the whole member record, because the station rules later read its health and
    // contract_type besides the name and portrait.
    if (!id.empty()) _members[id] = m;
  }
  const Value& bag = dict_ref(workshop_output_effects, "water_bag");
  const Value& bow = dict_ref(workshop_output_effects, "simple_bow");
  // Held at 0 or more, so a negative discount in the data cannot make a journey dearer. The bow's
  // discount below is treated alike.
  _water_bag_discount = std::max<int64_t>(0, whole_or(bag, "travel_energy_discount", 0));
  _bow_discount = std::max<int64_t>(0, whole_or(bow, "high_risk_travel_energy_discount", 0));
  _water_bag_text = get_string(bag, "travel_text", WATER_BAG_TEXT);
  _bow_text = get_string(bow, "travel_text", BOW_TEXT);
}

Value ExploreSystem::initial_state() const {
  // Both helpers read the configured start and fall back one key at a time, so a partly filled
  // initial record still gives a full section.
  auto text = [this](const char* key, const char* def) { return get_string(_initial, key, def); };
  auto list = [this](const char* key, Value def) {
    const Value* v = find(_initial, key);
    // Checks that the value is a list but not what the list holds.
    return v != nullptr && v->is_array() ? *v : def;
  };
  // Camps, station, results and event chains start empty whatever the map data says; the
  // configuration sets just the place, the morale, the node lists and the log.
  // apply_section_change also uses this record to repair a missing section.
  return Value{{"current_node_id", text("current_node_id", VILLAGE)},
               {"selected_node_id", text("selected_node_id", VILLAGE)},
               {"morale", text("morale", "normal")},
               {"visited_node_ids", list("visited_node_ids", Value::array({VILLAGE}))},
               {"scouted_node_ids", list("scouted_node_ids", Value::array())},
               {"collected_node_ids", list("collected_node_ids", Value::array())},
               {"travel_log", list("travel_log", Value::array())},
               {"camps_today", 0},
               {"station", Value::object()},
               {"station_last_result", Value::object()},
               {"active_event_chain", Value::object()},
               {"current_event_node", ""},
               {"completed_event_chain_ids", Value::array()}};
}

const SectionReads& ExploreSystem::overview_reads() const {
  // Names the state sections the overview is derived from, some of them through rules: manor for
  // the night watch, squad for the party and health, xinhuo_buffs for the scout price. When the
  // read model or a rule it calls starts to read another section, add it here too.
  static const SectionReads reads =
      section_reads({"explore", "energy", "grain_sheng", "inventory", "manor", "roster", "squad", "weather",
                     "xinhuo_buffs", "story_flags", "unlocks"},
                    {&clock_reads(), &household_reads()});
  return reads;
}

// The system owns the rules and the configuration; the view itself is put together by the read
// model, which calls back into the rules here.
Value ExploreSystem::build_snapshot(const Value& state) const {
  return ExploreReadModel::build(*this, state);
}

// ============================================================================
// Map rules
// ============================================================================

const Value* ExploreSystem::node(const std::string& id) const {
  // The pointer leads into this object's own list and is null for an unknown id, so callers must
  // not keep it longer than the system.
  const auto it = _node_index.find(id);
  return it == _node_index.end() ? nullptr : &_nodes[it->second];
}

std::string ExploreSystem::valid_node_id(const std::string& id) const {
  // A state that names a node the map no longer has is read as standing in the village, so the map
  // rules still get a place to work from.
  return node(id) != nullptr ? id : std::string(VILLAGE);
}

std::string ExploreSystem::current_node_id(const Value& state) const {
  return valid_node_id(get_string(section_of(state), "current_node_id", VILLAGE));
}

std::string ExploreSystem::selected_node_id(const Value& state) const {
  const Value& ex = section_of(state);
  // Without a selection the current place counts as selected. The raw id is passed on and checked
  // once at the end, so an unknown current node leads to the village here just as in
  // current_node_id.
  const std::string current = get_string(ex, "current_node_id", VILLAGE);
  return valid_node_id(get_string(ex, "selected_node_id", current));
}

std::string ExploreSystem::node_name(const std::string& id, const std::string& fallback) const {
  const Value* n = node(id);
  // The fallback covers both an unknown node and a node with an empty name.
  return n == nullptr ? fallback : or_default(get_string(*n, "name"), fallback);
}

bool ExploreSystem::playable(const std::string& id) const {
  const Value* n = node(id);
  // Playable unless the data says otherwise, but an id that is not on the map is not playable.
  return n != nullptr && get_bool(*n, "playable", true);
}

const Value* ExploreSystem::route_between(const std::string& a, const std::string& b) const {
  // Routes run both ways: one stored from A to B also answers for B to A. If several join the same
  // two nodes, the first in file order decides the risk and so the price.
  for (const Value& r : _routes) {
    const std::string from = member_text(r, "from");
    const std::string to = member_text(r, "to");
    if ((from == a && to == b) || (from == b && to == a)) return &r;
  }
  return nullptr;
}

// Just this exact type counts as risky; a missing or unknown type is treated as safe by the travel
// rules and prices.
bool ExploreSystem::high_risk(const Value& route) { return member_text(route, "type") == "high_risk"; }

int64_t ExploreSystem::cost(const char* key) const {
  struct Default {
    const char* key;
    int64_t value;
  };
  // Costs that apply when action_costs lacks the key or holds something other than a whole number:
  // without an entry scout_energy is 4, with an entry of 5 it is 5.
  static constexpr Default DEFAULTS[] = {
      {"travel_safe_energy", 6}, {"travel_high_risk_energy", 10},
      {"travel_hours", 2},       {"scout_energy", 4},
      {"scout_hours", 1},        {"camp_recovery", 14},
      {"camp_daily_limit", 2},   {"return_energy", 3},
      {"return_hours", 1},
  };
  // A key found in neither the table nor the configuration costs 0, so a misspelt key shows up as
  // a free action and not as an error.
  int64_t def = 0;
  for (const Default& d : DEFAULTS) {
    // The string_view makes this a comparison of the characters; comparing the two pointers would
    // depend on where the literals are stored.
    if (std::string_view(d.key) == key) def = d.value;
  }
  return whole_or(_costs, key, def);
}

// The cards and the checks both read the energy here, so a state without the key gets the same
// default in both.
int64_t ExploreSystem::energy_of(const Value& state) { return get_int(state, "energy", DEFAULT_ENERGY); }

bool ExploreSystem::magnifier_active(const Value& state) {
  // Either an owned glass or a buff above 0 is enough, and having both does not double the
  // discount.
  return count_of(state, "magnifying_glass") > 0 ||
         get_float(dict_ref(state, "xinhuo_buffs"), "magnifying_glass", 0.0) > 0.0;
}

int64_t ExploreSystem::travel_cost(const Value& state, bool high_risk_route) const {
  // Owning one is enough: further bags or bows do not add to the discount.
  int64_t bonus = count_of(state, "water_bag") > 0 ? _water_bag_discount : 0;
  if (high_risk_route && count_of(state, "simple_bow") > 0) bonus += _bow_discount;
  const int64_t base = high_risk_route ? cost("travel_high_risk_energy") : cost("travel_safe_energy");
  // With discounts of 2 for the bag and 3 for the bow, a risky route at 10 costs 5 and a safe one
  // at 6 costs 4, as the bow is left out there. A journey costs at least 1.
  return std::max<int64_t>(1, base - bonus);
}

int64_t ExploreSystem::scout_cost(const Value& state) const {
  const int64_t base = cost("scout_energy");
  // The floor of 1 belongs to the discounted price; without the magnifier the configured cost is
  // returned as it is.
  return magnifier_active(state) ? std::max<int64_t>(1, base - MAGNIFIER_SCOUT_DISCOUNT) : base;
}

Verdict ExploreSystem::camp_refusal(const Value& state) const {
  // Shared by the camp card and check_camp. The first rule that fails supplies the message, so the
  // order below decides what the player reads when several things are lacking.
  if (current_node_id(state) == VILLAGE) return refusal(CAMP_VILLAGE_TITLE, CAMP_VILLAGE_BODY);
  if (get_int(state, "satiety", DEFAULT_SATIETY) <= 0) return refusal(CAMP_WEAK_TITLE, CAMP_HUNGRY_BODY);
  // Dirty water counts as much as clean for the question whether camping is possible; build_camp
  // decides which is used up. Negative counts are read as 0.
  const int64_t water = std::max<int64_t>(0, count_of(state, "clean_water")) +
                        std::max<int64_t>(0, count_of(state, "dirty_water"));
  if (water < CAMP_WATER_COST) return refusal(CAMP_WEAK_TITLE, CAMP_DRY_BODY);
  if (count_of(state, "wood_bundle") <= 0) return refusal(CAMP_WOOD_TITLE, CAMP_WOOD_BODY);
  // The counter holds the camps already made, so with the default limit of 2 the third attempt in
  // a day is refused.
  if (get_int(section_of(state), "camps_today", 0) >= cost("camp_daily_limit"))
    return refusal(CAMP_LIMIT_TITLE, CAMP_LIMIT_BODY);
  return {};
}

// ============================================================================
// Names and texts
// ============================================================================

std::string ExploreSystem::item_name(const std::string& item_id) const {
  const std::string name = get_string(dict_ref(_items, item_id), "name");
  // Names from the catalogue were prepared in the constructor. An id the catalogue lacks, or one
  // left without a name, is looked up by id instead.
  return name.empty() ? PlayerFacingNames::name_of(item_id) : name;
}

std::string ExploreSystem::item_icon(const std::string& item_id) const {
  return get_string(dict_ref(_items, item_id), "icon");
}

std::string ExploreSystem::reward_text(const Value& rewards) const {
  std::vector<std::string> parts;
  if (rewards.is_object()) {
    for (const auto& [id, count] : rewards.items()) {
      // Counts of 0 or less are left out, so {a: 2, b: 0} gives just the name of a with ×2. If
      // nothing remains, or the input is not a record, the text for nothing is returned.
      if (as_int(count) > 0) parts.push_back(fmt("%s×%d", item_name(id), as_int(count)));
    }
  }
  return parts.empty() ? std::string(NOTHING) : join(parts, "、");
}

std::string ExploreSystem::member_name(const std::string& member_id) const {
  // Works for ids missing from the roster data too: the name is then read as empty and
  // display_name gets UNNAMED_MEMBER as its last argument.
  return PlayerFacingNames::display_name(member_id, get_string(dict_ref(_members, member_id), "name"),
                                         UNNAMED_MEMBER);
}

std::string ExploreSystem::member_portrait(const std::string& member_id) const {
  return get_string(dict_ref(_members, member_id), "portrait");
}

// ============================================================================
// Stations' rules
// ============================================================================

const Value* ExploreSystem::station_config(const std::string& node_id) const {
  const Value* n = node(node_id);
  const Value* s = n != nullptr ? find(*n, "station") : nullptr;
  // An empty or disabled record is the same as none, and a record without the enabled key counts
  // as enabled. The callers have to test for null alone.
  if (s == nullptr || !s->is_object() || s->empty() || !get_bool(*s, "enabled", true)) return nullptr;
  return s;
}

Value ExploreSystem::completion_rewards(const std::string& node_id, int64_t term) const {
  const Value* s = station_config(node_id);
  // The rewards are keyed by the term written as text, so a 3-day term looks up "3". A term
  // without an entry gives an empty record, which means no bonus.
  return s == nullptr ? Value::object() : get_dict(dict_ref(*s, "completion_rewards"), std::to_string(term));
}

int64_t ExploreSystem::station_member_max_duration(const Value& state, const std::string& member_id) const {
  const Value& contract = dict_ref(dict_ref(dict_ref(state, "roster"), "contracts"), member_id);
  std::string type = get_string(contract, "type");
  // The signed contract in the state goes first, then the type in the member's configuration, and
  // with neither the contract counts as long.
  if (type.empty()) type = get_string(dict_ref(_members, member_id), "contract_type", "long");
  // Only short contracts limit the term; the remaining days are not looked at for other types.
  if (type != "short") return STATION_LONGEST_TERM;
  // One day is held back from the contract: 4 remaining days allow a term of at most 3, and 1 or 0
  // allow none. A short contract without remaining_days reads as 0 and so bars the member from
  // stations.
  return std::clamp<int64_t>(get_int(contract, "remaining_days", 0) - 1, 0, STATION_LONGEST_TERM);
}

std::string ExploreSystem::station_member_block_reason(const Value& state, const std::string& member_id,
                                                       int64_t days) const {
  const Value& roster = dict_ref(state, "roster");
  const Value& squad = dict_ref(state, "squad");
  // Returns the first reason that applies, or an empty text when the member is free for the term.
  // The read model uses the emptiness as its available flag, so a new rule needs a text that is
  // not empty.
  if (!list_has_text(value_ref(roster, "owned_member_ids"), member_id)) return MEMBER_NOT_OWNED;
  // A member without an entry here counts as hired and, two lines below, without an assignment as
  // in reserve, so sparse roster data does not block anyone.
  const std::string member_state = get_string(dict_ref(roster, "member_states"), member_id, "hired");
  if (member_state != "hired" && member_state != "active") return MEMBER_NOT_JOINED;
  if (get_string(dict_ref(roster, "assignments"), member_id, "reserve") != "reserve") return MEMBER_WORKING;
  const bool in_party = list_has_text(value_ref(squad, "active_member_ids"), member_id);
  const Value* pending = find(squad, "pending_expedition");
  // Null and an empty record both mean that no expedition is pending; other values count as one.
  const bool out = pending != nullptr && !pending->is_null() && !(pending->is_object() && pending->empty());
  // Must come before the plain party test, which would otherwise answer first and hide that the
  // party is away on an expedition.
  if (out && in_party) return MEMBER_ON_EXPEDITION;
  if (in_party) return MEMBER_IN_PARTY;
  const Value& slots = dict_ref(dict_ref(dict_ref(state, "manor"), "night_raid"), "defender_slots");
  for (const auto& [slot, holder] : slots.items()) {
    // The slot name does not matter; holding one of the night-raid slots is enough.
    if (text_of(holder) == member_id) return MEMBER_ON_WATCH;
  }
  // The squad's current health goes first and the configured health is the fallback, with
  // DEFAULT_MEMBER_HEALTH behind that. It is compared as a fraction, so a value just below the
  // limit still counts as hurt.
  const int64_t base = get_int(dict_ref(_members, member_id), "health", DEFAULT_MEMBER_HEALTH);
  if (get_float(dict_ref(squad, "member_health"), member_id, static_cast<double>(base)) < STATION_MIN_HEALTH)
    return MEMBER_HURT;
  if (get_int(dict_ref(roster, "unpaid_days"), member_id, 0) >= STATION_UNPAID_DAYS_LIMIT)
    return MEMBER_UNPAID;
  const int64_t longest = station_member_max_duration(state, member_id);
  // The only rule here that depends on the days asked for, and the last one, so the player hears
  // of the contract once nothing else is in the way.
  if (days > longest) return fmt(MEMBER_TERM, longest, days);
  return "";
}

Verdict ExploreSystem::station_refusal(const Value& state, const std::string& node_id,
                                       const std::string& member_id, int64_t days) const {
  const Value& running = station_of(state);
  // A running station refuses a new one before the place is even looked at, since one record is
  // all the section can hold.
  if (get_bool(running, "active")) {
    const std::string who =
        or_default(get_string(running, "member_name"), member_name(member_text(running, "member_id")));
    return refusal(STATION_BUSY_TITLE, fmt(STATION_BUSY_BODY, who,
                                           node_name(member_text(running, "node_id"), NAME_OTHER_STATION)));
  }
  if (node_id == VILLAGE) return refusal(STATION_VILLAGE_TITLE, STATION_VILLAGE_BODY);
  if (!playable(node_id)) return refusal(FOG_TITLE, STATION_FOG_BODY);
  // Visited and not merely scouted: the party has to have been there in person.
  if (!list_has_text(value_ref(section_of(state), "visited_node_ids"), node_id))
    return refusal(STATION_UNVISITED_TITLE, STATION_UNVISITED_BODY);
  if (station_config(node_id) == nullptr) return refusal(STATION_BARREN_TITLE, STATION_BARREN_BODY);
  // A question without a member or a term is about the place alone and ends here with no
  // objection. station_card asks in this way; check_station turns such a command down before it
  // gets this far.
  if (member_id.empty() || days == 0) return {};
  // Negative and odd terms end here. The terms offered by the station card and the keys of
  // completion_rewards follow the same three values.
  if (days != 1 && days != 3 && days != 5) return refusal(STATION_TERM_TITLE, STATION_TERM_BODY);
  // The member's rules run last, as they need a valid term to compare with the contract.
  const std::string reason = station_member_block_reason(state, member_id, days);
  if (!reason.empty()) return refusal(STATION_HANDS_TITLE, reason);
  return {};
}

Value ExploreSystem::station_result(const Value& record, const std::string& status, int64_t day,
                                    const Value& completion) const {
  const std::string node_id = member_text(record, "node_id");
  const std::string member_id = member_text(record, "member_id");
  const int64_t term = get_int(record, "duration_days", 1);
  // Counts the days delivered for and not the days passed: started on day 10 with the last yield
  // on day 12, it gives 2, even if the recall comes before the settlement of day 13.
  const int64_t served =
      std::clamp<int64_t>(get_int(record, "last_yield_day", 0) - get_int(record, "start_day", 0), 0, term);
  const Value delivered = get_dict(record, "delivered_rewards");
  // delivered_rewards holds the daily goods and completion_rewards the bonus, so a reader that
  // wants the total has to add both. unread stays true until the result is acknowledged.
  return Value{{"status", status},
               {"node_id", node_id},
               {"node_name", or_default(get_string(record, "node_name"), node_name(node_id, NAME_STATION))},
               {"member_id", member_id},
               {"member_name", or_default(get_string(record, "member_name"), member_name(member_id))},
               {"duration_days", term},
               {"days_served", served},
               {"delivered_rewards", delivered},
               {"completion_rewards", completion},
               {"completion_reward_text", reward_text(completion)},
               {"reward_text", reward_text(delivered)},
               {"completed_day", day},
               {"unread", true}};
}

// ============================================================================
// Travel commands
// ============================================================================

Verdict ExploreSystem::check_select(const Value&, const Value& command) const {
  // A node merely has to exist to be selected. Fogged and distant ones pass, because actions() has
  // cards that explain why the party cannot go there.
  if (node(member_text(command, "node_id")) == nullptr)
    return refusal(SELECT_UNKNOWN_TITLE, SELECT_UNKNOWN_BODY, words({SELECT_UNKNOWN_EMPHASIS}));
  return {};
}

Value ExploreSystem::build_select(const Value&, const Value& command, Value&) const {
  const std::string id = member_text(command, "node_id");
  const std::string name = node_name(id, NAME_AHEAD);
  Value result = success_result(SELECT_TITLE, fmt(SELECT_BODY, name), words({name}));
  result["blocked"] = false;
  // Changes the selection alone, with no energy, time or log entry. Scouting, travel and stations
  // later work on the node stored here.
  return accepted(Value{{"explore_change", Value{{"selected_node_id", id}}}}, std::move(result));
}

Verdict ExploreSystem::check_scout(const Value& state, const Value&) const {
  const std::string c = current_node_id(state);
  const std::string s = selected_node_id(state);
  // The refusals follow the branches of actions(): same place, fog, no route, and then the energy.
  // An already scouted node is not refused.
  if (s == c) return refusal(SCOUT_HERE_TITLE, SCOUT_HERE_BODY);
  if (!playable(s)) return refusal(FOG_TITLE, FOG_BODY);
  if (route_between(c, s) == nullptr) return refusal(OUT_OF_REACH_TITLE, SCOUT_REACH_BODY);
  // Having exactly the price is enough.
  if (energy_of(state) < scout_cost(state)) return refusal(WEAK_TITLE, SCOUT_WEAK_BODY);
  return {};
}

Value ExploreSystem::build_scout(const Value& state, const Value&, Value&) const {
  const std::string s = selected_node_id(state);
  const std::string name = node_name(s, NAME_AHEAD);
  std::string line = fmt(SCOUT_LOG, name);
  // Must be added before the line is used below, so that the result, the narration and the travel
  // log tell the same story.
  if (magnifier_active(state)) line += SCOUT_MAGNIFIER_TAIL;
  Value result = success_result(SCOUT_TITLE, line, words({name}));
  result["blocked"] = false;
  // Changes are given as differences, so the cost goes in as a negative number. The scouted id is
  // what later lets check_travel through on a high-risk route.
  Value effects{{"resource_change", Value{{"energy", -scout_cost(state)}}},
                {"time_change", Value{{"shichen", cost("scout_hours")}}},
                {"explore_change", Value{{"add_scouted_node_id", s}, {"append_travel_log", line}}},
                {"narration", success_result(SCOUT_TITLE, line, words({name}))}};
  return accepted(std::move(effects), std::move(result));
}

Verdict ExploreSystem::check_travel(const Value& state, const Value&) const {
  const std::string c = current_node_id(state);
  const std::string s = selected_node_id(state);
  if (s == c) return refusal(TRAVEL_HERE_TITLE, TRAVEL_HERE_BODY);
  if (!playable(s)) return refusal(FOG_TITLE, FOG_BODY);
  const Value* route = route_between(c, s);
  if (route == nullptr) return refusal(OUT_OF_REACH_TITLE, TRAVEL_REACH_BODY);
  // Applies to high-risk routes alone; a safe route can be walked without scouting. The
  // destination is what must be scouted, so one scouting covers that node from other sides too.
  if (high_risk(*route) && !list_has_text(value_ref(section_of(state), "scouted_node_ids"), s))
    return refusal(TRAVEL_SCOUT_TITLE, TRAVEL_SCOUT_BODY);
  // The price depends on the risk and the tools carried; an energy equal to it passes.
  if (energy_of(state) < travel_cost(state, high_risk(*route))) return refusal(WEAK_TITLE, TRAVEL_WEAK_BODY);
  return {};
}

Value ExploreSystem::build_travel(const Value& state, const Value&, Value&) const {
  const std::string s = selected_node_id(state);
  // This and the route on the next line are dereferenced untested. check_travel has proven that
  // the node is playable and the route exists, and both are read from the same state.
  const Value& dest = *node(s);
  const bool risky = high_risk(*route_between(current_node_id(state), s));
  const std::string name = node_name(s, NAME_AHEAD);

  std::string line = fmt(TRAVEL_LOG, name);
  Value rewards = Value::object();
  // Rewards and the first-visit text belong to the first arrival. The node is put into
  // collected_node_ids below even when it has no rewards, so a later visit gets the plain log
  // line.
  if (!list_has_text(value_ref(section_of(state), "collected_node_ids"), s)) {
    rewards = get_dict(dest, "first_visit_rewards");
    line = or_default(get_string(dest, "first_visit_log"), line);
  }
  // From here on the two texts part: line is the single entry for the travel log, body is the
  // longer message with the rewards and tools on lines of their own.
  std::string body = line;
  if (!rewards.empty()) {
    std::vector<std::string> names;
    for (const auto& [id, count] : rewards.items()) names.push_back(item_name(id));
    body += "\n" + fmt(TRAVEL_REWARD_LINE, join(names, "、"));
  }
  const bool bag = count_of(state, "water_bag") > 0;
  const bool bow = risky && count_of(state, "simple_bow") > 0;
  // The same discounts as in travel_cost, summed again to decide whether the tools are worth a
  // mention: with a total of 0 they stay out of the text.
  const int64_t bonus = (bag ? _water_bag_discount : 0) + (bow ? _bow_discount : 0);
  if (bonus > 0) {
    std::vector<std::string> tools;
    if (bag) tools.push_back(_water_bag_text);
    if (bow) tools.push_back(_bow_text);
    const std::string tool_text = join(tools, " ");
    line += " " + tool_text;
    body += "\n" + tool_text;
  }

  const std::string title = fmt(TRAVEL_TITLE, name);
  Value result = success_result(title, body, words({name}));
  result["blocked"] = false;
  // The cost is worked out on the state before the move, with the route just travelled. Setting
  // the selection to the new place makes the next cards those of the current node.
  Value effects{{"resource_change", Value{{"energy", -travel_cost(state, risky)}}},
                {"time_change", Value{{"shichen", cost("travel_hours")}}},
                {"explore_change", Value{{"current_node_id", s},
                                         {"selected_node_id", s},
                                         {"add_visited_node_id", s},
                                         {"add_collected_node_id", s},
                                         {"append_travel_log", line}}},
                {"narration", success_result(title, body, words({name}))}};
  // Moved out last, after the text has used the names; a visit without rewards leaves the
  // inventory key out.
  if (!rewards.empty()) effects["inventory_change"] = std::move(rewards);
  return accepted(std::move(effects), std::move(result));
}

// Uses the rule behind the camp card unchanged, so both give the same answer for the same state.
Verdict ExploreSystem::check_camp(const Value& state, const Value&) const { return camp_refusal(state); }

Value ExploreSystem::build_camp(const Value& state, const Value&, Value&) const {
  // Clean water is used first and dirty water makes up the rest: at a cost of 3, a stock of 2
  // clean takes 2 clean and 1 dirty. The clamp also reads a negative stock as 0.
  const int64_t clean = std::clamp<int64_t>(count_of(state, "clean_water"), 0, CAMP_WATER_COST);
  Value water{{"wood_bundle", -1}};
  if (clean > 0) water["clean_water"] = -clean;
  // There is enough dirty water for this, as camp_refusal has checked that both kinds together
  // cover the cost. Kinds that are not used stay out of the change.
  if (clean < CAMP_WATER_COST) water["dirty_water"] = -(CAMP_WATER_COST - clean);
  Value result = success_result(CAMP_TITLE, CAMP_BODY, words({CAMP_EMPHASIS}));
  result["blocked"] = false;
  Value effects{
      {"resource_change", Value{{"energy", cost("camp_recovery")}, {"satiety", -CAMP_SATIETY_COST}}},
      {"time_change", Value{{"shichen", CAMP_SHICHEN}}},
      {"inventory_change", std::move(water)},
      {"explore_change", Value{{"append_travel_log", CAMP_LOG}, {"increment_camps_today", true}}},
      {"narration", success_result(CAMP_TITLE, CAMP_BODY, words({CAMP_EMPHASIS}))}};
  return accepted(std::move(effects), std::move(result));
}

// The way home needs no route and no strength: the clock stops energy at 0.
Verdict ExploreSystem::check_return(const Value& state, const Value&) const {
  if (current_node_id(state) == VILLAGE) return refusal(RETURN_HOME_TITLE, RETURN_HOME_BODY);
  return {};
}

Value ExploreSystem::build_return(const Value& state, const Value&, Value&) const {
  // Names the place being left, so it is read from the state before the change takes effect.
  const std::string line = fmt(RETURN_LOG, node_name(current_node_id(state), NAME_WILDS));
  Value result = success_result(RETURN_TITLE, RETURN_BODY, words({RETURN_EMPHASIS}));
  result["blocked"] = false;
  // Current and selected node both go to the village, so actions() shows the starting card next
  // and not a route back out.
  Value effects{
      {"resource_change", Value{{"energy", -cost("return_energy")}}},
      {"time_change", Value{{"shichen", cost("return_hours")}}},
      {"explore_change",
       Value{{"current_node_id", VILLAGE}, {"selected_node_id", VILLAGE}, {"append_travel_log", line}}},
      {"narration", success_result(RETURN_TITLE, RETURN_BODY, words({RETURN_EMPHASIS}))}};
  return accepted(std::move(effects), std::move(result));
}

// --- Previews ----------------------------------------------------------------------------

Value ExploreSystem::preview_bare(const Value&, const Value&, const Verdict&) const {
  // For commands that need no offer text. The verdict is ignored here, so a refusal is not
  // repeated in this record.
  return Value::object();
}

Value ExploreSystem::preview_travel(const Value&, const Value&, const Verdict& verdict) const {
  // Passes on just whether the command would be refused, without title or body.
  return Value{{"blocked", verdict.has_value()}};
}

namespace {

// The offer while the row passes; a refused row shows the table's refusal.
Value titled_preview(const Verdict& verdict, const char* title, const char* body) {
  if (verdict) return Value::object();
  return Value{{"title", title}, {"body", body}};
}

}  // namespace

Value ExploreSystem::preview_camp(const Value&, const Value&, const Verdict& verdict) const {
  return titled_preview(verdict, CAMP_PREVIEW_TITLE, CAMP_PREVIEW_BODY);
}

Value ExploreSystem::preview_return(const Value&, const Value&, const Verdict& verdict) const {
  // Shares its title with the result of build_return; the body is a shorter text made for the
  // offer.
  return titled_preview(verdict, RETURN_TITLE, RETURN_PREVIEW_BODY);
}

Value ExploreSystem::preview_station(const Value&, const Value&, const Verdict& verdict) const {
  return titled_preview(verdict, STATION_PREVIEW_TITLE, STATION_PREVIEW_BODY);
}

Value ExploreSystem::preview_recall(const Value&, const Value&, const Verdict& verdict) const {
  return titled_preview(verdict, RECALL_PREVIEW_TITLE, RECALL_PREVIEW_BODY);
}

Value ExploreSystem::preview_choice(const Value& state, const Value&, const Verdict&) const {
  // Looks at the running chain alone: neither the verdict nor the choice named in the command is
  // consulted, so an unknown choice is reported by check_choice and not by this flag.
  if (running_chain(state) == nullptr) return Value{{"blocked", true}};
  return Value::object();
}

// ============================================================================
// Station commands and the day settlement
// ============================================================================

// Also refuses a card's command that names no member yet, so the preview never
// offers what the settle would refuse.
Verdict ExploreSystem::check_station(const Value& state, const Value& command) const {
  const std::string member = member_text(command, "member_id");
  const int64_t days = get_int(command, "duration_days", 0);
  // Negative days pass this line and are refused by the term rule in station_refusal.
  if (member.empty() || days == 0) return refusal(STATION_NO_HANDS_TITLE, STATION_NO_HANDS_BODY);
  // The place is the selected node and not the one the party stands on, so a member can be left at
  // a visited node some way off.
  return station_refusal(state, selected_node_id(state), member, days);
}

Value ExploreSystem::build_station(const Value& state, const Value& command, Value&) const {
  const std::string s = selected_node_id(state);
  const std::string member = member_text(command, "member_id");
  const int64_t days = get_int(command, "duration_days", 0);
  const int64_t today = today_of(state);
  const std::string place = node_name(s, NAME_HERE);
  const std::string who = member_name(member);
  // Begun on day 10 for 3 days, the record ends on day 13. last_yield_day starts at today, so the
  // first delivery falls on the next day's settlement. The names are stored so that messages keep
  // them.
  const Value record{{"active", true},          {"node_id", s},
                     {"node_name", place},      {"member_id", member},
                     {"member_name", who},      {"start_day", today},
                     {"duration_days", days},   {"end_day", today + days},
                     {"last_yield_day", today}, {"delivered_rewards", Value::object()}};
  const Value emphasis = words({who, fmt(STATION_DAYS, days)});
  const std::string body = fmt(STATION_BODY, who, place, days);
  Value result = success_result(STATION_TITLE, body, emphasis);
  result["blocked"] = false;
  // Starting a station clears the previous result, read or not, so the page does not show old
  // rewards beside the new term.
  Value effects{{"explore_change", Value{{"station", record},
                                         {"station_last_result", Value::object()},
                                         {"append_travel_log", fmt(STATION_LOG, who, place, days)}}},
                {"narration", success_result(STATION_TITLE, body, emphasis)}};
  return accepted(std::move(effects), std::move(result));
}

Verdict ExploreSystem::check_recall(const Value& state, const Value&) const {
  if (!station_running(state)) return refusal(RECALL_NONE_TITLE, RECALL_NONE_BODY);
  return {};
}

Value ExploreSystem::build_recall(const Value& state, const Value&, Value&) const {
  // The empty completion record is what withholds the bonus on a recall. The goods themselves need
  // no inventory change here, because daily_effects has handed them over day by day.
  const Value result_record = station_result(station_of(state), "recalled", today_of(state), Value::object());
  // Read from the finished result, which has already chosen between the stored name and a fresh
  // lookup.
  const std::string who = or_default(get_string(result_record, "member_name"), NAME_STATION_MEMBER);
  const std::string body =
      fmt(RECALL_BODY, who, or_default(get_string(result_record, "node_name"), NAME_STATION));
  const Value emphasis = words({who, RECALL_EMPHASIS});
  Value result = success_result(RECALL_TITLE, body, emphasis);
  result["blocked"] = false;
  // The empty station record ends the station; apply_section_change stores it as given. The result
  // goes into the same change, so no state exists with neither station nor result.
  Value effects{{"explore_change", Value{{"station", Value::object()},
                                         {"station_last_result", result_record},
                                         {"append_travel_log", body}}},
                {"narration", success_result(RECALL_TITLE, body, emphasis)}};
  return accepted(std::move(effects), std::move(result));
}

Verdict ExploreSystem::check_acknowledge(const Value& state, const Value&) const {
  // Asks whether there is a result, not whether it is unread. Acknowledging twice therefore passes
  // and leaves the same record.
  if (dict_ref(section_of(state), "station_last_result").empty())
    return refusal(ACK_NONE_TITLE, ACK_NONE_BODY);
  return {};
}

Value ExploreSystem::build_acknowledge(const Value& state, const Value&, Value&) const {
  // Changes a copy and sends the whole record back, because apply_section_change replaces
  // station_last_result instead of merging into it.
  Value read = get_dict(section_of(state), "station_last_result");
  read["unread"] = false;
  Value result{{"success", true}, {"blocked", false}, {"title", ACK_TITLE}, {"body", ACK_BODY}};
  return accepted(Value{{"explore_change", Value{{"station_last_result", std::move(read)}}}},
                  std::move(result));
}

// A term of N days begun on day d delivers on the settlements of days d+1 to
// d+N and completes on the last; days a monthly jump skipped come at once.
Value ExploreSystem::daily_effects(const Value& state, const Value&) const {
  const Value& record = station_of(state);
  const std::string node_id = member_text(record, "node_id");
  // If the node has left the map data nothing is delivered and the record is not touched.
  if (!get_bool(record, "active") || node_id.empty() || node(node_id) == nullptr) return Value::object();
  const int64_t today = today_of(state);
  const int64_t end_day = get_int(record, "end_day", today);
  // Days after the end earn nothing: with an end on day 13, a settlement on day 15 counts up to
  // 13.
  const int64_t settle_day = std::min(today, end_day);
  const int64_t last = get_int(record, "last_yield_day", today);
  // The guard against paying twice: a second settlement on the same day finds last equal to
  // settle_day and returns nothing. A record without last_yield_day is read as settled today.
  if (last >= settle_day) return Value::object();

  const Value* config = station_config(node_id);
  const Value daily = config != nullptr ? get_dict(*config, "daily_rewards") : Value::object();
  Value rewards = Value::object();
  // Rewards are multiplied by the days since the last yield. For a term from day 10 to 13 at 2 a
  // day, day 11 brings 2, and a jump to day 15 brings 2 × (13 - 11) = 4.
  add_rewards(rewards, daily, settle_day - last);
  Value updated = record;
  // The running total over the whole term, kept apart from rewards, which holds what is handed
  // over now. The station view and the final result show this total.
  Value delivered = get_dict(record, "delivered_rewards");
  add_rewards(delivered, daily, settle_day - last);
  updated["delivered_rewards"] = std::move(delivered);
  updated["last_yield_day"] = settle_day;

  Value change = Value::object();
  // Reached once, since the empty station record written below stops later settlements.
  if (settle_day >= end_day) {
    const Value completion = completion_rewards(node_id, get_int(record, "duration_days", 1));
    // Added after the daily goods, to rewards alone: the bonus reaches the inventory and the log,
    // while the result keeps it in a field of its own.
    add_rewards(rewards, completion, 1);
    change["station"] = Value::object();
    // Takes the updated record and not the old one, so that the days served and the delivered
    // goods include this last settlement.
    change["station_last_result"] = station_result(updated, "completed", today, completion);
    change["append_travel_log"] =
        fmt(COMPLETION_LOG, member_name(member_text(record, "member_id")), reward_text(rewards));
  } else {
    change["station"] = std::move(updated);
    change["append_travel_log"] = fmt(DELIVERY_LOG, node_name(node_id, NAME_STATION), reward_text(rewards));
  }
  Value effects{{"explore_change", std::move(change)}};
  // A station that yields nothing still moves its day forward and logs the visit, but the
  // inventory is left out of the effects.
  if (!rewards.empty()) effects["inventory_change"] = std::move(rewards);
  return effects;
}

// ============================================================================
// Event chains
// ============================================================================

const Value* ExploreSystem::chain(const std::string& id) const {
  // As with node(), the pointer leads into this object's own list and is null for an unknown id.
  const auto it = _chain_index.find(id);
  return it == _chain_index.end() ? nullptr : &_chains[it->second];
}

// A running chain whose data left the configuration (a pack no longer shipped)
// counts as none, so it cannot hold every later chain shut.
const Value* ExploreSystem::running_chain(const Value& state) const {
  const Value& active = dict_ref(section_of(state), "active_event_chain");
  if (active.empty() || chain(member_text(active, "chain_id")) == nullptr) return nullptr;
  return &active;
}

namespace {

// The first entry of the list `dict[key]` whose id is `id`, or nullptr.
const Value* entry_by_id(const Value& dict, const char* key, const std::string& id) {
  // An empty id finds nothing, even if an entry without an id exists. check_choice depends on this
  // when the command names no choice.
  if (id.empty()) return nullptr;
  for (const Value& e : array_ref(dict, key)) {
    if (e.is_object() && member_text(e, "id") == id) return &e;
  }
  return nullptr;
}

std::string start_node_of(const Value& chain) {
  std::string start = member_text(chain, "start_node_id");
  const Value& nodes = array_ref(chain, "nodes");
  // A chain that names no start begins at its first listed node. The result may still be empty or
  // unknown, which check_start_chain tests.
  if (start.empty() && !nodes.empty() && nodes[0].is_object()) start = member_text(nodes[0], "id");
  return start;
}

// The chain's texts, defaulted.
std::string chain_text(const Value& dict, const char* key, const char* def) {
  return get_string(dict, key, def);
}

// Carries no blocked key, unlike the results of the travel commands.
Value chain_result(const std::string& title, const std::string& body) {
  return Value{{"success", true}, {"title", title}, {"body", body}};
}

}  // namespace

Verdict ExploreSystem::check_start_chain(const Value& state, const Value& command) const {
  const Value* c = chain(member_text(command, "chain_id"));
  // An unknown chain and one already running give the same refusal: one chain runs at a time.
  if (c == nullptr || running_chain(state) != nullptr) return refusal(CHAIN_CLOSED_TITLE, CHAIN_CLOSED_BODY);
  if (list_has_text(value_ref(section_of(state), "completed_event_chain_ids"), member_text(*c, "id")))
    return refusal(CHAIN_DONE_TITLE, CHAIN_DONE_BODY);
  // Starting without a valid first node would leave the player in a chain with no choices to make,
  // so it is refused before the state changes.
  if (entry_by_id(*c, "nodes", start_node_of(*c)) == nullptr)
    return refusal(CHAIN_BROKEN_TITLE, CHAIN_BROKEN_BODY);
  return {};
}

Value ExploreSystem::build_start_chain(const Value& state, const Value& command, Value&) const {
  const Value& c = *chain(member_text(command, "chain_id"));
  const std::string first = start_node_of(c);
  // The current node is stored in this record and again in the section's own current_event_node.
  // The chain rules read the one in the record; both are written in the same change so that they
  // agree.
  const Value running{{"chain_id", member_text(c, "id")},
                      {"current_event_node", first},
                      {"started_day", today_of(state)},
                      {"ready_to_complete", false}};
  return accepted(
      Value{{"explore_change", Value{{"active_event_chain", running}, {"current_event_node", first}}}},
      chain_result(chain_text(c, "title", CHAIN_TITLE), chain_text(c, "intro_text", CHAIN_INTRO)));
}

Verdict ExploreSystem::check_choice(const Value& state, const Value& command) const {
  // The lookups go chain, node, choice, and once one fails the later ones stay null. A single test
  // on the choice therefore covers a missing chain, node or choice, and after it the chain pointer
  // is known to be valid.
  const Value* running = running_chain(state);
  const Value* c = running != nullptr ? chain(member_text(*running, "chain_id")) : nullptr;
  const Value* at =
      c != nullptr ? entry_by_id(*c, "nodes", member_text(*running, "current_event_node")) : nullptr;
  const Value* choice =
      at != nullptr ? entry_by_id(*at, "choices", member_text(command, "choice_id")) : nullptr;
  if (choice == nullptr) return refusal(CHOICE_MISSING_TITLE, CHOICE_MISSING_BODY);
  const std::string next = member_text(*choice, "next_node_id");
  // A choice ends the chain if it says so or if it names no next node; build_choice uses the same
  // rule for ready_to_complete.
  const bool ready = get_bool(*choice, "complete") || next.empty();
  if (!ready && entry_by_id(*c, "nodes", next) == nullptr)
    return refusal(CHOICE_DANGLING_TITLE, CHOICE_DANGLING_BODY);
  return {};
}

Value ExploreSystem::build_choice(const Value& state, const Value& command, Value&) const {
  // Repeats the lookups of check_choice and dereferences them untested, which holds only for the
  // state and command that passed that check.
  const Value& running = *running_chain(state);
  const Value& c = *chain(member_text(running, "chain_id"));
  const Value& at = *entry_by_id(c, "nodes", member_text(running, "current_event_node"));
  const Value& choice = *entry_by_id(at, "choices", member_text(command, "choice_id"));
  const std::string next = member_text(choice, "next_node_id");
  // Starts from a copy so that chain_id and started_day are carried along; the stored record is
  // replaced as a whole.
  Value updated = running;
  updated["current_event_node"] = next;
  updated["last_choice_id"] = member_text(choice, "id");
  updated["ready_to_complete"] = get_bool(choice, "complete") || next.empty();
  // The data's own explore_change gives way to the chain's move.
  Value effects = get_dict(choice, "effects");
  // Written after the configured effects were copied, so it replaces an explore_change found
  // there. Other effects of the choice, such as inventory changes, stay.
  effects["explore_change"] = Value{{"active_event_chain", std::move(updated)}, {"current_event_node", next}};
  return accepted(std::move(effects), chain_result(chain_text(choice, "title", CHOICE_TITLE),
                                                   chain_text(choice, "result_text", CHOICE_TEXT)));
}

Verdict ExploreSystem::check_complete_chain(const Value& state, const Value& command) const {
  const Value& active = dict_ref(section_of(state), "active_event_chain");
  const std::string asked = member_text(command, "chain_id");
  // Reads the stored record and not running_chain, so a finished chain can still be closed after
  // its data has left the configuration. A command without a chain_id means the active chain; a
  // different id is refused.
  if (active.empty() || !get_bool(active, "ready_to_complete") ||
      (!asked.empty() && asked != member_text(active, "chain_id")))
    return refusal(COMPLETE_OPEN_TITLE, COMPLETE_OPEN_BODY);
  return {};
}

Value ExploreSystem::build_complete_chain(const Value& state, const Value&, Value&) const {
  const std::string id = member_text(dict_ref(section_of(state), "active_event_chain"), "chain_id");
  const Value* c = chain(id);
  // Without the chain's data there are no completion effects, but the record is still cleared and
  // the id filed as done, which keeps check_start_chain from offering it again.
  Value effects = c != nullptr ? get_dict(*c, "completion_effects") : Value::object();
  effects["explore_change"] = Value{{"active_event_chain", Value::object()},
                                    {"current_event_node", ""},
                                    {"add_completed_event_chain_id", id}};
  // Static so that the reference below has something lasting to refer to when the chain is gone;
  // the default texts then apply.
  static const Value none = Value::object();
  const Value& texts = c != nullptr ? *c : none;
  return accepted(std::move(effects), chain_result(chain_text(texts, "completion_title", COMPLETE_TITLE),
                                                   chain_text(texts, "completion_text", COMPLETE_TEXT)));
}

// ============================================================================
// The section's change key
// ============================================================================

void ExploreSystem::apply_section_change(Value& state, const Value& change) const {
  // The one place in this file that writes the section. Keys missing from the change leave their
  // values alone, and a change that is not a record is ignored.
  if (!change.is_object()) return;
  Value* found = find(state, "explore");
  if (found == nullptr || !found->is_object()) {
    state["explore"] = initial_state();
    // Looked up again because the assignment above created or replaced the entry, so the earlier
    // pointer no longer serves.
    found = find(state, "explore");
  }
  Value& section = *found;
  for (const char* key : {"current_node_id", "selected_node_id", "morale"}) {
    // Values that are not text are skipped, so a malformed change cannot put a number where the
    // node rules expect an id.
    if (const Value* v = find(change, key); v != nullptr && v->is_string()) section[key] = *v;
  }
  for (const ListKey& k : LIST_KEYS) {
    if (const Value* v = find(change, k.change_key)) append_unique(section, k.list, *v);
  }
  if (const Value* v = find(change, "append_travel_log"); v != nullptr && !text_of(*v).empty()) {
    // The log runs newest first: the new line starts a fresh list and the old lines follow until
    // TRAVEL_LOG_LIMIT is reached, so the oldest ones fall off the end.
    Value log = Value::array({text_of(*v)});
    for (const Value& line : array_ref(section, "travel_log")) {
      if (static_cast<int64_t>(log.size()) >= TRAVEL_LOG_LIMIT) break;
      log.push_back(line);
    }
    section["travel_log"] = std::move(log);
  }
  if (get_bool(change, "increment_camps_today"))
    section["camps_today"] = get_int(section, "camps_today", 0) + 1;
  // Comes after the increment, so a change that carries both keys ends at 0.
  if (get_bool(change, "reset_camps_today")) section["camps_today"] = 0;
  for (const char* key : {"station", "station_last_result", "active_event_chain"}) {
    // These records are replaced whole and not merged, which is why the builders send complete
    // ones. An empty record, or a value that is not a record, clears the entry.
    if (const Value* v = find(change, key)) section[key] = v->is_object() ? *v : Value::object();
  }
  // An empty text is accepted on purpose of the format: build_complete_chain sends one to clear
  // the node.
  if (const Value* v = find(change, "current_event_node"); v != nullptr && v->is_string())
    section["current_event_node"] = *v;
  if (const Value* v = find(change, "add_completed_event_chain_id"))
    append_unique(section, "completed_event_chain_ids", *v);
}

// Lives behind a pointer because a once_flag can be neither copied nor moved. The flag and the
// views it guards stay together.
struct ExploreSystem::ViewsSlot {
  std::once_flag once;
  Value views;
};

const Value& ExploreSystem::node_base_views() const {
  // Built on the first request and not in the constructor. call_once makes simultaneous first
  // callers wait for one build, and a build that throws is tried again by the next caller. One
  // result can serve every state because the views use the configuration alone.
  std::call_once(_views->once, [this] { _views->views = ExploreReadModel::node_base_views(*this); });
  return _views->views;
}

}  // namespace tv

// Sections: the command table; texts; small helpers; construction; current
// node, conditions and successors; the read model; script reading and branch
// choices; side arcs and scenes; the rows' checks, builds and previews; the
// module protocol.
#include "ui/gameplay/story/StoryEventNodeEngine.h"

#include <algorithm>
#include <functional>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// None of the commands takes a roll or costs time.
const CommandTable<StoryEventNodeEngine>& StoryEventNodeEngine::command_table() {
  using E = StoryEventNodeEngine;
  // Each row ties a command type to its check, its builder and its preview. The table is a
  // function-local static, built on first use and shared by the engine instances; the rows hold
  // member pointers, so settle and preview pass the instance in. handled, can_handle, preview and
  // settle read this one table, so a command is registered here and nowhere else in this code.
  static const CommandTable<E> table{
      {"story.mark_script_read", &E::check_script, &E::build_mark_read, &E::preview_mark_read},
      {"story.skip_script", &E::check_script, &E::build_skip, &E::preview_skip},
      {"story.select_branch_choice", &E::check_branch_choice, &E::build_branch_choice,
       &E::preview_branch_choice},
      // Settled by the hub before any module is asked; the rows let the preview answer them.
      {"story.save_cinematic_checkpoint", nullptr, &E::build_checkpoint, &E::preview_checkpoint},
      {"story.clear_cinematic_checkpoint", nullptr, &E::build_checkpoint, &E::preview_checkpoint},
      {"story.play_side_arc", &E::check_play_arc, &E::build_play_arc, &E::preview_play_arc},
      {"story.complete_side_arc", &E::check_complete_arc, &E::build_complete_arc, &E::preview_complete_arc},
      {"story.play_side_scene", &E::check_side_scene, &E::build_play_scene, &E::preview_side_scene},
      {"story.mark_side_scene_read", &E::check_side_scene, &E::build_mark_scene_read, &E::preview_side_scene},
      {"story.select_side_choice", &E::check_side_choice, &E::build_side_choice, &E::preview_side_choice},
  };
  return table;
}

namespace {

// What a lookup answers when there is no node.
const Value& no_node() {
  // Static, so the references and pointers that resolve_current and successor_of return stay valid
  // after the call. Callers recognise it with empty().
  static const Value empty = Value::object();
  return empty;
}

// --- Player-facing texts --------------------------------------------------------
constexpr const char* BLOCKED_DEFAULT_TITLE = "还缺关键条件";
constexpr const char* BLOCKED_DEFAULT_BODY = "眼下还不能继续推进这段剧情，先处理今日的生存行动。";
constexpr const char* BLOCKED_DEFAULT_EMPHASIS = "关键条件";

constexpr const char* SUMMARY_DEFAULT_TITLE = "主线推进";
constexpr const char* OVERLAY_SKIPPED = "已跳过长卷，回到今日抉择";
constexpr const char* OVERLAY_READ = "完整剧情已读";
constexpr const char* NO_SCRIPT_TITLE = "纪事缺页";
constexpr const char* NO_SCRIPT_BODY = "这段主线还没有绑定完整文案，暂时不能进入故事模式。";
constexpr const char* NO_SCRIPT_EMPHASIS = "完整文案";
constexpr const char* SKIPPED_TITLE = "已略过长卷";
constexpr const char* READ_TITLE = "长卷已读";
constexpr const char* UNKNOWN_SCRIPT_BODY = "烬原纪事里没有这一卷，不能记下。";
constexpr const char* UNKNOWN_SCRIPT_EMPHASIS = "这一卷";
constexpr const char* STATUS_READ = "已读";
constexpr const char* STATUS_SKIPPED = "已跳过";

constexpr const char* CHOICE_EMPTY_TITLE = "尚未选择";
constexpr const char* CHOICE_EMPTY_BODY = "先选定一条路，再继续往下走。";
constexpr const char* CHOICE_EMPTY_EMPHASIS = "先选定";
constexpr const char* CHOICE_TITLE = "抉择已记下";
constexpr const char* CHOICE_BODY = "你的选择已经写入这页烬原纪事。";
constexpr const char* CHOICE_PREVIEW_BODY = "你的选择会写进这页烬原纪事，后续节点由故事引擎继续判断。";
constexpr const char* CHOICE_EMPHASIS = "抉择";

constexpr const char* ARC_DEFAULT_TITLE = "经营侧线";
constexpr const char* ARC_DEFAULT_BODY = "这段经营插曲写入沈家纪事。";
constexpr const char* ARC_DEFAULT_COMPLETE_BODY = "这段经营插曲已经落定。";
constexpr const char* ARC_DEFAULT_EMPHASIS = "经营";
constexpr const char* ARC_NARRATION_EMPHASIS = "侧线";
constexpr const char* ARC_MISSING_TITLE = "侧线缺页";
constexpr const char* ARC_MISSING_BODY = "这段经营插曲还没有写明编号。";
constexpr const char* ARC_UNKNOWN_BODY = "这段经营插曲不在沈家纪事里。";
constexpr const char* ARC_PLAY_TITLE = "侧线开场";
constexpr const char* ARC_PLAY_BODY = "这段经营插曲会写入纪事，但不会推进主线游标。";
constexpr const char* ARC_COMPLETE_TITLE = "侧线落定";
constexpr const char* ARC_COMPLETE_BODY = "这段经营插曲完成后，会回到当前主线节点。";
constexpr const char* PROOF_MISSING_TITLE = "缺少证明物";
constexpr const char* PROOF_MISSING_BODY = "要完成这段产业证明，先得让工坊做出对应样品。";
constexpr const char* PROOF_MISSING_ITEM = "样品";
constexpr const char* NARRATOR = "旁白";

constexpr const char* SCENE_DEFAULT_TITLE = "支线纪事";
constexpr const char* SCENE_DEFAULT_SUMMARY = "这段旁事已经写入纪事。";
constexpr const char* SCENE_MISSING_TITLE = "旁事缺页";
constexpr const char* SCENE_MISSING_BODY = "这段支线剧情还没有写入纪事。";
constexpr const char* SCENE_MISSING_EMPHASIS = "支线剧情";
constexpr const char* SIDE_VOLUME_TITLE = "烬原旁事";

constexpr const char* SIDE_CHOICE_TITLE = "旁事选择已记下";
constexpr const char* SIDE_CHOICE_UNKNOWN_TITLE = "这句话没有写进纪事";
constexpr const char* SIDE_CHOICE_PREVIEW_BODY = "你的态度会留在这段旁事里。";
constexpr const char* SIDE_CHOICE_BODY = "你的态度会留在后续台词和村里闲话里。";
constexpr const char* SIDE_CHOICE_MISSING_TITLE = "这句话无从落笔";
constexpr const char* SIDE_CHOICE_MISSING_BODY = "当前支线场景里没有这项选择。";
constexpr const char* SIDE_CHOICE_MISSING_EMPHASIS = "支线选择";
constexpr const char* SIDE_CHOICE_DECIDED_TITLE = "这项态度已经写下";
constexpr const char* SIDE_CHOICE_DECIDED_BODY = "支线选择不会因重复点击而再次结算。";
constexpr const char* SIDE_CHOICE_LOG_TITLE = "支线选择";
constexpr const char* SIDE_CHOICE_LOG_BODY = "这项态度已经写进纪事。";
constexpr const char* DEFAULT_GOSSIP_SPEAKER = "村民";

// Monthly story choices: fixed consequences, settled once per row.
struct MonthlyChoice {
  // Compared as exact text with the choice_id of the command in build_branch_choice.
  const char* choice_id;
  int64_t silver_wen;  // 0: no money change
  // Pairs of name and change, sent as npc_change. village_attitude travels in the same list as the
  // named villagers.
  std::vector<std::pair<const char*, int64_t>> npc;
  // Tested before the effects and set together with them, so it both records the outcome and stops
  // a second payout.
  const char* flag;
};

const std::vector<MonthlyChoice>& monthly_choices() {
  // For example month2_endure takes 1000 silver_wen, raises village_attitude by 40 and sets
  // month2_counter_endure. Each row has its own flag, so the guard in build_branch_choice works
  // per choice, not per month.
  static const std::vector<MonthlyChoice> table = {
      {"month2_market_coup", 1500, {{"village_attitude", 30}}, "month2_counter_market"},
      {"month2_ledger_counter", 0, {{"village_attitude", 20}}, "month2_counter_ledger"},
      {"month2_endure", -1000, {{"village_attitude", 40}}, "month2_counter_endure"},
      {"month3_official_road", -800, {}, "month3_road_official"},
      {"month3_expand_guard", -1500, {{"铁牛", 6}, {"village_attitude", 20}}, "month3_road_guard"},
      {"month3_false_wall", -400, {{"苏婉", 4}}, "month3_road_trick"},
      {"month5_prove_all", 0, {{"village_attitude", 60}}, "month5_scout_proven"},
      {"month5_stabilize_first", -2000, {{"village_attitude", 20}}, "month5_scout_stabilize"},
      {"month5_endure_loss", -3000, {}, "month5_scout_endure"},
      {"month6_royal_line", 0, {{"village_attitude", 30}}, "monthly_path_royal"},
      {"month6_warlord_line", 0, {{"铁牛", 8}, {"village_attitude", 20}}, "monthly_path_warlord"},
      {"month6_politics_line", 0, {{"village_attitude", 50}}, "monthly_path_politics"},
  };
  return table;
}

// --- Small helpers --------------------------------------------------------------

std::string first_non_empty(std::initializer_list<std::string> texts) {
  // The caller builds the whole list of candidates before the first non-empty one is taken, so an
  // argument is evaluated even when an earlier one wins.
  for (const auto& t : texts) {
    if (!t.empty()) return t;
  }
  return "";
}

bool flag_set(const Value& state, const std::string& flag) {
  // The false default makes an absent flag count as not set.
  return as_bool(get_value(dict_ref(state, "story_flags"), flag), false);
}

Value summary_of(const Value& node, bool skipped) {
  // The body falls back from summary_text to text to body, so a node without a short summary shows
  // its longer text. An emphasis that is not a list becomes an empty one, which keeps the member's
  // type the same for the reader. An empty node still yields a complete record with the default
  // title.
  const Value emphasis = get_value(node, "emphasis");
  return Value{{"title", first_non_empty({get_string(node, "title"), SUMMARY_DEFAULT_TITLE})},
               {"body", first_non_empty({get_string(node, "summary_text"), get_string(node, "text"),
                                         get_string(node, "body")})},
               {"emphasis", emphasis.is_array() ? emphasis : Value::array()},
               {"vertical_tag", get_string(node, "vertical_tag")},
               {"overlay_text", skipped ? OVERLAY_SKIPPED : OVERLAY_READ}};
}

// Tests one plot against a farm condition. With match_id the plot is found by its id; without it
// the plot is filtered by crop, and an empty crop_id accepts whatever grows there. The growth
// limits below apply in both modes.
bool plot_matches(const Value& plot, const Value& spec, bool match_id) {
  if (!plot.is_object()) return false;
  if (match_id && get_int(plot, "id", 0) != get_int(spec, "plot_id", 0)) return false;
  if (!match_id) {
    const std::string crop = get_string(spec, "crop_id");
    if (!crop.empty() && get_string(plot, "crop_id") != crop) return false;
  }
  // Both limits are inclusive and tested just when the spec has them: with min_growth_stage 2 a
  // plot at stage 2 passes and one at 1.5 fails. A plot without the member counts as 0, so it
  // fails a positive minimum stage but passes a delay limit of 0 or more.
  if (has(spec, "min_growth_stage") &&
      get_float(plot, "growth_stage", 0) < get_float(spec, "min_growth_stage"))
    return false;
  if (has(spec, "max_growth_delay_days") &&
      get_float(plot, "growth_delay_days", 0) > get_float(spec, "max_growth_delay_days"))
    return false;
  return true;
}

}  // namespace

// Where a read or skip lands: the script and node ids it records, the node
// whose summary it shows, or the refusal.
struct StoryEventNodeEngine::ScriptTarget {
  // When this is set, the ids and the node below are not filled in for use.
  Verdict refusal;
  // A catalog script id, a node's script_ref, or "node:" plus a node id for a node without a
  // script_ref.
  std::string script_id;
  // Can be empty: a catalog script may be read while the current node has no id.
  std::string node_id;
  Value node = Value::object();
};

// Shared result of side_arc, side_scene and side_choice. The checks read the refusal and the
// builders read the rest, so both halves of a command judge the same lookup. Members a function
// does not reach keep their defaults, and an empty scene or choice means not found.
struct StoryEventNodeEngine::SideCheck {
  Verdict refusal;
  bool known = false;  // the arc is one of the node file's
  std::string arc_id;
  Value arc = Value::object();
  Value scene = Value::object();
  // Side choice only.
  Value choice = Value::object();
  // Scene id and beat id joined by a colon, the form decorate_scene looks up in selected_choices.
  std::string key;
  bool decided = false;
  std::string stored;  // the choice already written under the key
};

// --- Construction ---------------------------------------------------------------

StoryEventNodeEngine::StoryEventNodeEngine(Value nodes, const Value& scene_assets, Value scripts)
    : _assets(std::make_shared<StoryAssetCatalog>(scene_assets)),
      _scripts(std::make_unique<StoryScriptCatalog>(std::move(scripts), _assets)) {
  // The list is moved out of the by-value argument. The index and the condition lists are built
  // from _node_list, so this step has to come first. Without a nodes list the engine stays empty
  // and resolve_current answers with no_node.
  if (Value* list = find(nodes, "nodes"); list != nullptr && list->is_array()) _node_list = std::move(*list);
  // Room up front: a growing index copies the nodes already in it.
  reserve_members(_index, _node_list.size());
  for (const Value& node : _node_list) {
    if (!node.is_object()) continue;
    const std::string id = get_string(node, "id");
    if (id.empty()) continue;
    if (has(_index, id) && std::find(_repeated_ids.begin(), _repeated_ids.end(), id) == _repeated_ids.end())
      _repeated_ids.push_back(id);
    // With a repeated id the list holds both nodes but the index keeps the later one. The id alone
    // then no longer tells which node was shown, so _story_snapshot does not reuse a kept view for
    // the ids in _repeated_ids.
    _index[id] = node;
  }
  if (Value* arcs = find(nodes, "side_arcs"); arcs != nullptr && arcs->is_object())
    _side_arcs = std::move(*arcs);
  // Every conditions record anywhere in a node (its own, its options'), once.
  auto add = [](std::vector<std::string>& list, const std::string& id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  };
  // A std::function because the lambda calls itself. It goes down through lists and records, so
  // conditions inside the options of next are found as well as a node's own. A condition
  // inventory_has with wood 3 adds wood to _condition_items; the needed amount is not kept, since
  // overview_watch reports the count held.
  std::function<void(const Value&)> walk = [&](const Value& v) {
    if (v.is_array()) {
      for (const Value& x : v) walk(x);
      return;
    }
    if (!v.is_object()) return;
    for (const auto& [key, x] : v.items()) {
      if (key == "conditions" && x.is_object()) {
        if (const Value* items = find(x, "inventory_has"); items != nullptr && items->is_object())
          for (const auto& [item, need] : items->items()) add(_condition_items, item);
        if (const Value* numbers = find(x, "min_resource"); numbers != nullptr && numbers->is_object())
          for (const auto& [name, need] : numbers->items()) add(_condition_numbers, name);
        _conditions_read_plots = _conditions_read_plots || has(x, "farm_plot") || has(x, "farm_any_plot");
      }
      walk(x);
    }
  };
  walk(_node_list);
}

Value StoryEventNodeEngine::script_for_id(const std::string& script_id) const {
  return _scripts->script_for(script_id);
}

// --- Current node, conditions, successors ------------------------------------------

bool StoryEventNodeEngine::knows_script(const std::string& id) const {
  // Three kinds of id are known: a catalog script, "node:" plus the id of an existing node, and
  // the script_ref of a node even when the catalog has no such script. The prefix has five
  // characters, so "node:n1" asks for the node n1. An id with the prefix is decided there and does
  // not reach the script_ref search.
  if (id.empty()) return false;
  if (_scripts->has_script(id)) return true;
  if (starts_with(id, "node:")) return node_by_id(id.substr(5)) != nullptr;
  for (const Value& node : _node_list) {
    if (node.is_object() && get_string(node, "script_ref") == id) return true;
  }
  return false;
}

const Value* StoryEventNodeEngine::node_by_id(const std::string& id) const {
  if (id.empty()) return nullptr;
  // The pointer leads into _index, which the constructor fills, so callers can hold it without
  // copying the node.
  return find(_index, id);
}

int64_t StoryEventNodeEngine::position_of(const std::string& id) const {
  // Gives the first list position with that id, and 0 when there is none. A result of 0 therefore
  // does not prove a match; resolve_current looks the id up in the index before it asks for the
  // position.
  for (size_t i = 0; i < _node_list.size(); ++i) {
    if (_node_list[i].is_object() && text_ref(_node_list[i], "id") == id) return static_cast<int64_t>(i);
  }
  return 0;
}

StoryEventNodeEngine::Current StoryEventNodeEngine::resolve_current(const Value& state) const {
  // Has to come before the clamp below: with no nodes the upper bound would be -1, and std::clamp
  // is undefined when the lower bound exceeds the upper one.
  if (_node_list.empty()) return {&no_node(), 0};
  const Value& flow = dict_ref(state, "mainline_flow");
  const std::string phase = get_string(flow, "phase");
  // In these two phases a pending story wins over current_node_id. The first pending id is the one
  // tried, and if it has no node the search goes on with the next source instead of ending.
  if (phase == "story_pending" || phase == "choice_active") {
    const Value& pending = array_ref(flow, "pending_story_ids");
    if (!pending.empty()) {
      const std::string id = id_text(pending[0]);
      if (const Value* node = node_by_id(id)) return {node, position_of(id)};
    }
  }
  const std::string current_id = get_string(state, "current_node_id");
  if (const Value* node = node_by_id(current_id)) return {node, position_of(current_id)};
  const int64_t last = static_cast<int64_t>(_node_list.size()) - 1;
  // Last resort when no id leads to a node. In a list of 5 nodes a stored cursor of 12 becomes 4
  // and one of -3 becomes 0, so the index below stays in range. The clamped value is what callers
  // get, not the stored one.
  const int64_t cursor = std::clamp<int64_t>(get_int(state, "story_cursor", 0), 0, last);
  const Value& at = _node_list[static_cast<size_t>(cursor)];
  return {at.is_object() ? &at : &no_node(), cursor};
}

Value StoryEventNodeEngine::current_node(const Value& state) const { return *resolve_current(state).node; }
int64_t StoryEventNodeEngine::current_cursor(const Value& state) const {
  return resolve_current(state).cursor;
}

bool StoryEventNodeEngine::check_conditions(const Value& state, const Value& conditions) const {
  // Absent or empty conditions pass. Otherwise the members present are joined by "and": the first
  // that fails ends the check, and members with other names are ignored. The open-node list, the
  // branch options and the gate in next_story_result share this function, so a new condition takes
  // effect in all three.
  if (!conditions.is_object() || conditions.empty()) return true;
  if (const Value* v = find(conditions, "story_flag")) {
    for (const auto& f : id_list(*v)) {
      if (!flag_set(state, f)) return false;
    }
  }
  if (const Value* v = find(conditions, "any_story_flag")) {
    // At least one of the flags must be set. An empty list fails, because none_of is true for an
    // empty range, whereas an empty story_flag list above passes.
    const auto flags = id_list(*v);
    if (std::none_of(flags.begin(), flags.end(), [&](const std::string& f) { return flag_set(state, f); }))
      return false;
  }
  if (const Value* v = find(conditions, "quest_completed")) {
    const Value& done = array_ref(dict_ref(state, "quest_state"), "completed_ids");
    for (const auto& q : id_list(*v)) {
      // A quest counts as done through either record: its id in completed_ids, or a story flag.
      // For q1 that flag is quest_completed_q1.
      if (!list_has_text(done, q) && !flag_set(state, "quest_completed_" + q)) return false;
    }
  }
  if (const Value* v = find(conditions, "unlock")) {
    for (const auto& u : id_list(*v)) {
      if (!as_bool(get_value(dict_ref(state, "unlocks"), u), false)) return false;
    }
  }
  if (const Value* v = find(conditions, "weather")) {
    const std::string weather = get_string(state, "weather");
    // The list names alternatives: the state has one weather value and it must be among them.
    // weather_tag below works the other way round: each tag listed must be there, in weather_tags
    // or as the single weather_tag.
    const auto keys = id_list(*v);
    if (std::find(keys.begin(), keys.end(), weather) == keys.end()) return false;
  }
  if (const Value* v = find(conditions, "weather_tag")) {
    const Value& tags = array_ref(state, "weather_tags");
    const std::string tag = get_string(state, "weather_tag");
    for (const auto& t : id_list(*v)) {
      if (!list_has_text(tags, t) && tag != t) return false;
    }
  }
  if (const Value* v = find(conditions, "min_day")) {
    // Compares the absolute day worked out from the state, and the named day itself passes: with
    // min_day 10, day 9 fails and day 10 passes.
    if (TimeProgressionSystem::absolute_day_from_state(state) < as_int(*v, 0)) return false;
  }
  if (const Value* v = find(conditions, "min_resource"); v && v->is_object()) {
    for (const auto& [name, need] : v->items()) {
      // The name is a top-level member of the state, read as a decimal number, with 0 for a
      // missing one. The constructor collects the same names for overview_watch.
      if (get_float(state, name, 0.0) < as_float(need, 0.0)) return false;
    }
  }
  if (const Value* v = find(conditions, "inventory_has"); v && v->is_object()) {
    const Value& inventory = dict_ref(state, "inventory");
    for (const auto& [item, need] : v->items()) {
      // An item not held counts as 0, so a need of 1 fails and a need of 0 passes.
      if (get_int(inventory, item, 0) < as_int(need, 0)) return false;
    }
  }
  if (const Value* v = find(conditions, "min_village_attitude")) {
    if (get_int(state, "village_attitude", 0) < as_int(*v, 0)) return false;
  }
  if (const Value* v = find(conditions, "min_prestige")) {
    if (get_int(state, "prestige", 0) < as_int(*v, 0)) return false;
  }
  if (const Value* v = find(conditions, "min_npc_affection"); v && v->is_object()) {
    const Value& affections = dict_ref(state, "npc_affections");
    for (const auto& [name, need] : v->items()) {
      if (get_int(affections, name, 0) < as_int(need, 0)) return false;
    }
  }
  const Value& plots = array_ref(dict_ref(state, "farm"), "plots");
  if (const Value* v = find(conditions, "farm_plot"); v && v->is_object()) {
    // With no plots none_of is true, so a farm condition fails on a farm without plots. farm_plot
    // asks for a plot by id, while farm_any_plot is met by whichever plot fits.
    if (std::none_of(plots.begin(), plots.end(), [&](const Value& p) { return plot_matches(p, *v, true); }))
      return false;
  }
  if (const Value* v = find(conditions, "farm_any_plot"); v && v->is_object()) {
    if (std::none_of(plots.begin(), plots.end(), [&](const Value& p) { return plot_matches(p, *v, false); }))
      return false;
  }
  return true;
}

const Value& StoryEventNodeEngine::successor_of(const Value& state, const Value& node, int64_t cursor) const {
  // Picks the node that comes next. It may still be closed by its own conditions, which
  // next_story_result tests afterwards. The reference leads into _node_list, _index or the static
  // empty node, so it outlives the call.
  if (!node.is_object()) return no_node();
  const Value* next = find(node, "next");
  if (next == nullptr) {
    const size_t at = static_cast<size_t>(cursor + 1);
    // No next member means list order: after cursor 3 comes position 4. The last node has no
    // successor, and neither has a node followed by an entry that is not a record. The sign is
    // tested on the signed number, since a negative one cast to size_t turns into a huge value.
    if (cursor + 1 < 0 || at >= _node_list.size() || !_node_list[at].is_object()) return no_node();
    return _node_list[at];
  }
  if (next->is_string()) {
    const Value* target = node_by_id(next->get<std::string>());
    return target ? *target : no_node();
  }
  // A next that is present but is neither text, record nor list, such as null, ends the path here.
  // It does not fall back to list order as a missing one does.
  if (!next->is_object() && !next->is_array()) return no_node();
  // One option stands alone; a list is read where it lies.
  const Value::array_t single{next->is_object() ? *next : Value()};
  // single wraps a lone option so that one loop serves both forms. It is gone after the call, so
  // what is returned must come from node_by_id and not from an option.
  const Value::array_t& options = next->is_object() ? single : next->get_ref<const Value::array_t&>();

  const std::string ref = get_string(node, "script_ref");
  const Value& branches = dict_ref(state, "story_branch_choices");
  // A choice stored under this node's script wins over selected_story_choice_id, so an answer
  // given in another script does not steer this branch once it has its own.
  const std::string selected = (!ref.empty() && has(branches, ref))
                                   ? id_text(branches[ref])
                                   : get_string(state, "selected_story_choice_id");
  const Value* fallback = nullptr;
  for (const Value& option : options) {
    if (option.is_string()) {
      const Value* target = node_by_id(option.get<std::string>());
      // A plain id does not win at once, even when it stands first; it is kept as the fallback. In
      // a list of "a" and an option for node b with conditions, the result is b when those
      // conditions hold and a otherwise.
      if (target && fallback == nullptr) fallback = target;
      continue;
    }
    if (!option.is_object()) continue;
    const std::string id = first_non_empty({member_id(option, "node_id"), member_id(option, "id")});
    const Value* target = node_by_id(id);
    if (target == nullptr) continue;
    if (fallback == nullptr) fallback = target;
    const std::string choice = member_id(option, "choice_id");
    if (!choice.empty()) {
      // An option with a choice_id is decided by the choice alone; its conditions are not read
      // here. One that does not match is passed over but may already be the fallback, so if
      // nothing else fits, the first option with a known node is taken.
      if (choice == selected) return *target;
      continue;
    }
    // The option's own conditions replace those of its target for this selection; without them the
    // target's are used. An empty conditions record on the option therefore matches outright,
    // though the target's gate is still tested in next_story_result.
    const Value& conditions =
        has(option, "conditions") ? option["conditions"] : dict_ref(*target, "conditions");
    if (check_conditions(state, conditions)) return *target;
  }
  return fallback != nullptr ? *fallback : no_node();
}

Value StoryEventNodeEngine::next_story_result(const Value& state) const {
  if (_node_list.empty()) return Value{{"advanced", false}, {"node", Value::object()}, {"blocked", false}};
  const Current current = resolve_current(state);
  const Value& successor = successor_of(state, *current.node, current.cursor);
  const std::string current_id = get_string(*current.node, "id");
  // Built key by key with room: a braced list copies the resolved node again.
  auto result = [](bool advanced, bool blocked, Value node, int64_t cursor, const std::string& id) {
    return std::move(kit::Record(5)("advanced", advanced)("blocked", blocked)("node", std::move(node))(
                         "cursor", cursor)("current_node_id", id)
                         .v);
  };
  if (successor.empty()) {
    // Having no successor is not a block: advanced and blocked are both false, and the current
    // node comes back with its cursor unchanged.
    return result(false, false, _assets->resolve_node(*current.node), current.cursor, current_id);
  }
  // The successor is chosen; now its own conditions decide whether it opens. If they fail, cursor
  // and id stay at the current node, and the node member carries the successor's blocked record or
  // the default texts. That record goes through resolve_node as well, so it has an image like a
  // real node.
  if (!check_conditions(state, value_ref(successor, "conditions"))) {
    Value blocked = get_dict(successor, "blocked");
    if (blocked.empty()) {
      blocked = Value{{"title", BLOCKED_DEFAULT_TITLE},
                      {"body", BLOCKED_DEFAULT_BODY},
                      {"emphasis", words({BLOCKED_DEFAULT_EMPHASIS})}};
    }
    return result(false, true, _assets->resolve_node(blocked), current.cursor, current_id);
  }
  const std::string id = get_string(successor, "id");
  // Describes where an advance would lead; the state itself is not changed here. Cursor and id
  // both belong to the successor, unlike in the two results above.
  return result(true, false, _assets->resolve_node(successor), position_of(id), id);
}

// --- The read model ------------------------------------------------------------------

const Value& StoryEventNodeEngine::missing_content() const {
  // The lists depend on the catalogs and the node list, not on the state, so one computation
  // serves later calls. call_once keeps two threads from filling _missing together in this const
  // method: a second caller waits until the first is done.
  std::call_once(_missing_once, [this] {
    _missing = Value{{"missing_scene_asset_ids", _assets->missing_asset_ids_for_nodes(_node_list)},
                     {"missing_script_scene_asset_ids", _scripts->missing_scene_asset_ids()},
                     {"missing_scene_paths", _assets->missing_resource_paths()},
                     {"missing_script_refs", _scripts->missing_script_refs_for_nodes(_node_list)},
                     {"missing_audio_paths", _scripts->missing_audio_paths()}};
  });
  return _missing;
}

Value StoryEventNodeEngine::build_story_snapshot(const Value& state) const {
  return _story_snapshot(state, nullptr);
}

void StoryEventNodeEngine::remake_story_snapshot(Value& kept, const Value& state) const {
  // kept is both source and target. _story_snapshot moves parts out of it while building the new
  // view in a value of its own, and the assignment then replaces what is left.
  kept = _story_snapshot(state, &kept);
}

Value StoryEventNodeEngine::_story_snapshot(const Value& state, Value* kept) const {
  // With kept null the view is built from scratch. Otherwise three kinds of members can be taken
  // over: those that follow from the node alone, lists equal to their source, and the side story
  // if side_story_stands agrees. The others, such as the open nodes and the chronicle, are made
  // anew because they depend on changing state.
  const Current current = resolve_current(state);
  const std::string node_id = get_string(*current.node, "id");
  // The resolved node, its steps and its script are the catalogs' reading of
  // the node alone: a view made for a node of the same id hands them over,
  // where no other node shares that id.
  const bool same_node =
      kept != nullptr && kept->is_object() && !node_id.empty() &&
      text_ref(*kept, "current_node_id") == node_id &&
      std::find(_repeated_ids.begin(), _repeated_ids.end(), node_id) == _repeated_ids.end() &&
      has(*kept, "current_node") && has(*kept, "steps") && has(*kept, "current_script");
  // Moving empties the member in kept, so same_node is worked out first, while the kept view is
  // still whole.
  Value resolved = same_node ? std::move((*kept)["current_node"]) : _assets->resolve_node(*current.node);
  Value available = Value::array();
  // A node is open when its conditions hold. The story position plays no part, so nodes before the
  // current one are listed too.
  for (const Value& node : _node_list) {
    if (!node.is_object()) continue;
    // A text id is read where it lies: most nodes are not open, and a copy each is wasted.
    const Value* raw = find(node, "id");
    if (raw != nullptr && raw->is_string()) {
      if (!raw->get_ref<const std::string&>().empty() &&
          check_conditions(state, value_ref(node, "conditions")))
        available.push_back(*raw);
      continue;
    }
    const std::string id = get_string(node, "id");
    if (!id.empty() && check_conditions(state, value_ref(node, "conditions"))) available.push_back(id);
  }
  Value script = same_node               ? std::move((*kept)["current_script"])
                 : current.node->empty() ? Value::object()
                                         : _scripts->script_for_node(*current.node);
  const std::string script_id = get_string(script, "script_id");
  const Value& read_scripts = array_ref(state, "read_story_script_ids");
  const Value& read_nodes = array_ref(state, "read_story_node_ids");
  const bool has_script = !script.empty();

  // Room for every key up front: a growing record copies the members it holds.
  // The keys are distinct and appended: a lookup by name searches those set before.
  Value out = Value::object();
  reserve_members(out, 18 + missing_content().size());
  // A fresh steps list copies resolved, so it has to be made before resolved is moved into the
  // view below.
  Value steps = same_node          ? std::move((*kept)["steps"])
                : resolved.empty() ? Value::array()
                                   : Value::array({resolved});
  add_member(out, "current_node", std::move(resolved));
  add_member(out, "steps", std::move(steps));
  add_member(out, "available_node_ids", std::move(available));
  add_member(out, "cursor", current.cursor);
  add_member(out, "current_node_id", node_id);
  add_member(out, "chapter_id", get_string(*current.node, "chapter_id"));
  // An ending_type on the node wins over the one in the state, even if it is empty.
  add_member(out, "ending_type",
             has(*current.node, "ending_type") ? id_text((*current.node)["ending_type"])
                                               : get_string(state, "story_ending_type"));
  add_member(out, "current_script", std::move(script));
  // A member copied from the state or the catalogs is taken from the kept view
  // where it reads the same: most of a rest's make-over moves only the day.
  auto copy_or_kept = [&](const char* key, const Value& source) {
    Value* old = kept != nullptr && kept->is_object() ? find(*kept, key) : nullptr;
    // The move happens just when the old member equals the source, so the view reads the same with
    // or without a kept one; what is saved is the copy.
    add_member(out, key, old != nullptr && identical_values(*old, source) ? std::move(*old) : source);
  };
  copy_or_kept("read_story_script_ids", read_scripts);
  copy_or_kept("read_story_node_ids", read_nodes);
  add_member(out, "story_mode_available", has_script);
  // Reading is tracked per node and per script, and the two can differ: when two nodes share a
  // script, reading it at the first leaves the second node unread. Without an id the flag is
  // false, as there would be nothing to mark.
  add_member(out, "full_script_unread", !node_id.empty() && !list_has_text(read_nodes, node_id));
  add_member(out, "full_script_unread_by_script",
             !script_id.empty() && !list_has_text(read_scripts, script_id));
  add_member(out, "summary_after_skip", get_dict(state, "pending_story_summary"));
  add_member(out, "chronicle", _scripts->build_chronicle(state, _index));
  for (const auto& [key, list] : missing_content().items()) copy_or_kept(key.c_str(), list);
  Value* kept_side = kept != nullptr && kept->is_object() ? find(*kept, "side_story") : nullptr;
  add_member(out, "side_story",
             kept_side != nullptr && side_story_stands(*kept_side, state) ? std::move(*kept_side)
                                                                          : side_story_snapshot(state));
  return out;
}

// A side view stands for `state` when its six lifted members are the section's
// own, already in the form the defaults give, in the order the view lists them,
// and its arc is the catalog's record of the active arc as it stands.
bool StoryEventNodeEngine::side_story_stands(const Value& view, const Value& state) const {
  static constexpr const char* KEYS[] = {"active_arc_id", "active_scene_id", "completed_arc_ids",
                                         "read_arc_ids",  "arc_log",         "arc_states",
                                         "active_arc"};
  // The size test also bounds KEYS[i] in the loop below, which has no check of its own. The
  // seventh member, active_arc, is worked out from the catalog and not stored in the section, so
  // the loop checks just its key and the end of the function judges its value.
  if (!view.is_object() || view.size() != std::size(KEYS)) return false;
  const Value& side = value_ref(state, "side_story_state");
  if (!side.is_object()) return false;
  size_t i = 0;
  for (const auto& [key, member] : view.items()) {
    if (key != KEYS[i]) return false;
    if (i + 1 < std::size(KEYS)) {
      const Value* stored = find(side, key);
      if (stored == nullptr || !identical_values(*stored, member)) return false;
    }
    ++i;
  }
  // The loop has shown that these keys exist in the section. The type tests mirror
  // ensure_side_story_state: where it would repair a member, a fresh view would differ from the
  // stored section, so a kept view equal to that section cannot stand.
  for (const char* key : {"active_arc_id", "active_scene_id"})
    if (!side[key].is_string()) return false;
  for (const char* key : {"completed_arc_ids", "read_arc_ids", "arc_log"})
    if (!side[key].is_array()) return false;
  const Value& arcs = side["arc_states"];
  if (!arcs.is_object()) return false;
  for (const auto& [arc_id, arc] : arcs.items()) {
    // Mirrors the defaults per arc in ensure_side_story_state. A default added there needs its
    // test here too, or a view lacking it would be kept.
    if (!arc.is_object()) return false;
    const Value* read = find(arc, "read_scene_ids");
    const Value* pending = find(arc, "pending_scene_ids");
    const Value* choices = find(arc, "selected_choices");
    const Value* last = find(arc, "last_scene_id");
    if (read == nullptr || !read->is_array() || pending == nullptr || !pending->is_array() ||
        choices == nullptr || !choices->is_object() || last == nullptr || !last->is_string())
      return false;
  }
  // The arc record is the catalog's entry as it lies when it names its own id;
  // an entry without an id and the default record of an arc the catalog lacks
  // are walked member by member, the id read as the active one.
  const std::string& arc_id = side["active_arc_id"].get_ref<const std::string&>();
  const Value& shown = view["active_arc"];
  const Value* arc = arc_id.empty() ? nullptr : find(_side_arcs, arc_id);
  if (arc != nullptr && !arc->is_object()) arc = nullptr;
  // A catalog entry with a filled id is shown as it is. One with an empty id gets it written in
  // place, so arc_record builds the record to compare. One without the member gets it appended,
  // which the walk below covers.
  if (arc != nullptr && !get_string(*arc, "id").empty()) return identical_values(*arc, shown);
  if (arc != nullptr && has(*arc, "id")) return identical_values(arc_record(arc_id), shown);
  static const Value no_arc = arc_record("");
  const Value& base = arc != nullptr ? *arc : no_arc;
  // An appended id adds one member: a catalog entry with title and body is shown as title, body,
  // id, so 3 members for a base of 2. The default record already has an id, and its count stays.
  const size_t members = base.size() + (arc != nullptr ? 1 : 0);
  if (!shown.is_object() || shown.size() != members) return false;
  auto at = shown.items().begin();
  // Both records are walked side by side, and the size test above keeps the second iterator inside
  // its record. An id key can turn up here just in the default record, where the active id is
  // expected in place of the empty one no_arc was made with.
  for (const auto& [key, member] : base.items()) {
    if (at.key() != key) return false;
    if (key == "id" ? !(at.value().is_string() && at.value().get_ref<const std::string&>() == arc_id)
                    : !identical_values(at.value(), member))
      return false;
    ++at;
  }
  return arc == nullptr ||
         (at.key() == "id" && at.value().is_string() && at.value().get_ref<const std::string&>() == arc_id);
}

// --- Script reading and branch choices ------------------------------------------------

StoryEventNodeEngine::ScriptTarget StoryEventNodeEngine::locate_script(const Value& state,
                                                                       const Value& command) const {
  // Turns a read or skip command into the ids to record and the node to summarise. Ids the command
  // gives must exist; missing ones are filled in from the current node. Check, builder and preview
  // all call this function, so for the same state and command they agree on the target.
  ScriptTarget target;
  const Value& current = *resolve_current(state).node;
  const std::string current_id = get_string(current, "id");
  const std::string current_ref = get_string(current, "script_ref");
  auto first_node_with_script = [&](const std::string& script_id) -> const Value* {
    for (const Value& node : _node_list) {
      if (node.is_object() && get_string(node, "script_ref") == script_id) return &node;
    }
    return nullptr;
  };

  std::string script_id = member_id(command, "script_id");
  std::string node_id = first_non_empty({member_id(command, "node_id"), member_id(command, "story_node_id"),
                                         member_id(command, "current_node_id")});
  // Only what the story holds is recorded as read.
  if ((!script_id.empty() && !knows_script(script_id)) ||
      (!node_id.empty() && node_by_id(node_id) == nullptr)) {
    target.refusal = refusal(NO_SCRIPT_TITLE, UNKNOWN_SCRIPT_BODY, words({UNKNOWN_SCRIPT_EMPHASIS}));
    return target;
  }
  // Without a script id the current node's script_ref is taken, and a node without one gets a
  // made-up id such as "node:n7". If the current node has no id either, the script id stays empty.
  if (script_id.empty()) script_id = current_ref;
  if (script_id.empty() && !current_id.empty()) script_id = "node:" + current_id;

  if (node_id.empty()) {
    // The current node is recorded when the script is its own or when it has no script_ref. For
    // another script, the first node that refers to it is used: with the current node n1 on script
    // s1, a command for s2 records the first node whose script_ref is s2. If no node refers to it,
    // the last step falls back to the current id.
    if (!current_id.empty() && (script_id.empty() || current_ref.empty() || current_ref == script_id ||
                                script_id == "node:" + current_id)) {
      node_id = current_id;
    } else if (!script_id.empty()) {
      if (const Value* node = first_node_with_script(script_id)) node_id = get_string(*node, "id");
    }
    if (node_id.empty()) node_id = current_id;
  }

  // The later branches are reached when node_id is still empty, which means the current node has
  // no id. They go by script and end at the current node, which may be the empty one; the test
  // below deals with that.
  if (const Value* node = node_by_id(node_id)) {
    target.node = *node;
  } else if (script_id.empty() || script_id == current_ref) {
    target.node = current;
  } else if (const Value* node = first_node_with_script(script_id)) {
    target.node = *node;
  } else {
    target.node = current;
  }
  // A node always has a script to play (its own text at least); without one
  // only a script of the catalog is read.
  const bool node_found = target.node.is_object() && !target.node.empty();
  if (!node_found && !_scripts->has_script(script_id)) {
    target.refusal = refusal(NO_SCRIPT_TITLE, NO_SCRIPT_BODY, words({NO_SCRIPT_EMPHASIS}));
    return target;
  }
  target.script_id = script_id;
  target.node_id = node_id;
  return target;
}

Value StoryEventNodeEngine::script_result(const ScriptTarget& target, bool skipping) const {
  // With a node the script comes from script_for_node, otherwise from the script id alone. An
  // empty target id is filled from the script found, and build_script reads the id back from this
  // result, so effect and answer name the same script.
  const bool node_found = target.node.is_object() && !target.node.empty();
  const Value script =
      node_found ? _scripts->script_for_node(target.node) : _scripts->script_for(target.script_id);
  const std::string script_id = target.script_id.empty() ? get_string(script, "script_id") : target.script_id;
  Value summary = summary_of(target.node, skipping);
  Value out = Value::object();
  reserve_members(out, 9);
  out["success"] = true;
  out["blocked"] = false;
  out["script_id"] = script_id;
  out["node_id"] = target.node_id;
  out["title"] = skipping ? SKIPPED_TITLE : READ_TITLE;
  // body and emphasis are copied out of summary before it is moved into the record below, so these
  // steps cannot be swapped.
  out["body"] = summary["body"];
  out["emphasis"] = summary["emphasis"];
  out["summary"] = std::move(summary);
  out["script_title"] =
      first_non_empty({get_string(script, "section_title"), StoryScriptCatalog::DEFAULT_SECTION_TITLE});
  return out;
}

Value StoryEventNodeEngine::chronicle_entry(const std::string& script_id, const std::string& node_id,
                                            bool skipped) const {
  // As in script_result, a known node decides the script and the script id is the second choice.
  // The entry carries the texts themselves, not just the ids.
  const Value* node = node_by_id(node_id);
  const Value script = node ? _scripts->script_for_node(*node) : _scripts->script_for(script_id);
  return Value{{"script_id", script_id},
               {"node_id", node_id},
               {"title", first_non_empty({get_string(script, "section_title"),
                                          StoryScriptCatalog::DEFAULT_SECTION_TITLE})},
               {"volume_title", get_string(script, "volume_title")},
               {"status_text", skipped ? STATUS_SKIPPED : STATUS_READ},
               {"scene_image", get_string(script, "scene_image")}};
}

Value StoryEventNodeEngine::build_script(const Value& state, const Value& command, bool skipping) const {
  // Reading and skipping both report the script and the node as read. A skip differs in its
  // skipped flag, its texts and the pending summary it adds. The refusal in target is not looked
  // at here, so the builder counts on check_script having passed for the same state and command.
  const ScriptTarget target = locate_script(state, command);
  Value result = script_result(target, skipping);
  const std::string script_id = get_string(result, "script_id");
  Value change{{"read_script_id", script_id},
               {"read_node_id", target.node_id},
               {"skipped", skipping},
               {"chronicle_entry", chronicle_entry(script_id, target.node_id, skipping)}};
  if (skipping) change["pending_summary"] = result["summary"];
  return accepted(Value{{"story_script_change", std::move(change)}}, std::move(result));
}

Value StoryEventNodeEngine::preview_script(const Value& state, const Value& command, const Verdict& verdict,
                                           bool skipping) const {
  // A refusal ends the preview. Otherwise the answer comes from the same script_result as the real
  // command, but without the story_script_change.
  if (verdict) return Value{{"story", blocked_result(*verdict)}};
  return Value{{"story", script_result(locate_script(state, command), skipping)}};
}

std::string StoryEventNodeEngine::branch_script_id(const Value& state, const Value& command) const {
  // Gives the script id a choice is filed under. successor_of looks a choice up by the node's
  // script_ref, so that is the default here; a node without one is named by "node:" plus its id.
  std::string script_id = member_id(command, "script_id");
  if (!script_id.empty()) return script_id;
  const Value& current = *resolve_current(state).node;
  script_id = get_string(current, "script_ref");
  if (script_id.empty() && !get_string(current, "id").empty())
    script_id = "node:" + get_string(current, "id");
  return script_id;
}

// --- Side arcs and scenes ---------------------------------------------------------------

Value StoryEventNodeEngine::side_story_initial_state() const {
  // These six keys, in this order, are the ones side_story_snapshot lifts and side_story_stands
  // compares. A key added here has to be added there as well.
  return Value{{"active_arc_id", ""},
               {"active_scene_id", ""},
               {"completed_arc_ids", Value::array()},
               {"read_arc_ids", Value::array()},
               {"arc_log", Value::array()},
               {"arc_states", Value::object()}};
}

Value StoryEventNodeEngine::ensure_side_story_state(const Value& value) const {
  // Works on a copy, so the caller's value stays as it is. Missing keys are filled first, which
  // lets the type repairs below index them without a test. Keys unknown to the defaults are left
  // in place.
  Value out = value.is_object() ? value : Value::object();
  const Value initial = side_story_initial_state();
  for (const auto& [key, def] : initial.items()) {
    if (!out.contains(key)) out[key] = def;
  }
  for (const char* key : {"active_arc_id", "active_scene_id"}) {
    // An id of another type is turned into text, whereas a member that should be a list or record
    // but is not gets replaced by an empty one and loses its content.
    if (!out[key].is_string()) out[key] = id_text(out[key]);
  }
  for (const char* key : {"completed_arc_ids", "read_arc_ids", "arc_log"}) {
    if (!out[key].is_array()) out[key] = Value::array();
  }
  if (!out["arc_states"].is_object()) out["arc_states"] = Value::object();
  for (auto& [arc_id, arc] : out["arc_states"].items()) {
    // arc refers into out, so the repairs are made in place. An entry that is not a record loses
    // its content but keeps its arc id.
    if (!arc.is_object()) arc = Value::object();
    for (const char* key : {"read_scene_ids", "pending_scene_ids"}) {
      if (!arc.contains(key) || !arc[key].is_array()) arc[key] = Value::array();
    }
    if (!arc.contains("selected_choices") || !arc["selected_choices"].is_object())
      arc["selected_choices"] = Value::object();
    if (!arc.contains("last_scene_id") || !arc["last_scene_id"].is_string()) arc["last_scene_id"] = "";
  }
  return out;
}

Value StoryEventNodeEngine::arc_record(const std::string& arc_id) const {
  // An entry may leave out its id; the key it is stored under then fills it in. An unknown or
  // empty arc id gives a complete default record, not an empty one. A non-empty result is thus no
  // proof that the arc exists, which is why side_arc and side_scene look into _side_arcs
  // themselves.
  const Value* arc = arc_id.empty() ? nullptr : find(_side_arcs, arc_id);
  if (arc != nullptr && arc->is_object()) {
    Value out = *arc;
    if (get_string(out, "id").empty()) out["id"] = arc_id;
    return out;
  }
  return Value{{"id", arc_id},
               {"title", ARC_DEFAULT_TITLE},
               {"body", ARC_DEFAULT_BODY},
               {"complete_body", ARC_DEFAULT_COMPLETE_BODY},
               {"emphasis", words({ARC_DEFAULT_EMPHASIS})}};
}

Value StoryEventNodeEngine::side_story_snapshot(const Value& state) const {
  // The defaulted section is this call's own: its lists are moved, not copied.
  Value side = ensure_side_story_state(value_ref(state, "side_story_state"));
  // Read before the loop moves the members away, since active_arc_id is among them.
  Value active_arc = arc_record(get_string(side, "active_arc_id"));
  Value out = Value::object();
  reserve_members(out, 7);
  for (const char* key :
       {"active_arc_id", "active_scene_id", "completed_arc_ids", "read_arc_ids", "arc_log", "arc_states"}) {
    out[key] = std::move(side[key]);  // every key is there after the defaults
  }
  out["active_arc"] = std::move(active_arc);
  return out;
}

Value StoryEventNodeEngine::scene_of_arc(const std::string& arc_id, const std::string& reference,
                                         const std::string& fallback_key) const {
  // Finds the scene in up to four steps: the reference as a key, the reference as a scene_id, the
  // scene under fallback_key, and last a one-beat popup made from the arc's text. The result is
  // empty when there is no arc id, or neither a scene nor a text.
  if (arc_id.empty()) return Value::object();
  const Value arc = arc_record(arc_id);
  const Value& scenes = dict_ref(arc, "scenes");
  const std::string arc_title = first_non_empty({get_string(arc, "title"), ARC_DEFAULT_TITLE});
  Value scene = Value::object();
  if (!reference.empty()) {
    if (const Value* s = find(scenes, reference); s && s->is_object()) {
      scene = *s;
    } else {
      for (const auto& [key, s2] : scenes.items()) {
        if (s2.is_object() && get_string(s2, "scene_id") == reference) {
          scene = s2;
          break;
        }
      }
    }
  }
  // An unmatched reference arrives here as well as an empty one, so both get the scene under
  // fallback_key.
  if (scene.empty()) {
    if (const Value* s = find(scenes, fallback_key); s && s->is_object()) scene = *s;
  }
  if (scene.empty()) {
    // The fallback key picks the text: for arc a1 and "proof" it is complete_body with the scene
    // id a1_proof, otherwise body with a1_accept. With that text empty the arc has no scene at
    // all.
    const bool proof = fallback_key == "proof";
    const std::string body = get_string(arc, proof ? "complete_body" : "body");
    if (body.empty()) return Value::object();
    scene = Value{
        {"scene_id", arc_id + (proof ? "_proof" : "_accept")},
        {"title", arc_title},
        {"presentation", "popup"},
        {"beats", Value::array({Value{{"beat_id", "fallback"}, {"speaker", NARRATOR}, {"text", body}}})}};
  }
  // From here on this call's own copy is completed. arc_id lets decorate_scene find the arc's
  // stored choices, and scene_id is the first part of their keys, so it must not be empty. For arc
  // a1 and reference gate the derived id is a1_gate, without a reference a1_scene.
  scene["arc_id"] = arc_id;
  if (get_string(scene, "scene_id").empty())
    scene["scene_id"] = arc_id + "_" + (reference.empty() ? "scene" : reference);
  if (!has(scene, "title")) scene["title"] = get_string(arc, "title");
  // decorate_scene walks this member directly, so it has to be a list; a missing one becomes an
  // empty list too.
  if (!scene["beats"].is_array()) scene["beats"] = Value::array();
  return scene;
}

Value StoryEventNodeEngine::decorate_scene(const Value& state, const Value& scene) const {
  if (scene.empty()) return scene;
  // Marks, on a copy, the beats that already have an answer: an entry s1:b2 in the arc's
  // selected_choices puts selected_choice_id on beat b2 of scene s1. Beats without an entry stay
  // as written.
  Value out = scene;
  const Value& arc_states = dict_ref(dict_ref(state, "side_story_state"), "arc_states");
  const Value& selected = dict_ref(dict_ref(arc_states, get_string(scene, "arc_id")), "selected_choices");
  const std::string scene_id = get_string(scene, "scene_id");
  for (Value& beat : out["beats"]) {
    if (!beat.is_object()) continue;
    const std::string key = scene_id + ":" + member_id(beat, "beat_id");
    if (has(selected, key)) beat["selected_choice_id"] = id_text(selected[key]);
  }
  return out;
}

namespace {

std::string scene_summary(const Value& scene) {
  // The first beat with more than white space gives the summary, returned untrimmed. After that
  // come the scene's body and a default, so the result is not empty.
  for (const Value& beat : array_ref(scene, "beats")) {
    const std::string text = get_string(beat, "text");
    if (!trim(text).empty()) return text;
  }
  return first_non_empty({get_string(scene, "body"), SCENE_DEFAULT_SUMMARY});
}

}  // namespace

Value StoryEventNodeEngine::scene_script(const Value& scene) const {
  if (scene.empty()) return Value::object();
  Value pages = Value::array();
  // One page is made per beat with text; a beat without text is dropped together with its choices.
  // Page numbers and beat positions can therefore differ, and side_beat_id keeps the link from a
  // page back to its beat.
  for (const Value& beat : array_ref(scene, "beats")) {
    const std::string text = get_string(beat, "text");
    if (text.empty()) continue;
    Value choices = Value::array();
    for (const Value& c : array_ref(beat, "choices")) {
      if (c.is_object()) choices.push_back(c);
    }
    // The beat's picture id wins over the scene's. An audio path outside the packaged files
    // becomes empty and is not passed on.
    pages.push_back(Value{
        {"subtitle_text", text},
        {"scene_asset_id",
         first_non_empty({get_string(beat, "scene_asset_id"), get_string(scene, "scene_asset_id")})},
        {"paragraphs", Value::array({text})},
        {"voice_lines",
         Value::array(
             {Value{{"speaker", first_non_empty({get_string(beat, "speaker"), NARRATOR})},
                    {"text", text},
                    {"audio_path", StoryAssetCatalog::safe_packaged_path(get_string(beat, "audio_path"))}}})},
        {"choices", std::move(choices)},
        {"side_beat_id", member_id(beat, "beat_id")}});
  }
  // Counted before pages is moved into the record. The duration is 8 seconds a page with 8 as the
  // floor: 3 pages give 24, and none gives 8.
  const int64_t count = static_cast<int64_t>(pages.size());
  return Value{{"script_id", "side_" + get_string(scene, "scene_id")},
               {"chapter_id", "chapter1"},
               {"volume_title", SIDE_VOLUME_TITLE},
               {"section_title", first_non_empty({get_string(scene, "title"), SCENE_DEFAULT_TITLE})},
               {"presentation_mode", "static_story"},
               {"duration_seconds", std::max<int64_t>(8 * count, 8)},
               {"pages", std::move(pages)}};
}

StoryEventNodeEngine::SideCheck StoryEventNodeEngine::side_arc(const Value& state, const Value& command,
                                                               bool completing) const {
  SideCheck check;
  // Playing and completing share these steps; completing also asks for a known arc and, where the
  // arc names one, a required item.
  check.arc_id = member_id(command, "arc_id");
  if (check.arc_id.empty()) {
    check.refusal = refusal(ARC_MISSING_TITLE, ARC_MISSING_BODY, words({ARC_NARRATION_EMPHASIS}));
    return check;
  }
  // Completing records the arc for good: only an arc of the story completes.
  // Playing an arc the story lacks shows the default popup but records nothing.
  check.known = find(_side_arcs, check.arc_id) != nullptr;
  if (completing && !check.known) {
    check.refusal = refusal(ARC_MISSING_TITLE, ARC_UNKNOWN_BODY, words({ARC_NARRATION_EMPHASIS}));
    return check;
  }
  check.arc = arc_record(check.arc_id);
  const std::string item = get_string(check.arc, "required_item_id");
  // Completing needs at least one piece of the item, and build_side_arc takes one away: a stock of
  // 1 passes and ends at 0, a stock of 0 is refused. The arc may bring its own refusal texts.
  if (completing && !item.empty() && get_int(dict_ref(state, "inventory"), item, 0) <= 0) {
    check.refusal =
        refusal(first_non_empty({get_string(check.arc, "missing_title"), PROOF_MISSING_TITLE}),
                first_non_empty({get_string(check.arc, "missing_body"), PROOF_MISSING_BODY}),
                words({first_non_empty({get_string(check.arc, "required_item_name"), PROOF_MISSING_ITEM})}));
    return check;
  }
  // The empty reference sends scene_of_arc straight to the scene under "proof" or "accept", or to
  // the popup made from the arc's text.
  check.scene = scene_of_arc(check.arc_id, "", completing ? "proof" : "accept");
  return check;
}

Value StoryEventNodeEngine::build_side_arc(const Value& state, const Value& command, bool completing) const {
  // Repeats the lookup, since the check hands over nothing but its verdict. The refusal is not
  // read here, so the builder counts on the check having passed.
  const SideCheck check = side_arc(state, command, completing);
  const Value scene = decorate_scene(state, check.scene);
  const std::string title =
      first_non_empty({get_string(scene, "title"), get_string(check.arc, "title"), ARC_DEFAULT_TITLE});
  const std::string body =
      scene.empty()
          ? first_non_empty({get_string(check.arc, completing ? "complete_body" : "body"), ARC_DEFAULT_BODY})
          : scene_summary(scene);
  const std::string scene_id = get_string(scene, "scene_id");
  const Value& arc_emphasis = value_ref(check.arc, "emphasis");
  // An empty emphasis list is replaced as well as a missing one, so the narration has at least one
  // word to stress.
  const Value emphasis =
      arc_emphasis.is_array() && !arc_emphasis.empty() ? arc_emphasis : words({ARC_NARRATION_EMPHASIS});

  Value effects = Value::object();
  if (check.known) {
    effects["story_side_change"] = Value{{"arc_id", check.arc_id},
                                         {"completed", completing},
                                         {"title", title},
                                         {"body", body},
                                         {"scene_id", scene_id},
                                         {"pending_scene_id", scene_id},
                                         {"active_scene_id", scene_id}};
  }
  effects["narration"] = Value{{"title", title}, {"body", body}, {"emphasis", emphasis}};
  if (completing) {
    // The flag ends with the arc id, for example side_arc_completed_a1, and a story_flag condition
    // can ask for it under that name.
    effects["set_flag"] = Value::array({"side_arc_completed_" + check.arc_id});
    const std::string item = get_string(check.arc, "required_item_id");
    if (!item.empty()) effects["inventory_change"] = Value{{item, -1}};
  }
  return accepted(std::move(effects),
                  Value{{"success", true},
                        {"blocked", false},
                        {"title", title},
                        {"body", body},
                        {"emphasis", emphasis},
                        {"side_arc_id", check.arc_id},
                        {"completed", completing},
                        {"scene", scene},
                        {"presentation", first_non_empty({get_string(scene, "presentation"), "popup"})},
                        {"cinematic_script", scene_script(scene)}});
}

StoryEventNodeEngine::SideCheck StoryEventNodeEngine::side_scene(const Value& command) const {
  SideCheck check;
  check.arc_id = member_id(command, "arc_id");
  const std::string reference =
      first_non_empty({member_id(command, "scene_id"), member_id(command, "scene_key")});
  // A scene is recorded under its arc: only the story's arcs have scenes.
  check.known = find(_side_arcs, check.arc_id) != nullptr;
  // An unknown arc leaves the scene empty, which leads to the refusal below. Without the known
  // test, the default text from arc_record would be made into a scene.
  if (check.known) check.scene = scene_of_arc(check.arc_id, reference, "accept");
  if (check.scene.empty())
    check.refusal = refusal(SCENE_MISSING_TITLE, SCENE_MISSING_BODY, words({SCENE_MISSING_EMPHASIS}));
  return check;
}

namespace {

Value scene_result(const Value& scene, const std::string& arc_id, Value script) {
  const Value emphasis = get_value(scene, "emphasis");
  // presentation defaults to journal_dialogue here but to popup in build_side_arc. A scene made
  // from an arc's text names popup itself, so it keeps that in both.
  return Value{{"success", true},
               {"blocked", false},
               {"title", first_non_empty({get_string(scene, "title"), SCENE_DEFAULT_TITLE})},
               {"body", scene_summary(scene)},
               {"emphasis", emphasis.is_array() ? emphasis : Value::array()},
               {"side_arc_id", arc_id},
               {"scene_id", get_string(scene, "scene_id")},
               {"presentation", first_non_empty({get_string(scene, "presentation"), "journal_dialogue"})},
               {"scene", scene},
               {"cinematic_script", std::move(script)}};
}

}  // namespace

Value StoryEventNodeEngine::build_side_scene(const Value& state, const Value& command,
                                             bool marking_read) const {
  const SideCheck check = side_scene(command);
  const Value scene = decorate_scene(state, check.scene);
  const std::string scene_id = get_string(scene, "scene_id");
  // Playing and marking as read send the same keys with opposite values. Playing activates the arc
  // and names the scene as pending and active; marking names it as read and sends empty pending
  // and active ids.
  Value change{{"arc_id", check.arc_id},
               {"scene_id", scene_id},
               {"title", first_non_empty({get_string(scene, "title"), SCENE_DEFAULT_TITLE})},
               {"body", scene_summary(scene)},
               {"activate_arc", !marking_read},
               {"read_scene_id", marking_read ? scene_id : ""},
               {"pending_scene_id", marking_read ? "" : scene_id},
               {"active_scene_id", marking_read ? "" : scene_id}};
  return accepted(Value{{"story_side_change", std::move(change)}},
                  scene_result(scene, check.arc_id, scene_script(scene)));
}

StoryEventNodeEngine::SideCheck StoryEventNodeEngine::side_choice(const Value& state,
                                                                  const Value& command) const {
  SideCheck check;
  check.arc_id = member_id(command, "arc_id");
  const std::string reference =
      first_non_empty({member_id(command, "scene_id"), member_id(command, "scene_key")});
  // The arc is not looked up in _side_arcs here. An unknown one yields the default scene, whose
  // single beat has no choices, so the search below ends in the refusal.
  check.scene = scene_of_arc(check.arc_id, reference, "accept");
  const std::string beat_id = member_id(command, "beat_id");
  const std::string choice_id = member_id(command, "choice_id");
  if (!check.scene.empty() && !choice_id.empty()) {
    for (const Value& beat : array_ref(check.scene, "beats")) {
      if (!beat.is_object() || (!beat_id.empty() && member_id(beat, "beat_id") != beat_id)) continue;
      for (const Value& c : array_ref(beat, "choices")) {
        if (c.is_object() && member_id(c, "choice_id") == choice_id) {
          check.choice = c;
          break;
        }
      }
      // The break above leaves just the choices of one beat; this one ends the walk over the
      // beats, so the first match is kept.
      if (!check.choice.empty()) break;
    }
  }
  if (check.choice.empty()) {
    check.refusal =
        refusal(SIDE_CHOICE_MISSING_TITLE, SIDE_CHOICE_MISSING_BODY, words({SIDE_CHOICE_MISSING_EMPHASIS}));
    return check;
  }
  // The key pairs scene and beat, for example s1:b2, so a beat holds one answer whichever of its
  // choices was taken. decorate_scene builds the same form, and the two have to stay alike.
  check.key = get_string(check.scene, "scene_id") + ":" + beat_id;
  const Value& selected =
      dict_ref(dict_ref(dict_ref(dict_ref(state, "side_story_state"), "arc_states"), check.arc_id),
               "selected_choices");
  if (has(selected, check.key)) {
    check.decided = true;
    // Kept even when the command is refused, because preview_side_choice names the stored choice
    // in its answer.
    check.stored = id_text(selected[check.key]);
    // The same choice again is answered without effects; another one is refused.
    if (check.stored != choice_id)
      check.refusal = refusal(SIDE_CHOICE_DECIDED_TITLE, SIDE_CHOICE_DECIDED_BODY);
  }
  return check;
}

// --- The rows ---------------------------------------------------------------------------

Verdict StoryEventNodeEngine::check_script(const Value& state, const Value& command) const {
  // A Verdict without a value is the approval; locate_script leaves it so when it found a target.
  return locate_script(state, command).refusal;
}

Value StoryEventNodeEngine::build_mark_read(const Value& state, const Value& command, Value&) const {
  return build_script(state, command, false);
}

Value StoryEventNodeEngine::build_skip(const Value& state, const Value& command, Value&) const {
  return build_script(state, command, true);
}

Value StoryEventNodeEngine::preview_mark_read(const Value& state, const Value& command,
                                              const Verdict& verdict) const {
  return preview_script(state, command, verdict, false);
}

Value StoryEventNodeEngine::preview_skip(const Value& state, const Value& command,
                                         const Verdict& verdict) const {
  return preview_script(state, command, verdict, true);
}

Verdict StoryEventNodeEngine::check_branch_choice(const Value& /*state*/, const Value& command) const {
  // The choice must be named, and a script id is tested just when the command gives one; otherwise
  // branch_script_id takes it from the current node. A choice without a row in monthly_choices
  // passes too, and build_branch_choice then merely records it.
  if (member_id(command, "choice_id").empty())
    return refusal(CHOICE_EMPTY_TITLE, CHOICE_EMPTY_BODY, words({CHOICE_EMPTY_EMPHASIS}));
  const std::string script_id = member_id(command, "script_id");
  if (!script_id.empty() && !knows_script(script_id))
    return refusal(NO_SCRIPT_TITLE, UNKNOWN_SCRIPT_BODY, words({UNKNOWN_SCRIPT_EMPHASIS}));
  return std::nullopt;
}

Value StoryEventNodeEngine::build_branch_choice(const Value& state, const Value& command, Value&) const {
  const std::string choice_id = member_id(command, "choice_id");
  // Recording the choice does not depend on the table below: money, attitudes and the flag are
  // added on top when a row matches and is not yet settled.
  Value effects{{"story_script_change", Value{{"selected_choice_id", choice_id},
                                              {"selected_script_id", branch_script_id(state, command)}}}};
  for (const MonthlyChoice& row : monthly_choices()) {
    if (choice_id != row.choice_id) continue;
    if (flag_set(state, row.flag)) break;  // settled once; a repeat only records the choice
    // Zero amounts and empty lists are left out of the effects. month3_official_road sends -800
    // silver_wen and its flag but no npc_change; month2_ledger_counter sends village_attitude +20
    // and its flag but no currency_change.
    if (row.silver_wen != 0) effects["currency_change"] = Value{{"silver_wen", row.silver_wen}};
    if (!row.npc.empty()) {
      Value npc = Value::object();
      for (const auto& [name, delta] : row.npc) npc[name] = delta;
      effects["npc_change"] = std::move(npc);
    }
    effects["set_flag"] = Value::array({row.flag});
    break;
  }
  return accepted(std::move(effects), Value{{"success", true},
                                            {"blocked", false},
                                            {"title", CHOICE_TITLE},
                                            {"body", CHOICE_BODY},
                                            {"emphasis", words({CHOICE_EMPHASIS})}});
}

Value StoryEventNodeEngine::preview_branch_choice(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value{{"story", blocked_result(*verdict)}};
  // A fixed text that looks neither at the state nor at the table, so it does not announce a
  // monthly choice's costs.
  return Value{{"story", Value{{"success", true}, {"title", CHOICE_TITLE}, {"body", CHOICE_PREVIEW_BODY}}}};
}

// Never reached through dispatch (the hub settles both first); harmless if asked.
Value StoryEventNodeEngine::build_checkpoint(const Value&, const Value&, Value&) const {
  return accepted(Value::object(), Value{{"success", true}});
}

Value StoryEventNodeEngine::preview_checkpoint(const Value&, const Value&, const Verdict&) const {
  // Answers success whatever the verdict says.
  return Value{{"story", Value{{"success", true}}}};
}

Verdict StoryEventNodeEngine::check_play_arc(const Value& state, const Value& command) const {
  return side_arc(state, command, false).refusal;
}

Verdict StoryEventNodeEngine::check_complete_arc(const Value& state, const Value& command) const {
  return side_arc(state, command, true).refusal;
}

Value StoryEventNodeEngine::build_play_arc(const Value& state, const Value& command, Value&) const {
  return build_side_arc(state, command, false);
}

Value StoryEventNodeEngine::build_complete_arc(const Value& state, const Value& command, Value&) const {
  return build_side_arc(state, command, true);
}

Value StoryEventNodeEngine::preview_play_arc(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value{{"story", blocked_result(*verdict)}};
  // The arc's own title and text do not appear here; they come with the result of build_play_arc.
  return Value{{"story", Value{{"success", true}, {"title", ARC_PLAY_TITLE}, {"body", ARC_PLAY_BODY}}}};
}

Value StoryEventNodeEngine::preview_complete_arc(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value{{"story", blocked_result(*verdict)}};
  return Value{
      {"story", Value{{"success", true}, {"title", ARC_COMPLETE_TITLE}, {"body", ARC_COMPLETE_BODY}}}};
}

Verdict StoryEventNodeEngine::check_side_scene(const Value& /*state*/, const Value& command) const {
  // The state plays no part, so a scene that was already read can be played or marked again.
  return side_scene(command).refusal;
}

Value StoryEventNodeEngine::build_play_scene(const Value& state, const Value& command, Value&) const {
  return build_side_scene(state, command, false);
}

Value StoryEventNodeEngine::build_mark_scene_read(const Value& state, const Value& command, Value&) const {
  return build_side_scene(state, command, true);
}

// The scene as it is written, before the state marks its decided beats.
Value StoryEventNodeEngine::preview_side_scene(const Value&, const Value& command,
                                               const Verdict& verdict) const {
  if (verdict) {
    return Value{
        {"story",
         Value{{"success", false}, {"blocked", true}, {"title", verdict->title}, {"body", verdict->body}}}};
  }
  // The verdict carries no scene, so it is looked up again here. The state parameter is unnamed
  // because side_scene needs just the command.
  const SideCheck check = side_scene(command);
  return Value{{"story", scene_result(check.scene, check.arc_id, scene_script(check.scene))}};
}

Verdict StoryEventNodeEngine::check_side_choice(const Value& state, const Value& command) const {
  return side_choice(state, command).refusal;
}

Value StoryEventNodeEngine::build_side_choice(const Value& state, const Value& command, Value&) const {
  const SideCheck check = side_choice(state, command);
  const Value& choice = check.choice;
  // Repeating the stored choice is accepted with an empty effects record, so its rewards and
  // gossip are not given twice. A different choice gets a refusal from side_choice instead.
  if (check.decided) {
    return accepted(Value::object(), Value{{"success", true},
                                           {"blocked", false},
                                           {"title", SIDE_CHOICE_DECIDED_TITLE},
                                           {"body", SIDE_CHOICE_DECIDED_BODY},
                                           {"choice_id", check.stored},
                                           {"next_beat_id", member_id(choice, "next_beat_id")}});
  }
  const Value scene = decorate_scene(state, check.scene);
  Value effects = Value::object();
  // selected_choice_key and selected_choice_id form the pair that side_choice looks for in the
  // arc's selected_choices to tell that a beat is decided.
  effects["story_side_change"] =
      Value{{"arc_id", check.arc_id},
            {"scene_id", get_string(scene, "scene_id")},
            {"selected_choice_key", check.key},
            {"selected_choice_id", member_id(choice, "choice_id")},
            {"title", first_non_empty({get_string(scene, "title"), SIDE_CHOICE_LOG_TITLE})},
            {"body", first_non_empty({get_string(choice, "description"), get_string(choice, "title"),
                                      SIDE_CHOICE_LOG_BODY})}};
  for (const char* key : {"npc_change", "resource_change", "currency_change", "reputation_event"}) {
    // These effects are taken from the choice's data under the same names. A member that is
    // missing or not a record is left out, so a choice may carry none of them.
    if (const Value* v = find(choice, key); v && v->is_object()) effects[key] = *v;
  }
  const std::string gossip = get_string(choice, "gossip_milestone_id");
  // Gossip is sent just when the choice names a milestone. The speaker falls back from the choice
  // to the scene's source_npc and then to a general villager.
  if (!gossip.empty()) {
    effects["milestone_gossip"] =
        Value{{"milestone_id", gossip},
              {"speaker", first_non_empty({get_string(choice, "gossip_speaker"),
                                           get_string(scene, "source_npc"), DEFAULT_GOSSIP_SPEAKER})}};
  }
  return accepted(std::move(effects),
                  Value{{"success", true},
                        {"blocked", false},
                        {"title", SIDE_CHOICE_TITLE},
                        {"body", first_non_empty({get_string(choice, "description"), SIDE_CHOICE_BODY})},
                        {"choice_id", member_id(choice, "choice_id")},
                        {"next_beat_id", member_id(choice, "next_beat_id")},
                        {"scene", scene}});
}

// A refused repeat names the choice already written; the screen marks it.
Value StoryEventNodeEngine::preview_side_choice(const Value& state, const Value& command,
                                                const Verdict& verdict) const {
  const SideCheck check = side_choice(state, command);
  // Three outcomes: another choice after a decision is blocked and shows the stored one; a choice
  // that does not exist gives success false under its own title; a choice that was found,
  // including a repeat of the stored one, shows its description.
  if (check.decided && verdict) {
    return Value{{"story", Value{{"success", false},
                                 {"blocked", true},
                                 {"title", verdict->title},
                                 {"body", verdict->body},
                                 {"choice_id", check.stored},
                                 {"next_beat_id", member_id(check.choice, "next_beat_id")}}}};
  }
  const bool found = !check.choice.empty();
  return Value{{"story", Value{{"success", found},
                               {"title", found ? SIDE_CHOICE_TITLE : SIDE_CHOICE_UNKNOWN_TITLE},
                               {"body", first_non_empty({get_string(check.choice, "description"),
                                                         SIDE_CHOICE_PREVIEW_BODY})}}}};
}

// --- Module protocol ---------------------------------------------------------------------

const std::vector<std::string>& StoryEventNodeEngine::handled() const { return command_table().handled(); }

bool StoryEventNodeEngine::can_handle(const std::string& type) const {
  return command_table().row(type) != nullptr;
}

Value StoryEventNodeEngine::preview(const Value& state, const Value& command) const {
  // Commands from the table get their own preview. Other types are answered with the next-story
  // result, where available is false when the successor is closed; a path with no successor still
  // counts as available, since blocked is false there.
  if (command_table().row(text_ref(command, "type")) != nullptr)
    return command_table().preview(*this, state, command);
  Value next = next_story_result(state);
  const bool available = !get_bool(next, "blocked");
  return std::move(kit::Record(2)("available", available)("story", std::move(next)).v);
}

Value StoryEventNodeEngine::settle(const Value& state, const Value& command, Value& rolls) const {
  // rolls is handed through to the row's builder, although the builders in this table leave it
  // alone.
  return command_table().settle(*this, state, command, rolls);
}

const SectionReads& StoryEventNodeEngine::overview_reads() const {
  // Names the state members the overview is made from. Several, such as quest_state, unlocks,
  // npc_affections and weather_tags, are here for check_conditions, which the snapshot runs over
  // the nodes. A condition that reads another member needs its name added here. clock_reads is
  // joined in because min_day needs the day.
  static const SectionReads reads = section_reads({"current_node_id",
                                                   "story_cursor",
                                                   "story_chapter_id",
                                                   "story_ending_type",
                                                   "read_story_script_ids",
                                                   "read_story_node_ids",
                                                   "skipped_story_script_ids",
                                                   "skipped_story_node_ids",
                                                   "story_chronicle_entries",
                                                   "pending_story_summary",
                                                   "selected_story_choice_id",
                                                   "story_branch_choices",
                                                   "side_story_state",
                                                   "story_flags",
                                                   "unlocks",
                                                   "mainline_flow",
                                                   "quest_state",
                                                   "farm",
                                                   "inventory",
                                                   "npc_affections",
                                                   "prestige",
                                                   "village_attitude",
                                                   "weather",
                                                   "weather_tag",
                                                   "weather_tags",
                                                   "chapter1_phase"},
                                                  {&clock_reads()});
  return reads;
}

const SectionReads& StoryEventNodeEngine::overview_watched() const {
  // The members that overview_watch narrows down to the values in use: counts per item, the plots
  // and the day.
  static const SectionReads watched = section_reads({"inventory", "farm"}, {&clock_reads()});
  return watched;
}

Value StoryEventNodeEngine::overview_watch(const Value& state) const {
  Value items = Value::object();
  const Value& inventory = dict_ref(state, "inventory");
  // Reduces the state to what the nodes' conditions read. If they ask for wood alone, a change in
  // the stock of stone leaves the result the same, while one more piece of wood changes it.
  // Missing amounts count as 0, as in check_conditions, so both work with the same numbers.
  for (const std::string& item : _condition_items) items[item] = get_int(inventory, item, 0);
  Value numbers = Value::object();
  for (const std::string& name : _condition_numbers) numbers[name] = get_float(state, name, 0.0);
  // plots is null when no node condition reads a plot, so growth on the farm then leaves this
  // record the same. Otherwise the whole plot list is included, because a condition may look at
  // whichever plot it likes.
  return Value{{"day", TimeProgressionSystem::absolute_day_from_state(state)},
               {"items", std::move(items)},
               {"numbers", std::move(numbers)},
               {"plots", _conditions_read_plots ? array_ref(dict_ref(state, "farm"), "plots") : Value()}};
}

}  // namespace tv

// Sections: the command table and texts; helpers; construction; flow form (base,
// normalise, migrate); beat transitions; effect blocks and merging; story
// conditions and the pending-story preview; consuming a story; actions
// (validation, choice, command); observer and reconcile; evidence completion;
// read model.

#include "ui/gameplay/mainline/Chapter1MainlineFlowSystem.h"

#include <algorithm>
#include <set>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// "story.advance" is the mainline's own: it reads the front pending story.
// None takes a roll.
const CommandTable<Chapter1MainlineFlowSystem>& Chapter1MainlineFlowSystem::command_table() {
  // Each row names a command with its check, build and preview. The builds follow pointers without
  // testing them: build_consume needs the front story's node, build_choice and build_complete need
  // the active beat. They therefore hold only after the check in the same row has passed on the
  // same state. The first two rows share all three functions, so the two command names behave
  // alike.
  static const CommandTable<Chapter1MainlineFlowSystem> table{
      {"story.advance", &Chapter1MainlineFlowSystem::check_consume,
       &Chapter1MainlineFlowSystem::build_consume, &Chapter1MainlineFlowSystem::preview_consume},
      {"mainline.consume_story", &Chapter1MainlineFlowSystem::check_consume,
       &Chapter1MainlineFlowSystem::build_consume, &Chapter1MainlineFlowSystem::preview_consume},
      {"mainline.resolve_choice", &Chapter1MainlineFlowSystem::check_choice,
       &Chapter1MainlineFlowSystem::build_choice, &Chapter1MainlineFlowSystem::preview_action},
      {"mainline.complete_beat", &Chapter1MainlineFlowSystem::check_complete,
       &Chapter1MainlineFlowSystem::build_complete, &Chapter1MainlineFlowSystem::preview_action},
  };
  return table;
}

namespace {

// The keys an effect block hands on unchanged; every other key is ignored.
const std::vector<std::string> PASS_THROUGH_KEYS = {"set_flag",
                                                    "npc_change",
                                                    "unlock",
                                                    "add_item",
                                                    "resource_change",
                                                    "resource_set",
                                                    "time_change",
                                                    "post_time_effects",
                                                    "weather_change",
                                                    "market_change",
                                                    "manor_change",
                                                    "farm_change",
                                                    "tech_change",
                                                    "knowledge_points_gain",
                                                    "storage_change",
                                                    "explore_change",
                                                    "inventory_change",
                                                    "inventory_ensure_min",
                                                    "inventory_set",
                                                    "daily_action",
                                                    "currency_change",
                                                    "trade_change",
                                                    "roster_change",
                                                    "squad_change",
                                                    "workshop_change",
                                                    "pawn_change",
                                                    "chapter1_longform_delta",
                                                    "harvest_reserve_change"};

// Merging: flag lists are joined; delta maps add per key (one level, or two
// for the long-form delta); set-style maps take the follow-up's value per key.
const std::set<std::string> LIST_KEYS = {"set_flag", "unlock"};
// With these keys, {"a": 2} followed by {"a": 3, "b": 1} merges to {"a": 5, "b": 1}. A
// pass-through key that has no rule in merge_effects, such as manor_change or time_change, is
// replaced whole by the later block, so a new key whose amounts must add up has to be entered
// here.
const std::set<std::string> DELTA_KEYS = {"npc_change",       "resource_change", "currency_change",
                                          "inventory_change", "add_item",        "harvest_reserve_change"};
// Unlike the delta keys, a later number here replaces the earlier one: {"x": 5} followed by {"x":
// 2} gives 2, while keys named by just one of the two blocks are kept.
const std::set<std::string> SET_KEYS = {"market_change", "resource_set"};

// These strings are stored in the flow itself. story_pending waits for queued stories to be read,
// task_active for a quest, choice_active for a choice, a command or evidence, and complete waits
// for nothing. Renaming one would make normalize_flow turn flows stored under the old word into
// complete ones.
constexpr const char* PHASE_STORY = "story_pending";
constexpr const char* PHASE_TASK = "task_active";
constexpr const char* PHASE_CHOICE = "choice_active";
constexpr const char* PHASE_COMPLETE = "complete";

// One of the four phases a flow keeps; any other is read as complete.
bool known_phase(std::string_view phase) {
  return phase == PHASE_STORY || phase == PHASE_TASK || phase == PHASE_CHOICE || phase == PHASE_COMPLETE;
}

// This flag outranks quest progress in migrate_flow: when it is set, every beat is written down as
// completed, whatever the quest list holds.
constexpr const char* FIRST_HOUR_FLAG = "chapter1_first_hour_complete";
// This id and the next must equal the ids in the beat data. substitute_entry compares against them
// to accept the state of the night raid in place of a recorded evidence entry.
constexpr const char* DEFENSE_BEAT = "beat_prepare_first_defense";
constexpr const char* RAID_BEAT = "beat_survive_first_raid";

// --- Player-facing texts ---------------------------------------------------------
constexpr const char* MISSING_NODE_TITLE = "纪事缺页";
constexpr const char* MISSING_NODE_BODY = "当前主线阶段指向的剧情节点不存在。";
constexpr const char* CONDITION_TITLE = "还缺关键条件";
constexpr const char* CONDITION_BODY = "这段纪事还不能落页，先完成当前急务。";
constexpr const char* NEW_STORY_TITLE = "有新的纪事";
constexpr const char* NEW_STORY_BODY = "当前主线纪事已解锁。";
constexpr const char* LOCKED_TITLE = "纪事尚未解锁";
constexpr const char* LOCKED_BODY = "完成当前急务后，下一段烬原纪事才会落页。";
constexpr const char* STORY_NARRATION_TITLE = "主线推进";
constexpr const char* DEFAULT_CHAPTER = "chapter1";

constexpr const char* NO_BEAT_TITLE = "主线账页缺失";
constexpr const char* NO_BEAT_BODY = "当前主线阶段不存在，不能结算行动。";
constexpr const char* NOT_CHOICE_PHASE_TITLE = "还不到落笔处置";
constexpr const char* NOT_CHOICE_PHASE_BODY = "先读完当前前情，或完成正在进行的主线任务。";
constexpr const char* STORIES_PENDING_TITLE = "前情还没读完";
constexpr const char* STORIES_PENDING_BODY = "这段事件还在铺开，先读或跳过当前纪事。";
constexpr const char* OTHER_BEAT_TITLE = "不是当前急务";
constexpr const char* OTHER_BEAT_BODY = "这个处置属于别的主线节点，眼下不能结算。";
constexpr const char* NEEDS_EVIDENCE_TITLE = "必须先有真实证据";
constexpr const char* NEEDS_EVIDENCE_CHOICE_BODY =
    "这一步要从粮市、契约或防务的真实操作落账，不能用主线按钮直接结算。";
constexpr const char* NEEDS_EVIDENCE_COMMAND_BODY =
    "这一步要由真实业务命令成功后自动推进，不能凭空完成主线阶段。";
constexpr const char* NOT_CHOICE_BEAT_TITLE = "当前不是抉择任务";
constexpr const char* NOT_CHOICE_BEAT_BODY = "这一步只需要完成行动条上的主线处置。";
constexpr const char* UNKNOWN_CHOICE_TITLE = "抉择不在账页上";
constexpr const char* UNKNOWN_CHOICE_BODY = "当前主线阶段没有这条分支处置。";
constexpr const char* NO_COMMAND_TITLE = "当前不需要主线处置";
constexpr const char* NO_COMMAND_BODY = "这一步没有等待独立的主线行动命令。";
constexpr const char* EMPTY_QUEUE_TITLE = "分支纪事缺页";
constexpr const char* EMPTY_QUEUE_BODY = "当前抉择没有配置有效的结果纪事。";
constexpr const char* ACTION_PREVIEW_TITLE = "主线急务";
constexpr const char* ACTION_PREVIEW_BODY = "这一步会结算当前主线行动，之后才解锁对应结果纪事。";
constexpr const char* ACTION_TITLE = "主线行动";
constexpr const char* ACTION_COMMAND_BODY = "行动已落账，结果纪事随之解锁。";
constexpr const char* ACTION_CHOICE_BODY = "抉择已落账，结果纪事随之解锁。";
// Takes one string argument, the source command of the evidence entry, or the fallback words below
// when the entry names none.
constexpr const char* EVIDENCE_BODY = "这一步由【%s】真实落账，主线只接收结果证据。";
constexpr const char* EVIDENCE_REAL_COMMAND = "真实命令";
// Takes one integer, which is why evidence_narration rounds the profit before formatting it.
constexpr const char* EVIDENCE_PROFIT_BODY = "粮契按真实行情平仓，盈亏 %d 文已经落进钱袋，主线据此继续。";
constexpr const char* EVIDENCE_CHOICE_BODY = "策略选择来自真实粮市操作，结果纪事随后解锁。";
constexpr const char* DEFENSE_PREPARED_TITLE = "防务已备";
constexpr const char* RAID_WON_TITLE = "首次夜防已胜";

// The four reasons record which branch of migrate_flow built a flow. They are written to
// migration_log, which the snapshot hands on, and no decision in this code reads them back.
constexpr const char* MIGRATION_DONE = "chapter1_first_hour_complete flag mapped to completed mainline flow";
constexpr const char* MIGRATION_INFERRED = "legacy quest flags inferred completed mainline beats";
constexpr const char* MIGRATION_QUEST = "legacy quest_state inferred active mainline beat";
constexpr const char* MIGRATION_FIRST = "missing mainline_flow initialized at first beat";

// --- Helpers ------------------------------------------------------------------------

bool flag(const Value& state, const std::string& name) {
  return get_bool(dict_ref(state, "story_flags"), name);
}

// Separates a real table from a missing key, a value of another type and an empty map. A beat with
// an empty choice_story_ids map therefore counts as a beat without a choice.
bool non_empty_map(const Value& dict, const char* key) {
  const Value* v = find(dict, key);
  return v != nullptr && v->is_object() && !v->empty();
}

// An empty answer stands for "nothing queued", and callers test for it instead of looking at the
// list a second time.
std::string front_pending(const Value& flow) {
  const Value& pending = array_ref(flow, "pending_story_ids");
  return pending.empty() ? std::string() : text_of(pending.front());
}

// Tests that the key is there, not what it holds, so a beat settled under an empty branch name
// still counts as settled. advance_after_story relies on this to avoid asking for the same choice
// or command twice.
bool has_selected(const Value& flow, const std::string& beat) {
  return has(dict_ref(flow, "selected_branches"), beat);
}

// Every refusal of the mainline also says it did not advance.
Refusal mainline_refusal(const char* title, const char* body, Value emphasis) {
  return with_extra(refusal(title, body, std::move(emphasis)), Value{{"advanced", false}});
}

// A refusal as the mainline's previews show it: not advanced, before its words.
Value blocked_answer(const Refusal& r) {
  Value words_of = refused_preview(r);
  return Value{{"success", false},
               {"blocked", true},
               {"advanced", false},
               {"title", std::move(words_of["title"])},
               {"body", std::move(words_of["body"])},
               {"emphasis", std::move(words_of["emphasis"])}};
}

// A short form for command results. The whole flow travels in the effects under mainline_flow, so
// the result need not repeat the completed beats, branches and migration log.
Value flow_summary(const Value& flow) {
  return Value{{"active_beat_id", get_string(flow, "active_beat_id")},
               {"phase", get_string(flow, "phase")},
               {"active_quest_id", get_string(flow, "active_quest_id")},
               {"pending_story_ids", get_array(flow, "pending_story_ids")}};
}

// Takes the pending activation block out of the flow and merges its pass-through keys.
void take_activation_block(Value& flow, Value& effects) {
  // The block is copied out before the flow's own copy is emptied, otherwise there would be
  // nothing left to merge. Callers must run this before they put the flow into
  // effects["mainline_flow"]; a flow stored earlier would still carry the block, and the next
  // settlement would apply it again.
  const Value block = get_dict(flow, "_pending_activation_effects");
  flow["_pending_activation_effects"] = Value::object();
  if (!block.empty())
    effects =
        Chapter1MainlineFlowSystem::merge_effects(effects, Chapter1MainlineFlowSystem::pass_through(block));
}

// The depth is the number of map levels that add up. For {"p": {"x": 1}} and {"p": {"x": 2}},
// depth 2 gives {"p": {"x": 3}}, while depth 1 finds a map where it wants a number and takes the
// later {"x": 2}. If either side is not a map at all, the later value wins whole.
Value add_delta_maps(const Value& base, const Value& followup, int depth) {
  if (!base.is_object() || !followup.is_object()) return followup;
  Value out = base;
  for (const auto& [key, value] : followup.items()) {
    Value* present = find(out, key);
    if (present != nullptr && is_number(*present) && is_number(value)) {
      *present = add_numbers(*present, value);
    } else if (present != nullptr && depth > 1 && present->is_object() && value.is_object()) {
      *present = add_delta_maps(*present, value, depth - 1);
    } else {
      // Reached for a key the base lacks, and for a pair that cannot be added, such as a number
      // against a text. In both cases the later value stands.
      out[key] = value;
    }
  }
  return out;
}

}  // namespace

// ============================================================================
// Construction
// ============================================================================

Chapter1MainlineFlowSystem::Chapter1MainlineFlowSystem(const Value& beat_data, const Value& story_node_data,
                                                       const Value& quest_data) {
  // The list keeps every record in data order, including those the index below leaves out, because
  // migrate_flow works by position in this list. Loops over it must therefore cope with entries
  // that are no map or have no id.
  _beats = get_array(beat_data, "beats");
  // Room up front in each table: a growing record copies the records already in it.
  reserve_members(_beat_index, _beats.size());
  reserve_members(_nodes, array_ref(story_node_data, "nodes").size());
  for (const Value& beat : _beats) {
    if (!beat.is_object()) continue;
    const std::string id = get_string(beat, "id");
    if (id.empty()) continue;
    // The first usable beat of the data is where a new game starts, so the order of the beat list
    // matters here even though later steps follow next_beat_id.
    if (_first_beat.empty()) _first_beat = id;
    // Of two beats with the same id the first is kept, and the second cannot be reached through
    // beat_ptr.
    if (!has(_beat_index, id)) _beat_index[id] = beat;
  }
  for (const Value& node : array_ref(story_node_data, "nodes")) {
    if (!node.is_object()) continue;
    const std::string id = get_string(node, "id");
    if (id.empty()) continue;
    if (!has(_nodes, id)) _nodes[id] = node;
    // The position is the size of the order list before the push below, so it counts from zero;
    // pushing first would shift each cursor by one. A repeated id keeps its first position but
    // still takes up a place: for the nodes a, b, a, c the cursors are a=0, b=1 and c=3.
    _node_positions.emplace(id, static_cast<int64_t>(_node_order.size()));
    _node_order.push_back(id);
  }
  for (const Value& quest : array_ref(quest_data, "quests")) {
    if (!quest.is_object()) continue;
    const std::string id = get_string(quest, "id");
    if (id.empty()) continue;
    // Plain assignment, so of two quests with the same id the last one's flags are kept, the
    // reverse of the rule for beats and nodes above.
    _quest_flags[id] = id_list(get_array(quest, "completion_flags"), true);
  }
}

// Gives a pointer into the index, or null for an empty or unknown id. Code that dereferences it
// directly depends on an earlier check having found the beat. The copying counterpart is
// beat_for_id, which answers an empty map instead of null.
const Value* Chapter1MainlineFlowSystem::beat_ptr(const std::string& id) const {
  return id.empty() ? nullptr : find(_beat_index, id);
}

const Value* Chapter1MainlineFlowSystem::node_ptr(const std::string& id) const {
  return id.empty() ? nullptr : find(_nodes, id);
}

// An unknown id answers 0, which is also the cursor of the first node, so the number alone does
// not show that a node exists. consume_front_story asks only after the node has been found.
int64_t Chapter1MainlineFlowSystem::node_cursor(const std::string& id) const {
  auto it = _node_positions.find(id);
  return it == _node_positions.end() ? 0 : it->second;
}

Value Chapter1MainlineFlowSystem::beat_for_id(const std::string& id) const {
  const Value* beat = beat_ptr(id);
  return beat != nullptr ? *beat : Value::object();
}

// ============================================================================
// Flow form
// ============================================================================

Value Chapter1MainlineFlowSystem::base_flow() {
  // The order of these keys is part of the contract: flow_in_form compares a stored flow with the
  // same list, member by member. A key added or moved here has to be added or moved there too, or
  // no stored flow would be read in place any more. The empty beat id also matters, since it sends
  // a section to migration.
  return Value{{"revision", REVISION},
               {"active_beat_id", ""},
               {"phase", PHASE_COMPLETE},
               {"active_quest_id", ""},
               {"pending_story_ids", Value::array()},
               {"completed_beat_ids", Value::array()},
               {"selected_branches", Value::object()},
               {"migration_log", Value::array()},
               {"_pending_activation_effects", Value::object()}};
}

// Without a usable beat the answer is the base flow, already complete. Otherwise the first beat is
// activated, so its activation effects wait inside the flow until a later settlement takes them
// out.
Value Chapter1MainlineFlowSystem::initial_state() const {
  if (_first_beat.empty()) return base_flow();
  return activate_beat(base_flow(), _first_beat);
}

// Repairs a stored flow without losing progress. Defaults come first, stored values are laid over
// them, and then each field whose type or value the rest of the code depends on is put right.
Value Chapter1MainlineFlowSystem::normalize_flow(const Value& stored) const {
  Value flow = base_flow();
  if (stored.is_object()) {
    // Known keys keep their default position and take the stored value. Unknown keys are kept and
    // come after them, so a flow with an extra member passes through here on each read instead of
    // being used in place.
    for (const auto& [key, value] : stored.items()) flow[key] = value;
  }
  // Set after the overlay, because the stored flow may bring its own older number.
  flow["revision"] = REVISION;
  for (const char* key : {"pending_story_ids", "completed_beat_ids", "migration_log"}) {
    if (!flow[key].is_array()) flow[key] = Value::array();
  }
  for (const char* key : {"selected_branches", "_pending_activation_effects"}) {
    if (!flow[key].is_object()) flow[key] = Value::object();
  }
  for (const char* key : {"active_beat_id", "active_quest_id"}) {
    if (!flow[key].is_string()) flow[key] = "";
  }
  // Read before the repair on purpose: the quest rule further down reads the phase again, so a
  // phase that was just replaced by complete also loses its quest id.
  const std::string phase = get_string(flow, "phase");
  if (!known_phase(phase)) {
    flow["phase"] = PHASE_COMPLETE;
  }
  // In the task phase the quest id comes from the beat data, not from the stored flow. If the data
  // now names quest q2 for a beat stored with q1, the flow waits for q2. An unknown beat, or one
  // without a quest_id key, keeps the stored id.
  if (get_string(flow, "phase") == PHASE_TASK) {
    const Value* beat = beat_ptr(get_string(flow, "active_beat_id"));
    if (beat != nullptr && has(*beat, "quest_id")) flow["active_quest_id"] = get_string(*beat, "quest_id");
  } else {
    // Outside the task phase no quest may be named. observe_command and flow_in_form both count on
    // that.
    flow["active_quest_id"] = "";
  }
  return flow;
}

Value Chapter1MainlineFlowSystem::ensure_flow(const Value& state) const {
  return ensure_state_defaults(value_ref(state, "mainline_flow"), state);  // read in place, not copied
}

// The answer refers either into the state or into scratch, so both must outlive it and neither may
// be changed while it is used. In exchange, a flow already in form costs no copy.
const Value& Chapter1MainlineFlowSystem::flow_in_place(const Value& state, Value& scratch) const {
  const Value& stored = value_ref(state, "mainline_flow");
  if (flow_in_form(stored)) return stored;
  scratch = ensure_flow(state);
  return scratch;
}

// A fast test that must accept only what normalize_flow would return unchanged. Any repair added
// there needs a matching test here, or callers would go on reading the unrepaired flow in place.
// Answering false too often costs only time, because the caller then builds a normalised copy.
bool Chapter1MainlineFlowSystem::flow_in_form(const Value& stored) const {
  // The base flow's keys, in its order, and no other: what normalize_flow
  // gives back member for member (a repeated or an extra key is not).
  static constexpr const char* KEYS[] = {
      "revision",          "active_beat_id",    "phase",
      "active_quest_id",   "pending_story_ids", "completed_beat_ids",
      "selected_branches", "migration_log",     "_pending_activation_effects"};
  if (!stored.is_object() || stored.size() != std::size(KEYS)) return false;
  // Compares members by position, which works because the object type keeps insertion order and
  // allows indexed access.
  const auto& members = stored.get_ref<const Value::object_t&>();
  for (size_t i = 0; i < std::size(KEYS); ++i)
    if ((members.begin() + static_cast<std::ptrdiff_t>(i))->first != KEYS[i]) return false;
  // The number must match in kind as well as in value. A float or an unsigned integer equal to
  // REVISION is turned down, and the flow goes through ensure_flow.
  const Value& revision = members.begin()->second;
  if (!revision.is_number_integer() || revision.is_number_unsigned() || revision.get<int64_t>() != REVISION)
    return false;
  for (const char* key : {"pending_story_ids", "completed_beat_ids", "migration_log"})
    if (!value_ref(stored, key).is_array()) return false;
  for (const char* key : {"selected_branches", "_pending_activation_effects"})
    if (!value_ref(stored, key).is_object()) return false;
  // A flow with an empty beat id is not in form even if everything else fits, since
  // ensure_state_defaults would migrate it rather than normalise it.
  const Value& beat_id = value_ref(stored, "active_beat_id");
  const Value& quest_id = value_ref(stored, "active_quest_id");
  const Value& phase_value = value_ref(stored, "phase");
  if (!beat_id.is_string() || beat_id.get_ref<const std::string&>().empty() || !quest_id.is_string() ||
      !phase_value.is_string())
    return false;
  const std::string& phase = phase_value.get_ref<const std::string&>();
  if (!known_phase(phase)) return false;
  const std::string& quest = quest_id.get_ref<const std::string&>();
  // Mirrors the end of normalize_flow: outside the task phase the quest must be empty. Within it,
  // the quest must equal the beat's own, unless the beat is unknown or names no quest, in which
  // case any stored text stays as it is.
  if (phase != PHASE_TASK) return quest.empty();
  const Value* beat = beat_ptr(beat_id.get_ref<const std::string&>());
  return beat == nullptr || !has(*beat, "quest_id") || get_string(*beat, "quest_id") == quest;
}

// A looser test than flow_in_form, for callers that read just the phase and the pending stories.
// Other fields of the answer may still be unrepaired, so code that needs the quest id or writes
// the flow back should use ensure_flow. The answer may refer into formed, which has to outlive it.
const Value& Chapter1MainlineFlowSystem::story_flow(const Value& state, Value& formed) const {
  // normalize_flow keeps a stored phase of the four and a stored list of
  // pending stories; a flow without its beat is migrated instead.
  const Value& stored = value_ref(state, "mainline_flow");
  if (stored.is_object() && !get_string(stored, "active_beat_id").empty()) {
    const std::string_view phase = text_ref(stored, "phase");
    const Value* pending = find(stored, "pending_story_ids");
    if (known_phase(phase) && pending != nullptr && pending->is_array()) return stored;
  }
  formed = ensure_flow(state);
  return formed;
}

// The beat id decides. A section that names an active beat keeps its progress and is only
// repaired; one that is missing, is no map or names no beat is worked out anew from quests and
// flags.
Value Chapter1MainlineFlowSystem::ensure_state_defaults(const Value& section, const Value& state) const {
  if (section.is_object() && !get_string(section, "active_beat_id").empty()) return normalize_flow(section);
  return migrate_flow(state);
}

// Builds a flow for a state that has none, taking the first case that applies: first hour over,
// some quest done, a beat that waits for a quest, the first beat. Except when there are no beats
// at all in the last case, the branch taken leaves a reason in migration_log.
Value Chapter1MainlineFlowSystem::migrate_flow(const Value& state) const {
  Value flow = base_flow();
  // 1. Quests the old state shows completed.
  std::vector<std::string> done = id_list(get_array(dict_ref(state, "quest_state"), "completed_ids"), true);
  // Keeps the list free of repeats, since one quest can be reported by the quest list, by its
  // flags and by the older flags below.
  auto add_done = [&done](const std::string& id) {
    if (std::find(done.begin(), done.end(), id) == done.end()) done.push_back(id);
  };
  for (const Value& beat : _beats) {
    const std::string quest = get_string(beat, "quest_id");
    if (quest.empty()) continue;
    // A quest counts as done by its own quest_completed_ flag or by any one of its completion
    // flags from the quest data; they need not all be set.
    bool completed = flag(state, "quest_completed_" + quest);
    auto it = _quest_flags.find(quest);
    if (it != _quest_flags.end()) {
      for (const auto& f : it->second) completed = completed || flag(state, f);
    }
    if (completed) add_done(quest);
  }
  // The tests from here on name quests by fixed ids and add to what the beat loop found. An id
  // that no beat uses does no harm, as the search for the furthest beat compares beats' quests
  // with this list.
  if (flag(state, "quest_completed_first_public_build") || flag(state, "first_public_build_completed")) {
    add_done("build_worker_shed");
  }
  if (flag(state, "cement_wall_started")) {
    // A started wall also counts the worker shed as done, so a state that has only this flag
    // resumes after both quests.
    add_done("build_worker_shed");
    add_done("build_first_wall");
  }
  if (flag(state, "quest_completed_first_sale") || flag(state, "first_trade_sale"))
    add_done("sell_first_harvest");
  if (flag(state, "quest_completed_first_order") || flag(state, "first_order_done"))
    add_done("complete_first_order");

  // 2. The first hour is over: every beat is done.
  if (flag(state, FIRST_HOUR_FLAG)) {
    Value completed = Value::array();
    for (const Value& beat : _beats) {
      if (beat.is_object()) completed.push_back(get_string(beat, "id"));
    }
    // Pointing at the last beat keeps the id from being empty when the data has a last beat with
    // an id. The next read then normalises this flow instead of migrating it again.
    flow["active_beat_id"] =
        !_beats.empty() && _beats.back().is_object() ? get_string(_beats.back(), "id") : "";
    flow["phase"] = PHASE_COMPLETE;
    flow["completed_beat_ids"] = std::move(completed);
    flow["migration_log"].push_back(Value{{"reason", MIGRATION_DONE}});
    return flow;
  }

  // 3. Resume after the furthest beat whose quest is done.
  int64_t furthest = -1;
  // The loop runs to the end, so the last match counts, not the first gap. If the quests of beats
  // 1 and 4 are done and those of 2 and 3 are not, furthest is 4, beats 0 to 4 are marked
  // completed and play resumes at beat 5.
  for (size_t i = 0; i < _beats.size(); ++i) {
    const std::string quest = get_string(_beats[i], "quest_id");
    if (!quest.empty() && std::find(done.begin(), done.end(), quest) != done.end()) {
      furthest = static_cast<int64_t>(i);
    }
  }
  if (furthest >= 0) {
    // Beats without a quest, such as pure story or choice beats, are marked too; otherwise the
    // completed list would have holes before the beat that becomes active. No effects or branches
    // are filled in for beats passed over this way.
    for (int64_t i = 0; i <= furthest; ++i) {
      const std::string id = get_string(_beats[i], "id");
      if (!id.empty() && !list_has_text(flow["completed_beat_ids"], id))
        flow["completed_beat_ids"].push_back(id);
    }
    // Follows the order of the beat list, whereas complete_and_advance follows next_beat_id during
    // play. The two agree as long as the data lists the beats in the order they link to each
    // other.
    const size_t next = static_cast<size_t>(furthest) + 1;
    if (next < _beats.size() && _beats[next].is_object()) {
      flow = activate_beat(std::move(flow), get_string(_beats[next], "id"));
    } else {
      flow["phase"] = PHASE_COMPLETE;
      flow["active_quest_id"] = "";
      flow["pending_story_ids"] = Value::array();
    }
    // Written after the activation, so the entry names the beat and quest the flow now stands at.
    flow["migration_log"].push_back(Value{{"reason", MIGRATION_INFERRED},
                                          {"completed_quests", words(done)},
                                          {"active_beat_id", get_string(flow, "active_beat_id")},
                                          {"active_quest_id", get_string(flow, "active_quest_id")}});
    return flow;
  }

  // 4. The first beat that waits for a quest.
  for (const Value& beat : _beats) {
    // No quest is done yet, so the flow starts at the first beat that has one. Beats before it are
    // passed over and are not entered as completed.
    if (!beat.is_object() || get_string(beat, "quest_id").empty() || get_string(beat, "id").empty()) continue;
    flow = activate_beat(std::move(flow), get_string(beat, "id"));
    flow["migration_log"].push_back(Value{{"reason", MIGRATION_QUEST},
                                          {"active_beat_id", get_string(flow, "active_beat_id")},
                                          {"active_quest_id", get_string(flow, "active_quest_id")}});
    return flow;
  }

  // 5. Start at the first beat.
  if (_first_beat.empty()) return flow;
  flow = activate_beat(std::move(flow), _first_beat);
  flow["migration_log"].push_back(Value{{"reason", MIGRATION_FIRST}});
  return flow;
}

// ============================================================================
// Beat transitions
// ============================================================================

Value Chapter1MainlineFlowSystem::activate_beat(Value flow, const std::string& beat_id) const {
  // Works on a copy of the flow and returns it. An unknown beat ends the flow as complete but
  // leaves the previous active_beat_id and any waiting activation block untouched.
  const Value* beat = beat_ptr(beat_id);
  if (beat == nullptr) {
    flow["phase"] = PHASE_COMPLETE;
    flow["active_quest_id"] = "";
    flow["pending_story_ids"] = Value::array();
    return flow;
  }
  flow["active_beat_id"] = beat_id;
  // Cleared first, and named again only in the task branch, so a beat that opens with a story does
  // not yet wait for its quest.
  flow["active_quest_id"] = "";
  // A block not yet taken is kept: the next beat's block joins it instead of
  // silently dropping the earlier beat's activation effects.
  flow["_pending_activation_effects"] =
      merge_effects(pass_through(get_value(flow, "_pending_activation_effects")),
                    pass_through(get_value(*beat, "activation_effects")));
  const std::vector<std::string> intro = id_list(get_array(*beat, "intro_story_ids"), true);
  const std::string quest = get_string(*beat, "quest_id");
  flow["pending_story_ids"] = Value::array();
  // The first thing the beat has to wait for picks the phase: intro stories, then its quest, then
  // a choice or command. A beat with intro story s1 and quest q starts as story_pending with no
  // active quest; once s1 is read, advance_after_story moves it on to q.
  if (!intro.empty()) {
    flow["phase"] = PHASE_STORY;
    flow["pending_story_ids"] = words(intro);
  } else if (!quest.empty()) {
    flow["phase"] = PHASE_TASK;
    flow["active_quest_id"] = quest;
  } else if (non_empty_map(*beat, "choice_story_ids") || get_bool(*beat, "requires_command")) {
    flow["phase"] = PHASE_CHOICE;
  } else {
    // A beat with nothing to wait for leaves the flow complete at that beat; next_beat_id is not
    // followed from here.
    flow["phase"] = PHASE_COMPLETE;
  }
  return flow;
}

// Ends the active step. If the beat has completion stories it stays the active beat and they are
// queued, and it enters the completed list when the last one has been read. Without any, the flow
// moves on at once. A null beat is allowed and is treated as having no stories.
Value Chapter1MainlineFlowSystem::finish_active_beat(Value flow, const Value* beat) const {
  flow["active_quest_id"] = "";
  const std::vector<std::string> stories =
      beat != nullptr ? id_list(get_array(*beat, "completion_story_ids"), true) : std::vector<std::string>{};
  if (stories.empty()) return complete_and_advance(std::move(flow));
  flow["phase"] = PHASE_STORY;
  flow["pending_story_ids"] = words(stories);
  return flow;
}

Value Chapter1MainlineFlowSystem::settle_beat_completion(Value flow, const Value& beat,
                                                         const std::string& branch, const Value& narration,
                                                         const Value& extra) const {
  // The branch is recorded before the beat is finished. When completion stories follow,
  // advance_after_story finds it after the last one and moves on; without it a beat with
  // requires_command would return to its choice phase.
  ensure_dict(flow, "selected_branches")[get_string(beat, "id")] = branch;
  flow = finish_active_beat(std::move(flow), &beat);
  // Completion effects come first and the activation block is merged on top, because finishing the
  // beat may already have activated the next one. For a resource change of 5 on completion and 3
  // on activation, the settled sum is 8.
  Value effects = pass_through(get_value(beat, "completion_effects"));
  take_activation_block(flow, effects);
  effects["mainline_flow"] = flow;
  effects["narration"] = narration;
  // The beat id and phase are read from the flow after the transition, so they may already name
  // the following beat, while the title and body still speak of the step just settled.
  Value result{{"success", true},
               {"blocked", false},
               {"advanced", false},
               {"title", narration["title"]},
               {"body", narration["body"]},
               {"emphasis", narration["emphasis"]},
               {"active_beat_id", get_string(flow, "active_beat_id")},
               {"phase", get_string(flow, "phase")}};
  // Extra entries may replace the fields set above. pending_story_id is written after them and so
  // cannot be replaced.
  for (const auto& [key, value] : extra.items()) result[key] = value;
  result["pending_story_id"] = front_pending(flow);
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

// The one place where normal play adds a beat to the completed list. The test before the push
// keeps a beat from being listed twice, for instance when a flow is resumed at a beat that is
// already there.
Value Chapter1MainlineFlowSystem::complete_and_advance(Value flow) const {
  const std::string id = get_string(flow, "active_beat_id");
  if (!id.empty() && !list_has_text(array_ref(flow, "completed_beat_ids"), id)) {
    ensure_array(flow, "completed_beat_ids").push_back(id);
  }
  const Value* beat = beat_ptr(id);
  const std::string next = beat != nullptr ? get_string(*beat, "next_beat_id") : "";
  // Handles the end of the chain and a link to an unknown id alike, since beat_ptr answers null
  // for both an empty and an unknown id. The active beat id stays on the beat just completed.
  if (beat_ptr(next) == nullptr) {
    flow["phase"] = PHASE_COMPLETE;
    flow["active_quest_id"] = "";
    flow["pending_story_ids"] = Value::array();
    return flow;
  }
  return activate_beat(std::move(flow), next);
}

// Decides what follows once a story has been taken from the queue. It is also called while stories
// remain, and then hands the flow back unchanged.
Value Chapter1MainlineFlowSystem::advance_after_story(Value flow, const Value& state) const {
  if (!array_ref(flow, "pending_story_ids").empty()) return flow;
  const std::string id = get_string(flow, "active_beat_id");
  const Value* beat_p = beat_ptr(id);
  const Value beat = beat_p != nullptr ? *beat_p : Value::object();
  // The recorded branch tells the two passes through a choice beat apart. After the intro stories
  // nothing is recorded, so the choice is offered; after the result stories the branch is there,
  // and the flow goes on to the quest or the next beat.
  const bool settled = has_selected(flow, id);
  if (!settled && (non_empty_map(beat, "choice_story_ids") || get_bool(beat, "requires_command"))) {
    flow["phase"] = PHASE_CHOICE;
    flow["active_quest_id"] = "";
    flow["pending_story_ids"] = Value::array();
    return flow;
  }
  const std::string quest = get_string(beat, "quest_id");
  // A quest that is already done is skipped rather than waited for. observe_command reacts when a
  // quest enters the completed list during a command, so a task phase opened for a finished quest
  // would not get that signal from later commands.
  if (!quest.empty() && !quest_completed(state, quest)) {
    flow["phase"] = PHASE_TASK;
    flow["active_quest_id"] = quest;
    return flow;
  }
  return complete_and_advance(std::move(flow));
}

// Accepts the quest list, the quest's own flag or any of its completion flags. This is wider than
// the test in observe_command and reconcile_state, which look at the quest list alone.
bool Chapter1MainlineFlowSystem::quest_completed(const Value& state, const std::string& quest_id) const {
  if (quest_id.empty()) return false;
  if (list_has_text(array_ref(dict_ref(state, "quest_state"), "completed_ids"), quest_id)) return true;
  if (flag(state, "quest_completed_" + quest_id)) return true;
  auto it = _quest_flags.find(quest_id);
  if (it == _quest_flags.end()) return false;
  for (const auto& f : it->second) {
    if (flag(state, f)) return true;
  }
  return false;
}

// ============================================================================
// Effect blocks and merging
// ============================================================================

Value Chapter1MainlineFlowSystem::pass_through(const Value& block) {
  // Limits what story and beat data can change to the listed keys. Effects such as story_change,
  // story_script_change and mainline_flow are not on the list; the code adds them itself after
  // this filter.
  Value out = Value::object();
  if (!block.is_object()) return out;
  for (const std::string& key : PASS_THROUGH_KEYS) {
    if (const Value* v = find(block, key)) out[key] = *v;
  }
  return out;
}

// Joins two effect blocks where the second happens later, so the order of the arguments matters
// for set-style and replaced keys. A base that is no map counts as empty, and a later block that
// is no map changes nothing.
Value Chapter1MainlineFlowSystem::merge_effects(const Value& base, const Value& followup) {
  Value out = base.is_object() ? base : Value::object();
  if (!followup.is_object()) return out;
  for (const auto& [key, value] : followup.items()) {
    Value* present = find(out, key);
    // The first narration stays, so the text of a story just read is not replaced by the words of
    // evidence settled in the same step. If the base has none, the later one is taken by the next
    // test.
    if (key == "narration" && present != nullptr) continue;
    if (present == nullptr) {
      out[key] = value;
    } else if (LIST_KEYS.count(key) > 0) {
      // Base ids come first, and later ones are added if they are not there yet: ["a", "b"] joined
      // with ["b", "c"] gives ["a", "b", "c"].
      std::vector<std::string> joined = id_list(*present, true);
      for (const std::string& id : id_list(value, true)) {
        if (std::find(joined.begin(), joined.end(), id) == joined.end()) joined.push_back(id);
      }
      *present = words(joined);
    } else if (DELTA_KEYS.count(key) > 0) {
      *present = add_delta_maps(*present, value, 1);
    } else if (key == "chapter1_longform_delta") {
      *present = add_delta_maps(*present, value, 2);
    } else if (SET_KEYS.count(key) > 0 && present->is_object() && value.is_object()) {
      for (const auto& [k, v] : value.items()) (*present)[k] = v;
    } else if (key == "inventory_ensure_min" && present->is_object() && value.is_object()) {
      // Two minimum amounts are not added; the larger one meets both. A minimum of 3 followed by 5
      // gives 5, and 5 followed by 3 stays 5. An item new to the base, or one whose values are not
      // both numbers, takes the later value.
      for (const auto& [k, v] : value.items()) {
        Value* held = find(*present, k);
        if (held != nullptr && is_number(*held) && is_number(v)) {
          if (as_int(v) > as_int(*held)) *held = v;
        } else {
          (*present)[k] = v;
        }
      }
    } else if (key == "knowledge_points_gain" && is_number(*present) && is_number(value)) {
      *present = add_numbers(*present, value);
    } else {
      *present = value;
    }
  }
  return out;
}

// ============================================================================
// Story conditions and the pending-story preview
// ============================================================================

bool Chapter1MainlineFlowSystem::conditions_hold(const Value& conditions, const Value& state) const {
  // All conditions must hold together, and a missing block holds. A key that none of the branches
  // knows is passed over without failing, so a new kind of condition has no effect until it gets a
  // branch here.
  if (!conditions.is_object()) return true;
  const Value& completed = array_ref(dict_ref(state, "quest_state"), "completed_ids");
  for (const auto& [key, value] : conditions.items()) {
    if (key == "story_flag") {
      // An empty list holds here, as no flag fails the test. Under any_story_flag an empty list
      // does not hold, since nothing sets its result to true.
      for (const auto& f : id_list(value, true)) {
        if (!flag(state, f)) return false;
      }
    } else if (key == "any_story_flag") {
      bool any = false;
      for (const auto& f : id_list(value, true)) any = any || flag(state, f);
      if (!any) return false;
    } else if (key == "quest_completed") {
      // Looks at the quest list and the quest's own flag. The completion flags from the quest
      // data, which the method quest_completed also accepts, do not count for a story condition.
      for (const auto& q : id_list(value, true)) {
        if (!list_has_text(completed, q) && !flag(state, "quest_completed_" + q)) return false;
      }
    } else if (key == "unlock") {
      for (const auto& u : id_list(value, true)) {
        if (!get_bool(dict_ref(state, "unlocks"), u)) return false;
      }
    } else if (key == "min_npc_affection") {
      // A block that is no map is skipped rather than failed; the resource and inventory branches
      // do the same.
      if (!value.is_object()) continue;
      for (const auto& [name, need] : value.items()) {
        if (get_int(dict_ref(state, "npc_affections"), name) < as_int(need)) return false;
      }
    } else if (key == "min_day") {
      if (TimeProgressionSystem::absolute_day_from_state(state) < as_int(value)) return false;
    } else if (key == "min_resource") {
      if (!value.is_object()) continue;
      for (const auto& [name, need] : value.items()) {
        // Resources are looked up by name directly on the state and compared as floats, while
        // inventory amounts come from their own section and are compared as integers.
        if (get_float(state, name) < as_float(need)) return false;
      }
    } else if (key == "inventory_has") {
      if (!value.is_object()) continue;
      for (const auto& [item, need] : value.items()) {
        if (get_int(dict_ref(state, "inventory"), item) < as_int(need)) return false;
      }
    } else if (key == "min_village_attitude") {
      if (get_int(state, "village_attitude") < as_int(value)) return false;
    } else if (key == "min_prestige") {
      if (get_int(state, "prestige") < as_int(value)) return false;
    }
  }
  return true;
}

// Makes the same three tests in the same order as consume_refusal: something to read, a known
// node, conditions met. A change to one belongs in the other as well, or the preview would promise
// a story that the command then refuses.
Value Chapter1MainlineFlowSystem::pending_story_preview(const Value& state, const Value& flow) const {
  const std::string phase = get_string(flow, "phase");
  const std::string front = front_pending(flow);
  if ((phase != PHASE_STORY && phase != PHASE_CHOICE) || front.empty()) {
    Value out = blocked_answer(mainline_refusal(LOCKED_TITLE, LOCKED_BODY, words({"当前急务"})));
    out["pending_story_id"] = "";
    return out;
  }
  const Value* node = node_ptr(front);
  if (node == nullptr) {
    Value out = blocked_answer(mainline_refusal(MISSING_NODE_TITLE, MISSING_NODE_BODY, words({"剧情节点"})));
    out["pending_story_id"] = front;
    return out;
  }
  if (!conditions_hold(get_value(*node, "conditions"), state)) {
    // The node's own blocked block is used with all its members, and the default words appear only
    // if it is empty. The status fields are written afterwards, so the data cannot mark a blocked
    // story as a success.
    Value out = get_dict(*node, "blocked");
    if (out.empty())
      out = Value{{"title", CONDITION_TITLE}, {"body", CONDITION_BODY}, {"emphasis", words({"当前急务"})}};
    out["success"] = false;
    out["blocked"] = true;
    out["advanced"] = false;
    out["pending_story_id"] = front;
    out["node"] = *node;
    return out;
  }
  // The preview prefers the short summary and falls back to the full text, then to a fixed line.
  // Consuming the story uses the full text first and does not look at the summary.
  std::string body = get_string(*node, "summary_text");
  if (body.empty()) body = get_string(*node, "text");
  if (body.empty()) body = NEW_STORY_BODY;
  const std::string title = get_string(*node, "title");
  return Value{{"success", true},
               {"blocked", false},
               {"advanced", false},
               {"title", title.empty() ? NEW_STORY_TITLE : title},
               {"body", body},
               {"emphasis", get_array(*node, "emphasis")},
               {"pending_story_id", front},
               {"node", *node}};
}

// ============================================================================
// Consuming a story
// ============================================================================

namespace {

// A story whose conditions fail answers with its own blocked words (or the
// default ones), as they stand: an empty emphasis highlights nothing.
Verdict conditions_refusal(const Value& node, const std::string& front) {
  const Value words_of = get_dict(node, "blocked");
  Refusal r = words_of.empty() ? refusal(CONDITION_TITLE, CONDITION_BODY, words({"当前急务"}))
                               : Refusal{get_string(words_of, "title"), get_string(words_of, "body"),
                                         get_array(words_of, "emphasis"), true};
  Value extra = Value::object();
  // Title, body and emphasis already sit in the refusal itself, so only the node's other blocked
  // members are carried as extras. The three fixed fields come after the loop and override members
  // of the same name.
  for (const auto& [key, value] : words_of.items()) {
    if (key != "title" && key != "body" && key != "emphasis") extra[key] = value;
  }
  extra["advanced"] = false;
  extra["pending_story_id"] = front;
  extra["node"] = node;
  return with_extra(std::move(r), std::move(extra));
}

}  // namespace

Verdict Chapter1MainlineFlowSystem::consume_refusal(const Value& state, const Value& flow) const {
  // The choice phase is let through as well, provided a story is queued. In the usual choice phase
  // the queue is empty, and the story counts as locked.
  const std::string phase = get_string(flow, "phase");
  const std::string front = front_pending(flow);
  if ((phase != PHASE_STORY && phase != PHASE_CHOICE) || front.empty()) {
    return with_extra(refusal(LOCKED_TITLE, LOCKED_BODY, words({"当前急务"})),
                      Value{{"advanced", false}, {"pending_story_id", ""}});
  }
  const Value* node = node_ptr(front);
  // The one refusal that does not say "advanced".
  if (node == nullptr)
    return with_extra(refusal(MISSING_NODE_TITLE, MISSING_NODE_BODY, words({"剧情节点"})),
                      Value{{"pending_story_id", front}});
  if (!conditions_hold(get_value(*node, "conditions"), state)) return conditions_refusal(*node, front);
  return {};
}

// Requires that consume_refusal found nothing on the same flow: the node is dereferenced and the
// queue's first element erased without a test. One call reads one story and returns its effects
// together with the flow that follows.
Value Chapter1MainlineFlowSystem::consume_front_story(const Value& state, Value flow) const {
  // The id is copied as text before the erase below and is needed until the end. The node
  // reference points into the system's own table, not into the flow, so changes to the flow do not
  // disturb it.
  const std::string front = front_pending(flow);
  const Value& node = *node_ptr(front);
  Value& pending = flow["pending_story_ids"];
  pending.erase(pending.begin());
  flow["active_quest_id"] = "";

  Value effects = pass_through(get_value(node, "on_view"));
  std::string chapter = get_string(node, "chapter_id");
  if (chapter.empty()) chapter = DEFAULT_CHAPTER;
  // Added after the filter, as story_change is not a pass-through key. The cursor is the node's
  // position in the data; for the third node of a list without repeats or skipped records it is 2.
  Value story_change{{"cursor", node_cursor(front)}, {"current_node_id", front}, {"chapter_id", chapter}};
  if (has(node, "ending_type")) story_change["ending_type"] = get_value(node, "ending_type");
  effects["story_change"] = std::move(story_change);
  std::string title = get_string(node, "title");
  if (title.empty()) title = STORY_NARRATION_TITLE;
  std::string body = get_string(node, "text");
  if (body.empty()) body = get_string(node, "body");
  Value narration{{"title", title}, {"body", body}, {"emphasis", get_array(node, "emphasis")}};
  effects["narration"] = narration;

  // Runs before the two shortcuts below, because both look for the choice phase that this call may
  // open.
  flow = advance_after_story(std::move(flow), state);
  // The story just read was the beat's own choice script and the reader
  // already took its choice: that answer settles the beat, so the choice is
  // not asked a second time.
  const std::string answered = choice_answered_while_reading(state, flow, node);
  if (!answered.empty()) {
    // The new flow is lifted out and the remaining effects are merged. The flow must not travel
    // through merge_effects, as it is changed again further down and written once at the end.
    Value chosen = settle_choice(state, flow, answered, Value::object(), front);
    flow = get_dict(chosen, "mainline_flow");
    chosen.erase("mainline_flow");
    chosen.erase("narration");
    effects = merge_effects(effects, chosen);
  }
  // Evidence recorded earlier may already satisfy a command beat the flow has just reached, and
  // then the beat is settled in the same step. After an answered choice the phase is
  // story_pending, so this adds nothing. The state passed in does not yet contain the effects
  // gathered here.
  const Value evidence = complete_command_beat_from_flow(state, flow);
  if (!evidence.empty()) {
    Value evidence_effects = get_dict(evidence, "effects");
    flow = get_dict(evidence_effects, "mainline_flow");
    evidence_effects.erase("mainline_flow");
    effects = merge_effects(effects, evidence_effects);
  }
  // Taken from the final flow, after the choice and evidence steps, so the activation effects of a
  // beat reached on the way are applied now, and the flow stored next no longer holds them.
  take_activation_block(flow, effects);
  effects["mainline_flow"] = flow;

  // The title and body are those of the story just read, even when a choice or evidence moved the
  // flow further. The summary at the end shows where it stands now.
  Value result{{"success", true},
               {"blocked", false},
               {"advanced", true},
               {"title", narration["title"]},
               {"body", narration["body"]},
               {"emphasis", narration["emphasis"]},
               {"current_node_id", front},
               {"node", node},
               {"mainline_flow", flow_summary(flow)}};
  return accepted(std::move(effects), std::move(result));
}

// A script read or skipped must name the front story (or nothing): its node
// id, else its story node id, and a script id that is the node's script.
Value Chapter1MainlineFlowSystem::consume_after_script(const Value& state, const Value& command) const {
  Value flow = ensure_flow(state);
  const std::string phase = get_string(flow, "phase");
  const std::string front = front_pending(flow);
  // Left null outside the reading phases and for an unknown node. The id tests are then skipped,
  // and consume_refusal below supplies the reason.
  const Value* node = (phase == PHASE_STORY || phase == PHASE_CHOICE) ? node_ptr(front) : nullptr;
  if (node != nullptr) {
    std::string node_id = get_string(command, "node_id");
    if (node_id.empty()) node_id = get_string(command, "story_node_id");
    const std::string script_id = get_string(command, "script_id");
    const std::string script_ref = get_string(*node, "script_ref");
    // A script of some other story yields an empty answer, meaning no change, and not a refusal.
    // Reading an unrelated script therefore leaves the queue as it is.
    if (!node_id.empty() && node_id != front) return Value::object();
    // Compared only if both sides name a script, so a command without a script id, or a node
    // without a script, can still match.
    if (!script_id.empty() && !script_ref.empty() && script_id != script_ref) return Value::object();
  }
  if (const Verdict verdict = consume_refusal(state, flow)) return refused(*verdict);
  return consume_front_story(state, std::move(flow));
}

Verdict Chapter1MainlineFlowSystem::check_consume(const Value& state, const Value& /*command*/) const {
  // The command is not looked at: the front of the queue alone decides which story is read. The
  // loose form of the flow is enough, as the check needs just the phase and the queue.
  Value formed;
  return consume_refusal(state, story_flow(state, formed));
}

Value Chapter1MainlineFlowSystem::build_consume(const Value& state, const Value& /*command*/,
                                                Value& /*rolls*/) const {
  // Uses the full flow instead of the loose form, because the flow built here is written back to
  // the state and has to be complete and repaired.
  return consume_front_story(state, ensure_flow(state));
}

Value Chapter1MainlineFlowSystem::preview_consume(const Value& state, const Value& /*command*/,
                                                  const Verdict& /*verdict*/) const {
  // The verdict is ignored and the tests are made again, since the preview returns more than the
  // refusal's words, such as the node and its pending id.
  Value formed;
  return Value{{"mainline", pending_story_preview(state, story_flow(state, formed))}};
}

// ============================================================================
// Actions
// ============================================================================

Verdict Chapter1MainlineFlowSystem::action_refusal(const Value& flow, const Value& command,
                                                   bool choice) const {
  // The first failing test supplies the message, so the order runs from the general to the
  // particular: beat, phase, queue, named beat, then the rules for a choice or a command. A pass
  // guarantees to the caller that the active beat exists.
  const std::string beat_id = get_string(flow, "active_beat_id");
  const Value* beat = beat_ptr(beat_id);
  if (beat == nullptr) return mainline_refusal(NO_BEAT_TITLE, NO_BEAT_BODY, words({"主线阶段"}));
  if (get_string(flow, "phase") != PHASE_CHOICE) {
    return mainline_refusal(NOT_CHOICE_PHASE_TITLE, NOT_CHOICE_PHASE_BODY, words({"当前前情", "主线任务"}));
  }
  if (!array_ref(flow, "pending_story_ids").empty()) {
    return mainline_refusal(STORIES_PENDING_TITLE, STORIES_PENDING_BODY, words({"当前纪事"}));
  }
  // Naming a beat is optional. If the command does name one it must be the active beat, so a
  // command meant for an earlier beat cannot settle the present one.
  const std::string wanted = get_string(command, "beat_id");
  if (!wanted.empty() && wanted != beat_id)
    return mainline_refusal(OTHER_BEAT_TITLE, OTHER_BEAT_BODY, words({"当前急务"}));
  if (choice) {
    // Beats that require evidence refuse the direct choice, and the branch below refuses the
    // direct command in the same way. They are settled from evidence by the observer, the
    // reconcile step or the reading of a story.
    if (requires_evidence(*beat))
      return mainline_refusal(NEEDS_EVIDENCE_TITLE, NEEDS_EVIDENCE_CHOICE_BODY, words({"真实操作"}));
    if (!non_empty_map(*beat, "choice_story_ids")) {
      return mainline_refusal(NOT_CHOICE_BEAT_TITLE, NOT_CHOICE_BEAT_BODY, words({"主线处置"}));
    }
    // The id must be a key of the beat's own table. Whether that key leads to any story is tested
    // separately in check_choice.
    const std::string choice_id = get_string(command, "choice_id");
    if (choice_id.empty() || !has(dict_ref(*beat, "choice_story_ids"), choice_id)) {
      return mainline_refusal(UNKNOWN_CHOICE_TITLE, UNKNOWN_CHOICE_BODY, words({"分支处置"}));
    }
  } else {
    if (requires_evidence(*beat)) {
      return mainline_refusal(NEEDS_EVIDENCE_TITLE, NEEDS_EVIDENCE_COMMAND_BODY, words({"真实业务命令"}));
    }
    if (!get_bool(*beat, "requires_command"))
      return mainline_refusal(NO_COMMAND_TITLE, NO_COMMAND_BODY, words({"主线行动"}));
  }
  return {};
}

namespace {

Value action_narration(const Value& command, const Value& beat, bool choice) {
  // The command's own words come first, then the beat's title, then fixed texts. The body skips
  // the beat and goes straight from the command to the default for a choice or a command.
  std::string title = get_string(command, "title");
  if (title.empty()) title = get_string(beat, "title");
  if (title.empty()) title = ACTION_TITLE;
  std::string body = get_string(command, "body");
  if (body.empty()) body = choice ? ACTION_CHOICE_BODY : ACTION_COMMAND_BODY;
  return Value{{"title", title},
               {"body", body},
               {"emphasis", choice ? words({"抉择", "结果纪事"}) : words({"结果纪事"})}};
}

// The stories a choice queues, in order, each once.
std::vector<std::string> choice_queue(const Value& beat, const std::string& choice) {
  return id_list(get_value(dict_ref(beat, "choice_story_ids"), choice), true);
}

}  // namespace

// A choice that queues no story is refused too: it would leave the beat with nothing to read.
Verdict Chapter1MainlineFlowSystem::check_choice(const Value& state, const Value& command) const {
  const Value flow = ensure_flow(state);
  if (Verdict verdict = action_refusal(flow, command, true)) return verdict;
  // Dereferencing the beat is sound only because action_refusal has just returned nothing, which
  // includes that the beat exists. build_choice in turn relies on this test when it takes the
  // front of the queue.
  if (choice_queue(*beat_ptr(get_string(flow, "active_beat_id")), get_string(command, "choice_id")).empty())
    return mainline_refusal(EMPTY_QUEUE_TITLE, EMPTY_QUEUE_BODY, words({"结果纪事"}));
  return {};
}

Verdict Chapter1MainlineFlowSystem::check_complete(const Value& state, const Value& command) const {
  return action_refusal(ensure_flow(state), command, false);
}

Value Chapter1MainlineFlowSystem::preview_action(const Value& state, const Value& /*command*/,
                                                 const Verdict& verdict) const {
  // A filled verdict is a refusal. Past this line the beat is known to exist, as the checks refuse
  // without it, so it may be dereferenced below.
  if (verdict) return Value{{"mainline", blocked_answer(*verdict)}};
  const std::string beat_id = get_string(ensure_flow(state), "active_beat_id");
  const std::string title = get_string(*beat_ptr(beat_id), "title");
  return Value{{"mainline", Value{{"success", true},
                                  {"blocked", false},
                                  {"title", title.empty() ? ACTION_PREVIEW_TITLE : title},
                                  {"body", ACTION_PREVIEW_BODY},
                                  {"emphasis", words({"真实行动", "结果纪事"})},
                                  {"active_beat_id", beat_id}}}};
}

// The choice id the story reader recorded for the beat's choice script while
// the player read `node`, when `node` is told by that very script and the beat
// now stands at its choice; "" otherwise.
std::string Chapter1MainlineFlowSystem::choice_answered_while_reading(const Value& state, const Value& flow,
                                                                      const Value& node) const {
  // Called right after the story left the queue. The guards follow the rules a direct choice has
  // to meet, so an answer given inside a script cannot settle anything that
  // mainline.resolve_choice would refuse.
  if (get_string(flow, "phase") != PHASE_CHOICE || !array_ref(flow, "pending_story_ids").empty()) return "";
  const std::string beat_id = get_string(flow, "active_beat_id");
  const Value* beat = beat_ptr(beat_id);
  if (beat == nullptr || requires_evidence(*beat) || !non_empty_map(*beat, "choice_story_ids")) return "";
  // A branch that is already recorded is not overwritten by an answer still kept in the state.
  if (has(dict_ref(flow, "selected_branches"), beat_id)) return "";
  const std::string script = get_string(*beat, "choice_script_id");
  // The story just read must be told by the beat's choice script. An answer recorded for that
  // script earlier does not count while some other story is being read.
  if (script.empty() || get_string(node, "script_ref") != script) return "";
  // A choice that sends a command of its own (a market order) is still made on its page.
  const std::string choice = text_of(get_value(dict_ref(state, "story_branch_choices"), script));
  if (choice.empty() || !has(dict_ref(*beat, "choice_story_ids"), choice)) return "";
  if (has(dict_ref(*beat, "choice_commands"), choice)) return "";
  // The same rule as in check_choice: a choice that would queue nothing is left for the player,
  // not settled here.
  if (choice_queue(*beat, choice).empty()) return "";
  return choice;
}

// The effects of settling `choice` on the flow's beat; the new flow is under
// "mainline_flow".
Value Chapter1MainlineFlowSystem::settle_choice(const Value& /*state*/, Value flow, const std::string& choice,
                                                const Value& command, const std::string& node_id) const {
  // Expects a known active beat and a choice with stories; both callers have made sure of that. It
  // does not complete the beat: the result stories are queued, and the beat is completed once they
  // are read and no open quest remains.
  const std::string beat_id = get_string(flow, "active_beat_id");
  const Value& beat = *beat_ptr(beat_id);
  const std::vector<std::string> queue = choice_queue(beat, choice);
  ensure_dict(flow, "selected_branches")[beat_id] = choice;
  flow["active_quest_id"] = "";
  flow["phase"] = PHASE_STORY;
  flow["pending_story_ids"] = words(queue);

  Value effects = pass_through(get_value(dict_ref(beat, "choice_effects"), choice));
  const std::string script = get_string(beat, "choice_script_id");
  // Recorded only for beats with a choice script. The node id comes from the caller: the story
  // just read when the answer was given inside it, or the state's current node for a direct
  // choice.
  if (!script.empty()) {
    effects["story_script_change"] =
        Value{{"selected_choice_id", choice}, {"selected_script_id", script}, {"selected_node_id", node_id}};
  }
  effects["mainline_flow"] = flow;
  effects["narration"] = action_narration(command, beat, true);
  return effects;
}

Value Chapter1MainlineFlowSystem::build_choice(const Value& state, const Value& command,
                                               Value& /*rolls*/) const {
  const Value flow = ensure_flow(state);
  const std::string beat_id = get_string(flow, "active_beat_id");
  const Value& beat = *beat_ptr(beat_id);
  const std::string choice = get_string(command, "choice_id");
  // Worked out again just for the first story id in the result. Taking the front below needs a
  // queue with entries, which check_choice has ensured.
  const std::vector<std::string> queue = choice_queue(beat, choice);
  // An activation block still waiting in the flow is not taken out here. It stays in the stored
  // flow and is applied when a story is next consumed or a beat completion is settled.
  Value effects = settle_choice(state, flow, choice, command, get_string(state, "current_node_id"));
  const Value narration = effects["narration"];
  Value result{{"success", true},
               {"blocked", false},
               {"advanced", false},
               {"title", narration["title"]},
               {"body", narration["body"]},
               {"emphasis", narration["emphasis"]},
               {"active_beat_id", beat_id},
               {"phase", PHASE_STORY},
               {"mainline_choice_id", choice},
               {"pending_story_id", queue.front()}};
  return accepted(std::move(effects), std::move(result));
}

Value Chapter1MainlineFlowSystem::build_complete(const Value& state, const Value& command,
                                                 Value& /*rolls*/) const {
  Value flow = ensure_flow(state);
  const Value beat = *beat_ptr(get_string(flow, "active_beat_id"));
  std::string action = text_of(get_value(command, "action_id"));
  // Only a missing key gets the default name. The action id becomes the beat's entry under
  // selected_branches, where it also marks the beat as settled.
  if (!has(command, "action_id")) action = "mainline_complete";
  return settle_beat_completion(std::move(flow), beat, action, action_narration(command, beat, false));
}

// ============================================================================
// Observer and reconcile
// ============================================================================

Value Chapter1MainlineFlowSystem::quest_transition(Value flow, const std::string& quest_id) const {
  // Used when a quest ends the task phase. The flow is its only effect: there is no narration, and
  // an activation block brought in by a new beat stays inside the flow until a later step takes
  // it.
  const Value* beat = beat_ptr(get_string(flow, "active_beat_id"));
  flow = finish_active_beat(std::move(flow), beat);
  // Built before the return line, which moves the flow away; reading the beat id and phase after
  // that move would find an emptied value.
  Value result{{"success", true},
               {"mainline_quest_completed", quest_id},
               {"active_beat_id", get_string(flow, "active_beat_id")},
               {"phase", get_string(flow, "phase")}};
  return Value{{"effects", Value{{"mainline_flow", std::move(flow)}}}, {"result", std::move(result)}};
}

Value Chapter1MainlineFlowSystem::observe_command(const Value& before, const Value& state,
                                                  const Value& command, const Value& result) const {
  // Failed commands change nothing in the mainline, even if the state would already satisfy the
  // beat.
  if (!get_bool(result, "success")) return Value::object();
  const std::string type = get_string(command, "type");
  if (type == "story.mark_script_read" || type == "story.skip_script")
    return consume_after_script(state, command);
  // These commands took their story in their own build. Going on from here would let one command
  // move the flow a second time.
  if (type == "story.advance" || type == "mainline.consume_story") return Value::object();

  // The flow before the command, worked out once for both checks (read in
  // place when it is in form).
  Value scratch;
  // The flow comes from before the command and the evidence from the state after it. The command
  // is thus measured against the beat the player stood at when giving it.
  const Value& flow = flow_in_place(before, scratch);
  Value evidence = observe_evidence_completion(flow, state);
  if (!evidence.empty()) return evidence;

  const std::string quest = get_string(flow, "active_quest_id");
  if (get_string(flow, "phase") != PHASE_TASK || quest.empty()) return Value::object();
  // Both tests together demand that this very command completed the quest: absent from the list
  // before, present after. A quest that was on the list already is left to reconcile_state.
  if (list_has_text(array_ref(dict_ref(before, "quest_state"), "completed_ids"), quest))
    return Value::object();
  if (!list_has_text(array_ref(dict_ref(state, "quest_state"), "completed_ids"), quest))
    return Value::object();
  return quest_transition(flow, quest);
}

// Catches up a state that has no earlier state to compare with. It asks whether the active quest
// is on the completed list, not whether it just got there. Evidence for beats with a choice is not
// settled here, only for command beats. An empty answer means nothing was due.
Value Chapter1MainlineFlowSystem::reconcile_state(const Value& state) const {
  Value scratch;
  const Value& flow = flow_in_place(state, scratch);
  const std::string quest = get_string(flow, "active_quest_id");
  if (get_string(flow, "phase") == PHASE_TASK && !quest.empty() &&
      list_has_text(array_ref(dict_ref(state, "quest_state"), "completed_ids"), quest)) {
    return quest_transition(flow, quest);
  }
  return complete_command_beat_from_flow(state, flow);
}

// ============================================================================
// Evidence completion
// ============================================================================

bool Chapter1MainlineFlowSystem::requires_evidence(const Value& beat) {
  // Only a filled list counts. A beat that has evidence_by_branch but no required_evidence_ids is
  // not treated as an evidence beat.
  const Value* ids = find(beat, "required_evidence_ids");
  return ids != nullptr && ids->is_array() && !ids->empty();
}

Value Chapter1MainlineFlowSystem::effective_required_ids(const Value& beat, const Value& flow) {
  // A branch table takes the place of the general list entirely; the two are not combined.
  const Value& by_branch = dict_ref(beat, "evidence_by_branch");
  if (by_branch.empty()) return get_array(beat, "required_evidence_ids");
  const Value& selected = dict_ref(flow, "selected_branches");
  // The beat's own branch is tried first, then the branch taken at the beat it names as its
  // source. With {"fight": ["e1"]} and "fight" chosen at the source beat, the required list is
  // ["e1"].
  std::string branch = get_string(selected, get_string(beat, "id"));
  const std::string source = get_string(beat, "branch_source_beat_id");
  if (branch.empty() && !source.empty()) branch = get_string(selected, source);
  const Value* entry = find(by_branch, branch);
  // No entry for the branch means an empty list. satisfied_evidence then collects nothing and can
  // only be met by a substitute entry.
  if (entry == nullptr) return Value::array();
  if (entry->is_array()) return *entry;
  // An entry may also be a single id instead of a list, and it is wrapped so that callers always
  // get a list.
  const std::string one = text_of(*entry);
  return one.empty() ? Value::array() : Value::array({one});
}

bool Chapter1MainlineFlowSystem::first_defense_completed(const Value& state) {
  // Either flag is enough. Without them the raid record must show a raid that took place, is
  // settled, has no aftermath waiting and ended in one of the three listed outcomes.
  if (flag(state, "first_defense_won") || flag(state, "quest_completed_survive_first_raid")) return true;
  const Value& raid = dict_ref(dict_ref(state, "manor"), "night_raid");
  const std::string outcome = get_string(raid, "outcome");
  return get_int(raid, "raid_count") > 0 && get_bool(raid, "settled") &&
         !get_bool(raid, "aftermath_pending") &&
         (outcome == "clean_win" || outcome == "costly_win" || outcome == "hold");
}

namespace {

Value substitute_entry(const Value& state, const std::string& beat_id) {
  if (beat_id == DEFENSE_BEAT) {
    const Value& raid = dict_ref(dict_ref(state, "manor"), "night_raid");
    // Any one of the four signs is enough. A raid that already took place counts as a prepared
    // defence, so the beat cannot be left waiting for a preparation whose time has passed.
    if (get_bool(raid, "prepared") || get_int(raid, "raid_count") > 0 ||
        flag(state, "first_defense_prepared") || flag(state, "first_defense_won")) {
      // Shaped like a recorded entry, so the completion code needs no special case: action_id
      // becomes the branch name, and the title goes into the narration.
      return Value{{"id", "defense_prepared"},
                   {"beat_id", beat_id},
                   {"source_command", "manor.prepare_defense"},
                   {"action_id", "prepare_night_defense"},
                   {"success", true},
                   {"title", DEFENSE_PREPARED_TITLE}};
    }
  } else if (beat_id == RAID_BEAT && Chapter1MainlineFlowSystem::first_defense_completed(state)) {
    return Value{{"id", "defense_aftermath_resolved"},
                 {"beat_id", beat_id},
                 {"source_command", "manor.resolve_aftermath"},
                 {"action_id", "post_raid_aftermath"},
                 {"success", true},
                 {"title", RAID_WON_TITLE}};
  }
  return Value::object();
}

bool entry_for_beat(const Value& entry, const std::string& beat_id, bool allow_prior) {
  // The entry must belong to the beat in any case. Allowing prior evidence lifts only the second
  // demand, that it was recorded while this beat was active.
  if (!entry.is_object() || get_string(entry, "beat_id") != beat_id) return false;
  return allow_prior || get_string(entry, "recorded_during_beat_id") == beat_id;
}

}  // namespace

Value Chapter1MainlineFlowSystem::satisfied_evidence(const Value& state, const Value& beat,
                                                     const Value& flow) {
  // Returns one entry that stands for the fulfilled requirement, or an empty map. That entry then
  // supplies the choice, branch name and payload with which the beat is settled.
  const std::string beat_id = get_string(beat, "id");
  const bool allow_prior = get_bool(beat, "allow_prior_evidence");
  const Value ids = effective_required_ids(beat, flow);
  std::vector<std::string> required;
  for (const Value& v : ids) required.push_back(text_of(v));

  // An unknown or missing policy is derived from the number of ids: two or more need all of them,
  // one or none falls to "any".
  std::string policy = get_string(beat, "evidence_policy");
  if (policy != "any" && policy != "all" && policy != "sequence")
    policy = required.size() > 1 ? "all" : "any";

  const Value& entries = array_ref(dict_ref(state, "gameplay_evidence"), "entries");
  Value collected = Value::array();  // newest first
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // An entry without a success field counts as successful; only one that says false is dropped.
    if (!entry_for_beat(*it, beat_id, allow_prior) || !get_bool(*it, "success", true)) continue;
    if (std::find(required.begin(), required.end(), get_string(*it, "id")) == required.end()) continue;
    collected.push_back(*it);
  }
  // The recorded log comes first. The state of the raid is consulted only if not a single matching
  // entry was found, and it helps just the two defence beats.
  if (collected.empty()) return substitute_entry(state, beat_id);

  if (policy == "any") return collected.front();
  if (policy == "all") {
    // Each id must occur at least once, in any order. The entry returned is the newest collected
    // one, whichever id it has, so its payload and action are what the settlement shows.
    for (const std::string& id : required) {
      bool seen = false;
      for (const Value& e : collected) seen = seen || get_string(e, "id") == id;
      if (!seen) return Value::object();
    }
    return collected.front();
  }
  // Sequence: the required ids in order, oldest entries first, others between allowed.
  size_t position = 0;
  // For the required ids a, b the entries a, x, b fulfil the sequence and b is returned. The
  // entries b, a do not: b is passed over while a is awaited, and after a no further b follows.
  Value last = Value::object();
  for (const Value& entry : entries) {
    if (position >= required.size()) break;
    if (!entry_for_beat(entry, beat_id, allow_prior)) continue;
    if (get_string(entry, "id") == required[position] && get_bool(entry, "success", true)) {
      last = entry;
      ++position;
    }
  }
  if (!required.empty() && position >= required.size()) return last;
  // An unfinished sequence can still be met by the state for the raid beat alone; other beats go
  // on waiting for the missing ids.
  if (beat_id == RAID_BEAT) return substitute_entry(state, beat_id);
  return Value::object();
}

namespace {

Value evidence_narration(const Value& entry, const Value& beat, bool choice) {
  std::string title = get_string(entry, "title");
  if (title.empty()) title = get_string(beat, "title");
  if (title.empty()) title = ACTION_TITLE;
  const Value& payload = dict_ref(entry, "payload");
  std::string body;
  // The presence of the key decides, not its amount, so a profit of 0 is still reported as a
  // profit. profit_wen has priority over profit, and either one outranks the choice text and the
  // source command.
  const Value* profit = find(payload, "profit_wen");
  if (profit == nullptr) profit = find(payload, "profit");
  if (profit != nullptr) {
    // The number is rounded because the text takes an integer: a profit of 12.4 is shown as 12.
    body = fmt(EVIDENCE_PROFIT_BODY, round_to_int(as_float(*profit)));
  } else if (choice) {
    body = EVIDENCE_CHOICE_BODY;
  } else {
    std::string source = get_string(entry, "source_command");
    body = fmt(EVIDENCE_BODY, source.empty() ? std::string(EVIDENCE_REAL_COMMAND) : source);
  }
  return Value{{"title", title}, {"body", body}, {"emphasis", words({"真实落账", "结果证据"})}};
}

}  // namespace

Value Chapter1MainlineFlowSystem::complete_choice_from_entry(const Value& beat, Value flow,
                                                             const Value& entry) const {
  // The choice is read from what the player did, not from a mainline command. An unknown choice or
  // one without stories gives an empty answer, and the beat goes on waiting.
  const std::string choice = get_string(entry, "choice_id");
  const Value& stories = dict_ref(beat, "choice_story_ids");
  if (choice.empty() || !has(stories, choice)) return Value::object();
  const std::vector<std::string> queue = id_list(get_value(stories, choice), true);
  if (queue.empty()) return Value::object();
  const std::string beat_id = get_string(beat, "id");
  // Moves the flow just as settle_choice does, and the two must stay in step. The differences are
  // the evidence narration and the absence of a story_script_change, as no script was answered
  // here.
  ensure_dict(flow, "selected_branches")[beat_id] = choice;
  flow["active_quest_id"] = "";
  flow["phase"] = PHASE_STORY;
  flow["pending_story_ids"] = words(queue);

  Value effects = pass_through(get_value(dict_ref(beat, "choice_effects"), choice));
  effects["mainline_flow"] = flow;
  const Value narration = evidence_narration(entry, beat, true);
  effects["narration"] = narration;
  Value result{{"success", true},
               {"blocked", false},
               {"advanced", false},
               {"title", narration["title"]},
               {"body", narration["body"]},
               {"emphasis", narration["emphasis"]},
               {"active_beat_id", beat_id},
               {"phase", PHASE_STORY},
               {"mainline_choice_id", choice},
               {"mainline_evidence_id", get_string(entry, "id")},
               {"evidence_payload", get_dict(entry, "payload")},
               {"pending_story_id", queue.front()}};
  return Value{{"effects", std::move(effects)}, {"result", std::move(result)}};
}

Value Chapter1MainlineFlowSystem::complete_command_from_entry(const Value& beat, Value flow,
                                                              const Value& entry) const {
  std::string branch;
  // A present action_id is used as it stands. Only without that key does the entry's own id serve
  // as the branch, and after that a fixed word.
  if (has(entry, "action_id")) {
    branch = text_of(get_value(entry, "action_id"));
  } else {
    branch = get_string(entry, "id");
    if (branch.empty()) branch = "evidence_complete";
  }
  return settle_beat_completion(std::move(flow), beat, branch, evidence_narration(entry, beat, false),
                                Value{{"mainline_evidence_id", get_string(entry, "id")},
                                      {"evidence_payload", get_dict(entry, "payload")}});
}

// The observer's way to settle an evidence beat, with or without a choice. Empty answers mean "not
// yet", and the caller then goes on to look at the quest.
Value Chapter1MainlineFlowSystem::observe_evidence_completion(const Value& flow, const Value& state) const {
  if (get_string(flow, "phase") != PHASE_CHOICE) return Value::object();
  const Value* beat = beat_ptr(get_string(flow, "active_beat_id"));
  if (beat == nullptr || !requires_evidence(*beat)) return Value::object();
  const Value entry = satisfied_evidence(state, *beat, flow);
  if (entry.empty()) return Value::object();
  // A beat with choices is settled by the choice in the entry, even if the evidence itself is
  // sufficient. The choice has to be known to the beat, or nothing happens.
  if (non_empty_map(*beat, "choice_story_ids")) return complete_choice_from_entry(*beat, flow, entry);
  return complete_command_from_entry(*beat, flow, entry);
}

Value Chapter1MainlineFlowSystem::complete_command_beat_from_flow(const Value& state,
                                                                  const Value& flow) const {
  if (get_string(flow, "phase") != PHASE_CHOICE) return Value::object();
  const Value* beat = beat_ptr(get_string(flow, "active_beat_id"));
  // Beats with choices are left out here, unlike in observe_evidence_completion. Their evidence is
  // turned into a choice by the observer alone.
  if (beat == nullptr || !requires_evidence(*beat) || non_empty_map(*beat, "choice_story_ids"))
    return Value::object();
  const Value entry = satisfied_evidence(state, *beat, flow);
  if (entry.empty()) return Value::object();
  return complete_command_from_entry(*beat, flow, entry);
}

// ============================================================================
// Read model
// ============================================================================

const SectionReads& Chapter1MainlineFlowSystem::overview_reads() const {
  // Names the state sections this module's overview reads. quest_state and story_flags belong here
  // although a flow in form does not need them, because build_snapshot migrates a flow without a
  // beat from those two.
  static const SectionReads reads = section_reads(
      {"mainline_flow", "chapter1_phase", "current_node_id", "gameplay_evidence", "inventory", "manor",
       "npc_affections", "prestige", "quest_state", "story_flags", "unlocks", "village_attitude"},
      {&clock_reads()});
  return reads;
}

const SectionReads& Chapter1MainlineFlowSystem::overview_watched() const {
  static const SectionReads watched = section_reads({"inventory"}, {&clock_reads()});
  return watched;
}

Value Chapter1MainlineFlowSystem::build_snapshot(const Value& state) const {
  // A stored flow in form is read where it lies; the record is made with room
  // for its keys and each appended (a braced list copies every value twice).
  Value formed;
  const Value& flow = flow_in_place(state, formed);
  // A view into the flow, valid as long as the state and formed are. The text added to the record
  // below is fetched again as a string of its own.
  const std::string_view beat_id = text_ref(flow, "active_beat_id");
  const Value* beat = beat_ptr(std::string(beat_id));
  // Lives as long as the program, so the reference below has something to bind to when the flow
  // names no known beat.
  static const Value NO_BEAT = Value::object();
  const Value& current = beat != nullptr ? *beat : NO_BEAT;
  std::string phase = get_string(flow, "phase");
  if (phase.empty()) phase = PHASE_COMPLETE;
  Value out = Value::object();
  // Thirteen is the number of members appended below; a new member should raise it, so that the
  // record does not have to grow. The waiting activation effects are not part of the snapshot.
  reserve_members(out, 13);
  add_member(out, "revision", REVISION);
  add_member(out, "active_beat_id", get_string(flow, "active_beat_id"));
  add_member(out, "phase", std::move(phase));
  add_member(out, "active_quest_id", get_string(flow, "active_quest_id"));
  add_member(out, "pending_story_ids", get_array(flow, "pending_story_ids"));
  add_member(out, "pending_story_id", front_pending(flow));
  add_member(out, "completed_beat_ids", get_array(flow, "completed_beat_ids"));
  add_member(out, "selected_branches", get_dict(flow, "selected_branches"));
  // The whole beat record is copied in, or an empty map for an unknown beat. The three members
  // after it repeat single fields of that record for readers that need no more.
  add_member(out, "current_beat", current);
  add_member(out, "stage_id", get_string(current, "stage_id"));
  add_member(out, "action_set", get_array(current, "action_set"));
  add_member(out, "objective_action_ids", get_array(current, "objective_action_ids"));
  add_member(out, "migration_log", get_array(flow, "migration_log"));
  return out;
}

}  // namespace tv

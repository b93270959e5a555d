/*
 * Picks the stage that governs the home screen for a given state and answers the questions the bar
 * asks about it. The constructor turns the action, beat and stage data into lookup maps and
 * ready-made stage records, and the later methods read these without changing them.
 * resolve_action_context_in weighs the state against them and returns a context with the stage id
 * and the data revision. HomeActionBar stamps both on its cards and commands, and
 * validate_command_context resolves the state again to see whether a stamp still holds.
 * migration_story_fix uses the same resolution to name the stage a repaired save would land in.
 */
#include "ui/gameplay/action/Chapter1ActionDirector.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/action/HomeActionBar.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/quest/Chapter1QuestSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

namespace {

// --- Player-facing texts ---------------------------------------------------------
constexpr const char* OUTDATED_TITLE = "眼下局势已变";
constexpr const char* OUTDATED_BODY = "这桩事已经翻篇，先查看当前账页上的急事。";
constexpr const char* OUTDATED_EMPHASIS = "局势已变";
constexpr const char* DEFAULT_LOCKED_REST_REASON = "这桩事今日必须先处理完。";
constexpr const char* RAID_LOCKED_REST_REASON = "夜袭账还没落，不能把今日草草翻过去。";
constexpr const char* REASON_MAINLINE = "第一章主线阶段决定当前行动条";
constexpr const char* REASON_RAID = "夜袭正在等玩家布阵、下令或落战后账";
constexpr const char* REASON_EVENT = "主线空档时处理已批准插曲";
constexpr const char* REASON_FALLBACK = "未命中专属阶段，回到通用每日经营";
constexpr const char* REASON_STAGE_MAINLINE = "当前第一章主线阶段命中首页行动阶段";
// Both _FMT texts are filled by fmt in resolve_action_context_in, so each must keep its single
// placeholder: the story node id here, the absolute day below.
constexpr const char* REASON_STAGE_STORY_FMT = "当前剧情节点 %s 命中首页行动阶段";
constexpr const char* REASON_STAGE_LONGFORM_FMT = "第%d日命中 30 日经营阶段";
constexpr const char* REASON_STAGE_GENERIC = "通用经营阶段";
constexpr const char* REPAIR_REASON = "不可逆剧情旗标高于存档游标，按最高合法阶段修复";

// Flags a completed quest proves even when the flag itself was lost.
struct FlagQuest {
  const char* flag;
  const char* quest;
};
// rule_applies turns to this table only when the story flag itself is not set. It stops at the
// first row with the flag, so a second row for the same flag would not be read, and a flag without
// a row can be proved by the flag alone.
constexpr FlagQuest FLAG_QUESTS[] = {
    {"roots_processed", "process_roots"},
    {"first_meal_done", "first_meal"},
    {"first_water_secured", "get_water"},
    {"dead_land_found", "find_dead_land"},
    {"sweet_potato_planted", "plant_sweet_potato"},
    {"warehouse_ledger_started", "warehouse_ledger"},
    {"sweet_potato_harvested", "first_harvest"},
    {"work_relief_started", "recruit_worker"},
    {"first_public_build_completed", "build_worker_shed"},
    {"cement_wall_started", "build_first_wall"},
    {"first_defense_won", "survive_first_raid"},
};

// Either mark is enough whatever the stage says; without them the raid must stand at one of three
// stages that wait for an order. A raid at another stage does not claim the home screen, and
// resolution goes on to the pending event.
bool raid_needs_player(const Value& state) {
  const Value& raid = dict_ref(dict_ref(state, "manor"), "night_raid");
  if (get_bool(raid, "aftermath_pending") || get_bool(raid, "requires_player_action")) return true;
  const std::string stage = get_string(raid, "stage");
  return stage == "deployment" || stage == "ready" || stage == "wave_choice";
}

// A list of ids from the data, as a list.
Value id_array(const Value& list) { return words(id_list(list)); }

}  // namespace

// --- Construction ------------------------------------------------------------------

Chapter1ActionDirector::Chapter1ActionDirector(Value action_data, Value stage_data, Value beat_data) {
  if (Value* actions = find(action_data, "actions"); actions != nullptr && actions->is_array()) {
    for (Value& a : *actions) {
      // The id is read out before the record is moved away. Records without an id are dropped, and
      // of two with the same id the later one stays.
      const std::string id = get_string(a, "id");
      if (a.is_object() && !id.empty()) _actions[id] = std::move(a);
    }
  }
  if (Value* beats = find(beat_data, "beats"); beats != nullptr && beats->is_array()) {
    for (Value& b : *beats) {
      const std::string id = get_string(b, "id");
      if (!b.is_object() || id.empty()) continue;
      std::string stage = get_string(b, "stage_id");
      // A beat without a stage_id is its own stage: beat "a" is then found under stage "a".
      // mainline_context falls back the same way, and the two must agree or the bar would look up
      // a stage that has no record.
      if (stage.empty()) stage = id;
      _beats[id] = std::move(b);
      // Several beats may name one stage. Each stays reachable in _beats by its own id, but the
      // stage's action set comes from the last of them in the file.
      _beat_by_stage[stage] = id;
    }
  }
  // The revision goes into each context and from there onto the stamps, so raising it in the stage
  // data makes commands stamped with the earlier number fail validate_command_context.
  _revision = get_int(stage_data, "revision", 1);
  _story_node_order = id_array(get_array(stage_data, "story_node_order"));
  if (Value* rules = find(stage_data, "irreversible_progress"); rules != nullptr && rules->is_array()) {
    for (Value& r : *rules) {
      if (r.is_object()) _progress_rules.push_back(std::move(r));
    }
  }
  std::vector<Value> stages;
  if (Value* list = find(stage_data, "stages"); list != nullptr && list->is_array()) {
    for (Value& s : *list) {
      if (s.is_object()) stages.push_back(std::move(s));
    }
  }
  // Stable, so stages of equal priority keep file order.
  std::stable_sort(stages.begin(), stages.end(), [](const Value& a, const Value& b) {
    // Descending: priority 50 is tried before 10, and a stage without a priority counts as 0. The
    // first stage that matches the state wins, so this order settles overlaps between stages.
    return get_int(a, "priority", 0) > get_int(b, "priority", 0);
  });
  for (Value& s : stages) _stages.push_back(std::move(s));
  // The bar reads its stage on every build: each is made once here, the ids
  // found in the order find_stage looks (the raid, a beat's, the file's first).
  auto keep = [this](const std::string& id) {
    // The first record made for an id stays. A repeated id would give the same record anyway,
    // since find_stage is asked by id and not by list position.
    if (_stage_records.find(id) == _stage_records.end())
      _stage_records.emplace(id, make_stage_record(id, find_stage(id)));
  };
  // The records may be made only now that _beats, _beat_by_stage and _stages are filled:
  // find_stage answers out of them, and an id looked up earlier would be stored for good as the
  // fallback.
  keep(RAID_STAGE_ID);
  for (const auto& [stage, beat_id] : _beat_by_stage) keep(stage);
  for (const Value& s : _stages) keep(get_string(s, "id"));
  // Handed out for an id that was not kept above. Its own id is FALLBACK_STAGE_ID, not the id that
  // was asked for.
  _fallback_stage = make_stage_record(FALLBACK_STAGE_ID, {StageRef::FALLBACK, nullptr});
}

// The refusal gets an added "valid" key so that a caller can test the same key on success and on
// failure.
Value Chapter1ActionDirector::outdated_result() {
  return blocked_result(with_extra(refusal(OUTDATED_TITLE, OUTDATED_BODY, words({OUTDATED_EMPHASIS})),
                                   Value{{"valid", false}}));
}

const Value* Chapter1ActionDirector::action_record(const std::string& id) const {
  const auto it = _actions.find(id);
  return it == _actions.end() ? nullptr : &it->second;
}

const Value* Chapter1ActionDirector::beat(const std::string& id) const {
  const auto it = _beats.find(id);
  return it == _beats.end() ? nullptr : &it->second;
}

bool Chapter1ActionDirector::story_flag(const Value& state, const std::string& flag) {
  return get_bool(dict_ref(state, "story_flags"), flag, false);
}

// Needs an active beat, a phase other than "complete" and the first-hour flag still unset. Once
// that flag is set, whatever is left in mainline_flow no longer takes the home screen.
bool Chapter1ActionDirector::mainline_active(const Value& state) {
  const Value& flow = dict_ref(state, "mainline_flow");
  return !get_string(flow, "active_beat_id").empty() && get_string(flow, "phase") != "complete" &&
         !story_flag(state, FIRST_HOUR_FLAG);
}

// --- Stages ------------------------------------------------------------------------

// The stage a stage id names: the raid's, a beat's (`record` its beat), one
// of the stage file's (`record` it), else the daily fallback.
Chapter1ActionDirector::StageRef Chapter1ActionDirector::find_stage(const std::string& stage_id) const {
  if (stage_id == RAID_STAGE_ID) return {StageRef::RAID, nullptr};
  const auto b = _beat_by_stage.find(stage_id);
  // The beat is sure to be there, because the constructor enters a beat in both maps together, so
  // at does not throw.
  if (b != _beat_by_stage.end()) return {StageRef::BEAT, &_beats.at(b->second)};
  // The list is in priority order, so of two file stages with the same id the one of higher
  // priority answers, or the earlier in the file when they are equal.
  for (const Value& s : _stages) {
    if (get_string(s, "id") == stage_id) return {StageRef::FILE, &s};
  }
  return {StageRef::FALLBACK, nullptr};
}

namespace {

const Value RAID_ACTIONS = Value::array({"handle_active_raid", "rest_conserve"});
const Value FALLBACK_ACTIONS = Value::array({"daily_water_plan", "daily_food_plan", "rest_conserve"});

}  // namespace

Value Chapter1ActionDirector::stage_for_id(const std::string& stage_id) const {
  return stage_record(stage_id);
}

// The reference points into the director and lives as long as it does. An unknown id yields the
// fallback record rather than null, so callers need no test; the record's id shows whether the
// fallback was taken.
const Value& Chapter1ActionDirector::stage_record(const std::string& stage_id) const {
  const auto found = _stage_records.find(stage_id);
  return found != _stage_records.end() ? found->second : _fallback_stage;
}

Value Chapter1ActionDirector::make_stage_record(const std::string& stage_id, StageRef stage) const {
  // Gives the stage kinds one shape with the same six keys. The last three start at their open
  // values, so a kind needs to set only what differs.
  auto make = [](const std::string& id, const std::string& source, Value actions) {
    return Value{{"id", id},
                 {"source", source},
                 {"actions", std::move(actions)},
                 {"lock_rest", false},
                 {"locked_rest_reason", DEFAULT_LOCKED_REST_REASON},
                 {"suppress_quest_cta", false}};
  };
  switch (stage.kind) {
    case StageRef::RAID: {
      Value s = make(RAID_STAGE_ID, "raid", RAID_ACTIONS);
      // RAID_ACTIONS lists rest_conserve all the same: build_card makes the card and locks it with
      // this reason, so the player sees why the day cannot be closed. lock_rest also keeps the
      // quest card off the bar.
      s["lock_rest"] = true;
      s["locked_rest_reason"] = RAID_LOCKED_REST_REASON;
      return s;
    }
    case StageRef::BEAT:
      // A beat's stage takes just its action list from the data; rest stays open and the quest
      // card is not suppressed.
      return make(stage_id, "mainline", id_array(array_ref(*stage.record, "action_set")));
    case StageRef::FILE: {
      const Value& s = *stage.record;
      // The default source "story" must match the one in resolve_action_context_in, or the record
      // and the context would name different sources for one stage.
      Value out = make(stage_id, get_string(s, "source", "story"), id_array(array_ref(s, "actions")));
      out["lock_rest"] = get_bool(s, "lock_rest", false);
      out["locked_rest_reason"] = get_string(s, "locked_rest_reason", DEFAULT_LOCKED_REST_REASON);
      out["suppress_quest_cta"] = get_bool(s, "suppress_quest_cta", false);
      return out;
    }
    case StageRef::FALLBACK:
      break;
  }
  return make(FALLBACK_STAGE_ID, "fallback", FALLBACK_ACTIONS);
}

// Reads the list in the stage data rather than the finished record, so it has to skip entries
// without text just as id_array does. Otherwise the objective could point at an id that the bar
// does not list.
std::string Chapter1ActionDirector::first_stage_action(const std::string& stage_id) const {
  const StageRef stage = find_stage(stage_id);
  const Value& actions =
      stage.kind == StageRef::RAID ? RAID_ACTIONS
      : stage.kind == StageRef::FALLBACK
          ? FALLBACK_ACTIONS
          : array_ref(*stage.record, stage.kind == StageRef::BEAT ? "action_set" : "actions");
  // As id_array would list them: the first entry with an id.
  for (const Value& entry : actions) {
    std::string id = text_of(entry);
    if (!id.empty()) return id;
  }
  return {};
}

Value Chapter1ActionDirector::action_ids_for_stage(const std::string& stage_id) const {
  return get_array(stage_for_id(stage_id), "actions");
}

// Covers the stage file alone: the raid, the fallback and stages known only through a beat are not
// in the list.
Value Chapter1ActionDirector::all_stage_ids() const {
  Value out = Value::array();
  for (const Value& s : _stages) out.push_back(get_string(s, "id"));
  return out;
}

// The conditions are joined by "and", and a key missing from active_when is not tested. A stage
// with an empty active_when therefore matches any state and hides the stages sorted after it.
bool Chapter1ActionDirector::stage_matches(const Value& state, const Value& stage) const {
  const Value& when = dict_ref(stage, "active_when");
  const bool first_hour = story_flag(state, FIRST_HOUR_FLAG);
  if (const Value* v = find(when, "first_hour_complete")) {
    if (as_bool(*v, false) != first_hour) return false;
  }
  if (const Value* v = find(when, "story_node_ids")) {
    if (!list_has_text(*v, get_string(state, "current_node_id"))) return false;
  }
  // The two flag lists work in opposite ways: here one unset flag rules the stage out, while in
  // story_flag_absent one set flag does.
  if (const Value* v = find(when, "story_flag_present")) {
    for (const std::string& f : id_list(*v)) {
      if (!story_flag(state, f)) return false;
    }
  }
  if (const Value* v = find(when, "story_flag_absent")) {
    for (const std::string& f : id_list(*v)) {
      if (story_flag(state, f)) return false;
    }
  }
  if (has(when, "day_min") || has(when, "day_max")) {
    int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
    // After the first hour the window counts from longform_start_day, that day being 1. With a
    // start on day 10, absolute day 12 gives 12 - 10 + 1 = 3, so a stage for days 1 to 3 still
    // matches. Both ends of the window are inclusive.
    if (first_hour && has(state, "longform_start_day"))
      day = day - get_int(state, "longform_start_day", 1) + 1;
    // Giving just one bound still applies the other's default. With only day_max set, a day before
    // the longform start fails: day 9 against start 10 gives 0, which is below 1.
    if (day < get_int(when, "day_min", 1) || day > get_int(when, "day_max", 9999)) return false;
  }
  return true;
}

// --- Action context -----------------------------------------------------------------

Value Chapter1ActionDirector::base_context(const Value& state) const {
  // Room for the members every source adds after these.
  Value ctx = Value::object();
  // Seven members go in below; the mainline adds four for 11 and a pending event three for 10, so
  // 12 places hold either without growing.
  reserve_members(ctx, 12);
  // stage_id, stage_source and reason are placeholders that the callers overwrite.
  // pending_event_id keeps its empty text unless an event is pending, so readers find the key in
  // each context.
  add_member(ctx, "stage_id", "");
  add_member(ctx, "stage_source", "");
  add_member(ctx, "story_node_id", get_string(state, "current_node_id"));
  add_member(ctx, "longform_phase_id", get_string(dict_ref(state, "chapter1_phase"), "phase_id"));
  add_member(ctx, "pending_event_id", "");
  add_member(ctx, "revision", _revision);
  add_member(ctx, "reason", "");
  return ctx;
}

Value Chapter1ActionDirector::mainline_context(const Value& state, const Value& flow) const {
  const std::string beat_id = get_string(flow, "active_beat_id");
  std::string stage_id = beat_id;
  // A beat missing from the data, or one without a stage_id, lends its own id as the stage id.
  if (const Value* b = beat(beat_id)) {
    const std::string s = get_string(*b, "stage_id");
    if (!s.empty()) stage_id = s;
  }
  const Value& pending = array_ref(flow, "pending_story_ids");
  Value ctx = base_context(state);
  ctx["stage_id"] = stage_id;
  ctx["stage_source"] = "mainline";
  ctx["reason"] = REASON_MAINLINE;
  add_member(ctx, "active_beat_id", beat_id);
  add_member(ctx, "mainline_phase", get_string(flow, "phase"));
  add_member(ctx, "active_quest_id", get_string(flow, "active_quest_id"));
  // Only the first waiting story is passed on. An empty text here makes reads_story_gate answer
  // no, and the ordinary bar is built instead of the story bar.
  add_member(ctx, "pending_story_id", pending.empty() ? std::string() : as_string(pending.front()));
  return ctx;
}

Value Chapter1ActionDirector::resolve_action_context(const Value& state) const {
  return resolve_action_context_in(state, nullptr);
}

Value Chapter1ActionDirector::active_quest_objective(const Value& state, const Value* quest_section) const {
  if (_quests == nullptr) return Value::object();
  // The snapshot saves working the objective out again, but it must belong to this same state, or
  // the answer describes another moment.
  return quest_section != nullptr ? Chapter1QuestSystem::active_objective_in(*quest_section)
                                  : _quests->active_objective_for_state(state);
}

Value Chapter1ActionDirector::resolve_action_context_in(const Value& state,
                                                        const Value* quest_section) const {
  // The order of these checks is the precedence: an active beat hides a raid that waits for the
  // player, a raid hides a pending event, and an event hides the stages of the file.
  if (mainline_active(state)) return mainline_context(state, dict_ref(state, "mainline_flow"));

  if (raid_needs_player(state)) {
    Value ctx = base_context(state);
    ctx["stage_id"] = RAID_STAGE_ID;
    ctx["stage_source"] = "raid";
    ctx["reason"] = REASON_RAID;
    return ctx;
  }

  const Value& event = dict_ref(dict_ref(state, "chapter1_phase"), "pending_event");
  if (!event.empty()) {
    const std::string event_id = get_string(event, "id");
    Value ctx = base_context(state);
    // The event's id becomes part of the stage id, so "liu_rent" gives "pending_liu_rent". A
    // command stamped for one event is then refused once a different one is pending. An event
    // without an id shares the plain "pending_event".
    ctx["stage_id"] = event_id.empty() ? std::string("pending_event") : "pending_" + event_id;
    ctx["stage_source"] = "pending_event";
    ctx["reason"] = REASON_EVENT;
    ctx["pending_event_id"] = event_id;
    ctx["event_options"] = HomeActionBar::event_option_faces(event);
    std::string policy = get_string(event, "interrupt_policy");
    // Both spellings of the key are read; interrupt_policy wins when it is filled.
    if (policy.empty()) policy = get_string(event, "interruption_policy");
    ctx["interrupt_policy"] = policy;
    // Tells whether the button of the active objective resolves this very event: command type and
    // event id must both agree. It stays false without a quest system or without an event id.
    bool matches = false;
    if (_quests != nullptr && !event_id.empty()) {
      const Value objective = active_quest_objective(state, quest_section);
      if (objective.is_object() && !objective.empty()) {
        const Value& cmd = dict_ref(dict_ref(objective, "cta"), "command");
        matches =
            get_string(cmd, "type") == "chapter1.resolve_event" && get_string(cmd, "event_id") == event_id;
      }
    }
    ctx["matches_active_quest"] = matches;
    return ctx;
  }

  // _stages is in priority order, so the first match is final and lower stages are not looked at.
  for (const Value& stage : _stages) {
    if (!stage_matches(state, stage)) continue;
    const std::string source = get_string(stage, "source", "story");
    Value ctx = base_context(state);
    ctx["stage_id"] = get_string(stage, "id");
    ctx["stage_source"] = source;
    if (source == "mainline") {
      ctx["reason"] = REASON_STAGE_MAINLINE;
    } else if (source == "story") {
      ctx["reason"] = fmt(REASON_STAGE_STORY_FMT, get_string(state, "current_node_id"));
    } else if (source == "longform") {
      ctx["reason"] = fmt(REASON_STAGE_LONGFORM_FMT, TimeProgressionSystem::absolute_day_from_state(state));
    } else {
      ctx["reason"] = REASON_STAGE_GENERIC;
    }
    return ctx;
  }

  Value ctx = base_context(state);
  ctx["stage_id"] = FALLBACK_STAGE_ID;
  ctx["stage_source"] = "fallback";
  ctx["reason"] = REASON_FALLBACK;
  return ctx;
}

// --- Stale-command guard ---------------------------------------------------------------

Value Chapter1ActionDirector::validate_command_context(const Value& state, const Value& command) const {
  const std::string expected_stage = get_string(command, "expected_stage_id");
  // A command without an expected stage carries no stamp, and there is nothing to compare it with.
  if (expected_stage.empty()) return Value{{"valid", true}};
  // A stamp without a revision is taken as current, which leaves the stage id alone to decide.
  const int64_t expected_revision =
      has(command, "action_revision") ? get_int(command, "action_revision", -1) : _revision;
  const Value ctx = resolve_action_context(state);
  if (expected_revision != _revision || expected_stage != get_string(ctx, "stage_id"))
    return outdated_result();
  return Value{{"valid", true}};
}

// --- Story cursor repair -------------------------------------------------------------------

bool Chapter1ActionDirector::in_order(const std::string& node) const {
  return list_has_text(_story_node_order, node);
}

// Zero stands both for the first node and for one outside the order. migration_story_fix checks
// the current node with in_order first, and a rule whose node is unknown compares as 0 and so
// cannot move the target.
int64_t Chapter1ActionDirector::node_index(const std::string& node) const {
  for (size_t i = 0; i < _story_node_order.size(); ++i) {
    if (_story_node_order[i] == node) return static_cast<int64_t>(i);
  }
  return 0;
}

bool Chapter1ActionDirector::rule_applies(const Value& state, const std::string& flag) const {
  if (story_flag(state, flag)) return true;
  const Value& completed = array_ref(dict_ref(state, "quest_state"), "completed_ids");
  for (const FlagQuest& fq : FLAG_QUESTS) {
    // The first row for the flag decides: its quest is either among the completed ids or the rule
    // does not apply.
    if (flag == fq.flag) return list_has_text(completed, fq.quest);
  }
  return false;
}

Value Chapter1ActionDirector::migration_story_fix(const Value& state) const {
  // Without an order there is nothing to compare positions against: never move a save.
  if (_story_node_order.empty()) return Value::object();
  // A missing and an empty cursor both count as the opening node "wake".
  std::string current = get_string(state, "current_node_id", "wake");
  if (current.empty()) current = "wake";
  // A node outside the order (a later chapter, a side scene) has no known position,
  // so it is never sent back to the opening.
  if (!in_order(current)) return Value::object();
  std::string target = current;
  for (const Value& rule : _progress_rules) {
    const std::string flag = get_string(rule, "flag");
    const std::string node = get_string(rule, "min_node_id");
    if (flag.empty() || node.empty() || !rule_applies(state, flag)) continue;
    // Keeps the furthest node that the applying rules demand, whatever their order. With nodes
    // wake, a, b and proof for both a and b, a save at wake goes to b, and a save already at b
    // stays.
    if (node_index(node) > node_index(target)) target = node;
  }
  // The target moves only forward, so if it still equals the current node no rule asked for more
  // and there is nothing to repair.
  if (node_index(current) >= node_index(target) && current == target) return Value::object();
  // The stage for the log is resolved on a copy with the cursor moved. The state passed in stays
  // as it was; the caller gets the changed members back and has to apply them.
  Value moved = state;
  moved["current_node_id"] = target;
  const std::string stage = get_string(resolve_action_context(moved), "stage_id");
  return Value{
      {"current_node_id", target},
      {"story_cursor", node_index(target)},
      {"migration_log",
       Value{{"repaired_story_node", target}, {"repaired_action_stage", stage}, {"reason", REPAIR_REASON}}}};
}

// --- Objective actions ------------------------------------------------------------------------

Value Chapter1ActionDirector::get_objective_action_ids(const Value& state) const {
  return objective_action_ids_in_context(state, resolve_action_context(state));
}

Value Chapter1ActionDirector::objective_action_ids_in_context(const Value& state, const Value& ctx,
                                                              const Value* quest_section) const {
  const std::string source = get_string(ctx, "stage_source");
  // An event offers its own options instead of actions, so no action id can stand for the
  // objective.
  if (source == "pending_event") return Value::array();
  if (source == "mainline") {
    // The beat's own list comes first, then the quest system's, then the stage's first action. An
    // empty list passes the question on to the next source, so the objective still points at
    // something when the stage has an action.
    if (const Value* b = beat(get_string(ctx, "active_beat_id"))) {
      Value ids = id_array(get_array(*b, "objective_action_ids"));
      if (!ids.empty()) return ids;
    }
  }
  if (_quests != nullptr) {
    const Value ids = quest_section != nullptr ? Chapter1QuestSystem::objective_action_ids_in(*quest_section)
                                               : _quests->objective_action_ids_for_state(state);
    if (ids.is_array() && !ids.empty()) return ids;
  }
  const std::string first = first_stage_action(get_string(ctx, "stage_id"));
  if (first.empty()) return Value::array();
  return Value::array({first});
}

// --- Home bar ------------------------------------------------------------------------------------

Value Chapter1ActionDirector::build_home_actions(const Value& state, const Value& survival_overview,
                                                 const Value& pending_story_gate) const {
  return HomeActionBar(*this).build(state, survival_overview, pending_story_gate);
}

bool Chapter1ActionDirector::reads_story_gate(const Value& action_context) const {
  return HomeActionBar::reads_story_gate(action_context);
}

Value Chapter1ActionDirector::build_home_actions_in_context(const Value& state, const Value& action_context,
                                                            const Value* objective_action_ids,
                                                            const Value& survival_overview,
                                                            const Value& pending_story_gate,
                                                            const Value* quest_section) const {
  return HomeActionBar(*this).build(state, action_context, objective_action_ids, survival_overview,
                                    pending_story_gate, quest_section);
}

}  // namespace tv

// RunLifecycleSystem. Sections: the command table and texts; small helpers; construction
// and the run state; conditions and costs; crises, warnings and endings; the
// hub's entry points; commands (resolve, rewind, rewarded rewind, restart:
// checks, previews, builds);
// fate ledger; the run overview; checkpoint appliers.

#include "ui/gameplay/run/RunLifecycleSystem.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/run/FateLedger.h"
#include "ui/gameplay/run/RunCheckpoints.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// None takes a roll. The rewinds and the restart swap the whole state through
// their effects (checkpoint_restore, rebirth_reset).
const CommandTable<RunLifecycleSystem>& RunLifecycleSystem::command_table() {
  // Each row gives check, build and preview in that order. The restart row has no check of its
  // own; the overview offers that action only once the status is "ending". The table is static and
  // built on first use.
  static const CommandTable<RunLifecycleSystem> table{
      {"run.resolve_crisis", &RunLifecycleSystem::check_resolve, &RunLifecycleSystem::build_resolve,
       &RunLifecycleSystem::preview_resolve},
      {"run.rewind_checkpoint", &RunLifecycleSystem::check_rewind, &RunLifecycleSystem::build_rewind,
       &RunLifecycleSystem::preview_rewind},
      {"run.rewarded_rewind_checkpoint", &RunLifecycleSystem::check_rewarded_rewind,
       &RunLifecycleSystem::build_rewarded_rewind, &RunLifecycleSystem::preview_rewarded_rewind},
      {"run.restart_with_memory", nullptr, &RunLifecycleSystem::build_restart,
       &RunLifecycleSystem::preview_restart},
  };
  return table;
}

namespace {

// --- Texts ---------------------------------------------------------------------

constexpr const char* NO_CRISIS_TITLE = "没有这场危局";
constexpr const char* NO_CRISIS_BODY = "眼下没有这条命线要补救。";
constexpr const char* NO_CHOICE_TITLE = "补救方案不明";
constexpr const char* NO_CHOICE_BODY = "这条补救路还没有写进命簿。";
constexpr const char* COST_TITLE = "补救代价不够";
constexpr const char* COST_BODY = "手里缺了关键资源，救不回这条命线。";
constexpr const char* RESOLVED_TITLE = "危局暂解";
constexpr const char* RESOLVED_BODY = "你抓住了最后一线，把局势从悬崖边拉回半步。";
constexpr const char* RESOLVE_PREVIEW_TITLE = "补救危局";
constexpr const char* RESOLVE_PREVIEW_BODY = "抓住最后一线补救机会。";

constexpr const char* WARNING_TITLE = "命线将断";
constexpr const char* WARNING_BODY = "局势已经逼到门口，下一步若错就会走向坏结局。";
constexpr const char* ENDING_TITLE = "坏结局";
constexpr const char* ENDING_BODY = "这一梦走到了断处。";
// Takes two texts in _ending_effect: the cause from the last health settlement, then
// STARVED_HEALTH. Changing the number of placeholders means changing that call as well.
constexpr const char* STARVED_BODY = "%s。%s，沈家这一梦在破屋里断了。";
constexpr const char* STARVED_CAUSE = "家人健康已经归零";
constexpr const char* STARVED_HEALTH = "家人健康降至0";
constexpr const char* SUCCESS_TITLE = "章节功成";
constexpr const char* SUCCESS_BODY = "这一卷终于有了能继续往下走的根基。";
constexpr const char* UNNAMED_ENDING = "未命名结局";

constexpr const char* REWIND_TITLE = "回梦重落";
constexpr const char* REWIND_BODY = "你从%s重新睁眼，坏结局仍记在心里。";
constexpr const char* REWIND_LABEL = "命运节点";
constexpr const char* NO_CHECKPOINT_TITLE = "命运节点缺页";
constexpr const char* NO_CHECKPOINT_BODY = "这一梦没有可回去的账页。";
constexpr const char* BROKEN_CHECKPOINT_TITLE = "命运节点损坏";
constexpr const char* BROKEN_CHECKPOINT_BODY = "账页上没有保存当时的沈家底账。";
constexpr const char* NOT_ENDING_TITLE = "当前不能回梦";
constexpr const char* NOT_ENDING_BODY = "只有坏结局落账后才能使用这次激励回梦。";
constexpr const char* NO_RECEIPT_TITLE = "广告凭据缺失";
constexpr const char* NO_RECEIPT_BODY = "没有收到广告完成凭据，不能发放回梦奖励。";
constexpr const char* HONOURED_TITLE = "奖励已经发放";
constexpr const char* HONOURED_BODY = "这次广告完成凭据已经处理过。";
constexpr const char* USED_TITLE = "本局回梦已用";
constexpr const char* USED_BODY = "每一局只能通过广告回梦一次。";
// Our own refusal: the ad service has no completed, unconsumed record of the id.
constexpr const char* UNCONFIRMED_TITLE = "广告凭据无效";
constexpr const char* UNCONFIRMED_BODY = "广告服务没有这次观看完成且未领取的记录，不能发放回梦奖励。";
constexpr const char* UNCONFIRMED_EMPHASIS = "完成记录";
constexpr const char* RESTART_TITLE = "梦醒第一日";
constexpr const char* RESTART_MEMORY = "这一梦走坏了，但你记住了哪一步会把沈家推下去。";
constexpr const char* RESTART_FALLBACK_MEMORY = "梦里那条死路，醒来之后还压在心口。";
constexpr const char* RESTART_REASON = "run_restart_with_memory";

constexpr const char* PREVIEW_REWIND_TITLE = "回到命运节点";
constexpr const char* PREVIEW_REWIND_BODY = "保留这一梦的记忆，从关键账页重新落子。";
constexpr const char* PREVIEW_REWARDED_TITLE = "观看广告后回梦";
constexpr const char* PREVIEW_REWARDED_BODY = "广告完成后，从最近命运节点重新落子。";
constexpr const char* PREVIEW_RESTART_TITLE = "带着梦痕重来";
constexpr const char* PREVIEW_RESTART_BODY = "第一日重新睁眼，但坏结局已经刻进脑子。";

constexpr const char* CHOICE_TITLE = "补救";
constexpr const char* CURRENT_PREFIX = "\n当前：";
constexpr const char* UNNAMED_CHECKPOINT = "未命名命运节点";
constexpr const char* DEFAULT_ENDING_IMAGE = "assets/images/transparent/10_storylines/final.png";
constexpr const char* DEFAULT_VERTICAL_TAG = "败局";
constexpr const char* DEFAULT_OVERLAY = "回梦重落";

// The rank of the known bad endings when several are due at once.
int64_t terminal_rank(const std::string& id, int64_t priority) {
  // These ids ignore the priority in their data; any other ending competes with its own. An
  // unlisted ending of priority 75 therefore beats debt_sold_manor at 70 and loses to
  // grain_market_case at 80.
  if (id == "starved_house") return 100;
  if (id == "black_wind_burned_manor") return 90;
  if (id == "grain_market_case") return 80;
  if (id == "debt_sold_manor") return 70;
  if (id == "family_scattered") return 60;
  return priority;
}

// --- Small helpers ---------------------------------------------------------------

Value list_or(const Value& record, const char* key, Value fallback) {
  // An empty list in the data counts as given and is returned; the fallback serves only a missing
  // member or one that is not a list.
  const Value* v = find(record, key);
  return v != nullptr && v->is_array() ? *v : fallback;
}

void append_unique(Value& list, const std::string& text) {
  if (!text.empty() && !list_has_text(list, text)) list.push_back(text);
}

Value without(const Value& list, const std::string& text) {
  Value out = Value::array();
  for (const Value& v : list) {
    if (text_of(v) != text) out.push_back(v);
  }
  return out;
}

bool is_bad(const Value& ending) {
  // An ending without a kind counts as bad, in line with the "bad" that _ending_effect and
  // _ending_view fill in for it.
  const Value* kind = find(ending, "kind");
  return kind == nullptr || text_of(*kind) == "bad";
}

int64_t priority_of(const Value& ending) { return ending.is_object() ? get_int(ending, "priority", 0) : 0; }

int64_t today(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

int64_t whole(const Value& v) { return as_int(v, 0); }

Value flag_list(const Value& v) {
  // Lets the data name one flag as plain text or several as a list; the single value becomes a
  // list of one, so the callers have one loop.
  if (v.is_array()) return v;
  return Value::array({v});
}

std::string pending_event_id(const Value& state) {
  const Value& phase = dict_ref(state, "chapter1_phase");
  const Value* event = find(phase, "pending_event");
  if (event == nullptr) return "";
  // The pending event may be stored as a record with an id or as the bare id; both give the same
  // text, and no event gives an empty one.
  if (event->is_object()) return member_text(*event, "id");
  return text_of(*event);
}

bool is_navigate(const Value& choice) { return member_text(choice, "mode") == "navigate"; }

/// The member, or a shared null when missing (no copy).
const Value& member(const Value& record, const char* key) { return value_ref(record, key); }

// Built once and kept for the life of the program, so run_member can hand out references to its
// members as defaults without copying.
const Value& fresh_run() {
  static const Value fresh = RunLifecycleSystem::initial_run_state();
  return fresh;
}

// A member of the run record `run` (null: none) with the defaults of
// ensure_run_state.
const Value& run_member(const Value* run, std::string_view key) {
  static const Value none;
  const Value* def = find(fresh_run(), key);
  const Value* v = run != nullptr ? find(*run, key) : nullptr;
  // Only missing fields and mistyped containers are replaced here. A scalar of the wrong type is
  // returned as stored, and the typed readers of RunView apply their own default to it.
  if (v == nullptr) return def != nullptr ? *def : none;
  // A mistyped list or map reads as the empty one, as ensure_run_state makes it.
  if (def != nullptr && (def->is_array() || def->is_object()) && v->type() != def->type()) return *def;
  return *v;
}

// The run record of a state, read field by field with the defaults of
// ensure_run_state and never copied whole (it holds every checkpoint). The
// record is found in the wide state once, not per field.
class RunView {
 public:
  // Keeps a pointer into the state, so a view must not outlive the state or be used after
  // run_state has been replaced or grown. A state without the record is fine: each field then
  // reads as its default.
  explicit RunView(const Value& state) : _run(find(state, "run_state")) {}
  const Value& operator[](std::string_view key) const { return run_member(_run, key); }
  std::string text(std::string_view key) const { return text_of((*this)[key]); }
  std::string str(std::string_view key) const { return as_string((*this)[key]); }
  bool flag(std::string_view key, bool def) const { return as_bool((*this)[key], def); }
  int64_t num(std::string_view key, int64_t def) const { return as_int((*this)[key], def); }

 private:
  const Value* _run;
};

}  // namespace

// ============================================================================
// Construction and the run state
// ============================================================================

RunLifecycleSystem::RunLifecycleSystem(Value endings_data) {
  Value* list = find(endings_data, "endings");
  if (list != nullptr && list->is_array()) _endings = std::move(*list);
  // Non-records rank below every record, so they never move ahead of one.
  auto rank = [](const Value& e) {
    return e.is_object() ? priority_of(e) : std::numeric_limits<int64_t>::min();
  };
  // Highest priority first, ties in data order. This must be finished before the loop below, which
  // stores positions and pointers into _endings that a later sort would make point at other
  // endings.
  std::stable_sort(_endings.begin(), _endings.end(),
                   [&rank](const Value& a, const Value& b) { return rank(a) > rank(b); });
  // Room up front: a growing index copies the endings already in it.
  reserve_members(_index, _endings.size());
  for (size_t at = 0; at < _endings.size(); ++at) {
    const Value& ending = _endings[at];
    if (!ending.is_object()) continue;
    Rule rule;
    // Entries that are not records get no rule, so a rule's own index can differ from its
    // ending's. With a stray text among three entries there are two rules, and this position leads
    // back to the right record.
    rule.at = at;
    rule.id = member_text(ending, "id");
    rule.priority = priority_of(ending);
    rule.rank = terminal_rank(rule.id, rule.priority);
    rule.bad = is_bad(ending);
    rule.success = member_text(ending, "kind") == "success";
    rule.immediate = get_bool(ending, "immediate_when_conditions_met");
    rule.same_day = get_bool(ending, "allow_same_day_ending");
    // The compiled sets keep the addresses of the condition values inside _endings, so that list
    // must not be changed or moved while the rules are in use.
    _compile(member(ending, "warning_conditions"), rule.warning);
    _compile(member(ending, "ending_conditions"), rule.ending);
    _rules.push_back(std::move(rule));
    // An ending without an id keeps its rule but cannot be looked up, and the crisis and success
    // passes skip it. If two share an id, the later one in priority order is what the index
    // returns.
    if (!_rules.back().id.empty()) _index[_rules.back().id] = ending;
  }
}

// Also the table of defaults: ensure_run_state and run_member both read it through fresh_run, so a
// field added here appears in older records. A new list or map must be named in ensure_run_state
// as well if a stored value of the wrong type is to be repaired there.
Value RunLifecycleSystem::initial_run_state() {
  Value run = Value::object();
  run["enabled"] = true;
  run["status"] = "playing";
  run["run_id"] = 1;
  run["pending_crisis_id"] = "";
  run["pending_crisis_day"] = 0;
  run["current_ending_id"] = "";
  run["ending_history"] = Value::array();
  run["ending_collection"] = Value::object();
  run["memory_fragments"] = Value::array();
  run["checkpoints"] = Value::object();
  run["last_checkpoint_id"] = "";
  run["warned_endings"] = Value::array();
  run["resolved_crises"] = Value::array();
  run["fate_ledger"] = Value::array();
  run["pending_crisis_evidence"] = Value::object();
  run["current_ending_evidence"] = Value::object();
  return run;
}

Value RunLifecycleSystem::initial_state() const { return initial_run_state(); }

Value RunLifecycleSystem::ensure_run_state(Value run) {
  // Anything that is not a record is replaced whole; otherwise existing values stay and only gaps
  // are filled. Callers move their record in and assign the result back, which spares a copy of
  // the stored checkpoints.
  if (!run.is_object()) run = Value::object();
  // Looked up in place: every fate trace and day passes here, and a key
  // built per lookup costs more than the lookup.
  for (const auto& [key, def] : fresh_run().items()) {
    if (find(run, key) == nullptr) add_member(run, key, def);
  }
  for (const char* key :
       {"ending_history", "memory_fragments", "warned_endings", "resolved_crises", "fate_ledger"}) {
    // The pointer is used without a null test because the loop above has just added every missing
    // key. A key listed here but absent from initial_run_state would break that.
    if (Value* v = find(run, key); !v->is_array()) *v = Value::array();
  }
  for (const char* key :
       {"ending_collection", "checkpoints", "pending_crisis_evidence", "current_ending_evidence"}) {
    if (Value* v = find(run, key); !v->is_object()) *v = Value::object();
  }
  return run;
}

const Value& RunLifecycleSystem::run_field(const Value& state, std::string_view key) {
  // Returns a reference into the state or to a shared default, so it costs no copy even for
  // "checkpoints", but it must not be kept across a write to run_state.
  return run_member(find(state, "run_state"), key);
}

Value RunLifecycleSystem::ensure_state_defaults(const Value& section, const Value& /*state*/) const {
  return ensure_run_state(section);
}

Value RunLifecycleSystem::ending_for(const std::string& id) const {
  // Returns a copy, and an empty record for an unknown id, so callers can read members with their
  // fallbacks without testing first. _ending_ref gives the same answer without copying.
  const Value* e = find(_index, id);
  return e != nullptr ? *e : Value::object();
}

const Value& RunLifecycleSystem::_ending_ref(const std::string& id) const {
  static const Value none = Value::object();
  const Value* e = find(_index, id);
  return e != nullptr ? *e : none;
}

void RunLifecycleSystem::merge_effects(Value& target, const Value& source) {
  if (!source.is_object()) return;
  if (!target.is_object()) target = Value::object();
  for (const auto& [key, value] : source.items()) {
    Value* existing = find(target, key);
    // Merging goes one level deep. A target run_change with "warned_endings" and status "playing",
    // merged with one of status "crisis", keeps the list and ends as "crisis". Lists and anything
    // nested further are replaced, not joined.
    if (existing != nullptr && existing->is_object() && value.is_object()) {
      for (const auto& [k, v] : value.items()) (*existing)[k] = v;
    } else {
      target[key] = value;
    }
  }
}

void RunLifecycleSystem::merge_effects(Value& target, Value&& source) {
  if (!source.is_object()) return;
  if (!target.is_object()) target = Value::object();
  // Reaches the underlying members because they must be writable to be moved from. The source is
  // left hollow, so it must not be read after the call.
  for (auto& [key, value] : source.get_ref<Value::object_t&>()) {
    Value* existing = find(target, key);
    if (existing != nullptr && existing->is_object() && value.is_object()) {
      for (auto& [k, v] : value.get_ref<Value::object_t&>()) (*existing)[k] = std::move(v);
    } else {
      target[key] = std::move(value);
    }
  }
}

void RunLifecycleSystem::apply_run_change(Value& state, const Value& change) const {
  // Edited in place: a copy of the record would copy every checkpoint.
  Value& run = state["run_state"];
  run = ensure_run_state(std::move(run));
  if (change.is_object()) {
    // Members are applied in the order the change holds them. A merged change can carry a whole
    // "warned_endings" from the reset pass followed by "append_warned" from a new warning; the
    // append has to come second, or the list would overwrite it.
    for (const auto& [key, value] : change.items()) {
      if (key == "append_history") {
        if (!value.is_object()) continue;
        Value& history = run["ending_history"];
        // Endings go in at the front, newest first, so the cap removes from the back. The fate
        // ledger below runs the other way: newest at the end, oldest removed from the front.
        history.insert(history.begin(), value);
        while (static_cast<int64_t>(history.size()) > MAX_ENDING_HISTORY) history.erase(history.end() - 1);
      } else if (key == "append_memory") {
        append_unique(run["memory_fragments"], text_of(value));
      } else if (key == "mark_collection") {
        // The entry written under this id is also what _success_effect looks for, so a success
        // ending once collected is not declared again.
        const std::string id = text_of(value);
        if (id.empty()) continue;
        const std::string title = member_text(ending_for(id), "title");
        run["ending_collection"][id] =
            Value{{"seen", true},
                  {"first_day", today(state)},
                  {"title", PlayerFacingNames::display_name(id, title, UNNAMED_ENDING)}};
      } else if (key == "append_warned") {
        append_unique(run["warned_endings"], text_of(value));
      } else if (key == "append_resolved") {
        append_unique(run["resolved_crises"], text_of(value));
      } else if (key == "append_fate_trace") {
        if (!value.is_object()) continue;
        Value& ledger = run["fate_ledger"];
        ledger.push_back(value);
        while (static_cast<int64_t>(ledger.size()) > MAX_FATE_LEDGER) ledger.erase(ledger.begin());
      } else {
        // Any other key is written as given, including whole lists and unknown names. A list or
        // map field set to the wrong type is turned into an empty one by ensure_run_state at the
        // end.
        run[key] = value;
      }
    }
  }
  run = ensure_run_state(std::move(run));
}

void RunLifecycleSystem::apply_section_change(Value& state, const Value& change) const {
  apply_run_change(state, change);
}

Value RunLifecycleSystem::state_after_restart(const Value& previous_state, const Value& reset_data) {
  const RunView previous(previous_state);
  Value run = initial_run_state();
  // Starts from a fresh record and carries over only the counter, the ending history, the
  // collection and the memories. Checkpoints, warnings, resolved crises and the fate ledger of the
  // old run are left behind.
  run["run_id"] = previous.num("run_id", 1) + 1;
  run["ending_history"] = previous["ending_history"];
  run["ending_collection"] = previous["ending_collection"];
  Value memories = previous["memory_fragments"];
  std::string memory = member_text(reset_data, "memory");
  if (memory.empty()) memory = RESTART_FALLBACK_MEMORY;
  // Added only if new: the ending may already have put the same memory in the list through
  // append_memory, and it then stays there once.
  append_unique(memories, memory);
  run["memory_fragments"] = std::move(memories);
  return run;
}

// ============================================================================
// Conditions and costs
// ============================================================================

namespace {

// The condition keys, looked up once per key instead of along a chain of
// text compares (every ending's sets are asked twice a day).
enum class ConditionKey {
  MIN_DAY,
  CRITICAL_DAYS_MIN,
  CHILD_STARVATION_DAYS_MIN,
  HOUSEHOLD_HEALTH_MAX,
  HOUSEHOLD_STARVATION_DAYS_MIN,
  DEHYDRATION_DAYS_MIN,
  ILLNESS_STAGE_MIN,
  NPC_AFFECTION_MAX,
  VILLAGE_ATTITUDE_MAX,
  SILVER_WEN_MAX,
  THREAT_MIN,
  FORFEITED_TICKET_MIN,
  FORFEITURE_HISTORY_MIN,
  OPEN_TICKET_MIN,
  PENDING_LONGFORM_EVENT,
  NIGHT_RAID_OUTCOME_EQUALS,
  DEFENSE_SCORE_MAX,
  STORY_FLAG_ABSENT,
  STORY_FLAG_PRESENT,
  UNKNOWN,
};

ConditionKey condition_key(std::string_view key) {
  // The keys are views of string literals, which live as long as the program, so the map needs no
  // texts of its own. A new condition needs an entry here, an enum value and a case in
  // condition_holds.
  static const std::unordered_map<std::string_view, ConditionKey> keys = {
      {"min_day", ConditionKey::MIN_DAY},
      {"critical_days_min", ConditionKey::CRITICAL_DAYS_MIN},
      {"child_starvation_days_min", ConditionKey::CHILD_STARVATION_DAYS_MIN},
      {"household_health_max", ConditionKey::HOUSEHOLD_HEALTH_MAX},
      {"household_starvation_days_min", ConditionKey::HOUSEHOLD_STARVATION_DAYS_MIN},
      {"dehydration_days_min", ConditionKey::DEHYDRATION_DAYS_MIN},
      {"illness_stage_min", ConditionKey::ILLNESS_STAGE_MIN},
      {"npc_affection_max", ConditionKey::NPC_AFFECTION_MAX},
      {"village_attitude_max", ConditionKey::VILLAGE_ATTITUDE_MAX},
      {"silver_wen_max", ConditionKey::SILVER_WEN_MAX},
      {"threat_min", ConditionKey::THREAT_MIN},
      {"forfeited_ticket_min", ConditionKey::FORFEITED_TICKET_MIN},
      {"forfeiture_history_min", ConditionKey::FORFEITURE_HISTORY_MIN},
      {"open_ticket_min", ConditionKey::OPEN_TICKET_MIN},
      {"pending_longform_event", ConditionKey::PENDING_LONGFORM_EVENT},
      {"night_raid_outcome_equals", ConditionKey::NIGHT_RAID_OUTCOME_EQUALS},
      {"defense_score_max", ConditionKey::DEFENSE_SCORE_MAX},
      {"story_flag_absent", ConditionKey::STORY_FLAG_ABSENT},
      {"story_flag_present", ConditionKey::STORY_FLAG_PRESENT},
  };
  const auto found = keys.find(key);
  return found != keys.end() ? found->second : ConditionKey::UNKNOWN;
}

// The state's members the conditions read, each looked for in the wide state
// once however many condition sets of a pass ask for it (the state does not
// change under them).
class ConditionReads {
 public:
  // The values index NAMES in member() as well as both caches, so the order here must match the
  // names there. COUNT must stay last, since it sizes all three.
  enum Member {
    CRITICAL_DAYS,
    CHILD_STARVATION_DAYS,
    HOUSEHOLD_HEALTH,
    HOUSEHOLD_STARVATION_DAYS,
    DEHYDRATION_DAYS,
    ILLNESS_STAGE,
    NPC_AFFECTIONS,
    VILLAGE_ATTITUDE,
    MARKET,
    THREAT,
    PAWN,
    MANOR,
    STORY_FLAGS,
    COUNT,
  };
  // Holds the state by reference and remembers pointers into it, so an object must not outlive the
  // state or be used again after a change to it.
  explicit ConditionReads(const Value& state) : _state(state) {}
  const Value& state() const { return _state; }
  int64_t whole(Member m, int64_t def) {
    const Value* v = member(m);
    // The default covers a missing member and is also passed on to the number conversion. The
    // caller picks it so that absence means no danger, for instance 100 for household health.
    return v != nullptr ? as_int(*v, def) : def;
  }
  // As dict_ref reads it: a missing or non-record member is the empty record.
  const Value& record(Member m) {
    static const Value empty = Value::object();
    const Value* v = member(m);
    return v != nullptr && v->is_object() ? *v : empty;
  }
  int64_t day() {
    if (!_day) _day = today(_state);
    return *_day;
  }

 private:
  const Value* member(Member m) {
    static constexpr const char* NAMES[COUNT] = {"critical_days",
                                                 "child_starvation_days",
                                                 "household_health",
                                                 "household_starvation_days",
                                                 "dehydration_days",
                                                 "illness_stage",
                                                 "npc_affections",
                                                 "village_attitude",
                                                 "market",
                                                 "threat",
                                                 "pawn",
                                                 "manor",
                                                 "story_flags"};
    // Tracked apart from the pointer because null is a valid answer: a member found to be missing
    // is remembered as missing and not searched for again.
    if (!_looked[m]) {
      _found[m] = find(_state, NAMES[m]);
      _looked[m] = true;
    }
    return _found[m];
  }
  const Value& _state;
  std::array<const Value*, COUNT> _found{};
  std::array<bool, COUNT> _looked{};
  std::optional<int64_t> _day;
};

bool conditions_hold(ConditionReads& reads, const Value& conditions);

}  // namespace

bool RunLifecycleSystem::conditions_met(const Value& state, const Value& conditions) {
  // Judges a raw set from the data with fresh reads on each call. The daily passes use the
  // compiled sets through Conditions instead; both end in condition_holds, so a condition means
  // the same either way.
  ConditionReads reads(state);
  return conditions_hold(reads, conditions);
}

// As conditions_hold reads a set: an `any` list alone, else the `all` list and
// then every member.
void RunLifecycleSystem::_compile(const Value& conditions, ConditionSet& out) {
  out = ConditionSet{};
  // An empty or non-record set leaves the cleared set as it is, which matches the true that
  // conditions_hold gives for it.
  if (!conditions.is_object() || conditions.empty()) return;
  out.always = false;
  if (const Value* any = find(conditions, "any"); any != nullptr && any->is_array()) {
    out.any = true;
    out.nested.resize(any->size());
    for (size_t i = 0; i < any->size(); ++i) _compile((*any)[i], out.nested[i]);
    // An "any" list makes its neighbours irrelevant: in a set with "any" and "min_day", the day is
    // not checked. conditions_hold returns at the same point, and the two must stay alike.
    return;
  }
  if (const Value* all = find(conditions, "all"); all != nullptr && all->is_array()) {
    // Sized once and then filled by index, so the recursion writes into sets that stay where they
    // are.
    out.nested.resize(all->size());
    for (size_t i = 0; i < all->size(); ++i) _compile((*all)[i], out.nested[i]);
  }
  for (const auto& [key, v] : conditions.get_ref<const Value::object_t&>()) {
    // The "all" key itself arrives here too and falls out as unknown, having been handled above. A
    // set of unknown keys alone ends with no checks and holds, as it does in conditions_hold.
    const ConditionKey condition = condition_key(key);
    // Stores the address of the value, not a copy. That is why the loop runs over the record's own
    // members, whose storage outlasts this call.
    if (condition != ConditionKey::UNKNOWN) out.checks.emplace_back(static_cast<int>(condition), &v);
  }
}

namespace {

// One condition of a set (true for a key not known). Each section is looked
// up by the first condition that reads it: the state is wide and most condition
// sets read one or two of them.
bool condition_holds(ConditionReads& reads, ConditionKey condition, const Value& v) {
  // Keys ending in "_min" hold at or above their bound, those ending in "_max" at or below it, so
  // a value equal to the bound holds in both cases.
  const Value& state = reads.state();
  using M = ConditionReads::Member;
  bool holds = true;
  switch (condition) {
    case ConditionKey::MIN_DAY:
      holds = reads.day() >= whole(v);
      break;
    case ConditionKey::CRITICAL_DAYS_MIN:
      holds = reads.whole(M::CRITICAL_DAYS, 0) >= whole(v);
      break;
    case ConditionKey::CHILD_STARVATION_DAYS_MIN:
      holds = reads.whole(M::CHILD_STARVATION_DAYS, 0) >= whole(v);
      break;
    case ConditionKey::HOUSEHOLD_HEALTH_MAX:
      // A state without the member counts as full health, 100, so a bound of 30 does not hold for
      // it. The day counters around it default to 0 for the same effect.
      holds = reads.whole(M::HOUSEHOLD_HEALTH, 100) <= whole(v);
      break;
    case ConditionKey::HOUSEHOLD_STARVATION_DAYS_MIN:
      holds = reads.whole(M::HOUSEHOLD_STARVATION_DAYS, 0) >= whole(v);
      break;
    case ConditionKey::DEHYDRATION_DAYS_MIN:
      holds = reads.whole(M::DEHYDRATION_DAYS, 0) >= whole(v);
      break;
    case ConditionKey::ILLNESS_STAGE_MIN:
      holds = reads.whole(M::ILLNESS_STAGE, 0) >= whole(v);
      break;
    case ConditionKey::NPC_AFFECTION_MAX:
      if (!v.is_object()) return true;
      for (const auto& [npc, limit] : v.items()) {
        // Every listed name has to be at or below its limit. A name missing from the state counts
        // as 0, so a limit of -10 fails for it while a limit of 0 holds. A value that is not a
        // record adds no condition.
        holds = holds && get_int(reads.record(M::NPC_AFFECTIONS), npc, 0) <= whole(limit);
      }
      break;
    case ConditionKey::VILLAGE_ATTITUDE_MAX:
      holds = reads.whole(M::VILLAGE_ATTITUDE, 0) <= whole(v);
      break;
    case ConditionKey::SILVER_WEN_MAX:
      holds = get_int(reads.record(M::MARKET), "silver_wen", 0) <= whole(v);
      break;
    case ConditionKey::THREAT_MIN: {
      if (!v.is_object()) return true;
      const Value& threat = reads.record(M::THREAT);
      // All the named threats must reach their bounds together; one below its bound, or missing
      // and so 0 against a positive bound, makes the condition fail.
      for (const auto& [name, limit] : v.items()) holds = holds && get_int(threat, name, 0) >= whole(limit);
      break;
    }
    case ConditionKey::FORFEITED_TICKET_MIN:
      holds = FateLedger::ticket_count(state, "forfeited") >= whole(v);
      break;
    case ConditionKey::FORFEITURE_HISTORY_MIN: {
      const Value* history = find(reads.record(M::PAWN), "forfeiture_history");
      // Counts the recorded forfeitures by the length of the history, unlike the two ticket
      // conditions, which count the tickets by their present status. A missing or mistyped history
      // counts as none.
      const int64_t n = history != nullptr && history->is_array() ? static_cast<int64_t>(history->size()) : 0;
      holds = n >= whole(v);
      break;
    }
    case ConditionKey::OPEN_TICKET_MIN:
      holds = FateLedger::ticket_count(state, "open") >= whole(v);
      break;
    case ConditionKey::PENDING_LONGFORM_EVENT:
      holds = pending_event_id(state) == text_of(v);
      break;
    case ConditionKey::NIGHT_RAID_OUTCOME_EQUALS:
      holds = member_text(dict_ref(reads.record(M::MANOR), "night_raid"), "outcome") == text_of(v);
      break;
    case ConditionKey::DEFENSE_SCORE_MAX:
      holds = get_int(reads.record(M::MANOR), "defense_score", 0) <= whole(v);
      break;
    case ConditionKey::STORY_FLAG_ABSENT: {
      const Value& flags = reads.record(M::STORY_FLAGS);
      // Holds only if none of the listed flags is set; the "present" case below needs all of them
      // set. An empty list holds in both.
      for (const Value& flag : flag_list(v)) holds = holds && !get_bool(flags, text_of(flag));
      break;
    }
    case ConditionKey::STORY_FLAG_PRESENT: {
      const Value& flags = reads.record(M::STORY_FLAGS);
      for (const Value& flag : flag_list(v)) holds = holds && get_bool(flags, text_of(flag));
      break;
    }
    case ConditionKey::UNKNOWN:
      break;
  }
  return holds;
}

bool conditions_hold(ConditionReads& reads, const Value& conditions) {
  if (!conditions.is_object() || conditions.empty()) return true;
  if (const Value* any = find(conditions, "any"); any != nullptr && any->is_array()) {
    // An empty "any" list holds never, since no member of it can hold, while an empty "all" list
    // puts no demand on the state.
    return std::any_of(any->begin(), any->end(),
                       [&reads](const Value& c) { return conditions_hold(reads, c); });
  }
  if (const Value* all = find(conditions, "all"); all != nullptr && all->is_array()) {
    for (const Value& c : *all) {
      if (!conditions_hold(reads, c)) return false;
    }
  }
  for (const auto& [key, v] : conditions.items()) {
    // "all" comes through this loop as an unknown key and passes, since its members were judged
    // above. The first failing condition ends the search.
    if (!condition_holds(reads, condition_key(key), v)) return false;
  }
  return true;
}

}  // namespace

bool RunLifecycleSystem::costs_met(const Value& state, const Value& costs) {
  // Costs that are missing or not a record are free. The function only compares and takes nothing;
  // exactly enough is enough, so 50 wen meets a cost of 50.
  if (!costs.is_object()) return true;
  if (const Value* silver = find(costs, "silver_wen")) {
    if (get_float(dict_ref(state, "market"), "silver_wen", 0.0) < as_float(*silver)) return false;
  }
  if (const Value* resource = find(costs, "resource"); resource != nullptr && resource->is_object()) {
    // Keys under "resource" are read from the top level of the state, while those under
    // "inventory" are looked up in the inventory record. Something the state lacks counts as 0.
    for (const auto& [key, amount] : resource->items()) {
      if (get_float(state, key, 0.0) < as_float(amount)) return false;
    }
  }
  if (const Value* inventory = find(costs, "inventory"); inventory != nullptr && inventory->is_object()) {
    for (const auto& [item, amount] : inventory->items()) {
      if (get_float(dict_ref(state, "inventory"), item, 0.0) < as_float(amount)) return false;
    }
  }
  return true;
}

Value RunLifecycleSystem::_choice_for(const std::string& crisis_id, const std::string& choice_id) const {
  // An unknown crisis, an unknown choice and an empty choice id that matches nothing all give an
  // empty record, which check_resolve takes as its sign to refuse. A found choice is returned as a
  // copy.
  const Value* ending = find(_index, crisis_id);
  if (ending == nullptr) return Value::object();
  for (const Value& choice : array_ref(*ending, "resolve_choices")) {
    if (choice.is_object() && member_text(choice, "id") == choice_id) return choice;
  }
  return Value::object();
}

// ============================================================================
// Crises, warnings and endings
// ============================================================================

class RunLifecycleSystem::Conditions {
 public:
  // Each rule has two answer slots, its warning set at twice its index and its ending set one
  // after: rule 3 uses slots 6 and 7. The index is the position in _rules, not the position in
  // _endings.
  Conditions(const Value& state, const RunLifecycleSystem& system)
      : _reads(state), _answers(system._rules.size() * 2, UNASKED) {}
  // The warning and the ending set of a rule, each evaluated the first time
  // a pass asks for it.
  bool warning(const Rule& rule, size_t index) { return answer(rule.warning, index * 2); }
  bool ending(const Rule& rule, size_t index) { return answer(rule.ending, index * 2 + 1); }

 private:
  static constexpr int8_t UNASKED = -1;
  bool answer(const ConditionSet& set, size_t slot) {
    // The reset, crisis and success passes ask about the same rules, so each answer is worked out
    // once and shared. It stays right only while the state is unchanged, so a new object is made
    // for each pass over a state.
    if (_answers[slot] == UNASKED) _answers[slot] = holds(set) ? 1 : 0;
    return _answers[slot] == 1;
  }
  // As conditions_hold, over the set read once at construction.
  bool holds(const ConditionSet& set) {
    if (set.always) return true;
    if (set.any)
      return std::any_of(set.nested.begin(), set.nested.end(),
                         [this](const ConditionSet& c) { return holds(c); });
    // Without "any", the nested sets come from "all": each must hold, then each plain check. The
    // order matches conditions_hold, and a failure stops the rest from being evaluated.
    for (const ConditionSet& c : set.nested) {
      if (!holds(c)) return false;
    }
    for (const auto& [condition, v] : set.checks) {
      if (!condition_holds(_reads, static_cast<ConditionKey>(condition), *v)) return false;
    }
    return true;
  }
  ConditionReads _reads;
  std::vector<int8_t> _answers;
};

Value RunLifecycleSystem::_crisis_reset_effect(const Value& state, Conditions& met) const {
  const RunView run(state);
  // After a bad ending the lists stay as they were at the moment of the end. A disabled run is
  // left alone in the same way.
  if (!run.flag("enabled", true) || run.str("status") == "ending") return Value::object();
  const std::string pending = run.text("pending_crisis_id");
  // Read in place; copied only when an ending leaves them (most days none does).
  const Value* warned_in = &run["warned_endings"];
  const Value* resolved_in = &run["resolved_crises"];
  Value warned;
  Value resolved;
  bool changed = false;
  bool still_stands = false;
  for (size_t i = 0; i < _rules.size(); ++i) {
    const Rule& rule = _rules[i];
    if (!rule.bad || rule.id.empty()) continue;
    const std::string& id = rule.id;
    // Counts as a threat while either set holds, so a crisis is not cleared merely because its
    // warning has lapsed while its ending condition still stands.
    const bool unsafe = met.warning(rule, i) || met.ending(rule, i);
    if (unsafe) {
      still_stands = still_stands || id == pending;
      continue;
    }
    // Forgetting the warning means a later return of the danger is warned of afresh. Dropping the
    // id from the resolved list below likewise lets _crisis_effect raise the crisis again.
    if (list_has_text(*warned_in, id)) {
      warned = without(*warned_in, id);
      // Points at the shortened list, so the next ending to leave is removed from that one. Going
      // on reading the state's list would bring the earlier id back.
      warned_in = &warned;
      changed = true;
    }
    if (list_has_text(*resolved_in, id)) {
      resolved = without(*resolved_in, id);
      resolved_in = &resolved;
      changed = true;
    }
    // The pending crisis counts as a change even if neither list names it, because its card still
    // has to be taken down.
    changed = changed || id == pending;
  }
  // An empty effect on a quiet day lets the callers merge nothing, so no run change is written.
  if (!changed) return Value::object();
  Value change = Value::object();
  reserve_members(change, 5);
  // Hands over the list built here, or copies the state's when nothing was removed from it. Both
  // lists go into the change whole, even when only one of them is shorter.
  auto taken = [](const Value* in, Value& built) { return in == &built ? std::move(built) : Value(*in); };
  add_member(change, "warned_endings", taken(warned_in, warned));
  add_member(change, "resolved_crises", taken(resolved_in, resolved));
  // If "family_scattered" is pending and neither of its sets holds any more, the card goes and the
  // status returns to "playing". If another ending left the lists while the pending one still
  // stands, the crisis is untouched.
  if (!pending.empty() && !still_stands) {
    change["status"] = "playing";
    change["pending_crisis_id"] = "";
    change["pending_crisis_day"] = 0;
  }
  return Value{{"run_change", std::move(change)}};
}

Value RunLifecycleSystem::_crisis_effect(const Value& state, Conditions& met) const {
  const RunView run(state);
  // Only a bad ending stops the watch: a run whose status is "completed" can still be warned or
  // brought to an end.
  if (!run.flag("enabled", true) || run.str("status") == "ending") return Value::object();
  const std::string pending = run.text("pending_crisis_id");
  const int64_t pending_day = run.num("pending_crisis_day", 0);
  const int64_t now = today(state);
  const Rule* ending_pick = nullptr;
  const Rule* warning_pick = nullptr;
  const Value* pending_ending = pending.empty() ? nullptr : find(_index, pending);
  const int64_t pending_rank =
      pending_ending != nullptr ? terminal_rank(pending, priority_of(*pending_ending)) : 0;
  const Value& warned_endings = run["warned_endings"];
  const Value& resolved_crises = run["resolved_crises"];
  for (size_t i = 0; i < _rules.size(); ++i) {
    const Rule& rule = _rules[i];
    if (!rule.bad || rule.id.empty()) continue;
    const std::string& id = rule.id;
    if (met.ending(rule, i)) {
      // Either the card showing now or a remembered warning counts as notice. An ending that is
      // not immediate cannot strike without one.
      const bool warned = pending == id || list_has_text(warned_endings, id);
      // A resolved crisis carries no warning day: it ends the run only when
      // immediate, same-day, or while a crisis warned on an earlier day stands.
      const bool timing = (pending_day > 0 && now > pending_day) || rule.same_day;
      // With a crisis raised on day 12, an ordinary ending is held back on day 12, as 12 > 12 is
      // false, and may strike on day 13. A same-day ending needs the warning but not the wait, and
      // an immediate one needs neither.
      if (rule.immediate || (warned && timing)) {
        // The strict comparison leaves a tie with the rule met first, which is the one of higher
        // priority or, at equal priority, the earlier in the data.
        if (ending_pick == nullptr || rule.rank > ending_pick->rank) ending_pick = &rule;
      }
    }
    // One crisis stands at a time; but an ending that needs no warning to
    // strike takes the card from a lesser one, or it would end the run unwarned.
    const bool slot_open =
        pending.empty() ||
        (pending != id && rule.immediate && !list_has_text(warned_endings, id) && rule.rank > pending_rank);
    // The pending id is the one in the state, before the reset pass's change is applied. If a
    // crisis is being cleared in this same pass, an ordinary new warning therefore waits for the
    // next one. A resolved crisis stays quiet until the reset pass removes it from the list.
    if (slot_open && !list_has_text(resolved_crises, id) && met.warning(rule, i)) {
      // Warnings compete by the priority in the data, while endings compete by the fixed rank.
      if (warning_pick == nullptr || rule.priority > warning_pick->priority) warning_pick = &rule;
    }
  }
  // An ending goes before a warning: when one crisis ends the run and another would only warn, the
  // warning is not shown.
  if (ending_pick != nullptr) return _ending_effect(state, _endings[ending_pick->at]);
  if (warning_pick != nullptr) return _warning_effect(state, _endings[warning_pick->at]);
  return Value::object();
}

bool RunLifecycleSystem::_has_bad_ending_pressure(Conditions& met) const {
  for (size_t i = 0; i < _rules.size(); ++i) {
    const Rule& rule = _rules[i];
    // A resolved crisis still counts here, since the resolved list is not consulted. Success has
    // to wait until the conditions themselves have passed.
    if (rule.bad && (met.warning(rule, i) || met.ending(rule, i))) return true;
  }
  return false;
}

Value RunLifecycleSystem::_success_effect(const Value& state, Conditions& met) const {
  const RunView run(state);
  const std::string status = run.str("status");
  if (!run.flag("enabled", true) || status == "ending" || status == "completed") return Value::object();
  // This also keeps success from overwriting a crisis or an ending in the merged effects: whatever
  // _crisis_effect picks has a set that holds, so this test is true and success gives nothing.
  if (_has_bad_ending_pressure(met)) return Value::object();
  const Value& collection = run["ending_collection"];
  for (size_t i = 0; i < _rules.size(); ++i) {
    const Rule& rule = _rules[i];
    // Collected successes are passed over and the search goes on, so a success of lower priority
    // can still be reached later. The first one whose ending set holds is taken, in priority
    // order.
    if (!rule.success || rule.id.empty() || has(collection, rule.id)) continue;
    if (met.ending(rule, i)) return _success_ending_effect(state, _endings[rule.at]);
  }
  return Value::object();
}

Value RunLifecycleSystem::_warning_evidence(const Value& state, const Value& ending) const {
  const std::string id = member_text(ending, "id");
  Value options = Value::array();
  for (const Value& choice : array_ref(ending, "resolve_choices")) {
    if (!choice.is_object()) continue;
    const bool navigate = is_navigate(choice);
    // Availability is frozen as it stood on the warning day, so an ending can later show which
    // ways out were open then. A choice that leads to another screen counts as open because its
    // costs are not tested.
    options.push_back(Value{{"id", member_text(choice, "id")},
                            {"title", member_text_or(choice, "title", CHOICE_TITLE)},
                            {"body", member_text(choice, "body")},
                            {"cost", member_text(choice, "cost_text")},
                            {"available", navigate || costs_met(state, member(choice, "costs"))},
                            {"mode", navigate ? "navigate" : "resolve"},
                            {"target_route", member_text(choice, "target_route")}});
  }
  return Value{{"ending_id", id},
               {"warning_day", today(state)},
               {"trigger", FateLedger::trigger_evidence(state, id)},
               {"recovery_options", std::move(options)}};
}

Value RunLifecycleSystem::_warning_effect(const Value& state, const Value& ending) const {
  const std::string id = member_text(ending, "id");
  const Value& warning = dict_ref(ending, "warning");
  // The day written here starts the grace period that _crisis_effect checks. The id goes both to
  // the pending slot and to the warned list, so the notice is remembered even after another crisis
  // takes the slot.
  Value change = Value{{"status", "crisis"},
                       {"pending_crisis_id", id},
                       {"pending_crisis_day", today(state)},
                       {"append_warned", id},
                       {"pending_crisis_evidence", _warning_evidence(state, ending)}};
  Value narration = Value{{"title", member_text_or(warning, "title", WARNING_TITLE)},
                          {"body", member_text_or(warning, "body", WARNING_BODY)},
                          {"emphasis", list_or(warning, "emphasis", words({"命线"}))}};
  return Value{{"run_change", std::move(change)}, {"narration", std::move(narration)}};
}

Value RunLifecycleSystem::_ending_effect(const Value& state, const Value& ending) const {
  const std::string id = member_text(ending, "id");
  std::string body = member_text_or(ending, "body", ENDING_BODY);
  Value emphasis = list_or(ending, "emphasis", words({ENDING_TITLE}));
  // This ending replaces the body and emphasis from the data with the cause the last health
  // settlement recorded. The composed body goes into the history and narration, and serves as the
  // memory if the data has none.
  if (id == "starved_house") {
    const std::string cause =
        member_text_or(dict_ref(state, "last_health_settlement"), "cause", STARVED_CAUSE);
    body = fmt(STARVED_BODY, cause, STARVED_HEALTH);
    emphasis = words({cause, STARVED_HEALTH});
  }
  const std::string title = member_text_or(ending, "title", ENDING_TITLE);
  const RunView run(state);
  const Value& warning_evidence = run["pending_crisis_evidence"];
  // The evidence may belong to another crisis, since clearing or resolving one does not erase it.
  // When the ids differ, the ending is shown as unwarned: no recovery options and warning day 0.
  const bool own_warning = member_text(warning_evidence, "ending_id") == id;
  Value evidence = Value{
      {"trigger", FateLedger::trigger_evidence(state, id)},
      {"recent_trace", FateLedger::recent_trace(run["fate_ledger"], id)},
      {"recovery_options", own_warning ? get_array(warning_evidence, "recovery_options") : Value::array()},
      {"warning_day", own_warning ? get_int(warning_evidence, "warning_day", 0) : 0},
      {"ended_day", today(state)}};
  Value entry = Value{{"id", id},
                      {"title", title},
                      {"day", today(state)},
                      {"body", body},
                      {"kind", member_text_or(ending, "kind", "bad")}};
  // Clears the pending crisis along with declaring the end. The status "ending" then stops the
  // crisis, reset and success passes, and holds back checkpoints, until a rewind or restart
  // replaces the record.
  Value change = Value{{"status", "ending"},
                       {"current_ending_id", id},
                       {"pending_crisis_id", ""},
                       {"pending_crisis_day", 0},
                       {"current_ending_evidence", std::move(evidence)},
                       {"append_history", std::move(entry)},
                       {"append_memory", member_text_or(ending, "memory", body)},
                       {"mark_collection", id}};
  Value narration = Value{{"title", title}, {"body", body}, {"emphasis", std::move(emphasis)}};
  return Value{{"run_change", std::move(change)}, {"narration", std::move(narration)}};
}

Value RunLifecycleSystem::_success_ending_effect(const Value& state, const Value& ending) const {
  const std::string id = member_text(ending, "id");
  const std::string title = member_text_or(ending, "title", SUCCESS_TITLE);
  const std::string body = member_text_or(ending, "body", SUCCESS_BODY);
  Value entry = Value{{"id", id},
                      {"title", title},
                      {"day", today(state)},
                      {"body", body},
                      {"kind", member_text_or(ending, "kind", "success")}};
  // A success marks the run "completed", not "ending", so the overview offers neither rewind nor
  // restart for it, and the daily passes go on looking for crises.
  Value change = Value{{"status", "completed"},
                       {"current_ending_id", id},
                       {"pending_crisis_id", ""},
                       {"pending_crisis_day", 0},
                       {"append_history", std::move(entry)},
                       {"append_memory", member_text_or(ending, "memory", body)},
                       {"mark_collection", id}};
  Value narration = Value{
      {"title", title}, {"body", body}, {"emphasis", list_or(ending, "emphasis", words({SUCCESS_TITLE}))}};
  return Value{{"run_change", std::move(change)}, {"narration", std::move(narration)}};
}

// ============================================================================
// The hub's entry points
// ============================================================================

namespace {

// A declared bad ending: a checkpoint taken now would hold the run after its
// death, and a rewind to it would land there.
bool run_ended(const Value& state) { return RunView(state).str("status") == "ending"; }

// The pass declares a bad ending: its checkpoint would hold the moment of the
// death (an immediate ending is declared again at once after a rewind to it).
bool declares_ending(const Value& crisis) {
  // Looks only at the effect of the current pass; run_ended covers an ending already written to
  // the state. Both are needed, since the new ending has not been applied yet.
  return get_string(dict_ref(crisis, "run_change"), "status") == "ending";
}

}  // namespace

Value RunLifecycleSystem::_lifecycle_effects(const Value& state,
                                             const std::function<Value()>& checkpoint) const {
  // Room for the parts: a record that grows copies what it holds (a checkpoint).
  Value effects = Value::object();
  reserve_members(effects, 4);
  Conditions met(state, *this);
  // Judged before the checkpoint is asked for, because whether one may be taken depends on whether
  // this pass ends the run.
  Value crisis = _crisis_effect(state, met);
  if (checkpoint && !run_ended(state) && !declares_ending(crisis)) {
    Value taken = checkpoint();
    if (taken.is_object()) effects["checkpoint_save"] = std::move(taken);
  }
  // The order decides who wins on shared keys. The reset may say "playing" and the crisis after it
  // "crisis" or "ending", which must stand. Merged the other way round, the reset would wipe out
  // the new crisis.
  merge_effects(effects, _crisis_reset_effect(state, met));
  merge_effects(effects, std::move(crisis));
  merge_effects(effects, _success_effect(state, met));
  return effects;
}

Value RunLifecycleSystem::observe_command(const Value& before, const Value& state, const Value& command,
                                          const Value& result, const CheckpointPayloadFn& payload) const {
  // A failed command earns no effects at all, not even a crisis check; the daily pass still judges
  // the state as it stands.
  if (!get_bool(result, "success")) return Value::object();
  Conditions met(state, *this);
  Value effects = _crisis_reset_effect(state, met);
  Value crisis = _crisis_effect(state, met);
  // An ended run, or one that ends in this pass, takes no command checkpoint. command_checkpoint
  // is then not called, so the payload is not built either.
  Value checkpoint = run_ended(state) || declares_ending(crisis)
                         ? Value()
                         : RunCheckpoints::command_checkpoint(before, state, command, payload);
  if (checkpoint.is_object()) {
    // The game it keeps is moved along, never copied on the way (room first:
    // a record that grows copies what it holds).
    if (!effects.is_object()) effects = Value::object();
    reserve_members(effects, effects.size() + 4);
    Value part = Value::object();
    part["checkpoint_save"] = std::move(checkpoint);
    merge_effects(effects, std::move(part));
  }
  merge_effects(effects, std::move(crisis));
  merge_effects(effects, _success_effect(state, met));
  return effects;
}

Value RunLifecycleSystem::evaluate_period_result(const Value& state) const {
  // No checkpoint function is passed, so a period advance yields crises and endings but no recap.
  return _lifecycle_effects(state, nullptr);
}

Value RunLifecycleSystem::daily_effects_with_checkpoints(const Value& state,
                                                         const CheckpointPayloadFn& payload) const {
  // The recap is wrapped in a function so that the pass can decide against it first; the payload
  // inside runs only if a recap is really due.
  return _lifecycle_effects(state, [&] { return RunCheckpoints::recap_checkpoint(state, payload); });
}

// ============================================================================
// Commands
// ============================================================================

namespace {

// The crisis a command names, else the pending one.
std::string crisis_of(const Value& state, const Value& command) {
  const std::string crisis = member_text(command, "crisis_id");
  // With no id in the command, resolving applies to the crisis on show. check_resolve and
  // build_resolve both go through this helper, so they agree on the crisis meant.
  return crisis.empty() ? RunView(state).text("pending_crisis_id") : crisis;
}

// The checkpoint a command names, else the last one taken.
std::string checkpoint_of(const Value& state, const Value& command) {
  const std::string id = member_text(command, "checkpoint_id");
  return id.empty() ? RunView(state).text("last_checkpoint_id") : id;
}

}  // namespace

Verdict RunLifecycleSystem::check_resolve(const Value& state, const Value& command) const {
  const std::string crisis = crisis_of(state, command);
  // Naming a crisis is not enough: it must be the one pending now. This turns away a card that has
  // gone stale, and also the case where neither the command nor the state names one.
  if (crisis.empty() || crisis != RunView(state).text("pending_crisis_id"))
    return refusal(NO_CRISIS_TITLE, NO_CRISIS_BODY, words({"没有"}));
  const Value choice = _choice_for(crisis, member_text(command, "choice_id"));
  if (choice.empty()) return refusal(NO_CHOICE_TITLE, NO_CHOICE_BODY, words({"补救"}));
  // The price is tested last, against the present state, so a choice shown as available in older
  // warning evidence can still be refused here.
  if (!costs_met(state, member(choice, "costs")))
    return refusal(COST_TITLE, member_text_or(choice, "missing_text", COST_BODY), words({"代价不够"}));
  return {};
}

// Each row's words while it passes; a refused row shows its refusal.
Value RunLifecycleSystem::preview_resolve(const Value& state, const Value& command,
                                          const Verdict& verdict) const {
  // A verdict that tests true is a refusal. The preview then stays empty so that the refusal's own
  // words are shown.
  if (verdict) return Value::object();
  const Value choice = _choice_for(crisis_of(state, command), member_text(command, "choice_id"));
  return Value{{"title", member_text_or(choice, "title", RESOLVE_PREVIEW_TITLE)},
               {"body", member_text_or(choice, "body", RESOLVE_PREVIEW_BODY)}};
}

Value RunLifecycleSystem::build_resolve(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string crisis = crisis_of(state, command);
  const Value choice = _choice_for(crisis, member_text(command, "choice_id"));
  Value result =
      success_result(member_text_or(choice, "title", RESOLVED_TITLE),
                     member_text_or(choice, "result_text", member_text_or(choice, "body", RESOLVED_BODY)),
                     list_or(choice, "emphasis", words({"危局"})));
  // Starts from the effects the choice declares. What the player pays must be among them, as the
  // costs were only compared in the check. "run_change" and "narration" are then set outright,
  // replacing entries of those names.
  Value effects = get_dict(choice, "effects");
  // Setting the day to 0 withdraws the grace period: an ordinary ending then fails the test of an
  // earlier warning day even though the id stays in warned_endings. The resolved list keeps the
  // same crisis from being raised again while its conditions last.
  effects["run_change"] = Value{{"pending_crisis_id", ""},
                                {"pending_crisis_day", 0},
                                {"status", "playing"},
                                {"append_resolved", crisis}};
  effects["narration"] = result;
  return accepted(std::move(effects), std::move(result));
}

Verdict RunLifecycleSystem::check_rewind(const Value& state, const Value& command) const {
  const std::string id = checkpoint_of(state, command);
  const Value* checkpoint = id.empty() ? nullptr : find(RunView(state)["checkpoints"], id);
  if (checkpoint == nullptr) return refusal(NO_CHECKPOINT_TITLE, NO_CHECKPOINT_BODY, words({"缺页"}));
  const Value* saved = find(*checkpoint, "state");
  // The same demand restore_state makes of the effect, so a rewind accepted here is not ignored
  // when it is applied.
  if (saved == nullptr || !saved->is_object() || saved->empty())
    return refusal(BROKEN_CHECKPOINT_TITLE, BROKEN_CHECKPOINT_BODY, words({"损坏"}));
  return {};
}

Value RunLifecycleSystem::preview_rewind(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", PREVIEW_REWIND_TITLE}, {"body", PREVIEW_REWIND_BODY}};
}

Value RunLifecycleSystem::build_rewind(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = checkpoint_of(state, command);
  // Used without a null test: this relies on check_rewind having passed for the same state and
  // command, with the id chosen by the same helper.
  const Value& checkpoint = *find(RunView(state)["checkpoints"], id);
  const std::string label = member_text_or(checkpoint, "label", REWIND_LABEL);
  const std::string body = fmt(REWIND_BODY, label);
  Value result = success_result(REWIND_TITLE, body, words({"回梦", label}));
  Value effects = Value::object();
  // Carries a full copy of the saved game, because applying the effect replaces the state that
  // holds the checkpoint. The narrated sentence doubles as the memory the restored run takes
  // along.
  effects["checkpoint_restore"] =
      Value{{"checkpoint_id", id}, {"state", *find(checkpoint, "state")}, {"memory", body}};
  effects["narration"] = result;
  return accepted(std::move(effects), std::move(result));
}

Verdict RunLifecycleSystem::check_rewarded_rewind(const Value& state, const Value& command) const {
  if (RunView(state).str("status") != "ending")
    return refusal(NOT_ENDING_TITLE, NOT_ENDING_BODY, words({"坏结局"}));
  // Trimmed once: the same id is checked and stored.
  const std::string transaction = trim(member_text(command, "transaction_id"));
  if (transaction.empty()) return refusal(NO_RECEIPT_TITLE, NO_RECEIPT_BODY, words({"完成凭据"}));
  const Value& ad = dict_ref(state, "rewarded_ad_state");
  // Tested before the once-per-run flag, so a repeated receipt is told that it was already
  // honoured and not that the run's rewind is used up.
  if (list_has_text(array_ref(ad, "processed_transactions"), transaction))
    return refusal(HONOURED_TITLE, HONOURED_BODY, words({"已处理"}));
  if (as_bool(get_value(ad, "run_rewind_once_used")))
    return refusal(USED_TITLE, USED_BODY, words({"每局一次"}));
  // Without a check function the reward is refused rather than granted. The service is asked only
  // after the refusals that the state alone can decide.
  if (!_reward_check || !_reward_check(transaction))
    return refusal(UNCONFIRMED_TITLE, UNCONFIRMED_BODY, words({UNCONFIRMED_EMPHASIS}));
  // The ordinary rewind checks come last, so a confirmed viewing is still refused when there is no
  // usable checkpoint to return to.
  return check_rewind(state, command);
}

Value RunLifecycleSystem::preview_rewarded_rewind(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", PREVIEW_REWARDED_TITLE}, {"body", PREVIEW_REWARDED_BODY}};
}

Value RunLifecycleSystem::build_rewarded_rewind(const Value& state, const Value& command,
                                                Value& rolls) const {
  // Reuses the ordinary rewind whole and only adds the ad state to its effect, so label, narration
  // and memory are the same for both.
  Value settled = build_rewind(state, command, rolls);
  Value processed = get_array(get_dict(state, "rewarded_ad_state"), "processed_transactions");
  // Trimmed just as in the check, or an id with stray spaces would be stored in a form the next
  // check does not match. Past the cap the oldest ids are forgotten first.
  processed.push_back(trim(member_text(command, "transaction_id")));
  while (static_cast<int64_t>(processed.size()) > MAX_PROCESSED_TRANSACTIONS)
    processed.erase(processed.begin());
  // Placed inside the restore effect because restore_state prefers it to the state's own. Used
  // flag and receipt are thus written in the same swap that grants the rewind.
  settled["effects"]["checkpoint_restore"]["rewarded_ad_state"] =
      Value{{"run_rewind_once_used", true}, {"processed_transactions", std::move(processed)}};
  return settled;
}

Value RunLifecycleSystem::preview_restart(const Value&, const Value&, const Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", PREVIEW_RESTART_TITLE}, {"body", PREVIEW_RESTART_BODY}};
}

Value RunLifecycleSystem::build_restart(const Value& state, const Value&, Value& /*rolls*/) const {
  // Without a current ending, or with one that has no memory text, the general restart memory is
  // used. The same text is told to the player and handed to the rebirth.
  const Value ending = ending_for(RunView(state).text("current_ending_id"));
  const std::string memory = member_text_or(ending, "memory", RESTART_MEMORY);
  Value result = success_result(RESTART_TITLE, memory, words({"梦醒", "记住"}));
  Value effects = Value::object();
  effects["rebirth_reset"] = Value{{"reason", RESTART_REASON}, {"memory", memory}};
  effects["narration"] = result;
  return accepted(std::move(effects), std::move(result));
}

// ============================================================================
// Fate ledger
// ============================================================================

Value RunLifecycleSystem::fate_metrics_snapshot(const Value& state) const {
  return FateLedger::metrics_snapshot(state);
}

const std::vector<std::string_view>* RunLifecycleSystem::fate_metric_reads() const {
  // The list is static data of FateLedger, so the pointer stays valid; it is never null here,
  // unlike in the interface's default.
  return &FateLedger::metric_reads();
}

bool RunLifecycleSystem::record_fate_trace(Value& state, const Value& metrics_before,
                                           const Value& fate_context) const {
  Value entry = FateLedger::trace_entry(state, metrics_before, fate_context);
  // Leaves before run_state is touched, so a step that moved no metric neither creates nor
  // rewrites the record.
  if (!entry.is_object()) return false;
  // Appended where the ledger lies, the entry moved in: the run change would
  // copy it twice.
  Value& run = state["run_state"];
  run = ensure_run_state(std::move(run));
  // Present for certain after ensure_run_state, hence the direct use. The cap matches the one for
  // "append_fate_trace" in apply_run_change, and both drop from the front, so either way in gives
  // the same list.
  Value& ledger = *find(run, "fate_ledger");
  ledger.push_back(std::move(entry));
  while (static_cast<int64_t>(ledger.size()) > MAX_FATE_LEDGER) ledger.erase(ledger.begin());
  return true;
}

// ============================================================================
// The run overview
// ============================================================================

Value RunLifecycleSystem::_crisis_view(const Value& state) const {
  const RunView run(state);
  const std::string id = run.text("pending_crisis_id");
  if (id.empty()) return Value::object();
  const Value& ending = _ending_ref(id);
  const Value& warning = dict_ref(ending, "warning");
  const Value& evidence = run["pending_crisis_evidence"];
  // Evidence is not erased when a crisis ends, so its id is compared first. Otherwise the card
  // could show the trigger of an earlier crisis.
  const Value* trigger = member_text(evidence, "ending_id") == id ? find(evidence, "trigger") : nullptr;
  const bool has_trigger = trigger != nullptr && trigger->is_object() && !trigger->empty();
  std::string body = member_text(warning, "body");
  if (has_trigger) body += std::string(CURRENT_PREFIX) + member_text(*trigger, "body");

  Value choices = Value::array();
  for (const Value& choice : array_ref(ending, "resolve_choices")) {
    if (!choice.is_object()) continue;
    const bool navigate = is_navigate(choice);
    // Worked out anew from the current state, unlike the options stored in the evidence: a choice
    // locked on the warning day opens once the player can pay for it.
    const bool open = navigate || costs_met(state, member(choice, "costs"));
    const std::string choice_id = member_text(choice, "id");
    // Key by key with room for all: a braced list grows as it is built,
    // copying the members already in it at every growth.
    Value c = Value::object();
    reserve_members(c, 10);
    c["id"] = choice_id;
    c["title"] = member_text_or(choice, "title", CHOICE_TITLE);
    c["description"] = member_text(choice, "body");
    c["cost"] = member_text(choice, "cost_text");
    c["type"] = open ? "primary" : "disabled";
    c["state"] = open ? "available" : "locked";
    c["execute_mode"] = navigate ? "navigate" : "direct";
    c["target_route"] = member_text(choice, "target_route");
    c["focus_id"] = member_text(choice, "focus_id");
    // A navigating choice has no command; its target_route is what it offers. The others carry the
    // crisis id, so check_resolve can refuse a card whose crisis has since changed.
    c["command"] = navigate
                       ? Value::object()
                       : Value{{"type", "run.resolve_crisis"}, {"crisis_id", id}, {"choice_id", choice_id}};
    choices.push_back(std::move(c));
  }
  Value view = Value::object();
  reserve_members(view, 6);
  view["id"] = id;
  // Falls back from the warning's title to the ending's, then to the general text. The body has no
  // such fallback and may consist of the trigger line alone, or be empty.
  view["title"] = member_text_or(warning, "title", member_text_or(ending, "title", WARNING_TITLE));
  view["body"] = body;
  view["emphasis"] = list_or(warning, "emphasis", Value::array());
  view["choices"] = std::move(choices);
  view["trigger"] = has_trigger ? *trigger : Value::object();
  return view;
}

Value RunLifecycleSystem::_ending_view(const Value& state) const {
  const RunView run(state);
  const std::string id = run.text("current_ending_id");
  if (id.empty()) return Value::object();
  const Value& ending = _ending_ref(id);
  // Serves bad and success endings alike. The texts come from the endings data, not from the
  // history entry, so the body composed for starved_house appears in the history and not here.
  return Value{{"id", id},
               {"kind", member_text_or(ending, "kind", "bad")},
               {"title", member_text_or(ending, "title", ENDING_TITLE)},
               {"body", member_text(ending, "body")},
               {"emphasis", list_or(ending, "emphasis", Value::array())},
               {"image", member_text_or(ending, "image", DEFAULT_ENDING_IMAGE)},
               {"memory", member_text(ending, "memory")},
               {"vertical_tag", member_text_or(ending, "vertical_tag", DEFAULT_VERTICAL_TAG)},
               {"overlay_text", member_text_or(ending, "overlay_text", DEFAULT_OVERLAY)},
               {"evidence", run["current_ending_evidence"]}};
}

namespace {

// The overview's copy of a run field: `held` (the field as an earlier overview
// copied it) where it still reads the same; a list whose last entries begin
// the run's (a capped list drops its oldest as it takes new ones) losing the
// ones before and taking the entries after; else a copy.
Value kept_or_copied(const Value& now, Value* held) {
  if (held == nullptr) return now;
  if (held->is_array() && now.is_array()) {
    if (now.empty()) return now;
    // Example: held is a, b, c and the run has b, c, d. The search stops at b with skip 1, overlap
    // 2; c is compared, a is erased and d is added, so only d is copied.
    const size_t count = held->size();
    size_t skip = 0;
    while (skip < count && !identical_values((*held)[skip], now[0])) ++skip;
    const size_t overlap = count - skip;
    // No shared start, or more held entries than the run has, means the lists do not line up, so
    // the run's is copied. ending_history takes new entries at the front and ends up here after a
    // new ending.
    if (overlap == 0 || overlap > now.size()) return now;
    // Starts at 1 because the search already matched the first entry. A single difference gives up
    // the held list before anything in it has been changed.
    for (size_t i = 1; i < overlap; ++i)
      if (!identical_values((*held)[skip + i], now[i])) return now;
    auto& list = held->get_ref<Value::array_t&>();
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(skip));
    for (size_t i = overlap; i < now.size(); ++i) list.push_back(now[i]);
    return std::move(*held);
  }
  return identical_values(*held, now) ? std::move(*held) : now;
}

// The overview's copy of the ledger `held` as the run's `now` after `appended`
// entries were pushed on it (each dropping the oldest past the cap): the new
// entries copied on, the pushed-out ones dropped, nothing compared. A copy
// when the two cannot be matched so.
Value ledger_appended(const Value& now, Value& held, size_t appended) {
  // These bounds also keep the unsigned sum below from wrapping: held plus appended is at least
  // the run's size, and as appended is no larger than that size, no more is dropped than held
  // contains.
  if (!held.is_array() || !now.is_array() || appended > now.size() || held.size() + appended < now.size())
    return now;
  auto& list = held.get_ref<Value::array_t&>();
  // With 5 held entries, 2 appended and 6 in the run, 5 + 2 - 6 = 1 old entry was pushed out. One
  // is erased from the front and the run's last two are copied on, which makes 6 again.
  const size_t dropped = held.size() + appended - now.size();
  list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(dropped));
  for (size_t i = now.size() - appended; i < now.size(); ++i) list.push_back(now[i]);
  return std::move(held);
}

// The fields worth taking over from an earlier overview, being long lists or maps. They match the
// fields read through copied() in _build_snapshot; one missing here would simply be copied anew.
constexpr const char* COPIED_RUN_FIELDS[] = {"ending_history", "ending_collection", "memory_fragments",
                                             "fate_ledger"};

}  // namespace

void RunLifecycleSystem::refresh_snapshot(Value& kept, const Value& state) const {
  // No count means nothing is known about writes, so each field is compared. Zero says the record
  // is unwritten, and a positive number says that only the ledger took that many entries.
  _refresh_snapshot(kept, state, std::nullopt);
}

void RunLifecycleSystem::refresh_snapshot_same_run(Value& kept, const Value& state) const {
  _refresh_snapshot(kept, state, size_t{0});
}

void RunLifecycleSystem::refresh_snapshot_ledger_appended(Value& kept, const Value& state,
                                                          size_t appended) const {
  _refresh_snapshot(kept, state, appended);
}

void RunLifecycleSystem::_refresh_snapshot(Value& kept, const Value& state,
                                           std::optional<size_t> appended) const {
  // Nothing to reuse, for instance on the first call, so the overview is built in full.
  if (!kept.is_object()) {
    kept = build_snapshot(state);
    return;
  }
  Value lists = Value::object();
  for (const char* key : COPIED_RUN_FIELDS)
    if (Value* field = find(kept, key)) add_member(lists, key, std::move(*field));
  kept = _build_snapshot(state, Held{&lists, appended});
}

const SectionReads& RunLifecycleSystem::overview_reads() const {
  // Wider than the run record because the crisis card tests costs: costs_met reads the market, the
  // inventory and resource members at the top level of the state.
  static const SectionReads reads =
      section_reads({"run_state", "calendar", "chapter1_phase", "inventory", "manor", "market",
                     "npc_affections", "rewarded_ad_state", "story_flags", "threat", "unlocks",
                     "village_attitude", "rebirth_count", "rebirth_memories", "rebirth_history"},
                    {&clock_reads(), &household_reads()});
  return reads;
}

Value RunLifecycleSystem::build_snapshot(const Value& state) const { return _build_snapshot(state, Held{}); }

Value RunLifecycleSystem::_build_snapshot(const Value& state, const Held& held) const {
  const RunView run(state);
  auto copied = [&](const char* key) {
    // A list taken over is moved out of the held record, so each field may be asked for only once
    // per overview.
    Value* kept = held.lists != nullptr ? find(*held.lists, key) : nullptr;
    // The ledger is long and compared entry by entry: a record unwritten, or
    // written only by the ledger's appends, spares it.
    if (held.appended && kept != nullptr) {
      // Trusts the caller's count without comparing. If the record had been written in some other
      // way since, the overview would go on showing the old lists. Fields other than the ledger
      // are handed back unchanged whatever the count.
      const size_t appended = *held.appended;
      if (appended == 0 || std::string_view(key) != "fate_ledger") return std::move(*kept);
      return ledger_appended(run[key], *kept, appended);
    }
    return kept_or_copied(run[key], kept);
  };
  Value checkpoints = Value::array();
  for (const auto& [id, record] : run["checkpoints"].items()) {
    // Key by key with room for all: a braced list copies its texts twice.
    Value entry = Value::object();
    reserve_members(entry, 4);
    entry["id"] = id;
    entry["label"] = PlayerFacingNames::display_name(id, member_text(record, "label"), UNNAMED_CHECKPOINT);
    // Only id, label, day and reason are listed; the saved game itself stays out, which keeps the
    // overview small.
    entry["day"] = get_int(record, "day", 1);
    entry["reason"] = member_text_or(record, "reason", REWIND_LABEL);
    checkpoints.push_back(std::move(entry));
  }
  // Oldest first for display, whereas pruning leaves the stored record newest first. Checkpoints
  // of one day keep their stored order.
  std::stable_sort(checkpoints.begin(), checkpoints.end(),
                   [](const Value& a, const Value& b) { return get_int(a, "day") < get_int(b, "day"); });

  Value actions = Value::array();
  if (run.str("status") == "ending") {
    const std::string last = run.text("last_checkpoint_id");
    // The rewind is offered only if a last checkpoint is named, while the restart needs none, so
    // an ended run has at least one way on. Whether the checkpoint is usable is left to
    // check_rewind when the command runs.
    if (!last.empty()) {
      actions.push_back(Value{{"id", "rewind_checkpoint"},
                              {"title", "回到命运节点"},
                              {"description", "带着记忆回到上一处关键账页"},
                              {"cost", "保留坏结局图鉴"},
                              {"type", "primary"},
                              {"state", "available"},
                              {"command", Value{{"type", "run.rewind_checkpoint"}, {"checkpoint_id", last}}},
                              {"icon_text", "梦"}});
    }
    actions.push_back(Value{{"id", "restart_with_memory"},
                            {"title", "第一日重来"},
                            {"description", "保留梦痕，从破屋醒来"},
                            {"cost", "继承结局记忆"},
                            {"type", "secondary"},
                            {"state", "available"},
                            {"command", Value{{"type", "run.restart_with_memory"}}},
                            {"icon_text", "生"}});
  }

  Value overview = Value::object();
  reserve_members(overview, 12);  // a growing record copies the members it holds
  overview["enabled"] = run["enabled"];
  overview["status"] = run["status"];
  overview["run_id"] = run["run_id"];
  // Built from the current state each time, not taken over from the held overview, since the
  // choices depend on what the player can pay now.
  overview["pending_crisis"] = _crisis_view(state);
  overview["current_ending"] = _ending_view(state);
  overview["ending_history"] = copied("ending_history");
  overview["ending_collection"] = copied("ending_collection");
  overview["memory_fragments"] = copied("memory_fragments");
  overview["fate_ledger"] = copied("fate_ledger");
  overview["checkpoints"] = std::move(checkpoints);
  overview["last_checkpoint_id"] = run["last_checkpoint_id"];
  overview["actions"] = std::move(actions);
  return overview;
}

// ============================================================================
// Checkpoint appliers
// ============================================================================

bool RunLifecycleSystem::apply_checkpoint_save(Value& state, const Value& effect) const {
  // The effect is only borrowed here, so the game in it is copied before storing;
  // take_checkpoint_save below moves it out and leaves the caller's effect hollow.
  return RunCheckpoints::apply_checkpoint_save(state, effect);
}

bool RunLifecycleSystem::take_checkpoint_save(Value& state, Value&& effect) const {
  return RunCheckpoints::take_checkpoint_save(state, std::move(effect));
}

Value RunLifecycleSystem::restore_checkpoint_state(const Value& state, const Value& effect) const {
  // The given state is only read, and a null result means the effect was ignored, so the caller
  // must test for it before swapping.
  return RunCheckpoints::restore_state(state, effect);
}

Value RunLifecycleSystem::rebirth_reset_state(const Value& state, const Value& effect,
                                              const RebirthSetup& setup) const {
  // Needs nothing from this object: the next run is made from the old state, the effect and the
  // pieces in the setup. Null comes back only when the effect is not a record.
  return RunCheckpoints::rebirth_state(state, effect, setup);
}

}  // namespace tv

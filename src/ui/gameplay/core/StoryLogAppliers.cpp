/*
 * Writes the story, member and log effects of commands into the shared game state. Story flags,
 * read scripts, side arcs and gossip are edited in place, while changes to the squad, farm,
 * explore and roster systems go through optional hooks in the context, and an unset hook skips its
 * step. Unlocks can bring new members, who are then seated in the squad; a departure takes a
 * member out of each place that refers to them. Narration and action records are stamped with the
 * current day and hour and go into bounded logs. Hooks work on the same state, so references into
 * it are looked up again after a hook has run.
 */
#include "ui/gameplay/core/StoryLogAppliers.h"

// Sections: helpers; flags and the first-hour hand-over; unlocks and members;
// departures; story scripts and the chronicle; side stories; gossip; logs.

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

namespace {

using kit::list_has_text;
using kit::text_of;

constexpr const char* DEFAULT_STATION_NAME = "驻点";
constexpr const char* DEFAULT_STATION_MEMBER = "驻守队友";
// The %s takes the member's name, already replaced by DEFAULT_STATION_MEMBER when the station has
// none.
constexpr const char* STATION_DEPARTED_LINE = "%s因合约或欠薪离庄，驻守中止，已送达物资保留。";
constexpr const char* STATION_NO_COMPLETION_REWARD = "暂无";
constexpr const char* STATION_REWARD_KEPT = "已送达物资保留";
constexpr const char* DEFAULT_SIDE_TITLE = "经营侧线";
constexpr const char* DEFAULT_GOSSIP_SPEAKER = "村民";

// Command keys copied into the action record as text, in record order.
constexpr std::array<std::string_view, 26> ACTION_RECORD_KEYS = {
    "action_id", "tool_id",      "ticket_id",  "building_id", "node_id",           "item_id",    "crop_id",
    "script_id", "choice_id",    "member_id",  "task_id",     "equipment_id",      "slot_index", "recipe_id",
    "source_id", "order_id",     "venture_id", "arc_id",      "scene_id",          "beat_id",    "event_id",
    "job_id",    "candidate_id", "direction",  "tactic_id",   "mainline_choice_id"};

// Text form of a value: strings as they are, numbers and bools as number text,
// containers as canonical JSON, null as "".
void append_unique(Value& list, const std::string& text) {
  // Whatever is not an array is dropped for an empty one, so a fresh null slot can be passed in
  // directly.
  if (!list.is_array()) list = Value::array();
  if (!list_has_text(list, text)) list.push_back(text);
}

// Removes every match, comparing text forms, and keeps the order of the rest. The list is rebuilt,
// so nothing is erased while the loop walks it.
void remove_text(Value& list, const std::string& text) {
  if (!list.is_array()) return;
  Value kept = Value::array();
  for (const Value& entry : list) {
    if (text_of(entry) != text) kept.push_back(entry);
  }
  list = std::move(kept);
}

Value& ensure_kind(Value& dict, const char* key, bool want_array) {
  return want_array ? ensure_array(dict, key) : ensure_dict(dict, key);
}

// Accepts one name or a list of names and only ever raises entries: ["a", "", "b"] sets a and b,
// skips the empty name and leaves the other keys as they were.
void set_true_entries(Value& target, const Value& value) {
  if (value.is_array()) {
    for (const Value& entry : value) {
      const std::string name = text_of(entry);
      if (!name.empty()) target[name] = true;
    }
    return;
  }
  const std::string name = text_of(value);
  if (!name.empty()) target[name] = true;
}

}  // namespace

// --- Flags and the first-hour hand-over ----------------------------------------

void StoryLogAppliers::apply_set_flag(EffectApplyContext& ctx, const Value& value) {
  set_true_entries(ensure_dict(ctx.state, "story_flags"), value);
}

// Can be called again and again once the flag is up. The two halves have separate guards: the
// presence of longform_start_day for the first, DAY30_SUMMARY_FLAG for the second. A state that
// already has its start day can therefore still get its summary.
void StoryLogAppliers::first_hour_handover(EffectApplyContext& ctx) {
  const Value& flags = dict_ref(ctx.state, "story_flags");
  if (!get_bool(flags, FIRST_HOUR_COMPLETE_FLAG)) return;
  if (!has(ctx.state, "longform_start_day")) {
    // The start day is stored before the hook is called, so the hook finds it in the state. The
    // assignment evaluates its right side first, so keys the hook inserts cannot disturb the slot
    // being written.
    ctx.state["longform_start_day"] = CommonEffectAppliers::current_day(ctx.state);
    if (ctx.hooks.longform_reconcile_start) {
      ctx.state["chapter1_phase"] = ctx.hooks.longform_reconcile_start(ctx.state);
    }
  }
  // The flags are looked up afresh because the inserts above may have moved story_flags within the
  // state, leaving the earlier reference stale.
  if (!get_bool(dict_ref(ctx.state, "story_flags"), DAY30_SUMMARY_FLAG)) {
    if (ctx.hooks.longform_write_first_hour_final_summary) {
      ctx.hooks.longform_write_first_hour_final_summary(ctx.state);
    }
    ensure_dict(ctx.state, "story_flags")[DAY30_SUMMARY_FLAG] = true;
  }
}

// --- Unlocks and members ----------------------------------------------------------

void StoryLogAppliers::apply_unlock(EffectApplyContext& ctx, const Value& value) {
  set_true_entries(ensure_dict(ctx.state, "unlocks"), value);
  // Must follow the write above, so that the roster hook sees the new unlocks.
  reconcile_story_unlocked_members(ctx);
}

// Asks the roster hook who has joined, then seats those members in free squad slots. The seating
// is worked out on copies and handed to the squad hook as one change. With nobody joined or no
// squad hook, it stops after the roster step.
void StoryLogAppliers::reconcile_story_unlocked_members(EffectApplyContext& ctx) {
  if (!ctx.hooks.roster_reconcile_story_unlocks) return;
  const Value joined = ctx.hooks.roster_reconcile_story_unlocks(ctx.state);
  if (!joined.is_array() || joined.empty() || !ctx.hooks.squad_apply_change) return;

  // Read only after the roster hook has run, so the copies below start from what it left behind.
  const Value& squad = dict_ref(ctx.state, "squad");
  Value active = get_array(squad, "active_member_ids");
  Value positions = get_dict(squad, "positions");
  const int64_t max_slots = get_int(squad, "max_active_slots", DEFAULT_MAX_ACTIVE_SLOTS);
  std::vector<int64_t> locked;
  for (const Value& slot : array_ref(squad, "locked_slots")) locked.push_back(as_int(slot));
  Value member_states = get_dict(dict_ref(ctx.state, "roster"), "member_states");

  for (const Value& entry : joined) {
    const std::string member = text_of(entry);
    // Members who are already active keep their slot and their state. Since a seated member is
    // added to the list at once, an id that appears twice in the joined list takes one slot.
    if (member.empty() || list_has_text(active, member)) continue;
    bool placed = false;
    // Slots are numbered from 1 and the lowest free one wins. With four slots, slot 1 locked and
    // slot 2 held, the first newcomer gets 3, the second gets 4, and a third finds no place and
    // becomes "hired".
    for (int64_t slot = 1; slot <= max_slots && !placed; ++slot) {
      if (std::find(locked.begin(), locked.end(), slot) != locked.end()) continue;
      const std::string key = std::to_string(slot);
      // A position that is missing and one that holds an empty string both count as free.
      if (!text_of(get_value(positions, key)).empty()) continue;
      positions[key] = member;
      active.push_back(member);
      placed = true;
    }
    member_states[member] = placed ? "active" : "hired";
  }
  // The full list and the full position map are sent, old members included, not just the
  // additions.
  ctx.hooks.squad_apply_change(ctx.state, Value{{"active_member_ids", active}, {"positions", positions}});
  ensure_dict(ctx.state, "roster")["member_states"] = std::move(member_states);
}

void StoryLogAppliers::refresh_roster_runtime_effects(EffectApplyContext& ctx) {
  if (ctx.hooks.roster_refresh_runtime_effects) ctx.hooks.roster_refresh_runtime_effects(ctx.state);
}

// --- Departures -------------------------------------------------------------------

void StoryLogAppliers::apply_member_departure(EffectApplyContext& ctx, const Value& value) {
  // A single record is treated as a list of one. The records are copied, so the state can change
  // below without disturbing the loop.
  const Value records = value.is_array() ? value : Value::array({value});
  for (const Value& record : records) {
    if (!record.is_object()) continue;
    const std::string member = text_of(get_value(record, "member_id"));
    if (member.empty()) continue;

    // This reference is used only until the first hook call; a hook that inserts into the state
    // could move the roster.
    Value& roster = ensure_dict(ctx.state, "roster");
    remove_text(ensure_array(roster, "owned_member_ids"), member);
    for (const char* key : {"assignments", "contracts", "unpaid_days"}) {
      Value* map = find(roster, key);
      if (map != nullptr && map->is_object()) map->erase(member);
    }
    // The member falls back to "known" and keeps an entry in the map, unlike the assignments,
    // contracts and unpaid days, which are erased.
    ensure_dict(roster, "member_states")[member] = "known";

    if (ctx.hooks.squad_apply_change) {
      ctx.hooks.squad_apply_change(ctx.state, Value{{"remove_member_id", member}});
    }
    if (ctx.hooks.farm_apply_change) {
      ctx.hooks.farm_apply_change(ctx.state, Value{{"clear_manager_id", member}});
    }

    // Looked up after the squad and farm hooks for the same reason. The station is closed only
    // when it is active and held by this very member.
    const Value& station = dict_ref(dict_ref(ctx.state, "explore"), "station");
    if (ctx.hooks.explore_apply_change && get_bool(station, "active") &&
        text_of(get_value(station, "member_id")) == member) {
      const int64_t duration = get_int(station, "duration_days");
      // Days served run from the start to the last yield, kept within 0 and the duration. Start
      // 10, last yield 14 and duration 3 give 3; a last yield of 8 gives 0. The inner max is
      // needed because std::clamp is undefined when its upper bound lies below its lower one.
      const int64_t served =
          std::clamp<int64_t>(get_int(station, "last_yield_day") - get_int(station, "start_day"), 0,
                              std::max<int64_t>(0, duration));
      std::string member_name = get_string(station, "member_name");
      if (member_name.empty()) member_name = DEFAULT_STATION_MEMBER;
      std::string node_name = get_string(station, "node_name");
      if (node_name.empty()) node_name = DEFAULT_STATION_NAME;
      // Everything worth keeping is copied out of the station before the hook is handed an empty
      // one to put in its place. Rewards already delivered are listed, while completion rewards
      // stay empty because the stay was cut short.
      Value result = {{"status", "departed"},
                      {"node_id", get_value(station, "node_id", "")},
                      {"node_name", node_name},
                      {"member_id", member},
                      {"member_name", member_name},
                      {"duration_days", duration},
                      {"days_served", served},
                      {"delivered_rewards", get_dict(station, "delivered_rewards")},
                      {"completion_rewards", Value::object()},
                      {"completion_reward_text", STATION_NO_COMPLETION_REWARD},
                      {"reward_text", STATION_REWARD_KEPT},
                      {"completed_day", CommonEffectAppliers::current_day(ctx.state)},
                      {"unread", true}};
      ctx.hooks.explore_apply_change(ctx.state,
                                     Value{{"station", Value::object()},
                                           {"station_last_result", std::move(result)},
                                           {"append_travel_log", fmt(STATION_DEPARTED_LINE, member_name)}});
    }

    // Uses find and not the ensure helpers, so a state without a night raid does not gain one.
    Value* manor = find(ctx.state, "manor");
    Value* raid = manor != nullptr ? find(*manor, "night_raid") : nullptr;
    Value* slots = raid != nullptr ? find(*raid, "defender_slots") : nullptr;
    if (slots != nullptr && slots->is_object()) {
      for (auto& [slot, holder] : slots->items()) {
        // The holder is blanked and the slot key stays, so the set of slots does not change.
        if (text_of(holder) == member) holder = "";
      }
    }
  }
  // Runs once after all the records, and also when none of them named a member.
  refresh_roster_runtime_effects(ctx);
}

// --- Story scripts and the chronicle -------------------------------------------------

void StoryLogAppliers::apply_story_script_change(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  Value& state = ctx.state;
  // All the lists are created up front, even those this change does not touch, so the steps below
  // can index them directly.
  for (const char* key : {"read_story_script_ids", "read_story_node_ids", "skipped_story_script_ids",
                          "skipped_story_node_ids", "story_chronicle_entries", "reputation_events"}) {
    ensure_kind(state, key, true);
  }
  ensure_kind(state, "story_branch_choices", false);

  const bool skipped = get_bool(change, "skipped");
  const std::string script_id = text_of(get_value(change, "read_script_id"));
  if (!script_id.empty()) {
    append_unique(state["read_story_script_ids"], script_id);
    // A skipped script is entered in both lists: it counts as read, and the second list remembers
    // how. Nodes work the same way.
    if (skipped) append_unique(state["skipped_story_script_ids"], script_id);
  }
  const std::string node_id = text_of(get_value(change, "read_node_id"));
  if (!node_id.empty()) {
    append_unique(state["read_story_node_ids"], node_id);
    if (skipped) append_unique(state["skipped_story_node_ids"], node_id);
  }
  const Value* summary = find(change, "pending_summary");
  // A change without a summary object leaves an earlier pending summary in place.
  if (summary != nullptr && summary->is_object()) state["pending_story_summary"] = *summary;
  const Value* entry = find(change, "chronicle_entry");
  if (entry != nullptr && entry->is_object())
    upsert_chronicle_entry(state["story_chronicle_entries"], *entry);

  const std::string choice_id = text_of(get_value(change, "selected_choice_id"));
  if (!choice_id.empty()) {
    // The choice is stored twice: here as the latest one overall, which the next choice
    // overwrites, and below under its script, where choices made in other scripts survive.
    state["selected_story_choice_id"] = choice_id;
    const std::string selected_script = text_of(get_value(change, "selected_script_id"));
    if (!selected_script.empty()) state["story_branch_choices"][selected_script] = choice_id;
  }
}

// Script id and node id together identify an entry. A match is replaced whole, not merged, and
// keeps its place in the list; otherwise the entry goes to the end. A missing id compares as empty
// text, so two entries with neither id are the same entry.
void StoryLogAppliers::upsert_chronicle_entry(Value& chronicle, const Value& entry) {
  if (!chronicle.is_array()) chronicle = Value::array();
  const std::string script_id = text_of(get_value(entry, "script_id"));
  const std::string node_id = text_of(get_value(entry, "node_id"));
  for (Value& existing : chronicle) {
    if (!existing.is_object()) continue;
    if (text_of(get_value(existing, "script_id")) == script_id &&
        text_of(get_value(existing, "node_id")) == node_id) {
      existing = entry;
      return;
    }
  }
  chronicle.push_back(entry);
}

// --- Side stories ------------------------------------------------------------------------

void StoryLogAppliers::apply_story_side_change(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  const Value current = get_dict(ctx.state, "side_story_state");
  // The work is done on a separate value that is stored back at the very end, so the return for a
  // missing arc id leaves the state untouched.
  Value side = ctx.hooks.ensure_side_story_state ? ctx.hooks.ensure_side_story_state(current) : current;
  if (!side.is_object()) side = Value::object();
  const std::string arc_id = text_of(get_value(change, "arc_id"));
  if (arc_id.empty()) return;

  append_unique(ensure_array(side, "read_arc_ids"), arc_id);
  const bool completed = get_bool(change, "completed");
  if (completed) {
    append_unique(ensure_array(side, "completed_arc_ids"), arc_id);
    // Finishing an arc clears the active one only if it is that arc; another arc in progress stays
    // active. A completed change never activates its arc, whatever activate_arc says.
    if (text_of(get_value(side, "active_arc_id")) == arc_id) side["active_arc_id"] = "";
  } else if (get_bool(change, "activate_arc", true)) {
    side["active_arc_id"] = arc_id;
  }
  const std::string scene_id = text_of(get_value(change, "scene_id"));
  // The presence of the key decides, not its content: an empty active_scene_id clears the scene
  // even when scene_id is given. The check also guards the lookup below, which needs the key to
  // exist on a const value.
  if (has(change, "active_scene_id")) {
    side["active_scene_id"] = text_of(change["active_scene_id"]);
  } else if (!scene_id.empty()) {
    side["active_scene_id"] = scene_id;
  }

  Value& arc = ensure_dict(ensure_dict(side, "arc_states"), arc_id);
  // Create every part first: inserting into a dictionary moves its members.
  ensure_array(arc, "read_scene_ids");
  ensure_array(arc, "pending_scene_ids");
  ensure_dict(arc, "selected_choices");
  if (!has(arc, "last_scene_id")) arc["last_scene_id"] = "";
  Value& read = arc["read_scene_ids"];
  Value& pending = arc["pending_scene_ids"];
  const std::string read_scene = text_of(get_value(change, "read_scene_id"));
  // Reading moves a scene from pending to read.
  if (!read_scene.empty() && !list_has_text(read, read_scene)) {
    read.push_back(read_scene);
    remove_text(pending, read_scene);
  }
  const std::string pending_scene = text_of(get_value(change, "pending_scene_id"));
  // Tested after the read step, so a change that names the same scene as read and as pending
  // leaves it in the read list alone.
  if (!pending_scene.empty() && !list_has_text(read, pending_scene) &&
      !list_has_text(pending, pending_scene)) {
    pending.push_back(pending_scene);
  }
  const std::string choice_key = text_of(get_value(change, "selected_choice_key"));
  if (!choice_key.empty()) {
    arc["selected_choices"][choice_key] = text_of(get_value(change, "selected_choice_id"));
  }
  if (!scene_id.empty()) arc["last_scene_id"] = scene_id;

  std::string title = text_of(get_value(change, "title"));
  // Only a missing title gets the default; one that is present but empty stays empty.
  if (!has(change, "title")) title = DEFAULT_SIDE_TITLE;
  Value& log = ensure_array(side, "arc_log");
  // Newest first, so the trimming loop below drops the oldest entries from the back.
  log.insert(log.begin(), Value{{"arc_id", arc_id},
                                {"scene_id", scene_id},
                                {"title", title},
                                {"body", text_of(get_value(change, "body"))},
                                {"completed", completed},
                                {"day", CommonEffectAppliers::current_day(ctx.state)}});
  while (static_cast<int64_t>(log.size()) > ARC_LOG_LIMIT) log.erase(log.end() - 1);
  ctx.state["side_story_state"] = std::move(side);
}

// --- Gossip -------------------------------------------------------------------------------

void StoryLogAppliers::apply_milestone_gossip(EffectApplyContext& ctx, const Value& change) {
  if (!change.is_object()) return;
  const std::string milestone = text_of(get_value(change, "milestone_id"));
  if (milestone.empty()) return;
  Value& gossip = ensure_array(ctx.state, "recent_milestone_gossip");
  for (const Value& entry : gossip) {
    // The first telling wins: a repeat changes neither its day nor its speaker. Only entries still
    // in the bounded list are compared.
    if (text_of(get_value(entry, "milestone_id")) == milestone) return;
  }
  std::string speaker = text_of(get_value(change, "speaker"));
  if (speaker.empty()) speaker = DEFAULT_GOSSIP_SPEAKER;
  CommonEffectAppliers::append_bounded(gossip,
                                       Value{{"milestone_id", milestone},
                                             {"trigger_day", CommonEffectAppliers::current_day(ctx.state)},
                                             {"speaker", speaker}},
                                       MILESTONE_GOSSIP_LIMIT);
}

// --- Logs ------------------------------------------------------------------------------------

void StoryLogAppliers::append_event_log(EffectApplyContext& ctx, const Value& narration) {
  if (!narration.is_object()) return;
  // The explicit copy is a temporary and so selects the moving overload; passing narration itself
  // would call this function again without end.
  append_event_log(ctx, Value(narration));
}

void StoryLogAppliers::append_event_log(EffectApplyContext& ctx, Value&& narration) {
  // Tested before the move, so a caller's value that is not an object is left intact.
  if (!narration.is_object()) return;
  Value entry = std::move(narration);
  // Room for the two stamps first: a growing record moves every member it holds.
  reserve_members(entry, entry.size() + 2);
  // The log keeps the moment it was written, not what the producer claimed.
  entry["day"] = CommonEffectAppliers::current_day(ctx.state);
  entry["hours_passed"] = CommonEffectAppliers::current_shichen(ctx.state);
  CommonEffectAppliers::append_bounded(ensure_array(ctx.state, "event_log"), std::move(entry),
                                       EVENT_LOG_LIMIT);
}

namespace {

/// Cuts logged texts to ACTION_TEXT_LIMIT code points each (never splitting a
/// character) while the record's budget lasts; a text past the budget is cut
/// to what is left of it.
class LoggedText {
 public:
  // Each call uses up the shared budget, so the order of calls decides which texts survive. Say
  // the limit per text is 40 and 25 are left: a text of 60 is cut to 25, nothing remains, and
  // later texts come out empty.
  std::string operator()(const Value& v) {
    // A container is printed only as far as the cut needs.
    std::string text = v.is_object() || v.is_array() ? canonical_json(v) : text_of(v);
    const size_t room = std::min(StoryLogAppliers::ACTION_TEXT_LIMIT, left_);
    // The byte size is a cheap first test: a text with no more bytes than room surely fits and
    // needs no cutting.
    if (text.size() > room) text = text_cut(text, room);  // bytes >= code points
    // The min keeps the unsigned budget from wrapping below zero.
    left_ -= std::min(left_, text_length(text));
    return text;
  }

 private:
  size_t left_ = StoryLogAppliers::ACTION_RECORD_TEXT_LIMIT;
};

}  // namespace

Value StoryLogAppliers::build_action_record(const Value& state, const Value& command, const Value& result) {
  // One budget covers the whole record. The type is charged first, then the command keys in the
  // order of ACTION_RECORD_KEYS, and the title last, so the title is the first to shrink when the
  // ids are long.
  LoggedText logged;
  const std::string type = logged(Value(get_string(command, "type")));
  bool success = false;
  // "advanced" is consulted only when there is no "success" key. A result with success false and
  // advanced true is logged as unsuccessful.
  if (has(result, "success")) {
    success = get_bool(result, "success");
  } else {
    success = get_bool(result, "advanced");
  }
  Value record = {{"type", type},
                  {"day", CommonEffectAppliers::current_day(state)},
                  {"hours_passed", CommonEffectAppliers::current_shichen(state)},
                  {"success", success},
                  {"blocked", get_bool(result, "blocked")}};
  for (std::string_view key : ACTION_RECORD_KEYS) {
    const Value* value = find(command, key);
    if (value != nullptr) record[std::string(key)] = logged(*value);
  }
  // Stays 0 until a plot is found, and is written only when positive. A farm.plant_crop with
  // plot_id 0 while plot 4 is selected records plot_id 0 and affected_plot_id 4.
  int64_t affected = 0;
  if (has(command, "plot_id")) {
    const int64_t plot_id = get_int(command, "plot_id");
    record["plot_id"] = plot_id;
    if (plot_id > 0) affected = plot_id;
  }
  // Read again in full because the logged type may have been cut and would then miss the
  // comparisons below.
  const std::string full_type = get_string(command, "type");
  if (affected <= 0 && (full_type == "farm.apply_tool" || full_type == "farm.plant_crop" ||
                        full_type == "farm.harvest_plot")) {
    affected = get_int(dict_ref(state, "farm"), "selected_plot_id");
  }
  if (affected > 0) record["affected_plot_id"] = affected;
  // The result's own title comes first, then that of its node object. With neither, the record has
  // no title key.
  if (has(result, "title")) {
    record["title"] = logged(result["title"]);
  } else if (const Value* node = find(result, "node"); node != nullptr && node->is_object()) {
    record["title"] = logged(Value(get_string(*node, "title")));
  }
  return record;
}

// The record is built through a const view of the state, so it cannot disturb the list reference,
// in whichever order the arguments are evaluated.
void StoryLogAppliers::record_action(EffectApplyContext& ctx, const Value& command, const Value& result) {
  CommonEffectAppliers::append_bounded(ensure_array(ctx.state, "action_log"),
                                       build_action_record(ctx.state, command, result), ACTION_LOG_LIMIT);
}

}  // namespace tv

// RunCheckpoints: moments; storing and pruning; restore; rebirth.

#include "ui/gameplay/run/RunCheckpoints.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/run/RunLifecycleSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

// Filled with the day, this gives ids such as "day_14_recap". The id is the whole once-per-day
// memory of the recaps: recap_checkpoint looks it up among the stored checkpoints and keeps no
// separate flag.
constexpr const char* RECAP_ID = "day_%d_recap";
constexpr const char* RECAP_LABEL = "第%d日复盘";
constexpr const char* RECAP_REASON = "阶段复盘";
constexpr const char* DEFAULT_REASON = "命运节点";
constexpr const char* UNNAMED_CHECKPOINT = "未命名命运节点";
constexpr const char* FIRST_MEAL_LABEL = "第一餐热糊";
constexpr const char* FIRST_HARVEST_LABEL = "首次红薯收获";
constexpr const char* FIRST_WALL_LABEL = "庄园立墙";
constexpr const char* FIRST_RAID_LABEL = "首次夜袭后";
constexpr const char* FIRST_MONTH_LABEL = "首次月度结算";
constexpr const char* REBIRTH_MEMORY = "这一次你记得该先找水和能入口的草根。";
constexpr const char* REBIRTH_REASON = "critical_survival";
// Stands for a record without a day in restore_state. As the target's day it lets the other
// records of ordinary days stay; as another record's day it lies past an ordinary target, so that
// record is dropped.
constexpr int64_t NO_DAY = 999999;
// Matched exactly against the absolute day, not as thresholds: a state that opens on day 15
// without having opened on day 14 gets no recap for 14.
constexpr int64_t RECAP_DAYS[] = {7, 14, 21, 30};

Value checkpoint_effect(const std::string& id, const std::string& label, const std::string& reason,
                        int64_t day, const IRunLifecycleSystem::CheckpointPayloadFn& payload) {
  // The payload is called here and nowhere else in these helpers, so the costly copy of the game
  // is made only once a moment is known to be due. An empty payload function leaves "state" null,
  // which take_checkpoint_save refuses.
  return Value{{"id", id},
               {"label", label},
               {"reason", reason},
               {"day", day},
               {"state", payload ? payload() : Value()}};
}

int64_t wall_level(const Value& state) {
  return get_int(dict_ref(dict_ref(state, "manor"), "building_levels"), "wall", 0);
}

// Compares whole texts and skips entries that are not strings. A text already in the list keeps
// its old place, so repeating a memory neither grows nor reorders the list.
void append_unique(Value& list, const std::string& text) {
  if (text.empty()) return;
  for (const Value& v : list) {
    if (v.is_string() && v.get<std::string>() == text) return;
  }
  list.push_back(text);
}

}  // namespace

// ============================================================================
// Moments
// ============================================================================

Value RunCheckpoints::recap_checkpoint(const Value& state,
                                       const IRunLifecycleSystem::CheckpointPayloadFn& payload) {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  if (std::find(std::begin(RECAP_DAYS), std::end(RECAP_DAYS), day) == std::end(RECAP_DAYS)) return nullptr;
  const std::string id = fmt(RECAP_ID, day);
  // A stored recap blocks a second one for the same day. After a rewind from day 15 to a day 7
  // checkpoint, restore_state has dropped "day_14_recap", so reaching day 14 again takes a new
  // one.
  if (has(RunLifecycleSystem::run_field(state, "checkpoints"), id)) return nullptr;
  return checkpoint_effect(id, fmt(RECAP_LABEL, day), RECAP_REASON, day, payload);
}

Value RunCheckpoints::command_checkpoint(const Value& before, const Value& state, const Value& command,
                                         const IRunLifecycleSystem::CheckpointPayloadFn& payload) {
  const std::string type = get_string(command, "type");
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  auto same_label = [&](const char* id, const char* label) {
    return checkpoint_effect(id, label, label, day, payload);
  };
  // The first meal is marked by the story's meal as much as by a ration from
  // the store: whichever command first sets the flag takes the checkpoint.
  if (!get_bool(dict_ref(before, "story_flags"), "first_meal_done") &&
      get_bool(dict_ref(state, "story_flags"), "first_meal_done"))
    return same_label("first_meal", FIRST_MEAL_LABEL);
  if (type == "storage.distribute_ration") return nullptr;
  if (type == "farm.harvest_plot") return same_label("first_harvest", FIRST_HARVEST_LABEL);
  if (type == "manor.upgrade" || type == "manor.complete_upgrade") {
    // Upgrades of other buildings pass through here too, so the wall level is compared across the
    // command: 0 before and 1 after earns the checkpoint, 1 before and 1 after earns none.
    const int64_t after = wall_level(state);
    return after >= 1 && after > wall_level(before) ? same_label("first_wall", FIRST_WALL_LABEL) : Value();
  }
  if (type == "manor.resolve_aftermath") return same_label("first_raid_survived", FIRST_RAID_LABEL);
  // Reads the month after the advance, so the step from month 1 to month 2 qualifies. A missing
  // calendar reads as month 1 and earns nothing.
  if (type == "calendar.advance_period" && get_int(dict_ref(state, "calendar"), "month", 1) >= 2) {
    return same_label(FIRST_MONTH_ID, FIRST_MONTH_LABEL);
  }
  return nullptr;
}

// ============================================================================
// Storing and pruning
// ============================================================================

bool RunCheckpoints::apply_checkpoint_save(Value& state, const Value& effect) {
  const Value* saved = find(effect, "state");
  // The same test as in take_checkpoint_save, made here first so that an effect bound to be
  // ignored does not cost a deep copy of the game it carries.
  if (get_string(effect, "id").empty() || saved == nullptr || !saved->is_object() || saved->empty())
    return false;
  Value copy = effect;
  return take_checkpoint_save(state, std::move(copy));
}

bool RunCheckpoints::take_checkpoint_save(Value& state, Value&& effect) {
  const std::string id = get_string(effect, "id");
  Value* saved = find(effect, "state");
  // Must come before state["run_state"] below, which would create the member: an ignored effect
  // has to leave the state exactly as it was.
  if (id.empty() || saved == nullptr || !saved->is_object() || saved->empty()) return false;

  // Edited in place: the record holds every checkpoint, too much to copy.
  Value& run = state["run_state"];
  // Guarantees that "checkpoints" and "last_checkpoint_id" exist. The reference to the checkpoints
  // taken next relies on it, because the later write of the last id then adds no member and cannot
  // move the record's storage.
  run = RunLifecycleSystem::ensure_run_state(std::move(run));
  Value& checkpoints = run["checkpoints"];
  Value record = Value::object();
  reserve_members(record, 5);
  record["id"] = id;
  record["label"] = PlayerFacingNames::display_name(id, get_string(effect, "label"), UNNAMED_CHECKPOINT);
  const std::string reason = get_string(effect, "reason");
  record["reason"] = reason.empty() ? std::string(DEFAULT_REASON) : reason;
  const Value* day = find(effect, "day");
  // The day decides the order in pruning and what a rewind keeps. The effect's own day wins; the
  // state's current day fills in when it is missing or not a number.
  record["day"] = day != nullptr && is_number(*day) ? as_int(*day)
                                                    : TimeProgressionSystem::absolute_day_from_state(state);
  record["state"] = std::move(*saved);  // the game it keeps is handed over, not copied again
  // A checkpoint never nests checkpoints, whatever payload it was handed.
  if (Value* inner = find(record["state"], "run_state"); inner != nullptr && inner->is_object()) {
    (*inner)["checkpoints"] = Value::object();
  }
  // A new id needs room first: the record's members are one vector, and its
  // growth would copy every stored game deeply (its keys are const).
  if (!has(checkpoints, id)) reserve_members(checkpoints, checkpoints.size() + 1);
  checkpoints[id] = std::move(record);  // an existing id keeps its place
  // The id just stored is passed as protected. Otherwise a checkpoint with an early day could be
  // pruned at once, and last_checkpoint_id, set on the next line, would name a record that is
  // gone.
  checkpoints = prune_checkpoints(std::move(checkpoints), id);
  run["last_checkpoint_id"] = id;
  run = RunLifecycleSystem::ensure_run_state(std::move(run));
  return true;
}

Value RunCheckpoints::prune_checkpoints(Value checkpoints, const std::string& protected_id) {
  // At or under the limit the record comes back as it is, in its stored order; the newest-first
  // order is produced only when something has to be dropped.
  if (!checkpoints.is_object() || static_cast<int64_t>(checkpoints.size()) <= MAX_CHECKPOINTS)
    return checkpoints;
  struct Entry {
    std::string id;
    int64_t day;
  };
  std::vector<Entry> all;
  all.reserve(checkpoints.size());
  // Only ids and days are collected, so the sorts move small entries and not whole games. A record
  // without a day counts as day 0 and is among the first to go.
  for (const auto& [id, record] : checkpoints.items()) all.push_back({id, get_int(record, "day", 0)});
  auto newest_first = [](const Entry& a, const Entry& b) { return a.day > b.day; };
  // Stable, so among checkpoints of one day those earlier in the record rank ahead, and the later
  // ones fall past the limit first.
  std::stable_sort(all.begin(), all.end(), newest_first);

  std::vector<Entry> kept(all.begin(), all.begin() + MAX_CHECKPOINTS);
  auto is_kept = [&kept](const std::string& id) {
    return std::any_of(kept.begin(), kept.end(), [&id](const Entry& e) { return e.id == id; });
  };
  auto is_protected = [&protected_id](const std::string& id) {
    return id == protected_id || id == FIRST_MONTH_ID;
  };
  // Example: days 70, 60, 50, 42 and 35 are kept and "first_month_settled" of day 31 is left out.
  // Searching from the back, day 35 gives way, which leaves 70, 60, 50, 42 and 31. When both names
  // are the same id, the second round finds it kept and moves on.
  for (const std::string& id : {protected_id, std::string(FIRST_MONTH_ID)}) {
    if (id.empty() || !has(checkpoints, id) || is_kept(id)) continue;
    // The newest-first order puts the oldest unprotected one last: it gives way.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      // Without this skip the second protected id could push out the first one, placed a round
      // earlier.
      if (is_protected(it->id)) continue;
      *it = Entry{id, get_int(checkpoints[id], "day", 0)};
      break;
    }
  }
  // The replacement took over the slot of another entry, whose place need not fit its own day, so
  // the order is made again before the record is rebuilt.
  std::stable_sort(kept.begin(), kept.end(), newest_first);
  // The kept games move into the newest-first record; the dropped ones go with the old one.
  Value out = Value::object();
  reserve_members(out, kept.size());
  for (const Entry& e : kept) out[e.id] = std::move(checkpoints[e.id]);
  checkpoints = std::move(out);
  return checkpoints;
}

// ============================================================================
// Restore
// ============================================================================

Value RunCheckpoints::default_rewarded_ad_state() {
  return Value{{"run_rewind_once_used", false}, {"processed_transactions", Value::array()}};
}

Value RunCheckpoints::restore_state(const Value& state, const Value& effect) {
  const Value* saved = find(effect, "state");
  if (saved == nullptr || !saved->is_object() || saved->empty()) return nullptr;

  auto current = [&state](std::string_view key) -> const Value& {
    return RunLifecycleSystem::run_field(state, key);
  };
  Value restored = *saved;
  // Fields not overwritten below come from the saved game: warned_endings, resolved_crises and the
  // fate ledger go back to how they stood at the checkpoint.
  Value run = RunLifecycleSystem::ensure_run_state(get_value(restored, "run_state"));

  std::string target = get_string(effect, "checkpoint_id");
  if (target.empty()) target = as_string(current("last_checkpoint_id"));
  const Value& current_checkpoints = current("checkpoints");
  const Value* target_record = find(current_checkpoints, target);
  // A target found without a day keeps every record up to NO_DAY. A target not found gives day 0,
  // so records of later days are dropped.
  const int64_t target_day = target_record != nullptr ? get_int(*target_record, "day", NO_DAY) : 0;

  Value kept = Value::object();
  for (const auto& [id, record] : current_checkpoints.items()) {
    // Checkpoints after the target belong to days the restored run has not lived. With a target of
    // day 14, records of days 7 and 14 stay while 21 and 30 go.
    if (id == target || get_int(record, "day", NO_DAY) <= target_day) kept[id] = record;
  }
  std::string last = target;
  int64_t best_day = -1;
  for (const auto& [id, record] : kept.items()) {
    const int64_t day = get_int(record, "day", NO_DAY);
    // No kept record is later than the target, so the target wins whenever it is among them,
    // whatever the order. If it is missing, the newest kept record is named; with none kept, the
    // target id stays.
    if (day > best_day || id == target) {
      best_day = day;
      last = id;
    }
  }

  run["status"] = "playing";
  run["pending_crisis_id"] = "";
  run["pending_crisis_day"] = 0;
  run["current_ending_id"] = "";
  // Counted from the run being left, not from the saved one: a checkpoint made in run 1 and
  // restored during run 3 opens run 4. History, collection and memories are likewise taken from
  // the present, or the ending just suffered would be forgotten.
  run["run_id"] = as_int(current("run_id"), 1) + 1;
  run["ending_history"] = current("ending_history");
  run["ending_collection"] = current("ending_collection");
  Value memories = current("memory_fragments");
  append_unique(memories, as_string(get_value(effect, "memory")));
  run["memory_fragments"] = std::move(memories);
  run["checkpoints"] = std::move(kept);
  run["last_checkpoint_id"] = last;
  restored["run_state"] = RunLifecycleSystem::ensure_run_state(run);

  const Value* ad = find(effect, "rewarded_ad_state");
  // The saved game's own ad state is never used. It may predate the rewarded rewind, and restoring
  // it would clear the used flag and the processed transactions.
  if (ad == nullptr) ad = find(state, "rewarded_ad_state");
  restored["rewarded_ad_state"] = ad != nullptr && ad->is_object() ? *ad : default_rewarded_ad_state();
  return restored;
}

// ============================================================================
// Rebirth
// ============================================================================

Value RunCheckpoints::preserved_unlocks(const Value& state, const Value& effect) {
  const Value& unlocks = dict_ref(state, "unlocks");
  const Value& enabled = RunLifecycleSystem::run_field(state, "enabled");
  // With the run system switched off, or "enabled" not a boolean, a rebirth keeps all unlocks.
  // Otherwise only the memory unlocks gathered below survive.
  if (!enabled.is_boolean() || !enabled.get<bool>()) return unlocks;

  Value kept = Value::object();
  const std::string ending = as_string(RunLifecycleSystem::run_field(state, "current_ending_id"));
  // An ending such as "starved_house" yields "memory_warning_starved_house" and
  // "memory_discount_starved_house", whether or not the old state held them.
  if (!ending.empty()) {
    kept["memory_warning_" + ending] = true;
    kept["memory_discount_" + ending] = true;
  }
  for (const Value& id : array_ref(effect, "preserve_unlocks")) {
    if (!id.is_string()) continue;
    const std::string key = id.get<std::string>();
    // The effect can only ask to keep what is already there: a key needs the "memory_" prefix and
    // must be true in the old unlocks, so it cannot grant a new one.
    if (starts_with(key, "memory_") && get_bool(unlocks, key)) kept[key] = true;
  }
  return kept;
}

Value RunCheckpoints::rebirth_state(const Value& state, const Value& effect, const RebirthSetup& setup) {
  if (!effect.is_object()) return nullptr;
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  const Value unlocks = preserved_unlocks(state, effect);

  std::string memory = as_string(get_value(effect, "memory"));
  if (memory.empty()) memory = REBIRTH_MEMORY;
  Value memories = get_array(state, "rebirth_memories");
  append_unique(memories, memory);
  Value history = get_array(state, "rebirth_history");
  std::string reason = as_string(get_value(effect, "reason"));
  if (reason.empty()) reason = REBIRTH_REASON;
  // New entries go to the end and the oldest leave from the front, so an eleventh rebirth pushes
  // out the first record.
  history.push_back(Value{{"day", today}, {"reason", reason}, {"memory", memory}});
  while (static_cast<int64_t>(history.size()) > MAX_REBIRTH_HISTORY) history.erase(history.begin());

  Value next = setup.fresh_state.is_object() ? setup.fresh_state : Value::object();
  next["unlocks"] = unlocks;
  if (setup.tech_tree_from_unlocks) next["tech_tree"] = setup.tech_tree_from_unlocks(unlocks);
  next["rebirth_count"] = get_int(state, "rebirth_count", 0) + 1;
  next["rebirth_memories"] = std::move(memories);
  next["rebirth_history"] = std::move(history);
  next["critical_days"] = 0;
  // The effect's memory thus reaches two lists: rebirth_memories above and the run's
  // memory_fragments here. When it is empty, each place uses its own fallback text.
  next["run_state"] = RunLifecycleSystem::state_after_restart(state, effect);
  if (!setup.calendar_initial.is_null()) next["calendar"] = setup.calendar_initial;
  if (!next.contains("rewarded_ad_state")) next["rewarded_ad_state"] = default_rewarded_ad_state();
  // A new run starts like a new game: the set-up that follows the builder
  // must run, or sections such as the live water pool stay at their raw defaults.
  if (setup.finish_new_game_setup) setup.finish_new_game_setup(next);
  return next;
}

}  // namespace tv

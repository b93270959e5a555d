#pragma once
// The hub's appliers for story progress, people and logs: flags and unlocks
// (with the members an unlock brings home), a member's departure, read and
// skipped story scripts and the chronicle, side-story arcs, milestone gossip,
// the event log of every narration and the action log of every command.
//
// Like the common appliers they write the context's state in place, return
// nothing and never throw. Module services come through the context's hooks;
// a missing module only shortens the work.
//
// Effect key -> applier:
//   set_flag            -> apply_set_flag, then first_hour_handover
//   story_script_change -> apply_story_script_change
//   unlock              -> apply_unlock (reconciles story-unlocked members)
//   story_side_change   -> apply_story_side_change
//   milestone_gossip    -> apply_milestone_gossip
//   member_departure    -> apply_member_departure
//   narration           -> append_event_log
// Called by the hub itself: record_action (dispatch), and
// refresh_roster_runtime_effects after all keys of apply_effects.
//
// Bounded logs, oldest first: event_log 50, action_log 50,
// recent_milestone_gossip 10; the side-story arc_log 12 is newest first.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/CommonEffectAppliers.h"

namespace tv {

class StoryLogAppliers {
 public:
  static constexpr int64_t EVENT_LOG_LIMIT = 50;
  static constexpr int64_t ACTION_LOG_LIMIT = 50;
  /// A logged text (the type, a copied command value, the title) keeps at most
  /// this many code points, and one record's texts together at most
  /// ACTION_RECORD_TEXT_LIMIT: a refused command may carry anything, the log
  /// must not grow with it.
  static constexpr size_t ACTION_TEXT_LIMIT = 200;
  static constexpr size_t ACTION_RECORD_TEXT_LIMIT = 1200;
  static constexpr int64_t MILESTONE_GOSSIP_LIMIT = 10;
  static constexpr int64_t ARC_LOG_LIMIT = 12;
  static constexpr int64_t DEFAULT_MAX_ACTIVE_SLOTS = 5;
  static constexpr const char* FIRST_HOUR_COMPLETE_FLAG = "chapter1_first_hour_complete";
  static constexpr const char* DAY30_SUMMARY_FLAG = "chapter1_day30_summary_completed";

  /// Sets one flag, or each flag of a list, to true.
  static void apply_set_flag(EffectApplyContext& ctx, const Value& value);
  /// After any set_flag: once the first hour is complete, starts the long-form
  /// part and writes the first-hour summary (each only once).
  static void first_hour_handover(EffectApplyContext& ctx);

  /// Opens one unlock or each of a list, then brings in the members they unlock.
  static void apply_unlock(EffectApplyContext& ctx, const Value& value);
  /// Members whose story unlock is open join; core members take the first free
  /// squad slot (else stay "hired").
  static void reconcile_story_unlocked_members(EffectApplyContext& ctx);
  /// One departure record {member_id, reason} or a list of them.
  static void apply_member_departure(EffectApplyContext& ctx, const Value& value);
  static void refresh_roster_runtime_effects(EffectApplyContext& ctx);
  /// What the running effects read: who works which job, and who is away (on
  /// an expedition, holding a station, defending a raid or hurt by one).
  static const std::vector<std::string_view>& roster_effects_reads() {
    static const std::vector<std::string_view> reads = {"roster", "squad", "explore", "manor"};
    return reads;
  }

  static void apply_story_script_change(EffectApplyContext& ctx, const Value& change);
  /// Replaces the first chronicle record of the same (script_id, node_id) pair
  /// in place, else appends.
  static void upsert_chronicle_entry(Value& chronicle, const Value& entry);
  static void apply_story_side_change(EffectApplyContext& ctx, const Value& change);
  static void apply_milestone_gossip(EffectApplyContext& ctx, const Value& change);

  /// Appends a copy of the narration stamped with the current day and shichen.
  static void append_event_log(EffectApplyContext& ctx, const Value& narration);
  /// The same for a narration handed over: it is stamped and moved in.
  static void append_event_log(EffectApplyContext& ctx, Value&& narration);
  /// The action record of a dispatched command and its result, appended to
  /// the action log.
  static void record_action(EffectApplyContext& ctx, const Value& command, const Value& result);
  /// The record alone (what record_action appends).
  static Value build_action_record(const Value& state, const Value& command, const Value& result);
};

}  // namespace tv

#pragma once
// Decides which action stage governs the home screen, stamps the actions it
// offers and refuses commands stamped for a stage that has moved on.
//
// Invariants: holds only its construction data (actions, beats, sorted
// stages, story order, repair rules, revision) and an optional quest system;
// every answer is computed afresh from the state passed in; nothing is
// cached and nothing is written.

#include <map>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/action/IChapter1ActionDirector.h"

namespace tv {

class Chapter1QuestSystem;

class Chapter1ActionDirector : public IChapter1ActionDirector {
 public:
  static constexpr const char* RAID_STAGE_ID = "round9_active_raid";
  static constexpr const char* FALLBACK_STAGE_ID = "fallback_daily";
  static constexpr const char* FIRST_HOUR_FLAG = "chapter1_first_hour_complete";

  /// `action_data` {actions}, `stage_data` the stage file, `beat_data` {beats}.
  /// The data is taken by value: a caller done with it moves it in.
  Chapter1ActionDirector(Value action_data, Value stage_data, Value beat_data);

  /// Without a quest system every quest-dependent step gives its empty answer.
  void set_quest_system(const Chapter1QuestSystem* quest_system) { _quests = quest_system; }
  const Chapter1QuestSystem* quest_system() const { return _quests; }

  /// The action context of the home screen for `state`.
  Value resolve_action_context(const Value& state) const override;
  /// `quest_section`, when given, must be the quest system's build_snapshot of `state`.
  Value resolve_action_context_in(const Value& state, const Value* quest_section) const override;
  /// {"valid": true}, or a fresh copy of the stale-context refusal with "valid" false.
  Value validate_command_context(const Value& state, const Value& command) const override;
  /// {} or {current_node_id, story_cursor, migration_log}.
  Value migration_story_fix(const Value& state) const override;
  /// The actions the current objective points at.
  Value get_objective_action_ids(const Value& state) const override;
  /// The home bar: at most four stamped cards (see HomeActionBar).
  Value build_home_actions(const Value& state, const Value& survival_overview = Value::object(),
                           const Value& pending_story_gate = Value::object()) const override;
  /// `action_context` must be resolve_action_context(state).
  Value objective_action_ids_in_context(const Value& state, const Value& action_context,
                                        const Value* quest_section = nullptr) const override;
  /// `action_context` must be resolve_action_context(state); `objective_action_ids`, when given,
  /// objective_action_ids_in_context of the same state.
  Value build_home_actions_in_context(const Value& state, const Value& action_context,
                                      const Value* objective_action_ids, const Value& survival_overview,
                                      const Value& pending_story_gate,
                                      const Value* quest_section = nullptr) const override;
  /// Only while the mainline's story waits (see HomeActionBar::reads_story_gate).
  bool reads_story_gate(const Value& action_context) const override;
  /// The quest system's active objective of `state`: read off `quest_section`
  /// when given, else rebuilt; {} without a quest system.
  Value active_quest_objective(const Value& state, const Value* quest_section) const;

  /// The first of those actions, without the copy ("" when it has none).
  std::string first_stage_action(const std::string& stage_id) const;
  /// A copy of the actions of the stage found by id (built-ins and fallback included).
  Value action_ids_for_stage(const std::string& stage_id) const;
  /// Ids of the stage file's stages in priority order.
  Value all_stage_ids() const;

  // --- Read access for the bar and the hub ----------------------------------------
  /// The stage record found by id: {id, source, actions, lock_rest, locked_rest_reason, suppress_quest_cta}.
  Value stage_for_id(const std::string& stage_id) const;
  /// The same record read in place (made once out of the data, which never changes).
  const Value& stage_record(const std::string& stage_id) const;
  /// The action record of `id`, or nullptr.
  const Value* action_record(const std::string& id) const;
  /// The beat record of `id`, or nullptr.
  const Value* beat(const std::string& id) const;
  int64_t revision() const { return _revision; }
  const Value& story_node_order() const { return _story_node_order; }
  /// The stale-context refusal (a fresh copy).
  static Value outdated_result();

  /// The "first hour" flag, flags and day tests shared with the bar.
  static bool story_flag(const Value& state, const std::string& flag);
  static bool mainline_active(const Value& state);

 private:
  struct StageRef {
    enum Kind { RAID, BEAT, FILE, FALLBACK } kind;
    const Value* record;
  };
  StageRef find_stage(const std::string& stage_id) const;
  Value make_stage_record(const std::string& stage_id, StageRef stage) const;
  bool stage_matches(const Value& state, const Value& stage) const;
  Value mainline_context(const Value& state, const Value& flow) const;
  Value base_context(const Value& state) const;
  int64_t node_index(const std::string& node) const;
  bool in_order(const std::string& node) const;
  bool rule_applies(const Value& state, const std::string& flag) const;

  std::map<std::string, Value> _actions;
  std::map<std::string, Value> _beats;
  std::map<std::string, std::string> _beat_by_stage;
  Value _stages = Value::array();
  std::map<std::string, Value, std::less<>> _stage_records;  // every id a stage is found by
  Value _fallback_stage;                                     // any other id's
  Value _story_node_order = Value::array();
  Value _progress_rules = Value::array();
  int64_t _revision = 1;
  const Chapter1QuestSystem* _quests = nullptr;
};

}  // namespace tv

#pragma once
// The quest module of chapter 1: owns the section `quest_state`, settles the
// four quest.* commands, watches every other successful command for quest
// evidence, completes quests and pays their rewards as effects.
//
// Invariants: configuration is fixed after construction; every operation is a
// pure function of its arguments; the section is rebuilt whole each time, so a
// completed id never leaves `completed_ids` and rewards go out only in the pass
// that adds the id.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/quest/IChapter1QuestSystem.h"
#include "ui/gameplay/quest/QuestObjectiveCache.h"
#include "ui/gameplay/quest/QuestObjectiveEvaluator.h"
#include "ui/gameplay/quest/QuestStateMigration.h"

namespace tv {

class Chapter1QuestSystem : public TableModule<Chapter1QuestSystem, IChapter1QuestSystem> {
 public:
  static constexpr int64_t STATE_REVISION = QuestStateMigration::STATE_REVISION;

  /// `quest_data` {revision, quests}; `tech_tree_data` {nodes: [...]} (cooking nodes appended).
  Chapter1QuestSystem(const Value& quest_data, const Value& tech_tree_data);

  /// Schema messages for the quest table, in order of discovery.
  static std::vector<std::string> validate_config(const Value& quest_data);
  /// Keeps the story node order (no quest rule reads it).
  void set_story_node_order(const Value& order);

  // --- Module protocol ---------------------------------------------------------
  /// The four side-quest commands, one row each.
  static const CommandTable<Chapter1QuestSystem>& command_table();
  Value initial_state() const override;
  /// The section built from `state` with no completed quests and no objective states.
  Value initial_state_for(const Value& state) const;
  /// The hub's form: `section` stands in for the state's quest_state.
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The repaired, rebuilt section of the whole state.
  Value ensure_state_defaults(const Value& state) const;
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  Value observe_command(const Value& before, const Value& state, const Value& command,
                        const Value& result) const override;
  Value reconcile_state(const Value& state) const override;

  // --- Queries -----------------------------------------------------------------
  bool is_completed(const Value& state, const std::string& quest_id) const;
  /// {met, reason}.
  Value quest_activation_gate(const Value& state, const std::string& quest_id) const;
  Value quest_brief_by_id(const Value& state, const std::string& quest_id) const;
  Value active_objective_for_state(const Value& state) const;
  Value recommended_action_for_state(const Value& state) const;
  Value objective_action_ids_for_state(const Value& state) const;
  /// The same two answers read off `section`, the build_snapshot of that
  /// state, for a caller that already holds it (nothing is rebuilt).
  static Value active_objective_in(const Value& section);
  /// The same entry where it lies in `section` (an empty record when there is none).
  static const Value& active_objective_ref(const Value& section);
  static Value objective_action_ids_in(const Value& section);
  Value flags_for_completed(const Value& completed_ids) const override;
  Value unlocks_for_completed(const Value& completed_ids) const override;
  bool overview_reads_action_log(const Value& state) const override;
  const Value* standing_snapshot(const Value& state) const override;
  void keep_objectives(const SectionRevisionReader* revisions, const Value* live_state) override;
  /// The kept objectives in use (null when none are kept).
  const QuestObjectiveCache* kept_objectives() const { return _kept.get(); }
  /// The reward preview texts of a quest (at most three unless configured).
  static Value reward_preview(const Value& quest);
  /// reward_preview of a quest, kept per quest of the table.
  Value preview_of(const Value& quest) const;

  const std::vector<std::string>& fireseed_calibration_node_ids() const { return _fireseed_ids; }

 private:
  struct Lists;
  struct Selection;
  /// The main quest, the first open one and whether that is a home quest, by id.
  struct Picked {
    std::string main;
    std::string first_open;
    bool first_open_home = false;
  };
  class StatesView;
  /// The side quest a command names, when it is one; refused with `refused_title` when it
  /// is not listed among the section's `list` ids.
  kit::Verdict check_listed(const Value& state, const Value& command, const char* list,
                            const char* refused_title) const;
  kit::Verdict check_accept(const Value& state, const Value& command) const;
  kit::Verdict check_track(const Value& state, const Value& command) const;
  kit::Verdict check_untrack(const Value& state, const Value& command) const;
  Value build_side(const Value& state, const Value& command, Value& rolls) const;
  Value preview_side(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  const Value* quest(const std::string& id) const;
  bool completed_in(const Value& state, const Value& completed, const std::string& id) const;
  bool completed_at(const Value& flags, const Value& completed, size_t index) const;
  bool active_when_holds(const Value& state, const Value& active_when, const Value& completed) const;
  bool prerequisites_met(const Value& state, const Value& q, const Value& completed) const;
  std::string gate_reason(const Value& state, const Value& active_when, const Value& completed) const;

  /// The lists the defaults pass rebuilds from the stored section; the objective
  /// states, migration log and seen side quests only when `with_states`. With
  /// `states_in_place` the states are replayed there and read in place.
  Lists load_lists(const Value& state, bool with_states, StatesView* states_in_place = nullptr) const;
  /// Which quests the section shows (expiry applied); needs no objective states.
  Selection select(const Value& state, const Lists& lists) const;
  /// The main quest the section shows: the mainline's, else the first open one.
  void pick_main(const Value& state, const Value& completed, Selection& sel) const;
  /// The id of active_objective_for_state, without building the section.
  std::string active_objective_id(const Value& state) const;
  /// Takes `lists` over (its objective states are normalised in place);
  /// `shown`, when given, gets the sections the quests it shows read; `picked`,
  /// when given, the main picks of its selection (for chosen_in).
  Value build_section(const Value& state, Lists lists, std::vector<std::string>* shown = nullptr,
                      Picked* picked = nullptr) const;
  /// The live section is its own rebuild, `section`, which read `shown`;
  /// `chosen` is its chosen_read (null when `shown` is not empty).
  void section_rebuilt(const Value& state, const std::vector<std::string>& shown, const Value& section,
                       const Value& chosen) const;
  /// Every entry of `section` whose quest reads beyond the picks (the stock,
  /// the field, a head count) is what building it again gives.
  bool shown_entries_hold(const Value& state, const Value& section) const;
  /// The live section `stored` is its own rebuild still (the picks' reads compared by value
  /// when the revisions say everything moved).
  bool section_stands(const Value& state, const Value& stored) const;
  /// The stored live section's lists are those a rebuild reads, the action
  /// log's replay over its objective states writes nothing (the entries since
  /// the last such replay read alone), and every quest's objectives come back
  /// as stored: with section_stands, the rebuild gives the section back.
  bool stored_objectives_hold(const Value& state, const Value& stored) const;
  /// The values the picks read outside the section: the main pick over the
  /// `completed` list (the mainline's quest and beat as it reads them), the
  /// flags and gates the quests name; `set_flags`, when given, read as set.
  Value picks_read(const Value& state, const Value& completed, const Value* set_flags = nullptr) const;
  /// Setting `set_flags` changes nothing the section's picks read beyond the
  /// flags' own entries in picks_read (no gate's flag, no completion of a
  /// quest that `completed` lacks).
  bool flags_pick_nothing(const Value& state, const Value& completed, const Value& set_flags) const;
  /// Which quests `section`'s own lists pick on the state's day (select's
  /// answer as values): all a day changes in the section.
  Value chosen_read(const Value& state, const Value& section) const;
  /// chosen_read of `section` as built with the main picks `picked`: the
  /// build's own selection, its lists read off the section.
  static Value chosen_in(const Picked& picked, const Value& section);
  Value quest_entry(const Value& state, const Value& q, const Value& quest_states) const;
  /// The call to action of a quest's entry at step `current`, as the state has it now.
  Value entry_cta(const Value& state, const Value& q, const std::string& current) const;
  /// The evaluator's rebuild_states for the quest at `index`, served from the
  /// kept objectives when none of what it reads moved.
  Value objective_states(const Value& state, size_t index, bool completed, const Value& stored) const;
  /// The same states read where the kept objectives hold them, else rebuilt into `rebuilt`.
  const Value& states_of(const Value& state, size_t index, bool completed, const Value& stored,
                         Value& rebuilt) const;
  /// The normalised form of a stored objective table, kept for the last table asked.
  const Value& normalised_of(const Value& stored) const;
  /// True when rebuilding every quest's objectives from `states` (a built
  /// section's) gives them back as they are.
  bool objectives_hold(const Value& state, const Value& completed, const Value& states) const;
  static bool crop_waits(const Value& state, const std::string& crop);
  /// Where `crop` stands in the field: in no bed, growing in one, ripe in one.
  enum class CropBed { None, Growing, Ripe };
  static CropBed crop_bed(const Value& state, const std::string& crop);
  /// The kept objectives serve `state` (the live one, and not left out for now).
  bool kept_for(const Value& state) const;

  /// The mainline's quest and the active side quests, else the active objective's
  /// (`active_id`: worked out on first need, then reused for the same state).
  Value target_ids(const Value& state, const Value& section, const Value& completed,
                   std::optional<std::string>& active_id) const;
  void record_for(const Value& state, const Value& ids, bool prerequisites_required, const Value& command,
                  const Value& result, int64_t plot, const Value& completed,
                  StatesView& objective_states) const;
  /// Over the live state, only the entries added since a replay that wrote
  /// nothing from the same states (QuestObjectiveCache::log_fold_covers).
  void replay_log(const Value& state, const Value& completed, const Value& accepted,
                  StatesView& objective_states) const;
  /// replay_log over the stored section's states and accepted list.
  void replay_stored_log(const Value& state, const Value& section, const Value& completed,
                         StatesView& objective_states) const;
  std::string complete_one(const Value& state, const Value& targets, Value& completed,
                           const Value& objective_states) const;
  /// A side quest past its day that the section does not list as failed yet.
  bool newly_expired(const Value& state, const Value& section, const Value& completed) const;
  Value update_effects(const Value& state, const Value& previous, const Value& completed,
                       const Value& objective_states, const Value& newly_completed) const;
  std::string gate_notice(const Value& state, const Value& command, const Value& completed) const;

  Value _quests = Value::array();
  std::map<std::string, size_t> _index;
  std::vector<std::string> _ids;  // per quest its id, empty where none or a later quest repeats it
  std::vector<std::string> _completed_flags;  // per quest (as _ids) the story flag its completion sets
  std::vector<std::string> _fireseed_ids;
  std::vector<size_t> _expiring;  // the side quests with a last day, in table order
  /// Per quest: what its entry reads beside its objectives (the SHOWS_ bits).
  std::vector<uint8_t> _shows;
  /// The days on which a pick of the section turns (a gate opens, a quest runs out), sorted.
  std::vector<int64_t> _day_marks;
  std::vector<std::string> _flags_read;     // completion and activation flags, in table order
  std::vector<std::string> _ventures_read;  // ventures whose unlock opens a quest
  std::vector<std::string> _gate_flags;     // story flags an activation gate reads by name
  Value _story_node_order = Value::array();
  std::unique_ptr<QuestObjectiveEvaluator> _evaluator;
  std::unique_ptr<QuestStateMigration> _migration;
  std::unique_ptr<QuestObjectiveCache> _kept;  // null: every call evaluates afresh
  mutable std::vector<Value> _previews;        // per quest, null until first shown
  bool _dotted_ids = false;                    // a quest id holds a "."
  mutable bool _afresh = false;                // the kept objectives are left out for now
  mutable Value _normalised_from;              // the table `_normalised` was made from
  mutable Value _normalised;
  mutable bool _normalised_held = false;
};

}  // namespace tv

#pragma once
// The objective states of each quest as last evaluated against the hub's live
// state, kept between commands: a quest is evaluated again only when a section
// its objective types read was written since (the hub's section revisions), or
// the stored states or the completed mark it was evaluated from differ (stored
// states that are the ones it gave stand, where its steps follow in order). The
// clock is read for its day alone, so it is compared by the day.
//
// Beside them, whether the live section is its own rebuild: while it is, and
// nothing else the rebuild reads moved, a pass that leaves every quest's
// objectives as stored has nothing to write. What the rebuild reads beyond
// the section's own lists depends on the quests it shows (a call to action
// that looks at the stock, a progress line with a head count), so each
// rebuild names those sections; the day is read only where a quest opens or
// runs out, so a new day that passes no such day leaves the section as it is.
// For when the revisions say what picks the quests moved, the section as
// rebuilt, the values its picks read (`picks`) and which quests its lists
// pick that day (`chosen`) are kept too, and compared where they lie.
//
// And the last replay of the action log that wrote nothing: its entries are
// not read again while the states, lists and sections that replay read stand,
// so a replay after a command reads only the entries added since.
//
// Invariants: serves only the one state the revisions follow (by address);
// every other state is evaluated afresh. What it hands out equals what a fresh
// evaluation gives.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/quest/IChapter1QuestSystem.h"

namespace tv {

class QuestObjectiveEvaluator;

class QuestObjectiveCache {
 public:
  /// `revisions` follow every write of `live_state`; both outlive the cache.
  QuestObjectiveCache(const SectionRevisionReader& revisions, const Value& live_state);

  bool serves(const Value& state) const { return &state == _live; }
  /// The kept states of the quest at `index`, evaluated from `stored` with the
  /// `completed` mark; null when they may have moved.
  /// With the live `state` and an `evaluator`, kept states whose reads were
  /// written are still handed out when each step they evaluated gives what
  /// it gave there.
  const Value* find(size_t index, const Value& quest, bool completed, const Value& stored,
                    const Value* state = nullptr, const QuestObjectiveEvaluator* evaluator = nullptr);
  void keep(size_t index, bool completed, const Value& stored, const Value& states);
  /// True when the states kept for the quest at `index` are the stored ones
  /// they were evaluated from (false when none are kept).
  bool kept_as_stored(size_t index);

  /// The live section is what a rebuild of it gives now; the rebuild read
  /// `shown` beside what picks the quests, and its picks change only on the
  /// days in `day_marks` (sorted; the first day a gate opens or a quest runs out).
  /// `chosen`: which quests its own lists pick that day (what the day feeds
  /// into it), kept when it is kept by value. With `shown` read no copy is
  /// kept: the live section stands for it while it is not written, its picks
  /// (by value) read the same and its shown quests' entries come back as it
  /// holds them (section_seen_as's `shown_hold`).
  void section_rebuilt(const std::vector<std::string>& shown, const std::vector<int64_t>& day_marks,
                       const Value& section, const Value& picks, const Value& chosen);
  /// A rebuild that differed from the live section and is written over it:
  /// kept to be seen by value only (section_seen_as), since the write may
  /// not come; a rebuild of it gives it back while its picks read the same
  /// and nothing in `shown` (what its quests read beyond the picks) was
  /// written since.
  void section_written(const std::vector<std::string>& shown, const std::vector<int64_t>& day_marks,
                       const Value& section, const Value& picks, const Value& chosen);
  /// True while nothing the rebuild reads beyond the objectives (the section
  /// itself, what picks and shows the quests, a day it turns on) moved since
  /// the last section_rebuilt.
  bool section_holds() const;
  /// The same, seen by value when the revisions say everything moved: the
  /// stored section is the one rebuilt, its picks read the same values, no
  /// section its shown quests read beyond them was written since, and no day a pick turns on
  /// passed, or one did and its lists pick the same quests today (`chosen`,
  /// asked only then). Once seen so, it is held by the revisions from then
  /// on (section_holds). `shown_hold`, when given, answers for a section its
  /// shown quests read was written since: their entries, built again, are
  /// those `stored` holds (asked last, being the dearest check).
  bool section_seen_as(const Value& stored, const Value& picks, const std::function<Value()>& chosen,
                       const std::function<bool()>& shown_hold = {});
  /// The live section `stored` is one this module built (its own rebuild, or
  /// seen to be one) and was not written since: its states are of the built
  /// form, so a replay over them reads as an observer's pass reads them.
  bool live_built(const Value& stored) const;
  /// One quest the action log is replayed for: its place in the table, its
  /// record and its objective states the replay starts from.
  struct LogTarget {
    size_t index;
    const Value* quest;
    const Value* from;
  };
  /// The action log `log` replayed for `targets` (with the `completed` and
  /// `accepted` lists) wrote nothing: each of its entries leaves their states
  /// as they are while what the replay reads stands (the field, the mainline's
  /// quest, the gates, what the targets' objectives read, the day).
  /// `settled`: per target, whether its states were found their own rebuild;
  /// `spent`: none is left open to an entry, so no entry can change them.
  /// `seen` of the log's first entries were served by log_fold_covers and are
  /// kept already. Not kept when an objective may read any section.
  void log_folded(const std::vector<LogTarget>& targets, const Value& completed, const Value& accepted,
                  const Value& log, size_t seen, const std::vector<bool>& settled, bool spent);
  /// Something was written by a replay: the kept fold no longer holds.
  void drop_log_fold() { _fold.held = false; }
  /// How many of `log`'s first entries the kept fold already read and found
  /// to change nothing, over the same states and lists with nothing it reads
  /// moved (the log drops its oldest entries as it grows: the kept entries
  /// are matched by value; a spent fold covers any log); `settled` gets the
  /// fold's. 0: replay it all.
  size_t log_fold_covers(const std::vector<LogTarget>& targets, const Value& completed, const Value& accepted,
                         const Value& log, std::vector<bool>& settled);
  /// How many evaluations were served from the cache since it was made.
  uint64_t served() const { return _served; }
  /// How many log entries a replay did not read again, the fold having read them.
  uint64_t log_entries_skipped() const { return _skipped; }

 private:
  struct Entry {
    bool made = false;           // the quest's inputs worked out
    bool any = false;            // an objective may read any section: never kept
    bool matches_state = false;  // a command step's state match reads the whole state
    bool reads_day = false;
    bool fixed = false;  // evaluated from the states it gave, it gives them back
    int64_t day = 0;
    std::vector<int> inputs;  // what any of its objectives reads
    // Per objective, where its steps follow in order (`fixed`): what it reads.
    struct Step {
      std::string id;
      std::string after;
      std::vector<int> inputs;
      bool reads_day = false;
    };
    std::vector<Step> steps;
    // What the kept evaluation read: only a step not done yet whose earlier
    // step is done is evaluated against the state.
    std::vector<int> read;
    bool read_day = false;
    uint64_t built = 0;  // 0: nothing kept
    bool completed = false;
    int as_stored = -1;  // `states` equal `stored` (1) or not (0); -1: not compared yet
    Value stored;
    Value states;
    // Where `stored` was last seen equal, in the live section (null: elsewhere), and when.
    const Value* seen_in = nullptr;
    uint64_t seen_at = 0;
  };
  /// The quest's entry with what its objectives read worked out.
  Entry& entry(size_t index, const Value& quest);
  int64_t today() const;
  /// `seen`: `stored` is known to equal the kept entry's.
  bool steps_hold(const Entry& e, const Value& quest, const Value& stored, bool seen, const Value& state,
                  const QuestObjectiveEvaluator& evaluator) const;
  bool section_day_holds() const;
  /// `stored` is a member of the live section's objective states.
  bool in_live_states(const Value& stored);

  const SectionRevisionReader& _revisions;
  const Value* _live;
  std::vector<Entry> _entries;
  std::vector<int> _section_inputs;        // what picks the quests
  std::vector<int> _log_input;             // the action log
  std::vector<int> _stored_input;          // the live section
  std::vector<int> _section_shown_inputs;  // what the quests last shown read
  std::vector<int64_t> _section_day_marks;
  Value _section;                   // as last rebuilt
  bool _section_kept = false;       // `_section` is that rebuild (else a stale one, to be written over)
  bool _section_live = false;       // not kept: the live section unwritten since `_section_stored_at` is it
  uint64_t _section_stored_at = 0;  // when the live section was last seen to be `_section` (0: not)
  uint64_t _live_built_at = 0;      // when the live section was last seen to be a rebuild (0: not)
  Value _section_picks;
  Value _section_chosen;
  uint64_t _section_built = 0;     // 0: not known
  bool _section_by_value = false;  // section_written: never held by revisions
  int64_t _section_day = 0;
  uint64_t _served = 0;
  uint64_t _skipped = 0;
  // The last replay of the action log that wrote nothing (log_folded).
  struct Fold {
    bool held = false;
    uint64_t at = 0;
    int64_t day = 0;
    std::vector<size_t> targets;
    std::vector<int> reads;
    std::vector<Value> from;  // per target
    bool spent = false;
    Value completed;
    Value accepted;
    std::vector<Value> log;  // the entries read, oldest first
    std::vector<bool> settled;
  };
  Fold _fold;
};

}  // namespace tv

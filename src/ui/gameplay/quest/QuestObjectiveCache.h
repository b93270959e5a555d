#pragma once
// The objective states of each quest as last evaluated against the hub's live
// state, kept between commands: a quest is evaluated again only when a section
// its objective types read was written since (the hub's section revisions), or
// the stored states or the completed mark it was evaluated from differ. The
// clock is read for its day alone, so it is compared by the day.
//
// Beside them, whether the live section is its own rebuild: while it is, and
// nothing else the rebuild reads moved, a pass that leaves every quest's
// objectives as stored has nothing to write. What the rebuild reads beyond
// the section's own lists depends on the quests it shows (a call to action
// that looks at the stock, a progress line with a head count), so each
// rebuild names those sections; the day is read only where a quest opens or
// runs out, so a new day that passes no such day leaves the section as it is.
// A settled day marks every section as moved; for that, the section as
// rebuilt and the values its picks read (`picks`) are kept too, and compared
// where they lie.
//
// Invariants: serves only the one state the revisions follow (by address);
// every other state is evaluated afresh. What it hands out equals what a fresh
// evaluation gives.

#include <cstdint>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/quest/IChapter1QuestSystem.h"

namespace tv {

class QuestObjectiveCache {
 public:
  /// `revisions` follow every write of `live_state`; both outlive the cache.
  QuestObjectiveCache(const SectionRevisionReader& revisions, const Value& live_state);

  bool serves(const Value& state) const { return &state == _live; }
  /// The kept states of the quest at `index`, evaluated from `stored` with the
  /// `completed` mark; null when they may have moved.
  const Value* find(size_t index, const Value& quest, bool completed, const Value& stored);
  void keep(size_t index, bool completed, const Value& stored, const Value& states);
  /// True when the states kept for the quest at `index` are the stored ones
  /// they were evaluated from (false when none are kept).
  bool kept_as_stored(size_t index);

  /// The live section is what a rebuild of it gives now; the rebuild read
  /// `shown` beside what picks the quests, and its picks change only on the
  /// days in `day_marks` (sorted; the first day a gate opens or a quest runs out).
  void section_rebuilt(const std::vector<std::string>& shown, const std::vector<int64_t>& day_marks,
                       const Value& section, const Value& picks);
  /// A rebuild that differed from the live section and is written over it:
  /// kept to be seen by value only (section_seen_as), since the write may
  /// not come; a rebuild of it gives it back while its picks read the same.
  void section_written(const std::vector<int64_t>& day_marks, const Value& section, const Value& picks);
  /// True while nothing the rebuild reads beyond the objectives (the section
  /// itself, what picks and shows the quests, a day it turns on) moved since
  /// the last section_rebuilt.
  bool section_holds() const;
  /// The same, seen by value when the revisions say everything moved: the
  /// stored section is the one rebuilt, its picks read the same values, no
  /// shown quest reads a section beyond them, and no day a pick turns on passed.
  bool section_seen_as(const Value& stored, const Value& picks) const;
  /// The action log replayed over the live section's objective states
  /// `from` (with the `completed` and `accepted` lists) wrote nothing.
  void log_replayed_as_stored(const Value& from, const Value& completed, const Value& accepted);
  /// True while that replay holds: nothing at all was written since (the
  /// replay reads the log, the clock, the gates and whatever an objective
  /// matches on), from the same states, with the same lists.
  bool log_replay_holds(const Value& from, const Value& completed, const Value& accepted) const;
  /// How many evaluations were served from the cache since it was made.
  uint64_t served() const { return _served; }

 private:
  struct Entry {
    bool made = false;  // the quest's inputs worked out
    bool any = false;   // an objective may read any section: never kept
    bool reads_day = false;
    int64_t day = 0;
    std::vector<int> inputs;
    uint64_t built = 0;  // 0: nothing kept
    bool completed = false;
    int as_stored = -1;  // `states` equal `stored` (1) or not (0); -1: not compared yet
    Value stored;
    Value states;
  };
  int64_t today() const;
  bool section_day_holds() const;

  const SectionRevisionReader& _revisions;
  const Value* _live;
  std::vector<Entry> _entries;
  std::vector<int> _section_inputs;        // what picks the quests
  std::vector<int> _section_shown_inputs;  // what the quests last shown read
  std::vector<int64_t> _section_day_marks;
  Value _section;  // as last rebuilt
  Value _section_picks;
  uint64_t _section_built = 0;     // 0: not known
  bool _section_by_value = false;  // section_written: never held by revisions
  int64_t _section_day = 0;
  uint64_t _served = 0;
  bool _replay_held = false;
  uint64_t _replay_at = 0;
  const Value* _replay_from = nullptr;  // the live section's objective states
  Value _replay_completed;
  Value _replay_accepted;
};

}  // namespace tv

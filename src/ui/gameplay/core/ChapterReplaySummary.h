#pragma once
// ChapterReplaySummary: the recap card of the latest chapter phase
// (`chapter1_replay_summary`). The household economy writes the record into
// `chapter1_phase.latest_summary`; this passes it on unchanged.

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameModule.h"

namespace tv {

class ChapterReplaySummary {
 public:
  /// What `build` reads.
  static const SectionReads& sections_read() {
    static const SectionReads reads = {"chapter1_phase"};
    return reads;
  }
  /// A deep copy of the latest phase summary, or {"available": false}.
  static Value build(const Value& state);
  /// The home hub shows the recap when it is available and final, or dated today.
  static bool shows_today(const Value& summary, int64_t current_day);
};

}  // namespace tv

#pragma once
// ChapterReplaySummary: the recap card of the latest chapter phase
// (`chapter1_replay_summary`). The household economy writes the record into
// `chapter1_phase.latest_summary`; this passes it on unchanged.

#include "engine/core/Value.h"

namespace tv {

class ChapterReplaySummary {
 public:
  /// A deep copy of the latest phase summary, or {"available": false}.
  static Value build(const Value& state);
  /// The home hub shows the recap when it is available and final, or dated today.
  static bool shows_today(const Value& summary, int64_t current_day);
};

}  // namespace tv

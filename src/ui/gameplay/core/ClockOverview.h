#pragma once
// ClockOverview: the date and time texts of the screen headers, the
// `clock_overview` read model. Pure: reads the state's clock and story flags.

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameModule.h"

namespace tv {

class TimeProgressionSystem;

class ClockOverview {
 public:
  /// What `build` reads.
  static const SectionReads& sections_read() {
    static const SectionReads reads = section_reads({"story_flags"}, {&clock_reads()});
    return reads;
  }
  /// {current_day, current_shichen, shichen_left (of the day's 12), day_phase, day_phase_label, month_mode,
  ///  day_text, time_text, header_text, days_to_next_beat (1 to 10), next_beat_text (the beat a rest
  ///  to the next beat reaches)}. Without a clock (`time` null) the
  /// day reads 1, shichen 0, phase "morning" with an empty label.
  static Value build(const Value& state, const TimeProgressionSystem* time);
};

}  // namespace tv

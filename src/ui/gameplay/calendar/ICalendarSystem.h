#pragma once
// The calendar's services the hub calls (see ui/gameplay/core/GameModule.h).

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class ICalendarSystem : public GameModule {
 public:
  /// The "calendar_change" effect.
  virtual void apply_calendar_change(Value& state, const Value& change) const = 0;
  /// Refreshes the calendar's date mirror after a clock write.
  virtual void sync_clock_mirror(Value& state) const = 0;
};

}  // namespace tv

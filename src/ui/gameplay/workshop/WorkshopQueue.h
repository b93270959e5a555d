#pragma once
// WorkshopQueue: the workshop queue's slots and the rules on their order: the
// idle, locked and temporary slot records, which slot a new batch opens,
// promotion of queued work, emptying a finished slot, the temporary slot's
// life against the wall clock, and the duration texts of work minutes.
//
// Invariants:
//  - Stateless: every operation takes the queue (and, where it matters, the
//    wall-clock time in whole seconds) and returns or edits what it is given.
//  - At most one temporary slot (`ad_slot` true); a batch running in it is
//    never locked by its expiry, and promotion never overwrites it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class WorkshopQueue {
 public:
  static constexpr int64_t LOCKED_SLOT_UNLOCK_LEVEL = 3;
  static constexpr int64_t AD_SLOT_UNLOCK_LEVEL = 99;
  static constexpr const char* AD_SLOT_ID = "ad_slot";
  static constexpr const char* IDLE_ICON = "assets/images/workshop/slot_idle.png";
  static constexpr const char* LOCKED_ICON = "assets/images/workshop/slot_locked.png";

  static Value idle_slot();
  static Value locked_slot();
  static Value ad_slot(int64_t expires_at, int64_t now);
  /// Two idle slots and one that opens at workshop level 3.
  static Value initial_queue();

  static bool is_ad_slot(const Value& slot) { return get_bool(slot, "ad_slot"); }
  /// "active" or "queued".
  static bool is_working(const Value& slot);
  /// The recipe of a working slot: its `recipe_id`, else its `id`.
  static std::string recipe_of(const Value& slot);
  static bool ad_alive(const Value& slot, int64_t now);
  /// Whole minutes the temporary slot still lives (0 once expired).
  static int64_t ad_minutes_left(const Value& slot, int64_t now);

  /// The slot a new batch goes into: the first idle ordinary slot, the
  /// temporary slot while it is free and alive, or a locked slot whose level
  /// has come. nullopt: the queue is full.
  static std::optional<size_t> opening_slot(const Value& queue, int64_t level, int64_t now);
  /// The first slot in state "active", if any.
  static std::optional<size_t> first_active(const Value& queue);
  /// Moves queued work forward into idle ordinary slots, where it becomes
  /// active; `paused` recipes stay where they are.
  static void promote(Value& queue, const std::function<bool(const std::string&)>& paused);
  /// What a slot becomes when its batch is done.
  static Value emptied(const Value& slot, int64_t now);
  /// An idle temporary slot past its hour locks; a locked one alive again opens.
  static void refresh_ad_slot(Value& queue, int64_t now);

  // --- Durations --------------------------------------------------------------------
  /// Work minutes as a duration at `per_shichen` minutes a shichen.
  static std::string format_work_duration(int64_t minutes, int64_t per_shichen);
  /// The `time` text of a working slot.
  static std::string time_left_text(int64_t minutes, int64_t per_shichen);
  /// The read model's minutes text ("立刻落成" at 0).
  static std::string minutes_text(int64_t minutes, int64_t per_shichen);
  /// Share of the batch done, 0.0 to 0.98.
  static double progress(int64_t total, int64_t left);
};

}  // namespace tv

#pragma once
// The long-form household economy's services the hub calls: the first-hour
// hand-over and its three day steps (see ui/gameplay/core/GameModule.h). It
// observes commands through CommandObserver.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IChapter1LongformSystem : public GameModule, public CommandObserver {
 public:
  /// The new "chapter1_phase" for the start of the long-form part.
  virtual Value reconcile_longform_start(const Value& state) const = 0;
  /// Writes the first-hour final summary into the state.
  virtual void write_first_hour_final_summary(Value& state) const = 0;
  /// Day step: food and water consumption before any production (effects).
  virtual Value settle_consumption_before_production(const Value& state) const = 0;
  /// Day step: spoilage after the day's storage processing (effects).
  virtual Value settle_spoilage_after_storage(const Value& state) const = 0;
  /// Day step: the day's account, threats and summary (effects).
  virtual Value settle_day_after_production(const Value& state) const = 0;
  /// The same day step as the hub applies it: the day's row goes out as an
  /// append to the kept rows ("_append_rows" in the long-form change) instead
  /// of the bounded list whole, so the kept rows are neither copied nor freed.
  virtual Value settle_day_appending_rows(const Value& state) const {
    return settle_day_after_production(state);
  }

  // Additions (defaults answer "nothing", as a switched-off economy would).
  /// The four sections {economy, population, threat, chapter1_phase} of a new game.
  virtual Value initial_sections(const Value& /*state*/) const { return Value::object(); }
  /// The four sections as loading keeps them: a map section as it is, else its default.
  virtual Value ensure_sections(const Value& /*state*/) const { return Value::object(); }
  /// True when `chapter1_phase.timeline_revision` is below the current revision.
  virtual bool needs_timeline_reconcile(const Value& /*state*/) const { return false; }
  /// Read rows of the home and storage screens.
  virtual Value preview_water_settlement(const Value& /*state*/) const { return Value::object(); }
  virtual Value water_ledger(const Value& /*state*/) const { return Value::object(); }
  virtual Value food_need_breakdown(const Value& /*state*/) const { return Value::object(); }
  virtual Value hired_rations(const Value& /*state*/) const { return Value::object(); }
  virtual Value water_need_breakdown(const Value& /*state*/) const { return Value::object(); }
  virtual Value spoilage_forecast(const Value& /*state*/) const { return Value::array(); }
  /// What `spoilage_forecast` reads: the clock, the store, the stock and the warehouse's level.
  static const SectionReads& spoilage_forecast_reads() {
    static const SectionReads reads = section_reads({"storage", "inventory", "manor"}, {&clock_reads()});
    return reads;
  }
};

}  // namespace tv

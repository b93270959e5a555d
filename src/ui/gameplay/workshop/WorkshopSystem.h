#pragma once
// WorkshopSystem: the household workshop (工坊). Settles the six "workshop.*"
// commands (select a recipe, start a batch, rush the first active batch, put a
// craftsman at the furnace, and the two rewarded ones: a temporary queue slot
// for an hour of real time and the instant completion of the first active
// batch), advances every working slot as shichen pass, and publishes
// `workshop_overview` (WorkshopReadModel).
//
// Invariants:
//  - Holds configuration only; never writes the state. Every effect carries
//    the whole normalised `workshop` section in `workshop_change`, which the
//    hub merges key by key.
//  - A batch's outcome, time, output, success rate and craftsman are fixed
//    when it starts; the outcome is rolled then (one roll, only below 100%).
//  - Preview and settle share each command's check; a refusal pays nothing and
//    takes no roll.
//  - A reward is granted only for a transaction id the reward check confirms
//    (the ad service's completed, unconsumed record), each id once; without a
//    check every reward is refused.
//  - The temporary slot lives by the wall clock (Clock::unix_time), never by
//    the game clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/time/WorkDurationText.h"
#include "ui/gameplay/workshop/WorkshopRecipeBook.h"

namespace tv {

struct WorkshopRows;

class WorkshopSystem : public TableModule<WorkshopSystem>, public TimeAdvancingModule {
 public:
  static constexpr int64_t DEFAULT_WORK_MINUTES_PER_SHICHEN = WorkDurationText::DEFAULT_MINUTES_PER_SHICHEN;
  static constexpr int64_t AD_QUEUE_SLOT_DURATION_SEC = 3600;
  static constexpr int64_t LOG_LIMIT = 8;
  static constexpr int64_t PROCESSED_TRANSACTION_LIMIT = 20;

  /// Answers whether the ad service recorded this (trimmed) transaction as
  /// completed and not yet consumed.
  using RewardCheckFn = std::function<bool(const std::string& transaction_id)>;

  /// The five set-up values, in the hub's order: the recipe data (industry
  /// recipes appended), the balance's `workshop`, the paused recipe prefixes,
  /// the squad configuration and the merged item catalog.
  WorkshopSystem(const Value& recipe_data, const Value& balance, const Value& paused_prefixes,
                 const Value& squad_config, const Value& item_catalog);

  /// The transaction checks of the two rewards, each for its own placement
  /// (an empty check refuses every reward of its kind).
  void set_reward_checks(RewardCheckFn queue_slot, RewardCheckFn complete) {
    _queue_slot_check = std::move(queue_slot);
    _complete_check = std::move(complete);
  }

  static const CommandTable<WorkshopSystem>& command_table();
  Value initial_state() const override;
  Value advance_time_effects(const Value& state, int64_t elapsed_shichen) const override;
  /// `workshop_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// Of the economy the overview reads the food days alone.
  const SectionReads& overview_watched() const override;
  Value overview_watch(const Value& state) const override;

  /// Work minutes as a duration text, at `per_shichen` minutes a shichen.
  static std::string format_work_duration(int64_t minutes,
                                          int64_t per_shichen = DEFAULT_WORK_MINUTES_PER_SHICHEN);
  /// The wall clock in whole seconds.
  static int64_t now();

  const WorkshopRecipeBook& book() const { return _book; }
  /// What the read model shows of each recipe from the book alone, made on
  /// first use and kept for the module's life (no game state goes into it).
  const WorkshopRows& read_model_rows() const;
  /// The section every operation reads: the stored one completed with its
  /// defaults, or the initial one when it is missing or empty.
  Value normalized_section(const Value& state) const;

 private:
  kit::Verdict check_select(const Value& state, const Value& command) const;
  kit::Verdict check_craft(const Value& state, const Value& command) const;
  kit::Verdict check_rush(const Value& state, const Value& command) const;
  kit::Verdict check_assign(const Value& state, const Value& command) const;
  kit::Verdict check_add_slot(const Value& state, const Value& command) const;
  kit::Verdict check_complete(const Value& state, const Value& command) const;
  Value build_select(const Value& state, const Value& command, Value& rolls) const;
  Value build_craft(const Value& state, const Value& command, Value& rolls) const;
  Value build_rush(const Value& state, const Value& command, Value& rolls) const;
  Value build_assign(const Value& state, const Value& command, Value& rolls) const;
  Value build_add_slot(const Value& state, const Value& command, Value& rolls) const;
  Value build_complete(const Value& state, const Value& command, Value& rolls) const;
  Value preview_craft(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_rush(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_assign(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_add_slot(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_complete(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  /// The recipe a craft command means: its `recipe_id`, else the selection, else the default.
  std::string craft_recipe_id(const Value& section, const Value& command) const;
  /// The batch's output, falling back to the recipe's own when the slot has none.
  Value batch_output(const Value& slot) const;
  /// A reward command's shared refusals about its transaction id.
  kit::Verdict transaction_refusal(const Value& section, const Value& command, const char* missing_body,
                                   const char* honoured_body) const;
  Value working_slot(const Value& state, const Value& section, const Value& recipe, const Value& opening,
                     size_t index, bool success) const;
  void paused_promote(Value& queue) const;

  WorkshopRecipeBook _book;
  RewardCheckFn _queue_slot_check;
  RewardCheckFn _complete_check;
  struct RowsSlot;
  std::shared_ptr<RowsSlot> _rows;
};

}  // namespace tv

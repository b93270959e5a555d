#pragma once
// PawnSystem: the pawn shop and the household's holdings. Settles
// "pawn.pledge" (one unit against a loan), "pawn.redeem" and
// "pawn.inspect_ticket", owns the section `pawn` (tickets, the forfeiture
// history, holdings, the last yield day, the ticket sequence), forfeits lapsed
// tickets and pays the holdings' daily yields in the day settlement, answers
// the monthly jump's yields and lapses at once, and publishes `pawn_overview`.
//
// Invariants:
//  - Holds only configuration; never writes the state. The section changes
//    through `pawn_change`, applied by `apply_section_change`.
//  - Ticket ids are unique (`ticket_seq` only grows); a redeemed ticket leaves
//    the books, a forfeited one moves into the history (at most
//    FORFEITURE_HISTORY_LIMIT, each id once).
//  - The redeem price and due day are fixed at the pledge; nothing accrues.
//  - A day is paid at most once (`last_interest_day`).
//  - None of the commands costs time or takes a roll.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/pawn/IPawnSystem.h"

namespace tv {

class PawnSystem : public TableModule<PawnSystem, IPawnSystem> {
 public:
  static constexpr int64_t ASSET_PROVENANCE_VERSION = 1;
  static constexpr int64_t GRANARY_SLOTS_PER_CONTRACT = 2;
  static constexpr int64_t FORFEITURE_HISTORY_LIMIT = 20;
  static constexpr int64_t DEFAULT_DUE_DAYS = 5;
  static constexpr double DEFAULT_LOAN_RATIO = 0.42;
  static constexpr double DEFAULT_REDEEM_RATIO = 1.2;

  /// `config`: pawn_chapter1.json; `item_catalog`: the merged catalog {items: [...]}.
  /// The data is taken by value: a caller done with it moves it in.
  PawnSystem(Value config, const Value& item_catalog);

  /// One row per command: its check, its build and its preview texts.
  static const CommandTable<PawnSystem>& command_table();
  /// The new-game section with the configured initial holdings.
  Value initial_state() const override;
  /// Normalised copy without the legacy holdings step; `state` is unused.
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// Normalised copy; with `reconcile_legacy_initial_assets` (loading a save or
  /// a checkpoint) a section that never recorded its provenance version loses
  /// the well share that old builds granted at the start.
  Value ensure_state_defaults(const Value& section, bool reconcile_legacy_initial_assets) const override;

  /// One day's yields (once per absolute day) and the tickets lapsed today.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `pawn_overview`: pledgeable items, tickets, holdings, one day's `daily_yield` of them
  /// (`clean_water`, `limestone`, `silver_wen`), summary.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// `pawn_change`: `asset_delta` adds to holdings; every other key replaces.
  void apply_section_change(Value& state, const Value& change) const override;
  void apply_pawn_change(Value& state, const Value& changes) const { apply_section_change(state, changes); }

  /// The effects of a jump of `days` whole days (yields scaled, lapses at the
  /// arrival day), plus `period_summary` lines for the caller. Changes nothing.
  Value aggregate_period_effects(const Value& state, int64_t days) const override;
  /// One day's yields of the holdings in `assets` ({} when none pays).
  Value one_day_yields(const Value& assets) const;

  /// {loan_wen, redeem_wen, due_days} of an item's pledge record ({} without one).
  Value valuation(const std::string& item_id) const;
  /// A record exists and at least one unit is free of every reservation.
  bool pledgeable(const Value& state, const std::string& item_id) const;
  std::string item_name(const std::string& item_id) const;

 private:
  const Value* pledge_record(const std::string& item_id) const;
  Value initial_assets() const;
  kit::Verdict check_pledge(const Value& state, const Value& command) const;
  kit::Verdict check_redeem(const Value& state, const Value& command) const;
  kit::Verdict check_inspect(const Value& state, const Value& command) const;
  Value build_pledge(const Value& state, const Value& command, Value& rolls) const;
  Value build_redeem(const Value& state, const Value& command, Value& rolls) const;
  Value build_inspect(const Value& state, const Value& command, Value& rolls) const;
  Value preview_pledge(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_redeem(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_inspect(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  static void append_forfeitures(Value& section, const Value& forfeited);

  Value _config;
  Value _items;   // item id -> catalog record
  Value _assets;  // holding id -> holding record
};

}  // namespace tv

#pragma once
// RosterSystem: the household's people other than the family. Story companions
// who join through unlocks, hands hired from the tea house's guest book on
// contracts, their jobs and the job effects other modules read, the daily
// wages and rations, and departures for arrears or ended contracts; publishes
// `roster_overview`.
//
// Invariants:
//  - A plain rule object: holds configuration only. Every operation first takes
//    a normalised deep copy of the `roster` section, so a damaged section never
//    reaches the rules; only `apply_section_change`, `refresh_runtime_effects`
//    and `reconcile_story_unlocks` write it.
//  - Every command is one row of the command table: the preview's
//    availability is exactly the row's check, and the settle is that check
//    followed by the build, so they never disagree.
//  - Refusals carry no effects. No roster rule takes rolls: which people call
//    on a day follows from the day alone.
//  - A day is paid whole or not at all; reserved stock is never counted or spent.
//  - A rewarded refresh is granted only for a transaction id the reward check
//    confirms; without a check every rewarded refresh is refused.
//  - A rewarded refresh lays a later window's page with someone new on it, or
//    is refused: it never lays the page already on the table again.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/roster/IRosterSystem.h"

namespace tv {

class RosterSystem : public TableModule<RosterSystem, IRosterSystem> {
 public:
  static constexpr int64_t MAX_PROCESSED_TRANSACTIONS = 20;

  /// Answers whether the ad service recorded this (trimmed) transaction as
  /// completed and not yet consumed.
  using RewardCheckFn = std::function<bool(const std::string& transaction_id)>;

  /// `config`: roster_chapter1.json merged with the character catalog.
  explicit RosterSystem(const Value& config = Value::object());

  /// The rewarded refresh's transaction check (empty: every rewarded refresh is refused).
  void set_reward_check(RewardCheckFn check) { _reward_check = std::move(check); }

  // --- Module protocol ---------------------------------------------------------
  /// One row per command: its check, its build and its preview texts.
  static const CommandTable<RosterSystem>& command_table();
  /// The configured starting members only (no squad section is known here).
  Value initial_state() const override;
  /// Normalised with the state's squad members folded in: after any roster
  /// change they are owned anyway, so on load this only repairs older saves.
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// One midnight: page turn, wages and rations, arrears, contracts, grain.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `roster_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// Of the market the overview reads the purse alone, in each member's hire
  /// gate (worked out again by refresh_overview).
  const SectionReads& overview_watched() const override;
  void refresh_overview(Value& overview, const Value& state) const override;
  /// "roster_change": whole-field replacement, then normalised with the squad folded in.
  void apply_section_change(Value& state, const Value& change) const override;
  void refresh_runtime_effects(Value& state) const override;
  Value reconcile_story_unlocks(Value& state) const override;
  Value initial_state_with_squad(const Value& squad_section, bool include_squad_members) const override;
  Value ensure_roster_defaults(Value section, const Value& squad_section,
                               bool include_squad_members) const override;

  // --- Rules other code and tests read -------------------------------------------
  /// The guest-book page of an absolute day, skipping owned ids.
  Value candidate_ids_for_day(int64_t day, const Value& owned_member_ids) const;
  /// Beds from the manor's house and worker-shed levels.
  int64_t bed_capacity(const Value& state) const;
  /// 0, 0.5 or 1: the share of a job's effects the member brings.
  double work_ratio(const Value& state, const Value& roster, const std::string& member_id,
                    bool ignore_assignment = false) const;
  /// The summed job effects of a (normalised) section.
  Value job_effects_of(const Value& state, const Value& roster) const;
  /// 零..十 for 0..10, decimal digits otherwise.
  static std::string chinese_number(int64_t n);

 private:
  Value _config;
  std::unordered_map<std::string, Value> _members;
  std::vector<std::string> _order;  // list order; a repeated id takes two places
  RewardCheckFn _reward_check;

  const Value& _member(const std::string& id) const;
  bool _configured(const std::string& id) const;
  std::string _name(const std::string& id) const;
  Value _normalized(const Value& state) const;
  bool _refresh_due(const Value& roster, int64_t today) const;
  void _refresh_page(Value& roster, int64_t today) const;
  Value _rewarded_page(const Value& roster, int64_t today) const;
  int64_t _beds_used(const Value& roster) const;

  kit::Verdict _hire_block(const Value& state, const Value& roster, const std::string& id) const;
  kit::Verdict _assign_block(const Value& state, const Value& roster, const std::string& id,
                             const std::string& job) const;
  kit::Verdict _release_block(const Value& state, const Value& roster, const std::string& id) const;
  kit::Verdict _rewarded_block(const Value& state, const Value& roster, const std::string& transaction) const;
  /// The command's job, "reserve" when it names none.
  static std::string job_of(const Value& command);

  kit::Verdict check_refresh(const Value& state, const Value& command) const;
  kit::Verdict check_rewarded(const Value& state, const Value& command) const;
  kit::Verdict check_hire(const Value& state, const Value& command) const;
  kit::Verdict check_assign(const Value& state, const Value& command) const;
  kit::Verdict check_release(const Value& state, const Value& command) const;
  Value preview_view(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_refresh(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_rewarded(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_hire(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_assign(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_release(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value build_view(const Value& state, const Value& command, Value& rolls) const;
  Value build_refresh(const Value& state, const Value& command, Value& rolls) const;
  Value build_rewarded(const Value& state, const Value& command, Value& rolls) const;
  Value build_hire(const Value& state, const Value& command, Value& rolls) const;
  Value build_assign(const Value& state, const Value& command, Value& rolls) const;
  Value build_release(const Value& state, const Value& command, Value& rolls) const;

  std::string _effect_text(const std::string& id, const std::string& job, double ratio) const;
  int64_t _grain_output(const Value& state, const Value& ratio_roster, const Value& assignments) const;
  Value _duty(const Value& state, const Value& roster) const;
  Value _member_view(const Value& state, const Value& roster, const std::string& id, bool owned) const;
  void _gate_hire(Value& view, const Value& state, const Value& roster, const std::string& id) const;
  std::string _contract_text(const std::string& id, const Value& contract) const;
  std::string _hire_items_text(const std::string& id) const;
};

}  // namespace tv

#pragma once
// XinhuoSystem: the xinhuo ("薪火") module. Xinhuo points earned by
// civilisation milestones and daily practice and spent in the fireseed library
// (paid items, free seed sources, the silver, knowledge and rare-material
// exchanges), the suihua dew bottle that condenses a drop a day, and two
// rewarded reliefs (a dew refill, a point when the chain breaks). Owns the
// section `xinhuo`; publishes `xinhuo_overview`.
//
// This class is the command table, the protocol, the day step and the read
// model; the rules live in XinhuoSection (the record and its writer),
// XinhuoLibrary (content, the day's rare stock, the library's views) and
// XinhuoMilestones (what a successful command earns).
//
// Invariants:
//  - A plain rule object: holds configuration only. preview, settle, the day
//    step and the observation read the state and return dictionaries;
//    `apply_section_change` ("xinhuo_change") is the one writer of `xinhuo`.
//    The starter items reach the inventory as effects the hub applies.
//  - Every command is a row of the command table: the preview's "available"
//    is exactly the row's check. Refusals carry no effects.
//  - No xinhuo command takes rolls or costs time.
//  - A reward is granted only for a transaction id, trimmed once, that the
//    kind's reward check confirms and that this record has not rewarded yet;
//    without a check every reward command is refused.

#include <cstdint>
#include <functional>
#include <string>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"
#include "ui/gameplay/xinhuo/XinhuoLibrary.h"

namespace tv {

class XinhuoSystem : public TableModule<XinhuoSystem, IXinhuoSystem> {
 public:
  static constexpr int64_t RELIEF_POINTS = 1;
  static constexpr int64_t REFILL_GAP_DAYS = 1;
  static constexpr int64_t MONTH_REFILL_GAP_DAYS = 10;

  using RewardCheckFn = std::function<bool(const std::string& transaction_id)>;

  /// `library`: xinhuo_library_chapter1.json with its profile overlay.
  explicit XinhuoSystem(const Value& library = Value::object());

  /// One row per command: its check, its build and its preview texts.
  static const CommandTable<XinhuoSystem>& command_table();
  /// The checks of the dew refill and the point relief (completed, unconsumed ads).
  void set_reward_checks(RewardCheckFn refill, RewardCheckFn relief) {
    _refill_check = std::move(refill);
    _relief_check = std::move(relief);
  }

  /// The library's content tables, made now rather than by the first record.
  void make_content_tables() const { _library.make_content_tables(); }

  Value initial_state() const override;
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The dew condensed since the last settled day ({} before the system wakes).
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `xinhuo_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// "xinhuo_change".
  void apply_section_change(Value& state, const Value& change) const override;
  Value observe_command(const Value& before, const Value& state, const Value& command,
                        const Value& result) const override;
  Value reconcile_starter_items(const Value& state) const override;

 private:
  kit::Verdict check_redeem(const Value& state, const Value& command) const;
  kit::Verdict check_claim(const Value& state, const Value& command) const;
  kit::Verdict check_acknowledge(const Value& state, const Value& command) const;
  kit::Verdict check_refill(const Value& state, const Value& command) const;
  kit::Verdict check_relief(const Value& state, const Value& command) const;
  kit::Verdict check_silver(const Value& state, const Value& command) const;
  kit::Verdict check_knowledge(const Value& state, const Value& command) const;
  kit::Verdict check_material(const Value& state, const Value& command) const;
  Value build_redeem(const Value& state, const Value& command, Value& rolls) const;
  Value build_claim(const Value& state, const Value& command, Value& rolls) const;
  Value build_acknowledge(const Value& state, const Value& command, Value& rolls) const;
  Value build_mark_vo(const Value& state, const Value& command, Value& rolls) const;
  Value build_refill(const Value& state, const Value& command, Value& rolls) const;
  Value build_relief(const Value& state, const Value& command, Value& rolls) const;
  Value build_silver(const Value& state, const Value& command, Value& rolls) const;
  Value build_knowledge(const Value& state, const Value& command, Value& rolls) const;
  Value build_material(const Value& state, const Value& command, Value& rolls) const;
  Value preview_redeem(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_claim(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_refill(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_relief(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_silver(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_knowledge(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_material(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  kit::Verdict check_transaction(const Value& record, const std::string& transaction) const;
  Value ad_views(const Value& state, const Value& record) const;

  XinhuoLibrary _library;
  RewardCheckFn _refill_check;
  RewardCheckFn _relief_check;
};

}  // namespace tv

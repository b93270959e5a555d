#pragma once
// TeaCommissionSystem: the tea house's commissions. At most one is active; it
// moves available -> accepted -> resolved -> completed, one command each
// ("tea.accept_request", "tea.resolve_request_choice", "tea.complete_request"),
// and a new one is drawn by the day number once the last is completed. The
// templates come from the live-ops pack; with the feature off it gets none and
// generates nothing. Owns no section: the runtime lives in
// feature_progress/week4_tea_requests/runtime.
//
// Invariants:
//  - Holds only configuration; writes the runtime whole through effects.
//  - A newly drawn commission starts from its template alone: nothing of the
//    completed one it replaces (its rewards, its days, its choice) carries over.
//  - No command costs time or takes a roll; refusals carry no emphasis words.

#include <string>

#include "ui/gameplay/core/TableModule.h"

namespace tv {

class TeaCommissionSystem : public TableModule<TeaCommissionSystem> {
 public:
  static constexpr const char* FEATURE_ID = "week4_tea_requests";

  /// `config`: the live-ops pack's content, or {} when the feature is not on.
  explicit TeaCommissionSystem(Value config);

  static const CommandTable<TeaCommissionSystem>& command_table();

  /// Draws today's commission when none is open.
  Value daily_effects(const Value& state, const Value& balance) const override;

  /// The runtime as stored ({} when absent).
  static Value runtime_of(const Value& state);
  /// The pass-through effects of a choice or of the completion effects.
  static Value _effects_from_data(const Value& data);

  kit::Verdict check_accept(const Value& state, const Value& command) const;
  Value build_accept(const Value& state, const Value& command, Value& rolls) const;
  kit::Verdict check_resolve(const Value& state, const Value& command) const;
  Value build_resolve(const Value& state, const Value& command, Value& rolls) const;
  kit::Verdict check_complete(const Value& state, const Value& command) const;
  Value build_complete(const Value& state, const Value& command, Value& rolls) const;

 private:
  const Value& templates() const;
  static bool matches(const Value& runtime, const Value& command);
  static const Value* find_choice(const Value& record, const std::string& choice_id);
  static Value runtime_change(const Value& state, const Value& runtime);

  Value _config;
};

}  // namespace tv

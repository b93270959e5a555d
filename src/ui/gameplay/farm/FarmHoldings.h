#pragma once
// FarmHoldings: the household's deeds of land and who looks after them — the
// manager of a holding (in post, or why not), the bonus a working manager
// gives a plot, the plots of a holding as the farm screen shows them, the
// holding rows of the household ledger, the price of the next deed, and the
// three holding commands (open a holding, buy one, put a manager on one).
//
// Invariants: holdings are never removed and a purchase never reuses a plot
// id; a manager's bonus counts only while the roster keeps them on the farm
// post (unpaid days, an expedition or a night watch change the view only).

#include <cstdint>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/farm/FarmCatalog.h"
#include "ui/gameplay/farm/FarmSection.h"

namespace tv {

class FarmHoldings {
 public:
  static constexpr int64_t DEFAULT_MAX_HOLDINGS = 4;

  FarmHoldings(const FarmCatalog& catalog, const FarmSection& section);

  // --- Managers ----------------------------------------------------------------------
  /// {active, assigned, id, name, bonus_text, reason}: who manages the holding and why they stopped.
  Value manager_view(const Value& state, const Value& holding) const;
  /// The working manager's farm effects for a plot ({} without one).
  Value manager_effects_for_plot(const Value& state, const Value& farm, int64_t plot_id) const;
  /// The working manager's name for a plot ("" without one).
  std::string manager_name_for_plot(const Value& state, const Value& farm, int64_t plot_id) const;

  // --- Views ---------------------------------------------------------------------------
  /// The plots of an unlocked holding in slot order, with the holding and manager keys.
  Value plots_for_holding(const Value& state, const Value& farm, const std::string& holding_id) const;
  /// One ledger row per holding.
  Value holding_rows(const Value& state, const Value& farm) const;
  int64_t max_holdings() const;
  /// {silver_wen, grain_sheng} of the next deed when `owned_count` are owned.
  Value purchase_cost(int64_t owned_count) const;

  // --- Commands ------------------------------------------------------------------------------
  // check_x: the refusal rows in order; offer_x: what the preview of an
  // accepted command shows; build_x: the settle of an accepted command.
  kit::Verdict check_select(const Value& state, const Value& command) const;
  /// The open-a-holding preview shows its texts whether or not it is refused.
  Value preview_select(const kit::Verdict& verdict) const;
  Value build_select(const Value& state, const Value& command) const;
  kit::Verdict check_purchase(const Value& state) const;
  Value offer_purchase(const Value& state) const;
  Value build_purchase(const Value& state) const;
  kit::Verdict check_manager(const Value& state, const Value& command) const;
  Value offer_manager(const Value& command) const;
  Value build_manager(const Value& state, const Value& command) const;

 private:
  bool _on_expedition(const Value& state, const std::string& member_id) const;
  bool _on_watch(const Value& state, const std::string& member_id) const;
  std::string _bonus_text(const std::string& member_id) const;
  /// The manager of the plot's holding while the roster keeps them on the farm post ("" else).
  std::string _working_manager(const Value& state, const Value& farm, int64_t plot_id) const;

  const FarmCatalog& _catalog;
  const FarmSection& _section;
};

}  // namespace tv

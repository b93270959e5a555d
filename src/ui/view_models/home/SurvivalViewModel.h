#pragma once
// SurvivalViewModel: the household's side of the world hub, built from the home
// snapshot — the home view (action bar, active objective, urgent card, new side
// quests, labour ledger data), the result view of a dispatched command, and the
// family status and rest popup views.
//
// Invariants:
//  - Static and pure: a snapshot or result in, a fresh dictionary out; the
//    argument is never changed and no record of the view is shared with it.
//  - No text of a view is an internal id: names come from the snapshot's
//    player-facing texts or from PlayerFacingNames.
//  - Missing sections and keys take fixed defaults; nothing here fails.

#include "engine/core/Value.h"

namespace tv {

class SurvivalViewModel {
 public:
  static constexpr const char* LABOUR_ENTRY_ID = "open_local_gathering";

  /// The home view of a home snapshot: {actions, active_objective,
  /// today_urgent, new_side_count, local_collection_overview}.
  static Value build_home_view(const Value& snapshot);
  /// Whether the calendar holds the monthly council now (`calendar_overview.actions` offers its month;
  /// from the thirtieth day): until then no card sends the player to it.
  static bool council_sits(const Value& snapshot);
  /// The result popup's view of a dispatched command's result (ActionResultFormatter).
  static Value format_action_result(const Value& result);
  /// The family status popup's view (HouseholdPopupViews).
  static Value build_family_status_view(const Value& snapshot);
  /// The rest popup's forecast of a rest confirmed now (HouseholdPopupViews).
  static Value build_rest_popup_view(const Value& snapshot);

  /// The home action bar: the director's cards with this view's own entries.
  static Value _build_actions(const Value& snapshot);
  /// {title, body} of the urgent card.
  static Value _build_today_urgent(const Value& snapshot);
};

}  // namespace tv

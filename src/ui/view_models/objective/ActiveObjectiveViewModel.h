#pragma once
// ActiveObjectiveViewModel: an objective payload of the snapshot (the active
// objective or the tracked side objective) completed into the objective view
// that banners and the crisis card read.
//
// Invariants:
//  - Static and pure: the snapshot is only read; the view is a fresh deep copy
//    of the payload, every key of the payload passed through.
//  - A view always holds `cta`, `cta_text`, `target_route`, `target_action_id`,
//    `focus_id`, `params`, `type_label`, `description` and `checklist`.
//  - A present empty text of the payload is kept wherever it is read with a
//    fallback, so an objective may deliberately show no button.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class ActiveObjectiveViewModel {
 public:
  static constexpr const char* DEFAULT_TYPE_LABEL = "当前急务";
  static constexpr const char* DEFAULT_CTA_TEXT = "处理急务";

  /// The view of the snapshot's `active_objective`; older snapshots without
  /// one fall back to the quest entries, then to the pending household event.
  static Value build_active_objective_view(const Value& snapshot,
                                           const std::string& fallback_type_label = DEFAULT_TYPE_LABEL,
                                           const std::string& fallback_cta_text = DEFAULT_CTA_TEXT);
  /// The view of the payload under `source_key`; {} when there is none.
  static Value build_objective_view(const Value& snapshot, const std::string& source_key,
                                    const std::string& fallback_type_label,
                                    const std::string& fallback_cta_text, bool allow_legacy = false);

  /// The button text of a route the household knows, else the fallback.
  static std::string _route_cta_text(const std::string& route, const std::string& fallback);
  /// The payload of a snapshot without an objective of its own.
  static Value _legacy_payload(const Value& snapshot);
  /// One checklist entry from an objective item.
  static Value _checklist_entry(const Value& item);
};

}  // namespace tv

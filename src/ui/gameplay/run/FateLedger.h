#pragma once
// FateLedger: the nine fate metrics, the trace entries that record how they
// moved, and the evidence kept with a warning and a bad ending, so a player
// can see what led there. Stateless: reads the state, builds dictionaries.
//
// Invariants: metrics are whole numbers; a trace entry lists only metrics that
// changed, in metric order; the recent trace of an ending holds at most three
// entries, newest first.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class FateLedger {
 public:
  static constexpr int64_t RECENT_TRACE_LIMIT = 3;

  /// (metric, label) in metric order.
  static const std::vector<std::pair<std::string, std::string>>& METRIC_LABELS();

  /// The state's members the nine metrics are read from: a change that writes
  /// none of them moves none of the metrics.
  static const std::vector<std::string_view>& metric_reads();
  /// The map of the nine metrics.
  static Value metrics_snapshot(const Value& state);
  /// The trace entry for what moved since `before` under `source`; null when
  /// nothing moved or `before`/`source` is empty.
  static Value trace_entry(const Value& state, const Value& before, const Value& source);
  /// {title, body}: what triggered the ending, from the current state.
  static Value trigger_evidence(const Value& state, const std::string& ending_id);
  /// Up to three ledger entries that moved the ending's metrics, newest first.
  static Value recent_trace(const Value& ledger, const std::string& ending_id);
  /// The count of `pawn.tickets` entries whose status (default "open") is `status`.
  static int64_t ticket_count(const Value& state, const std::string& status);
};

}  // namespace tv

#pragma once
// The one vocabulary every dispatched result leaves the hub with.
//
// Modules write only what they decide ("success", "blocked", texts, a few
// outcome flags); `normalize` derives how the command ran, how it turned out,
// how loudly to say so and where to show it. A key the result already has is
// never overwritten, except that a refusal is never shown silently.
// Stateless.

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class ResultSchema {
 public:
  /// Commands shown silently unless they ask otherwise; a type matches when it
  /// begins with the prefix. Checked in this order.
  static const std::vector<std::string>& silent_command_prefixes();

  /// Fills execution_status, outcome, severity and feedback_mode into `result`
  /// (in place) and returns it.
  static Value& normalize(Value& result, const Value& command);

  /// "accepted", "blocked" or "error".
  static std::string derive_execution_status(const Value& result);
  /// "success", "failure" or "neutral" (needs execution_status first).
  static std::string derive_outcome(const Value& result);
  /// "critical", "loss", "warning", "reward" or "info" (needs outcome first).
  static std::string derive_severity(const Value& result);
  /// "silent", "page_custom" or "global", from the command alone.
  static std::string derive_feedback_mode(const Value& command);
};

}  // namespace tv

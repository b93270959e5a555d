/*
 * Hands out the latest phase recap and tells whether it shows on a given day.
 */
#include "ui/gameplay/core/ChapterReplaySummary.h"

namespace tv {

Value ChapterReplaySummary::build(const Value& state) {
  const Value& latest = dict_ref(dict_ref(state, "chapter1_phase"), "latest_summary");
  if (!latest.is_object() || latest.empty()) return Value{{"available", false}};
  return latest;
}

bool ChapterReplaySummary::shows_today(const Value& summary, int64_t current_day) {
  if (!get_bool(summary, "available")) return false;
  // Without `summary_day` the -1 matches no day from 1 up.
  return get_bool(summary, "is_final") || get_int(summary, "summary_day", -1) == current_day;
}

}  // namespace tv

#pragma once
// MonthTimeline: what thirty days do to the records that count days, worked
// out at once for the monthly jump (no daily settlement runs during it).
//
// Window: start day = today's absolute day, end day = start + 30. Hired
// members' short contracts run down or end, building upgrades progress or
// finish (never accepted: the player still signs them off), accepted trade
// orders falling due are delivered or missed. Every operation is pure: it
// returns changes and writes nothing.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class MonthTimeline {
 public:
  static constexpr int64_t PERIOD_DAYS = 30;
  static constexpr int64_t ORDER_HISTORY_LIMIT = 12;
  static constexpr int64_t DEFAULT_ORDER_PENALTY = 2;

  /// {start_day, end_day, contract_records, member_departure, roster_change,
  /// manor_change, summary}; contract lines come before build lines.
  static Value _month_timeline(const Value& state);
  /// The same; without `with_changes` the roster and manor changes stay {}
  /// (no section is copied), everything else is as above. For forecasts that
  /// show the month's figures and lines only.
  static Value _month_timeline(const Value& state, bool with_changes);
  /// One record per roster contract that is a dictionary, in stored order.
  static Value _monthly_contract_records(const Value& state);
  /// {} or the whole roster with shortened contracts; appends lines and departures.
  static Value _monthly_roster_contract_change(const Value& state, Value& summary, Value& departures);
  /// {} or the whole manor section with the refreshed upgrade queue; appends lines.
  static Value _monthly_manor_change(const Value& state, int64_t start_day, int64_t end_day, Value& summary);
  /// {} or {trade_change, inventory_change, silver_wen, attitude_penalty, summary}
  /// for the accepted orders due by the end day, against the month's change so far.
  static Value _monthly_order_expiry_change(const Value& state, int64_t start_day, int64_t end_day,
                                            const Value& inventory_change);
  /// The same; without `with_trade_change` the result has no trade_change
  /// (the order lists are not copied).
  static Value _monthly_order_expiry_change(const Value& state, int64_t start_day, int64_t end_day,
                                            const Value& inventory_change, bool with_trade_change);
  /// The order-history entry of a resolved order ("fulfilled" or "expired").
  static Value _monthly_order_history_entry(const Value& order, const std::string& status);

 private:
  static Value _roster_change_from(const Value& state, const Value& records, Value& summary,
                                   Value& departures, bool with_change);
  static Value _manor_change(const Value& state, int64_t start_day, int64_t end_day, Value& summary,
                             bool with_change);
};

}  // namespace tv
